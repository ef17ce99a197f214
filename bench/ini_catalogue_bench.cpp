// The catalogue reconciliation of start-up as it runs there: FindNewShips,
// FindDeletedShips, SyncSwitchEntries and the ship lists built from the
// settings files read afresh, over a game folder with 1,000, 3,000 or 10,000
// catalogued ships, once with the files named as the catalogue names them
// and once in other letter case. The figures are the growth from 1,000 ships
// (linear growth gives 3 and 10, quadratic growth 9 and 100; sorting the
// lists adds a little) and the cost of the case differences.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include "catalogue_game.h"
#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "ratio_report.h"
#include "session/session.h"
#include "ships/catalogue.h"
#include "ships/ship_lists.h"

namespace {

namespace fs = std::filesystem;

const fs::path& GameFor(int ships, bool case_differs) {
  static std::map<std::pair<int, bool>, fs::path> games;
  auto it = games.find({ships, case_differs});
  if (it == games.end()) {
    const fs::path dir = fs::temp_directory_path() /
                         ("zkv-bench-ini-" + std::to_string(ships) + (case_differs ? "-case" : ""));
    zkv::bench::WriteCatalogueGame(dir, {ships, case_differs, true});
    it = games.emplace(std::make_pair(ships, case_differs), dir).first;
  }
  return it->second;
}

void Reconcile(benchmark::State& state, bool case_differs) {
  const int ships = static_cast<int>(state.range(0));
  const zkv::GameDir game(GameFor(ships, case_differs).string());
  zkv::SilentDialogs dialogs;
  zkv::NoLauncher launcher;
  std::size_t listed = 0;
  for (auto _ : state) {
    // The files as a start finds them: read from disk, not from the last round.
    for (const char* name : {"uxinfo.dat", "Ships\\switch.dat", "ships.ini"}) {
      zkv::FlushIniFile(game.Path(name));
    }
    zkv::GameSession session(game, "uxinfo.dat", dialogs, launcher);
    const zkv::FolderIndexScope folders;  // as the start-up step has
    zkv::FindNewShips(session);
    zkv::FindDeletedShips(session);
    zkv::SyncSwitchEntries(session);
    listed = zkv::BuildShipLists(session.info, session.switches).ships.size();
  }
  if (listed < static_cast<std::size_t>(ships)) state.SkipWithError("ships missing from the lists");
  state.SetItemsProcessed(state.iterations() * ships);
}

void BM_Reconcile(benchmark::State& state) { Reconcile(state, false); }
void BM_ReconcileCaseDiffers(benchmark::State& state) { Reconcile(state, true); }

BENCHMARK(BM_Reconcile)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReconcileCaseDiffers)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using zkv::bench::Goal;
  using zkv::bench::PrintRatio;
  return zkv::bench::RunAndReport(argc, argv, [](const zkv::bench::MedianCollector& m) {
    for (const char* kind : {"BM_Reconcile", "BM_ReconcileCaseDiffers"}) {
      const std::string name = kind;
      const std::string what = name == "BM_Reconcile" ? "" : ", other letter case";
      // Linear growth gives 3 and 10, quadratic growth 9 and 100.
      PrintRatio(m, "catalogue", "catalogue reconciliation" + what + ", 3,000 vs 1,000 ships",
                 name + "/3000", name + "/1000", Goal::kNone, 0);
      PrintRatio(m, "catalogue", "catalogue reconciliation" + what + ", 10,000 vs 1,000 ships",
                 name + "/10000", name + "/1000", Goal::kNone, 0);
    }
    PrintRatio(m, "catalogue",
               "catalogue reconciliation, 1,000 ships in other letter case vs matching case",
               "BM_ReconcileCaseDiffers/1000", "BM_Reconcile/1000", Goal::kNone, 0);
  });
}
