/*
 * Binds the shared weapon-table code to the missile layout and converts between the flags word and
 * its twelve boxes, taking both directions from the masks in kMissileFields.
 */
#include "weapons/missile_table.h"

namespace zkv {

// Box 0 is the highest bit, 0x800, and box 11 the lowest. Flags of 0x810 check boxes 0 and 7.
MissileFlagBoxes FlagBoxesOf(std::int64_t flags) {
  MissileFlagBoxes boxes{};
  for (int k = 0; k < missile::kFlagCount; ++k) {
    boxes[static_cast<std::size_t>(k)] = (flags & kMissileFields[missile::kFlag1 + k].mask) != 0;
  }
  return boxes;
}

std::uint16_t FlagsOfBoxes(const MissileFlagBoxes& boxes) {
  std::uint16_t flags = 0;
  for (int k = 0; k < missile::kFlagCount; ++k) {
    if (boxes[static_cast<std::size_t>(k)]) {
      flags = static_cast<std::uint16_t>(flags | kMissileFields[missile::kFlag1 + k].mask);
    }
  }
  return flags;
}

MissileValues MissileValuesOf(const TableRecord& record) {
  return ReadFields(kMissileFields, record.fields);
}

MissileValues ReadMissileValues(const GameDir& game, int number) {
  return MissileValuesOf(FindWeaponRecord(game, kMissileTable, number));
}

void SaveMissileValues(const GameDir& game, int number, const MissileValues& values) {
  SaveWeaponValues(game, kMissileTable, number, values);
}

}  // namespace zkv
