// The plain values of a ship file that the Ships page shows in its edits: for
// each, the item it lies in and its displacement from the item's header.
// Singles are shown as whole numbers (rounded, halves to even) and stored as
// the single of the whole number; the decoy count is a 32-bit integer.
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
};

inline constexpr std::array<ShipValueField, kShipValueCount> kShipValueFields = {{
    {ShipItem::kPhys, 8, false},     // mass
    {ShipItem::kHitp, 8, false},     // hit points
    {ShipItem::kEngn, 0x20, false},  // speed max
    {ShipItem::kEngn, 0x24, false},  // speed std
    {ShipItem::kEngn, 0x28, false},  // speed min
    {ShipItem::kEngn, 0x34, false},  // acceleration
    {ShipItem::kEngn, 0x38, false},  // afterburner speed
    {ShipItem::kEngn, 0x3C, false},  // afterburner acceleration
    {ShipItem::kEngn, 0x40, false},  // afterburner fuel
    {ShipItem::kEngn, 0x48, false},  // yaw
    {ShipItem::kEngn, 0x44, false},  // pitch
    {ShipItem::kEngn, 0x4C, false},  // roll
    {ShipItem::kEngn, 0x50, false},  // rate of change
    {ShipItem::kGuns, 0x1C, false},  // gun energy
    {ShipItem::kGuns, 0x28, false},  // gun recharge min
    {ShipItem::kGuns, 0x24, false},  // gun recharge normal
    {ShipItem::kGuns, 0x20, false},  // gun recharge max
    {ShipItem::kDecy, 8, true},      // decoys
    {ShipItem::kFshd, 0x34, false},  // shield front
    {ShipItem::kFshd, 0x38, false},  // shield rear
    {ShipItem::kFshd, 0x28, false},  // shield recharge min
    {ShipItem::kFshd, 0x24, false},  // shield recharge std
    {ShipItem::kFshd, 0x20, false},  // shield recharge max
    {ShipItem::kArmr, 0x14, false},  // armour front
    {ShipItem::kArmr, 0x18, false},  // armour rear
    {ShipItem::kArmr, 0x1C, false},  // armour left
    {ShipItem::kArmr, 0x20, false},  // armour right
}};

// The numbers shown for the values (a loaded single may round to more than
// 32 bits); saving takes 32-bit values.
using ShipValues = std::array<std::int64_t, kShipValueCount>;

// The header offset of the item in the loaded ship, -1 when it is absent.
std::int32_t ItemOffset(const ShipRecord& ship, ShipItem item);

// Whether a save writes the value: its item exists, and in reduced editing
// only the values that are patched in place (no gun energy, no decoys).
bool ValueSaved(const ShipRecord& ship, ShipValue value, bool reduced_editing);

// The displacements of the booster values in the BOOS chunk (the 12th single
// of the chunk is not one of them).
inline constexpr std::array<std::int32_t, kBoosterValueCount> kBoosterDisplacements = {
    8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 56};

}  // namespace zkv
