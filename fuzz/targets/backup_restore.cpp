// Restoring a backup archive into a game folder: whatever the archive holds,
// nothing appears or changes outside that folder (also through a link in it
// that leads out).
#include "fuzz/harness.h"
#include "install/backup_archive.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(backup_restore) {
  const std::string root = FreshFolder("restore");
  const std::string game = GameFolderWithAWayOut(root);
  const std::string archive = root + "backup.dat";
  WriteFile(archive, input.Rest());
  WriteFile(game + "Ships/kestrel.iff", TextBytes("the ship before the restore"));

  QuietProgress progress;
  FuzzInput no_answers(nullptr, 0);
  FuzzDialogs dialogs(no_answers);
  RequireNothingWrittenOutside(root, game, "the restore", [&] {
    RestoreBackupArchive(progress, archive, game, false, "Restoring files...", dialogs);
  });
}

}  // namespace zkv::fuzz
