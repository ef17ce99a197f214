/*
 * Loads a ship file into a LoadedShip, with the ship record as the state all steps share. The scan
 * comes first and stores the offsets of the known items; the mount and turret readers start from
 * the file and those offsets and add offsets of their own. CheckValuesHeld then tests all of these
 * against the chunk lengths, and only after it are the page and booster values read. A problem
 * found on the way leaves as an exception, so the caller gets a complete ship or none.
 */
#include "ships/ship_file.h"

#include <limits>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/iff_reader.h"
#include "gamefile/numbers.h"

namespace zkv {

namespace {

// Raises the capacity error when a list read from the file holds more than
// the editor keeps.
template <typename T>
void CheckCapacity(const std::vector<T>& items, std::size_t capacity, const char* what) {
  // A list of exactly the capacity passes. Callers collect the whole list first, so the error
  // carries the file's real count.
  if (items.size() > capacity) throw ShipCapacityError(what, items.size(), capacity);
}

// Mount offsets are kept in 16 bits. Checking before the cast makes 65536 an error instead of
// offset 0.
std::uint16_t MountOffset(std::int64_t offset) {
  return static_cast<std::uint16_t>(CheckRange(offset, 0, 65535));
}

// The file holds a single here, while the page shows whole numbers. Halves go to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int64_t ReadShownSingle(const std::string& path, std::int32_t offset) {
  float value = 0;
  ReadFloatAt(path, offset, value, 0);
  return RoundHalfEven(value);
}

// Searches from the last item found; a found item becomes the new start.
class ItemSearch {
 public:
  explicit ItemSearch(int handle) : handle_(handle) {}

  // The 8 is the size of a chunk header (id and length); a FORM header has 12 bytes because its
  // type follows. With advance false the item is looked up without moving the start for later
  // searches.
  std::int32_t Chunk(const char* id, bool advance = true) { return Find(id, 8, advance); }
  std::int32_t Form(const char* type) { return Find(type, 12, true); }
  void StartAt(std::int32_t offset) { start_ = offset; }

 private:
  // Rewinding and seeking each time makes the result depend on start_ alone, not on where the last
  // search left the handle. A search that finds nothing leaves start_ unchanged, so one absent
  // item does not disturb the search for the next.
  std::int32_t Find(const char* id, std::int32_t header_size, bool advance) {
    IffRewind(handle_);
    IffSeek(handle_, start_);
    IffItem item;
    IffFindItem(handle_, item, id, header_size);
    if (advance && Present(item.Offset)) start_ = item.Offset;
    return item.Offset;
  }

