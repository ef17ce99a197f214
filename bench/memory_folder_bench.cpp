// What the fuzz targets gain from the memory folder of the file primitives:
// a ship load (the demo's Kestrel, at a full game path) with its file in
// memory, against the same load from a file on a memory-backed file system
// and on the disk of the temporary folder, measured alike in one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gamefile/file_access.h"
#include "gamefile/iff_reader.h"
#include "gamefile/memory_folder.h"
#include "ships/ship_file.h"
#include "testkit/demo_content.h"
#include "testkit/files.h"
#include "testkit/ship_builder.h"

namespace {

namespace fs = std::filesystem;

const zkv::testkit::Bytes& Kestrel() {
  static const zkv::testkit::Bytes bytes =
      zkv::testkit::build_ship(zkv::testkit::demo_ships().front().ship).bytes;
  return bytes;
}

// A game folder under `base` holding the ship file; removed afterwards.
class ShipOnDisk {
 public:
  explicit ShipOnDisk(const fs::path& base) {
    std::string pattern = (base / "zkv-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no folder in " + base.string());
    folder_ = pattern;
    file_ = (folder_ / "Zelkar Vorune" / "Ships" / "kestrel.iff").string();
    zkv::testkit::write_file(file_, Kestrel());
  }
  ~ShipOnDisk() { fs::remove_all(folder_); }
  const std::string& file() const { return file_; }

 private:
  fs::path folder_;
  std::string file_;
};

void Load(benchmark::State& state, const std::string& file) {
  zkv::IffInit();
  for (auto _ : state) benchmark::DoNotOptimize(zkv::ReadShipFile(file));
  state.SetItemsProcessed(state.iterations());
}

void BM_ShipLoadInMemory(benchmark::State& state) {
  zkv::testing::MemoryFolder memory("/zkv-bench-memory/Zelkar Vorune/");
  const std::string file = memory.root() + "Ships/kestrel.iff";
  memory.Put(file, Kestrel());
  Load(state, file);
}

void BM_ShipLoadFromDevShm(benchmark::State& state) {
  if (::access("/dev/shm", W_OK) != 0) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  const ShipOnDisk ship("/dev/shm");
  Load(state, ship.file());
}

void BM_ShipLoadFromDisk(benchmark::State& state) {
  const ShipOnDisk ship(fs::temp_directory_path());
  Load(state, ship.file());
}

BENCHMARK(BM_ShipLoadInMemory);
BENCHMARK(BM_ShipLoadFromDevShm);
BENCHMARK(BM_ShipLoadFromDisk);

}  // namespace

BENCHMARK_MAIN();
