// The new ship file builder: the file it makes from the template, the
// questions it asks, and the builds it refuses without touching the old file.
#include "models/new_ship_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/iff_reader.h"
#include "models/hardpoint_tables.h"
#include "ships/ship_file.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/iff_check.h"
#include "testkit/ship_template.h"

namespace zkv {
namespace {

// The program's own texts, spelled out so that a changed text fails here.
constexpr const char* kFlamesPromptText = "How many engine flames do you want the ship to have";
// Checked apart from the prompt's text, through dialogs.seen(), because ExpectPrompt() is given
// the text and the answer but no title.
constexpr const char* kFlamesTitleText = "Engine Flames";

using testkit::be16_at;
using testkit::be32_at;
using testkit::Bytes;
using testkit::cstr_at;
using testkit::f32_at;
using testkit::id_at;
using testkit::u8_at;

// Builds the 1086 bytes (704 + 382) that the offsets in these tests refer to. Each call returns
// its own copy, so a test may cut it short without harm to the others.
Bytes Template() { return testkit::build_ship_template().bytes; }

// Compares `count` bytes from two offsets, since inserted parts shift the same content to
// different places. Both ranges must lie inside their arrays: std::equal is given no end for the
// second one.
bool SameRange(const Bytes& a, std::size_t a_from, const Bytes& b, std::size_t b_from,
               std::size_t count) {
  return std::equal(a.begin() + static_cast<std::ptrdiff_t>(a_from),
                    a.begin() + static_cast<std::ptrdiff_t>(a_from + count),
                    b.begin() + static_cast<std::ptrdiff_t>(b_from));
}

// Gives each test its own game folder with a fresh template in Ships and an empty mesh folder.
// Tests build bytes directly or run the whole dialog through NewShipFile(), then look at the file
// and at what else lies in Ships.
class NewShipFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IffInit();
    std::filesystem::create_directories(dir_.path() / "Ships");
    std::filesystem::create_directories(dir_.path() / "mesh");
    // Written before each test, so a test may remove or shorten the template.
    testing::WriteFileBytes(template_path_, Template());
  }
  // Switches the injected write failure off even when a test ends early, so that it can't reach
  // the next test's writes.
  ~NewShipFileTest() override { testing::FailAfter(0); }

  // Puts the bytes under Ships and replaces a file of the same name, so a loop can reuse the
  // default. The returned path is what ReadShipFile() takes.
  std::string Write(const Bytes& bytes, const std::string& name = "built.iff") {
    const std::string path = dir_ / ("Ships/" + name);
    testing::WriteFileBytes(path, bytes);
    return path;
  }
  std::vector<std::string> ShipsFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "Ships")) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order, so the names are sorted before tests compare them
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Has to stay first: members are initialised in the order of their declaration, and the ones
  // below are built from it.
  testing::TempDir dir_;
  GameDir game_{dir_.str()};
  std::string template_path_ = dir_ / "Ships/emptyshp.if~";
  // This file is never written. The builder takes the mesh's base name from the path and doesn't
  // need the mesh itself.
  std::string mesh_path_ = game_.Path("mesh\\wisp.iff");
};