  int handle_;
  std::int32_t start_ = 0;
};

std::string NotAShipFile(const std::string& path, const char* missing) {
  return "The file " + path + " is not a ship file: it has no " + missing + ".";
}

// Near the end of the file the result is shorter than four characters, holding just the bytes that
// were read.
std::string IdAt(const std::string& path, std::int32_t at) {
  std::uint8_t b[4] = {};
  const std::int32_t got = ReadBytesAt(path, at, b, 4);
  return std::string(reinterpret_cast<const char*>(b), static_cast<std::size_t>(got));
}

// Whether `size` bytes at `at` lie within the data of the chunk whose header
// is at `chunk`, and the chunk's data ends by `limit`.
bool ChunkHolds(const std::string& path, std::int32_t chunk, std::int64_t at, std::int64_t size,
                std::int64_t limit = std::numeric_limits<std::int64_t>::max()) {
  // The sums are made in 64 bits so that a huge length in the file cannot wrap them. A chunk at
  // 100 with length 20 has its data at 108 to 127: a 4-byte value at 124 fits, one at 125 does
  // not.
  const std::int64_t data = static_cast<std::int64_t>(chunk) + kIffChunkHeader;
  const std::int64_t data_end = data + IffLengthAt(path, chunk);
  return data <= at && at + size <= data_end && data_end <= limit;
}

struct ItemKind {
  const char* id;
  bool form;
};

// The form flag decides where CheckValuesHeld looks for a value: in the item's own data or in the
// first chunk of the FORM. The id serves its messages.
ItemKind KindOf(ShipItem item) {
  switch (item) {
    case ShipItem::kPhys:
      return {"PHYS", false};
    case ShipItem::kHitp:
      return {"HITP", false};
    case ShipItem::kEngn:
      return {"ENGN", true};
    case ShipItem::kGuns:
      return {"GUNS", true};
    case ShipItem::kDecy:
      return {"DECY", false};
    case ShipItem::kFshd:
      return {"FSHD", true};
    case ShipItem::kArmr:
      return {"ARMR", true};
  }
  return {"?", false};
}

// A value of a chunk lies in its data; one of a FORM in the data of the
// FORM's first chunk, which ends within the FORM.
bool ItemHolds(const std::string& path, std::int32_t item, bool form, std::int64_t at,
               std::int64_t size) {
  if (!form) return ChunkHolds(path, item, at, size);
  const std::int32_t first = item + kIffFormHeader;
  // The length of a FORM counts its type word, so the end is measured from behind the 8 bytes of
  // id and length, not from behind the whole FORM header.
  const std::int64_t form_end =
      static_cast<std::int64_t>(item) + kIffChunkHeader + IffLengthAt(path, item);
  // A nested FORM in first place is refused, since its data begins with a type word and not with
  // values.
  return IdAt(path, first) != "FORM" && ChunkHolds(path, first, at, size, form_end);
}

// Reads one kind of turret with a handle of its own, each find going on from the one before. The
// list ends at the first turret whose DATA or type chunk is not found, and that turret is not
// added. Without a TLST FORM the list stays empty.
template <typename Turret>
void ReadTurretKind(const std::string& path, const char* form, const char* type_chunk,
                    std::vector<Turret>& turrets, const char* what) {
  IffHandle handle(path);
  IffRewind(handle);
  if (!Present(IffFindForm(handle, "TLST"))) return;
  while (IffFindForm(handle, form) >= 0) {
    const std::int32_t data = IffFindChunk(handle, "DATA");
    if (data < 0) break;
    Turret turret;
    ReadStringAt(path, data + 8, turret.TurretName);
    const std::int32_t type = IffFindChunk(handle, type_chunk);
    if (type < 0) break;
    // This is the offset of the data byte, not of the chunk; CheckValuesHeld takes the 8 header
    // bytes off again to reach the chunk.
    turret.TypeOffset = type + kIffChunkHeader;
    const std::uint8_t number = ReadByteAt(path, turret.TypeOffset);
    // Chosen at compile time by the member the turret type has, so one template serves guns and
    // missiles.
    if constexpr (requires { turret.GunType; }) {
      turret.GunType = number;
    } else {
      turret.MissileType = number;
    }
    turrets.push_back(std::move(turret));
  }
  CheckCapacity(turrets, kMaxTurrets, what);
}

}  // namespace

std::string TooManyText(const ShipCapacityError& error) {
  return "would have " + std::to_string(error.count()) + " " + error.items() +
         "; the editor reads at most " + std::to_string(error.capacity()) + ".";
}

std::string ShipFilePath(const GameDir& game, const std::string& ship_file) {
  return game.Path("Ships\\" + ship_file);
}

