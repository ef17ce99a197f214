#include "gamefile/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "support/replacement_count.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

using testing::ReadFileText;
using testing::WriteFileText;

class IniFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  // Nothing exists at this path until a test writes it. It must be declared after dir_, which its
  // initializer uses.
  std::string file_ = dir_ / "settings.ini";
};

TEST_F(IniFileTest, NamesMatchRegardlessOfCaseAndKeysKeepFileOrder) {
  WriteFileText(file_,
                "; catalogue\r\n[Ships]\r\nZeta=z.iff\r\nalpha = a.iff \r\nMid=m.iff\r\n"
                "ALPHA=second.iff\r\n[Guns]\r\nLaser\r\nIon Cannon=\r\n");
  const IniFile ini(file_);
  EXPECT_EQ(ini.ReadString("ships", "ALPHA", "-"), "a.iff");  // trimmed, first duplicate wins
  // A repeated key appears once, in its first spelling and place, so ALPHA adds nothing after
  // alpha.
  EXPECT_EQ(ini.ReadDistinctKeys("SHIPS"), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  // "Laser" has no "=": no key.
  EXPECT_EQ(ini.ReadSection("guns"), (std::vector<std::string>{"Ion Cannon"}));
  EXPECT_EQ(ini.ReadString("Guns", "Laser", "-"), "-");
  // A key with nothing after "=" exists and has an empty value, so the default isn't used.
  EXPECT_EQ(ini.ReadString("Guns", "Ion Cannon", "-"), "");
  EXPECT_EQ(ini.ReadString("Nope", "x", "-"), "-");
  EXPECT_TRUE(ini.SectionExists("GUNS"));
  EXPECT_FALSE(ini.ValueExists("Guns", "Blaster"));
}

TEST_F(IniFileTest, IntegerAndBooleanRules) {
  // 99 is the default and marks text that is refused as a number. Decimal values must fit a signed
  // 32-bit integer. Hexadecimal ones may use all 32 bits and wrap, so 0xFFFFFFFF gives -1, while
  // nine digits are refused. A leading zero doesn't mean octal.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"12", 12},         {"-5", -5},
      {"+7", 7},          {"0x1F", 31},
      {"0X1f", 31},       {"0x", 99},
      {"1F", 99},         {"x12", 99},
      {"12abc", 99},      {"", 99},
      {"0xFFFFFFFF", -1}, {"0x123456789", 99},
      {"2147483648", 99}, {"-2147483648", -2147483647 - 1},
      {"07", 7},
  };
  std::string text = "[N]\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    text += "k" + std::to_string(i) + "=" + cases[i].first + "\n";
  }
  // Booleans are read as integers: any number other than 0 is true, so 2 counts, and the word
  // "true" falls back to the default.
  text += "[B]\nyes=1\nno=0\nother=2\nword=true\n";
  WriteFileText(file_, text);
  const IniFile ini(file_);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ini.ReadInteger("N", "k" + std::to_string(i), 99), cases[i].second) << cases[i].first;
  }
  EXPECT_TRUE(ini.ReadBool("B", "yes", false));
  EXPECT_FALSE(ini.ReadBool("B", "no", true));
  EXPECT_TRUE(ini.ReadBool("B", "other", false));
  EXPECT_FALSE(ini.ReadBool("B", "word", false));  // no number: the default
  EXPECT_TRUE(ini.ReadBool("B", "missing", true));
}

TEST_F(IniFileTest, AMissingFileReadsEmptyAndTheFirstWriteCreatesIt) {
  IniFile ini(file_);
  EXPECT_TRUE(ini.ReadSection("Info").empty());
  EXPECT_FALSE(FileExists(file_));
  ini.DeleteKey("Info", "Top");  // nothing to delete: no file appears
  EXPECT_FALSE(FileExists(file_));
  ini.WriteBool("Info", "AskBackup", false);
  ini.WriteInteger("Info", "Top", 54);
  // A new file gets CRLF line ends, and booleans are stored as 0 or 1.
  EXPECT_EQ(ReadFileText(file_), "[Info]\r\nAskBackup=0\r\nTop=54\r\n");
}

