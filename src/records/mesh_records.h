// The Mesh page's records: the ships it lists with their mesh files, the
// hardpoints of the mesh files and the engine flames of the ship files
// ("Flame 0", "Flame 1", ... as the page lists them), each with the fields of
// kHardpointFields and kFlameFields. The field diff names them within their
// file (by hardpoint name, or "Flame N").
#pragma once

#include <vector>

#include "records/record_access.h"

namespace zkv {

// The ships of the Mesh page in its order, each with its mesh file.
std::vector<RecordEntry> MeshEntries(GameSession& session);

// Kinds "hardpoint" and "flame": the entries of the Mesh page's two tables,
// named "SHIP/ENTRY" after a ship of the page ("Kestrel/gun_l",
// "Ember Wisp/Flame 0"); a set saves the whole table as the page's Save does.
const RecordKind& HardpointRecords();
const RecordKind& FlameRecords();

}  // namespace zkv
