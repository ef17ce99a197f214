/*
 * Checks the two ways of reading IFF data: a cursor over an open file, and a walk that maps the
 * nesting of a byte buffer. The cursor functions share one table of numbered handles, and each
 * handle has a position that reads and searches move forward, so repeated searches enumerate and a
 * new search from the start needs IffRewind. ReadIffStructure takes the bytes directly and returns
 * nodes with their parents, or a text naming the first fault. Test data comes from the form and
 * chunk builders, and expected offsets are sums of header and data sizes.
 */
#include "gamefile/iff_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "support/temp_dir.h"
#include "testkit/files.h"
#include "testkit/iff_builder.h"

namespace zkv {
namespace {

using namespace zkv::testkit;

// The handle table outlives a test, and some tests leave slots taken. Resetting it before and
// after each test keeps handle numbers predictable, starting at 1.
class IffReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { IffInit(); }
  void TearDown() override { IffInit(); }

  // Returns the path so that a handle can be opened in the same expression. Each call replaces the
  // one file the fixture uses.
  std::string Write(const Bytes& bytes) {
    write_file(file_, bytes);
    return file_;
  }

  // Must stay declared before file_, whose initializer uses it.
  testing::TempDir dir_;
  std::string file_ = dir_ / "test.iff";
};

TEST_F(IffReaderTest, TwelveByteFormThenEnd) {
  IffHandle h(Write(form("ABCD", {})));
  IffItem item;
  ASSERT_TRUE(IffReadNext(h, item));
  EXPECT_EQ(item.Id, "ABCD");
  EXPECT_EQ(item.Offset, 0);
  // A FORM's length counts its four type bytes, so an empty one has length 4. Its header is 12
  // bytes: the id "FORM", the length and the type, which is what Id reports.
  EXPECT_EQ(item.Length, 4);
  EXPECT_EQ(item.HeaderSize, 12);
  EXPECT_FALSE(IffReadNext(h, item));
  EXPECT_EQ(item.Id, "ABCD");  // a read that finds nothing leaves the item alone
}

TEST_F(IffReaderTest, OddLengthsAreRoundedUpToEven) {
  // A FORM of odd length 5 (type + one byte), its child, then a chunk of length 5.
  Bytes file = raw("FORM");
  // 13 is 4 bytes of type, 8 of the empty KID1 chunk and 1 odd byte.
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
  // KID1 ends at 20, on the odd byte, and the rounded FORM would end at 22. Neither is where FIVE
  // begins, so the position is set by hand.
  IffSeek(h, 21);
  ASSERT_TRUE(IffReadNext(h, item));
  EXPECT_EQ(item.Id, "FIVE");
  EXPECT_EQ(item.Length, 6);
  ASSERT_TRUE(IffReadNext(h, item));
  EXPECT_EQ(item.Id, "NEXT");
  // FIVE takes 8 header bytes and 6 of padded data, so NEXT begins at 35.
  EXPECT_EQ(item.Offset, 21 + 14);
}

TEST_F(IffReaderTest, ZeroIdEndsTheItemsEvenWithMoreBehind) {
  Bytes file = chunk("AAAA", raw("xy"));
  append_bytes(file, Bytes(4, 0));
  append_bytes(file, chunk("DATA", {}));
  IffHandle h(Write(file));
  // AAAA ends at 10 and the zero id fills 10 to 13, so a real DATA chunk lies right behind at 14
  // and must not be found.
  EXPECT_EQ(IffFindChunk(h, "DATA"), -1);
  EXPECT_EQ(IffPosition(h), 10 + 4);  // the position stays behind the zero id
}

TEST_F(IffReaderTest, FindChunkSkipsFormsOfThatType) {
  const Bytes file =
      form("ROOT", {form("DATA", {chunk("ZZZZ", raw("ab"))}), chunk("DATA", raw("cd"))});
  IffHandle h(Write(file));
  // ROOT's header, the header of the FORM DATA, then the ZZZZ chunk of 8 + 2 bytes put the DATA
  // chunk at 34. The FORM of the same name at 12 is passed over, but its contents are still
  // walked.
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
  // A GTUR is 22 bytes: a 12-byte FORM header and a DATA chunk of 8 + 2. The search continues
  // inside the first one and still reaches its sibling.
  EXPECT_EQ(second, 24 + 22);
  EXPECT_EQ(IffFindForm(h, "GTUR"), -1);
  IffItem item;
  // A chunk search right after a FORM finds the first chunk inside it.
  IffSeek(h, second);
  // The last argument is the header size and selects the kind of item: 12 for a FORM, 8 for a
  // chunk.
  ASSERT_TRUE(IffFindItem(h, item, "GTUR", 12));
  ASSERT_TRUE(IffFindItem(h, item, "DATA", 8));
  EXPECT_EQ(item.Offset, second + 12);
  EXPECT_FALSE(IffFindNext(h, item, "DATA"));
  // A failed search marks the item with -1, unlike IffReadNext, which leaves it unchanged.
  EXPECT_EQ(item.Offset, -1);
  EXPECT_EQ(item.Length, -1);
}

TEST_F(IffReaderTest, ThirtyThreeHandlesAndReuseOfTheLowestFreeSlot) {
  // None of these files exist. Opening only takes a slot, so the table can be filled without
  // touching the disk.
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
  // Handle numbers begin at 1, so 0 is already outside. Reading, closing and seeking must each
  // check the number.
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
      // The offset is printed in hexadecimal: 26 is 1A. The id is complete and only the length is
      // missing, so the error can name the chunk.
      EXPECT_STREQ(e.what(), "EIffReader_ErrorInChunk: Error in Chunk \"CUT!\" at offset 1A");
    }
  }
  {
    // Here the length is complete but the type is cut after two bytes, and the message shows what
    // there is of it.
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
    // With the length itself cut short, the plain read error comes through instead of an item
    // error. The explicit size 6 is needed because the text contains zero bytes.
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
  // The header is reported as stored although only 10 data bytes follow. The next read then finds
  // nothing and raises no error.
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
  // The failed read didn't free the slot, so the next open gets the following number. The caller
  // still has to close the handle.
  EXPECT_EQ(IffOpen("other"), h + 1);
  IffClose(h);
}

