/*
 * Keeps the ship entries of the settings file, the switch table and the Ships folder in agreement.
 * ReconcileCatalogue compares folder and catalogue in both directions, and a No is stored in
 * ships.ini so that the same names are passed over next time. SyncSwitchEntries runs after those
 * two steps because it derives the switch entries from whatever the catalogue then holds. Both
 * ways of adding a ship call CheckShipEntry ahead of their first write, so a refused entry leaves
 * no half-entered ship.
 */
#include "ships/catalogue.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/ini_file.h"
#include "gamefile/numbers.h"
#include "session/read_only.h"
#include "ships/ship_file.h"

namespace zkv {

using namespace settings;

namespace {

IniFile ShipsIni(const GameSession& session) { return IniFile(session.game.Path("ships.ini")); }

// A ship without a name could not be chosen in any list, and one whose name
// or files the settings files cannot hold would not be found again: either
// is refused before anything is written.
void CheckShipEntry(const std::string& name, const std::string& file_name,
                    const std::string& mesh_name) {
  if (Trim(name).empty()) throw Error("A ship needs a name; nothing was added.");
  // The name is tested twice because it is written both as a key (in the catalogue sections) and
  // as a value (the ship's own switch entry).
  for (const std::string& fault :
       {KeyNameFault(name, "The ship name"), ValueFault(name, "The ship name"),
        ValueFault(file_name, "The ship file name"), ValueFault(mesh_name, "The mesh file name")}) {
    if (!fault.empty()) throw Error(fault + " Nothing was added.");
  }
}

}  // namespace

std::string MappedShip(const IniFile& switches, const std::string& ship,
                       const std::string& fallback) {
  return switches.ReadString(kSwitchShips, ship, fallback);
}

std::string CatalogueShipFile(const IniFile& info, const std::string& ship) {
  return info.ReadString(kShips, ship, "");
}

std::string CatalogueMesh(const IniFile& info, const std::string& ship) {
  return info.ReadString(kMesh, ship, "");
}

std::string ShipFileOf(const GameDir& game, const IniFile& info, const std::string& ship) {
  const std::string path = ShipFilePath(game, CatalogueShipFile(info, ship));
  if (!FileExists(path)) throw IoError(kIoFileNotFound, path);
  return path;
}

// The mesh is entered for the ship whose data is in use: if Viper is switched to Raptor, the entry
// is made under Raptor. A ship without a switch entry stands for itself. An existing mesh is kept,
// and the result is then false.
bool EnterMissingMesh(GameSession& session, const std::string& ship_name,
                      const std::string& mesh_file) {
  const std::string key = MappedShip(session.switches, ship_name, ship_name);
  if (key.empty() || !CatalogueMesh(session.info, key).empty()) return false;
  session.info.WriteString(kMesh, key, mesh_file);
  return true;
}

std::string ListQuestion(const std::string& question, const std::vector<std::string>& items) {
  std::string text = question + "\r\r";
  for (const std::string& item : items) text += "- " + item + "\r";
  return Trim(text);
}

void FindNewShips(GameSession& session) {
  const FolderIndexScope folders;
  std::unordered_set<std::string> known;
  // Files are compared, not ship names, and in lower case on both sides: a catalogued Viper.IFF
  // covers viper.iff on disk.
  for (const auto& [name, file] : session.info.ReadDistinctValues(kShips)) {
    known.insert(LowerAscii(file));
  }
  const IniFile ships_ini = ShipsIni(session);
  std::vector<std::string> found;
  for (const std::string& entry : ListFolder(session.game.Path("ships\\"), "*.iff")) {
    const std::string name = LowerAscii(entry);
    if (known.count(name) != 0) continue;
    // A declined file is keyed by its lower-case name, the form the No branch writes below;
    // changing one side alone would bring the question back.
    if (ships_ini.ReadBool(kNoAdd, name, false)) continue;
    found.push_back(name);
  }
  if (found.empty()) return;
  if (session.dialogs.Question(ListQuestion(kNewShipsQuestion, found))) {
    // A reply that enters nothing is reported and the next file is offered.
    for (const std::string& name : found) {
      Guarded(session.dialogs, [&] { AddShipPrompt(session, name); });
    }
  } else {
    IniFile answers = ShipsIni(session);
    for (const std::string& name : found) answers.WriteString(kNoAdd, name, "1");
  }
}

void FindDeletedShips(GameSession& session) {
  const FolderIndexScope folders;
  const IniFile ships_ini = ShipsIni(session);
  std::vector<std::string> deleted;
  for (const auto& [name, file] : session.info.ReadDistinctValues(kShips)) {
    // The empty name is tested first, since appending it would leave the path of the ships folder
    // itself. A ship with no file name thus counts as deleted.
    if (!file.empty() && FileExists(session.game.Path("ships\\" + file))) continue;
    if (ships_ini.ReadBool(kNoRemove, name, false)) continue;
    deleted.push_back(name);
  }
  if (deleted.empty()) return;
  if (session.dialogs.Question(ListQuestion(kDeletedShipsQuestion, deleted))) {
    for (const std::string& name : deleted) RemoveShipEntries(session, name);
  } else {
    IniFile answers = ShipsIni(session);
    for (const std::string& name : deleted) answers.WriteString(kNoRemove, name, "1");
  }
}

void SyncSwitchEntries(GameSession& session) {
  // Each file is read once; names match regardless of case, the first of
  // duplicate keys counting, as in any lookup of the files.
  const auto by_name = [](const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::unordered_map<std::string, std::string> values;
    for (const auto& [key, value] : pairs) values.try_emplace(LowerAscii(key), value);
    return values;
  };
  const auto ships = session.info.ReadDistinctValues(kShips);
  const std::unordered_map<std::string, std::string> files = by_name(ships);
  const std::unordered_map<std::string, std::string> switched =
      by_name(session.switches.ReadDistinctValues(kSwitchShips));
  const auto value_of = [](const std::unordered_map<std::string, std::string>& values,
                           const std::string& name) {
    // A missing key and an empty value give the same result, so an entry such as "Viper=" counts
    // as absent in both tests below.
    const auto it = values.find(LowerAscii(name));
    return it == values.end() ? std::string() : it->second;
  };
  // The missing entries go into the file in one write. A ship without a file
  // gets none: it would be taken out again below.
  std::vector<std::pair<std::string, std::string>> missing;
  for (const auto& [name, file] : ships) {
    if (!file.empty() && value_of(switched, name).empty()) missing.emplace_back(name, name);
  }
  // Written before the keys are read back for the clean-up. The names just added have a file in
  // the catalogue, so the loop keeps them.
  if (!missing.empty()) session.switches.WriteStrings(kSwitchShips, missing);
  for (const std::string& name : session.switches.ReadDistinctKeys(kSwitchShips)) {
    if (value_of(files, name).empty()) session.switches.DeleteKey(kSwitchShips, name);
  }
}

void ReconcileCatalogue(GameSession& session) {
  Guarded(session.dialogs, [&] { FindNewShips(session); });
  Guarded(session.dialogs, [&] { FindDeletedShips(session); });
  Guarded(session.dialogs, [&] { SyncSwitchEntries(session); });
}

std::string ProposedShipName(const std::string& file_name) {
  // Cuts the last four characters as the extension: "viper.iff" has 9, so 5 remain, and 'v' (118)
  // becomes 'V' (86). A name shorter than four gives an empty proposal instead of a wrapped
  // length.
  std::string name =
      LowerAscii(file_name.substr(0, file_name.size() >= 4 ? file_name.size() - 4 : 0));
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 32);
  return name;
}