TEST_F(IniFileTest, WritesChangeOnlyTheirLine) {
  // The blank lines and comments show where new lines go: after a section's last key, not after
  // the gap that follows it. The plain LF line ends must be kept too.
  const std::string before =
      "; kept comment\n[Info]\nTop = 10\n\n[Ships]\nKestrel=kestrel.iff\n\n; tail\n";
  WriteFileText(file_, before);
  IniFile ini(file_);
  ini.WriteInteger("info", "TOP", 300);
  ini.WriteString("Info", "Left", "200");
  ini.WriteString("Ships", "Varkan", "varkan.iff");
  ini.WriteString("Align", "Varkan", "1");
  // Top keeps the file's spelling although "TOP" was given, but the spaces around "=" go because
  // the line is rewritten. A new section goes to the end after a blank line.
  EXPECT_EQ(ReadFileText(file_),
            "; kept comment\n[Info]\nTop=300\nLeft=200\n\n[Ships]\nKestrel=kestrel.iff\n"
            "Varkan=varkan.iff\n\n; tail\n\n[Align]\nVarkan=1\n");
  ini.DeleteKey("SHIPS", "kestrel");
  EXPECT_EQ(ini.ReadSection("Ships"), (std::vector<std::string>{"Varkan"}));
  ini.EraseSection("Align");
  EXPECT_FALSE(ini.SectionExists("Align"));
  EXPECT_EQ(ini.ReadString("Info", "Top", ""), "300");
}

TEST_F(IniFileTest, EveryWriteIsSeenByOtherReadersAtOnce) {
  IniFile writer(file_);
  // The reader is created before the file exists and is never told of a change, so an object must
  // not hold on to what it first saw.
  const IniFile reader(file_);
  writer.WriteString("swships", "A", "B");
  EXPECT_EQ(reader.ReadString("swships", "A", ""), "B");
  // A change on disk made by someone else, of the same size, right after a read.
  WriteFileText(file_, "[swships]\r\nA=C\r\n");
  EXPECT_EQ(reader.ReadString("swships", "A", ""), "C");
  WriteFileText(file_, "[swships]\r\nA=D\r\n");
  FlushIniFile(file_);
  EXPECT_EQ(reader.ReadString("swships", "A", ""), "D");
}

TEST_F(IniFileTest, AReadOnlyFileRefusesWritesAndStaysAsItWas) {
  WriteFileText(file_, "[Info]\nTop=1\n");
  ::chmod(file_.c_str(), 0444);
  IniFile ini(file_);
  try {
    ini.WriteInteger("Info", "Top", 2);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kIoAccessDenied);
  }
  EXPECT_EQ(ReadFileText(file_), "[Info]\nTop=1\n");
  // The refused value must not remain in memory either: a later read gives what is on disk.
  EXPECT_EQ(ini.ReadInteger("Info", "Top", 0), 1);
}

TEST_F(IniFileTest, SeveralKeysGoInOneWriteOrNotAtAll) {
  WriteFileText(file_, "[Kestrel]\nSpeed=1\n\n[Other]\nx=1\n");
  IniFile ini(file_);
  // Speed is changed in place and keeps its spelling; the two unknown keys follow it in the order
  // given.
  ini.WriteStrings("kestrel", {{"SPEED", "610"}, {"Range", "2200"}, {"Name", "7"}});
  ini.WriteStrings("New", {{"a", "1"}, {"b", "2"}});
  EXPECT_EQ(ReadFileText(file_),
            "[Kestrel]\nSpeed=610\nRange=2200\nName=7\n\n[Other]\nx=1\n\n[New]\na=1\nb=2\n");
  ::chmod(file_.c_str(), 0444);
  // Neither key may be stored. The checks below cover both the existing x and the new y.
  EXPECT_THROW(ini.WriteStrings("Other", {{"x", "2"}, {"y", "3"}}), IoError);
  EXPECT_EQ(ini.ReadString("Other", "x", ""), "1");
  EXPECT_FALSE(ini.ValueExists("Other", "y"));
}

