// The catalogue against the ship files on disk: the start-up questions and
// the answers kept in ships.ini, the switch entries, adding and removing
// ships, and the lists filled from it.
#include "ships/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "ships/ship_lists.h"
#include "support/recording_launcher.h"
#include "support/replacement_count.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

// The program's own texts, spelled out so that a changed text fails here.
constexpr const char* kAlignmentPromptText =
    "Alignment: (0 = Velmari, 1 = Skarn, 2 = Alien, 3 = ?)";

// Sets up a small catalogue that disagrees with the disk in several ways. Kestrel differs from its
// file only in case, Ghost has no file, and Empty has an entry without a file name. Viper and
// 2fast exist as files but are not catalogued. The tests call the catalogue functions on this
// state and read the settings files back.
class CatalogueTest : public ::testing::Test {
 protected:
  CatalogueTest() {
    testing::WriteFileText(dir_ / "uxinfo.dat",
                           "[Info]\r\nZK=Zelkar Umbrex\r\n[ships]\r\nKestrel=Kestrel.IFF\r\n"
                           "Ghost=ghost.iff\r\nEmpty=\r\n[mesh]\r\nKestrel=kestrel.iff\r\n"
                           "Ghost=ghost.iff\r\n[align]\r\nGhost=2\r\n");
    // tempfgtr.if~ is there to be ignored, since it does not end in .iff. Only viper has a file in
    // the mesh folder, which decides whether a new ship gets a mesh entry.
    for (const char* file : {"Ships/kestrel.iff", "Ships/Viper.IFF", "Ships/2fast.iff",
                             "Ships/tempfgtr.if~", "mesh/viper.iff"}) {
      testing::WriteFileText(dir_ / file, "ship");
    }
  }
  // The session is created on first use, so a test can still add files such as switch.dat before
  // it is opened. Later calls return the same session.
  GameSession& Session() {
    if (!session_) {
      session_ =
          std::make_unique<GameSession>(GameDir(dir_.str()), "uxinfo.dat", dialogs_, launcher_);
    }
    return *session_;
  }
  // Opens ships.ini anew on each call, so the tests read what the catalogue code has written and
  // not a copy of their own.
  IniFile ShipsIni() { return IniFile(dir_ / "ships.ini"); }

  testing::TempDir dir_;
  testing::ScriptedDialogs dialogs_;
  testing::RecordingLauncher launcher_;
  std::unique_ptr<GameSession> session_;
};

// Names appear in small letters whatever the case on disk, so Viper.IFF is listed as viper.iff.
// Kestrel is missing from the list because its entry matches kestrel.iff regardless of case.
const char* const kNewQuestion =
    "The following new ships have been found, do you wish to add them to ZKVEdit's ship "
    "list?\r\r- 2fast.iff\r- viper.iff";
// Ghost is listed because its file is missing and Empty because it names no file. They come in the
// order of the catalogue.
const char* const kDeletedQuestion =
    "The following ships have been deleted, do you wish to remove them from ZKVEdit's ship "
    "list?\r\r- Ghost\r- Empty";

// Cancelling a prompt means taking its default and does not skip the ship: 2fast gets its proposed
// name, and Viper Mk2 gets alignment 0.
TEST_F(CatalogueTest, NewShipsAreEnteredWithTheirPrompts) {
  dialogs_.ExpectQuestion(kNewQuestion, true)
      .ExpectPromptCancel("Please input a name for the ship \"2fast.iff\"")
      .ExpectPrompt(kAlignmentPromptText, "1")
      .ExpectPrompt("Please input a name for the ship \"viper.iff\"", "Viper Mk2")
      .ExpectPromptCancel(kAlignmentPromptText);
  FindNewShips(Session());
  for (const auto& seen : dialogs_.seen()) {
    if (seen.kind == testing::ScriptedDialogs::Kind::kPrompt) {
      EXPECT_EQ(seen.title, "Add Ship");
    }
  }
  IniFile& info = Session().info;
  EXPECT_EQ(info.ReadString("ships", "2fast", ""), "2fast.iff");
  EXPECT_EQ(info.ReadString("align", "2fast", ""), "1");
  // There is no mesh/2fast.iff, so no mesh is entered. The default "none" tells a missing entry
  // from an empty one. Viper Mk2 does get a mesh, as mesh/viper.iff exists.
  EXPECT_EQ(info.ReadString("mesh", "2fast", "none"), "none");
  EXPECT_EQ(info.ReadString("ships", "Viper Mk2", ""), "viper.iff");
  EXPECT_EQ(info.ReadString("align", "Viper Mk2", ""), "0");
  EXPECT_EQ(info.ReadString("mesh", "Viper Mk2", ""), "viper.iff");
  EXPECT_EQ(Session().switches.ReadString("swships", "Viper Mk2", ""), "Viper Mk2");
  FindNewShips(Session());  // nothing is new any more: no question
}

