// How a list line is tied to a name of the catalogue: the name whose
// alignment badge the line shows.
#pragma once

#include <string>

namespace zkv {

// The item name of a list line: the text before " = " of an exchanged item,
// cut to 64 characters; the text after "Turret: " of a turret line; then the
// text before " * " of a line with an ammunition count.
std::string BadgeNameOf(const std::string& text);

}  // namespace zkv
