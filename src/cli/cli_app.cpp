/*
 * Parses zkv's command line with CLI11, runs the one command it names and turns the outcome into
 * an exit status. AddCommands binds the arguments of each command to the one Options object of the
 * Context and lists its handler with the kind of access it needs. RunZkv parses, finds the command
 * that was parsed, opens a transaction unless the command only reads, and calls the handler. The
 * Context opens the game folder on first use, so the transaction and the handler share one
 * session.
 */
#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <optional>

#include "cli/commands.h"
#include "cli/render_program.h"
#include "gamefile/file_access.h"
#include "gamefile/operation_scope.h"
#include "records/field_diff.h"
#include "session/open_game.h"
#include "session/transaction.h"

namespace zkv::cli {

namespace {

constexpr const char* kFooter = R"(JSON (--json):
  list    [{"name", "file"}, ...] (pilots with their "caption")
  show    {"kind", "name", "file", "fields": {FIELD: VALUE, ...}}
  fields  [{"name", "caption", "unit", "min", "max", "batch"}, ...]
  set, batch, diff
          [{"kind", "name", "file", "field", "caption", "old", "new"}, ...]
  "field" is zkv's name of the field, "caption" the page's. A key of a settings
  file is of kind "setting" with its "section" and "key". Values are numbers
  when the page shows a whole number, else strings; a value that is not there
  (a file, record or key only one side has) is null. diff adds
  {"kind": "file", "name": FILE, "file": FILE, "field": "other_bytes",
  "old": null, "new": COUNT} for the bytes outside known fields that differ,
  and describes other files by their "size".
  history [{"id", "time", "action", "reverts", "files": [{"file", "records",
          "existed", "exists", "kept", "changes": [...], "other_bytes"}]}]
  mod check
          {"game", "other_game", "applies", "changes": [{"kind", "name", "field",
          "from", "to", "state", "found", "reason"}]}
  mod apply
          {"changes": [...as set...], "messages": [TEXT, ...]}
  The other commands print {"messages": [TEXT, ...]}.

A mod file (.zkm) is JSON: {"format": "zkvedit-mod", "version": 1, "title",
"author", "description" (each optional), "game": "Vorune" or "Umbrex",
"changes": [{"kind", "name", "field", "from", "to"}, ...]}, the records named
as zkv list shows them, the values as zkv show shows them.

render starts the program zkv-render (the one beside zkv, else the one on the
PATH), which draws with Qt and OpenGL and so needs a display (or xvfb-run);
zkv itself needs no Qt.

A writing command waits for another writer of the game folder (ZKVEdit or
another zkv) for up to --wait seconds, saying for whom, and refuses to write
while the game runs unless given --force.

Exit status: 0 done, 1 refused input or failed operation (the reason on
standard error; no file was changed), 2 usage error.)";

// For the commands that take any kind of record. list also knows meshes, and batch takes only
// ships, guns and missiles, so those two word their own.
constexpr const char* kKinds = "ship, gun, missile, pilot, hardpoint or flame (or their plurals)";

// The app pointer belongs to the CLI::App the command was added to, which must outlive the list.
// Access starts as kWrites, so a command nobody marks still runs under the lock and in the
// history.
struct Command {
  CLI::App* app;
  std::function<int(Context&)> run;
  // Writing commands run as one transaction of the game folder, under its
  // lock: their replacements are one entry of the history, named after the
  // command; a revert or a mod names its entry itself.
  enum class Access { kReads, kWrites, kNamesItsEntry } access = Access::kWrites;
};

// The options are bound to o by reference and filled only when the app is parsed, so o must still
// exist then. Several commands share a field such as name or file; this works because one run
// parses a single command.
std::vector<Command> AddCommands(CLI::App& app, Options& o, const CommandRun& render) {
  std::vector<Command> commands;
  auto add = [&](const char* name, const char* description, std::function<int(Context&)> run) {
    CLI::App* sub = app.add_subcommand(name, description);
    // CLI11 gives a new subcommand its parent's footer, and RunZkv sets kFooter before it calls
    // AddCommands. Without this line the help of each command would end with the whole text on
    // formats.
    sub->footer("Exit status: 0 done, 1 refused or failed (nothing changed), 2 usage error.");
    commands.push_back({sub, std::move(run)});
    return sub;
  };
  // Marks the command added last, so it has to be called before the next add or add_mod; later it
  // would mark the wrong one.
  auto reads = [&] { commands.back().access = Command::Access::kReads; };
  auto* list = add("list", "Names in the pages' order (ships with their ship file).", ListCommand);
  list->add_option("kind", o.kind, "ships, guns, missiles, meshes, pilots, hardpoints or flames")
      ->required();
  reads();

  auto* show = add("show", "Every field of one record, as the page shows it.", ShowCommand);
  show->add_option("kind", o.kind, kKinds)->required();
  show->add_option("name", o.name, "the record's name as the page lists it")->required();
  reads();

  auto* fields = add("fields", "The field names of a kind, their units and ranges.", FieldsCommand);
  fields->add_option("kind", o.kind, kKinds)->required();
  reads();

  auto* set =
      add("set", "Changes fields through the page's checks and saves the record.", SetCommand);
  // CLI11 fills positional arguments in the order they are added: in "zkv set gun X A=1 B=2" the
  // kind is gun, the name is X and the edits are A=1 and B=2.
  set->add_option("kind", o.kind, kKinds)->required();
  set->add_option("name", o.name, "the record's name")->required();
  set->add_option("edits", o.edits, "FIELD=VALUE, one or more")->required();
  set->add_flag("--dry-run", o.dry_run, "print old -> new and write nothing");

  auto* batch = add("batch", "Scales one field of many records by a percentage.", BatchCommand);
  batch->add_option("kind", o.kind, "ships, guns or missiles")->required();
  batch->add_option("field", o.field, "the field to scale")->required();
  batch->add_option("percent", o.percent, "the new value in percent of the old")->required();
  batch->add_option("--only", o.only, "only these records (names)");
  batch->add_flag("--dry-run", o.dry_run, "print every old -> new and write nothing");

  auto* diff =
      add("diff", "What differs between the game folder and the backup archive.", DiffCommand);
  diff->add_option("--against", o.against, "the archive to compare with (default backup.dat)")
      ->type_name("FILE");
  reads();

  auto* exp = add("export", "Writes a ship's values to an exchange file (.zks).", ExportCommand);
  exp->add_option("name", o.name, "the ship's name")->required();
  exp->add_option("file", o.file, "the exchange file")->required()->type_name("FILE.zks");
  exp->add_flag("--yes", o.yes, "replace an existing file");
  reads();  // writes outside the game folder only

  auto* imp = add("import", "Reads an exchange file into a ship and saves it.", ImportCommand);
  imp->add_option("name", o.name, "the ship's name")->required();
  imp->add_option("file", o.file, "the exchange file")->required()->type_name("FILE.zks");

  auto* swap = add("swap", "Exchanges the data of two ships (or undoes an exchange).", SwapCommand);
  swap->add_option("a", o.name, "a ship's name")->required();
  swap->add_option("b", o.second_name, "the other ship's name")->required();

  auto* backup =
      add("backup", "Packs the files the window's backup packs into backup.dat.", BackupCommand);
  backup->add_flag("--include-data-tre", o.include_data_tre,
                   "also pack data.tre (and language.tre) of the base game");

  auto* restore = add("restore", "Unpacks backup.dat over the game folder.", RestoreCommand);
  restore->add_flag("--yes", o.yes, "overwrite every file the backup holds");

  // Neither patch nor unpatch is marked, so both keep kWrites and run as recorded transactions.
  add("patch", "Patches data.tre so that the game reads the loose files (when needed).",
      PatchCommand);
  add("unpatch", "Puts back the bytes of data.tre the patch replaced.", UnpatchCommand);

  add("history", "The changes zkv and ZKVEdit made to the game files, newest first.",
      HistoryCommand);
  reads();
  auto* undo = add("undo",
                   "Puts back the files of the last change (or of --entry ID) as they were "
                   "before it; the undo is a change of its own.",
                   UndoCommand);
  undo->add_option("--entry", o.entry, "the history entry to revert")->type_name("ID");
  undo->add_flag("--yes", o.yes, "revert without asking");
  commands.back().access = Command::Access::kNamesItsEntry;  // a revert is an entry of its own

  // mod export|check|apply: the leaves are the commands.
  auto* mod = app.add_subcommand("mod",
                                 "Field changes as a mod file (.zkm) that another game "
                                 "folder checks, applies and undoes.");
  // A bare "zkv mod" is thus a usage error. It must be one, since mod itself is not in the command
  // list and RunZkv would find nothing to run.
  mod->require_subcommand(1);
  // The JSON and mod file formats are told once, in zkv --help.
  mod->footer("Exit status: 0 done, 1 refused or failed (nothing changed), 2 usage error.");
  // Works as add does, but below mod and with the mod file as the first argument. It sets no
  // footer, so a leaf that sets none shows that of mod.
  auto add_mod = [&](const char* name, const char* description, std::function<int(Context&)> run) {
    CLI::App* sub = mod->add_subcommand(name, description);
    // For a leaf, get_name() gives "apply" without "mod". That short name stays out of the history
    // as long as no leaf is kWrites, which is the one access whose entry is named after the
    // command.
    commands.push_back({sub, std::move(run)});
    sub->add_option("file", o.file, "the mod file")->required()->type_name("FILE.zkm");
    return sub;
  };
  auto* mod_export = add_mod("export",
                             "Writes the field changes since backup.dat (or of history entries) "
                             "as a mod; other byte changes are left out, and said so.",
                             ModExportCommand);
  mod_export->footer(
      "Exit status: 0 written, 1 refused or failed (no mod written), 2 usage error.");
  mod_export->add_flag("--since-backup", o.since_backup,
                       "the changes since backup.dat (the default)");
  mod_export->add_option("--entry", o.entries, "the changes of these history entries instead")
      ->type_name("ID");
  mod_export->add_option("--title", o.title, "the mod's title (its history entry's name)");
  mod_export->add_option("--author", o.author, "who made it");
  mod_export->add_option("--description", o.description, "what it does");
  mod_export->add_flag("--yes", o.yes, "replace an existing file");
  reads();  // writes outside the game folder only
  auto* mod_check = add_mod("check",
                            "Lists every change of a mod as applies, already applied, conflict "
                            "or unknown field; writes nothing.",
                            ModCheckCommand);
  mod_check->footer(
      "Exit status: 0 every change applies or is applied already, 1 otherwise (or the mod "
      "cannot be read), 2 usage error.");
  reads();
  auto* mod_apply = add_mod("apply",
                            "Applies a mod, all or nothing, as one history entry \"mod: TITLE\" "
                            "(zkv undo takes it back); changes applied already are passed over.",
                            ModApplyCommand);
  mod_apply->footer(
      "Exit status: 0 applied, 1 refused (a conflict, an unknown field or a refused value: "
      "each is named and nothing is written) or failed, 2 usage error.");
  mod_apply->add_flag("--dry-run", o.dry_run, "print old -> new and write nothing");
  // A flag is looked up in the command before the app. "zkv mod apply F --force" therefore sets
  // force and overrides conflicts, while "zkv --force mod apply F" sets force_game and concerns
  // the running game.
  mod_apply->add_flag("--force", o.force,
                      "apply over conflicts (their fields are set to the mod's values)");
  commands.back().access = Command::Access::kNamesItsEntry;  // "mod: TITLE"

  // A caller of RunZkv can pass a drawing function of its own; an empty one falls back to starting
  // the separate program.
  auto* picture = add("render",
                      "Draws a ship's model as the viewer shows it, into a PNG file (by "
                      "zkv-render).",
                      render ? render : StartRenderProgram);
  picture->add_option("name", o.name, "the ship's name")->required();
  picture->add_option("file", o.file, "the picture")->required()->type_name("FILE.png");
  picture->add_option("--size", o.size, "the picture's size in pixels (default 512x512)")
      ->type_name("WxH");
  picture->add_flag("--wireframe", o.wireframe, "outlines and hardpoints, as \"&Wireframe only\"");
  reads();  // writes outside the game folder only
  return commands;
}

// How zkv waits for another writer (telling who on standard error) and
// treats the running game; the lock file names zkv and its command line.
TransactionOptions WriterOptions(Context& context, const std::vector<std::string>& args) {
  TransactionOptions options;
  options.program = "zkv";
  // Rebuilds the command line for the lock without the folder and the waiting time. The arguments
  // --wait, 5, set, ship, Big One, Mass=3 give: set ship "Big One" Mass=3.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--game-dir" || args[i] == "--wait") {
      // Steps over the option's value too. If the value is absent, the index only passes the end
      // and the loop stops.
      ++i;
      continue;
    }
    // In this form the value is part of the same argument, so nothing more is skipped.
    if (args[i].starts_with("--game-dir=") || args[i].starts_with("--wait=")) continue;
    const bool spaced = args[i].find(' ') != std::string::npos;
    options.command +=
        (options.command.empty() ? "" : " ") + (spaced ? "\"" + args[i] + "\"" : args[i]);
  }
  // The cap of a million seconds is applied before the cast, as a huge number would not fit the
  // integer. 2.5 seconds become 2500 milliseconds; negative values are refused while parsing.
  options.wait = std::chrono::milliseconds(
      static_cast<std::int64_t>(std::min(context.options.wait_seconds, 1e6) * 1000));
  // Keeps a reference to the context, so the options must not outlive it. A holder whose pid is 0
  // is not announced.
  options.waiting = [&context](const LockHolder& holder) {
    if (holder.pid != 0) context.err << "zkv: waiting for " << holder.Text() << "\n";
  };
  options.force = context.options.force_game;
  return options;
}

}  // namespace