// Refusals are remembered in ships.ini: new files under NoAdd by file name, missing ships under
// NoRemove by catalogue name. Each question is scripted once, so the second round has to pass
// without any.
TEST_F(CatalogueTest, DeclinedShipsAreNeverOfferedAgain) {
  dialogs_.ExpectQuestion(kNewQuestion, false).ExpectQuestion(kDeletedQuestion, false);
  FindNewShips(Session());
  FindDeletedShips(Session());
  EXPECT_EQ(
      ShipsIni().ReadSectionValues("NoAdd"),
      (std::vector<std::pair<std::string, std::string>>{{"2fast.iff", "1"}, {"viper.iff", "1"}}));
  EXPECT_EQ(ShipsIni().ReadSectionValues("NoRemove"),
            (std::vector<std::pair<std::string, std::string>>{{"Ghost", "1"}, {"Empty", "1"}}));
  FindNewShips(Session());
  FindDeletedShips(Session());
  EXPECT_TRUE(dialogs_.Done());
  // A declined removal keeps the entry although the file is still missing.
  EXPECT_EQ(Session().info.ReadString("ships", "Ghost", ""), "ghost.iff");
}

TEST_F(CatalogueTest, DeletedShipsLeaveTheirMeshAndAlignment) {
  // The fixture has no switch table, so the entry is made here to show that the removal takes it
  // away.
  Session().switches.WriteString("swships", "Ghost", "Ghost");
  dialogs_.ExpectQuestion(kDeletedQuestion, true);
  FindDeletedShips(Session());
  IniFile& info = Session().info;
  // Ghost and Empty are gone. Kestrel stays, since Kestrel.IFF in the catalogue and kestrel.iff on
  // disk count as the same file.
  EXPECT_EQ(info.ReadSection("ships"),
            std::vector<std::string>{"Kestrel"});  // case differs on disk
  EXPECT_FALSE(Session().switches.ValueExists("swships", "Ghost"));
  EXPECT_EQ(info.ReadString("mesh", "Ghost", ""), "ghost.iff");
  EXPECT_EQ(info.ReadString("align", "Ghost", ""), "2");
}

// An alignment has to be a whole number from 0 to 255. A bad reply drops that ship before anything
// is entered, and the loop goes on with the next file, where 255 is accepted as the highest value.
TEST_F(CatalogueTest, BadAlignmentRepliesEnterNothingAndTheNextFileIsOffered) {
  const std::pair<const char*, const char*> replies[] = {{"x", "'x' is not a valid integer value"},
                                                         {"256", "Range check error"},
                                                         {"-1", "Range check error"},
                                                         {"", "'' is not a valid integer value"}};
  for (const auto& [reply, error] : replies) {
    // Every reply gets its own dialogs and its own session on the same folder, so the script of
    // one round cannot run into the next.
    testing::ScriptedDialogs dialogs;
    GameSession session(GameDir(dir_.str()), "uxinfo.dat", dialogs, launcher_);
    dialogs.ExpectQuestion(kNewQuestion, true)
        .ExpectPromptCancel("Please input a name for the ship \"2fast.iff\"")
        .ExpectPrompt(kAlignmentPromptText, reply)
        .ExpectError(error)
        .ExpectPromptCancel("Please input a name for the ship \"viper.iff\"")
        .ExpectPrompt(kAlignmentPromptText, "255");
    FindNewShips(session);
    EXPECT_FALSE(session.info.ValueExists("ships", "2fast")) << reply;
    EXPECT_FALSE(session.info.ValueExists("align", "2fast")) << reply;
    EXPECT_EQ(session.info.ReadString("align", "Viper", ""), "255") << reply;
    // Takes the accepted ship out again, so that the next round finds both files new and asks the
    // same question.
    session.info.DeleteKey("ships", "Viper");
  }
}

// The extension is dropped, the first letter becomes a capital and the others small, and a leading
// digit stays as it is. A name as short as x.y yields no proposal at all.
TEST_F(CatalogueTest, ProposedNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"viper.iff", "Viper"}, {"2fast.iff", "2fast"}, {"MIXED.IFF", "Mixed"}, {"x.y", ""}};
  for (const auto& [file, name] : cases) EXPECT_EQ(ProposedShipName(file), name);
}

