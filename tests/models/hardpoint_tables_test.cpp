// The Mesh page's tables: the walks over FORM "HARD" and FORM "CONS", the
// hundredths they show, and the saves that write them back in place.
#include "models/hardpoint_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gamefile/errors.h"
#include "gamefile/iff_reader.h"
#include "support/temp_dir.h"
#include "support/whole_file_save.h"
#include "testkit/mesh_builder.h"
#include "testkit/ship_builder.h"

namespace zkv {
namespace {

using testkit::Bytes;
using testkit::FlameSpec;
using testkit::MeshHardpoint;
using testkit::MeshSpec;

// The smallest mesh these tests need: one vertex and a radius, so that only the hardpoints vary.
MeshSpec MeshWith(std::vector<MeshHardpoint> hardpoints) {
  MeshSpec m;
  m.vertices = {{0, 0, 0}};
  m.radius = 5;
  m.hardpoints = std::move(hardpoints);
  return m;
}

// nullopt leaves FORM "CONS" out of the ship, while an empty list writes the form with nothing in
// it.
testkit::ShipSpec ShipWith(std::optional<std::vector<FlameSpec>> flames) {
  testkit::ShipSpec s;
  s.flames = std::move(flames);
  return s;
}

class HardpointTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { IffInit(); }

  // Keeps the built mesh in mesh_, so a test can compare the file with the original bytes and find
  // chunks through the layout. Each call overwrites the same file and replaces the layout of the
  // mesh before it.
  std::string WriteMesh(const MeshSpec& mesh) {
    mesh_ = testkit::build_mesh(mesh);
    testing::WriteFileBytes(mesh_path_, mesh_.bytes);
    return mesh_path_;
  }
  std::string WriteShip(const testkit::ShipSpec& ship) {
    ship_ = testkit::build_ship(ship);
    testing::WriteFileBytes(ship_path_, ship_.bytes);
    return ship_path_;
  }
  // Reads the file anew on each call, so it sees what a save has really put on disk.
  static float FloatAt(const std::string& path, std::int32_t offset) {
    return testkit::f32_at(testing::ReadFileBytes(path), static_cast<std::size_t>(offset));
  }

  testing::TempDir dir_;
  // Both paths are built from dir_, which therefore has to be declared first.
  std::string mesh_path_ = dir_ / "mesh.iff";
  std::string ship_path_ = dir_ / "ship.iff";
  testkit::BuiltMesh mesh_;
  testkit::BuiltShip ship_;
};

TEST_F(HardpointTablesTest, PositionsShowAsHundredthsAndAreSavedRoundedToHundredths) {
  struct Case {
    float stored;
    std::int32_t shown;
    float saved;
  };
  // 0.125 and 0.375 are exact in binary, so times 100 they are true ties: 12.5 goes to 12 and 37.5
  // to 38. Rounding ties away from zero would show 13 for the first.
  const Case cases[] = {
      {1.234f, 123, 1.23f},   {0.125f, 12, 0.12f},  // a tie goes to the even neighbour
      {-0.125f, -12, -0.12f}, {0.375f, 38, 0.38f},  // the even neighbour upwards
      {-2.5f, -250, -2.5f},   {0.004f, 0, 0.0f},   {123.456f, 12346, 123.46f},
  };
  std::vector<MeshHardpoint> hardpoints;
  // Y holds the negated value, to show that rounding is symmetric about zero. The doubled Z is
  // compared only in the last loop, between the two readings.
  for (const Case& c : cases) hardpoints.push_back({"hp", {c.stored, -c.stored, 2 * c.stored}});
  const std::string path = WriteMesh(MeshWith(hardpoints));

  TMesh table;
  ASSERT_TRUE(ReadHardpointTable(path, table));
  ASSERT_EQ(table.Entries.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].stored);
    EXPECT_EQ(table.Entries[i].Position[0], cases[i].shown);
    EXPECT_EQ(table.Entries[i].Position[1], -cases[i].shown);
  }

  // Nothing was edited, yet the save changes the file: 1.234 was shown as 123 and is written as
  // 1.23.
  SaveHardpointTable(path, table);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].stored);
    const std::int32_t h = mesh_.layout.hard_chunks[i];
    // Behind the 8-byte chunk header come three rows of four floats, and the position is the last
    // float of each row. X is thus at 8 + 12 = 20, and Y and Z follow 16 bytes apart, at 36 and
    // 52.
    EXPECT_EQ(FloatAt(path, h + 20), cases[i].saved);
    EXPECT_EQ(FloatAt(path, h + 36), -cases[i].saved);
  }
  // Read and saved again, the hundredths stay as they are.
  TMesh again;
  ASSERT_TRUE(ReadHardpointTable(path, again));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(again.Entries[i].Position, table.Entries[i].Position) << i;
  }
}

