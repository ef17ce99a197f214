#include "ships/ship_file.h"

#include <limits>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/iff_reader.h"
#include "gamefile/numbers.h"

namespace zkv {

namespace {

constexpr std::int32_t kFirstGunMount = 44;  // from the GUNS header
constexpr std::int32_t kMissileNames = 56;   // the names chunk, from the MISS header

// The big-endian low half of an item's length field (header + 6).
std::int32_t LengthLowWord(const std::string& path, std::int32_t header) {
  const std::uint16_t word = ReadWordAt(path, header + 6);
  return ((word & 0xFF) << 8) | (word >> 8);
}

template <typename T>
void AppendWithin(std::vector<T>& items, T item, std::size_t capacity) {
  if (items.size() >= capacity) throw RangeError();
  items.push_back(std::move(item));
}

std::uint16_t MountOffset(std::int64_t offset) {
  return static_cast<std::uint16_t>(CheckRange(offset, 0, 65535));
}

std::int64_t ReadShownSingle(const std::string& path, std::int32_t offset) {
  float value = 0;
  ReadFloatAt(path, offset, value, 0);
  return RoundHalfEven(value);
}

// Searches from the last item found; a found item becomes the new start.
class ItemSearch {
 public:
  explicit ItemSearch(int handle) : handle_(handle) {}

  std::int32_t Chunk(const char* id, bool advance = true) { return Find(id, 8, advance); }
  std::int32_t Form(const char* type) { return Find(type, 12, true); }
  void StartAt(std::int32_t offset) { start_ = offset; }

 private:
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

template <typename Turret>
void ReadTurretKind(const std::string& path, const char* form, const char* type_chunk,
                    std::vector<Turret>& turrets) {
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
    turret.TypeOffset = type + 8;
    const std::uint8_t number = ReadByteAt(path, turret.TypeOffset);
    if constexpr (requires { turret.GunType; }) {
      turret.GunType = number;
    } else {
      turret.MissileType = number;
    }
    AppendWithin(turrets, std::move(turret), kMaxTurrets);
  }
}

}  // namespace

std::string ShipFilePath(const GameDir& game, const std::string& ship_file) {
  return game.Path("Ships\\" + ship_file);
}

void ScanShipFile(const std::string& path, ShipRecord& ship, bool& reduced_editing) {
  IffHandle handle(path);
  IffRewind(handle);
  reduced_editing = false;
  ItemSearch search(handle);
  ship.BaseOffset = search.Chunk("BASE");
  reduced_editing = ReadByteAt(path, 8) != 'S';

  ship.PhysOffset = search.Chunk("PHYS");
  ship.SlidOffset = search.Chunk("SLID", false);
  ship.AutoslideInFile = ship.SlidOffset >= 0;
  ship.HitpOffset = search.Chunk("HITP");
  ship.EngnOffset = search.Form("ENGN");
  ship.BoosOffset = search.Chunk("BOOS");
  ship.BoosterInFile = ship.BoosOffset >= 0;
  ship.GunsOffset = search.Form("GUNS");
  ship.MissOffset = search.Form("MISS");
  ship.DecyOffset = Present(ship.MissOffset) ? search.Chunk("DECY") : -1;
  ship.FshdOffset = search.Form("FSHD");
  ship.ArmrOffset = search.Form("ARMR");
}

void ReadGunMounts(const std::string& path, ShipRecord& ship) {
  ship.GunMounts.clear();
  const std::int32_t guns = ship.GunsOffset;
  const std::int32_t end = LengthLowWord(path, guns) - kFirstGunMount;
  std::int32_t distance = 0;
  while (distance < end) {
    const std::int32_t at = guns + kFirstGunMount + distance;
    GunMount mount;
    std::int32_t size = ReadByteAt(path, at + 7) + 8;
    if (size % 2 != 0) ++size;
    mount.GunType = ReadByteAt(path, at + 8);
    mount.Ammo = ReadDWordAt(path, at + 12);
    ReadStringAt(path, at + 16, mount.HardpointName);
    mount.DataOffset = MountOffset(static_cast<std::int64_t>(distance) + kFirstGunMount + 8);
    AppendWithin(ship.GunMounts, std::move(mount), kMaxMounts);
    distance += size;
  }
}

void ReadMissileMounts(const std::string& path, ShipRecord& ship) {
  ship.MissileHardpointNames.clear();
  ship.MissileMounts.clear();
  const std::int32_t miss = ship.MissOffset;
  const std::int32_t names_length = LengthLowWord(path, miss + kMissileNames);
  const std::int64_t names_end = static_cast<std::int64_t>(miss) + 64 + names_length;
  std::int64_t at = static_cast<std::int64_t>(miss) + 64;
  while (at < names_end) {
    std::string name;
    at += ReadStringAt(path, static_cast<std::int32_t>(at), name);
    // An empty name is the pad byte that makes the chunk's length even, not a hardpoint.
    if (!name.empty()) AppendWithin(ship.MissileHardpointNames, std::move(name), kMaxMounts);
  }
  const std::int32_t form_end = LengthLowWord(path, miss) + 8;
  const std::int32_t count = (form_end - (64 + names_length)) / 16;  // truncates like div
  if (count > static_cast<std::int32_t>(kMaxMounts)) throw RangeError();
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t data = form_end - 8 - 16 * (count - 1 - i);
    MissileMount mount;
    mount.MissileType = ReadByteAt(path, miss + data);
    mount.Count = ReadDWordAt(path, miss + data + 4);
    mount.DataOffset = MountOffset(data);
    ship.MissileMounts.push_back(mount);
  }
}

void ReadTurrets(const std::string& path, ShipRecord& ship) {
  ship.GunTurrets.clear();
  ship.MissileTurrets.clear();
  ReadTurretKind(path, "GTUR", "BULL", ship.GunTurrets);
  ReadTurretKind(path, "MTUR", "MISL", ship.MissileTurrets);
}

LoadedShip ReadShipFile(const std::string& path) {
  LoadedShip loaded;
  ShipRecord& ship = loaded.ship;
  ScanShipFile(path, ship, loaded.ReducedEditing);
  if (!Present(ship.PhysOffset)) throw Error(NotAShipFile(path, "PHYS chunk"));
  if (!Present(ship.EngnOffset)) throw Error(NotAShipFile(path, "ENGN form"));

  if (Present(ship.BaseOffset)) ReadStringAt(path, ship.BaseOffset + 8, ship.MeshName);
  if (Present(ship.GunsOffset)) ReadGunMounts(path, ship);
  if (Present(ship.MissOffset)) ReadMissileMounts(path, ship);
  ReadTurrets(path, ship);

  for (int v = 0; v < kShipValueCount; ++v) {
    const ShipValueField& field = kShipValueFields[v];
    const std::int32_t item = ItemOffset(ship, field.item);
    if (!Present(item)) continue;
    loaded.values[v] = field.integer ? ReadDWordAt(path, item + field.displacement)
                                     : ReadShownSingle(path, item + field.displacement);
  }

  ship.BoosterWanted = ship.BoosterInFile;
  ship.BoosterValues = kDefaultBoosterValues;
  if (ship.BoosterInFile) {
    for (std::size_t i = 0; i < kBoosterValueCount; ++i) {
      const std::int64_t value = ReadShownSingle(path, ship.BoosOffset + kBoosterDisplacements[i]);
      ship.BoosterValues[i] =
          static_cast<std::int32_t>(CheckRange(value, 0, std::numeric_limits<std::int32_t>::max()));
    }
  }
  return loaded;
}

}  // namespace zkv
