// The ship switcher: exchanging the contents of two ship files, so that in
// the game each ship flies as the other, and recording the exchange in the
// switch table (Ships\switch.dat, [swships]) so that the editor still finds
// every ship's data. Exchanging the two halves of an exchange undoes it.
//
// Each ship file must pass the ship file check (ship_check.h) with the other
// one's bytes before anything changes. Both new files are written in full
// beside their targets before either replaces its target; the switch table is written only after
// both replacements. A failure on the way puts back whatever was already changed, so neither ship's
// data is ever lost. The work file tempfgtr.if~ keeps a copy of the left ship's file and stays on
// disk.
#pragma once

#include <string>

#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"

namespace zkv {

inline constexpr const char* kSameShipMessage = "Please do not select the same ship in both lists";
inline constexpr const char* kAlreadySwappedMessage = "Can't swap ships that are already swapped.";
inline constexpr const char* kNoShipSelectedMessage =
    "Please select a ship in each of the two lists first.";

// An item of the switcher lists is a ship name, or an exchanged ship as
// name + " = " + mapped name (the first "=" counts).
bool IsSwappedItem(const std::string& item);
std::string SwappedItemLeftName(const std::string& item);   // the item itself when plain
std::string SwappedItemRightName(const std::string& item);  // empty when plain

enum class SwapCheck { kGoesAhead, kSameShip, kAlreadySwapped };

// Whether the ships at the two list positions may be exchanged: not the same
// position, and either two plain items or the two halves of one exchange.
SwapCheck CheckSwap(int left_position, int right_position, const std::string& left_item,
                    const std::string& right_item);

// Exchanges the ship files of ships a and b (catalogue names; info is the
// catalogue, switches the switch table) and maps a's mapped ship to b and
// b's to a. A missing ship file raises "File not found", and a ship file
// that fails the check an Error naming it, before anything changes.
void SwapShips(const GameDir& game, const IniFile& info, IniFile& switches, const std::string& a,
               const std::string& b);

}  // namespace zkv
