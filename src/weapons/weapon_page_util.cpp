/*
 * Builds and wires the frame around one weapon's fields: the chooser on top, the buttons below,
 * and the handlers a derived page supplies. Choosing a weapon goes through ChooseRecord to the
 * load handler, while button clicks run their handlers under Guard. The widget pointers are shared
 * by all steps, so both rows must exist before ConnectFrame, and ConnectFrame must have stored the
 * handlers before StartUpLoad runs.
 */
#include "weapons/weapon_page_util.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/badge_lists.h"
#include "app/number_edit.h"
#include "gamefile/settings_keys.h"
#include "qt/qt_text.h"
#include "weapons/string_editor.h"

namespace zkv {

namespace {

constexpr int kDropDownWidth = 170;

}  // namespace

// What survives is the position, not the name, so after a reorder the same index may stand for
// another weapon. With index 7 selected and a new list of 6 names, 7 < 6 fails and nothing is
// selected; an earlier -1 stays -1.
void RefillChooser(QComboBox* chooser, const std::vector<std::string>& names) {
  const QSignalBlocker blocker(chooser);
  const int previous = chooser->currentIndex();
  chooser->clear();
  chooser->addItems(QsList(names));
  // Needed even for -1, because Qt selects the first item by itself when items enter an empty
  // combo box.
  chooser->setCurrentIndex(previous < chooser->count() ? previous : -1);
}

std::string SelectedName(const QComboBox* chooser) { return Ss(chooser->currentText()); }

WeaponPage::WeaponPage(Editor& editor, const char* object_name, QWidget* parent)
    : Page(editor, object_name, parent) {}

void WeaponPage::AddChooserRow(QVBoxLayout* layout, const char* chooser_name,
                               const QString& caption, const QString& fields_name) {
  chooser_ = new BadgeComboBox(editor_.align_source, chooser_name, this);
  chooser_->SetDropDownWidth(kDropDownWidth);
  chooser_->setMinimumWidth(220);
  auto* row = new QHBoxLayout;
  // The label takes the chooser as an argument, so the chooser has to be created first.
  row->addWidget(MakeLabel(caption, this, chooser_));
  row->addWidget(chooser_);
  row->addStretch(1);
  layout->addLayout(row);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setAccessibleName(fields_name);
  layout->addWidget(line);
}

void WeaponPage::AddButtonRow(QVBoxLayout* layout, const char* save_name,
                              const char* set_defaults_name, const char* restore_defaults_name) {
  save_button_ = new QPushButton(QStringLiteral("Save Modifications"), this);
  save_button_->setObjectName(QString::fromLatin1(save_name));
  save_button_->setEnabled(false);
  set_defaults_button_ = new QPushButton(QStringLiteral("SetDefaults"), this);
  set_defaults_button_->setObjectName(QString::fromLatin1(set_defaults_name));
  set_defaults_button_->setVisible(false);
  restore_defaults_button_ = new QPushButton(QStringLiteral("Restore Defaults"), this);
  restore_defaults_button_->setObjectName(QString::fromLatin1(restore_defaults_name));
  auto* row = new QHBoxLayout;
  row->addWidget(save_button_);
  row->addStretch(1);
  row->addWidget(set_defaults_button_);
  row->addWidget(restore_defaults_button_);
  layout->addLayout(row);
}

void WeaponPage::ConnectFrame(Handlers handlers, std::vector<QWidget*> untracked) {
  // Stored first, since the lambdas below read handlers_ through this and TrackRecord copies its
  // save function. The two file names stay bare pointers and must outlive the page, as string
  // literals do.
  handlers_ = std::move(handlers);
  EnterMovesFocusInside(this);

  connect(chooser_, &QComboBox::currentIndexChanged, this, [this](int index) {
    ChooseRecord([this, index] {
      // An index of -1 comes with an empty text, so load is not called for a cleared selection.
      if (!chooser_->currentText().isEmpty()) handlers_.load(index);
    });
  });
  connect(save_button_, &QPushButton::clicked, this, [this] { Guard(handlers_.save); });
  connect(set_defaults_button_, &QPushButton::clicked, this,
          [this] { Guard(handlers_.set_defaults); });
  connect(restore_defaults_button_, &QPushButton::clicked, this,
          [this] { Guard(handlers_.restore_defaults); });
  TrackRecord({.chooser = chooser_,
               .save_buttons = {save_button_},
               .save = handlers_.save,
               .reload = [this] { StartUpLoad(); },
               .untracked = std::move(untracked),
               .files = [this] { return std::vector<std::string>{handlers_.table_file}; },
               .shared_files = true});
  MarkWriting({set_defaults_button_},
              [this] { return std::vector<std::string>{handlers_.defaults_file}; });
}

void WeaponPage::StartUpSelect() {
  if (chooser_->count() > 0) {
    const QSignalBlocker blocker(chooser_);
    chooser_->setCurrentIndex(0);
  }
  ShowStringEditorButton(stredit_button_, editor_.game());
  set_defaults_button_->setVisible(
      editor_.info().ReadBool(settings::kInfo, settings::kShowSetDefaults, false));
}

void WeaponPage::StartUpLoad() {
  if (chooser_->currentIndex() >= 0) handlers_.load(chooser_->currentIndex());
}

}  // namespace zkv
