// Whole-file saves of some fields: the nesting check and the reload check
// both see the complete new file before it lands.
#include "gamefile/checked_save.h"

#include <gtest/gtest.h>

#include "gamefile/errors.h"
#include "support/temp_dir.h"
#include "testkit/iff_builder.h"

namespace zkv {
namespace {

namespace tk = testkit;

// Offsets used by the tests: the outer FORM header takes 0 to 11, DATA starts at 12 with its
// length at 16 and its content at 20 to 22, the pad byte is 23 and SUBF starts at 24. The whole is
// 54 bytes.
tk::Bytes Nested() {
  return tk::form("TEST", {tk::chunk("DATA", {1, 2, 3}),  // odd: a pad byte follows
                           tk::form("SUBF", {tk::chunk("LEAF", {}), tk::chunk("MORE", {4, 5})})});
}

class CheckedSaveTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  // Built from dir_, which must therefore stay declared before it.
  std::string file_ = dir_ / "table.iff";
};

TEST_F(CheckedSaveTest, ANewFileThatBreaksTheNestingIsRefused) {
  const tk::Bytes old_bytes = Nested();
  testing::WriteFileBytes(file_, old_bytes);
  tk::Bytes broken = old_bytes;
  // Overwrites the length of DATA, 3, with 99, far more than the FORM has left.
  tk::set_be32(broken, 16, 99);
  bool reloaded = false;
  try {
    SaveWholeFile(file_, old_bytes, broken, [&](const std::string&) { reloaded = true; });
    ADD_FAILURE() << "saved";
  } catch (const Error& e) {
    // The text gives offsets in hexadecimal, so DATA at 12 appears as C.
    EXPECT_EQ(std::string(e.what()),
              "Cannot save " + file_ +
                  ": the new file would not nest as an IFF file: the DATA chunk at offset C "
                  "(length 99) runs past the end of the FORM TEST at offset 0. Nothing was "
                  "written.");
  }
  // The nesting check comes first, so the reload is not called for a file that fails it.
  EXPECT_FALSE(reloaded);
  EXPECT_EQ(testing::ReadFileBytes(file_), old_bytes);
}

TEST_F(CheckedSaveTest, TheReloadReadsTheCompleteNewFileAndMayRefuseIt) {
  const tk::Bytes old_bytes = Nested();
  testing::WriteFileBytes(file_, old_bytes);
  tk::Bytes changed = old_bytes;
  // Changes content and no length, so the nesting check passes and the reload is reached.
  changed[21] = 9;  // inside DATA
  std::string seen;
  EXPECT_THROW(SaveWholeFile(file_, old_bytes, changed,
                             [&](const std::string& new_file) {
                               seen = new_file;
                               EXPECT_EQ(testing::ReadFileBytes(new_file), changed);
                               throw Error("refused");
                             }),
               Error);
  // The reload is given another path than the target, which still holds the old bytes when the
  // reload throws.
  EXPECT_NE(seen, file_);
  EXPECT_EQ(testing::ReadFileBytes(file_), old_bytes);

  // The refused save left old_bytes in place, so the same save can be tried again with a reload
  // that accepts.
  SaveWholeFile(file_, old_bytes, changed, [](const std::string&) {});
  EXPECT_EQ(testing::ReadFileBytes(file_), changed);
}

TEST_F(CheckedSaveTest, AFileThatDidNotNestIsNotHeldToIt) {
  // The pilot table's head is no IFF item, so it never nested.
  tk::Bytes old_bytes = Nested();
  // Two bytes after the outer FORM are too few for a chunk header of eight, so the old file
  // already fails the nesting check and the new one is saved with the same tail.
  old_bytes.insert(old_bytes.end(), {7, 7});
  testing::WriteFileBytes(file_, old_bytes);
  tk::Bytes changed = old_bytes;
  changed.back() = 8;
  SaveWholeFile(file_, old_bytes, changed, [](const std::string&) {});
  EXPECT_EQ(testing::ReadFileBytes(file_), changed);
}

}  // namespace
}  // namespace zkv
