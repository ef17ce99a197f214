// The fault sweep: every writer of a whole file is run once for every write,
// sync and rename it makes, with exactly that one failing. After each failure
// the error has been reported and every file of the game folder is as it was
// before or completely as the successful run leaves it; no temporary file
// stays behind. The run in which nothing fails leaves the new version.
#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/iff_reader.h"
#include "gamefile/ini_file.h"
#include "install/archive_patch.h"
#include "install/backup_archive.h"
#include "install/backup_list.h"
#include "install/stream_file.h"
#include "models/hardpoint_tables.h"
#include "models/new_ship_file.h"
#include "session/dialogs.h"
#include "ships/gun_slots.h"
#include "ships/ship_exchange.h"
#include "ships/ship_file.h"
#include "ships/ship_saver.h"
#include "ships/ship_swap.h"
#include "support/temp_dir.h"
#include "testkit/backup_archive.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"
#include "tools/pilot_table.h"
#include "weapons/gun_table.h"
#include "weapons/missile_table.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, testkit::Bytes>;  // relative path -> contents

// The first file that differs between two snapshots, or empty.
std::string FirstDifference(const Files& a, const Files& b) {
  for (const auto& [name, bytes] : a) {
    const auto it = b.find(name);
    if (it == b.end() || it->second != bytes) return name;
  }
  for (const auto& [name, bytes] : b) {
    if (!a.count(name)) return name;
  }
  return {};
}

Files Snapshot(const fs::path& folder) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).generic_string()] = testkit::read_file(entry.path());
    }
  }
  return files;
}

// Dialogs that answer from a script (questions yes unless told, prompts the
// proposal unless told) and keep every text they showed.
class SweepDialogs : public Dialogs {
 public:
  std::vector<bool> questions;       // answers in order; then yes
  std::vector<std::string> prompts;  // replies in order; then the proposal
  std::vector<std::string> shown;

  void Message(const std::string& text) override { shown.push_back(text); }
  bool Question(const std::string& text) override {
    shown.push_back(text);
    if (questions.empty()) return true;
    const bool yes = questions.front();
    questions.erase(questions.begin());
    return yes;
  }
  std::string Prompt(const std::string&, const std::string& label,
                     const std::string& proposal) override {
    shown.push_back(label);
    if (prompts.empty()) return proposal;
    std::string reply = prompts.front();
    prompts.erase(prompts.begin());
    return reply;
  }
  std::optional<std::string> OpenFile(const FileDialogOptions&) override { return {}; }
  std::optional<std::string> SaveFile(const FileDialogOptions&) override { return {}; }
  void ShowError(const std::string& text) override { shown.push_back(text); }

  // Whether a text shown names an input/output failure.
  bool ShowedFailure() const {
    for (const std::string& text : shown) {
      for (const char* mark :
           {"Disk full", "I/O error", "not enough space", "Input/output error"}) {
        if (text.find(mark) != std::string::npos) return true;
      }
    }
    return false;
  }
};

using QuietProgress = SilentBackupProgress;

