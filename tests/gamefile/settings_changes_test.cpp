// Settings files described key by key: each change of a table of two
// versions, as reads of the settings file see them.
#include "gamefile/settings_changes.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zkv {
namespace {

using testing::WriteFileText;

struct Change {
  std::string section, key, old_value, new_value;
};

struct Case {
  const char* what;
  std::optional<std::string> before, after;  // nothing: the file is not there
  std::vector<Change> changes;
  std::int64_t other_bytes = 0;
};

TEST(SettingsChangesTest, EachKeyThatAReadSeesChangeIsOneChange) {
  const std::string info = "[Info]\r\nAskBackup=1\r\nZK=Zelkar Umbrex\r\n";
  const std::u16string wide = u"[Info]\r\nAskBackup=1\r\nZK=Zelkar Umbr\u00E9x\r\n";
  const Case cases[] = {
      {"value changed",
       info,
       "[Info]\r\nAskBackup=0\r\nZK=Zelkar Umbrex\r\n",
       {{"Info", "AskBackup", "1", "0"}}},
      {"keys added at the end of their section",
       info,
       "[Info]\r\nAskBackup=1\r\nZK=Zelkar Umbrex\r\nTop=12\r\nLeft=40\r\n",
       {{"Info", "Top", "", "12"}, {"Info", "Left", "", "40"}}},
      {"key removed", info, "[Info]\r\nZK=Zelkar Umbrex\r\n", {{"Info", "AskBackup", "1", ""}}},
      {"section added",
       info,
       info + "\r\n[frmMeshView]\r\nLeft=540\r\nTop=100\r\n",
       {{"frmMeshView", "Left", "", "540"}, {"frmMeshView", "Top", "", "100"}}},
      {"section removed", info + "[Align]\r\nKestrel=0\r\n", info, {{"Align", "Kestrel", "0", ""}}},
      {"names matched regardless of case, as reads match them",
       info,
       "[INFO]\r\naskbackup=0\r\nzk=Zelkar Umbrex\r\n",
       {{"INFO", "askbackup", "1", "0"}}},
      // A read gives a key's first line; a later one is a line no read sees.
      {"duplicate keys",
       "[Guns]\r\nIon Pulse=1\r\nIon Pulse=2\r\n",
       "[Guns]\r\nIon Pulse=3\r\nIon Pulse=4\r\n",
       {{"Guns", "Ion Pulse", "1", "3"}},
       1},
      {"a repeated section is no section",
       "[Info]\r\nTop=1\r\n[Info]\r\nTop=2\r\n",
       "[Info]\r\nTop=1\r\n[Info]\r\nTop=5\r\n",
       {},
       1},
      {"UTF-16 file",
       testing::Utf16LeText(wide),
       testing::Utf16LeText(u"[Info]\r\nAskBackup=0\r\nZK=Zelkar Umbr\u00E9x!\r\n"),
       {{"Info", "AskBackup", "1", "0"},
        {"Info", "ZK", "Zelkar Umbr\xC3\xA9x", "Zelkar Umbr\xC3\xA9x!"}}},
      {"new file",
       std::nullopt,
       "[swships]\r\nKestrel=Kestrel\r\n",
       {{"swships", "Kestrel", "", "Kestrel"}}},
      {"deleted file",
       "[swships]\r\nKestrel=Kestrel\r\n",
       std::nullopt,
       {{"swships", "Kestrel", "Kestrel", ""}}},
      {"a comment is counted by its bytes", info, "; placement\r\n" + info, {}, 11},
      {"quotes dropped as a read drops them",
       "[Info]\r\nZK=\"Zelkar\"\r\n",
       "[Info]\r\nZK=Zelkar\r\n",
       {},
       0},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string old_file = c.before ? dir / "old.dat" : "";
    const std::string new_file = c.after ? dir / "new.dat" : "";
    if (c.before) WriteFileText(old_file, *c.before);
    if (c.after) WriteFileText(new_file, *c.after);
    const std::optional<FileChanges> changes =
        DescribeSettingsChanges("uxinfo.dat", old_file, new_file);
    if (c.changes.empty() && c.other_bytes == 0) {
      // No read sees a difference: the bytes alone tell.
      EXPECT_FALSE(changes.has_value());
      continue;
    }
    ASSERT_TRUE(changes.has_value());
    std::vector<FieldChange> want;
    for (const Change& w : c.changes) {
      want.push_back({kSettingKind, w.section, "uxinfo.dat", w.key, w.old_value, w.new_value});
    }
    EXPECT_EQ(changes->fields, want);
    EXPECT_EQ(changes->other_bytes, c.other_bytes);
  }
}

TEST(SettingsChangesTest, OnlySettingsFilesOfTextAreDescribed) {
  for (const char* name :
       {"uxinfo.dat", "Ships\\switch.dat", "Game\\bullet.def", "misb.ini", "Ships\\KESTREL.DEF"}) {
    EXPECT_TRUE(IsSettingsFile(name)) << name;
  }
  for (const char* name : {"backup.dat", "Ships\\kestrel.iff", "data.tre", ".dat"}) {
    EXPECT_FALSE(IsSettingsFile(name)) << name;
  }
  testing::TempDir dir;
  WriteFileText(dir / "old.dat", "[Info]\r\nTop=1\r\n");
  WriteFileText(dir / "new.dat", std::string("[Info]\r\nTop=2\r\n\0\x01\x02", 19));
  EXPECT_FALSE(DescribeSettingsChanges("language\\x.dat", dir / "old.dat", dir / "new.dat"));
}

}  // namespace
}  // namespace zkv
