#include "tools/pilot_table.h"

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/patch_file.h"

namespace zkv {

std::int32_t PilotRecordOffset(const std::string& table, std::int32_t pilot) {
  if (pilot <= 0) return 24;
  std::int64_t at = 16;
  for (std::int64_t step = 0; step <= pilot; ++step) {
    if (at > 0x7FFFFFFF - 8) throw RangeError();
    const std::int32_t item = static_cast<std::int32_t>(at);
    const std::int64_t length = ReadByteAt(table, item + 6) * 256 + ReadByteAt(table, item + 7);
    at += 8 + length;
  }
  if (at > 0x7FFFFFFF) throw RangeError();
  return static_cast<std::int32_t>(at);
}

PilotValues ReadPilotValues(const std::string& table, std::int32_t record) {
  PilotValues values{};
  for (int i = 0; i < kPilotValueCount; ++i) {
    values[static_cast<std::size_t>(i)] = ReadDWordAt(table, record + 20 + 4 * i);
  }
  return values;
}

void WritePilotValues(const std::string& table, std::int32_t record, const PilotValues& values) {
  std::vector<BytePatch> patches;
  for (int i = 0; i < kPilotValueCount; ++i) {
    const auto v = static_cast<std::uint32_t>(values[static_cast<std::size_t>(i)]);
    patches.push_back({static_cast<std::int64_t>(record) + 20 + 4 * i,
                       {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)}});
  }
  PatchFile(table, patches, NoContentCheck);
}

std::string PilotCaption(const IniFile& misb, std::int32_t pilot) {
  const auto entries = misb.ReadSectionValues("ppilots");
  const std::int64_t index = static_cast<std::int64_t>(pilot) - 1;
  if (index < 0 || index >= static_cast<std::int64_t>(entries.size())) throw ListError();
  const auto& [key, value] = entries[static_cast<std::size_t>(index)];
  return key + "=" + value;
}

}  // namespace zkv
