// What a page loaded, against the disk: a file counts as changed by its bytes
// (not by its time), unless this process wrote it or, in a file of several
// records, only other records changed; the question names what changed; the
// layout tells whether the offsets of the load still hold.
#include "session/loaded_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gamefile/atomic_file.h"
#include "gamefile/save_history.h"
#include "session/transaction.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"
#include "testkit/ship_builder.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;

// A describer that names each differing byte as a field of record "A" (the
// first half of the file) or "B".
FileChanges HalvesDescriber(const std::string& relative, const std::string& old_file,
                            const std::string& new_file) {
  // An empty path stands for a file that is not there and reads as empty text, so a deleted file
  // differs in every byte it had.
  const std::string before = old_file.empty() ? "" : testing::ReadFileText(old_file);
  const std::string after = new_file.empty() ? "" : testing::ReadFileText(new_file);
  FileChanges changes;
  for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    // Past the end of the shorter text the byte is an empty string, which differs from any real
    // byte, so added and removed bytes are listed too.
    const std::string a = i < before.size() ? before.substr(i, 1) : "";
    const std::string b = i < after.size() ? after.substr(i, 1) : "";
    if (a == b) continue;
    // The halves are those of the longer text. With 8 bytes, index 3 gives 6 < 8 and belongs to A;
    // index 4 gives 8 < 8, which is false, and belongs to B.
    const std::string record = 2 * i < std::max(before.size(), after.size()) ? "A" : "B";
    changes.fields.push_back({"x", record, relative, "byte_" + std::to_string(i), a, b});
  }
  return changes;
}

// Gives each test a temporary game folder and the steps of a check: write the table, then ask what
// changed since it was loaded. Unless told otherwise the question is asked for record A, the first
// half of the file.
class LoadedFilesTest : public ::testing::Test {
 public:  // the steps are used by a table of cases
  void Write(const std::string& text) { testing::WriteFileText(game_.Path(kFile), text); }
  std::vector<OutsideChange> Changed(const std::vector<LoadedFile>& loaded,
                                     const std::string& record = "A") const {
    return ChangedSinceLoaded(game_, loaded, HalvesDescriber, record);
  }

  static constexpr const char* kFile = "Game\\table.iff";
  // Must stay above game_, which is built from its path; members are initialized in the order they
  // are declared.
  testing::TempDir dir_;
  GameDir game_{dir_.str()};
};

