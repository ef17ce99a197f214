// Mod files (.zkm): any text is read as a mod or refused with the program's
// own error, and a mod that is read comes back the same once written.
#include "records/mod_file.h"

#include "fuzz/harness.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(mod_file) {
  const std::span<const std::uint8_t> bytes = input.Rest();
  const std::string text(bytes.begin(), bytes.end());
  const Mod mod = ParseMod(text, "fuzzed.zkm");
  Require(ParseMod(ModText(mod), "written.zkm") == mod, "a mod written reads back otherwise");
}

}  // namespace zkv::fuzz
