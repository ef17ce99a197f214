// The exchange and defaults file format: the keys and their order, what an
// import takes from a file and what it keeps, the number rules, the file
// names, and that a failed write keeps the file it was to replace.
#include "ships/ship_exchange.h"

#include <gtest/gtest.h>

#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/file_access.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

using testing::ReadFileText;
using testing::TempDir;
using testing::WriteFileText;

// A ship with 2 gun mounts, 1 gun turret, 3 missile mounts and one missile turret.
ShipRecord SmallShip() {
  ShipRecord ship;
  // Gun mounts list type, ammunition, hardpoint name and data offset in that order; missile mounts
  // list type, count and data offset. Only the type and the ammunition or count go into an
  // exchange file.
  ship.GunMounts = {{3, 0, "gun_l", 52}, {11, 40, "gun_r", 74}};
  ship.GunTurrets = {{"tur_top", 7, 900}};
  ship.MissileMounts = {{1, 4, 80}, {2, 0, 96}, {9, 2, 112}};
  ship.MissileTurrets = {{"tur_aft", 5, 960}};
  return ship;
}

// Every value different, one of them negative, so a swapped key shows.
ExchangeValues DistinctValues() {
  ExchangeValues page;
  // The number tells which slot a key was taken from: hp=101 in the expected text is slot 1,
  // mass=100 is slot 0. kYaw would have had 109 and gets -62 instead.
  for (int v = 0; v < kShipValueCount; ++v) page.values[v] = 100 + v;
  page.values[kYaw] = -62;
  page.autoslide = true;
  page.booster = false;
  return page;
}

// The literal fixes the whole text, including the CRLF line ends, the flags written as 1 and 0,
// and the numbering of mounts and turrets from 1. Missile turrets get no key at all.
TEST(ShipExchangeTest, ExportWritesTheTableKeysAndOneKeyPerMountInOrder) {
  const std::string expected =
      "[Ship]\r\n"
      "speedmin=104\r\nspeednor=103\r\nspeedmax=102\r\nspaccel=105\r\naftsp=106\r\n"
      "aftaccel=107\r\naffuel=108\r\ny=-62\r\np=110\r\nr=111\r\nyprroc=112\r\n"
      "autoslide=1\r\nbooster=0\r\n"
      "hp=101\r\narmrfront=123\r\narmrright=126\r\narmrleft=125\r\narmraft=124\r\n"
      "shfront=118\r\nshaft=119\r\nshremin=120\r\nshrenor=121\r\nshremax=122\r\n"
      "gunen=113\r\ngunremin=114\r\ngunrenor=115\r\ngunremax=116\r\n"
      "gun1=3\r\ngunammo1=0\r\ngun2=11\r\ngunammo2=40\r\n"
      "turret1=7\r\n"
      "miss1=1\r\nmissammo1=4\r\nmiss2=2\r\nmissammo2=0\r\nmiss3=9\r\nmissammo3=2\r\n"
      "decoys=117\r\nmass=100\r\n";
  EXPECT_EQ(ShipExchangeText(DistinctValues(), SmallShip()), expected);

  // Read back over other values, every value and mount comes back.
  TempDir dir;
  const std::string path = dir / "x.zks";
  WriteShipExchange(path, DistinctValues(), SmallShip());
  EXPECT_EQ(ReadFileText(path), expected);
  // The types and amounts that the file carries are cleared, while names and offsets stay. What
  // matches afterwards can therefore only have come from the file. The missile turret keeps its 5
  // here, which is why the last check still finds 5.
  ShipRecord other = SmallShip();
  for (GunMount& m : other.GunMounts) m = {0, 0, m.HardpointName, m.DataOffset};
  other.GunTurrets[0].GunType = 0;
  for (MissileMount& m : other.MissileMounts) m = {0, 0, m.DataOffset};
  const ImportedShip back = ReadShipExchange(path, ExchangeValues{}, other);
  EXPECT_EQ(back.page.values, DistinctValues().values);
  EXPECT_TRUE(back.page.autoslide);
  EXPECT_FALSE(back.page.booster);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.ship.GunMounts[i].GunType, SmallShip().GunMounts[i].GunType);
    EXPECT_EQ(back.ship.GunMounts[i].Ammo, SmallShip().GunMounts[i].Ammo);
  }
  EXPECT_EQ(back.ship.GunTurrets[0].GunType, 7);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.ship.MissileMounts[i].MissileType, SmallShip().MissileMounts[i].MissileType);
    EXPECT_EQ(back.ship.MissileMounts[i].Count, SmallShip().MissileMounts[i].Count);
  }
  EXPECT_EQ(back.ship.MissileTurrets[0].MissileType, 5);  // not in the format
}

