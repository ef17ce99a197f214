#include "gamefile/iff_reader.h"

#include <gtest/gtest.h>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "support/temp_dir.h"
#include "testkit/files.h"
#include "testkit/iff_builder.h"

namespace zkv {
namespace {

using namespace zkv::testkit;

class IffReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { IffInit(); }
  void TearDown() override { IffInit(); }

  std::string Write(const Bytes& bytes) {
    write_file(file_, bytes);
    return file_;
  }

  testing::TempDir dir_;
  std::string file_ = dir_ / "test.iff";
};

TEST_F(IffReaderTest, TwelveByteFormThenEnd) {
  IffHandle h(Write(form("ABCD", {})));
  IffItem item;
  ASSERT_TRUE(IffReadNext(h, item));
  EXPECT_EQ(item.Id, "ABCD");
  EXPECT_EQ(item.Offset, 0);
  EXPECT_EQ(item.Length, 4);
  EXPECT_EQ(item.HeaderSize, 12);
  EXPECT_FALSE(IffReadNext(h, item));
  EXPECT_EQ(item.Id, "ABCD");  // a read that finds nothing leaves the item alone
}

TEST_F(IffReaderTest, OddLengthsAreRoundedUpToEven) {
  // A FORM of odd length 5 (type + one byte), its child, then a chunk of length 5.
  Bytes file = raw("FORM");
  append_be32(file, 13);
  append_text(file, "ODD1");
  append_bytes(file, chunk("KID1", {}));
  append_u8(file, 0);
  append_bytes(file, chunk("FIVE", raw("12345")));  // header at 21 ... padded
  append_bytes(file, chunk("NEXT", {}));
  IffHandle h(Write(file));
  IffItem item;
  ASSERT_TRUE(IffReadNext(h, item));
  EXPECT_EQ(item.Length, 14);  // 13 rounded up
  ASSERT_TRUE(IffReadNext(h, item));
  EXPECT_EQ(item.Id, "KID1");
  EXPECT_EQ(item.Offset, 12);  // children start at Offset + 12
  IffSeek(h, 21);
  ASSERT_TRUE(IffReadNext(h, item));
  EXPECT_EQ(item.Id, "FIVE");
  EXPECT_EQ(item.Length, 6);
  ASSERT_TRUE(IffReadNext(h, item));
  EXPECT_EQ(item.Id, "NEXT");
  EXPECT_EQ(item.Offset, 21 + 14);
}

TEST_F(IffReaderTest, ZeroIdEndsTheItemsEvenWithMoreBehind) {
  Bytes file = chunk("AAAA", raw("xy"));
  append_bytes(file, Bytes(4, 0));
  append_bytes(file, chunk("DATA", {}));
  IffHandle h(Write(file));
  EXPECT_EQ(IffFindChunk(h, "DATA"), -1);
  EXPECT_EQ(IffPosition(h), 10 + 4);  // the position stays behind the zero id
}

TEST_F(IffReaderTest, FindChunkSkipsFormsOfThatType) {
  const Bytes file =
      form("ROOT", {form("DATA", {chunk("ZZZZ", raw("ab"))}), chunk("DATA", raw("cd"))});
  IffHandle h(Write(file));
  EXPECT_EQ(IffFindChunk(h, "DATA"), 12 + 12 + 10);
  IffRewind(h);
  EXPECT_EQ(IffFindForm(h, "DATA"), 12);
}

TEST_F(IffReaderTest, RepeatedSearchesEnumerateInFileOrder) {
  const Bytes file = form("SHIP", {form("TLST", {form("GTUR", {chunk("DATA", raw("t1"))}),
                                                 form("GTUR", {chunk("DATA", raw("t2"))})})});
  IffHandle h(Write(file));
  const std::int32_t first = IffFindForm(h, "GTUR");
  const std::int32_t second = IffFindForm(h, "GTUR");
  EXPECT_EQ(first, 24);
  EXPECT_EQ(second, 24 + 22);
  EXPECT_EQ(IffFindForm(h, "GTUR"), -1);
  IffItem item;
  // A chunk search right after a FORM finds the first chunk inside it.
  IffSeek(h, second);
  ASSERT_TRUE(IffFindItem(h, item, "GTUR", 12));
  ASSERT_TRUE(IffFindItem(h, item, "DATA", 8));
  EXPECT_EQ(item.Offset, second + 12);
  EXPECT_FALSE(IffFindNext(h, item, "DATA"));
  EXPECT_EQ(item.Offset, -1);
  EXPECT_EQ(item.Length, -1);
}

TEST_F(IffReaderTest, ThirtyThreeHandlesAndReuseOfTheLowestFreeSlot) {
  for (int i = 1; i <= kIffHandleCount; ++i) EXPECT_EQ(IffOpen("f" + std::to_string(i)), i);
  try {
    IffOpen("one.iff");
    FAIL() << "no error";
  } catch (const EIffReader_NoFreeFileHandles& e) {
    EXPECT_STREQ(e.what(),
                 "EIffReader_NoFreeFileHandles: No free file handles! Cannot open file one.iff");
  }
  IffClose(5);
  EXPECT_EQ(IffOpen("again.iff"), 5);
}

TEST_F(IffReaderTest, HandlesOutsideTheTableAreRangeErrors) {
  IffItem item;
  for (const int handle : {0, 33, -1}) {
    EXPECT_THROW(IffReadNext(handle, item), RangeError);
    EXPECT_THROW(IffClose(handle), RangeError);
    EXPECT_THROW(IffSeek(handle, 0), RangeError);
  }
}

TEST_F(IffReaderTest, TruncatedHeadersNameTheItemAndItsOffset) {
  // A chunk id at offset 26 with nothing behind it.
  Bytes file = chunk("AAAA", raw("0123456789"));
  append_bytes(file, chunk("BBBB", {}));
  ASSERT_EQ(file.size(), 26u);
  append_text(file, "CUT!");
  {
    IffHandle h(Write(file));
    try {
      IffFindChunk(h, "NONE");
      FAIL() << "no error";
    } catch (const EIffReader_ErrorInChunk& e) {
      EXPECT_STREQ(e.what(), "EIffReader_ErrorInChunk: Error in Chunk \"CUT!\" at offset 1A");
    }
  }
  {
    Bytes cut = raw("FORM");
    append_be32(cut, 20);
    append_text(cut, "TY");
    IffHandle h(Write(cut));
    IffItem item;
    try {
      IffReadNext(h, item);
      FAIL() << "no error";
    } catch (const EIffReader_ErrorInForm& e) {
      EXPECT_STREQ(e.what(), "EIffReader_ErrorInForm: Error in Form \"TY\" at offset 0");
    }
  }
  {
    IffHandle h(Write(raw(std::string_view("FORM\0\0", 6))));
    IffItem item;
    try {
      IffReadNext(h, item);
      FAIL() << "no error";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), kIoReadBeyondEnd);
    }
  }
}

