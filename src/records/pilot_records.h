// Pilots as records: the pilots of pilots\pilots.iff by number, with the
// caption misb.ini gives them, the fifteen values of kPilotFields as fields,
// loaded and saved with the Pilots page's ReadPilotValues and SavePilotValues.
#pragma once

#include "records/record_access.h"

namespace zkv {

const RecordKind& PilotRecords();

}  // namespace zkv
