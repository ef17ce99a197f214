// zkv history and zkv undo: what zkv writes is kept, listed with its fields
// and put back byte for byte, and an undo can itself be undone.
#include <nlohmann/json.hpp>

#include "cli/zkv_fixture.h"

namespace zkv {
namespace {

using testing::ZkvTest;

class ZkvHistoryTest : public ZkvTest {
 protected:
  void SetUp() override { WriteGame(); }
  std::string Ship() const { return testing::ReadFileText(GamePath("Ships\\kestrel.iff")); }
};

TEST_F(ZkvHistoryTest, SetIsListedWithItsFieldAndUndoPutsTheBytesBack) {
  const std::string before = Ship();
  const std::string old_speed = [&] {
    const auto shown = nlohmann::json::parse(Run({"--json", "show", "ship", "Kestrel"}).out);
    return shown["fields"]["speed_max"].dump();
  }();
  ASSERT_EQ(Run({"set", "ship", "Kestrel", "speed_max=640"}).code, 0);
  const std::string after = Ship();
  ASSERT_NE(after, before);

  const testing::ZkvRun listed = Run({"--json", "history"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  const auto entries = nlohmann::json::parse(listed.out);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["action"], "zkv set");
  // The ship file (the set also writes the ship's defaults file, missing before).
  const nlohmann::json* ship = nullptr;
  for (const auto& f : entries[0]["files"]) {
    if (f["file"] == "Ships\\kestrel.iff") ship = &f;
  }
  ASSERT_NE(ship, nullptr) << listed.out;
  const auto& file = *ship;
  const auto expected = nlohmann::json::parse(
      R"([{"kind":"ship","name":"Kestrel","file":"Ships\\kestrel.iff","field":"speed_max","old":)" +
      old_speed + R"(,"new":640}])");
  EXPECT_EQ(file["changes"], expected);
  EXPECT_NE(Run({"history"}).out.find("Kestrel: speed_max " + old_speed + " \u2192 640"),
            std::string::npos);

  // Without --yes the question is the refusal; nothing changes.
  const testing::ZkvRun refused = Run({"undo"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("--yes"), std::string::npos);
  EXPECT_EQ(Ship(), after);

  const testing::ZkvRun undone = Run({"undo", "--yes"});
  ASSERT_EQ(undone.code, 0) << undone.err;
  EXPECT_EQ(Ship(), before);
  // The undo is an entry of its own, newest first, and can be undone by id.
  const auto now = nlohmann::json::parse(Run({"--json", "history"}).out);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0]["action"], "Revert: zkv set");
  EXPECT_EQ(now[0]["reverts"], 1);
  EXPECT_EQ(Run({"undo", "--yes"}).code, 1) << "the set is undone already";
  ASSERT_EQ(Run({"undo", "--yes", "--entry", now[0]["id"].dump()}).code, 0);
  EXPECT_EQ(Ship(), after);
  EXPECT_EQ(Run({"undo", "--yes", "--entry", "99"}).code, 1);
}

TEST_F(ZkvHistoryTest, ADryRunAndTheReadingCommandsLeaveNoEntry) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"set", "ship", "Kestrel", "speed_max=640", "--dry-run"},
           {"show", "ship", "Kestrel"},
           {"batch", "ships", "hit_points", "110", "--dry-run"},
           {"set", "ship", "Kestrel", "speed_max=oops"}}) {
    Run(args);
  }
  EXPECT_EQ(Run({"history"}).out, "");
}

}  // namespace
}  // namespace zkv