TEST_F(NewShipFileTest, BuiltFilesNestCarryTheTemplateAndLoadWithTheChosenMounts) {
  const Bytes t = Template();
  const NewShipPlan plans[] = {
      {"abc", 0, {}, {}},
      {"kestrel", 1, {"gun_l", "gun_r"}, {"msl_l"}},
      {"wisp", 2, {"abcd"}, {"ab", "abc"}},
      {"hauler_99", 8, {"g1", "gun_two", "g333", "nose_gun_long", "x"}, {"m1", "m2", "m3", "m44"}},
  };
  for (const NewShipPlan& plan : plans) {
    SCOPED_TRACE(plan.MeshBase);
    const Bytes b = BuildNewShipFile(t, plan);
    const testkit::IffTree tree = testkit::parse_iff_tree(b);
    ASSERT_TRUE(tree.ok()) << tree.error;
    ASSERT_EQ(tree.items.size(), 1u);
    // A length doesn't count its own 8-byte header, so one item of length + 8 bytes spans the
    // whole file, with nothing left over after it.
    EXPECT_EQ(tree.items[0].length + 8, b.size());

    // The template's bytes around the inserted parts, two bytes later from
    // its offset 48 on (the name field grew), with the low halves of the
    // lengths at 6, 358 and 370 computed anew.
    EXPECT_TRUE(SameRange(b, 0, t, 0, 6));
    // Stops before byte 39, the length of the name chunk, and the name field in bytes 40 to 49,
    // both of which the builder sets.
    EXPECT_TRUE(SameRange(b, 8, t, 8, 31));
    // Bytes 50 to 357 against the template's 48 to 355. The two ranges after it have the same
    // shift of two and step over a computed length half each.
    EXPECT_TRUE(SameRange(b, 50, t, 48, 358 - 50));
    EXPECT_TRUE(SameRange(b, 360, t, 358, 10));
    EXPECT_TRUE(SameRange(b, 372, t, 370, 448 - 372));
    // Counted from the end, because the size of the inserted flames, guns and missiles differs
    // from plan to plan. 704 + 382 is the template's full size.
    EXPECT_TRUE(SameRange(b, b.size() - 382, t, 704, 382));
    EXPECT_EQ(be16_at(b, 356), be16_at(t, 354));  // the high halves stay
    EXPECT_EQ(be16_at(b, 368), be16_at(t, 366));

    const std::string path = Write(b);
    const LoadedShip loaded = ReadShipFile(path);
    EXPECT_EQ(loaded.ship.MeshName, plan.MeshBase);
    EXPECT_FALSE(loaded.ReducedEditing);
    // A 12-byte form header and 28 bytes for each cone: two flames take 68 bytes, eight take 236.
    // With none the header is left out too, so the guns begin right at 448.
    const std::int32_t flames = plan.Flames > 0 ? 12 + 28 * plan.Flames : 0;
    EXPECT_EQ(loaded.ship.EngnOffset, 364);
    EXPECT_EQ(loaded.ship.GunsOffset, 448 + flames);
    std::vector<std::string> guns;
    for (const GunMount& m : loaded.ship.GunMounts) {
      guns.push_back(m.HardpointName);
      EXPECT_EQ(m.GunType, 0);
      EXPECT_EQ(m.Ammo, 0);
    }
    // Compares order and number as well as the names: the mounts must follow the order of the
    // plan.
    EXPECT_EQ(guns, plan.GunHardpoints);
    // The names chunk's pad byte (its length is made even) is no hardpoint.
    EXPECT_EQ(loaded.ship.MissileHardpointNames, plan.MissileHardpoints);
    ASSERT_EQ(loaded.ship.MissileMounts.size(), plan.MissileHardpoints.size());
    for (const MissileMount& m : loaded.ship.MissileMounts) {
      EXPECT_EQ(m.MissileType, 1);
      EXPECT_EQ(m.Count, 1);
    }
    EXPECT_TRUE(Present(loaded.ship.DecyOffset) && Present(loaded.ship.FshdOffset) &&
                Present(loaded.ship.ArmrOffset));

    // The Mesh page reads every new flame at (0, -0.05, -3.5).
    FlameTable table;
    // The return value tells whether the ship has flames at all; with none it is false and the
    // table stays empty.
    EXPECT_EQ(ReadFlameTable(path, table), plan.Flames > 0);
    ASSERT_EQ(table.Entries.size(), static_cast<std::size_t>(plan.Flames));
    // The table holds hundredths as whole numbers: -0.05 becomes -5 and -3.5 becomes -350.
    for (const FlameEntry& e : table.Entries) EXPECT_EQ(e.Position, (Coords{0, -5, -350}));
  }
}