// The order of the searches is part of the result: each item found becomes the start for the next
// one, so moving a call changes where the later ids are looked for.
void ScanShipFile(const std::string& path, ShipRecord& ship, bool& reduced_editing) {
  IffHandle handle(path);
  IffRewind(handle);
  reduced_editing = false;
  ItemSearch search(handle);
  ship.BaseOffset = search.Chunk("BASE");
  // Byte 8 is the first letter of the outer FORM's type, behind its id and length.
  reduced_editing = ReadByteAt(path, 8) != 'S';

  ship.PhysOffset = search.Chunk("PHYS");
  // The start stays at PHYS here, so HITP is found whether it lies before or after SLID.
  ship.SlidOffset = search.Chunk("SLID", false);
  ship.AutoslideInFile = ship.SlidOffset >= 0;
  ship.HitpOffset = search.Chunk("HITP");
  ship.EngnOffset = search.Form("ENGN");
  ship.BoosOffset = search.Chunk("BOOS");
  ship.BoosterInFile = ship.BoosOffset >= 0;
  ship.GunsOffset = search.Form("GUNS");
  ship.MissOffset = search.Form("MISS");
  // Without a MISS FORM the decoys count as absent, even if the file has a DECY chunk.
  ship.DecyOffset = Present(ship.MissOffset) ? search.Chunk("DECY") : -1;
  ship.FshdOffset = search.Form("FSHD");
  ship.ArmrOffset = search.Form("ARMR");
}

void ReadGunMounts(const std::string& path, ShipRecord& ship) {
  ship.GunMounts.clear();
  const std::int32_t guns = ship.GunsOffset;
  // The length counts from behind the 8-byte header but kGunsFirstMount from the header itself, so
  // end falls 8 bytes short of the real end. Just a bare chunk header could start in that gap.
  // With a length of 84 the mounts fill bytes 44 to 91 and end is 40: two mounts of 24 bytes start
  // at 0 and 24, and the loop stops at 48.
  const std::int32_t end = IffLengthLowWordAt(path, guns) - kGunsFirstMount;
  // Where the mounts lie first, so that a file with too many tells how many.
  std::vector<std::int32_t> distances;
  for (std::int32_t distance = 0; distance < end;) {
    distances.push_back(distance);
    // IFF lengths are stored high byte first, so the lowest byte is the last of the header. The
    // header size is added each time, so even a length of 0 moves the loop on.
    std::int32_t size =
        ReadByteAt(path, guns + kGunsFirstMount + distance + kIffChunkHeader - 1) + kIffChunkHeader;
    // Chunks start at even distances: a length of 17 gives 25 bytes with the header and a step of
    // 26.
    if (size % 2 != 0) ++size;
    distance += size;
  }
  CheckCapacity(distances, kMaxMounts, "gun mounts");
  for (const std::int32_t distance : distances) {
    const std::int32_t at = guns + kGunsFirstMount + distance;
    GunMount mount;
    mount.GunType = ReadByteAt(path, at + kGunMountType);
    mount.Ammo = ReadDWordAt(path, at + kGunMountAmmo);
    ReadStringAt(path, at + kGunMountHardpoint, mount.HardpointName);
    // Counted from the GUNS header to the mount's data: the first mount gets 0 + 44 + 8 = 52.
    mount.DataOffset =
        MountOffset(static_cast<std::int64_t>(distance) + kGunsFirstMount + kIffChunkHeader);
    ship.GunMounts.push_back(std::move(mount));
  }
}