TEST_F(IffReaderTest, ChangesBetweenSearchesAreSeen) {
  const Bytes file = form("ROOT", {chunk("AAAA", raw("ab")), chunk("BBBB", raw("cd"))});
  IffHandle h(Write(file));
  EXPECT_EQ(IffFindChunk(h, "AAAA"), 12);
  // Offset 22 is the id of BBBB, behind the 12-byte header and the 10-byte AAAA chunk. A reader
  // that kept bytes from its first search would miss the new id.
  WriteBytesAt(file_, 22, std::vector<std::uint8_t>{'Z', 'Z', 'Z', 'Z'}, 4);
  EXPECT_EQ(IffFindChunk(h, "ZZZZ"), 22);
}

// A length of 0x80000000 or more is a length past the end like any other.
TEST_F(IffReaderTest, AHugeLengthAtTheEndEndsTheItems) {
  // Taken as signed 32-bit numbers, the last two lengths would be negative and could move the
  // position backwards. All three are reported as kIffLongestLength instead, and the walk ends.
  for (const std::uint32_t length : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    Bytes file = form("SHIP", {chunk("DATA", raw("ab"))});
    const auto junk = static_cast<std::int32_t>(file.size());
    append_text(file, "JUNK");
    append_be32(file, length);
    IffHandle h(Write(file));
    IffItem item;
    EXPECT_EQ(IffFindChunk(h, "JUNK"), junk) << length;
    IffRewind(h);
    EXPECT_TRUE(IffFindItem(h, item, "JUNK", 8)) << length;
    EXPECT_EQ(item.Length, kIffLongestLength) << length;
    EXPECT_FALSE(IffReadNext(h, item)) << length;
    IffRewind(h);
    EXPECT_EQ(IffFindChunk(h, "NONE"), -1) << length;  // the search ends there
  }
}

