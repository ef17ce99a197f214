/*
 * Runs one fuzzed input against a registered target and turns the way it ends into a verdict, with
 * the folders, demo game, sessions and write checks that targets draw on. Registrar objects fill
 * the registry during static initialisation; RunOne then resets the injected faults and the memory
 * folder, hands the target a FuzzInput cursor and sorts whatever it throws. Folders on disk hang
 * off one scratch root made at first use and removed at exit. The memory folder, demo files and
 * sessions are made once and shared by later inputs, so a target has to put back the files it
 * needs after RunOne has emptied the memory.
 */
#include "fuzz/harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <typeinfo>

#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/iff_reader.h"
#include "gamefile/ini_file.h"
#include "gamefile/memory_folder.h"
#include "gamefile/numbers.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"

namespace zkv::fuzz {

std::uint8_t FuzzInput::Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

// The span points into the input and copies nothing. With the 10-byte mark, "ab" + mark + "cd"
// gives "ab" and moves pos_ to 12, then gives "cd" and moves it to 14; further calls give empty
// parts.
std::span<const std::uint8_t> FuzzInput::Part() {
  const std::uint8_t* begin = data_ + pos_;
  const std::uint8_t* end = data_ + size_;
  const auto* mark = reinterpret_cast<const std::uint8_t*>(kPartMark.data());
  const std::uint8_t* found = std::search(begin, end, mark, mark + kPartMark.size());
  pos_ = found == end ? size_ : static_cast<std::size_t>(found - data_) + kPartMark.size();
  return {begin, static_cast<std::size_t>(found - begin)};
}

std::string FuzzInput::TextPart() {
  const auto part = Part();
  return std::string(part.begin(), part.end());
}

std::span<const std::uint8_t> FuzzInput::Rest() {
  const std::span<const std::uint8_t> rest(data_ + pos_, size_ - std::min(pos_, size_));
  pos_ = size_;
  return rest;
}

// Marks go only between parts, so n parts carry n - 1 marks and n calls of Part read them back. A
// part that itself holds the mark comes back split.
std::vector<std::uint8_t> JoinParts(const std::vector<std::vector<std::uint8_t>>& parts) {
  std::vector<std::uint8_t> joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined.insert(joined.end(), kPartMark.begin(), kPartMark.end());
    joined.insert(joined.end(), parts[i].begin(), parts[i].end());
  }
  return joined;
}

std::vector<std::uint8_t> TextBytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

namespace {

// A local static is built at its first use, so registrars in other source files can add to it
// whatever order the static initialisers run in.
std::vector<Target>& Registry() {
  static std::vector<Target> targets;
  return targets;
}

// Every handle must be free again: the next IffOpen takes slot 1.
std::string HandleLeftTaken() {
  // The probe closes its own handle before judging, so it never adds to a leak. Getting 2, for
  // example, means slot 1 is still held.
  const int handle = IffOpen("handle check");
  IffClose(handle);
  if (handle == 1) return {};
  IffInit();
  return "an IFF handle was left taken (the next free one was " + std::to_string(handle) + ")";
}

}  // namespace

const std::vector<Target>& Targets() { return Registry(); }

// Compares the text of the names, and the first one registered wins. The pointer goes into the
// registry's vector, so a later registration may invalidate it; look targets up once static
// initialisation is over.
const Target* FindTarget(std::string_view name) {
  for (const Target& target : Registry()) {
    if (name == target.name) return &target;
  }
  return nullptr;
}

Registrar::Registrar(const char* name, TargetFunction run) { Registry().push_back({name, run}); }

Verdict RunOne(const Target& target, std::span<const std::uint8_t> input) {
  Verdict verdict;
  // A target that fails half-way must not leave its injected state behind.
  testing::FailAfter(0);
  Memory().Clear();
  try {
    FuzzInput in(input.data(), input.size());
    target.run(in);
  } catch (const PropertyFailure& e) {
    // PropertyFailure is itself a std::exception, so this handler has to stand before the general
    // one, which would report it as an exception of another kind.
    verdict = {Outcome::kFailed, e.what()};
  } catch (const Error& e) {
    verdict = {Outcome::kRefused, e.what()};
  } catch (const EndProgram&) {
    verdict = {Outcome::kRefused, "the program ends"};
  } catch (const std::exception& e) {
    verdict = {Outcome::kFailed,
               std::string("an exception of another kind (") + typeid(e).name() + "): " + e.what()};
  } catch (...) {
    verdict = {Outcome::kFailed, "an exception that is no std::exception"};
  }
  // The probe runs after every outcome, so a refused input that leaks a handle becomes a failure.
  // An earlier failure keeps its own message, as the leak may only follow from it.
  if (const std::string taken = HandleLeftTaken();
      !taken.empty() && verdict.outcome != Outcome::kFailed) {
    verdict = {Outcome::kFailed, taken};
  }
  return verdict;
}

