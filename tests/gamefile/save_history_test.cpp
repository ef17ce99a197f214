/*
 * Checks the journal that keeps the previous bytes of game files as they are replaced, and the
 * undo built on it. A SaveHistory observes replacements made through AtomicFile; while an Action
 * is open it records them as one entry, with the old bytes stored in the history folder. Record
 * and NameRecords attach record names to the files, which LastSaveOf later uses to find what to
 * undo. Revert puts the old bytes back and is journalled as an entry itself. Further tests inject
 * write failures, leave crash debris and run two histories at once, to show that journal and files
 * stay in step.
 */
#include "gamefile/save_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "gamefile/atomic_file.h"
#include "gamefile/checked_save.h"
#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/folder_lock.h"
#include "gamefile/history_text.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

using testing::ReadFileBytes;
using testing::ReadFileText;
using testing::TempDir;
using testing::WriteFileBytes;
using testing::WriteFileText;
using ByteList = std::vector<unsigned char>;

// Replaces the file by `bytes` as every writer of the program does.
void Replace(const std::string& path, const ByteList& bytes) {
  // The replacement has to go through AtomicFile, because its commit is what notifies the
  // observer; bytes written to the path directly would not reach the history.
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit(NoContentCheck);
}

std::vector<std::string> StoreFiles(const std::string& folder) {
  // A store that was never created counts as an empty one, so tests can compare the listing before
  // and after without making the folder first.
  if (!std::filesystem::is_directory(folder)) return {};
  return ListFolder(folder, "*");
}

class SaveHistoryTest : public ::testing::Test {
 protected:
  // Disarms the injected write failure even when a test stops early at a failed assertion, so that
  // the fault cannot reach the next test.
  ~SaveHistoryTest() override { zkv::testing::FailAfter(0); }

  void SetUp() override { std::filesystem::create_directories(dir_.path() / "Ships"); }

  std::string Ship() const { return dir_ / "Ships/kestrel.iff"; }

  // Has to be declared before game_, which is initialised from its path; members are built in the
  // order of their declaration.
  TempDir dir_;
  GameDir game_{dir_.str()};
};

TEST(HistoryChangeLines, AFileDescribedByItsSizeShowsWhatChanged) {
  struct Case {
    const char* old_size;
    const char* new_size;
    std::int64_t other_bytes;
    std::vector<std::string> lines;
  };
  // An empty size stands for a file that is absent on that side and is printed as (none), so
  // creating and deleting a file of 452 bytes both count 452 changed bytes.
  const Case cases[] = {
      {"1206", "1208", 2, {"uxinfo.dat: size 1206 \u2192 1208", "2 other bytes changed"}},
      // The same size says nothing; the count of the other bytes does.
      {"1206", "1206", 1, {"1 other byte changed"}},
      {"", "452", 452, {"uxinfo.dat: size (none) \u2192 452", "452 other bytes changed"}},
      {"452", "", 452, {"uxinfo.dat: size 452 \u2192 (none)", "452 other bytes changed"}},
  };
  for (const Case& c : cases) {
    HistoryFile file;
    file.file = "uxinfo.dat";
    file.changes.fields = {{"file", "uxinfo.dat", "uxinfo.dat", "size", c.old_size, c.new_size}};
    file.changes.other_bytes = c.other_bytes;
    EXPECT_EQ(ChangeLines(file), c.lines) << c.old_size << " -> " << c.new_size;
  }
}

