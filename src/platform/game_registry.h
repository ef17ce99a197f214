// Where the installer finds the base game and the add-on: the registry value
// "Installed To:" under HKEY_LOCAL_MACHINE. On Linux the registry is the one
// of the Wine prefix the games were installed into (WINEPREFIX, else ~/.wine).
#pragma once

#include <string>

namespace zkv {

inline constexpr const char* kVoruneKey = "Software\\Kelvane\\Zelkar Vorune";
inline constexpr const char* kUmbrexKey = "Software\\Kelvane\\Zelkar Umbrex";

// The folder the game registered under `key` was installed to, ending with a
// separator; empty when it is not registered.
std::string RegisteredGameFolder(const std::string& key);

// Where RegisteredGameFolder looks, for a message saying a game was not found:
// "the Wine prefix /home/pat/.wine" on Linux; empty on Windows, where the
// registry is the one place.
std::string GameSearchPlace();

// The proposed folder of an independent copy: "~/zkvedit/" on Linux,
// "C:\zkvedit\" on Windows.
std::string DefaultIndependentFolder();

}  // namespace zkv
