// Reading a ship catalogue: the list of ship names and, for each ship, its
// file, mesh, alignment and switch entry, as the catalogue reconciliation and
// the list filling at start-up do. The cost must grow linearly with the number
// of ships (the benchmark reports the fitted complexity).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gamefile/ini_file.h"

namespace {

std::string WriteCatalogue(int ships) {
  const auto dir = std::filesystem::temp_directory_path() / "zkv-bench-ini";
  std::filesystem::create_directories(dir);
  const std::string info = (dir / ("uxinfo-" + std::to_string(ships) + ".dat")).string();
  std::ofstream out(info, std::ios::binary | std::ios::trunc);
  out << "[Info]\r\nAskBackup=0\r\n[ships]\r\n";
  for (int i = 0; i < ships; ++i) out << "Ship " << i << "=ship" << i << ".iff\r\n";
  out << "[mesh]\r\n";
  for (int i = 0; i < ships; ++i) out << "Ship " << i << "=ship" << i << ".iff\r\n";
  out << "[align]\r\n";
  for (int i = 0; i < ships; ++i) out << "Ship " << i << "=" << i % 4 << "\r\n";
  out << "[swships]\r\n";
  for (int i = 0; i < ships; ++i) out << "Ship " << i << "=Ship " << i << "\r\n";
  return info;
}

void BM_ReadCatalogue(benchmark::State& state) {
  const int ships = static_cast<int>(state.range(0));
  const std::string file = WriteCatalogue(ships);
  const zkv::IniFile info(file);
  for (auto _ : state) {
    // A fresh read of the file each round, as at start-up.
    zkv::FlushIniFile(file);
    std::size_t total = 0;
    for (const std::string& ship : info.ReadSection("ships")) {
      total += info.ReadString("ships", ship, "").size();
      total += info.ReadString("mesh", ship, "").size();
      total += static_cast<std::size_t>(info.ReadInteger("align", ship, 3));
      total += info.ReadString("swships", ship, "").size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetComplexityN(ships);
  state.SetItemsProcessed(state.iterations() * ships);
}

}  // namespace

BENCHMARK(BM_ReadCatalogue)->RangeMultiplier(4)->Range(250, 16000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