TEST_F(NewShipFileTest, TheInsertedChunksAreLaidOutByteForByte) {
  const Bytes t = Template();
  // No flames: no FORM "CONS" at all, and GUNS follows ENGN's data.
  {
    const Bytes b = BuildNewShipFile(t, {"abc", 0, {}, {}});
    EXPECT_TRUE(testkit::find_all(testkit::parse_iff_tree(b), "CONS", true).empty());
    // A form's own id follows its 8 bytes of "FORM" and length, so GUNS stands at 456 when its
    // form begins at 448.
    EXPECT_EQ(id_at(b, 448 + 8), "GUNS");
    // The name field: "abc" and seven zero bytes; its chunk's length is 10.
    EXPECT_EQ(u8_at(b, 39), 10);
    const Bytes field(b.begin() + 40, b.begin() + 50);
    EXPECT_EQ(field, (Bytes{'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0}));
  }
  // Two flames: 12 + 56 bytes, length byte 60.
  {
    const Bytes b = BuildNewShipFile(t, {"wisp", 2, {"abcd"}, {"ab", "abc"}});
    EXPECT_EQ(id_at(b, 448), "FORM");
    // The length leaves out the first 8 bytes: 4 for "CONS" plus 2 * 28 is 60, for 68 bytes in
    // all.
    EXPECT_EQ(be32_at(b, 448 + 4), 60u);
    EXPECT_EQ(id_at(b, 448 + 8), "CONS");
    // The first cone follows the 12-byte header, 448 + 12 = 460, and the second is 28 bytes on.
    // Each has 8 bytes of header and 20 of data: a 7-letter name with its zero, then three floats.
    for (std::size_t cone : {460u, 488u}) {
      EXPECT_EQ(id_at(b, cone), "CONE");
      EXPECT_EQ(be32_at(b, cone + 4), 20u);
      EXPECT_EQ(cstr_at(b, cone + 8), "pir_aft");
      EXPECT_EQ(u8_at(b, cone + 15), 0);
      EXPECT_EQ(f32_at(b, cone + 16), 0.0f);
      EXPECT_EQ(f32_at(b, cone + 20), -0.05f);
      EXPECT_EQ(f32_at(b, cone + 24), -3.5f);
    }
    const std::size_t guns = 448 + 68;
    EXPECT_EQ(id_at(b, guns + 8), "GUNS");
    // A 4-character gun hardpoint: length 13, one pad byte, 22 bytes in all.
    const std::size_t gun = guns + 44;
    EXPECT_EQ(id_at(b, gun), "GUN_");
    // 8 bytes for type and ammunition plus "abcd" and its zero make 13. The pad byte is not part
    // of this length, though it does take up room: 8 + 13 + 1 = 22.
    EXPECT_EQ(be32_at(b, gun + 4), 13u);
    EXPECT_EQ(be32_at(b, gun + 8), 0u);   // gun type 0 and three zero bytes
    EXPECT_EQ(be32_at(b, gun + 12), 0u);  // no ammunition
    EXPECT_EQ(cstr_at(b, gun + 16), "abcd");
    EXPECT_EQ(u8_at(b, gun + 21), 0);
    // The form's length covers the 36 bytes between its header and the first gun, and the gun with
    // its pad byte. Leaving the pad out would make the reader look for the next form one byte
    // early.
    EXPECT_EQ(be16_at(b, guns + 6), 36 + 22);
    // Missile names of 2 and 3 characters: a names chunk of length 8, then two MIS_ chunks.
    const std::size_t miss = gun + 22;
    EXPECT_EQ(id_at(b, miss + 8), "MISS");
    // Unlike in GUN_, the pad is counted here: "ab" and "abc" with their zeros make 7, and the
    // stored length is the even 8.
    EXPECT_EQ(be16_at(b, miss + 62), 8);
    const Bytes names(b.begin() + static_cast<std::ptrdiff_t>(miss + 64),
                      b.begin() + static_cast<std::ptrdiff_t>(miss + 72));
    EXPECT_EQ(names, (Bytes{'a', 'b', 0, 'a', 'b', 'c', 0, 0}));
    // Each MIS_ takes 16 bytes, a header of 8 and two 4-byte numbers, so the second one starts at
    // 72 + 16 = 88.
    for (std::size_t mount : {miss + 72, miss + 88}) {
      EXPECT_EQ(id_at(b, mount), "MIS_");
      EXPECT_EQ(be32_at(b, mount + 4), 8u);
      EXPECT_EQ(testkit::i32_at(b, mount + 8), 1);
      EXPECT_EQ(testkit::i32_at(b, mount + 12), 1);
    }
    EXPECT_EQ(be16_at(b, miss + 6), 56 + 8 + 32);
    // 72 + 2 * 16 = 104, where the template's remaining part has to follow without a gap.
    EXPECT_EQ(id_at(b, miss + 104), id_at(t, 704));
  }
}

TEST_F(NewShipFileTest, InputsBeyondTheLayoutAreRangeErrors) {
  const Bytes t = Template();
  // One byte less than the template's 1086, the smallest size the builder takes.
  EXPECT_THROW(BuildNewShipFile(testkit::truncated(t, 1085), {"abc", 1, {}, {}}), RangeError);
  // The name field has ten bytes and one must stay for the closing zero, so nine characters is the
  // limit.
  EXPECT_THROW(BuildNewShipFile(t, {"abcdefghij", 1, {}, {}}), RangeError);
  // Eight flames give a form length of 4 + 8 * 28 = 228. Nine would give 256, one more than a byte
  // can hold.
  EXPECT_THROW(BuildNewShipFile(t, {"abc", 9, {}, {}}), RangeError);
  EXPECT_THROW(BuildNewShipFile(t, {"abc", -1, {}, {}}), RangeError);
  // A name too long for the GUN_ chunk's length byte.
  EXPECT_THROW(BuildNewShipFile(t, {"abc", 1, {std::string(247, 'g')}, {}}), RangeError);
  // All the limits at once. The gun's length is 8 + 246 + 1 = 255, the most one byte can hold; 247
  // characters would make it 256.
  EXPECT_NO_THROW(BuildNewShipFile(t, {"abcdefghi", 8, {std::string(246, 'g')}, {}}));
}

TEST_F(NewShipFileTest, AsksForTheFlamesThenEveryGunThenEveryMissileHardpoint) {
  // The three answers differ between the gun round and the missile round, so mixing the rounds up
  // would show. "msl" says yes twice: one hardpoint may carry both.
  const std::vector<std::string> hardpoints = {"gun_l", "gun_r", "msl"};
  testing::ScriptedDialogs dialogs;
  dialogs.ExpectPrompt(kFlamesPromptText, "2")
      .ExpectQuestion("Should the hardpoint \"gun_l\" carry a gun?", true)
      .ExpectQuestion("Should the hardpoint \"gun_r\" carry a gun?", false)
      .ExpectQuestion("Should the hardpoint \"msl\" carry a gun?", true)
      .ExpectQuestion("Should the hardpoint \"gun_l\" carry missiles?", false)
      .ExpectQuestion("Should the hardpoint \"gun_r\" carry missiles?", false)
      .ExpectQuestion("Should the hardpoint \"msl\" carry missiles?", true);
  const std::string ship = game_.Path("Ships\\wisp.iff");  // not there yet
  EXPECT_TRUE(NewShipFile(game_, dialogs, ship, mesh_path_, hardpoints));
  EXPECT_EQ(dialogs.seen()[0].title, kFlamesTitleText);
  // Ties the dialog to the builder: the answers must lead to the same bytes as the plan written
  // out by hand.
  EXPECT_EQ(testing::ReadFileBytes(ship),
            BuildNewShipFile(Template(), {"wisp", 2, {"gun_l", "msl"}, {"msl"}}));

  // A cancelled prompt keeps its proposal: one flame. The old file is replaced.
  testing::ScriptedDialogs cancel;
  cancel.ExpectPromptCancel(kFlamesPromptText)
      .ExpectQuestion(GunQuestion("spine"), false)
      .ExpectQuestion(MissileQuestion("spine"), false);
  // The ship file is wisp.iff and the mesh drone.iff, and the name stored in the ship must be
  // "drone": it comes from the mesh path.
  EXPECT_TRUE(NewShipFile(game_, cancel, ship, game_.Path("mesh\\drone.iff"), {"spine"}));
  EXPECT_EQ(testing::ReadFileBytes(ship), BuildNewShipFile(Template(), {"drone", 1, {}, {}}));
  EXPECT_EQ(ShipsFolder(), (std::vector<std::string>{"emptyshp.if~", "wisp.iff"}));
}

TEST_F(NewShipFileTest, ARefusedOrFailedBuildLeavesTheOldFileAsItWas) {
  const Bytes old = testkit::build_ship(testkit::ShipSpec{}).bytes;
  const std::string refused = " No ship file was made.";
  struct Case {
    const char* what;
    std::string mesh;                     // the mesh file's name
    std::optional<std::size_t> tpl_size;  // nothing: no template
    std::optional<std::string> answer;    // the number of flames, when it is asked
    std::string message;                  // the refusal, or
    int io_error = 0;                     // the I/O error
    int fail_write = 0;
  };
  // Rows without an answer must end before the flames prompt, so the mesh name and the template
  // are checked ahead of the first question. A row has either a message, for a refusal that
  // returns false, or an I/O error code, for a failure that is thrown.
  const Case cases[] = {
      {"a mesh name of 10 characters",
       "abcdefghij.iff",
       1086,
       {},
       "The mesh name \"abcdefghij\" does not fit into a ship file: it needs 1 to 9 characters." +
           refused},
      {"no mesh name at all",
       ".iff",
       1086,
       {},
       "The mesh name \"\" does not fit into a ship file: it needs 1 to 9 characters." + refused},
      {"a template one byte short",
       "wisp.iff",
       1085,
       {},
       "The template " + template_path_ +
           " is too short to make a ship file from: it has 1085 bytes, at least 1086 are needed." +
           refused},
      {"no template", "wisp.iff", std::nullopt, {}, "", 2},
      {"nine flames", "wisp.iff", 1086, "9",
       "\"9\" is not a number of engine flames from 0 to 8." + refused},
      {"a negative number", "wisp.iff", 1086, "-1",
       "\"-1\" is not a number of engine flames from 0 to 8." + refused},
      {"no number", "wisp.iff", 1086, "two",
       "\"two\" is not a number of engine flames from 0 to 8." + refused},
      {"a full disk", "wisp.iff", 1086, "1", "", 101, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Done before the failure is armed further down, as this write would otherwise be the one to
    // fail.
    const std::string ship = Write(old, "old.iff");
    std::filesystem::remove(template_path_);
    if (c.tpl_size)
      testing::WriteFileBytes(template_path_, testkit::truncated(Template(), *c.tpl_size));

    testing::ScriptedDialogs dialogs;
    if (c.answer) dialogs.ExpectPrompt(kFlamesPromptText, *c.answer);
    // A refusal shows its message and asks nothing more. The failing write comes after all the
    // questions, so they need answers, while a missing template ends the build before any dialog.
    if (c.io_error == 0) {
      dialogs.ExpectMessage(c.message);
    } else if (c.answer) {
      dialogs.ExpectQuestion(GunQuestion("gun"), true).ExpectQuestion(MissileQuestion("gun"), true);
    }
    // Armed last, so that the test's own writes don't count: 1 makes the builder's first write
    // fail, and 0 lets them all pass.
    testing::FailAfter(c.fail_write, zkv::testing::Counted::kWritesAndSyncs);
    try {
      EXPECT_FALSE(NewShipFile(game_, dialogs, ship, game_.Path("mesh\\" + c.mesh), {"gun"}));
      // Reached just when nothing was thrown, so it fails the rows that expect an I/O error. The
      // handler below does the reverse for a refusal that throws.
      EXPECT_EQ(c.io_error, 0);
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), c.io_error);
    }
    // Switched off before the next round, which has to write its old ship and template again.
    testing::FailAfter(0);
    EXPECT_EQ(testing::ReadFileBytes(ship), old);
    std::vector<std::string> expected = {"old.iff"};
    // Goes in front because ShipsFolder() returns sorted names and "emptyshp.if~" comes before
    // "old.iff".
    if (c.tpl_size) expected.insert(expected.begin(), "emptyshp.if~");
    EXPECT_EQ(ShipsFolder(), expected) << "no temporary file is left";
  }
}

// The built file passes the ship file check before it replaces the old one:
// seventeen gun hardpoints would give a ship that no longer loads.
TEST_F(NewShipFileTest, AShipTheEditorCouldNotLoadIsNotWritten) {
  const Bytes old = testkit::build_ship(testkit::ShipSpec{}).bytes;
  const std::string ship = Write(old, "old.iff");
  std::vector<std::string> hardpoints;
  testing::ScriptedDialogs dialogs;
  dialogs.ExpectPrompt(kFlamesPromptText, "1");
  for (int i = 1; i <= 17; ++i) hardpoints.push_back("g" + std::to_string(i));
  // All gun questions are scripted ahead of the missile ones, in the order the builder asks them.
  // Yes to all 17 makes the ship one gun too many.
  for (const std::string& h : hardpoints) dialogs.ExpectQuestion(GunQuestion(h), true);
  for (const std::string& h : hardpoints) dialogs.ExpectQuestion(MissileQuestion(h), false);
  try {
    NewShipFile(game_, dialogs, ship, mesh_path_, hardpoints);
    // Without this the test would pass if the call simply returned, since the text is compared in
    // the handler alone.
    ADD_FAILURE() << "written";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "The ship file " + ship +
                                         " was left as it was: it would have 17 gun mounts; the "
                                         "editor reads at most 16.");
  }
  EXPECT_EQ(testing::ReadFileBytes(ship), old);
  EXPECT_EQ(ShipsFolder(), (std::vector<std::string>{"emptyshp.if~", "old.iff"}));
  // Drops "g17". Sixteen is the most the editor reads, so the same answers must now go through and
  // replace the old file.
  hardpoints.pop_back();  // sixteen load
  testing::ScriptedDialogs again;
  again.ExpectPrompt(kFlamesPromptText, "1");
  for (const std::string& h : hardpoints) again.ExpectQuestion(GunQuestion(h), true);
  for (const std::string& h : hardpoints) again.ExpectQuestion(MissileQuestion(h), false);
  EXPECT_TRUE(NewShipFile(game_, again, ship, mesh_path_, hardpoints));
  // Read back from disk, to show that the ship at the limit really loads with all its guns.
  EXPECT_EQ(ReadShipFile(ship).ship.GunMounts.size(), 16u);
}

}  // namespace
}  // namespace zkv