// The file has a single key, so each other result shows what a missing key does. Plain values,
// autoslide, gun mounts and missile mounts keep what the caller passed in, but the booster goes
// off and a gun turret goes to type 0.
TEST(ShipExchangeTest, ImportOfOnlyHitpointsKeepsTheRestButTheBoosterAndTheTurrets) {
  TempDir dir;
  const std::string path = dir / "hp.zks";
  WriteFileText(path, "[Ship]\r\nhp=500\r\n");
  ExchangeValues current = DistinctValues();
  // DistinctValues has the booster off, so it must be on here or the false found after the import
  // would prove nothing.
  current.booster = true;
  const ImportedShip imported = ReadShipExchange(path, current, SmallShip());
  ExchangeValues expected = DistinctValues();
  expected.values[kHitPoints] = 500;
  EXPECT_EQ(imported.page.values, expected.values);
  EXPECT_TRUE(imported.page.autoslide);  // kept
  EXPECT_FALSE(imported.page.booster);   // a missing key unchecks it
  // SmallShip has type 7 in this turret; without a turret1 key it becomes 0 instead of staying.
  EXPECT_EQ(imported.ship.GunTurrets[0].GunType, 0);
  EXPECT_EQ(imported.ship.GunMounts[1].GunType, 11);
  EXPECT_EQ(imported.ship.GunMounts[1].Ammo, 40);
  EXPECT_EQ(imported.ship.MissileMounts[2].MissileType, 9);
  EXPECT_EQ(imported.ship.MissileMounts[2].Count, 2);
}

TEST(ShipExchangeTest, ImportAppliesOnlyAsManyMountsAndTurretsAsTheShipHas) {
  TempDir dir;
  const std::string path = dir / "big.zks";
  // Section and key names in other letter case and plain LF line ends must be read too. The ship
  // below has one gun mount, one gun turret and two missile mounts, so gun2, gun3, turret2, miss3
  // and missammo4 have no place to go and must not make the lists grow.
  WriteFileText(path,
                "[ship]\nGUN1=4\ngunammo1=10\ngun2=5\ngunammo2=20\ngun3=6\ngunammo3=30\n"
                "turret1=8\nturret2=9\nmiss1=7\nmissammo1=1\nmiss2=8\nmiss3=3\nmissammo4=9\n");
  ShipRecord ship;
  ship.GunMounts = {{1, 0, "a", 52}};
  ship.GunTurrets = {{"t", 2, 600}};
  ship.MissileMounts = {{0, 5, 80}, {6, 6, 96}};
  const ImportedShip imported = ReadShipExchange(path, ExchangeValues{}, ship);
  ASSERT_EQ(imported.ship.GunMounts.size(), 1u);
  EXPECT_EQ(imported.ship.GunMounts[0].GunType, 4);
  EXPECT_EQ(imported.ship.GunMounts[0].Ammo, 10);
  EXPECT_EQ(imported.ship.GunMounts[0].HardpointName, "a");
  ASSERT_EQ(imported.ship.GunTurrets.size(), 1u);
  EXPECT_EQ(imported.ship.GunTurrets[0].GunType, 8);
  ASSERT_EQ(imported.ship.MissileMounts.size(), 2u);
  EXPECT_EQ(imported.ship.MissileMounts[0].MissileType, 7);
  EXPECT_EQ(imported.ship.MissileMounts[0].Count, 1);
  EXPECT_EQ(imported.ship.MissileMounts[1].MissileType, 8);
  EXPECT_EQ(imported.ship.MissileMounts[1].Count, 6);  // no missammo2: kept
}

// Text that is no complete number is no error: the current value stays. "1F" fails because hex
// needs the 0x prefix, "0x" because no digit follows, and 2147483648 because it is one more than a
// signed 32-bit number can hold.
TEST(ShipExchangeTest, ValuesAreDecimalOrLongHexAndAnythingElseKeepsTheValue) {
  struct Case {
    const char* text;
    std::int32_t expected;  // the current value is 77
  };
  const Case cases[] = {
      {"0x1F", 31}, {"0X1f", 31}, {"10", 10}, {"-5", -5},   {"0x", 77},
      {"1F", 77},   {"x", 77},    {"", 77},   {"0xG1", 77}, {"2147483648", 77},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = dir / "n.zks";
    WriteFileText(path, std::string("[Ship]\r\nmass=") + c.text + "\r\n");
    // Each round writes new text under the same path, so the flush has to stand between the write
    // and the read.
    FlushIniFile(path);
    ExchangeValues current;
    current.values[kMass] = 77;
    EXPECT_EQ(ReadShipExchange(path, current, ShipRecord{}).page.values[kMass], c.expected);
  }
}

