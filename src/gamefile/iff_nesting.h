// A structural check of a whole IFF file, stricter than the reader's flat
// walk: every FORM's items fill its length exactly (an odd length followed by
// its pad byte), no item runs past its FORM or the file, and the items of the
// top level end where the file ends. Saves use it to refuse a new file whose
// nesting a write has broken.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zkv {

// Why the bytes do not nest as an IFF file, with the offset where they stop
// doing so; empty when they do.
std::string IffNestingProblem(std::span<const std::uint8_t> bytes);

}  // namespace zkv
