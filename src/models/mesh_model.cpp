/*
 * Reads a mesh file into arrays that are sized once and refilled for each load, and keeps the
 * marks, the selection and the moved positions of its hardpoints. LoadMesh searches the file chunk
 * by chunk; ReadChunkRecords brings a chunk's bytes into scratch_, and they must be converted into
 * the arrays before the next read overwrites that buffer. ReadHardpoints reuses the same buffer
 * with a file handle of its own, so it runs after that search. The arrays keep old contents, so
 * the counts decide what is current, and FaceDrawable tests a face's indices against them.
 */
#include "models/mesh_model.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "gamefile/byte_order.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/iff_reader.h"

namespace zkv {

namespace {

constexpr const char* kCaption = "Model Viewer";
constexpr const char* kLoadingCaption = "Model Viewer: loading...";
// Record sizes in the file, in bytes: three singles make 12, two integers and two singles 16,
// seven integers 28.
constexpr int kVectorRecord = 12;
constexpr int kCornerRecord = 16;
constexpr int kFaceRecord = 28;
// A HARD chunk's data: a matrix of singles in three rows of four (the
// rotation in the first three columns, the position in the last), then the
// hardpoint's name.
constexpr int kHardRowBytes = 16;
constexpr int kHardPositionColumn = 12;  // within a row
constexpr int kHardMatrixBytes = 3 * kHardRowBytes;
// One buffer serves the four record tables and the hardpoint block, so the largest table sets its
// size: 8193 corners of 16 bytes are 131088 bytes, against 57372 for the faces.
constexpr std::size_t kScratchBytes = static_cast<std::size_t>(
    std::max({kMeshVertexCapacity * kVectorRecord, kMeshCornerCapacity* kCornerRecord,
              kMeshFaceCapacity* kFaceRecord, kHardMatrixBytes + kHardpointNameLimit}));

// Signed on purpose: the bytes FF FF FF FF give -1, which FaceDrawable then rejects as an index.
std::int32_t Int32At(const std::uint8_t* b) { return static_cast<std::int32_t>(LoadLe32(b)); }

float FloatAt(const std::uint8_t* b) { return LoadLeSingle(b); }

// Offset + displacement as a file offset; RangeError past 32 bits.
std::int32_t DataOffset(std::int32_t offset, std::int32_t displacement) {
  // Added in 64 bits, because 2147483640 + 8 would overflow a 32-bit sum before the check could
  // see it.
  const std::int64_t at = static_cast<std::int64_t>(offset) + displacement;
  if (at < 0 || at > std::numeric_limits<std::int32_t>::max()) throw RangeError();
  return static_cast<std::int32_t>(at);
}

}  // namespace

// The vectors get their full size here and are not resized later, so references handed out by the
// accessors stay valid as long as the model, though a later load changes what they refer to.
MeshModel::MeshModel(MeshModelView* view)
    : view_(view),
      vertices_(kMeshVertexCapacity),
      normals_(kMeshVertexCapacity),
      corners_(kMeshCornerCapacity),
      faces_(kMeshFaceCapacity),
      hardpoints_(kMeshHardpointCapacity),
      scratch_(kScratchBytes) {
  // Names and texts are refilled in place; reserving now keeps every load free
  // of allocations.
  for (THARD& h : hardpoints_) h.name.reserve(kHardpointNameLimit);
  mesh_file_name_.reserve(1024);
  caption_.reserve(64);
}

MeshModel::~MeshModel() = default;

// Checks against the capacity, not the current count: with 2049 vertex slots, 2048 passes and 2049
// throws even if three vertices were read. Slots past the count may hold an earlier mesh's data,
// so loops must stop at the counts.
std::size_t MeshModel::Index(int i, int capacity) {
  if (i < 0 || i >= capacity) throw RangeError();
  return static_cast<std::size_t>(i);
}

void MeshModel::SetCaption(const char* caption) {
  // Kept in a member so that the view gets a std::string without a temporary being built for each
  // caption.
  caption_.assign(caption);
  if (view_) view_->SetCaption(caption_);
}

void MeshModel::ResetModel() {
  SetCaption(kCaption);
  // Emptying means zeroing counts; the arrays keep their storage and old values.
  vertex_count_ = corner_count_ = face_count_ = 0;
  hardpoint_count_ = 0;
  selected_hardpoint_ = -1;
}

int MeshModel::ReadChunkRecords(const std::string& file_name, std::int32_t offset,
                                std::int32_t length, int record_size, int capacity,
                                const char* what) {
  // Whole records are counted and a remainder is ignored: 30 bytes of 12-byte records give 2, so
  // 24 bytes are read.
  const std::int32_t records = length / record_size;
  const int wanted = std::min(records, capacity);
  if (records > capacity && view_) {
    view_->TooManyRecords("The mesh " + FileNamePart(file_name) + " has " +
                          std::to_string(records) + " " + what + "; the viewer shows the first " +
                          std::to_string(capacity) + ".");
  }
  const std::int32_t bytes = wanted * record_size;
  if (bytes == 0) return 0;
  const std::int32_t got =
      ReadBytesAt(file_name, DataOffset(offset, kIffChunkHeader), std::span(scratch_), bytes);
  // A read cut short in mid-record drops the partial one: 20 bytes of 12-byte records count as 1.
  return got / record_size;
}

bool MeshModel::LoadMesh(const std::string& file_name) {
  const NoNewFileImages preallocated;  // a load allocates nothing, in an operation too
  selected_hardpoint_ = -1;
  // Stored before anything is read, so a load that throws leaves this name in place until Forget
  // clears it.
  mesh_file_name_.assign(file_name);
  SetCaption(kLoadingCaption);
  // Zeroed before the first search: if the load stops after the vertices, the old mesh's faces
  // must not be drawn with the new positions.
  vertex_count_ = normal_count_ = corner_count_ = face_count_ = 0;
  if (view_) view_->HideFailureLabel();

  // Every chunk is read whole in one block; a chunk that runs past the end of
  // the file keeps the records that arrived and then fails the load.
  const auto short_read = [&](int got, std::int32_t length, int record_size, int capacity) {
    // Uses the same limit as ReadChunkRecords, so a table cut at the capacity is no short read,
    // while fewer records than that limit is.
    if (got < std::min(length / record_size, capacity)) {
      throw IoError(kIoReadBeyondEnd, file_name);
    }
  };
  {
    IffHandle iff(file_name);
    IffItem item;

    // The vertices and the normals: three singles per record.
    const auto read_vectors = [&](const char* id, const char* what, std::vector<MeshVector>& into,
                                  int& count) {
      if (!IffFindItem(iff, item, id, kIffChunkHeader)) return false;
      const int got = ReadChunkRecords(file_name, item.Offset, item.Length, kVectorRecord,
                                       kMeshVertexCapacity, what);
      for (int i = 0; i < got; ++i) {
        const std::uint8_t* r = &scratch_[static_cast<std::size_t>(i) * kVectorRecord];
        into[static_cast<std::size_t>(i)] = {FloatAt(r), FloatAt(r + 4), FloatAt(r + 8)};
      }
      // The count is set before the short-read check throws, which is what keeps the records that
      // did arrive.
      count = got;
      short_read(got, item.Length, kVectorRecord, kMeshVertexCapacity);
      return true;
    };
    if (!read_vectors("VERT", "vertices", vertices_, vertex_count_)) return false;
    if (!read_vectors("VTNM", "normals", normals_, normal_count_)) return false;

    if (!IffFindItem(iff, item, "FVRT", kIffChunkHeader)) return false;
    // From here scratch_ holds corners; the normals were already copied out of it.
    int got = ReadChunkRecords(file_name, item.Offset, item.Length, kCornerRecord,
                               kMeshCornerCapacity, "face corners");
    for (int i = 0; i < got; ++i) {
      const std::uint8_t* r = &scratch_[static_cast<std::size_t>(i) * kCornerRecord];
      corners_[static_cast<std::size_t>(i)] = {Int32At(r), Int32At(r + 4), FloatAt(r + 8),
                                               FloatAt(r + 12)};
    }
    corner_count_ = got;
    short_read(got, item.Length, kCornerRecord, kMeshCornerCapacity);

    if (!IffFindItem(iff, item, "FACE", kIffChunkHeader)) return false;
    got = ReadChunkRecords(file_name, item.Offset, item.Length, kFaceRecord, kMeshFaceCapacity,
                           "faces");
    for (int i = 0; i < got; ++i) {
      const std::uint8_t* r = &scratch_[static_cast<std::size_t>(i) * kFaceRecord];
      faces_[static_cast<std::size_t>(i)] = {Int32At(r),      Int32At(r + 4),  Int32At(r + 8),
                                             Int32At(r + 12), Int32At(r + 16), Int32At(r + 20),
                                             Int32At(r + 24)};
    }
    face_count_ = got;
    short_read(got, item.Length, kFaceRecord, kMeshFaceCapacity);

    if (!IffFindItem(iff, item, "RADI", kIffChunkHeader)) return false;
    ReadFloatAt(file_name, DataOffset(item.Offset, kIffChunkHeader), radius_, 0);
  }
  ReadHardpoints(file_name);

  char caption[64];
  // The counts cannot exceed 2049, so the text has at most 39 characters and fits the buffer and
  // the reserved caption.
  std::snprintf(caption, sizeof caption, "Model Viewer: %d faces, %d vertices", face_count_,
                vertex_count_);
  SetCaption(caption);
  // Clears the marks left from the previous mesh and redraws, last so that the hardpoints are
  // already in place. The empty name selects nothing unless a hardpoint has an empty name.
  MarkHardpoint("", true);
  return true;
}

void MeshModel::ReadHardpoints(const std::string& file_name) {
  // Held here too, since this method can also be called without LoadMesh around it.
  const NoNewFileImages preallocated;
  hardpoint_count_ = 0;
  IffHandle iff(file_name);
  IffItem item;
  if (!IffFindItem(iff, item, "HARD", kIffFormHeader)) return;
  // The FORM's contents in one read (as far as they fit), so that the chunks
  // found by the walk need no read of their own.
  const std::int32_t block_start = DataOffset(item.Offset, kIffFormHeader);
  // A FORM's length includes its four-byte type, which lies before block_start: a length of 124
  // leaves 120 bytes. The clamp turns a too small length into 0 and caps a large one at the
  // buffer.
  const std::int32_t block_wanted = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(item.Length - 4, 0, static_cast<std::int64_t>(scratch_.size())));
  const std::int32_t block_got =
      block_wanted > 0 ? ReadBytesAt(file_name, block_start, std::span(scratch_), block_wanted) : 0;
  // The walk takes the chunks HARD one after the other and ends at the first
  // other item, inside or behind the FORM, or at the end of the file.
  while (IffReadNext(iff, item) && item.Id == "HARD" && item.HeaderSize == kIffChunkHeader) {
    // Tested when a further chunk turns up, so exactly 512 hardpoints give no notice.
    if (hardpoint_count_ == kMeshHardpointCapacity) {
      if (view_) {
        view_->TooManyRecords("The mesh " + FileNamePart(file_name) + " has more than " +
                              std::to_string(kMeshHardpointCapacity) +
                              " hardpoints; the viewer shows the first " +
                              std::to_string(kMeshHardpointCapacity) + ".");
      }
      break;
    }
    // A chunk too short for its matrix would let the Mesh page write its
    // positions into the next chunk.
    if (item.Length < kHardMatrixBytes) throw EIffReader_ErrorInChunk(item.Id, item.Offset);
    const std::int32_t name_bytes = std::min(item.Length - kHardMatrixBytes, kHardpointNameLimit);
    const std::int32_t wanted = kHardMatrixBytes + name_bytes;
    const std::int32_t data_offset = DataOffset(item.Offset, kIffChunkHeader);
    // Place of this chunk's data within the block. With 120 bytes read, data at 8 that needs 60
    // ends at 68 and is used from scratch_; a chunk reaching past the block is read into record_
    // instead.
    const std::int64_t in_block = static_cast<std::int64_t>(data_offset) - block_start;
    const std::uint8_t* b = record_.data();
    std::int32_t got = wanted;
    if (in_block >= 0 && in_block + wanted <= block_got) {
      b = scratch_.data() + in_block;
    } else {
      got = ReadBytesAt(file_name, data_offset, std::span(record_), wanted);
    }
    const std::uint8_t* name = b + kHardMatrixBytes;
    // Held at zero because a read that ends inside the matrix would otherwise give the search a
    // negative range.
    const std::int32_t name_got = std::max(got - kHardMatrixBytes, 0);
    const std::uint8_t* zero = std::find(name, name + name_got, std::uint8_t{0});
    // A short read is accepted if the matrix and the name's closing zero arrived: with 60 bytes
    // wanted and 55 read, a zero among the 7 name bytes completes the name.
    if (got < kHardMatrixBytes || (got < wanted && zero == name + name_got)) {
      throw IoError(kIoReadBeyondEnd, file_name);
    }

    THARD& h = hardpoints_[hardpoint_count_];
    h.data_offset = data_offset;
    for (int row = 0; row < 3; ++row) {
      const std::uint8_t* r = b + row * kHardRowBytes;
      for (int column = 0; column < 3; ++column) h.rotation[row][column] = FloatAt(r + column * 4);
    }
    // The fourth single of each row: x at byte 12, y at 28, z at 44.
    h.x = FloatAt(b + 0 * kHardRowBytes + kHardPositionColumn);
    h.y = FloatAt(b + 1 * kHardRowBytes + kHardPositionColumn);
    h.z = FloatAt(b + 2 * kHardRowBytes + kHardPositionColumn);
    // Without a zero the name takes all the bytes read, at most 64, which fits the reserved
    // capacity.
    h.name.assign(reinterpret_cast<const char*>(name), static_cast<std::size_t>(zero - name));
    // Raised last, so a chunk that throws is not counted and the hardpoints before it remain.
    ++hardpoint_count_;
  }
}

