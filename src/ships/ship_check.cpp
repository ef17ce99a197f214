/*
 * Checks a finished ship file and lets it replace the old one only if it passes. ReplaceShipFile
 * and ShipFileReplacement both hand CheckShipFile to the replacing step as a callback, so the
 * bytes tested are those of the new file on disk. The remaining two functions serve code that
 * builds such a file: one computes a corrected length, the other yields the trailing bytes that
 * the rules later compare.
 */
#include "ships/ship_check.h"

#include <algorithm>

#include "gamefile/atomic_file.h"
#include "gamefile/byte_order.h"
#include "gamefile/checked_save.h"
#include "gamefile/errors.h"
#include "gamefile/iff_reader.h"
#include "ships/ship_file.h"

namespace zkv {

namespace {

std::string Refused(const ShipFileRules& rules, const std::string& why) {
  return "The ship file " + rules.ship_file + " was left as it was: " + why;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // cannot loop. An empty search text would match everywhere and is turned away above.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

const char* ModeName(bool reduced) { return reduced ? "reduced editing" : "full editing"; }

}  // namespace

std::uint16_t CorrectedLengthWord(std::span<const std::uint8_t> file, std::int32_t form,
                                  std::int64_t delta, const std::string& path) {
  const auto at = static_cast<std::size_t>(form);
  if (form < 0 || at + kIffFormHeader > file.size()) throw RangeError();
  const std::uint32_t length = LoadBe32(file.data() + at + kIffLengthField);
  // Signed 64-bit arithmetic lets a shrinking FORM go below 0 instead of wrapping. A length of
  // 65552 has the low half 16: a delta of 20 gives 36, while -20 gives -4 and is refused, although
  // the full length could shrink that far.
  const std::int64_t word = static_cast<std::int64_t>(length & 0xFFFF) + delta;
  if (word >= 0 && word <= 0xFFFF) return static_cast<std::uint16_t>(word);
  const std::string type(reinterpret_cast<const char*>(file.data() + at + kIffChunkHeader), 4);
  throw LengthWordError("Range check error: the FORM \"" + type + "\" at offset " +
                        std::to_string(form) + " of " + path + " is " + std::to_string(length) +
                        " bytes long and would have to become " +
                        std::to_string(static_cast<std::int64_t>(length) + delta) +
                        ", but the editor corrects only the low 16 bits of a length. The ship "
                        "file was left as it was.");
}

Bytes ShipFileTrailer(std::span<const std::uint8_t> file) {
  const IffStructure structure = ReadIffStructure(file);
  if (structure.Nodes.empty() || structure.FormEnd <= 0) return {};
  return Bytes(file.begin() + structure.FormEnd, file.end());
}

void CheckShipFile(const std::string& new_file, const ShipFileRules& rules) {
  const Bytes bytes = ReadWholeFile(new_file);
  const IffStructure structure = ReadIffStructure(bytes);
  // Nesting comes first, because the FORM's end used below means something only in a sound
  // structure.
  if (!structure.Sound()) {
    throw Error(
        Refused(rules, "its items would not nest as an IFF file (" + structure.Fault + ")."));
  }
  const auto behind = static_cast<std::size_t>(structure.FormEnd);
  // This form of std::equal compares the lengths too, so missing, extra or altered bytes all fail.
  // With an empty trailer the FORM must end exactly at the end of the file.
  if (!std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(behind), bytes.end(),
                  rules.trailer.begin(), rules.trailer.end())) {
    throw Error(Refused(rules, "its FORM would end at offset " + HexOffset(structure.FormEnd) +
                                   ", and the " + std::to_string(bytes.size() - behind) +
                                   " bytes behind it would not be those the old file had."));
  }
  LoadedShip loaded;
  try {
    loaded = ReadShipFile(new_file);
  } catch (const ShipCapacityError& e) {
    throw Error(Refused(rules, "it " + TooManyText(e)));
  } catch (const Error& e) {
    // The loader's text may name the new file's path; the message shows the ship file's name in
    // its place.
    throw Error(Refused(rules, "the editor could not load the new file (" +
                                   ReplaceAll(e.what(), new_file, rules.ship_file) + ")."));
  }
  if (rules.reduced_editing && loaded.ReducedEditing != *rules.reduced_editing) {
    throw Error(Refused(rules, std::string("it would load in ") + ModeName(loaded.ReducedEditing) +
                                   " instead of " + ModeName(*rules.reduced_editing) + "."));
  }
}

void ReplaceShipFile(const std::string& source, const ShipFileRules& rules) {
  ReplaceFile(source, rules.ship_file,
              [&rules](const std::string& new_file) { CheckShipFile(new_file, rules); });
}

// The parameter is moved into rules_ first, so file_ must take its path from rules_. This relies
// on rules_ being declared before file_ in the class.
ShipFileReplacement::ShipFileReplacement(ShipFileRules rules)
    : rules_(std::move(rules)), file_(rules_.ship_file) {}

void ShipFileReplacement::Commit() {
  file_.Commit([this](const std::string& new_file) { CheckShipFile(new_file, rules_); });
}

}  // namespace zkv
