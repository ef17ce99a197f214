// The core readers and writers on odd game folders (testkit/odd_game.h).
#include <gtest/gtest.h>

#include <set>

#include "gamefile/game_paths.h"
#include "install/archive_patch.h"
#include "install/backup_archive.h"
#include "install/backup_list.h"
#include "ships/ship_file.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "testkit/odd_game.h"

namespace zkv {
namespace {

namespace odd = zkv::oddgame;

// Compares what ReadShipFile returns with the values the folder builder recorded, not with a
// second parse of the bytes, so a wrong offset or conversion shows as a wrong value. SCOPED_TRACE
// puts the ship's name on a failure inside the loop.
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
      // loaded.values runs parallel to kShipValueFields, while the recorded values are in their
      // own order, so they are matched by control name. Without the found flag, a control name
      // absent from the table would be skipped in silence and the test would pass.
      bool found = false;
      for (std::size_t i = 0; i < kShipValueFields.size(); ++i) {
        if (v.control != kShipValueFields[i].control) continue;
        found = true;
        EXPECT_EQ(loaded.values[i], v.shown) << v.control;
      }
      EXPECT_TRUE(found) << v.control;
    }
    // The sizes are asserted before each indexed loop below, because a shorter loaded list would
    // be read past its end. A failed ASSERT leaves the whole test, so later ships are then not
    // compared.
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
    // The booster values are compared just for a ship recorded as having a booster. For the others
    // the absence itself was checked above through BoosterInFile.
    if (truth.boos) {
      for (std::size_t i = 0; i < kBoosterValueCount; ++i)
        EXPECT_EQ(loaded.ship.BoosterValues[i], truth.booster[i]) << i;
    }
  }
}

using QuietProgress = SilentBackupProgress;

// Every file below the folder, relative, with its bytes.
std::map<std::string, odd::Bytes> Snapshot(const std::filesystem::path& dir) {
  // The keys keep the spelling found on disk and use forward slashes on every platform, so two
  // snapshots of one folder can be compared as maps. Folders have no entry of their own: an empty
  // one leaves no trace.
  std::map<std::string, odd::Bytes> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.is_regular_file())
      files[std::filesystem::relative(e.path(), dir).generic_string()] = odd::ReadBytes(e.path());
  }
  return files;
}

// Runs the whole cycle: list the files, archive them, take a snapshot, damage the folder, restore,
// and compare with the snapshot.
TEST(OddCoreTest, BackupAndRestoreGiveBackEveryFileInTheFoldersAsTheyAreSpelt) {
  testing::TempDir dir;
  const odd::OddGame game = odd::BuildOddGame(dir.path());
  const GameDir game_dir(dir.str());
  testing::ScriptedDialogs dialogs;  // umbrex.exe is there: no data.tre question
  const std::vector<std::string> names = BackupFileList(game_dir, dialogs);
  const std::set<std::string> listed(names.begin(), names.end());
  // The list joins folder and file with a backslash on every platform, and the lookup is
  // case-sensitive. The folder part is the one the list uses ("ships"), while the file part must
  // be spelt as on disk.
  for (const auto& ship : game.ships) {
    EXPECT_EQ(listed.count("ships\\" + ship.disk_file), 1u) << ship.disk_file;
  }
  for (const char* name : {"uxinfo.dat", "game\\Bullet.IFF", "game\\MISSILE.iff",
                           "cockpits\\COCK1.IFF", "language\\SpaceFli.ENG"}) {
    EXPECT_EQ(listed.count(name), 1u) << name;
  }
  QuietProgress progress;
  WriteBackupArchive(progress, names, game_dir.Path("backup.dat"), dir.str(), false,
                     "Backing up files...", dialogs);
  // Taken after the archive is written, so that backup.dat is in both snapshots and does not count
  // as a new file later.
  const auto before = Snapshot(dir.path());

  // Change or remove what was backed up, then restore it all.
  for (const auto& ship : game.ships) odd::WriteBytes(game.ShipPath(ship), {1, 2, 3});
  // Together with the ships overwritten by three bytes, this covers three kinds of damage: wrong
  // contents, a missing folder and, below, a file cut to zero length.
  std::filesystem::remove_all(dir.path() / "LANGUAGE");
  odd::WriteBytes(dir.path() / game.game_dir / "Bullet.IFF", {});
  EXPECT_EQ(RestoreGameFiles(progress, game_dir, dialogs), RestoreResult::kRestored);
  // The same files as before, in the folders as they are spelt on disk (a
  // removed folder comes back as the archive names it).
  auto after = Snapshot(dir.path());
  EXPECT_EQ(after.count("language/SpaceFli.ENG"), 1u);
  // Both spellings are taken out because the map keys are case-sensitive: left in, this one file
  // would be reported once as missing and once as new.
  after.erase("language/SpaceFli.ENG");
  auto expected = before;
  expected.erase("LANGUAGE/SpaceFli.ENG");
  EXPECT_EQ(after.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    auto it = after.find(name);
    // Must be an ASSERT, since the next line dereferences the iterator.
    ASSERT_NE(it, after.end()) << name << " is missing after the restore";
    EXPECT_EQ(it->second, bytes) << name;
  }
  for (const auto& [name, bytes] : after) EXPECT_EQ(expected.count(name), 1u) << name << " is new";
}