TEST_F(CatalogueTest, SwitchEntriesFollowTheCatalogue) {
  // Written before the first call of Session(). The three entries are one to keep, one for a ship
  // that is not in the catalogue, and one without a value.
  testing::WriteFileText(dir_ / "Ships/switch.dat",
                         "[swships]\r\nKestrel=Ghost\r\nGone=Gone\r\nGhost=\r\n");
  // Kestrel keeps its mapping to Ghost, Gone is removed, and the empty value of Ghost is filled
  // with its own name. The ship called Empty gets no entry, because it has no file name in the
  // catalogue.
  SyncSwitchEntries(Session());
  EXPECT_EQ(
      Session().switches.ReadSectionValues("swships"),
      (std::vector<std::pair<std::string, std::string>>{{"Kestrel", "Ghost"}, {"Ghost", "Ghost"}}));
}

TEST_F(CatalogueTest, AFirstStartWritesAllSwitchEntriesAtOnce) {
  // No switch table yet: every ship gets its entry, in one write.
  const testing::ReplacementCount writes(Session().switches.FileName());
  SyncSwitchEntries(Session());
  EXPECT_EQ(Session().switches.ReadSectionValues("swships"),
            (std::vector<std::pair<std::string, std::string>>{{"Kestrel", "Kestrel"},
                                                              {"Ghost", "Ghost"}}));
  // Two entries were added with a single replacement of the file; writing them one by one would
  // count 2.
  EXPECT_EQ(writes.count, 1);
  // A later start has nothing to write.
  SyncSwitchEntries(Session());
  EXPECT_EQ(writes.count, 1);
}

TEST_F(CatalogueTest, StartUpListsEachFolderOnceWhateverTheCaseOfTheFiles) {
  // Forty ships whose files are named in capitals on disk.
  std::vector<std::pair<std::string, std::string>> ships;
  // The files are named in capitals and the entries in small letters, so a lookup by exact name
  // would miss all forty.
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    testing::WriteFileText(dir_ / ("Ships/SHIP" + n + ".IFF"), "ship");
    ships.emplace_back("Ship " + n, "ship" + n + ".iff");
  }
  // The forty ships are added beside the fixture's entries, which is why the question about
  // deleted ships still names Ghost and Empty.
  Session().info.WriteStrings("ships", ships);
  // Folders nobody changed lately (a folder changed within the last moments
  // is listed again for a name it seems not to hold).
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::error_code ignored;  // (folder times that cannot be set only cost listings)
  // The empty name stands for the game folder itself. The times are set after all the files have
  // been written, because creating a file in a folder would make it look recently changed again.
  for (const char* folder : {"", "Ships"}) {
    std::filesystem::last_write_time(dir_.path() / folder, past, ignored);
  }
  dialogs_.ExpectQuestion(kNewQuestion, false).ExpectQuestion(kDeletedQuestion, false);
  // The count runs on for the whole process, so only the difference from here is meaningful. Two
  // folders in each of two steps allow 4 listings at most.
  const int before = FolderIndexScope::ListingCount();
  FindNewShips(Session());
  FindDeletedShips(Session());
  // The game folder and Ships, once each per step; the ships are all found.
  EXPECT_LE(FolderIndexScope::ListingCount() - before, 4);
  // None of the forty ships was taken for deleted, so only the two ships declined above are noted
  // here.
  EXPECT_EQ(ShipsIni().ReadSection("NoRemove"), (std::vector<std::string>{"Ghost", "Empty"}));
}

// Adding from the command line asks nothing, so the alignment stays unset. Removing the entries
// afterwards leaves the mesh entry behind, as it does for ships whose file has vanished.
TEST_F(CatalogueTest, CommandLineAndRemoval) {
  AddShipFromCommandLine(Session(), "Wasp", "wasp.iff", "waspm.iff");
  IniFile& info = Session().info;
  EXPECT_EQ(info.ReadString("ships", "Wasp", ""), "wasp.iff");
  EXPECT_EQ(info.ReadString("mesh", "Wasp", ""), "waspm.iff");
  EXPECT_FALSE(info.ValueExists("align", "Wasp"));
  EXPECT_EQ(Session().switches.ReadString("swships", "Wasp", ""), "Wasp");
  // Empty file names are accepted, and the ship still gets its key in the catalogue.
  AddShipFromCommandLine(Session(), "Bare", "", "");
  EXPECT_TRUE(info.ValueExists("ships", "Bare"));

  // The sentence about the file appears only when a path is passed, so the question announces a
  // deletion just where one is going to happen.
  EXPECT_EQ(RemoveShipQuestion("Wasp"), "Do you want to remove the ship \"Wasp\"?");
  EXPECT_EQ(RemoveShipQuestion("Wasp", "/games/Ships/wasp.iff"),
            "Do you want to remove the ship \"Wasp\"?\n"
            "Its ship file /games/Ships/wasp.iff will be deleted.");
  RemoveShipEntries(Session(), "Wasp");
  EXPECT_FALSE(info.ValueExists("ships", "Wasp"));
  EXPECT_FALSE(Session().switches.ValueExists("swships", "Wasp"));
  EXPECT_TRUE(info.ValueExists("mesh", "Wasp"));
}

