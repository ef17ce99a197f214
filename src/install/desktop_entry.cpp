/*
 * Builds the text of desktop entries and menu files; the callers get strings, and nothing is
 * written to disk here. ApplicationEntry chooses the command by the kind of target, quotes each
 * part with ExecArgument and then passes the whole line through DesktopValue, so an Exec line is
 * escaped twice, once for each stage that reads it. Menu merge files are XML and go through
 * XmlText instead.
 */
#include "install/desktop_entry.h"

#include <unistd.h>

#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/numbers.h"
#include "platform/wine_registry.h"

namespace zkv {

namespace {

bool IsWindowsProgram(const std::string& target) {
  // Lowered first, so "GAME.EXE" counts too; a bare ".exe" without a name does not.
  const std::string lower = LowerAscii(target);
  return lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0;
}

bool IsExecutableFile(const std::string& target) {
  return FileExists(target) && ::access(target.c_str(), X_OK) == 0;
}

// Menus place the entries by their file ids; the category only tells other
// programs whose entries these are (without a main category they do not
// turn up loose in another folder as well).
constexpr const char* kMenuCategory = "X-ZKVEdit;";

// Quotes stay as they are, so the result fits element text but not an attribute value.
std::string XmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string DesktopValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string ExecArgument(const std::string& argument) {
  std::string out = "\"";
  for (char c : argument) {
    // One backslash becomes two here and four once DesktopValue has run over the line; "50%"
    // becomes "50%%", since a single % starts a field code in Exec.
    if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
    if (c == '%') out.push_back('%');
    out.push_back(c);
  }
  return out + "\"";
}

std::string ApplicationEntry(const std::string& name, const std::string& target,
                             const std::vector<std::string>& arguments) {
  std::string exec;
  std::string icon = "text-x-generic";
  if (IsWindowsProgram(target)) {
    const std::string prefix = WinePrefixOf(FolderPart(target));
    // The assignment is quoted as a whole, so a prefix with blanks stays one argument of env.
    // Without a known prefix wine picks its own default.
    if (!prefix.empty()) exec = "env " + ExecArgument("WINEPREFIX=" + prefix) + " ";
    exec += "wine " + ExecArgument(target);
    icon = "applications-games";
  } else if (IsExecutableFile(target)) {
    exec = ExecArgument(target);
    icon = "applications-games";
  } else {
    exec = "xdg-open " + ExecArgument(target);
  }
  // Appended after the command whichever branch built it, xdg-open included.
  for (const std::string& argument : arguments) exec += " " + ExecArgument(argument);
  std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  entry += "Name=" + DesktopValue(name) + "\n";
  entry += "Exec=" + DesktopValue(exec) + "\n";
  // Path is the working directory the program starts in; a target without a folder part gets no
  // such line.
  const std::string folder = FolderPart(target);
  if (!folder.empty()) entry += "Path=" + DesktopValue(folder) + "\n";
  entry += "Icon=" + icon + "\nTerminal=false\nCategories=" + kMenuCategory + "\n";
  return entry;
}

std::string UrlEntry(const std::string& name, const std::string& url) {
  return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + DesktopValue(name) +
         "\nExec=" + DesktopValue("xdg-open " + ExecArgument(url)) +
         "\nIcon=text-html\nTerminal=false\nCategories=" + kMenuCategory + "\n";
}

std::string DirectoryEntry(const std::string& folder_name) {
  return "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=" + DesktopValue(folder_name) +
         "\nIcon=applications-games\n";
}

std::string MenuMergeFile(const std::string& folder_name, const std::string& directory_file,
                          const std::vector<std::string>& desktop_ids) {
  // The outer menu bears the name of the desktop's root menu, so that merging puts the inner one
  // into it as a subfolder.
  std::string menu =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
      "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
      XmlText(folder_name) + "</Name>\n    <Directory>" + XmlText(directory_file) +
      "</Directory>\n    <Include>\n";
  for (const std::string& id : desktop_ids) {
    menu += "      <Filename>" + XmlText(id) + "</Filename>\n";
  }
  return menu + "    </Include>\n  </Menu>\n</Menu>\n";
}

}  // namespace zkv
