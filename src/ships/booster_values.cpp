/*
 * Finds out which whole numbers survive being stored as a single and read back, and words the
 * complaint about the first booster value that does not. The same test decides the fault and the
 * limit quoted in its text.
 */
#include "ships/booster_values.h"

#include <limits>

#include "gamefile/numbers.h"

namespace zkv {

namespace {

bool ReadsBack(std::int32_t value) {
  // Kept in 64 bits because 2147483647 becomes 2147483648 as a single, one more than 32 bits hold.
  const std::int64_t shown = RoundHalfEven(StoreSingle(value));
  return shown >= 0 && shown <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

std::int32_t MaxBoosterValue() {
  // Singles near 2^31 are 128 apart: the limit lies within the last 128 numbers.
  std::int32_t value = std::numeric_limits<std::int32_t>::max();
  while (!ReadsBack(value)) --value;
  return value;
}

std::string BoosterValuesFault(const std::array<std::int32_t, kBoosterValueCount>& values) {
  for (std::size_t i = 0; i < kBoosterValueCount; ++i) {
    if (ReadsBack(values[i])) continue;
    return "The booster value \"" + std::string(kBoosterValueNames[i]) + "\" is " +
           std::to_string(values[i]) + "; the editor reads booster values from 0 to " +
           std::to_string(MaxBoosterValue()) + " only.";
  }
  return {};
}

}  // namespace zkv