TEST(HistoryChangeLines, KeysAndExchangesOfTheSwapTableReadAsSentences) {
  const auto key = [](const char* ship, const char* old_value, const char* new_value) {
    return FieldChange{kSettingKind, "swships", "Ships\\switch.dat", ship, old_value, new_value};
  };
  struct Case {
    const char* what;
    std::vector<FieldChange> fields;
    std::vector<std::string> lines;
  };
  // Two keys form an exchange when each ends up with the other ship's name. The missing old value
  // of Tarn Gunboat does not prevent this. When both keys return to their own names, the same pair
  // reads as an exchange undone.
  const Case cases[] = {
      {"an exchange",
       {key("Kestrel", "Kestrel", "Tarn Gunboat"), key("Tarn Gunboat", "", "Kestrel")},
       {"Kestrel and Tarn Gunboat exchanged ship files"}},
      {"an exchange undone",
       {key("Tarn Gunboat", "Kestrel", "Tarn Gunboat"), key("Kestrel", "Tarn Gunboat", "Kestrel")},
       {"Tarn Gunboat and Kestrel exchanged ship files back"}},
      // Not the two halves of one exchange: each key as it is.
      {"no exchange",
       {key("Kestrel", "Kestrel", "Tarn Gunboat"),
        key("Tarn Gunboat", "Tarn Gunboat", "Ember Wisp")},
       {"[swships] Kestrel: Kestrel \u2192 Tarn Gunboat",
        "[swships] Tarn Gunboat: Tarn Gunboat \u2192 Ember Wisp"}},
      {"keys of another section",
       {{kSettingKind, "Info", "uxinfo.dat", "Top", "", "12"}},
       {"[Info] Top: (none) \u2192 12"}},
  };
  for (const Case& c : cases) {
    HistoryFile file;
    file.changes.fields = c.fields;
    EXPECT_EQ(ChangeLines(file), c.lines) << c.what;
  }
  // EntryAction adds the sentence of an exchange to the action's name. The fourth member is the
  // number of the entry undone: 0 for an ordinary save, 2 in the entry below, which gives "(undoes
  // entry 2)".
  HistoryEntry swap{4, "2026-12-22T08:38:41Z", "zkv swap", 0, {}};
  swap.files.push_back({});
  swap.files[0].changes.fields = cases[0].fields;
  EXPECT_EQ(EntryAction(swap), "zkv swap: Kestrel and Tarn Gunboat exchanged ship files");
  HistoryEntry undo{5, "2026-12-22T08:39:41Z", "Revert: zkv set", 2, {}};
  EXPECT_EQ(EntryAction(undo), "Revert: zkv set (undoes entry 2)");
}

TEST_F(SaveHistoryTest, KeepsThePreviousBytesOfAReplacementInsideAnAction) {
  WriteFileBytes(Ship(), {1, 2, 3, 4});
  SaveHistory history(game_);
  {
    const SaveHistory::Action action(&history, "Ships: Save Modifications");
    const SaveHistory::Record record(&history, {"Kestrel"});
    Replace(Ship(), {1, 9, 3, 4, 5});
  }
  const std::vector<HistoryEntry> entries = history.Entries();
  ASSERT_EQ(entries.size(), 1u);
  const HistoryEntry& entry = entries[0];
  EXPECT_EQ(entry.id, 1);
  EXPECT_EQ(entry.action, "Ships: Save Modifications");
  EXPECT_EQ(entry.reverts, 0);
  EXPECT_EQ(entry.time.size(), 20u);  // 2026-12-22T08:38:41Z
  ASSERT_EQ(entry.files.size(), 1u);
  const HistoryFile& file = entry.files[0];
  EXPECT_EQ(file.file, "Ships\\kestrel.iff");
  EXPECT_EQ(file.records, std::vector<std::string>{"Kestrel"});
  EXPECT_TRUE(file.existed);
  EXPECT_TRUE(file.exists);
  EXPECT_TRUE(file.kept);
  EXPECT_EQ(file.old_size, 4);
  EXPECT_EQ(file.new_size, 5);
  EXPECT_EQ(file.changes.other_bytes, 2);  // one byte differs, one is new
  // The stored name is relative to the history folder, whose path already ends in a separator, so
  // the two are simply joined.
  EXPECT_EQ(ReadFileBytes(history.Folder() + file.stored), (ByteList{1, 2, 3, 4}));
  EXPECT_EQ(ReadFileBytes(Ship()), (ByteList{1, 9, 3, 4, 5}));
  EXPECT_EQ(history.Find(1), entry);
}

TEST_F(SaveHistoryTest, NamesThatAreNoUtf8DoNotStopTheSave) {
  // Record names and field values come from game files in their own 8-bit code page.
  WriteFileBytes(Ship(), {1, 2});
  // The describer returns invalid bytes both in a record name and in a new value. JSON text has to
  // be UTF-8, so an entry written with them unchanged could fail and take the save down with it.
  SaveHistory history(
      game_, {.describe = [](const std::string&, const std::string&, const std::string&) {
        return FileChanges{{{"ship", "Caf\xe9", "Ships\\kestrel.iff", "speed_max", "1", "2\xff"}},
                           0};
      }});
  {
    const SaveHistory::Action action(&history, "Ships: Save Modifications");
    const SaveHistory::Record record(&history, {"Caf\xe9"});
    Replace(Ship(), {1, 3});
  }
  EXPECT_EQ(ReadFileBytes(Ship()), (ByteList{1, 3}));
  const std::vector<HistoryEntry> entries = history.Entries();
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_EQ(entries[0].files.size(), 1u);
  // The number of names and fields is checked but not their text, as the test makes no demand on
  // how the invalid bytes read back.
  EXPECT_EQ(entries[0].files[0].records.size(), 1u);
  EXPECT_EQ(entries[0].files[0].changes.fields.size(), 1u);
  // The revert depends on the stored bytes and the file name, so it must work even though the
  // record name was not valid text.
  history.Revert(entries[0]);
  EXPECT_EQ(ReadFileBytes(Ship()), (ByteList{1, 2}));
}

