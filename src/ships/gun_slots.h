// The gun slots of a ship: the mount chunks of its GUNS FORM, which follow the
// form's 32-byte first chunk from GUNS + 44 on. The Add Guns page reads them
// into a table, copies and deletes slots there, and saves the table back as
// the new set of chunks, correcting the lengths that enclose them (the GUNS
// FORM and every FORM around it, found by walking the file's nesting: in the
// game's files the FORM that holds ENGN and GUNS, and the file's FORM).
//
// The new file is built in the work file tempfgtr.if~ (which stays on disk)
// and replaces the ship file in one atomic step, after every length was
// checked and the new file passed the ship file check (ship_check.h); the
// bookkeeping keys of the settings file are written only after the ship file
// was replaced.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gamefile/game_paths.h"
#include "gamefile/ini_file.h"
#include "ships/ship_record.h"

namespace zkv {

inline constexpr std::size_t kMaxGunSlots = 32;
inline constexpr std::size_t kGunSlotBufferSize = 256;

struct GunSlot {
  std::string name;       // the hardpoint name (chunk byte 16 on)
  std::uint8_t size = 0;  // the chunk's size with its header, even, below 256
  std::array<std::uint8_t, kGunSlotBufferSize> bytes{};  // the chunk, header included
};

// The table of the Add Guns page, owned by the main window. Loading a ship
// anywhere sets the count to 0, so a table with slots always belongs to the
// ship loaded last.
struct GunSlots {
  std::size_t count = 0;
  std::array<GunSlot, kMaxGunSlots> entries{};
  // The ship file the slots were read from; empty unless the last read
  // finished (a read that stopped part-way leaves a table that can't be saved).
  std::string ship_file;
};

// Reads the slot chunks of the GUNS FORM at guns_offset into the table, in
// file order. A chunk of 256 bytes or more, or a 33rd slot, stops the read
// with a RangeError; the slots read so far stay in the table.
void ReadGunSlots(const std::string& path, std::int32_t guns_offset, GunSlots& table);

// Appends a copy of slot `selected` as the new last slot. A position that is
// no slot raises a RangeError and changes nothing. A copy that would give the
// ship more gun mounts than the loader reads (kMaxMounts) is refused with an
// Error naming the ship file, and changes nothing either.
void CopyGunSlot(GunSlots& table, int selected);

// Removes slot `selected`; the slots behind it move up by one. Returns the
// position to select afterwards: the one before, or the first. A position
// that is no slot raises a RangeError and changes nothing.
int DeleteGunSlot(GunSlots& table, int selected);

// Why the table can't be saved into (or edited for) the loaded ship, or
// empty when it can: a ship in reduced editing, a ship file without a GUNS
// form followed by a MISS form, or a table that is not a complete read of
// the loaded ship's file (empty, or read before another ship was loaded).
std::string GunSlotsRefusal(const GameDir& game, const ShipRecord& ship, bool reduced_editing,
                            const GunSlots& table);

// What a save did: the change in size of the GUNS form.
struct GunSlotsSaved {
  std::int32_t delta = 0;
};

// Writes the table as the ship's new gun slots (see above), then the keys of
// the settings file's section named by the ship file: Guns (the count),
// Gun1, Gun2, ... (each slot's data offset from the GUNS header) and the
// size change added to misspowr, bdecy, nfshpowr and armrdata where they
// hold a value of at least 1. A refusal (GunSlotsRefusal), a MISS form that
// does not begin where the GUNS form ends, a file whose items do not nest,
// or a length outside 0..65535 raises an error before anything is written;
// a failure while the work file is built or copied, or a new file that does
// not pass the check, leaves the ship file and the settings as they were.
GunSlotsSaved SaveGunSlots(const GameDir& game, const ShipRecord& ship, bool reduced_editing,
                           const GunSlots& table, IniFile& info);

}  // namespace zkv
