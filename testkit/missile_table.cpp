/*
 * Overwrites fixed places of a pattern-filled record with one missile's values and passes that
 * function to build_record_table for the whole list.
 */
#include "testkit/missile_table.h"

namespace zkv::testkit {

Bytes missile_record_data(const MissileRecordSpec& r) {
  Bytes d = filled_record("missile", r.size, 93, r.fill_seed, r.name);
  set_f32(d, 12, r.speed);
  set_f32(d, 16, r.duration);
  set_f32(d, 20, r.range);
  set_f32(d, 24, r.p);
  set_f32(d, 28, r.y);
  set_f32(d, 36, r.acceleration);
  set_f32(d, 40, r.lock_time);
  set_f32(d, 44, r.damage);
  set_f32(d, 48, r.spin_rate);
  // Low byte first: 0x0008 puts 8 at 64 and 0 at 65.
  set_u8(d, 64, static_cast<std::uint8_t>(r.flags));
  set_u8(d, 65, static_cast<std::uint8_t>(r.flags >> 8));
  set_f32(d, 68, r.delay);
  set_f32(d, 72, r.spoof);
  set_u8(d, 84, r.spawn_missile);
  set_f32(d, 88, r.spawn_delay);
  // The highest offset written, hence the minimum of 93.
  set_u8(d, 92, r.spawn_count);
  return d;
}

BuiltTable build_missile_table(const std::vector<MissileRecordSpec>& missiles, TableShape shape) {
  return build_record_table("MSLS", missiles, missile_record_data, shape);
}

}  // namespace zkv::testkit
