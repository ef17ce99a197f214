#include "tools/pilots_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "app/number_edit.h"
#include "gamefile/file_access.h"
#include "gamefile/numbers.h"
#include "qt/qt_text.h"

namespace zkv {

PilotsPage::PilotsPage(Editor& editor, QWidget* parent)
    : Page(editor, "TabSheet8", parent), fields_(kPilotFields, FieldControls::Errors::kPlain) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);

  auto* top = new QGridLayout;
  pilot_number_edit_ = new QLineEdit(QStringLiteral("0"), this);
  pilot_number_edit_->setObjectName(QStringLiteral("Edit58"));
  offset_edit_ = new QLineEdit(this);
  offset_edit_->setObjectName(QStringLiteral("Edit74"));
  MakeCheckedEdit(offset_edit_, dialogs());
  EnterMovesFocus(pilot_number_edit_);
  top->addWidget(MakeLabel(QStringLiteral("Pilot &number:"), this, pilot_number_edit_), 0, 0);
  top->addWidget(pilot_number_edit_, 0, 1);
  top->addWidget(MakeLabel(QStringLiteral("Pilot offet:"), this, offset_edit_), 0, 2);
  top->addWidget(offset_edit_, 0, 3);
  layout->addLayout(top);

  auto* group = record_group_ = new QGroupBox(this);
  group->setObjectName(QStringLiteral("GroupBox13"));
  group->setAccessibleName(QStringLiteral("Pilot record"));
  auto* grid = new QGridLayout(group);
  grid->setVerticalSpacing(2);
  pilot_caption_label_ = new QLabel(QStringLiteral("Pilot #"), group);
  pilot_caption_label_->setObjectName(QStringLiteral("Label56"));
  QFont bold = pilot_caption_label_->font();
  bold.setBold(true);
  pilot_caption_label_->setFont(bold);
  grid->addWidget(pilot_caption_label_, 0, 0, 1, 4);
  // Values 1-8 in the left column, 9-15 in the right one, 15 above 14.
  const int right_column_order[] = {8, 9, 10, 11, 12, 14, 13};
  for (std::size_t i = 0; i < kPilotFields.size(); ++i) {
    auto* edit = new QLineEdit(group);
    edit->setFrame(false);
    MakeCheckedEdit(edit, dialogs());
    fields_.Bind(i, edit);
  }
  const auto place = [&](std::size_t i, int row, int column) {
    QLineEdit* edit = fields_.Edit(i);
    grid->addWidget(
        MakeLabel(QString::fromLatin1(kPilotFields[i].label) + QLatin1Char(':'), group, edit), row,
        column);
    grid->addWidget(edit, row, column + 1);
    // The values have no names of their own: a screen reader says which
    // value of the record, and where it lies.
    edit->setAccessibleName(QStringLiteral("Pilot value %1, at record offset %2")
                                .arg(i + 1)
                                .arg(kPilotFields[i].offset));
  };
  for (int row = 0; row < 8; ++row) place(static_cast<std::size_t>(row), row + 1, 0);
  for (int row = 0; row < 7; ++row) {
    place(static_cast<std::size_t>(right_column_order[row]), row + 1, 2);
  }
  layout->addWidget(group);

  auto* buttons = new QHBoxLayout;
  load_button_ = new QPushButton(QStringLiteral("Load"), this);
  load_button_->setObjectName(QStringLiteral("Button20"));
  load_button_->setVisible(false);
  auto* save_button = save_button_ = new QPushButton(QStringLiteral("Save"), this);
  save_button->setObjectName(QStringLiteral("Button21"));
  buttons->addStretch(1);
  buttons->addWidget(save_button);
  layout->addLayout(buttons);
  layout->addStretch(1);

  connect(pilot_number_edit_, &QLineEdit::textChanged, this,
          [this] { ChooseRecord([this] { LoadPilot(); }); });
  connect(load_button_, &QPushButton::clicked, this, [this] { Guard([this] { LoadPilot(); }); });
  connect(save_button, &QPushButton::clicked, this, [this] { Guard([this] { SavePilot(); }); });
  TrackRecord({.chooser = pilot_number_edit_,
               .save_buttons = {save_button},
               .save = [this] { SavePilot(); },
               .reload = [this] { LoadPilot(); },
               .record_name = [this] { return "pilot " + Ss(pilot_number_edit_->text()); },
               .files = [] { return std::vector<std::string>{kPilotTableFile}; },
               .shared_files = true});
}

void PilotsPage::PageChanged() {
  // Nothing loaded yet (no offset shown): the page shows the pilot of its
  // number rather than empty fields. Later visits keep what the user typed.
  if (offset_edit_->text().isEmpty()) LoadPilot();
}

void PilotsPage::LoadPilot() {
  const Loading loading(*this);
  if (pilot_number_edit_->text().isEmpty()) return;
  // Until the whole record is read, what the page shows is no pilot's it
  // names: nothing saves it and the record is greyed.
  ShowPilotLoaded(false);
  const ErrorAction doing("loading pilot " + Ss(pilot_number_edit_->text()));
  const std::int32_t pilot = StrToInt(Ss(pilot_number_edit_->text()));
  const GameDir& game = editor_.game();
  const std::string misb = MisbPath(game);
  // Entry N - 1 names pilot N: pilot 0, the page's first, has no caption
  // entry, and its record still loads.
  std::optional<QString> caption;
  if (pilot < 1) {
    caption = QStringLiteral("Pilot #");
  } else if (FileExists(misb)) {
    caption = Qs(PilotCaption(IniFile(misb), pilot));
  }
  const std::string table = PilotTablePath(game);
  if (!FileExists(table)) {
    dialogs().Message("File " + table + " not found. Cannot load pilots!");
    return;
  }
  const std::int32_t record = PilotRecordOffset(table, pilot);
  const PilotValues values = ReadPilotValues(table, record);
  // Caption, offset and values change together, once all of them are known.
  if (caption) pilot_caption_label_->setText(*caption);
  offset_edit_->setText(QString::number(record));
  fields_.Show(values);
  load_button_->setText(QString::number(static_cast<std::int64_t>(record) + 80));
  ShowPilotLoaded(true);
}

void PilotsPage::ShowPilotLoaded(bool loaded) {
  save_button_->setEnabled(loaded);
  record_group_->setEnabled(loaded);
  offset_edit_->setEnabled(loaded);
}

void PilotsPage::SavePilot() {
  // Every text is read before the table is written, so a text that is no
  // number changes nothing in it.
  const std::int32_t record = StrToInt(Ss(offset_edit_->text()));
  PilotValues values{};
  fields_.Read(values);
  SavePilotValues(PilotTablePath(editor_.game()), record, values);
  // LoadPilot sets this caption again from the pilot number; the one set here remains when that
  // number is empty and the reload returns early.
  load_button_->setText(QString::number(static_cast<std::int64_t>(record) + 80));
  // The reload follows the pilot number. With pilot 0 chosen and 212 typed as the offset, the
  // values are written at 212 and the page then returns to the record at 24.
  LoadPilot();
}

}  // namespace zkv