TEST_F(HardpointTablesTest, SavingWritesOnlyThePositions) {
  // The nine extra numbers of gun_l fill the other floats of its rows with distinct values, so a
  // save that touched one of them would be noticed.
  const std::string path = WriteMesh(
      MeshWith({{"gun_l", {1, 2, 3}, {9, 8, 7, 6, 5, 4, 3, 2, 1}}, {"msl", {-4, 5, -6}}}));
  TMesh table;
  ASSERT_TRUE(ReadHardpointTable(path, table));
  table.Entries[0].Position = {250, -75, 1};
  table.Entries[1].Position = {0, 12345, -99999};
  SaveHardpointTable(path, table);

  // The expected file is the original with six floats replaced. Comparing all bytes also covers
  // the names, the chunk lengths and everything outside the form.
  Bytes expected = mesh_.bytes;
  const float values[2][3] = {{2.5f, -0.75f, 0.01f}, {0.0f, 123.45f, -999.99f}};
  for (std::size_t i = 0; i < 2; ++i) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      testkit::set_f32(expected, mesh_.layout.hard_chunks[i] + 20 + 16 * axis, values[i][axis]);
    }
  }
  EXPECT_EQ(testing::ReadFileBytes(path), expected);
}

TEST_F(HardpointTablesTest, TheHardpointWalkFindsEveryChunkOfTheForm) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string foreign;  // a chunk of another id inside FORM HARD, after the hardpoints
  };
  // An odd length puts a pad byte behind a chunk, which the walk has to step over to find the next
  // one. The long last names check that the end of the form is found whatever the length of its
  // last chunk.
  const Case cases[] = {
      {"names of odd and even lengths", {"a", "gun_l", "ab", "nose_gun", "msl_r"}, ""},
      {"one hardpoint", {"spine"}, ""},
      {"a last name of 27 characters", {"gun", std::string(27, 'n')}, ""},
      {"a last name of 40 characters", {"gun", "msl", std::string(40, 'n')}, ""},
      {"a foreign chunk behind the hardpoints", {"gun_l", "gun_r"}, "XTRA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MeshHardpoint> hardpoints;
    for (const std::string& name : c.names) {
      const float i = static_cast<float>(hardpoints.size());
      // Steps of a half become whole hundredths exactly, so the plain casts below lose nothing:
      // hardpoint 1 is (1.5, -2.5, 2) and shows as (150, -250, 200).
      hardpoints.push_back({name, {i + 0.5f, -1.5f - i, 2 * i}});
    }
    MeshSpec mesh = MeshWith(hardpoints);
    mesh.foreign_in_hard = c.foreign;
    const std::string path = WriteMesh(mesh);

    TMesh table;
    ASSERT_TRUE(ReadHardpointTable(path, table));
    EXPECT_EQ(table.FormLengthOffset, mesh_.layout.hard_form + 4);
    // The length is a big-endian 32-bit number at form + 4. Its low half at form + 6 is the whole
    // value as long as the form is shorter than 65536 bytes.
    EXPECT_EQ(table.FormLength, testkit::be16_at(mesh_.bytes, mesh_.layout.hard_form + 6));
    EXPECT_EQ(table.Notice, "");
    // The foreign chunk must not turn into an entry, so the count equals the names alone.
    ASSERT_EQ(table.Entries.size(), c.names.size());
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(table.Entries[i].ChunkOffset, mesh_.layout.hard_chunks[i]);
      EXPECT_EQ(table.Entries[i].Name, c.names[i]);
      const testkit::Vec3& p = hardpoints[i].position;
      EXPECT_EQ(table.Entries[i].Position,
                (Coords{static_cast<std::int32_t>(p.x * 100), static_cast<std::int32_t>(p.y * 100),
                        static_cast<std::int32_t>(p.z * 100)}));
    }
  }
}

