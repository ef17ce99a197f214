/*
 * Keeps the folders a TShellShortCut works with and chooses which links an installation gets. The
 * base folder must be set before CreateShortcuts runs, since link names are relative to it. The
 * files must be in place by then too, because the game links depend on which executables exist in
 * the target folder.
 */
#include "install/shortcuts.h"

#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"

namespace zkv {

void TShellShortCut::SetSpecialFolder(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::kPrograms:
      SetBaseFolder(ProgramsMenuFolder());
      SetMenuFolders(MenuMergeFolderOfUser(), DirectoryEntryFolderOfUser());
      break;
  }
}

void TShellShortCut::SetBaseFolder(std::string folder) {
  // An empty folder stays empty, so "not set" remains recognizable and does not turn into the root
  // folder.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  base_ = std::move(folder);
}

void TShellShortCut::SetMenuFolders(std::string merge_folder, std::string directory_folder) {
  const auto with_separator = [](std::string folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
  };
  merge_folder_ = with_separator(std::move(merge_folder));
  directory_folder_ = with_separator(std::move(directory_folder));
}

void CreateShortcuts(TShellShortCut& shortcuts, const std::string& target_folder) {
  auto in_target = [&](const char* name) { return ResolvePath(target_folder, name); };
  // A Linux copy of the editor has no ".exe"; a Windows copy run through wine has.
  std::string editor = in_target("zkvedit.exe");
  // With both files present the ".exe" is linked; with neither, its name is kept and linked all
  // the same.
  if (!FileExists(editor) && FileExists(in_target("zkvedit"))) editor = in_target("zkvedit");

  shortcuts.CreateLink(in_target("readme.txt"), "", "ZKVEdit\\Readme.lnk");
  shortcuts.CreateLink(in_target("zkvedit.hlp"), "", "ZKVEdit\\ZKVEdit Help.lnk");
  if (FileExists(in_target("vorune.exe"))) {
    shortcuts.CreateLink(editor, "", "ZKVEdit\\ZKVEdit (Vorune).lnk");
    shortcuts.CreateLink(in_target("vorune.exe"), "", "ZKVEdit\\Vorune.lnk");
  }
  if (FileExists(in_target("umbrex.exe"))) {
    shortcuts.CreateLink(editor, "", "ZKVEdit\\ZKVEdit (Umbrex).lnk");
    shortcuts.CreateLink(in_target("umbrex.exe"), "", "ZKVEdit\\Umbrex.lnk");
  }
  shortcuts.CreateUrlLink(kInternetShortcutUrl, kInternetShortcutName);
}

}  // namespace zkv
