// An installation from a setup folder: whatever Setup.ini names, nothing is
// written outside the install folder (the setup folder included), also
// through a link in it that leads out.
#include <filesystem>

#include "fuzz/harness.h"
#include "gamefile/ini_file.h"
#include "install/setup_config.h"
#include "install/shortcuts.h"

namespace zkv::fuzz {

namespace {

// Shortcuts that are only counted: the real ones go to the user's menu.
class CountedShortcuts : public TShellShortCut {
 public:
  int CreateLink(const std::string&, const std::string&, const std::string&) override {
    ++links;
    return 0;
  }
  int CreateUrlLink(const std::string&, const std::string&) override {
    ++links;
    return 0;
  }
  int links = 0;
};

}  // namespace

ZKV_FUZZ_TARGET(setup_ini) {
  const std::uint8_t type = input.Byte() % 3;
  const auto setup_ini = input.Part();
  const auto archive = input.Part();
  const auto file = input.Rest();

  const std::string root = FreshFolder("setup");
  const std::string setup = root + "setup/";
  const std::string target = root + "install/";
  WriteFile(setup + "Setup.ini", setup_ini);
  WriteFile(setup + "pack.dat", archive);
  WriteFile(setup + "readme.txt", file);
  WriteFile(setup + "Ships/kestrel.iff", file);
  WriteFile(root + "outside.txt", TextBytes("beside both folders"));
  std::filesystem::create_directories(target);
  std::filesystem::create_symlink("../setup", target + "out");
  const FreshSettings fresh({setup + "Setup.ini"});

  const InstallType types[] = {InstallType::kVorune, InstallType::kUmbrex,
                               InstallType::kIndependent};
  const InstallRequest request{setup, target, SetupSection(types[type])};
  QuietProgress progress;
  CountedShortcuts shortcuts;
  FuzzDialogs dialogs(input);
  RequireNothingWrittenOutside(root, target, "the installation",
                               [&] { InstallEntries(request, progress, shortcuts, dialogs); });
}

}  // namespace zkv::fuzz
