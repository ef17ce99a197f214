// Batch changes over records of one kind: one field of every chosen record
// scaled by a percentage with the Batch page's arithmetic, every record saved
// through its page's save. The whole batch is planned (every record loaded and
// every new value computed) before the first record is written, so a batch
// that cannot be done writes nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/record_access.h"

namespace zkv {

struct BatchPlan {
  const FieldSpec* field = nullptr;
  // The records to save, each with its new value set, in list order.
  std::vector<std::unique_ptr<Record>> records;
  // One change per record, old and new as shown (also when they are equal).
  std::vector<FieldChange> changes;
  // Why records were left out: they could not be loaded, or lack the field.
  std::vector<std::string> skipped;
};

// Plans the batch over the records named in `only` (every record of the list
// when it is empty). Refuses (Error) a field that a batch cannot change, an
// unknown name, a percentage that is no whole number and a new value the
// page would refuse (with the conversion or overflow error's text and the
// record's name).
BatchPlan PlanBatch(const RecordKind& kind, GameSession& session, std::string_view field,
                    std::string_view percent, const std::vector<std::string>& only);

// What a batch did: "<changed> changed, <skipped> skipped".
std::string BatchSummary(std::size_t changed, std::size_t skipped);

// Saves the planned records in order; `progress` hears of each one before it
// is saved (its 0-based position and the number of records).
void SaveBatch(BatchPlan& plan,
               const std::function<void(std::size_t, std::size_t, const std::string&)>& progress);

}  // namespace zkv
