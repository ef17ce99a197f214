/*
 * Builds the starting inputs of the fuzz targets, and turns regression inputs from hexadecimal
 * text into bytes and back. SeedsFor hands a target's name to Build, which takes one branch and
 * fills a list of named byte strings from the small builders above it. A seed is either one whole
 * file or several parts packed by JoinParts, in some branches with head bytes put in front by
 * Prefixed. ExchangeText passes through a file in Memory(), and HistoryStore runs a real
 * SaveHistory in a fresh folder and packs what it left there. ParseHex, HexText and
 * ReadRegressions share no state with the seeds.
 */
#include "fuzz/seeds.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "fuzz/harness.h"
#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/save_history.h"
#include "records/record_access.h"
#include "ships/ship_exchange.h"
#include "ships/ship_file.h"
#include "testkit/backup_archive.h"
#include "testkit/bitmap_builder.h"
#include "testkit/data_tre.h"
#include "testkit/demo_content.h"
#include "testkit/gun_table.h"
#include "testkit/info_file.h"
#include "testkit/ini_writer.h"
#include "testkit/mesh_builder.h"
#include "testkit/missile_table.h"
#include "testkit/pilot_table.h"
#include "testkit/setup_folder.h"
#include "testkit/ship_builder.h"
#include "testkit/ship_template.h"
#include "testkit/wine_prefix.h"

