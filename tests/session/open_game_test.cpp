/*
 * Opens game folders that are incomplete, locked against writing, or writable. OpenGameFolder
 * either throws a GameFolderError whose text tells the user what to do, or returns a session whose
 * read_only names the place that cannot be written and is empty otherwise. MakeSwapTable is a
 * separate step after opening and leaves a locked game as it was, which listings taken before and
 * after confirm.
 */
#include "session/open_game.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gamefile/file_access.h"
#include "session/read_only.h"
#include "ships/catalogue.h"
#include "support/read_only_tree.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/demo_game.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;

// Ignores the session and hands out the same describer for each.
DescribeFileChanges DescribeAsBytes(GameSession&) { return DescribeChangedBytes; }

// Every file and folder below a folder, with its size.
std::vector<std::pair<std::string, std::uintmax_t>> Listing(const fs::path& root) {
  std::vector<std::pair<std::string, std::uintmax_t>> listing;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // A folder is entered with size 0, since the size of a folder is not defined alike on all
    // systems.
    listing.emplace_back(entry.path().string(), entry.is_regular_file() ? entry.file_size() : 0);
  }
  // The iterator promises no order, so two listings of an unchanged tree compare equal only once
  // sorted.
  std::sort(listing.begin(), listing.end());
  return listing;
}

TEST(OpenGameTest, AMissingFolderOrSettingsFileNamesTheFolderAndTheHint) {
  testing::TempDir dir;
  testing::ScriptedDialogs dialogs;
  testing::RecordingLauncher launcher;
  const std::string missing = dir / "nowhere";
  // Turns both outcomes into a string, so a folder that opens compares like one that fails. An
  // exception of another type is not caught and fails the test.
  const auto message = [&](const std::string& folder, const std::string& program) {
    try {
      OpenGameFolder(folder, program, dialogs, launcher, DescribeAsBytes);
    } catch (const GameFolderError& e) {
      return std::string(e.what());
    }
    return std::string("opened");
  };
  EXPECT_EQ(message(missing, "ZKVEdit"),
            "The game folder " + missing +
                " does not exist.\nStart ZKVEdit in the game's folder or give it with "
                "--game-dir DIR.");
  testing::WriteFileText(dir / "file.txt", "");
  EXPECT_EQ(message(dir / "file.txt", "zkv"),
            "The game folder " + (dir / "file.txt") +
                " is a file, not a folder.\nStart zkv in the game's folder or give it with "
                "--game-dir DIR.");
  // With vorune.exe alone the settings file looked for is zkvinfo.dat, so this is the name the
  // message has to give.
  testing::WriteFileText(dir / "vorune.exe", "MZ");
  EXPECT_EQ(message(dir.str(), "zkv"),
            "Couldn't find file zkvinfo.dat.\nThe folder looked in: " + GameDir(dir.str()).str() +
                "\nStart zkv in the game's folder or give it with --game-dir DIR.");
  // A bare section header is enough: the file has to exist, not to hold any settings.
  testing::WriteFileText(dir / "zkvinfo.dat", "[Info]\n");
  EXPECT_EQ(message(dir.str(), "zkv"), "opened");
  EXPECT_TRUE(dialogs.Done());
}

TEST(OpenGameTest, AGameThatCannotBeWrittenOpensWithoutWritingAndSaysWhere) {
  struct Case {
    const char* locked;  // relative; empty: the whole game
    const char* place;   // what the session names, after the game folder
  };
  const Case cases[] = {
#ifndef _WIN32  // a folder's read-only attribute keeps no file out on Windows
      {"", "the game folder "},
      // The bookkeeping can be written; what lies in Ships\ cannot.
      {"Ships", ""},
#endif
      {"uxinfo.dat", "the settings file "},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    testkit::writeDemoGame(dir.path());
    const std::string locked = std::string(c.locked).empty() ? dir.str() : dir / c.locked;
    const auto before = Listing(dir.path());
    {
      // Declared first in its block, so it is destroyed after the session and before the second
      // listing is taken.
      const testing::ReadOnlyTree read_only(locked);
      testing::ScriptedDialogs dialogs;
      testing::RecordingLauncher launcher;
      OpenedGame opened = OpenGameFolder(dir.str(), "zkv", dialogs, launcher, DescribeAsBytes);
      const std::string& place = opened.session->read_only;
      MakeSwapTable(*opened.session);  // skipped: nothing is written
      if (*c.place == '\0') {
        // The session as a whole is not read-only here, so the answer depends on the file asked
        // about: an existing file is named itself, a new one by the folder it would go into, and a
        // file in Game gives an empty string.
        EXPECT_EQ(place, "");
        EXPECT_EQ(UnwritablePlace(opened.session->game, {"Ships\\kestrel.iff"}),
                  "the file " + (dir / "Ships/kestrel.iff"));
        EXPECT_EQ(UnwritablePlace(opened.session->game, {"Ships\\new.iff"}),
                  "the folder " + (dir / "Ships"));
        EXPECT_EQ(UnwritablePlace(opened.session->game, {"Game\\bullet.iff"}), "");
      } else {
        // rfind with position 0 matches only at the start, so this asks whether the place begins
        // with the expected words.
        EXPECT_EQ(place.rfind(c.place, 0), 0u) << c.locked << ": " << place;
        EXPECT_NE(place.find(c.locked), std::string::npos) << place;
        // Leaves out the first four characters, the article and its space, so the comparison does
        // not depend on how the message writes that word.
        EXPECT_NE(ReadOnlyMessage(*opened.session).find(place.substr(4) + " is read-only"),
                  std::string::npos);
      }
      EXPECT_TRUE(dialogs.Done());
    }
    EXPECT_EQ(Listing(dir.path()), before) << c.locked;
  }
}

TEST(OpenGameTest, TheSwapTableIsMadeOnceOnAGameThatCanBeWritten) {
  testing::TempDir dir;
  testkit::writeDemoGame(dir.path());
  testing::ScriptedDialogs dialogs;
  testing::RecordingLauncher launcher;
  OpenedGame opened = OpenGameFolder(dir.str(), "ZKVEdit", dialogs, launcher, DescribeAsBytes);
  EXPECT_EQ(opened.session->read_only, "");
  EXPECT_FALSE(FileExists(dir / "Ships/switch.dat"));  // opening writes nothing
  MakeSwapTable(*opened.session);
  ASSERT_TRUE(FileExists(dir / "Ships/switch.dat"));
  // A new table maps a ship to itself. The empty default would show up here if the entry were
  // missing.
  EXPECT_EQ(opened.session->switches.ReadString("swships", "Kestrel", ""), "Kestrel");
}

}  // namespace
}  // namespace zkv