// A folder for the many runs of a sweep, on a memory-backed file system when
// there is one (the calls are the same; only the disk is faster), removed
// afterwards.
class SweepFolder {
 public:
  SweepFolder() {
#ifdef __linux__
    if (::access("/dev/shm", W_OK) == 0) {
      std::string pattern = "/dev/shm/zkv-sweep-XXXXXX";
      if (::mkdtemp(pattern.data())) path_ = pattern;
    }
#endif
    if (path_.empty()) {
      fallback_.emplace();
      path_ = fallback_->path();
    }
  }
  ~SweepFolder() {
    std::error_code ec;
    if (!fallback_) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  std::optional<testing::TempDir> fallback_;
};

// One run of a writer: the game folder it works in and its dialogs.
struct Run {
  fs::path dir;
  GameDir game;
  SweepDialogs dialogs;
  std::string Path(const std::string& relative) const { return game.Path(relative); }
};

struct Writer {
  std::string name;
  std::function<void(Run&)> operation;
  std::function<void(Run&)> dialogs = [](Run&) {};  // scripts the answers of one run
  std::function<void(Run&)> prepare = [](Run&) {};  // before the operation, never failing
  // Files a writer may leave in any state: its work file, which is not the
  // game's and which it builds afresh every time.
  std::set<std::string> scratch = {"Ships/tempfgtr.if~"};
  // Files changed in place a byte at a time, checked by their own rule.
  std::function<void(const Files& before, const Files& after, const Files& now)> in_place = nullptr;
  std::set<std::string> in_place_files = {};
};

// The demo game without the parts no writer touches, with an identity switch
// table and an earlier backup, written once per test program.
const fs::path& Template() {
  static const SweepFolder dir;
  static const fs::path game = [] {
    const fs::path folder = dir.path() / "game";
    testkit::writeDemoGame(folder);
    fs::remove_all(folder / "mat");
    fs::remove_all(folder / "setup");
    std::string switches = "[swships]\r\n";
    for (const char* name : {"Kestrel", "Varkan Raider", "Halden Freighter", "Sorrow Drone",
                             "Marrow Lancer", "Ember Wisp", "Tarn Gunboat"}) {
      switches += std::string(name) + "=" + name + "\r\n";
    }
    testkit::write_text_file(folder / "Ships" / "switch.dat", switches);
    testkit::write_file(
        folder / "backup.dat",
        testkit::build_backup_archive(
            {{"uxinfo.dat", testkit::raw("[Info]\r\nAskBackup=0\r\n")},
             {"Ships\\kestrel.iff", testkit::read_file(folder / "Ships" / "kestrel.iff")},
             {"Ships\\varkan.iff", testkit::raw("an older varkan")}}));
    return folder;
  }();
  return game;
}

class FaultSweep {
 public:
  explicit FaultSweep(const Writer& writer) : writer_(writer) {}

  // Runs the writer in a fresh copy of the template with the k-th call
  // failing (0: none); false when it raised. `before` receives the files as
  // the operation found them.
  bool RunInFreshGame(const std::string& name, Run& run, int k, Files& before) {
    run.dir = base_.path() / name;
    fs::copy(Template(), run.dir, fs::copy_options::recursive);
    run.game = GameDir(run.dir.string());
    IffInit();
    writer_.prepare(run);
    before = Snapshot(run.dir);
    writer_.dialogs(run);
    // Copies go through the writes that the injection counts.
    testing::UseInKernelCopy(false);
    testing::FailAfter(k);
    bool completed = false;
    try {
      writer_.operation(run);
      completed = true;
    } catch (const Error& e) {
      error_ = e.what();
    } catch (const EndProgram&) {
      error_ = "the program ends";
    }
    injected_ = testing::InjectedFailureRaised();
    testing::FailAfter(0);
    testing::UseInKernelCopy(true);
    return completed;
  }

  void Sweep() {
    SCOPED_TRACE(writer_.name);
    Run clean;
    ASSERT_TRUE(RunInFreshGame("clean", clean, 0, before_))
        << "the writer fails by itself: " << error_;
    after_ = Snapshot(clean.dir);
    ASSERT_NE(FirstDifference(WithoutScratch(after_), WithoutScratch(before_)), "")
        << "the writer changes nothing";

    int k = 1;
    for (;; ++k) {
      ASSERT_LT(k, 20000) << "the writer never finishes";
      Run run;
      Files before;
      error_.clear();
      const bool completed = RunInFreshGame("run-" + std::to_string(k), run, k, before);
      ASSERT_EQ(FirstDifference(before, before_), "") << "the runs start differently";
      const Files now = Snapshot(run.dir);
      if (!injected_) {
        // Every call of the writer is past: it completed.
        EXPECT_TRUE(completed) << error_;
        EXPECT_EQ(FirstDifference(WithoutScratch(now), WithoutScratch(after_)), "")
            << "the run without a failure";
        break;
      }
      EXPECT_TRUE(!completed || run.dialogs.ShowedFailure())
          << "failure " << k << " was not reported";
      CheckEveryFile(now, k);
      fs::remove_all(run.dir);
    }
    failures_ = k - 1;
    EXPECT_GT(failures_, 0) << "the writer makes no write, sync or rename";
  }