namespace zkv::fuzz {

namespace {

using testkit::Bytes;

// Copies the characters as they are, with no ending zero byte. A string literal passed here stops
// at its first zero byte, so binary contents have to be built as Bytes instead.
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Prefixed(std::initializer_list<std::uint8_t> head, const Bytes& rest) {
  Bytes bytes(head);
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

// One spec is reused and set back to {} between the variants, so each ship has only its own
// departure from the defaults. Without the reset, the turrets of "flames_turrets" would leak into
// "reduced".
std::vector<std::pair<std::string, testkit::ShipSpec>> Ships() {
  std::vector<std::pair<std::string, testkit::ShipSpec>> ships;
  ships.emplace_back("plain", testkit::ShipSpec{});
  testkit::ShipSpec s;
  s.booster = testkit::BoosterSpec{};
  s.autoslide = true;
  ships.emplace_back("booster_autoslide", s);
  s = {};
  s.flames = std::vector<testkit::FlameSpec>{{}, {"aft_r", 10, 1.5f, 0, -4}};
  s.gun_turrets = {{"tur_top", 2}, {"tur_low", 1}};
  s.missile_turrets = {{"mtur", 3}};
  ships.emplace_back("flames_turrets", s);
  s = {};
  s.form_type = testkit::kReducedFormType;
  ships.emplace_back("reduced", s);
  s = {};
  // The optional parts are emptied one by one because a default spec is not bare: "plain" above is
  // that default.
  s.guns.reset();
  s.miss.reset();
  s.decoys.reset();
  s.shields.reset();
  s.armour.reset();
  s.hit_points.reset();
  ships.emplace_back("bare", s);
  for (const testkit::DemoShip& demo : testkit::demo_ships()) {
    ships.emplace_back("demo_" + demo.catalogue.file, demo.ship);
  }
  return ships;
}

// Two hand-made meshes, then the demo ones. "hard_first" starts as a copy of "small", so the two
// differ only in the foreign chunk and the order of the items.
std::vector<std::pair<std::string, testkit::MeshSpec>> Meshes() {
  std::vector<std::pair<std::string, testkit::MeshSpec>> meshes;
  testkit::MeshSpec m;
  m.vertices = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  m.normals = {{0, 0, 1}, {1, 0, 0}};
  m.corners = {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 0, 1}, {3, 0, 1, 1}};
  m.faces = {{0, 0, 17, 0, 3, 0, 0}, {1, 0, 18, 1, 3, 0, 0}};
  m.radius = 2;
  m.hardpoints = {{"gun_l", {-1, 0, 1}}, {"msl_r", {1, 0, -1}}};
  meshes.emplace_back("small", m);
  testkit::MeshSpec foreign = m;
  foreign.foreign_in_hard = "XTRA";
  // The hardpoints come before the vertices here, for readers that might count on a fixed order of
  // chunks.
  foreign.order = {testkit::MeshItem::kHard, testkit::MeshItem::kVert, testkit::MeshItem::kVtnm,
                   testkit::MeshItem::kFvrt, testkit::MeshItem::kFace, testkit::MeshItem::kRadi};
  meshes.emplace_back("hard_first", foreign);
  for (const testkit::DemoShip& demo : testkit::demo_ships()) {
    meshes.emplace_back("demo_" + demo.catalogue.file, demo.mesh);
  }
  return meshes;
}

Bytes GunTable() {
  std::vector<testkit::GunRecordSpec> guns;
  for (const testkit::DemoGun& gun : testkit::demo_guns()) guns.push_back(gun.record);
  return testkit::build_gun_table(guns).bytes;
}

Bytes MissileTable() {
  std::vector<testkit::MissileRecordSpec> missiles;
  for (const testkit::DemoMissile& missile : testkit::demo_missiles()) {
    missiles.push_back(missile.record);
  }
  return testkit::build_missile_table(missiles).bytes;
}

Bytes PilotTable() {
  testkit::PilotTableSpec plan;
  // A NAME item stands between the PILO items, so a pilot's place among the PILO items is not
  // always its place in the file: the third PILO is the fourth item.
  plan.items = {{"PILO", 80}, {"PILO", 80}, {"NAME", 12}, {"PILO", 80}};
  plan.pilots = {testkit::PilotValues{1, 2, 3}, testkit::PilotValues{4, 5, 6}};
  return testkit::build_pilot_table(plan).bytes;
}

// The text covers the ships, guns, missiles and the install data with an extra patch. Several
// targets start from it, so a change here alters the seeds of ini_file, ini_write and ini_lines
// together.
std::string InfoText() {
  testkit::InfoFileSpec plan;
  for (const testkit::DemoShip& demo : testkit::demo_ships()) plan.ships.push_back(demo.catalogue);
  plan.guns = {"Ion Pulse", "Flak Repeater"};
  plan.missiles = {"Dart", "Hornet IR"};
  testkit::DataTreSpec tre;
  tre.more = testkit::ExtraPatchSpec{};
  plan.install = tre;
  return testkit::ini_text(testkit::info_file(plan));
}

// The entries cover a lone name, two names with a comma between them, a leading wildcard and a
// path in a subfolder. "*pack.dat" stands in both sections, so the same pattern is met twice.
testkit::SetupSpec Setup() {
  testkit::SetupSpec plan;
  testkit::SetupSectionSpec ux;
  ux.entries = {"readme.txt", "readme.txt,docs\\readme.txt", "*pack.dat", "Ships\\kestrel.iff"};
  ux.create_link = true;
  plan.ux_files = ux;
  testkit::SetupSectionSpec zkv;
  zkv.entries = {"readme.txt,zkv.txt", "*pack.dat"};
  plan.zkv_files = zkv;
  return plan;
}

// Three records of different worth: a short ini text, a well-formed ship, and 40 equal bytes under
// a mesh's name that are no mesh at all.
Bytes Archive() {
  return testkit::build_backup_archive({{"uxinfo.dat", Text("[Info]\r\nAskBackup=0\r\n")},
                                        {"Ships\\kestrel.iff", testkit::build_ship({}).bytes},
                                        {"mesh\\kestrel.iff", Bytes(40, 7)}});
}

std::string ExchangeText() {
  testkit::ShipSpec plan;
  plan.gun_turrets = {{"tur_a", 2}};
  // ReadShipFile takes a path, so the built ship is put into Memory() just long enough to be read,
  // then removed so that it does not stay behind for later users of that store.
  const std::string file = Memory().root() + "seeds/exchange.iff";
  Memory().Put(file, testkit::build_ship(plan).bytes);
  const ShipRecord ship = ReadShipFile(file).ship;
  Memory().Remove(file);
  ExchangeValues page;
  for (std::size_t i = 0; i < page.values.size(); ++i) {
    // Each slot gets its own value (100, 101, 102 and so on), so a value that lands in the wrong
    // slot can be told from the right one.
    page.values[i] = static_cast<std::int32_t>(100 + i);
  }
  page.booster = true;
  return ShipExchangeText(page, ship);
}

// A text as the body of a UTF-16LE file (after its byte-order mark); the
// text is ASCII but for "\xE9" (é).
Bytes Utf16Body(std::string_view text) {
  // Each character becomes one two-byte unit with a zero high byte: "a" gives 61 00 and "\xE9"
  // gives E9 00. This holds only for one-byte characters; a letter given as two UTF-8 bytes would
  // come out as two units.
  Bytes bytes;
  for (const char c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(0);
  }
  return bytes;
}

// The match is exact, so letter case and backslashes count. An unknown path throws instead of
// giving an empty file, which would pass unnoticed as a weak seed. The result refers to the bytes
// in the list and is not a copy.
const Bytes& DemoFile(std::string_view relative) {
  for (const GameFile& file : DemoGameFiles()) {
    if (file.relative == relative) return file.bytes;
  }
  throw std::logic_error("no demo file " + std::string(relative));
}

// Flips one bit of one byte, so the length stays and the byte is sure to differ; the same call on
// the result restores it. A position past the end changes nothing, which also covers size() - 1 of
// an empty file, as that wraps to a huge number.
Bytes Changed(Bytes bytes, std::size_t at) {
  if (at < bytes.size()) bytes[at] ^= 0x40;
  return bytes;
}

// The store a history keeps in the history target's game folder after
// `actions` ran there (each given the game folder), as the target's input:
// pairs of a file name and its contents.
Bytes HistoryStore(const std::function<void(SaveHistory&, const std::string&)>& actions) {
  const std::string game = FreshFolder("history seed") + "game/";
  for (const HistoryGameFile& file : HistoryGameFiles()) WriteFile(game + file.path, file.bytes);
  {
    // The history lives in a block of its own, so it is destroyed before its folder is read below.
    SaveHistory history{GameDir(game)};
    actions(history, game);
  }
  std::vector<Bytes> parts;
  const std::string store = game + kHistoryFolder + "/";
  for (const std::string& name : ListFolder(store, "*")) {
    std::ifstream in(store + name, std::ios::binary);
    // Names and contents must alternate, as the pairs are told apart only by their position.
    parts.push_back(Text(name));
    parts.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return JoinParts(parts);
}

// Actions write through AtomicFile, while HistoryStore lays out the starting files with WriteFile
// before any history exists.
void Replace(const std::string& path, const Bytes& bytes) {
  AtomicFile out(path);
  out.Write(bytes);
  out.Commit(NoContentCheck);
}

// A name that matches no branch falls through to the end and gives an empty list. The head bytes
// and the order of the parts in a branch form the input's layout, so they must change together
// with the target that reads them.
std::vector<Seed> Build(std::string_view target) {
  std::vector<Seed> seeds;
  const auto add = [&](std::string name, Bytes bytes) {
    seeds.push_back({std::move(name), std::move(bytes)});
  };
  if (target == "iff_walk" || target == "ship_load") {
    for (const auto& [name, ship] : Ships()) add(name, testkit::build_ship(ship).bytes);
    if (target == "iff_walk") {
      // The prefix keeps the names apart: Ships and Meshes both give a "demo_" entry for the same
      // demo ship.
      for (const auto& [name, mesh] : Meshes())
        add("mesh_" + name, testkit::build_mesh(mesh).bytes);
      add("guns", GunTable());
      add("pilots", PilotTable());
    }
  } else if (target == "ship_save") {
    // Declared outside both loops, so the value runs on from ship to ship and does not restart
    // with each one.
    std::uint8_t change = 0;
    for (const auto& [name, ship] : Ships()) {
      for (const std::uint8_t flags : {0, 1, 2, 3}) {
        // The sum wraps at 256. 0x9C is a multiple of 4, so the low two bits stay free for the
        // flags: the first heads are 0x9C, 0x39, 0xD6 and 0x73. The upper six bits take all 64
        // values before one repeats.
        change = static_cast<std::uint8_t>(change + 0x9C);
        add(name + "_" + std::to_string(flags),
            Prefixed({static_cast<std::uint8_t>((change & 0xFC) | flags), 5},
                     testkit::build_ship(ship).bytes));
      }
    }
  } else if (target == "gun_slots") {
    for (const auto& [name, ship] : Ships()) {
      // The seed's name shows the byte in decimal: 0x15 gives "plain_21" and 0x28 gives
      // "plain_40".
      for (const std::uint8_t edits : {0x01, 0x02, 0x15, 0x28}) {
        add(name + "_" + std::to_string(edits), Prefixed({edits}, testkit::build_ship(ship).bytes));
      }
    }
  } else if (target == "mesh_load" || target == "hardpoint_table") {
    for (const auto& [name, mesh] : Meshes()) add(name, testkit::build_mesh(mesh).bytes);
  } else if (target == "flame_table") {
    for (const auto& [name, ship] : Ships()) add(name, testkit::build_ship(ship).bytes);
  } else if (target == "gun_table" || target == "missile_table") {
    const Bytes table = target == "gun_table" ? GunTable() : MissileTable();
    for (const std::uint8_t number : {0, 1, 5, 11, 40}) {
      add("record_" + std::to_string(number), Prefixed({number}, table));
    }
    // Two default records in the flat table shape, where the seeds above use the shape the
    // builders give by default.
    add("flat",
        Prefixed({1},
                 target == "gun_table"
                     ? testkit::build_gun_table({{}, {}}, testkit::TableShape::kFlat).bytes
                     : testkit::build_missile_table({{}, {}}, testkit::TableShape::kFlat).bytes));
  } else if (target == "pilots") {
    // Two head bytes here: the first stays 0 and only the second varies.
    for (const std::uint8_t pilot : {0, 4, 5, 6, 7}) {
      add("pilot_" + std::to_string(pilot), Prefixed({0, pilot}, PilotTable()));
    }
  } else if (target == "ini_file" || target == "ini_write") {
    // The two ships point at each other, so following the switches would go round in a circle. The
    // [Ships] section holds nothing but a comment.
    const std::string switches =
        "[swships]\nKestrel=Varkan Raider\nVarkan Raider=Kestrel\n\n[Ships]\n; a comment\n";
    const std::string setup = testkit::ini_text(testkit::setup_ini(Setup()));
    if (target == "ini_file") {
      add("info", Text(InfoText()));
      add("switch", Text(switches));
      add("setup", Text(setup));
    } else {
      // Unlike ini_file, which takes the bare text, ini_write gets a head byte, then a short text,
      // then the ini text as the last part.
      add("info", Prefixed({0x11}, JoinParts({Text("Zelkar Umbrex"), Text(InfoText())})));
      add("info_new_key", Prefixed({0x80}, JoinParts({Text("1"), Text(InfoText())})));
      add("switch", Prefixed({0x09}, JoinParts({Text("varkan.iff"), Text(switches)})));
      add("setup", Prefixed({0x02}, JoinParts({Text("0"), Text(setup)})));
    }
  } else if (target == "zks_import") {
    add("exported", Text(ExchangeText()));
    // Only a few keys are present, in contrast to the exported text with a value in every slot.
    add("partial", Text("[Ship]\r\nspeedmax=700\r\ngun1=3\r\nturret1=300\r\nbooster=1\r\n"));
  } else if (target == "mod_file") {
    // The three changes are of different kinds, and the last gives "from" as a string but "to" as
    // a number, so both forms of a value are met. As a raw string, the line breaks are part of the
    // seed.
    add("mod", Text(R"({"format": "zkvedit-mod", "version": 1, "title": "Faster Kestrel",
  "author": "Pat", "game": "Umbrex", "changes": [
  {"kind": "ship", "name": "Kestrel", "field": "speed_max", "from": 520, "to": 640},
  {"kind": "hardpoint", "name": "Kestrel/gun_c", "field": "y", "from": -70, "to": -15},
  {"kind": "pilots", "name": "1", "field": "value_3", "from": "102", "to": 7}]})"));
    // Title and author are left out and the list of changes is empty.
    add("empty",
        Text(R"({"format": "zkvedit-mod", "version": 1, "game": "Vorune", "changes": []})"));
  } else if (target == "backup_restore") {
    add("archive", Archive());
    add("empty", testkit::build_backup_archive({}));
  } else if (target == "patch_uninstall") {
    testkit::DataTreSpec plan;
    plan.size = 6000;
    // The offsets must lie below the size of 6000 and agree with the keys of the uninstall text
    // below.
    plan.offsets = {1000, 3001, 5002};
    plan.more = testkit::ExtraPatchSpec{"VoicePatch", "voices.tre", 40, {3, 30}};
    const std::string info = testkit::ini_text(testkit::install_data_sections(plan));
    // The text is read in two steps: num=3 covers the keys 0 to 2, and each value is itself a key
    // further down. So 0=1000 leads to 1000=17, the byte for offset 1000.
    const std::string uninstall =
        "[data]\r\nnum=3\r\n0=1000\r\n1=3001\r\n2=5002\r\n1000=17\r\n3001=34\r\n5002=51\r\n";
    const Bytes tre = testkit::build_archive_file(plan.size);
    // The three seeds carry the same parts and differ only in the operation byte.
    for (const std::uint8_t operation : {0, 1, 2}) {
      add("operation_" + std::to_string(operation),
          Prefixed({operation}, JoinParts({Text(info), Text(uninstall), tre})));
    }
  } else if (target == "setup_ini") {
    const std::string ini = testkit::ini_text(testkit::setup_ini(Setup()));
    for (const std::uint8_t type : {0, 1}) {
      add("type_" + std::to_string(type),
          Prefixed({type}, JoinParts({Text(ini), Archive(), Text("Read me first.\r\n")})));
    }
  } else if (target == "wine_registry") {
    testkit::WinePrefixSpec plan;
    // The last value puts brackets in the key, a quote in the name, and a non-ASCII letter, a line
    // break and a closing backslash in the data. These are what a registry text has to escape or
    // could misread.
    plan.values = {
        {"Software\\Kelvane\\Zelkar Vorune", "Installed To:", "C:\\Games\\Zelkar Vorune"},
        {"Software\\Wow6432Node\\Kelvane\\Zelkar Umbrex", "Installed To:", "D:\\Umbrex\\", true},
        {"Software\\Odd [Key]", "Na\"me", "caf\xC3\xA9\n\\"}};
    // The key and the name asked for are those of the first value above, so the lookup starts from
    // one that exists.
    add("system_reg", JoinParts({Text("Software\\Kelvane\\Zelkar Vorune"), Text("Installed To:"),
                                 Text(testkit::system_reg_text(plan))}));
  } else if (target == "new_ship") {
    const Bytes tpl = testkit::build_ship_template().bytes;
    // The last two parts go with each other: "2" comes with six bytes here, and "0" with two bytes
    // in the next seed.
    add("two_flames", JoinParts({Text("kestrel.iff"), Text("gun_l,gun_r,msl_l"), tpl, Text("2"),
                                 Bytes{1, 0, 1, 0, 1, 1}}));
    add("no_flames", JoinParts({Text("varkan.iff"), Text("gun_c"), tpl, Text("0"), Bytes{0, 1}}));
  } else if (target == "ini_lines") {
    // The body comes as Bytes, not as a C string like the others, because a UTF-16 text is full of
    // zero bytes.
    const auto write = [](std::uint8_t encoding, const char* section, const char* key,
                          const char* value, const Bytes& body) {
      return Prefixed({encoding}, JoinParts({Text(section), Text(key), Text(value), body}));
    };
    // Three line endings in one text: CR LF, a lone LF, and a lone CR at the very end.
    add("mixed_endings", write(0, "s", "a", "3", Text("[s]\r\na=1\nb=2\r\n; end\r")));
    // The same letter in two encodings: the value brings it as the UTF-8 bytes C3 A9, the body as
    // the unit E9 00.
    add("utf16_mixed", write(2, "s", "c", "\xC3\xA9", Utf16Body("[s]\r\na=1\nb=\xE9\r\nc=2\r")));
    // The section is not in the body, and the body's last line has no line ending, so new text
    // must not run into "[mesh]".
    add("utf8_new_section", write(1, "Ships", "Wasp", "wasp.iff", Text("[Info]\nZK=1\n[mesh]")));
    add("info_new_key", write(0, "Guns", "Flak", "", Text(InfoText())));
    // A "=" inside a key cannot be told from the one that ends the key.
    add("refused_key", write(0, "ships", "Gun=Boat", "g.iff", Text(InfoText())));
  } else if (target == "record_set") {
    const std::span<const RecordKind* const> kinds = RecordKinds();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const std::span<const FieldSpec> fields = kinds[k]->fields();
      // front() and back() on an empty span are undefined, so a kind without fields gets no seed.
      if (fields.empty()) continue;
      const FieldSpec& first = fields.front();
      const FieldSpec& last = fields.back();
      // The first field goes to its low bound and the last to its high bound. With a single field,
      // both edits fall on it, one after the other.
      std::vector<Bytes> edits = {Text(std::string(first.name) + "=" + std::to_string(first.low)),
                                  Text(std::string(last.name) + "=" + std::to_string(last.high))};
      const auto kind = static_cast<std::uint8_t>(k);
      add(std::string(kinds[k]->plural()) + "_bounds", Prefixed({kind, 0}, JoinParts(edits)));
      // One edit has a letter after its digits, the other names a field that does not exist. The
      // second head byte is 1 here and 0 for the bounds.
      add(std::string(kinds[k]->plural()) + "_refused",
          Prefixed({kind, 1},
                   JoinParts({Text(std::string(first.name) + "=12x"), Text("no_such_field=1")})));
    }
  } else if (target == "field_diff") {
    // A path's index in this list becomes the head byte, so the order is part of the input's
    // layout.
    const char* const files[] = {"Ships\\kestrel.iff", "Game\\bullet.iff", "Game\\missile.iff",
                                 "pilots\\pilots.iff", "mesh\\kestrel.iff"};
    for (std::uint8_t k = 0; k < std::size(files); ++k) {
      const Bytes& file = DemoFile(files[k]);
      const std::string name = FileNamePart(files[k]);
      add(name + "_same", Prefixed({k}, JoinParts({file, file})));
      add(name + "_last_byte", Prefixed({k}, JoinParts({file, Changed(file, file.size() - 1)})));
      // The indexes 0 to 4 fit in the low three bits, so 0x08 can be added without touching them:
      // index 2 gives 0x0A. The old file is an empty part.
      add(name + "_created",
          Prefixed({static_cast<std::uint8_t>(k | 0x08)}, JoinParts({{}, file})));
    }
  } else if (target == "backup_changes") {
    const auto packed = [](const char* relative, const Bytes& bytes) {
      return testkit::PackedFile{relative, bytes};
    };
    const Bytes& ship = DemoFile("Ships\\kestrel.iff");
    const Bytes& guns = DemoFile("Game\\bullet.iff");
    add("unchanged", testkit::build_backup_archive(
                         {packed("Ships\\kestrel.iff", ship), packed("Game\\bullet.iff", guns)}));
    // One changed byte in each of two files, and the ship's bytes once more under another name.
    // backup_changes reads the archive without head bytes, so none are put in front.
    add("changed",
        testkit::build_backup_archive({packed("Ships\\kestrel.iff", Changed(ship, ship.size() / 2)),
                                       packed("Game\\bullet.iff", Changed(guns, 40)),
                                       packed("ships\\gone.iff", ship)}));
    Bytes cut = testkit::build_backup_archive(
        {packed("uxinfo.dat", Text("[Info]\r\n")), packed("Game\\bullet.iff", guns)});
    // The last record still states its full size but lacks 10 bytes, so WholeRecords in the target
    // keeps uxinfo.dat and stops before the gun table.
    cut.resize(cut.size() - 10);
    add("cut_short", cut);
  } else if (target == "history") {
    const std::string kestrel = "Ships/kestrel.iff";
    // Taken by position: entry 1 is written to the ship's path and entry 2, below, to the mesh's
    // path. Reordering HistoryGameFiles would mix them up.
    const Bytes& now = HistoryGameFiles()[1].bytes;
    add("save", HistoryStore([&](SaveHistory& history, const std::string& game) {
          // The file is altered before the action begins, so that writing the original bytes
          // inside the action is a real change.
          Replace(game + kestrel, Changed(now, 4));
          const SaveHistory::Action action(&history, "Ships: Save Modifications");
          const SaveHistory::Record record(&history, {"Kestrel"});
          Replace(game + kestrel, now);
        }));
    add("created", HistoryStore([&](SaveHistory& history, const std::string& game) {
          // The mesh must be gone before the action starts, or the write below would replace a
          // file instead of creating one.
          DeleteFileIfExists(game + "mesh/kestrel.iff");
          const SaveHistory::Action action(&history, "New ship file");
          Replace(game + "mesh/kestrel.iff", HistoryGameFiles()[2].bytes);
        }));
    // The least a store holds, so that a change lands on what counts.
    add("least",
        JoinParts({Text("000001.json"), Text(R"({"action":"a","id":1,"time":""})"),
                   Text("000001-1.json"), Text(R"({"file":"uxinfo.dat","stored":"000001-1.bin"})"),
                   Text("000001-1.bin"), Text("[Info]")}));
    // A file that did not exist before has no earlier contents, so there is no third pair with a
    // .bin file as in "least".
    add("least_created", JoinParts({Text("000001.json"), Text(R"({"action":"a","id":1,"time":""})"),
                                    Text("000001-1.json"),
                                    Text(R"({"file":"mesh\\kestrel.iff","existed":false})")}));
    add("reverted", HistoryStore([&](SaveHistory& history, const std::string& game) {
          {
            // The inner block ends the action before Revert is called. It covers two files, so the
            // revert has more than one to put back.
            const SaveHistory::Action action(&history, "Ships: Save Modifications");
            Replace(game + kestrel, Changed(now, 5));
            Replace(game + "uxinfo.dat", Text("[Info]\r\n"));
          }
          // The result of LastChange is dereferenced unchecked, so a change must have been
          // recorded by now.
          history.Revert(*history.LastChange());
        }));
  } else if (target == "bitmap") {
    // The largest values are 15 * 16 = 240 and 7 * 32 = 224, so no colour wraps in its byte.
    add("texture", testkit::build_bmp24(16, 8, [](int x, int y) {
          return testkit::Rgb{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 32),
                              90};
        }));
    // Three pixels take 9 bytes, which a BMP row pads to 12; the 48-byte rows of "texture" need no
    // padding.
    add("odd_width", testkit::build_bmp24(3, 2, [](int, int) { return testkit::Rgb{1, 2, 3}; }));
  }
  return seeds;
}

}  // namespace

