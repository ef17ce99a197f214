// The core readers and writers on odd game folders (testkit/odd_game.h).
#include <gtest/gtest.h>

#include "ships/ship_file.h"
#include "support/temp_dir.h"
#include "testkit/odd_game.h"

namespace zkv {
namespace {

namespace odd = zkv::oddgame;

TEST(OddCoreTest, EveryShipFileReadsAsItWasWritten) {
  testing::TempDir dir;
  const odd::OddGame game = odd::BuildOddGame(dir.path());
  for (const auto& truth : game.ships) {
    SCOPED_TRACE(truth.name);
    const LoadedShip loaded = ReadShipFile(game.ShipPath(truth).string());
    EXPECT_EQ(loaded.ReducedEditing, !truth.full_mode);
    EXPECT_EQ(loaded.ship.MeshName, truth.mesh_name);
    EXPECT_EQ(loaded.ship.AutoslideInFile, truth.slid);
    EXPECT_EQ(loaded.ship.BoosterInFile, truth.boos);
    for (const auto& v : truth.values) {
      bool found = false;
      for (std::size_t i = 0; i < kShipValueFields.size(); ++i) {
        if (v.control != kShipValueFields[i].control) continue;
        found = true;
        EXPECT_EQ(loaded.values[i], v.shown) << v.control;
      }
      EXPECT_TRUE(found) << v.control;
    }
    ASSERT_EQ(loaded.ship.GunMounts.size(), truth.gun_mounts.size());
    for (std::size_t i = 0; i < truth.gun_mounts.size(); ++i) {
      EXPECT_EQ(loaded.ship.GunMounts[i].GunType, truth.gun_mounts[i].type);
      EXPECT_EQ(loaded.ship.GunMounts[i].Ammo, truth.gun_mounts[i].ammo);
      EXPECT_EQ(loaded.ship.GunMounts[i].HardpointName, truth.gun_mounts[i].hardpoint);
    }
    EXPECT_EQ(loaded.ship.MissileHardpointNames, truth.missile_hardpoints);
    ASSERT_EQ(loaded.ship.MissileMounts.size(), truth.missile_mounts.size());
    for (std::size_t i = 0; i < truth.missile_mounts.size(); ++i) {
      EXPECT_EQ(loaded.ship.MissileMounts[i].MissileType, truth.missile_mounts[i].type);
      EXPECT_EQ(loaded.ship.MissileMounts[i].Count, truth.missile_mounts[i].count);
    }
    ASSERT_EQ(loaded.ship.GunTurrets.size(), truth.gun_turrets.size());
    for (std::size_t i = 0; i < truth.gun_turrets.size(); ++i) {
      EXPECT_EQ(loaded.ship.GunTurrets[i].TurretName, truth.gun_turrets[i].name);
      EXPECT_EQ(loaded.ship.GunTurrets[i].GunType, truth.gun_turrets[i].type);
      EXPECT_EQ(loaded.ship.GunTurrets[i].TypeOffset,
                static_cast<std::int32_t>(truth.gun_turrets[i].type_offset));
    }
    ASSERT_EQ(loaded.ship.MissileTurrets.size(), truth.missile_turrets.size());
    for (std::size_t i = 0; i < truth.missile_turrets.size(); ++i) {
      EXPECT_EQ(loaded.ship.MissileTurrets[i].TurretName, truth.missile_turrets[i].name);
      EXPECT_EQ(loaded.ship.MissileTurrets[i].MissileType, truth.missile_turrets[i].type);
    }
    if (truth.boos) {
      for (std::size_t i = 0; i < kBoosterValueCount; ++i)
        EXPECT_EQ(loaded.ship.BoosterValues[i], truth.booster[i]) << i;
    }
  }
}

}  // namespace
}  // namespace zkv
