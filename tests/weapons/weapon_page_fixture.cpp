#include "weapon_page_fixture.h"

#include <QTest>
#include <limits>

#include "app/qt_text.h"
#include "gamefile/game_paths.h"
#include "testkit/files.h"

namespace zkv {

std::vector<UnshowableSingle> UnshowableSingles() {
  return {
      {std::numeric_limits<float>::infinity(), "Invalid floating point operation"},
      {-std::numeric_limits<float>::quiet_NaN(), "Invalid floating point operation"},
      {9.3e18f, "Range check error"},  // beyond 64 bits when rounded
      {-9.3e18f, "Range check error"},
  };
}

WeaponPageTest::WeaponPageTest() = default;

void WeaponPageTest::WriteGame(testkit::DemoOptions options) {
  options.ask_backup = false;
  options.install_data = false;  // no archive patch at start-up
  testkit::writeDemoGame(dir_.path(), options);
}

TForm1& WeaponPageTest::Start() {
  CommandLine line;
  line.executable = "zkvedit";
  form_ = std::make_unique<TForm1>(GameDir(dir_.str()), line, dialogs_, launcher_);
  EXPECT_EQ(form_->FormCreate(), TForm1::StartOutcome::kRun);
  return *form_;
}

QLineEdit* WeaponPageTest::Edit(const char* name) const {
  auto* edit = form_->findChild<QLineEdit*>(QString::fromLatin1(name));
  EXPECT_NE(edit, nullptr) << name;
  return edit;
}

QComboBox* WeaponPageTest::Combo(const char* name) const {
  auto* combo = form_->findChild<QComboBox*>(QString::fromLatin1(name));
  EXPECT_NE(combo, nullptr) << name;
  return combo;
}

QCheckBox* WeaponPageTest::Check(const char* name) const {
  auto* box = form_->findChild<QCheckBox*>(QString::fromLatin1(name));
  EXPECT_NE(box, nullptr) << name;
  return box;
}

QPushButton* WeaponPageTest::Button(const char* name) const {
  auto* button = form_->findChild<QPushButton*>(QString::fromLatin1(name));
  EXPECT_NE(button, nullptr) << name;
  return button;
}

std::string WeaponPageTest::Text(const char* name) const { return Ss(Edit(name)->text()); }

void WeaponPageTest::SetText(const char* name, const std::string& text) const {
  Edit(name)->setText(Qs(text));
}

void WeaponPageTest::Click(const char* button) const {
  QPushButton* target = Button(button);
  ASSERT_FALSE(target->isHidden()) << button;
  QTest::mouseClick(target, Qt::LeftButton);
}

void WeaponPageTest::Select(const char* combo, int index) const {
  Combo(combo)->setCurrentIndex(index);
}

std::string WeaponPageTest::GamePath(const std::string& relative) const {
  return GameDir(dir_.str()).Path(relative);
}

testkit::Bytes WeaponPageTest::FileBytes(const std::string& relative) const {
  return testkit::read_file(GamePath(relative));
}

std::string WeaponPageTest::FileText(const std::string& relative) const {
  return testing::ReadFileText(GamePath(relative));
}

}  // namespace zkv