// Nothing is cached: each call builds the seeds afresh, and for "history" it also runs the actions
// in new folders.
std::vector<Seed> SeedsFor(std::string_view target) { return Build(target); }

std::vector<std::uint8_t> ParseHex(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  // The first digit of a pair waits here, and -1 means that none does. It outlasts blanks and
  // comments, so "4 1" gives 0x41 just as "41" does.
  int high = -1;
  bool comment = false;
  for (const char c : text) {
    // This comes before the comment test, so the line break itself ends the comment and is then
    // skipped as a blank.
    if (c == '\n') comment = false;
    if (comment || c == '#') {
      comment = true;
      continue;
    }
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
      throw std::invalid_argument(std::string("not a hexadecimal digit: ") + c);
    }
    if (high < 0) {
      high = digit;
    } else {
      // For "9c", 9 waits in high and c brings 12, which makes 9 * 16 + 12 = 156.
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  // A digit still waiting means that half a byte is missing, so the text is refused instead of
  // cut.
  if (high >= 0) throw std::invalid_argument("an odd number of hexadecimal digits");
  return bytes;
}

// Each line of the comment gets its own "#", so ParseHex skips them all and returns the same
// bytes.
std::string HexText(const std::vector<std::uint8_t>& bytes, std::string_view comment) {
  std::ostringstream out;
  std::size_t start = 0;
  // The test is <= so that an empty comment still gives one "# " line. After the last piece, start
  // is size() + 1, which ends the loop.
  while (start <= comment.size()) {
    std::size_t end = comment.find('\n', start);
    if (end == std::string_view::npos) end = comment.size();
    out << "# " << comment.substr(start, end - start) << "\n";
    start = end + 1;
  }
  static const char* digits = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << digits[bytes[i] >> 4] << digits[bytes[i] & 15] << ((i % 32 == 31) ? "\n" : " ");
  }
  // Closes a line that is not full: 33 bytes need it, while 64 bytes have already ended with a
  // line break and no bytes have no line to close.
  if (bytes.size() % 32 != 0) out << "\n";
  return out.str();
}

std::vector<Regression> ReadRegressions(const std::filesystem::path& folder) {
  std::vector<Regression> regressions;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list. The inner iterator
  // has none and throws, as does ParseHex on a malformed file, and either ends the whole read.
  for (const auto& target : std::filesystem::directory_iterator(folder, ec)) {
    if (!target.is_directory()) continue;
    for (const auto& file : std::filesystem::directory_iterator(target.path())) {
      if (file.path().extension() != ".hex") continue;
      std::ifstream in(file.path());
      std::ostringstream text;
      text << in.rdbuf();
      regressions.push_back({target.path().filename().string(), file.path().filename().string(),
                             ParseHex(text.str())});
    }
  }
  // A directory is listed in no particular order, so sorting by target and file keeps the order
  // the same from run to run.
  std::sort(regressions.begin(), regressions.end(), [](const Regression& a, const Regression& b) {
    return a.target + "/" + a.file < b.target + "/" + b.file;
  });
  return regressions;
}

}  // namespace zkv::fuzz
