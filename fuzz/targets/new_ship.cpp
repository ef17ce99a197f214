// A new ship file from a downloaded template, with the answers the user
// gives: a file that is written loads as a ship, and a refused build leaves
// the old ship file as it was.
#include "fuzz/harness.h"
#include "models/new_ship_file.h"
#include "ships/ship_file.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(new_ship) {
  const std::string mesh_name = input.TextPart();
  std::vector<std::string> hardpoints;
  const std::string names = input.TextPart();
  for (std::size_t start = 0; start < names.size() && hardpoints.size() < 40;) {
    std::size_t end = names.find(',', start);
    if (end == std::string::npos) end = names.size();
    hardpoints.push_back(names.substr(start, end - start));
    start = end + 1;
  }
  Memory().Put(MemoryGame().Path(kShipTemplate), input.Part());
  const std::string ship_file = MemoryGame().Path("Ships\\new_ship.iff");
  const Bytes old = TextBytes("the old ship file");
  Memory().Put(ship_file, old);

  FuzzDialogs dialogs(input);  // the rest of the input answers the questions
  bool written = false;
  try {
    written = NewShipFile(MemoryGame(), dialogs, ship_file, MemoryGame().Path("mesh\\" + mesh_name),
                          hardpoints);
  } catch (const Error&) {
    Require(*Memory().Find(ship_file) == old, "a refused new ship file replaced the old one");
    throw;
  }
  if (!written) {
    Require(*Memory().Find(ship_file) == old, "a refused new ship file replaced the old one");
    return;
  }
  try {
    ReadShipFile(ship_file);
  } catch (const Error& e) {
    throw PropertyFailure(std::string("the new ship file does not load: ") + e.what());
  }
}

}  // namespace zkv::fuzz
