// Saving a downloaded ship file after a load, with and without the structural
// changes (autoslide and booster on or off): a refused save leaves the file as
// it was, and a saved file loads again (with the values saved, when its
// structure did not change).
#include <cmath>

#include "fuzz/harness.h"
#include "ships/ship_file.h"
#include "ships/ship_saver.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(ship_save) {
  const std::uint8_t change = input.Byte();
  const std::int64_t new_value = static_cast<std::int8_t>(input.Byte()) * 37;
  const std::string name = "downloaded_ship.iff";
  static const std::string file = MemoryGame().Path("Ships\\" + name);
  Memory().Put(file, input.Rest());
  const Bytes before = *Memory().Find(file);

  LoadedShip loaded = ReadShipFile(file);
  ShipRecord ship = loaded.ship;
  ship.CurrentShipFile = name;
  if (change & 1) ship.BoosterWanted = !ship.BoosterInFile;
  const bool autoslide = (change & 2) ? !ship.AutoslideInFile : ship.AutoslideInFile;
  ShipValues values = loaded.values;
  values[static_cast<std::size_t>(change >> 2) % kShipValueCount] = new_value;
  if ((change & 0x80) && !ship.GunMounts.empty()) ship.GunMounts.front().GunType ^= 1;

  try {
    SaveShip(MemoryGame(), ship, loaded.ReducedEditing, values, autoslide);
  } catch (const Error&) {
    Require(*Memory().Find(file) == before, "a save that failed changed the ship file");
    throw;
  }

  LoadedShip again;
  try {
    again = ReadShipFile(file);
  } catch (const Error& e) {
    throw PropertyFailure(std::string("the saved ship file does not load again: ") + e.what());
  }
  // Without a structural change every value stays where the load found it, so
  // it reads back as saved. (A structural change may let the loader's
  // searches find other items in an odd file, so it is only loaded again.)
  const bool structural =
      !loaded.ReducedEditing &&
      (autoslide != loaded.ship.AutoslideInFile || ship.BoosterWanted != loaded.ship.BoosterInFile);
  if (structural) return;
  for (int v = 0; v < kShipValueCount; ++v) {
    if (!ValueSaved(ship, static_cast<ShipValue>(v), loaded.ReducedEditing)) continue;
    // Whole numbers beyond 2^24 need not survive the single they are stored in.
    if (std::llabs(values[static_cast<std::size_t>(v)]) > (1 << 24)) continue;
    Require(again.values[static_cast<std::size_t>(v)] == values[static_cast<std::size_t>(v)], [&] {
      return "value " + std::to_string(v) + " reads back as " +
             std::to_string(again.values[static_cast<std::size_t>(v)]) + " after saving " +
             std::to_string(values[static_cast<std::size_t>(v)]);
    });
  }
}

}  // namespace zkv::fuzz
