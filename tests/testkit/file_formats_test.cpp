// The smaller formats: bitmaps, weapon tables, meshes, the pilot table, backup archives and the
// archive patch offsets.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "flat_scan.h"
#include "testkit/backup_archive.h"
#include "testkit/bitmap_builder.h"
#include "testkit/data_tre.h"
#include "testkit/gun_table.h"
#include "testkit/mesh_builder.h"
#include "testkit/missile_table.h"
#include "testkit/pilot_table.h"

namespace zkv::testkit {
namespace {

using test::find_item;

// Builds a 3 by 2 image whose colours encode x and y, then reads single bytes to pin header
// fields, row order, channel order and padding.
TEST(Bitmap, RowsAreBottomUpAndPaddedToFourBytes) {
  // 3 pixels of 3 bytes need one pad byte per row.
  Bytes bmp = build_bmp24(3, 2, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(10 * x + 1), static_cast<std::uint8_t>(y + 1), 99};
  });
  // A row holds 9 pixel bytes and is stored as 12, so bytes 9 to 11 are padding. With the 54
  // header bytes, two rows make 78.
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);
  EXPECT_EQ(le16_at(bmp, 0), 0x4D42);  // "BM"
  EXPECT_EQ(i32_at(bmp, 2), 78);
  EXPECT_EQ(i32_at(bmp, 10), 54);
  EXPECT_EQ(i32_at(bmp, 18), 3);
  // A positive height is what marks the rows as stored bottom-up in this format.
  EXPECT_EQ(i32_at(bmp, 22), 2);
  EXPECT_EQ(le16_at(bmp, 28), 24);
  // The first stored row is the bottom row (y = 1); pixels are blue, green, red.
  EXPECT_EQ(u8_at(bmp, 54), 99);
  // Green is y + 1, so 2 here shows that row y = 1 is stored first.
  EXPECT_EQ(u8_at(bmp, 55), 2);
  EXPECT_EQ(u8_at(bmp, 56), 1);
  EXPECT_EQ(u8_at(bmp, 54 + 11), 0);          // pad
  EXPECT_EQ(u8_at(bmp, 66 + 1), 1);           // top row, x = 0: green = y + 1
  // The second row starts at 54 + 12 = 66; pixel 2 is 6 bytes in and red is its third byte, 10 * 2
  // + 1 = 21.
  EXPECT_EQ(u8_at(bmp, 66 + 2 * 3 + 2), 21);  // top row, x = 2: red
}

// Eight digits is a minimum width, not a limit: a nine-digit number keeps all its digits.
TEST(Bitmap, TextureNamesArePaddedToEightDigits) {
  const std::pair<std::int32_t, const char*> cases[] = {{17, "00000017.bmp"},
                                                        {1234, "00001234.bmp"},
                                                        {0, "00000000.bmp"},
                                                        {123456789, "123456789.bmp"}};
  for (auto [number, name] : cases) EXPECT_EQ(texture_file_name(number), name);
}

