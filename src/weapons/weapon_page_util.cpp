#include "weapons/weapon_page_util.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "app/qt_text.h"

namespace zkv {

void RefillChooser(QComboBox* chooser, const std::vector<std::string>& names) {
  const QSignalBlocker blocker(chooser);
  const int previous = chooser->currentIndex();
  chooser->clear();
  chooser->addItems(QsList(names));
  chooser->setCurrentIndex(previous < chooser->count() ? previous : -1);
}

std::string SelectedName(const QComboBox* chooser) { return Ss(chooser->currentText()); }

}  // namespace zkv
