// A new ship file for the ship chosen on the Mesh page, made from the template
// Ships\emptyshp.if~: fixed byte ranges of the template with the mesh name,
// the engine flames (FORM "CONS" of CONE chunks), a gun mount (GUN_) for every
// hardpoint that carries a gun and a missile mount (MIS_) with its name for
// every hardpoint that carries missiles, all enclosing lengths corrected.
//
// Every question is asked and every input checked before the file is touched;
// the new file is built in memory and replaces the old one in one atomic step
// once it passed the ship file check (ship_check.h), so a refused or failed
// build leaves the old ship file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "session/dialogs.h"

namespace zkv {

inline constexpr const char* kShipTemplate = "Ships\\emptyshp.if~";
// The template's fixed layout reaches up to this size.
inline constexpr std::int32_t kShipTemplateSize = 1086;
// The FORM "CONS" length byte holds 4 + 28 * flames.
inline constexpr int kMaxNewFlames = 8;
// The mesh name field is 10 bytes and keeps a terminating zero.
inline constexpr std::size_t kMaxMeshBase = 9;

inline constexpr const char* kFlamesTitle = "Engine Flames";
inline constexpr const char* kFlamesPrompt = "How many engine flames do you want the ship to have";

struct NewShipPlan {
  std::string MeshBase;                        // the mesh file's name without ".iff"
  int Flames = 1;                              // 0 .. kMaxNewFlames
  std::vector<std::string> GunHardpoints;      // in mesh order
  std::vector<std::string> MissileHardpoints;  // in mesh order
};

// The name part of a mesh path without its last four characters.
std::string MeshBaseOf(const std::string& mesh_file);

std::string GunQuestion(const std::string& hardpoint);
std::string MissileQuestion(const std::string& hardpoint);

// The bytes of the new ship file. The template must be kShipTemplateSize
// bytes or longer and the plan valid (a mesh base of at most kMaxMeshBase
// characters, 0 .. kMaxNewFlames flames); a length beyond its field raises
// RangeError.
Bytes BuildNewShipFile(const Bytes& ship_template, const NewShipPlan& plan);

// NewShipFile: asks for the number of flames, then for each hardpoint whether
// it carries a gun, then for each whether it carries missiles, and writes the
// new ship_file. A mesh name that does not fit, a template that is too short
// or an answer that is no number of flames from 0 to 8 is refused with a
// message (a missing template raises "File not found"), and a new file that
// fails the ship file check (say, more gun mounts than the editor reads)
// raises its Error; true when the file was written.
bool NewShipFile(const GameDir& game, Dialogs& dialogs, const std::string& ship_file,
                 const std::string& mesh_file, const std::vector<std::string>& hardpoints);

}  // namespace zkv