TEST(OddCoreTest, PatchAndUninstallGiveBackTheArchiveByteForByte) {
  testing::TempDir dir;
  odd::Options options;
  // Makes the archive 1,048,576 bytes, which are read into memory whole before and after each
  // step.
  options.data_tre_size = 1u << 20;
  const odd::OddGame game = odd::BuildOddGame(dir.path(), options);
  const GameDir game_dir(dir.str());
  const auto tre = dir.path() / "Data.TRE";
  const odd::Bytes original = odd::ReadBytes(tre);
  const odd::Bytes more = odd::ReadBytes(dir.path() / game.more_file);
  IniFile info(game_dir.Path("uxinfo.dat"));
  testing::ScriptedDialogs dialogs;
  // The message is scripted before the call that shows it. The second DataTreIsPatched call below
  // has none scripted, as it is to do nothing.
  dialogs.ExpectMessage("Data.tre patched successfully.");
  DataTreIsPatched(game_dir, info, dialogs);
  const odd::Bytes patched = odd::ReadBytes(tre);
  ASSERT_EQ(patched.size(), original.size());
  std::size_t changed = 0;
  // A changed byte must hold 0x41 and lie at a recorded offset, and the count after the loop must
  // equal the number of offsets. Together they show that no other byte changed and that no offset
  // was left out.
  for (std::size_t i = 0; i < patched.size(); ++i) {
    if (patched[i] == original[i]) continue;
    ++changed;
    EXPECT_EQ(patched[i], 0x41);
    EXPECT_NE(std::find(game.patch_offsets.begin(), game.patch_offsets.end(), i),
              game.patch_offsets.end())
        << i;
  }
  EXPECT_EQ(changed, game.patch_offsets.size());
  const odd::Bytes more_patched = odd::ReadBytes(dir.path() / game.more_file);
  for (auto off : game.more_offsets) EXPECT_EQ(more_patched[off], 0x41);
  DataTreIsPatched(game_dir, info, dialogs);  // patched: nothing more happens
  EXPECT_EQ(odd::ReadBytes(tre), patched);

  dialogs.ExpectMessage("Uninstall successfull");
  UninstallDataTre(game_dir, dialogs);
  // The comparison is with the bytes read before the patch, so the uninstall must bring back each
  // old value, not just a file of the right size.
  EXPECT_EQ(odd::ReadBytes(tre), original);
  EXPECT_TRUE(dialogs.Done());
  (void)more;
}

}  // namespace
}  // namespace zkv
