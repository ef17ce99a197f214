#include <utility>

#include "testkit/demo_content.h"

namespace zkv::testkit {

namespace {

// The string number in the rows below; numbered() gives each row its own.
constexpr std::int32_t kByRow = 0;

// Weapon n of a table (from 0) takes string number first_name + n and the fill pattern seeded
// first_seed + n.
template <class Weapon>
std::vector<Weapon> numbered(std::vector<Weapon> weapons, std::int32_t first_name,
                             std::uint8_t first_seed) {
  std::int32_t n = 0;
  for (Weapon& w : weapons) {
    w.record.name = first_name + n;
    w.record.fill_seed = static_cast<std::uint8_t>(first_seed + n);
    ++n;
  }
  return weapons;
}

}  // namespace

std::vector<DemoGun> demo_guns() {
  // Name; string number, speed, range, charge time, energy, damage, delay, needs ammo.
  std::vector<DemoGun> guns = {
      {"Ion Pulse", {kByRow, 1800, 2200, 0.40f, 10, 28, 0.25f, 0}},
      {"Flak Repeater", {kByRow, 1400, 1500, 0.20f, 6, 12, 0.10f, 0}},
      {"Mass Driver", {kByRow, 2600, 3000, 0.00f, 0, 45, 0.35f, 1}},
      {"Plasma Lance", {kByRow, 1600, 2500, 0.80f, 22, 70, 0.60f, 0}},
      {"Ripper Cannon", {kByRow, 2000, 2400, 0.50f, 16, 52, 0.45f, 0}},
      {"Scatter Laser", {kByRow, 2400, 1800, 0.30f, 8, 18, 0.15f, 0}},
      {"Tachyon Bolt", {kByRow, 3200, 3600, 1.20f, 30, 95, 0.90f, 0}},
      {"Rail Spitter", {kByRow, 3800, 4200, 0.00f, 0, 60, 0.50f, 2}},
      {"Arc Projector", {kByRow, 1200, 1400, 0.60f, 18, 40, 0.30f, 0}},
      {"Void Lance", {kByRow, 2800, 3900, 1.50f, 40, 130, 1.25f, 0}},
      {"Hull Flak", {kByRow, 1100, 1300, 0.25f, 5, 15, 0.20f, 0}},
      {"Swarm Gatling", {kByRow, 2100, 2000, 0.00f, 0, 9, 0.05f, 1}},
  };
  return numbered(std::move(guns), 1000, 0xB0);
}

std::vector<DemoMissile> demo_missiles() {
  // Name; string number, speed, duration, range, p, y, acceleration, lock time, damage, spin
  // rate, flags, delay, spoof, and for a missile that spawns others: spawn missile, spawn
  // delay, spawn count.
  std::vector<DemoMissile> missiles = {
      {"Dart", {kByRow, 1100, 4.0f, 2500, 90, 95, 600, 0.0f, 120, 0, 0x000, 0.50f, 0.60f}},
      {"Hornet IR", {kByRow, 950, 6.5f, 3200, 70, 75, 420, 1.5f, 250, 2, 0x00A, 0.75f, 0.35f}},
      {"Lancet FF", {kByRow, 900, 7.0f, 3500, 65, 65, 400, 2.0f, 280, 0, 0x00D, 1.00f, 0.25f}},
      {"Warden DF", {kByRow, 800, 8.0f, 4000, 55, 60, 350, 2.5f, 320, 1, 0x089, 1.25f, 0.15f}},
      {"Spindle Mine", {kByRow, 0, 30.0f, 300, 0, 0, 12, 0.0f, 400, 4, 0x100, 2.00f, 0.05f}},
      {"Hydra Cluster",
       {kByRow, 700, 5.0f, 2800, 40, 40, 300, 1.0f, 60, 0, 0x801, 1.50f, 0.40f, 6, 0.75f, 4}},
      {"Hydra Shard", {kByRow, 1000, 3.0f, 1500, 80, 80, 500, 0.0f, 90, 0, 0x004, 0.50f, 0.50f}},
      {"Breacher Torpedo",
       {kByRow, 450, 12.0f, 6000, 20, 20, 150, 4.0f, 1500, 0, 0xC40, 3.00f, 0.02f}},
      {"Needle Rocket", {kByRow, 1300, 3.5f, 1800, 0, 0, 800, 0.0f, 80, 6, 0x010, 0.20f, 0.70f}},
      {"Ghost Decoy", {kByRow, 600, 9.0f, 900, 30, 30, 200, 0.5f, 0, 0, 0x020, 1.00f, 0.95f}},
  };
  return numbered(std::move(missiles), 2000, 0xC0);
}

}  // namespace zkv::testkit
