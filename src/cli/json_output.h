// How zkv prints records and changes: as lines of text, or as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "gamefile/field_change.h"

namespace zkv::cli {

using Json = nlohmann::ordered_json;

// A shown value: a JSON number when it is a whole number, else a string;
// null for a value that is not there (an empty text).
Json JsonValue(const std::string& text);

// {"kind","name","file","field","caption","old","new"}: the field by its
// command-line name and as the page shows it ("speed_max", "Max speed"); a
// key of a settings file also by "section" and "key", its caption
// "[Info] AskBackup".
Json ChangeJson(const FieldChange& change);
Json ChangesJson(const std::vector<FieldChange>& changes);

// 'ship "Kestrel" speed_max: 520 → 640', 'uxinfo.dat [Info] AskBackup: 1 → 0'
// ("(none)" for a missing value).
std::string ChangeLine(const FieldChange& change);

void PrintJson(std::ostream& out, const Json& json);

}  // namespace zkv::cli
