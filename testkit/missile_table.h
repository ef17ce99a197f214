// The missile table Game\missile.iff: one "DATA" record per missile, missile n being the
// (n+1)-th record. Offsets below are from the record's first data byte; every other byte holds
// a pattern.
#pragma once

#include <cstdint>
#include <vector>

#include "testkit/record_table.h"

namespace zkv::testkit {

struct MissileRecordSpec {
  std::int32_t name = 2000;        // +4: string number in language\spacefli.eng
  float speed = 900;               // +12
  float duration = 6.5f;           // +16, seconds
  float range = 3000;              // +20
  float p = 70;                    // +24
  float y = 75;                    // +28
  float acceleration = 420;        // +36
  float lock_time = 1.5f;          // +40, seconds
  float damage = 250;              // +44
  float spin_rate = 3;             // +48
  std::uint16_t flags = 0x0008;    // +64
  float delay = 0.75f;             // +68, seconds
  float spoof = 0.35f;             // +72, fraction
  std::uint8_t spawn_missile = 0;  // +84
  float spawn_delay = 0;           // +88, seconds
  std::uint8_t spawn_count = 0;    // +92
  std::size_t size = 96;           // data bytes; at least 93
  std::uint8_t fill_seed = 0xC0;
};

Bytes missile_record_data(const MissileRecordSpec& r);
BuiltTable build_missile_table(const std::vector<MissileRecordSpec>& missiles,
                               TableShape shape = TableShape::kNested);

}  // namespace zkv::testkit
