/*
 * Defines the demo ships, each made to cover a certain case of the editor. A ship function starts
 * from demo_ship, overrides what its case needs in the ShipSpec, and builds the hull, whose finish
 * call takes the hardpoints and yields the mesh. Ship and mesh are tied by names: a gun, missile
 * mount or turret names a hardpoint, and nothing here checks that the mesh has it. Weapons are
 * tied to the demo tables by number through the two enums.
 */
#include "testkit/demo_content.h"
#include "testkit/hull_builder.h"

namespace zkv::testkit {

namespace {

MeshHardpoint hp(const char* name, float x, float y, float z) { return {name, {x, y, z}}; }

// A ship whose ship file and mesh file are both <stem>.iff, its mesh named <stem>.
DemoShip demo_ship(const char* name, const std::string& stem, std::optional<int> align,
                   const char* covers) {
  // The catalogue takes the ship file before the mesh file; here both have the same name but go
  // into different folders. A missing align stays empty and gives a ship without a side.
  DemoShip d{{name, stem + ".iff", stem + ".iff", align}, {}, {}, covers};
  // The ship refers to its mesh without the extension.
  d.ship.mesh_name = stem;
  return d;
}

// Gun numbers and missile numbers of the demo tables.
enum Gun : std::uint8_t {
  // The values count from 0 and must follow the order of demo_guns(): kIonPulse is gun 0 and
  // kSwarmGatling gun 11. A gun added in the middle of one list alone would give the ships below
  // the wrong weapons.
  kIonPulse,
  kFlakRepeater,
  kMassDriver,
  kPlasmaLance,
  kRipperCannon,
  kScatterLaser,
  kTachyonBolt,
  kRailSpitter,
  kArcProjector,
  kVoidLance,
  kHullFlak,
  kSwarmGatling
};
// Follows the order of demo_missiles() in the same way, from 0 to 9. Both enums start at 0, so
// kDart in a place meant for a gun would stand for kIonPulse.
enum Missile : std::uint8_t {
  kDart,
  kHornetIr,
  kLancetFf,
  kWardenDf,
  kSpindleMine,
  kHydraCluster,
  kHydraShard,
  kBreacherTorpedo,
  kNeedleRocket,
  kGhostDecoy
};

// The ship with the fewest changes: speeds, shields and armour keep the defaults of ShipSpec, so a
// change to those defaults shows up here.
DemoShip kestrel() {
  DemoShip d =
      demo_ship("Kestrel", "kestrel", 0, "full editing with autoslide (SLID) and a booster (BOOS)");
  ShipSpec& s = d.ship;
  s.mass = 1800;
  s.autoslide = true;
  s.hit_points = 380.0f;
  // The default booster; marrow() has one with its own values, which gives two boosters to tell
  // apart.
  s.booster = BoosterSpec{};
  s.guns =
      GunsSpec{600,
               45,
               34,
               22,
               {{kIonPulse, 0, "gun_l"}, {kIonPulse, 0, "gun_r"}, {kMassDriver, 300, "gun_c"}}};
  s.miss = MissSpec{{"msl_l", "msl_r"}, {{kHornetIr, 4}, {kDart, 6}}};
  s.decoys = 8;
  HullBuilder h(4);
  h.add_block(0, 0, -6, 6, 2.0f, 1.6f, 0.6f, 0.5f, 17);
  h.add_block(0, 0.9f, -1, 2.5f, 0.9f, 0.5f, 0.4f, 0.2f, 18);
  h.add_mirrored_block(3, 0, -4, 0.5f, 4, 0.2f, 2.5f, 0.1f, 17);
  h.add_mirrored_block(1.3f, -0.2f, -7, -3.5f, 0.9f, 0.9f, 0.9f, 0.9f, 18);
  // The eng_l and eng_r points lie at 1.3, -0.2, -7 on either side, the first three numbers of the
  // last mirrored block, so they have to move along with it. No weapon refers to them.
  d.mesh = h.finish({hp("gun_l", -3.8f, 0.1f, 0.2f), hp("gun_r", 3.8f, 0.1f, 0.2f),
                     hp("gun_c", 0, -0.7f, 4.5f), hp("msl_l", -2.2f, -0.3f, -1.5f),
                     hp("msl_r", 2.2f, -0.3f, -1.5f), hp("eng_l", -1.3f, -0.2f, -7),
                     hp("eng_r", 1.3f, -0.2f, -7)});
  return d;
}

DemoShip varkan() {
  DemoShip d =
      demo_ship("Varkan Raider", "varkan", 1,
                "full editing with a turret list (TLST) holding a GTUR and an MTUR turret");
  ShipSpec& s = d.ship;
  s.mass = 3400;
  s.hit_points = 620.0f;
  s.speed_max = 440;
  s.speed_std = 320;
  s.speed_min = 70;
  s.guns = GunsSpec{820, 52, 40, 28, {{kPlasmaLance, 0, "gun_l"}, {kPlasmaLance, 0, "gun_r"}}};
  s.miss = MissSpec{{"msl_l", "msl_r"}, {{kLancetFf, 3}, {kWardenDf, 2}}};
  // A gun turret takes a gun number and a missile turret a missile number: here gun 1 on tur_top
  // and missile 0 on tur_aft. Both names must be among the hardpoints below, just like those of
  // the fixed mounts.
  s.gun_turrets = {{"tur_top", kFlakRepeater}};
  s.missile_turrets = {{"tur_aft", kDart}};
  HullBuilder h(5);
  h.add_block(0, 0, -7, 7, 3, 1.8f, 1, 0.6f, 21);
  h.add_mirrored_block(3, 0, -6, 3, 1.4f, 1.4f, 1.0f, 1.0f, 22);
  h.add_mirrored_block(5.5f, 0, -5, -1, 3, 0.25f, 3, 0.2f, 21);
  h.add_block(0, 1.3f, -2, 0, 1.2f, 0.8f, 1.2f, 0.8f, 22);
  d.mesh = h.finish({hp("gun_l", -3, 0, 3.5f), hp("gun_r", 3, 0, 3.5f),
                     hp("msl_l", -5.5f, -0.3f, -3), hp("msl_r", 5.5f, -0.3f, -3),
                     hp("tur_top", 0, 1.8f, -1), hp("tur_aft", 0, 0.5f, -7.5f)});
  return d;
}

DemoShip halden() {
  DemoShip d =
      demo_ship("Halden Freighter", "halden", 0,
                "reduced editing (FORM type not starting with S), turrets only, no GUNS or MISS");
  ShipSpec& s = d.ship;
  // This type is what puts the ship into reduced editing. The empty guns and missiles below are a
  // separate case that the same ship covers.
  s.form_type = kReducedFormType;
  s.mass = 42000;
  s.hit_points = 5200.0f;
  s.speed_max = 160;
  s.speed_std = 120;
  s.speed_min = 20;
  // The reset leaves these parts empty whatever ShipSpec starts with, so all weapons of this ship
  // sit in the turrets set below.
  s.guns.reset();
  s.miss.reset();
  s.decoys.reset();
  s.shields = ShieldSpec{900, 700, 40, 30, 20};
  s.armour = ArmourSpec{600, 450, 500, 520};
  s.gun_turrets = {{"tur_fore", kFlakRepeater}, {"tur_port", kHullFlak}, {"tur_stbd", kHullFlak}};
  s.missile_turrets = {{"tur_keel", kWardenDf}};
  HullBuilder h(8);
  h.add_block(0, 0, -15, 12, 6, 5, 5, 4, 31);
  h.add_block(0, 3, 6, 10, 3, 1.5f, 2, 1, 32);
  h.add_mirrored_block(4.5f, -1, -12, 4, 2.5f, 2.5f, 2.5f, 2.5f, 32);
  h.add_block(0, 0, -18, -15, 4, 3.5f, 5, 4, 32);
  d.mesh = h.finish({hp("tur_fore", 0, 2.8f, 9), hp("tur_port", -4.5f, 1.5f, -2),
                     hp("tur_stbd", 4.5f, 1.5f, -2), hp("tur_keel", 0, -2.8f, -5)});
  return d;
}

DemoShip sorrow() {
  DemoShip d =
      demo_ship("Sorrow Drone", "sorrow", 2,
                "no HITP (and no FSHD, ARMR or MISS): the armour and shield box is hidden");
  ShipSpec& s = d.ship;
  s.mass = 600;
  // All three have to be empty for this case: marrow() shows that hit points and armour without
  // shields still leave something to edit.
  s.hit_points.reset();
  s.shields.reset();
  s.armour.reset();
  s.miss.reset();
  s.decoys.reset();
  s.speed_max = 700;
  s.speed_std = 560;
  s.speed_min = 150;
  s.guns = GunsSpec{300, 30, 25, 20, {{kArcProjector, 0, "spine"}}};
  HullBuilder h(3);
  h.add_block(0, 0, -2, 2, 2.5f, 2.5f, 1.5f, 1.5f, 41);
  h.add_mirrored_block(2.5f, 0, -1, 1, 2, 0.3f, 0.5f, 0.2f, 41);
  h.add_block(0, 2, -1, 1, 0.3f, 2, 0.2f, 0.5f, 41);
  // One hardpoint is enough, as the single gun is the only thing mounted.
  d.mesh = h.finish({hp("spine", 0, 0, 2.2f)});
  return d;
}

DemoShip marrow() {
  DemoShip d = demo_ship("Marrow Lancer", "marrow", 1,
                         "HITP and ARMR but no FSHD: armour without shield edits; a booster too");
  ShipSpec& s = d.ship;
  s.mass = 2600;
  s.hit_points = 510.0f;
  // Only the shields are taken away. Hit points and armour are set on purpose, since without them
  // this would be the same case as sorrow().
  s.shields.reset();
  s.armour = ArmourSpec{210, 90, 140, 145};
  BoosterSpec b;
  // Thirteen values taken by position, no two alike, so a value shown or saved in the wrong place
  // can be told from its neighbours.
  b.singles = {380, 940, 48, 36, 99, 24, 72, 63, 128, 118, 3500, 9200, 25};
  b.names = {"marrtail", "booster_03_marr", "marraftb", "engine_03_marrtail"};
  s.booster = b;
  s.guns = GunsSpec{
      700,
      50,
      38,
      26,
      {{kVoidLance, 0, "lance"}, {kRailSpitter, 200, "nose_l"}, {kRailSpitter, 200, "nose_r"}}};
  s.miss = MissSpec{{"msl_c"}, {{kBreacherTorpedo, 2}}};
  s.decoys = 3;
  HullBuilder h(5);
  h.add_block(0, 0, -8, 9, 1.6f, 1.4f, 0.3f, 0.3f, 51);
  h.add_mirrored_block(1.8f, 0, -7, -3, 2, 0.15f, 1, 0.1f, 52);
  h.add_block(0, 1.5f, -7, -3, 0.15f, 2, 0.1f, 1, 52);
  d.mesh = h.finish({hp("lance", 0, 0, 9.5f), hp("nose_l", -0.5f, -0.3f, 6),
                     hp("nose_r", 0.5f, -0.3f, 6), hp("msl_c", 0, -0.8f, -2)});
  return d;
}

DemoShip ember() {
  DemoShip d =
      demo_ship("Ember Wisp", "ember", 0,
                "engine flames: FORM CONS with three CONE chunks (one with a 10-byte name field)");
  ShipSpec& s = d.ship;
  s.mass = 1200;
  s.autoslide = true;
  s.hit_points = 290.0f;
  s.speed_max = 610;
  s.speed_std = 450;
  s.speed_min = 110;
  // Flames carry their own positions and need no hardpoint. The outer two share the 0.7 of the
  // last mirrored block, and their -5.2 lies just beyond its -5, so flames and block should be
  // moved together. The name aft_ctr would fit 8 bytes too; the 10 is there for the longer field
  // itself.
  s.flames = std::vector<FlameSpec>{
      {"aft_l", 8, -0.7f, 0, -5.2f}, {"aft_r", 8, 0.7f, 0, -5.2f}, {"aft_ctr", 10, 0, 0.3f, -4.6f}};
  s.guns = GunsSpec{540, 44, 33, 21, {{kScatterLaser, 0, "gun_l"}, {kScatterLaser, 0, "gun_r"}}};
  s.miss = MissSpec{{"msl_c"}, {{kNeedleRocket, 8}}};
  s.decoys = 5;
  HullBuilder h(3);
  h.add_block(0, 0, -4, 5, 1.4f, 1.0f, 0.4f, 0.3f, 61);
  h.add_mirrored_block(2.2f, 0, -3, 1, 2.5f, 0.12f, 1.5f, 0.1f, 62);
  h.add_mirrored_block(0.7f, 0, -5, -4, 0.6f, 0.6f, 0.6f, 0.6f, 62);
  d.mesh = h.finish(
      {hp("gun_l", -2.6f, 0.1f, 0.5f), hp("gun_r", 2.6f, 0.1f, 0.5f), hp("msl_c", 0, -0.6f, 0)});
  return d;
}

DemoShip tarn() {
  DemoShip d =
      demo_ship("Tarn Gunboat", "tarn", std::nullopt,
                "six gun mounts with 4-character names (length 13), three missile mounts, a file "
                "longer than 4 KB behind PHYS, no alignment entry");
  ShipSpec& s = d.ship;
  s.mass = 7800;
  s.hit_points = 1400.0f;
  s.speed_max = 300;
  s.speed_std = 220;
  s.speed_min = 40;
  // The names have exactly four characters, which is the case covered; a longer or shorter one
  // would change the record length. Guns 4, 6 and 11 are mounted in pairs.
  s.guns = GunsSpec{1500,
                    70,
                    55,
                    40,
                    {{kRipperCannon, 0, "gn01"},
                     {kRipperCannon, 0, "gn02"},
                     {kTachyonBolt, 0, "gn03"},
                     {kTachyonBolt, 0, "gn04"},
                     {kSwarmGatling, 500, "gn05"},
                     {kSwarmGatling, 500, "gn06"}}};
  s.miss =
      MissSpec{{"ms_a", "ms_b", "ms_c"}, {{kSpindleMine, 6}, {kHydraCluster, 2}, {kGhostDecoy, 3}}};
  s.decoys = 12;
  s.shields = ShieldSpec{450, 380, 24, 18, 12};
  s.armour = ArmourSpec{320, 260, 280, 290};
  // With 4600 bytes the padding alone exceeds 4 KB (4096 bytes), so the file stays long enough
  // even if other parts of the ship shrink.
  s.padding = 4600;
  HullBuilder h(6);
  h.add_block(0, 0, -9, 8, 5, 3, 3, 2, 71);
  h.add_mirrored_block(3.5f, 0, -2, 6, 1.6f, 1.2f, 1.2f, 1.0f, 72);
  h.add_mirrored_block(2, 0, -11, -9, 1.5f, 1.5f, 1.8f, 1.8f, 72);
  d.mesh = h.finish({hp("gn01", -4.2f, 0.4f, 5.5f), hp("gn02", 4.2f, 0.4f, 5.5f),
                     hp("gn03", -4.2f, -0.4f, 5.5f), hp("gn04", 4.2f, -0.4f, 5.5f),
                     hp("gn05", -1.2f, 1.2f, 7.5f), hp("gn06", 1.2f, 1.2f, 7.5f),
                     hp("ms_a", -2, -1.6f, 0), hp("ms_b", 0, -1.6f, 0), hp("ms_c", 2, -1.6f, 0)});
  return d;
}

}  // namespace

// Builds all ships anew on each call, in the order in which the settings file lists them. Each
// stem must be unique, because the files are named after it and a second ship with the same stem
// would replace the first one's files.
std::vector<DemoShip> demo_ships() {
  return {kestrel(), varkan(), halden(), sorrow(), marrow(), ember(), tarn()};
}

}  // namespace zkv::testkit
