// list, show, fields, set and batch: the records of every kind through the
// core's record access.
#include <algorithm>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/terminal_progress.h"
#include "records/mesh_records.h"
#include "records/record_access.h"
#include "records/record_batch.h"
#include "session/read_only.h"

namespace zkv::cli {

namespace {

std::string KindNames() {
  std::string names;
  for (const RecordKind* kind : RecordKinds()) {
    if (!names.empty()) names += ", ";
    names += kind->singular();
  }
  return names;
}

// Turns the --kind text into its RecordKind, or ends the command with the list of kinds.
// ListCommand tests for meshes before it calls this, because they are listed through MeshEntries
// instead.
const RecordKind& KindOf(const Context& context) {
  const RecordKind* kind = FindRecordKind(context.options.kind);
  if (!kind) {
    throw UsageError("unknown kind of record \"" + context.options.kind +
                     "\"; kinds: " + KindNames() + " (zkv list also takes mesh).");
  }
  return *kind;
}

// Splits each text at its first "=", so "name=a=b" gives the field "name" with the value "a=b",
// and "name=" gives an empty value. "=5" has no field and is refused. Whether the kind has such a
// field is not looked at here.
std::vector<FieldEdit> ParseEdits(const std::vector<std::string>& texts) {
  std::vector<FieldEdit> edits;
  for (const std::string& text : texts) {
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
      throw UsageError("expected FIELD=VALUE, got \"" + text + "\".");
    }
    const std::string field = text.substr(0, eq);
    // Which of two values was meant is not for zkv to guess.
    if (std::any_of(edits.begin(), edits.end(),
                    [&](const FieldEdit& e) { return e.field == field; })) {
      // SetCommand parses the edits before it loads the record, so the message's promise that
      // nothing was saved holds.
      throw UsageError(field + " is given twice; give each field once. Nothing was saved.");
    }
    edits.push_back({field, text.substr(eq + 1)});
  }
  return edits;
}

// Without changes the JSON form still prints an empty array, while the text form prints nothing.
void PrintChanges(Context& context, const std::vector<FieldChange>& changes) {
  if (context.options.json) {
    PrintJson(context.out, ChangesJson(changes));
    return;
  }
  for (const FieldChange& change : changes) context.out << ChangeLine(change) << "\n";
}

// Written to standard error so that the changes on standard output stay readable by a program.
void NoteDryRun(Context& context) {
  if (context.options.dry_run) context.err << "zkv: dry run, nothing was written.\n";
}

}  // namespace

int ListCommand(Context& context) {
  // Meshes are listed as the Mesh page lists them; their hardpoints appear in diff.
  const std::string& kind_name = context.options.kind;
  // Both spellings are caught here, before KindOf could refuse them.
  const bool meshes = kind_name == "meshes" || kind_name == "mesh";
  std::vector<RecordEntry> entries;
  if (meshes) {
    entries = MeshEntries(context.Session());
  } else {
    entries = KindOf(context).List(context.Session());
  }
  if (context.options.json) {
    Json list = Json::array();
    for (const RecordEntry& entry : entries) {
      Json item = {{"name", entry.name}, {"file", entry.file}};
      // In JSON the file is given for every kind and a missing caption is left out; the text form
      // below chooses its columns by kind instead.
      if (!entry.caption.empty()) item["caption"] = entry.caption;
      list.push_back(std::move(item));
    }
    PrintJson(context.out, list);
    return kExitDone;
  }
  // Ships, meshes and their tables' entries each lie in a file of their own
  // (several hardpoints in one); guns, missiles and pilots share one table
  // file, and pilots have captions.
  const std::string plural = meshes ? "meshes" : KindOf(context).plural();
  // The second column therefore depends on the kind: a ship's line has its file there, a pilot's
  // line its caption. A script that splits at tabs relies on this.
  const bool with_file = plural != "guns" && plural != "missiles" && plural != "pilots";
  for (const RecordEntry& entry : entries) {
    context.out << entry.name;
    if (with_file) context.out << "\t" << entry.file;
    if (!entry.caption.empty()) context.out << "\t" << entry.caption;
    context.out << "\n";
  }
  return kExitDone;
}

int ShowCommand(Context& context) {
  const RecordKind& kind = KindOf(context);
  GameSession& session = context.Session();
  const RecordEntry found = FindRecordEntry(kind, session, context.options.name);
  const ErrorAction loading("loading " + found.name);
  const std::unique_ptr<Record> record = kind.Load(session, found);
  const RecordEntry& entry = record->entry();
  const std::vector<FieldValue> values = record->Fields();
  if (context.options.json) {
    Json fields = Json::object();
    // Json is an ordered type, so the fields keep the order in which the record returns them.
    for (const FieldValue& value : values) fields[value.field] = JsonValue(value.value);
    PrintJson(context.out, {{"kind", kind.singular()},
                            {"name", entry.name},
                            {"file", entry.file},
                            {"fields", fields}});
    return kExitDone;
  }
  context.out << "# " << kind.singular() << " \"" << entry.name << "\" in " << entry.file << "\n";
  // These lines have the FIELD=VALUE form that ParseEdits takes, so a printed line can be given to
  // set again. The heading above starts with "#" to set it apart.
  for (const FieldValue& value : values) context.out << value.field << "=" << value.value << "\n";
  return kExitDone;
}

