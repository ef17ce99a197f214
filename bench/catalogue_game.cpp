/*
 * Builds a game folder on disk in one pass: the demo game comes first, then the added ship files,
 * the settings file that catalogues them, and the optional switch table. The small name helpers
 * derive a ship's name, catalogue entry and disk file from one index, so the three always agree.
 * Patching comes last because it reads the settings file just written.
 */
#include "catalogue_game.h"

#include <cstdio>

#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "install/archive_patch.h"
#include "testkit/demo_content.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"
#include "testkit/info_file.h"

namespace zkv::bench {

namespace {

// Pads with zeros to five digits, so 7 gives "00007" and text order matches numeric order up to
// 99999.
std::string Number(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", i);
  return text;
}

std::string ShipName(int i) { return "Ship " + Number(i); }
std::string CatalogueFile(int i) { return "ship" + Number(i) + ".iff"; }
std::string DiskFile(int i, bool case_differs) {
  return case_differs ? "SHIP" + Number(i) + ".IFF" : CatalogueFile(i);
}

}  // namespace

std::string CatalogueSwitchTable(const CatalogueGameOptions& options) {
  testkit::IniSection section{"swships", {}};
  for (const testkit::DemoShip& s : testkit::demo_ships()) {
    section.entries.emplace_back(s.catalogue.name, s.catalogue.name);
  }
  for (int i = 0; i < options.ships; ++i) section.entries.emplace_back(ShipName(i), ShipName(i));
  return testkit::ini_text({section});
}

void WriteCatalogueGame(const std::filesystem::path& dir, const CatalogueGameOptions& options) {
  std::filesystem::remove_all(dir);
  testkit::DemoOptions demo;
  demo.ask_backup = false;
  demo.pilot_tab = false;
  demo.setup_folder = false;
  // The settings file is written further down, once the added ships are in the plan.
  demo.write_info_file = false;
  testkit::writeDemoGame(dir, demo);

  testkit::InfoFileSpec plan;
  plan.info = {{"AskBackup", "0"}, {"ZK", "Zelkar Umbrex"}};
  for (const testkit::DemoShip& s : testkit::demo_ships()) plan.ships.push_back(s.catalogue);
  for (const testkit::DemoGun& g : testkit::demo_guns()) plan.guns.push_back(g.name);
  for (const testkit::DemoMissile& m : testkit::demo_missiles()) plan.missiles.push_back(m.name);
  plan.install = testkit::DataTreSpec{};
  const testkit::DemoShip model = testkit::demo_ships()[0];
  // Built once; every added ship file gets these same bytes.
  const testkit::Bytes ship = testkit::build_ship(model.ship).bytes;
  std::string mesh = model.catalogue.mesh;
  // Zero also takes this branch and gives a mesh without hardpoints.
  if (options.hardpoints >= 0) {
    testkit::MeshSpec spec = model.mesh;
    spec.hardpoints.clear();
    for (int h = 0; h < options.hardpoints; ++h) {
      // Rows of 16 keep the positions distinct: hardpoint 17 lands at x 1, y 1.
      const float x = static_cast<float>(h % 16), y = static_cast<float>(h / 16);
      spec.hardpoints.push_back({"hp_" + Number(h), {x, y, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}});
    }
    mesh = "bench.iff";
    testkit::write_file(testkit::game_path(dir, "mesh\\bench.iff"),
                        testkit::build_mesh(spec).bytes);
  }
  for (int i = 0; i < options.ships; ++i) {
    // The catalogue keeps the lower-case name even when the disk file is in capitals.
    plan.ships.push_back({ShipName(i), CatalogueFile(i), mesh, i % 4});
    testkit::write_file(testkit::game_path(dir, "Ships\\" + DiskFile(i, options.case_differs)),
                        ship);
  }
  testkit::write_text_file(dir / "uxinfo.dat", testkit::ini_text(testkit::info_file(plan)));
  if (options.switch_entries) {
    testkit::write_text_file(dir / "Ships" / "switch.dat", CatalogueSwitchTable(options));
  }
  // The archive is patched as by an earlier start (whose message would stop
  // a timed one).
  SilentDialogs dialogs;
  const GameDir game(dir.string());
  DataTreIsPatched(game, IniFile(game.Path("uxinfo.dat")), dialogs);
  // Lets a later read in this process take the file from disk.
  FlushIniFile(game.Path("uxinfo.dat"));
}

}  // namespace zkv::bench
