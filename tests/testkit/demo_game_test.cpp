// The demo game folder holds every file the editor and the installer use, and those files fit
// together: catalogue entries exist, hardpoint names match the meshes, textures exist, the
// weapon tables have a record per name.
#include "testkit/demo_game.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "flat_scan.h"
#include "testkit/backup_archive.h"
#include "testkit/bitmap_builder.h"
#include "testkit/files.h"
#include "testkit/iff_check.h"

namespace zkv::testkit {
namespace {

namespace fs = std::filesystem;
using test::find_from;
using test::find_item;

using Ini = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// Parses INI text into sections that keep their entries in file order, duplicates included. Order
// matters: the InstallData check takes the first entry as the count. Nothing is trimmed, and
// entries ahead of the first header land under the empty section name.
Ini read_ini(const fs::path& path) {
  Bytes b = read_file(path);
  std::string text(b.begin(), b.end());
  Ini ini;
  std::string section;
  std::size_t start = 0;
  while (start < text.size()) {
    // A last line without a newline still counts: end becomes the text size, start moves one past
    // it and the loop stops.
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    // The size test keeps a lone "[" from passing as a header, since its one character would have
    // to be both brackets.
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      // Indexing creates the section even when no entry follows, so that count() and at() find an
      // empty section.
      ini[section];
    } else if (auto eq = line.find('='); eq != std::string::npos) {
      // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c". Lines with
      // neither brackets nor '=' are dropped.
      ini[section].emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
  }
  return ini;
}

// Owns a path of its own under the system temp folder and deletes whatever is there when the test
// leaves scope. The folder itself is not created here; a test that needs it before the demo game
// is written has to make it.
class TempDir {
 public:
  TempDir() {
    static int n = 0;
    // The process id separates test programs running at the same time, and the counter separates
    // several TempDir objects within one process.
    path_ = fs::temp_directory_path() /
            ("zkv_testkit_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    // Process ids get reused, so a folder left behind by a killed run could carry the same name;
    // stale files would upset the checks for absent files.
    fs::remove_all(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Lists regular files relative to root, with backslashes as in the demo game's own file list, so
// root/Ships/a.iff becomes "Ships\a.iff". Folders are left out, so an empty folder goes unnoticed.
std::set<std::string> files_on_disk(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string rel = fs::relative(e.path(), root).generic_string();
    std::replace(rel.begin(), rel.end(), '/', '\\');
    out.insert(rel);
  }
  return out;
}

std::vector<std::string> hardpoint_names(const Bytes& mesh) {
  std::vector<std::string> names;
  IffTree tree = parse_iff_tree(mesh);
  // The name starts at 56: 8 header bytes, then 48 bytes of placement, which is three rows of four
  // floats.
  for (std::int32_t h : find_all(tree, "HARD", false)) names.push_back(cstr_at(mesh, h + 56));
  return names;
}

// The names a ship file refers to: gun mounts, missile hardpoints and turrets.
std::vector<std::string> referenced_hardpoints(const Bytes& b) {
  std::vector<std::string> names;
  // A miss gives -1, and offset 0 is the outer FORM, so "> 0" means that a nested item was found.
  std::int32_t guns = find_from(b, 0, "GUNS", 12);
  if (guns > 0) {
    // The 16-bit read at +6 is the low half of the big-endian FORM length at +4, which is enough
    // for FORMs shorter than 64 KB. Mount chunks begin 44 bytes behind the start of the FORM.
    for (int d = 0; d < be16_at(b, guns + 6) - 44;) {
      names.push_back(cstr_at(b, guns + 44 + d + 16));
      // Byte 7 of a chunk is the low byte of its length, so this step holds for mounts under 256
      // bytes. With the header and the pad byte, a length of 13 gives size 21 and a step of 22.
      int size = u8_at(b, guns + 44 + d + 7) + 8;
      d += size + size % 2;
    }
  }
  std::int32_t miss = find_from(b, 0, "MISS", 12);
  if (miss > 0) {
    // Byte length of the name list, read from the low half of the length field just ahead of it.
    // The names start at 64, each closed by a zero byte.
    const int k = be16_at(b, miss + 62);
    // For "ab" and "abc" k is 3 + 4 = 7: p goes 64, 67, 71 and stops at 64 + 7.
    for (int p = 64; p < 64 + k;) {
      std::string n = cstr_at(b, miss + p);
      // An empty name ends the list; without this, zero bytes would be collected as empty
      // hardpoint names that no mesh has.
      if (n.empty()) break;
      names.push_back(n);
      p += static_cast<int>(n.size()) + 1;
    }
  }
  // Each kind gets its own pass from offset 0, because the search for the first kind has already
  // moved pos past the turrets of the second.
  for (const char* turret : {"GTUR", "MTUR"}) {
    std::int32_t pos = 0;
    if (find_item(b, pos, "TLST", 12) < 0) continue;
    // The same pos carries on into the DATA search, so the name comes from the first DATA chunk
    // behind this turret's header, and the next round starts behind that chunk.
    while (find_item(b, pos, turret, 12) > 0) {
      names.push_back(cstr_at(b, find_item(b, pos, "DATA", 8) + 8));
    }
  }
  return names;
}

// Counts DATA chunks at whatever depth they lie, since the flat walk enters FORMs; flat and nested
// weapon tables are therefore counted alike.
std::size_t count_records(const Bytes& table) {
  std::int32_t pos = 0;
  std::size_t n = 0;
  while (find_item(table, pos, "DATA", 8) >= 0) ++n;
  return n;
}

TEST(DemoGame, HoldsEveryFileTheEditorUses) {
  TempDir dir;
  DemoGame game = writeDemoGame(dir.path());
  const std::set<std::string> disk = files_on_disk(dir.path());
  // The comparison works both ways: a file written but not listed fails just as a listed file that
  // was not written.
  EXPECT_EQ(std::set<std::string>(game.files.begin(), game.files.end()), disk);
  EXPECT_EQ(game.info_file, "uxinfo.dat");
  for (const char* f : {"umbrex.exe", "uxinfo.dat", "Ships\\emptyshp.if~", "Game\\bullet.iff",
                        "Game\\missile.iff", "pilots\\pilots.iff", "misb.ini", "data.tre",
                        "language\\spacefli.eng", "setup\\Setup.ini"}) {
    EXPECT_TRUE(disk.count(f)) << f;
  }
  EXPECT_FALSE(disk.count("vorune.exe"));
  // Counts files by folder prefix and extension. Case matters, and "Ships\emptyshp.if~" is not
  // counted among the ".iff" ships.
  auto in = [&](const std::string& folder, const std::string& ext) {
    return std::count_if(disk.begin(), disk.end(), [&](const std::string& f) {
      return f.starts_with(folder) && f.ends_with(ext);
    });
  };
  EXPECT_GE(in("Ships\\", ".iff"), 5);
  EXPECT_LE(in("Ships\\", ".iff"), 8);
  EXPECT_EQ(in("cockpits\\", ".iff"), 1);
  EXPECT_GE(in("mat\\", ".bmp"), 1);

  const Ini info = read_ini(dir.path() / "uxinfo.dat");
  for (const char* section :
       {"Info", "ships", "mesh", "align", "Guns", "Missiles", "InstallData"}) {
    EXPECT_TRUE(info.count(section)) << section;
  }
  // Fatal, like the other ASSERT checks on files in this test: going on would read files that do
  // not exist.
  ASSERT_EQ(info.at("ships").size(), info.at("mesh").size());
  for (const auto& [ship, file] : info.at("ships")) {
    SCOPED_TRACE(ship);
    ASSERT_TRUE(disk.count("Ships\\" + file));
    const Bytes b = read_file(game_path(dir.path(), "Ships\\" + file));
    EXPECT_TRUE(parse_iff_tree(b).ok());
    // The BASE chunk's data starts with the mesh name, without folder or extension; those are
    // added on the next line.
    const std::string mesh_name = cstr_at(b, find_from(b, 0, "BASE", 8) + 8);
    const std::string mesh_file = "mesh\\" + mesh_name + ".iff";
    ASSERT_TRUE(disk.count(mesh_file));
    const Bytes mesh = read_file(game_path(dir.path(), mesh_file));
    const std::vector<std::string> hards = hardpoint_names(mesh);
    // Each name the ship refers to must occur in its mesh. The reverse is not required, so a mesh
    // may carry hardpoints the ship does not use.
    for (const std::string& name : referenced_hardpoints(b)) {
      EXPECT_NE(std::find(hards.begin(), hards.end(), name), hards.end()) << name;
    }
    std::int32_t face = find_from(mesh, 0, "FACE", 8);
    ASSERT_GT(face, 0);
    // A face record is 28 bytes, seven 32-bit values, and the third one is the texture number.
    // Number 17 leads to "mat\00000017.bmp".
    for (std::uint32_t f = 0; f < be32_at(mesh, face + 4) / 28; ++f) {
      const std::string tex = "mat\\" + texture_file_name(i32_at(mesh, face + 8 + 28 * f + 8));
      EXPECT_TRUE(disk.count(tex)) << tex;
    }
  }
  for (const auto& [ship, mesh] : info.at("mesh")) EXPECT_TRUE(disk.count("mesh\\" + mesh)) << ship;

  const std::size_t guns = info.at("Guns").size(), missiles = info.at("Missiles").size();
  EXPECT_TRUE(guns >= 8 && guns <= 12);
  EXPECT_TRUE(missiles >= 8 && missiles <= 12);
  // Weapon names in the info file and DATA records in the table must agree in number; a name added
  // on one side alone fails here.
  EXPECT_EQ(count_records(read_file(dir.path() / "Game" / "bullet.iff")), guns);
  EXPECT_EQ(count_records(read_file(dir.path() / "Game" / "missile.iff")), missiles);

  const auto& install = info.at("InstallData");
  ASSERT_FALSE(install.empty());
  // The first entry holds the number of offsets; the offsets themselves are stored under the keys
  // "0" to num - 1 and are looked up by key below.
  const int num = std::stoi(install.front().second);
  const auto tre_size = fs::file_size(dir.path() / "data.tre");
  for (int i = 0; i < num; ++i) {
    auto it = std::find_if(install.begin(), install.end(),
                           [&](const auto& kv) { return kv.first == std::to_string(i); });
    ASSERT_NE(it, install.end());
    const unsigned long off = std::stoul(it->second);
    // An offset below the number of offsets is invalid, the same rule that install_data_sections
    // enforces by throwing. The upper bound keeps the offset inside data.tre.
    EXPECT_GE(off, static_cast<unsigned long>(num));
    EXPECT_LT(off, tre_size);
  }
}

// Loads each ship in the catalogue and asks, case by case, whether at least one of them shows the
// layout. One ship may serve several cases, but removing or simplifying a demo ship can leave a
// case without any.
TEST(DemoGame, ShipsCoverEveryLayoutCase) {
  TempDir dir;
  writeDemoGame(dir.path());
  std::vector<Bytes> ships;
  const Ini info = read_ini(dir.path() / "uxinfo.dat");
  for (const auto& [name, file] : info.at("ships")) {
    ships.push_back(read_file(game_path(dir.path(), "Ships\\" + file)));
  }
  // The header size tells a FORM (12) from a chunk (8) with the same id, so a wrong number here
  // makes the item look absent.
  auto has = [](const Bytes& b, const char* id, int header) {
    return find_from(b, 0, id, header) > 0;
  };
  const std::vector<std::pair<const char*, std::function<bool(const Bytes&)>>> cases = {
      {"full editing", [](const Bytes& b) { return b[8] == 'S'; }},
      {"reduced editing", [](const Bytes& b) { return b[8] != 'S'; }},
      {"autoslide", [&](const Bytes& b) { return has(b, "SLID", 8); }},
      {"booster", [&](const Bytes& b) { return has(b, "BOOS", 8); }},
      {"GTUR and MTUR turrets",
       [&](const Bytes& b) {
         return has(b, "TLST", 12) && has(b, "GTUR", 12) && has(b, "MTUR", 12);
       }},
      {"no HITP", [&](const Bytes& b) { return !has(b, "HITP", 8); }},
      {"HITP without FSHD",
       [&](const Bytes& b) { return has(b, "HITP", 8) && !has(b, "FSHD", 12); }},
      {"engine flames", [&](const Bytes& b) { return has(b, "CONS", 12) && has(b, "CONE", 8); }},
      {"longer than 4 KB behind PHYS",
       [](const Bytes& b) { return b.size() - find_from(b, 0, "PHYS", 8) > 4096; }},
  };
  for (const auto& [what, test] : cases) {
    EXPECT_TRUE(std::any_of(ships.begin(), ships.end(), test)) << what;
  }
}

// Reads both file lists of Setup.ini and resolves each entry against the setup folder. Entries
// come as a plain name, a name followed by a comma and more text, or '*' and the name of a backup
// archive.
TEST(DemoGame, SetupFolderNamesExistingFiles) {
  TempDir dir;
  writeDemoGame(dir.path());
  const fs::path setup = dir.path() / "setup";
  const Ini ini = read_ini(setup / "Setup.ini");
  for (const char* section : {"ZKVFiles", "UXFiles"}) {
    SCOPED_TRACE(section);
    ASSERT_TRUE(ini.count(section));
    std::map<std::string, std::string> keys(ini.at(section).begin(), ini.at(section).end());
    // A missing "Files" key or numbered entry makes at() throw, which gtest reports as a failure
    // of this test.
    const int files = std::stoi(keys.at("Files"));
    ASSERT_GT(files, 0);
    std::set<char> forms;
    for (int i = 0; i < files; ++i) {
      const std::string entry = keys.at(std::to_string(i));
      if (entry.starts_with("*")) {
        forms.insert('*');
        // The archive has to parse and hold at least one file; its mere existence is not enough.
        auto archive = read_backup_archive(read_file(game_path(setup, entry.substr(1))));
        ASSERT_TRUE(archive.has_value()) << entry;
        EXPECT_FALSE(archive->empty());
      } else {
        const auto comma = entry.find(',');
        forms.insert(comma == std::string::npos ? 'n' : ',');
        // Without a comma, substr gets npos and returns the whole entry, so both forms share this
        // check.
        EXPECT_TRUE(fs::exists(game_path(setup, entry.substr(0, comma)))) << entry;
      }
    }
    // Each section must use all three forms by itself, because the set starts empty for every
    // section.
    EXPECT_EQ(forms, (std::set<char>{'n', ',', '*'})) << "all three entry forms";
  }
}

TEST(DemoGame, OptionsChooseExecutablesAndSettings) {
  struct Case {
    const char* what;
    DemoOptions options;
    std::vector<std::string> present, absent;
    std::string info_file, ini_line;
  };
  DemoOptions vorune{.exe = GameExe::kVorune};
  DemoOptions both{.exe = GameExe::kBoth, .ask_backup = false};
  // The patch setting is asked for without an archive, so the "more" line must appear although
  // data.tre and voices.tre are both absent.
  DemoOptions none{.exe = GameExe::kNone, .data_tre = false, .more_patch = true};
  // Keeps the default executable but names the other info file, which shows that an explicit name
  // wins over the one that goes with the executable.
  DemoOptions named{.info_file = "zkvinfo.dat", .stredit = true, .setup_folder = false};
  const std::vector<Case> cases = {
      {"vorune",
       vorune,
       {"vorune.exe", "zkvinfo.dat"},
       {"umbrex.exe", "uxinfo.dat"},
       "zkvinfo.dat",
       "ZK=Zelkar Vorune"},
      {"both",
       both,
       {"vorune.exe", "umbrex.exe", "uxinfo.dat"},
       {"zkvinfo.dat"},
       "uxinfo.dat",
       "AskBackup=0"},
      {"none",
       none,
       {"uxinfo.dat"},
       {"vorune.exe", "umbrex.exe", "data.tre", "voices.tre"},
       "uxinfo.dat",
       "more=VoicePatch"},
      {"named",
       named,
       {"umbrex.exe", "zkvinfo.dat", "stredit.exe"},
       {"uxinfo.dat", "setup"},
       "zkvinfo.dat",
       "AskBackup=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case; files left from the case before would break the checks for
    // absent ones.
    TempDir dir;
    DemoGame game = writeDemoGame(dir.path(), c.options);
    EXPECT_EQ(game.info_file, c.info_file);
    for (const std::string& f : c.present) EXPECT_TRUE(fs::exists(dir.path() / f)) << f;
    for (const std::string& f : c.absent) EXPECT_FALSE(fs::exists(dir.path() / f)) << f;
    Bytes text = read_file(dir.path() / c.info_file);
    // Including the line end pins the whole value, so "AskBackup=1" does not match "AskBackup=10",
    // and it also requires CR LF endings.
    EXPECT_NE(std::string(text.begin(), text.end()).find(c.ini_line + "\r\n"), std::string::npos);
  }
}

#ifndef _WIN32  // the program is run through a POSIX shell
// Runs the built program three times on one target: into a new folder, into a non-empty one, and
// again with --force.
TEST(DemoGameProgram, RefusesANonEmptyFolderUnlessForced) {
  TempDir dir;
  const std::string exe = ZKV_DEMO_GAME_EXE;
  const std::string target = (dir.path() / "game").string();
  const std::string out = (dir.path() / "out.txt").string();
  auto run = [&](const std::string& args) {
    int status = std::system((exe + " " + args + " >" + out + " 2>&1").c_str());
    // system() returns a wait status, not the exit code. A run ended by a signal gives -1, which
    // matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The shell opens out.txt before the program starts, so its folder must exist by then. The file
  // lies beside the target, where it cannot make the target non-empty.
  fs::create_directories(dir.path());
  ASSERT_EQ(run("'" + target + "'"), 0);
  Bytes printed = read_file(out);
  EXPECT_NE(std::string(printed.begin(), printed.end()).find(target), std::string::npos);
  EXPECT_TRUE(fs::exists(fs::path(target) / "uxinfo.dat"));

  // Removing one file leaves the folder non-empty and gives a marker: it must stay missing after
  // the refusal and return after --force.
  fs::remove(fs::path(target) / "uxinfo.dat");
  EXPECT_EQ(run("'" + target + "'"), 1);
  EXPECT_FALSE(fs::exists(fs::path(target) / "uxinfo.dat")) << "nothing written when refused";
  EXPECT_EQ(run("--force '" + target + "'"), 0);
  EXPECT_TRUE(fs::exists(fs::path(target) / "uxinfo.dat"));
}
#endif

}  // namespace
}  // namespace zkv::testkit