  int failures() const { return failures_; }

 private:
  Files WithoutScratch(const Files& files) const {
    Files kept = files;
    for (const std::string& name : writer_.scratch) kept.erase(name);
    return kept;
  }
  // The files that must be as before or as after as a whole.
  Files Without(const Files& files) const {
    Files kept = WithoutScratch(files);
    for (const std::string& name : writer_.in_place_files) kept.erase(name);
    return kept;
  }

  void CheckEveryFile(const Files& now, int k) const {
    std::set<std::string> names;
    for (const Files* files : {&before_, &after_, &now}) {
      for (const auto& [name, bytes] : *files) names.insert(name);
    }
    for (const std::string& name : names) {
      EXPECT_FALSE(IsReplacementTempName(fs::path(name).filename().string()))
          << "failure " << k << " left " << name;
      if (writer_.scratch.count(name) || writer_.in_place_files.count(name)) continue;
      const auto state = [&](const Files& files) -> std::optional<testkit::Bytes> {
        const auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
      };
      const auto current = state(now);
      EXPECT_TRUE(current == state(before_) || current == state(after_))
          << "failure " << k << " left " << name << " half-written";
    }
    if (writer_.in_place) writer_.in_place(before_, after_, now);
  }

  const Writer& writer_;
  SweepFolder base_;
  Files before_, after_;
  std::string error_;
  bool injected_ = false;
  int failures_ = 0;
};

// --- the writers ----------------------------------------------------------

LoadedShip Load(const Run& run, const std::string& file) {
  LoadedShip loaded = ReadShipFile(ShipFilePath(run.game, file));
  loaded.ship.CurrentShipFile = file;
  return loaded;
}

void Save(const Run& run, LoadedShip& loaded, bool autoslide) {
  SaveShip(run.game, loaded.ship, loaded.ReducedEditing, loaded.values, autoslide);
}

std::vector<Writer> ShipWriters() {
  return {
      {"ship save without a structural change",
       [](Run& run) {
         LoadedShip kestrel = Load(run, "kestrel.iff");
         kestrel.values[kSpeedMax] += 25;
         kestrel.values[kArmourFront] = 9;
         Save(run, kestrel, kestrel.ship.AutoslideInFile);
       }},
      {"ship save with autoslide and booster added",
       [](Run& run) {
         LoadedShip varkan = Load(run, "varkan.iff");
         varkan.ship.BoosterWanted = true;
         varkan.values[kMass] = 4000;
         Save(run, varkan, true);
       }},
      {"ship save with autoslide and booster removed",
       [](Run& run) {
         LoadedShip kestrel = Load(run, "kestrel.iff");
         kestrel.ship.BoosterWanted = false;
         Save(run, kestrel, false);
       }},
      {"booster values",
       [](Run& run) {
         LoadedShip kestrel = Load(run, "kestrel.iff");
         kestrel.ship.BoosterWanted = true;
         kestrel.ship.BoosterValues[0] = 777;
         kestrel.ship.BoosterValues[11] = 19;
         Save(run, kestrel, kestrel.ship.AutoslideInFile);
       }},
      {"gun slots",
       [](Run& run) {
         const LoadedShip kestrel = Load(run, "kestrel.iff");
         GunSlots table;
         ReadGunSlots(ShipFilePath(run.game, "kestrel.iff"), kestrel.ship.GunsOffset, table);
         CopyGunSlot(table, 0);
         IniFile info(run.Path("uxinfo.dat"));
         SaveGunSlots(run.game, kestrel.ship, kestrel.ReducedEditing, table, info);
       }},
      {"ship swap",
       [](Run& run) {
         const IniFile info(run.Path("uxinfo.dat"));
         IniFile switches(run.Path("Ships\\switch.dat"));
         SwapShips(run.game, info, switches, "Kestrel", "Varkan Raider");
       }},
      {"new ship file",
       [](Run& run) {
         NewShipFile(run.game, run.dialogs, ShipFilePath(run.game, "halden.iff"),
                     run.Path("mesh\\halden.iff"), {"gun_l", "gun_r", "msl_c"});
       },
       [](Run& run) {
         run.dialogs.prompts = {"2"};
         run.dialogs.questions = {true, false, true, false, false, true};
       }},
      {"export of a ship exchange file",
       [](Run& run) {
         const LoadedShip kestrel = Load(run, "kestrel.iff");
         ExchangeValues page;
         page.values[kSpeedMax] = 640;
         WriteShipExchange(run.Path("Ships\\kestrel.def"), page, kestrel.ship);
       }},
      {"import of a ship exchange file and its save",
       [](Run& run) {
         LoadedShip halden = Load(run, "halden.iff");
         const std::string zks = run.Path("import.zks");
         testkit::write_text_file(zks, "[Ship]\r\nspeedmax=333\r\nhp=812\r\ngun1=4\r\n");
         const ImportedShip imported = ReadShipExchange(zks, {}, halden.ship);
         halden.ship = imported.ship;
         for (int v = 0; v < kShipValueCount; ++v) {
           if (imported.page.values[static_cast<std::size_t>(v)] != 0) {
             halden.values[static_cast<std::size_t>(v)] =
                 imported.page.values[static_cast<std::size_t>(v)];
           }
         }
         Save(run, halden, imported.page.autoslide);
       }},
  };
}

std::vector<Writer> RecordWriters() {
  return {
      {"gun save",
       [](Run& run) {
         GunValues gun = ReadGunValues(run.game, 2);
         gun[gun::kSpeed] += 100;
         gun[gun::kRefireDelay] = 350;
         SaveGunValues(run.game, 2, gun);
       }},
      {"missile save",
       [](Run& run) {
         MissileValues missile = ReadMissileValues(run.game, 1);
         missile[missile::kSpeed] = 1234;
         SaveMissileValues(run.game, 1, missile);
       }},
      {"hardpoint save",
       [](Run& run) {
         const std::string mesh = run.Path("mesh\\kestrel.iff");
         TMesh table;
         ASSERT_TRUE(ReadHardpointTable(mesh, table));
         table.Entries.front().Position[0] += 50;
         table.Entries.back().Position[2] = -75;
         SaveHardpointTable(mesh, table);
       }},
      {"engine flame save",
       [](Run& run) {
         const std::string ship = ShipFilePath(run.game, "ember.iff");
         FlameTable table;
         ASSERT_TRUE(ReadFlameTable(ship, table));
         table.Entries.front().Position[1] = 42;
         SaveFlameTable(ship, table);
       }},
      {"pilot save",
       [](Run& run) {
         const std::string table = PilotTablePath(run.game);
         const std::int32_t record = PilotRecordOffset(table, 2);
         PilotValues values = ReadPilotValues(table, record);
         values[3] = -7;
         SavePilotValues(table, record, values);
       }},
  };
}

std::vector<Writer> SettingsWriters() {
  return {
      {"settings: several keys of a section",
       [](Run& run) {
         IniFile info(run.Path("uxinfo.dat"));
         info.WriteStrings("Info", {{"Left", "120"}, {"Top", "80"}, {"AskBackup", "0"}});
       }},
      {"settings: a key deleted",
       [](Run& run) { IniFile(run.Path("uxinfo.dat")).DeleteKey("ships", "Tarn Gunboat"); }},
      {"settings: a section erased",
       [](Run& run) { IniFile(run.Path("Ships\\switch.dat")).EraseSection("swships"); }},
  };
}

// data.tre is patched a byte at a time, in place: after any failure each byte
// is the original or the patch byte, and the original of every patched byte
// is recorded, so that the undo can put it back.
void CheckArchiveBytes(const Files& before, const Files& after, const Files& now) {
  const testkit::Bytes& old_tre = before.at("data.tre");
  const testkit::Bytes& new_tre = after.at("data.tre");
  const testkit::Bytes& tre = now.at("data.tre");
  ASSERT_EQ(tre.size(), old_tre.size()) << "data.tre changed its size";
  const auto recorded = now.find("uninstall.dat");
  for (std::size_t i = 0; i < tre.size(); ++i) {
    if (tre[i] == old_tre[i]) continue;
    ASSERT_EQ(tre[i], new_tre[i]) << "data.tre byte " << i << " is neither old nor new";
    if (old_tre[i] == kPatchedByte || new_tre[i] != kPatchedByte) continue;  // an undo
    const std::string line = std::to_string(i) + "=" + std::to_string(old_tre[i]);
    ASSERT_TRUE(recorded != now.end() &&
                std::string(recorded->second.begin(), recorded->second.end()).find(line) !=
                    std::string::npos)
        << "byte " << i << " is patched but its original is not recorded";
  }
}

// Without an earlier complete archive a failed backup keeps the records
// before the failure: backup.dat is missing, complete, or the complete one cut
// after one of its records.
void CheckPartialArchive(const Files&, const Files& after, const Files& now) {
  const auto it = now.find("backup.dat");
  if (it == now.end()) return;
  const testkit::Bytes& complete = after.at("backup.dat");
  const testkit::Bytes& archive = it->second;
  ASSERT_LE(archive.size(), complete.size());
  ASSERT_TRUE(std::equal(archive.begin(), archive.end(), complete.begin()))
      << "backup.dat is no start of the complete archive";
  std::size_t boundary = 8;
  while (boundary < archive.size()) {
    boundary += 68 + static_cast<std::size_t>(testkit::i32_at(complete, boundary + 64));
  }
  EXPECT_EQ(boundary, archive.size()) << "backup.dat ends inside a record";
}

std::vector<Writer> InstallWriters() {
  std::vector<Writer> writers = {
      {"backup",
       [](Run& run) {
         QuietProgress progress;
         WriteBackupArchive(progress, BackupFileList(run.game, run.dialogs), run.Path("backup.dat"),
                            run.game.str(), false, "Backup", run.dialogs);
       }},
      {"restore of every file of the archive",
       [](Run& run) {
         QuietProgress progress;
         RestoreBackupArchive(progress, run.Path("backup.dat"), run.game.str(), false, "Restore",
                              run.dialogs);
       }},
  };
  Writer first_backup{"backup without an earlier archive", [](Run& run) {
                        QuietProgress progress;
                        WriteBackupArchive(progress, BackupFileList(run.game, run.dialogs),
                                           run.Path("backup.dat"), run.game.str(), false, "Backup",
                                           run.dialogs);
                      }};
  first_backup.prepare = [](Run& run) { fs::remove(run.dir / "backup.dat"); };
  first_backup.in_place = CheckPartialArchive;
  first_backup.in_place_files = {"backup.dat"};
  writers.push_back(first_backup);
  Writer patch{"patch of data.tre", [](Run& run) {
                 PatchDataTre(run.game, IniFile(run.Path("uxinfo.dat")), run.dialogs);
               }};
  patch.in_place = CheckArchiveBytes;
  patch.in_place_files = {"data.tre", "uninstall.dat"};
  writers.push_back(patch);
  Writer uninstall{"uninstall of the patch",
                   [](Run& run) { UninstallDataTre(run.game, run.dialogs); }};
  uninstall.prepare = [](Run& run) {
    SweepDialogs quiet;
    PatchDataTre(run.game, IniFile(run.Path("uxinfo.dat")), quiet);
  };
  uninstall.in_place = CheckArchiveBytes;
  uninstall.in_place_files = {"data.tre", "uninstall.dat"};
  writers.push_back(uninstall);
  return writers;
}

// A file system with little room: a real tmpfs where the test may mount one
// (in a mount namespace of its own, so nobody else sees it), else a folder
// with the injected full disk of the file primitives.
class SmallDisk {
 public:
  SmallDisk(const fs::path& folder, std::size_t bytes) : folder_(folder) {
    fs::create_directories(folder);
#ifdef __linux__
    const std::string size = "size=" + std::to_string(bytes);
    mounted_ = ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
#endif
  }
  ~SmallDisk() {
#ifdef __linux__
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
#endif
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

std::size_t PagesOf(const fs::path& folder) {
  std::size_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) bytes += (entry.file_size() + 4095) / 4096 * 4096;
  }
  return bytes;
}

TEST(FaultSweepTest, ABackupOnAFullDiskKeepsThePreviousArchive) {
  testing::TempDir dir;
  const fs::path disk = dir.path() / "disk";
  // Room for the game and two more pages; the new archive needs more.
  const SmallDisk small(disk, PagesOf(Template()) + 3 * 4096);
  const fs::path game = disk / "game";
  fs::copy(Template(), game, fs::copy_options::recursive);
  if (!small.mounted()) {
    // The injected full disk sees the writes of the file primitives only.
    testing::UseInKernelCopy(false);
    testing::LimitFreeSpace(2 * 4096);
  }
  const Files before = Snapshot(game);

  IffInit();
  SweepDialogs dialogs;
  QuietProgress progress;
  const GameDir folder(game.string());
  try {
    WriteBackupArchive(progress, BackupFileList(folder, dialogs), folder.Path("backup.dat"),
                       folder.str(), false, "Backup", dialogs);
    ADD_FAILURE() << "the backup fitted";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("Disk full"), std::string::npos) << e.what();
  }
  testing::LimitFreeSpace(-1);
  testing::UseInKernelCopy(true);
  EXPECT_EQ(FirstDifference(Snapshot(game), before), "")
      << (small.mounted() ? "tmpfs" : "injected");
}

