/*
 * Builds meshes from a plan, writes them to a temporary folder, loads them through MeshModel and
 * compares the result with the plan. Beside the records, the tests follow what the model tells its
 * window, because the last caption and the redraw count show whether a load finished. A load can
 * end in three ways here: complete, stopped by a missing chunk with a false result, or broken off
 * by an exception with the records read so far kept. The IFF reader's handle table is shared by
 * all tests and is therefore reset before each one.
 */
#include "models/mesh_model.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gamefile/errors.h"
#include "gamefile/iff_reader.h"
#include "support/temp_dir.h"
#include "testkit/mesh_builder.h"

namespace zkv {
namespace {

using testkit::MeshItem;
using testkit::MeshSpec;

// Records what the model tells its window.
class RecordingView : public MeshModelView {
 public:
  void SetCaption(const std::string& caption) override { captions.push_back(caption); }
  void HideFailureLabel() override { ++hides; }
  void Redraw() override { ++redraws; }
  void TooManyRecords(const std::string& text) override { notices.push_back(text); }

  // Kept in call order: back() is the caption the user is left with, and comparing the whole list
  // shows that no other came in between.
  std::vector<std::string> captions;
  std::vector<std::string> notices;
  // Counters rather than flags, so a second call within one load shows.
  int hides = 0;
  int redraws = 0;
};

// Three vertices, two normals, four corners, two faces and two hardpoints, with
// a different value in every field.
MeshSpec SmallMesh() {
  MeshSpec m;
  m.vertices = {{1.5f, -2.25f, 3}, {4, 5.5f, -6}, {-7.75f, 8, 9.125f}};
  m.normals = {{0.25f, 0.5f, 0.75f}, {-1, -0.5f, 0.125f}};
  m.corners = {
      {2, 101, 0.1f, 0.2f}, {1, 102, 0.3f, 0.4f}, {0, 103, 0.5f, 0.6f}, {1, 104, 0.7f, 0.8f}};
  // The faces overlap in the corner list: the first takes corners 0 to 2, the second 1 to 3, so
  // both stay within the four corners.
  m.faces = {{1, 11, 17, 0, 3, 15, 16}, {0, 21, 18, 1, 3, 25, 26}};
  m.radius = 12.5f;
  m.hardpoints = {{"gun_l", {-3.5f, 0.5f, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                  {"msl_r", {6, -1.25f, -4}, {-1, -2, -3, -4, -5, -6, -7, -8, -9}}};
  return m;
}

class MeshModelTest : public ::testing::Test {
 protected:
  // The handle table belongs to the process, not to the fixture, so a slot taken in one test would
  // otherwise carry over into the next.
  void SetUp() override { IffInit(); }

  // Keeps the built mesh in built_, so its layout offsets describe the file written last. Writing
  // again under the same name replaces the earlier file.
  std::string Write(const MeshSpec& plan, const std::string& name = "ship.iff") {
    built_ = testkit::build_mesh(plan);
    const std::string path = dir_ / name;
    testing::WriteFileBytes(path, built_.bytes);
    return path;
  }
  // Writes raw bytes under a name of its own and leaves built_ alone, so the layout of the
  // unbroken mesh stays available.
  std::string WriteBytes(const testkit::Bytes& bytes) {
    const std::string path = dir_ / "broken.iff";
    testing::WriteFileBytes(path, bytes);
    return path;
  }

  testing::TempDir dir_;
  testkit::BuiltMesh built_;
  // Declared before model_, which is given its address: members are destroyed in reverse order, so
  // the view outlives the model.
  RecordingView view_;
  MeshModel model_{&view_};
};

TEST_F(MeshModelTest, LoadsEveryRecordOfTheFiveChunksAndTheHardpoints) {
  const MeshSpec plan = SmallMesh();
  const std::string path = Write(plan);
  EXPECT_TRUE(model_.LoadMesh(path));

  ASSERT_EQ(model_.vertex_count(), 3);
  ASSERT_EQ(model_.normal_count(), 2);
  ASSERT_EQ(model_.corner_count(), 4);
  ASSERT_EQ(model_.face_count(), 2);
  for (int i = 0; i < 3; ++i) {
    // Exact comparison is right here, since the floats are stored and read back without
    // arithmetic.
    EXPECT_EQ(model_.vertex(i).x, plan.vertices[i].x);
    EXPECT_EQ(model_.vertex(i).y, plan.vertices[i].y);
    EXPECT_EQ(model_.vertex(i).z, plan.vertices[i].z);
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(model_.normal(i).x, plan.normals[i].x);
    EXPECT_EQ(model_.normal(i).y, plan.normals[i].y);
    EXPECT_EQ(model_.normal(i).z, plan.normals[i].z);
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(model_.corner(i).vertex, plan.corners[i].vertex);
    EXPECT_EQ(model_.corner(i).unused, plan.corners[i].unused);
    EXPECT_EQ(model_.corner(i).s, plan.corners[i].s);
    EXPECT_EQ(model_.corner(i).t, plan.corners[i].t);
  }
  for (int i = 0; i < 2; ++i) {
    const MeshFace& f = model_.face(i);
    const testkit::MeshFace& e = plan.faces[i];
    EXPECT_EQ(std::vector<int>({f.normal, f.unused1, f.texture, f.first_corner, f.corner_count,
                                f.unused5, f.unused6}),
              std::vector<int>({e.normal, e.unused1, e.texture, e.first_corner, e.corner_count,
                                e.unused5, e.unused6}));
  }
  EXPECT_EQ(model_.radius(), 12.5f);
  EXPECT_EQ(model_.mesh_file_name(), path);

  ASSERT_EQ(model_.hardpoint_count(), 2);
  for (int i = 0; i < 2; ++i) {
    const THARD& h = model_.hardpoint(i);
    const testkit::MeshHardpoint& e = plan.hardpoints[i];
    EXPECT_EQ(h.name, e.name);
    // The data begins 8 bytes into the chunk, behind the four-byte id and the four-byte size.
    EXPECT_EQ(h.data_offset, built_.layout.hard_chunks[i] + 8);
    EXPECT_EQ(h.x, e.position.x);
    EXPECT_EQ(h.y, e.position.y);
    EXPECT_EQ(h.z, e.position.z);
    // The plan lists the matrix row by row: k = 5 is row 1, column 2.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(h.rotation[k / 3][k % 3], e.rotation[k]) << k;
    EXPECT_FALSE(h.marked);
  }

  EXPECT_EQ(view_.captions, (std::vector<std::string>{"Model Viewer: loading...",
                                                      "Model Viewer: 2 faces, 3 vertices"}));
  EXPECT_EQ(view_.hides, 1);
  EXPECT_EQ(view_.redraws, 1);
  // A load ends by marking the empty name. No hardpoint of this mesh is called that, so nothing is
  // selected.
  EXPECT_EQ(model_.selected_hardpoint(), -1);
  EXPECT_TRUE(view_.notices.empty());
}

TEST_F(MeshModelTest, ResetModelEmptiesTheModel) {
  model_.LoadMesh(Write(SmallMesh()));
  // Marks a hardpoint first, so that the reset has a selection to clear.
  model_.MarkHardpoint("msl_r", false);
  model_.ResetModel();
  EXPECT_EQ(view_.captions.back(), "Model Viewer");
  EXPECT_EQ(model_.vertex_count() + model_.corner_count() + model_.face_count() +
                model_.hardpoint_count(),
            0);
  EXPECT_EQ(model_.selected_hardpoint(), -1);
}

// The chunks are looked for in the order VERT, VTNM, FVRT, FACE, RADI, each search starting behind
// the chunk found before. The first one not found ends the load with false, not with an exception,
// and what was read up to then stays.
TEST_F(MeshModelTest, AMissingChunkStopsTheLoadWithTheLoadingCaption) {
  struct Case {
    const char* what;
    std::vector<MeshItem> order;
    int vertices, normals, corners, faces;
  };
  // The four numbers show how far the load came. Without FVRT they are 3, 2, 0, 0: the file does
  // have faces, but FACE is searched for after FVRT and is never reached. With RADI before FACE
  // all four kinds are read, and only the search for RADI fails.
  const Case cases[] = {
      // The search for VTNM starts behind VERT.
      {"VTNM before VERT",
       {MeshItem::kVtnm, MeshItem::kVert, MeshItem::kFvrt, MeshItem::kFace, MeshItem::kRadi,
        MeshItem::kHard},
       3,
       0,
       0,
       0},
      {"no FVRT", {MeshItem::kVert, MeshItem::kVtnm, MeshItem::kFace, MeshItem::kRadi}, 3, 2, 0, 0},
      {"no RADI",
       {MeshItem::kVert, MeshItem::kVtnm, MeshItem::kFvrt, MeshItem::kFace, MeshItem::kHard},
       3,
       2,
       4,
       2},
      {"RADI before FACE",
       {MeshItem::kVert, MeshItem::kVtnm, MeshItem::kFvrt, MeshItem::kRadi, MeshItem::kFace,
        MeshItem::kHard},
       3,
       2,
       4,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshSpec plan = SmallMesh();
    plan.order = c.order;
    // A view and a model for each case, so that no count or caption can be left over from the case
    // before.
    RecordingView view;
    MeshModel model(&view);
    model.ResetModel();
    EXPECT_FALSE(model.LoadMesh(Write(plan)));
    EXPECT_EQ(model.vertex_count(), c.vertices);
    EXPECT_EQ(model.normal_count(), c.normals);
    EXPECT_EQ(model.corner_count(), c.corners);
    EXPECT_EQ(model.face_count(), c.faces);
    // Zero even where the file has a FORM HARD: the hardpoints come only after RADI has been
    // found.
    EXPECT_EQ(model.hardpoint_count(), 0);  // not read
    EXPECT_EQ(view.captions.back(), "Model Viewer: loading...");
    EXPECT_EQ(view.redraws, 0);
    // The handle was given back.
    for (int i = 0; i < kIffHandleCount; ++i) IffOpen("x");
    // The opens above may have filled the table, so it is emptied for the next case.
    IffInit();
  }
}

TEST_F(MeshModelTest, TheHardpointWalkEndsAtAForeignItemOrTheEndOfTheFile) {
  struct Case {
    const char* what;
    std::vector<MeshItem> order;
    std::string foreign;
  };
  // The last case has FORM HARD in front of all five chunks and still expects its hardpoints, so
  // their search must not start behind RADI.
  const Case cases[] = {
      {"foreign chunk inside FORM HARD", MeshSpec().order, "XTRA"},
      {"FORM HARD at the very end",
       {MeshItem::kVert, MeshItem::kVtnm, MeshItem::kFvrt, MeshItem::kFace, MeshItem::kRadi,
        MeshItem::kHard},
       ""},
      {"FORM HARD first, followed by VERT",
       {MeshItem::kHard, MeshItem::kVert, MeshItem::kVtnm, MeshItem::kFvrt, MeshItem::kFace,
        MeshItem::kRadi},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshSpec plan = SmallMesh();
    // The added hardpoint is the last of three, so finding its name shows that the walk did not
    // stop early.
    plan.hardpoints.push_back({"tur_top", {0, 2, 0}});
    plan.order = c.order;
    plan.foreign_in_hard = c.foreign;
    EXPECT_TRUE(model_.LoadMesh(Write(plan)));
    ASSERT_EQ(model_.hardpoint_count(), 3);
    EXPECT_EQ(model_.hardpoint(2).name, "tur_top");
  }
  // No FORM HARD at all: no hardpoints, a normal load.
  MeshSpec bare = SmallMesh();
  // Unlike the five chunks, FORM HARD may be missing: the load still returns true and ends with
  // the normal caption.
  bare.order = {MeshItem::kVert, MeshItem::kVtnm, MeshItem::kFvrt, MeshItem::kFace,
                MeshItem::kRadi};
  EXPECT_TRUE(model_.LoadMesh(Write(bare)));
  EXPECT_EQ(model_.hardpoint_count(), 0);
  EXPECT_EQ(view_.captions.back(), "Model Viewer: 2 faces, 3 vertices");
}

TEST_F(MeshModelTest, HardpointNamesAreCutAt64Characters) {
  const std::string long_name = std::string(60, 'n') + "0123456789";  // 70 characters
  MeshSpec plan = SmallMesh();
  // One name over the limit, one of exactly 64 characters and one empty. The first keeps its 60
  // letters and the digits 0123.
  plan.hardpoints = {{long_name, {1, 2, 3}}, {std::string(64, 'q'), {}}, {"", {}}};
  model_.LoadMesh(Write(plan));
  ASSERT_EQ(model_.hardpoint_count(), 3);
  EXPECT_EQ(model_.hardpoint(0).name, long_name.substr(0, 64));
  EXPECT_EQ(model_.hardpoint(1).name, std::string(64, 'q'));
  EXPECT_EQ(model_.hardpoint(2).name, "");
  // The load's final mark with an empty name selects the hardpoint without a name.
  EXPECT_EQ(model_.selected_hardpoint(), 2);
}

// Letter case and a trailing space count, a repeated name gives the lowest index, and -1 means no
// match.
TEST_F(MeshModelTest, FindHardpointMatchesExactlyAndTakesTheFirst) {
  MeshSpec plan = SmallMesh();
  plan.hardpoints = {{"Gun", {}}, {"gun", {}}, {"gun", {}}};
  model_.LoadMesh(Write(plan));
  EXPECT_EQ(model_.FindHardpoint("gun"), 1);
  EXPECT_EQ(model_.FindHardpoint("Gun"), 0);
  EXPECT_EQ(model_.FindHardpoint("GUN"), -1);
  EXPECT_EQ(model_.FindHardpoint("gun "), -1);
}

TEST_F(MeshModelTest, MarksCanBeAddedAndSurviveReadHardpoints) {
  MeshSpec plan = SmallMesh();
  plan.hardpoints.push_back({"tur_top", {}});
  const std::string path = Write(plan);
  model_.LoadMesh(path);
  // True clears the other marks first, false adds to them. The marked set goes from {0} to {0, 2},
  // and the unknown name leaves it as it is but sets the selection to -1.
  model_.MarkHardpoint("gun_l", true);
  model_.MarkHardpoint("tur_top", false);
  model_.MarkHardpoint("nowhere", false);
  EXPECT_TRUE(model_.hardpoint(0).marked);
  EXPECT_FALSE(model_.hardpoint(1).marked);
  EXPECT_TRUE(model_.hardpoint(2).marked);
  EXPECT_EQ(model_.selected_hardpoint(), -1);  // the last call's result

  // With true again, the marks on 0 and 2 go and only hardpoint 1 is left marked and selected.
  model_.MarkHardpoint("msl_r", true);
  EXPECT_FALSE(model_.hardpoint(0).marked);
  // Moves the marker in memory only, so the file still holds x = 6 when it is read again below.
  model_.MoveSelectedHardpoint(1, 1, 1);
  model_.ReadHardpoints(path);  // as after the Mesh page saved
  EXPECT_TRUE(model_.hardpoint(1).marked);
  EXPECT_EQ(model_.selected_hardpoint(), 1);
  EXPECT_EQ(model_.hardpoint(1).x, 6);  // the nudged marker is replaced by the file's value
}

TEST_F(MeshModelTest, FullCapacityLoadsWithoutNotice) {
  model_.LoadMesh(Write(testkit::full_capacity_mesh()));
  EXPECT_EQ(model_.vertex_count(), kMeshVertexCapacity);
  EXPECT_EQ(model_.normal_count(), kMeshVertexCapacity);
  EXPECT_EQ(model_.corner_count(), kMeshCornerCapacity);
  EXPECT_EQ(model_.face_count(), kMeshFaceCapacity);
  EXPECT_EQ(model_.hardpoint_count(), kMeshHardpointCapacity);
  // Index 511 is the last of the 512 places.
  EXPECT_EQ(model_.hardpoint(511).name, "hp_511");
  EXPECT_TRUE(view_.notices.empty());
  // ASSERT ends the test at the first bad face, where EXPECT could report thousands.
  for (int f = 0; f < model_.face_count(); ++f) ASSERT_TRUE(model_.FaceDrawable(f)) << f;
}

TEST_F(MeshModelTest, RecordsBeyondTheCapacityAreLeftOutAndTheUserIsTold) {
  // Starts from the largest mesh that fits and goes one over in four lists, for example 2049 + 1 =
  // 2050 vertices.
  MeshSpec plan = testkit::full_capacity_mesh();
  plan.vertices.push_back({1, 2, 3});
  plan.corners.push_back({0, 0, 0, 0});
  plan.faces.push_back({0, 0, 0, 0, 3, 0, 0});
  plan.hardpoints.push_back({"hp_extra", {}});
  model_.LoadMesh(Write(plan, "big.iff"));
  EXPECT_EQ(model_.vertex_count(), kMeshVertexCapacity);
  EXPECT_EQ(model_.corner_count(), kMeshCornerCapacity);
  EXPECT_EQ(model_.face_count(), kMeshFaceCapacity);
  EXPECT_EQ(model_.hardpoint_count(), kMeshHardpointCapacity);
  // The last vertex kept: 2049 vertices have the indices 0 to 2048.
  EXPECT_EQ(model_.vertex(2048).x, plan.vertices[2048].x);
  // The notices come in reading order and name the file without its folder. The one for hardpoints
  // gives no total, only that there are more than 512.
  EXPECT_EQ(view_.notices,
            (std::vector<std::string>{
                "The mesh big.iff has 2050 vertices; the viewer shows the first 2049.",
                "The mesh big.iff has 8194 face corners; the viewer shows the first 8193.",
                "The mesh big.iff has 2050 faces; the viewer shows the first 2049.",
                "The mesh big.iff has more than 512 hardpoints; the viewer shows the first 512."}));
}

TEST_F(MeshModelTest, BrokenFilesFailWithTheirErrorAndKeepWhatWasRead) {
  const std::string good = Write(SmallMesh());
  // Each broken file is cut or changed from this copy, and the layout says where its chunks begin.
  const testkit::Bytes bytes = built_.bytes;
  const testkit::MeshLayout layout = built_.layout;
  struct Case {
    const char* what;
    testkit::Bytes file;
    std::string error;
    int vertices, corners;
  };
  testkit::Bytes short_hard = bytes;
  // Four bytes into the chunk lies its size, stored big-endian. The value 40 is less than the 48
  // bytes that the position and the matrix take as twelve floats.
  testkit::set_be32(short_hard, static_cast<std::size_t>(layout.hard_chunks[0]) + 4, 40);
  // Each cut is a chunk's start, plus 8 bytes for id and size, plus a distance into the data. For
  // FVRT, 16 + 5 bytes hold one whole corner of 16 bytes and a piece of the next, so one corner is
  // expected. For VERT, 12 * 2 + 3 leaves two whole vertices. VTNM is cut 6 bytes in, in the
  // middle of its size, and that is reported as a chunk error, not as a read beyond the end.
  std::vector<Case> cases = {
      // FVRT's data runs past the end: the one whole corner that arrived stays.
      {"cut inside FVRT", testkit::truncated(bytes, layout.fvrt + 8 + 16 + 5),
       "Read beyond end of file", 3, 1},
      {"cut inside VERT", testkit::truncated(bytes, layout.vert + 8 + 12 * 2 + 3),
       "Read beyond end of file", 2, 0},
      {"cut inside RADI", testkit::truncated(bytes, layout.radi + 8 + 2), "Read beyond end of file",
       3, 4},
      {"cut in a HARD chunk's matrix", testkit::truncated(bytes, layout.hard_chunks[1] + 8 + 20),
       "Read beyond end of file", 3, 4},
      {"cut in a HARD chunk's name", testkit::truncated(bytes, layout.hard_chunks[1] + 8 + 50),
       "Read beyond end of file", 3, 4},
      {"HARD chunk too short for its matrix", short_hard,
       "EIffReader_ErrorInChunk: Error in Chunk \"HARD\" at offset " +
           HexOffset(layout.hard_chunks[0]),
       3, 4},
      {"cut after a chunk id", testkit::truncated(bytes, layout.vtnm + 6),
       "EIffReader_ErrorInChunk: Error in Chunk \"VTNM\" at offset " + HexOffset(layout.vtnm), 3,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingView view;
    MeshModel model(&view);
    const std::string path = WriteBytes(c.file);
    try {
      model.LoadMesh(path);
      // Reached only if nothing was thrown. It records the failure without leaving the loop, so
      // the checks below and the other cases still run.
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(FirstLine(e), c.error);  // an I/O error's second line names the file
    }
    EXPECT_EQ(model.vertex_count(), c.vertices);
    EXPECT_EQ(model.corner_count(), c.corners);
    if (c.vertices > 0) {
      EXPECT_EQ(model.vertex(0).x, 1.5f);
    }
    // The exception passes the end of the load, so neither the caption with the counts nor the
    // redraw comes.
    EXPECT_EQ(view.captions.back(), "Model Viewer: loading...");
    EXPECT_EQ(view.redraws, 0);
  }
  // This model has no view, so a load must also work without a window to tell.
  MeshModel model;
  try {
    model.LoadMesh(dir_ / "missing.iff");
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    // A missing file is told apart by its error code, not by its text.
    EXPECT_EQ(e.code(), kIoFileNotFound);
  }
}

// FaceDrawable must refuse every face whose normal, corners or vertices lie outside what was read,
// so that the drawing can use the indices of the others as they are.
TEST_F(MeshModelTest, FacesWithIndicesBeyondWhatWasReadAreNotDrawable) {
  struct Case {
    const char* what;
    testkit::MeshFace face;
    testkit::MeshCorner extra_corner;
    bool drawable;
  };
  // The mesh has 3 vertices, 2 normals and 4 corners (corner 3 is replaced per case).
  const Case cases[] = {
      {"good", {1, 0, 0, 1, 3, 0, 0}, {1, 0, 0, 0}, true},
      {"normal beyond the normals", {2, 0, 0, 0, 3, 0, 0}, {1, 0, 0, 0}, false},
      {"negative normal", {-1, 0, 0, 0, 3, 0, 0}, {1, 0, 0, 0}, false},
      {"negative first corner", {0, 0, 0, -1, 3, 0, 0}, {1, 0, 0, 0}, false},
      {"no corners", {0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0}, false},
      {"negative corner count", {0, 0, 0, 2, -2, 0, 0}, {1, 0, 0, 0}, false},
      {"corners beyond the corners", {0, 0, 0, 2, 3, 0, 0}, {1, 0, 0, 0}, false},
      {"corner count past 32 bits", {0, 0, 0, 2, INT_MAX, 0, 0}, {1, 0, 0, 0}, false},
      {"corner with a vertex beyond the vertices", {0, 0, 0, 1, 3, 0, 0}, {3, 0, 0, 0}, false},
      {"corner with a negative vertex", {0, 0, 0, 1, 3, 0, 0}, {-5, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshSpec plan = SmallMesh();
    plan.faces = {c.face};
    // Corner 3 matters only to faces that reach it, such as first corner 1 with count 3, which
    // takes corners 1 to 3. Faces starting at 0 with count 3 end at corner 2, so there the normal
    // alone decides.
    plan.corners[3] = c.extra_corner;
    model_.LoadMesh(Write(plan));
    // First corner 2 with count 3 would need corners 2 to 4, but the last is 3. With INT_MAX as
    // the count, the sum 2 + INT_MAX does not fit in 32 bits and must not wrap round to a small
    // number that passes. Vertex 3 is refused because three vertices have the indices 0 to 2.
    EXPECT_EQ(model_.FaceDrawable(0), c.drawable);
  }
  EXPECT_FALSE(model_.FaceDrawable(1));  // beyond the faces read
  // The accessors throw on an index out of range, where FaceDrawable just answers false.
  EXPECT_THROW(model_.vertex(kMeshVertexCapacity), RangeError);
  EXPECT_THROW(model_.hardpoint(-1), RangeError);
}

}  // namespace
}  // namespace zkv
