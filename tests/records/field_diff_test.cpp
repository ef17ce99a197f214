// The field diff: two versions of a game file described by record and field,
// with the other differing bytes counted.
#include "records/field_diff.h"

#include <gtest/gtest.h>

#include "models/hardpoint_tables.h"
#include "records/pilot_records.h"
#include "records/ship_records.h"
#include "records/weapon_records.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/demo_content.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"
#include "testkit/ship_builder.h"

namespace zkv {
namespace {

namespace tk = testkit;

// Tests run the file describer against a demo game written afresh into a temporary folder. Most
// follow one path: keep a copy of a game file, change the live file through the record layer, the
// table writers or a raw write, then describe the pair and compare the reported fields and the
// count of other bytes. The copy has to be taken before the change, since the change overwrites
// the game file in place. The session is shared between setting fields and describing, so a switch
// written to it affects both.
class FieldDiffTest : public ::testing::Test {
 protected:
  FieldDiffTest() {
    tk::DemoOptions options;
    options.setup_folder = false;
    tk::writeDemoGame(dir_.path(), options);
    session_ =
        std::make_unique<GameSession>(GameDir(dir_.str()), "uxinfo.dat", dialogs_, launcher_);
  }

  std::string GamePath(const std::string& relative) const {
    return tk::game_path(dir_.path(), relative).string();
  }
  // A copy of a game file as it is now, outside the game folder.
  std::string Keep(const std::string& relative) {
    // Copies are named 0, 1 and so on, so a test that keeps two files does not overwrite its first
    // copy with the second.
    const std::string copy = (old_.path() / std::to_string(kept_++)).string();
    tk::write_file(copy, tk::read_file(GamePath(relative)));
    return copy;
  }
  FileChanges Describe(const std::string& relative, const std::string& old_file,
                       const std::string& new_file) {
    // A new describer is built for each call, so no describer state carries over from one
    // comparison to the next within a test.
    return FileDescriber(*session_).Describe(relative, old_file, new_file);
  }
  // Loads the named record, sets the one field from text and saves it over the game file. The
  // field must belong to the kind, as the result of FindField is dereferenced directly.
  void SetField(const RecordKind& kind, const std::string& name, const char* field,
                const std::string& text) {
    std::unique_ptr<Record> record = kind.Load(*session_, FindRecordEntry(kind, *session_, name));
    record->Set(*FindField(kind, field), text);
    record->Save();
  }
  void SetShip(const std::string& name, const char* field, const std::string& text) {
    SetField(ShipRecords(), name, field, text);
  }
  // Gives the spec by value, so a test can alter it and build a variant without touching the demo
  // list. An unknown name fails the test without stopping it, and an empty spec comes back; a
  // fatal assertion cannot be used in a function that returns a value.
  static tk::ShipSpec Demo(const std::string& name) {
    for (const tk::DemoShip& demo : tk::demo_ships()) {
      if (demo.catalogue.name == name) return demo.ship;
    }
    ADD_FAILURE() << name;
    return {};
  }

