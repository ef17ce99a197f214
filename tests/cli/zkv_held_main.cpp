// zkv, held at one point of its transaction until the test lets it go on:
//   zkv_held POINT FOLDER ARGUMENTS...
// POINT is "locked" (the game folder's lock just taken, nothing read yet),
// "write", "sync" or "rename" (the first of them for a game file, not one of
// the history's). There the program makes FOLDER/reached and waits for
// FOLDER/go; then it runs as zkv with the arguments.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_app.h"
#include "gamefile/fault_injection.h"
#include "gamefile/folder_lock.h"
#include "gamefile/save_history.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using zkv::testing::WriterPoint;
  if (argc < 3) {
    std::cerr << "usage: zkv_held locked|write|sync|rename FOLDER ARGUMENTS...\n";
    return 2;
  }
  const std::map<std::string, WriterPoint> points = {{"locked", WriterPoint::kLocked},
                                                     {"write", WriterPoint::kWrite},
                                                     {"sync", WriterPoint::kSync},
                                                     {"rename", WriterPoint::kRename}};
  const auto point = points.find(argv[1]);
  if (point == points.end()) return 2;
  const fs::path signals = argv[2];
  bool held = false;
  zkv::testing::SetWriterPointHook([&](WriterPoint reached, const std::string& file) {
    if (held || reached != point->second) return;
    if (reached != WriterPoint::kLocked && file.find(zkv::kHistoryFolder) != std::string::npos) {
      return;
    }
    held = true;
    std::ofstream(signals / "reached") << file << "\n";
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!fs::exists(signals / "go") && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const std::vector<std::string> args(argv + 3, argv + argc);
  return zkv::cli::RunZkv(args, std::cout, std::cerr);
}
