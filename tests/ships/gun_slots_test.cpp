// The gun slot table: reading the slot chunks, copying and deleting slots,
// and saving them back byte for byte with the three enclosing lengths and
// the settings keys, refusals that write nothing, and saves that fail at any
// point without touching the ship file.
#include "ships/gun_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/file_access.h"
#include "ship_fixture.h"
#include "ships/ship_file.h"
#include "testkit/iff_check.h"

namespace zkv {
namespace {

using testkit::be16_at;
using testkit::Bytes;
using testkit::GunMountSpec;
using testkit::ShipSpec;

// The three mounts differ on purpose: only gun_r has ammo (150), and only "nose" states its own
// tag and a 5-byte name field, which gives it an odd payload. Tests refer to the slots by these
// positions, so reordering them changes what index 0, 1 or 2 copies and deletes.
ShipSpec ThreeGunShip() {
  ShipSpec s;
  s.guns->mounts = {{1, 0, "gun_l"}, {2, 150, "gun_r"}, {3, 0, "nose", "GUN_", 5}};
  s.gun_turrets = {{"tur_top", 4}};  // lies behind the slots and moves with them
  return s;
}

// Shared state for the whole round trip: WriteShip puts a ship on disk and loads it, Read fills
// table_ from it, and Save writes the table back using the loaded record. They have to run in that
// order, because Read takes its offset from loaded_ and Save takes both loaded_ and table_.
class GunSlotsTest : public ::testing::Test {
 public:  // the cases of a table change the fixture
  testkit::BuiltShip WriteShip(const ShipSpec& plan) {
    built_ = folder_.Write(plan);
    loaded_ = ReadShipFile(folder_.Path());
    // The name is set by hand because it decides where a save puts its keys: the tests look for
    // them in the section "x.iff". Changing it after Read makes the table count as stale.
    loaded_.ship.CurrentShipFile = "x.iff";
    return built_;
  }
  void Read() { ReadGunSlots(folder_.Path(), loaded_.ship.GunsOffset, table_); }
  GunSlotsSaved Save() {
    return SaveGunSlots(folder_.game(), loaded_.ship, loaded_.ReducedEditing, table_, info_);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < table_.count; ++i) names.push_back(table_.entries[i].name);
    return names;
  }
  // The three lengths that enclose the slots (low halves): file, DYNA, GUNS.
  std::array<int, 3> Lengths(const Bytes& b) const {
    // A form begins with a 4-byte tag and a 4-byte big-endian length, so the low half of the
    // length sits 6 bytes in. The file's own FORM starts at 0. All three headers lie in front of
    // the slots, so offsets from the built layout also fit the file after a save.
    return {be16_at(b, 6), be16_at(b, built_.layout.parent + 6),
            be16_at(b, built_.layout.guns + 6)};
  }

