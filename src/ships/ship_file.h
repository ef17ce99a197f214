// Reading a ship file: the items the editor knows are located with the IFF
// reader, and each value is read at its fixed displacement from its item.
// The file is never parsed as a whole; every other byte is left alone.
#pragma once

#include <string>

#include "gamefile/game_paths.h"
#include "ships/ship_record.h"
#include "ships/ship_values.h"

namespace zkv {

// A ship as read from its file, before anything of it is shown.
struct LoadedShip {
  ShipRecord ship;              // offsets, mesh name, mounts, turrets, booster
  ShipValues values{};          // the values of the items present (others 0)
  bool ReducedEditing = false;  // the outer FORM's type does not begin with "S"
};

// The ship file of a catalogue file name: GameDir + "Ships\" + file.
std::string ShipFilePath(const GameDir& game, const std::string& ship_file);

// Locates the known items (each search starting at the last item found) and
// sets the offsets, AutoslideInFile, BoosterInFile and reduced_editing.
void ScanShipFile(const std::string& path, ShipRecord& ship, bool& reduced_editing);
// The gun mounts of the GUNS FORM, in file order.
void ReadGunMounts(const std::string& path, ShipRecord& ship);
// The missile hardpoint names and the missile mounts of the MISS FORM.
void ReadMissileMounts(const std::string& path, ShipRecord& ship);
// The GTUR and MTUR turrets that follow a TLST FORM.
void ReadTurrets(const std::string& path, ShipRecord& ship);

// The whole load: scan, mesh name, mounts, turrets, values and booster
// values (the defaults without a BOOS chunk). A file without a PHYS chunk or
// an ENGN FORM is refused; so is a mount, name or turret beyond the
// capacities, a negative booster value or a mount offset beyond 16 bits
// (RangeError). CurrentShipName and CurrentShipFile are left empty.
LoadedShip ReadShipFile(const std::string& path);

}  // namespace zkv
