// The field diff: what changed between two versions of a game file, in the
// words of the field tables. A file that holds records (a ship file, the gun
// or missile table, ...) is described field by field, by record name and
// field name, with a count of the other bytes that differ; a settings file
// key by key (settings_changes.h); any other file by its size and the count
// of differing bytes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "gamefile/field_change.h"
#include "records/record_access.h"

namespace zkv {

// Compares the two versions (paths on disk; an empty path, or one that does
// not exist, stands for a file that is not there). The records are named
// after the catalogue as it is when the describer first needs it, so make a
// new describer after the catalogue changed.
class FileDescriber {
 public:
  explicit FileDescriber(GameSession& session) : session_(session) {}
  // The catalogue is read anew once the settings file or the switch table
  // changed, and after the describer saw a change of the pilot files.

  FileChanges Describe(const std::string& relative, const std::string& old_file,
                       const std::string& new_file);

 private:
  // The kind's catalogue entries that lie in the file, in catalogue order.
  const std::vector<RecordEntry>& CatalogueOf(const RecordFiles& kind, const std::string& relative);
  // Whether the catalogue of a kind is read from the file.
  bool NamesRecords(const std::string& relative) const;

  GameSession& session_;
  // Each kind's catalogue, by the files its entries lie in (GamePathKey).
  std::map<const RecordFiles*, std::map<std::string, std::vector<RecordEntry>>> catalogues_;
  // The versions of the settings file and the switch table they were read from.
  std::pair<std::uint64_t, std::uint64_t> read_from_{};
};

// The describer in the shape the history and the command line share.
DescribeFileChanges MakeFileDescriber(GameSession& session);

// The same with a describer of its own for each operation (OperationScope),
// for a history that lives while the catalogue changes: the catalogue is read
// once per operation (and again once it changed). Outside an operation every
// file gets a describer of its own.
DescribeFileChanges MakeOperationFileDescriber(GameSession& session);

// What the page calls a change's field ("Max speed" for the ship field
// speed_max, from the field tables); the field's name when no table has it.
std::string FieldCaption(const FieldChange& change);

// The change of a file no record kind describes: one kOtherFileKind change of
// its "size" (sizes in bytes, "" for a missing version) when the sizes differ.
inline constexpr const char* kSizeField = "size";

}  // namespace zkv