TEST_F(HardpointTablesTest, AMeshWithoutFormHardHasNoTable) {
  MeshSpec mesh = MeshWith({{"gun", {1, 1, 1}}});
  // The order lists no hardpoint item, so the gun in the spec never reaches the file.
  mesh.order = {testkit::MeshItem::kVert, testkit::MeshItem::kRadi, testkit::MeshItem::kTail};
  TMesh table;
  // The reader has to empty the table even when it returns false, or the old rows would be shown
  // for this mesh.
  table.Entries.resize(3);  // left from another mesh
  EXPECT_FALSE(ReadHardpointTable(WriteMesh(mesh), table));
  EXPECT_TRUE(table.Entries.empty());
}

TEST_F(HardpointTablesTest, TheWalksStopAtTheTablesCapacityAndSaySo) {
  std::vector<MeshHardpoint> hardpoints;
  for (int i = 0; i < 300; ++i) hardpoints.push_back({"h" + std::to_string(i), {0.01f * i, 0, 0}});
  TMesh mesh;
  // Too many hardpoints are no failure: the read returns true and the notice carries the warning.
  ASSERT_TRUE(ReadHardpointTable(WriteMesh(MeshWith(hardpoints)), mesh));
  ASSERT_EQ(mesh.Entries.size(), kTableCapacity);
  // Names count from h0, so the 256th entry is h255.
  EXPECT_EQ(mesh.Entries.back().Name, "h255");
  EXPECT_EQ(mesh.Notice,
            "The mesh file " + mesh_path_ +
                " has more than 256 hardpoints; only the first 256 are shown and saved.");

  // In a FlameSpec the number behind the name is the width of the name field in bytes, followed by
  // X, Y and Z.
  std::vector<FlameSpec> flames(260, FlameSpec{"f", 8, 1, 2, 3});
  FlameTable table;
  ASSERT_TRUE(ReadFlameTable(WriteShip(ShipWith(flames)), table));
  EXPECT_EQ(table.Entries.size(), kTableCapacity);
  EXPECT_EQ(table.Notice, "The ship file " + ship_path_ +
                              " has more than 256 engine flames; only the first 256 are shown and "
                              "saved.");
}

TEST_F(HardpointTablesTest, FlamesAreReadBehindNameFieldsOfAnyWidth) {
  const std::string path =
      WriteShip(ShipWith(std::vector<FlameSpec>{{"aft_l", 8, -0.7f, 0, -5.2f},
                                                {"aft_ctr", 10, 0, 0.3f, -4.6f},
                                                {"aft_r", 9, 0.7f, 0, 1.25f}}));
  FlameTable table;
  ASSERT_TRUE(ReadFlameTable(path, table));
  EXPECT_EQ(table.FormLengthOffset, ship_.layout.cons + 4);
  ASSERT_EQ(table.Entries.size(), 3u);
  // NameExtra is how far the name field exceeds 8 bytes: widths 8, 10 and 9 give 0, 2 and 1. It
  // tells the save where the position starts.
  const std::uint8_t extra[] = {0, 2, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(table.Entries[i].ChunkOffset, ship_.layout.cones[i]);
    EXPECT_EQ(table.Entries[i].NameExtra, extra[i]);
  }
  EXPECT_EQ(FlameLine(0, table.Entries[0]), "Flame 0 (-70, 0, -520)");
  EXPECT_EQ(FlameLine(1, table.Entries[1]), "Flame 1 (0, 30, -460)");
  EXPECT_EQ(FlameLine(2, table.Entries[2]), "Flame 2 (70, 0, 125)");

  // The flame with the 10-byte name field (length 22) has its X at header + 18.
  table.Entries[1].Position = {111, 222, 333};
  // All three flames are written, though only the middle one was edited.
  SaveFlameTable(path, table);
  const std::int32_t h = ship_.layout.cones[1];
  EXPECT_EQ(FloatAt(path, h + 18), 1.11f);
  EXPECT_EQ(FloatAt(path, h + 22), 2.22f);
  EXPECT_EQ(FloatAt(path, h + 26), 3.33f);
  EXPECT_EQ(testkit::cstr_at(testing::ReadFileBytes(path), h + 8), "aft_ctr");
  // With a name field of 9 bytes, X sits at 8 + 9 = 17, an odd offset.
  EXPECT_EQ(FloatAt(path, ship_.layout.cones[2] + 17), 0.7f);  // the odd-length one keeps its X
}

