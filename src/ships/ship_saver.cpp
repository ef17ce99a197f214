#include "ships/ship_saver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "gamefile/byte_order.h"
#include "gamefile/checked_save.h"
#include "gamefile/errors.h"
#include "gamefile/iff_reader.h"
#include "gamefile/numbers.h"
#include "ships/booster_values.h"
#include "ships/ship_check.h"
#include "ships/ship_file.h"

namespace zkv {

namespace {

// A change of the file's structure: `removed` bytes of the ship file at `at`
// are replaced by `inserted`, and the length of every FORM in `enclosing`
// (header offsets in the ship file) changes by the difference.
struct Splice {
  std::int32_t at = 0;
  std::int32_t removed = 0;
  Bytes inserted;
  std::vector<std::int32_t> enclosing;
  std::int32_t Delta() const { return static_cast<std::int32_t>(inserted.size()) - removed; }
};

// The header offsets of the FORMs that enclose a node, innermost first.
std::vector<std::int32_t> EnclosingForms(const IffStructure& structure, int node) {
  std::vector<std::int32_t> offsets;
  for (const int n : structure.Ancestors(node)) {
    offsets.push_back(structure.Nodes[static_cast<std::size_t>(n)].Offset);
  }
  return offsets;
}

void AppendText(Bytes& b, const char* text, bool terminated) {
  b.insert(b.end(), text, text + std::strlen(text));
  if (terminated) b.push_back(0);
}

std::string CannotChange(const std::string& what, const std::string& path, const std::string& why) {
  return "Can't change the " + what + " of " + path + ": " + why + ".";
}

// The FORMs whose lengths a structural change corrects are found by walking
// the file's nesting, so a file whose items do not nest can't be changed.
const IffStructure& SoundStructure(const IffStructure& structure, const std::string& what,
                                   const std::string& path) {
  if (!structure.Sound()) {
    throw Error(CannotChange(what, path, "its items do not nest (" + structure.Fault + ")"));
  }
  return structure;
}

// Autoslide on: a SLID chunk right after the 4-byte PHYS chunk, in the FORM
// that holds PHYS; off: the SLID chunk that follows PHYS comes out of its FORM.
Splice AutoslideSplice(const std::string& path, const ShipRecord& ship, bool wanted,
                       const IffStructure& structure) {
  const std::int32_t after_phys = ship.PhysOffset + 12;
  if (IffLengthAt(path, ship.PhysOffset) != 4) {
    throw Error(CannotChange("autoslide", path, "its PHYS chunk is not 4 bytes long"));
  }
  if (!wanted && (ship.SlidOffset != after_phys || IffLengthAt(path, ship.SlidOffset) != 4)) {
    throw Error(CannotChange("autoslide", path, "its SLID chunk does not follow the PHYS chunk"));
  }
  const IffStructure& items = SoundStructure(structure, "autoslide", path);
  const int node = items.Find(wanted ? ship.PhysOffset : ship.SlidOffset, 8);
  if (node < 0) throw Error(CannotChange("autoslide", path, "its PHYS chunk is not an item of it"));
  if (wanted) return {after_phys, 0, SlidChunk(), EnclosingForms(items, node)};
  return {after_phys, 12, {}, EnclosingForms(items, node)};
}

// The booster chunk is the last child of ENGN, whose length is even, and
// ENGN ends where the GUNS FORM begins. Returns ENGN's node.
int EngineForBooster(const std::string& path, const ShipRecord& ship,
                     const IffStructure& structure) {
  const std::int64_t engn_end =
      static_cast<std::int64_t>(ship.EngnOffset) + 8 + IffLengthAt(path, ship.EngnOffset);
  if (engn_end != ship.GunsOffset) {
    throw Error(CannotChange("booster", path, "its ENGN form is not followed by the GUNS form"));
  }
  const IffStructure& items = SoundStructure(structure, "booster", path);
  const int engn = items.Find(ship.EngnOffset, 12);
  if (engn < 0 || items.Nodes[static_cast<std::size_t>(engn)].Length % 2 != 0) {
    throw Error(CannotChange("booster", path, "its ENGN form has an odd length"));
  }
  return engn;
}

// InsertBooster: the 114-byte BOOS chunk goes in where the GUNS FORM starts,
// as the last child of ENGN: ENGN and every FORM around it grow.
Splice InsertBooster(const std::string& path, const ShipRecord& ship,
                     const IffStructure& structure) {
  if (!Present(ship.GunsOffset)) throw IoError(kIoNegativeSeek, path);
  const int engn = EngineForBooster(path, ship, structure);
  std::vector<std::int32_t> enclosing = {ship.EngnOffset};
  for (const std::int32_t form : EnclosingForms(structure, engn)) enclosing.push_back(form);
  return {ship.GunsOffset, 0, BoosterChunk(), enclosing};
}

// RemoveBooster: the BOOS chunk, a child of ENGN that ends where the GUNS
// FORM starts, comes out whole (also one of another size than the editor's
// own).
Splice RemoveBooster(const std::string& path, const ShipRecord& ship,
                     const IffStructure& structure) {
  const std::uint32_t length = IffLengthAt(path, ship.BoosOffset);
  const std::int64_t size = 8 + static_cast<std::int64_t>(length) + (length % 2);
  if (!Present(ship.GunsOffset) || ship.BoosOffset + size != ship.GunsOffset) {
    throw Error(CannotChange("booster", path, "its BOOS chunk does not end where the guns begin"));
  }
  const int engn = EngineForBooster(path, ship, structure);
  const int boos = structure.Find(ship.BoosOffset, 8);
  if (boos < 0 || structure.Nodes[static_cast<std::size_t>(boos)].Parent != engn) {
    throw Error(CannotChange("booster", path, "its BOOS chunk is not a child of the ENGN form"));
  }
  return {ship.BoosOffset, static_cast<std::int32_t>(size), {}, EnclosingForms(structure, boos)};
}

// Writes count bytes at `at` of the work file's bytes, as WriteBytesAt
// writes them into a file: beyond the end the bytes grow, the gap reading as
// zero bytes.
void Put(Bytes& work, const std::string& work_path, std::int64_t at, const std::uint8_t* bytes,
         std::size_t count) {
  if (at < 0) throw IoError(kIoNegativeSeek, work_path);
  const auto end = static_cast<std::size_t>(at) + count;
  if (end > work.size()) work.resize(end);
  std::copy_n(bytes, count, work.begin() + at);
}

void PutLe32(Bytes& work, const std::string& work_path, std::int32_t at, std::int32_t value) {
  std::uint8_t b[4];
  StoreLe32(b, static_cast<std::uint32_t>(value));
  Put(work, work_path, at, b, 4);
}

void PutSingle(Bytes& work, const std::string& work_path, std::int32_t at, float value) {
  std::uint8_t b[4];
  StoreLeSingle(b, value);
  Put(work, work_path, at, b, 4);
}

// The ship file with the splices made: what the work file will hold.
Bytes WorkBytes(const Bytes& ship_file, const std::string& ship_path,
                const std::vector<Splice>& splices) {
  Bytes work;
  work.reserve(ship_file.size() + 128);
  std::int32_t in = 0;
  const auto size = static_cast<std::int64_t>(ship_file.size());
  for (const Splice& s : splices) {
    if (s.at < in || s.at > size) throw IoError(kIoReadBeyondEnd, ship_path);
    work.insert(work.end(), ship_file.begin() + in, ship_file.begin() + s.at);
    work.insert(work.end(), s.inserted.begin(), s.inserted.end());
    in = s.at + s.removed;
  }
  if (in > size) throw IoError(kIoReadBeyondEnd, ship_path);
  work.insert(work.end(), ship_file.begin() + in, ship_file.end());
  return work;
}

std::int32_t Moved(std::int32_t offset, const std::vector<Splice>& splices) {
  if (!Present(offset)) return offset;
  std::int64_t moved = offset;
  for (const Splice& s : splices) {
    if (s.at <= offset) moved += s.Delta();
  }
  return static_cast<std::int32_t>(CheckRange(moved, 0, std::numeric_limits<std::int32_t>::max()));
}

void MoveOffsets(ShipRecord& ship, const std::vector<Splice>& splices) {
  for (std::int32_t* offset :
       {&ship.SlidOffset, &ship.HitpOffset, &ship.EngnOffset, &ship.BoosOffset, &ship.GunsOffset,
        &ship.MissOffset, &ship.DecyOffset, &ship.FshdOffset, &ship.ArmrOffset}) {
    *offset = Moved(*offset, splices);
  }
  for (GunTurret& t : ship.GunTurrets) t.TypeOffset = Moved(t.TypeOffset, splices);
  for (MissileTurret& t : ship.MissileTurrets) t.TypeOffset = Moved(t.TypeOffset, splices);
}

std::int32_t Int32Value(std::int64_t value) {
  return static_cast<std::int32_t>(CheckRange(value, std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max()));
}

void WriteValues(Bytes& work, const std::string& path, const ShipRecord& ship, bool reduced,
                 const ShipValues& values) {
  for (int v = 0; v < kShipValueCount; ++v) {
    if (!ValueSaved(ship, static_cast<ShipValue>(v), reduced)) continue;
    const ShipValueField& field = kShipValueFields[v];
    const std::int32_t at = ItemOffset(ship, field.item) + field.displacement;
    const std::int32_t value = Int32Value(values[v]);
    if (field.integer) {
      PutLe32(work, path, at, value);
    } else {
      PutSingle(work, path, at, StoreSingle(value));
    }
  }
  for (const GunTurret& t : ship.GunTurrets) Put(work, path, t.TypeOffset, &t.GunType, 1);
  for (const MissileTurret& t : ship.MissileTurrets) {
    Put(work, path, t.TypeOffset, &t.MissileType, 1);
  }
  if (reduced) return;
  if (Present(ship.GunsOffset)) {
    for (const GunMount& m : ship.GunMounts) {
      Put(work, path, ship.GunsOffset + m.DataOffset, &m.GunType, 1);
      PutLe32(work, path, ship.GunsOffset + m.DataOffset + 4, m.Ammo);
    }
  }
  if (Present(ship.MissOffset)) {
    for (const MissileMount& m : ship.MissileMounts) {
      Put(work, path, ship.MissOffset + m.DataOffset, &m.MissileType, 1);
      PutLe32(work, path, ship.MissOffset + m.DataOffset + 4, m.Count);
    }
  }
  if (ship.BoosterWanted) {
    for (std::size_t i = 0; i < kBoosterValueCount; ++i) {
      PutSingle(work, path, ship.BoosOffset + kBoosterDisplacements[i],
                StoreSingle(ship.BoosterValues[i]));
    }
  }
}

}  // namespace

std::string WorkFilePath(const GameDir& game) {
  const std::string ships = game.Path("Ships");
  return DirectoryExists(ships) ? game.Path(std::string("Ships\\") + kWorkFileName)
                                : game.Path(kWorkFileName);
}

bool IsWorkFile(std::string_view relative) {
  return EqualsNoCase(FileNamePart(relative), kWorkFileName);
}

Bytes SlidChunk() {
  Bytes b;
  AppendText(b, "SLID", false);
  AppendBe32(b, 4);
  b.insert(b.end(), {1, 0, 0, 0});
  return b;
}

Bytes BoosterChunk() {
  Bytes b;
  AppendText(b, "BOOS", false);
  AppendBe32(b, 105);
  for (float v :
       {350.f, 870.f, 40.f, 30.f, 90.f, 20.f, 65.f, 55.f, 120.f, 110.f, 3000.f, 9000.f, 18.f}) {
    AppendLeSingle(b, v);
  }
  for (const char* name : {"wasptail", "booster_01_wasp", "waspaftb", "engine_01_wasptail"}) {
    AppendText(b, name, true);
  }
  b.push_back(0);  // pad to an even size
  return b;
}

void SaveShip(const GameDir& game, ShipRecord& ship, bool reduced_editing, const ShipValues& values,
              bool autoslide_wanted) {
  const std::string path = ShipFilePath(game, ship.CurrentShipFile);
  const std::string work = WorkFilePath(game);
  if (work == path) throw Error("The ship file " + path + " can't be its own work file.");
  // A ship file that cannot be replaced is named before the work file is written.
  CheckReplaceable(path);
  for (int v = 0; v < kShipValueCount; ++v) {
    const auto value = static_cast<ShipValue>(v);
    if (ValueSaved(ship, value, reduced_editing)) CheckShipValue(value, values[v]);
  }
  if (!reduced_editing && ship.BoosterWanted) {
    const std::string fault = BoosterValuesFault(ship.BoosterValues);
    if (!fault.empty()) throw Error(fault + " The ship file " + path + " was left as it was.");
  }
  // Values are written only where their items hold them.
  CheckValuesHeld(path, ship);

  // Every structural change is planned, and checked, before anything is written.
  const Bytes old_file = ReadWholeFile(path);
  const IffStructure structure = ReadIffStructure(old_file);
  std::optional<Splice> slide, booster;
  if (!reduced_editing && autoslide_wanted != ship.AutoslideInFile) {
    slide = AutoslideSplice(path, ship, autoslide_wanted, structure);
  }
  if (!reduced_editing && ship.BoosterWanted != ship.BoosterInFile) {
    booster = ship.BoosterInFile ? RemoveBooster(path, ship, structure)
                                 : InsertBooster(path, ship, structure);
  }
  std::vector<Splice> splices;  // in file order: the SLID chunk lies before ENGN
  if (slide) splices.push_back(*slide);
  if (booster) splices.push_back(*booster);

  // Every FORM around a change grows or shrinks by all the changes inside it
  // (low halves only), checked before the work file is made.
  std::map<std::int32_t, std::int64_t> growth;
  for (const Splice& s : splices) {
    for (const std::int32_t form : s.enclosing) growth[form] += s.Delta();
  }
  std::vector<std::pair<std::int32_t, std::uint16_t>> length_words;
  for (const auto& [form, delta] : growth) {
    length_words.emplace_back(form, CorrectedLengthWord(old_file, form, delta, path));
  }

  // The work file is made in memory and written in one go.
  Bytes work_bytes = WorkBytes(old_file, path, splices);

  ShipRecord saved = ship;
  MoveOffsets(saved, splices);
  if (slide) {
    saved.AutoslideInFile = autoslide_wanted;
    saved.SlidOffset = autoslide_wanted ? slide->at : -1;
  }
  if (booster) {
    saved.BoosterInFile = saved.BoosterWanted;
    saved.BoosOffset = saved.BoosterWanted ? Moved(booster->at, splices) - booster->Delta() : -1;
  }
  for (const auto& [form, word] : length_words) {
    std::uint8_t halves[2];
    StoreBe16(halves, word);
    Put(work_bytes, work, Moved(form, splices) + kIffLengthLowWord, halves, 2);
  }
  WriteValues(work_bytes, work, saved, reduced_editing, values);
  CreateEmptyFile(work);
  WriteBytesAt(work, 0, work_bytes, static_cast<std::int32_t>(work_bytes.size()));

  ReplaceShipFile(work, {path, reduced_editing, ShipFileTrailer(old_file)});
  ship = saved;
}

}  // namespace zkv
