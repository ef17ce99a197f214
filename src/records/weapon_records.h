// Guns and missiles as records: the names of [Guns] and [Missiles] in their
// order (the weapon's number is its position), the rows of kGunFields and
// kMissileFields as fields, loaded and saved with the pages' ReadGunValues,
// SaveGunValues, ReadMissileValues and SaveMissileValues.
#pragma once

#include "records/record_access.h"

namespace zkv {

const RecordKind& GunRecords();
const RecordKind& MissileRecords();

}  // namespace zkv
