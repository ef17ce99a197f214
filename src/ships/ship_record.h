// The ship shown on the Ships page: where its known items lie in its ship
// file, its mesh name, autoslide and booster state, and its weapon mounts and
// turrets. Offsets are those of the item headers; -1 marks an absent item.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zkv {

inline constexpr std::size_t kMaxMounts = 16;    // gun mounts, missile mounts, missile names
inline constexpr std::size_t kMaxTurrets = 128;  // gun turrets, missile turrets
inline constexpr std::size_t kBoosterValueCount = 12;

// The booster values of a ship without a BOOS chunk.
inline constexpr std::array<std::int32_t, kBoosterValueCount> kDefaultBoosterValues = {
    350, 870, 40, 30, 90, 20, 65, 55, 120, 110, 3000, 18};

struct GunMount {
  std::uint8_t GunType = 0;  // gun number
  std::int32_t Ammo = 0;     // 0 or less: no ammunition count
  std::string HardpointName;
  std::uint16_t DataOffset = 0;  // of the mount's data, relative to the GUNS header
};

struct MissileMount {
  std::uint8_t MissileType = 0;  // missile number
  std::int32_t Count = 0;
  std::uint16_t DataOffset = 0;  // of the mount's data, relative to the MISS header
};

struct GunTurret {
  std::string TurretName;
  std::uint8_t GunType = 0;
  std::int32_t TypeOffset = -1;  // absolute offset of the type byte
};

struct MissileTurret {
  std::string TurretName;
  std::uint8_t MissileType = 0;
  std::int32_t TypeOffset = -1;  // absolute offset of the type byte
};

struct ShipRecord {
  std::string CurrentShipName;  // catalogue key the chosen list entry maps to
  std::string CurrentShipFile;  // its file name in Ships\ (the [Ships] value)
  std::string MeshName;         // from BASE

  std::int32_t BaseOffset = -1;
  std::int32_t PhysOffset = -1;
  std::int32_t SlidOffset = -1;  // where the SLID chunk was found (checked before a save)
  std::int32_t HitpOffset = -1;
  std::int32_t EngnOffset = -1;
  std::int32_t BoosOffset = -1;
  std::int32_t GunsOffset = -1;
  std::int32_t MissOffset = -1;
  std::int32_t DecyOffset = -1;
  std::int32_t FshdOffset = -1;
  std::int32_t ArmrOffset = -1;

  bool AutoslideInFile = false;
  bool BoosterInFile = false;
  bool BoosterWanted = false;  // the BOOS chunk is to exist after saving
  std::array<std::int32_t, kBoosterValueCount> BoosterValues = kDefaultBoosterValues;

  std::vector<GunMount> GunMounts;                 // at most kMaxMounts, in file order
  std::vector<MissileMount> MissileMounts;         // at most kMaxMounts
  std::vector<std::string> MissileHardpointNames;  // at most kMaxMounts
  std::vector<GunTurret> GunTurrets;               // at most kMaxTurrets
  std::vector<MissileTurret> MissileTurrets;       // at most kMaxTurrets
};

// Presence of an item is tested as offset > 0 (the outer FORM sits at 0).
inline bool Present(std::int32_t offset) { return offset > 0; }

}  // namespace zkv