  // Members are destroyed in reverse order, so the session, declared last, goes before the dialogs
  // and launcher it was given and before the folders are removed.
  testing::TempDir dir_, old_;
  int kept_ = 0;
  testing::ScriptedDialogs dialogs_;
  testing::RecordingLauncher launcher_;
  std::unique_ptr<GameSession> session_;
};

TEST_F(FieldDiffTest, OneSetIsExactlyThatField) {
  const std::string before = Keep("Ships\\kestrel.iff");
  SetShip("Kestrel", "speed_max", "640");
  const FileChanges changes =
      Describe("ships\\kestrel.iff", before, GamePath("Ships\\kestrel.iff"));
  // The change carries the path as it was passed to Describe, here with a lower-case folder, and
  // not the spelling used to open the file.
  EXPECT_EQ(changes.fields, (std::vector<FieldChange>{{"ship", "Kestrel", "ships\\kestrel.iff",
                                                       "speed_max", "520", "640"}}));
  // The bytes of a reported field are not counted again as other bytes.
  EXPECT_EQ(changes.other_bytes, 0);
}

struct OneSet {
  // A function rather than the kind itself, so it is called in the test body and not while the
  // parameters are being built.
  const RecordKind& (*kind)();
  std::string name;
  const char* field;
  std::string text;
  std::string file;
  FieldChange expected;
};

class FieldDiffKindTest : public FieldDiffTest, public ::testing::WithParamInterface<OneSet> {};

TEST_P(FieldDiffKindTest, OneSetOfAnyKindIsExactlyThatField) {
  const OneSet& set = GetParam();
  const std::string before = Keep(set.file);
  SetField(set.kind(), set.name, set.field, set.text);
  const FileChanges changes = Describe(set.file, before, GamePath(set.file));
  EXPECT_EQ(changes.fields, std::vector<FieldChange>{set.expected});
  EXPECT_EQ(changes.other_bytes, 0);
}

// The old values (100, 0 and 406) are what the demo game holds for these records, so a change to
// the demo content has to be matched here.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldDiffKindTest,
    ::testing::Values(
        OneSet{&GunRecords,
               "Flak Repeater",
               "refire_delay",
               "333",
               "Game\\bullet.iff",
               {"gun", "Flak Repeater", "Game\\bullet.iff", "refire_delay", "100", "333"}},
        OneSet{&MissileRecords,
               "Lancet FF",
               "rear_firing",
               "1",
               "Game\\missile.iff",
               {"missile", "Lancet FF", "Game\\missile.iff", "rear_firing", "0", "1"}},
        OneSet{&PilotRecords,
               "3",
               "value_7",
               "-5",
               "pilots\\pilots.iff",
               {"pilot", "3", "pilots\\pilots.iff", "value_7", "406", "-5"}}));

TEST_F(FieldDiffTest, HardpointsAndFlamesAreDescribedByNameAndAxis) {
  const std::string mesh = GamePath("mesh\\kestrel.iff");
  const std::string old_mesh = Keep("mesh\\kestrel.iff");
  TMesh hardpoints;
  ASSERT_TRUE(ReadHardpointTable(mesh, hardpoints));
  ASSERT_FALSE(hardpoints.Entries.empty());
  // Index 1 is the axis reported as "y". The step is relative, so the expected text is taken from
  // the changed table and not written out.
  hardpoints.Entries[0].Position[1] += 25;
  SaveHardpointTable(mesh, hardpoints);
  const FileChanges mesh_changes = Describe("mesh\\kestrel.iff", old_mesh, mesh);
  ASSERT_EQ(mesh_changes.fields.size(), 1u);
  EXPECT_EQ(mesh_changes.fields[0].kind, "hardpoint");
  EXPECT_EQ(mesh_changes.fields[0].name, hardpoints.Entries[0].Name);
  EXPECT_EQ(mesh_changes.fields[0].field, "y");
  EXPECT_EQ(mesh_changes.fields[0].new_value, std::to_string(hardpoints.Entries[0].Position[1]));
  EXPECT_EQ(mesh_changes.other_bytes, 0);

  const std::string ship = GamePath("Ships\\ember.iff");  // the demo ship with flames
  const std::string old_ship = Keep("Ships\\ember.iff");
  FlameTable flames;
  ASSERT_TRUE(ReadFlameTable(ship, flames));
  ASSERT_GE(flames.Entries.size(), 2u);
  // Flames are numbered from zero in the report: the second entry is "Flame 1", and its index 2 is
  // "z".
  flames.Entries[1].Position[2] = -777;
  SaveFlameTable(ship, flames);
  const FileChanges ship_changes = Describe("Ships\\ember.iff", old_ship, ship);
  EXPECT_EQ(
      ship_changes.fields,
      (std::vector<FieldChange>{{"flame", "Flame 1", "Ships\\ember.iff", "z", "-520", "-777"}}));
  EXPECT_EQ(ship_changes.other_bytes, 0);
}

TEST_F(FieldDiffTest, BytesOutsideTheFieldsAreCounted) {
  tk::ShipSpec ship = Demo("Kestrel");
  // Both versions get a tail chunk of the same length, so nothing moves between them and only its
  // contents and the armour value differ.
  ship.tail_chunks = {tk::chunk("AIPR", tk::pattern_bytes(20, 0x03))};
  tk::write_file(GamePath("Ships\\kestrel.iff"), tk::build_ship(ship).bytes);
  const std::string before = Keep("Ships\\kestrel.iff");
  ship.tail_chunks = {tk::chunk("AIPR", tk::pattern_bytes(20, 0x04))};
  ship.armour->left = 1;
  tk::write_file(GamePath("Ships\\kestrel.iff"), tk::build_ship(ship).bytes);

  const FileChanges changes =
      Describe("Ships\\kestrel.iff", before, GamePath("Ships\\kestrel.iff"));
  ASSERT_EQ(changes.fields.size(), 1u);
  EXPECT_EQ(changes.fields[0].field, "armour_left");
  EXPECT_EQ(changes.fields[0].new_value, "1");
  EXPECT_EQ(changes.other_bytes, 20);  // every byte of the pattern is another
}

TEST_F(FieldDiffTest, EachVersionIsReadWithItsOwnLayout) {
  // Without its SLID chunk every value lies 12 bytes earlier, but no value changed.
  tk::ShipSpec ship = Demo("Kestrel");
  const std::string before = Keep("Ships\\kestrel.iff");
  ship.autoslide = false;
  tk::write_file(GamePath("Ships\\kestrel.iff"), tk::build_ship(ship).bytes);
  const FileChanges changes =
      Describe("Ships\\kestrel.iff", before, GamePath("Ships\\kestrel.iff"));
  // Reading both files with one layout would compare values 12 bytes apart and report changes that
  // never happened.
  EXPECT_EQ(changes.fields, std::vector<FieldChange>{});
  EXPECT_GE(changes.other_bytes, 12);
}

TEST_F(FieldDiffTest, OtherFilesAreDescribedBySizeAndDifferingBytes) {
  const std::string text = GamePath("language\\spacefli.eng");
  const std::string before = Keep("language\\spacefli.eng");
  EXPECT_EQ(Describe("language\\spacefli.eng", before, text), FileChanges{});

  std::string changed = testing::ReadFileText(text);
  const std::int64_t size = static_cast<std::int64_t>(changed.size());
  // Flipping a bit guarantees a different byte whatever the text holds. With the two bytes
  // appended next, the count is 1 + 2 = 3.
  changed[3] ^= 1;
  changed += "xy";
  testing::WriteFileText(text, changed);
  const std::string sizes[] = {std::to_string(size), std::to_string(size + 2)};
  EXPECT_EQ(Describe("language\\spacefli.eng", before, text),
            (FileChanges{{{"file", "language\\spacefli.eng", "language\\spacefli.eng", "size",
                           sizes[0], sizes[1]}},
                         3}));

  // The same size: the differing bytes alone say what changed.
  std::string same_size = testing::ReadFileText(before);
  same_size[3] ^= 1;
  same_size[5] ^= 1;
  testing::WriteFileText(text, same_size);
  EXPECT_EQ(Describe("language\\spacefli.eng", before, text), (FileChanges{{}, 2}));
  testing::WriteFileText(text, changed);

  // Missing on one side: every byte of the other counts.
  EXPECT_EQ(Describe("language\\spacefli.eng", before, ""),
            (FileChanges{{{"file", "language\\spacefli.eng", "language\\spacefli.eng", "size",
                           sizes[0], ""}},
                         size}));
  EXPECT_EQ(Describe("language\\new.txt", "", text).fields[0].old_value, "");
}

TEST_F(FieldDiffTest, AShipFileThatDoesNotLoadIsComparedByteByByte) {
  const std::string before = Keep("Ships\\kestrel.iff");
  tk::write_text_file(GamePath("Ships\\kestrel.iff"), "no ship at all");
  const FileChanges changes =
      Describe("Ships\\kestrel.iff", before, GamePath("Ships\\kestrel.iff"));
  ASSERT_EQ(changes.fields.size(), 1u);
  EXPECT_EQ(changes.fields[0].kind, "file");
  // The length of the text just written: "no ship at all" has 14 characters.
  EXPECT_EQ(changes.fields[0].new_value, "14");
  EXPECT_GT(changes.other_bytes, 0);
}

TEST_F(FieldDiffTest, ShipsAreNamedAfterTheCatalogueOrTheirFile) {
  // After a swap, Kestrel's data lies in Varkan Raider's file.
  session_->switches.WriteString("swships", "Kestrel", "Varkan Raider");
  // Both directions are written before the ship is set, so that setting Kestrel's mass changes
  // varkan.iff, the file kept for comparison. The change is then named after the ship whose data
  // the file holds.
  session_->switches.WriteString("swships", "Varkan Raider", "Kestrel");
  const std::string before = Keep("Ships\\varkan.iff");
  SetShip("Kestrel", "mass", "5");
  const FileChanges swapped = Describe("Ships\\varkan.iff", before, GamePath("Ships\\varkan.iff"));
  ASSERT_EQ(swapped.fields.size(), 1u);
  EXPECT_EQ(swapped.fields[0].name, "Kestrel");

  // No catalogue entry was made for this file, so its own name stands in. With no old version, the
  // fields are listed with empty old values.
  tk::write_file(GamePath("Ships\\stray.iff"), tk::build_ship(Demo("Kestrel")).bytes);
  const FileChanges stray = Describe("Ships\\stray.iff", "", GamePath("Ships\\stray.iff"));
  ASSERT_FALSE(stray.fields.empty());
  EXPECT_EQ(stray.fields[0].name, "stray.iff");
  EXPECT_EQ(stray.fields[0].old_value, "");
}

}  // namespace
}  // namespace zkv
