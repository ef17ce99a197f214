/*
 * Reads a ship's gun slots into a table, edits the table in memory and writes it back as the new
 * contents of the GUNS form. ReadGunSlots records the file's path only once it has finished, and
 * SaveGunSlots, through GunSlotsRefusal, accepts only a table that carries the path of the loaded
 * ship. Saving joins head, slots and tail, corrects the enclosing lengths, writes the work file,
 * has it checked and put in place, and then updates the settings.
 */
#include "ships/gun_slots.h"

#include <limits>

#include "gamefile/byte_order.h"
#include "gamefile/checked_save.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/iff_reader.h"
#include "gamefile/numbers.h"
#include "gamefile/settings_keys.h"
#include "ships/ship_check.h"
#include "ships/ship_file.h"
#include "ships/ship_saver.h"

namespace zkv {

namespace {

constexpr const char* kCarriedKeys[] = {"misspowr", "bdecy", "nfshpowr", "armrdata"};

// CheckRange throws ahead of the store, so a length that needs more than 16 bits is not silently
// cut short.
void SetLowWordBE(Bytes& b, std::int32_t at, std::int64_t value) {
  StoreBe16(&b[static_cast<std::size_t>(at)],
            static_cast<std::uint16_t>(CheckRange(value, 0, 65535)));
}

// A slot chunk's size: the lowest byte of its length + 8, rounded up to even.
std::int32_t SlotSize(const std::string& path, std::int32_t chunk) {
  // The length is big-endian, so its lowest byte is the last one of the header. A length of 33
  // gives 41, rounded up to 42. The result is at least 8, so a loop that adds it always moves on.
  std::int32_t size = ReadByteAt(path, chunk + kIffChunkHeader - 1) + kIffChunkHeader;
  if (size % 2 != 0) ++size;
  return size;
}

std::string CannotChange(const std::string& path, const std::string& why) {
  return "Can't change the gun slots of " + path + ": " + why + ".";
}

}  // namespace

void ReadGunSlots(const std::string& path, std::int32_t guns_offset, GunSlots& table) {
  table.count = 0;
  table.ship_file.clear();
  // The length leaves out the form's first 8 bytes, so this end lies 8 bytes before the real one;
  // a slot larger than a bare header still starts before it. Two slots of 40 bytes make a length
  // of 116 and an end of 72: the loop reads at 0 and 40 and stops at 80.
  const std::int32_t end = IffLengthLowWordAt(path, guns_offset) - kGunsFirstMount;
  std::int32_t p = 0;
  while (p < end) {
    const std::int32_t chunk = guns_offset + kGunsFirstMount + p;
    const std::int32_t size = SlotSize(path, chunk);
    // A size below 256 fits the buffer and also the one-byte size field.
    if (size >= static_cast<std::int32_t>(kGunSlotBufferSize)) throw RangeError();
    if (table.count >= kMaxGunSlots) throw RangeError();
    GunSlot& slot = table.entries[table.count];
    slot = GunSlot{};
    ReadStringAt(path, chunk + 16, slot.name);
    slot.size = static_cast<std::uint8_t>(size);
    if (ReadBytesAt(path, chunk, slot.bytes, size) != size) throw IoError(kIoReadBeyondEnd, path);
    // Counted only after its bytes were read in full, so a failed read leaves no half-filled slot
    // within the count.
    ++table.count;
    p += size;
  }
  table.ship_file = path;
}

void CopyGunSlot(GunSlots& table, int selected) {
  if (selected < 0 || static_cast<std::size_t>(selected) >= table.count) throw RangeError();
  if (table.count >= kMaxMounts) {
    // Every slot is a gun mount the loader reads; a file with more would not load.
    throw Error("The ship file " + table.ship_file + " " +
                TooManyText(ShipCapacityError("gun mounts", table.count + 1, kMaxMounts)) +
                " The slot was not copied.");
  }
  if (table.count >= kMaxGunSlots) throw RangeError();
  table.entries[table.count] = table.entries[static_cast<std::size_t>(selected)];
  ++table.count;
}

int DeleteGunSlot(GunSlots& table, int selected) {
  if (selected < 0 || static_cast<std::size_t>(selected) >= table.count) throw RangeError();
  // The entry behind the new last slot keeps its old contents; count alone tells which entries are
  // valid.
  for (auto i = static_cast<std::size_t>(selected); i + 1 < table.count; ++i) {
    table.entries[i] = table.entries[i + 1];
  }
  --table.count;
  // Deleting slot 5 selects 4; deleting 1 or 0 selects 0, even when the table is now empty.
  return selected <= 1 ? 0 : selected - 1;
}

std::string GunSlotsRefusal(const GameDir& game, const ShipRecord& ship, bool reduced_editing,
                            const GunSlots& table) {
  if (reduced_editing) {
    return "The gun slots of this ship can't be changed: its ship file is edited in reduced mode.";
  }
  if (!Present(ship.GunsOffset) || !Present(ship.MissOffset) ||
      ship.MissOffset <= ship.GunsOffset) {
    return "The gun slots of this ship can't be changed: its ship file has no GUNS form followed "
           "by a MISS form.";
  }
  // A table emptied by DeleteGunSlot is refused here too, so a save writes at least one slot.
  if (table.count == 0 || ship.CurrentShipFile.empty() ||
      table.ship_file != ShipFilePath(game, ship.CurrentShipFile)) {
    return "The list of gun slots no longer belongs to the loaded ship. Please choose the ship "
           "again.";
  }
  return {};
}

GunSlotsSaved SaveGunSlots(const GameDir& game, const ShipRecord& ship, bool reduced_editing,
                           const GunSlots& table, IniFile& info) {
  const std::string refusal = GunSlotsRefusal(game, ship, reduced_editing, table);
  if (!refusal.empty()) throw Error(refusal);
  const std::string path = ShipFilePath(game, ship.CurrentShipFile);
  const std::string work = WorkFilePath(game);
  // With equal paths, building the new file would overwrite the old one before the check.
  if (work == path) throw Error("The ship file " + path + " can't be its own work file.");
  const std::int32_t g = ship.GunsOffset;
  const std::int32_t m = ship.MissOffset;

  // Everything between GUNS + 44 and MISS is replaced by the table, so the
  // slot chunks in the file must fill exactly that stretch.
  const std::int32_t old_length = IffLengthLowWordAt(path, g);
  // With GUNS at 1000 and a length of 116, MISS must begin at 1000 + 8 + 116 = 1124.
  if (static_cast<std::int64_t>(g) + kIffChunkHeader + old_length != m) {
    throw Error(CannotChange(path, "its MISS form does not begin where the GUNS form ends"));
  }
  // In that example two slots of 40 bytes take the walk from 1044 over 1084 to 1124. A chunk that
  // runs past MISS ends the loop beyond it and is refused.
  std::int64_t walked = g + kGunsFirstMount;
  while (walked < m) walked += SlotSize(path, static_cast<std::int32_t>(walked));
  if (walked != m) throw Error(CannotChange(path, "its gun slot chunks do not fill the GUNS form"));

  // The FORMs whose lengths change with the slots: GUNS and every FORM that
  // encloses it, found by walking the file's nesting.
  const Bytes old_file = ReadWholeFile(path);
  const IffStructure structure = ReadIffStructure(old_file);
  if (!structure.Sound()) {
    throw Error(CannotChange(path, "its items do not nest (" + structure.Fault + ")"));
  }
  const int guns_node = structure.Find(g, kIffFormHeader);
  if (guns_node < 0) throw Error(CannotChange(path, "its GUNS form is not an item of it"));

  // The new file in memory: the head up to GUNS + 44, the slots, the rest from MISS on.
  Bytes head(old_file.begin(), old_file.begin() + g + kGunsFirstMount);
  Bytes body;
  std::vector<std::int32_t> data_offsets;
  for (std::size_t i = 0; i < table.count; ++i) {
    const GunSlot& slot = table.entries[i];
    // Taken before the slot is appended: behind one slot of 40 bytes, the second has its data at
    // 44 + 40 + 8 = 92.
    data_offsets.push_back(kGunsFirstMount + static_cast<std::int32_t>(body.size()) +
                           kIffChunkHeader);
    body.insert(body.end(), slot.bytes.begin(), slot.bytes.begin() + slot.size);
  }
  const std::int64_t end = static_cast<std::int64_t>(g) + kGunsFirstMount + body.size();
  const std::int64_t new_length = end - g - kIffChunkHeader;
  // A third slot of 40 bytes raises the length from 116 to 156, a delta of 40.
  const auto delta = static_cast<std::int32_t>(new_length - old_length);
  // Every length is checked before the first byte is written.
  SetLowWordBE(head, g + kIffLengthLowWord, new_length);
  // An enclosing FORM begins before GUNS, so its length field lies within head. It grows by the
  // same delta, as nothing else inside it changes size.
  for (const int form : structure.Ancestors(guns_node)) {
    const std::int32_t at = structure.Nodes[static_cast<std::size_t>(form)].Offset;
    SetLowWordBE(head, at + kIffLengthLowWord, CorrectedLengthWord(old_file, at, delta, path));
  }
  if (end > std::numeric_limits<std::int32_t>::max()) throw RangeError();
  const Bytes tail(old_file.begin() + m, old_file.end());

  CreateEmptyFile(work);
  WriteBytesAt(work, 0, head, static_cast<std::int32_t>(head.size()));
  if (!body.empty()) {
    WriteBytesAt(work, g + kGunsFirstMount, body, static_cast<std::int32_t>(body.size()));
  }
  if (!tail.empty()) {
    WriteBytesAt(work, static_cast<std::int32_t>(end), tail,
                 static_cast<std::int32_t>(tail.size()));
  }
  // The false demands that the new file load in full editing; the trailer, that the bytes behind
  // the file's FORM stay the same. An exception here skips the settings below.
  ReplaceShipFile(work, {path, false, ShipFileTrailer(old_file)});

  // The bookkeeping follows the file that is now on disk.
  // All of it in one write of the settings file.
  const std::string& section = ship.CurrentShipFile;
  std::vector<std::pair<std::string, std::string>> keys;
  keys.emplace_back(settings::kSlotCount, std::to_string(table.count));
  for (std::size_t n = 0; n < data_offsets.size(); ++n) {
    keys.emplace_back(settings::kSlotOffsetPrefix + std::to_string(n + 1),
                      std::to_string(data_offsets[n]));
  }
  for (const char* key : kCarriedKeys) {
    const std::int32_t value = info.ReadInteger(section, key, 0);
    // An absent key reads as 0 and is not created. With a delta of 40, a value of 1500 becomes
    // 1540.
    if (value >= 1) keys.emplace_back(key, std::to_string(value + delta));
  }
  info.WriteStrings(section, keys);
  return {delta};
}

}  // namespace zkv
