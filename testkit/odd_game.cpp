/*
 * Builds a whole game installation on disk and returns the values and file offsets a reader should
 * find in it. Specs become Node trees through Chunk and Form, WriteIff flattens a tree and notes
 * where each tagged item begins, and the build functions turn those offsets into truth records.
 * BuildOddGame runs the steps in order; the settings text comes last because it quotes names and
 * patch offsets that earlier steps stored in OddGame. Several file names differ in letter case
 * between disk and settings, so a reader that compares them exactly misses some.
 */
#include "testkit/odd_game.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace zkv::oddgame {
namespace {

namespace fs = std::filesystem;

// Least significant byte first on any host: 0x10006 becomes 06 00 01 00. Numbers inside chunk data
// use this order, while IFF lengths go through Put32BE.
void Put32LE(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put32BE(Bytes& b, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutFloat(Bytes& b, float f) {
  std::uint32_t v;
  // Copies the bit pattern; a plain conversion to an integer would turn 1.5f into 1.
  std::memcpy(&v, &f, 4);
  Put32LE(b, v);
}
void PutText(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}
// Overwrites four bytes in place and never grows the buffer. at() throws when the field runs past
// the end, so a displacement that does not fit its chunk stops the build.
void SetFloat(Bytes& b, std::size_t at, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}
void SetInt(Bytes& b, std::size_t at, std::int32_t i) {
  // Unsigned, so that the shifts give two's complement bytes: -7 becomes F9 FF FF FF.
  auto v = static_cast<std::uint32_t>(i);
  for (int k = 0; k < 4; ++k) b.at(at + k) = static_cast<std::uint8_t>(v >> (8 * k));
}
// Bytes that are not zero, so that a lost or moved byte shows.
Bytes Filler(std::size_t n, std::uint8_t seed) {
  // The remainder is 0 to 223, so the bytes run from 0x11 to 0xF0. Seed 3 starts with 0x14, 0x1B,
  // 0x22.
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i)
    b[i] = static_cast<std::uint8_t>(0x11 + (seed + i * 7) % 0xE0);
  return b;
}
Bytes TextBytes(const std::string& s) {
  Bytes b;
  PutText(b, s);
  return b;
}

std::int64_t Shown(float f) { return static_cast<std::int64_t>(std::nearbyint(f)); }
// The float is widened before the multiplication, so the product is not rounded to float precision
// first. 0.125f by 100 is exactly 12.5 and gives 12; 0.333f by 1000 gives 333.
std::int64_t ShownScaled(float f, long double by) {
  return static_cast<std::int64_t>(std::nearbyintl(static_cast<long double>(f) * by));
}

// Writes a node and its descendants depth first and notes under each non-empty tag where that
// item's header starts. Offsets count from the start of out, so they are file offsets only if the
// root goes into an empty buffer. A tag used twice keeps the later offset, so tags must be unique
// within a tree.
void Emit(const Node& n, Bytes& out, std::map<std::string, std::uint32_t>& at) {
  const auto start = static_cast<std::uint32_t>(out.size());
  if (!n.tag.empty()) at[n.tag] = start;
  if (!n.form) {
    if (n.id.size() != 4) throw std::logic_error("chunk id of 4 characters: " + n.id);
    out.insert(out.end(), n.id.begin(), n.id.end());
    Put32BE(out, static_cast<std::uint32_t>(n.data.size()));
    out.insert(out.end(), n.data.begin(), n.data.end());
    // The stored length leaves the pad byte out, but the enclosing FORM counts it: 37 data bytes
    // store length 37 and take 46 bytes with the header.
    if (n.data.size() % 2) out.push_back(0);
    return;
  }
  if (n.id.size() != 4) throw std::logic_error("FORM type of 4 characters: " + n.id);
  const std::string form = "FORM";
  out.insert(out.end(), form.begin(), form.end());
  // Holds the place of the length, which is known only once the children are written.
  Put32BE(out, 0);
  out.insert(out.end(), n.id.begin(), n.id.end());
  for (const auto& k : n.kids) Emit(k, out, at);
  // Counts everything behind the length field, the 4-byte type included. An empty FORM stores 4,
  // and one with a single 3-byte chunk stores 4 + 8 + 3 + 1 = 16.
  const auto length = static_cast<std::uint32_t>(out.size() - start - 8);
  for (int i = 0; i < 4; ++i)
    out[start + 4 + i] = static_cast<std::uint8_t>(length >> (8 * (3 - i)));
}

// ----- ships ---------------------------------------------------------------

struct GunMountSpec {
  int type;
  // Signed: -1 is stored as FF FF FF FF and stays -1 in the truth.
  std::int32_t ammo;
  std::string hardpoint;
  std::size_t extra = 0;  // unknown bytes behind the name
};
struct MissileMountSpec {
  int type;
  std::int32_t count;
};
struct TurretSpec {
  std::string name;
  int type;
};
struct FlameSpec {
  std::string name;
  // Must be at least 1, as one byte is kept for the terminating zero and longer names are cut to
  // width - 1 characters.
  std::size_t width;  // of the zero-filled name field
  float x, y, z;
};

struct ShipSpec {
  std::string name, disk_file, listed_file, form_type = "SHIP", mesh_name;
  int seed = 0;
  // decy has an effect only together with miss, because the DECY chunk is added in the same branch
  // as the MISS FORM.
  bool slid = false, boos = false, hitp = true, guns = true, miss = true, decy = true;
  // unknowns scatters chunks with other ids between the items, wrap puts items one FORM deeper,
  // and turrets_first moves the turret list ahead of PHYS.
  bool fshd = true, armr = true, unknowns = false, wrap = false, turrets_first = false;
  std::size_t engn_extra = 0, gdat_extra = 0;  // data bytes beyond those the editor reads
  std::string boos_names[4] = {"wasptail", "booster_01_wasp", "waspaftb", "engine_01_wasptail"};
  std::vector<GunMountSpec> gun_mounts;
  std::vector<std::string> missile_names;
  std::vector<MissileMountSpec> missile_mounts;
  std::vector<TurretSpec> gun_turrets, missile_turrets;
  std::vector<FlameSpec> flames;
  bool flames_outside_engn = false;
  std::size_t filler = 0;  // an unknown chunk of this size at the end of the file
  Bytes tail;              // bytes behind the outer FORM
};

// Ties a control to the place of its value. One table drives both the writing of the data and the
// truth returned for it, so the two cannot drift apart.
struct Placed {
  const char* control;
  const char* item;  // tag of the item
  int displacement;  // from the item's header
  bool integer;
};

// Every value with the item it lies in and its displacement from the item's
// header, as the ship loader reads them.
constexpr Placed kShipPlaces[] = {
    {"Edit29", "PHYS", 8, false},    {"Edit27", "HITP", 8, false},
    {"Edit15", "ENGN", 0x20, false}, {"Edit2", "ENGN", 0x24, false},
    {"Edit1", "ENGN", 0x28, false},  {"Edit4", "ENGN", 0x34, false},
    {"Edit3", "ENGN", 0x38, false},  {"Edit6", "ENGN", 0x3C, false},
    {"Edit26", "ENGN", 0x40, false}, {"Edit7", "ENGN", 0x48, false},
    {"Edit5", "ENGN", 0x44, false},  {"Edit8", "ENGN", 0x4C, false},
    {"Edit25", "ENGN", 0x50, false}, {"Edit18", "GUNS", 0x1C, false},
    {"Edit19", "GUNS", 0x28, false}, {"Edit23", "GUNS", 0x24, false},
    {"Edit24", "GUNS", 0x20, false}, {"Edit14", "DECY", 8, true},
    {"Edit17", "FSHD", 0x34, false}, {"Edit16", "FSHD", 0x38, false},
    {"Edit20", "FSHD", 0x28, false}, {"Edit21", "FSHD", 0x24, false},
    {"Edit22", "FSHD", 0x20, false}, {"Edit10", "ARMR", 0x14, false},
    {"Edit13", "ARMR", 0x18, false}, {"Edit12", "ARMR", 0x1C, false},
    {"Edit11", "ARMR", 0x20, false},
};

// The value a ship holds at position k of kShipPlaces: whole numbers, some
// with a half (which shows rounded to the even neighbour).
float ShipNumber(int seed, int k) {
  // With seed 1, position 1 gives 100 + 37 + 11 + 0.5 = 148.5, which shows as 148, and position 6
  // gives 203.5, which shows as 204.
  const float base = static_cast<float>(100 + seed * 37 + k * 11);
  return (k % 5 == 1) ? base + 0.5f : base;
}

// Works in three passes: fill the data of the value chunks, assemble the tree from them, then
// write the file and derive the truth from the offsets. Nodes hold their children by value, so a
// FORM must be complete before it goes into its parent; whatever is added to it later does not
// reach the file.
ShipTruth BuildShip(const ShipSpec& s, const fs::path& file) {
  // Item data, values placed at their displacements (chunk data starts at
  // +8, a FORM's first chunk data at +20).
  Bytes phys(4), hitp(4), edat(64 + s.engn_extra), gdat(24 + s.gdat_extra),
      decy(s.seed % 2 ? 8 : 4);
  Bytes sdat(40), adat(16);
  // These runs go in before the values, which overwrite their own places. The bytes left over stay
  // non-zero; in EDAT those are offsets 0 to 11, 24 to 31 and any extra ones.
  for (std::size_t i = 0; i < edat.size(); ++i) edat[i] = static_cast<std::uint8_t>(0x21 + i);
  for (std::size_t i = 0; i < gdat.size(); ++i) gdat[i] = static_cast<std::uint8_t>(0x61 + i);
  for (std::size_t i = 0; i < sdat.size(); ++i) sdat[i] = static_cast<std::uint8_t>(0x91 + i);
  // Turns a displacement from the item's header into an index into the chunk data. Edit15 at 0x20
  // in ENGN lands at 32 - 20 = 12, and Edit25 at 0x50 fills bytes 60 to 63, which is why EDAT
  // needs at least 64.
  auto place = [&](const Placed& p, int k) {
    const std::string item = p.item;
    Bytes* data = nullptr;
    int at = 0;
    if (item == "PHYS") data = &phys, at = p.displacement - 8;
    if (item == "HITP") data = &hitp, at = p.displacement - 8;
    if (item == "DECY") data = &decy, at = p.displacement - 8;
    if (item == "ENGN") data = &edat, at = p.displacement - 20;
    if (item == "GUNS") data = &gdat, at = p.displacement - 20;
    if (item == "FSHD") data = &sdat, at = p.displacement - 20;
    if (item == "ARMR") data = &adat, at = p.displacement - 20;
    if (p.integer)
      SetInt(*data, at, 3 + s.seed * 5 + k);
    else
      SetFloat(*data, at, ShipNumber(s.seed, k));
  };
  int k = 0;
  // k also advances for items this ship leaves out, so a position means the same value here and in
  // the truth loop.
  for (const auto& p : kShipPlaces) place(p, k++);

  auto unknown = [&](const char* id, std::size_t n, std::uint8_t seed) {
    return Chunk(id, Filler(n, seed));
  };

  // ENGN: its value chunk, then (unknowns), flames, the booster last.
  std::vector<Node> engn_kids = {Chunk("EDAT", edat)};
  if (s.unknowns) engn_kids.push_back(unknown("ETRL", 5, 3));
  Node cons = Form("CONS", {}, "CONS");
  for (std::size_t i = 0; i < s.flames.size(); ++i) {
    const auto& f = s.flames[i];
    Bytes d(f.width, 0);
    // Copying at most width - 1 bytes keeps a terminator in the zero-filled field: a 22-character
    // name in 24 bytes leaves two zeros.
    std::memcpy(d.data(), f.name.data(), std::min(f.name.size(), f.width - 1));
    PutFloat(d, f.x), PutFloat(d, f.y), PutFloat(d, f.z);
    cons.kids.push_back(Chunk("CONE", d));
  }
  // The same FORM goes either here or, with flames_outside_engn, among the outer items; without
  // flames it is not written at all.
  if (!s.flames.empty() && !s.flames_outside_engn) engn_kids.push_back(cons);
  std::vector<int> booster;
  if (s.boos) {
    Bytes b;
    const float values[13] = {410, 880, 41, 31, 91, 21, 66, 56, 121, 111, 3100, 9100, 19};
    for (float v : values) PutFloat(b, v);
    for (const auto& n : s.boos_names) PutText(b, n);
    engn_kids.push_back(Chunk("BOOS", b, "BOOS"));
    // The truth has 12 numbers for 13 stored floats: 9100, the twelfth, is left out and the final
    // 19 takes its place.
    for (int i = 0; i < 11; ++i) booster.push_back(static_cast<int>(Shown(values[i])));
    booster.push_back(static_cast<int>(Shown(values[12])));
  }
  Node engn = Form("ENGN", engn_kids, "ENGN");

  std::vector<Node> parent_kids = {engn};
  ShipTruth t;
  if (s.guns) {
    Node guns = Form("GUNS", {Chunk("GDAT", gdat)}, "GUNS");
    for (std::size_t i = 0; i < s.gun_mounts.size(); ++i) {
      const auto& m = s.gun_mounts[i];
      Bytes d = {static_cast<std::uint8_t>(m.type), 0, 0, 0};
      Put32LE(d, static_cast<std::uint32_t>(m.ammo));
      PutText(d, m.hardpoint);
      // These bytes lie behind the name's terminator and count in the chunk's length. The index as
      // seed makes them differ from mount to mount.
      const Bytes extra = Filler(m.extra, static_cast<std::uint8_t>(i));
      d.insert(d.end(), extra.begin(), extra.end());
      // The index in the tag lets the truth find each mount's offset after writing, and GUN0 does
      // not clash with the FORM's own tag GUNS.
      guns.kids.push_back(Chunk("GUN_", d, "GUN" + std::to_string(i)));
    }
    parent_kids.push_back(guns);
  }
  if (s.miss) {
    Bytes names;
    // All names share one chunk, each ended by a zero, so mis_a takes 6 bytes. Without names the
    // chunk is still written, with length 0.
    for (const auto& n : s.missile_names) PutText(names, n);
    Node miss = Form("MISS", {Chunk("MDAT", Filler(36, 9)), Chunk("MHPN", names)}, "MISS");
    for (const auto& m : s.missile_mounts) {
      Bytes d = {static_cast<std::uint8_t>(m.type), 0, 0, 0};
      Put32LE(d, static_cast<std::uint32_t>(m.count));
      miss.kids.push_back(Chunk("MIS_", d));
    }
    parent_kids.push_back(miss);
    if (s.decy) parent_kids.push_back(Chunk("DECY", decy, "DECY"));
  }
  if (s.unknowns) parent_kids.push_back(unknown("PTRL", 9, 5));
  Node parent = Form("PRPL", parent_kids);

  Node tlst = Form("TLST", {});
  for (const auto& g : s.gun_turrets) {
    std::vector<Node> kids;
    if (s.unknowns) kids.push_back(unknown("TINF", 3, 1));
    kids.push_back(Chunk("DATA", TextBytes(g.name)));
    // The turret's name is part of the tag, so names must be unique among a ship's gun turrets or
    // two would report the same offset.
    kids.push_back(Chunk("BULL", {static_cast<std::uint8_t>(g.type)}, "BULL" + g.name));
    tlst.kids.push_back(Form("GTUR", kids));
  }
  if (s.unknowns && !s.gun_turrets.empty()) tlst.kids.push_back(unknown("TGAP", 7, 2));
  for (const auto& m : s.missile_turrets) {
    // Only the first MISL byte is the type. Storing a wider number there would destroy the 0x5A
    // behind it.
    tlst.kids.push_back(
        Form("MTUR", {Chunk("DATA", TextBytes(m.name)),
                      Chunk("MISL", {static_cast<std::uint8_t>(m.type), 0x5A}, "MISL" + m.name)}));
  }
  const bool has_turrets = !s.gun_turrets.empty() || !s.missile_turrets.empty();

  std::vector<Node> outer;
  if (s.unknowns) outer.push_back(unknown("VERS", 3, 7));
  outer.push_back(Chunk("BASE", TextBytes(s.mesh_name), "BASE"));
  if (has_turrets && s.turrets_first) outer.push_back(tlst);
  if (s.unknowns) outer.push_back(unknown("NOTE", 11, 8));
  std::vector<Node> body = {Chunk("PHYS", phys, "PHYS")};
  if (s.slid) body.push_back(Chunk("SLID", {1, 0, 0, 0}));
  if (s.unknowns) body.push_back(unknown("STAB", 1, 4));
  if (s.hitp) body.push_back(Chunk("HITP", hitp, "HITP"));
  // Wrapping moves PHYS, HITP and the PRPL FORM one level down, where a reader that looks only at
  // the outer FORM's children misses them.
  if (s.wrap) {
    outer.push_back(Form("BODY", body));
    outer.push_back(Form("PROP", {parent}));
  } else {
    outer.insert(outer.end(), body.begin(), body.end());
    outer.push_back(parent);
  }
  std::vector<Node> defence;
  if (s.fshd) defence.push_back(Form("FSHD", {Chunk("SDAT", sdat)}, "FSHD"));
  if (s.unknowns && s.fshd) defence.push_back(unknown("SGAP", 13, 6));
  if (s.armr) defence.push_back(Form("ARMR", {Chunk("ADAT", adat)}, "ARMR"));
  // An unwrapped ship with unknowns also gets the DEFS FORM, so FSHD and ARMR can be nested while
  // PHYS is not. DEFS is left out when it would be empty.
  if (s.wrap || s.unknowns) {
    if (!defence.empty()) outer.push_back(Form("DEFS", defence));
  } else {
    outer.insert(outer.end(), defence.begin(), defence.end());
  }
  if (has_turrets && !s.turrets_first) outer.push_back(tlst);
  if (!s.flames.empty() && s.flames_outside_engn) outer.push_back(cons);
  if (s.filler) outer.push_back(unknown("HULL", s.filler, 10));
  // Offsets exist only from here on, so every part of the truth that quotes one is filled in
  // below.
  const Written w = WriteIff(Form(s.form_type, outer), s.tail);
  WriteBytes(file, w.bytes);

  t.name = s.name;
  t.disk_file = s.disk_file;
  t.listed_file = s.listed_file;
  t.mesh_name = s.mesh_name;
  // An outer type of SHIP gives full mode, TRAN does not.
  t.full_mode = !s.form_type.empty() && s.form_type[0] == 'S';
  t.slid = s.slid, t.boos = s.boos, t.guns = s.guns, t.miss = s.miss, t.decy = s.miss && s.decy;
  t.hitp = s.hitp, t.fshd = s.fshd, t.armr = s.armr, t.cons = !s.flames.empty();
  t.extra_nesting = s.wrap;
  t.booster = booster;
  // Includes the tail, which the outer FORM's length does not count.
  t.size = w.bytes.size();
  t.engn_offset = w.at.at("ENGN");
  t.phys_offset = w.at.at("PHYS");
  if (s.guns) t.guns_offset = w.at.at("GUNS");
  if (s.miss) t.miss_offset = w.at.at("MISS");
  k = 0;
  for (const auto& p : kShipPlaces) {
    // Taken before the skips below, so a missing item does not shift the numbers of those after
    // it.
    const int idx = k++;
    auto it = w.at.find(p.item);
    // An item this ship lacks has no tag in the map and yields no value.
    if (it == w.at.end()) continue;
    if (std::string(p.item) == "DECY" && !t.decy) continue;
    ValueTruth v{p.control, 0, it->second + static_cast<std::uint32_t>(p.displacement), p.integer};
    // Repeats the sum that place wrote: for seed 1 the DECY entry, at position 17, is 3 + 5 + 17 =
    // 25.
    v.shown = p.integer ? 3 + s.seed * 5 + idx : Shown(ShipNumber(s.seed, idx));
    // False for the values ending in a half, whose shown number differs from the stored one.
    v.whole = p.integer || std::trunc(ShipNumber(s.seed, idx)) == ShipNumber(s.seed, idx);
    t.values.push_back(v);
  }
  for (std::size_t i = 0; i < s.gun_mounts.size(); ++i) {
    const auto& m = s.gun_mounts[i];
    // Bytes on disk: 8 of header, 4 for the type, 4 for the ammo and 1 for the name's terminator,
    // then name and extra. gun_nose gives 17 + 8 = 25, which the pad byte makes 26.
    std::uint32_t size = 8 + 9 + static_cast<std::uint32_t>(m.hardpoint.size() + m.extra);
    size += size % 2;
    t.gun_mounts.push_back({m.type, m.ammo, m.hardpoint, w.at.at("GUN" + std::to_string(i)), size});
  }
  t.missile_hardpoints = s.missile_names;
  for (const auto& m : s.missile_mounts) t.missile_mounts.push_back({m.type, m.count});
  // Adding 8 skips the chunk header, so this offset points at the type byte itself, while a gun
  // mount's offset points at its header.
  for (const auto& g : s.gun_turrets)
    t.gun_turrets.push_back({g.name, g.type, w.at.at("BULL" + g.name) + 8});
  for (const auto& m : s.missile_turrets)
    t.missile_turrets.push_back({m.name, m.type, w.at.at("MISL" + m.name) + 8});
  // In hundredths: -0.05 becomes -5, and 0.125 becomes 12.5, which goes to 12.
  for (const auto& f : s.flames)
    t.flames.push_back({ShownScaled(f.x, 100), ShownScaled(f.y, 100), ShownScaled(f.z, 100)});
  return t;
}

// ----- meshes --------------------------------------------------------------

struct MeshSpec {
  std::string ship, disk_file, listed_file;
  std::vector<std::string> hardpoints;
  bool hard_first = false;  // FORM "HARD" before the geometry
  int texture = 7;
};

// The geometry is the same box each time; hardpoints, texture number and item order vary.
// Hardpoint offsets are filled in after writing, since a tree has none while it is being built.
MeshTruth BuildMesh(const MeshSpec& m, const fs::path& file) {
  // A box: 8 corners, 6 faces of 4 corners each, one normal per face.
  const float c[8][3] = {{-1, -1, -2}, {1, -1, -2}, {1, 1, -2}, {-1, 1, -2},
                         {-1, -1, 2},  {1, -1, 2},  {1, 1, 2},  {-1, 1, 2}};
  // Each row names four entries of c, going round one face, and row f goes with normals[f]. Row 0
  // uses corners 0 to 3, all at z = -2, and its normal is (0, 0, -1).
  const int faces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                           {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 5, 6, 2}};
  const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  Bytes vert, vtnm, fvrt, face, radi;
  for (auto& v : c) PutFloat(vert, v[0]), PutFloat(vert, v[1]), PutFloat(vert, v[2]);
  for (auto& n : normals) PutFloat(vtnm, n[0]), PutFloat(vtnm, n[1]), PutFloat(vtnm, n[2]);
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) {
      Put32LE(fvrt, static_cast<std::uint32_t>(faces[f][k]));
      Put32LE(fvrt, 0);
      // k from 0 to 3 gives (0, 0), (1, 0), (1, 1), (0, 1), once round the texture square.
      PutFloat(fvrt, k == 1 || k == 2 ? 1.f : 0.f);
      PutFloat(fvrt, k >= 2 ? 1.f : 0.f);
    }
  for (int f = 0; f < 6; ++f) {
    // The fourth word, f * 4, is the face's first FVRT record. It holds only because the loop
    // above writes four records per face in face order: face 2 starts at 8.
    for (std::uint32_t v :
         {static_cast<std::uint32_t>(f), 0u, static_cast<std::uint32_t>(m.texture),
          static_cast<std::uint32_t>(f * 4), 4u, 0u, 0u})
      Put32LE(face, v);
  }
  // Encloses the box, whose corners lie sqrt(1 + 1 + 4), about 2.45, from the centre.
  PutFloat(radi, 3.f);
  Node hard = Form("HARD", {});
  MeshTruth t;
  for (std::size_t i = 0; i < m.hardpoints.size(); ++i) {
    Bytes d;
    // Positions with three decimals (shown in hundredths, rounded).
    const float pos[3] = {0.125f + static_cast<float>(i), -1.234f - static_cast<float>(i) * 0.5f,
                          2.5f + static_cast<float>(i) * 0.01f};
    const float rot[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r) {
      PutFloat(d, rot[r][0]), PutFloat(d, rot[r][1]), PutFloat(d, rot[r][2]);
      PutFloat(d, pos[r]);
    }
    PutText(d, m.hardpoints[i]);
    // The chunks share the id HARD with the type of the FORM around them, so the two differ only
    // by the FORM header.
    hard.kids.push_back(Chunk("HARD", d, "H" + std::to_string(i)));
    // The first hardpoint shows as 12, -123 and 250. The final 0 stands until the chunk's offset
    // is known.
    t.hardpoints.push_back({m.hardpoints[i], ShownScaled(pos[0], 100), ShownScaled(pos[1], 100),
                            ShownScaled(pos[2], 100), 0});
  }
  std::vector<Node> kids = {Chunk("INFO", Filler(5, 1))};
  if (m.hard_first) kids.push_back(hard);
  kids.push_back(Chunk("VERT", vert));
  kids.push_back(Chunk("NOTE", Filler(3, 2)));
  kids.push_back(Chunk("VTNM", vtnm));
  kids.push_back(Chunk("FVRT", fvrt));
  kids.push_back(Form("MATL", {Chunk("NAME", TextBytes("hull"))}));
  kids.push_back(Chunk("FACE", face));
  kids.push_back(Chunk("RADI", radi));
  if (!m.hard_first) kids.push_back(hard);
  const Written w = WriteIff(Form("MESH", kids));
  WriteBytes(file, w.bytes);
  for (std::size_t i = 0; i < t.hardpoints.size(); ++i)
    t.hardpoints[i].chunk_offset = w.at.at("H" + std::to_string(i));
  t.ship = m.ship;
  t.disk_file = m.disk_file;
  t.listed_file = m.listed_file;
  t.vertices = 8;
  t.faces = 6;
  return t;
}