testing::MemoryFolder& Memory() {
  static testing::MemoryFolder memory(FreshFolder("memory/Zelkar Vorune"));
  return memory;
}

const GameDir& MemoryGame() {
  static const GameDir game(Memory().root());
  return game;
}

namespace {

void RemoveScratch();

// Picks the base in this order: ZKV_FUZZ_SCRATCH if set and not empty, /dev/shm if it is a
// writable folder, TMPDIR if not empty, then /tmp. mkdtemp overwrites the X's in place, so
// afterwards `pattern` holds the real name.
std::string MakeScratch() {
  std::string base = "/dev/shm";
  struct stat st {};
  if (const char* chosen = std::getenv("ZKV_FUZZ_SCRATCH"); chosen && *chosen) {
    base = chosen;
  } else if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
             ::access(base.c_str(), W_OK) != 0) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  std::string pattern = base + "/zkv-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder in " + base);
  return pattern + "/";
}

void RemoveScratch() {
  std::error_code ec;
  std::filesystem::remove_all(ScratchRoot(), ec);
}

// Links are not followed: a link is described by where it points, so redirecting it counts as a
// change. The prefixes keep kinds apart: a file containing "folder" gives "file folder", not
// "folder".
std::string Kind(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (std::filesystem::is_symlink(status)) {
    return "link to " + std::filesystem::read_symlink(path, ec).string();
  }
  if (std::filesystem::is_directory(status)) return "folder";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return "file " + contents.str();
}

}  // namespace

const std::string& ScratchRoot() {
  // Never destroyed, so that it is still there when RemoveScratch runs at exit.
  static const std::string* const root = [] {
    const auto* made = new std::string(MakeScratch());
    // Registered only after the folder exists. If MakeScratch throws, the static stays unset and
    // the next call tries again.
    std::atexit(RemoveScratch);
    return made;
  }();
  return *root;
}

std::string FreshFolder(const std::string& name) {
  const std::string folder = ScratchRoot() + name;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder, ec);
  if (ec) throw std::runtime_error("cannot make " + folder + ": " + ec.message());
  return folder + "/";
}

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check below also sees a failed last write. It has to come
  // before the time is set, since a later write would make the file new again.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
  // An hour old, as a downloaded file is: the settings files then trust their
  // cached copy instead of reading a file of this very moment again and again.
  timespec times[2] = {};
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string GameFolderWithAWayOut(const std::string& root) {
  const std::string game = root + "game/";
  WriteFile(root + "outside.txt", TextBytes("beside the game folder"));
  WriteFile(root + "elsewhere/kestrel.iff", TextBytes("another folder"));
  std::filesystem::create_directories(game);
  // The link's target is resolved from the folder that holds the link, so "../elsewhere" means
  // root + "elsewhere". This throws if "out" already exists, so `root` must be a fresh folder.
  std::filesystem::create_symlink("../elsewhere", game + "out");
  return game;
}

void RequireNothingWrittenOutside(const std::string& root, const std::string& inside,
                                  const std::string& what, const std::function<void()>& action) {
  const FolderSnapshot before = FolderSnapshot::Take(root, inside);
  std::exception_ptr error;
  try {
    action();
  } catch (const Error&) {
    // Only the program's own errors are held back; another exception leaves at once, without the
    // second snapshot.
    error = std::current_exception();
  }
  const std::string changed = before.Difference(FolderSnapshot::Take(root, inside));
  // Comes before the rethrow, so a write outside fails the input even when the program also
  // refused it.
  Require(changed.empty(), [&] { return what + " wrote outside " + inside + ": " + changed; });
  if (error) std::rethrow_exception(error);
}

FreshSettings::FreshSettings(std::vector<std::string> files) : files_(std::move(files)) {
  for (const std::string& file : files_) FlushIniFile(file);
}

// Runs during unwinding too, so a refused input also drops its cached copies.
FreshSettings::~FreshSettings() {
  for (const std::string& file : files_) FlushIniFile(file);
}

FolderSnapshot FolderSnapshot::Take(const std::string& folder, const std::string& except) {
  namespace fs = std::filesystem;
  FolderSnapshot snapshot;
  // The iterator's paths have no trailing slash, so "/x/game/" must become "/x/game" to match. The
  // comparison is by text, so `except` has to be spelled as a path starting with `folder`. An
  // empty one skips nothing.
  std::string skip = except;
  while (!skip.empty() && skip.back() == '/') skip.pop_back();
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string path = it->path().string();
    if (path == skip) {
      it.disable_recursion_pending();
      continue;
    }
    snapshot.entries_.emplace_back(path, Kind(it->path()));
  }
  // Directory order is unspecified, and Difference relies on both lists being sorted by path.
  std::sort(snapshot.entries_.begin(), snapshot.entries_.end());
  return snapshot;
}

