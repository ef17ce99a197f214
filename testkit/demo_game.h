// A complete small game folder for the demo and for tests that need a whole game.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/ini_writer.h"

namespace zkv::testkit {

enum class GameExe { kUmbrex, kVorune, kBoth, kNone };

struct DemoOptions {
  GameExe exe = GameExe::kUmbrex;  // which dummy game executables exist
  // Settings file name; empty: "zkvinfo.dat" when only vorune.exe exists, else "uxinfo.dat".
  std::string info_file{};
  bool write_info_file = true;
  bool ask_backup = true;  // [Info] AskBackup
  bool pilot_tab = true;   // [Info] PilotTab
  bool show_set_defaults = false;
  std::string run{};               // [Info] Run, left out when empty
  bool install_data = true;        // [InstallData] with offsets into data.tre
  bool data_tre = true;            // the archive itself
  bool more_patch = false;         // a further patch section and its file
  bool stredit = false;            // a dummy stredit.exe
  bool setup_folder = true;        // setup\ with Setup.ini, its files and an archive
  bool setup_create_link = false;  // Setup.ini CreateLink
  LineEnd line_end = LineEnd::kCrLf;
};

struct DemoGame {
  std::filesystem::path dir;
  std::string info_file;           // the settings file's name, e.g. "uxinfo.dat"
  std::vector<std::string> files;  // every file written, relative, "\"-separated, in order
};

// Writes the demo game into `dir` (created when missing), replacing the files it writes and
// leaving other files alone.
DemoGame writeDemoGame(const std::filesystem::path& dir, const DemoOptions& options = {});

}  // namespace zkv::testkit
