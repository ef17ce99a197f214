// The gun slots of a downloaded ship file: read into the Add Guns table,
// copied and deleted there, and saved back. A refused save leaves the ship
// file as it was; a saved one loads with one gun mount per slot.
#include "ships/gun_slots.h"

#include "fuzz/harness.h"
#include "gamefile/ini_file.h"
#include "ships/ship_file.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(gun_slots) {
  const std::uint8_t edits = input.Byte();
  const std::string name = "downloaded_ship.iff";
  static const std::string file = MemoryGame().Path("Ships\\" + name);
  Memory().Put(file, input.Rest());
  const Bytes before = *Memory().Find(file);

  LoadedShip loaded = ReadShipFile(file);
  loaded.ship.CurrentShipFile = name;
  GunSlots table;
  if (Present(loaded.ship.GunsOffset)) ReadGunSlots(file, loaded.ship.GunsOffset, table);
  // Up to three edits, as the page makes them: copy or delete the slot chosen.
  for (int i = 0; i < 3; ++i) {
    const int slot = (edits >> (2 * i + 1)) & 3;
    if (((edits >> (2 * i)) & 1) != 0) {
      CopyGunSlot(table, slot);
    } else if (table.count > 1) {
      DeleteGunSlot(table, slot);
    }
  }
  static const std::string info_file = MemoryGame().Path("uxinfo.dat");
  Memory().Put(info_file, TextBytes("[downloaded_ship.iff]\r\nGuns=2\r\nmisspowr=400\r\n"));
  const FreshSettings fresh({info_file});
  IniFile info(info_file);
  try {
    SaveGunSlots(MemoryGame(), loaded.ship, loaded.ReducedEditing, table, info);
  } catch (const Error&) {
    Require(*Memory().Find(file) == before, "a refused gun slot save changed the ship file");
    throw;
  }
  const LoadedShip again = ReadShipFile(file);
  Require(again.ship.GunMounts.size() == table.count, [&] {
    return "the saved ship has " + std::to_string(again.ship.GunMounts.size()) +
           " gun mounts for " + std::to_string(table.count) + " slots";
  });
}

}  // namespace zkv::fuzz
