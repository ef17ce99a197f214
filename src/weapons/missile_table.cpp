#include "weapons/missile_table.h"

#include "weapons/stored_values.h"

namespace zkv {

namespace {

// Data offsets of the fields.
constexpr std::int32_t kName = 4;
constexpr std::int32_t kSpeed = 12;
constexpr std::int32_t kDuration = 16;
constexpr std::int32_t kRange = 20;
constexpr std::int32_t kP = 24;
constexpr std::int32_t kY = 28;
constexpr std::int32_t kAcceleration = 36;
constexpr std::int32_t kLockTime = 40;
constexpr std::int32_t kDamage = 44;
constexpr std::int32_t kSpinRate = 48;
constexpr std::int32_t kFlags = 64;
constexpr std::int32_t kDelay = 68;
constexpr std::int32_t kSpoof = 72;
constexpr std::int32_t kSpawnMiss = 84;
constexpr std::int32_t kSpawnDelay = 88;
constexpr std::int32_t kSpawnCount = 92;

constexpr std::uint16_t kShownFlags = 0x0FFF;

}  // namespace

MissileFlagBoxes FlagBoxesOf(std::int64_t flags) {
  MissileFlagBoxes boxes{};
  for (std::size_t k = 0; k < kMissileFlags.size(); ++k) {
    boxes[k] = (flags & kMissileFlags[k].mask) != 0;
  }
  return boxes;
}

std::uint16_t FlagsOfBoxes(const MissileFlagBoxes& boxes) {
  std::uint16_t flags = 0;
  for (std::size_t k = 0; k < kMissileFlags.size(); ++k) {
    if (boxes[k]) flags = static_cast<std::uint16_t>(flags | kMissileFlags[k].mask);
  }
  return flags;
}

MissileRecord ReadMissileRecord(const TableRecord& record) {
  MissileRecord m;
  m.lock_time = ShownValue(record.SingleAt(kLockTime), kMilliseconds);
  m.speed = ShownValue(record.SingleAt(kSpeed), kPlain);
  m.duration = ShownValue(record.SingleAt(kDuration), kMilliseconds);
  m.range = ShownValue(record.SingleAt(kRange), kPlain);
  m.y = ShownValue(record.SingleAt(kY), kPlain);
  m.p = ShownValue(record.SingleAt(kP), kPlain);
  m.acceleration = ShownValue(record.SingleAt(kAcceleration), kPlain);
  m.damage = ShownValue(record.SingleAt(kDamage), kPlain);
  m.spin_rate = ShownValue(record.SingleAt(kSpinRate), kPlain);
  m.delay = ShownValue(record.SingleAt(kDelay), kMilliseconds);
  m.spoof = ShownValue(record.SingleAt(kSpoof), kPercent);
  m.spawn_count = record.ByteAt(kSpawnCount);
  m.spawn_delay = ShownValue(record.SingleAt(kSpawnDelay), kMilliseconds);
  m.spawn_missile = record.ByteAt(kSpawnMiss);
  m.name = record.IntegerAt(kName);
  m.flags = record.WordAt(kFlags);
  return m;
}

void WriteMissileRecord(const TableRecord& record, const MissileRecord& m) {
  StoredFields out(record);
  out.Single(kLockTime, m.lock_time, kMilliseconds);
  out.Single(kSpeed, m.speed, kPlain);
  out.Single(kDuration, m.duration, kMilliseconds);
  out.Single(kRange, m.range, kPlain);
  out.Single(kY, m.y, kPlain);
  out.Single(kP, m.p, kPlain);
  out.Single(kAcceleration, m.acceleration, kPlain);
  out.Single(kDamage, m.damage, kPlain);
  out.Single(kSpinRate, m.spin_rate, kPlain);
  out.Single(kDelay, m.delay, kMilliseconds);
  out.Single(kSpoof, m.spoof, kPercent);
  out.Byte(kSpawnCount, m.spawn_count);
  out.Single(kSpawnDelay, m.spawn_delay, kMilliseconds);
  if (m.spawn_missile) out.Byte(kSpawnMiss, *m.spawn_missile);
  out.Integer(kName, m.name);
  out.Word(kFlags, static_cast<std::uint16_t>(m.flags & kShownFlags));
  out.Write();
}

}  // namespace zkv