// A name or file name that the settings files cannot hold is refused with the
// rule it breaks, and neither the catalogue nor the switch table is written.
TEST_F(CatalogueTest, NamesTheSettingsFilesCannotHoldAddNothing) {
  GameSession& session = Session();
  // Creates the switch table, so that there is a file whose text can be compared at the end.
  session.switches.WriteString("swships", "Kestrel", "Kestrel");
  const std::string info_before = testing::ReadFileText(dir_ / "uxinfo.dat");
  const std::string switches_before = testing::ReadFileText(dir_ / "Ships/switch.dat");
  struct Case {
    std::string name, file, mesh, message;
  };
  // Blanks are removed before the check, so " ;Wasp" is refused as ";Wasp" and cannot pass with
  // its leading blank. Line breaks and NUL are written out as \n, \r and \0 in the message. The
  // NUL case passes its length of 4, because a plain string constructor would stop after "Nu".
  const Case cases[] = {
      {"Gun=Boat", "g.iff", "g.iff", "The ship name \"Gun=Boat\" cannot contain \"=\"."},
      {" ;Wasp", "w.iff", "w.iff", "The ship name \";Wasp\" cannot start with \";\"."},
      {"[Wasp]", "w.iff", "w.iff", "The ship name \"[Wasp]\" cannot start with \"[\"."},
      {"Two\nLines", "w.iff", "w.iff",
       "The ship name \"Two\\nLines\" cannot contain a line break."},
      {std::string("Nu\0l", 4), "w.iff", "w.iff",
       "The ship name \"Nu\\0l\" cannot contain a NUL character."},
      {"Wasp", "w.iff\r\n[Info]", "w.iff",
       "The ship file name \"w.iff\\r\\n[Info]\" cannot contain a line break."},
      {"Wasp", "w.iff", "m\n.iff", "The mesh file name \"m\\n.iff\" cannot contain a line break."},
  };
  for (const Case& c : cases) {
    try {
      AddShipFromCommandLine(session, c.name, c.file, c.mesh);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message + " Nothing was added.");
    }
    // This leaves out the last two cases, where the ship file and the mesh differ.
    if (c.mesh != c.file) continue;  // the prompt enters one file name for both
    // The prompt route refuses the name only after both questions have been answered, so the
    // alignment is scripted as well.
    dialogs_.ExpectPrompt("Please input a name for the ship \"" + c.file + "\"", c.name)
        .ExpectPrompt(kAlignmentPromptText, "1");
    try {
      AddShipPrompt(session, c.file);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message + " Nothing was added.");
    }
  }
  // Checked once after all 12 refusals, 7 from the command line and 5 from the prompt; a single
  // one that wrote something would show here.
  EXPECT_EQ(testing::ReadFileText(dir_ / "uxinfo.dat"), info_before);
  EXPECT_EQ(testing::ReadFileText(dir_ / "Ships/switch.dat"), switches_before);
}

// The lookups go through the switch table where a ship's data moved; a mesh
// is entered only for a ship that has none.
TEST_F(CatalogueTest, LookupsAndTheMissingMesh) {
  // MappedShip gives the ship whose data stands behind a name, and its last argument for a name
  // without an entry.
  GameSession& session = Session();
  session.switches.WriteString("swships", "Ghost", "Kestrel");
  EXPECT_EQ(MappedShip(session.switches, "Ghost", "-"), "Kestrel");
  EXPECT_EQ(MappedShip(session.switches, "Nobody", "-"), "-");
  // The key is found regardless of case, and the value comes back spelled as it stands in the
  // file.
  EXPECT_EQ(CatalogueShipFile(session.info, "kestrel"), "Kestrel.IFF");
  EXPECT_EQ(CatalogueMesh(session.info, "Empty"), "");
  EXPECT_EQ(ShipFileOf(session.game, session.info, "Kestrel"),
            session.game.Path("Ships\\Kestrel.IFF"));
  for (const char* ship : {"Ghost", "Empty", "Nobody"}) {  // no file on disk, an empty entry, none
    try {
      // All three reasons for having no ship file end in the same error code, so a caller needs
      // only one check.
      ShipFileOf(session.game, session.info, ship);
      ADD_FAILURE() << ship;
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), kIoFileNotFound) << ship;
    }
  }

  // Ghost has been mapped to Kestrel, so it is Kestrel's mesh that counts. It exists already, so
  // nothing is entered and the result is false.
  EXPECT_FALSE(EnterMissingMesh(session, "Ghost", "other.iff"));  // Kestrel has its mesh
  EXPECT_EQ(CatalogueMesh(session.info, "Kestrel"), "kestrel.iff");
  EXPECT_TRUE(EnterMissingMesh(session, "Empty", "empty.iff"));  // its own key
  // A fresh IniFile shows that the entry has reached the disk and is not just held by the session.
  EXPECT_EQ(IniFile(dir_ / "uxinfo.dat").ReadString("mesh", "Empty", ""), "empty.iff");
  // The mesh entered a moment ago now counts as present, so a second call must not replace it.
  EXPECT_FALSE(EnterMissingMesh(session, "Empty", "again.iff"));
}

