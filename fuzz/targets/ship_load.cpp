// Loading a ship file: the scan of its items, the mounts, turrets and values.
#include "fuzz/harness.h"
#include "ships/ship_file.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(ship_load) {
  static const std::string file = MemoryGame().Path("Ships\\downloaded_ship.iff");
  Memory().Put(file, input.Rest());
  const LoadedShip loaded = ReadShipFile(file);
  const ShipRecord& ship = loaded.ship;
  Require(ship.GunMounts.size() <= kMaxMounts && ship.MissileMounts.size() <= kMaxMounts &&
              ship.MissileHardpointNames.size() <= kMaxMounts &&
              ship.GunTurrets.size() <= kMaxTurrets && ship.MissileTurrets.size() <= kMaxTurrets,
          "a ship loaded with more mounts or turrets than the page holds");
}

}  // namespace zkv::fuzz
