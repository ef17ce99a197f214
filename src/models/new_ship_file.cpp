#include "models/new_ship_file.h"

#include <algorithm>
#include <optional>
#include <span>

#include "gamefile/byte_order.h"
#include "gamefile/errors.h"
#include "gamefile/iff_reader.h"
#include "gamefile/numbers.h"
#include "ships/ship_check.h"
#include "ships/ship_file.h"

namespace zkv {

namespace {

// Where the template's parts go. The new file's mesh name field is two bytes
// longer than the template's (10 instead of 8), so everything from the
// template's offset 48 on lands two bytes later.
constexpr std::size_t kNameLengthByte = 39;  // last byte of the length of the chunk at 32
constexpr std::size_t kNameField = 40;
constexpr std::size_t kNameWidth = 10;
constexpr std::size_t kNameShift = kNameWidth - 8;  // the template's field is 8 bytes wide
constexpr std::size_t kFileLengthLow = 6;           // the whole file's FORM
constexpr std::size_t kParentLengthLow = 358;       // the FORM at 352 (ENGN's parent)
constexpr std::size_t kHolderLengthLow = 370;       // the FORM at 364 (holds FORM "CONS")
// The stretches of the template that are copied, first and last byte both
// included.
struct TemplatePart {
  std::size_t first;
  std::size_t last;
  constexpr std::size_t size() const { return last - first + 1; }
};
constexpr TemplatePart kHeadPart{0, kNameLengthByte - 1};  // up to the mesh name's length
constexpr TemplatePart kBodyPart{48, 445};                 // after the mesh name, up to FORM "CONS"
constexpr TemplatePart kConsHeader{446, 457};
constexpr TemplatePart kGunsHead{486, 529};   // FORM "GUNS" up to its first mount
constexpr TemplatePart kMissHead{596, 659};   // FORM "MISS" up to its first hardpoint name
constexpr TemplatePart kTailPart{704, 1085};  // decoys, shields, armour and what follows
static_assert(kGunsHead.size() == kGunsFirstMount && kMissHead.size() == kMissFirstName);
static_assert(kTailPart.last + 1 == kShipTemplateSize);
constexpr std::int64_t kParentStart = 198;
constexpr std::int64_t kHolderStart = 76;
constexpr std::size_t kConeSize = 28;

// The file being built; a write at or beyond the end extends it with zeros
// up to the write, as the positioned primitives do on disk.
class FileImage {
 public:
  explicit FileImage(const Bytes& source) : source_(source) {}

