#include "weapons/weapon_page_util.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "app/qt_text.h"
#include "weapons/field_input.h"

namespace zkv {

std::int32_t ParseEdit(const QLineEdit* edit) {
  return ParseWholeNumber(Ss(edit->accessibleName()), Ss(edit->text()));
}

std::uint8_t ParseByteEdit(const QLineEdit* edit) {
  return ParseByteValue(Ss(edit->accessibleName()), Ss(edit->text()));
}

void RefillChooser(QComboBox* chooser, const std::vector<std::string>& names) {
  const QSignalBlocker blocker(chooser);
  const int previous = chooser->currentIndex();
  chooser->clear();
  chooser->addItems(QsList(names));
  chooser->setCurrentIndex(previous < chooser->count() ? previous : -1);
}

std::string SelectedName(const QComboBox* chooser) { return Ss(chooser->currentText()); }

}  // namespace zkv