// Gives the records values that depend on their index, then walks both table shapes with one
// moving pos. A record that is swapped, missing or out of order shows up as a wrong offset or
// value.
TEST(WeaponTables, RecordNIsTheNPlusFirstDataChunkInWalkOrder) {
  std::vector<GunRecordSpec> guns(7);
  std::vector<MissileRecordSpec> missiles(5);
  for (int i = 0; i < 7; ++i) {
    // Halves and small whole numbers are exact in a float, so the comparisons below can use
    // EXPECT_EQ without a tolerance.
    guns[i].speed = 1000.5f + i;
    guns[i].name = 40 + i;
  }
  for (int i = 0; i < 5; ++i) {
    missiles[i].acceleration = 300.0f + i;
    missiles[i].spawn_count = static_cast<std::uint8_t>(i);
  }
  // The two bytes differ, so a flags field written in the wrong byte order would be caught.
  missiles[2].flags = 0x1801;
  for (TableShape shape : {TableShape::kFlat, TableShape::kNested}) {
    SCOPED_TRACE(shape == TableShape::kFlat ? "flat" : "nested");
    BuiltTable gt = build_gun_table(guns, shape);
    std::int32_t pos = 0;
    for (int i = 0; i < 7; ++i) {
      std::int32_t s = find_item(gt.bytes, pos, "DATA", 8);
      ASSERT_EQ(s, gt.records[i]);
      // Offsets from s include the 8 header bytes. The last field read is at s + 44, data byte 36,
      // hence at least 37 bytes of data.
      EXPECT_GE(be32_at(gt.bytes, s + 4), 37u);
      EXPECT_EQ(i32_at(gt.bytes, s + 12), 40 + i);
      EXPECT_EQ(f32_at(gt.bytes, s + 20), 1000.5f + i);
      EXPECT_EQ(f32_at(gt.bytes, s + 40), guns[i].delay);
      EXPECT_EQ(u8_at(gt.bytes, s + 44), guns[i].needs_ammo);
    }
    // After the last record the walk must find nothing more; an extra DATA chunk would shift the
    // numbering of whatever follows it.
    EXPECT_EQ(find_item(gt.bytes, pos, "DATA", 8), -1);

    BuiltTable mt = build_missile_table(missiles, shape);
    // The gun loop left pos at the end of the other table, so it has to go back to the start.
    pos = 0;
    for (int i = 0; i < 5; ++i) {
      std::int32_t s = find_item(mt.bytes, pos, "DATA", 8);
      ASSERT_EQ(s, mt.records[i]);
      // The last field is at s + 100, data byte 92, so a missile record needs 93 bytes or more.
      EXPECT_GE(be32_at(mt.bytes, s + 4), 93u);
      EXPECT_EQ(f32_at(mt.bytes, s + 44), 300.0f + i);
      EXPECT_EQ(le16_at(mt.bytes, s + 72), missiles[i].flags);
      EXPECT_EQ(f32_at(mt.bytes, s + 80), missiles[i].spoof);
      EXPECT_EQ(u8_at(mt.bytes, s + 100), i);
    }
    EXPECT_EQ(find_item(mt.bytes, pos, "DATA", 8), -1);
  }
}

TEST(WeaponTables, BytesTheEditorDoesNotNameAreFilled) {
  // Zero bytes there could hide a write of a zero; the fill is never zero.
  Bytes g = gun_record_data(GunRecordSpec{});
  // These are offsets into the record data, without the chunk header: 0 to 3 lie ahead of the name
  // number at 4, 8 to 11 ahead of the speed at 12, and 37 to 39 behind the last field at 36.
  for (int at : {0, 1, 2, 3, 8, 9, 10, 11, 37, 38, 39}) EXPECT_NE(g[at], 0) << at;
  Bytes m = missile_record_data(MissileRecordSpec{});
  for (int at : {0, 8, 32, 35, 52, 63, 66, 67, 76, 83, 85, 87, 93, 95}) EXPECT_NE(m[at], 0) << at;
  // With 36 bytes the field at data byte 36 would not fit, so the builder must refuse instead of
  // cutting it off.
  EXPECT_THROW(gun_record_data(GunRecordSpec{.size = 36}), std::invalid_argument);
}

