// The Windows registry as a Wine prefix keeps it: HKEY_LOCAL_MACHINE lives in
// the text file system.reg of the prefix, one "[key]" line per key followed by
// its '"name"="value"' lines, with "\" escapes in names and values. Windows
// paths found there are mapped onto Linux paths through the prefix's drive
// links (dosdevices/c: -> ../drive_c).
#pragma once

#include <optional>
#include <string>

namespace zkv {

// WINEPREFIX, else ~/.wine; empty when neither can be told. This is the
// prefix wine uses when it is started without one.
std::string WinePrefixFolder();

// The Wine prefix that holds `path` (the nearest folder above it, or itself,
// with a system.reg file and a dosdevices folder), without a trailing "/";
// empty when the path lies in none.
std::string WinePrefixOf(const std::string& path);

// The prefix a Windows program in `folder` runs in when it is started in the
// prefix that holds it: empty when that is the prefix wine uses anyway (or
// the folder lies in no prefix), else the prefix to name in WINEPREFIX.
std::string WinePrefixToName(const std::string& folder);

// The Windows form of a Linux path for a program running in the prefix: the
// drive whose dosdevices link holds the path (the deepest one when several
// do, so "C:\..." before "Z:\..."), else "Z:" and the path with "\" for
// "/", as wine maps the root folder by default.
std::string WindowsPathInPrefix(const std::string& prefix, const std::string& linux_path);

// A string value (REG_SZ, or REG_EXPAND_SZ taken as it is) of a key of
// HKEY_LOCAL_MACHINE in a system.reg file; key and value names match
// regardless of case. Nothing when the file, the key or the value is missing.
std::optional<std::string> ReadMachineString(const std::string& system_reg_file,
                                             const std::string& key, const std::string& value_name);

// The Linux path of a drive path such as "C:\Games\Vorune" in the prefix,
// each existing component matched regardless of case, ending with "/" when
// the Windows path did. Nothing for paths without a drive letter or a drive
// the prefix does not link.
std::optional<std::string> LinuxPathInPrefix(const std::string& prefix,
                                             const std::string& windows_path);

// The folder a game registered under `key` (e.g. "Software\Kelvane\Zelkar
// Vorune") was installed to, as a Linux folder ending with "/"; the key is
// also looked for under "Software\Wow6432Node\", where a 64-bit prefix keeps
// the keys of 32-bit programs. Empty when not found.
std::string InstalledFolderInPrefix(const std::string& prefix, const std::string& key);

}  // namespace zkv
