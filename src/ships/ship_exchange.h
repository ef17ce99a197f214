// Ship exchange files (.zks) and ship defaults files (Ships\*.def): one
// settings-file section "Ship" with the values the Ships page shows, the
// weapons and counts of the gun and missile mounts and the weapons of the gun
// turrets. Missile turrets are not part of the format.
//
// Keys in the order they are written: speedmin speednor speedmax spaccel
// aftsp aftaccel affuel y p r yprroc autoslide booster hp armrfront armrright
// armrleft armraft shfront shaft shremin shrenor shremax gunen gunremin
// gunrenor gunremax, then gun<i> and gunammo<i> for each gun mount, turret<i>
// for each gun turret, miss<i> and missammo<i> for each missile mount (i from
// 1), then decoys and mass.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "ships/ship_record.h"
#include "ships/ship_values.h"

namespace zkv {

inline constexpr const char* kShipSection = "Ship";
inline constexpr const char* kNoDefaultFileMessage = "No default file found!";

// What the file holds of the page: every value edit as a whole number and the
// autoslide and booster check boxes. Mounts and turrets come from the ship record.
struct ExchangeValues {
  std::array<std::int32_t, kShipValueCount> values{};  // indexed by ShipValue
  bool autoslide = false;
  bool booster = false;
};

// The whole text of an exchange file for the page values and the ship's mounts.
std::string ShipExchangeText(const ExchangeValues& page, const ShipRecord& ship);

// Writes a new exchange file in one step: an existing file at path is
// replaced only once the whole new file is written, and kept when writing fails.
void WriteShipExchange(const std::string& path, const ExchangeValues& page, const ShipRecord& ship);

// The page and the ship record as an import leaves them.
struct ImportedShip {
  ExchangeValues page;
  ShipRecord ship;
};

// Reads an exchange file over the current page values and ship record:
//  - a value missing from the file (or no number) keeps its current value;
//    the booster is unchecked when the file does not name it;
//  - gun and missile mounts take their weapon and count from the file, and
//    keep theirs where the file has no key;
//  - every gun turret takes its gun from the file, gun 0 when it has no key;
//  - the numbers of mounts and turrets never change: keys beyond them are ignored.
// A gun or missile number outside 0..255 raises RangeError before anything is
// returned. A missing file reads as empty; a folder, a pipe or device, or a
// file above kInputFileLimit bytes is refused (Error) before it is read.
ImportedShip ReadShipExchange(const std::string& path, const ExchangeValues& current,
                              const ShipRecord& ship);

// The gun list after an import: a gun mount shows " * " and its ammunition
// when its gun is number 11, the bare gun name otherwise; then the turrets.
inline constexpr std::uint8_t kAmmoShownGun = 11;
std::vector<std::string> ImportedGunLines(const ShipRecord& ship,
                                          const std::vector<std::string>& guns);

// The defaults file of a ship file: Ships\ + the file name without its last
// four characters (its ".iff") + ".def".
std::string DefaultsFilePath(const GameDir& game, const std::string& ship_file);

// The ship file whose defaults "Restore Defaults" reads: the current ship name
// mapped once more through the switch table ([swships]), then looked up in
// the catalogue ([ships]). After a swap this leads back to the file the
// catalogue lists for the chooser's own entry.
std::string DefaultsShipFile(const IniFile& info, const IniFile& switches,
                             const std::string& current_ship_name);

// The file an export writes for a chosen path: its file name in lower case.
// The folder part is kept as chosen, so that it stays reachable on a
// case-sensitive file system.
std::string ExportFilePath(const std::string& chosen);

}  // namespace zkv
