/*
 * Drives the setup dialog through its widgets and checks what it shows, installs and starts.
 * Open() builds the dialog from the places where games were found and remembers its widgets; the
 * tests then choose a type, edit the folder or click buttons, and look at the widgets, the disk
 * and the recorded launches. Messages are scripted before the click or choice that brings them up.
 * WriteSetupFolder() has to come before Open(), because Open() copies the setup path into the
 * dialog's places.
 */
#include "install/setup_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <optional>

#include "app/elided_edit.h"
#include "support/fake_wine.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/widget_driver.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;

// Lists the regular files as sorted relative paths with forward slashes, so the result can be
// compared with a literal list. A missing folder gives an empty list instead of an exception.
std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry, root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The fixture is its own widget driver, so tests can call Click() and Choose() directly.
class SetupWindowTest : public ::testing::Test, public testing::WidgetDriver {
 protected:
  // The base class is constructed before window_ exists, so it gets a function that looks the
  // window up instead of the pointer itself. This also lets one test open several windows in turn.
  SetupWindowTest() : WidgetDriver([this] { return window_; }) {}
  void SetUp() override { shortcuts_.SetBaseFolder(dir_ / "menu"); }

  // An empty game folder means that this game was not found. The widget pointers set here belong
  // to the returned window, so the caller must keep it alive while using them.
  std::unique_ptr<TFormSetup> Open(const std::string& vorune, const std::string& umbrex) {
    places_ = {setup_, vorune, umbrex, dir_ / "zkvedit/", "the Wine prefix /home/pat/.wine"};
    auto form = std::make_unique<TFormSetup>(places_, dialogs_, launcher_, shortcuts_);
    window_ = form.get();
    combo_ = form->findChild<QComboBox*>("ComboBoxInstallType");
    edit_ = form->findChild<QLineEdit*>("EditInstallTo");
    description_label_ = form->findChild<QLabel*>("Label3");
    status_label_ = form->findChild<QLabel*>("Label4");
    install_ = form->findChild<QPushButton*>("Button1");
    browse_ = form->findChild<QPushButton*>("ButtonBrowse");
    return form;
  }
  // Index 0 is Vorune, 1 is Umbrex and 2 is the independent copy.
  void ChooseType(int index) { Choose("ComboBoxInstallType", index); }
  // The demo game's setup folder, with CreateLink as given.
  void WriteSetupFolder(bool create_link) {
    testkit::DemoOptions options;
    options.setup_create_link = create_link;
    testkit::writeDemoGame(dir_.path() / "demo", options);
    // Replaces the default folder, which does not exist unless a test creates it. The trailing
    // slash is kept because the path is passed on as a folder.
    setup_ = (dir_.path() / "demo" / "setup").string() + "/";
  }
  // A stand-in for wine on the PATH, so that the installed .exe can be started.
  void FakeWine() { wine_.emplace((dir_.path() / "bin").string()); }

  testing::TempDir dir_;
  std::string setup_ = dir_ / "setup/";
  SetupPlaces places_;
  testing::ScriptedDialogs dialogs_;
  testing::RecordingLauncher launcher_;
  TShellShortCut shortcuts_;
  // Empty until FakeWine() is called, so tests that start no program leave the PATH alone.
  std::optional<testing::FakeWine> wine_;
  QWidget* window_ = nullptr;  // the window Open made last
  QComboBox* combo_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QLabel* description_label_ = nullptr;
  QLabel* status_label_ = nullptr;
  QPushButton* install_ = nullptr;
  QPushButton* browse_ = nullptr;
};

