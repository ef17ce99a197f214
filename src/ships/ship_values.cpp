/*
 * Decides whether a save writes a page value, going from the value to its item in the field table
 * and on to that item's offset in the ship record.
 */
#include "ships/ship_values.h"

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
  return -1;
}

bool ValueSaved(const ShipRecord& ship, ShipValue value, bool reduced_editing) {
  const ShipItem item = kShipValueFields[value].item;
  // Gun energy and decoys are refused even when their items are present, so SaveShip skips their
  // range check too.
  if (reduced_editing && (item == ShipItem::kGuns || item == ShipItem::kDecy)) return false;
  return Present(ItemOffset(ship, item));
}

}  // namespace zkv
