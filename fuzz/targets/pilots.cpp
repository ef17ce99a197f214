// The pilot table: the record of a pilot number found by the item walk, its
// values read and written back unchanged.
#include "fuzz/harness.h"
#include "tools/pilot_table.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(pilots) {
  std::int32_t pilot = 0;
  for (int i = 0; i < 2; ++i) pilot = pilot * 256 + input.Byte();
  pilot -= 4;  // a few numbers below 1 too
  static const std::string file = MemoryGame().Path("pilots\\pilots.iff");
  Memory().Put(file, input.Rest());
  const Bytes before = *Memory().Find(file);
  const std::int32_t record = PilotRecordOffset(file, pilot);
  const PilotValues values = ReadPilotValues(file, record);
  WritePilotValues(file, record, values);
  Require(*Memory().Find(file) == before, "writing back the values read changed the table");
}

}  // namespace zkv::fuzz
