// Every IFF file the testkit builds nests: each FORM's children fill it exactly and the one outer
// FORM spans the whole file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testkit/demo_content.h"
#include "testkit/gun_table.h"
#include "testkit/iff_check.h"
#include "testkit/mesh_builder.h"
#include "testkit/missile_table.h"
#include "testkit/ship_builder.h"
#include "testkit/ship_template.h"

namespace zkv::testkit {
namespace {

struct BuiltFile {
  std::string name;
  Bytes bytes;
};

// A ship with the optional items switched on and several odd lengths, because missing pad bytes
// are what most easily upset the nesting.
ShipSpec everything_ship() {
  ShipSpec s;
  s.autoslide = true;
  s.booster = BoosterSpec{};
  s.flames = std::vector<FlameSpec>{{"a", 8, 0, 0, -1}, {"wide", 11, 1, 2, 3}};
  s.gun_turrets = {{"t1", 1}, {"t2", 2}};
  s.missile_turrets = {{"m1", 3}};
  s.padding = 5001;                           // odd: the XTRA chunk gets a pad byte
  s.guns->mounts.push_back({4, 17, "abcd"});  // an odd chunk length
  s.miss->hardpoints = {"ab", "abc"};         // 7 bytes of names: an odd length
  return s;
}

// Collects one build of each kind of file: demo ships and meshes, the two extremes of a ship, the
// template, large and reordered meshes, and both weapon tables in both shapes. A new builder is
// covered by the nesting test once its output is added here.
std::vector<BuiltFile> all_built_files() {
  std::vector<BuiltFile> files;
  for (const DemoShip& d : demo_ships()) {
    files.push_back({"ship " + d.catalogue.name, build_ship(d.ship).bytes});
    files.push_back({"mesh " + d.catalogue.name, build_mesh(d.mesh).bytes});
  }
  files.push_back({"ship with every item", build_ship(everything_ship()).bytes});
  // The other extreme: with the optional parts reset, the enclosing FORM lengths must shrink to
  // match.
  ShipSpec bare;
  bare.guns.reset();
  bare.miss.reset();
  bare.decoys.reset();
  bare.shields.reset();
  bare.armour.reset();
  bare.hit_points.reset();
  files.push_back({"ship with nothing optional", build_ship(bare).bytes});
  files.push_back({"ship template", build_ship_template().bytes});
  files.push_back({"full capacity mesh", build_mesh(full_capacity_mesh()).bytes});
  // Works on a copy of the first demo mesh, which must have at least one hardpoint for the rename
  // below.
  MeshSpec odd = demo_ships()[0].mesh;
  odd.hardpoints[0].name = std::string(70, 'n');  // odd HARD chunk length
  odd.foreign_in_hard = "XHRD";
  // The order starts with the tail and leaves some items out, so nesting must not depend on the
  // usual sequence or on a complete set.
  odd.order = {MeshItem::kTail, MeshItem::kRadi, MeshItem::kVert, MeshItem::kHard};
  files.push_back({"reordered mesh", build_mesh(odd).bytes});
  std::vector<GunRecordSpec> guns;
  for (const DemoGun& g : demo_guns()) guns.push_back(g.record);
  std::vector<MissileRecordSpec> missiles;
  for (const DemoMissile& m : demo_missiles()) missiles.push_back(m.record);
  for (TableShape shape : {TableShape::kFlat, TableShape::kNested}) {
    std::string how = shape == TableShape::kFlat ? " (flat)" : " (nested)";
    files.push_back({"gun table" + how, build_gun_table(guns, shape).bytes});
    files.push_back({"missile table" + how, build_missile_table(missiles, shape).bytes});
  }
  return files;
}

TEST(IffNesting, EveryBuiltFileIsOneFormThatSpansTheFile) {
  for (const BuiltFile& f : all_built_files()) {
    SCOPED_TRACE(f.name);
    IffTree tree = parse_iff_tree(f.bytes);
    ASSERT_TRUE(tree.ok()) << tree.error;
    // Fatal because the next checks index items[0], which an empty tree would not have.
    ASSERT_EQ(tree.items.size(), 1u);
    EXPECT_TRUE(tree.items[0].is_form);
    // The FORM length leaves out its own 8 header bytes, so adding them must give the exact file
    // size; trailing bytes would fail here.
    EXPECT_EQ(tree.items[0].length + 8, f.bytes.size());
  }
}

// Damages a small valid file in one way per case and expects a refusal, which shows that the
// passing result of the other test means something. In the file, AAAA starts at 12 and takes 8 + 5
// + 1 pad = 14 bytes, BBBB starts at 26, and the end is at 38.
TEST(IffNesting, CheckerRejectsBrokenFiles) {
  const Bytes good = form("TEST", {chunk("AAAA", Bytes(5, 1)), chunk("BBBB", Bytes(4, 2))});
  ASSERT_TRUE(parse_iff_tree(good).ok());
  struct Case {
    const char* what;
    // Each call edits its own copy, so good stays intact and the cases do not depend on their
    // order.
    std::function<Bytes()> make;
  };
  const std::vector<Case> cases = {
      {"truncated inside a chunk", [&] { return truncated(good, good.size() - 3); }},
      {"truncated after a chunk id", [&] { return truncated(good, 12 + 14 + 4); }},
      {"chunk length past the end",
       [&] {
         Bytes b = good;
         // 500 goes into the length field of AAAA, far beyond the 38 bytes there are.
         set_be32(b, 12 + 4, 500);
         return b;
       }},
      {"chunk runs past its FORM but not the file",
       [&] {
         Bytes b = good;
         append_bytes(b, chunk("CCCC", Bytes(12, 3)));
         // The appended chunk makes the file 58 bytes long. BBBB then ends at 26 + 8 + 10 = 44,
         // beyond its FORM at 38 but inside the file, so a check against the file size alone would
         // miss it.
         set_be32(b, 12 + 14 + 4, 10);
         return b;
       }},
      {"id starting with a zero byte",
       [&] {
         Bytes b = good;
         // The flat walk takes a zero byte as the end of the items; the checker has to report it
         // as an error.
         set_u8(b, 12 + 14, 0);
         return b;
       }},
      {"outer length too short",
       [&] {
         Bytes b = good;
         // The FORM now ends at 36 while its last chunk ends at 38, so the children no longer fill
         // it exactly.
         set_be32(b, 4, be32_at(b, 4) - 2);
         return b;
       }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(parse_iff_tree(c.make()).ok()) << c.what;
  }
}

}  // namespace
}  // namespace zkv::testkit
