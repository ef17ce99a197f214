// The commands of zkv and what they share: the parsed options, the streams,
// the dialogs and the game session, opened when a command first needs it.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/cli_dialogs.h"
#include "gamefile/errors.h"
#include "gamefile/save_history.h"
#include "session/open_game.h"

namespace zkv::cli {

// A command line that names something the command does not take.
class UsageError : public Error {
 public:
  using Error::Error;
};

struct Options {
  std::string game_dir = ".";
  bool json = false;
  bool dry_run = false;
  bool yes = false;
  bool include_data_tre = false;
  bool force_game = false;   // write while the game runs (zkv --force)
  double wait_seconds = 10;  // for another writer of the game folder
  std::string kind;
  std::string name;
  std::string second_name;            // swap
  std::string field;                  // batch
  std::string percent;                // batch
  std::vector<std::string> edits;     // set: FIELD=VALUE
  std::vector<std::string> only;      // batch --only
  std::string file;                   // export, import
  std::string against;                // diff --against
  std::int64_t entry = 0;             // undo --entry
  std::string size = "512x512";       // render --size WxH
  bool wireframe = false;             // render --wireframe
  bool force = false;                 // mod apply --force
  bool since_backup = false;          // mod export --since-backup
  std::vector<std::int64_t> entries;  // mod export --entry
  std::string title;                  // mod export --title
  std::string author;                 // mod export --author
  std::string description;            // mod export --description
};

class Context {
 public:
  Context(std::ostream& out, std::ostream& err, bool err_is_terminal)
      : out(out), err(err), err_is_terminal(err_is_terminal) {}

  // The game folder and its settings files; Error when the folder holds no
  // settings file.
  GameSession& Session();
  // The save history of the game folder, alive from the first call on: every
  // replacement inside an Action of it is recorded.
  SaveHistory& History();

  // Prints the messages the core left in the dialogs, one per line.
  void PrintMessages(std::ostream& to);

  Options options;
  std::ostream& out;
  std::ostream& err;
  bool err_is_terminal;
  CliDialogs dialogs;
  NoLauncher launcher;

 private:
  OpenedGame game_;
};

int ListCommand(Context& context);
int ShowCommand(Context& context);
int FieldsCommand(Context& context);
int SetCommand(Context& context);
int BatchCommand(Context& context);
int DiffCommand(Context& context);
int ExportCommand(Context& context);
int ImportCommand(Context& context);
int SwapCommand(Context& context);
int BackupCommand(Context& context);
int RestoreCommand(Context& context);
int PatchCommand(Context& context);
int UnpatchCommand(Context& context);
int HistoryCommand(Context& context);
int UndoCommand(Context& context);
int ModExportCommand(Context& context);
int ModCheckCommand(Context& context);
int ModApplyCommand(Context& context);

}  // namespace zkv::cli
