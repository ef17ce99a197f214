// Freedesktop desktop entries, the Linux form of the installer's shortcuts,
// and the menu files that gather them into a folder of the applications menu.
#pragma once

#include <string>
#include <vector>

namespace zkv {

// A string value with the entry format's escapes (\\, \n, \t, \r).
std::string DesktopValue(const std::string& text);
// One argument of an Exec line: double-quoted, with ", `, $ and \ escaped
// and % doubled, ready to be written through DesktopValue.
std::string ExecArgument(const std::string& argument);

// The entry that starts or opens `target`: a Windows program (.exe) through
// wine, in the Wine prefix that holds it (named in WINEPREFIX), another
// executable file directly, anything else with xdg-open.
std::string ApplicationEntry(const std::string& name, const std::string& target,
                             const std::vector<std::string>& arguments);
// An application entry that opens a web address with xdg-open.
std::string UrlEntry(const std::string& name, const std::string& url);

// The menu folder `folder_name`: a directory entry (its name and icon) and
// a menu merge file that puts the entries with the given desktop file ids
// into that folder of the applications menu.
std::string DirectoryEntry(const std::string& folder_name);
std::string MenuMergeFile(const std::string& folder_name, const std::string& directory_file,
                          const std::vector<std::string>& desktop_ids);

}  // namespace zkv
