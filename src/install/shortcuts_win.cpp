// The Windows side of TShellShortCut: shell links in the Start menu.
#include "gamefile/windows_api.h"
// after windows.h
#include <objbase.h>
#include <shlobj.h>

#include <fstream>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "install/shortcuts.h"

namespace zkv {

namespace {

// The link's folder, with its parents, when missing; 0 or the error code.
int MakeLinkFolder(const std::string& link_file) {
  // An IoError ends here and becomes its code, so CreateLink and CreateUrlLink can pass a failed
  // folder on as their own return value.
  try {
    const std::string folder = FolderPart(link_file);
    if (!DirectoryExists(folder)) ForceDirectories(folder);
    return 0;
  } catch (const IoError& e) {
    return e.code();
  }
}

}  // namespace

// Empty when Windows gives no such folder; FALSE asks for the path without creating it. The
// trailing backslash matters because ShortcutFile joins its two parts without adding a separator.
std::string ProgramsMenuFolder() {
  char path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROGRAMS, FALSE)) return {};
  std::string folder = path;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

// The Start menu needs no menu files.
std::string MenuMergeFolderOfUser() { return {}; }
std::string DirectoryEntryFolderOfUser() { return {}; }

std::string ShortcutFile(const std::string& base, const std::string& link_name) {
  return base + link_name;
}

int TShellShortCut::CreateLink(const std::string& target, const std::string& arguments,
                               const std::string& link_name) {
  const std::string file = ShortcutFile(BaseFolder(), link_name);
  // The folder comes first because neither IPersistFile::Save nor an ofstream creates missing
  // folders.
  if (const int code = MakeLinkFolder(file)) return code;
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&link));
  if (FAILED(result)) return static_cast<int>(result);
  link->SetPath(target.c_str());
  link->SetArguments(arguments.c_str());
  IPersistFile* persist = nullptr;
  // The same COM object offers saving through a second interface, which holds its own reference;
  // hence the two Release calls.
  result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
  if (SUCCEEDED(result)) {
    wchar_t wide[MAX_PATH] = {};
    // Save takes a UTF-16 name, while the rest of the code keeps ANSI strings; -1 converts up to
    // and including the terminating null.
    MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
    result = persist->Save(wide, TRUE);
    persist->Release();
  }
  link->Release();
  return static_cast<int>(result);
}

int TShellShortCut::CreateUrlLink(const std::string& url, const std::string& link_name) {
  const std::string file = ShortcutFile(BaseFolder(), link_name);
  if (const int code = MakeLinkFolder(file)) return code;
  // Binary mode keeps the written "\r\n" as it stands, where text mode would turn it into
  // "\r\r\n"; trunc replaces an earlier link of the same name.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "[InternetShortcut]\r\nURL=" << url << "\r\n";
  return out ? 0 : static_cast<int>(GetLastError());
}

}  // namespace zkv
