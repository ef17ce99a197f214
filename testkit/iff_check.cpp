/*
 * Parses the bytes of a file into a tree of IFF items and searches that tree by id. parse_items
 * walks one level and calls itself for the body of each FORM, with that body's end as the limit.
 * The first fault stops the whole walk, so an empty error in the tree means the file parsed to its
 * end.
 */
#include "testkit/iff_check.h"

namespace zkv::testkit {

namespace {

// Parses the items in [begin, end); returns false with `error` set when a length does not nest.
bool parse_items(const Bytes& b, std::size_t begin, std::size_t end, std::vector<IffNode>& out,
                 std::string& error) {
  std::size_t at = begin;
  while (at < end) {
    if (end - at < 8) {
      error = "item header at " + std::to_string(at) + " runs past its parent";
      return false;
    }
    IffNode node;
    node.offset = static_cast<std::int32_t>(at);
    node.length = be32_at(b, at + 4);
    std::size_t body_end = at + 8 + node.length;
    // The pad byte must fit in the parent too: length 3 at offset 0 ends its data at 11, and the
    // next item starts at 12.
    std::size_t next = body_end + (node.length % 2);
    if (next > end) {
      error = "item at " + std::to_string(at) + " (" + id_at(b, at) + ", length " +
              std::to_string(node.length) + ") runs past its parent ending at " +
              std::to_string(end);
      return false;
    }
    if (id_at(b, at) == "FORM") {
      // Length 4 holds the type alone and leaves an empty child range, which parses as success.
      if (node.length < 4) {
        error = "FORM at " + std::to_string(at) + " has no room for its type";
        return false;
      }
      node.is_form = true;
      node.id = id_at(b, at + 8);
      if (!parse_items(b, at + 12, body_end, node.children, error)) return false;
    } else {
      node.id = id_at(b, at);
      if (node.id[0] == '\0') {
        error = "item id at " + std::to_string(at) + " starts with a zero byte";
        return false;
      }
    }
    // Reached only once the subtree has parsed, so after an error the tree keeps just the
    // top-level items before the faulty one.
    out.push_back(std::move(node));
    at = next;
  }
  return true;
}

void collect(const std::vector<IffNode>& nodes, const std::string& id, bool is_form,
             std::vector<std::int32_t>& out) {
  for (const IffNode& n : nodes) {
    // The id of a FORM is its type, not "FORM". Parents are tested before their children, so
    // offsets come out in file order.
    if (n.id == id && n.is_form == is_form) out.push_back(n.offset);
    collect(n.children, id, is_form, out);
  }
}

}  // namespace

IffTree parse_iff_tree(const Bytes& file) {
  IffTree tree;
  // parse_items would accept an empty range, so this case needs its own error.
  if (file.empty()) {
    tree.error = "empty file";
    return tree;
  }
  parse_items(file, 0, file.size(), tree.items, tree.error);
  return tree;
}

std::vector<std::int32_t> find_all(const IffTree& tree, const std::string& id, bool is_form) {
  std::vector<std::int32_t> out;
  collect(tree.items, id, is_form, out);
  return out;
}

}  // namespace zkv::testkit
