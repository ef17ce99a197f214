// Opening a game folder, the one way the window and zkv do it: the folder
// and its settings file are checked (with the messages both programs show),
// the session's settings files are opened, whether the game can be written
// is found out, and the history of its saves is started.
#pragma once

#include <memory>
#include <string>

#include "gamefile/errors.h"
#include "gamefile/save_history.h"
#include "session/session.h"

namespace zkv {

// The game folder or its settings file is missing: what() is the message.
class GameFolderError : public Error {
 public:
  using Error::Error;
};

struct OpenedGame {
  std::unique_ptr<GameSession> session;
  // How the history and the changes since the backup describe a file's change.
  DescribeFileChanges describe;
  std::unique_ptr<SaveHistory> history;
};

// How the history describes the changes of the session's files (the field
// tables' describer, records/field_diff.h).
using DescriberOf = DescribeFileChanges (*)(GameSession& session);

// Opens the game in `folder` for `program` ("ZKVEdit", "zkv"), which the
// messages name. GameFolderError when the folder or its settings file is
// missing. Writes nothing.
OpenedGame OpenGameFolder(const std::string& folder, const std::string& program, Dialogs& dialogs,
                          Launcher& launcher, DescriberOf describer);

// The messages of a missing folder (or a file named as one) and of a
// missing settings file: the sentence, the folder looked in and the hint.
std::string MissingFolderMessage(const std::string& program, const std::string& folder);
std::string MissingSettingsMessage(const std::string& program, const std::string& info_file_name,
                                   const std::string& folder);

// Where the game's own bookkeeping cannot be written, as the messages name
// it ("the game folder /games/ux/", "the settings file /games/ux/uxinfo.dat"):
// the game folder (nothing can be saved then) and the settings file (what
// writes it is skipped). Empty when both can be written. What a page or a
// command writes besides is checked file by file (session/read_only.h).
std::string ReadOnlyPlace(const GameDir& game, const std::string& info_file_name);

// The one message of start-up on a game whose bookkeeping cannot be written,
// and the tooltip of every control that would write it.
std::string ReadOnlyMessage(const GameSession& session);
std::string ReadOnlyReason(const GameSession& session);

}  // namespace zkv
