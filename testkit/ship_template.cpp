/*
 * Describes the template ship as a ShipSpec, has build_ship write it, and checks the result
 * against the fixed layout before handing it out.
 */
#include "testkit/ship_template.h"

#include <stdexcept>

namespace zkv::testkit {

ShipSpec ship_template_spec() {
  ShipSpec s;
  s.form_type = "SHIP";
  s.mesh_name = "empty";
  // "empty" and its terminator need only 6 bytes; the field of 8 makes PHYS start at 32 + 8 + 8 =
  // 48.
  s.base_field = 8;
  s.mass = 1000;
  s.hit_points = 200.0f;
  s.lead_chunks = {chunk("INFO", pattern_bytes(12, 0x71))};
  s.after_hitp_chunks = {chunk("CTRL", pattern_bytes(62, 0x72)),
                         chunk("SIGN", pattern_bytes(100, 0x73)),
                         chunk("TRGT", pattern_bytes(92, 0x74))};
  s.flames = std::vector<FlameSpec>{FlameSpec{"tpl_aft", 8, 0, -0.05f, -3.5f}};
  s.guns = GunsSpec{500, 40, 30, 20, {{0, 0, "tplA"}, {0, 0, "tplB"}, {0, 0, "tplC"}}};
  s.miss = MissSpec{{"tmis1", "tmis2"}, {{1, 1}, {1, 1}}};
  s.decoys = 4;
  s.shields = ShieldSpec{100, 90, 10, 8, 6};
  s.parent_tail_chunks = {chunk("SNDS", pattern_bytes(6, 0x75))};
  s.armour = ArmourSpec{80, 70, 75, 76};
  s.tail_chunks = {chunk("CRGO", pattern_bytes(52, 0x76)), chunk("AIBH", pattern_bytes(192, 0x77))};
  return s;
}

BuiltShip build_ship_template() {
  BuiltShip t = build_ship(ship_template_spec());
  const ShipLayout& l = t.layout;
  // A change in any chunk length above shifts what follows, so the landmarks are compared one by
  // one. DYNA's length field counts from behind itself, 350 + 8 = 358, up to ARMR at 790, which
  // gives 432.
  bool ok = t.bytes.size() == kTemplateSize && l.base == 32 && l.phys == 48 && l.parent == 350 &&
            l.engn == 362 && l.cons == 446 && l.guns == 486 && l.miss == 596 &&
            l.miss_names == 652 && l.decy == 704 && l.armr == 790 &&
            be32_at(t.bytes, l.parent + 4) == 790 - 358;
  if (!ok) throw std::logic_error("testkit: the ship template's layout moved");
  return t;
}

}  // namespace zkv::testkit