TEST_F(SaveHistoryTest, RecordsOnlyGameFilesChangedInsideAnAction) {
  TempDir outside;
  WriteFileBytes(Ship(), {1});
  SaveHistory history(game_);
  Replace(Ship(), {2});  // no action: start-up or exit bookkeeping
  {
    const SaveHistory::Action action(&history, "load");
    // A pause suspends recording inside an open action: the file goes from 2 to 3 here without
    // leaving an entry.
    const SaveHistory::Pause pause(&history);
    Replace(Ship(), {3});
  }
  {
    const SaveHistory::Action action(&history, "save without a change");
    // The file already holds 3, so this replacement changes no byte and must not produce an entry.
    Replace(Ship(), {3});
  }
  {
    const SaveHistory::Action action(&history, "backup");
    // The backup file is left out whatever the case of its name, and a file outside the game
    // folder is no game file, so the whole action records nothing.
    Replace(dir_ / "backup.dat", {1, 2});
    Replace(dir_ / "BACKUP.DAT", {1, 2, 3});
    Replace(outside / "export.zks", {7});
  }
  EXPECT_TRUE(history.Entries().empty());
  EXPECT_TRUE(StoreFiles(history.Folder()).empty());
}

TEST_F(SaveHistoryTest, OneActionIsOneEntryAndAFileReplacedTwiceKeepsItsFirstVersion) {
  WriteFileBytes(Ship(), {1, 1});
  WriteFileText(dir_ / "uxinfo.dat", "[Ships]\n");
  SaveHistory history(game_);
  {
    const SaveHistory::Action outer(&history, "Ships: Save Modifications");
    const SaveHistory::Record record(&history, {"Kestrel"});
    Replace(Ship(), {1, 2});  // the booster change
    {
      // An action opened inside another joins it: its replacements go into the outer entry and its
      // own name is dropped.
      const SaveHistory::Action inner(&history, "inner");
      Replace(Ship(), {1, 3, 3});  // the values
      Replace(dir_ / "Ships/new.def", {5});
    }
    Replace(dir_ / "uxinfo.dat", {'x'});
  }
  const std::vector<HistoryEntry> entries = history.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].action, "Ships: Save Modifications");
  ASSERT_EQ(entries[0].files.size(), 3u);
  const HistoryFile& ship = entries[0].files[0];
  // The stored bytes are those from before the first replacement. Keeping {1, 2} instead would
  // make a revert stop at a state that existed only in the middle of the action.
  EXPECT_EQ(ReadFileBytes(history.Folder() + ship.stored), (ByteList{1, 1}));
  EXPECT_EQ(ship.old_size, 2);
  EXPECT_EQ(ship.new_size, 3);
  EXPECT_EQ(ship.changes.other_bytes, 2);  // from {1, 1} to {1, 3, 3}
  const HistoryFile& created = entries[0].files[1];
  EXPECT_EQ(created.file, "Ships\\new.def");
  EXPECT_FALSE(created.existed);
  // A file that did not exist has no previous bytes, so nothing is stored for it; existed being
  // false is what tells a revert to delete the file.
  EXPECT_TRUE(created.stored.empty());
  EXPECT_EQ(entries[0].files[2].file, "uxinfo.dat");
}