  testing::ShipFolder folder_;
  // Initialised from folder_, so it must stay declared after it.
  IniFile info_{folder_.game().Path("uxinfo.dat")};
  testkit::BuiltShip built_;
  LoadedShip loaded_;
  GunSlots table_;
  Bytes y_file_;  // a second ship file, which no refused save may touch
};

TEST_F(GunSlotsTest, ReadsEveryChunkInFileOrderWithItsPaddedSize) {
  const testkit::BuiltShip built = WriteShip(ThreeGunShip());
  Read();
  EXPECT_EQ(Names(), (std::vector<std::string>{"gun_l", "gun_r", "nose"}));
  // The distance from one header to the next is a chunk's full size, header and pad byte included.
  // The last slot has no following mount to measure against, so its size is worked out by hand: 8
  // header bytes + 13 payload bytes + 1 pad byte = 22.
  const auto& mounts = built.layout.gun_mounts;
  ASSERT_EQ(mounts.size(), 3u);
  // A 13-byte chunk ("nose" in a 5-byte field) takes 22 bytes.
  const int sizes[] = {mounts[1].header - mounts[0].header, mounts[2].header - mounts[1].header,
                       22};
  for (std::size_t i = 0; i < 3; ++i) {
    const GunSlot& slot = table_.entries[i];
    EXPECT_EQ(slot.size, sizes[i]) << i;
    const auto at = static_cast<std::size_t>(mounts[i].header);
    // Only the first slot.size bytes are compared with the file; what lies behind them in the
    // buffer is not checked here.
    EXPECT_TRUE(std::equal(slot.bytes.begin(), slot.bytes.begin() + slot.size,
                           built.bytes.begin() + static_cast<std::ptrdiff_t>(at)))
        << i;
  }
  EXPECT_EQ(table_.ship_file, folder_.Path());
}

TEST_F(GunSlotsTest, ReadStopsAtTheCapacitiesKeepingWhatWasRead) {
  struct Case {
    const char* what;
    std::vector<GunMountSpec> mounts;
    std::size_t kept;
  };
  std::vector<GunMountSpec> many(33, GunMountSpec{1, 0, "g"});
  // Each case goes just past one limit. In the second, 8 header bytes + 8 bytes of gun data + a
  // 240-byte name field make 256, so only the slot before it is kept and the one after it is never
  // reached.
  const Case cases[] = {
      {"33 slots", many, 32},
      {"a 256-byte chunk", {{1, 0, "a"}, {1, 0, "big", "GUN_", 240}, {1, 0, "c"}}, 1},
  };
  for (const Case& c : cases) {
    ShipSpec s;
    s.guns->mounts = c.mounts;  // more than a ship may load: read from the layout's offset
    const testkit::BuiltShip built = folder_.Write(s);
    // The same table_ serves both cases, so a count of 1 after the earlier 32 also shows that a
    // read starts over instead of appending.
    EXPECT_THROW(ReadGunSlots(folder_.Path(), built.layout.guns, table_), RangeError) << c.what;
    EXPECT_EQ(table_.count, c.kept) << c.what;
    EXPECT_TRUE(table_.ship_file.empty()) << c.what << ": a partial table is never saved";
  }
}

TEST_F(GunSlotsTest, CopyAndDeleteChangeOnlyTheTable) {
  WriteShip(ThreeGunShip());
  const Bytes before = folder_.Bytes();
  Read();
  CopyGunSlot(table_, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"gun_l", "gun_r", "nose", "gun_r"}));
  EXPECT_EQ(table_.entries[3].bytes, table_.entries[1].bytes);

  // The line selected after a delete: the one before, or the first.
  const std::pair<int, int> deletes[] = {{3, 2}, {1, 0}, {0, 0}};
  // Each delete works on what the previous one left: index 3 drops the copy, index 1 then drops
  // gun_r, and index 0 drops gun_l, so "nose" remains.
  const std::vector<std::vector<std::string>> left = {
      {"gun_l", "gun_r", "nose"}, {"gun_l", "nose"}, {"nose"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(DeleteGunSlot(table_, deletes[i].first), deletes[i].second) << i;
    EXPECT_EQ(Names(), left[i]) << i;
  }
  EXPECT_EQ(folder_.Bytes(), before);
}

TEST_F(GunSlotsTest, CopyAndDeleteOutsideTheTableAreRangeErrors) {
  WriteShip(ThreeGunShip());
  Read();
  EXPECT_THROW(CopyGunSlot(table_, -1), RangeError);  // no line selected
  // With three slots the valid indexes are 0 to 2, so 3 is the first one past the end.
  EXPECT_THROW(CopyGunSlot(table_, 3), RangeError);
  EXPECT_THROW(DeleteGunSlot(table_, -1), RangeError);
  EXPECT_THROW(DeleteGunSlot(table_, 3), RangeError);
  EXPECT_EQ(table_.count, 3u);
}

// The table holds 32 slots, but every slot is a gun mount, of which the
// loader reads 16: the 17th copy is refused and names the ship file.
TEST_F(GunSlotsTest, CopyStopsAtTheMountsTheLoaderReads) {
  WriteShip(ThreeGunShip());
  Read();
  while (table_.count < kMaxMounts) CopyGunSlot(table_, 0);
  // The RangeError handler comes first so that a plain index error can't pass for the mount limit.
  // Any other Error must carry the full message.
  try {
    CopyGunSlot(table_, 0);
    ADD_FAILURE() << "copied";
  } catch (const RangeError&) {
    ADD_FAILURE() << "a bare range error";
  } catch (const Error& e) {
    EXPECT_EQ(e.what(), "The ship file " + folder_.Path() +
                            " would have 17 gun mounts; the editor reads at most 16. The slot "
                            "was not copied.");
  }
  EXPECT_EQ(table_.count, kMaxMounts);
  // The full table saves into a ship that loads with all of them.
  Save();
  EXPECT_EQ(ReadShipFile(folder_.Path()).ship.GunMounts.size(), kMaxMounts);
}