TEST_F(IffReaderTest, ALengthPastTheEndEndsTheItems) {
  Bytes file = raw("LONG");
  append_be32(file, 1000);
  append_text(file, "short data");
  IffHandle h(Write(file));
  IffItem item;
  ASSERT_TRUE(IffReadNext(h, item));
  EXPECT_EQ(item.Length, 1000);
  EXPECT_FALSE(IffReadNext(h, item));
}

TEST_F(IffReaderTest, MissingFileFailsAtTheFirstReadAndTheSlotStaysTaken) {
  const int h = IffOpen(dir_ / "missing.iff");
  IffItem item;
  try {
    IffReadNext(h, item);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kIoFileNotFound);
  }
  EXPECT_EQ(IffOpen("other"), h + 1);
  IffClose(h);
}

TEST_F(IffReaderTest, ChangesBetweenSearchesAreSeen) {
  const Bytes file = form("ROOT", {chunk("AAAA", raw("ab")), chunk("BBBB", raw("cd"))});
  IffHandle h(Write(file));
  EXPECT_EQ(IffFindChunk(h, "AAAA"), 12);
  WriteBytesAt(file_, 22, std::vector<std::uint8_t>{'Z', 'Z', 'Z', 'Z'}, 4);
  EXPECT_EQ(IffFindChunk(h, "ZZZZ"), 22);
}

}  // namespace
}  // namespace zkv
