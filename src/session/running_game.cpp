/*
 * Looks through a list of processes for one that runs an executable of this game folder.
 * GameExecutables gathers the candidates, and FindRunningGame pairs each with its full path and
 * lowered name and tries every process against them. The name must match first; a path, where the
 * process shows one, must then lead to the same file, with Windows paths mapped through the Wine
 * prefixes outside Windows.
 */
#include "session/running_game.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "gamefile/file_access.h"
#include "gamefile/settings_keys.h"
#include "platform/wine_registry.h"

namespace zkv {

namespace {

std::string Lower(std::string text) {
  // The unsigned char parameter is needed: tolower is undefined for the negative values a plain
  // char can have.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsWindowsPath(const std::string& path) {
  const bool drive =
      path.size() > 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  return drive || path.find('\\') != std::string::npos;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Compares the files themselves, not their spelling, so links and different letter case can
  // still match. A path that cannot be looked up counts as a different file.
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// One executable of the folder: its file and its name in lower case.
struct Executable {
  std::string path;
  std::string name;
};

// Whether a program, as a process shows it (path or name), is the executable.
bool ShowsExecutable(const std::string& shown, const Executable& exe,
                     const std::vector<std::string>& prefixes) {
  if (Lower(BaseName(shown)) != exe.name) return false;
  if (!shown.empty() && shown[0] == '/') return SameFile(shown, exe.path);
  if (!IsWindowsPath(shown)) return true;  // the name alone
#ifdef _WIN32
  return SameFile(shown, exe.path);
#else
  // Records whether some prefix could map the path. If one did and led to another file, this is a
  // copy of the game elsewhere and is refused; if none did, the matching name is enough.
  bool mapped = false;
  for (const std::string& prefix : prefixes) {
    const std::optional<std::string> file = LinuxPathInPrefix(prefix, shown);
    if (!file) continue;
    if (SameFile(*file, exe.path)) return true;
    mapped = true;
  }
  return !mapped;  // a drive no prefix here maps: it cannot be told apart
#endif
}

bool RunsExecutable(const RunningProcess& process, const Executable& exe,
                    const std::vector<std::string>& prefixes) {
  std::vector<std::string> shown;
  if (!process.arguments.empty() && !process.arguments[0].empty()) {
    shown.push_back(process.arguments[0]);
  }
  if (!process.image.empty()) shown.push_back(process.image);
  bool named = false;
  for (const std::string& program : shown) {
    if (Lower(BaseName(program)) != exe.name) continue;
    named = true;
    if (ShowsExecutable(program, exe, prefixes)) return true;
  }
  // The process name decides only when neither path carried the executable's name. Otherwise a
  // game of the same name in another folder, just refused by its path, would be let in here.
  return !named && ProcessNamed(process.name, exe.name);
}

}  // namespace

std::vector<std::string> GameExecutables(const GameDir& game, const IniFile& info) {
  std::vector<std::string> names;
  const std::string run = info.ReadString(settings::kInfo, settings::kRun, "");
  if (!run.empty()) names.push_back(run);
  for (const char* name : {"vorune.exe", "umbrex.exe"}) {
    // Compared without letter case, so a Run value of "Umbrex.exe" does not list that program
    // twice. The Run entry itself is listed even if its file does not exist.
    if (Lower(run) != name && FileExists(game.Path(name))) names.push_back(name);
  }
  return names;
}

std::vector<std::string> ExecutableNames(const std::vector<std::string>& executables) {
  std::vector<std::string> names;
  for (const std::string& exe : executables) names.push_back(BaseName(exe));
  return names;
}

std::optional<RunningProcess> FindRunningGame(const GameDir& game,
                                              const std::vector<std::string>& executables,
                                              const std::vector<RunningProcess>& processes) {
  std::vector<Executable> files;
  for (const std::string& name : executables) {
    files.push_back({game.Path(name), Lower(BaseName(name))});
  }
  std::vector<std::string> prefixes;
#ifndef _WIN32
  // The folder's own prefix is tried before the default one; when both are the same it is kept
  // once.
  for (const std::string& prefix : {WinePrefixOf(game.str()), WinePrefixFolder()}) {
    if (!prefix.empty() && std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end()) {
      prefixes.push_back(prefix);
    }
  }
#endif
  for (const RunningProcess& process : processes) {
    for (const Executable& exe : files) {
      if (RunsExecutable(process, exe, prefixes)) return process;
    }
  }
  return std::nullopt;
}

}  // namespace zkv
