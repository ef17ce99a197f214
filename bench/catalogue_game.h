// A game folder with a large ship catalogue, for the start-up and catalogue
// benchmarks: the demo game plus `ships` more ship files, each catalogued
// with a mesh and an alignment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "session/dialogs.h"
#include "session/launcher.h"

namespace zkv::bench {

struct CatalogueGameOptions {
  int ships = 1000;
  // The files on disk are named in capitals (SHIP00001.IFF) while the
  // catalogue names them in lower case (ship00001.iff).
  bool case_differs = false;
  // Ships\switch.dat maps every ship to itself; without it the first start
  // writes every entry.
  bool switch_entries = true;
  // Hardpoints of the mesh every added ship uses (its own file, "bench.iff");
  // negative: the added ships use the first demo ship's mesh as it is.
  int hardpoints = -1;
};

// Writes the folder anew (what was there is removed). The backup question is
// answered and the game executable is there, so a start shows no dialog.
void WriteCatalogueGame(const std::filesystem::path& dir, const CatalogueGameOptions& options);

// The switch table of such a folder, as a later start finds it.
std::string CatalogueSwitchTable(const CatalogueGameOptions& options);

}  // namespace zkv::bench