Bytes Bitmap24(int w, int h) {
  Bytes b;
  // BMP rows fill up to a multiple of 4 bytes: 16 pixels take 48 and need nothing, 5 pixels take
  // 15 and become 16.
  const std::uint32_t row = static_cast<std::uint32_t>((w * 3 + 3) / 4 * 4);
  // 14 bytes of file header and 40 of info header, then the rows; 16 by 16 gives 54 + 48 * 16 =
  // 822.
  const std::uint32_t size = 54 + row * static_cast<std::uint32_t>(h);
  b.push_back('B'), b.push_back('M');
  Put32LE(b, size), Put32LE(b, 0), Put32LE(b, 54), Put32LE(b, 40);
  Put32LE(b, static_cast<std::uint32_t>(w)), Put32LE(b, static_cast<std::uint32_t>(h));
  b.push_back(1), b.push_back(0), b.push_back(24), b.push_back(0);
  Put32LE(b, 0), Put32LE(b, row * static_cast<std::uint32_t>(h)), Put32LE(b, 2835),
      Put32LE(b, 2835);
  Put32LE(b, 0), Put32LE(b, 0);
  // With a positive height the bottom row comes first, so y counts upwards in the picture.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Blue, green, then red. x * 16 reaches 240 at x = 15 and starts again from 0 at 16.
      b.push_back(static_cast<std::uint8_t>(x * 16)),
          b.push_back(static_cast<std::uint8_t>(y * 16));
      b.push_back(0x80);
    }
    for (std::uint32_t p = static_cast<std::uint32_t>(w * 3); p < row; ++p) b.push_back(0);
  }
  return b;
}