// The walked nesting: where every item lies and which FORM holds it, and
// the first item that does not nest.
TEST(IffStructureTest, WalksTheNestingAndNamesTheFirstFault) {
  // Layout used below: ROOT at 0, AAAA at 12 with 3 data bytes and a pad, KIDS at 24, BBBB at 36,
  // CCCC at 46, end at 54. The length fields that get damaged are at 4 (ROOT), 28 (KIDS) and 40
  // (BBBB).
  const Bytes sound = form("ROOT", {chunk("AAAA", raw("abc")),
                                    form("KIDS", {chunk("BBBB", raw("12"))}), chunk("CCCC", {})});
  const IffStructure s = ReadIffStructure(sound);
  ASSERT_TRUE(s.Sound()) << s.Fault;
  ASSERT_EQ(s.Nodes.size(), 5u);
  const std::pair<std::string, std::int32_t> items[] = {
      {"ROOT", 0}, {"AAAA", 12}, {"KIDS", 24}, {"BBBB", 36}, {"CCCC", 46}};
  // Nodes are in file order, so a FORM comes before its children and an index can serve as a
  // parent reference.
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(s.Nodes[i].Id, items[i].first);
    EXPECT_EQ(s.Nodes[i].Offset, items[i].second);
  }
  EXPECT_EQ(s.FormEnd, static_cast<std::int64_t>(sound.size()));
  EXPECT_EQ(s.Find(36, 8), 3);
  EXPECT_EQ(s.Find(24, 8), -1);  // a FORM is no chunk
  // The nearest FORM comes first: BBBB lies in KIDS (2), which lies in ROOT (0).
  EXPECT_EQ(s.Ancestors(3), (std::vector<int>{2, 0}));
  EXPECT_TRUE(s.Ancestors(0).empty());

  // Bytes behind the file's FORM are not part of it.
  Bytes trailing = sound;
  append_text(trailing, "JUNK");
  append_be32(trailing, 0x80000000u);
  EXPECT_TRUE(ReadIffStructure(trailing).Sound());
  EXPECT_EQ(ReadIffStructure(trailing).FormEnd, static_cast<std::int64_t>(sound.size()));
  // An odd last child may share its pad byte with its odd FORM's.
  Bytes odd = sound;
  // KIDS now ends at 32 + 13 = 45 and BBBB at 44 + 1 = 45. Both are rounded up to 46 by the same
  // byte.
  set_be32(odd, 28, 13);
  set_be32(odd, 40, 1);
  EXPECT_TRUE(ReadIffStructure(odd).Sound()) << ReadIffStructure(odd).Fault;

  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::string fault;
  };
  // Each case damages a fresh copy in one way. KIDS normally ends at 46: a length of 16 moves that
  // to 48 and leaves 2 bytes over, while 10 moves it to 42 and leaves 6 of BBBB's 8 header bytes.
  // Offsets in the messages are hexadecimal, lengths decimal.
  const Case cases[] = {
      {"the file's FORM longer than the file", [](Bytes& b) { set_be32(b, 4, 100); },
       "the file's FORM says it is 108 bytes long, but the file has 54"},
      {"a chunk running past its FORM", [](Bytes& b) { set_be32(b, 40, 6); },
       "the BBBB chunk at offset 24 (length 6) runs past the end of the FORM KIDS at offset 18"},
      {"a FORM longer than its children", [](Bytes& b) { set_be32(b, 28, 16); },
       "2 bytes at offset 2E are too few for an item of the FORM KIDS at offset 18"},
      {"a FORM shorter than its children", [](Bytes& b) { set_be32(b, 28, 10); },
       "6 bytes at offset 24 are too few for an item of the FORM KIDS at offset 18"},
      {"a zero id inside a FORM", [](Bytes& b) { b[46] = 0; },
       "a zero byte at offset 2E stands where an item of the FORM ROOT at offset 0 begins"},
      {"no FORM at the start", [](Bytes& b) { b[0] = 'X'; }, "the file does not begin with a FORM"},
      {"a FORM header cut by the end of the file",
       [](Bytes& b) {
         b.resize(54 + 8);
         // ROOT is lengthened to take in the 8 new bytes, 8 + 54 = 62. Otherwise they would lie
         // behind the file's FORM and be ignored.
         set_be32(b, 4, 54);
         const Bytes header = raw("FORM");
         std::copy(header.begin(), header.end(), b.begin() + 54);
       },
       "the FORM at offset 36 has no room for its type"},
  };
  for (const Case& c : cases) {
    Bytes b = sound;
    c.damage(b);
    EXPECT_EQ(ReadIffStructure(b).Fault, c.fault) << c.what;
  }
}

