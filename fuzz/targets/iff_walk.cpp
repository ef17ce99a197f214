// The IFF reader over any bytes: a walk over every header, each item read
// again where the walk found it, and the searches the loaders make.
#include <vector>

#include "fuzz/harness.h"
#include "gamefile/iff_reader.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(iff_walk) {
  static const std::string file = Memory().root() + "walk/any_file.iff";
  const auto bytes = input.Rest();
  Memory().Put(file, bytes);

  IffHandle iff(file);
  IffItem item;
  std::vector<IffItem> found;
  std::int64_t last = -1;
  while (IffReadNext(iff, item)) {
    Require(item.Offset > last,
            [&] { return "the walk went back to " + std::to_string(item.Offset); });
    Require(item.HeaderSize == 8 || item.HeaderSize == 12, "a header of another size");
    Require(item.Length >= 0 && item.Length % 2 == 0, "a length that is negative or odd");
    last = item.Offset;
    if (found.size() < 4) found.push_back(item);
  }
  for (const IffItem& before : found) {
    IffSeek(iff, before.Offset);
    IffItem again;
    Require(IffReadNext(iff, again) && again.Id == before.Id && again.Length == before.Length &&
                again.HeaderSize == before.HeaderSize,
            "the item at " + std::to_string(before.Offset) + " reads differently the second time");
  }
  // The searches of the loaders, for one FORM type and one chunk id.
  static const char* const kForms[] = {"SHIP", "ENGN", "GUNS", "MISS",
                                       "HARD", "CONS", "TLST", "GTUR"};
  static const char* const kChunks[] = {"DATA", "VERT", "BASE", "PHYS",
                                        "CONE", "BOOS", "HARD", "GUN_"};
  const std::uint8_t pick = bytes.empty() ? 0 : bytes.back();  // the file itself chooses
  IffRewind(iff);
  for (int forms = 0; forms < 2 && IffFindForm(iff, kForms[pick % 8]) >= 0; ++forms) {
    IffFindChunk(iff, kChunks[(pick >> 3) % 8]);
  }
}

}  // namespace zkv::fuzz