TEST_F(HardpointTablesTest, FlameTablesOfShipsWithoutFlames) {
  FlameTable table;
  EXPECT_FALSE(ReadFlameTable(WriteShip(ShipWith(std::nullopt)), table));
  // -1 marks a ship without the form, which tells it apart from one whose form is empty.
  EXPECT_EQ(table.FormLengthOffset, -1);
  // An empty FORM "CONS": the item behind it is not read as a flame.
  ASSERT_TRUE(ReadFlameTable(WriteShip(ShipWith(std::vector<FlameSpec>{})), table));
  EXPECT_TRUE(table.Entries.empty());
  EXPECT_EQ(table.Notice, "");
}

TEST_F(HardpointTablesTest, AConeTooShortForAPositionIsNeitherReadNorWritten) {
  // The middle flame has a name field of 4 bytes, so its chunk is 4 + 12 = 16 long. The least that
  // can be read is 8 + 12 = 20.
  const std::string path = WriteShip(ShipWith(
      std::vector<FlameSpec>{{"aft_l", 8, 1, 2, 3}, {"ab", 4, 4, 5, 6}, {"aft_r", 8, 7, 8, 9}}));
  FlameTable table;
  ASSERT_TRUE(ReadFlameTable(path, table));
  // The walk ends at the short chunk, so the third flame is dropped too, although it is well
  // formed.
  ASSERT_EQ(table.Entries.size(), 1u);
  EXPECT_EQ(table.Notice,
            "Engine flame 1 of " + path + " (the CONE chunk at offset 0x" +
                HexOffset(ship_.layout.cones[1]) +
                ") is too short to hold a position: its length is 16, at least 20 is needed. It "
                "and the flames behind it are not shown and cannot be saved.");
  table.Entries[0].Position = {-100, -200, -300};
  SaveFlameTable(path, table);
  Bytes expected = ship_.bytes;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // X follows the 8-byte header and the 8-byte name field, at 16. The axes get -1, -2 and -3,
    // while the two flames behind keep their bytes.
    testkit::set_f32(expected, ship_.layout.cones[0] + 16 + 4 * axis, -1.0f - axis);
  }
  EXPECT_EQ(testing::ReadFileBytes(path), expected);
}

// The flames are saved into a ship file, which passes the check of every
// new ship file: one the Ships page could not load is not written.
TEST_F(HardpointTablesTest, AFlameSaveIntoAShipFileTheEditorCannotLoadWritesNothing) {
  testkit::ShipSpec ship = ShipWith(std::vector<FlameSpec>{{"aft", 8, 1, 1, 1}});
  // The flame reader does not look at the guns, so the table still loads and the refusal comes
  // only with the save.
  ship.guns->mounts.assign(17, {1, 0, "g"});
  const std::string path = WriteShip(ship);
  FlameTable table;
  ASSERT_TRUE(ReadFlameTable(path, table));
  table.Entries[0].Position = {5, 6, 7};
  try {
    SaveFlameTable(path, table);
    // Reached only when the save did not throw.
    ADD_FAILURE() << "saved";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "The ship file " + path +
                                         " was left as it was: it would have 17 gun mounts; the "
                                         "editor reads at most 16.");
  }
  EXPECT_EQ(testing::ReadFileBytes(path), ship_.bytes);
}