TEST_F(IniFileTest, SeveralKeysInOneWriteLandAsOneWriteEachWould) {
  // A key given twice keeps its first spelling and takes the last value; new
  // keys follow the section's last key in the order given.
  const std::vector<std::pair<std::string, std::string>> keys = {{"Kestrel", "Kestrel"},
                                                                 {"new one", "a"},
                                                                 {"KESTREL", "Varkan"},
                                                                 {"New One", "b"},
                                                                 {"z", "c"}};
  // A key already in the file keeps the file's spelling, so "kestrel = x" becomes
  // "kestrel=Varkan". A missing one takes the first spelling given, hence "new one=b". New keys go
  // after other=1 and before the closing comment, and line ends follow the file, with CRLF for an
  // empty one.
  const std::pair<const char*, const char*> cases[] = {
      {"", "[swships]\r\nKestrel=Varkan\r\nnew one=b\r\nz=c\r\n"},
      {"[swships]\r\nkestrel=x\r\n", "[swships]\r\nkestrel=Varkan\r\nnew one=b\r\nz=c\r\n"},
      {"; head\n[Other]\nq=1\n[SWSHIPS]\n; note\nkestrel = x\nother=1\n; tail\n\n[Last]\nl=1",
       "; head\n[Other]\nq=1\n[SWSHIPS]\n; note\nkestrel=Varkan\nother=1\nnew one=b\nz=c\n; "
       "tail\n\n[Last]\nl=1"},
      // Only the first of two sections of one name counts.
      {"[swships]\n[swships]\nz=9\n",
       "[swships]\nKestrel=Varkan\nnew one=b\nz=c\n[swships]\nz=9\n"},
  };
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before);
    WriteFileText(file_, before);
    IniFile(file_).WriteStrings("swships", keys);
    EXPECT_EQ(ReadFileText(file_), after);
    // The next round replaces the file without going through IniFile, so anything remembered about
    // it is dropped first.
    FlushIniFile(file_);
  }
}

// Each line keeps its own ending: a write changes its own line, added lines
// end in "\r\n" unless the file has "\n" alone, and only a last line without
// a line feed gets one when a line is added after it.
TEST_F(IniFileTest, EveryLineKeepsItsOwnEnding) {
  struct Case {
    const char* before;
    const char* section;
    const char* key;
    const char* after;
  };
  const Case cases[] = {
      {"[s]\r\na=1\nb=2\r\n", "s", "b", "[s]\r\na=1\nb=3\r\n"},
      {"[s]\na=1\r\nb=2\n", "s", "a", "[s]\na=3\r\nb=2\n"},
      {"[s]\r\na=1\nb=2\r", "s", "b", "[s]\r\na=1\nb=3\r"},           // a lone "\r" at the end
      {"[s]\r\na=1\nb=2", "s", "b", "[s]\r\na=1\nb=3"},               // no ending at all
      {"[s]\r\na=1\nb=2\r", "s", "c", "[s]\r\na=1\nb=2\r\nc=3\r\n"},  // added after the last line
      {"[s]\na=1\n[t]\r\nx=1", "s", "c", "[s]\na=1\nc=3\r\n[t]\r\nx=1"},
      {"[s]\na=1\n[t]\nx=1", "s", "c", "[s]\na=1\nc=3\n[t]\nx=1"},
      {"[s]\na=1\r\n; note\r", "u", "k", "[s]\na=1\r\n; note\r\n\r\n[u]\r\nk=3\r\n"},
      {"[s]\n\na=1\n\r\n", "s", "a", "[s]\n\na=3\n\r\n"},
  };
  for (const Case& c : cases) {
    WriteFileText(file_, c.before);
    FlushIniFile(file_);
    IniFile ini(file_);
    ini.WriteString(c.section, c.key, "3");
    EXPECT_EQ(ReadFileText(file_), c.after) << c.before;
  }
  // Deleting a key leaves the endings of the others as they were.
  WriteFileText(file_, "[s]\r\na=1\nb=2\r\nc=3\r");
  FlushIniFile(file_);
  IniFile ini(file_);
  ini.DeleteKey("s", "b");
  EXPECT_EQ(ReadFileText(file_), "[s]\r\na=1\nc=3\r");
}

