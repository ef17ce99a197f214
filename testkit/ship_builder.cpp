/*
 * Serialises a ShipSpec into nested IFF bytes and records in a ShipLayout where the named items
 * landed. build_ship drives one IffWriter from front to back, so the order of its calls is the
 * order in the file. The write_ helpers open a FORM, fill it with chunks from the data helpers and
 * close it again. Offsets are stored as items are written, which leaves kAbsent for those skipped.
 * Each begin_form needs its end_form, or later items would be nested in the wrong FORM.
 */
#include "testkit/ship_builder.h"

namespace zkv::testkit {

namespace {

using namespace ship_offsets;

Bytes single(float v) {
  Bytes b;
  append_f32(b, v);
  return b;
}

// The item's data as the plan sizes it.
Bytes sized(const ShipSpec& s, const char* item, Bytes data) {
  // An item without an entry keeps its full data. An entry of 2 for "PHYS" leaves two of the four
  // mass bytes, and one of 6 adds two zero bytes; the chunk is written either way.
  const auto size = s.data_sizes.find(item);
  if (size != s.data_sizes.end()) data.resize(size->second, 0);
  return data;
}

// Width 0 means just enough room: "kestrel" then takes 8 bytes, its seven letters and the
// terminator.
Bytes name_field(const std::string& name, std::size_t width) {
  Bytes b;
  append_fixed(b, name, width == 0 ? name.size() + 1 : width);
  return b;
}

// The ENGN FORM's DATA chunk: its data starts at ENGN + 20 and covers the values up to +0x53.
Bytes engine_data(const ShipSpec& s) {
  Bytes d = pattern_bytes(12, 0x10);  // ENGN + 0x14 .. + 0x1F
  for (float v : {s.speed_max, s.speed_std, s.speed_min}) append_f32(d, v);
  append_bytes(d, pattern_bytes(8, 0x18));  // ENGN + 0x2C .. + 0x33
  // This is file order, not the order of ShipSpec's members: pitch comes before yaw. The first
  // value lands at 20 + 12 + 12 + 8 = 52, which is kEngnAccel (0x34).
  for (float v : {s.acceleration, s.afterburner_speed, s.afterburner_accel, s.afterburner_fuel,
                  s.pitch, s.yaw, s.roll, s.rate_of_change}) {
    append_f32(d, v);
  }
  return d;
}

// With the defaults, 13 singles take 52 bytes and the four terminated names 53, together 105.
Bytes booster_data(const BoosterSpec& b) {
  Bytes d;
  for (float v : b.singles) append_f32(d, v);
  for (const std::string& n : b.names) append_cstr(d, n);
  return d;
}

Bytes cone_data(const FlameSpec& f) {
  Bytes d = name_field(f.name, f.name_field);
  for (float v : {f.x, f.y, f.z}) append_f32(d, v);
  return d;
}

// Flames and booster are written only from here, so a plan with engn false loses them too. BOOS
// has to follow CONS to stay the last child.
void write_engine(IffWriter& w, const ShipSpec& s, ShipLayout& l) {
  l.engn = w.begin_form("ENGN");
  w.chunk("DATA", sized(s, "ENGN", engine_data(s)));
  if (s.flames) {
    l.cons = w.begin_form("CONS");
    for (const FlameSpec& f : *s.flames) l.cones.push_back(w.chunk("CONE", cone_data(f)));
    w.end_form();
  }
  if (s.booster) l.boos = w.chunk("BOOS", sized(s, "BOOS", booster_data(*s.booster)));
  w.end_form();
}

void write_guns(IffWriter& w, const ShipSpec& s, const GunsSpec& g, ShipLayout& l) {
  l.guns = w.begin_form("GUNS");
  // The 12-byte FORM header and the 8-byte chunk header put the data at GUNS + 20. Eight pattern
  // bytes and four floats make 24, so the first mount begins at 12 + 8 + 24 = 44.
  Bytes d = pattern_bytes(8, 0x20);  // GUNS + 0x14 .. + 0x1B
  for (float v : {g.energy, g.recharge_max, g.recharge_normal, g.recharge_min}) append_f32(d, v);
  w.chunk("DATA", sized(s, "GUNS", d));
  for (const GunMountSpec& m : g.mounts) {
    Bytes md;
    append_u8(md, m.gun_type);
    append_bytes(md, pattern_bytes(3, 0x28));
    append_i32(md, m.ammo);
    append_bytes(md, name_field(m.hardpoint, m.name_field));
    // Runs after the whole mount is assembled, so a small size cuts the name first, then the
    // ammunition. A size of 4 keeps just the type and its three pattern bytes.
    if (m.data_size > 0) md.resize(m.data_size);
    std::int32_t at = w.chunk(m.id, md);
    // The writer's offset is absolute and points at the chunk header. Subtracting the FORM's start
    // and adding 8 gives the data's place within GUNS: 44 + 8 = 52 for the first mount.
    l.gun_mounts.push_back({at, at - l.guns + 8});
  }
  w.end_form();
}

void write_missiles(IffWriter& w, const MissSpec& m, ShipLayout& l) {
  l.miss = w.begin_form("MISS");
  // The length matters: 12 + 8 + 36 = 56 is where the names chunk must begin (kMissNames).
  w.chunk("DATA", pattern_bytes(36, 0x30));  // MISS + 12 .. + 55
  Bytes names;
  for (const std::string& n : m.hardpoints) append_cstr(names, n);
  l.miss_names = w.chunk("HPNT", names);
  for (const Bytes& b : m.before_mounts) w.raw(b);
  for (const MissileMountSpec& mm : m.mounts) {
    Bytes md;
    append_u8(md, mm.missile_type);
    append_bytes(md, pattern_bytes(3, 0x38));
    append_i32(md, mm.count);
    std::int32_t at = w.chunk(mm.id, md);
    l.missile_mounts.push_back({at, at - l.miss + 8});
  }
  w.end_form();
}

// The recharge rates precede the front and rear strengths here, the reverse of ShieldSpec, so the
// values must be matched by name.
Bytes shield_data(const ShieldSpec& s) {
  Bytes d = pattern_bytes(12, 0x40);  // FSHD + 0x14 .. + 0x1F
  for (float v : {s.recharge_max, s.recharge_std, s.recharge_min}) append_f32(d, v);
  append_bytes(d, pattern_bytes(8, 0x48));  // FSHD + 0x2C .. + 0x33
  append_f32(d, s.front);
  append_f32(d, s.rear);
  return d;
}

// One turret FORM; returns the absolute offset of its type byte.
std::int32_t write_turret(IffWriter& w, const char* form_type, const char* type_chunk,
                          const TurretSpec& t) {
  w.begin_form(form_type);
  Bytes name;
  append_cstr(name, t.name);
  w.chunk("DATA", name);
  w.chunk("ORNT", pattern_bytes(12, 0x50));
  Bytes type;
  append_u8(type, t.type);
  append_bytes(type, pattern_bytes(3, 0x58));
  type.resize(t.type_size);
  // The 8 skips the chunk header, so the result points at the type byte itself.
  std::int32_t at = w.chunk(type_chunk, type) + 8;
  w.end_form();
  return at;
}

void write_turrets(IffWriter& w, const ShipSpec& s, ShipLayout& l) {
  l.tlst = w.begin_form("TLST");
  for (const TurretSpec& t : s.gun_turrets) {
    l.gun_turret_types.push_back(write_turret(w, "GTUR", "BULL", t));
  }
  for (const TurretSpec& t : s.missile_turrets) {
    l.missile_turret_types.push_back(write_turret(w, "MTUR", "MISL", t));
  }
  w.end_form();
}

}  // namespace

BuiltShip build_ship(const ShipSpec& s) {
  IffWriter w;
  ShipLayout l;
  w.begin_form(s.form_type);
  for (const Bytes& c : s.lead_chunks) w.raw(c);
  l.base = w.chunk("BASE", name_field(s.mesh_name, s.base_field));
  if (s.phys) l.phys = w.chunk("PHYS", sized(s, "PHYS", single(s.mass)));
  if (s.autoslide) l.slid = w.chunk("SLID", Bytes{1, 0, 0, 0});
  if (s.hit_points) l.hitp = w.chunk("HITP", sized(s, "HITP", single(*s.hit_points)));
  for (const Bytes& c : s.after_hitp_chunks) w.raw(c);

  // The engine_holder decides where DYNA closes: right after ENGN for kOwnForm, after the parent
  // tail for kParentForm. With kFileForm it is never opened, and neither end_form below may run.
  if (s.engine_holder != EngineHolder::kFileForm) l.parent = w.begin_form("DYNA");
  for (const Bytes& c : s.before_engine) w.raw(c);
  if (s.engn) write_engine(w, s, l);
  if (s.engine_holder == EngineHolder::kOwnForm) w.end_form();
  if (s.guns) write_guns(w, s, *s.guns, l);
  for (const Bytes& c : s.after_guns_chunks) w.raw(c);
  if (s.miss) write_missiles(w, *s.miss, l);
  if (s.decoys) {
    Bytes d;
    append_i32(d, *s.decoys);
    l.decy = w.chunk("DECY", sized(s, "DECY", d));
  }
  if (s.shields) {
    l.fshd = w.begin_form("FSHD");
    w.chunk("DATA", sized(s, "FSHD", shield_data(*s.shields)));
    w.end_form();
  }
  for (const Bytes& c : s.parent_tail_chunks) w.raw(c);
  if (s.engine_holder == EngineHolder::kParentForm) w.end_form();

  if (s.armour) {
    l.armr = w.begin_form("ARMR");
    Bytes d;
    for (float v : {s.armour->front, s.armour->rear, s.armour->left, s.armour->right}) {
      append_f32(d, v);
    }
    w.chunk("DATA", sized(s, "ARMR", d));
    w.end_form();
  }
  // The flag alone yields an empty TLST; any turret forces the list even when the flag is false.
  if (s.turret_list || !s.gun_turrets.empty() || !s.missile_turrets.empty()) {
    write_turrets(w, s, l);
  }
  if (s.padding > 0) l.padding = w.chunk("XTRA", pattern_bytes(s.padding, 0x60));
  for (const Bytes& c : s.tail_chunks) w.raw(c);
  w.end_form();

  BuiltShip out{w.take(), l};
  // The total is known only once the writer has given up its bytes, so it goes into the copied
  // layout.
  out.layout.size = static_cast<std::int32_t>(out.bytes.size());
  return out;
}

}  // namespace zkv::testkit
