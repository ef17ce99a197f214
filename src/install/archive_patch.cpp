#include "install/archive_patch.h"

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"
#include "gamefile/numbers.h"
#include "gamefile/settings_keys.h"
#include "install/safe_path.h"

namespace zkv {

namespace {

constexpr const char* kUninstallSection = "data";
constexpr const char* kUnknownError = "Unknown Error";

std::string Key(std::int64_t number) { return std::to_string(number); }

[[noreturn]] void EndForMissingArchive(Dialogs& dialogs, const std::string& tre) {
  dialogs.Message("Couldn't find file " + tre + "\n\r" +
                  "Please consult readme.txt on how to install ZKVEdit");
  throw EndProgram(true);
}

// The start-up test only reads, so it opens the archive for reading alone: a
// patched archive that is read-only passes the test.
bool ByteIsPatched(const std::string& file_name, std::int32_t offset) {
  if (offset < 0) return false;
  std::ifstream in(file_name, std::ios::binary);
  if (!in.seekg(offset)) return false;
  const int byte = in.get();
  return in && byte == kPatchedByte;
}

// Writes one byte over an existing one. The byte is read first, so an offset
// at or beyond the end fails as a read ("Read beyond end of file") and the
// file never grows.
void OverwriteByte(const std::string& file_name, std::int32_t offset, std::uint8_t value) {
  ReadByteAt(file_name, offset);
  WriteByteAt(file_name, offset, value);
}

// The failure flag and error text of a patch or uninstall run.
struct RunState {
  bool failed = false;
  std::string error = kUnknownError;

  // An input/output error: the system's description now, the short text in
  // the final message.
  void Take(const IoError& e, Dialogs& dialogs) {
    failed = true;
    error = e.what();
    dialogs.Message(IoError::SystemDescription(e.code()));
  }
};

// uninstall.dat keeps index keys (0 .. Num-1) and offset keys in one key
// space, so an offset below Num would overwrite an index entry and the
// uninstall would put wrong bytes back. Such a configuration is refused
// before anything is written.
void RefuseCollidingOffsets(const IniFile& info, std::int32_t count, Dialogs& dialogs) {
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t offset = info.ReadInteger(settings::kInstallData, Key(i), 0);
    if (offset >= 1 && offset < count) {
      dialogs.Message("Install failed: the patch offset " + Key(offset) + " of entry " + Key(i) +
                      " in [InstallData] is smaller than the number of entries (" + Key(count) +
                      "), so uninstall.dat could not record the byte found there. Nothing was "
                      "patched.");
      throw EndProgram(true);
    }
  }
}

// The offsets of a section must be listed by keys that exist: a count beyond
// the section's keys cannot be one (and would take the loops below through
// billions of missing entries). Such a configuration is refused before
// anything is written.
void RefuseCountBeyondKeys(const IniFile& info, const std::string& section, std::int32_t count,
                           Dialogs& dialogs) {
  const auto keys = static_cast<std::int64_t>(info.ReadSection(section).size());
  if (count >= 0 && count <= keys) return;
  dialogs.Message("Install failed: Num in [" + section + "] is " + Key(count) +
                  ", which is not a count of the " + Key(keys) +
                  " keys the section holds. Nothing was patched.");
  throw EndProgram(true);
}

// The further file may only lie inside the game folder: the settings file can
// come with a downloaded mod, and its File must not reach anything else.
std::string FurtherFilePath(const GameDir& game, const IniFile& info, const std::string& section,
                            Dialogs& dialogs) {
  const std::string file = info.ReadString(section, settings::kPatchedFile, "");
  if (file.empty()) return game.Path(file);
  const std::optional<std::string> path = PathInsideFolder(game.str(), file);
  if (path) return *path;
  dialogs.Message("Install failed: the file \"" + file + "\" named in [" + section +
                  "] lies outside the game folder " + game.str() + ". Nothing was patched.");
  throw EndProgram(true);
}

void PatchArchive(const std::string& tre, const IniFile& info, std::int32_t count,
                  IniFile& uninstall, RunState& state) {
  std::set<std::int32_t> patched;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t offset = info.ReadInteger(settings::kInstallData, Key(i), 0);
    if (offset == 0) {
      state.failed = true;
      uninstall.WriteInteger(kUninstallSection, Key(i), 0);
      continue;
    }
    // A repeated offset was patched a moment ago; its first record holds the
    // byte from before the patch and must not be replaced by 0x41.
    if (patched.count(offset) != 0) {
      uninstall.WriteInteger(kUninstallSection, Key(i), offset);
      continue;
    }
    const std::uint8_t former = ReadByteAt(tre, offset);
    // A byte that is already 0x41 and has a record was patched by an earlier
    // run that failed later on: the record holds the original and is kept.
    const bool recorded =
        former == kPatchedByte && uninstall.ValueExists(kUninstallSection, Key(offset));
    std::vector<std::pair<std::string, std::string>> record = {{Key(i), Key(offset)}};
    if (!recorded) record.emplace_back(Key(offset), Key(former));
    uninstall.WriteStrings(kUninstallSection, record);
    WriteByteAt(tre, offset, kPatchedByte);
    patched.insert(offset);
  }
}

