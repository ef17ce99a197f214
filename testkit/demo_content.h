// What the demo game holds: its ships with their meshes, its guns and missiles, its textures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/gun_table.h"
#include "testkit/info_file.h"
#include "testkit/mesh_builder.h"
#include "testkit/missile_table.h"
#include "testkit/ship_builder.h"

namespace zkv::testkit {

struct DemoShip {
  CatalogueShip catalogue;  // name, Ships\ file, mesh\ file, alignment
  ShipSpec ship;
  MeshSpec mesh;
  std::string covers;  // what the ship is there for
};

struct DemoGun {
  std::string name;
  GunRecordSpec record;
};

struct DemoMissile {
  std::string name;
  MissileRecordSpec record;
};

std::vector<DemoShip> demo_ships();
std::vector<DemoGun> demo_guns();          // in gun-number order
std::vector<DemoMissile> demo_missiles();  // in missile-number order

// The texture numbers the demo meshes use, and a picture for each (a 256 x 256 bitmap).
std::vector<std::int32_t> demo_texture_numbers();
Bytes demo_texture(std::int32_t number);

}  // namespace zkv::testkit
