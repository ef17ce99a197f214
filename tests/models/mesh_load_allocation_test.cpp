// A mesh load allocates nothing: the model is allocated at full capacity once,
// and the reads of the file primitives take the file's name by reference.
// This binary counts every operator new of the process, so it stands alone.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "gamefile/iff_reader.h"
#include "gamefile/operation_scope.h"
#include "models/mesh_model.h"
#include "support/temp_dir.h"
#include "testkit/files.h"
#include "testkit/mesh_builder.h"

namespace {

std::atomic<long> g_allocations{0};

void* Allocate(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zkv {
namespace {

TEST(MeshLoadAllocationTest, LoadingAFullCapacityMeshAllocatesNothing) {
  IffInit();
  testing::TempDir dir;
  // Full paths as the program builds them, far longer than any short-string buffer.
  const std::string folder = dir / "Zelkar Vorune Game Folder/mesh/";
  const std::string first = folder + "the_first_mesh_loaded.iff";
  const std::string mesh = folder + "full_capacity_mesh.iff";
  testkit::write_file(first, testkit::build_mesh(testkit::full_capacity_mesh()).bytes);
  testkit::write_file(mesh, testkit::build_mesh(testkit::full_capacity_mesh()).bytes);

  MeshModel model;
  // The handle table's slot keeps its copy of the longest name it was given.
  ASSERT_TRUE(model.LoadMesh(first));

  const long before = g_allocations.load();
  const bool loaded = model.LoadMesh(mesh);
  model.ReadHardpoints(mesh);
  const long allocations = g_allocations.load() - before;

  ASSERT_TRUE(loaded);
  EXPECT_EQ(model.face_count(), kMeshFaceCapacity);
  EXPECT_EQ(model.hardpoint_count(), kMeshHardpointCapacity);
  EXPECT_EQ(allocations, 0);

  // So does a load inside an operation (a handler of the window), where the
  // other readers read each file once into memory.
  const OperationScope operation;
  const long in_operation = g_allocations.load();
  ASSERT_TRUE(model.LoadMesh(first));
  model.ReadHardpoints(first);
  EXPECT_EQ(g_allocations.load() - in_operation, 0);
}

}  // namespace
}  // namespace zkv