TEST_F(GunSlotsTest, SaveWithoutChangeRewritesIdenticalBytes) {
  WriteShip(ThreeGunShip());
  const Bytes before = folder_.Bytes();
  Read();
  EXPECT_EQ(Save().delta, 0);
  EXPECT_EQ(folder_.Bytes(), before);
  // A save with nothing changed still runs completely: the keys are written although no length
  // moved.
  EXPECT_EQ(info_.ReadInteger("x.iff", "Guns", 0), 3);
  EXPECT_TRUE(FileExists(folder_.game().Path("Ships\\tempfgtr.if~")));  // left on disk
}

TEST_F(GunSlotsTest, CopyThenSaveGrowsTheThreeLengthsByTheChunk) {
  const testkit::BuiltShip built = WriteShip(ThreeGunShip());
  const Bytes before = folder_.Bytes();
  // The keys cover the different ways an offset can be stored: a plain number that must move, a
  // value below 1, and hexadecimal text. A fourth, nfshpowr, is deliberately left unset.
  info_.WriteInteger("x.iff", "misspowr", 900);
  info_.WriteInteger("x.iff", "bdecy", 0);  // left alone: below 1
  info_.WriteString("x.iff", "armrdata", "0x200");
  Read();
  // Slot 2 is "nose", the 22-byte chunk, which is where the 22 in the checks below comes from.
  CopyGunSlot(table_, 2);
  const GunSlotsSaved saved = Save();
  EXPECT_EQ(saved.delta, 22);

  const Bytes after = folder_.Bytes();
  ASSERT_EQ(after.size(), before.size() + 22);
  const auto old_lengths = Lengths(before), new_lengths = Lengths(after);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(new_lengths[i], old_lengths[i] + 22) << i;
  EXPECT_TRUE(testkit::parse_iff_tree(after).ok()) << testkit::parse_iff_tree(after).error;
  // Everything behind the new chunk is the old file moved by its size.
  const auto miss = static_cast<std::size_t>(built.layout.miss);
  // The comparison starts at the old MISS form, which the appended slot now precedes directly, and
  // runs to the end of the file.
  EXPECT_TRUE(std::equal(before.begin() + static_cast<std::ptrdiff_t>(miss), before.end(),
                         after.begin() + static_cast<std::ptrdiff_t>(miss + 22)));

  const LoadedShip reloaded = ReadShipFile(folder_.Path());
  ASSERT_EQ(reloaded.ship.GunMounts.size(), 4u);
  EXPECT_EQ(reloaded.ship.GunMounts[3].HardpointName, "nose");
  EXPECT_EQ(reloaded.ship.GunMounts[3].GunType, 3);
  // The turret was moved, not edited; finding it with its old type shows that the loader can still
  // follow the structure behind the slots.
  EXPECT_EQ(reloaded.ship.GunTurrets.at(0).GunType, 4);
  EXPECT_EQ(reloaded.ship.MissileMounts.size(), 2u);

  EXPECT_EQ(info_.ReadInteger("x.iff", "Guns", 0), 4);
  // Keys count from 1 and mounts from 0, so Gun1 belongs to GunMounts[0]. The expected offsets
  // come from reloading the saved file, and the default of -1 makes a missing key fail.
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(info_.ReadInteger("x.iff", "Gun" + std::to_string(n), -1),
              reloaded.ship.GunMounts[static_cast<std::size_t>(n - 1)].DataOffset)
        << n;
  }
  EXPECT_EQ(info_.ReadInteger("x.iff", "misspowr", 0), 922);
  EXPECT_EQ(info_.ReadInteger("x.iff", "bdecy", -1), 0);
  // The hexadecimal text is read as a number before it is moved: 512 + 22 = 534.
  EXPECT_EQ(info_.ReadInteger("x.iff", "armrdata", 0), 0x200 + 22);
  // A key that was absent is not created by the save.
  EXPECT_FALSE(info_.ValueExists("x.iff", "nfshpowr"));
}

