/*
 * Writes a whole small game folder and returns the list of what it wrote. GameWriter puts each
 * file on disk and records its relative name, so a file written around it would be absent from
 * DemoGame::files. The ships, guns and missiles come from the demo content lists, which feed the
 * settings file, the string table and the binary tables alike, so names and numbers agree between
 * them. The DemoOptions decide which optional parts are written.
 */
#include "testkit/demo_game.h"

#include "testkit/bitmap_builder.h"
#include "testkit/data_tre.h"
#include "testkit/demo_content.h"
#include "testkit/files.h"
#include "testkit/info_file.h"
#include "testkit/pilot_table.h"
#include "testkit/setup_folder.h"
#include "testkit/ship_template.h"

namespace zkv::testkit {

namespace {

// Keeps a reference to the caller's DemoGame, which must outlive the writer; the folder path is
// copied.
class GameWriter {
 public:
  GameWriter(const std::filesystem::path& dir, DemoGame& game) : dir_(dir), game_(game) {}
  void put(const std::string& relative, const Bytes& bytes) {
    write_file(game_path(dir_, relative), bytes);
    game_.files.push_back(relative);
  }
  void put_text(const std::string& relative, const std::string& text) { put(relative, raw(text)); }

 private:
  std::filesystem::path dir_;
  DemoGame& game_;
};

std::string default_info_file(GameExe exe) {
  // kBoth and kNone get the same name as kUmbrex.
  return exe == GameExe::kVorune ? "zkvinfo.dat" : "uxinfo.dat";
}

InfoFileSpec demo_info_spec(const DemoOptions& o) {
  InfoFileSpec plan;
  plan.info = {{"AskBackup", o.ask_backup ? "1" : "0"},
               {"ZK", o.exe == GameExe::kVorune ? "Zelkar Vorune" : "Zelkar Umbrex"},
               {"PilotTab", o.pilot_tab ? "1" : "0"},
               {"ShowSetDefaults", o.show_set_defaults ? "1" : "0"}};
  // Left out when empty, so that the settings file has no Run entry instead of a blank one.
  if (!o.run.empty()) plan.info.emplace_back("Run", o.run);
  for (const DemoShip& s : demo_ships()) plan.ships.push_back(s.catalogue);
  for (const DemoGun& g : demo_guns()) plan.guns.push_back(g.name);
  for (const DemoMissile& m : demo_missiles()) plan.missiles.push_back(m.name);
  // Most weapons belong to a side; every fourth is left without one (its badge is "?").
  for (std::size_t i = 0; i < plan.guns.size(); ++i) {
    // Guns 0 to 7 get the sides 0, 1, 2, none, 1, 2, 0, none. An entry is keyed by the weapon's
    // name, so two weapons of one name would share a key.
    if (i % 4 != 3) plan.weapon_align.emplace_back(plan.guns[i], std::to_string(i % 3));
  }
  for (std::size_t i = 0; i < plan.missiles.size(); ++i) {
    // Shifted by one against the guns: missiles 0 to 3 get 1, 2, 0, none.
    if (i % 4 != 3) plan.weapon_align.emplace_back(plan.missiles[i], std::to_string((i + 1) % 3));
  }
  if (o.install_data) {
    // The default plan, as in writeDemoGame where the archive is written. Offsets listed here must
    // lie inside that file, so a change to one plan has to be made in the other.
    DataTreSpec tre;
    if (o.more_patch) tre.more = ExtraPatchSpec{};
    plan.install = tre;
  }
  return plan;
}

std::string string_file() {
  std::string text = "; Zelkar string table (demo)\r\n";
  // Gun n gets the number 1000 + n and missile n gets 2000 + n; the ranges stay apart up to 1000
  // guns.
  int n = 1000;
  for (const DemoGun& g : demo_guns()) text += std::to_string(n++) + " " + g.name + "\r\n";
  n = 2000;
  for (const DemoMissile& m : demo_missiles()) text += std::to_string(n++) + " " + m.name + "\r\n";
  return text;
}

void write_pilots(GameWriter& w, LineEnd eol) {
  PilotTableSpec plan;
  plan.items.assign(6, PilotItemSpec{});
  const char* captions[][2] = {{"p01", "Dace Morrow"},
                               {"p02", "Ilka Senn"},
                               {"p03", "Bram Oduya"},
                               {"p04", "Tesh Varro"},
                               {"p05", "Quill Amsel"}};
  IniEntries entries;
  for (int n = 0; n < 5; ++n) {
    PilotValues v;
    // Pilot 0 holds 100 to 114 and pilot 4 holds 500 to 514, so a value read back tells both its
    // pilot and its place in the record.
    for (int i = 0; i < 15; ++i) v[i] = 100 * (n + 1) + i;
    plan.pilots.push_back(v);
    entries.emplace_back(captions[n][0], captions[n][1]);
  }
  w.put("pilots\\pilots.iff", build_pilot_table(plan).bytes);
  w.put_text("misb.ini", ini_text(misb_ini(entries), eol));
}

Bytes dummy_exe(const std::string& what) { return raw("MZ demo stand-in for " + what + "\r\n"); }

void write_setup(GameWriter& w, const DemoOptions& o) {
  SetupSectionSpec zkv{{"zkvedit.exe", "readme.txt", "zkvedit.hlp", "zkvinfo.new,zkvinfo.dat",
                        "manual.txt,docs\\manual.txt", "*extras.dat"},
                       "zkvedit.exe",
                       o.setup_create_link,
                       std::nullopt};
  SetupSectionSpec ux = zkv;
  // The two sections differ in this entry alone. It is reached by position, so the settings file
  // has to stay fourth in the list above.
  ux.entries[3] = "uxinfo.new,uxinfo.dat";
  // A copy, so that switching AskBackup on for the installed settings leaves the caller's options
  // and the game's own settings file as they are.
  DemoOptions info_options = o;
  info_options.ask_backup = true;
  std::string ux_info = ini_text(info_file(demo_info_spec(info_options)), o.line_end);
  info_options.exe = GameExe::kVorune;
  std::string zkv_info = ini_text(info_file(demo_info_spec(info_options)), o.line_end);
  SetupSpec plan{zkv, ux, true, {}, {}};
  plan.files = {
      {"zkvedit.exe", dummy_exe("zkvedit.exe")},
      {"readme.txt", raw("ZKVEdit demo setup. Run the editor with /setup to install.\r\n")},
      {"zkvedit.hlp", raw("demo help file\r\n")},
      {"zkvinfo.new", raw(zkv_info)},
      {"uxinfo.new", raw(ux_info)},
      {"manual.txt", raw("ZKVEdit manual (demo).\r\n")}};
  plan.archives = {{"extras.dat",
                    {{"docs\\hotkeys.txt", raw("Ctrl+D remove ship\r\nCtrl+I ship file\r\n")},
                     {"docs\\formats.txt", raw("Ship files are IFF files.\r\n")}}}};
  for (const auto& [name, data] : plan.files) w.put("setup\\" + name, data);
  w.put_text("setup\\Setup.ini", ini_text(setup_ini(plan), o.line_end));
  for (const auto& [name, files] : plan.archives) {
    w.put("setup\\" + name, build_backup_archive(files));
  }
}

}  // namespace

DemoGame writeDemoGame(const std::filesystem::path& dir, const DemoOptions& o) {
  DemoGame game;
  game.dir = dir;
  // Settled before any file is written, so the result names the settings file even when
  // write_info_file is off.
  game.info_file = o.info_file.empty() ? default_info_file(o.exe) : o.info_file;
  std::filesystem::create_directories(dir);
  GameWriter w(dir, game);

  // kBoth passes this test and the next one; kNone passes neither.
  if (o.exe == GameExe::kUmbrex || o.exe == GameExe::kBoth) {
    w.put("umbrex.exe", dummy_exe("umbrex.exe"));
  }
  if (o.exe == GameExe::kVorune || o.exe == GameExe::kBoth) {
    w.put("vorune.exe", dummy_exe("vorune.exe"));
  }
  if (o.stredit) w.put("stredit.exe", dummy_exe("stredit.exe"));
  if (o.write_info_file)
    w.put_text(game.info_file, ini_text(info_file(demo_info_spec(o)), o.line_end));

  // The same list fills the settings file's catalogue, so each ship entry there has its ship file
  // and mesh file here.
  for (const DemoShip& s : demo_ships()) {
    w.put("Ships\\" + s.catalogue.file, build_ship(s.ship).bytes);
    w.put("mesh\\" + s.catalogue.mesh, build_mesh(s.mesh).bytes);
  }
  w.put("Ships\\emptyshp.if~", build_ship_template().bytes);
  for (std::int32_t n : demo_texture_numbers())
    w.put("mat\\" + texture_file_name(n), demo_texture(n));

  // The position in the list is the gun number, which the demo ships use to name their guns; the
  // order must not change on the way into the table. The same holds for the missiles below.
  std::vector<GunRecordSpec> guns;
  for (const DemoGun& g : demo_guns()) guns.push_back(g.record);
  w.put("Game\\bullet.iff", build_gun_table(guns).bytes);
  std::vector<MissileRecordSpec> missiles;
  for (const DemoMissile& m : demo_missiles()) missiles.push_back(m.record);
  w.put("Game\\missile.iff", build_missile_table(missiles).bytes);

  write_pilots(w, o.line_end);
  w.put_text("language\\spacefli.eng", string_file());
  w.put("cockpits\\kestcock.iff", form("COCK", {chunk("INFO", pattern_bytes(8, 0xE0)),
                                                chunk("VIEW", pattern_bytes(24, 0xE1))}));

  if (o.data_tre) {
    // Written through the GameWriter and not with write_data_tre, so that the archives appear in
    // the list of files.
    DataTreSpec tre;
    if (o.more_patch) tre.more = ExtraPatchSpec{};
    w.put("data.tre", build_archive_file(tre.size));
    if (tre.more) w.put(tre.more->file, build_archive_file(tre.more->size));
  }
  if (o.setup_folder) write_setup(w, o);
  return game;
}

}  // namespace zkv::testkit