// A name or value that no read would find as written is refused, with the
// rule it breaks, before anything is written; so is every key of a write of
// several when one of them is.
TEST_F(IniFileTest, NamesAndValuesTheFormatCannotHoldAreRefused) {
  const std::string before = "[Ships]\r\nKestrel=kestrel.iff\r\n";
  WriteFileText(file_, before);
  IniFile ini(file_);
  struct Case {
    std::string section, key, value, message;
  };
  const Case cases[] = {
      {"Ships", "a=b", "x", "The key name \"a=b\" cannot contain \"=\"."},
      {"Ships", ";c", "x", "The key name \";c\" cannot start with \";\"."},
      {"Ships", "  [d", "x]", "The key name \"[d\" cannot start with \"[\"."},
      {"Ships", "two\nlines", "x", "The key name \"two\\nlines\" cannot contain a line break."},
      {"Ships", "cr\rhere", "x", "The key name \"cr\\rhere\" cannot contain a line break."},
      {"Ships", std::string("nu\0l", 4), "x",
       "The key name \"nu\\0l\" cannot contain a NUL character."},
      {"Ships", "Kestrel", "k.iff\r\nEvil=1",
       "The value \"k.iff\\r\\nEvil=1\" cannot contain a line break."},
      {"Ships", "Kestrel", "k.iff\n", "The value \"k.iff\\n\" cannot contain a line break."},
      {"Ships", "Kestrel", std::string("k.iff\0", 6),
       "The value \"k.iff\\0\" cannot contain a NUL character."},
      {"a]b", "k", "x", "The section name \"a]b\" cannot contain \"]\"."},
      {"a\nb", "k", "x", "The section name \"a\\nb\" cannot contain a line break."},
  };
  for (const Case& c : cases) {
    try {
      ini.WriteString(c.section, c.key, c.value);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
      EXPECT_NE(std::string(e.what()).find("Nothing was written"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFileText(file_), before) << c.message;
  }
  EXPECT_THROW(ini.WriteStrings("Ships", {{"Varkan", "varkan.iff"}, {"x=y", "1"}}), Error);
  EXPECT_EQ(ReadFileText(file_), before);
  // What the rules allow reads back as written.
  ini.WriteStrings("Ships", {{"#Hash", "a;b=[c]"}, {"Spa ce", "'"}, {"x]", "=y"}});
  EXPECT_EQ(ini.ReadString("Ships", "#Hash", "-"), "a;b=[c]");
  EXPECT_EQ(ini.ReadString("Ships", "Spa ce", "-"), "'");
  EXPECT_EQ(ini.ReadString("Ships", "x]", "-"), "=y");
}

// A section taken once answers every read as the file does at that moment.
TEST_F(IniFileTest, ASectionTakenOnceReadsAsTheFile) {
  WriteFileText(file_,
                "[Ship]\r\nSpeedMax = 700\r\nspeedmax=1\r\nhex=0x1F\r\nq='5'\r\nbad=12x\r\n"
                "on=1\r\n[Other]\r\nx=2\r\n[ship]\r\nlate=3\r\n");
  const IniFile ini(file_);
  const IniSection ship = ini.Section(" SHIP ");
  for (const char* key : {"speedmax", " SpeedMax", "hex", "q", "bad", "on", "late", "x", "none"}) {
    EXPECT_EQ(ship.ReadString(key, "-"), ini.ReadString("Ship", key, "-")) << key;
    EXPECT_EQ(ship.ReadInteger(key, -9), ini.ReadInteger("Ship", key, -9)) << key;
    EXPECT_EQ(ship.ReadBool(key, true), ini.ReadBool("Ship", key, true)) << key;
  }
  EXPECT_EQ(ship.ReadInteger("speedmax", 0), 700);
  // Later changes of the file are not in it; a missing section is empty.
  WriteFileText(file_, "[Ship]\r\nspeedmax=5\r\n");
  EXPECT_EQ(ship.ReadInteger("speedmax", 0), 700);
  EXPECT_EQ(ini.Section("Ship").ReadInteger("speedmax", 0), 5);
  EXPECT_EQ(ini.Section("Nope").ReadString("speedmax", "-"), "-");
}

TEST_F(IniFileTest, AWriteThatChangesNothingLeavesTheFileAlone) {
  WriteFileText(file_, "[Info]\r\nAskBackup=0\r\n");
  IniFile ini(file_);
  // Created after the file is set up, so that the test's own write isn't counted.
  const testing::ReplacementCount writes(ini.FileName());
  ini.WriteBool("Info", "AskBackup", false);
  // The names differ from the file only in case and the value is the same, so this is no change
  // either.
  ini.WriteStrings("info", {{"askbackup", "0"}});
  EXPECT_EQ(writes.count, 0);
  ini.WriteBool("Info", "AskBackup", true);
  // A real change must be counted, which shows that the zero above doesn't come from a counter
  // that sees nothing.
  EXPECT_EQ(writes.count, 1);
  EXPECT_EQ(ReadFileText(file_), "[Info]\r\nAskBackup=1\r\n");
}

TEST_F(IniFileTest, RepeatedSectionsCountOnce) {
  WriteFileText(file_, "[A]\nx=1\n[B]\ny=2\n[a]\nx=3\nz=4\n");
  IniFile ini(file_);
  // The second section, [a], has the same name regardless of case. Its z isn't listed, and the
  // write below goes into the first section.
  EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"x"}));
  ini.WriteString("A", "w", "5");
  EXPECT_EQ(ReadFileText(file_), "[A]\nx=1\nw=5\n[B]\ny=2\n[a]\nx=3\nz=4\n");
}

