// The gun table Game\bullet.iff: one "DATA" record per gun, gun n being the (n+1)-th record.
// Offsets below are from the record's first data byte; every other byte holds a pattern.
#pragma once

#include <cstdint>
#include <vector>

#include "testkit/record_table.h"

namespace zkv::testkit {

struct GunRecordSpec {
  std::int32_t name = 1000;     // +4: string number in language\spacefli.eng
  float speed = 1800;           // +12
  float range = 2400;           // +16
  float charge_time = 0.5f;     // +20, seconds
  float energy = 12;            // +24
  float damage = 30;            // +28
  float delay = 0.25f;          // +32, seconds
  std::uint8_t needs_ammo = 0;  // +36
  std::size_t size = 40;        // data bytes; at least 37
  std::uint8_t fill_seed = 0xB0;
};

Bytes gun_record_data(const GunRecordSpec& r);
BuiltTable build_gun_table(const std::vector<GunRecordSpec>& guns,
                           TableShape shape = TableShape::kNested);

}  // namespace zkv::testkit
