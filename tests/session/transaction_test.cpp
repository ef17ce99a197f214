// The transaction of a game folder: the running game looked for before the
// first change (refused, forced, asked once), work that takes the lock only
// when it writes refusing to write over a folder changed since it began,
// nested transactions as one entry, and what this process wrote itself.
#include "session/transaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "gamefile/atomic_file.h"
#include "session/running_game.h"
#include "support/env_scope.h"
#include "support/foreign_lock.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/demo_game.h"
#include "testkit/wine_prefix.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileText;

// The image stays empty unless a case gives one, so such a case has to be judged by its name and
// arguments alone.
RunningProcess Process(std::int64_t pid, std::string name, std::vector<std::string> arguments,
                       std::string image = "") {
  return {pid, std::move(name), std::move(arguments), std::move(image)};
}

#ifndef _WIN32
// The prefix holds two game folders, each with an umbrex.exe, so the program name cannot decide by
// itself. Each case is handed to FindRunningGame as the whole process list, so one match cannot
// hide behind another.
TEST(RunningGameTest, TheGameOfThisFolderIsFoundAsWineAndLinuxShowIt) {
  const testing::TempDir dir;
  const fs::path prefix = dir.path() / "prefix";
  testkit::WinePrefixSpec plan;
  plan.folders = {"drive_c/Games/Umbrex", "drive_c/Games/Other"};
  testkit::write_wine_prefix(prefix, plan);
  const fs::path folder = prefix / "drive_c" / "Games" / "Umbrex";
  testkit::writeDemoGame(folder, {});
  testing::WriteFileText((prefix / "drive_c/Games/Other/umbrex.exe").string(), "another");
  // The C: paths in the cases are meant to lead into this prefix, so it has to be the one in the
  // environment when FindRunningGame is called.
  const testing::EnvScope wine("WINEPREFIX", prefix.string().c_str());
  const GameDir game(folder.string() + "/");
  const std::string exe = game.Path("umbrex.exe");
  std::string z_path = "Z:" + fs::canonical(exe).string();
  std::replace(z_path.begin(), z_path.end(), '/', '\\');

  struct Case {
    RunningProcess process;
    bool found;
  };
  // A path that leads to a different file rules a process out, as with 13 and 16 in the Other
  // folder. Where the path is missing or cannot be resolved, the program name is enough, as with
  // 14, 18 and 19. Process 21 lies in the right folder but is not one of the game's executables.
  const Case cases[] = {
      {Process(10, "umbrex.exe", {"C:\\Games\\Umbrex\\umbrex.exe"}), true},
      {Process(11, "Umbrex.exe", {"c:\\games\\UMBREX\\Umbrex.EXE", "-window"}), true},
      {Process(12, "umbrex.exe", {z_path}), true},
      {Process(13, "umbrex.exe", {"C:\\Games\\Other\\umbrex.exe"}), false},
      // A drive no prefix here links: it cannot be told from this folder's.
      {Process(14, "umbrex.exe", {"D:\\Games\\umbrex.exe"}), true},
      {Process(15, "umbrex.exe", {exe, "600"}), true},
      {Process(16, "umbrex.exe", {(prefix / "drive_c/Games/Other/umbrex.exe").string()}), false},
      {Process(17, "sleep", {"sleep", "600"}, exe), true},  // started under another name
      {Process(18, "umbrex.exe", {"umbrex.exe"}), true},
      {Process(19, "umbrex.exe", {}), true},  // nothing but its name
      {Process(20, "sleep", {"/usr/bin/sleep", "600"}, "/usr/bin/sleep"), false},
      {Process(21, "vorune.exe", {"C:\\Games\\Umbrex\\vorune.exe"}), false},
  };
  // This object stays in use while a second IniFile writes Info/Run below, so the later
  // GameExecutables calls also check that it sees that write.
  const IniFile info(game.Path("uxinfo.dat"));
  const std::vector<std::string> executables = GameExecutables(game, info);
  EXPECT_EQ(executables, std::vector<std::string>{"umbrex.exe"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.process.CommandText());
    const std::optional<RunningProcess> found = FindRunningGame(game, executables, {c.process});
    EXPECT_EQ(found.has_value(), c.found);
  }
  // Info/Run names the executable first.
  IniFile(game.Path("uxinfo.dat")).WriteString("Info", "Run", "bin\\Game.exe");
  testing::WriteFileText((folder / "bin" / "Game.exe").string(), "the game");
  EXPECT_EQ(GameExecutables(game, info), (std::vector<std::string>{"bin\\Game.exe", "umbrex.exe"}));
  // The process spells the program game.exe while the setting and the file say Game.exe; the
  // difference in case must not hide it.
  EXPECT_TRUE(FindRunningGame(game, GameExecutables(game, info),
                              {Process(22, "game.exe", {"C:\\Games\\Umbrex\\bin\\game.exe"})}));
}
#else
// Here the image path decides. It matches regardless of case, the name alone is enough when there
// is no image, and an image in another folder rules the process out. A different program in the
// game folder does not count either.
TEST(RunningGameTest, TheGameOfThisFolderIsFoundByItsProgramFile) {
  const testing::TempDir dir;
  testkit::writeDemoGame(dir.path(), {});
  testing::WriteFileText(dir / "other.exe", "another");
  const GameDir game(dir.str());
  const IniFile info(game.Path("uxinfo.dat"));
  const std::vector<std::string> executables = GameExecutables(game, info);
  ASSERT_EQ(executables, std::vector<std::string>{"umbrex.exe"});
  EXPECT_TRUE(
      FindRunningGame(game, executables, {Process(1, "umbrex.exe", {}, game.Path("UMBREX.EXE"))}));
  EXPECT_TRUE(FindRunningGame(game, executables, {Process(2, "umbrex.exe", {})}));
  EXPECT_FALSE(FindRunningGame(game, executables,
                               {Process(3, "umbrex.exe", {}, "C:\\Elsewhere\\umbrex.exe")}));
  EXPECT_FALSE(
      FindRunningGame(game, executables, {Process(4, "other.exe", {}, dir / "other.exe")}));
}
#endif