// Unlike unreadable text, a readable number outside 0 to 255 stops the import with an exception.
// SmallShip has a mount or turret for each key used here, so none of them is skipped as surplus;
// 0x100 is 256.
TEST(ShipExchangeTest, WeaponNumberBeyondOneByteIsARangeError) {
  TempDir dir;
  for (const char* line : {"gun2=256", "turret1=-1", "miss3=0x100", "miss1=300"}) {
    SCOPED_TRACE(line);
    const std::string path = dir / "bad.zks";
    WriteFileText(path, std::string("[Ship]\r\nhp=1\r\n") + line + "\r\n");
    FlushIniFile(path);
    EXPECT_THROW(ReadShipExchange(path, ExchangeValues{}, SmallShip()), RangeError);
  }
}

TEST(ShipExchangeTest, ImportedGunLinesShowAmmunitionOnlyForGunEleven) {
  std::vector<std::string> guns;
  for (int i = 0; i < 12; ++i) guns.push_back("G" + std::to_string(i));
  ShipRecord ship;
  // The type is an index into the 12 names G0 to G11. Types 20 and 30 lie past the end and give
  // "Gun 20" and "Gun 30". Type 3 has 40 rounds that are not shown, whereas type 11 shows even 0;
  // a turret of type 11 shows none. Mounts come before turrets.
  ship.GunMounts = {{11, 0, "a", 0}, {3, 40, "b", 0}, {11, 25, "c", 0}, {20, 5, "d", 0}};
  ship.GunTurrets = {{"t", 11, 0}, {"u", 30, 0}};
  EXPECT_EQ(ImportedGunLines(ship, guns),
            (std::vector<std::string>{"G11 * 0", "G3", "G11 * 25", "Gun 20", "Turret: G11",
                                      "Turret: Gun 30"}));
}

TEST(ShipExchangeTest, FailedWriteKeepsTheFileItReplaces) {
  TempDir dir;
  const std::string path = dir / "kept.def";
  WriteFileText(path, "[Ship]\r\nhp=1\r\n");
  // The first counted write or sync fails, so the save stops before it has put anything on disk.
  zkv::testing::FailAfter(1, zkv::testing::Counted::kWritesAndSyncs);
  EXPECT_THROW(WriteShipExchange(path, DistinctValues(), SmallShip()), IoError);
  // The setting lives outside the test, so it must be switched off or it would reach later writes.
  zkv::testing::FailAfter(0);
  EXPECT_EQ(ReadFileText(path), "[Ship]\r\nhp=1\r\n");
}

TEST(ShipExchangeTest, FileNames) {
  TempDir dir;
  const GameDir game(dir.str());
  ForceDirectories(dir / "Ships");
  WriteFileText(dir / "Ships/Tarn.DEF", "");
  // The extension is cut in any letter case and .def put in its place, while the rest of the name
  // keeps its letters. An empty name still gives a path, ending in a bare ".def".
  const std::pair<const char*, std::string> defaults[] = {
      {"kestrel.iff", dir / "Ships/kestrel.def"},
      {"Viper.IFF", dir / "Ships/Viper.def"},
      {"tarn.iff", dir / "Ships/Tarn.DEF"},  // an existing file in other letters
      {"", dir / "Ships/.def"},
  };
  for (const auto& [file, path] : defaults) EXPECT_EQ(DefaultsFilePath(game, file), path) << file;

  // Only the file name is put in lower case, the folders keep their letters. Both the slash and
  // the backslash count as the end of the folder part.
  EXPECT_EQ(ExportFilePath("/Games/ZV/Ships/MyShip.ZKS"), "/Games/ZV/Ships/myship.zks");
  EXPECT_EQ(ExportFilePath("C:\\Games\\ZV\\Ships\\Wing.Zks"), "C:\\Games\\ZV\\Ships\\wing.zks");
  EXPECT_EQ(ExportFilePath("plain.zks"), "plain.zks");
}

TEST(ShipExchangeTest, DefaultsOfASwappedShipAreThoseOfTheChoosersOwnEntry) {
  TempDir dir;
  IniFile info(dir / "uxinfo.dat");
  IniFile switches(dir / "switch.dat");
  info.WriteString("Ships", "Kestrel", "kestrel.iff");
  info.WriteString("Ships", "Ember Wisp", "ember.iff");
  switches.WriteString("swships", "Kestrel", "Ember Wisp");
  switches.WriteString("swships", "Ember Wisp", "Kestrel");
  // The entry "Kestrel" shows Ember Wisp's ship; its defaults are Kestrel's file's.
  EXPECT_EQ(DefaultsShipFile(info, switches, "Ember Wisp"), "kestrel.iff");
  // Now both entries name Kestrel, and Kestrel must still get its own file. A name found in
  // neither file gives an empty string, not an exception.
  switches.WriteString("swships", "Kestrel", "Kestrel");
  EXPECT_EQ(DefaultsShipFile(info, switches, "Kestrel"), "kestrel.iff");
  EXPECT_EQ(DefaultsShipFile(info, switches, "Nobody"), "");
}

}  // namespace
}  // namespace zkv
