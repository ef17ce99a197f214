// The Windows side of the installer and the settings files against the
// system itself (run under wine by the test command): the shell links, and
// the settings files and argument splitting compared with the profile
// functions and CommandLineToArgvW.
#include <gtest/gtest.h>

#include <filesystem>

#include "gamefile/ini_file.h"
#include "gamefile/windows_api.h"
#include "install/setup_config.h"
#include "install/shortcuts.h"
#include "support/temp_dir.h"
#include "windows_arguments_cases.h"
// after windows.h
#include <shellapi.h>

namespace zkv {
namespace {

namespace fs = std::filesystem;

// The game folder holds vorune.exe and no other program, and the expected links follow from that:
// one for Vorune, none for Umbrex. The two bytes "MZ" are the whole content of the file, so no
// real program is needed.
TEST(WindowsShortcutsTest, ShellLinksAndTheInternetShortcut) {
  testing::TempDir dir;
  const fs::path target = dir.path() / "Game";
  fs::create_directories(target);
  testing::WriteFileText((target / "vorune.exe").string(), "MZ");
  TShellShortCut shortcuts;
  shortcuts.SetBaseFolder((dir.path() / "Programs").string());
  // The path string has no separator at its end, so one is added before the folder is handed over.
  CreateShortcuts(shortcuts, target.string() + "\\");
  const fs::path folder = dir.path() / "Programs" / "ZKVEdit";
  for (const char* link :
       {"Readme.lnk", "ZKVEdit Help.lnk", "ZKVEdit (Vorune).lnk", "Vorune.lnk"}) {
    EXPECT_TRUE(fs::is_regular_file(folder / link)) << link;
  }
  EXPECT_FALSE(fs::exists(folder / "Umbrex.lnk"));
  // The whole text is compared, so the CRLF line ends count and nothing may follow the URL line.
  EXPECT_EQ(testing::ReadFileText((folder / "ZKVEdit Homepage.url").string()),
            std::string("[InternetShortcut]\r\nURL=") + kInternetShortcutUrl + "\r\n");
}

TEST(WindowsArgumentsTest, SplitAsCommandLineToArgvWSplits) {
  for (const SplitCase& c : kSplitCases) {
    // CommandLineToArgvW takes the first word as the program name and parses it by other rules, so
    // a dummy name goes in front. Each char widens to one wchar_t without a code page, which holds
    // for ASCII text.
    const std::wstring line = L"prog.exe " + std::wstring(c.text, c.text + strlen(c.text));
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(argv, nullptr);
    std::vector<std::string> system;
    // Starts at 1 to leave out the dummy program name.
    for (int i = 1; i < count; ++i) {
      std::string narrow;
      for (const wchar_t* p = argv[i]; *p; ++p) narrow.push_back(static_cast<char>(*p));
      system.push_back(narrow);
    }
    // The array and its strings are one block, freed only after every argument has been copied
    // out.
    LocalFree(argv);
    // Two checks, so that a wrong splitter and a wrong entry in the case table show up apart.
    EXPECT_EQ(SplitWindowsArguments(c.text), system) << c.text;
    EXPECT_EQ(system, c.arguments) << c.text;
  }
}

// Settings files: every read of IniFile against GetPrivateProfileStringA on
// the same file.
class ProfileFunctionsTest : public ::testing::Test {
 protected:
  std::string Profile(const char* section, const char* key) const {
    char buffer[4096];
    const DWORD n =
        GetPrivateProfileStringA(section, key, "<none>", buffer, sizeof buffer, file_.c_str());
    return std::string(buffer, n);
  }
  // The key listing of the profile functions.
  std::vector<std::string> ProfileKeys(const char* section) const {
    // With a null key the function lists the section's key names, each ended by a null. For the
    // keys "k" and "spaced key" the loop reads at offsets 0 and 2, then 13 ends it. An empty
    // section gives n = 0 and an empty list.
    char buffer[4096];
    const DWORD n =
        GetPrivateProfileStringA(section, nullptr, "", buffer, sizeof buffer, file_.c_str());
    std::vector<std::string> keys;
    for (DWORD i = 0; i < n; i += static_cast<DWORD>(keys.back().size()) + 1) {
      keys.emplace_back(buffer + i);
    }
    return keys;
  }

