/*
 * Carries out the installation that Setup.ini describes. InstallEntries checks the entry count,
 * then takes each entry through ParseSetupEntry, which sorts it into copy, unpack or invalid, and
 * through PathInsideFolder, which ties its names to their base folders, before CopyEntry or
 * RestoreBackupArchive does the work. Entries that are refused are reported through Dialogs and
 * skipped. An exception that leaves the loop ends the run, and files already copied stay where
 * they are.
 */
#include "install/setup_config.h"

#include <cstdlib>
#include <optional>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "gamefile/numbers.h"
#include "gamefile/settings_keys.h"
#include "install/safe_path.h"

namespace zkv {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

bool EndsWithSeparator(const std::string& text) {
  return !text.empty() && (text.back() == '\\' || text.back() == '/');
}

void SkipEntry(Dialogs& dialogs, const std::string& section, std::int32_t index,
               const std::string& text, const std::string& why) {
  dialogs.Message("Setup.ini entry " + std::to_string(index) + " of [" + section + "] (\"" + text +
                  "\") was skipped: " + why + ".");
}

void CopyEntry(const std::string& source, const std::string& target, Dialogs& dialogs) {
  try {
    const std::string folder = FolderPart(target);
    if (!DirectoryExists(folder)) ForceDirectories(folder);
    ReplaceFile(source, target, NoContentCheck);
  } catch (const IoError&) {
    dialogs.Message("Could not copy file \"" + source + "\" to file \"" + target + "\"");
  }
}

}  // namespace

std::string SetupSection(InstallType type) {
  return type == InstallType::kVorune ? "ZKVFiles" : "UXFiles";
}

SetupEntry ParseSetupEntry(const std::string& text) {
  SetupEntry entry;
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) {
    entry.problem = "it is empty";
    return entry;
  }
  if (trimmed.front() == '*') {
    entry.source = Trim(trimmed.substr(1));
    if (entry.source.find(',') != std::string::npos) {
      entry.problem = "an archive is always unpacked into the install folder and takes no target";
    } else if (entry.source.empty()) {
      entry.problem = "it names no archive";
    } else {
      entry.kind = SetupEntry::Kind::kUnpack;
    }
    return entry;
  }
  const auto comma = trimmed.find(',');
  // Without a comma substr takes the whole text, so "a.txt" is source and target alike.
  // "a.txt,b\c.txt" is split at the first comma, and later commas stay in the target.
  entry.source = Trim(trimmed.substr(0, comma));
  entry.target = comma == std::string::npos ? entry.source : Trim(trimmed.substr(comma + 1));
  if (entry.source.empty() || entry.target.empty()) {
    entry.problem = "it names no file";
  } else {
    entry.kind = SetupEntry::Kind::kCopy;
  }
  return entry;
}

