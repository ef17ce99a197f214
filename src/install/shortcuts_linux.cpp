// The Linux side of TShellShortCut: .desktop entries.
#include <cstdlib>
#include <sstream>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "install/desktop_entry.h"
#include "install/shortcuts.h"

namespace zkv {

namespace {

// The entry's name: the link name's file name without its extension.
std::string EntryName(const std::string& link_name) {
  std::string name = FileNamePart(link_name);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

int WriteEntry(const std::string& file, const std::string& text) {
  try {
    const std::string folder = FolderPart(file);
    if (!DirectoryExists(folder)) ForceDirectories(folder);
    AtomicFile out(file);
    out.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size()));
    out.Commit(NoContentCheck);
    return 0;
  } catch (const IoError& e) {
    return e.code();
  } catch (const std::exception&) {
    return -1;
  }
}

std::vector<std::string> SplitArguments(const std::string& arguments) {
  std::vector<std::string> list;
  std::istringstream in(arguments);
  for (std::string word; in >> word;) list.push_back(word);
  return list;
}

}  // namespace

std::string ProgramsMenuFolder() {
  std::string data;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && *xdg == '/') {
    data = xdg;
  } else if (home && *home) {
    data = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  if (data.back() != '/') data += '/';
  return data + "applications/";
}

std::string ShortcutFile(const std::string& base, const std::string& link_name) {
  std::string relative = link_name;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  const std::string name = FileNamePart(relative);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) relative.resize(relative.size() - (name.size() - dot));
  return base + relative + ".desktop";
}

int TShellShortCut::CreateLink(const std::string& target, const std::string& arguments,
                               const std::string& link_name) {
  if (BaseFolder().empty()) return kIoFileNotFound;
  return WriteEntry(ShortcutFile(BaseFolder(), link_name),
                    ApplicationEntry(EntryName(link_name), target, SplitArguments(arguments)));
}

int TShellShortCut::CreateUrlLink(const std::string& url, const std::string& link_name) {
  if (BaseFolder().empty()) return kIoFileNotFound;
  return WriteEntry(ShortcutFile(BaseFolder(), link_name), UrlEntry(EntryName(link_name), url));
}

}  // namespace zkv
