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
      R"([{"kind":"ship","name":"Kestrel","file":"Ships\\kestrel.iff","field":"speed_max",)"
      R"("caption":"Max speed","old":)" +
      old_speed + R"(,"new":640}])");
  EXPECT_EQ(file["changes"], expected);
  EXPECT_EQ(file["records"], nlohmann::json::array({"Kestrel"}));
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
  // It names the entry it undid and what it put back.
  EXPECT_NE(
      undone.out.find("Undid entry 1 \"zkv set\": Kestrel: speed_max 640 \u2192 " + old_speed),
      std::string::npos)
      << undone.out;
  // The undo is an entry of its own, newest first, that lists the records it
  // changed, and can be undone by id.
  const auto now = nlohmann::json::parse(Run({"--json", "history"}).out);
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0]["action"], "Revert: zkv set");
  EXPECT_EQ(now[0]["reverts"], 1);
  for (const auto& f : now[0]["files"]) {
    if (f["file"] == "Ships\\kestrel.iff") {
      EXPECT_EQ(f["records"], nlohmann::json::array({"Kestrel"}));
    }
  }
  EXPECT_NE(Run({"history"}).out.find("\tRevert: zkv set (undoes entry 1)\n"), std::string::npos);
  EXPECT_EQ(Run({"undo", "--yes"}).code, 1) << "the set is undone already";
  ASSERT_EQ(Run({"undo", "--yes", "--entry", now[0]["id"].dump()}).code, 0);
  EXPECT_EQ(Ship(), after);
  EXPECT_EQ(Run({"undo", "--yes", "--entry", "99"}).code, 1);
}

TEST_F(ZkvHistoryTest, ASwapSaysWhichShipsExchangedFilesAndNamesBoth) {
  ASSERT_EQ(Run({"swap", "Kestrel", "Tarn Gunboat"}).code, 0);
  const std::string swapped = Run({"history"}).out;
  EXPECT_NE(swapped.find("\tzkv swap: Kestrel and Tarn Gunboat exchanged ship files\n"),
            std::string::npos)
      << swapped;
  EXPECT_NE(
      swapped.find("  Ships\\switch.dat (new file)\n    Kestrel and Tarn Gunboat exchanged ship "
                   "files\n"),
      std::string::npos)
      << swapped;
  const auto entries = nlohmann::json::parse(Run({"--json", "history"}).out);
  ASSERT_EQ(entries.size(), 1u);
  for (const auto& f : entries[0]["files"]) {
    EXPECT_EQ(f["records"], nlohmann::json::array({"Kestrel", "Tarn Gunboat"})) << f["file"];
  }
  // The swap table's keys stay in the JSON, by section and key.
  bool keyed = false;
  for (const auto& f : entries[0]["files"]) {
    for (const auto& c : f["changes"]) {
      if (c["kind"] == "setting" && c["section"] == "swships" && c["key"] == "Kestrel") {
        EXPECT_EQ(c["new"], "Tarn Gunboat");
        keyed = true;
      }
    }
  }
  EXPECT_TRUE(keyed);

  // Swapping the two halves back is said so.
  ASSERT_EQ(Run({"swap", "Kestrel", "Tarn Gunboat"}).code, 0);
  EXPECT_NE(Run({"history"}).out.find("    Kestrel and Tarn Gunboat exchanged ship files back\n"),
            std::string::npos);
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