// What follows is how the Windows profile functions read and write these
// files (the game's tools use them), measured case by case.

TEST_F(IniFileTest, GivenNamesAreTrimmedLikeTheNamesInTheFile) {
  // Spaces appear around a key, around a value and inside a section's brackets. Reads ignore them,
  // but lines that aren't edited must keep them.
  WriteFileText(file_,
                "[Info]\r\nk=1\r\n  spaced key  =  v  \r\n[ Sp ]\r\na=2\r\n"
                "[Ships]\r\nRaptor=a.iff\r\n");
  IniFile ini(file_);
  EXPECT_EQ(ini.ReadString("Info", " k ", "-"), "1");
  EXPECT_EQ(ini.ReadString(" Info ", "k", "-"), "1");
  EXPECT_EQ(ini.ReadString("Info", "spaced key", "-"), "v");
  EXPECT_EQ(ini.ReadString("sp", "a", "-"), "2");
  EXPECT_EQ(ini.ReadInteger("\tSp\t", " a", 0), 2);
  EXPECT_TRUE(ini.ValueExists("Ships", "Raptor "));
  // Writing "Raptor " changes Raptor, which every reader then sees.
  ini.WriteString("Ships", "Raptor ", "b.iff");
  // The new key is stored without its leading space, and the section is found despite the spaces,
  // so no second [Ships] appears.
  ini.WriteString(" Ships ", " Kestrel", "k.iff");
  EXPECT_EQ(ini.ReadString("Ships", "Raptor", "-"), "b.iff");
  ini.DeleteKey("Info", " k");
  EXPECT_EQ(ReadFileText(file_),
            "[Info]\r\n  spaced key  =  v  \r\n[ Sp ]\r\na=2\r\n"
            "[Ships]\r\nRaptor=b.iff\r\nKestrel=k.iff\r\n");
  // A write without a name would add a line nobody reads: it is refused.
  for (const auto& [section, key] : {std::pair{"Ships", " "}, {"", "k"}, {" \t", "k"}}) {
    EXPECT_THROW(ini.WriteString(section, key, "x"), Error) << "[" << section << "] " << key;
  }
  EXPECT_EQ(ini.ReadSection("Ships"), (std::vector<std::string>{"Raptor", "Kestrel"}));
}