// The walk of a whole file: the top level holds any number of items, which
// end exactly where the file ends; the rules inside FORMs are the same.
TEST(IffStructureTest, AWholeFileWalkEndsWhereTheFileEnds) {
  // Layout: TEST at 0, DATA at 12 with its pad byte at 23, SUBF at 24, LEAF at 36, MORE at 44, end
  // at 54.
  const Bytes nested = form("TEST", {chunk("DATA", {1, 2, 3}),  // odd: a pad byte follows
                                     form("SUBF", {chunk("LEAF", {}), chunk("MORE", {4, 5})})});
  const auto whole = [](const Bytes& b) { return ReadIffStructure(b, IffExtent::kWholeFile); };
  EXPECT_TRUE(whole(nested).Sound()) << whole(nested).Fault;
  Bytes several = nested;
  const Bytes next = chunk("NEXT", {7});
  several.insert(several.end(), next.begin(), next.end());
  const IffStructure s = whole(several);
  ASSERT_TRUE(s.Sound()) << s.Fault;
  ASSERT_EQ(s.Nodes.size(), 6u);
  EXPECT_EQ(s.Nodes[5].Id, "NEXT");
  // Top-level items have no FORM around them, which Parent shows as -1. Here FormEnd is the end of
  // the last of them.
  EXPECT_EQ(s.Nodes[5].Parent, -1);
  EXPECT_EQ(s.Nodes[3].Parent, 2);
  EXPECT_EQ(s.FormEnd, static_cast<std::int64_t>(several.size()));
  // The walk keeps no stack of calls, so no depth is too deep for it.
  Bytes deep = chunk("LEAF", {});
  for (int i = 0; i < 1000; ++i) deep = form("DEEP", {deep});
  EXPECT_TRUE(whole(deep).Sound()) << whole(deep).Fault;
  EXPECT_EQ(whole(deep).Nodes.size(), 1001u);

  Bytes too_long = nested;
  set_be32(too_long, 16, 99);  // DATA's length
  Bytes trailing = nested;
  // The default walk ignores bytes behind the first FORM; this one must account for them. Three
  // are too few for an 8-byte header.
  trailing.insert(trailing.end(), {0, 0, 0});
  Bytes no_pad = nested;
  // The file shrinks to 53 bytes while the FORM still claims 54, so the fault names the outer FORM
  // and not DATA.
  no_pad.erase(no_pad.begin() + 23);  // DATA's pad byte; the FORM's length still counts it
  Bytes no_type = form("TEST", {});
  set_be32(no_type, 4, 2);
  // Length and file size agree at 8 + 2 bytes, which leaves the missing type as the only fault.
  no_type.resize(10);
  Bytes zero_id = form("TEST", {chunk("DATA", {})});
  zero_id[12] = 0;
  Bytes odd_at_end = chunk("ODD_", {1});
  // The pad byte is required even at the end of the file. The message still gives the stored
  // length, 1.
  odd_at_end.pop_back();  // its pad byte
  const std::pair<const Bytes*, const char*> cases[] = {
      {&too_long,
       "the DATA chunk at offset C (length 99) runs past the end of the FORM TEST at "
       "offset 0"},
      {&trailing, "3 bytes at offset 36 are too few for an item of the file"},
      {&no_pad, "the FORM TEST at offset 0 (length 46) runs past the end of the file"},
      {&no_type, "the FORM at offset 0 has no room for its type"},
      {&zero_id,
       "a zero byte at offset C stands where an item of the FORM TEST at offset 0 begins"},
      {&odd_at_end, "the ODD_ chunk at offset 0 (length 1) runs past the end of the file"},
  };
  for (const auto& [bytes, fault] : cases) EXPECT_EQ(whole(*bytes).Fault, fault);
  EXPECT_EQ(whole(Bytes{}).Fault, "the file is empty");
}

}  // namespace
}  // namespace zkv
