// The Mesh page's records: the ships it lists with their mesh files, and, for
// the field diff, the hardpoints of the mesh files (by hardpoint name) and the
// engine flames of the ship files ("Flame 0", "Flame 1", ... as the page
// lists them), each with the fields of kHardpointFields and kFlameFields.
#pragma once

#include <vector>

#include "records/record_access.h"

namespace zkv {

// The ships of the Mesh page in its order, each with its mesh file.
std::vector<RecordEntry> MeshEntries(GameSession& session);

const RecordFiles& HardpointRecords();
const RecordFiles& FlameRecords();

}  // namespace zkv