TEST_F(GunSlotsTest, DeleteThenSaveShrinksTheThreeLengths) {
  const testkit::BuiltShip built = WriteShip(ThreeGunShip());
  const Bytes before = folder_.Bytes();
  info_.WriteInteger("x.iff", "nfshpowr", 700);
  Read();
  // Taken before the delete, because afterwards entries[0] is gun_r.
  const int removed = table_.entries[0].size;
  DeleteGunSlot(table_, 0);
  EXPECT_EQ(Save().delta, -removed);

  const Bytes after = folder_.Bytes();
  EXPECT_EQ(after.size(), before.size() - static_cast<std::size_t>(removed));
  const auto old_lengths = Lengths(before), new_lengths = Lengths(after);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(new_lengths[i], old_lengths[i] - removed) << i;
  EXPECT_TRUE(testkit::parse_iff_tree(after).ok());
  const LoadedShip reloaded = ReadShipFile(folder_.Path());
  ASSERT_EQ(reloaded.ship.GunMounts.size(), 2u);
  EXPECT_EQ(reloaded.ship.GunMounts[0].HardpointName, "gun_r");
  EXPECT_EQ(reloaded.ship.GunMounts[0].Ammo, 150);
  EXPECT_EQ(info_.ReadInteger("x.iff", "Guns", 0), 2);
  // Offsets behind the slots move towards the front by the same amount that the lengths shrink.
  EXPECT_EQ(info_.ReadInteger("x.iff", "nfshpowr", 0), 700 - removed);
  EXPECT_EQ(built.layout.miss - removed, reloaded.ship.MissOffset);
}

TEST_F(GunSlotsTest, RefusedSavesWriteNothing) {
  struct Case {
    const char* what;
    // Changes the plan before the ship is written. Either function may be left empty, and the loop
    // then skips that step.
    std::function<void(ShipSpec&)> ship;
    // Runs between Read and Save, so it can make the table, the record or the file disagree after
    // a clean read.
    std::function<void(GunSlotsTest&)> after_read;
    std::string message;  // empty: any error
  };
  const std::string kNoForms =
      "The gun slots of this ship can't be changed: its ship file has no GUNS form followed by a "
      "MISS form.";
  const std::string kStale =
      "The list of gun slots no longer belongs to the loaded ship. Please choose the ship again.";
  const Case cases[] = {
      {"reduced editing",
       [](ShipSpec& s) { s.form_type = testkit::kReducedFormType; },
       {},
       "The gun slots of this ship can't be changed: its ship file is edited in reduced mode."},
      {"no MISS form", [](ShipSpec& s) { s.miss.reset(); }, {}, kNoForms},
      {"a ship loaded after the read", {}, [](GunSlotsTest& t) { t.table_.count = 0; }, kStale},
      {"slots of another ship file",
       {},
       [](GunSlotsTest& t) { t.loaded_.ship.CurrentShipFile = "y.iff"; },
       kStale},
      {"a chunk between GUNS and MISS",
       [](ShipSpec& s) {
         s.after_guns_chunks = {testkit::chunk("GEXT", {1, 2, 3, 4})};
       },
       {},
       ""},
      {"a file length that would pass 65535",
       [](ShipSpec& s) {
         // An XTRA chunk that makes the file's FORM 0xFFF0 bytes long.
         const auto outer = testkit::build_ship(s).bytes.size() - 8;
         // The new chunk brings 8 header bytes of its own, so the FORM length becomes outer + 8 +
         // padding = 0xFFF0, or 65520. Copying the 22-byte slot gun_l would make it 65542, which
         // no longer fits in 16 bits.
         s.padding = 0xFFF0 - outer - 8;
       },
       [](GunSlotsTest& t) { CopyGunSlot(t.table_, 0); },
       "Range check error: the FORM \"SHIP\" at offset 0 of " + folder_.Path() +
           " is 65520 bytes long and would have to become 65542, but the editor corrects only "
           "the low 16 bits of a length. The ship file was left as it was."},
      {"a file whose FORM runs past its end",
       {},
       [](GunSlotsTest& t) {
         // The file is damaged only after it was loaded and read, so Save itself has to notice.
         // The length becomes 0xFFF0 = 65520, and with the 8-byte header that is the 65528 in the
         // message.
         Bytes b = t.folder_.Bytes();
         b[6] = 0xFF;
         b[7] = 0xF0;
         testkit::write_file(t.folder_.Path(), b);
       },
       "Can't change the gun slots of " + folder_.Path() +
           ": its items do not nest (the file's FORM says it is 65528 bytes long, but the file "
           "has " +
           std::to_string(testkit::build_ship(ThreeGunShip()).bytes.size()) + ")."},
  };
  for (const Case& c : cases) {
    ShipSpec plan = ThreeGunShip();
    if (c.ship) c.ship(plan);
    WriteShip(plan);
    y_file_ = folder_.Write(ThreeGunShip(), "y.iff").bytes;
    Read();
    if (c.after_read) c.after_read(*this);
    // Taken after after_read, so damage done by a case belongs to the expected state and only
    // changes made by Save show up.
    const Bytes before = folder_.Bytes();
    try {
      Save();
      ADD_FAILURE() << c.what << ": saved";
    } catch (const Error& e) {
      if (!c.message.empty()) {
        EXPECT_EQ(e.what(), c.message) << c.what;
      }
    }
    EXPECT_EQ(folder_.Bytes(), before) << c.what;
    EXPECT_EQ(folder_.Bytes("y.iff"), y_file_) << c.what;
    EXPECT_FALSE(info_.SectionExists("x.iff")) << c.what;
    EXPECT_FALSE(info_.SectionExists("y.iff")) << c.what;
  }
}

