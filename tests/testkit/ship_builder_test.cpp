// Built ship files present every item where, and in the order, the editor's loader looks for
// it, with every value at its displacement.
#include "testkit/ship_builder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "flat_scan.h"
#include "testkit/demo_content.h"

namespace zkv::testkit {
namespace {

using test::find_from;
using test::find_item;

// Describes ships, builds each one into bytes and walks those bytes to check that offsets and
// values agree with both the description and the builder's layout. ship_cases supplies the
// descriptions, and check_ship runs forward searches that mostly start at an item already found,
// kept in last. An optional item moves last only when the description has it, so an absent item
// must come back as -1 and leave the next search where it was. Two shorter tests pin the size of
// the default booster and the distinctness of the default values.
struct ShipCase {
  std::string name;
  ShipSpec plan;
};

std::vector<ShipCase> ship_cases() {
  std::vector<ShipCase> cases;
  cases.push_back({"default", ShipSpec{}});
  ShipSpec all;
  all.autoslide = true;
  all.booster = BoosterSpec{};
  all.flames = std::vector<FlameSpec>{{"f0", 8, 1, 2, 3}, {"flame_10", 10, 4, 5, 6}};
  all.gun_turrets = {{"tg1", 3}, {"tg2", 4}};
  all.missile_turrets = {{"tm1", 5}};
  // Large enough to reach the size check at the end of check_ship, which applies only above 4096.
  all.padding = 4500;
  all.speed_max = 250.5f;
  // The name takes five bytes with its terminator, an odd count, so the walk has to step over a
  // pad byte after this mount.
  all.guns->mounts.push_back({7, 40, "abcd"});
  // With terminators the names take 3 + 4 = 7 bytes, so the name block has an odd length and the
  // mounts cannot follow it directly on an even offset.
  all.miss->hardpoints = {"ab", "abc"};
  cases.push_back({"every optional item", all});
  ShipSpec no_miss;
  no_miss.miss.reset();
  no_miss.missile_turrets = {{"tm", 2}};
  cases.push_back({"no MISS but an MTUR turret", no_miss});
  // The walk in check_ship sets no upper limit, so all 17 mounts of each kind and all 129 gun
  // turrets must really be in the file and in the layout.
  ShipSpec crowded;
  crowded.guns->mounts.assign(17, GunMountSpec{2, 5, "g"});
  crowded.miss->mounts.assign(17, MissileMountSpec{1, 1});
  crowded.miss->hardpoints.assign(17, "m");
  for (int i = 0; i < 129; ++i) crowded.gun_turrets.push_back({"t" + std::to_string(i), 1});
  cases.push_back({"beyond the capacities", crowded});
  ShipSpec negative;
  negative.booster = BoosterSpec{};
  negative.booster->singles[3] = -5;
  cases.push_back({"negative booster value", negative});
  for (const DemoShip& d : demo_ships()) cases.push_back({"demo " + d.catalogue.name, d.ship});
  return cases;
}

// Walks the ship as the loader does and compares what it finds with the description and the layout.
void check_ship(const ShipSpec& s, const BuiltShip& built) {
  const Bytes& b = built.bytes;
  const ShipLayout& l = built.layout;
  EXPECT_EQ(l.size, static_cast<std::int32_t>(b.size()));

  std::int32_t base = find_from(b, 0, "BASE", 8);
  ASSERT_EQ(base, l.base);
  EXPECT_EQ(cstr_at(b, base + 8), s.mesh_name);

  std::int32_t phys = find_from(b, base, "PHYS", 8);
  ASSERT_EQ(phys, l.phys);
  EXPECT_EQ(be32_at(b, phys + 4), 4u);
  EXPECT_EQ(f32_at(b, phys + 8), s.mass);
  std::int32_t last = phys;

  // The result is not kept in last: HITP is searched from PHYS whether or not SLID is there. PHYS
  // takes 8 header bytes and 4 data bytes, so SLID can only begin at phys + 12.
  std::int32_t slid = find_from(b, phys, "SLID", 8);
  EXPECT_EQ(slid, s.autoslide ? phys + 12 : -1);
  EXPECT_EQ(slid, l.slid);
  if (slid > 0) {
    EXPECT_EQ(i32_at(b, slid + 8), 1);
  }

  std::int32_t hitp = find_from(b, last, "HITP", 8);
  EXPECT_EQ(hitp, l.hitp);
  if (s.hit_points) {
    // PHYS and SLID take 12 bytes each, which puts HITP 24 bytes after PHYS with SLID and 12
    // without.
    EXPECT_EQ(hitp, phys + (s.autoslide ? 24 : 12));
    EXPECT_EQ(f32_at(b, hitp + 8), *s.hit_points);
    last = hitp;
  } else {
    EXPECT_EQ(hitp, -1);
  }

  std::int32_t engn = find_from(b, last, "ENGN", 12);
  ASSERT_EQ(engn, l.engn);
  last = engn;
  // ENGN is the first child of its parent: the 12 bytes before it are the parent's FORM id, length
  // and type.
  EXPECT_EQ(id_at(b, engn - 12), "FORM");
  EXPECT_EQ(engn - 12, l.parent);
  // Displacements count from ENGN's own FORM header. The values at 0x2C and 0x30 have no
  // counterpart in the description and are not compared.
  const std::pair<int, float> engine[] = {{0x20, s.speed_max},
                                          {0x24, s.speed_std},
                                          {0x28, s.speed_min},
                                          {0x34, s.acceleration},
                                          {0x38, s.afterburner_speed},
                                          {0x3C, s.afterburner_accel},
                                          {0x40, s.afterburner_fuel},
                                          {0x44, s.pitch},
                                          {0x48, s.yaw},
                                          {0x4C, s.roll},
                                          {0x50, s.rate_of_change}};
  for (auto [at, v] : engine) EXPECT_EQ(f32_at(b, engn + at), v) << "ENGN+" << at;
  // The stored length leaves out the id and the length field, hence the 8.
  const std::int32_t engn_end = engn + 8 + static_cast<std::int32_t>(be32_at(b, engn + 4));

  std::int32_t boos = find_from(b, last, "BOOS", 8);
  EXPECT_EQ(boos, l.boos);
  if (s.booster) {
    ASSERT_GT(boos, 0);
    last = boos;
    std::int32_t boos_end = boos + 8 + static_cast<std::int32_t>(be32_at(b, boos + 4));
    // An odd end is rounded up by the pad byte, which belongs to ENGN's length but not to that of
    // BOOS.
    EXPECT_EQ(boos_end + boos_end % 2, engn_end) << "BOOS is the last child of ENGN";
    for (int i = 0; i < 13; ++i) EXPECT_EQ(f32_at(b, boos + 8 + 4 * i), s.booster->singles[i]);
  }

  std::int32_t guns = find_from(b, last, "GUNS", 12);
  EXPECT_EQ(guns, l.guns);
  if (s.guns) {
    ASSERT_EQ(guns, engn_end) << "GUNS begins where ENGN ends";
    last = guns;
    EXPECT_EQ(be32_at(b, guns + 16), 24u) << "GUNS+12..+43 is one 32-byte chunk";
    EXPECT_EQ(f32_at(b, guns + 0x1C), s.guns->energy);
    EXPECT_EQ(f32_at(b, guns + 0x20), s.guns->recharge_max);
    EXPECT_EQ(f32_at(b, guns + 0x24), s.guns->recharge_normal);
    EXPECT_EQ(f32_at(b, guns + 0x28), s.guns->recharge_min);
    // This is the low half of the big-endian length at +4, enough for a FORM below 64 KiB.
    const int form_len = be16_at(b, guns + 6);
    std::size_t n = 0;
    // The mounts start at +44 and the FORM ends at form_len + 8, so this bound lies 8 bytes before
    // the end of the mounts. No mount is missed, because each is longer than 8 bytes. With one
    // 18-byte mount form_len is 54: d = 0 is below 10 and runs, d = 18 stops. Without mounts
    // form_len is 36 and the loop is skipped.
    for (int d = 0; d < form_len - 44; ++n) {
      // Must come before the lookups by n, since a surplus mount in the file would index past the
      // description.
      ASSERT_LT(n, s.guns->mounts.size());
      const GunMountSpec& m = s.guns->mounts[n];
      const std::int32_t at = guns + 44 + d;
      EXPECT_EQ(at, l.gun_mounts[n].header);
      // Counted from GUNS: 44 bytes before the first mount plus the mount's 8-byte chunk header.
      EXPECT_EQ(l.gun_mounts[n].data_offset, d + 52);
      EXPECT_EQ(u8_at(b, at + 8), m.gun_type);
      EXPECT_EQ(i32_at(b, at + 12), m.ammo);
      EXPECT_EQ(cstr_at(b, at + 16), m.hardpoint);
      // Only the lowest length byte is read, so a mount's data must stay below 256 bytes. A length
      // of 13 gives 21 bytes, rounded up to 22.
      int size = u8_at(b, at + 7) + 8;
      d += size + size % 2;
    }
    EXPECT_EQ(n, s.guns->mounts.size());
  }

  std::int32_t miss = find_from(b, last, "MISS", 12);
  EXPECT_EQ(miss, l.miss);
  if (s.miss) {
    ASSERT_GT(miss, 0);
    last = miss;
    EXPECT_EQ(miss + 56, l.miss_names);
    const int k = be16_at(b, miss + 62);
    std::vector<std::string> names;
    // Each step passes the name just read and its terminator. The stored length must leave out a
    // pad byte, which would otherwise be read as an extra empty name.
    for (int p = 64; p < 64 + k; p += static_cast<int>(names.back().size()) + 1) {
      names.push_back(cstr_at(b, miss + p));
    }
    EXPECT_EQ(names, s.miss->hardpoints);
    const int e = be16_at(b, miss + 6) + 8;
    // A pad byte after the names leaves a remainder of 1, which the integer division drops.
    const int n = (e - (64 + k)) / 16;
    ASSERT_EQ(static_cast<std::size_t>(n), s.miss->mounts.size());
    for (int i = 0; i < n; ++i) {
      // Mounts are counted back from the FORM's end, 16 bytes each with the data in the last 8.
      // With two mounts the data lie at e - 24 and e - 8, whatever padding follows the names.
      const int data = e - 8 - 16 * (n - 1 - i);
      EXPECT_EQ(l.missile_mounts[i].data_offset, data);
      EXPECT_EQ(u8_at(b, miss + data), s.miss->mounts[i].missile_type);
      EXPECT_EQ(i32_at(b, miss + data + 4), s.miss->mounts[i].count);
    }
    std::int32_t decy = find_from(b, last, "DECY", 8);
    EXPECT_EQ(decy, l.decy);
    if (s.decoys) {
      ASSERT_GT(decy, 0);
      EXPECT_EQ(i32_at(b, decy + 8), *s.decoys);
      last = decy;
    }
  }

  std::int32_t fshd = find_from(b, last, "FSHD", 12);
  EXPECT_EQ(fshd, l.fshd);
  if (s.shields) {
    ASSERT_GT(fshd, 0);
    last = fshd;
    EXPECT_EQ(f32_at(b, fshd + 0x34), s.shields->front);
    EXPECT_EQ(f32_at(b, fshd + 0x38), s.shields->rear);
    EXPECT_EQ(f32_at(b, fshd + 0x28), s.shields->recharge_min);
    EXPECT_EQ(f32_at(b, fshd + 0x24), s.shields->recharge_std);
    EXPECT_EQ(f32_at(b, fshd + 0x20), s.shields->recharge_max);
  }
  // ARMR does not move last, because the turret searches below start again from the beginning of
  // the file.
  std::int32_t armr = find_from(b, last, "ARMR", 12);
  EXPECT_EQ(armr, l.armr);
  if (s.armour) {
    ASSERT_GT(armr, 0);
    EXPECT_EQ(f32_at(b, armr + 0x14), s.armour->front);
    EXPECT_EQ(f32_at(b, armr + 0x18), s.armour->rear);
    EXPECT_EQ(f32_at(b, armr + 0x1C), s.armour->left);
    EXPECT_EQ(f32_at(b, armr + 0x20), s.armour->right);
  }

  // Turrets: after TLST, each GTUR's first DATA and BULL, each MTUR's DATA and MISL.
  struct Kind {
    const char* form;
    const char* type_chunk;
    const std::vector<TurretSpec>& plan;
    const std::vector<std::int32_t>& layout;
  };
  for (const Kind& kind : {Kind{"GTUR", "BULL", s.gun_turrets, l.gun_turret_types},
                           Kind{"MTUR", "MISL", s.missile_turrets, l.missile_turret_types}}) {
    // Each kind starts at 0, so the order of gun and missile turrets in the file does not matter.
    // The searches carry pos forward, which ties a DATA and a type chunk to the turret found just
    // before them.
    std::int32_t pos = 0;
    std::size_t n = 0;
    if (find_item(b, pos, "TLST", 12) > 0) {
      while (find_item(b, pos, kind.form, 12) > 0) {
        ASSERT_LT(n, kind.plan.size());
        std::int32_t data = find_item(b, pos, "DATA", 8);
        EXPECT_EQ(cstr_at(b, data + 8), kind.plan[n].name);
        // Adding 8 skips the chunk header, so this is the offset of the type byte itself, as the
        // layout records it.
        std::int32_t type = find_item(b, pos, kind.type_chunk, 8) + 8;
        EXPECT_EQ(type, kind.layout[n]);
        EXPECT_EQ(u8_at(b, type), kind.plan[n].type);
        ++n;
      }
    }
    EXPECT_EQ(n, kind.plan.size()) << kind.form;
  }

  if (s.padding > 4096) {
    EXPECT_GT(static_cast<std::int32_t>(b.size()) - phys, 4096);
  }
}

TEST(ShipBuilder, LoaderFindsEveryItemAndValue) {
  for (const ShipCase& c : ship_cases()) {
    SCOPED_TRACE(c.name);
    // A failed ASSERT leaves only check_ship, so the remaining cases still run, and the trace
    // names the one that failed.
    check_ship(c.plan, build_ship(c.plan));
  }
}

TEST(ShipBuilder, DefaultBoosterIsTheSizeTheEditorInserts) {
  ShipSpec s;
  s.booster = BoosterSpec{};
  BuiltShip built = build_ship(s);
  // 8 header bytes, 105 data bytes and 1 pad byte make 114; GUNS follows at once because BOOS
  // closes ENGN.
  EXPECT_EQ(built.layout.guns - built.layout.boos, 114);
  EXPECT_EQ(be32_at(built.bytes, built.layout.boos + 4), 105u);
}

TEST(ShipBuilder, DefaultValuesAreDistinct) {
  // Distinct values make a value read from the wrong place visible.
  ShipSpec s;
  const std::vector<float> values = {s.mass,
                                     *s.hit_points,
                                     s.speed_max,
                                     s.speed_std,
                                     s.speed_min,
                                     s.acceleration,
                                     s.afterburner_speed,
                                     s.afterburner_accel,
                                     s.afterburner_fuel,
                                     s.yaw,
                                     s.pitch,
                                     s.roll,
                                     s.rate_of_change,
                                     s.guns->energy,
                                     s.guns->recharge_max,
                                     s.guns->recharge_normal,
                                     s.guns->recharge_min,
                                     static_cast<float>(*s.decoys),
                                     s.shields->front,
                                     s.shields->rear,
                                     s.shields->recharge_max,
                                     s.shields->recharge_std,
                                     s.shields->recharge_min,
                                     s.armour->front,
                                     s.armour->rear,
                                     s.armour->left,
                                     s.armour->right};
  // A set drops duplicates, so two equal defaults would make it smaller than the list.
  EXPECT_EQ(std::set<float>(values.begin(), values.end()).size(), values.size());
}

}  // namespace
}  // namespace zkv::testkit
