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

  FileChanges Describe(const std::string& relative, const std::string& old_file,
                       const std::string& new_file);

 private:
  const std::vector<RecordEntry>& CatalogueOf(const RecordFiles& kind);

  GameSession& session_;
  std::map<const RecordFiles*, std::vector<RecordEntry>> catalogues_;
};

// The describer in the shape the history and the command line share.
DescribeFileChanges MakeFileDescriber(GameSession& session);

// The same with a describer of its own for each file, for a history that
// lives while the catalogue changes (records are named as they are then).
DescribeFileChanges MakeFreshFileDescriber(GameSession& session);

// What the page calls a change's field ("Max speed" for the ship field
// speed_max, from the field tables); the field's name when no table has it.
std::string FieldCaption(const FieldChange& change);

// The change of a file no record kind describes: one kOtherFileKind change of
// its "size" (sizes in bytes, "" for a missing version) when the sizes differ.
inline constexpr const char* kSizeField = "size";

}  // namespace zkv
