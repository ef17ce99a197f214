/*
 * Starts both weapon pages together, reads game files by their path inside the game, and supplies
 * the unshowable values that both page tests share.
 */
#include "weapon_page_fixture.h"

#include <limits>

#include "gamefile/game_paths.h"
#include "testkit/files.h"

namespace zkv {

std::vector<UnshowableSingle> UnshowableSingles() {
  return {
      {std::numeric_limits<float>::infinity(), "Invalid floating point operation"},
      {-std::numeric_limits<float>::quiet_NaN(), "Invalid floating point operation"},
      {9.3e18f, "Range check error"},  // beyond 64 bits when rounded
      {-9.3e18f, "Range check error"},
  };
}

void WeaponPageTest::Start() { PageTest::Start(&Editor::guns, &Editor::missiles); }

testkit::Bytes WeaponPageTest::FileBytes(const std::string& relative) const {
  return testkit::read_file(GamePath(relative));
}

std::string WeaponPageTest::FileText(const std::string& relative) const {
  return testing::ReadFileText(GamePath(relative));
}

}  // namespace zkv