TEST_F(IniFileTest, ListingGivesEveryKeyLineInFileOrder) {
  // Only lines with a name before "=" are keys: "noeq", "=empty" and the ";" comment are not,
  // while "#h" is. "[Unclosed" starts no section, so b still belongs to S.
  WriteFileText(file_,
                "[S]\r\nRun=1\r\nRUN=2\r\nrun=3\r\nnoeq\r\n=empty\r\n;c=1\r\n  x = 4\r\n"
                "#h=5\r\nRun=6\r\n[Unclosed\r\nb=7\r\n[T]\r\nt=8\r\n");
  IniFile ini(file_);
  // Repeats are listed here, each in its own spelling. ReadDistinctKeys is the call that merges
  // them.
  EXPECT_EQ(ini.ReadSection("s"),
            (std::vector<std::string>{"Run", "RUN", "run", "x", "#h", "Run", "b"}));
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ini.ReadSectionValues("S"), (Pairs{{"Run", "1"},
                                               {"RUN", "2"},
                                               {"run", "3"},
                                               {"x", "4"},
                                               {"#h", "5"},
                                               {"Run", "6"},
                                               {"b", "7"}}));
  // Looked up by name, each key counts once, with its first line's value.
  EXPECT_EQ(ini.ReadDistinctValues("S"),
            (Pairs{{"Run", "1"}, {"x", "4"}, {"#h", "5"}, {"b", "7"}}));
  EXPECT_EQ(ini.ReadDistinctKeys("S"), (std::vector<std::string>{"Run", "x", "#h", "b"}));
  EXPECT_EQ(ini.ReadString("S", "run", "-"), "1");
  EXPECT_EQ(ini.ReadString("S", "noeq", "-"), "-");  // a line without "=" is no key
  EXPECT_FALSE(ini.ValueExists("S", "noeq"));
  EXPECT_FALSE(ini.SectionExists("Unclosed"));  // a header needs its "]"
  EXPECT_EQ(ini.ReadSection("T"), (std::vector<std::string>{"t"}));
  // Deleting a key removes every line of it (the profile functions remove the first).
  ini.DeleteKey("S", "RUN");
  EXPECT_EQ(ini.ReadSection("S"), (std::vector<std::string>{"x", "#h", "b"}));
  // All four Run lines are gone, whatever their case. The lines that are no keys stay where they
  // were.
  EXPECT_EQ(ReadFileText(file_),
            "[S]\r\nnoeq\r\n=empty\r\n;c=1\r\n  x = 4\r\n#h=5\r\n"
            "[Unclosed\r\nb=7\r\n[T]\r\nt=8\r\n");
}

