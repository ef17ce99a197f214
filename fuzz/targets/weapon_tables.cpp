// The gun and missile tables: finding a record, showing its fields and
// writing them back. A write changes nothing outside the record's known
// fields and the file keeps its size.
#include "fuzz/harness.h"
#include "weapons/gun_table.h"
#include "weapons/missile_table.h"

namespace zkv::fuzz {

namespace {

void WeaponRoundTrip(FuzzInput& input, const WeaponTable& table) {
  const int number = input.Byte();
  const std::string file = MemoryGame().Path(table.file);
  Memory().Put(file, input.Rest());
  const Bytes before = *Memory().Find(file);

  const TableRecord record = FindWeaponRecord(MemoryGame(), table, number);
  const std::vector<std::int64_t> shown = WeaponValuesOf(table, record);
  try {
    SaveWeaponValues(MemoryGame(), table, number, shown);
  } catch (const Error&) {
    Require(*Memory().Find(file) == before, "a write that failed changed the table");
    throw;
  }
  const Bytes& after = *Memory().Find(file);
  Require(after.size() == before.size(), "the table changed its size");
  for (std::size_t i = 0; i < after.size(); ++i) {
    const auto at = static_cast<std::int64_t>(i);
    if (at >= record.data_offset && at < record.data_offset + table.fields_size) continue;
    Require(after[i] == before[i], [&] {
      return "the write changed byte " + std::to_string(i) + " outside the record at " +
             std::to_string(record.data_offset);
    });
  }
}

}  // namespace

ZKV_FUZZ_TARGET(gun_table) { WeaponRoundTrip(input, kGunTable); }

ZKV_FUZZ_TARGET(missile_table) { WeaponRoundTrip(input, kMissileTable); }

}  // namespace zkv::fuzz
