// The Linux side of TShellShortCut: .desktop entries.
#include <algorithm>
#include <cstdlib>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/numbers.h"
#include "install/desktop_entry.h"
#include "install/setup_config.h"
#include "install/shortcuts.h"

namespace zkv {

namespace {

// The entry's name: the link name's file name without its extension.
std::string EntryName(const std::string& link_name) {
  std::string name = FileNamePart(link_name);
  const auto dot = name.rfind('.');
  // Only the last extension goes, so "a.b.lnk" gives "a.b"; a name whose only dot comes first
  // stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Turns exceptions into the return codes of CreateLink and CreateUrlLink: an IoError gives its own
// code, any other std::exception gives -1, and 0 means the entry was committed.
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

// An XDG base folder: the variable when it holds an absolute path, else the
// home folder's fallback; ends with "/"; empty when neither is known.
std::string XdgFolder(const char* variable, const char* fallback) {
  std::string folder;
  const char* xdg = std::getenv(variable);
  const char* home = std::getenv("HOME");
  // A value that is set but empty or relative is ignored, as the XDG rules ask, and HOME decides.
  if (xdg && *xdg == '/') {
    folder = xdg;
  } else if (home && *home) {
    folder = std::string(home) + "/" + fallback;
  } else {
    return {};
  }
  // Neither branch leaves the folder empty, so back() has a character to look at.
  if (folder.back() != '/') folder += '/';
  return folder;
}

// The menu folder of the link's subfolder (e.g. "ZKVEdit"): its directory
// entry and the merge file listing every entry the subfolder holds now.
int WriteMenuFolder(const TShellShortCut& shortcuts, const std::string& link_name) {
  std::string relative = link_name;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  const auto slash = relative.find('/');
  // Returning 0 here and below counts as success, since the link's own entry is already written by
  // then.
  if (slash == std::string::npos || slash == 0) return 0;  // no subfolder: no menu folder
  if (shortcuts.MenuMergeFolder().empty() || shortcuts.DirectoryEntryFolder().empty()) return 0;
  const std::string folder_name = relative.substr(0, slash);
  const std::string id_base = LowerAscii(folder_name);
  std::vector<std::string> ids;
  // The folder is read from disk, so the new entry must be written before this runs. Entries of
  // earlier calls are found too, and each call rewrites the whole list.
  for (const std::string& file :
       ListFolder(shortcuts.BaseFolder() + folder_name + "/", "*.desktop")) {
    ids.push_back(folder_name + "-" + file);  // the id of an entry in a subfolder
  }
  // Sorting makes the merge file independent of the order in which the folder is listed.
  std::sort(ids.begin(), ids.end());
  const std::string directory_file = id_base + ".directory";
  // The directory entry goes first: when it fails, the merge file that names it is not written.
  if (const int code = WriteEntry(shortcuts.DirectoryEntryFolder() + directory_file,
                                  DirectoryEntry(folder_name))) {
    return code;
  }
  return WriteEntry(shortcuts.MenuMergeFolder() + id_base + ".menu",
                    MenuMergeFile(folder_name, directory_file, ids));
}

}  // namespace

std::string ProgramsMenuFolder() {
  const std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
  // An empty folder stays empty instead of becoming the relative path "applications/", because
  // CreateLink tests for an empty base.
  return data.empty() ? data : data + "applications/";
}

std::string MenuMergeFolderOfUser() {
  const std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
  return config.empty() ? config : config + "menus/applications-merged/";
}

std::string DirectoryEntryFolderOfUser() {
  const std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
  return data.empty() ? data : data + "desktop-directories/";
}

std::string ShortcutFile(const std::string& base, const std::string& link_name) {
  std::string relative = link_name;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  const std::string name = FileNamePart(relative);
  const auto dot = name.rfind('.');
  // The dot is searched in the file name alone, so a dot in a folder's name is no extension, and
  // the cut is counted from the end. "ZKVEdit/Readme.lnk" has 18 characters, its name 10 with the
  // dot at 6, so 4 go and "ZKVEdit/Readme" remains.
  if (dot != std::string::npos && dot > 0) relative.resize(relative.size() - (name.size() - dot));
  return base + relative + ".desktop";
}

int TShellShortCut::CreateLink(const std::string& target, const std::string& arguments,
                               const std::string& link_name) {
  if (BaseFolder().empty()) return kIoFileNotFound;
  if (const int code = WriteEntry(
          ShortcutFile(BaseFolder(), link_name),
          ApplicationEntry(EntryName(link_name), target, SplitWindowsArguments(arguments)))) {
    return code;
  }
  // A failure here is returned although the link's entry stays on disk.
  return WriteMenuFolder(*this, link_name);
}

int TShellShortCut::CreateUrlLink(const std::string& url, const std::string& link_name) {
  if (BaseFolder().empty()) return kIoFileNotFound;
  if (const int code =
          WriteEntry(ShortcutFile(BaseFolder(), link_name), UrlEntry(EntryName(link_name), url))) {
    return code;
  }
  return WriteMenuFolder(*this, link_name);
}

}  // namespace zkv
