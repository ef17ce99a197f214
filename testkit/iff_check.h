// Strict structural check of an IFF file, for asserting that built or rewritten files nest.
//
// Unlike the program's flat reader this walks the tree: every FORM's children must fill its
// length exactly, no item may run past its parent or the file, and the outer items must end at
// the end of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/iff_builder.h"

namespace zkv::testkit {

struct IffNode {
  std::string id;  // the FORM's type, or the chunk's id
  bool is_form = false;
  std::int32_t offset = 0;   // of the header
  std::uint32_t length = 0;  // as stored in the header
  std::vector<IffNode> children;
};

struct IffTree {
  std::vector<IffNode> items;
  std::string error;  // empty when every length nests
  bool ok() const { return error.empty(); }
};

IffTree parse_iff_tree(const Bytes& file);

// Header offsets of every item with this id (FORM type or chunk id), in file order.
std::vector<std::int32_t> find_all(const IffTree& tree, const std::string& id, bool is_form);

}  // namespace zkv::testkit
