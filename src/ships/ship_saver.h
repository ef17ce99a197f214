// Saving a ship: the page's values, the mount and turret choices and the
// booster values are written back at the offsets found when the ship was
// loaded; switching autoslide or the booster on or off adds or removes the
// SLID or BOOS chunk, corrects the lengths that enclose it and moves every
// offset behind it.
//
// The lengths corrected are those of every FORM that encloses the change,
// found by walking the file's nesting. The new file is built in the work
// file tempfgtr.if~ (which stays on disk) and then replaces the ship file in
// one atomic step once it passed the ship file check (ship_check.h), so a
// save that fails at any point leaves the ship file as it was.
#pragma once

#include <string>

#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "ships/ship_record.h"
#include "ships/ship_values.h"

namespace zkv {

inline constexpr const char* kWorkFileName = "tempfgtr.if~";

// Ships\tempfgtr.if~ when the Ships folder exists, else tempfgtr.if~ in the
// game folder.
std::string WorkFilePath(const GameDir& game);
// Whether a relative game path names the work file (in Ships\ or the game
// folder): the editor's scratch, no part of the game.
bool IsWorkFile(std::string_view relative);

// The 12-byte SLID chunk (autoslide on) and the 114-byte BOOS chunk the
// editor inserts.
Bytes SlidChunk();
Bytes BoosterChunk();

// Saves the ship of `ship` (its file Ships\ + CurrentShipFile). In reduced
// editing only values are overwritten (mass, engine, hit points, armour,
// shields and the turrets' types), the file keeps its size. `values` holds
// the page's numbers; those of absent items are not written. Booster values
// the loader would not read back, and items that do not hold their values
// (CheckValuesHeld), are refused before anything is written. On success
// `ship` describes the saved file; on failure neither the ship file nor
// `ship` has changed.
void SaveShip(const GameDir& game, ShipRecord& ship, bool reduced_editing, const ShipValues& values,
              bool autoslide_wanted);

}  // namespace zkv
