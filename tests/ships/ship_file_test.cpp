// Reading ship files: every value from its item, the mounts and turrets, the
// editing mode and the booster, and the refusal of files that are broken.
#include "ships/ship_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "gamefile/errors.h"
#include "gamefile/iff_reader.h"
#include "ship_fixture.h"

namespace zkv {
namespace {

using testkit::BoosterSpec;
using testkit::ShipSpec;

// Every value of a ship built with distinct values comes back at its place.
TEST(ShipFileTest, ReadsEveryValueItemMountAndTurret) {
  testing::ShipFolder folder;
  ShipSpec plan;
  // Two gun turrets but one missile turret, with types that differ, so a mix-up of the two kinds
  // or of their order shows.
  plan.gun_turrets = {{"tur_a", 7}, {"tur_b", 8}};
  plan.missile_turrets = {{"tur_m", 4}};
  plan.guns->mounts = {{3, 0, "gun_l"}, {4, 120, "gun_r"}};
  const auto built = folder.Write(plan);
  const auto& l = built.layout;

  // What the reader finds is compared with the plan for the values and with the builder's layout
  // for the offsets, so neither side relies on the reader's own arithmetic.
  const LoadedShip loaded = ReadShipFile(folder.Path());
  const ShipRecord& s = loaded.ship;
  EXPECT_FALSE(loaded.ReducedEditing);
  EXPECT_EQ(s.MeshName, "kestrel");
  // The plan has no booster, so its offset must be -1, the mark of an absent item. Every other
  // offset must be the place where the builder put the item.
  const std::pair<std::int32_t, std::int32_t> offsets[] = {
      {s.BaseOffset, l.base}, {s.PhysOffset, l.phys}, {s.HitpOffset, l.hitp},
      {s.EngnOffset, l.engn}, {s.BoosOffset, -1},     {s.GunsOffset, l.guns},
      {s.MissOffset, l.miss}, {s.DecyOffset, l.decy}, {s.FshdOffset, l.fshd},
      {s.ArmrOffset, l.armr}};
  for (const auto& [found, written] : offsets) EXPECT_EQ(found, written);

  // These are the values ShipSpec starts with, as the plan above changes only guns and turrets. No
  // two are equal, so a value read from its neighbour's place fails. A changed default in ShipSpec
  // needs the same change here.
  const std::pair<ShipValue, std::int64_t> values[] = {{kMass, 2250},
                                                       {kHitPoints, 430},
                                                       {kSpeedMax, 520},
                                                       {kSpeedStd, 380},
                                                       {kSpeedMin, 90},
                                                       {kAcceleration, 145},
                                                       {kAfterburnerSpeed, 910},
                                                       {kAfterburnerAccel, 260},
                                                       {kAfterburnerFuel, 35},
                                                       {kYaw, 62},
                                                       {kPitch, 58},
                                                       {kRoll, 97},
                                                       {kRateOfChange, 13},
                                                       {kGunEnergy, 640},
                                                       {kGunRechargeMin, 24},
                                                       {kGunRechargeNormal, 36},
                                                       {kGunRechargeMax, 48},
                                                       {kDecoys, 6},
                                                       {kShieldFront, 220},
                                                       {kShieldRear, 180},
                                                       {kShieldRechargeMin, 8},
                                                       {kShieldRechargeStd, 12},
                                                       {kShieldRechargeMax, 16},
                                                       {kArmourFront, 150},
                                                       {kArmourRear, 110},
                                                       {kArmourLeft, 125},
                                                       {kArmourRight, 130}};
  // Stops the test when the number of ship values changes and this table does not, so a new value
  // cannot go unchecked.
  ASSERT_EQ(std::size(values), static_cast<std::size_t>(kShipValueCount));
  for (const auto& [value, expected] : values) EXPECT_EQ(loaded.values[value], expected) << value;

  ASSERT_EQ(s.GunMounts.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(s.GunMounts[i].GunType, plan.guns->mounts[i].gun_type);
    EXPECT_EQ(s.GunMounts[i].Ammo, plan.guns->mounts[i].ammo);
    EXPECT_EQ(s.GunMounts[i].HardpointName, plan.guns->mounts[i].hardpoint);
    // The offset points at the mount's data, not at its chunk header. The same holds for the
    // missile mounts below.
    EXPECT_EQ(s.GunMounts[i].DataOffset, l.gun_mounts[i].data_offset);
  }
  EXPECT_EQ(s.MissileHardpointNames, (std::vector<std::string>{"msl_l", "msl_r"}));
  ASSERT_EQ(s.MissileMounts.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(s.MissileMounts[i].MissileType, plan.miss->mounts[i].missile_type);
    EXPECT_EQ(s.MissileMounts[i].Count, plan.miss->mounts[i].count);
    EXPECT_EQ(s.MissileMounts[i].DataOffset, l.missile_mounts[i].data_offset);
  }
  ASSERT_EQ(s.GunTurrets.size(), 2u);
  EXPECT_EQ(s.GunTurrets[1].TurretName, "tur_b");
  EXPECT_EQ(s.GunTurrets[1].GunType, 8);
  EXPECT_EQ(s.GunTurrets[1].TypeOffset, l.gun_turret_types[1]);
  ASSERT_EQ(s.MissileTurrets.size(), 1u);
  EXPECT_EQ(s.MissileTurrets[0].TurretName, "tur_m");
  EXPECT_EQ(s.MissileTurrets[0].MissileType, 4);
  EXPECT_EQ(s.MissileTurrets[0].TypeOffset, l.missile_turret_types[0]);

  EXPECT_FALSE(s.AutoslideInFile);
  EXPECT_FALSE(s.BoosterInFile);
  EXPECT_FALSE(s.BoosterWanted);
  // Without a booster in the file the record still carries a full set of values, the defaults.
  EXPECT_EQ(s.BoosterValues, kDefaultBoosterValues);
}

TEST(ShipFileTest, SinglesRoundHalfToEven) {
  // A half goes to the even neighbour: 250.5 gives 250 but 251.5 gives 252, and -1.5 gives -2. The
  // last case is beyond 32 bits, so the values must be held in a wider type.
  const std::pair<float, std::int64_t> cases[] = {
      {250.5f, 250}, {251.5f, 252}, {-0.5f, 0}, {-1.5f, -2}, {99.49f, 99}, {1e10f, 10000000000}};
  for (const auto& [stored, shown] : cases) {
    testing::ShipFolder folder;
    ShipSpec plan;
    plan.speed_max = stored;
    folder.Write(plan);
    EXPECT_EQ(ReadShipFile(folder.Path()).values[kSpeedMax], shown) << stored;
  }
}

TEST(ShipFileTest, ModeAutoslideBoosterAndAbsentItems) {
  testing::ShipFolder folder;
  ShipSpec plan;
  plan.form_type = testkit::kReducedFormType;
  plan.autoslide = true;
  plan.booster = BoosterSpec{};
  // Resetting an optional part leaves its chunk out of the built file. The guns, engine and
  // physics stay, and the file must still load.
  plan.hit_points.reset();
  plan.shields.reset();
  plan.armour.reset();
  plan.miss.reset();
  plan.decoys.reset();
  const auto built = folder.Write(plan);

  const LoadedShip loaded = ReadShipFile(folder.Path());
  const ShipRecord& s = loaded.ship;
  EXPECT_TRUE(loaded.ReducedEditing);
  EXPECT_TRUE(s.AutoslideInFile);
  EXPECT_EQ(s.SlidOffset, built.layout.slid);
  EXPECT_TRUE(s.BoosterInFile);
  EXPECT_TRUE(s.BoosterWanted);
  EXPECT_EQ(s.BoosOffset, built.layout.boos);
  // Singles 1-11 and 13 of the chunk; single 12 (9100) is not a booster value.
  EXPECT_EQ(s.BoosterValues,
            (std::array<std::int32_t, 12>{400, 900, 44, 33, 95, 22, 70, 60, 125, 115, 3200, 20}));
  for (std::int32_t offset :
       {s.HitpOffset, s.MissOffset, s.DecyOffset, s.FshdOffset, s.ArmrOffset}) {
    EXPECT_EQ(offset, -1);
  }
  EXPECT_TRUE(s.MissileMounts.empty());
  EXPECT_TRUE(s.MissileHardpointNames.empty());
  // An absent item reads as 0, so the value alone does not tell a missing chunk from a stored
  // zero. The offset of -1 does.
  EXPECT_EQ(loaded.values[kHitPoints], 0);
}

// Only the lowest byte of a mount's length counts, rounded up to even: a
// length of 13 takes 22 bytes.
TEST(ShipFileTest, GunMountsStepByTheirEvenSize) {
  testing::ShipFolder folder;
  ShipSpec plan;
  // With four-letter names each mount has a length of 13. Rounded up to 14 and with the 8-byte
  // chunk header added, that makes steps of 22 bytes.
  plan.guns->mounts = {{1, 0, "gn01"}, {2, 5, "gn02"}, {3, 0, "gn03"}};
  folder.Write(plan);
  const ShipRecord s = ReadShipFile(folder.Path()).ship;
  ASSERT_EQ(s.GunMounts.size(), 3u);
  EXPECT_EQ(s.GunMounts[0].DataOffset, 52);
  // The data of the three mounts starts at 52, 74 and 96. A step that left out the rounding would
  // be 21 and miss the second mount.
  EXPECT_EQ(s.GunMounts[1].DataOffset, 52 + 22);
  EXPECT_EQ(s.GunMounts[2].DataOffset, 52 + 44);
  EXPECT_EQ(s.GunMounts[2].HardpointName, "gn03");
  EXPECT_EQ(s.GunMounts[1].Ammo, 5);
}

// The missile mounts are counted from the FORM's end: 40 bytes after the
// names chunk give two mounts, the last 32 bytes.
TEST(ShipFileTest, MissileMountsCountBackFromTheFormEnd) {
  testing::ShipFolder folder;
  ShipSpec plan;
  // Each name ends in a zero byte: 3 bytes for "ab" and 4 for "cde". A reader that skips the 7
  // bytes but not the pad byte loses its place.
  plan.miss->hardpoints = {"ab", "cde"};  // 7 name bytes: an odd chunk with a pad byte
  // An empty chunk is just its 8-byte header. With two mounts of 16 bytes that makes the 40 bytes:
  // 40 / 16 gives 2, and the 8 left over lie before the mounts.
  plan.miss->before_mounts = {testkit::chunk("NOTE", {})};
  plan.miss->mounts = {{5, 9}, {6, 0}};
  const auto built = folder.Write(plan);
  const ShipRecord s = ReadShipFile(folder.Path()).ship;
  EXPECT_EQ(s.MissileHardpointNames, (std::vector<std::string>{"ab", "cde"}));
  ASSERT_EQ(s.MissileMounts.size(), 2u);
  // Counting on from the names chunk would start at the NOTE header, 8 bytes too early. The mounts
  // begin 32 and 16 bytes before the FORM's end.
  EXPECT_EQ(s.MissileMounts[0].DataOffset, built.layout.missile_mounts[0].data_offset);
  EXPECT_EQ(s.MissileMounts[1].DataOffset, built.layout.missile_mounts[1].data_offset);
  EXPECT_EQ(s.MissileMounts[0].MissileType, 5);
  EXPECT_EQ(s.MissileMounts[0].Count, 9);
}

TEST(ShipFileTest, BrokenFilesAreRefusedAndReleaseTheirHandles) {
  struct Case {
    const char* what;
    std::function<void(ShipSpec&)> change;
    std::string error;
    std::size_t keep = 0;  // bytes kept of the built file (0: all)
  };
  const std::string range = "Range check error";
  // Built only for its layout, which tells where the first gun mount's header lies. Cutting 10
  // bytes after that point leaves the 8-byte header and two bytes of data.
  const auto plain = testkit::build_ship(ShipSpec{});
  const std::vector<Case> cases = {
      {"17 gun mounts",
       [](ShipSpec& s) {
         s.guns->mounts.assign(17, {1, 0, "g"});
       },
       range},
      {"17 missile mounts",
       [](ShipSpec& s) {
         s.miss->mounts.assign(17, {1, 1});
       },
       range},
      {"17 missile names", [](ShipSpec& s) { s.miss->hardpoints.assign(17, "m"); }, range},
      {"129 gun turrets",
       [](ShipSpec& s) {
         s.gun_turrets.assign(129, {"t", 1});
       },
       range},
      {"129 missile turrets",
       [](ShipSpec& s) {
         s.missile_turrets.assign(129, {"t", 1});
       },
       range},
      {"negative booster value",
       [](ShipSpec& s) {
         s.booster = BoosterSpec{};
         // Index 12 is the thirteenth single, the last one the reader takes. Index 11 would not
         // do, as that single is no booster value.
         s.booster->singles[12] = -3;
       },
       range},
      {"no PHYS", [](ShipSpec& s) { s.phys = false; }, "is not a ship file: it has no PHYS chunk."},
      {"no ENGN", [](ShipSpec& s) { s.engn = false; }, "is not a ship file: it has no ENGN form."},
      // Cut inside the first gun mount: the GUNS length runs past the end.
      {"truncated in the gun mounts", [](ShipSpec&) {}, "Read beyond end of file",
       static_cast<std::size_t>(plain.layout.gun_mounts[0].header + 10)},
      {"truncated in the header", [](ShipSpec&) {}, "EIffReader_ErrorInForm", 10},
  };

  for (const Case& c : cases) {
    testing::ShipFolder folder;
    ShipSpec plan;
    c.change(plan);
    testkit::BuiltShip built = testkit::build_ship(plan);
    // The cut is made on the finished bytes, so the lengths in the headers still promise the full
    // size.
    if (c.keep > 0) built.bytes = testkit::truncated(built.bytes, c.keep);
    testkit::write_file(folder.Path(), built.bytes);
    // Starts each case with all handles free. The count at the end then concerns this one read,
    // and handles must come out as 1, 2, 3 and so on; one still held would break the sequence.
    IffInit();
    try {
      ReadShipFile(folder.Path());
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const Error& e) {
      // Looks for a part of the message, as the cases list only the part that tells the errors
      // apart, such as which chunk is missing.
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
          << c.what << ": " << e.what();
    }
    // Every handle was given back: all 32 can be taken again.
    for (int h = 1; h <= kIffHandleCount; ++h) EXPECT_EQ(IffOpen(folder.Path()), h) << c.what;
    // The loop above has taken every handle, so they are released here for whatever runs next,
    // including tests after the last case.
    IffInit();
  }
}

}  // namespace
}  // namespace zkv