// ----- weapon tables -------------------------------------------------------

struct GunSpec {
  std::string name;
  float speed, range, charge, energy, damage, delay;
  std::uint8_t needs_ammo;
  std::int32_t text;
  std::size_t size;  // data bytes (at least 37)
};

// A weapon record: filler bytes seeded by its string number, the number at +4.
Bytes WeaponData(std::size_t size, std::int32_t text) {
  // The string number, cut to a byte, is the seed, so the records 101 to 106 and 201 to 204 differ
  // in their filler too.
  Bytes d = Filler(size, static_cast<std::uint8_t>(text));
  SetInt(d, 4, text);
  return d;
}

// The weapon whose DATA chunk has its header at s; its values are filled in by its kind.
WeaponTruth WeaponTruthAt(const std::string& name, std::uint32_t s, std::size_t size) {
  WeaponTruth t;
  t.name = name;
  t.offset = s;
  // The length as stored in the header, without a pad byte: 37, not 38.
  t.data_size = static_cast<std::uint32_t>(size);
  return t;
}

Bytes GunData(const GunSpec& g) {
  Bytes d = WeaponData(g.size, g.text);
  SetFloat(d, 12, g.speed), SetFloat(d, 16, g.range), SetFloat(d, 20, g.charge);
  SetFloat(d, 24, g.energy), SetFloat(d, 28, g.damage), SetFloat(d, 32, g.delay);
  // Index 36 is the highest one written, hence the minimum size of 37.
  d[36] = g.needs_ammo;
  return d;
}

