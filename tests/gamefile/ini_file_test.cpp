#include "gamefile/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

using testing::ReadFileText;
using testing::WriteFileText;

class IniFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  std::string file_ = dir_ / "settings.ini";
};

TEST_F(IniFileTest, NamesMatchRegardlessOfCaseAndKeysKeepFileOrder) {
  WriteFileText(file_,
                "; catalogue\r\n[Ships]\r\nZeta=z.iff\r\nalpha = a.iff \r\nMid=m.iff\r\n"
                "ALPHA=second.iff\r\n[Guns]\r\nLaser\r\nIon Cannon=\r\n");
  const IniFile ini(file_);
  EXPECT_EQ(ini.ReadString("ships", "ALPHA", "-"), "a.iff");  // trimmed, first duplicate wins
  EXPECT_EQ(ini.ReadSection("SHIPS"), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
  EXPECT_EQ(ini.ReadSection("guns"), (std::vector<std::string>{"Laser", "Ion Cannon"}));
  EXPECT_EQ(ini.ReadString("Guns", "Laser", "-"), "");
  EXPECT_EQ(ini.ReadString("Nope", "x", "-"), "-");
  EXPECT_TRUE(ini.SectionExists("GUNS"));
  EXPECT_FALSE(ini.ValueExists("Guns", "Blaster"));
}

TEST_F(IniFileTest, IntegerAndBooleanRules) {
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
  EXPECT_EQ(ReadFileText(file_), "[Info]\r\nAskBackup=0\r\nTop=54\r\n");
}

TEST_F(IniFileTest, WritesChangeOnlyTheirLine) {
  const std::string before =
      "; kept comment\n[Info]\nTop = 10\n\n[Ships]\nKestrel=kestrel.iff\n\n; tail\n";
  WriteFileText(file_, before);
  IniFile ini(file_);
  ini.WriteInteger("info", "TOP", 300);
  ini.WriteString("Info", "Left", "200");
  ini.WriteString("Ships", "Varkan", "varkan.iff");
  ini.WriteString("Align", "Varkan", "1");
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
  EXPECT_EQ(ini.ReadInteger("Info", "Top", 0), 1);
}

TEST_F(IniFileTest, SeveralKeysGoInOneWriteOrNotAtAll) {
  WriteFileText(file_, "[Kestrel]\nSpeed=1\n\n[Other]\nx=1\n");
  IniFile ini(file_);
  ini.WriteStrings("kestrel", {{"SPEED", "610"}, {"Range", "2200"}, {"Name", "7"}});
  ini.WriteStrings("New", {{"a", "1"}, {"b", "2"}});
  EXPECT_EQ(ReadFileText(file_),
            "[Kestrel]\nSpeed=610\nRange=2200\nName=7\n\n[Other]\nx=1\n\n[New]\na=1\nb=2\n");
  ::chmod(file_.c_str(), 0444);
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
    FlushIniFile(file_);
  }
}

TEST_F(IniFileTest, AWriteThatChangesNothingLeavesTheFileAlone) {
  WriteFileText(file_, "[Info]\r\nAskBackup=0\r\n");
  const auto inode = [this] {
    struct stat st {};
    ::stat(file_.c_str(), &st);
    return st.st_ino;
  };
  const auto before = inode();
  IniFile ini(file_);
  ini.WriteBool("Info", "AskBackup", false);
  ini.WriteStrings("info", {{"askbackup", "0"}});
  EXPECT_EQ(inode(), before) << "not replaced";
  ini.WriteBool("Info", "AskBackup", true);
  EXPECT_NE(inode(), before);
  EXPECT_EQ(ReadFileText(file_), "[Info]\r\nAskBackup=1\r\n");
}

TEST_F(IniFileTest, RepeatedSectionsCountOnce) {
  WriteFileText(file_, "[A]\nx=1\n[B]\ny=2\n[a]\nx=3\nz=4\n");
  IniFile ini(file_);
  EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"x"}));
  ini.WriteString("A", "w", "5");
  EXPECT_EQ(ReadFileText(file_), "[A]\nx=1\nw=5\n[B]\ny=2\n[a]\nx=3\nz=4\n");
}

}  // namespace
}  // namespace zkv
