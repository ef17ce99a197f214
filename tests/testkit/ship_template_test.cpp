// The template Ships\emptyshp.if~ works with the editor's new-ship builder: copying its fixed
// byte ranges and inserting flames, gun and missile mounts the way the builder does gives a ship
// file whose lengths nest and whose items the loader finds in order.
#include "testkit/ship_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flat_scan.h"
#include "testkit/iff_check.h"

namespace zkv::testkit {
namespace {

using test::find_from;

// Puts new ship files together in memory from the template for several names, flame counts and
// hardpoint lists, then checks the result as a nested tree and by the loader's searches.
// NewShipFile copies template ranges to a moving write position, inserts records between them and
// sums their sizes on the way. Length fields are zeroed after the copy that brings them in and
// receive their sums once the content is known, the outermost ones last. The test then reads the
// names and mounts back and compares them with the case.
struct NewShipCase {
  std::string mesh_base;
  int flames;
  std::vector<std::string> gun_hardpoints;
  std::vector<std::string> missile_hardpoints;
};

// The builder's steps, on bytes instead of files.
class NewShipFile {
 public:
  explicit NewShipFile(const Bytes& t) : t_(t) {}

  // Call this once per object: out_ is never cleared, so a shorter second ship would keep the tail
  // of the first.
  Bytes build(const NewShipCase& c) {
    Bytes name;
    append_fixed(name, c.mesh_base, 10);
    copy(0, 38, 0);
    // Byte 39 is the low length byte of BASE, which starts at 32. The name field is 10 bytes here.
    write(39, {10});
    write(40, name);
    write(6, {0, 0});
    // The template's name field ends at 47, two bytes earlier than the new one, so everything from
    // here to ENGN's end moves up by two.
    copy(48, 445, 50);
    // add_word adds to what is stored, so the template's own length has to go first. Zeroing
    // before the copy would bring it back.
    write(370, {0, 0});
    std::size_t p = 448;
    // Both are sums in progress: parent_len for the FORM 12 bytes before ENGN, holder_len for ENGN
    // itself. The 198 already includes the 8-byte headers of CONS, GUNS and MISS.
    int parent_len = 198, holder_len = 76;
    if (c.flames > 0) {
      copy(446, 457, p);
      // The length is written as one byte: 8 flames give 4 + 224 = 228, while 9 would give 256 and
      // wrap to 0.
      write(p + 7, {static_cast<std::uint8_t>(4 + 28 * c.flames)});
      p += 12;
      holder_len += 12;
      for (int i = 0; i < c.flames; ++i) {
        Bytes cone = raw("CONE");
        // The 20 data bytes are the 8-byte name and three floats; with the header a flame takes
        // 28.
        append_be32(cone, 20);
        append_fixed(cone, "pir_aft", 8);
        for (float v : {0.0f, -0.05f, -3.5f}) append_f32(cone, v);
        write(p, cone);
        p += 28;
        holder_len += 28;
      }
      parent_len += 4 + 28 * c.flames;
    } else {
      // Without flames no CONS is written, so its header must leave the sum again.
      parent_len -= 8;
    }
    write(358, {0, 0});

    // Template bytes 458 to 485, as long as one flame, are left out, since the flames were written
    // above.
    copy(486, 529, p);
    const std::size_t guns_len_at = p + 6;
    write(guns_len_at, {0, 0});
    p += 44;
    // The copied block of 44 bytes less its 8-byte header; mounts are added to this.
    int guns_len = 36;
    for (const std::string& hp : c.gun_hardpoints) {
      Bytes gun = raw("GUN_");
      append_be32(gun, static_cast<std::uint32_t>(8 + hp.size() + 1));
      append_le32(gun, 0);
      append_le32(gun, 0);
      append_cstr(gun, hp);
      // The pad byte is not in the mount's own length but counts in that of GUNS. For "abcd" the
      // length is 13 and the record grows from 21 to 22 bytes.
      if (gun.size() % 2 != 0) gun.push_back(0);
      write(p, gun);
      p += gun.size();
      guns_len += static_cast<int>(gun.size());
    }
    add_word(guns_len_at, guns_len);
    parent_len += guns_len;

    copy(596, 659, p);
    const std::size_t miss_len_at = p + 6, names_len_at = p + 62;
    write(miss_len_at, {0, 0});
    write(names_len_at, {0, 0});
    p += 64;
    int miss_len = 56, names_len = 0;
    for (const std::string& hp : c.missile_hardpoints) {
      Bytes n;
      append_cstr(n, hp);
      write(p, n);
      p += n.size();
      miss_len += static_cast<int>(n.size());
      names_len += static_cast<int>(n.size());
    }
    // Unlike a gun's pad byte, this one is counted in the name length as well: "ab" and "abc" give
    // 7, stored as 8.
    if (names_len % 2 != 0) {
      write(p, {0});
      ++p;
      ++miss_len;
      ++names_len;
    }
    add_word(names_len_at, names_len);
    // Mounts form a second pass because all names must stand together before the first mount.
    for (std::size_t i = 0; i < c.missile_hardpoints.size(); ++i) {
      Bytes m = raw("MIS_");
      append_be32(m, 8);
      append_le32(m, 1);
      append_le32(m, 1);
      write(p, m);
      p += 16;
      miss_len += 16;
    }
    add_word(miss_len_at, miss_len);
    parent_len += miss_len;

    copy(704, 1085, p);
    p += 382;
    // These come last because p and both sums are final only now. The outer length leaves out its
    // own 8 header bytes.
    add_word(6, static_cast<int>(p) - 8);
    add_word(358, parent_len);
    add_word(370, holder_len);
    return out_;
  }

