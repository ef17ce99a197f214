/*
 * Checks that a buffer is a well-formed run of nested IFF items and describes the first problem
 * met, an empty string meaning none. After IffNestingProblem has refused an empty buffer,
 * ItemsProblem walks the items in order and calls itself on the contents of each FORM.
 */
#include "gamefile/iff_nesting.h"

#include "gamefile/errors.h"

namespace zkv {

namespace {

constexpr int kMaxDepth = 64;

std::string IdAt(std::span<const std::uint8_t> b, std::size_t at) {
  std::string id;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::uint8_t c = b[at + i];
    id += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  return id;
}

std::string At(std::size_t offset) {
  return "offset 0x" + HexOffset(static_cast<std::int64_t>(offset));
}

// The items in [begin, end); the problem found, or "".
std::string ItemsProblem(std::span<const std::uint8_t> b, std::size_t begin, std::size_t end,
                         int depth) {
  if (depth > kMaxDepth)
    return "FORMs nest deeper than " + std::to_string(kMaxDepth) + " levels at " + At(begin);
  std::size_t at = begin;
  while (at < end) {
    if (end - at < 8) return "the item header at " + At(at) + " runs past its end at " + At(end);
    const std::uint64_t length = (std::uint64_t{b[at + 4]} << 24) |
                                 (std::uint64_t{b[at + 5]} << 16) |
                                 (std::uint64_t{b[at + 6]} << 8) | b[at + 7];
    // Summed in 64 bits, so a length near 4 GiB cannot wrap past the check below. An odd length is
    // followed by a pad byte: at 12 with length 5, body_end is 25 and next is 26.
    const std::uint64_t body_end = at + 8 + length;
    const std::uint64_t next = body_end + (length % 2);
    if (next > end) {
      return "the item " + IdAt(b, at) + " at " + At(at) + " (length " + std::to_string(length) +
             ") runs past its end at " + At(end);
    }
    if (IdAt(b, at) == "FORM") {
      if (length < 4) return "the FORM at " + At(at) + " has no room for its type";
      // Skips the 8-byte header and 4-byte type, and stops at body_end so that the pad byte is not
      // read as an item.
      std::string inner = ItemsProblem(b, at + 12, static_cast<std::size_t>(body_end), depth + 1);
      if (!inner.empty()) return inner;
    } else if (b[at] == 0) {
      return "the item id at " + At(at) + " starts with a zero byte";
    }
    at = static_cast<std::size_t>(next);
  }
  return {};
}

}  // namespace

std::string IffNestingProblem(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return "the file is empty";
  return ItemsProblem(bytes, 0, bytes.size(), 0);
}

}  // namespace zkv