TEST_F(LoadedFilesTest, AFileChangedOutsideIsFoundByItsBytesAndDescribed) {
  fs::create_directories(dir_.path() / "Game");
  struct Case {
    const char* what;
    // Passed to RememberFiles: whether the file holds several records, so that changes to the
    // others are left out.
    bool shared;
    std::function<void(LoadedFilesTest&)> meanwhile;
    std::vector<std::string> changes;  // the fields described; none: no change
  };
  // The text abcdefYh appears twice and differs from the loaded one at byte 6, in record B.
  // Remembered as shared, the file counts as unchanged for record A; remembered as a file of one
  // record, the same byte is reported.
  const Case cases[] = {
      {"untouched", false, [](LoadedFilesTest&) {}, {}},
      {"written again alike",
       false,
       [](LoadedFilesTest& t) {
         // Only the time moves, a full hour ahead so that even a coarse file clock shows a
         // difference; the bytes stay as loaded.
         fs::last_write_time(t.game_.Path(kFile),
                             fs::file_time_type::clock::now() + std::chrono::hours(1));
       },
       {}},
      {"record A changed", false, [](LoadedFilesTest& t) { t.Write("aXcdefgh"); }, {"byte_1"}},
      {"only record B of a shared file", true, [](LoadedFilesTest& t) { t.Write("abcdefYh"); }, {}},
      {"record A of a shared file",
       true,
       [](LoadedFilesTest& t) { t.Write("Xbcdefgh"); },
       {"byte_0"}},
      {"record B of a file of one record",
       false,
       [](LoadedFilesTest& t) { t.Write("abcdefYh"); },
       {"byte_6"}},
      {"deleted",
       false,
       [](LoadedFilesTest& t) { fs::remove(t.game_.Path(kFile)); },
       {"byte_0", "byte_1", "byte_2", "byte_3", "byte_4", "byte_5", "byte_6", "byte_7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same eight bytes, whatever the case before left behind. The file
    // must be remembered before the step that changes it, or there would be nothing to compare
    // with.
    Write("abcdefgh");
    const std::vector<LoadedFile> loaded = RememberFiles(game_, {kFile}, c.shared);
    c.meanwhile(*this);
    const std::vector<OutsideChange> changed = Changed(loaded);
    std::vector<std::string> fields;
    for (const OutsideChange& change : changed) {
      EXPECT_EQ(change.relative, kFile);
      for (const FieldChange& f : change.changes.fields) fields.push_back(f.field);
    }
    EXPECT_EQ(fields, c.changes);
  }
}

TEST_F(LoadedFilesTest, WhatThisProcessWroteIsNoChangeFromOutside) {
  testkit::DemoOptions options;
  options.ask_backup = false;
  testkit::writeDemoGame(dir_.path(), options);
  testing::ScriptedDialogs dialogs;
  testing::RecordingLauncher launcher;
  GameSession session(game_, "uxinfo.dat", dialogs, launcher);
  // Remembered before the save and as unshared, so the three bytes written below would count as a
  // change if another program had written them.
  const std::vector<LoadedFile> loaded = RememberFiles(game_, {"Ships\\kestrel.iff"}, false);
  {
    // The inner block sets the order of the ends: the file is destroyed first, then the
    // transaction, and only then is the disk compared with what was loaded.
    const Transaction save(session, nullptr, "Mesh: Save", {});
    AtomicFile file(game_.Path("Ships\\kestrel.iff"));
    file.Write(std::vector<std::uint8_t>{1, 2, 3});
    file.Commit(NoContentCheck);
  }
  EXPECT_TRUE(ChangedSinceLoaded(game_, loaded, HalvesDescriber, "Kestrel").empty());
}

TEST(ChangedOutsideTextTest, NamesTheFieldsOfTheRecordAndTheOtherBytes) {
  // Builds a change of one fixed file from its described fields and a count of further bytes,
  // which the text reports as other bytes.
  const auto change = [](std::vector<FieldChange> fields, std::int64_t other) {
    return OutsideChange{"Ships\\kestrel.iff", {std::move(fields), other}, true, {}};
  };
  const FieldChange hit_points{"ship", "Kestrel", "Ships\\kestrel.iff", "hit_points", "380", "999"};
  const auto field = [](const std::string& name) {
    return FieldChange{"ship", "Kestrel", "Ships\\kestrel.iff", name, "1", "2"};
  };
  const std::string start =
      "Ships\\kestrel.iff was changed outside the editor since Kestrel was loaded (";
  EXPECT_EQ(ChangedOutsideText(change({hit_points}, 0), "Kestrel"),
            start + "hit_points 380 \u2192 999).");
  EXPECT_EQ(ChangedOutsideText(change({hit_points}, 3), "Kestrel"),
            start + "hit_points 380 \u2192 999, 3 other bytes).");
  // A count of one takes the singular, and with no fields the bracket opens directly with the
  // count.
  EXPECT_EQ(ChangedOutsideText(change({}, 1), "Kestrel"), start + "1 other byte).");
  // Six fields are given: the first four are spelled out and the remaining 6 - 4 = 2 are only
  // counted, which keeps the question short.
  EXPECT_EQ(ChangedOutsideText(
                change({field("a"), field("b"), field("c"), field("d"), field("e"), field("f")}, 0),
                "Kestrel"),
            start + "a 1 \u2192 2, b 1 \u2192 2, c 1 \u2192 2, d 1 \u2192 2, and 2 more).");
}

TEST(SameLayoutTest, OnlyTheSameSizeAndNestingKeepTheOffsetsOfTheLoad) {
  const testkit::Bytes ship = testkit::build_ship({}).bytes;
  testkit::ShipSpec other;
  other.autoslide = !testkit::ShipSpec{}.autoslide;
  const testkit::Bytes relaid = testkit::build_ship(other).bytes;
  // The test rests on the flipped flag changing the file's length. Should that stop being so, it
  // ends here instead of comparing two ships of one size further down.
  ASSERT_NE(ship.size(), relaid.size());
  // Filled by hand rather than from disk, so size and bytes have to agree with each other.
  LoadedFile loaded;
  loaded.exists = true;
  loaded.size = static_cast<std::int64_t>(ship.size());
  loaded.bytes = Bytes(ship.begin(), ship.end());
  Bytes values_changed = *loaded.bytes;
  // An exclusive or with a nonzero value changes the byte whatever it held. Size and chunk lengths
  // stay, so offsets taken at the load still point to the same fields.
  values_changed[values_changed.size() - 1] ^= 0x5A;
  EXPECT_TRUE(SameLayout(loaded, values_changed));
  EXPECT_FALSE(SameLayout(loaded, Bytes(relaid.begin(), relaid.end())));
  // As long, but the last chunk's length moved its end.
  Bytes nested_anew = *loaded.bytes;
  // The size stays the same, so only the nesting can give the change away. In an IFF file bytes 4
  // to 7 hold the length of the outermost chunk, high byte first.
  nested_anew[7] ^= 0x02;
  EXPECT_FALSE(SameLayout(loaded, nested_anew));
}

}  // namespace
}  // namespace zkv
