// The rule every ship file the editor writes obeys: before a new ship file
// replaces the old one, its complete bytes are checked. Every FORM and chunk
// lies inside the FORM that holds it and the file's FORM reaches to the end
// of the file (or to the bytes the old file carried behind it), and the file
// loads through the loader of the Ships page (ReadShipFile, with its mounts
// and turrets) in the editing mode that applies. A file that fails is not
// written; the message names the ship file and what would break.
//
// Every writer of a ship file replaces it through ReplaceShipFile or
// ShipFileReplacement below, which always apply the check; nothing else in
// the ship code replaces a ship file.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"

namespace zkv {

struct ShipFileRules {
  std::string ship_file;  // the file that is replaced; named in the messages
  // The mode the new file must load in (true: reduced editing); none: the
  // mode its own bytes select.
  std::optional<bool> reduced_editing = std::nullopt;
  // The bytes behind the FORM of the file the new one is made from, which it
  // carries along unchanged (usually none).
  Bytes trailer = {};
};

// The bytes behind the file's FORM (none when the FORM does not fit the file).
Bytes ShipFileTrailer(std::span<const std::uint8_t> file);

// A length correction that the low 16 bits of the length field cannot hold.
class LengthWordError : public Error {
 public:
  using Error::Error;
};

// The low 16 bits of the length of the FORM whose header is at `form` once the
// FORM grows by `delta` bytes. Lengths are corrected in their low halves only,
// so a result outside 0..65535 is refused with a range error whose text names
// the ship file at `path`, the FORM and the length it would need.
std::uint16_t CorrectedLengthWord(std::span<const std::uint8_t> file, std::int32_t form,
                                  std::int64_t delta, const std::string& path);

// Reads the complete new file and raises an Error when it breaks the rule.
void CheckShipFile(const std::string& new_file, const ShipFileRules& rules);

// Replaces rules.ship_file by a copy of source once the copy passed the check.
void ReplaceShipFile(const std::string& source, const ShipFileRules& rules);

// A ship file written in one go; Commit checks it and replaces the old one.
class ShipFileReplacement {
 public:
  explicit ShipFileReplacement(ShipFileRules rules);
  void Write(std::span<const std::uint8_t> bytes) { file_.Write(bytes); }
  void Commit();

 private:
  ShipFileRules rules_;
  AtomicFile file_;
};

}  // namespace zkv
