/*
 * Builds the gun table by laying the fields over pattern-filled records; 37 is the least record
 * size, one byte past the last field at 36.
 */
#include "testkit/gun_table.h"

namespace zkv::testkit {

Bytes gun_record_data(const GunRecordSpec& r) {
  Bytes d = filled_record("gun", r.size, 37, r.fill_seed, r.name);
  set_f32(d, 12, r.speed);
  set_f32(d, 16, r.range);
  set_f32(d, 20, r.charge_time);
  set_f32(d, 24, r.energy);
  set_f32(d, 28, r.damage);
  set_f32(d, 32, r.delay);
  set_u8(d, 36, r.needs_ammo);
  return d;
}

BuiltTable build_gun_table(const std::vector<GunRecordSpec>& guns, TableShape shape) {
  return build_record_table("BLTS", guns, gun_record_data, shape);
}

}  // namespace zkv::testkit
