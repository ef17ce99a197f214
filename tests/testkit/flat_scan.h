// A flat, forward-only walk over item headers, the way the editor locates items: FORMs are
// entered, chunk data is stepped over, nesting is not tracked. Used to check that built files
// present their items where and in the order the editor looks for them.
#pragma once

#include <cstdint>
#include <string>

#include "testkit/iff_builder.h"

namespace zkv::testkit::test {

struct FlatItem {
  std::string id;
  std::int32_t offset = -1;
  int header = 0;  // 12 for a FORM, 8 for a chunk
};

// Reads the header at `pos` and advances it; false at the end of the items.
inline bool read_next(const Bytes& b, std::int32_t& pos, FlatItem& item) {
  auto at = static_cast<std::size_t>(pos);
  if (at + 4 > b.size() || b[at] == 0) return false;
  if (at + 8 > b.size()) return false;
  std::uint32_t len = be32_at(b, at + 4);
  len += len % 2;
  if (id_at(b, at) == "FORM") {
    if (at + 12 > b.size()) return false;
    item = {id_at(b, at + 8), pos, 12};
    pos += 12;
  } else {
    item = {id_at(b, at), pos, 8};
    pos += 8 + static_cast<std::int32_t>(len);
  }
  return true;
}

// The next item with this id and header size from `pos`; -1 when there is none. On success
// `pos` is behind the item's header (FORM) or data (chunk).
inline std::int32_t find_item(const Bytes& b, std::int32_t& pos, const std::string& id,
                              int header) {
  FlatItem item;
  while (read_next(b, pos, item)) {
    if (item.id == id && item.header == header) return item.offset;
  }
  return -1;
}

inline std::int32_t find_from(const Bytes& b, std::int32_t start, const std::string& id,
                              int header) {
  return find_item(b, start, id, header);
}

}  // namespace zkv::testkit::test
