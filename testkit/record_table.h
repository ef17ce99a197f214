// The container shared by the gun and missile tables: each record is the data of a "DATA" chunk,
// counted in the order a walk over the whole file meets them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "testkit/iff_builder.h"

namespace zkv::testkit {

enum class TableShape {
  kFlat,    // FORM <type> holding the DATA chunks one after another
  kNested,  // records inside nested FORMs, with other chunks, a FORM of type DATA and a chunk
            // "DATX" in between
};

struct BuiltTable {
  Bytes bytes;
  std::vector<std::int32_t> records;  // header offsets of the DATA chunks, record n at [n]
};

BuiltTable build_record_table(std::string_view form_type, const std::vector<Bytes>& records,
                              TableShape shape);

}  // namespace zkv::testkit
