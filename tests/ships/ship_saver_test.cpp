// Saving ships byte for byte: values in place, the SLID and BOOS chunks in
// and out with their lengths and offsets, reduced editing, and saves that
// fail at any point without touching the ship file.
#include "ships/ship_saver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <set>

#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/file_access.h"
#include "ship_fixture.h"
#include "ships/ship_file.h"
#include "testkit/demo_content.h"
#include "testkit/iff_check.h"

namespace zkv {
namespace {

using testkit::be32_at;
using testkit::Bytes;
using testkit::ShipSpec;

// Each test gets its own fixture object and so its own empty folder. The usual path is to write a
// built ship to x.iff, load it, change the record or the values, save, and compare the bytes or a
// second load with the original.
class ShipSaverTest : public ::testing::Test {
 protected:
  LoadedShip Load() {
    LoadedShip loaded = ReadShipFile(folder_.Path());
    // SaveShip is given the game folder and the record but no path, so the record must name the
    // file before a save.
    loaded.ship.CurrentShipFile = "x.iff";
    return loaded;
  }
  // Autoslide is an argument of the save, while the wish for a booster travels in the record as
  // BoosterWanted. The record is passed for change: after a successful save its offsets and flags
  // must fit the new file, so that a second save needs no reload.
  void Save(LoadedShip& loaded, bool autoslide) {
    SaveShip(folder_.game(), loaded.ship, loaded.ReducedEditing, loaded.values, autoslide);
  }
  // The saved record must describe the file as a fresh load does.
  void ExpectRecordMatchesFile(const ShipRecord& saved) {
    const ShipRecord fresh = ReadShipFile(folder_.Path()).ship;
    const std::pair<std::int32_t, std::int32_t> offsets[] = {
        {saved.SlidOffset, fresh.SlidOffset}, {saved.HitpOffset, fresh.HitpOffset},
        {saved.EngnOffset, fresh.EngnOffset}, {saved.BoosOffset, fresh.BoosOffset},
        {saved.GunsOffset, fresh.GunsOffset}, {saved.MissOffset, fresh.MissOffset},
        {saved.DecyOffset, fresh.DecyOffset}, {saved.FshdOffset, fresh.FshdOffset},
        {saved.ArmrOffset, fresh.ArmrOffset}};
    for (const auto& [in_memory, on_disk] : offsets) EXPECT_EQ(in_memory, on_disk);
    EXPECT_EQ(saved.AutoslideInFile, fresh.AutoslideInFile);
    EXPECT_EQ(saved.BoosterInFile, fresh.BoosterInFile);
    // The sizes must agree before the loop, which indexes both lists with the same number.
    ASSERT_EQ(saved.GunTurrets.size(), fresh.GunTurrets.size());
    for (std::size_t i = 0; i < saved.GunTurrets.size(); ++i) {
      EXPECT_EQ(saved.GunTurrets[i].TypeOffset, fresh.GunTurrets[i].TypeOffset);
    }
    for (std::size_t i = 0; i < saved.MissileTurrets.size(); ++i) {
      EXPECT_EQ(saved.MissileTurrets[i].TypeOffset, fresh.MissileTurrets[i].TypeOffset);
    }
  }

