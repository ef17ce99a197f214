#include "weapons/gun_table.h"

#include "weapons/stored_values.h"

namespace zkv {

namespace {

// Data offsets of the fields.
constexpr std::int32_t kName = 4;
constexpr std::int32_t kSpeed = 12;
constexpr std::int32_t kRange = 16;
constexpr std::int32_t kChargeTime = 20;
constexpr std::int32_t kEnergy = 24;
constexpr std::int32_t kDamage = 28;
constexpr std::int32_t kDelay = 32;
constexpr std::int32_t kNeedsAmmo = 36;

}  // namespace

GunRecord ReadGunRecord(const TableRecord& record) {
  GunRecord gun;
  gun.speed = ShownValue(record.SingleAt(kSpeed), kPlain);
  gun.range = ShownValue(record.SingleAt(kRange), kPlain);
  gun.energy = ShownValue(record.SingleAt(kEnergy), kPlain);
  gun.damage = ShownValue(record.SingleAt(kDamage), kPlain);
  gun.delay = ShownValue(record.SingleAt(kDelay), kMilliseconds);
  gun.charge_time = ShownValue(record.SingleAt(kChargeTime), kMilliseconds);
  gun.needs_ammo = record.ByteAt(kNeedsAmmo) != 0;
  gun.name = record.IntegerAt(kName);
  return gun;
}

void WriteGunRecord(const TableRecord& record, const GunRecord& gun) {
  StoredFields out(record);
  out.Single(kSpeed, gun.speed, kPlain);
  out.Single(kRange, gun.range, kPlain);
  out.Single(kEnergy, gun.energy, kPlain);
  out.Single(kDamage, gun.damage, kPlain);
  out.Single(kDelay, gun.delay, kMilliseconds);
  out.Single(kChargeTime, gun.charge_time, kMilliseconds);
  out.Byte(kNeedsAmmo, gun.needs_ammo ? 1 : 0);
  out.Integer(kName, gun.name);
  out.Write();
}

}  // namespace zkv