// Gives each test its own demo game with a session and a history on it. Tests open a Transaction
// on the session and change files through Replace; the transaction's refusals come out of Replace
// as exceptions. What was recorded is then read back from history_.
class TransactionTest : public ::testing::Test {
 protected:
  TransactionTest() {
    // No test of this class scripts a dialog, and ask_backup is turned off before the game is
    // written and the session opens it.
    testkit::DemoOptions options;
    options.ask_backup = false;
    testkit::writeDemoGame(dir_.path(), options);
    session_ = std::make_unique<GameSession>(game_, "uxinfo.dat", dialogs_, launcher_);
  }

  // Replaces the whole file in one commit. The tests write short words such as "one", which are
  // not ship files, so the commit is given NoContentCheck.
  void Replace(const std::string& relative, const std::string& text) {
    AtomicFile file(game_.Path(relative));
    file.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                             text.size()));
    file.Commit(NoContentCheck);
  }
  std::string Text(const std::string& relative) const { return ReadFileText(game_.Path(relative)); }

  // Options under which the game of the folder runs.
  TransactionOptions GameRuns(TransactionOptions options = {}) const {
    // A fixed process list makes the result independent of what runs on the machine. The path is
    // captured by value, because the options are copied into case tables and used after this
    // function has returned.
    options.processes = [exe = game_.Path("umbrex.exe")](const std::vector<std::string>&) {
      return std::vector<RunningProcess>{Process(4711, "umbrex.exe", {exe, "-window"})};
    };
    return options;
  }

  // The declaration order matters: game_ is initialised from dir_ and history_ from game_.
  // Destruction runs the other way, so the history and the session are gone before the temporary
  // folder.
  testing::TempDir dir_;
  GameDir game_{dir_.str()};
  testing::ScriptedDialogs dialogs_;
  testing::RecordingLauncher launcher_;
  std::unique_ptr<GameSession> session_;
  SaveHistory history_{game_};
};

