#include "testkit/demo_content.h"

namespace zkv::testkit {

std::vector<DemoGun> demo_guns() {
  struct Row {
    const char* name;
    float speed, range, charge, energy, damage, delay;
    std::uint8_t ammo;
  };
  const Row rows[] = {
      {"Ion Pulse", 1800, 2200, 0.40f, 10, 28, 0.25f, 0},
      {"Flak Repeater", 1400, 1500, 0.20f, 6, 12, 0.10f, 0},
      {"Mass Driver", 2600, 3000, 0.00f, 0, 45, 0.35f, 1},
      {"Plasma Lance", 1600, 2500, 0.80f, 22, 70, 0.60f, 0},
      {"Ripper Cannon", 2000, 2400, 0.50f, 16, 52, 0.45f, 0},
      {"Scatter Laser", 2400, 1800, 0.30f, 8, 18, 0.15f, 0},
      {"Tachyon Bolt", 3200, 3600, 1.20f, 30, 95, 0.90f, 0},
      {"Rail Spitter", 3800, 4200, 0.00f, 0, 60, 0.50f, 2},
      {"Arc Projector", 1200, 1400, 0.60f, 18, 40, 0.30f, 0},
      {"Void Lance", 2800, 3900, 1.50f, 40, 130, 1.25f, 0},
      {"Hull Flak", 1100, 1300, 0.25f, 5, 15, 0.20f, 0},
      {"Swarm Gatling", 2100, 2000, 0.00f, 0, 9, 0.05f, 1},
  };
  std::vector<DemoGun> guns;
  std::int32_t n = 0;
  for (const Row& r : rows) {
    GunRecordSpec g;
    g.name = 1000 + n;
    g.speed = r.speed;
    g.range = r.range;
    g.charge_time = r.charge;
    g.energy = r.energy;
    g.damage = r.damage;
    g.delay = r.delay;
    g.needs_ammo = r.ammo;
    g.fill_seed = static_cast<std::uint8_t>(0xB0 + n);
    guns.push_back({r.name, g});
    ++n;
  }
  return guns;
}

std::vector<DemoMissile> demo_missiles() {
  struct Row {
    const char* name;
    float speed, duration, range, p, y, accel, lock, damage, spin;
    std::uint16_t flags;
    float delay, spoof;
    std::uint8_t spawn_missile;
    float spawn_delay;
    std::uint8_t spawn_count;
  };
  const Row rows[] = {
      {"Dart", 1100, 4.0f, 2500, 90, 95, 600, 0.0f, 120, 0, 0x000, 0.50f, 0.60f, 0, 0, 0},
      {"Hornet IR", 950, 6.5f, 3200, 70, 75, 420, 1.5f, 250, 2, 0x00A, 0.75f, 0.35f, 0, 0, 0},
      {"Lancet FF", 900, 7.0f, 3500, 65, 65, 400, 2.0f, 280, 0, 0x00D, 1.00f, 0.25f, 0, 0, 0},
      {"Warden DF", 800, 8.0f, 4000, 55, 60, 350, 2.5f, 320, 1, 0x089, 1.25f, 0.15f, 0, 0, 0},
      {"Spindle Mine", 0, 30.0f, 300, 0, 0, 12, 0.0f, 400, 4, 0x100, 2.00f, 0.05f, 0, 0, 0},
      {"Hydra Cluster", 700, 5.0f, 2800, 40, 40, 300, 1.0f, 60, 0, 0x801, 1.50f, 0.40f, 6, 0.75f,
       4},
      {"Hydra Shard", 1000, 3.0f, 1500, 80, 80, 500, 0.0f, 90, 0, 0x004, 0.50f, 0.50f, 0, 0, 0},
      {"Breacher Torpedo", 450, 12.0f, 6000, 20, 20, 150, 4.0f, 1500, 0, 0xC40, 3.00f, 0.02f, 0, 0,
       0},
      {"Needle Rocket", 1300, 3.5f, 1800, 0, 0, 800, 0.0f, 80, 6, 0x010, 0.20f, 0.70f, 0, 0, 0},
      {"Ghost Decoy", 600, 9.0f, 900, 30, 30, 200, 0.5f, 0, 0, 0x020, 1.00f, 0.95f, 0, 0, 0},
  };
  std::vector<DemoMissile> missiles;
  std::int32_t n = 0;
  for (const Row& r : rows) {
    MissileRecordSpec m;
    m.name = 2000 + n;
    m.speed = r.speed;
    m.duration = r.duration;
    m.range = r.range;
    m.p = r.p;
    m.y = r.y;
    m.acceleration = r.accel;
    m.lock_time = r.lock;
    m.damage = r.damage;
    m.spin_rate = r.spin;
    m.flags = r.flags;
    m.delay = r.delay;
    m.spoof = r.spoof;
    m.spawn_missile = r.spawn_missile;
    m.spawn_delay = r.spawn_delay;
    m.spawn_count = r.spawn_count;
    m.fill_seed = static_cast<std::uint8_t>(0xC0 + n);
    missiles.push_back({r.name, m});
    ++n;
  }
  return missiles;
}

}  // namespace zkv::testkit
