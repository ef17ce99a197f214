// The gun table Game\bullet.iff: one record per gun (weapon_table.h), and the
// fields of a record in kGunFields, in the order the Guns page shows them.
// Offsets are from the record's first data byte.
//
// Core API (no widgets), shared by the Guns page, the Batch page and the
// command line:
//   - the gun names, in gun-number order: BuildShipLists(...).guns
//     (ship_lists.h); gun n is the (n+1)-th record of the table;
//   - ReadGunValues(game, n): the fields of gun n as the page shows them;
//   - ApplyFieldSettings(kGunFields, values, {{"speed", "640"}}, "gun")
//     (record_fields.h): "field=text" changes through the page's checks;
//   - SaveGunValues(game, n, values): the page's save.
#pragma once

#include <array>

#include "gamefile/record_fields.h"
#include "weapons/weapon_table.h"

namespace zkv {

// The rows of kGunFields, in page order.
namespace gun {
enum Field : int {
  kNameNumber,
  kSpeed,
  kRange,
  kChargeTime,
  kEnergy,
  kDamage,
  kRefireDelay,
  kNeedsAmmo,
  kCount
};
}  // namespace gun

inline constexpr std::array<FieldRow, gun::kCount> kGunFields = {{
    // The number of the gun's name in the string file language\spacefli.eng.
    {"name_number", "Name", "Edit56", 4, FieldType::kInt32},
    {"speed", "Speed", "Edit30", 12, FieldType::kSingle},
    {"range", "Range", "Edit31", 16, FieldType::kSingle},
    {"charge_time", "Charging time (ms)", "Edit44", 20, FieldType::kSingle, kMilliseconds, "ms"},
    {"energy", "Energy", "Edit32", 24, FieldType::kSingle},
    {"damage", "Damage", "Edit33", 28, FieldType::kSingle},
    {"refire_delay", "Refire delay (ms)", "Edit34", 32, FieldType::kSingle, kMilliseconds, "ms"},
    {"needs_ammo", "needs ammo", "CheckBoxNeedAmmo", 36, FieldType::kBool},
}};

using GunValues = FieldValues<gun::kCount>;

inline constexpr WeaponTable kGunTable{"Game\\bullet.iff", "gun", kGunFields,
                                       FieldsEnd(kGunFields)};

// The fields of a record as the page shows them.
GunValues GunValuesOf(const TableRecord& record);

// Reads gun `number` (FindWeaponRecord's errors, and ReadField's for a stored
// single that cannot be shown).
GunValues ReadGunValues(const GameDir& game, int number);

// Saves every field into gun `number` as the Guns page does: the values are
// checked against their rows first, then the whole table is replaced by a
// copy in which only these field bytes differ, checked before it lands (the
// gun is found again in the new file and its fields read back). On any
// failure the table is unchanged; a read-only table fails with code 5.
void SaveGunValues(const GameDir& game, int number, const GunValues& values);

}  // namespace zkv