TEST_F(SaveHistoryTest, TheDescriberSeesBothVersionsAndItsFieldsAreJournalled) {
  WriteFileText(Ship(), "old");
  std::vector<std::string> seen;
  HistoryOptions options;
  // The describer gets the relative name with a backslash and the paths of two readable files, so
  // both versions must still be on the disk when it is called. Reading them here proves that.
  options.describe = [&](const std::string& relative, const std::string& old_file,
                         const std::string& new_file) {
    seen = {relative, ReadFileText(old_file), ReadFileText(new_file)};
    FileChanges changes;
    changes.fields.push_back({"ship", "Kestrel", relative, "speed_max", "600", "640"});
    changes.other_bytes = 7;
    return changes;
  };
  SaveHistory history(game_, options);
  {
    const SaveHistory::Action action(&history, "save");
    Replace(Ship(), {'n', 'e', 'w'});
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Ships\\kestrel.iff", "old", "new"}));
  const std::vector<HistoryEntry> entries = history.Entries();
  ASSERT_EQ(entries.size(), 1u);
  const FileChanges expected{{{"ship", "Kestrel", "Ships\\kestrel.iff", "speed_max", "600", "640"}},
                             7};
  EXPECT_EQ(entries[0].files[0].changes, expected);
}

TEST_F(SaveHistoryTest, ADescriberThatFailsFallsBackToCountingBytes) {
  WriteFileBytes(Ship(), {1, 2});
  HistoryOptions options;
  // The exception must not reach the caller, since the save itself is fine. The entry then falls
  // back to a plain count, which is 1 for {1, 2} becoming {1, 3}.
  options.describe = [](const std::string&, const std::string&, const std::string&) -> FileChanges {
    throw Error("not a ship file");
  };
  SaveHistory history(game_, options);
  {
    const SaveHistory::Action action(&history, "save");
    Replace(Ship(), {1, 3});
  }
  ASSERT_EQ(history.Entries().size(), 1u);
  EXPECT_EQ(history.Entries()[0].files[0].changes.other_bytes, 1);
}

TEST_F(SaveHistoryTest, RevertPutsTheFileBackByteForByteAndCanItselfBeReverted) {
  const ByteList original{0, 1, 2, 3, 250, 251};
  WriteFileBytes(Ship(), original);
  SaveHistory history(game_);
  {
    const SaveHistory::Action action(&history, "Ships: Save Modifications");
    const SaveHistory::Record record(&history, {"Kestrel"});
    Replace(Ship(), {9, 9});
    // This file did not exist before the action, so undoing the entry has to delete it rather than
    // restore bytes.
    Replace(dir_ / "Ships/kestrel.def", {4});  // created by the save
  }
  const HistoryEntry save = history.Entries()[0];
  const RevertResult undo = history.Revert(save);
  // The save was entry 1, and the revert is journalled as the next one, 2. That entry keeps the
  // bytes it replaced, which is what makes it possible to revert the revert.
  EXPECT_EQ(undo.entry, 2);
  EXPECT_TRUE(undo.not_put_back.empty());
  EXPECT_EQ(ReadFileBytes(Ship()), original);
  EXPECT_FALSE(FileExists(dir_ / "Ships/kestrel.def"));

  const std::optional<HistoryEntry> revert = history.Find(2);
  ASSERT_TRUE(revert);
  EXPECT_EQ(revert->action, "Revert: Ships: Save Modifications");
  EXPECT_EQ(revert->reverts, 1);
  ASSERT_EQ(revert->files.size(), 2u);
  EXPECT_EQ(revert->files[0].file, "Ships\\kestrel.def");  // last written, first put back
  EXPECT_FALSE(revert->files[0].exists);
  EXPECT_EQ(revert->files[1].records, std::vector<std::string>{"Kestrel"});

  // Undoing entry 2 brings back both effects of the save: the ship file holds {9, 9} again and the
  // deleted .def file returns with its byte 4. This adds entry 3.
  history.Revert(*revert);
  EXPECT_EQ(ReadFileBytes(Ship()), (ByteList{9, 9}));
  EXPECT_EQ(ReadFileBytes(dir_ / "Ships/kestrel.def"), ByteList{4});
  EXPECT_EQ(history.Entries().size(), 3u);
}

TEST_F(SaveHistoryTest, ARevertOfAnEntryThatNamedNoRecordsListsThoseItsChangesName) {
  WriteFileBytes(Ship(), {1});
  HistoryOptions options;
  options.describe = [](const std::string& relative, const std::string&,
                        const std::string&) -> FileChanges {
    // Two changes name Kestrel and must give one name, not two. The change of kind kOtherFileKind
    // carries a file name in the record's place, so it must give none.
    return {{{"ship", "Kestrel", relative, "speed_max", "600", "640"},
             {"ship", "Kestrel", relative, "mass", "1800", "1900"},
             {kOtherFileKind, relative, relative, "size", "1", "2"}},
            0};
  };
  SaveHistory history(game_, options);
  {
    const SaveHistory::Action action(&history, "save");  // no record named
    Replace(Ship(), {2});
  }
  ASSERT_EQ(history.Entries().size(), 1u);
  EXPECT_TRUE(history.Entries()[0].files[0].records.empty());
  const RevertResult undo = history.Revert(history.Entries()[0]);
  const std::optional<HistoryEntry> revert = history.Find(undo.entry);
  ASSERT_TRUE(revert);
  EXPECT_EQ(revert->files[0].records, std::vector<std::string>{"Kestrel"});
}

TEST_F(SaveHistoryTest, LastSaveOfGoesBackOneSaveAtATimeAndOnlyThroughItsRecordsFiles) {
  const std::string other = dir_ / "Ships/wasp.iff";
  WriteFileBytes(Ship(), {1});
  WriteFileBytes(other, {1});
  SaveHistory history(game_);
  // Each call names its record for its own replacement alone. Called within the batch, its action
  // joins the batch entry, where the two files then carry different record names.
  const auto save = [&](const std::string& record, const std::string& path, unsigned char value) {
    const SaveHistory::Action action(&history, "save");
    const SaveHistory::Record named(&history, {record});
    Replace(path, {value});
  };
  save("Kestrel", Ship(), 2);  // entry 1
  {
    const SaveHistory::Action batch(&history, "Batch: Apply");  // entry 2
    save("Kestrel", Ship(), 3);
    save("Wasp", other, 3);
  }
  {
    const SaveHistory::Action swap(&history, "Ship Switcher: Swap");  // entry 3, no save
    Replace(Ship(), {4});
  }
  // Entry 3 is newer but names no record, so it is no save of Kestrel. Entry 2 is found and comes
  // back cut down to Kestrel's file; the wasp file of the same batch is left out.
  std::optional<HistoryEntry> last = history.LastSaveOf("Kestrel");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->id, 2);
  ASSERT_EQ(last->files.size(), 1u);
  EXPECT_EQ(last->files[0].file, "Ships\\kestrel.iff");
  EXPECT_EQ(history.LaterChanges(*last).size(), 1u);  // the swap

  // Reverting the cut-down entry restores the bytes from before the batch, 2, and so also passes
  // over the 4 written by the swap. The wasp file keeps its 3.
  history.Revert(*last);  // entry 4
  EXPECT_EQ(ReadFileBytes(Ship()), ByteList{2});
  EXPECT_EQ(ReadFileBytes(other), ByteList{3});
  // Entry 4 is a revert and Kestrel's part of entry 2 is now undone, so both are passed over and
  // the search reaches entry 1.
  last = history.LastSaveOf("Kestrel");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->id, 1);
  const std::optional<HistoryEntry> wasp = history.LastSaveOf("Wasp");
  ASSERT_TRUE(wasp);
  EXPECT_EQ(wasp->id, 2);  // the batch still counts for the other ship
  history.Revert(*last);
  EXPECT_EQ(ReadFileBytes(Ship()), ByteList{1});
  EXPECT_FALSE(history.LastSaveOf("Kestrel"));
  // What is left to undo: the swap, then the rest of the batch (the wasp's file).
  std::optional<HistoryEntry> change = history.LastChange();
  ASSERT_TRUE(change);
  EXPECT_EQ(change->id, 3);
  // Once the swap is undone, the next change is the batch with just the wasp file, because its
  // other file was undone on its own earlier. Without tracking undone files one by one, the whole
  // batch would be offered again or lost.
  history.Revert(*change);
  change = history.LastChange();
  ASSERT_TRUE(change);
  EXPECT_EQ(change->id, 2);
  ASSERT_EQ(change->files.size(), 1u);
  EXPECT_EQ(change->files[0].file, "Ships\\wasp.iff");
}

