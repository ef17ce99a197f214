// Exchanging two ships: the item texts of the switcher lists, which pairs may
// be exchanged, the files and mappings after an exchange and its undo, and
// exchanges that fail at any point without losing either ship's data.
#include "ships/ship_swap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/file_access.h"
#include "ship_fixture.h"

namespace zkv {
namespace {

using testkit::Bytes;

TEST(SwitcherItems, NamesOfPlainAndExchangedItems) {
  struct Case {
    std::string item;
    bool swapped;
    std::string left, right;
  };
  const Case cases[] = {
      {"Kestrel", false, "Kestrel", ""},
      {"Kestrel = Varkan Raider", true, "Kestrel", "Varkan Raider"},
      {"A = B = C", true, "A", "B = C"},  // the first "=" counts
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSwappedItem(c.item), c.swapped) << c.item;
    EXPECT_EQ(SwappedItemLeftName(c.item), c.left) << c.item;
    EXPECT_EQ(SwappedItemRightName(c.item), c.right) << c.item;
  }
}

TEST(SwitcherItems, WhichPairsMayBeExchanged) {
  struct Case {
    int left_position, right_position;
    std::string left, right;
    SwapCheck expected;
  };
  const Case cases[] = {
      {2, 2, "C", "C", SwapCheck::kSameShip},
      {0, 0, "A = B", "A = B", SwapCheck::kSameShip},
      {0, 2, "A", "C", SwapCheck::kGoesAhead},
      {0, 1, "A = B", "B = A", SwapCheck::kGoesAhead},  // the undo of an exchange
      {1, 0, "B = A", "A = B", SwapCheck::kGoesAhead},
      {0, 2, "A = B", "C", SwapCheck::kAlreadySwapped},
      {2, 0, "C", "A = B", SwapCheck::kAlreadySwapped},
      {0, 2, "A = B", "C = D", SwapCheck::kAlreadySwapped},  // halves of two exchanges
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckSwap(c.left_position, c.right_position, c.left, c.right), c.expected)
        << c.left << " / " << c.right;
  }
}

class ShipSwapTest : public ::testing::Test {
 protected:
  ShipSwapTest() {
    testkit::ShipSpec a, b;
    a.mass = 1111;
    b.mass = 2222;
    b.padding = 300;  // files of different sizes
    a_ = folder_.Write(a, "a.iff").bytes;
    b_ = folder_.Write(b, "b.iff").bytes;
    for (const char* ship : {"A", "B"}) {
      info_.WriteString("ships", ship, std::string(ship == std::string("A") ? "a" : "b") + ".iff");
      switches_.WriteString("swships", ship, ship);
    }
  }
  void Swap(const std::string& a, const std::string& b) {
    SwapShips(folder_.game(), info_, switches_, a, b);
  }
  void ExpectUnchanged(const std::string& when) {
    EXPECT_EQ(folder_.Bytes("a.iff"), a_) << when;
    EXPECT_EQ(folder_.Bytes("b.iff"), b_) << when;
    EXPECT_EQ(switches_.ReadString("swships", "A", ""), "A") << when;
    EXPECT_EQ(switches_.ReadString("swships", "B", ""), "B") << when;
  }

  testing::ShipFolder folder_;
  IniFile info_{folder_.game().Path("uxinfo.dat")};
  IniFile switches_{folder_.game().Path("Ships\\switch.dat")};
  Bytes a_, b_;
};

TEST_F(ShipSwapTest, SwapAndSwapBackRestoreFilesAndSelfMappings) {
  Swap("A", "B");
  EXPECT_EQ(folder_.Bytes("a.iff"), b_);
  EXPECT_EQ(folder_.Bytes("b.iff"), a_);
  EXPECT_EQ(switches_.ReadString("swships", "A", ""), "B");
  EXPECT_EQ(switches_.ReadString("swships", "B", ""), "A");
  EXPECT_EQ(folder_.Bytes("tempfgtr.if~"), a_);  // the work file stays with the left ship's data

  // The item "B = A" on the left and "A = B" on the right: the mappings of B and A.
  Swap("B", "A");
  ExpectUnchanged("after the undo");
  EXPECT_EQ(folder_.Bytes("tempfgtr.if~"), a_);
}

TEST_F(ShipSwapTest, MissingShipFileChangesNothing) {
  info_.WriteString("ships", "C", "c.iff");
  switches_.WriteString("swships", "C", "C");
  for (const auto& [left, right] : {std::pair{"A", "C"}, std::pair{"C", "B"}}) {
    try {
      Swap(left, right);
      ADD_FAILURE() << left << " / " << right << ": swapped";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), kIoFileNotFound);
      EXPECT_EQ(FirstLine(e), "File not found");
    }
    ExpectUnchanged(std::string(left) + " / " + right);
    EXPECT_EQ(switches_.ReadString("swships", "C", ""), "C");
    EXPECT_FALSE(FileExists(folder_.Path("c.iff")));
  }
}

// Each ship file gets bytes the editor loads, or neither changes: a ship
// file with more gun mounts than the loader reads is not moved anywhere.
TEST_F(ShipSwapTest, AShipFileThatWouldNotLoadIsNotExchanged) {
  testkit::ShipSpec many;
  many.guns->mounts.assign(17, {1, 0, "g"});
  for (const bool left : {true, false}) {
    b_ = folder_.Write(left ? testkit::ShipSpec{} : many, "b.iff").bytes;
    a_ = folder_.Write(left ? many : testkit::ShipSpec{}, "a.iff").bytes;
    const std::string target = folder_.Path(left ? "b.iff" : "a.iff");
    try {
      Swap("A", "B");
      ADD_FAILURE() << left << ": swapped";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "The ship file " + target +
                                           " was left as it was: it would have 17 gun mounts; "
                                           "the editor reads at most 16.");
    }
    ExpectUnchanged(left ? "the left file" : "the right file");
  }
}

TEST_F(ShipSwapTest, ReadOnlyShipFileIsRefusedBeforeEitherFileChanges) {
  ASSERT_EQ(::chmod(folder_.Path("b.iff").c_str(), 0444), 0);
  try {
    Swap("A", "B");
    ADD_FAILURE() << "swapped";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kIoAccessDenied);
  }
  ExpectUnchanged("read-only right file");
}

TEST_F(ShipSwapTest, FailedWriteAtAnyPointLosesNothing) {
  int failures = 0;
  for (int n = 1; n < 50; ++n) {
    zkv::testing::FailAfter(n, zkv::testing::Counted::kWritesAndSyncs);
    bool swapped = false;
    try {
      Swap("A", "B");
      swapped = true;
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), kIoDiskFull);
      ++failures;
    }
    zkv::testing::FailAfter(0);
    if (swapped) break;
    ExpectUnchanged("write " + std::to_string(n));
  }
  // The work file, both new files, both replacements and both mappings failed once each.
  EXPECT_GE(failures, 7);
  EXPECT_EQ(folder_.Bytes("a.iff"), b_);
  EXPECT_EQ(folder_.Bytes("b.iff"), a_);
  EXPECT_EQ(switches_.ReadString("swships", "A", ""), "B");
}

}  // namespace
}  // namespace zkv
