#include "testkit/missile_table.h"

#include <stdexcept>

namespace zkv::testkit {

Bytes missile_record_data(const MissileRecordSpec& r) {
  if (r.size < 93) throw std::invalid_argument("testkit: a missile record has at least 93 bytes");
  Bytes d = pattern_bytes(r.size, r.fill_seed);
  set_le32(d, 4, static_cast<std::uint32_t>(r.name));
  set_f32(d, 12, r.speed);
  set_f32(d, 16, r.duration);
  set_f32(d, 20, r.range);
  set_f32(d, 24, r.p);
  set_f32(d, 28, r.y);
  set_f32(d, 36, r.acceleration);
  set_f32(d, 40, r.lock_time);
  set_f32(d, 44, r.damage);
  set_f32(d, 48, r.spin_rate);
  set_u8(d, 64, static_cast<std::uint8_t>(r.flags));
  set_u8(d, 65, static_cast<std::uint8_t>(r.flags >> 8));
  set_f32(d, 68, r.delay);
  set_f32(d, 72, r.spoof);
  set_u8(d, 84, r.spawn_missile);
  set_f32(d, 88, r.spawn_delay);
  set_u8(d, 92, r.spawn_count);
  return d;
}

BuiltTable build_missile_table(const std::vector<MissileRecordSpec>& missiles, TableShape shape) {
  std::vector<Bytes> records;
  for (const MissileRecordSpec& m : missiles) records.push_back(missile_record_data(m));
  return build_record_table("MSLS", records, shape);
}

}  // namespace zkv::testkit
