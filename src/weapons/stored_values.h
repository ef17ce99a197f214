// How the weapon pages show stored singles as whole numbers and store them
// again, and a batch of field writes that is checked completely before the
// first byte goes to the file.
#pragma once

#include <cstdint>
#include <vector>

#include "weapons/weapon_table.h"

namespace zkv {

// A page unit: the factor from the file to the page and back.
struct Scale {
  long double show;
  long double store;
};

inline constexpr Scale kPlain{1.0L, 1.0L};
inline constexpr Scale kMilliseconds{1000.0L, 0.001L};  // seconds in the file
inline constexpr Scale kPercent{100.0L, 0.01L};         // fractions in the file

// Round(value * scale.show), the product formed in extended precision.
std::int64_t ShownValue(float value, Scale scale);

// The writes of one save into one record, in the order they are added. Each
// value is converted and checked when it is added (a page value outside the
// 32-bit range is a RangeError), so Write() starts only with a complete set.
class StoredFields {
 public:
  explicit StoredFields(const TableRecord& record) : record_(record) {}

  // float(value * scale.store), formed in extended precision.
  void Single(std::int32_t at, std::int64_t value, Scale scale);
  void Integer(std::int32_t at, std::int32_t value);
  void Byte(std::int32_t at, std::uint8_t value);
  void Word(std::int32_t at, std::uint16_t value);  // low byte first

  // Writes every field into the table in one replacement: all or none.
  void Write() const;

 private:
  struct Field {
    std::int32_t at;
    Bytes bytes;
  };
  void Add(std::int32_t at, Bytes bytes);

  const TableRecord& record_;
  std::vector<Field> fields_;
};

}  // namespace zkv