// Blanks around a typed or given name are not part of it: a ship already
// catalogued gets its entries replaced, not a second set beside them.
TEST_F(CatalogueTest, NamesAreEnteredWithoutTheBlanksAroundThem) {
  // The blanks on both sides include a tab, and the name meant is a ship the catalogue already
  // has.
  dialogs_.ExpectPrompt("Please input a name for the ship \"kestrel.iff\"", " Kestrel \t")
      .ExpectPrompt(kAlignmentPromptText, "1");
  AddShipPrompt(Session(), "kestrel.iff");
  AddShipFromCommandLine(Session(), "  Ghost ", "ghost2.iff", "ghostm.iff");
  IniFile& info = Session().info;
  for (const char* section : {"ships", "align", "mesh"}) {
    const std::vector<std::string> keys = info.ReadSection(section);
    for (const char* name : {"Kestrel", "Ghost"}) {
      // Exactly one key is required, neither none nor two. Ghost's alignment comes from the
      // fixture, since the command line sets none, while Kestrel's was entered through the prompt.
      EXPECT_EQ(std::count(keys.begin(), keys.end(), name), 1) << section << " " << name;
    }
  }
  EXPECT_EQ(info.ReadString("ships", "Kestrel", ""), "kestrel.iff");
  EXPECT_EQ(info.ReadString("align", "Kestrel", ""), "1");
  EXPECT_EQ(info.ReadString("ships", "Ghost", ""), "ghost2.iff");
  EXPECT_EQ(info.ReadString("mesh", "Ghost", ""), "ghostm.iff");
  const std::vector<std::string> switches = Session().switches.ReadSection("swships");
  for (const char* name : {"Kestrel", "Ghost"}) {
    EXPECT_EQ(std::count(switches.begin(), switches.end(), name), 1) << name;
  }
  // The files hold the names as they are entered.
  for (const std::string& text : {testing::ReadFileText(dir_ / "uxinfo.dat"),
                                  testing::ReadFileText(dir_ / "Ships/switch.dat")}) {
    // A blank left after a name would show up as " =", and one left before it as a line that
    // starts with a blank.
    EXPECT_EQ(text.find(" ="), std::string::npos) << text;
    EXPECT_EQ(text.find("\n "), std::string::npos) << text;
  }
}

// The small letter in "arrow" matters: sorted by character code it would come after Kestrel, but
// here it comes first. Empty is left out of the ships because its entry has no value. The switcher
// list shows a ship mapped to another as "Ghost = Kestrel", and the guns stay in file order, with
// Zeta before Alpha.
TEST_F(CatalogueTest, ListsSkipEmptyEntriesAndSortRegardlessOfCase) {
  IniFile& info = Session().info;
  info.WriteString("ships", "arrow", "arrow.iff");
  info.WriteString("Guns", "Zeta Gun", "0");
  info.WriteString("Guns", "Alpha Gun", "1");
  Session().switches.WriteString("swships", "Ghost", "Kestrel");
  const ShipLists lists = BuildShipLists(info, Session().switches);
  EXPECT_EQ(lists.ships, (std::vector<std::string>{"arrow", "Ghost", "Kestrel"}));
  EXPECT_EQ(lists.switcher, (std::vector<std::string>{"arrow", "Ghost = Kestrel", "Kestrel"}));
  EXPECT_EQ(lists.meshes, (std::vector<std::string>{"Ghost", "Kestrel"}));
  EXPECT_EQ(lists.guns, (std::vector<std::string>{"Zeta Gun", "Alpha Gun"}));
}

}  // namespace
}  // namespace zkv
