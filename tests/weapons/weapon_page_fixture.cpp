#include "weapon_page_fixture.h"

#include <QTest>
#include <limits>

#include "gamefile/game_paths.h"
#include "qt/qt_text.h"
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

void WeaponPageTest::Start() { PageTest::Start(&Editor::guns, &Editor::missiles); }

QLineEdit* WeaponPageTest::Edit(const char* name) const { return Find<QLineEdit>(name); }

QComboBox* WeaponPageTest::Combo(const char* name) const { return Find<QComboBox>(name); }

QCheckBox* WeaponPageTest::Check(const char* name) const { return Find<QCheckBox>(name); }

QPushButton* WeaponPageTest::Button(const char* name) const { return Find<QPushButton>(name); }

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

testkit::Bytes WeaponPageTest::FileBytes(const std::string& relative) const {
  return testkit::read_file(GamePath(relative));
}

std::string WeaponPageTest::FileText(const std::string& relative) const {
  return testing::ReadFileText(GamePath(relative));
}

}  // namespace zkv
