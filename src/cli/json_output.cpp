/*
 * Turns field changes into the two forms that the commands print, a JSON object or one line of
 * text. Both forms treat a change of the kind kSettingKind apart, because its name holds a section
 * and its field holds a key. Values pass through JsonValue for JSON and through Shown for text, so
 * a missing value looks different in each. PrintJson is the last step for JSON.
 */
#include "cli/json_output.h"

#include "gamefile/numbers.h"
#include "records/field_diff.h"
#include "records/mod_file.h"

namespace zkv::cli {

namespace {

std::string Shown(const std::string& value) { return value.empty() ? "(none)" : value; }

}  // namespace

Json JsonValue(const std::string& text) { return ShownValueJson(text); }

Json ChangeJson(const FieldChange& change) {
  Json json;
  json["kind"] = change.kind;
  json["name"] = change.name;
  json["file"] = change.file;
  json["field"] = change.field;
  if (change.kind == kSettingKind) {
    json["section"] = change.name;
    json["key"] = change.field;
    json["caption"] = "[" + change.name + "] " + change.field;
  } else {
    json["caption"] = FieldCaption(change);
  }
  json["old"] = JsonValue(change.old_value);
  json["new"] = JsonValue(change.new_value);
  return json;
}

// Starting from Json::array() makes an empty list print as [] and not as null.
Json ChangesJson(const std::vector<FieldChange>& changes) {
  Json list = Json::array();
  for (const FieldChange& change : changes) list.push_back(ChangeJson(change));
  return list;
}

std::string ChangeLine(const FieldChange& change) {
  if (change.kind == kSettingKind) {
    return change.file + " [" + change.name + "] " + change.field + ": " + Shown(change.old_value) +
           " \u2192 " + Shown(change.new_value);
  }
  return change.kind + " \"" + change.name + "\" " + change.field + ": " + Shown(change.old_value) +
         " \u2192 " + Shown(change.new_value);
}

void PrintJson(std::ostream& out, const Json& json) {
  // Texts from game files need not be UTF-8; they are shown, not refused.
  out << json.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

}  // namespace zkv::cli