void ReadMissileMounts(const std::string& path, ShipRecord& ship) {
  ship.MissileHardpointNames.clear();
  ship.MissileMounts.clear();
  const std::int32_t miss = ship.MissOffset;
  const std::int32_t names_length = IffLengthLowWordAt(path, miss + kMissNamesChunk);
  const std::int64_t names_end = static_cast<std::int64_t>(miss) + kMissFirstName + names_length;
  std::int64_t at = static_cast<std::int64_t>(miss) + kMissFirstName;
  while (at < names_end) {
    std::string name;
    // ReadStringAt returns the step to the next name.
    at += ReadStringAt(path, static_cast<std::int32_t>(at), name);
    // An empty name is the pad byte that makes the chunk's length even, not a hardpoint.
    if (!name.empty()) ship.MissileHardpointNames.push_back(std::move(name));
  }
  CheckCapacity(ship.MissileHardpointNames, kMaxMounts, "missile hardpoint names");
  // Like the other miss offsets, form_end counts from the FORM's header, hence the 8 bytes added
  // to the length. With a FORM length of 108 and 20 bytes of names it is 116, which leaves 116 -
  // 84 = 32 bytes, or two mounts.
  const std::int32_t form_end = IffLengthLowWordAt(path, miss) + kIffChunkHeader;
  // truncates like div
  const std::int32_t count = (form_end - (kMissFirstName + names_length)) / kMissileMountSize;
  // Tested before a mount is read. A count of zero or less passes and simply leaves the list
  // empty.
  if (count > static_cast<std::int32_t>(kMaxMounts)) {
    throw ShipCapacityError("missile mounts", static_cast<std::size_t>(count), kMaxMounts);
  }
  for (std::int32_t i = 0; i < count; ++i) {
    // Counted back from the end of the FORM, so the last mount always ends where the FORM does.
    // With form_end 116 and two mounts, the data lies at 92 and 108, each behind its 8-byte chunk
    // header.
    const std::int32_t data = form_end - kIffChunkHeader - kMissileMountSize * (count - 1 - i);
    MissileMount mount;
    mount.MissileType = ReadByteAt(path, miss + data);
    mount.Count = ReadDWordAt(path, miss + data + kMissileMountCount);
    mount.DataOffset = MountOffset(data);
    ship.MissileMounts.push_back(mount);
  }
}

// Each kind is read in a pass of its own from the start of the file, so the order between gun and
// missile turrets is not kept.
void ReadTurrets(const std::string& path, ShipRecord& ship) {
  ship.GunTurrets.clear();
  ship.MissileTurrets.clear();
  ReadTurretKind(path, "GTUR", "BULL", ship.GunTurrets, "gun turrets");
  ReadTurretKind(path, "MTUR", "MISL", ship.MissileTurrets, "missile turrets");
}

// Needs the offsets from the scan and from the mount and turret readers, so it runs after them.
// Absent items are skipped, and the first item that fails ends the check, because refuse throws.
void CheckValuesHeld(const std::string& path, const ShipRecord& ship) {
  const auto refuse = [&path](const std::string& what, std::int32_t offset,
                              const std::string& detail) {
    throw Error("The ship file " + path + " can't be edited: its " + what + " at offset " +
                HexOffset(offset) + " " + detail + ".");
  };
  for (const ShipValueField& field : kShipValueFields) {
    const std::int32_t item = ItemOffset(ship, field.item);
    if (!Present(item)) continue;
    const ItemKind kind = KindOf(field.item);
    // Whole numbers and singles both take 4 bytes, so one size fits every field of the table.
    if (!ItemHolds(path, item, kind.form, static_cast<std::int64_t>(item) + field.displacement,
                   4)) {
      refuse(std::string(kind.id) + (kind.form ? " form" : " chunk"), item,
             "does not hold the value at " + std::string(kind.id) + " + 0x" +
                 HexOffset(field.displacement));
    }
  }
  if (ship.BoosterInFile) {
    for (const std::int32_t displacement : kBoosterDisplacements) {
      if (!ChunkHolds(path, ship.BoosOffset,
                      static_cast<std::int64_t>(ship.BoosOffset) + displacement, 4)) {
        refuse("BOOS chunk", ship.BoosOffset,
               "does not hold the booster value at BOOS + 0x" + HexOffset(displacement));
      }
    }
  }
  // A mount's chunk holds its weapon and count (8 data bytes) and lies within
  // its FORM; a gun mount is stepped over by the lowest byte of its length.
  if (Present(ship.GunsOffset)) {
    // The low half of the length is used, as in ReadGunMounts, so both agree on where the FORM
    // ends.
    const std::int64_t guns_end = static_cast<std::int64_t>(ship.GunsOffset) + kIffChunkHeader +
                                  IffLengthLowWordAt(path, ship.GunsOffset);
    for (const GunMount& m : ship.GunMounts) {
      const std::int32_t chunk = ship.GunsOffset + m.DataOffset - kIffChunkHeader;
      // A longer chunk would break the stepping in ReadGunMounts: a length of 260 has the lowest
      // byte 4, and the next mount would be looked for inside this one.
      if (IffLengthAt(path, chunk) > 255 ||
          !ChunkHolds(path, chunk, chunk + kIffChunkHeader, 8, guns_end)) {
        refuse("gun mount", chunk, "does not hold a gun type and ammunition within the GUNS form");
      }
    }
  }
  if (Present(ship.MissOffset)) {
    const std::int64_t miss_end = static_cast<std::int64_t>(ship.MissOffset) + kIffChunkHeader +
                                  IffLengthLowWordAt(path, ship.MissOffset);
    for (const MissileMount& m : ship.MissileMounts) {
      // DataOffset points behind the chunk header, so taking the header off gives the chunk whose
      // length is tested.
      const std::int32_t chunk = ship.MissOffset + m.DataOffset - kIffChunkHeader;
      if (!ChunkHolds(path, chunk, chunk + 8, 8, miss_end)) {
        refuse("missile mount", chunk,
               "does not hold a missile type and count within the MISS form");
      }
    }
  }
  for (const GunTurret& t : ship.GunTurrets) {
    if (!ChunkHolds(path, t.TypeOffset - 8, t.TypeOffset, 1)) {
      refuse("BULL chunk", t.TypeOffset - 8, "does not hold the gun of its turret");
    }
  }
  for (const MissileTurret& t : ship.MissileTurrets) {
    if (!ChunkHolds(path, t.TypeOffset - 8, t.TypeOffset, 1)) {
      refuse("MISL chunk", t.TypeOffset - 8, "does not hold the missile of its turret");
    }
  }
}