 private:
  void write(std::size_t at, const Bytes& data) {
    // The buffer grows only when needed and gaps are filled with zeros, so a write inside it
    // replaces bytes in place.
    if (out_.size() < at + data.size()) out_.resize(at + data.size());
    std::copy(data.begin(), data.end(), out_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // The end b is included: copy(0, 38, 0) moves 39 bytes.
  void copy(std::size_t a, std::size_t b, std::size_t to) {
    write(to, Bytes(t_.begin() + static_cast<std::ptrdiff_t>(a),
                    t_.begin() + static_cast<std::ptrdiff_t>(b + 1)));
  }
  void add_word(std::size_t at, int delta) {
    int v = be16_at(out_, at) + delta;
    // Keeps a sum that does not fit 16 bits from being cut off silently. The failure leaves only
    // this method, so build carries on.
    ASSERT_TRUE(v >= 0 && v <= 0xFFFF);
    write(at, {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  }

  const Bytes& t_;
  Bytes out_;
};

// Searches depth first. The pointer refers into the caller's tree and is valid only as long as
// that tree.
const IffNode* find_node(const std::vector<IffNode>& nodes, std::int32_t offset) {
  for (const IffNode& n : nodes) {
    if (n.offset == offset) return &n;
    if (const IffNode* inner = find_node(n.children, offset)) return inner;
  }
  return nullptr;
}

// Looks at direct children only, so an item nested one level too deep does not count.
bool has_child(const IffNode& parent, std::int32_t offset) {
  for (const IffNode& c : parent.children) {
    if (c.offset == offset) return true;
  }
  return false;
}

TEST(ShipTemplate, IsLoadableAtItsFixedSize) {
  BuiltShip t = build_ship_template();
  EXPECT_EQ(t.bytes.size(), kTemplateSize);
  EXPECT_EQ(u8_at(t.bytes, 8), 'S');
  EXPECT_TRUE(parse_iff_tree(t.bytes).ok());
}

TEST(ShipTemplate, NewShipBuiltFromItNestsAndLoads) {
  const Bytes t = build_ship_template().bytes;
  const ShipSpec tpl = ship_template_spec();
  const std::vector<NewShipCase> cases = {
      {"kestrel", 1, {"gun_l", "gun_r"}, {"msl_l"}},
      {"abc", 0, {}, {}},
      {"wisp", 2, {"abcd"}, {"ab", "abc"}},
      {"hauler_9", 8, {"g1", "gun_two", "g333", "nose_gun_long", "x"}, {"m1", "m2", "m3", "m44"}},
  };
  for (const NewShipCase& c : cases) {
    SCOPED_TRACE(c.mesh_base + " with " + std::to_string(c.flames) + " flames");
    const Bytes b = NewShipFile(t).build(c);
    IffTree tree = parse_iff_tree(b);
    ASSERT_TRUE(tree.ok()) << tree.error;
    ASSERT_EQ(tree.items.size(), 1u);
    EXPECT_EQ(tree.items[0].length + 8, b.size());

    // The loader's search order, each search starting at the item found before.
    std::int32_t base = find_from(b, 0, "BASE", 8);
    EXPECT_EQ(base, 32);
    EXPECT_EQ(cstr_at(b, base + 8), c.mesh_base);
    std::int32_t phys = find_from(b, base, "PHYS", 8);
    EXPECT_EQ(phys, 50);
    EXPECT_EQ(find_from(b, phys, "SLID", 8), -1);
    std::int32_t hitp = find_from(b, phys, "HITP", 8);
    EXPECT_EQ(hitp, 62);
    std::int32_t engn = find_from(b, hitp, "ENGN", 12);
    ASSERT_EQ(engn, 364);
    EXPECT_EQ(f32_at(b, engn + 0x20), tpl.speed_max);
    EXPECT_EQ(find_from(b, engn, "BOOS", 8), -1);
    std::int32_t guns = find_from(b, engn, "GUNS", 12);
    // One flame takes 12 + 28 = 40 bytes and moves GUNS from 448 to 488.
    const std::int32_t flames_size = c.flames > 0 ? 12 + 28 * c.flames : 0;
    EXPECT_EQ(guns, 448 + flames_size) << "GUNS begins where ENGN ends";
    std::int32_t miss = find_from(b, guns, "MISS", 12);
    ASSERT_GT(miss, guns);
    std::int32_t decy = find_from(b, miss, "DECY", 8);
    ASSERT_GT(decy, miss);
    EXPECT_EQ(i32_at(b, decy + 8), *tpl.decoys);
    std::int32_t fshd = find_from(b, decy, "FSHD", 12);
    ASSERT_GT(fshd, decy);
    EXPECT_EQ(f32_at(b, fshd + 0x34), tpl.shields->front);
    std::int32_t armr = find_from(b, fshd, "ARMR", 12);
    ASSERT_GT(armr, fshd);
    EXPECT_EQ(f32_at(b, armr + 0x14), tpl.armour->front);

    // ENGN, GUNS and MISS sit in the FORM whose header is 12 bytes before ENGN; CONS in ENGN.
    const IffNode* parent = find_node(tree.items, engn - 12);
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(has_child(*parent, engn) && has_child(*parent, guns) && has_child(*parent, miss));
    const IffNode* engn_node = find_node(tree.items, engn);
    ASSERT_NE(engn_node, nullptr);
    EXPECT_EQ(engn + 8 + static_cast<std::int32_t>(engn_node->length), guns);
    std::int32_t cons = find_from(b, engn, "CONS", 12);
    if (c.flames > 0) {
      EXPECT_EQ(cons, 448);
      EXPECT_TRUE(has_child(*engn_node, cons));
      EXPECT_EQ(find_node(tree.items, cons)->children.size(), static_cast<std::size_t>(c.flames));
      // The first flame starts at +12; after its 8-byte header, the 8-byte name and two floats,
      // the third float is at +24.
      EXPECT_EQ(f32_at(b, cons + 12 + 24), -3.5f);
    } else {
      // The search does not stop at ENGN's end, so only a match before GUNS would be an error.
      EXPECT_FALSE(cons > 0 && cons < guns);
    }

    // Gun mounts from GUNS+44, walked by their length bytes.
    std::vector<std::string> gun_names;
    const int guns_len = be16_at(b, guns + 6);
    for (int d = 0; d < guns_len - 44;) {
      gun_names.push_back(cstr_at(b, guns + 44 + d + 16));
      int size = u8_at(b, guns + 44 + d + 7) + 8;
      d += size + size % 2;
    }
    EXPECT_EQ(gun_names, c.gun_hardpoints);

    // Missile names from MISS+64, mounts counted from the FORM's end.
    const int k = be16_at(b, miss + 62);
    std::vector<std::string> missile_names;
    for (int p = 64; p < 64 + k; p += static_cast<int>(missile_names.back().size()) + 1) {
      missile_names.push_back(cstr_at(b, miss + p));
      // The name length includes the pad byte, which reads as an empty name. With length 8, "ab"
      // and "abc" end at 71 and the byte there is the pad.
      if (missile_names.back().empty()) {
        missile_names.pop_back();  // the pad byte
        break;
      }
    }
    EXPECT_EQ(missile_names, c.missile_hardpoints);
    const int e = be16_at(b, miss + 6) + 8;
    const int mounts = (e - (64 + k)) / 16;
    ASSERT_EQ(static_cast<std::size_t>(mounts), c.missile_hardpoints.size());
    for (int i = 0; i < mounts; ++i) {
      const int data = e - 8 - 16 * (mounts - 1 - i);
      EXPECT_EQ(id_at(b, miss + data - 8), "MIS_");
      EXPECT_EQ(u8_at(b, miss + data), 1);
    }
  }
}

}  // namespace
}  // namespace zkv::testkit