// Umbrex is proposed when both games are found, then Vorune, and the independent copy when there
// is neither. The folder can be edited for the independent copy alone, since a game's folder is
// given by where the game was found.
TEST_F(SetupWindowTest, OpensOnTheTypeThatWasFound) {
  struct Case {
    std::string vorune, umbrex;
    QString type, folder, description;
    bool read_only;
  };
  const Case cases[] = {
      {"/games/Vorune/", "/games/Umbrex/", "Umbrex", "/games/Umbrex/",
       "Installs ZKVEdit for Umbrex.", true},
      {"/games/Vorune/", "", "Vorune", "/games/Vorune/", "Installs ZKVEdit for Vorune.", true},
      {"", "", "independent", QString::fromStdString(dir_ / "zkvedit/"),
       "Installs an independent copy of ZKVEdit into a directory of your choice.", false},
  };
  for (const Case& c : cases) {
    const auto form = Open(c.vorune, c.umbrex);
    EXPECT_EQ(form->windowTitle(), "Setup ZKVEdit");
    EXPECT_EQ(form->size(), QSize(249, 201));
    EXPECT_EQ(combo_->count(), 3);
    EXPECT_EQ(combo_->currentText(), c.type);
    EXPECT_EQ(edit_->text(), c.folder);
    EXPECT_EQ(edit_->isReadOnly(), c.read_only);
    EXPECT_EQ(description_label_->text(), c.description);
    EXPECT_TRUE(install_->isEnabled());
    EXPECT_TRUE(install_->isDefault());
    EXPECT_TRUE(form->findChild<QProgressBar*>("ProgressBar1")->isHidden());
    EXPECT_EQ(edit_->accessibleName(), "install path");
  }
}

