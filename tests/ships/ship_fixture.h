// A game folder with ship files built by the testkit, for the ship tests.
#pragma once

#include <string>

#include "gamefile/game_paths.h"
#include "support/temp_dir.h"
#include "testkit/files.h"
#include "testkit/ship_builder.h"

namespace zkv::testing {

class ShipFolder {
 public:
  // Writes Ships\<file_name> and returns its layout.
  testkit::BuiltShip Write(const testkit::ShipSpec& plan, const std::string& file_name = "x.iff") {
    testkit::BuiltShip built = testkit::build_ship(plan);
    testkit::write_file(testkit::game_path(dir_.path(), "Ships\\" + file_name), built.bytes);
    return built;
  }
  std::string Path(const std::string& file_name = "x.iff") const {
    return game().Path("Ships\\" + file_name);
  }
  testkit::Bytes Bytes(const std::string& file_name = "x.iff") const {
    return testkit::read_file(Path(file_name));
  }
  GameDir game() const { return GameDir(dir_.str()); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

}  // namespace zkv::testing
