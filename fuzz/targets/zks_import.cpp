// Importing a ship exchange file (.zks) over a loaded ship; what an import
// gives, exported and imported again, comes back the same.
#include "fuzz/harness.h"
#include "ships/ship_exchange.h"
#include "ships/ship_file.h"
#include "testkit/ship_builder.h"

namespace zkv::fuzz {

namespace {

// A ship with gun and missile mounts and turrets of both kinds.
const ShipRecord& LoadedShipRecord() {
  // Built on the first call and kept for every later run, so the cost of building and loading the
  // ship is paid once. Callers get a const reference, which keeps one run from changing the ship
  // the next one starts with.
  static const ShipRecord ship = [] {
    testkit::ShipSpec plan;
    plan.gun_turrets = {{"tur_a", 2}, {"tur_b", 3}};
    plan.missile_turrets = {{"mtur", 1}};
    const std::string file = Memory().root() + "zks/kestrel.iff";
    Memory().Put(file, testkit::build_ship(plan).bytes);
    return ReadShipFile(file).ship;
  }();
  return ship;
}

// The sizes are compared first because the loops below index both ships with the same i, which
// needs vectors of equal length.
bool SameMounts(const ShipRecord& a, const ShipRecord& b) {
  if (a.GunMounts.size() != b.GunMounts.size() ||
      a.MissileMounts.size() != b.MissileMounts.size() ||
      a.GunTurrets.size() != b.GunTurrets.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.GunMounts.size(); ++i) {
    if (a.GunMounts[i].GunType != b.GunMounts[i].GunType ||
        a.GunMounts[i].Ammo != b.GunMounts[i].Ammo)
      return false;
  }
  for (std::size_t i = 0; i < a.MissileMounts.size(); ++i) {
    if (a.MissileMounts[i].MissileType != b.MissileMounts[i].MissileType ||
        a.MissileMounts[i].Count != b.MissileMounts[i].Count)
      return false;
  }
  for (std::size_t i = 0; i < a.GunTurrets.size(); ++i) {
    if (a.GunTurrets[i].GunType != b.GunTurrets[i].GunType) return false;
  }
  return true;
}

}  // namespace

ZKV_FUZZ_TARGET(zks_import) {
  const ShipRecord& ship = LoadedShipRecord();
  static const std::string file = MemoryGame().Path("downloaded.zks");
  static const std::string exported = MemoryGame().Path("exported.zks");
  Memory().Put(file, input.Rest());
  const FreshSettings fresh({file, exported});
  ExchangeValues current;
  // Gives each slot its own value, 0, 11, 22 and so on, so slot 3 starts with 33 and differs from
  // the defaults the second import starts from.
  for (std::size_t i = 0; i < current.values.size(); ++i)
    current.values[i] = static_cast<std::int32_t>(i * 11);
  const ImportedShip imported = ReadShipExchange(file, current, ship);
  Require(imported.ship.GunMounts.size() == ship.GunMounts.size() &&
              imported.ship.MissileMounts.size() == ship.MissileMounts.size() &&
              imported.ship.GunTurrets.size() == ship.GunTurrets.size() &&
              imported.ship.MissileTurrets.size() == ship.MissileTurrets.size(),
          "the import changed the number of mounts or turrets");
  // The lines returned are dropped; the call is there to run the text building over imported gun
  // types with a list of just two names.
  ImportedGunLines(imported.ship, {"Laser", "Ion Cannon"});

  // Exports the imported result and not the downloaded text, so the comparison below is between
  // two imports and does not ask for the same file text.
  WriteShipExchange(exported, imported.page, imported.ship);
  // Starts from default values and the original ship, not from the first import's result. Whatever
  // the export leaves out therefore cannot be filled in from that result and pass the comparison
  // unnoticed.
  const ImportedShip again = ReadShipExchange(exported, ExchangeValues{}, ship);
  Require(again.page.values == imported.page.values &&
              again.page.autoslide == imported.page.autoslide &&
              again.page.booster == imported.page.booster,
          "an exported ship imports with other values");
  Require(SameMounts(again.ship, imported.ship), "an exported ship imports with other weapons");
}

}  // namespace zkv::fuzz