void PatchFurtherFile(const std::string& other, const IniFile& info, const std::string& section,
                      Dialogs& dialogs, RunState& state) {
  const std::int32_t count = info.ReadInteger(section, settings::kCount, 0);
  if (!FileExists(other)) {
    dialogs.Message("File \"" + other + " could not be found! Cannot patch this file.");
  }
  for (std::int32_t j = 0; j < count; ++j) {
    const std::int32_t offset = info.ReadInteger(section, Key(j), 0);
    if (offset == 0) {
      state.failed = true;
      continue;
    }
    OverwriteByte(other, offset, kPatchedByte);
  }
}

// The byte recorded for an offset, or nothing when uninstall.dat has no
// usable value for it (missing, no number, or outside 0-255).
std::optional<std::uint8_t> RecordedByte(const IniFile& uninstall, std::int32_t offset,
                                         std::string* text) {
  if (!uninstall.ValueExists(kUninstallSection, Key(offset))) {
    *text = "no value";
    return std::nullopt;
  }
  *text = "\"" + uninstall.ReadString(kUninstallSection, Key(offset), "") + "\"";
  const std::int32_t value = uninstall.ReadInteger(kUninstallSection, Key(offset), -1);
  if (value < 0 || value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

}  // namespace

void DataTreIsPatched(const GameDir& game, const IniFile& info, Dialogs& dialogs) {
  const std::int32_t count = info.ReadInteger(settings::kInstallData, settings::kCount, 0);
  const std::int32_t last =
      info.ReadInteger(settings::kInstallData, Key(std::int64_t{count} - 1), 0);
  if (last == 0) return;
  const std::string tre = game.Path("data.tre");
  if (!FileExists(tre)) {
    dialogs.Message(tre +
                    " not found. You have to install ZKVEdit into the folder where ZKV is "
                    "installed!");
    throw EndProgram(false);
  }
  if (ByteIsPatched(tre, last)) return;
  PatchDataTre(game, info, dialogs);
}

void PatchDataTre(const GameDir& game, const IniFile& info, Dialogs& dialogs) {
  RunState state;
  const std::string tre = game.Path("data.tre");
  if (!FileExists(tre)) EndForMissingArchive(dialogs, tre);

  // Everything that can refuse the configuration is decided before the first write.
  const std::int32_t count = info.ReadInteger(settings::kInstallData, settings::kCount, 0);
  RefuseCountBeyondKeys(info, settings::kInstallData, count, dialogs);
  RefuseCollidingOffsets(info, count, dialogs);
  const std::string more = info.ReadString(settings::kInstallData, settings::kMorePatches, "");
  std::string other;
  if (!more.empty()) {
    RefuseCountBeyondKeys(info, more, info.ReadInteger(more, settings::kCount, 0), dialogs);
    other = FurtherFilePath(game, info, more, dialogs);
  }
  IniFile uninstall(game.Path("uninstall.dat"));

  try {
    uninstall.WriteInteger(kUninstallSection, settings::kCount, count);
    PatchArchive(tre, info, count, uninstall, state);
    if (!more.empty()) PatchFurtherFile(other, info, more, dialogs, state);
  } catch (const IoError& e) {
    state.Take(e, dialogs);
  }

  if (state.failed) {
    dialogs.Message("Install failed: " + state.error);
    throw EndProgram(true);
  }
  dialogs.Message("Data.tre patched successfully.");
}

void UninstallDataTre(const GameDir& game, Dialogs& dialogs) {
  RunState state;
  const std::string tre = game.Path("data.tre");
  if (!FileExists(tre)) EndForMissingArchive(dialogs, tre);

  const IniFile uninstall(game.Path("uninstall.dat"));
  const std::int32_t count = uninstall.ReadInteger(kUninstallSection, settings::kCount, 0);
  if (count == 0) {
    dialogs.Message("Sorry, cannot uninstall.");
    state.error = "No uninstall data";
    state.failed = true;
  }
  // Every record has its own index key, so a count beyond the keys present
  // (or below zero) counts no records: nothing is put back.
  const auto keys = static_cast<std::int64_t>(uninstall.ReadSection(kUninstallSection).size()) -
                    (uninstall.ValueExists(kUninstallSection, settings::kCount) ? 1 : 0);
  if (count < 0 || count > keys) {
    dialogs.Message("uninstall.dat gives num=" + Key(count) + ", which is not a count of the " +
                    Key(keys) + " keys of its records. Nothing of data.tre was changed.");
    dialogs.Message("Uninstall failed: Invalid uninstall data");
    throw EndProgram(true);
  }

  try {
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t offset = uninstall.ReadInteger(kUninstallSection, Key(i), 0);
      if (offset == 0) state.failed = true;
      if (offset < 1) continue;
      std::string text;
      const auto former = RecordedByte(uninstall, offset, &text);
      if (!former) {
        // A hand-edited file: such a value is no byte and is never written.
        dialogs.Message("uninstall.dat holds " + text + " for offset " + Key(offset) +
                        " instead of a byte value from 0 to 255. That byte of data.tre was "
                        "left as it is.");
        state.failed = true;
        state.error = "Invalid uninstall data";
        continue;
      }
      OverwriteByte(tre, offset, *former);
    }
  } catch (const IoError& e) {
    state.Take(e, dialogs);
  }

  if (state.failed) {
    dialogs.Message("Uninstall failed: " + state.error);
    throw EndProgram(true);
  }
  dialogs.Message("Uninstall successfull");
}

}  // namespace zkv