// Each offset is the data position used in GunData plus 8 for the header, so the speed at 12 is at
// s + 20. A position changed in one function must change in the other. Charge and delay show in
// thousandths: 0.333 gives 333.
WeaponTruth GunTruthOf(const GunSpec& g, std::uint32_t s) {
  WeaponTruth t = WeaponTruthAt(g.name, s, g.size);
  t.needs_ammo = g.needs_ammo != 0;
  t.values = {{"Edit56", g.text, s + 12, true},
              {"Edit30", Shown(g.speed), s + 20, false},
              {"Edit31", Shown(g.range), s + 24, false},
              {"Edit44", ShownScaled(g.charge, 1000), s + 28, false},
              {"Edit32", Shown(g.energy), s + 32, false},
              {"Edit33", Shown(g.damage), s + 36, false},
              {"Edit34", ShownScaled(g.delay, 1000), s + 40, false}};
  return t;
}

struct MissileSpec {
  std::string name;
  float speed, duration, range, p, y, accel, lock, damage, spin, delay, spoof, spawn_delay;
  std::uint16_t flags;
  std::uint8_t spawn_miss, spawn_count;
  std::int32_t text;
  std::size_t size;  // data bytes (at least 93)
};

// Positions not set here, such as 32 to 35 and 52 to 63, keep their filler, so a write that strays
// into them can be seen.
Bytes MissileData(const MissileSpec& m) {
  Bytes d = WeaponData(m.size, m.text);
  SetFloat(d, 12, m.speed), SetFloat(d, 16, m.duration), SetFloat(d, 20, m.range);
  SetFloat(d, 24, m.p), SetFloat(d, 28, m.y), SetFloat(d, 36, m.accel), SetFloat(d, 40, m.lock);
  SetFloat(d, 44, m.damage), SetFloat(d, 48, m.spin);
  d[64] = static_cast<std::uint8_t>(m.flags), d[65] = static_cast<std::uint8_t>(m.flags >> 8);
  SetFloat(d, 68, m.delay), SetFloat(d, 72, m.spoof);
  d[84] = m.spawn_miss;
  SetFloat(d, 88, m.spawn_delay);
  d[92] = m.spawn_count;
  return d;
}

