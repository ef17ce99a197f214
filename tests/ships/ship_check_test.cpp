// The check every new ship file passes before it replaces the old one, the
// writers that go through it, and the faults it closes: more gun mounts than
// the loader reads, booster values it would refuse, length corrections in
// FORMs that do not enclose the change, values outside their items, and a
// huge length behind the file's FORM. Then, for every structural change on
// every testkit ship and layout: the result passes the check and loads to
// the values that were saved.
#include "ships/ship_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "gamefile/errors.h"
#include "gamefile/ini_file.h"
#include "gamefile/numbers.h"
#include "ship_fixture.h"
#include "ships/booster_values.h"
#include "ships/gun_slots.h"
#include "ships/ship_file.h"
#include "ships/ship_saver.h"
#include "testkit/demo_content.h"
#include "testkit/iff_check.h"

namespace zkv {
namespace {

using testkit::Bytes;
using testkit::EngineHolder;
using testkit::ShipSpec;

// The error's text, or "" when f raised none.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return {};
}

Bytes WithTrailer(Bytes b) {
  testkit::append_text(b, "JUNK");
  testkit::append_be32(b, 0x80000000u);
  return b;
}

LoadedShip Load(const testing::ShipFolder& folder) {
  LoadedShip loaded = ReadShipFile(folder.Path());
  loaded.ship.CurrentShipFile = "x.iff";
  return loaded;
}

void Save(const testing::ShipFolder& folder, LoadedShip& loaded, bool autoslide) {
  SaveShip(folder.game(), loaded.ship, loaded.ReducedEditing, loaded.values, autoslide);
}

TEST(ShipCheckTest, RefusesWhatWouldBreakAndNamesTheShipFile) {
  testing::ShipFolder folder;
  const std::string ship = folder.Path();
  const std::string refused = "The ship file " + ship + " was left as it was: ";
  const Bytes sound = testkit::build_ship(ShipSpec{}).bytes;
  const Bytes trailing = WithTrailer(sound);
  Bytes short_form = sound;  // a correction of the file's FORM forgotten
  testkit::set_be32(short_form, 4, testkit::be32_at(sound, 4) - 12);
  const std::size_t last = sound.size() - 28;  // the AIPR chunk
  ShipSpec many;
  many.guns->mounts.assign(17, {1, 0, "g"});
  ShipSpec no_phys;
  no_phys.phys = false;
  ShipSpec reduced;
  reduced.form_type = testkit::kReducedFormType;

  struct Case {
    const char* what;
    Bytes bytes;
    ShipFileRules rules;
    std::string error;  // "" when the file passes
  };
  const Case cases[] = {
      {"a sound ship", sound, {ship}, ""},
      {"bytes behind the FORM that the old file had",
       trailing,
       {ship, std::nullopt, ShipFileTrailer(trailing)},
       ""},
      {"bytes behind the FORM that the old file did not have",
       trailing,
       {ship},
       refused + "its FORM would end at offset " + HexOffset(sound.size()) +
           ", and the 8 bytes behind it would not be those the old file had."},
      {"a FORM length that is 12 short",
       short_form,
       {ship},
       refused + "its items would not nest as an IFF file (the AIPR chunk at offset " +
           HexOffset(last) + " (length 20) runs past the end of the FORM SHIP at offset 0)."},
      {"17 gun mounts",
       testkit::build_ship(many).bytes,
       {ship},
       refused + "it would have 17 gun mounts; the editor reads at most 16."},
      {"a file the loader refuses",
       testkit::build_ship(no_phys).bytes,
       {ship},
       refused + "the editor could not load the new file (The file " + ship +
           " is not a ship file: it has no PHYS chunk.)."},
      {"reduced editing where full editing applies",
       testkit::build_ship(reduced).bytes,
       {ship, false},
       refused + "it would load in reduced editing instead of full editing."},
      {"reduced editing as the bytes select", testkit::build_ship(reduced).bytes, {ship}, ""},
  };
  const std::string new_file = folder.game().Path("Ships\\new.tmp");
  for (const Case& c : cases) {
    testkit::write_file(new_file, c.bytes);
    EXPECT_EQ(ErrorOf([&] { CheckShipFile(new_file, c.rules); }), c.error) << c.what;
  }
}

// On a ship with six gun slots, eleven copies and a save used to write 17
// gun mounts, after which the ship never loaded again.
TEST(ShipCheckTest, CopiesStopAtTheMountsTheLoaderReads) {
  testing::ShipFolder folder;
  ShipSpec six;
  six.guns->mounts = {{1, 0, "gn01"}, {1, 0, "gn02"}, {2, 0, "gn03"},
                      {2, 0, "gn04"}, {3, 5, "gn05"}, {3, 5, "gn06"}};
  folder.Write(six);
  LoadedShip loaded = Load(folder);
  IniFile info(folder.game().Path("uxinfo.dat"));
  GunSlots table;
  ReadGunSlots(folder.Path(), loaded.ship.GunsOffset, table);
  for (int copy = 1; copy <= 10; ++copy) CopyGunSlot(table, 0);
  EXPECT_EQ(ErrorOf([&] { CopyGunSlot(table, 0); }),
            "The ship file " + folder.Path() +
                " would have 17 gun mounts; the editor reads at most 16. The slot was not "
                "copied.");
  ASSERT_EQ(table.count, 16u);
  SaveGunSlots(folder.game(), loaded.ship, false, table, info);

  // The ship loads with its 16 mounts, and a slot can be deleted again.
  loaded = Load(folder);
  EXPECT_EQ(loaded.ship.GunMounts.size(), 16u);
  ReadGunSlots(folder.Path(), loaded.ship.GunsOffset, table);
  DeleteGunSlot(table, 15);
  SaveGunSlots(folder.game(), loaded.ship, false, table, info);
  loaded = Load(folder);
  EXPECT_EQ(loaded.ship.GunMounts.size(), 15u);

  // A table with more slots than that never becomes the ship file.
  ReadGunSlots(folder.Path(), loaded.ship.GunsOffset, table);
  CopyGunSlot(table, 0);
  table.entries[16] = table.entries[0];
  table.count = 17;
  const Bytes before = folder.Bytes();
  EXPECT_EQ(ErrorOf([&] { SaveGunSlots(folder.game(), loaded.ship, false, table, info); }),
            "The ship file " + folder.Path() +
                " was left as it was: it would have 17 gun mounts; the editor reads at most 16.");
  EXPECT_EQ(folder.Bytes(), before);
  EXPECT_EQ(info.ReadInteger("x.iff", "Guns", 0), 15);
}

// The booster dialog took any whole number, and the save wrote -5.0 (or
// 2147483648.0 for 2147483647) into BOOS, which the loader then refused.
TEST(ShipCheckTest, BoosterValuesTheLoaderRefusesAreNotWritten) {
  const std::int32_t max = MaxBoosterValue();
  const std::pair<std::size_t, std::int32_t> cases[] = {
      {0, -5},
      {10, std::numeric_limits<std::int32_t>::max()},
      {11, max + 1},
      {3, std::numeric_limits<std::int32_t>::min()}};
  for (const bool in_file : {true, false}) {
    for (const auto& [index, value] : cases) {
      testing::ShipFolder folder;
      ShipSpec plan;
      if (in_file) plan.booster = testkit::BoosterSpec{};
      const Bytes original = folder.Write(plan).bytes;
      LoadedShip loaded = Load(folder);
      loaded.ship.BoosterWanted = true;  // switched on where the file has none
      loaded.ship.BoosterValues[index] = value;
      EXPECT_EQ(ErrorOf([&] { Save(folder, loaded, false); }),
                "The booster value \"" + std::string(kBoosterValueNames[index]) + "\" is " +
                    std::to_string(value) + "; the editor reads booster values from 0 to " +
                    std::to_string(max) + " only. The ship file " + folder.Path() +
                    " was left as it was.")
          << value;
      EXPECT_EQ(folder.Bytes(), original) << value;
      EXPECT_EQ(loaded.ship.BoosterInFile, in_file) << value;
    }
  }
  // The largest value the loader reads back is saved.
  testing::ShipFolder folder;
  folder.Write(ShipSpec{});
  LoadedShip loaded = Load(folder);
  loaded.ship.BoosterWanted = true;
  loaded.ship.BoosterValues[10] = max;
  Save(folder, loaded, false);
  EXPECT_EQ(Load(folder).ship.BoosterValues[10], RoundHalfEven(StoreSingle(max)));
  EXPECT_EQ(std::string(BoosterValuesFault(loaded.ship.BoosterValues)), "");
}

// Items too short for the values read at their displacements: the loader
// read the next item's header as a value and a save wrote it back there. A
// BOOS chunk of 11 singles before GUNS had its GUNS length set to 0.
TEST(ShipCheckTest, ItemsThatDoNotHoldTheirValuesAreRefusedNamingTheItem) {
  struct Case {
    const char* item;
    std::size_t bytes;  // what its data keeps
    const char* what;   // as the message names it
    std::int32_t testkit::ShipLayout::*offset;
    const char* value;
  };
  const Case cases[] = {
      {"PHYS", 0, "PHYS chunk", &testkit::ShipLayout::phys, "the value at PHYS + 0x8"},
      {"HITP", 2, "HITP chunk", &testkit::ShipLayout::hitp, "the value at HITP + 0x8"},
      {"ENGN", 60, "ENGN form", &testkit::ShipLayout::engn, "the value at ENGN + 0x50"},
      {"GUNS", 20, "GUNS form", &testkit::ShipLayout::guns, "the value at GUNS + 0x28"},
      {"DECY", 0, "DECY chunk", &testkit::ShipLayout::decy, "the value at DECY + 0x8"},
      {"FSHD", 36, "FSHD form", &testkit::ShipLayout::fshd, "the value at FSHD + 0x38"},
      {"ARMR", 12, "ARMR form", &testkit::ShipLayout::armr, "the value at ARMR + 0x20"},
      {"BOOS", 44, "BOOS chunk", &testkit::ShipLayout::boos, "the booster value at BOOS + 0x38"},
  };
  for (const Case& c : cases) {
    testing::ShipFolder folder;
    ShipSpec plan;
    plan.booster = testkit::BoosterSpec{};
    plan.data_sizes[c.item] = c.bytes;
    const testkit::BuiltShip built = folder.Write(plan);
    ASSERT_TRUE(testkit::parse_iff_tree(built.bytes).ok()) << c.item;
    EXPECT_EQ(ErrorOf([&] { ReadShipFile(folder.Path()); }),
              "The ship file " + folder.Path() + " can't be edited: its " + c.what + " at offset " +
                  HexOffset(built.layout.*c.offset) + " does not hold " + c.value + ".")
        << c.item;
  }

  // Mount and turret chunks too short for what is written into them.
  struct MountCase {
    const char* what;
    std::function<void(ShipSpec&)> change;
    std::function<std::string(const testkit::ShipLayout&)> error;
  };
  const MountCase mounts[] = {
      {"a gun mount of 6 data bytes", [](ShipSpec& s) { s.guns->mounts[1].data_size = 6; },
       [](const testkit::ShipLayout& l) {
         return "its gun mount at offset " + HexOffset(l.gun_mounts[1].header) +
                " does not hold a gun type and ammunition within the GUNS form.";
       }},
      {"a BULL chunk without data",
       [](ShipSpec& s) {
         s.gun_turrets = {{"tur", 1, 0}};
       },
       [](const testkit::ShipLayout& l) {
         return "its BULL chunk at offset " + HexOffset(l.gun_turret_types[0] - 8) +
                " does not hold the gun of its turret.";
       }},
      {"a MISL chunk without data",
       [](ShipSpec& s) {
         s.missile_turrets = {{"tur", 1, 0}};
       },
       [](const testkit::ShipLayout& l) {
         return "its MISL chunk at offset " + HexOffset(l.missile_turret_types[0] - 8) +
                " does not hold the missile of its turret.";
       }},
  };
  for (const MountCase& c : mounts) {
    testing::ShipFolder folder;
    ShipSpec plan;
    c.change(plan);
    const testkit::BuiltShip built = folder.Write(plan);
    EXPECT_EQ(ErrorOf([&] { ReadShipFile(folder.Path()); }),
              "The ship file " + folder.Path() + " can't be edited: " + c.error(built.layout))
        << c.what;
  }
}

// A save whose ship record no longer matches its file writes nothing outside
// an item.
TEST(ShipCheckTest, ASaveWritesNoValueOutsideItsItem) {
  testing::ShipFolder folder;
  folder.Write(ShipSpec{});
  LoadedShip loaded = Load(folder);
  ShipSpec changed;
  changed.data_sizes["PHYS"] = 0;  // PHYS keeps its offset but no longer holds the mass
  const Bytes now = folder.Write(changed).bytes;
  EXPECT_EQ(ErrorOf([&] { Save(folder, loaded, false); }),
            "The ship file " + folder.Path() + " can't be edited: its PHYS chunk at offset " +
                HexOffset(loaded.ship.PhysOffset) + " does not hold the value at PHYS + 0x8.");
  EXPECT_EQ(folder.Bytes(), now);
}

// A length of 0x80000000 or more behind the file's FORM used to stop the
// scan with "Range check error"; it is a length past the end like any other,
// and a save carries the bytes along.
TEST(ShipCheckTest, AHugeLengthBehindTheFormLoadsAndIsCarriedAlong) {
  testing::ShipFolder folder;
  const Bytes original = WithTrailer(testkit::build_ship(ShipSpec{}).bytes);
  testkit::write_file(folder.Path(), original);
  LoadedShip loaded = Load(folder);
  EXPECT_EQ(loaded.values[kMass], 2250);
  Save(folder, loaded, false);
  EXPECT_EQ(folder.Bytes(), original);
  Save(folder, loaded, true);
  const Bytes slid = folder.Bytes();
  EXPECT_EQ(slid.size(), original.size() + 12);
  EXPECT_TRUE(std::equal(original.end() - 8, original.end(), slid.end() - 8));
  EXPECT_TRUE(Load(folder).ship.AutoslideInFile);
}

// --- every structural change on every testkit ship -------------------------

enum class Change { kAutoslide, kBooster, kCopySlot, kDeleteSlot };

struct ChangeCase {
  std::string what;
  Change change;
  int slot = 0;
};

// Switching autoslide and the booster (each to the other state), and copying
// and deleting each gun slot (a single slot is never deleted: the page refuses).
std::vector<ChangeCase> ChangesOf(const ShipRecord& ship) {
  std::vector<ChangeCase> changes = {{"autoslide", Change::kAutoslide},
                                     {"booster", Change::kBooster}};
  const int slots = static_cast<int>(ship.GunMounts.size());
  for (int i = 0; i < slots; ++i) {
    changes.push_back({"copy of slot " + std::to_string(i), Change::kCopySlot, i});
    if (slots > 1)
      changes.push_back({"delete of slot " + std::to_string(i), Change::kDeleteSlot, i});
  }
  return changes;
}

// A ship save with new values and the autoslide or booster switched: the
// result loads to exactly what was saved.
void ExpectSaveLoadsAsSaved(const testing::ShipFolder& folder, LoadedShip loaded, Change change,
                            const std::string& what) {
  const LoadedShip before = loaded;
  ShipRecord& ship = loaded.ship;
  for (int v = 0; v < kShipValueCount; ++v) loaded.values[v] += 3 + v;
  for (std::size_t i = 0; i < kBoosterValueCount; ++i) {
    ship.BoosterValues[i] = 200 + static_cast<std::int32_t>(i);
  }
  for (GunMount& m : ship.GunMounts) {
    m.GunType = static_cast<std::uint8_t>((m.GunType + 1) % 12);
    m.Ammo += 5;
  }
  for (GunTurret& t : ship.GunTurrets) t.GunType = static_cast<std::uint8_t>(t.GunType + 1);
  bool autoslide = ship.AutoslideInFile;
  if (change == Change::kAutoslide) autoslide = !autoslide;
  if (change == Change::kBooster) ship.BoosterWanted = !ship.BoosterWanted;
  const bool reduced = loaded.ReducedEditing;
  const LoadedShip wanted = loaded;
  Save(folder, loaded, autoslide);

  const LoadedShip again = Load(folder);
  for (int v = 0; v < kShipValueCount; ++v) {
    const bool saved = ValueSaved(before.ship, static_cast<ShipValue>(v), reduced);
    EXPECT_EQ(again.values[v], saved ? wanted.values[v] : before.values[v]) << what << " " << v;
  }
  EXPECT_EQ(again.ship.AutoslideInFile, reduced ? before.ship.AutoslideInFile : autoslide) << what;
  const bool booster = reduced ? before.ship.BoosterInFile : wanted.ship.BoosterWanted;
  EXPECT_EQ(again.ship.BoosterInFile, booster) << what;
  if (booster) {
    EXPECT_EQ(again.ship.BoosterValues,
              reduced ? before.ship.BoosterValues : wanted.ship.BoosterValues)
        << what;
  }
  ASSERT_EQ(again.ship.GunMounts.size(), before.ship.GunMounts.size()) << what;
  for (std::size_t i = 0; i < again.ship.GunMounts.size(); ++i) {
    const GunMount& expected = (reduced ? before : wanted).ship.GunMounts[i];
    EXPECT_EQ(again.ship.GunMounts[i].GunType, expected.GunType) << what << " mount " << i;
    EXPECT_EQ(again.ship.GunMounts[i].Ammo, expected.Ammo) << what << " mount " << i;
  }
  for (std::size_t i = 0; i < again.ship.GunTurrets.size(); ++i) {
    EXPECT_EQ(again.ship.GunTurrets[i].GunType, wanted.ship.GunTurrets[i].GunType) << what;
  }
}

// A gun slot save: the ship loads with the slots of the table, everything
// else as it was; or it is refused as the page refuses it, and nothing changes.
void ExpectSlotsLoadAsSaved(const testing::ShipFolder& folder, const LoadedShip& loaded,
                            const ChangeCase& c, const std::string& what) {
  IniFile info(folder.game().Path("uxinfo.dat"));
  GunSlots table;
  ReadGunSlots(folder.Path(), loaded.ship.GunsOffset, table);
  if (c.change == Change::kCopySlot) {
    CopyGunSlot(table, c.slot);
  } else {
    DeleteGunSlot(table, c.slot);
  }
  const std::string refusal =
      GunSlotsRefusal(folder.game(), loaded.ship, loaded.ReducedEditing, table);
  if (!refusal.empty()) {
    const Bytes before = folder.Bytes();
    EXPECT_EQ(ErrorOf([&] {
                SaveGunSlots(folder.game(), loaded.ship, loaded.ReducedEditing, table, info);
              }),
              refusal)
        << what;
    EXPECT_EQ(folder.Bytes(), before) << what;
    return;
  }
  SaveGunSlots(folder.game(), loaded.ship, loaded.ReducedEditing, table, info);
  const LoadedShip again = Load(folder);
  EXPECT_EQ(again.values, loaded.values) << what;
  ASSERT_EQ(again.ship.GunMounts.size(), table.count) << what;
  for (std::size_t i = 0; i < table.count; ++i) {
    EXPECT_EQ(again.ship.GunMounts[i].HardpointName, table.entries[i].name) << what << " " << i;
    EXPECT_EQ(again.ship.GunMounts[i].GunType, table.entries[i].bytes[8]) << what << " " << i;
  }
  EXPECT_EQ(again.ship.MissileMounts.size(), loaded.ship.MissileMounts.size()) << what;
  EXPECT_EQ(again.ship.GunTurrets.size(), loaded.ship.GunTurrets.size()) << what;
  EXPECT_EQ(again.ship.BoosterValues, loaded.ship.BoosterValues) << what;
}

void ExpectEveryChangeKeepsTheShip(const ShipSpec& plan, const std::string& ship_what) {
  const ShipRecord original = [&] {
    testing::ShipFolder folder;
    folder.Write(plan);
    return Load(folder).ship;
  }();
  for (const ChangeCase& c : ChangesOf(original)) {
    const std::string what = ship_what + ": " + c.what;
    testing::ShipFolder folder;
    folder.Write(plan);
    const LoadedShip loaded = Load(folder);
    try {
      if (c.change == Change::kAutoslide || c.change == Change::kBooster) {
        ExpectSaveLoadsAsSaved(folder, loaded, c.change, what);
      } else {
        ExpectSlotsLoadAsSaved(folder, loaded, c, what);
      }
    } catch (const Error& e) {
      ADD_FAILURE() << what << ": " << e.what();
    }
    // Whatever was written passes the check, and nests strictly.
    const Bytes saved = folder.Bytes();
    EXPECT_EQ(ErrorOf([&] {
                CheckShipFile(folder.Path(), {folder.Path(), loaded.ReducedEditing});
              }),
              "")
        << what;
    const testkit::IffTree tree = testkit::parse_iff_tree(saved);
    EXPECT_TRUE(tree.ok()) << what << ": " << tree.error;
  }
}

TEST(ShipChangesTest, EveryStructuralChangeOfEveryTestkitShipLoadsAsSaved) {
  for (const testkit::DemoShip& d : testkit::demo_ships()) {
    ExpectEveryChangeKeepsTheShip(d.ship, d.catalogue.name);
  }
}

// The lengths a change corrects belonged to the FORM 12 bytes before ENGN,
// whatever it was: in these layouts, each a sound file, that damaged HITP
// (ENGN in the file's FORM), let a FORM holding only ENGN grow into GUNS, or
// grew an empty FORM before ENGN.
TEST(ShipChangesTest, ChangesCorrectTheFormsThatReallyEncloseThem) {
  ShipSpec in_file_form;
  in_file_form.engine_holder = EngineHolder::kFileForm;
  in_file_form.after_hitp_chunks.clear();  // HITP right before ENGN
  ShipSpec own_form;
  own_form.engine_holder = EngineHolder::kOwnForm;
  ShipSpec empty_before;
  empty_before.before_engine = {testkit::form("NULL", {})};
  const std::pair<const char*, ShipSpec> layouts[] = {
      {"ENGN in the file's FORM", in_file_form},
      {"a FORM holding ENGN alone", own_form},
      {"an empty FORM before ENGN", empty_before},
  };
  for (const auto& [what, plan] : layouts) {
    ASSERT_TRUE(testkit::parse_iff_tree(testkit::build_ship(plan).bytes).ok()) << what;
    ExpectEveryChangeKeepsTheShip(plan, what);
    ShipSpec with_booster = plan;  // and the booster taken out of it again
    with_booster.booster = testkit::BoosterSpec{};
    ExpectEveryChangeKeepsTheShip(with_booster, std::string(what) + " with a booster");
  }
}

// A file whose items do not nest can't say which lengths a change must
// correct: every structural change is refused, and nothing is written.
TEST(ShipChangesTest, ChangesOfAFileWhoseItemsDoNotNestAreRefused) {
  testing::ShipFolder folder;
  Bytes damaged = testkit::build_ship(ShipSpec{}).bytes;
  testkit::set_be32(damaged, 4, testkit::be32_at(damaged, 4) + 2);  // the FORM runs past the end
  testkit::write_file(folder.Path(), damaged);
  const std::string fault = "its items do not nest (the file's FORM says it is " +
                            std::to_string(damaged.size() + 2) + " bytes long, but the file has " +
                            std::to_string(damaged.size()) + ")";
  LoadedShip loaded = Load(folder);
  EXPECT_EQ(ErrorOf([&] { Save(folder, loaded, true); }),
            "Can't change the autoslide of " + folder.Path() + ": " + fault + ".");
  loaded.ship.BoosterWanted = true;
  EXPECT_EQ(ErrorOf([&] { Save(folder, loaded, false); }),
            "Can't change the booster of " + folder.Path() + ": " + fault + ".");
  loaded.ship.BoosterWanted = false;
  IniFile info(folder.game().Path("uxinfo.dat"));
  GunSlots table;
  ReadGunSlots(folder.Path(), loaded.ship.GunsOffset, table);
  CopyGunSlot(table, 0);
  EXPECT_EQ(ErrorOf([&] { SaveGunSlots(folder.game(), loaded.ship, false, table, info); }),
            "Can't change the gun slots of " + folder.Path() + ": " + fault + ".");
  // A save without a structural change is refused by the check.
  EXPECT_NE(ErrorOf([&] { Save(folder, loaded, false); }).find("was left as it was"),
            std::string::npos);
  EXPECT_EQ(folder.Bytes(), damaged);
}

}  // namespace
}  // namespace zkv