TEST_F(SaveHistoryTest, RecordsNamedOneAfterTheOtherNameTheirOwnFiles) {
  const std::string other = dir_ / "Ships/wasp.iff";
  WriteFileBytes(Ship(), {1});
  WriteFileBytes(other, {1});
  SaveHistory history(game_);
  {
    const SaveHistory::Action batch(&history, "zkv batch ships");
    // NameRecords applies to the replacements that follow until the next call, without a scope of
    // its own. If names piled up instead, the second file would be listed under Kestrel as well.
    history.NameRecords({"Kestrel"});
    Replace(Ship(), {2});
    history.NameRecords({"Wasp"});
    Replace(other, {2});
  }
  const HistoryEntry entry = history.Entries().at(0);
  ASSERT_EQ(entry.files.size(), 2u);
  EXPECT_EQ(entry.files[0].records, std::vector<std::string>{"Kestrel"});
  EXPECT_EQ(entry.files[1].records, std::vector<std::string>{"Wasp"});
}

TEST_F(SaveHistoryTest, PruningRemovesTheOldestEntriesUntilTheStoreFits) {
  const ByteList big(1000, 7);
  WriteFileBytes(Ship(), big);
  HistoryOptions options;
  // Ten saves keep 1000 old bytes each, so 4000 cannot hold them all and older entries have to go.
  options.limit = 4000;
  SaveHistory history(game_, options);
  for (int i = 0; i < 10; ++i) {
    const SaveHistory::Action action(&history, "save " + std::to_string(i + 1));
    ByteList next = big;
    // The first byte differs from the one before in every round (7, then 0, 1, 2 and so on),
    // because a replacement by equal bytes would make no entry.
    next[0] = static_cast<unsigned char>(i);
    Replace(Ship(), next);
  }
  const std::vector<HistoryEntry> entries = history.Entries();
  ASSERT_GE(entries.size(), 2u);
  EXPECT_LT(entries.size(), 10u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Entries come newest first: index 0 is entry 10, index 1 is entry 9. A gap would mean that
    // pruning took an entry from the middle.
    EXPECT_EQ(entries[i].id, 10 - static_cast<std::int64_t>(i));  // the newest, in order
  }
  EXPECT_LE(history.StoreSize(), options.limit);
  // No kept bytes of a removed entry stay behind.
  for (const std::string& name : StoreFiles(history.Folder())) {
    // Stored names start with the entry's number in six digits, so 000009-1.bin belongs to entry
    // 9. None may be lower than the oldest entry left.
    EXPECT_GE(std::stoi(name.substr(0, 6)), entries.back().id) << name;
  }
}