// Later calls return the session the first one opened, so changes made through it are seen by the
// rest of the command.
GameSession& Context::Session() {
  // One describer for the command (it reads the catalogue again once the
  // command changed it).
  if (!game_.session) {
    game_ = OpenGameFolder(options.game_dir, "zkv", dialogs, launcher, MakeOperationFileDescriber);
  }
  return *game_.session;
}

SaveHistory& Context::History() {
  // Called for its effect: the history is filled in when the folder is opened, and before that
  // there is nothing to dereference.
  Session();
  return *game_.history;
}

void Context::PrintMessages(std::ostream& to) {
  for (const std::string& message : dialogs.Take()) to << message << "\n";
}

// Returns the exit status and lets no std::exception from the command out. Output goes to the
// streams given, and args must not hold the program's own name.
int RunZkv(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool err_is_terminal, const CommandRun& render) {
  Context context(out, err, err_is_terminal);
  Options& o = context.options;
  CLI::App app(
      "zkv: reads and changes the game's ships, guns, missiles, pilots and meshes as "
      "the ZKVEdit pages do.",
      "zkv");
  // Lets an option the command does not know reach the app, so "zkv list ships --json" works.
  // Subcommands take this setting over when they are created, so it must come before AddCommands.
  app.fallthrough();
  // Guarantees that a successful parse has a command to run; the lookup below relies on it.
  app.require_subcommand(1);
  app.add_option("--game-dir", o.game_dir, "the game's folder (default: the current folder)")
      ->type_name("DIR");
  app.add_flag("--json", o.json, "machine-readable output");
  app.add_flag("--force", o.force_game,
               "write even while the game is running (before the command's name)");
  app.add_option("--wait", o.wait_seconds,
                 "how long a writing command waits for another writer of the game folder "
                 "(default 10)")
      ->type_name("SECONDS")
      ->check(CLI::NonNegativeNumber);
  app.set_version_flag("--version", std::string("zkv ") + ZKV_VERSION,
                       "print zkv's version and end");
  app.footer(kFooter);
  const std::vector<Command> commands = AddCommands(app, o, render);

  try {
    // CLI11 takes the arguments of this overload from the back of the vector, so they are handed
    // over in reverse.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // --help and --version also arrive here as exceptions, with code 0, and print to out. Any
    // other code of CLI11 is folded into the one usage status.
    const int code = app.exit(e, out, err);
    return code == 0 ? kExitDone : kExitUsage;
  }

  // Cannot be end(): the app and mod each require a subcommand, and each leaf is in the list. For
  // "zkv mod check F" the match is check, as mod has no entry.
  const auto command = std::find_if(commands.begin(), commands.end(),
                                    [](const Command& c) { return c.app->parsed(); });
  try {
    // A command is one action: each file it reads is opened once.
    const OperationScope operation;
    // A writing command is one transaction: one writer at a time, and what it
    // replaces kept in the history first.
    std::optional<Transaction> transaction;
    if (command->access != Command::Access::kReads) {
      // "zkv set ..." opens an entry named "zkv set". undo and mod apply pass an empty name and
      // kBookkeeping, because they name their entry themselves.
      const bool action = command->access == Command::Access::kWrites;
      // Session() runs before the lock is sought, so a folder that cannot be opened fails without
      // waiting for another writer.
      transaction.emplace(context.Session(), &context.History(),
                          action ? "zkv " + command->app->get_name() : std::string(),
                          WriterOptions(context, args),
                          action ? TransactionKind::kAction : TransactionKind::kBookkeeping);
    }
    // The transaction ends after the handler returns. If the handler throws, it is destroyed
    // before a catch block below runs, so the reason is printed once the transaction is over.
    return command->run(context);
  } catch (const GameRunning& e) {
    // The position of --force matters in this advice: after "mod apply" the same word means
    // something else.
    err << "zkv: " << e.what()
        << " Close the game, or give --force before the command to write anyway.\n";
    return kExitRefused;
  } catch (const UsageError& e) {
    // For wrong input that only the command can judge; it gets the same status as a line CLI11
    // rejects.
    err << "zkv: " << e.what() << "\n";
    return kExitUsage;
  } catch (const EndProgram&) {
    // The exception's own text is not printed; the messages collected so far give the reason.
    context.PrintMessages(err);
    return kExitRefused;
  } catch (const std::exception& e) {
    // The collected messages go first, so the error itself is the last thing on the stream. This
    // general handler has to stay last, since handlers are tried in order and it would take the
    // more specific errors.
    context.PrintMessages(err);
    err << "zkv: " << e.what() << "\n";
    return kExitRefused;
  }
}

}  // namespace zkv::cli