TEST_F(IniFileTest, OnePairOfMatchingQuotesIsDroppedOnRead) {
  // Quotes are dropped only when the trimmed value begins and ends with the same kind and has at
  // least two characters. One pair goes at most: a doubly quoted "twice" keeps its inner pair, and
  // a single quote mark stays.
  const std::pair<const char*, const char*> cases[] = {
      {"\"hello world\"", "hello world"},
      {"'single'", "single"},
      {" \"padded\"  ", "padded"},  // the value is trimmed first
      {"\" x \"", " x "},           // what lies inside stays
      {"\"\"", ""},
      {"\"a\"b\"", "a\"b"},
      {"\"unmatched", "\"unmatched"},
      {"\"", "\""},
      {"\"mixed'", "\"mixed'"},
      {"in\"side\"", "in\"side\""},
      {"\"\"twice\"\"", "\"twice\""},
  };
  std::string text = "[Q]\r\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    text += "k" + std::to_string(i) + "=" + cases[i].first + "\r\n";
  }
  text += "n=\"5\"\r\nh='0x10'\r\n";
  WriteFileText(file_, text);
  IniFile ini(file_);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ini.ReadString("Q", "k" + std::to_string(i), "-"), cases[i].second) << cases[i].first;
  }
  // Quotes are removed before the number is parsed, so "5" in quotes is 5 and '0x10' is 16.
  EXPECT_EQ(ini.ReadInteger("Q", "n", 0), 5);
  EXPECT_EQ(ini.ReadInteger("Q", "h", 0), 16);
  EXPECT_EQ(ini.ReadSectionValues("Q").back(), (std::pair<std::string, std::string>{"h", "0x10"}));
  // A value is written as given; quotes written are dropped again on read.
  ini.WriteString("Q", "w", "\"quoted\"");
  EXPECT_EQ(ini.ReadString("Q", "w", "-"), "quoted");
  EXPECT_NE(ReadFileText(file_).find("\r\nw=\"quoted\"\r\n"), std::string::npos);
}

TEST_F(IniFileTest, AUtf16FileIsReadAndWrittenBackInUtf16) {
  // "é" and a lone surrogate unit, as Windows tools may write them.
  const std::u16string before = u"; \xD800 kept\r\n[Info]\r\nZK=Umbr\u00E9x\r\nTop=54\r\n";
  WriteFileText(file_, testing::Utf16LeText(before) + "\x01");  // and an odd last byte
  IniFile ini(file_);
  EXPECT_EQ(ini.ReadString("info", "zk", "-"), "Umbr\xC3\xA9x");
  EXPECT_EQ(ini.ReadInteger("Info", "Top", 0), 54);
  EXPECT_EQ(ini.ReadSection("Info"), (std::vector<std::string>{"ZK", "Top"}));
  ini.WriteInteger("Info", "Top", 300);
  ini.WriteString("Info", "Run", "umbr\xC3\xA9x.exe");
  EXPECT_EQ(
      ReadFileText(file_),
      testing::Utf16LeText(
          u"; \xD800 kept\r\n[Info]\r\nZK=Umbr\u00E9x\r\nTop=300\r\nRun=umbr\u00E9x.exe\r\n") +
          "\x01");
  EXPECT_EQ(ini.ReadString("Info", "Run", "-"), "umbr\xC3\xA9x.exe");
}

TEST_F(IniFileTest, AUtf16FileKeepsEachLinesEnding) {
  WriteFileText(file_, testing::Utf16LeText(u"[s]\r\na=1\nb=\u00E9\r\nc=2\r"));
  IniFile ini(file_);
  ini.WriteString("s", "b", "3");
  EXPECT_EQ(ReadFileText(file_), testing::Utf16LeText(u"[s]\r\na=1\nb=3\r\nc=2\r"));
  ini.WriteString("s", "d", "4");
  EXPECT_EQ(ReadFileText(file_), testing::Utf16LeText(u"[s]\r\na=1\nb=3\r\nc=2\r\nd=4\r\n"));
}

TEST_F(IniFileTest, AUtf8ByteOrderMarkHidesNoSectionAndStays) {
  // If the mark were taken as text, the first line wouldn't begin with "[" and Info would not be
  // found. The write must keep the mark at the start and not repeat it.
  WriteFileText(file_, "\xEF\xBB\xBF[Info]\nk=utf8\n");
  IniFile ini(file_);
  EXPECT_EQ(ini.ReadString("Info", "k", "-"), "utf8");
  ini.WriteString("Info", "n", "added");
  EXPECT_EQ(ReadFileText(file_), "\xEF\xBB\xBF[Info]\nk=utf8\nn=added\n");
}

}  // namespace
}  // namespace zkv