TEST_F(SaveHistoryTest, AVersionTooLargeToKeepIsJournalledButCannotBePutBack) {
  WriteFileBytes(Ship(), ByteList(2000, 1));
  WriteFileBytes(dir_ / "uxinfo.dat", {1});
  HistoryOptions options;
  // With this limit the old ship file of 2000 bytes is too large to keep, while the single byte of
  // uxinfo.dat is kept.
  options.limit = 4000;
  SaveHistory history(game_, options);
  {
    const SaveHistory::Action action(&history, "Restore all files");
    Replace(Ship(), {2});
    Replace(dir_ / "uxinfo.dat", {2});
  }
  const HistoryEntry entry = history.Entries().at(0);
  EXPECT_FALSE(entry.files[0].kept);
  EXPECT_TRUE(entry.files[0].stored.empty());
  EXPECT_TRUE(entry.files[1].kept);
  // A version that was not kept does not stop the revert: the other file is put back, and the ship
  // file is left alone and reported by name.
  const RevertResult result = history.Revert(entry);
  EXPECT_EQ(result.not_put_back, std::vector<std::string>{"Ships\\kestrel.iff"});
  EXPECT_EQ(ReadFileBytes(Ship()), ByteList{2});
  EXPECT_EQ(ReadFileBytes(dir_ / "uxinfo.dat"), ByteList{1});
}