// Each case writes two ships in one transaction. The length of its answers is also the number of
// questions expected, so {true} for two files means that the yes given for the first also covers
// the second.
TEST_F(TransactionTest, WhileTheGameRunsTheFirstChangeIsRefusedForcedOrAsked) {
  struct Case {
    const char* what;
    TransactionOptions options;
    std::vector<bool> answers;  // of the window's question, in order
    bool written;
  };
  // Both variables are shared with the callback and set anew for each case; asked is the count of
  // questions and the index of the next answer.
  int asked = 0;
  std::vector<bool> answers;
  // Capturing by reference lets the copies stored in the options see the values of the current
  // case. One question too many makes at() throw std::out_of_range, which the outer catch reports
  // as a failure.
  const auto ask = [&](const RunningProcess& game) {
    EXPECT_EQ(game.pid, 4711);
    return answers.at(static_cast<std::size_t>(asked++));
  };
  TransactionOptions forced;
  forced.force = true;
  TransactionOptions asking;
  asking.game_running = ask;
  const Case cases[] = {
      {"refused", GameRuns(), {}, false},
      {"forced", GameRuns(forced), {}, true},
      {"asked, no", GameRuns(asking), {false}, false},
      {"asked, yes", GameRuns(asking), {true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    asked = 0;
    answers = c.answers;
    const std::string ship = Text("Ships\\kestrel.iff");
    const std::size_t entries = history_.Entries().size();
    try {
      // Opening the transaction must succeed even while the game runs, since only a change is
      // refused; an exception from here ends in the outer catch as a failure. The transaction
      // closes with the try block, before the history is counted.
      const Transaction transaction(*session_, &history_, "Ships: Save Modifications", c.options);
      // Two files, one question.
      for (const char* file : {"Ships\\kestrel.iff", "Ships\\ember.iff"}) {
        // The try stands inside the loop so that the second file is attempted after the first was
        // refused. In the "asked, no" case that second write must be cancelled too, without
        // another question.
        try {
          Replace(file, std::string("new ") + c.what);
        } catch (const GameRunning& e) {
          EXPECT_EQ(e.what(), "The game is running (pid 4711: " + game_.Path("umbrex.exe") +
                                  " -window) and may overwrite or ignore this change. Nothing "
                                  "was written.");
          EXPECT_FALSE(c.written);
        } catch (const Cancelled&) {
          EXPECT_FALSE(c.written);
        }
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(asked, static_cast<int>(c.answers.size()));
    EXPECT_EQ(Text("Ships\\kestrel.iff"), c.written ? std::string("new ") + c.what : ship);
    // Both files together add one entry, and a refused transaction adds none.
    EXPECT_EQ(history_.Entries().size(), entries + (c.written ? 1 : 0));
  }
  // Reading never looks.
  TransactionOptions reading = GameRuns();
  // The process list still reports a running game, so a question would show that the transaction
  // looked for it although nothing was written.
  reading.game_running = [](const RunningProcess&) -> bool {
    ADD_FAILURE() << "asked while reading";
    return false;
  };
  const Transaction transaction(*session_, &history_, "Ships: load", reading);
  EXPECT_FALSE(Text("Ships\\kestrel.iff").empty());
}

TEST_F(TransactionTest, WorkThatWritesLateRefusesToWriteOverAFolderChangedSinceItBegan) {
  // Written before any transaction is open, this gives the file a known content to compare with
  // after the refusal.
  Replace("Ships\\ember.iff", "before");
  {
    // With kWhenWriting the transaction notes the state of the folder when it opens but leaves the
    // lock free, which is why the foreign lock below can be taken while it is open.
    const Transaction selection(*session_, &history_, "Ships: Gun mounts", {},
                                TransactionKind::kWhenWriting);
    EXPECT_FALSE(selection.Locked());
    // Meanwhile another process takes the lock, changes the folder and goes.
    testing::ForeignLock other(game_, "changes 0\npid 4242\n");
    ASSERT_TRUE(other.held());
    // The released record raises the change count from 0 to 1 and says who made the change. Its
    // program, command and pid are the parts that make up "zkv set ship Ember hit_points=5 (pid
    // 4242)" in the error text below.
    other.Release(
        "changes 1\npid 0\nchanged-by-pid 4242\nchanged-by-program zkv\n"
        "changed-by-command set ship Ember hit_points=5\n");
    // The second attempt shows that the refusal lasts for the whole transaction: failing once does
    // not make the new state of the folder acceptable.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        Replace("Ships\\ember.iff", "after");
        ADD_FAILURE() << "written over a changed folder";
      } catch (const FolderChanged& e) {
        EXPECT_STREQ(
            e.what(),
            "While this ran, zkv set ship Ember hit_points=5 (pid 4242) changed the game "
            "folder, so what was read may be out of date. Nothing was written; try again.");
      }
    }
    // The refused write did take the lock, and the transaction keeps it although nothing was
    // written.
    EXPECT_TRUE(selection.Locked());
  }
  EXPECT_EQ(Text("Ships\\ember.iff"), "before");
  {
    // A new transaction begins from the folder as it is now, so the same write goes through.
    const Transaction selection(*session_, &history_, "Ships: Gun mounts", {},
                                TransactionKind::kWhenWriting);
    Replace("Ships\\ember.iff", "after");
  }
  EXPECT_EQ(Text("Ships\\ember.iff"), "after");
  EXPECT_EQ(history_.Entries().front().action, "Ships: Gun mounts");
}

TEST_F(TransactionTest, NestedTransactionsAreOneEntryNamedByTheOutermost) {
  {
    const Transaction outer(*session_, &history_, "Batch: Apply", {});
    {
      const Transaction inner(*session_, &history_, "Ships: Save Modifications", {});
      Replace("Ships\\kestrel.iff", "one");
    }
    const Transaction load(*session_, &history_, "Ships: load", {}, TransactionKind::kBookkeeping);
    Replace("Ships\\ember.iff", "two");
    // The first inner transaction has already ended, yet the lock must still be held, or another
    // process could change the folder in the middle of the batch.
    EXPECT_FALSE(testing::ForeignLock(game_, "").held());
  }
  EXPECT_TRUE(testing::ForeignLock(game_, "").held());
  const std::vector<HistoryEntry> entries = history_.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].action, "Batch: Apply");
  EXPECT_EQ(entries[0].files.size(), 2u);
}

TEST_F(TransactionTest, AFileIsTheProcesssOwnUntilAnotherWritesIt) {
  const std::string ship = game_.Path("Ships\\kestrel.iff");
  // The demo game was also written by this test program, but by the test kit and outside any
  // transaction, and that does not count as its own.
  EXPECT_FALSE(WrittenByThisProcess(ship));
  {
    const Transaction save(*session_, &history_, "Ships: Save Modifications", {});
    Replace("Ships\\kestrel.iff", "ours");
  }
  EXPECT_TRUE(WrittenByThisProcess(ship));
  // A direct write stands in for another program. The new text has 18 characters against the 4 of
  // "ours", so the file differs in size as well as in content.
  testing::WriteFileText(ship, "theirs, and longer");
  EXPECT_FALSE(WrittenByThisProcess(ship));
}

}  // namespace
}  // namespace zkv
