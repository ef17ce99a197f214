// What every fuzz target shares: the fuzzed bytes split into the parts a
// target needs, the verdict on one input, the folders the targets read and
// write (in memory, or a scratch folder on a memory-backed file system), and
// quiet stand-ins for the dialogs and progress windows.
//
// The verdict: an input passes when the target returns, or when the program
// raises an error of its own (zkv::Error, or the end of the program): that
// is the program refusing a file on purpose. Everything else fails the
// input: another exception, a property a target checks (PropertyFailure),
// an IFF handle left taken, and whatever the sanitizers and libFuzzer's
// limits catch in the fuzzing build.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "gamefile/file_access.h"
#include "gamefile/game_paths.h"
#include "gamefile/memory_folder.h"
#include "install/backup_archive.h"
#include "install/setup_config.h"
#include "session/dialogs.h"
#include "session/session.h"

namespace zkv::fuzz {

// Separates the parts of a fuzzed input that holds several files.
inline constexpr std::string_view kPartMark = "\n#~part~#\n";

// The fuzzed bytes, taken from the front.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  // The next byte; 0 once the input is used up.
  std::uint8_t Byte();
  // The bytes up to the next part mark (or the end); the mark is consumed.
  std::span<const std::uint8_t> Part();
  std::string TextPart();
  // Everything that is left.
  std::span<const std::uint8_t> Rest();

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Joins parts into one input (for seeds and regression cases).
std::vector<std::uint8_t> JoinParts(const std::vector<std::vector<std::uint8_t>>& parts);
std::vector<std::uint8_t> TextBytes(std::string_view text);

// A property of the program that a target checks did not hold.
class PropertyFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};
// Fails the input unless the condition holds. The message is a text or a
// function that makes it, so that a message in a loop is only put together
// for a failure.
template <typename Message>
void Require(bool condition, const Message& what) {
  if (condition) return;
  if constexpr (std::is_invocable_v<const Message&>) {
    throw PropertyFailure(std::string(what()));
  } else {
    throw PropertyFailure(std::string(what));
  }
}

using TargetFunction = void (*)(FuzzInput&);

struct Target {
  const char* name;
  TargetFunction run;
};

// Every target linked into this program, in registration order.
const std::vector<Target>& Targets();
const Target* FindTarget(std::string_view name);

struct Registrar {
  Registrar(const char* name, TargetFunction run);
};

#define ZKV_FUZZ_TARGET(name)                                                          \
  static void FuzzTarget_##name(::zkv::fuzz::FuzzInput& input);                        \
  static const ::zkv::fuzz::Registrar fuzz_registrar_##name(#name, FuzzTarget_##name); \
  static void FuzzTarget_##name(::zkv::fuzz::FuzzInput& input)

enum class Outcome {
  kCompleted,  // the target ran to its end
  kRefused,    // the program raised one of its own errors
  kFailed,     // a fault: `failure` says which
};

struct Verdict {
  Outcome outcome = Outcome::kCompleted;
  std::string failure;  // for kFailed; the program's error text for kRefused
};

Verdict RunOne(const Target& target, std::span<const std::uint8_t> input);

// The memory folder every target's files live in (created at first use),
// with a name as long as a real game folder's. An empty folder stands at its
// place on disk.
testing::MemoryFolder& Memory();
// The memory root as a game folder.
const GameDir& MemoryGame();

// A folder of this process on a memory-backed file system (/dev/shm when
// there is one; the environment's ZKV_FUZZ_SCRATCH chooses another place),
// for the readers that do not use the file primitives. It is removed when the
// process ends normally.
const std::string& ScratchRoot();
// An empty folder `name` under the scratch root (emptied if it existed);
// ends with "/".
std::string FreshFolder(const std::string& name);
void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Settings files read afresh by one input: their cached copies are dropped
// before it (its contents count) and after it (what it parsed is freed within
// the run, as the fuzzer's leak check expects of an input).
class FreshSettings {
 public:
  explicit FreshSettings(std::vector<std::string> files);
  ~FreshSettings();
  FreshSettings(const FreshSettings&) = delete;
  FreshSettings& operator=(const FreshSettings&) = delete;

 private:
  std::vector<std::string> files_;
};

// A game folder root + "game/" with a link "out" in it that leads out of it,
// to root + "elsewhere/", and files beside it (root + "outside.txt",
// elsewhere/kestrel.iff), for the targets whose program must write nothing
// outside the game folder. Returns the game folder.
std::string GameFolderWithAWayOut(const std::string& root);

// Runs `action`; whether it returns or raises one of the program's errors,
// fails the input when anything under `root` but outside `inside` appeared,
// disappeared or changed ("<what> wrote outside ...: <path> changed"), and
// then raises that error again.
void RequireNothingWrittenOutside(const std::string& root, const std::string& inside,
                                  const std::string& what, const std::function<void()>& action);

// The files under a folder (except one subfolder), for targets that must
// write nowhere else: every path with its kind and contents.
class FolderSnapshot {
 public:
  static FolderSnapshot Take(const std::string& folder, const std::string& except);
  // The first path that differs, or empty.
  std::string Difference(const FolderSnapshot& later) const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // path, kind + contents
};

// Dialogs that answer from the input: questions by one byte each, prompts by
// one text part each. Nothing is shown.
class FuzzDialogs : public Dialogs {
 public:
  explicit FuzzDialogs(FuzzInput& input) : input_(input) {}
  void Message(const std::string&) override {}
  bool Question(const std::string&) override { return (input_.Byte() & 1) != 0; }
  std::string Prompt(const std::string&, const std::string&, const std::string&) override;
  std::optional<std::string> OpenFile(const FileDialogOptions&) override { return {}; }
  std::optional<std::string> SaveFile(const FileDialogOptions&) override { return {}; }
  void ShowError(const std::string&) override {}

 private:
  FuzzInput& input_;
};

// The demo game of the testkit, made once per process: every file but its
// textures, its archive data.tre and its setup folder, by relative game path
// ("Ships\\kestrel.iff").
struct GameFile {
  std::string relative;
  Bytes bytes;
};
const std::vector<GameFile>& DemoGameFiles();
// A session over the demo game in the memory folder, made once: PutDemoGame
// puts the files back for each input (the memory is emptied between inputs).
void PutDemoGame();
GameSession& MemorySession();
// A session over the demo game written once into a scratch folder, which the
// targets only read.
GameSession& DiskSession();

// The game folder of the history target, whose store its seeds describe:
// each file by its path under the game folder ("Ships/kestrel.iff"). The
// history compares them byte by byte, so short texts serve (and keep the
// inputs short).
struct HistoryGameFile {
  std::string path;
  Bytes bytes;
};
const std::vector<HistoryGameFile>& HistoryGameFiles();

class QuietProgress : public SilentBackupProgress, public InstallProgress {
 public:
  void SetMaximum(std::int32_t) override {}
  void EntryStarted(std::int32_t, const std::string&) override {}
  BackupProgress& ArchiveProgress() override { return *this; }
};

}  // namespace zkv::fuzz