int FieldsCommand(Context& context) {
  const RecordKind& kind = KindOf(context);
  if (context.options.json) {
    Json list = Json::array();
    for (const FieldSpec& field : kind.fields()) {
      list.push_back({{"name", field.name},
                      {"caption", field.caption},
                      {"unit", field.unit},
                      {"min", field.low},
                      {"max", field.high},
                      {"batch", field.batch}});
    }
    PrintJson(context.out, list);
    return kExitDone;
  }
  for (const FieldSpec& field : kind.fields()) {
    // The test reads the first character of the unit, so unit must point to a text, if only an
    // empty one. The "-" keeps each tab-separated column filled.
    context.out << field.name << "\t" << (*field.unit ? field.unit : "-") << "\t" << field.low
                << ".." << field.high << "\t" << (field.batch ? "batch" : "-") << "\t"
                << field.caption << "\n";
  }
  return kExitDone;
}

int SetCommand(Context& context) {
  const RecordKind& kind = KindOf(context);
  // Parsed before the session is used, so a malformed edit fails without anything being loaded.
  const std::vector<FieldEdit> edits = ParseEdits(context.options.edits);
  GameSession& session = context.Session();
  const RecordEntry entry = FindRecordEntry(kind, session, context.options.name);
  const ErrorAction loading("loading " + entry.name);
  const std::unique_ptr<Record> record = kind.Load(session, entry);
  // The edits change the loaded record in memory, in a dry run too. The changes shown are
  // therefore those a real save would write.
  const std::vector<FieldChange> changes = ApplyEdits(kind, *record, edits);
  // Like the page's button, a save writes every value, changed or not.
  const ErrorAction saving("saving " + entry.name);
  if (!context.options.dry_run) {
    // The files are checked before Save starts, so that a file that cannot be written is refused
    // ahead of the first write.
    RefuseUnwritable(session.game, kind.SavedFiles(entry));
    // This object must live until Save has returned, since it ties the entry's name to the history
    // during the save. Do not fold it into a temporary, which would be gone before the next line.
    const SaveHistory::Record named(&context.History(), {entry.name});
    record->Save();
  }
  PrintChanges(context, changes);
  NoteDryRun(context);
  return kExitDone;
}

// Plans the change of one field over many records, saves the plan unless it is a dry run, then
// prints the changes and a summary. The plan exists in full before the first save, so a dry run
// reports from the same plan.
int BatchCommand(Context& context) {
  const RecordKind& kind = KindOf(context);
  BatchPlan plan = PlanBatch(kind, context.Session(), context.options.field,
                             context.options.percent, context.options.only);
  for (const std::string& skipped : plan.skipped) context.err << "zkv: " << skipped << "\n";
  // The summary comes last, also after a save that failed part way.
  const auto summary = [&](std::size_t done) {
    const std::size_t changed = plan.Changed(done);
    context.err << "zkv: " << BatchSummary(changed, done - changed, plan.skipped.size())
                << (context.options.dry_run ? " (dry run)" : "") << "\n";
  };
  if (!context.options.dry_run) {
    TerminalProgress progress(context.err, context.err_is_terminal, plan.records.size());
    progress.Begin("Saving", false);
    std::size_t saved = 0;
    try {
      SaveBatch(plan, [&](std::size_t position, std::size_t, const std::string& name) {
        // Kept outside the callback so that the catch block knows how far the batch came. It stays
        // 0 when the failure comes before the first report.
        saved = position;
        progress.ShowFile(name);
        // Each record is named to the history as its turn is reported, because one batch saves
        // many records.
        context.History().NameRecords({name});
      });
    } catch (...) {
      // The progress line is ended first, then the summary is written, and the error goes on to
      // the caller unchanged. Records saved before the failure are not rolled back here.
      progress.Finish();
      summary(saved);
      throw;
    }
    progress.Finish();
  }
  // A record saved without a byte of its file changing is no change.
  PrintChanges(context, plan.Changes());
  NoteDryRun(context);
  // Reached only when no save threw, so the whole plan counts as done; a dry run counts it the
  // same way.
  summary(plan.records.size());
  // A batch that changes nothing is a failure to a script.
  return plan.Changed() == 0 ? kExitRefused : kExitDone;
}

}  // namespace zkv::cli
