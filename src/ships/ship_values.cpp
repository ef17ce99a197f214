/*
 * Looks up a value's row in kShipValueFields: the row's item leads to an offset in the ship
 * record, which decides whether a save writes the value, and its integer flag picks the limits
 * that CheckShipValue tests against.
 */
#include "ships/ship_values.h"

#include <limits>

#include "gamefile/errors.h"
#include "gamefile/numbers.h"

namespace zkv {

std::int32_t ItemOffset(const ShipRecord& ship, ShipItem item) {
  switch (item) {
    case ShipItem::kPhys:
      return ship.PhysOffset;
    case ShipItem::kHitp:
      return ship.HitpOffset;
    case ShipItem::kEngn:
      return ship.EngnOffset;
    case ShipItem::kGuns:
      return ship.GunsOffset;
    case ShipItem::kDecy:
      return ship.DecyOffset;
    case ShipItem::kFshd:
      return ship.FshdOffset;
    case ShipItem::kArmr:
      return ship.ArmrOffset;
  }
  // Reached when item is none of the enumerators above.
  return -1;
}

std::int64_t ShipValueMinimum(ShipValue value) {
  // Being static, the single's limit is worked out once, on the first call.
  static const std::int64_t single = StoredWholeMinimum();
  return kShipValueFields[value].integer ? std::numeric_limits<std::int32_t>::min() : single;
}

std::int64_t ShipValueMaximum(ShipValue value) {
  static const std::int64_t single = StoredWholeMaximum();
  return kShipValueFields[value].integer ? std::numeric_limits<std::int32_t>::max() : single;
}

std::int64_t CheckShipValue(ShipValue value, std::int64_t shown) {
  const std::int64_t low = ShipValueMinimum(value), high = ShipValueMaximum(value);
  if (shown < low || shown > high) {
    throw RangeError(kShipValueFields[value].label, shown, low, high);
  }
  return shown;
}

bool ValueSaved(const ShipRecord& ship, ShipValue value, bool reduced_editing) {
  const ShipItem item = kShipValueFields[value].item;
  // Comes before the offset test, so these items are refused even when present; kGuns covers the
  // three recharge values as well as the energy.
  if (reduced_editing && (item == ShipItem::kGuns || item == ShipItem::kDecy)) return false;
  return Present(ItemOffset(ship, item));
}

}  // namespace zkv
