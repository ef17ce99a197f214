// Writes a benchmark game folder (the demo game and SHIPS more catalogued
// ships, each in its own file), for the benchmarks that start programs on one
// and for looking at a program by hand:
//   bench_make_game DIR SHIPS [--hardpoints N] [--no-switch-table] [--case-differs]
// With --hardpoints the added ships share a mesh of N hardpoints.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "catalogue_game.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s DIR SHIPS [--hardpoints N] [--no-switch-table] [--case-differs]\n",
                 argv[0]);
    return 2;
  }
  zkv::bench::CatalogueGameOptions options;
  options.ships = std::atoi(argv[2]);
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hardpoints") == 0 && i + 1 < argc) {
      options.hardpoints = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--no-switch-table") == 0) {
      options.switch_entries = false;
    } else if (std::strcmp(argv[i], "--case-differs") == 0) {
      options.case_differs = true;
    } else {
      std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[i]);
      return 2;
    }
  }
  try {
    zkv::bench::WriteCatalogueGame(argv[1], options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
