// Batch changes over records of one kind: one field of every chosen record
// scaled by a percentage with the Batch page's arithmetic, every record saved
// through its page's save. The whole batch is planned (every record loaded and
// every new value computed) before the first record is written, so a batch
// that cannot be done writes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gamefile/file_access.h"
#include "records/record_access.h"

namespace zkv {

struct BatchPlan {
  GameSession* session = nullptr;
  const FieldSpec* field = nullptr;
  // The records to save, each with its new value set, in list order.
  std::vector<std::unique_ptr<Record>> records;
  // One change per record, old and new as shown (also when they are equal).
  std::vector<FieldChange> changes;
  // Per record: whether it changes. Planned, whether its value as shown
  // does; once saved (SaveBatch), whether the save changed its file's bytes.
  std::vector<bool> changed;
  // Why records were left out: they could not be loaded, lack the field, or
  // their files cannot be written.
  std::vector<std::string> skipped;

  // How many of the first `count` records change (of all by default).
  std::size_t Changed(std::size_t count = SIZE_MAX) const;
  // The changes of the records that change.
  std::vector<FieldChange> Changes() const;
};

// Plans the batch over the records named in `only` (every record of the list
// when it is empty). Refuses (Error) a field that a batch cannot change, an
// unknown name, a percentage that is no whole number and a new value the
// page would refuse (with the conversion or overflow error's text and the
// record's name).
BatchPlan PlanBatch(const RecordKind& kind, GameSession& session, std::string_view field,
                    std::string_view percent, const std::vector<std::string>& only);

// What a batch did: "<changed> changed, <skipped> skipped", with
// "<unchanged> unchanged, " before the skipped ones when records were saved
// without a byte of their file changing.
std::string BatchSummary(std::size_t changed, std::size_t unchanged, std::size_t skipped);
// The note of a record left out since it could not be loaded.
std::string NotLoadedNote(const std::string& name, const std::exception& error);

// A record's file before its save, to tell afterwards whether the save
// changed a byte of it: a record whose value stays as it was is saved like
// any other, but it is not "changed".
class SavedBytes {
 public:
  SavedBytes(const GameSession& session, const std::string& file);
  bool Changed() const;

 private:
  std::string path_;
  std::optional<Bytes> before_;  // none when the file was not there
};

// Saves the planned records in order, noting which of them changed;
// `progress` hears of each one before it is saved (its 0-based position and
// the number of records).
void SaveBatch(BatchPlan& plan,
               const std::function<void(std::size_t, std::size_t, const std::string&)>& progress);

}  // namespace zkv
