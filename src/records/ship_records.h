// Ships as records: the catalogue's ships in the order of the Ships page's
// chooser, each mapped through the switch table to the file that holds its
// data, with the page's value edits as fields (command-line names below).
// Loading and saving are the Ships page's ReadShipFile and SaveShip.
#pragma once

#include <array>

#include "records/record_access.h"
#include "ships/ship_values.h"

namespace zkv {

// The ship fields: every value of kShipValueFields, in the order of the Batch
// page's field list; FieldSpec::index is the ShipValue.
std::span<const FieldSpec> ShipFieldSpecs();

const RecordKind& ShipRecords();

// The name of the ship file (in Ships\) that holds the data of a chooser
// entry: the catalogue file of the ship its switch entry names (itself when
// the switch table has no entry, as start-up would make it); empty when the
// catalogue names no file.
std::string ShipFileNameOf(GameSession& session, const std::string& entry);

// The Ships page's "&Export...": the ship's values, check boxes and mounts as
// loaded, written to the exchange file at `path` in one step.
void ExportShipExchange(GameSession& session, const RecordEntry& ship, const std::string& path);

// "&Import..." followed by "&Save Modifications": the exchange file read
// over the loaded ship (values, autoslide, booster, mounts and turrets) and
// the ship saved. A missing file is refused; a weapon number outside 0..255
// raises before anything is written.
void ImportShipExchange(GameSession& session, const RecordEntry& ship, const std::string& path);

}  // namespace zkv
