// The missile table Game\missile.iff: one record per missile
// (weapon_table.h), and the fields of a record in kMissileFields, in the
// order the Missiles page shows them, its twelve behaviour flags and its
// split-up settings included. Offsets are from the record's first data byte.
//
// Core API (no widgets), shared by the Missiles page, the Batch page and the
// command line:
//   - the missile names, in missile-number order: BuildShipLists(...).missiles
//     (ship_lists.h); missile n is the (n+1)-th record of the table;
//   - ReadMissileValues(game, n): the fields of missile n as the page shows
//     them (spawn_missile as the number of the missile it splits into);
//   - ApplyFieldSettings(kMissileFields, values, {{"rear_firing", "1"}},
//     "missile") (record_fields.h): "field=text" changes through the page's
//     checks;
//   - SaveMissileValues(game, n, values): the page's save.
#pragma once

#include <array>
#include <cstdint>

#include "gamefile/record_fields.h"
#include "weapons/weapon_table.h"

namespace zkv {

// The rows of kMissileFields, in page order.
namespace missile {
enum Field : int {
  kNameNumber,
  kLockTime,
  kSpeed,
  kDuration,
  kRange,
  kY,
  kP,
  kAcceleration,
  kDamage,
  kSpinRate,
  kRefireDelay,
  kSpoof,
  kFlag1,  // the twelve flags, in the order of the boxes Flag1..Flag12
  kFlag12 = kFlag1 + 11,
  kSpawnDelay,
  kSpawnCount,    // 0: it does not split
  kSpawnMissile,  // the number of the missile it splits into
  kCount
};
inline constexpr int kFlagCount = kFlag12 - kFlag1 + 1;
}  // namespace missile

// The flags are bits of the 16-bit word at +64; bits 12 to 15 have no box and
// are written as 0.
inline constexpr std::array<FieldRow, missile::kCount> kMissileFields = {{
    // The number of the missile's name in the string file language\spacefli.eng.
    {"name_number", "Name", "Edit57", 4, FieldType::kInt32},
    {"lock_time", "Lock Time (ms)", "Edit42", 40, FieldType::kSingle, kMilliseconds, "ms"},
    {"speed", "Speed", "Edit37", 12, FieldType::kSingle},
    {"duration", "Duration (ms)", "Edit38", 16, FieldType::kSingle, kMilliseconds, "ms"},
    {"range", "Range", "Edit39", 20, FieldType::kSingle},
    // The left-hand box of "Y/P:" is data offset 28, the right-hand one 24.
    {"y", "Y", "Edit36", 28, FieldType::kSingle},
    {"p", "P", "Edit35", 24, FieldType::kSingle},
    {"acceleration", "Acceleration", "Edit40", 36, FieldType::kSingle},
    {"damage", "Damage", "Edit41", 44, FieldType::kSingle},
    {"spin_rate", "Spin rate", "Edit46", 48, FieldType::kSingle},
    {"refire_delay", "Refire delay (ms)", "Edit43", 68, FieldType::kSingle, kMilliseconds, "ms"},
    {"spoof", "Spoof probability", "Edit47", 72, FieldType::kSingle, kPercent, "%"},
    {"damages_components", "damages components", "Flag1", 64, FieldType::kFlag, kPlain, "", 0x800},
    {"damages_turrets", "damages turrets", "Flag2", 64, FieldType::kFlag, kPlain, "", 0x400},
    {"cannot_lock_on_childobjects", "cannot lock on childobjects", "Flag3", 64, FieldType::kFlag,
     kPlain, "", 0x200},
    {"target_must_stay_in_view_cone", "target must stay in view cone", "Flag4", 64,
     FieldType::kFlag, kPlain, "", 0x100},
    {"attack_enemies_only", "attack enemies only", "Flag5", 64, FieldType::kFlag, kPlain, "",
     0x080},
    {"lock_on_childobjects_only", "lock on childobjects only", "Flag6", 64, FieldType::kFlag,
     kPlain, "", 0x040},
    {"only_lock_on_triton", "only lock on Triton", "Flag7", 64, FieldType::kFlag, kPlain, "",
     0x020},
    {"rear_firing", "rear firing", "Flag8", 64, FieldType::kFlag, kPlain, "", 0x010},
    {"use_lock_range", "use lock range", "Flag9", 64, FieldType::kFlag, kPlain, "", 0x008},
    {"acquire_new_target", "acquire new target", "Flag10", 64, FieldType::kFlag, kPlain, "", 0x004},
    {"rear_aspect", "rear aspect", "Flag11", 64, FieldType::kFlag, kPlain, "", 0x002},
    {"requires_target", "requires target", "Flag12", 64, FieldType::kFlag, kPlain, "", 0x001},
    {"spawn_delay", "Split up every (ms)", "Edit48", 88, FieldType::kSingle, kMilliseconds, "ms"},
    {"spawn_count", "Split up into", "Edit49", 92, FieldType::kByte},
    {"spawn_missile", "Split up into missile", "ComboBox7", 84, FieldType::kByte},
}};

using MissileValues = FieldValues<missile::kCount>;

inline constexpr WeaponTable kMissileTable{"Game\\missile.iff", "missile", kMissileFields,
                                           FieldsEnd(kMissileFields)};

using MissileFlagBoxes = std::array<bool, missile::kFlagCount>;

// Which boxes a flags value checks (bits 12 and above are ignored).
MissileFlagBoxes FlagBoxesOf(std::int64_t flags);
// The flags value of the checked boxes, 0..4095.
std::uint16_t FlagsOfBoxes(const MissileFlagBoxes& boxes);

// The fields of a record as the page shows them.
MissileValues MissileValuesOf(const TableRecord& record);

// Reads missile `number` (FindWeaponRecord's errors, and ReadField's for a
// stored single that cannot be shown).
MissileValues ReadMissileValues(const GameDir& game, int number);

// Saves every field into missile `number` as the Missiles page does (see
// SaveWeaponValues): checked first, then the whole table replaced by a copy
// in which only these field bytes differ. On any failure the table is
// unchanged; a read-only table fails with code 5.
void SaveMissileValues(const GameDir& game, int number, const MissileValues& values);

}  // namespace zkv
