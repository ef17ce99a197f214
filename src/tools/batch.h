// Batch changes: which records a batch can change (ships, guns or missiles),
// which of their fields, and the rule that scales a field by a percentage.
// The Batch page drives the editing page of the kind; nothing here touches a file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zkv {

enum class BatchKind { kShips, kGuns, kMissiles };

// A field that can be changed: its caption in the field chooser, its row in
// the kind's field table (a ShipValue, gun::Field or missile::Field), and, from
// that row, the object name of the whole-number edit it changes on the kind's
// page and its command-line name.
struct BatchField {
  const char* caption;
  int value;
  const char* edit;
  const char* name;
};

// What a kind is driven through: its caption in the kind chooser, the
// object names of the page's record chooser and save button, and its fields.
struct BatchKindInfo {
  BatchKind kind;
  const char* caption;
  const char* chooser;
  const char* save_button;
  std::span<const BatchField> fields;
};

// "Ships", "Guns" and "Missiles", in the order of the kind chooser.
std::span<const BatchKindInfo> BatchKinds();
const BatchKindInfo& BatchKindOf(BatchKind kind);
// The kind's field of that command-line name, or nullptr.
const BatchField* FindBatchField(const BatchKindInfo& kind, std::string_view name);

// The new value of a field: value x percent / 100 with the quotient truncated
// toward zero. The product is a 32-bit signed integer; one outside its range
// raises OverflowError.
std::int32_t ScaleByPercent(std::int32_t value, std::int32_t percent);

// The same for the texts of the field and the percentage, each a decimal
// whole number (anything else raises ConvertError, the field's text first).
std::int32_t ScaleTextByPercent(std::string_view value, std::string_view percent);

}  // namespace zkv