TEST(FaultSweepTest, ARestoreWhoseFolderIsAFileNamesWhatIsInTheWay) {
  testing::TempDir dir;
  testkit::write_file(
      dir.path() / "backup.dat",
      testkit::build_backup_archive({{"Ships\\kestrel.iff", testkit::raw("ship")}}));
  const fs::path game = dir.path() / "game";
  testkit::write_text_file(game / "Ships", "a file where the folder should be");
  std::vector<fs::path> targets = {game};
#ifndef _WIN32  // links need rights a Windows user seldom has
  fs::create_directories(dir.path() / "other");
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "other" / "Ships");
  targets.push_back(dir.path() / "other");
#endif
  for (const fs::path& target : targets) {
    SweepDialogs dialogs;
    QuietProgress progress;
    try {
      RestoreBackupArchive(progress, (dir.path() / "backup.dat").string(), target.string() + "/",
                           false, "Restore", dialogs);
      ADD_FAILURE() << target;
    } catch (const IoError& e) {
      // The error names the record's folder that is in the way.
      EXPECT_EQ(fs::path(e.file()).filename(), "Ships") << e.what();
      EXPECT_NE(std::string(e.what()).find(e.file()), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("I/O error"), std::string::npos) << e.what();
    }
  }
}

TEST(FaultSweepTest, ShipWriters) {
  for (const Writer& writer : ShipWriters()) FaultSweep(writer).Sweep();
}

TEST(FaultSweepTest, RecordWriters) {
  for (const Writer& writer : RecordWriters()) FaultSweep(writer).Sweep();
}

TEST(FaultSweepTest, SettingsWriters) {
  for (const Writer& writer : SettingsWriters()) FaultSweep(writer).Sweep();
}

TEST(FaultSweepTest, InstallWriters) {
  for (const Writer& writer : InstallWriters()) FaultSweep(writer).Sweep();
}

}  // namespace
}  // namespace zkv
