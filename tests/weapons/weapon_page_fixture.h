// The Guns and Missiles pages started on the demo game, with their controls
// driven by their names.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/page_test.h"
#include "testkit/demo_game.h"
#include "testkit/iff_builder.h"
#include "weapons/guns_page.h"
#include "weapons/missiles_page.h"

namespace zkv {

// A path outside any Wine prefix as a Windows program under wine sees it.
inline std::string OnDriveZ(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

// Stored singles that no page can show, with the error their load reports.
struct UnshowableSingle {
  float stored;
  const char* error;
};
std::vector<UnshowableSingle> UnshowableSingles();

class WeaponPageTest : public testing::PageTest {
 public:
  // Starts both weapon pages on the game written; every dialog must be scripted.
  void Start();

  testkit::Bytes FileBytes(const std::string& relative) const;
  std::string FileText(const std::string& relative) const;
};

}  // namespace zkv
