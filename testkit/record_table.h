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

// The table of the records that data(entry) gives for the entries, in their order.
template <class Entry, class Data>
BuiltTable build_record_table(std::string_view form_type, const std::vector<Entry>& entries,
                              Data data, TableShape shape) {
  std::vector<Bytes> records;
  for (const Entry& entry : entries) records.push_back(data(entry));
  return build_record_table(form_type, records, shape);
}

// A record's data before its values go in: `size` bytes of the pattern seeded `seed`, with the
// string number `name` at +4. A record of the kind `what` has at least `least` bytes.
Bytes filled_record(std::string_view what, std::size_t size, std::size_t least, std::uint8_t seed,
                    std::int32_t name);

}  // namespace zkv::testkit
