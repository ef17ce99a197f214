// Restoring a backup archive into a game folder: whatever the archive holds,
// nothing appears or changes outside that folder (also through a link in it
// that leads out).
#include <exception>
#include <filesystem>

#include "fuzz/harness.h"
#include "install/backup_archive.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(backup_restore) {
  const std::string root = FreshFolder("restore");
  const std::string game = root + "game/";
  const std::string archive = root + "backup.dat";
  WriteFile(archive, input.Rest());
  WriteFile(root + "outside.txt", TextBytes("beside the game folder"));
  WriteFile(root + "elsewhere/kestrel.iff", TextBytes("another folder"));
  WriteFile(game + "Ships/kestrel.iff", TextBytes("the ship before the restore"));
  std::filesystem::create_symlink("../elsewhere", game + "out");
  const FolderSnapshot outside = FolderSnapshot::Take(root, game);

  QuietProgress progress;
  FuzzInput no_answers(nullptr, 0);
  FuzzDialogs dialogs(no_answers);
  std::exception_ptr error;
  try {
    RestoreBackupArchive(progress, archive, game, false, "Restoring files...", dialogs);
  } catch (const Error&) {
    error = std::current_exception();
  }
  const std::string changed = outside.Difference(FolderSnapshot::Take(root, game));
  Require(changed.empty(), "the restore wrote outside the game folder: " + changed);
  if (error) std::rethrow_exception(error);
}

}  // namespace zkv::fuzz
