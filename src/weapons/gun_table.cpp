/*
 * Binds the shared weapon-table reading and saving to the gun table's layout, so lookup and checks
 * stay in that code.
 */
#include "weapons/gun_table.h"

namespace zkv {

GunValues GunValuesOf(const TableRecord& record) { return ReadFields(kGunFields, record.fields); }

GunValues ReadGunValues(const GameDir& game, int number) {
  return GunValuesOf(FindWeaponRecord(game, kGunTable, number));
}

void SaveGunValues(const GameDir& game, int number, const GunValues& values) {
  SaveWeaponValues(game, kGunTable, number, values);
}

}  // namespace zkv