TEST_F(GunSlotsTest, InterruptedSaveLeavesShipFileAndKeysAsTheyWere) {
  WriteShip(ThreeGunShip());
  const Bytes original = folder_.Bytes();
  Read();
  CopyGunSlot(table_, 0);
  int failures = 0;
  // Each round lets a later write or sync fail, until n exceeds what a save needs and it succeeds.
  // The limit of 100 only keeps the loop finite; if no save succeeded, the size check at the end
  // would fail.
  for (int n = 1; n < 100; ++n) {
    zkv::testing::FailAfter(n, zkv::testing::Counted::kWritesAndSyncs);
    bool saved = false;
    try {
      Save();
      saved = true;
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), kIoDiskFull);
      ++failures;
    }
    // Switched off before the test reads, erases and restores files itself, so that the fault
    // can't hit those steps.
    zkv::testing::FailAfter(0);
    // Leaves before the clean-up below, so the successful save is still on disk for the final
    // checks.
    if (saved) break;
    const Bytes now = folder_.Bytes();
    // Only two states are accepted after a failure: the old file byte for byte, or the complete
    // new one. A partly written ship file fails both branches.
    if (now == original) {
      // The keys follow the file: none is written before it was replaced.
      ASSERT_FALSE(info_.SectionExists("x.iff")) << "write " << n;
    } else {
      // Failed while the keys were written: the ship file is complete.
      ASSERT_EQ(now.size(), original.size() + table_.entries[0].size) << "write " << n;
      ASSERT_TRUE(testkit::parse_iff_tree(now).ok()) << "write " << n;
    }
    // The next round must start from the same point: no keys and the original file, whose offsets
    // loaded_ still holds. The copied slot stays in table_, so it is not copied again.
    info_.EraseSection("x.iff");
    testkit::write_file(folder_.Path(), original);
  }
  EXPECT_GE(failures, 5);  // the work file, its replacement and the keys failed once each
  EXPECT_EQ(folder_.Bytes().size(), original.size() + table_.entries[0].size);
  EXPECT_EQ(info_.ReadInteger("x.iff", "Guns", 0), 4);
}

}  // namespace
}  // namespace zkv
