/*
 * Checks how gun and missile defaults are recorded in INI files and read back, with one section
 * per weapon name. Numbers mostly travel as text, so what was recorded comes back character by
 * character. The two kinds differ when nothing is recorded: a gun gives no result, while a missile
 * gives a set of zeros. Tests therefore look both at the keys in the file and at the values
 * returned.
 */
#include "weapons/weapon_defaults.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zkv {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class WeaponDefaultsTest : public ::testing::Test {
 protected:
  // Must stay declared ahead of the two INI files: members are initialised in declaration order,
  // and both paths are built from it.
  testing::TempDir dir_;
  IniFile bullet_{dir_ / "bullet.def"};
  IniFile missile_{dir_ / "missile.def"};
};

TEST_F(WeaponDefaultsTest, GunDefaultsAreWrittenInTableOrderAndReadBack) {
  // The values follow the key order checked below, and the final true is written as "1".
  GunDefaults values{"1800", "2200", "250", "10", "28", "1000", true};
  RecordGunDefaults(bullet_, "Ion Pulse", values);
  EXPECT_EQ(bullet_.ReadSectionValues("Ion Pulse"), (Pairs{{"Speed", "1800"},
                                                           {"Range", "2200"},
                                                           {"Delay", "250"},
                                                           {"Energy", "10"},
                                                           {"Damage", "28"},
                                                           {"Name", "1000"},
                                                           {"NeedsAmmo", "1"}}));
  EXPECT_EQ(RecordedGunDefaults(bullet_, "ion pulse"), values);  // names regardless of case

  values.speed = "1900";
  values.needs_ammo = false;
  RecordGunDefaults(bullet_, "Ion Pulse", values);  // replaces, keeps one section
  EXPECT_EQ(RecordedGunDefaults(bullet_, "Ion Pulse"), values);
  // Recording again has to overwrite the seven keys; appending them would leave fourteen.
  EXPECT_EQ(bullet_.ReadSection("Ion Pulse").size(), 7u);
}

// The two questions read Speed differently. "fast" is no integer, so it does not count as
// recorded, yet its text is not "0", so it can be restored. "00" gives the same pair because it
// reads as zero but is a different text. "0x10" is accepted as a non-zero integer and passes both.
TEST_F(WeaponDefaultsTest, WhatCountsAsRecordedAndRestorable) {
  struct Case {
    const char* speed;  // nullptr: no section at all
    bool recorded;      // Speed reads as a non-zero integer
    bool restorable;    // Speed's text is not exactly "0"
  };
  const Case cases[] = {
      {nullptr, false, false}, {"0", false, false},   {"1800", true, true},
      {"0x10", true, true},    {"fast", false, true}, {"00", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed ? c.speed : "(none)");
    // Clears the key left by the case before, so the nullptr case really runs without a section.
    bullet_.EraseSection("Hull Flak");
    if (c.speed) bullet_.WriteString("Hull Flak", "Speed", c.speed);
    EXPECT_EQ(GunDefaultsRecorded(bullet_, "Hull Flak"), c.recorded);
    const auto restored = RecordedGunDefaults(bullet_, "Hull Flak");
    ASSERT_EQ(restored.has_value(), c.restorable);
    if (restored) {
      // The text comes back as written: "0x10" stays "0x10" and is not turned into 16.
      EXPECT_EQ(restored->speed, c.speed);
      EXPECT_EQ(restored->range, "0");  // missing keys read as "0"
      EXPECT_FALSE(restored->needs_ammo);
    }
  }
}

TEST_F(WeaponDefaultsTest, MissileDefaultsRoundTripAndAMissingSectionRestoresZeros) {
  // Y and P get 40 and 41, so exchanging the two keys would fail the checks below.
  const MissileDefaults values{"1000", "700", "5000", "2800", "40",  "41", "0", "300", "1500",
                               "60",   "40",  "2005", true,   "750", "4",  6,   2049};
  RecordMissileDefaults(missile_, "Hydra Cluster", values);
  std::vector<std::string> keys;
  for (const auto& [key, value] : missile_.ReadSectionValues("Hydra Cluster")) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"LockTime", "Speed", "Duration", "Range", "Y", "P",
                                            "SpinRate", "Acceleration", "Delay", "Damage", "Spoof",
                                            "Name", "Spawn", "SpawnDelay", "SpawnCount",
                                            "SpawnMiss", "Flags"}));
  EXPECT_EQ(missile_.ReadString("Hydra Cluster", "Y", ""), "40");
  EXPECT_EQ(missile_.ReadString("Hydra Cluster", "P", ""), "41");
  EXPECT_EQ(RecordedMissileDefaults(missile_, "Hydra Cluster"), values);
  EXPECT_TRUE(MissileDefaultsRecorded(missile_, "Hydra Cluster"));

  missile_.EraseSection("Hydra Cluster");
  EXPECT_FALSE(MissileDefaultsRecorded(missile_, "Hydra Cluster"));
  // The result is a plain value, so callers cannot tell from it that the section was missing;
  // MissileDefaultsRecorded answers that.
  const MissileDefaults zeros = RecordedMissileDefaults(missile_, "Hydra Cluster");
  EXPECT_EQ(zeros, MissileDefaults{});
  // Pins the default text to "0", because the comparison with MissileDefaults{} alone would also
  // pass if both held empty strings.
  EXPECT_EQ(zeros.speed, "0");
  EXPECT_FALSE(zeros.spawn);
  EXPECT_EQ(zeros.spawn_missile, 0);
}

}  // namespace
}  // namespace zkv
