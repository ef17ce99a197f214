/*
 * Drives the main window through start-up, use and closing on a demo game in a temporary folder. A
 * test usually writes the folder, queues the dialogs it expects in the order they will come, and
 * only then starts the window, because start-up asks its questions before it returns. Dialogs are
 * answered from that queue, and launches and opened links are recorded instead of carried out.
 * Several tests start a second window on the same folder to see what the first one left on disk.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include "app/about_page.h"
#include "app/guru_window.h"
#include "app/help_window.h"
#include "gamefile/file_access.h"
#include "install/backup_archive.h"
#include "install/backup_list.h"
#include "session/startup.h"
#include "support/fake_wine.h"
#include "support/read_only_tree.h"
#include "support/recording_launcher.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/widget_driver.h"
#include "testkit/backup_archive.h"
#include "testkit/demo_game.h"
#include "testkit/files.h"

namespace zkv {
namespace {

// The program's own texts, spelled out so that a changed text fails here.
constexpr const char* kBackupQuestionText =
    "ZKVEdit can now backup all necessairy file so that you can restore your original setup "
    "should anything go wrong. Do you wish to create a backup?";

// Reported by the start that patches data.tre. A later start on the same folder stays silent, so
// tests that start twice queue it once.
constexpr const char* kPatched = "Data.tre patched successfully.";

// The program's name is kept apart from the arguments, so the first element of the list is already
// the first switch.
CommandLine Args(std::vector<std::string> arguments) {
  CommandLine line;
  line.executable = "zkvedit";
  line.arguments = std::move(arguments);
  return line;
}

// Windows are locals of the tests and refer to the dialogs and the launcher held here. They are
// therefore gone before these members and the folder are destroyed.
class MainWindowTest : public ::testing::Test {
 protected:
  // With the default options a first start asks about the backup and then reports the patch.
  // Turning off ask_backup removes the question, and turning off install_data removes the report.
  void WriteGame(testkit::DemoOptions options = {}) {
    testkit::writeDemoGame(dir_.path(), options);
  }

  // Needs the game folder written first. The window is returned whatever the outcome was; a call
  // that ignores the result destroys it at once, which is enough where only start-up matters.
  std::unique_ptr<TForm1> Start(std::vector<std::string> arguments = {},
                                TForm1::StartOutcome expected = TForm1::StartOutcome::kRun) {
    auto form = std::make_unique<TForm1>(GameDir(dir_.str()), Args(std::move(arguments)), dialogs_,
                                         launcher_);
    // Notes the class of the dialog and returns without showing it, so a modal window cannot hold
    // up a test.
    form->run_modal = [this](QDialog& dialog) {
      modal_.push_back(dialog.metaObject()->className());
    };
    EXPECT_EQ(form->FormCreate(), expected);
    return form;
  }

  testing::TempDir dir_;
  testing::ScriptedDialogs dialogs_;
  testing::RecordingLauncher launcher_;
  std::vector<std::string> modal_;
};

TEST_F(MainWindowTest, FrameHasTheNinePagesInOrder) {
  WriteGame();
  dialogs_.ExpectQuestion(kBackupQuestionText, false).ExpectMessage(kPatched);
  const auto form = Start();
  EXPECT_EQ(form->windowTitle(), "ZKVEdit 1.8");
  EXPECT_EQ(form->size(), QSize(464, 464));
  QTabWidget* pages = form->PageControl();
  EXPECT_EQ(pages->objectName(), "PageControl1");
  // The order on screen does not follow the numbers in the object names: TabSheet7 comes second
  // and TabSheet4 last. Code that addresses a page by index depends on this order.
  const std::pair<const char*, const char*> expected[] = {
      {"TabSheet1", "Ships"},         {"TabSheet7", "Mesh"},  {"TabSheet5", "Add Guns"},
      {"TabSheet6", "Ship Switcher"}, {"TabSheet2", "Guns"},  {"TabSheet3", "Missiles"},
      {"TabSheet8", "Pilots"},        {"TabSheet9", "Batch"}, {"TabSheet4", "About"},
  };
  // Stops here on a wrong count, since the loop uses the page at each of the nine positions.
  ASSERT_EQ(pages->count(), 9);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(pages->widget(i)->objectName(), expected[i].first);
    EXPECT_EQ(pages->tabText(i), expected[i].second);
  }
  for (const char* button : {"Button1", "SpeedButton1", "Button29", "Exit"}) {
    EXPECT_NE(form->findChild<QPushButton*>(button), nullptr) << button;
  }
  EXPECT_TRUE(form->findChild<QPushButton*>("SpeedButton1")->isCheckable());
}

TEST_F(MainWindowTest, PilotsPageOnlyWithPilotTab) {
  for (const bool pilot_tab : {false, true}) {
    // Each round has a folder and a window of its own, so both are first starts and both report
    // the patch.
    testing::TempDir dir;
    testkit::DemoOptions options;
    options.pilot_tab = pilot_tab;
    options.ask_backup = false;
    testkit::writeDemoGame(dir.path(), options);
    dialogs_.ExpectMessage(kPatched);
    TForm1 form(GameDir(dir.str()), Args({}), dialogs_, launcher_);
    ASSERT_EQ(form.FormCreate(), TForm1::StartOutcome::kRun);
    // The page is hidden, not taken out. If it were removed, Batch would move to index 6 and be
    // visible there.
    EXPECT_EQ(form.PageControl()->isTabVisible(6), pilot_tab);
  }
}

TEST_F(MainWindowTest, MissingSettingsFileEndsAtOnce) {
  testkit::DemoOptions options;
  // With this executable the settings file is zkvinfo.dat; the default demo game uses uxinfo.dat.
  options.exe = testkit::GameExe::kVorune;
  options.write_info_file = false;
  WriteGame(options);
  // The editor cannot go on: the error box, not a message.
  dialogs_.ExpectError(
      "Couldn't find file zkvinfo.dat.\nThe folder looked in: " + GameDir(dir_.str()).str() +
      "\nStart ZKVEdit in the game's folder or give it with --game-dir DIR.");
  Start({}, TForm1::StartOutcome::kEndAtOnce);
}

TEST_F(MainWindowTest, AMissingGameFolderEndsAtOnceWithOneMessage) {
  // Never created. The window is built by hand below because Start() would use the fixture's own
  // folder.
  const std::string missing = dir_ / "nowhere";
  dialogs_.ExpectError("The game folder " + GameDir(missing).str() +
                       " does not exist.\nStart ZKVEdit in the game's folder or give it with "
                       "--game-dir DIR.");
  TForm1 form(GameDir(missing), Args({}), dialogs_, launcher_);
  EXPECT_EQ(form.FormCreate(), TForm1::StartOutcome::kEndAtOnce);
  EXPECT_TRUE(dialogs_.Done());
}

// A game the user may read but not write: one message, every value, and
// nothing that would write can be pressed; start-up and closing write nothing.
TEST_F(MainWindowTest, AReadOnlyGameOpensWithOneMessageAndEveryValue) {
  WriteGame();
  // Called once before the window opens and once after it has closed. It takes path and bytes of
  // every file, so an added or removed file shows up as well as a changed one.
  const auto before = [&] {
    std::vector<std::pair<std::string, testkit::Bytes>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
      if (entry.is_regular_file()) {
        files.emplace_back(entry.path().string(), testkit::read_file(entry.path()));
      }
    }
    return files;
  };
  const auto files = before();
  // Lives to the end of the test and so covers closing the window too, when its placement would
  // otherwise be written.
  const testing::ReadOnlyTree read_only(dir_.path());
  dialogs_.ExpectMessage(
      "This game cannot be changed: the game folder " + GameDir(dir_.str()).str() +
      " is read-only.\nEvery value is shown, but nothing can be saved; the steps of start-up that "
      "write (the backup offer, the archive patch, new defaults files, the catalogue check, the "
      "window placement) are skipped.");
  {
    // The inner block destroys the window before the folder is compared, so that a write made on
    // the way out would be noticed.
    const auto form = Start();
    EXPECT_TRUE(dialogs_.Done());
    EXPECT_EQ(form->findChild<QComboBox*>("ComboBox1")->currentText(), "Ember Wisp");
    EXPECT_EQ(form->findChild<QLineEdit*>("Edit15")->text(), "610");  // Max speed
    EXPECT_EQ(form->findChild<QComboBox*>("ComboBox4")->currentText(), "Ion Pulse");
    const QString reason = QString::fromStdString(
        "Read-only: the game folder " + GameDir(dir_.str()).str() + " cannot be written.");
    for (const char* name : {"Button2", "Button22", "Button14", "Button10", "Button7", "Button8",
                             "Button21", "Button24", "Button31", "Button19"}) {
      const auto* button = form->findChild<QPushButton*>(name);
      ASSERT_NE(button, nullptr) << name;
      EXPECT_FALSE(button->isEnabled()) << name;
      EXPECT_EQ(button->toolTip(), reason) << name;
    }
    // Another ship loads and its save stays disabled.
    auto* chooser = form->findChild<QComboBox*>("ComboBox1");
    chooser->setCurrentIndex(2);
    // Setting the index from code does not send activated, which Qt keeps for a choice made by the
    // user, so the test sends it itself.
    emit chooser->activated(2);
    EXPECT_EQ(form->findChild<QLineEdit*>("Edit15")->text(), "520");  // Kestrel
    EXPECT_FALSE(form->findChild<QPushButton*>("Button2")->isEnabled());
    // Loading another ship fills the edits, which must not count as a change by the user.
    EXPECT_FALSE(form->HasUnsavedChanges());
    form->close();
  }
  EXPECT_TRUE(dialogs_.Done());
  EXPECT_EQ(before(), files);
}

// Only the settings file read-only: what writes it is disabled and says
// why, every page whose files can be written saves as zkv does.
TEST_F(MainWindowTest, AReadOnlySettingsFileKeepsThePagesThatCanSave) {
  WriteGame();
  const std::string info = GameDir(dir_.str()).Path("uxinfo.dat");
  // Covers the one file only; the folder and the ship files stay writable, which the save at the
  // end depends on.
  const testing::ReadOnlyTree read_only(info);
  dialogs_.ExpectMessage(
      "The settings file " + info +
      " is read-only.\nWhat would write it is skipped or disabled (the backup offer, the archive "
      "patch, new defaults files, the catalogue check, adding and removing ships, the window "
      "placement); every page whose files can be written saves as usual.");
  const auto form = Start();
  EXPECT_TRUE(dialogs_.Done());
  // Adding a ship is among the steps the message lists as disabled, and the button must name the
  // file that stands in the way.
  const auto* add_ship = form->findChild<QPushButton*>("Button22");
  EXPECT_FALSE(add_ship->isEnabled());
  EXPECT_EQ(add_ship->toolTip().toStdString(),
            "Read-only: the file " + info + " cannot be written.");
  for (const char* name : {"Button2", "Button7", "Button8", "Button10"}) {
    const auto* button = form->findChild<QPushButton*>(name);
    EXPECT_TRUE(button->isEnabled()) << name;
    EXPECT_EQ(button->toolTip().toStdString().find("Read-only"), std::string::npos) << name;
  }
  // The page opens on Ember Wisp, so this is the file that the save button below must change.
  const std::string ship = GameDir(dir_.str()).Path("Ships\\ember.iff");
  const testkit::Bytes before = testkit::read_file(ship);
  form->findChild<QLineEdit*>("Edit15")->setText("700");
  form->findChild<QPushButton*>("Button2")->click();
  EXPECT_NE(testkit::read_file(ship), before);
  EXPECT_EQ(form->findChild<QLineEdit*>("Edit15")->text(), "700");
}

TEST_F(MainWindowTest, BackupQuestionOnceAndWindowPositionRoundTrip) {
  WriteGame();
  dialogs_.ExpectQuestion(kBackupQuestionText, false).ExpectMessage(kPatched);
  {
    const auto form = Start();
    EXPECT_EQ(form->pos(), QPoint(50, 54));  // a fresh settings file
    form->move(300, 200);
    QCloseEvent close;
    // sendEvent delivers the event before it returns, so the moved position has been handled by
    // the time the second window starts.
    QApplication::sendEvent(form.get(), &close);
  }
  // Nothing more was queued: this start must neither repeat the question nor patch again.
  const auto again = Start();
  EXPECT_EQ(again->pos(), QPoint(300, 200));
  EXPECT_TRUE(dialogs_.Done());
}

TEST_F(MainWindowTest, StartUpRemovesTheTemporaryFilesOfAnInterruptedRun) {
  WriteGame();
  // The names left behind have a leading dot, the file's name, ".zkv-" and six characters. The
  // third has only five, and the fourth fits the pattern but lies in mesh, so both must survive.
  const std::filesystem::path backup_temp = dir_.path() / ".backup.dat.zkv-k3Jq9Z";
  const std::filesystem::path ship_temp = dir_.path() / "Ships" / ".kestrel.iff.zkv-00aZ9b";
  const std::filesystem::path similar = dir_.path() / ".backup.dat.zkv-k3Jq9";
  const std::filesystem::path elsewhere = dir_.path() / "mesh" / ".kestrel.iff.zkv-00aZ9b";
  for (const auto& file : {backup_temp, ship_temp, similar, elsewhere}) {
    testkit::write_file(file, testkit::raw("left behind"));
  }
  dialogs_.ExpectQuestion(kBackupQuestion, false).ExpectMessage(kPatched);
  Start();
  EXPECT_FALSE(std::filesystem::exists(backup_temp));
  EXPECT_FALSE(std::filesystem::exists(ship_temp));
  EXPECT_TRUE(std::filesystem::exists(similar));    // not the editor's exact pattern
  EXPECT_TRUE(std::filesystem::exists(elsewhere));  // only the game folder and Ships\ are tidied
}

TEST_F(MainWindowTest, GuruSwitchShowsTheFailureScreenAndStartUpGoesOn) {
  testkit::DemoOptions options;
  options.ask_backup = false;
  WriteGame(options);
  dialogs_.ExpectMessage(kPatched);
  const auto form = Start({"/GURU"});
  // The class name includes its namespace. The start still has to end in kRun, which Start()
  // checks by default.
  EXPECT_EQ(modal_, (std::vector<std::string>{"zkv::TGuruMeditation"}));
  modal_.clear();
  // Only the first argument selects a switch: "/u" ends the program, and the
  // failure screen never comes.
  dialogs_.ExpectMessage("Uninstall successfull");
  Start({"/u", "/guru"}, TForm1::StartOutcome::kEndAtOnce);
  EXPECT_TRUE(modal_.empty());
}

TEST_F(MainWindowTest, AboutPageTexts) {
  testkit::DemoOptions options;
  options.ask_backup = false;
  WriteGame(options);
  dialogs_.ExpectMessage(kPatched);
  {
    const auto form = Start();
    EXPECT_EQ(form->findChild<QLabel*>("Label39")->text(), "for Zelkar Umbrex");
    EXPECT_EQ(form->findChild<QLabel*>("Label79")->text(), "VaziVeredo 117, IffReader 103");
    // isHidden asks whether the button itself was hidden, so the answer does not depend on the
    // window being on screen.
    EXPECT_TRUE(form->findChild<QPushButton*>("Button31")->isHidden());
    EXPECT_TRUE(form->findChild<QPushButton*>("Button25")->isHidden());
    // Without addresses of the project's own there is no link, and nothing opens.
    auto* mail = form->findChild<QLabel*>("Label75");
    auto* homepage = form->findChild<QLabel*>("Label76");
    auto* about = form->findChild<AboutPage*>("TabSheet4");
    about->ShowAddresses("", "");
    EXPECT_TRUE(mail->isHidden());
    EXPECT_TRUE(homepage->isHidden());
    // Called directly, as a hidden label cannot be clicked. Without an address neither call may
    // reach the launcher.
    about->SendMail();
    about->VisitHomepage();
    EXPECT_TRUE(launcher_.urls.empty());
    // With them, a click opens each.
    about->ShowAddresses("team@zkvedit.net", "https://zkvedit.net/");
    EXPECT_FALSE(mail->isHidden());
    EXPECT_FALSE(homepage->isHidden());
    QTest::mouseClick(mail, Qt::LeftButton);
    QTest::mouseClick(homepage, Qt::LeftButton);
    EXPECT_EQ(launcher_.urls,
              (std::vector<std::string>{"mailto:team@zkvedit.net", "https://zkvedit.net/"}));
  }
  // An empty file is enough: the restore button appears because backup.dat exists, whatever it
  // contains.
  testing::WriteFileText(dir_ / "backup.dat", "");
  const auto form = Start();
  EXPECT_FALSE(form->findChild<QPushButton*>("Button31")->isHidden());
}

TEST_F(MainWindowTest, LaunchStartsTheGameThroughWineInTheGameFolder) {
  testkit::DemoOptions options;
  options.ask_backup = false;
  WriteGame(options);
  testing::TempDir bin;
  dialogs_.ExpectMessage(kPatched);
  {
    // Declared before the window and kept until after the click, so that the launch finds this
    // wine. Its folder is declared outside the block, since the recorded program path is compared
    // with it later.
    const testing::FakeWine wine(bin.path().string());
    const auto form = Start();
    testing::WidgetDriver(form.get()).Click("Button1");
  }
  ASSERT_EQ(launcher_.started.size(), 1u);
  EXPECT_EQ(launcher_.started[0].program, bin / "wine");
  // The game is passed by its full path, and the game folder is also the working folder of the
  // launch.
  EXPECT_EQ(launcher_.started[0].arguments, (std::vector<std::string>{dir_ / "umbrex.exe"}));
  EXPECT_EQ(launcher_.started[0].working_folder, dir_.str());
}

TEST_F(MainWindowTest, FirstStartBacksUpTheUnpatchedArchiveThenPatchesIt) {
  testkit::DemoOptions options;
  options.exe = testkit::GameExe::kVorune;  // data.tre is offered for the base game only
  WriteGame(options);
  // Read before the first start, which patches the file; the backup has to contain exactly these
  // bytes.
  const testkit::Bytes original = testkit::read_file(dir_.path() / "data.tre");
  // The order of the dialogs matters: the backup is offered before the patch. The other way round,
  // the archive would hold a data.tre that is already patched.
  dialogs_.ExpectQuestion(kBackupQuestionText, true)
      .ExpectQuestion(IncludeDataTreQuestion(static_cast<std::int64_t>(original.size())), true)
      .ExpectMessage(kPatched);
  {
    const auto form = Start();
    EXPECT_FALSE(form->findChild<QPushButton*>("Button31")->isHidden());
  }
  const auto archive = testkit::read_backup_archive(testkit::read_file(dir_.path() / "backup.dat"));
  ASSERT_TRUE(archive);
  ASSERT_FALSE(archive->empty());
  EXPECT_EQ(archive->front().name, "zkvinfo.dat");
  EXPECT_EQ(archive->back().name, "data.tre");
  EXPECT_EQ(archive->back().data, original);
  // The counterpart to the check above: the archive has the old bytes while the file in the folder
  // has new ones.
  EXPECT_NE(testkit::read_file(dir_.path() / "data.tre"), original);

  // Neither the question nor the patch comes again.
  Start();
  EXPECT_TRUE(dialogs_.Done());
}

TEST_F(MainWindowTest, AFailedFirstBackupIsReportedKeptInPartAndOfferedAgain) {
  WriteGame();
  // A ship folder entry that cannot be read: a link to nothing.
  std::filesystem::create_symlink(dir_ / "nowhere.dat", dir_ / "Ships/broken.dat");
  // Listing the files gets dialogs of its own, so that it cannot use up anything queued for the
  // window.
  testing::ScriptedDialogs lister;
  const std::vector<std::string> names = BackupFileList(GameDir(dir_.str()), lister);
  // The position counted from 0 is also the number of files before the broken one. At position 12,
  // for example, twelve files were stored, and the message must say 12.
  const auto failed = static_cast<std::size_t>(
      std::find(names.begin(), names.end(), "ships\\broken.dat") - names.begin());
  // A name that is not found would give the position past the end, and the expected texts would
  // then make no sense.
  ASSERT_LT(failed, names.size());
  // Start-up adds the swap table Ships\switch.dat, which comes after broken.dat.
  dialogs_.ExpectQuestion(kBackupQuestionText, true)
      .ExpectError(
          "The backup is incomplete: ships\\broken.dat could not be backed up (File not "
          "found). backup.dat holds only the files before it (" +
          std::to_string(failed) + " of " + std::to_string(names.size() + 1) +
          "); a restore puts back only those.")
      .ExpectMessage(kPatched);
  {
    const auto form = Start();  // start-up went on
    EXPECT_FALSE(form->findChild<QPushButton*>("Button31")->isHidden());
  }
  // The archive holds the files before the one that failed.
  ArchiveReader reader(dir_ / "backup.dat");
  std::vector<std::string> kept;
  // Reading stops at the end or at the error that an unfinished archive may raise. Either way the
  // names read so far are what counts, so the error is swallowed.
  try {
    while (const auto record = reader.Next()) kept.push_back(record->name);
  } catch (const ArchiveError&) {
  }
  EXPECT_EQ(kept, std::vector<std::string>(names.begin(), names.begin() + failed));

  // The next start offers the backup again.
  dialogs_.ExpectQuestion(kBackupQuestionText, false);
  Start();
  EXPECT_TRUE(dialogs_.Done());
  // Declining the new offer also leaves no partial backup.dat behind.
  EXPECT_FALSE(FileExists(dir_ / "backup.dat"));
}

TEST_F(MainWindowTest, UninstallSwitchUndoesThePatchAndEndsAtOnce) {
  testkit::DemoOptions options;
  options.ask_backup = false;
  WriteGame(options);
  const testkit::Bytes original = testkit::read_file(dir_.path() / "data.tre");
  dialogs_.ExpectMessage(kPatched);
  Start();
  // Without a patch that really changed the file, the comparison after the uninstall would prove
  // nothing.
  ASSERT_NE(testkit::read_file(dir_.path() / "data.tre"), original);

  dialogs_.ExpectMessage("Uninstall successfull");
  Start({"/U"}, TForm1::StartOutcome::kEndAtOnce);
  EXPECT_EQ(testkit::read_file(dir_.path() / "data.tre"), original);
}

TEST_F(MainWindowTest, MissingArchiveEndsStartUpWhenAPatchIsConfigured) {
  testkit::DemoOptions options;
  options.ask_backup = false;
  // The patch stays switched on while its target is absent. Start-up then ends with kQuit, not
  // with the kEndAtOnce of a missing folder or settings file.
  options.data_tre = false;
  WriteGame(options);
  dialogs_.ExpectMessage(dir_ / "data.tre" +
                         " not found. You have to install ZKVEdit into the folder where ZKV is "
                         "installed!");
  Start({}, TForm1::StartOutcome::kQuit);
}

TEST_F(MainWindowTest, EscClosesAnOpenPopupAloneAndTheWindowOnlyWithoutOne) {
  testkit::DemoOptions options;
  options.ask_backup = false;
  options.install_data = false;
  WriteGame(options);
  const auto form = Start();
  form->show();
  form->activateWindow();
  // Keyboard focus needs an active window, so the test waits for that before it sends a key.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  auto* combo = form->findChild<QComboBox*>("ComboBox1");
  combo->setFocus();
  // Esc goes to the window that holds the keyboard, as a key typed by the user does.
  auto press_escape = [&form] {
    // An open popup gets the key in place of the main window. Sending it to the form every time
    // would miss the case where the popup must swallow it.
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick((popup ? popup : form.get())->windowHandle(), Qt::Key_Escape);
  };

  const std::function<void()> open_popups[] = {
      [combo] { combo->showPopup(); },  // a drop-down list
      [&form] {                         // a menu
        auto* menu = new QMenu(form.get());
        // The menu deletes itself when Esc closes it, so nothing is left for the test to clean up.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Item"));
        menu->popup(form->mapToGlobal(QPoint(40, 40)));
      },
  };
  for (const auto& open_popup : open_popups) {
    open_popup();
    // Opening and closing may take a few turns of the event loop, so both are waited for before
    // they are judged.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    press_escape();
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(form->isVisible());
  }

  // With no popup open, Esc is "E&xit".
  form->activateWindow();
  combo->setFocus();
  press_escape();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowTest, HelpShowsTheProgramsOwnPageAtATopic) {
  testkit::DemoOptions options;
  options.ask_backup = false;
  options.install_data = false;
  WriteGame(options);
  const auto form = Start();
  testing::WidgetDriver(form.get()).Click("Button29");
  // Found as a child of the main window, under its object name.
  auto* help = form->findChild<HelpWindow*>("HelpWindow");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  const QString text = help->browser()->toPlainText();
  for (const char* topic : {"ZKVEdit Help", "Flight Dynamics", "Ship Switcher", "About"}) {
    EXPECT_TRUE(text.contains(topic)) << topic;
  }

  // Esc closes the help, and only the help.
  form->show();
  // The help has to hold the keyboard while both windows are open; only then does the key show
  // which of them it closes.
  help->activateWindow();
  help->browser()->setFocus();
  QTest::keyClick(help->browser(), Qt::Key_Escape);
  EXPECT_FALSE(help->isVisible());
  EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace zkv
