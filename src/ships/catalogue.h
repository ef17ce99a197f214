// The ship catalogue: the ships the editor knows ([ships], [mesh] and [align]
// of the settings file), kept in step with the ship files on disk and with
// the switch table (Ships\switch.dat, [swships]). ships.ini in the game
// folder keeps the answers that are not to be asked again.
#pragma once

#include <string>

#include "gamefile/settings_keys.h"
#include "session/session.h"

namespace zkv {

inline constexpr const char* kNewShipsQuestion =
    "The following new ships have been found, do you wish to add them to ZKVEdit's ship list?";
inline constexpr const char* kDeletedShipsQuestion =
    "The following ships have been deleted, do you wish to remove them from ZKVEdit's ship list?";
inline constexpr const char* kAddShipTitle = "Add Ship";
inline constexpr const char* kAlignmentPrompt =
    "Alignment: (0 = Velmari, 1 = Skarn, 2 = Alien, 3 = ?)";

// --- lookups ----------------------------------------------------------------

// The ship whose data `ship` has now (its entry in the switch table), or
// `fallback` when it has none.
std::string MappedShip(const IniFile& switches, const std::string& ship,
                       const std::string& fallback);
// The ship file (a bare name in Ships\) and the mesh file (relative to mesh\)
// of a catalogued ship; empty when it has none.
std::string CatalogueShipFile(const IniFile& info, const std::string& ship);
std::string CatalogueMesh(const IniFile& info, const std::string& ship);
// The path of a catalogued ship's file; IoError "File not found" when the
// ship has no file or its file is missing.
std::string ShipFileOf(const GameDir& game, const IniFile& info, const std::string& ship);
// Gives the ship that `ship_name` maps to through the switch table the mesh
// file, when the catalogue has none for it yet. True when it was entered.
bool EnterMissingMesh(GameSession& session, const std::string& ship_name,
                      const std::string& mesh_file);

// The text of a catalogue question: the question, two carriage returns and
// one "- item" line per item, trimmed.
std::string ListQuestion(const std::string& question, const std::vector<std::string>& items);

// Offers the Ships\*.iff files that are not catalogued (and not declined
// before); Yes enters each through AddShipPrompt, No declines them for good.
void FindNewShips(GameSession& session);
// Offers to remove the ships whose file is missing (and whose removal was
// not declined before); No declines them for good.
void FindDeletedShips(GameSession& session);
// Every catalogued ship has a switch entry (itself when none), and no switch
// entry outlives its ship.
void SyncSwitchEntries(GameSession& session);
// Makes the swap table Ships\switch.dat when it is missing (and there is a
// Ships folder), so that a backup holds it and a restore puts it back with
// the ship files. Nothing on a game that cannot be written.
void MakeSwapTable(GameSession& session);
// Start-up's three steps above in order (run within a FolderIndexScope):
// each reports its own failure and the next one still runs.
void ReconcileCatalogue(GameSession& session);

// The name proposed for a ship file: without its extension, lower case, a
// leading letter in upper case ("viper.iff" -> "Viper").
std::string ProposedShipName(const std::string& file_name);
// Asks for the name and the alignment of a ship file (a bare name) and
// enters it under the name without leading and trailing blanks. An alignment
// that is no whole number 0..255 enters nothing and raises the conversion or
// range error; a name or file name that the settings files cannot hold (see
// KeyNameFault) enters nothing and raises Error naming the rule.
void AddShipPrompt(GameSession& session, const std::string& file_name);
// "/addship NAME FILE MESH": enters the ship without a question (the name
// without leading and trailing blanks), or nothing when one of the three
// cannot be held, as above.
void AddShipFromCommandLine(GameSession& session, const std::string& name,
                            const std::string& file_name, const std::string& mesh_name);

// With a file to delete (Ctrl+K), a second line names it.
std::string RemoveShipQuestion(const std::string& ship_name,
                               const std::string& file_to_delete = "");
// Takes the ship out of [ships] and [swships]; its mesh and alignment stay.
void RemoveShipEntries(GameSession& session, const std::string& ship_name);

}  // namespace zkv