TEST_F(HardpointTablesTest, ASaveIntoAFileThatNoLongerFitsTheTableWritesNothing) {
  const MeshSpec two_hardpoints = MeshWith({{"gun_l", {1, 2, 3}}, {"gun_r", {4, 5, 6}}});
  const auto two_flames =
      ShipWith(std::vector<FlameSpec>{{"aft", 8, 1, 1, 1}, {"aft2", 8, 2, 2, 2}});
  struct Case {
    const char* what;
    bool mesh;  // the hardpoints, else the flames
    // Takes the file as built and the offset of its last chunk, and returns the contents that
    // replace it between the read and the save.
    std::function<Bytes(const Bytes& file, std::int32_t last_chunk)> change;
    std::string reason;
  };
  const Case cases[] = {
      {"a chunk moved", true,
       [&](const Bytes&, std::int32_t) {
         // One more vertex pushes the hardpoint chunks to later offsets, so already the first
         // entry, gun_l, finds no chunk where the table says.
         MeshSpec moved = two_hardpoints;
         moved.vertices.push_back({1, 1, 1});
         return testkit::build_mesh(moved).bytes;
       },
       "hardpoint \"gun_l\": there is no HARD chunk at offset 0x"},
      {"the file ends inside the last position", true,
       [](const Bytes& file, std::int32_t last) { return testkit::truncated(file, last + 40); },
       "hardpoint \"gun_r\": its position at offset 0x"},
      {"a chunk too short for its position", true,
       [](const Bytes& file, std::int32_t last) {
         Bytes b = file;
         // The length field is at + 4. A position needs 48 bytes of chunk data up to the end of Z,
         // so 40 is too short although the bytes are still in the file.
         testkit::set_be32(b, last + 4, 40);
         return b;
       },
       "hardpoint \"gun_r\": its position at offset 0x"},
      {"a flame's name field grew", false,
       [](const Bytes& file, std::int32_t last) {
         Bytes b = file;
         // The chunk was 8 + 12 = 20 long. A length of 22 means a name field of 10 bytes, so X
         // would be at + 18 and no longer at + 16, where the table places it.
         testkit::set_be32(b, last + 4, 22);
         return b;
       },
       "flame 1: the CONE chunk at offset 0x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.mesh ? WriteMesh(two_hardpoints) : WriteShip(two_flames);
    TMesh hardpoints;
    FlameTable flames;
    if (c.mesh) {
      ASSERT_TRUE(ReadHardpointTable(path, hardpoints));
      // Every entry gets a new position, so even a single write would change the file. This
      // matters where gun_l still fits and only gun_r fails: all entries have to be checked before
      // the first is written.
      for (HardpointEntry& e : hardpoints.Entries) e.Position = {7, 7, 7};
    } else {
      ASSERT_TRUE(ReadFlameTable(path, flames));
      for (FlameEntry& e : flames.Entries) e.Position = {7, 7, 7};
    }
    // Refers to the bytes kept by WriteMesh or WriteShip above, so the file has to be written
    // before this.
    const Bytes& before = c.mesh ? mesh_.bytes : ship_.bytes;
    const std::int32_t last = c.mesh ? mesh_.layout.hard_chunks.back() : ship_.layout.cones.back();
    const Bytes changed = c.change(before, last);
    testing::WriteFileBytes(path, changed);
    try {
      if (c.mesh) {
        SaveHardpointTable(path, hardpoints);
      } else {
        SaveFlameTable(path, flames);
      }
      ADD_FAILURE() << "saved";
    } catch (const Error& e) {
      const std::string text = e.what();
      const std::string head = std::string("Cannot save the ") +
                               (c.mesh ? "hardpoints" : "engine flames") + " into " + path + ": ";
      // rfind from position 0 tests the beginning only, because the offset that follows the reason
      // differs from case to case.
      EXPECT_EQ(text.rfind(head + c.reason, 0), 0u) << text;
      EXPECT_TRUE(text.ends_with(". Nothing was written.")) << text;
    }
    // The file must hold the changed contents, not the ones the table was read from.
    EXPECT_EQ(testing::ReadFileBytes(path), changed);
  }
}

// Each coordinate set by its command-line name and read back, for both
// tables; the save then replaces the whole file or leaves it as it was.
TEST_F(HardpointTablesTest, EveryCoordinateSetByNameReadsBackAndSavesTheWholeFile) {
  // The texts are hundredths, as the tables show them: "150" is saved as 1.5 and "-2" as -0.02.
  const std::vector<FieldSetting> settings = {{"x", "150"}, {"y", "-2"}, {"z", "12345"}};
  const auto expect_read_back = [&](const Coords& position) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(FieldText(position[axis]), settings[axis].text) << settings[axis].field;
    }
  };
  {
    SCOPED_TRACE("hardpoints");
    const std::string path = WriteMesh(MeshWith({{"gun_l", {1, 2, 3}}, {"gun_r", {4, 5, 6}}}));
    TMesh table;
    ASSERT_TRUE(ReadHardpointTable(path, table));
    // Only the second hardpoint is set; the first is compared further down to show that the
    // settings did not spill over.
    ApplyFieldSettings(kHardpointFields, table.Entries[1].Position, settings, "hardpoint");
    testing::ExpectWholeFileSave(path, [&] { SaveHardpointTable(path, table); });
    TMesh again;
    ASSERT_TRUE(ReadHardpointTable(path, again));
    expect_read_back(again.Entries[1].Position);
    EXPECT_EQ(again.Entries[0].Position, (Coords{100, 200, 300}));
    Bytes expected = mesh_.bytes;
    const float saved[] = {1.5f, -0.02f, 123.45f};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      testkit::set_f32(expected, mesh_.layout.hard_chunks[1] + 20 + 16 * axis, saved[axis]);
    }
    EXPECT_EQ(testing::ReadFileBytes(path), expected);
  }
  {
    SCOPED_TRACE("flames");
    const std::string path = WriteShip(
        ShipWith(std::vector<FlameSpec>{{"aft_l", 8, 1, 2, 3}, {"aft_ctr", 11, 4, 5, 6}}));
    FlameTable table;
    ASSERT_TRUE(ReadFlameTable(path, table));
    ApplyFieldSettings(kFlameFields, table.Entries[1].Position, settings, "flame");
    testing::ExpectWholeFileSave(path, [&] { SaveFlameTable(path, table); });
    FlameTable again;
    ASSERT_TRUE(ReadFlameTable(path, again));
    expect_read_back(again.Entries[1].Position);
    Bytes expected = ship_.bytes;
    const float saved[] = {1.5f, -0.02f, 123.45f};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      // 8 for the header, 11 for the name field, then 4 bytes per axis.
      testkit::set_f32(expected, ship_.layout.cones[1] + 8 + 11 + 4 * axis, saved[axis]);
    }
    EXPECT_EQ(testing::ReadFileBytes(path), expected);
  }
}

TEST(HardpointLines, ShowTheNameOrTheIndexAndTheThreeNumbers) {
  EXPECT_EQ(HardpointLine({0, "gun_l", {-260, 10, 0}}), "gun_l (-260, 10, 0)");
  // A flame is shown by its index, and the extremes of the 32-bit range must print in full. The
  // lowest is written as a subtraction because 2147483648 does not fit an int before the minus is
  // applied.
  EXPECT_EQ(FlameLine(12, {0, 0, {2147483647, -2147483647 - 1, 5}}),
            "Flame 12 (2147483647, -2147483648, 5)");
}

}  // namespace
}  // namespace zkv
