// The installer's work: Setup.ini in the setup folder names the files of an
// installation, per install type, in one section ("ZKVFiles" for Vorune,
// "UXFiles" for Umbrex and for an independent copy):
//   Files       number of entries 0 .. Files-1
//   Run         program to start afterwards, relative to the install folder
//   CreateLink  make the programs menu shortcuts (default true)
//   0, 1, ...   "name" copies setup\name to install\name, "source,target"
//               copies setup\source to install\target, "*name" unpacks the
//               backup-format archive setup\name into the install folder.
// No entry may reach outside its folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "install/backup_archive.h"
#include "install/shortcuts.h"
#include "session/dialogs.h"
#include "session/launcher.h"

namespace zkv {

enum class InstallType { kVorune, kUmbrex, kIndependent };

// "ZKVFiles" or "UXFiles".
std::string SetupSection(InstallType type);

struct SetupEntry {
  enum class Kind { kCopy, kUnpack, kInvalid };
  Kind kind = Kind::kInvalid;
  std::string source;   // relative to the setup folder
  std::string target;   // relative to the install folder; empty for an archive
  std::string problem;  // why an entry is invalid
};

SetupEntry ParseSetupEntry(const std::string& text);

// Splits an arguments text as Windows splits a command line: blanks and tabs
// separate; double quotes group (a quoted part may be embedded in an
// argument, "" inside quotes is one quote and ends the quoted part); 2n
// backslashes before a quote give n backslashes, 2n+1 give n and a literal
// quote; other backslashes are themselves.
std::vector<std::string> SplitWindowsArguments(const std::string& text);

// The install folder as typed: a leading "~/" stands for the home folder,
// and a missing trailing separator is added.
std::string InstallFolderFromText(const std::string& text);

// What the setup dialog shows while the entries are installed.
class InstallProgress {
 public:
  virtual ~InstallProgress() = default;
  // The bar's maximum (Files - 1); the bar becomes visible.
  virtual void SetMaximum(std::int32_t maximum) = 0;
  // Entry `index` starts; `target` is its target path. Repaints.
  virtual void EntryStarted(std::int32_t index, const std::string& target) = 0;
  // The progress window of the archives.
  virtual BackupProgress& ArchiveProgress() = 0;
};

struct InstallRequest {
  std::string setup_folder;   // ends with a separator
  std::string target_folder;  // ends with a separator
  std::string section;        // SetupSection of the chosen type
};

// Reads Setup.ini, copies and unpacks every entry, creates the shortcuts
// when CreateLink is set, and returns the program to start afterwards
// (target folder + Run). Files = 0, also after a missing Setup.ini, raises
// RangeError before anything is copied, and so does (as an Error) a Files
// beyond the number of keys the section holds. A failed copy is reported and the
// next entry follows; an archive failure stops the installation.
std::string InstallEntries(const InstallRequest& request, InstallProgress& progress,
                           TShellShortCut& shortcuts, Dialogs& dialogs);

// Starts the installed program in its folder; nothing starts when `program`
// is the install folder itself (an empty Run).
void StartInstalledProgram(Launcher& launcher, Dialogs& dialogs, const std::string& program,
                           const std::string& target_folder);

}  // namespace zkv
