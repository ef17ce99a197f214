#include "ships/ship_swap.h"

#include <memory>

#include "gamefile/checked_save.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "ships/catalogue.h"
#include "ships/ship_check.h"
#include "ships/ship_file.h"
#include "ships/ship_saver.h"

namespace zkv {

namespace {

// A ship file that gets the bytes of another one, with what they carry
// behind their FORM.
ShipFileRules RulesFor(const std::string& path, const Bytes& bytes) {
  return {path, std::nullopt, ShipFileTrailer(bytes)};
}

void WriteWholeFile(const std::string& path, const Bytes& bytes) {
  ShipFileReplacement file(RulesFor(path, bytes));
  file.Write(bytes);
  file.Commit();
}

// What an exchange changed so far, so that a failure can put it back.
struct SwapProgress {
  bool first_replaced = false;
  bool second_replaced = false;
  bool first_mapping = false;
};

}  // namespace

bool IsSwappedItem(const std::string& item) { return item.find('=') != std::string::npos; }

std::string SwappedItemLeftName(const std::string& item) {
  const std::size_t at = item.find('=');
  if (at == std::string::npos) return item;
  std::string left = item.substr(0, at);
  if (!left.empty() && left.back() == ' ') left.pop_back();
  return left;
}

std::string SwappedItemRightName(const std::string& item) {
  const std::size_t at = item.find('=');
  if (at == std::string::npos) return {};
  std::string right = item.substr(at + 1);
  if (!right.empty() && right.front() == ' ') right.erase(0, 1);
  return right;
}

SwapCheck CheckSwap(int left_position, int right_position, const std::string& left_item,
                    const std::string& right_item) {
  if (left_position == right_position) return SwapCheck::kSameShip;
  const bool left_swapped = IsSwappedItem(left_item);
  const bool right_swapped = IsSwappedItem(right_item);
  if (!left_swapped && !right_swapped) return SwapCheck::kGoesAhead;
  if (left_swapped && right_swapped &&
      SwappedItemLeftName(left_item) == SwappedItemRightName(right_item)) {
    return SwapCheck::kGoesAhead;
  }
  return SwapCheck::kAlreadySwapped;
}

void SwapShips(const GameDir& game, const IniFile& info, IniFile& switches, const std::string& a,
               const std::string& b) {
  const ErrorAction doing("swapping " + a + " and " + b);
  const std::string file_a = ShipFileOf(game, info, a);
  const std::string file_b = ShipFileOf(game, info, b);
  std::string mapped_a = MappedShip(switches, a, "");
  std::string mapped_b = MappedShip(switches, b, "");
  if (mapped_a.empty()) mapped_a = a;  // a ship without an entry maps to itself
  if (mapped_b.empty()) mapped_b = b;
  const std::string old_value_of_mapped_a = MappedShip(switches, mapped_a, "");

  // A ship file that cannot be replaced is named before the work file is written.
  CheckReplaceable(file_a);
  CheckReplaceable(file_b);
  // The left ship's file goes to the work file first, as it always has; the
  // right ship gets its bytes from there.
  AppendFile(file_a, WorkFilePath(game), false);
  const Bytes bytes_a = ReadWholeFile(WorkFilePath(game));
  const Bytes bytes_b = ReadWholeFile(file_b);

  // Each ship file must pass the check with the other's bytes before either
  // changes (the replacements check them again).
  const ShipFileRules rules_a = RulesFor(file_a, bytes_b);
  const ShipFileRules rules_b = RulesFor(file_b, bytes_a);
  CheckShipFile(file_b, rules_a);
  CheckShipFile(WorkFilePath(game), rules_b);

  // Both replacements are written out in full before either takes effect.
  ShipFileReplacement new_a(rules_a);
  new_a.Write(bytes_b);
  ShipFileReplacement new_b(rules_b);
  new_b.Write(bytes_a);

  SwapProgress done;
  try {
    new_a.Commit();
    done.first_replaced = true;
    new_b.Commit();
    done.second_replaced = true;
    switches.WriteString(settings::kSwitchShips, mapped_a, b);
    done.first_mapping = true;
    switches.WriteString(settings::kSwitchShips, mapped_b, a);
  } catch (const std::exception& failure) {
    try {
      if (done.first_mapping)
        switches.WriteString(settings::kSwitchShips, mapped_a, old_value_of_mapped_a);
      if (done.second_replaced) WriteWholeFile(file_b, bytes_b);
      if (done.first_replaced) WriteWholeFile(file_a, bytes_a);
    } catch (const std::exception& undo_failure) {
      throw Error(std::string(failure.what()) + ". The exchange of " + a + " and " + b +
                  " could not be undone (" + undo_failure.what() + "): the data of " + a +
                  " is kept in " + WorkFilePath(game) + ", that of " + b + " in " + file_a + ".");
    }
    throw;
  }
}

}  // namespace zkv