// Compares the offsets the builder reports with those a flat walk finds. Because pos only moves
// forward, the first five searches also prove the order VERT, VTNM, FVRT, FACE, RADI.
TEST(Mesh, ItemsAndHardpointsLieWhereTheLayoutSays) {
  MeshSpec m;
  m.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  m.normals = {{0, 0, 1}};
  m.corners = {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 1, 1}};
  m.faces = {{0, 0, 17, 0, 3, 0, 0}};
  m.radius = 12.5f;
  // The second name is 70 characters long, 71 with its zero byte, which makes the chunk length odd
  // and forces a pad byte.
  m.hardpoints = {{"gun_l", {1.5f, -2, 3}}, {std::string(70, 'x'), {4, 5, 6}}};
  m.foreign_in_hard = "XTRA";
  BuiltMesh built = build_mesh(m);
  const Bytes& b = built.bytes;
  std::int32_t pos = 0;
  EXPECT_EQ(find_item(b, pos, "VERT", 8), built.layout.vert);
  EXPECT_EQ(be32_at(b, built.layout.vert + 4), 3u * 12);
  EXPECT_EQ(find_item(b, pos, "VTNM", 8), built.layout.vtnm);
  EXPECT_EQ(find_item(b, pos, "FVRT", 8), built.layout.fvrt);
  EXPECT_EQ(be32_at(b, built.layout.fvrt + 4), 3u * 16);
  EXPECT_EQ(find_item(b, pos, "FACE", 8), built.layout.face);
  EXPECT_EQ(i32_at(b, built.layout.face + 8 + 8), 17);
  EXPECT_EQ(find_item(b, pos, "RADI", 8), built.layout.radi);
  EXPECT_EQ(f32_at(b, built.layout.radi + 8), 12.5f);
  // Starting over makes the search for the hardpoint FORM independent of where it stands among the
  // other items.
  pos = 0;
  // Header size 12 asks for the FORM; the chunks inside it have the same id and would match with
  // 8.
  ASSERT_EQ(find_item(b, pos, "HARD", 12), built.layout.hard_form);
  ASSERT_EQ(built.layout.hard_chunks.size(), 2u);
  EXPECT_EQ(built.layout.hard_chunks[0], built.layout.hard_form + 12);
  const std::int32_t h = built.layout.hard_chunks[0];
  // The placement is three rows of four floats from h + 8. The fourth float of each row is a
  // coordinate, which puts x, y and z 16 bytes apart at 20, 36 and 52.
  EXPECT_EQ(f32_at(b, h + 20), 1.5f);
  EXPECT_EQ(f32_at(b, h + 36), -2.0f);
  EXPECT_EQ(f32_at(b, h + 52), 3.0f);
  EXPECT_EQ(f32_at(b, h + 8), 1.0f);       // rotation row 0
  EXPECT_EQ(f32_at(b, h + 8 + 20), 1.0f);  // rotation row 1, column 1
  EXPECT_EQ(cstr_at(b, h + 56), "gun_l");
  EXPECT_EQ(cstr_at(b, built.layout.hard_chunks[1] + 56), std::string(70, 'x'));
  // The foreign chunk follows the last HARD chunk inside the FORM.
  const std::int32_t after = built.layout.hard_chunks[1] + 8 + 48 + 72;
  EXPECT_EQ(id_at(b, after), "XTRA");

  // The order list also selects: items it does not name are not written, and their layout offset
  // is -1, as the FACE check shows.
  m.order = {MeshItem::kVtnm, MeshItem::kVert, MeshItem::kHard};
  BuiltMesh reordered = build_mesh(m);
  EXPECT_LT(reordered.layout.vtnm, reordered.layout.vert);
  EXPECT_EQ(reordered.layout.face, -1);
  EXPECT_EQ(
      reordered.layout.hard_form + 8 + be32_at(reordered.bytes, reordered.layout.hard_form + 4),
      reordered.bytes.size())
      << "FORM HARD ends the file";
}

// Guards the sizes of the largest test mesh and its internal links, so that a full mesh still
// refers to valid data.
TEST(Mesh, FullCapacityFillsEveryArray) {
  MeshSpec m = full_capacity_mesh();
  EXPECT_EQ(m.vertices.size(), 2049u);
  EXPECT_EQ(m.normals.size(), 2049u);
  EXPECT_EQ(m.corners.size(), 8193u);
  EXPECT_EQ(m.faces.size(), 2049u);
  EXPECT_EQ(m.hardpoints.size(), 512u);
  std::int32_t corners = 0;
  for (const MeshFace& f : m.faces) {
    // Each face must start where the one before it ended. Together with the total of 8193, that
    // leaves no corner unused or shared.
    EXPECT_EQ(f.first_corner, corners);
    corners += f.corner_count;
  }
  EXPECT_EQ(corners, 8193);
  for (const MeshCorner& c : m.corners) EXPECT_LT(c.vertex, 2049);
}

