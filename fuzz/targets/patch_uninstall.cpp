// The byte patch of data.tre from a settings file, and its undo from
// uninstall.dat: the archive never changes its size, and nothing outside the
// game folder is touched.
#include <exception>

#include "fuzz/harness.h"
#include "gamefile/ini_file.h"
#include "install/archive_patch.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(patch_uninstall) {
  // Reduces the first input byte to an operation number from 0 to 2; a byte of 7 gives 1 and runs
  // PatchDataTre.
  const std::uint8_t operation = input.Byte() % 3;
  const auto info_text = input.Part();
  const auto uninstall_text = input.Part();
  const auto tre = input.Rest();

  const std::string root = FreshFolder("patch");
  const std::string folder = root + "game/";
  WriteFile(folder + "uxinfo.dat", info_text);
  WriteFile(folder + "uninstall.dat", uninstall_text);
  WriteFile(folder + "data.tre", tre);
  WriteFile(folder + "voices.tre", TextBytes("a further archive inside the game folder"));
  WriteFile(root + "outside.tre", TextBytes("an archive beside the game folder"));
  // Taken after the last setup write, since a file written later would show up as a change the
  // operation made.
  const FolderSnapshot outside = FolderSnapshot::Take(root, folder);
  const FreshSettings fresh({folder + "uxinfo.dat", folder + "uninstall.dat"});

  const GameDir game(folder);
  const IniFile info(folder + "uxinfo.dat");
  FuzzDialogs dialogs(input);
  // An Error or EndProgram is held here instead of leaving at once, so the size and folder checks
  // also run after an operation that stopped half way. The last line rethrows it with its type
  // intact.
  std::exception_ptr error;
  try {
    if (operation == 0) DataTreIsPatched(game, info, dialogs);
    if (operation == 1) PatchDataTre(game, info, dialogs);
    if (operation == 2) UninstallDataTre(game, dialogs);
  } catch (const Error&) {
    error = std::current_exception();
  } catch (const EndProgram&) {
    error = std::current_exception();
  }
  // The size to keep is that of the input bytes written above, whichever operation ran and however
  // it ended.
  Require(FileSize(folder + "data.tre") == static_cast<std::int64_t>(tre.size()),
          "data.tre changed its size");
  const std::string changed = outside.Difference(FolderSnapshot::Take(root, folder));
  Require(changed.empty(), "the patch wrote outside the game folder: " + changed);
  if (error) std::rethrow_exception(error);
}

}  // namespace zkv::fuzz