WeaponTruth MissileTruthOf(const MissileSpec& m, std::uint32_t s) {
  WeaponTruth t = WeaponTruthAt(m.name, s, m.size);
  // Drops the top four bits, which the record itself still stores: 0x1004 is reported as 0x0004,
  // while 0x0FFF passes whole.
  t.flags = m.flags & 0x0FFF;
  t.spawn_count = m.spawn_count;
  t.spawn_miss = m.spawn_miss;
  // Times show in thousandths and the spoof value in hundredths, so a duration of 5.5 gives 5500
  // and a spoof of 0.35 gives 35. Offsets are again the data position plus 8.
  t.values = {{"Edit57", m.text, s + 12, true},
              {"Edit37", Shown(m.speed), s + 20, false},
              {"Edit38", ShownScaled(m.duration, 1000), s + 24, false},
              {"Edit39", Shown(m.range), s + 28, false},
              {"Edit35", Shown(m.p), s + 32, false},
              {"Edit36", Shown(m.y), s + 36, false},
              {"Edit40", Shown(m.accel), s + 44, false},
              {"Edit42", ShownScaled(m.lock, 1000), s + 48, false},
              {"Edit41", Shown(m.damage), s + 52, false},
              {"Edit46", Shown(m.spin), s + 56, false},
              {"Edit43", ShownScaled(m.delay, 1000), s + 76, false},
              {"Edit47", ShownScaled(m.spoof, 100), s + 80, false},
              {"Edit48", ShownScaled(m.spawn_delay, 1000), s + 96, false}};
  return t;
}

// ----- settings ------------------------------------------------------------

Bytes Utf16le(const std::string& text) {
  // The byte order mark for little-endian UTF-16.
  Bytes b = {0xFF, 0xFE};
  // Widening each byte with a zero is right for ASCII and Latin-1 text only; a multi-byte UTF-8
  // character would become several characters.
  for (unsigned char ch : text) b.push_back(ch), b.push_back(0);
  return b;
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

GunMountSpec Mount(int type, std::int32_t ammo, std::string hp, std::size_t extra = 0) {
  return {type, ammo, std::move(hp), extra};
}

}  // namespace

// The id's length is checked when Emit writes the node, not here.
Node Chunk(std::string id, Bytes data, std::string tag) {
  Node n;
  n.id = std::move(id);
  n.data = std::move(data);
  n.tag = std::move(tag);
  return n;
}

// The type goes into the id field, and form selects the FORM branch in Emit, which does not look
// at data.
Node Form(std::string type, std::vector<Node> kids, std::string tag) {
  Node n;
  n.form = true;
  n.id = std::move(type);
  n.kids = std::move(kids);
  n.tag = std::move(tag);
  return n;
}