TEST_F(SaveHistoryTest, AWriteFailureAnywhereInASaveLeavesTheFileAndTheJournalAsTheyWere) {
  WriteFileBytes(Ship(), {1, 2, 3});
  SaveHistory history(game_);
  {
    const SaveHistory::Action action(&history, "first");
    Replace(Ship(), {4, 5, 6});
  }
  // The first save gives the store some content, so the checks below also show that a failed
  // second save does not damage older entries.
  const std::vector<HistoryEntry> before = history.Entries();
  const std::vector<std::string> store = StoreFiles(history.Folder());
  bool saved = false;
  for (int n = 1; n < 20 && !saved; ++n) {
    // Each round lets the failure strike one write or sync later, so the loop walks through the
    // steps of the save until it gets through without meeting the fault. The bound of 20 keeps the
    // loop finite.
    zkv::testing::FailAfter(n, zkv::testing::Counted::kWritesAndSyncs);
    try {
      const SaveHistory::Action action(&history, "second");
      const Bytes old_bytes = ReadWholeFile(Ship());
      Bytes new_bytes = old_bytes;
      new_bytes[1] = 9;
      SaveWholeFile(Ship(), old_bytes, new_bytes, NoContentCheck);
      saved = true;
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), kIoDiskFull);
    }
    // The fault is switched off before the checks and before the next round sets a new count.
    zkv::testing::FailAfter(0);
    if (saved) break;
    EXPECT_EQ(ReadFileBytes(Ship()), (ByteList{4, 5, 6})) << "failing write " << n;
    EXPECT_EQ(history.Entries(), before) << "failing write " << n;
    EXPECT_EQ(StoreFiles(history.Folder()), store) << "failing write " << n;
  }
  ASSERT_TRUE(saved);
  EXPECT_EQ(ReadFileBytes(Ship()), (ByteList{4, 9, 6}));
  EXPECT_EQ(history.Entries().size(), 2u);
}

TEST_F(SaveHistoryTest, AFailureLaterInAnActionLeavesEntriesOfExactlyTheFilesThatChanged) {
  const std::string other = dir_ / "Ships/wasp.iff";
  bool done = false;
  for (int n = 1; n < 30 && !done; ++n) {
    SCOPED_TRACE(n);
    // Every round starts from both files holding 1 and no store, so what is found afterwards comes
    // from this round alone.
    std::filesystem::remove_all(dir_.path() / kHistoryFolder);
    WriteFileBytes(Ship(), {1});
    WriteFileBytes(other, {1});
    SaveHistory history(game_);
    zkv::testing::FailAfter(n, zkv::testing::Counted::kWritesAndSyncs);
    try {
      const SaveHistory::Action action(&history, "swap");
      Replace(Ship(), {2});
      Replace(other, {2});
      done = true;
    } catch (const IoError&) {
    }
    zkv::testing::FailAfter(0);
    std::set<std::string> changed, journalled;
    // A failure between the two replacements leaves the ship file changed and the wasp file as it
    // was. The journal must then list the ship file alone; listing both would offer an undo of
    // something that never happened.
    if (ReadFileBytes(Ship()) != ByteList{1}) changed.insert("Ships\\kestrel.iff");
    if (ReadFileBytes(other) != ByteList{1}) changed.insert("Ships\\wasp.iff");
    for (const HistoryEntry& e : history.Entries()) {
      for (const HistoryFile& f : e.files) {
        journalled.insert(f.file);
        EXPECT_EQ(ReadFileBytes(history.Folder() + f.stored), ByteList{1}) << f.file;
      }
    }
    EXPECT_EQ(journalled, changed);
    // Nothing of the store belongs to no entry: kept bytes and parts name each other.
    std::size_t kept = 0;
    for (const std::string& name : StoreFiles(history.Folder())) kept += name.ends_with(".bin");
    // One .bin file per changed file: more would be bytes that no entry refers to, fewer would be
    // an entry that cannot be undone.
    EXPECT_EQ(kept, changed.size());
  }
  EXPECT_TRUE(done);
}

TEST_F(SaveHistoryTest, AReplacementWhoseRenameFailsLeavesNoEntry) {
  SaveHistory history(game_);
  // The name is free when the replacement starts, so the failure comes in the commit. Whatever the
  // history had prepared by then has to be taken back, which is why the store must be empty too.
  const std::string target = dir_ / "Ships/blocked.iff";
  EXPECT_THROW(
      {
        const SaveHistory::Action action(&history, "save");
        AtomicFile file(target);
        file.Write(ByteList{1});
        // Something takes the name before the rename: a folder cannot be replaced by a file.
        std::filesystem::create_directories(target + "/inside");
        file.Commit(NoContentCheck);
      },
      IoError);
  EXPECT_TRUE(history.Entries().empty());
  EXPECT_TRUE(StoreFiles(history.Folder()).empty());
}

// Files of a writer that ended long ago.
void WriteOldFile(const std::string& path, const ByteList& bytes) {
  WriteFileBytes(path, bytes);
  // The time is set an hour back so that the file predates the folder lock; a fresh file could be
  // taken for one that another writer is still working on.
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
}

