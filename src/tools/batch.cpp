/*
 * Holds the compile-time tables that tell a batch which fields of ships, guns and missiles it can
 * scale and through which controls, together with the percentage arithmetic. Each batch field is
 * built from a row of its kind's own field table, so control and command-line names are written
 * down in one place. Callers pick a kind, then a field by position or by name, and pass the old
 * value through the scaling functions.
 */
#include "tools/batch.h"

#include <array>

#include "gamefile/numbers.h"
#include "ships/ship_values.h"
#include "weapons/gun_table.h"
#include "weapons/missile_table.h"

namespace zkv {

namespace {

// The field of row `index` of a field table (kShipValueFields, kGunFields,
// kMissileFields), under its caption in the field chooser.
template <typename Rows>
constexpr BatchField Of(const char* caption, const Rows& rows, int index) {
  // The tables below are constexpr, so an index outside the field table stops the build instead of
  // reading past its end.
  const auto& row = rows[static_cast<std::size_t>(index)];
  return {caption, index, row.control, row.name};
}

constexpr BatchField Ship(const char* caption, ShipValue value) {
  return Of(caption, kShipValueFields, value);
}
constexpr BatchField Gun(const char* caption, gun::Field field) {
  return Of(caption, kGunFields, field);
}
constexpr BatchField Missile(const char* caption, missile::Field field) {
  return Of(caption, kMissileFields, field);
}

// The order here is the order in the field chooser. Entries can be moved freely, since each
// carries its own row index, but the chooser's index must keep matching the position in this list.
constexpr BatchField kShipBatch[] = {
    Ship("Speed, min", kSpeedMin),
    Ship("Speed, std", kSpeedStd),
    Ship("Speed, max", kSpeedMax),
    Ship("Acceleration", kAcceleration),
    Ship("Afterburner speed", kAfterburnerSpeed),
    Ship("Afterburner acceleration", kAfterburnerAccel),
    Ship("Afterburner fuel", kAfterburnerFuel),
    Ship("Y", kYaw),
    Ship("P", kPitch),
    Ship("R", kRoll),
    Ship("Y/P/R rate of change", kRateOfChange),
    Ship("Hitpoints", kHitPoints),
    Ship("Armor, front", kArmourFront),
    Ship("Armor, right", kArmourRight),
    Ship("Armor, left", kArmourLeft),
    Ship("Armor, rear", kArmourRear),
    Ship("Shields, front", kShieldFront),
    Ship("Shields, rear", kShieldRear),
    Ship("Shield recharge, min", kShieldRechargeMin),
    Ship("Shield recharge, std", kShieldRechargeStd),
    Ship("Shield recharge, max", kShieldRechargeMax),
    Ship("Gun energy", kGunEnergy),
    Ship("Gun recharge, min", kGunRechargeMin),
    Ship("Gun recharge, std", kGunRechargeNormal),
    Ship("Gun recharge, max", kGunRechargeMax),
    Ship("Decoys", kDecoys),
    Ship("Mass", kMass),
};

// Times in milliseconds, the spoof probability in percent, as the pages show them.
constexpr BatchField kGunBatch[] = {
    Gun("Speed", gun::kSpeed),
    Gun("Range", gun::kRange),
    Gun("Refire delay", gun::kRefireDelay),
    Gun("Energy", gun::kEnergy),
    Gun("Damage", gun::kDamage),
};

constexpr BatchField kMissileBatch[] = {
    Missile("Lock time", missile::kLockTime),
    Missile("Speed", missile::kSpeed),
    Missile("Duration", missile::kDuration),
    Missile("Range", missile::kRange),
    Missile("Y", missile::kY),
    Missile("P", missile::kP),
    Missile("Spin rate", missile::kSpinRate),
    Missile("Acceleration", missile::kAcceleration),
    Missile("Refire delay", missile::kRefireDelay),
    Missile("Damage", missile::kDamage),
    Missile("Spoof probability", missile::kSpoof),
};

// The entries must stand in the order of the BatchKind enumerators, because BatchKindOf uses the
// enumerator as the index.
constexpr std::array<BatchKindInfo, 3> kKinds = {{
    {BatchKind::kShips, "Ships", "ComboBox1", "Button2", kShipBatch},
    {BatchKind::kGuns, "Guns", "ComboBox4", "Button7", kGunBatch},
    {BatchKind::kMissiles, "Missiles", "ComboBox5", "Button8", kMissileBatch},
}};

}  // namespace

std::span<const BatchKindInfo> BatchKinds() { return kKinds; }

const BatchKindInfo& BatchKindOf(BatchKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// The comparison is exact, including case. The pointer returned for a field of these tables stays
// valid for the whole run, as they are static.
const BatchField* FindBatchField(const BatchKindInfo& kind, std::string_view name) {
  for (const BatchField& field : kind.fields) {
    if (name == field.name) return &field;
  }
  return nullptr;
}

// Multiplying first keeps the precision: 999 at 110 percent is 109890 / 100 = 1098, while 110 /
// 100 alone would be 1. The price is that 30000000 at 110 percent overflows, although its quotient
// would fit.
std::int32_t ScaleByPercent(std::int32_t value, std::int32_t percent) {
  // Integer division truncates toward zero: 1098.9 becomes 1098, -3.5 becomes -3.
  return MultiplyChecked(value, percent) / 100;
}

// The texts are converted in two statements because C++ leaves the order of evaluating function
// arguments open, and the field's error has to come first.
std::int32_t ScaleTextByPercent(std::string_view value, std::string_view percent) {
  const std::int32_t v = StrToInt(value);
  const std::int32_t p = StrToInt(percent);
  return ScaleByPercent(v, p);
}

}  // namespace zkv
