// Loading a mesh file into the viewer's model, and what the viewer asks of it.
#include "fuzz/harness.h"
#include "models/mesh_model.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(mesh_load) {
  static MeshModel model;  // allocated once, as the viewer's
  static const std::string file = MemoryGame().Path("mesh\\downloaded_mesh.iff");
  Memory().Put(file, input.Rest());
  // The model outlives each input, so it is emptied before the next load.
  model.ResetModel();
  if (!model.LoadMesh(file)) return;
  Require(
      model.vertex_count() <= kMeshVertexCapacity && model.normal_count() <= kMeshVertexCapacity &&
          model.corner_count() <= kMeshCornerCapacity && model.face_count() <= kMeshFaceCapacity &&
          model.hardpoint_count() <= kMeshHardpointCapacity,
      "more records than the model holds");
  // The indices come from the file, so each drawable face has its corners, vertices and normal
  // fetched; first corner 1 with count 3 fetches corners 1 to 3. The results are dropped, as the
  // access itself is the test.
  for (int f = 0; f < model.face_count(); ++f) {
    if (!model.FaceDrawable(f)) continue;
    const MeshFace& face = model.face(f);
    for (int c = face.first_corner; c < face.first_corner + face.corner_count; ++c) {
      model.vertex(model.corner(c).vertex);
    }
    model.normal(face.normal);
  }
  if (model.hardpoint_count() > 0) {
    // The search goes by name, so with duplicate names any selected index passes.
    model.MarkHardpoint(model.hardpoint(model.hardpoint_count() - 1).name, true);
    Require(model.selected_hardpoint() >= 0, "a hardpoint that was read is not found");
  }
}

}  // namespace zkv::fuzz