std::string FolderSnapshot::Difference(const FolderSnapshot& later) const {
  for (std::size_t i = 0; i < std::max(entries_.size(), later.entries_.size()); ++i) {
    if (i >= entries_.size()) return later.entries_[i].first + " appeared";
    if (i >= later.entries_.size()) return entries_[i].first + " disappeared";
    // In sorted lists the smaller of two unequal paths is missing from the other list. Comparing
    // {a, c} with a later {a, b, c} meets c against b at index 1, so "b appeared".
    if (entries_[i].first != later.entries_[i].first) {
      return entries_[i].first < later.entries_[i].first ? entries_[i].first + " disappeared"
                                                         : later.entries_[i].first + " appeared";
    }
    if (entries_[i].second != later.entries_[i].second) return entries_[i].first + " changed";
  }
  return {};
}

namespace {

SilentDialogs g_quiet_dialogs;
NoLauncher g_quiet_launcher;  // no program is started from a fuzz target

// The demo game written into the scratch folder once.
const std::string& DemoGameFolder() {
  static const std::string folder = [] {
    const std::string made = FreshFolder("demo game");
    testkit::DemoOptions options;
    options.setup_folder = false;
    options.ask_backup = false;
    testkit::writeDemoGame(made, options);
    return made;
  }();
  return folder;
}

std::string MemoryPath(const std::string& relative) {
  std::string path = Memory().root() + relative;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

const std::vector<GameFile>& DemoGameFiles() {
  static const std::vector<GameFile> files = [] {
    std::vector<GameFile> kept;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DemoGameFolder())) {
      if (!entry.is_regular_file()) continue;
      std::string relative =
          std::filesystem::relative(entry.path(), DemoGameFolder()).generic_string();
      // Tested while the separators are still "/"; the next line turns them into the game's
      // backslashes.
      if (relative.starts_with("mat/") || EqualsNoCase(relative, "data.tre")) continue;
      std::replace(relative.begin(), relative.end(), '/', '\\');
      kept.push_back({relative, testkit::read_file(entry.path())});
    }
    std::sort(kept.begin(), kept.end(),
              [](const GameFile& a, const GameFile& b) { return a.relative < b.relative; });
    return kept;
  }();
  return files;
}

void PutDemoGame() {
  // The paths are worked out once, because this runs for each input. paths[i] belongs to files[i],
  // and neither list changes afterwards.
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> made;
    for (const GameFile& file : DemoGameFiles()) made.push_back(MemoryPath(file.relative));
    return made;
  }();
  const std::vector<GameFile>& files = DemoGameFiles();
  for (std::size_t i = 0; i < files.size(); ++i) Memory().Put(paths[i], files[i].bytes);
}

// The sessions are never destroyed: what they hold registers with the
// program's own statics, which may be gone by the time the process ends.
GameSession& MemorySession() {
  static GameSession* const session = [] {
    // Happens only when the session is made. RunOne empties the memory before each input, so later
    // inputs must call PutDemoGame themselves.
    PutDemoGame();  // so that the settings files' paths resolve as the game spells them
    return new GameSession(MemoryGame(), "uxinfo.dat", g_quiet_dialogs, g_quiet_launcher);
  }();
  return *session;
}

GameSession& DiskSession() {
  static GameSession* const session =
      new GameSession(GameDir(DemoGameFolder()), "uxinfo.dat", g_quiet_dialogs, g_quiet_launcher);
  return *session;
}

// These paths use "/", unlike the backslashes of DemoGameFiles.
const std::vector<HistoryGameFile>& HistoryGameFiles() {
  static const std::vector<HistoryGameFile> files = {
      {"uxinfo.dat", TextBytes("[Info]\r\nAskBackup=0\r\n[ships]\r\nKestrel=kestrel.iff\r\n")},
      {"Ships/kestrel.iff", TextBytes("the kestrel's ship file")},
      {"mesh/kestrel.iff", TextBytes("a mesh of the kestrel")},
  };
  return files;
}

// Ignores the prompt's texts. Prompts and questions advance the same cursor, so the order in which
// the program asks decides which bytes answer; once the input is used up, the answer is empty.
std::string FuzzDialogs::Prompt(const std::string&, const std::string&, const std::string&) {
  return input_.TextPart();
}

}  // namespace zkv::fuzz
