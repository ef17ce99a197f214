// The sections and keys of the settings files, each spelled once. Section and
// key names match regardless of letter case; these spellings are the ones new
// lines get.
#pragma once

namespace zkv::settings {

// --- the settings and catalogue file (zkvinfo.dat or uxinfo.dat) ------------

inline constexpr const char* kInfo = "Info";
inline constexpr const char* kAskBackup = "AskBackup";
inline constexpr const char* kRun = "Run";
inline constexpr const char* kIgnoreGameNotFound = "IgnoreGameNotFound";
inline constexpr const char* kPilotTab = "PilotTab";
inline constexpr const char* kGameName = "ZK";
inline constexpr const char* kShowSetDefaults = "ShowSetDefaults";
inline constexpr const char* kShowModel = "ShowModel";

// A window's placement: the main window's in kInfo, a tool window's in the
// section of its object name.
inline constexpr const char* kLeft = "Left";
inline constexpr const char* kTop = "Top";
inline constexpr const char* kWidth = "Width";
inline constexpr const char* kHeight = "Height";
inline constexpr const char* kWindowState = "WindowState";

// The catalogue: ship name -> ship file (in Ships\), mesh file (in mesh\) and
// alignment. Guns and Missiles hold one key per weapon, in number order.
inline constexpr const char* kShips = "ships";
inline constexpr const char* kMesh = "mesh";
inline constexpr const char* kAlign = "align";
inline constexpr const char* kGuns = "Guns";
inline constexpr const char* kMissiles = "Missiles";

// A ship file's own section (named by the file): its gun slot count and the
// data offset of each slot (Gun1 .. GunN).
inline constexpr const char* kSlotCount = "Guns";
inline constexpr const char* kSlotOffsetPrefix = "Gun";

// The archive patch: the offsets 0 .. num-1 and a further patch section
// ("more"), which names its archive ("File").
inline constexpr const char* kInstallData = "InstallData";
inline constexpr const char* kCount = "num";
inline constexpr const char* kMorePatches = "more";
inline constexpr const char* kPatchedFile = "File";

// --- Ships\switch.dat: ship name -> the ship whose data it now has ----------

inline constexpr const char* kSwitchShips = "swships";

// --- ships.ini: the answers not to be asked again --------------------------

inline constexpr const char* kNoAdd = "NoAdd";
inline constexpr const char* kNoRemove = "NoRemove";

// --- setup.ini: per game section the files to install (1 .. Files), the
// program to start afterwards (kRun) and whether to make the shortcuts -------

inline constexpr const char* kSetupFiles = "Files";
inline constexpr const char* kSetupCreateLink = "CreateLink";

// --- misb.ini: the pilots' captions -----------------------------------------

inline constexpr const char* kPilotCaptions = "ppilots";

}  // namespace zkv::settings
