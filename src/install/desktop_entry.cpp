#include "install/desktop_entry.h"

#include <unistd.h>

#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/numbers.h"

namespace zkv {

namespace {

bool IsWindowsProgram(const std::string& target) {
  const std::string lower = LowerAscii(target);
  return lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0;
}

bool IsExecutableFile(const std::string& target) {
  return FileExists(target) && ::access(target.c_str(), X_OK) == 0;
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
    exec = "wine " + ExecArgument(target);
    icon = "applications-games";
  } else if (IsExecutableFile(target)) {
    exec = ExecArgument(target);
    icon = "applications-games";
  } else {
    exec = "xdg-open " + ExecArgument(target);
  }
  for (const std::string& argument : arguments) exec += " " + ExecArgument(argument);
  std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  entry += "Name=" + DesktopValue(name) + "\n";
  entry += "Exec=" + DesktopValue(exec) + "\n";
  const std::string folder = FolderPart(target);
  if (!folder.empty()) entry += "Path=" + DesktopValue(folder) + "\n";
  entry += "Icon=" + icon + "\nTerminal=false\nCategories=Game;\n";
  return entry;
}

std::string UrlEntry(const std::string& name, const std::string& url) {
  return "[Desktop Entry]\nType=Link\nVersion=1.0\nName=" + DesktopValue(name) +
         "\nURL=" + DesktopValue(url) + "\nIcon=text-html\n";
}

}  // namespace zkv
