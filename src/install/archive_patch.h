// The byte patch of the game archive data.tre. Single bytes at the offsets
// listed in the settings file's [InstallData] section are overwritten with
// "A" (0x41) so that the game reads the loose files the editor changes; the
// bytes found there before are recorded in uninstall.dat, and "/u" puts them
// back. The archive is only ever read and written one byte at a time, in
// place: it never changes size.
#pragma once

#include <cstdint>

#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "session/dialogs.h"

namespace zkv {

inline constexpr std::uint8_t kPatchedByte = 0x41;

// The start-up test: the archive counts as patched when the byte at the last
// listed offset is 0x41; otherwise PatchDataTre runs. Nothing happens when no
// patch is configured. A missing data.tre ends the program (EndProgram, the
// event loop is told to quit).
void DataTreIsPatched(const GameDir& game, const IniFile& info, Dialogs& dialogs);

// Patches data.tre and the file of the [InstallData] "more" section. Ends
// with "Data.tre patched successfully." or ends the program at once
// (EndProgram) after reporting the failure. Before anything is written it
// refuses a Num beyond the keys of its section, offsets that uninstall.dat
// could not record, and a more File outside the game folder. A byte that is
// already 0x41 and has a record in uninstall.dat keeps that record (it holds
// the original from an earlier run).
void PatchDataTre(const GameDir& game, const IniFile& info, Dialogs& dialogs);

// Puts the bytes recorded in uninstall.dat back into data.tre and reports the
// result; the caller ends the program afterwards. A missing data.tre ends the
// program at once (EndProgram); so does a num that counts no records (below
// zero or beyond the keys present), before anything is written.
void UninstallDataTre(const GameDir& game, Dialogs& dialogs);

}  // namespace zkv