// Builds four items and three pilots with lengths that set item and record positions apart, and
// checks both offset lists.
TEST(PilotTable, RecordsLieWhereThePilotPageLooks) {
  // Items at 16 (length 100) and 124 (length 80): pilot 1's record is at 212.
  PilotTableSpec plan;
  plan.items = {{"PILO", 100}, {"PILO", 80}, {"PILO", 80}, {"PILO", 81}};
  for (int n = 0; n < 3; ++n) {
    PilotValues v;
    // Each value encodes pilot and index, so number 4 of pilot 2 is 2004 and a value read from the
    // wrong place is noticed.
    for (int i = 0; i < 15; ++i) v[i] = 1000 * n + i;
    plan.pilots.push_back(v);
  }
  BuiltPilotTable t = build_pilot_table(plan);
  // Each item starts 8 header bytes plus the previous length further on: 16 + 108 = 124, then 88
  // more each for 212 and 300.
  EXPECT_EQ(t.items, (std::vector<std::int32_t>{16, 124, 212, 300}));
  // Pilot 0's record begins at the data of the first item, 16 + 8 = 24, while pilots 1 and 2 begin
  // at the headers of the third and fourth items. Records and items are not one to one.
  EXPECT_EQ(t.records, (std::vector<std::int32_t>{24, 212, 300}));
  for (int n = 0; n < 3; ++n) {
    for (int i = 0; i < 15; ++i) {
      // The fifteen values start 20 bytes into a record and end at 80.
      EXPECT_EQ(i32_at(t.bytes, t.records[n] + 20 + 4 * i), 1000 * n + i);
    }
  }
  EXPECT_EQ(t.bytes.size(), 300u + 8 + 81) << "no pad byte after an odd item";
}

// Round trip through builder and reader with awkward entries: a name with a folder, an empty file,
// and a name that fills its field.
TEST(BackupArchive, RecordsRoundTripWithFixedNameFields) {
  std::vector<PackedFile> files = {{"ships\\kestrel.iff", pattern_bytes(4097, 1)},
                                   {"empty.txt", {}},
                                   {std::string(63, 'n'), raw("x")}};
  Bytes a = build_backup_archive(files);
  EXPECT_EQ(i32_at(a, 0), 17100);
  EXPECT_EQ(i32_at(a, 4), 3);
  EXPECT_EQ(cstr_at(a, 8), "ships\\kestrel.iff");
  EXPECT_EQ(u8_at(a, 8 + 63), 0);
  EXPECT_EQ(i32_at(a, 8 + 64), 4097);
  // 8 header bytes, then for each file a 64-byte name, a 4-byte size and the data with no padding:
  // 8 + 204 + 4098 = 4310.
  EXPECT_EQ(a.size(), 8u + 3 * 68 + 4097 + 0 + 1);
  auto back = read_backup_archive(a);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*back)[i].name, files[i].name);
    EXPECT_EQ((*back)[i].data, files[i].data);
  }
  // One missing byte cuts the last file's data short. The reader must reject the whole archive,
  // not return the files that still fit.
  EXPECT_FALSE(read_backup_archive(truncated(a, a.size() - 1)).has_value());
  Bytes wrong = a;
  set_le32(wrong, 0, 17101);
  EXPECT_FALSE(read_backup_archive(wrong).has_value());
  // 63 characters is the longest name, since the 64-byte field needs a closing zero.
  EXPECT_THROW(build_backup_archive({{std::string(64, 'n'), {}}}), std::invalid_argument);
}

TEST(DataTre, PatchOffsetsAreListedAndUnpatched) {
  DataTreSpec plan;
  // Setting this adds the second section and the "more" entry that points to it by name.
  plan.more = ExtraPatchSpec{};
  IniDocument doc = install_data_sections(plan);
  ASSERT_EQ(doc.size(), 2u);
  EXPECT_EQ(doc[0].name, "InstallData");
  // The count has to come first and "more" last; readers such as the demo game test take the count
  // from the front entry.
  EXPECT_EQ(doc[0].entries.front(), (std::pair<std::string, std::string>{"Num", "3"}));
  EXPECT_EQ(doc[0].entries.back(),
            (std::pair<std::string, std::string>{"more", plan.more->section}));
  EXPECT_EQ(doc[1].name, plan.more->section);
  Bytes tre = build_archive_file(plan.size);
  ASSERT_EQ(tre.size(), plan.size);
  // No byte may equal 0x41 anywhere, not just at the listed offsets. ASSERT stops at the first hit
  // instead of reporting thousands.
  for (std::size_t i = 0; i < tre.size(); ++i) ASSERT_NE(tre[i], 0x41) << i;
  // Two offsets are given, so the smallest valid offset is 2 and the 1 must be refused.
  plan.offsets = {4096, 1};  // 1 is below the number of offsets
  EXPECT_THROW(install_data_sections(plan), std::invalid_argument);
}

}  // namespace
}  // namespace zkv::testkit