// Starts from an empty buffer, so the offsets in at are file offsets. The tail is added after the
// root's length is set and is therefore not counted in it.
Written WriteIff(const Node& root, const Bytes& tail) {
  Written w;
  Emit(root, w.bytes, w.at);
  w.bytes.insert(w.bytes.end(), tail.begin(), tail.end());
  return w;
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  // A bare file name has no parent path and needs no directory.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  // Binary mode keeps 0x0A bytes from being expanded on Windows, and trunc lets a smaller file
  // replace a larger one, as the second build of the large ship does.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open and a failed write leave the stream in the same failed state, so one check
  // covers both.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // An empty file gives an empty result and no error.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Compares names with case. The reference points into ships and holds only while that container is
// left unchanged.
const ShipTruth& OddGame::Ship(const std::string& name) const {
  for (const auto& s : ships)
    if (s.name == name) return s;
  throw std::out_of_range("no ship " + name);
}

// Uses the name as it is on disk; listed_file can differ in case and would not open on a
// case-sensitive file system.
fs::path OddGame::ShipPath(const ShipTruth& ship) const { return dir / ships_dir / ship.disk_file; }

Bytes ShipTemplate() {
  // The layout the new ship file builder copies from: BASE at 32, the FORM
  // holding ENGN at 350, ENGN at 362 with FORM "CONS" at 446, GUNS at 486
  // with its mounts from 530, MISS at 596 with its names from 660, the rest
  // from 704 to the end at 1086.
  Bytes edat = Filler(64, 40), gdat = Filler(24, 41);
  // Thirteen floats from offset 12 reach the end of EDAT at 64; the four below, from offset 8,
  // reach the end of GDAT at 24.
  for (int i = 0; i < 13; ++i) SetFloat(edat, 12 + 4 * i, 100.f + static_cast<float>(i));
  for (int i = 0; i < 4; ++i) SetFloat(gdat, 8 + 4 * i, 400.f + static_cast<float>(i));
  Bytes cone(8, 0);
  std::memcpy(cone.data(), "tmpl", 4);
  PutFloat(cone, 0.f), PutFloat(cone, 0.f), PutFloat(cone, -1.f);
  Node guns = Form("GUNS", {Chunk("GDAT", gdat)});
  for (int i = 0; i < 3; ++i) {
    Bytes d = {0, 0, 0, 0, 0, 0, 0, 0};
    PutText(d, "gun" + std::to_string(i));  // 13 bytes and a pad byte
    guns.kids.push_back(Chunk("GUN_", d));
  }
  Bytes names;
  PutText(names, "mis_a"), PutText(names, "mis_b");  // 12 bytes
  Node miss = Form("MISS", {Chunk("MDAT", Filler(36, 42)), Chunk("MHPN", names)});
  for (int i = 0; i < 2; ++i) miss.kids.push_back(Chunk("MIS_", {1, 0, 0, 0, 1, 0, 0, 0}));
  Bytes sdat(40), adat(16);
  for (int i = 0; i < 10; ++i) SetFloat(sdat, 4 * i, 50.f + static_cast<float>(i));
  for (int i = 0; i < 4; ++i) SetFloat(adat, 4 * i, 20.f + static_cast<float>(i));
  Node engn = Form("ENGN", {Chunk("EDAT", edat), Form("CONS", {Chunk("CONE", cone)})});
  Node parent =
      Form("PRPL", {engn, guns, miss, Chunk("DECY", {5, 0, 0, 0}), Chunk("PEXT", Filler(66, 43))});
  // BASE lands at 12 + 8 + 12 = 32. The chunks up to HITP end at 72, and MISC with its 8 + 270
  // bytes brings the PRPL FORM to 350.
  Node root =
      Form("SHIP", {Chunk("INFO", Filler(12, 44)), Chunk("BASE", TextBytes("tmplmsh")),
                    Chunk("PHYS", Bytes(4, 0)), Chunk("HITP", Bytes(4, 0)),
                    Chunk("MISC", Filler(270, 45)), parent, Form("FSHD", {Chunk("SDAT", sdat)}),
                    Form("ARMR", {Chunk("ADAT", adat)}), Chunk("TAIL", Filler(192, 48))});
  Bytes b = WriteIff(root).bytes;
  // Catches a change of any size above that alters the total; one that cancels out would still
  // move the offsets listed at the top.
  if (b.size() != 1086)
    throw std::logic_error("ship template of " + std::to_string(b.size()) + " bytes");
  return b;
}

// dir may already hold an earlier build: files of the same name are replaced and others stay, so
// the stray files of a run with options.strays remain.
OddGame BuildOddGame(const fs::path& dir, const Options& options) {
  OddGame g;
  g.dir = dir;
  g.info_file = "UxInfo.DAT";
  g.ships_dir = "SHIPS";
  g.mesh_dir = "Mesh";
  g.game_dir = "GAME";
  g.pilots_dir = "Pilots";
  fs::create_directories(dir);
  WriteBytes(dir / "UMBREX.EXE", TextBytes("MZ odd game"));

  // Ships.
  std::vector<ShipSpec> specs;
  {
    ShipSpec s;
    s.name = kFullShip, s.disk_file = "Stinger.IFF", s.listed_file = "STINGER.iff";
    s.mesh_name = "stinger";
    s.seed = 1, s.slid = true, s.boos = true, s.unknowns = true, s.turrets_first = true;
    s.engn_extra = 6, s.gdat_extra = 0;
    s.boos_names[1] = "boost";  // a booster chunk of another size than the editor's own
    // The third mount combines an ammo of -1 with three bytes behind its name.
    s.gun_mounts = {Mount(0, 0, "gun_nose"), Mount(3, 40, "gun_wing_left_long_name"),
                    Mount(2, -1, "gw_r", 3)};
    s.missile_names = {"mis_a", "missile_bay_right"};
    s.missile_mounts = {{1, 4}, {0, 0}, {3, 2}};
    s.gun_turrets = {{"tur_top", 4}};
    s.missile_turrets = {{"tur_low", 2}};
    s.flames = {{"pir_aft", 8, 0.f, -0.05f, -3.5f},
                {"engine_flame_left_long", 24, -1.25f, 0.125f, -3.f}};
    s.tail = {0, 0, 0, 0};
    specs.push_back(s);
  }
  {
    ShipSpec s;
    s.name = kBareShip, s.disk_file = "bare.iff", s.listed_file = "bare.iff", s.mesh_name = "b";
    // miss stays on, so this ship has a MISS FORM with an empty name chunk and no mounts.
    s.seed = 2, s.decy = false, s.fshd = false;
    s.gun_mounts = {Mount(1, 0, "g")};
    specs.push_back(s);
  }
  {
    ShipSpec s;
    s.name = kCrowdedShip, s.disk_file = "carrier.IFF", s.listed_file = "CARRIER.IFF";
    s.mesh_name = "carrier";
    s.seed = 3, s.boos = false;
    // Types repeat while the ammo keeps rising: mount 7 has type 7 % 6 = 1 and ammo 70.
    for (int i = 0; i < 16; ++i)
      s.gun_mounts.push_back(Mount(i % 6, i * 10, "hp_" + std::to_string(i)));
    for (int i = 0; i < 16; ++i) s.missile_names.push_back("m" + std::to_string(i));
    for (int i = 0; i < 16; ++i) s.missile_mounts.push_back({i % 4, i});
    for (int i = 0; i < 128; ++i) s.gun_turrets.push_back({"gt" + std::to_string(i), i % 6});
    for (int i = 0; i < 128; ++i) s.missile_turrets.push_back({"mt" + std::to_string(i), i % 4});
    specs.push_back(s);
  }
  {
    ShipSpec s;
    s.name = kReducedShip, s.disk_file = "FREIGHT.IFF", s.listed_file = "freight.iff";
    s.form_type = "TRAN", s.mesh_name = "freight";
    // With miss off the DECY chunk goes too, so neither GUNS, MISS nor DECY values appear in this
    // ship's truth.
    s.seed = 4, s.guns = false, s.miss = false;
    s.gun_turrets = {{"fr_gun_a", 1}, {"fr_gun_b", 5}};
    s.missile_turrets = {{"fr_mis", 3}};
    specs.push_back(s);
  }
  {
    ShipSpec s;
    s.name = kNestedShip, s.disk_file = "wrapped.iff", s.listed_file = "Wrapped.IFF";
    s.mesh_name = "wrapped";
    s.seed = 5, s.wrap = true, s.boos = false;
    s.gun_mounts = {Mount(0, 10, "w_left"), Mount(1, 0, "w_right")};
    s.missile_names = {"w_mis"};
    s.missile_mounts = {{2, 3}};
    s.flames = {{"w_flame", 8, 0.5f, 0.f, -2.f}};
    s.flames_outside_engn = true;
    s.filler = 5000;
    specs.push_back(s);
  }
  {
    ShipSpec s;
    s.name = kLargeShip, s.disk_file = "leviathan.iff", s.listed_file = "leviathan.iff";
    s.mesh_name = "leviathan";
    s.seed = 6, s.boos = false, s.slid = true;
    s.gun_mounts = {Mount(4, 0, "lv_gun")};
    s.missile_names = {"lv_mis"};
    s.missile_mounts = {{1, 8}};
    s.filler = 70000;
    specs.push_back(s);
  }
  {
    // The large ship's outer length is 0x10006: its low 16 bits alone cannot
    // lose the 12 bytes of its SLID chunk.
    ShipSpec& large = specs.back();
    // A first build with 70000 bytes of filler, only to learn the size; the loop below writes the
    // file again.
    const ShipTruth first = BuildShip(large, dir / g.ships_dir / large.disk_file);
    // first.size - 8 is the present outer length, already above 0x10006 = 65542, so the difference
    // wraps round in size_t and the unsigned addition still lowers filler by the right amount. All
    // items take an even number of bytes, so filler stays even and no pad byte upsets the sum.
    large.filler += 0x10006 - static_cast<std::size_t>(first.size - 8);
  }
  for (const auto& s : specs) g.ships.push_back(BuildShip(s, dir / g.ships_dir / s.disk_file));
  if (options.strays) {
    // A copy of the bare ship under another name. Its truth is dropped, so neither g.ships nor the
    // settings mention it. Ghost is the reverse: the settings list it, but no file is written.
    ShipSpec s = specs[1];
    s.name = "Extra", s.disk_file = "EXTRA.IFF";
    BuildShip(s, dir / g.ships_dir / s.disk_file);
    g.stray_file = "extra.iff";
    g.missing_ship = "Ghost";
  }
  WriteBytes(dir / g.ships_dir / "emptyshp.if~", ShipTemplate());
  WriteBytes(dir / g.ships_dir / "Switch.DAT", [] {
    const std::string t = Crlf({"; ship exchanges", "", "[SWSHIPS]", "Stinger = Stinger",
                                "bare=Bare", "Departed=Departed", ""});
    return Bytes(t.begin(), t.end());
  }());

  // Meshes.
  const std::vector<MeshSpec> meshes = {
      {kFullShip,
       "stinger.iff",
       "STINGER.IFF",
       {"gun_nose", "gun_wing_left_long_name", "gw_r", "mis_a", "missile_bay_right", "tur_top",
        "tur_low", "hp_name_of_forty_characters_on_the_hull"},
       true,
       7},
      {kCrowdedShip, "Carrier.iff", "carrier.iff", {"hp_0", "hp_1", "m0", "gt0"}, false, 7},
      {kNestedShip, "WRAPPED.IFF", "wrapped.iff", {"w_left", "w_right", "w_mis"}, false, 7},
  };
  for (const auto& m : meshes) g.meshes.push_back(BuildMesh(m, dir / g.mesh_dir / m.disk_file));
  // The number in the file name is the texture number 7 that the meshes' FACE records carry.
  WriteBytes(dir / "MAT" / "00000007.BMP", Bitmap24(16, 16));

  // Gun table: records at their minimum size, inside nested FORMs, behind a
  // FORM of type DATA and other chunks.
  const std::vector<GunSpec> guns = {
      {"Laser", 1234.5f, 900, 0.f, 10, 25, 0.25f, 0, 101, 37},
      {"Mass Driver", 1235.5f, 1100, 0.5f, 12, 40, 0.333f, 2, 102, 40},
      {"Plasma Gun", 800, 700.5f, 1.f, 30, 90, 0.75f, 1, 103, 37},
      {"Ion Cannon", 950, 650, 0.f, 18, 33, 0.125f, 0, 104, 64},
      {"Long Range Experimental Anti-Matter Particle Accelerator Mk II Prototype", 2000, 3000, 2.f,
       50, 150, 1.5f, 0, 105, 37},
      {"flak", 600, 400, 0.f, 5, 8, 0.1f, 1, 106, 39},
  };
  {
    // Guns count in file order at any depth: G3 lies two FORMs down and is still number 3. The
    // FORM of type DATA and the DAT_ chunk are not records and take no number.
    std::vector<Node> kids = {Chunk("INFO", Filler(7, 3)),
                              Form("DATA", {Chunk("NOTE", Filler(5, 4))}),
                              Form("GRUP", {Chunk("DATA", GunData(guns[0]), "G0"),
                                            Chunk("DATA", GunData(guns[1]), "G1")}),
                              Chunk("DATA", GunData(guns[2]), "G2"),
                              Chunk("DAT_", Filler(40, 5)),
                              Form("GRUP", {Form("DEEP", {Chunk("DATA", GunData(guns[3]), "G3")})}),
                              Chunk("DATA", GunData(guns[4]), "G4"),
                              Chunk("DATA", GunData(guns[5]), "G5")};
    const Written w = WriteIff(Form("BULL", kids));
    WriteBytes(dir / g.game_dir / "Bullet.IFF", w.bytes);
    for (std::size_t i = 0; i < guns.size(); ++i)
      g.guns.push_back(GunTruthOf(guns[i], w.at.at("G" + std::to_string(i))));
  }
  const std::vector<MissileSpec> missiles = {
      {"Dart", 500, 4.f, 3000, 40, 45, 120, 1.5f, 200, 0, 0.5f, 0.35f, 0, 0x0801, 0, 0, 201, 93},
      {"Swarm", 450, 5.5f, 2500, 30, 35, 100.5f, 0.75f, 60, 3, 0.333f, 0.1f, 0.2f, 0x1004, 0, 3,
       202, 100},
      {"HAMMER", 300, 8.f, 5000, 20, 22, 80, 3.f, 900, 0, 2.f, 0.f, 0, 0x0FFF, 1, 0, 203, 93},
      {"Spike", 700, 3.f, 2000, 60, 65, 0, 0.25f, 150, 1, 0.4f, 0.5f, 0, 0, 0, 0, 204, 95},
  };
  {
    // The empty FORM of type DATA between M1 and M2 takes no number, so M2 stays the third
    // missile.
    std::vector<Node> kids = {
        Chunk("VERS", Filler(1, 6)),
        Chunk("DATA", MissileData(missiles[0]), "M0"),
        Form("GRUP", {Chunk("INFO", Filler(9, 7)), Chunk("DATA", MissileData(missiles[1]), "M1")}),
        Form("DATA", {}),
        Chunk("DATA", MissileData(missiles[2]), "M2"),
        Chunk("DATA", MissileData(missiles[3]), "M3")};
    const Written w = WriteIff(Form("MISL", kids));
    WriteBytes(dir / g.game_dir / "MISSILE.iff", w.bytes);
    for (std::size_t i = 0; i < missiles.size(); ++i)
      g.missiles.push_back(MissileTruthOf(missiles[i], w.at.at("M" + std::to_string(i))));
  }

  // Pilot table: items of differing lengths from offset 16.
  {
    Bytes p = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'P', 'I', 'L', 'O', 'V', 'E', 'R', '2'};
    // All even, so no item needs a pad byte. The starts come out as 16, 124, 212, 292, 396 and
    // 524, and the file ends at 604.
    const std::uint32_t lengths[] = {100, 80, 72, 96, 120, 72};
    std::vector<std::uint32_t> starts;
    for (std::uint32_t len : lengths) {
      starts.push_back(static_cast<std::uint32_t>(p.size()));
      Bytes item = {'P', 'I', 'L', 'T'};
      Put32BE(item, len);
      const Bytes body = Filler(len, static_cast<std::uint8_t>(len));
      item.insert(item.end(), body.begin(), body.end());
      p.insert(p.end(), item.begin(), item.end());
    }
    // Must follow the last item; here it is 604 - 8 = 596.
    const std::uint32_t outer = static_cast<std::uint32_t>(p.size() - 8);
    for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<std::uint8_t>(outer >> (8 * (3 - i)));
    // R(0) = 24; R(N) = the start of item N + 1.
    std::vector<std::uint32_t> records = {24};
    // Gives 24, 212, 292, 396 and 524: five records for six items, since the item at 124 begins
    // none.
    for (std::size_t n = 1; n + 1 < starts.size(); ++n) records.push_back(starts[n + 1]);
    for (std::size_t n = 0; n < records.size(); ++n) {
      PilotTruth t;
      t.record = records[n];
      // Fifteen values from record + 20 end at record + 80. An item of 72 data bytes is 80 long
      // with its header, so those at 212 and 524 are filled to their last byte; a sixteenth value
      // would overrun them.
      for (int v = 0; v < 15; ++v) {
        // The cast comes before the subtraction, which is therefore signed: record 0 holds -7 to 7
        // and record 1 holds 993 to 1007.
        const std::int32_t value =
            static_cast<std::int32_t>(n * 1000 + static_cast<std::size_t>(v)) - 7;
        SetInt(p, t.record + 20 + 4 * static_cast<std::uint32_t>(v), value);
        t.values.push_back(value);
      }
      g.pilots.push_back(t);
    }
    WriteBytes(dir / g.pilots_dir / "PILOTS.IFF", p);
  }
  {
    // Five entries under PPILOTS, as many as there are pilot records; the comment line among them
    // is not an entry.
    const std::string m =
        Crlf({"[MISSION]", "name=odd", "", "[PPILOTS]", "ace=Ace Vantor", "rook=Rook Ilven",
              "; retired", "mule=Mule Darr", "kit=Kit Oso", "zed=Zed Quorn"});
    WriteBytes(dir / "MISB.INI", Bytes(m.begin(), m.end()));
  }

  // The archive and its further patched file.
  {
    // The size must exceed 1000, or the first patch offset lies outside the array.
    Bytes tre(static_cast<std::size_t>(options.data_tre_size));
    for (std::size_t i = 0; i < tre.size(); ++i)
      tre[i] = static_cast<std::uint8_t>((i * 131 + 17) % 251);
    g.patch_offsets = {1000, static_cast<std::uint32_t>(tre.size() / 2),
                       static_cast<std::uint32_t>(tre.size() - 10)};
    // Ensures that no patch offset holds 0x41 to begin with, whatever size was asked for.
    for (auto off : g.patch_offsets)
      if (tre[off] == 0x41) tre[off] = 0x42;
    WriteBytes(dir / "Data.TRE", tre);
    Bytes lang = Filler(5000, 9);
    g.more_file = "LANGUAGE.TRE";
    // The filler holds 0x36 at 100 and 0x1A at 4000, so no 0x41 has to be replaced here.
    g.more_offsets = {100, 4000};
    WriteBytes(dir / g.more_file, lang);
  }
  WriteBytes(dir / "LANGUAGE" / "SpaceFli.ENG", TextBytes("strings"));
  WriteBytes(dir / "Cockpits" / "COCK1.IFF",
             WriteIff(Form("COCK", {Chunk("INFO", Filler(3, 1))})).bytes);

  // The settings file.
  std::vector<std::string> l = {
      "; ZKVEdit settings of an odd installation",
      "",
      "[INFO]",
      "AskBackup = 0",
      "askbackup=1",
      "Run=\"UMBREX.EXE\"",
      "IgnoreGameNotFound=0",
      "ZK = Zelkar Umbrex",
      "PilotTab=1",
      "ShowSetDefaults=1",
      "",
      "  [ InstallData ]  ",
      "Num=3",
      "0=" + std::to_string(g.patch_offsets[0]),
      "1=0x" +
          [&] {
            // This offset alone is written in hexadecimal, behind 0x, and the others in decimal.
            // Eight digits and the terminator fit in the 16 characters.
            char buf[16];
            std::snprintf(buf, sizeof buf, "%X", g.patch_offsets[1]);
            return std::string(buf);
          }(),
      "2=" + std::to_string(g.patch_offsets[2]),
      "more=UXPATCH",
      "",
      "[uxpatch]",
      "num=2",
      "File=language.tre",
      "0=" + std::to_string(g.more_offsets[0]),
      "1=" + std::to_string(g.more_offsets[1]),
      "",
      "[SHIPS]",
  };
  for (const auto& s : g.ships) {
    // One entry has quotes round the file name and no spaces, the others spaces and no quotes.
    if (s.name == kBareShip)
      l.push_back(s.name + "=\"" + s.listed_file + "\"");
    else
      l.push_back(s.name + " = " + s.listed_file);
  }
  l.push_back("; a second entry of a ship: the first counts");
  l.push_back("STINGER=nothing.iff");
  if (options.strays) l.push_back(g.missing_ship + "=ghost.iff");
  l.push_back("");
  l.push_back("[mesh]");
  for (const auto& m : g.meshes) {
    std::string key = m.ship;
    // tolower takes only values of unsigned char range or EOF, hence the inner cast.
    for (auto& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    l.push_back(key + "=" + m.listed_file);
  }
  l.push_back("");
  l.push_back("[ALIGN]");
  // Carrier stands here twice, differing in case and value, and weapon names share the section
  // with ships.
  l.insert(l.end(), {"STINGER=1", "bare=0", "Carrier=2", "carrier=0", "Wrapped=7", "Leviathan=1",
                     "Laser=0", "Mass Driver=1", "Dart=2"});
  l.push_back("");
  l.push_back("[Guns]");
  // The keys must follow the order of the gun records, as the position of an entry is all that
  // links it to its record here.
  for (std::size_t i = 0; i < g.guns.size(); ++i)
    l.push_back(g.guns[i].name + (i % 2 ? " = 1" : "="));
  // Comes after the real guns, so their positions stay the same and only this entry has no record.
  if (options.gun_without_record) l.push_back("Phantom=");
  l.push_back("");
  l.push_back("[MISSILES]");
  for (const auto& m : g.missiles) l.push_back(m.name + "=");
  l.push_back("");
  const std::string text = Crlf(l);
  // Both forms carry the same text; the UTF-16 one takes twice the bytes plus 2 for the mark.
  WriteBytes(dir / g.info_file,
             options.utf16_settings ? Utf16le(text) : Bytes(text.begin(), text.end()));
  return g;
}

}  // namespace zkv::oddgame