std::vector<std::string> SplitWindowsArguments(const std::string& text) {
  std::vector<std::string> arguments;
  std::size_t pos = 0;
  const auto blank = [&](std::size_t at) { return text[at] == ' ' || text[at] == '\t'; };
  while (true) {
    while (pos < text.size() && blank(pos)) ++pos;
    if (pos >= text.size()) break;
    std::string argument;
    bool quoted = false;
    while (pos < text.size() && (quoted || !blank(pos))) {
      if (text[pos] == '\\') {
        // The whole run is counted first, because its meaning depends on whether a quote follows.
        // Three backslashes and a quote give one backslash and a literal quote.
        std::size_t count = 0;
        while (pos < text.size() && text[pos] == '\\') ++count, ++pos;
        if (pos < text.size() && text[pos] == '"') {
          argument.append(count / 2, '\\');
          // After an even count the quote is left for the next pass, which opens or closes the
          // quoted part: \\"a b" gives \a b.
          if (count % 2) {
            argument.push_back('"');
            ++pos;
          }
        } else {
          argument.append(count, '\\');
        }
      } else if (text[pos] == '"') {
        ++pos;
        if (quoted && pos < text.size() && text[pos] == '"') {
          argument.push_back('"');
          ++pos;
          // Leaving the quoted part here means that "a""b c" splits at the blank, into a"b and c.
          quoted = false;
        } else {
          quoted = !quoted;
        }
      } else {
        argument.push_back(text[pos++]);
      }
    }
    // Reached even when nothing was collected, so a lone "" gives an empty argument.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

std::string InstallFolderFromText(const std::string& text) {
  std::string folder = text;
  const char* home = std::getenv("HOME");
  // With HOME as /home/u, "~/zkv" becomes "/home/u/zkv/". A form like "~name" is left alone, and
  // so is the tilde when HOME is unset or empty.
  if (home && *home && (folder == "~" || folder.rfind("~/", 0) == 0)) {
    folder = std::string(home) + folder.substr(1);
  }
  if (!folder.empty() && !EndsWithSeparator(folder)) folder += kSeparator;
  return folder;
}

std::string InstallEntries(const InstallRequest& request, InstallProgress& progress,
                           TShellShortCut& shortcuts, Dialogs& dialogs) {
  const std::string ini_name = ResolvePath(request.setup_folder, "Setup.ini");
  // The run goes on after the message; the count then reads as 0 and fails the range check below.
  if (!FileExists(ini_name)) dialogs.Message("Cannot find file setup.ini");
  const IniFile setup(ini_name);
  const std::string& section = request.section;
  const std::int32_t files = setup.ReadInteger(section, settings::kSetupFiles, 0);
  const std::string run = setup.ReadString(section, settings::kRun, "");
  // An empty Run yields the install folder itself, the mark by which StartInstalledProgram knows
  // there is nothing to start.
  const std::string program =
      run.empty() ? request.target_folder : ResolvePath(request.target_folder, run);

  // Widened before subtracting, so that the lowest 32-bit value cannot overflow. Files=0 gives -1
  // and is refused; 1 to 65536 pass.
  CheckRange(std::int64_t{files} - 1, 0, 65535);
  // Each entry is a key of the section: a count beyond its keys cannot be one
  // (and would go through thousands of missing entries, each one reported).
  const auto keys = static_cast<std::int64_t>(setup.ReadSection(section).size());
  // Files, Run and CreateLink count as keys as well, so this is an upper bound and not the exact
  // number of entries.
  if (files > keys) {
    throw Error("Setup.ini gives Files=" + std::to_string(files) + " in [" + section +
                "], which is not a count of the " + std::to_string(keys) +
                " keys the section holds. Nothing was installed.");
  }
  progress.SetMaximum(files - 1);

  for (std::int32_t i = 0; i < files; ++i) {
    const std::string text = setup.ReadString(section, std::to_string(i), "");
    const SetupEntry entry = ParseSetupEntry(text);
    std::optional<std::string> source;
    std::optional<std::string> target;
    std::string problem = entry.problem;
    // An invalid entry leaves source and target unset and keeps the parser's problem text, which
    // leads it into the skip branch below.
    if (entry.kind != SetupEntry::Kind::kInvalid) {
      source = PathInsideFolder(request.setup_folder, entry.source);
      if (!source) problem = "\"" + entry.source + "\" lies outside the setup folder";
    }
    if (source && entry.kind == SetupEntry::Kind::kCopy) {
      target = PathInsideFolder(request.target_folder, entry.target);
      if (!target) problem = "\"" + entry.target + "\" lies outside the install folder";
    }
    // An archive never gets a target, so a missing one counts only for a copy.
    if (!source || (entry.kind == SetupEntry::Kind::kCopy && !target)) {
      // Skipped entries are announced too, which keeps the bar in step with the index.
      progress.EntryStarted(i, text);
      SkipEntry(dialogs, section, i, text, problem);
      continue;
    }
    if (entry.kind == SetupEntry::Kind::kUnpack) {
      progress.EntryStarted(i, request.target_folder);
      if (!DirectoryExists(request.target_folder)) ForceDirectories(request.target_folder);
      RestoreBackupArchive(progress.ArchiveProgress(), *source, request.target_folder, true,
                           "Extracting files...", dialogs);
    } else {
      progress.EntryStarted(i, *target);
      CopyEntry(*source, *target, dialogs);
    }
  }

  // Reached even when single entries were skipped or could not be copied.
  if (setup.ReadBool(section, settings::kSetupCreateLink, true)) {
    CreateShortcuts(shortcuts, request.target_folder);
  }
  return program;
}

void StartInstalledProgram(Launcher& launcher, Dialogs& dialogs, const std::string& program,
                           const std::string& target_folder) {
  // A Run that names a folder, ending with a separator, is not started either.
  if (program == target_folder || EndsWithSeparator(program)) return;
  StartProgram(launcher, dialogs, program, {}, FolderPart(program));
}

}  // namespace zkv
