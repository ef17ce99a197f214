/*
 * Converts the Ships page's values and the ship's weapons to a one-section text file and back. The
 * key tables drive both directions, so a key added to a table is both written and read. Import
 * starts from copies of the current page and ship, overlays what the file holds and returns the
 * result, leaving the caller's data unchanged if an error is raised midway. The last functions
 * derive the paths and list lines that go with an exchange.
 */
#include "ships/ship_exchange.h"

#include <span>

#include "gamefile/atomic_file.h"
#include "gamefile/file_access.h"
#include "gamefile/input_file.h"
#include "gamefile/numbers.h"
#include "ships/catalogue.h"
#include "ships/mount_lines.h"

namespace zkv {

namespace {

// Ties a key of the file to its index in the page's values. The spelling is the file format: after
// a renaming, files written earlier no longer supply that value and the current one stays.
struct ValueKey {
  const char* key;
  ShipValue value;
};

// The page values before the check boxes, between them and the mounts, and after the mounts.
constexpr ValueKey kFlightKeys[] = {
    {"speedmin", kSpeedMin},
    {"speednor", kSpeedStd},
    {"speedmax", kSpeedMax},
    {"spaccel", kAcceleration},
    {"aftsp", kAfterburnerSpeed},
    {"aftaccel", kAfterburnerAccel},
    {"affuel", kAfterburnerFuel},
    {"y", kYaw},
    {"p", kPitch},
    {"r", kRoll},
    {"yprroc", kRateOfChange},
};
constexpr ValueKey kDefenceKeys[] = {
    {"hp", kHitPoints},
    {"armrfront", kArmourFront},
    {"armrright", kArmourRight},
    {"armrleft", kArmourLeft},
    {"armraft", kArmourRear},
    {"shfront", kShieldFront},
    {"shaft", kShieldRear},
    {"shremin", kShieldRechargeMin},
    {"shrenor", kShieldRechargeStd},
    {"shremax", kShieldRechargeMax},
    {"gunen", kGunEnergy},
    {"gunremin", kGunRechargeMin},
    {"gunrenor", kGunRechargeNormal},
    {"gunremax", kGunRechargeMax},
};
// A table of its own only because these lines follow the mounts; reading finds keys by name,
// whatever their order.
constexpr ValueKey kTrailingKeys[] = {{"decoys", kDecoys}, {"mass", kMass}};

// Numbers in the file start at 1: position 0 of "gun" is "gun1".
std::string Indexed(const char* stem, std::size_t position) {
  return stem + std::to_string(position + 1);
}

class TextWriter {
 public:
  // The section line comes first, so that each later Put lands inside the section.
  TextWriter() { text_ = "[" + std::string(kShipSection) + "]\r\n"; }
  void Put(const std::string& key, std::int64_t value) {
    text_ += key + "=" + std::to_string(value) + "\r\n";
  }
  void Put(std::span<const ValueKey> keys, const ExchangeValues& page) {
    for (const ValueKey& k : keys) Put(k.key, page.values[k.value]);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The value already in the page is the default, so the page must hold the current values before
// this is called.
void ReadValues(const IniSection& file, std::span<const ValueKey> keys, ExchangeValues& page) {
  for (const ValueKey& k : keys)
    page.values[k.value] = file.ReadInteger(k.key, page.values[k.value]);
}

std::uint8_t WeaponNumber(const IniSection& file, const std::string& key, std::int32_t fallback) {
  // Checked before narrowing, since 256 would otherwise turn into weapon 0.
  return static_cast<std::uint8_t>(CheckRange(file.ReadInteger(key, fallback), 0, 255));
}

}  // namespace

std::string ShipExchangeText(const ExchangeValues& page, const ShipRecord& ship) {
  TextWriter out;
  out.Put(kFlightKeys, page);
  out.Put("autoslide", page.autoslide ? 1 : 0);
  out.Put("booster", page.booster ? 1 : 0);
  out.Put(kDefenceKeys, page);
  // Two guns and one turret give gun1, gunammo1, gun2, gunammo2, turret1. The counts themselves
  // are not written.
  for (std::size_t i = 0; i < ship.GunMounts.size(); ++i) {
    out.Put(Indexed("gun", i), ship.GunMounts[i].GunType);
    out.Put(Indexed("gunammo", i), ship.GunMounts[i].Ammo);
  }
  for (std::size_t i = 0; i < ship.GunTurrets.size(); ++i) {
    out.Put(Indexed("turret", i), ship.GunTurrets[i].GunType);
  }
  for (std::size_t i = 0; i < ship.MissileMounts.size(); ++i) {
    out.Put(Indexed("miss", i), ship.MissileMounts[i].MissileType);
    out.Put(Indexed("missammo", i), ship.MissileMounts[i].Count);
  }
  out.Put(kTrailingKeys, page);
  return out.text();
}

void WriteShipExchange(const std::string& path, const ExchangeValues& page,
                       const ShipRecord& ship) {
  const std::string text = ShipExchangeText(page, ship);
  AtomicFile file(path);
  file.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                           text.size()));
  file.Commit(NoContentCheck);
}

ImportedShip ReadShipExchange(const std::string& path, const ExchangeValues& current,
                              const ShipRecord& ship) {
  // Whatever is there must be an exchange file's size and kind before it is read.
  if (FileExists(path) || DirectoryExists(path)) {
    CheckInputFile(path, kInputFileLimit, "an exchange file");
  }
  // Every key is looked up in one reading of the file.
  const IniSection file = IniFile(path).Section(kShipSection);
  ImportedShip result{current, ship};
  ExchangeValues& page = result.page;
  ReadValues(file, kFlightKeys, page);
  page.autoslide = file.ReadBool("autoslide", current.autoslide);
  // Without this key the box is cleared, whereas autoslide keeps its current state.
  page.booster = file.ReadBool("booster", false);
  ReadValues(file, kDefenceKeys, page);
  // The loaded ship sets the number of mounts: with four guns, a gun5 in the file is ignored, and
  // a missing gun4 keeps its present type.
  for (std::size_t i = 0; i < result.ship.GunMounts.size(); ++i) {
    GunMount& mount = result.ship.GunMounts[i];
    mount.GunType = WeaponNumber(file, Indexed("gun", i), mount.GunType);
    mount.Ammo = file.ReadInteger(Indexed("gunammo", i), mount.Ammo);
  }
  for (std::size_t i = 0; i < result.ship.GunTurrets.size(); ++i) {
    // A turret missing from the file becomes weapon 0 rather than keeping its type, unlike the
    // mounts.
    result.ship.GunTurrets[i].GunType = WeaponNumber(file, Indexed("turret", i), 0);
  }
  for (std::size_t i = 0; i < result.ship.MissileMounts.size(); ++i) {
    MissileMount& mount = result.ship.MissileMounts[i];
    mount.MissileType = WeaponNumber(file, Indexed("miss", i), mount.MissileType);
    mount.Count = file.ReadInteger(Indexed("missammo", i), mount.Count);
  }
  ReadValues(file, kTrailingKeys, page);
  return result;
}

std::vector<std::string> ImportedGunLines(const ShipRecord& ship,
                                          const std::vector<std::string>& guns) {
  std::vector<std::string> lines;
  for (const GunMount& m : ship.GunMounts) {
    const std::string name = WeaponName(guns, m.GunType, "Gun");
    // Here the gun type decides whether ammunition is shown, not the amount as in GunMountLine, so
    // this gun with none left reads " * 0".
    lines.push_back(m.GunType == kAmmoShownGun ? name + " * " + std::to_string(m.Ammo) : name);
  }
  for (const GunTurret& t : ship.GunTurrets) {
    lines.push_back(TurretLine(WeaponName(guns, t.GunType, "Gun")));
  }
  return lines;
}

std::string DefaultsFilePath(const GameDir& game, const std::string& ship_file) {
  // "viper.iff" gives Ships\viper.def. A name of four characters or fewer has an empty stem.
  const std::string stem = ship_file.size() > 4 ? ship_file.substr(0, ship_file.size() - 4) : "";
  return game.Path("Ships\\" + stem + ".def");
}

std::string DefaultsShipFile(const IniFile& info, const IniFile& switches,
                             const std::string& current_ship_name) {
  // The switch table is applied first: if Viper is switched to Raptor, the result is Raptor's ship
  // file.
  return CatalogueShipFile(info, MappedShip(switches, current_ship_name, current_ship_name));
}

std::string ExportFilePath(const std::string& chosen) {
  // Only the file name is put in lower case; the folder keeps the spelling that was chosen.
  return FolderPart(chosen) + LowerAscii(FileNamePart(chosen));
}

}  // namespace zkv
