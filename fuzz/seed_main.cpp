// zkv-fuzz-seeds OUTDIR REGRESSIONS TARGET...: writes the seeds of each target
// and its regression inputs (decoded) into OUTDIR/TARGET/.
// zkv-fuzz-seeds --hex FILE [COMMENT]: prints FILE as a regression input.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "fuzz/seeds.h"

namespace {

// Binary mode keeps each byte as it is, and trunc replaces a file left by an earlier run.
void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open ends up here too, because writing to a failed stream leaves it failed.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 3 && std::string(argv[1]) == "--hex") {
      std::ifstream in(argv[2], std::ios::binary);
      // The stream buffer iterators keep bytes that look like blanks, which formatted reading
      // would skip.
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
      std::cout << zkv::fuzz::HexText(bytes, argc > 3 ? argv[3] : "found by fuzzing");
      return 0;
    }
    // Two arguments without a target pass this check, and then nothing is written.
    if (argc < 3) {
      std::cerr << "usage: zkv-fuzz-seeds OUTDIR REGRESSIONS TARGET... | --hex FILE [COMMENT]\n";
      return 2;
    }
    const std::filesystem::path out = argv[1];
    // Read once for all targets; a regression whose folder matches none of the named targets is
    // left out.
    const auto regressions = zkv::fuzz::ReadRegressions(argv[2]);
    for (int i = 3; i < argc; ++i) {
      const std::string target = argv[i];
      const std::filesystem::path folder = out / target;
      std::filesystem::create_directories(folder);
      for (const auto& seed : zkv::fuzz::SeedsFor(target)) Write(folder / seed.name, seed.bytes);
      // The prefix keeps a regression from overwriting a seed of the same name.
      for (const auto& regression : regressions) {
        if (regression.target == target)
          Write(folder / ("regression-" + regression.file), regression.bytes);
      }
    }
    return 0;
  } catch (const std::exception& e) {
    // Files written before the failure stay; the exit code is 1, against 2 for wrong usage.
    std::cerr << "zkv-fuzz-seeds: " << e.what() << "\n";
    return 1;
  }
}