TEST_F(SetupWindowTest, TypeWithoutItsGameCannotBeInstalled) {
  const auto form = Open("", "/games/Umbrex/");
  // The message says where the game was looked for.
  dialogs_.ExpectMessage("Vorune not installed!\nSearched the Wine prefix /home/pat/.wine.");
  // Choosing a type whose game is missing brings up the message at once, before any click on the
  // install button, and leaves nothing to install or browse for.
  ChooseType(0);
  EXPECT_EQ(edit_->text(), "");
  EXPECT_TRUE(edit_->isReadOnly());
  EXPECT_EQ(description_label_->text(), "Installs ZKVEdit for Vorune.");
  EXPECT_FALSE(install_->isEnabled());
  EXPECT_FALSE(browse_->isEnabled());
  // Going back to the independent copy must undo each of the locks set by the missing game.
  ChooseType(2);
  EXPECT_TRUE(install_->isEnabled());
  EXPECT_TRUE(browse_->isEnabled());
  EXPECT_FALSE(edit_->isReadOnly());
  edit_->clear();
  dialogs_.ExpectMessage("Please input an install directory!");
  Click("Button1");
  // Rejected is also the result of a dialog that has not been closed, so this shows that the click
  // did not accept it.
  EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(SetupWindowTest, BrowseChoosesTheFolderOfAnIndependentCopy) {
  const auto form = Open("", "");
  const std::string proposed = dir_ / "zkvedit/";
  // No value stands for a cancelled file dialog.
  dialogs_.ExpectOpenFile("Install path", std::nullopt);
  Click("ButtonBrowse");
  EXPECT_EQ(edit_->text().toStdString(), proposed);  // cancelled: nothing changes
  // Stops the test here if no dialog was recorded, because back() on an empty list is undefined.
  ASSERT_FALSE(dialogs_.seen().empty());
  const FileDialogOptions& options = dialogs_.seen().back().options;
  EXPECT_TRUE(options.folder_only);
  EXPECT_EQ(options.folder, proposed);

  dialogs_.ExpectOpenFile("Install path", dir_ / "Games/Editor");
  Click("ButtonBrowse");
  // The chosen folder comes without a separator at its end, and the dialog adds it.
  EXPECT_EQ(edit_->text().toStdString(), dir_ / "Games/Editor/");
  EXPECT_TRUE(dialogs_.Done());
}

TEST_F(SetupWindowTest, ALongPathIsElidedInTheMiddleNotCut) {
  const std::string deep =
      "/home/pat/.wine/drive_c/Program Files (x86)/Kelvane/Zelkar Vorune/Zelkar Umbrex/";
  const auto form = Open("", deep);
  form->show();
  // The same widget as edit_, looked up by its own class to reach ShownText(). The lookup gives
  // null if the window uses another kind of edit.
  auto* edit = form->findChild<ElidedPathEdit*>("EditInstallTo");
  ASSERT_NE(edit, nullptr);
  const QString shown = edit->ShownText();
  EXPECT_EQ(edit->text().toStdString(), deep);  // the text itself stays whole
  EXPECT_EQ(edit->toolTip().toStdString(), deep);
  // If the path happened to fit, the checks below would say nothing about eliding, so the test
  // stops.
  ASSERT_NE(shown, edit->text());
  // U+2026 is the ellipsis character. Finding it between an intact start and an intact end shows
  // that the middle was left out.
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/home"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("Umbrex/"))) << shown.toStdString();
  // A path that fits is shown as it is.
  edit->setText(QStringLiteral("/games/"));
  EXPECT_EQ(edit->ShownText(), QStringLiteral("/games/"));
}

TEST_F(SetupWindowTest, IndependentCopyFromTheDemoSetupFolder) {
  WriteSetupFolder(/*create_link=*/false);
  FakeWine();
  const auto form = Open("", "");
  const fs::path target = dir_.path() / "Games" / "Editor";
  // Typed without a trailing slash; the check after the click expects the dialog to have added it.
  edit_->setText(QString::fromStdString(target.string()));
  dialogs_.ExpectMessage("Installation complete! Click OK to run ZKVEdit.");
  Click("Button1");

  EXPECT_EQ(edit_->text().toStdString(), target.string() + "/");
  EXPECT_EQ(status_label_->text(), "Complete!");
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(FilesBelow(target),
            (std::vector<std::string>{"docs/formats.txt", "docs/hotkeys.txt", "docs/manual.txt",
                                      "readme.txt", "uxinfo.dat", "zkvedit.exe", "zkvedit.hlp"}));
  // The setup folder holds this file as uxinfo.new, so the entry copies it under a different name.
  EXPECT_EQ(testkit::read_file(target / "uxinfo.dat"),
            testkit::read_file(dir_.path() / "demo" / "setup" / "uxinfo.new"));
  EXPECT_FALSE(fs::exists(dir_.path() / "menu"));  // CreateLink=0
  ASSERT_EQ(launcher_.started.size(), 1u);
  // An .exe is not started directly here: the wine found on the PATH is the program, and the
  // installed file is its single argument. The working folder is still that of the .exe.
  EXPECT_EQ(launcher_.started[0].program, dir_ / "bin/wine");
  EXPECT_EQ(launcher_.started[0].arguments,
            std::vector<std::string>{(target / "zkvedit.exe").string()});
  EXPECT_EQ(launcher_.started[0].working_folder, target.string() + "/");
}

TEST_F(SetupWindowTest, VoruneInstallMakesTheGameShortcuts) {
  WriteSetupFolder(/*create_link=*/true);
  FakeWine();
  const fs::path game = dir_.path() / "Vorune";
  // A stub is enough to have a game in the target folder. With it five shortcuts are made, against
  // the three that InstallEntries makes when the target holds no game.
  testkit::write_file(game / "vorune.exe", testkit::raw("MZ"));
  const auto form = Open(game.string() + "/", "");
  dialogs_.ExpectMessage("Installation complete! Click OK to run ZKVEdit.");
  Click("Button1");
  // The two sections install different settings files, so the name shows which section was used.
  EXPECT_TRUE(fs::exists(game / "zkvinfo.dat"));  // the ZKVFiles section
  EXPECT_FALSE(fs::exists(game / "uxinfo.dat"));
  EXPECT_EQ(
      FilesBelow(dir_.path() / "menu"),
      (std::vector<std::string>{"ZKVEdit/Readme.desktop", "ZKVEdit/Vorune.desktop",
                                "ZKVEdit/ZKVEdit (Vorune).desktop", "ZKVEdit/ZKVEdit Help.desktop",
                                "ZKVEdit/ZKVEdit Homepage.desktop"}));
}

TEST_F(SetupWindowTest, MissingSetupIniLeavesTheDialogOpenWithTheRangeError) {
  // The folder exists but is empty, so it is the missing Setup.ini that stops the installation.
  fs::create_directories(setup_);
  const auto form = Open("", "");
  form->show();
  // Two dialogs for one click: the message about the file, then the range error, which is shown as
  // an error instead of ending the program.
  dialogs_.ExpectMessage("Cannot find file setup.ini").ExpectError("Range check error");
  Click("Button1");
  EXPECT_TRUE(form->isVisible());
  // The proposed folder was not even created.
  EXPECT_FALSE(fs::exists(dir_.path() / "zkvedit"));
  EXPECT_TRUE(launcher_.started.empty());

  Click("Button2");  // Cancel
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Rejected);
}

}  // namespace
}  // namespace zkv
