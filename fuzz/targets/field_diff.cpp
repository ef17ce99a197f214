// The field diff over two fuzzed versions of a file of every record kind (a
// ship file with its engine flames, the gun and missile tables, the pilot
// table, a mesh with its hardpoints): two versions whose bytes differ are
// never described as unchanged, and two equal ones always are.
#include "records/field_diff.h"

#include "fuzz/harness.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(field_diff) {
  static const char* const kFiles[] = {"Ships\\kestrel.iff", "Game\\bullet.iff",
                                       "Game\\missile.iff", "pilots\\pilots.iff",
                                       "mesh\\kestrel.iff"};
  const std::uint8_t pick = input.Byte();
  const std::string relative = kFiles[(pick & 7) % std::size(kFiles)];
  const bool old_missing = (pick & 0x08) != 0;
  const bool new_missing = (pick & 0x10) != 0;
  const auto old_bytes = input.Part();
  const auto new_bytes = input.Rest();

  static const std::string folder = FreshFolder("diff");
  static const std::string old_file = folder + "old.iff";
  static const std::string new_file = folder + "new.iff";
  WriteFile(old_file, old_bytes);
  WriteFile(new_file, new_bytes);
  // The catalogue that names the records is read once: the session is the same for every input.
  static FileDescriber describer(DiskSession());
  const FileChanges changes =
      describer.Describe(relative, old_missing ? "" : old_file, new_missing ? "" : new_file);

  const bool same =
      old_missing == new_missing && (old_missing || std::equal(old_bytes.begin(), old_bytes.end(),
                                                               new_bytes.begin(), new_bytes.end()));
  if (same) {
    Require(changes == FileChanges{}, "two equal versions are described with changes");
  } else {
    Require(changes != FileChanges{}, "two versions whose bytes differ are described as unchanged");
  }
}

}  // namespace zkv::fuzz