// Stored names are cut at 64 bytes, so a longer name finds nothing.
int MeshModel::FindHardpoint(const std::string& name) const {
  for (int i = 0; i < hardpoint_count_; ++i) {
    if (hardpoints_[static_cast<std::size_t>(i)].name == name) return i;
  }
  return -1;
}

void MeshModel::MarkHardpoint(const std::string& name, bool clear_first) {
  if (clear_first) {
    // Runs over all slots, not just the counted ones: ReadHardpoints leaves the flag alone, and a
    // stale mark would reappear when a slot is used again.
    for (THARD& h : hardpoints_) h.marked = false;
  }
  const int i = FindHardpoint(name);
  if (i >= 0) hardpoints_[static_cast<std::size_t>(i)].marked = true;
  // Without clear_first several hardpoints can be marked, but the selection follows the last call,
  // and a name not found deselects.
  selected_hardpoint_ = i;
  if (view_) view_->Redraw();
}

void MeshModel::Forget() {
  mesh_file_name_.clear();
  vertex_count_ = corner_count_ = face_count_ = 0;
  hardpoint_count_ = 0;
}

bool MeshModel::MoveSelectedHardpoint(float dx, float dy, float dz) {
  // The upper bound matters because a refill keeps the selection: index 5 is out of range once a
  // file yields 3 hardpoints.
  if (selected_hardpoint_ < 0 || selected_hardpoint_ >= hardpoint_count_) return false;
  THARD& h = hardpoints_[static_cast<std::size_t>(selected_hardpoint_)];
  h.x += dx;
  h.y += dy;
  h.z += dz;
  return true;
}

bool MeshModel::FaceDrawable(int f) const {
  if (f < 0 || f >= face_count_) return false;
  const MeshFace& face = faces_[static_cast<std::size_t>(f)];
  if (face.normal < 0 || face.normal >= normal_count_) return false;
  const std::int64_t first = face.first_corner;
  // The sum is 64-bit, so a huge first corner from the file cannot wrap round to a valid end. The
  // end is exclusive: corners 6 to 8 of 9 give 9 and pass.
  const std::int64_t end = first + face.corner_count;
  if (first < 0 || face.corner_count <= 0 || end > corner_count_) return false;
  for (std::int64_t c = first; c < end; ++c) {
    const std::int32_t v = corners_[static_cast<std::size_t>(c)].vertex;
    if (v < 0 || v >= vertex_count_) return false;
  }
  return true;
}

std::string TextureFileName(std::int32_t number) {
  std::string name = std::to_string(number);
  // The size test also guards the unsigned subtraction, which would wrap for longer numbers. 42
  // becomes "00000042.bmp".
  if (name.size() < 8) name.insert(0, 8 - name.size(), '0');
  return name + ".bmp";
}

}  // namespace zkv
