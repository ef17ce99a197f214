// Reading a ship file: the items the editor knows are located with the IFF
// reader, and each value is read at its fixed displacement from its item.
// The file is never parsed as a whole; every other byte is left alone.
#pragma once

#include <cstddef>
#include <string>

#include "gamefile/errors.h"
#include "gamefile/game_paths.h"
#include "ships/ship_record.h"
#include "ships/ship_values.h"

namespace zkv {

// The fixed layout of a ship file's mount FORMs, from the FORM's header. The
// GUNS FORM's mounts (chunks "GUN_") follow its fixed fields; each holds the
// gun type (byte), the ammunition (32 bits) and the hardpoint's name, and the
// lowest byte of its length steps over it. The MISS FORM holds a chunk of the
// missile hardpoints' names, then the missile mounts (chunks "MIS_") of the
// missile type (byte) and the count (32 bits).
inline constexpr std::int32_t kGunsFirstMount = 44;
inline constexpr std::int32_t kGunMountType = 8;  // from the mount chunk
inline constexpr std::int32_t kGunMountAmmo = 12;
inline constexpr std::int32_t kGunMountHardpoint = 16;
inline constexpr std::int32_t kMissNamesChunk = 56;
inline constexpr std::int32_t kMissFirstName = 64;
inline constexpr std::int32_t kMissileMountSize = 16;
inline constexpr std::int32_t kMissileMountCount = 4;  // from the mount's data

// A ship as read from its file, before anything of it is shown.
struct LoadedShip {
  ShipRecord ship;              // offsets, mesh name, mounts, turrets, booster
  ShipValues values{};          // the values of the items present (others 0)
  bool ReducedEditing = false;  // the outer FORM's type does not begin with "S"
};

// More mounts, names or turrets than the editor holds. Loading shows it as the
// range error; it also tells how many the file has, for the messages of the
// writers that refuse to make such a file.
class ShipCapacityError : public RangeError {
 public:
  ShipCapacityError(std::string items, std::size_t count, std::size_t capacity)
      : items_(std::move(items)), count_(count), capacity_(capacity) {}
  const std::string& items() const { return items_; }  // e.g. "gun mounts"
  std::size_t count() const { return count_; }
  std::size_t capacity() const { return capacity_; }

 private:
  std::string items_;
  std::size_t count_;
  std::size_t capacity_;
};

// "would have 17 gun mounts; the editor reads at most 16."
std::string TooManyText(const ShipCapacityError& error);

// The ship file of a catalogue file name: GameDir + "Ships\" + file.
std::string ShipFilePath(const GameDir& game, const std::string& ship_file);

// Locates the known items (each search starting at the last item found) and
// sets the offsets, AutoslideInFile, BoosterInFile and reduced_editing.
void ScanShipFile(const std::string& path, ShipRecord& ship, bool& reduced_editing);
// The gun mounts of the GUNS FORM, in file order.
void ReadGunMounts(const std::string& path, ShipRecord& ship);
// The missile hardpoint names and the missile mounts of the MISS FORM.
void ReadMissileMounts(const std::string& path, ShipRecord& ship);
// The GTUR and MTUR turrets that follow a TLST FORM.
void ReadTurrets(const std::string& path, ShipRecord& ship);

// Refuses (with an Error naming the file and the item) a ship whose items do
// not hold every value that is read and written at its displacement: a value
// of a chunk (PHYS, HITP, DECY, BOOS) lies within its data, a value of a FORM
// (ENGN, GUNS, FSHD, ARMR) within the data of the FORM's first chunk, which
// lies within the FORM; every gun and missile mount chunk holds its weapon
// and count and lies within its FORM; a turret's type chunk holds its byte.
void CheckValuesHeld(const std::string& path, const ShipRecord& ship);

// The whole load: scan, mesh name, mounts, turrets, values and booster
// values (the defaults without a BOOS chunk). A file without a PHYS chunk or
// an ENGN FORM is refused, and so is one whose items do not hold their
// values (CheckValuesHeld); a mount, name or turret beyond the capacities
// (ShipCapacityError), a negative booster value or a mount offset beyond 16
// bits is a RangeError. CurrentShipName and CurrentShipFile are left empty.
LoadedShip ReadShipFile(const std::string& path);

}  // namespace zkv