  void Write(std::size_t at, std::span<const std::uint8_t> bytes) {
    if (bytes_.size() < at + bytes.size()) bytes_.resize(at + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  void WriteByte(std::size_t at, std::int64_t value) {
    const std::uint8_t b = static_cast<std::uint8_t>(CheckRange(value, 0, 255));
    Write(at, std::span<const std::uint8_t>(&b, 1));
  }
  // A part of the template at `at`.
  void Copy(TemplatePart part, std::size_t at) {
    Write(at, std::span<const std::uint8_t>(source_.data() + part.first, part.size()));
  }
  // The low half of a big-endian length field: its high half keeps the
  // template's value, the low half becomes value (0..65535).
  void SetLowWord(std::size_t at, std::int64_t value) {
    std::uint8_t b[2];
    StoreBe16(b, static_cast<std::uint16_t>(CheckRange(value, 0, 65535)));
    Write(at, b);
  }
  Bytes Take() { return std::move(bytes_); }

 private:
  const Bytes& source_;
  Bytes bytes_;
};

void AppendId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// One engine flame "pir_aft" at (0, -0.05, -3.5).
Bytes ConeChunk() {
  Bytes c;
  AppendId(c, "CONE");
  AppendBe32(c, 20);
  const char name[8] = {'p', 'i', 'r', '_', 'a', 'f', 't', 0};
  c.insert(c.end(), name, name + 8);
  for (float v : {0.0f, -0.05f, -3.5f}) AppendLeSingle(c, v);
  return c;
}

// A gun mount of gun 0 without ammunition on the hardpoint; the chunk's
// length goes into the last byte of its length field.
Bytes GunChunk(const std::string& hardpoint) {
  const std::int64_t name_field = static_cast<std::int64_t>(hardpoint.size()) + 1;
  Bytes c;
  AppendId(c, "GUN_");
  AppendBe32(c, static_cast<std::uint32_t>(CheckRange(8 + name_field, 0, 255)));
  AppendLe32(c, 0);  // gun type 0 and three zero bytes
  AppendLe32(c, 0);  // ammunition
  c.insert(c.end(), hardpoint.begin(), hardpoint.end());
  c.push_back(0);
  if (name_field % 2 != 0) c.push_back(0);
  return c;
}

// A missile mount of one missile of type 1.
Bytes MissileChunk() {
  Bytes c;
  AppendId(c, "MIS_");
  AppendBe32(c, 8);
  AppendLe32(c, 1);
  AppendLe32(c, 1);
  return c;
}

}  // namespace

std::string MeshBaseOf(const std::string& mesh_file) {
  const std::string name = FileNamePart(mesh_file);
  return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

std::string GunQuestion(const std::string& hardpoint) {
  return "Should the hardpoint \"" + hardpoint + "\" carry a gun?";
}

std::string MissileQuestion(const std::string& hardpoint) {
  return "Should the hardpoint \"" + hardpoint + "\" carry missiles?";
}

Bytes BuildNewShipFile(const Bytes& ship_template, const NewShipPlan& plan) {
  if (ship_template.size() < static_cast<std::size_t>(kShipTemplateSize)) throw RangeError();
  if (plan.MeshBase.size() > kMaxMeshBase) throw RangeError();
  CheckRange(plan.Flames, 0, kMaxNewFlames);
  FileImage f(ship_template);

  // The mesh name: its chunk's length becomes 10.
  Bytes name(kNameWidth, 0);
  std::copy(plan.MeshBase.begin(), plan.MeshBase.end(), name.begin());
  f.Copy(kHeadPart, 0);
  f.WriteByte(kNameLengthByte, kNameWidth);
  f.Write(kNameField, name);
  f.Copy(kBodyPart, kBodyPart.first + kNameShift);
  std::size_t p = kConsHeader.first + kNameShift;
  std::int64_t parent_len = kParentStart;
  std::int64_t holder_len = kHolderStart;

  // The engine flames: FORM "CONS" only when there are any.
  if (plan.Flames > 0) {
    f.Copy(kConsHeader, p);
    f.WriteByte(p + kIffChunkHeader - 1, 4 + static_cast<std::int64_t>(kConeSize) * plan.Flames);
    p += kConsHeader.size();
    holder_len += kIffFormHeader;
    const Bytes cone = ConeChunk();
    for (int i = 0; i < plan.Flames; ++i) {
      f.Write(p, cone);
      p += kConeSize;
      holder_len += static_cast<std::int64_t>(kConeSize);
    }
    parent_len += 4 + static_cast<std::int64_t>(kConeSize) * plan.Flames;
  } else {
    parent_len -= 8;
  }

  // FORM "GUNS": its header and fixed fields, then one mount per gun hardpoint.
  f.Copy(kGunsHead, p);
  const std::size_t guns_len_at = p + kIffLengthLowWord;
  p += kGunsHead.size();
  std::int64_t guns_len = kGunsFirstMount - kIffChunkHeader;
  for (const std::string& hardpoint : plan.GunHardpoints) {
    const Bytes gun = GunChunk(hardpoint);
    f.Write(p, gun);
    p += gun.size();
    guns_len += static_cast<std::int64_t>(gun.size());
  }
  f.SetLowWord(guns_len_at, guns_len);
  parent_len += guns_len;

  // FORM "MISS": its fixed part, the names of the missile hardpoints (made
  // even), then one mount per name in the same order.
  f.Copy(kMissHead, p);
  const std::size_t miss_len_at = p + kIffLengthLowWord;
  const std::size_t names_len_at = p + kMissNamesChunk + kIffLengthLowWord;
  p += kMissHead.size();
  std::int64_t miss_len = kMissFirstName - kIffChunkHeader;
  std::int64_t names_len = 0;
  for (const std::string& hardpoint : plan.MissileHardpoints) {
    Bytes field(hardpoint.begin(), hardpoint.end());
    field.push_back(0);
    f.Write(p, field);
    p += field.size();
    miss_len += static_cast<std::int64_t>(field.size());
    names_len += static_cast<std::int64_t>(field.size());
  }
  if (names_len % 2 != 0) {
    f.WriteByte(p, 0);
    p += 1;
    miss_len += 1;
    names_len += 1;
  }
  f.SetLowWord(names_len_at, names_len);
  const Bytes missile = MissileChunk();
  for (std::size_t i = 0; i < plan.MissileHardpoints.size(); ++i) {
    f.Write(p, missile);
    p += missile.size();
    miss_len += static_cast<std::int64_t>(missile.size());
  }
  f.SetLowWord(miss_len_at, miss_len);
  parent_len += miss_len;

  // The rest of the ship: decoys, shields, armour and what follows.
  f.Copy(kTailPart, p);
  p += kTailPart.size();

  f.SetLowWord(kFileLengthLow, static_cast<std::int64_t>(p) - kIffChunkHeader);
  f.SetLowWord(kParentLengthLow, parent_len);
  f.SetLowWord(kHolderLengthLow, holder_len);
  return f.Take();
}

bool NewShipFile(const GameDir& game, Dialogs& dialogs, const std::string& ship_file,
                 const std::string& mesh_file, const std::vector<std::string>& hardpoints) {
  NewShipPlan plan;
  plan.MeshBase = MeshBaseOf(mesh_file);
  if (plan.MeshBase.empty() || plan.MeshBase.size() > kMaxMeshBase) {
    dialogs.Message("The mesh name \"" + plan.MeshBase +
                    "\" does not fit into a ship file: it needs 1 to " +
                    std::to_string(kMaxMeshBase) + " characters. No ship file was made.");
    return false;
  }
  const std::string template_file = game.Path(kShipTemplate);
  if (!FileExists(template_file)) throw IoError(kIoFileNotFound, template_file);
  const std::int64_t template_size = FileSize(template_file);
  if (template_size < kShipTemplateSize) {
    dialogs.Message("The template " + template_file +
                    " is too short to make a ship file from: it has " +
                    std::to_string(template_size) + " bytes, at least " +
                    std::to_string(kShipTemplateSize) + " are needed. No ship file was made.");
    return false;
  }
  // Only the template's fixed layout is used.
  Bytes ship_template(static_cast<std::size_t>(kShipTemplateSize));
  if (ReadBytesAt(template_file, 0, ship_template, kShipTemplateSize) < kShipTemplateSize) {
    throw IoError(kIoReadBeyondEnd, template_file);
  }

  const std::string answer = dialogs.Prompt(kFlamesTitle, kFlamesPrompt, "1");
  const std::optional<std::int32_t> flames = TryStrToInt(Trim(answer));
  if (!flames || *flames < 0 || *flames > kMaxNewFlames) {
    dialogs.Message("\"" + answer + "\" is not a number of engine flames from 0 to " +
                    std::to_string(kMaxNewFlames) + ". No ship file was made.");
    return false;
  }
  plan.Flames = *flames;
  for (const std::string& hardpoint : hardpoints) {
    if (dialogs.Question(GunQuestion(hardpoint))) plan.GunHardpoints.push_back(hardpoint);
  }
  for (const std::string& hardpoint : hardpoints) {
    if (dialogs.Question(MissileQuestion(hardpoint))) plan.MissileHardpoints.push_back(hardpoint);
  }

  const Bytes bytes = BuildNewShipFile(ship_template, plan);
  ShipFileReplacement file({ship_file, std::nullopt, {}});
  file.Write(bytes);
  file.Commit();
  return true;
}

}  // namespace zkv