  testing::ShipFolder folder_;
};

// A ship with everything that moves: turrets behind the change, a long tail.
ShipSpec MovingShip() {
  ShipSpec plan;
  plan.gun_turrets = {{"tur_a", 2}};
  plan.missile_turrets = {{"tur_m", 3}};
  plan.padding = 4600;  // more than 4 KB behind PHYS
  return plan;
}

// With nothing changed, a save must give back the same bytes, whatever chunks the ship has.
TEST_F(ShipSaverTest, UnchangedValuesRewriteIdenticalBytes) {
  std::vector<std::pair<std::string, ShipSpec>> cases = {{"default", ShipSpec{}},
                                                         {"moving", MovingShip()}};
  ShipSpec everything = MovingShip();
  everything.autoslide = true;
  everything.booster = testkit::BoosterSpec{};
  everything.flames = std::vector<testkit::FlameSpec>{{}};
  cases.emplace_back("autoslide, booster, flames", everything);
  for (const testkit::DemoShip& d : testkit::demo_ships()) cases.emplace_back(d.covers, d.ship);
  for (const auto& [what, plan] : cases) {
    const Bytes original = folder_.Write(plan).bytes;
    LoadedShip loaded = Load();
    // Passing the loaded autoslide state asks for no SLID change. BoosterWanted is left as the
    // loader set it, so a ship with a booster must come out of the load with the wish already on,
    // or the save would cut the chunk out.
    Save(loaded, loaded.ship.AutoslideInFile);
    EXPECT_EQ(folder_.Bytes(), original) << what;
  }
  // The work file is left in the Ships folder.
  EXPECT_TRUE(FileExists(folder_.game().Path("Ships\\tempfgtr.if~")));
}

TEST_F(ShipSaverTest, AutoslideOnThenOffRestoresTheFile) {
  const auto built = folder_.Write(MovingShip());
  const Bytes& original = built.bytes;
  // These offsets describe the file before the save; the checks add the shift themselves.
  const auto& l = built.layout;
  LoadedShip loaded = Load();
  Save(loaded, true);

  const Bytes saved = folder_.Bytes();
  // The SLID chunk takes 12 bytes: 8 for tag and length, 4 for its data. It goes right behind
  // PHYS, which is 12 bytes long as well, so it fills phys + 12 to phys + 24.
  ASSERT_EQ(saved.size(), original.size() + 12);
  EXPECT_EQ(Bytes(saved.begin() + l.phys + 12, saved.begin() + l.phys + 24), SlidChunk());
  // Bytes 4 to 7 hold the length of the outermost form, stored big-endian. It must grow with the
  // file or readers would stop 12 bytes early.
  EXPECT_EQ(be32_at(saved, 4), be32_at(original, 4) + 12);
  EXPECT_TRUE(testkit::parse_iff_tree(saved).ok()) << testkit::parse_iff_tree(saved).error;
  // Everything behind PHYS moved on by 12 bytes, the tail is copied whole.
  EXPECT_EQ(Bytes(saved.begin() + l.phys + 24, saved.end()),
            Bytes(original.begin() + l.phys + 12, original.end()));
  const LoadedShip again = ReadShipFile(folder_.Path());
  EXPECT_TRUE(again.ship.AutoslideInFile);
  EXPECT_EQ(again.ship.HitpOffset, l.hitp + 12);
  EXPECT_EQ(again.ship.ArmrOffset, l.armr + 12);
  EXPECT_EQ(again.ship.GunTurrets[0].TypeOffset, l.gun_turret_types[0] + 12);
  EXPECT_EQ(again.values, loaded.values);
  ExpectRecordMatchesFile(loaded.ship);

  // The same record is used again without a load. The removal finds the right bytes only if the
  // first save moved the offsets in the record along.
  Save(loaded, false);
  EXPECT_EQ(folder_.Bytes(), original);
  ExpectRecordMatchesFile(loaded.ship);
}

// The booster chunk lies inside nested forms, so one insertion has to raise three lengths: the
// outermost one, the parent's and that of ENGN. The chunk takes the place where GUNS began, and
// GUNS starts 114 bytes later.
TEST_F(ShipSaverTest, BoosterOnThenOffRestoresTheFile) {
  const auto built = folder_.Write(MovingShip());
  const Bytes& original = built.bytes;
  const auto& l = built.layout;
  LoadedShip loaded = Load();
  loaded.ship.BoosterWanted = true;
  loaded.ship.BoosterValues = {301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312};
  Save(loaded, false);

  const Bytes saved = folder_.Bytes();
  ASSERT_EQ(saved.size(), original.size() + 114);
  EXPECT_EQ(be32_at(saved, 4), be32_at(original, 4) + 114);
  EXPECT_EQ(be32_at(saved, l.parent + 4), be32_at(original, l.parent + 4) + 114);
  EXPECT_EQ(be32_at(saved, l.engn + 4), be32_at(original, l.engn + 4) + 114);
  const testkit::IffTree tree = testkit::parse_iff_tree(saved);
  ASSERT_TRUE(tree.ok()) << tree.error;
  EXPECT_EQ(testkit::find_all(tree, "BOOS", false), std::vector<std::int32_t>{l.guns});
  EXPECT_EQ(testkit::find_all(tree, "GUNS", true), std::vector<std::int32_t>{l.guns + 114});
  const Bytes template_chunk = BoosterChunk();
  // The values are stored as 32-bit floats at the places in kBoosterDisplacements, so the first
  // reads 301.0 and the twelfth 312.0.
  for (std::size_t i = 0; i < kBoosterValueCount; ++i) {
    EXPECT_EQ(testkit::f32_at(saved, l.guns + kBoosterDisplacements[i]), 301.0f + i);
  }
  // Offset 52 is not among the places written from BoosterValues, so it must keep the template's
  // number.
  EXPECT_EQ(testkit::f32_at(saved, l.guns + 52), 9000.0f);  // single 12 stays
  EXPECT_EQ(Bytes(saved.begin() + l.guns + 60, saved.begin() + l.guns + 114),
            Bytes(template_chunk.begin() + 60, template_chunk.end()));  // the names
  EXPECT_EQ(ReadShipFile(folder_.Path()).ship.BoosterValues, loaded.ship.BoosterValues);
  ExpectRecordMatchesFile(loaded.ship);

  loaded.ship.BoosterWanted = false;
  Save(loaded, false);
  EXPECT_EQ(folder_.Bytes(), original);
  ExpectRecordMatchesFile(loaded.ship);
}

TEST_F(ShipSaverTest, BoosterAndAutoslideInOneSave) {
  const auto built = folder_.Write(MovingShip());
  const Bytes& original = built.bytes;
  const auto& l = built.layout;
  LoadedShip loaded = Load();
  loaded.ship.BoosterWanted = true;
  loaded.ship.BoosterValues[0] = 777;
  Save(loaded, true);

  const Bytes saved = folder_.Bytes();
  ASSERT_EQ(saved.size(), original.size() + 126);
  EXPECT_EQ(be32_at(saved, 4), be32_at(original, 4) + 126);
  // SLID goes in ahead of the parent form, so the length fields of the parent and of ENGN lie 12
  // bytes further on. Their lengths grow by 114 only, since SLID is outside both, while the
  // outermost length grows by 114 + 12 = 126.
  EXPECT_EQ(be32_at(saved, l.parent + 12 + 4), be32_at(original, l.parent + 4) + 114);
  EXPECT_EQ(be32_at(saved, l.engn + 12 + 4), be32_at(original, l.engn + 4) + 114);
  EXPECT_TRUE(testkit::parse_iff_tree(saved).ok());
  EXPECT_EQ(loaded.ship.BoosOffset, l.guns + 12);
  // The 12 is the shift from SLID; the 8 skips the tag and length of the BOOS chunk to its first
  // value.
  EXPECT_EQ(testkit::f32_at(saved, l.guns + 12 + 8), 777.0f);
  ExpectRecordMatchesFile(loaded.ship);

  loaded.ship.BoosterWanted = false;
  // Both chunks go out in one save as well, again working from the offsets the record got from the
  // save before.
  Save(loaded, false);
  EXPECT_EQ(folder_.Bytes(), original);
}

// New values land exactly at their places; every other byte stays.
TEST_F(ShipSaverTest, ChangedValuesLandAtTheirPlacesOnly) {
  ShipSpec plan = MovingShip();
  plan.booster = testkit::BoosterSpec{};
  const auto built = folder_.Write(plan);
  const auto& l = built.layout;
  LoadedShip loaded = Load();
  // A different number for each slot shows a value written to another one's place.
  for (int v = 0; v < kShipValueCount; ++v) loaded.values[v] = 1000 + v;
  ShipRecord& s = loaded.ship;
  s.GunMounts[1].GunType = 9;
  s.GunMounts[1].Ammo = 250;
  s.MissileMounts[0].MissileType = 7;
  s.MissileMounts[0].Count = 11;
  s.GunTurrets[0].GunType = 5;
  s.MissileTurrets[0].MissileType = 6;
  for (std::size_t i = 0; i < kBoosterValueCount; ++i) s.BoosterValues[i] = 500 + i;
  Save(loaded, false);

  const LoadedShip again = ReadShipFile(folder_.Path());
  EXPECT_EQ(again.values, loaded.values);
  EXPECT_EQ(again.ship.GunMounts[1].GunType, 9);
  EXPECT_EQ(again.ship.GunMounts[1].Ammo, 250);
  EXPECT_EQ(again.ship.MissileMounts[0].MissileType, 7);
  EXPECT_EQ(again.ship.MissileMounts[0].Count, 11);
  EXPECT_EQ(again.ship.GunTurrets[0].GunType, 5);
  EXPECT_EQ(again.ship.MissileTurrets[0].MissileType, 6);
  EXPECT_EQ(again.ship.BoosterValues, s.BoosterValues);

  // Collects each byte position that a save may change. The plan already has a booster and
  // autoslide stays off, so nothing moves and positions from the old layout also hold for the new
  // file.
  std::set<std::size_t> written;
  auto mark = [&](std::int32_t at, int count) {
    for (int i = 0; i < count; ++i) written.insert(static_cast<std::size_t>(at + i));
  };
  for (const ShipValueField& f : kShipValueFields) mark(ItemOffset(s, f.item) + f.displacement, 4);
  // A mount is 8 bytes, its type and its ammunition or count, but a turret's type is a single
  // byte. Marking more than that would hide a write that spills into the neighbouring bytes.
  for (const auto& m : l.gun_mounts) mark(l.guns + m.data_offset, 8);
  for (const auto& m : l.missile_mounts) mark(l.miss + m.data_offset, 8);
  for (std::int32_t t : l.gun_turret_types) mark(t, 1);
  for (std::int32_t t : l.missile_turret_types) mark(t, 1);
  for (std::int32_t d : kBoosterDisplacements) mark(l.boos + d, 4);
  const Bytes saved = folder_.Bytes();
  ASSERT_EQ(saved.size(), built.bytes.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    if (!written.count(i)) {
      ASSERT_EQ(saved[i], built.bytes[i]) << "byte " << i;
    }
  }
}

// The special form type makes the loader set ReducedEditing. A save then writes a part of the
// values over the old ones and drops the rest without an error, including the wishes for a booster
// and autoslide.
TEST_F(ShipSaverTest, ReducedEditingOverwritesOnlyInPlaceValues) {
  ShipSpec plan = MovingShip();
  plan.form_type = testkit::kReducedFormType;
  const auto built = folder_.Write(plan);
  LoadedShip loaded = Load();
  ASSERT_TRUE(loaded.ReducedEditing);
  const LoadedShip before = loaded;
  // All values are raised, so both groups can be told apart below: those written read 7 higher,
  // those left alone read as before.
  for (std::int64_t& v : loaded.values) v += 7;
  loaded.ship.GunMounts[0].GunType = 9;
  loaded.ship.MissileMounts[0].Count = 99;
  loaded.ship.GunTurrets[0].GunType = 4;
  loaded.ship.BoosterWanted = true;  // structural changes are not made
  Save(loaded, true);

  EXPECT_EQ(folder_.Bytes().size(), built.bytes.size());
  const LoadedShip again = ReadShipFile(folder_.Path());
  EXPECT_FALSE(again.ship.AutoslideInFile);
  EXPECT_FALSE(again.ship.BoosterInFile);
  for (const ShipValue v : {kMass, kHitPoints, kSpeedMax, kRateOfChange, kArmourRight, kShieldFront,
                            kShieldRechargeMax}) {
    EXPECT_EQ(again.values[v], before.values[v] + 7) << v;
  }
  // Gun energy, gun recharge and decoys are not written in this mode, and neither are the gun and
  // missile mounts; the gun turret's type is.
  for (const ShipValue v : {kGunEnergy, kGunRechargeMax, kDecoys}) {
    EXPECT_EQ(again.values[v], before.values[v]) << v;
  }
  EXPECT_EQ(again.ship.GunTurrets[0].GunType, 4);
  EXPECT_EQ(again.ship.GunMounts[0].GunType, before.ship.GunMounts[0].GunType);
  EXPECT_EQ(again.ship.MissileMounts[0].Count, before.ship.MissileMounts[0].Count);
}

TEST_F(ShipSaverTest, BoosterOfAnotherSizeIsRemovedWhole) {
  ShipSpec with = MovingShip();
  with.booster = testkit::BoosterSpec{};
  // The longer name gives a chunk that is not the template's 114 bytes. Its removal must go by the
  // length of the chunk in the file, or bytes would be left over or cut from what follows.
  with.booster->names = {"a_much_longer_tail_name", "booster", "aftb", "engine"};
  const Bytes without = testkit::build_ship(MovingShip()).bytes;
  folder_.Write(with);
  LoadedShip loaded = Load();
  loaded.ship.BoosterWanted = false;
  Save(loaded, false);
  EXPECT_EQ(folder_.Bytes(), without);
}

TEST_F(ShipSaverTest, WorkFileLiesInTheGameFolderWithoutShipsFolder) {
  testing::TempDir dir;
  // Without a Ships folder the work file goes directly into the game folder. The second half
  // writes a ship first, because that creates Ships.
  EXPECT_EQ(WorkFilePath(GameDir(dir.str())), dir / "tempfgtr.if~");
  folder_.Write(ShipSpec{});
  EXPECT_EQ(WorkFilePath(folder_.game()), folder_.dir() / "Ships/tempfgtr.if~");
}

// A save that stops, wherever it stops, leaves the ship file and the record
// as they were.
TEST_F(ShipSaverTest, FailedSavesLeaveTheShipFileAsItWas) {
  // The ship function alters the plan before the file is built; change alters the loaded record,
  // or the file itself, just before the save. The error need only be a part of the message.
  struct Case {
    std::string what;
    std::function<void(ShipSpec&)> ship;
    std::function<void(LoadedShip&, const std::string& path)> change;
    std::string error;
  };
  auto no_change = [](ShipSpec&) {};
  ShipSpec long_ship = MovingShip();
  // The outermost length leaves out its own 8-byte header. The second case pads the ship until the
  // low 16 bits of this length are 0xFFC0, or 65472; the booster's 114 bytes would make that
  // 65586, past the 65535 that 16 bits hold.
  const std::int32_t outer =
      static_cast<std::int32_t>(testkit::build_ship(long_ship).bytes.size()) - 8;
  const std::vector<Case> cases = {
      {"read-only ship file", no_change,
       [](LoadedShip& l, const std::string& path) {
         // On POSIX systems a rename over a read-only file needs rights to the folder only, so
         // this case shows that the save heeds the mode of the file itself.
         l.values[kMass] = 1;
         ::chmod(path.c_str(), 0444);
       },
       "File access denied"},
      {"outer length beyond 16 bits",
       [outer](ShipSpec& s) { s.padding += static_cast<std::size_t>(0xFFC0 - (outer & 0xFFFF)); },
       [](LoadedShip& l, const std::string&) { l.ship.BoosterWanted = true; }, "Range check error"},
      {"booster without GUNS", [](ShipSpec& s) { s.guns.reset(); },
       [](LoadedShip& l, const std::string&) { l.ship.BoosterWanted = true; }, "I/O error 131"},
      {"SLID away from PHYS",
       [](ShipSpec& s) {
         // The chunk lands behind HITP instead of PHYS. The save is asked for no autoslide, so it
         // would have to take this SLID out, and it refuses.
         s.after_hitp_chunks.push_back(testkit::chunk("SLID", {1, 0, 0, 0}));
       },
       [](LoadedShip&, const std::string&) {}, "its SLID chunk does not follow the PHYS chunk"},
      {"value beyond 32 bits", [](ShipSpec& s) { s.mass = 1e10f; },
       [](LoadedShip&, const std::string&) {}, "Range check error"},
  };
  for (const Case& c : cases) {
    // A folder for each case, as the first one leaves a read-only x.iff behind that the next could
    // not write over.
    testing::ShipFolder folder;
    ShipSpec plan = MovingShip();
    c.ship(plan);
    const Bytes original = folder.Write(plan).bytes;
    LoadedShip loaded = ReadShipFile(folder.Path());
    loaded.ship.CurrentShipFile = "x.iff";
    c.change(loaded, folder.Path());
    // Taken after the change, so that only what the failed save itself did to the record would
    // show.
    const ShipRecord before = loaded.ship;
    try {
      SaveShip(folder.game(), loaded.ship, false, loaded.values, false);
      ADD_FAILURE() << c.what << ": saved";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos)
          << c.what << ": " << e.what();
      if (const auto* io = dynamic_cast<const IoError*>(&e);
          io && c.error == "File access denied") {
        EXPECT_EQ(io->code(), kIoAccessDenied);
      }
    }
    EXPECT_EQ(folder.Bytes(), original) << c.what;
    EXPECT_EQ(loaded.ship.GunsOffset, before.GunsOffset) << c.what;
    EXPECT_EQ(loaded.ship.BoosterInFile, before.BoosterInFile) << c.what;
  }
}

TEST_F(ShipSaverTest, SaveInterruptedAtAnyWriteKeepsTheShipFile) {
  const Bytes original = folder_.Write(MovingShip()).bytes;
  int failures = 0;
  // Round n lets the n-th counted write or sync fail. The loop has no upper bound: it ends at the
  // first n greater than the number of such steps in a save, because then nothing fails.
  for (int n = 1;; ++n) {
    LoadedShip loaded = Load();
    loaded.ship.BoosterWanted = true;
    loaded.values[kSpeedMax] = 999;
    // Armed only after the load and just before the save, so that the count starts with the save's
    // own steps.
    zkv::testing::FailAfter(n, zkv::testing::Counted::kWritesAndSyncs);
    bool saved = false;
    try {
      Save(loaded, true);
      saved = true;
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), kIoDiskFull);
      ++failures;
    }
    // Switched off before the checks and before the next round, whose load needs the file as it
    // was.
    zkv::testing::FailAfter(0);
    if (saved) break;
    ASSERT_EQ(folder_.Bytes(), original) << "write " << n;
    ASSERT_FALSE(loaded.ship.BoosterInFile) << "write " << n;
  }
  // The work file (written in one go), the replacement's write and its sync
  // each failed once.
  EXPECT_EQ(failures, 3);
  // The round that got through added both chunks, 12 bytes for SLID and 114 for BOOS.
  EXPECT_EQ(folder_.Bytes().size(), original.size() + 126);
}

}  // namespace
}  // namespace zkv
