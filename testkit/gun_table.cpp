#include "testkit/gun_table.h"

#include <stdexcept>

namespace zkv::testkit {

Bytes gun_record_data(const GunRecordSpec& r) {
  if (r.size < 37) throw std::invalid_argument("testkit: a gun record has at least 37 bytes");
  Bytes d = pattern_bytes(r.size, r.fill_seed);
  set_le32(d, 4, static_cast<std::uint32_t>(r.name));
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
  std::vector<Bytes> records;
  for (const GunRecordSpec& g : guns) records.push_back(gun_record_data(g));
  return build_record_table("BLTS", records, shape);
}

}  // namespace zkv::testkit