  testing::TempDir dir_;
  // Built from dir_, which must therefore stay declared before it. The folder matters too: the
  // profile functions look for a bare file name in the Windows directory.
  std::string file_ = (dir_.path() / "settings.ini").string();
};

TEST_F(ProfileFunctionsTest, ReadsAgreeWithTheSystem) {
  struct Case {
    std::string file;
    std::vector<std::pair<const char*, const char*>> reads;  // section, key
    std::vector<const char*> listed;                         // sections to list
  };
  // No expected values stand here, since the system supplies them. In order the files try spaces
  // and letter case, repeated and odd key lines, quotes, repeated and unclosed sections, a UTF-8
  // mark, and UTF-16.
  const Case cases[] = {
      {"[Info]\r\nk=1\r\n  spaced key  =  v  \r\n[ Sp ]\r\na=2\r\n",
       {{"Info", " k "}, {" Info ", "k"}, {"info", "SPACED KEY"}, {"sp", "a"}, {"Sp", " a "}},
       {"Info", "SP"}},
      {"[S]\r\nRun=1\r\nRUN=2\r\nrun=3\r\nnoeq\r\n;c=1\r\n  x = 4\r\n#h=5\r\nRun=6\r\n",
       {{"S", "run"}, {"S", "noeq"}, {"S", "x"}, {"S", "#h"}},
       {"S"}},
      {"[Q]\r\nd=\"hello world\"\r\ns='single'\r\nu=\"unmatched\r\nm=\"a\"b\"\r\ne=\"\"\r\n"
       "o=\"\r\ni= \" x \" \r\nmix=\"a'\r\nin=a\"b\"\r\n",
       {{"Q", "d"},
        {"Q", "s"},
        {"Q", "u"},
        {"Q", "m"},
        {"Q", "e"},
        {"Q", "o"},
        {"Q", "i"},
        {"Q", "mix"},
        {"Q", "in"}},
       {"Q"}},
      {"[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nx=3\r\nz=4\r\n[H] junk\r\nh=1\r\n[Unclosed\r\nb=2\r\n",
       {{"A", "x"}, {"A", "z"}, {"H", "h"}, {"H", "b"}, {"Unclosed", "b"}},
       {"A", "H"}},
      {"\xEF\xBB\xBF[Info]\r\nk=utf8\r\n", {{"Info", "k"}}, {"Info"}},
      {testing::Utf16LeText(u"[Info]\r\nk=wide\r\nn=\"5\"\r\n"),
       {{"Info", "k"}, {"Info", "n"}},
       {"Info"}},
  };
  for (const Case& c : cases) {
    testing::WriteFileText(file_, c.file);
    // Every case rewrites the same path, so the flush has to come between the write and the first
    // read.
    FlushIniFile(file_);
    const IniFile ini(file_);
    for (const auto& [section, key] : c.reads) {
      EXPECT_EQ(ini.ReadString(section, key, "<none>"), Profile(section, key))
          << "[" << section << "] " << key << " in\n"
          << c.file;
    }
    for (const char* section : c.listed) {
      // Comparing whole lists checks the order of the keys and any repeats as well.
      EXPECT_EQ(ini.ReadSection(section), ProfileKeys(section)) << section << " in\n" << c.file;
    }
  }
  testing::WriteFileText(file_, "[N]\r\nq=\"5\"\r\np='12'\r\n");
  FlushIniFile(file_);
  // The default 99 differs from both stored numbers, so a quoted number that is not understood
  // cannot pass for 5 or 12.
  for (const char* key : {"q", "p"}) {
    EXPECT_EQ(IniFile(file_).ReadInteger("N", key, 99),
              static_cast<std::int32_t>(GetPrivateProfileIntA("N", key, 99, file_.c_str())))
        << key;
  }
}

TEST_F(ProfileFunctionsTest, WritesChangeWhatTheSystemReads) {
  const std::string start = "[Ships]\r\nRaptor=a.iff\r\n";
  // A twin with the same start: IniFile changes one file, the system the other, and the two must
  // end up equal byte for byte.
  const std::string system_file = (dir_.path() / "system.ini").string();
  testing::WriteFileText(file_, start);
  testing::WriteFileText(system_file, start);
  IniFile ini(file_);
  // The stray spaces in the key and section names test whether a write finds the existing entry
  // just as the system does.
  ini.WriteString("Ships", "Raptor ", "b.iff");
  ini.WriteString(" Ships ", " Kestrel", "k.iff");
  WritePrivateProfileStringA("Ships", "Raptor ", "b.iff", system_file.c_str());
  WritePrivateProfileStringA(" Ships ", " Kestrel", "k.iff", system_file.c_str());
  EXPECT_EQ(testing::ReadFileText(file_), testing::ReadFileText(system_file));
  for (const char* key : {"Raptor", "Kestrel"})
    EXPECT_EQ(ini.ReadString("Ships", key, ""), Profile("Ships", key));

  // A UTF-16 file stays one.
  testing::WriteFileText(file_, testing::Utf16LeText(u"[Info]\r\nk=wide\r\n"));
  testing::WriteFileText(system_file, testing::Utf16LeText(u"[Info]\r\nk=wide\r\n"));
  // The file was replaced behind the IniFile object above, so it is flushed again before the next
  // write.
  FlushIniFile(file_);
  IniFile(file_).WriteString("Info", "n", "added");
  WritePrivateProfileStringA("Info", "n", "added", system_file.c_str());
  EXPECT_EQ(testing::ReadFileText(file_), testing::ReadFileText(system_file));
  // Equal files could still both lack the key, so the value is also read back.
  EXPECT_EQ(Profile("Info", "n"), "added");
}

}  // namespace
}  // namespace zkv
