// TShellShortCut: the shortcuts the installer leaves in the user's programs
// menu, in a "ZKVEdit" folder. On Windows they are shell links in the Start
// menu; on Linux freedesktop .desktop entries in the applications folder
// (XDG_DATA_HOME/applications, by default ~/.local/share/applications), where
// a Windows program (.exe) runs through wine and a document is opened with
// the desktop's program for it. On Linux the folder becomes a folder of the
// applications menu through a menu merge file (XDG_CONFIG_HOME/menus/
// applications-merged/, by default ~/.config/...) and a directory entry
// (XDG_DATA_HOME/desktop-directories/) that name it.
#pragma once

#include <string>

namespace zkv {

// The installer's Internet shortcut.
inline constexpr const char* kInternetShortcutName = "ZKVEdit\\ZKVEdit Homepage.url";
inline constexpr const char* kInternetShortcutUrl = "https://zkvedit.example.org/";

class TShellShortCut {
 public:
  enum class SpecialFolder { kPrograms };

  virtual ~TShellShortCut() = default;

  // The base folder from a system special folder; it ends with a separator.
  void SetSpecialFolder(SpecialFolder folder);
  void SetBaseFolder(std::string folder);
  const std::string& BaseFolder() const { return base_; }
  // Where the menu merge files and the directory entries go (Linux); with
  // none set, no menu folder is written. SetSpecialFolder sets the user's.
  void SetMenuFolders(std::string merge_folder, std::string directory_folder);
  const std::string& MenuMergeFolder() const { return merge_folder_; }
  const std::string& DirectoryEntryFolder() const { return directory_folder_; }

  // Creates the link `link_name` (relative to the base folder, e.g.
  // "ZKVEdit\Readme.lnk") to `target` with `arguments`; the link's folder is
  // created first when missing. Returns 0, or the system's error code.
  virtual int CreateLink(const std::string& target, const std::string& arguments,
                         const std::string& link_name);
  // An Internet shortcut to `url` (e.g. "ZKVEdit\ZKVEdit Homepage.url").
  virtual int CreateUrlLink(const std::string& url, const std::string& link_name);

 private:
  std::string base_;
  std::string merge_folder_;
  std::string directory_folder_;
};

// The programs menu folder of the user, ending with a separator.
std::string ProgramsMenuFolder();
// The user's folders of menu merge files and of directory entries (empty on
// Windows, which needs neither).
std::string MenuMergeFolderOfUser();
std::string DirectoryEntryFolderOfUser();

// The file that stands for a link name on this system: on Linux
// "ZKVEdit\Readme.lnk" becomes base + "ZKVEdit/Readme.desktop".
std::string ShortcutFile(const std::string& base, const std::string& link_name);

// The shortcuts of an installation into target_folder: readme and help
// always, the editor and the game for each game executable found there, and
// the Internet shortcut. A shortcut that cannot be made is skipped.
void CreateShortcuts(TShellShortCut& shortcuts, const std::string& target_folder);

}  // namespace zkv
