// The pilot table: every record the walk finds, the record of a pilot number,
// its values read and saved back unchanged.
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
  PilotRecordOffsets(before);
  const std::int32_t record = PilotRecordOffset(file, pilot);
  const PilotValues values = ReadPilotValues(file, record);
  SavePilotValues(file, record, values);
  Require(*Memory().Find(file) == before, "saving the values read changed the table");
}

}  // namespace zkv::fuzz