TEST_F(SaveHistoryTest, LeftoversOfACrashAreCleanedAndUnreadableEntriesSkipped) {
  WriteFileBytes(Ship(), {1});
  SaveHistory history(game_);
  ForceDirectories(history.Folder());
  WriteOldFile(history.Folder() + "000041-1.bin", {1, 2, 3});     // bytes whose entry never came
  WriteOldFile(history.Folder() + ".000041.json.zkv-ab12", {1});  // a half-written entry
  WriteFileText(history.Folder() + "000040.json", "{ not json");  // an entry file garbled
  WriteFileText(history.Folder() + "000040-1.json", "{}");
  {
    // As every writer does it: the action under the folder's lock.
    const FolderLock lock(game_, {});
    const SaveHistory::Action action(&history, "save");
    Replace(Ship(), {2});
  }
  const std::vector<HistoryEntry> entries = history.Entries();
  ASSERT_EQ(entries.size(), 1u);
  // Number 41 was used up by the leftover bytes although its entry never came, so the new entry
  // takes 42. Using 41 again could tie old bytes to a new entry.
  EXPECT_EQ(entries[0].id, 42);  // numbers never go back
  // Both leftovers of 41 are gone. The garbled entry 40 stays together with its part: it is
  // skipped when entries are listed but not deleted.
  EXPECT_EQ(StoreFiles(history.Folder()),
            (std::vector<std::string>{"000040-1.json", "000040.json", "000042-1.bin",
                                      "000042-1.json", "000042.json", kFolderLockName}));
}

TEST_F(SaveHistoryTest, APruneLeavesWhatALiveWriterMayBeWriting) {
  WriteFileBytes(Ship(), {1});
  SaveHistory history(game_);
  ForceDirectories(history.Folder());
  const std::vector<std::string> in_flight = {".000007.json.zkv-Ab12cd", "000007-1.bin"};
  // Without the folder's lock nothing tells whose files these are.
  for (const std::string& name : in_flight) WriteOldFile(history.Folder() + name, {1});
  {
    // This action runs without the lock, so its cleaning must spare the leftovers although they
    // are an hour old.
    const SaveHistory::Action action(&history, "save");
    Replace(Ship(), {2});
  }
  for (const std::string& name : in_flight) {
    EXPECT_TRUE(FileExists(history.Folder() + name)) << name;
  }
  // Under the lock, what was written after it was taken is a live writer's.
  {
    const FolderLock lock(game_, {});
    // The lock has to be taken before these files are rewritten, since their fresh times are what
    // marks them as belonging to a live writer.
    for (const std::string& name : in_flight) WriteFileBytes(history.Folder() + name, {1});
    const SaveHistory::Action action(&history, "save");
    Replace(Ship(), {3});
  }
  for (const std::string& name : in_flight) {
    EXPECT_TRUE(FileExists(history.Folder() + name)) << name;
  }
  EXPECT_EQ(history.Entries().size(), 2u);
}

TEST_F(SaveHistoryTest, OfTwoHistoriesTheNewestObservesWhicheverGoesFirst) {
  WriteFileBytes(Ship(), {1});
  // Stands in for an observer that was installed before any history, and counts the replacements
  // passed to it.
  struct Outside : ReplacementObserver {
    int seen = 0;
    void BeforeReplace(const std::string&, const std::string&) override { ++seen; }
    void AfterReplace(const std::string&) override {}
  } outside;
  ReplacementObserver* const before = SetReplacementObserver(&outside);
  auto first = std::make_unique<SaveHistory>(game_);
  auto second = std::make_unique<SaveHistory>(game_);
  // The histories are destroyed in the order they were made, not in reverse. If the first one
  // simply put back the observer it had found, the second would stop recording.
  first.reset();  // not the newest: the second one keeps observing
  {
    const SaveHistory::Action action(second.get(), "save");
    Replace(Ship(), {2});
  }
  EXPECT_EQ(second->Entries().size(), 1u);
  second.reset();
  Replace(Ship(), {3});
  // One call, for the byte 3: the replacement by 2 went to the second history alone, and once that
  // was gone the outside observer was in place again.
  EXPECT_EQ(outside.seen, 1);
  // Setting an observer returns the one that was active, which proves that outside was reinstated.
  // It also removes the pointer to a local object before that object ends.
  EXPECT_EQ(SetReplacementObserver(before), &outside);
}

}  // namespace
}  // namespace zkv