LoadedShip ReadShipFile(const std::string& path) {
  LoadedShip loaded;
  ShipRecord& ship = loaded.ship;
  ScanShipFile(path, ship, loaded.ReducedEditing);
  // PHYS and ENGN are the two items a ship cannot do without; the others may be absent, and their
  // values then stay 0.
  if (!Present(ship.PhysOffset)) throw Error(NotAShipFile(path, "PHYS chunk"));
  if (!Present(ship.EngnOffset)) throw Error(NotAShipFile(path, "ENGN form"));

  if (Present(ship.BaseOffset)) ReadStringAt(path, ship.BaseOffset + 8, ship.MeshName);
  if (Present(ship.GunsOffset)) ReadGunMounts(path, ship);
  if (Present(ship.MissOffset)) ReadMissileMounts(path, ship);
  ReadTurrets(path, ship);
  // Has to come before the values are read; otherwise a chunk that is too short would yield bytes
  // of whatever follows it.
  CheckValuesHeld(path, ship);

  for (int v = 0; v < kShipValueCount; ++v) {
    // The same index serves the table and the values, so kShipValueFields must keep the order of
    // ShipValue.
    const ShipValueField& field = kShipValueFields[v];
    const std::int32_t item = ItemOffset(ship, field.item);
    if (!Present(item)) continue;
    loaded.values[v] = field.integer ? ReadDWordAt(path, item + field.displacement)
                                     : ReadShownSingle(path, item + field.displacement);
  }

  ship.BoosterWanted = ship.BoosterInFile;
  // The defaults are set first and stay for a ship without a BOOS chunk; with one, each of them is
  // replaced.
  ship.BoosterValues = kDefaultBoosterValues;
  if (ship.BoosterInFile) {
    for (std::size_t i = 0; i < kBoosterValueCount; ++i) {
      const std::int64_t value = ReadShownSingle(path, ship.BoosOffset + kBoosterDisplacements[i]);
      // The rounded value is still 64 bits wide here, so a negative or too large one is refused
      // before it is narrowed.
      ship.BoosterValues[i] =
          static_cast<std::int32_t>(CheckRange(value, 0, std::numeric_limits<std::int32_t>::max()));
    }
  }
  return loaded;
}

}  // namespace zkv