void AddShipPrompt(GameSession& session, const std::string& file_name) {
  const std::string name = Trim(session.dialogs.Prompt(
      kAddShipTitle, "Please input a name for the ship \"" + file_name + "\"",
      ProposedShipName(file_name)));
  const std::string reply = session.dialogs.Prompt(kAddShipTitle, kAlignmentPrompt, "0");
  // The range is checked before the value is narrowed, and before the name is checked: a reply of
  // "256" raises here with nothing written yet.
  const auto alignment = CheckRange(StrToInt(reply), 0, 255);
  CheckShipEntry(name, file_name, file_name);
  session.info.WriteString(kShips, name, file_name);
  session.info.WriteInteger(kAlign, name, static_cast<std::int32_t>(alignment));
  // The mesh is looked for under the ship file's own name. If there is none, no mesh is written
  // here, and EnterMissingMesh can supply one later.
  if (FileExists(session.game.Path("mesh\\" + file_name))) {
    session.info.WriteString(kMesh, name, file_name);
  }
  session.switches.WriteString(kSwitchShips, name, name);
}

void AddShipFromCommandLine(GameSession& session, const std::string& given_name,
                            const std::string& file_name, const std::string& mesh_name) {
  const std::string name = Trim(given_name);
  CheckShipEntry(name, file_name, mesh_name);
  session.info.WriteString(kShips, name, file_name);
  // Unlike the prompt, this takes the mesh name as given, without looking for the file, and writes
  // no alignment.
  session.info.WriteString(kMesh, name, mesh_name);
  session.switches.WriteString(kSwitchShips, name, name);
}

std::string RemoveShipQuestion(const std::string& ship_name, const std::string& file_to_delete) {
  std::string question = "Do you want to remove the ship \"" + ship_name + "\"?";
  if (!file_to_delete.empty()) {
    question += "\nIts ship file " + file_to_delete + " will be deleted.";
  }
  return question;
}

void RemoveShipEntries(GameSession& session, const std::string& ship_name) {
  session.info.DeleteKey(kShips, ship_name);
  session.switches.DeleteKey(kSwitchShips, ship_name);
}

void MakeSwapTable(GameSession& session) {
  if (!MayKeep(session, "Ships\\switch.dat")) return;
  // An existing table is left untouched. A new one arises from the missing entries that
  // SyncSwitchEntries writes, so a catalogue in which no ship has a file produces none.
  if (!FileExists(session.game.Path("Ships\\switch.dat")) &&
      DirectoryExists(session.game.Path("Ships"))) {
    SyncSwitchEntries(session);
  }
}

}  // namespace zkv
