// The viewer's model of one mesh file (mesh\*.iff): fixed-capacity arrays,
// allocated once with the model and refilled for every mesh, and the reader
// that fills them.
//
// The mesh file is a FORM MESH whose chunks VERT (vertex positions), VTNM
// (normals), FVRT (face corners), FACE (faces) and RADI (bounding radius) are
// found by forward searches in this order, and whose FORM HARD, wherever it
// stands, holds one chunk HARD per hardpoint. Inside the chunks everything is
// little-endian: singles and 32-bit integers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zkv {

inline constexpr int kMeshVertexCapacity = 2049;  // vertices, and normals
inline constexpr int kMeshCornerCapacity = 8193;
inline constexpr int kMeshFaceCapacity = 2049;
inline constexpr int kMeshHardpointCapacity = 512;
inline constexpr int kHardpointNameLimit = 64;

struct MeshVector {  // VERT and VTNM record, 12 bytes
  float x = 0, y = 0, z = 0;
};

struct MeshCorner {  // FVRT record, 16 bytes
  std::int32_t vertex = 0;
  std::int32_t unused = 0;
  float s = 0, t = 0;
};

struct MeshFace {           // FACE record, 28 bytes
  std::int32_t normal = 0;  // one normal for the whole face
  std::int32_t unused1 = 0;
  std::int32_t texture = 0;
  std::int32_t first_corner = 0;
  std::int32_t corner_count = 0;
  std::int32_t unused5 = 0;
  std::int32_t unused6 = 0;
};

// One hardpoint: a HARD chunk's 3 x 4 matrix (rotation rows with the position
// in the fourth column) and its name.
struct THARD {
  std::int32_t data_offset = 0;  // absolute offset of the chunk's data
  float x = 0, y = 0, z = 0;
  std::string name;
  float rotation[3][3] = {};
  bool marked = false;  // drawn highlighted
};

// What the model tells the window that shows it.
class MeshModelView {
 public:
  virtual ~MeshModelView() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void HideFailureLabel() = 0;
  virtual void Redraw() = 0;
  // A chunk held more records than the model can take; the first ones were kept.
  virtual void TooManyRecords(const std::string& text) = 0;
};

class MeshModel {
 public:
  // view may be null (nothing is shown then).
  explicit MeshModel(MeshModelView* view = nullptr);
  ~MeshModel();
  MeshModel(const MeshModel&) = delete;
  MeshModel& operator=(const MeshModel&) = delete;

  // Caption "Model Viewer"; no vertices, corners, faces or hardpoints, no selection.
  void ResetModel();
  // Fills the model from the mesh file. A missing chunk ends the load at once
  // (the caption keeps "Model Viewer: loading...", what was read stays, no
  // hardpoints are read, nothing is redrawn); returns whether every chunk was
  // there. A file that cannot be read raises the I/O or IFF error, keeping what
  // was read before.
  bool LoadMesh(const std::string& file_name);
  // Refills the hardpoints from the file's FORM HARD; the Marked flags and the
  // selection stay with their indices.
  void ReadHardpoints(const std::string& file_name);
  // Index of the first hardpoint named exactly `name` (case-sensitive), or -1.
  int FindHardpoint(const std::string& name) const;
  // Clears every mark first if asked, marks the hardpoint named `name` and
  // selects it (-1 when there is none), then redraws.
  void MarkHardpoint(const std::string& name, bool clear_first);
  // After a failed load: no file, no vertices, corners, faces or hardpoints.
  void Forget();
  // Moves the selected hardpoint's marker (never written to the file); false
  // when no hardpoint is selected.
  bool MoveSelectedHardpoint(float dx, float dy, float dz);

  // Whether face f can be drawn: its normal, corners and their vertices lie
  // within what was read. A face that fails is skipped.
  bool FaceDrawable(int f) const;

  const MeshVector& vertex(int i) const { return vertices_[Index(i, kMeshVertexCapacity)]; }
  const MeshVector& normal(int i) const { return normals_[Index(i, kMeshVertexCapacity)]; }
  const MeshCorner& corner(int i) const { return corners_[Index(i, kMeshCornerCapacity)]; }
  // Face 0 may be asked for also when no face was read (its texture number
  // decides the viewer's texture).
  const MeshFace& face(int i) const { return faces_[Index(i, kMeshFaceCapacity)]; }
  const THARD& hardpoint(int i) const { return hardpoints_[Index(i, kMeshHardpointCapacity)]; }

  int vertex_count() const { return vertex_count_; }
  int normal_count() const { return normal_count_; }
  int corner_count() const { return corner_count_; }
  int face_count() const { return face_count_; }
  int hardpoint_count() const { return hardpoint_count_; }
  int selected_hardpoint() const { return selected_hardpoint_; }
  float radius() const { return radius_; }
  void set_radius(float radius) { radius_ = radius; }
  // Full path of the mesh last loaded; empty after a failed load.
  const std::string& mesh_file_name() const { return mesh_file_name_; }

 private:
  // Bounds-checked index (RangeError beyond the capacity).
  static std::size_t Index(int i, int capacity);
  void SetCaption(const char* caption);
  // Reads up to `capacity` records of `record_size` bytes of the chunk whose
  // header is at `offset` into scratch_; returns how many arrived whole.
  int ReadChunkRecords(const std::string& file_name, std::int32_t offset, std::int32_t length,
                       int record_size, int capacity, const char* what);

  MeshModelView* view_;
  std::vector<MeshVector> vertices_;
  std::vector<MeshVector> normals_;
  std::vector<MeshCorner> corners_;
  std::vector<MeshFace> faces_;
  std::vector<THARD> hardpoints_;
  std::vector<std::uint8_t> scratch_;  // one chunk's data, or FORM HARD's, as read
  std::array<std::uint8_t, 48 + kHardpointNameLimit> record_{};  // one HARD chunk's data
  int vertex_count_ = 0;
  int normal_count_ = 0;
  int corner_count_ = 0;
  int face_count_ = 0;
  std::uint16_t hardpoint_count_ = 0;
  int selected_hardpoint_ = -1;
  float radius_ = 0;
  std::string mesh_file_name_;
  std::string caption_;
};

// The name of a texture bitmap in mat\: the number in decimal, padded on the
// left with "0" to eight characters (a longer number is used as it is), and
// ".bmp".
std::string TextureFileName(std::int32_t number);

}  // namespace zkv
