// The plain values of a ship file that the Ships page shows in its edits: for
// each, the item it lies in and its displacement from the item's header, its
// command-line name, and the edit that shows it with what the page calls it.
// Singles are shown as whole numbers (rounded, halves to even) and stored as
// the single of the whole number; the decoy count is a 32-bit integer. Every
// value is a plain number of the game's units.
#pragma once

#include <array>
#include <cstdint>

#include "ships/ship_record.h"

namespace zkv {

enum ShipValue : int {
  kMass,
  kHitPoints,
  kSpeedMax,
  kSpeedStd,
  kSpeedMin,
  kAcceleration,
  kAfterburnerSpeed,
  kAfterburnerAccel,
  kAfterburnerFuel,
  kYaw,
  kPitch,
  kRoll,
  kRateOfChange,
  kGunEnergy,
  kGunRechargeMin,
  kGunRechargeNormal,
  kGunRechargeMax,
  kDecoys,
  kShieldFront,
  kShieldRear,
  kShieldRechargeMin,
  kShieldRechargeStd,
  kShieldRechargeMax,
  kArmourFront,
  kArmourRear,
  kArmourLeft,
  kArmourRight,
  kShipValueCount
};

enum class ShipItem { kPhys, kHitp, kEngn, kGuns, kDecy, kFshd, kArmr };

struct ShipValueField {
  ShipItem item;
  std::int32_t displacement;  // from the item's header offset
  bool integer;               // a 32-bit integer rather than a single
  const char* name;           // command-line name, snake_case
  const char* control;        // object name of the Ships page's edit
  const char* label;          // what the page calls it: the accessible name of its edit
};

inline constexpr std::array<ShipValueField, kShipValueCount> kShipValueFields = {{
    {ShipItem::kPhys, 8, false, "mass", "Edit29", "Mass"},
    {ShipItem::kHitp, 8, false, "hit_points", "Edit27", "Hitpoints"},
    {ShipItem::kEngn, 0x20, false, "speed_max", "Edit15", "Max speed"},
    {ShipItem::kEngn, 0x24, false, "speed_std", "Edit2", "Std. speed"},
    {ShipItem::kEngn, 0x28, false, "speed_min", "Edit1", "Min speed"},
    {ShipItem::kEngn, 0x34, false, "acceleration", "Edit4", "Acceleration"},
    {ShipItem::kEngn, 0x38, false, "afterburner_speed", "Edit3", "Aftb. Speed"},
    {ShipItem::kEngn, 0x3C, false, "afterburner_acceleration", "Edit6", "Aftb. Accell."},
    {ShipItem::kEngn, 0x40, false, "afterburner_fuel", "Edit26", "Aftb. Fuel"},
    {ShipItem::kEngn, 0x48, false, "yaw", "Edit7", "Yaw"},
    {ShipItem::kEngn, 0x44, false, "pitch", "Edit5", "Pitch"},
    {ShipItem::kEngn, 0x4C, false, "roll", "Edit8", "Roll"},
    {ShipItem::kEngn, 0x50, false, "rate_of_change", "Edit25", "Rate of change"},
    {ShipItem::kGuns, 0x1C, false, "gun_energy", "Edit18", "Gun energy"},
    {ShipItem::kGuns, 0x28, false, "gun_recharge_min", "Edit19", "Gun recharge min"},
    {ShipItem::kGuns, 0x24, false, "gun_recharge_std", "Edit23", "Gun recharge normal"},
    {ShipItem::kGuns, 0x20, false, "gun_recharge_max", "Edit24", "Gun recharge max"},
    {ShipItem::kDecy, 8, true, "decoys", "Edit14", "Decoys"},
    {ShipItem::kFshd, 0x34, false, "shield_front", "Edit17", "Shield front"},
    {ShipItem::kFshd, 0x38, false, "shield_rear", "Edit16", "Shield rear"},
    {ShipItem::kFshd, 0x28, false, "shield_recharge_min", "Edit20", "Shield recharge min"},
    {ShipItem::kFshd, 0x24, false, "shield_recharge_std", "Edit21", "Shield recharge std"},
    {ShipItem::kFshd, 0x20, false, "shield_recharge_max", "Edit22", "Shield recharge max"},
    {ShipItem::kArmr, 0x14, false, "armour_front", "Edit10", "Armor front"},
    {ShipItem::kArmr, 0x18, false, "armour_rear", "Edit13", "Armor rear"},
    {ShipItem::kArmr, 0x1C, false, "armour_left", "Edit12", "Armor left"},
    {ShipItem::kArmr, 0x20, false, "armour_right", "Edit11", "Armor right"},
}};

// The numbers shown for the values (a loaded single may round to more than
// 32 bits); saving takes 32-bit values.
using ShipValues = std::array<std::int64_t, kShipValueCount>;

// The header offset of the item in the loaded ship, -1 when it is absent.
std::int32_t ItemOffset(const ShipRecord& ship, ShipItem item);

// The shown values a save accepts: the 32-bit range for the decoy count, the
// whole numbers a single stores and reads back as themselves for the others
// (-2147483648..2147483520).
std::int64_t ShipValueMinimum(ShipValue value);
std::int64_t ShipValueMaximum(ShipValue value);
// The value itself, else a RangeError that names the field by its label.
std::int64_t CheckShipValue(ShipValue value, std::int64_t shown);

// Whether a save writes the value: its item exists, and in reduced editing
// only the values that are patched in place (no gun energy, no decoys).
bool ValueSaved(const ShipRecord& ship, ShipValue value, bool reduced_editing);

// The displacements of the booster values in the BOOS chunk (the 12th single
// of the chunk is not one of them).
inline constexpr std::array<std::int32_t, kBoosterValueCount> kBoosterDisplacements = {
    8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 56};

}  // namespace zkv
