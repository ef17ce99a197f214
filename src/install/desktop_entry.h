// Freedesktop desktop entries, the Linux form of the installer's shortcuts.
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
// wine, another executable file directly, anything else with xdg-open.
std::string ApplicationEntry(const std::string& name, const std::string& target,
                             const std::vector<std::string>& arguments);
// A link entry (Type=Link) to a web address.
std::string UrlEntry(const std::string& name, const std::string& url);

}  // namespace zkv
