#include "tools/pilots_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/number_edit.h"
#include "app/qt_text.h"
#include "gamefile/file_access.h"
#include "gamefile/numbers.h"

namespace zkv {

PilotsPage::PilotsPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet8", parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);

  auto* top = new QGridLayout;
  edit58_ = new QLineEdit(QStringLiteral("0"), this);
  edit58_->setObjectName(QStringLiteral("Edit58"));
  edit74_ = new QLineEdit(this);
  edit74_->setObjectName(QStringLiteral("Edit74"));
  MakeCheckedEdit(edit74_, dialogs());
  EnterMovesFocus(edit58_);
  top->addWidget(MakeLabel(QStringLiteral("Pilot &number:"), this, edit58_), 0, 0);
  top->addWidget(edit58_, 0, 1);
  top->addWidget(MakeLabel(QStringLiteral("Pilot offet:"), this, edit74_), 0, 2);
  top->addWidget(edit74_, 0, 3);
  layout->addLayout(top);

  auto* group = new QGroupBox(this);
  group->setObjectName(QStringLiteral("GroupBox13"));
  auto* grid = new QGridLayout(group);
  grid->setVerticalSpacing(2);
  label56_ = new QLabel(QStringLiteral("Pilot #"), group);
  label56_->setObjectName(QStringLiteral("Label56"));
  QFont bold = label56_->font();
  bold.setBold(true);
  label56_->setFont(bold);
  grid->addWidget(label56_, 0, 0, 1, 4);
  // Values 1-8 in the left column, 9-15 in the right one, 15 above 14.
  const int right_column_order[] = {8, 9, 10, 11, 12, 14, 13};
  for (int i = 0; i < kPilotValueCount; ++i) {
    auto* edit = new QLineEdit(group);
    edit->setObjectName(QStringLiteral("Edit%1").arg(59 + i));
    edit->setFrame(false);
    MakeCheckedEdit(edit, dialogs());
    values_[static_cast<std::size_t>(i)] = edit;
  }
  for (int row = 0; row < 8; ++row) {
    QLineEdit* edit = values_[static_cast<std::size_t>(row)];
    grid->addWidget(MakeLabel(QStringLiteral("Value %1:").arg(row + 1), group, edit), row + 1, 0);
    grid->addWidget(edit, row + 1, 1);
  }
  for (int row = 0; row < 7; ++row) {
    const int i = right_column_order[row];
    QLineEdit* edit = values_[static_cast<std::size_t>(i)];
    grid->addWidget(MakeLabel(QStringLiteral("Value %1:").arg(i + 1), group, edit), row + 1, 2);
    grid->addWidget(edit, row + 1, 3);
  }
  layout->addWidget(group);

  auto* buttons = new QHBoxLayout;
  button20_ = new QPushButton(QStringLiteral("Load"), this);
  button20_->setObjectName(QStringLiteral("Button20"));
  button20_->setVisible(false);
  auto* button21 = new QPushButton(QStringLiteral("Save"), this);
  button21->setObjectName(QStringLiteral("Button21"));
  buttons->addStretch(1);
  buttons->addWidget(button21);
  layout->addLayout(buttons);
  layout->addStretch(1);

  connect(edit58_, &QLineEdit::textChanged, this,
          [this] { ChooseRecord([this] { LoadPilot(); }); });
  connect(button20_, &QPushButton::clicked, this, [this] { Guard([this] { LoadPilot(); }); });
  connect(button21, &QPushButton::clicked, this, [this] { Guard([this] { SavePilot(); }); });
  RecordTracking tracking;
  tracking.chooser = edit58_;
  tracking.save_buttons = {button21};
  tracking.save = [this] { SavePilot(); };
  tracking.reload = [this] { LoadPilot(); };
  tracking.record_name = [this] { return "pilot " + Ss(edit58_->text()); };
  TrackRecord(std::move(tracking));
}

void PilotsPage::LoadPilot() {
  const Loading loading(*this);
  if (edit58_->text().isEmpty()) return;
  const std::int32_t pilot = StrToInt(Ss(edit58_->text()));
  const GameDir& game = editor_.game();
  const std::string misb = game.Path("misb.ini");
  if (FileExists(misb)) label56_->setText(Qs(PilotCaption(IniFile(misb), pilot)));
  const std::string table = game.Path("pilots\\pilots.iff");
  if (!FileExists(table)) {
    dialogs().Message("File " + table + " not found. Cannot load pilots!");
    return;
  }
  const std::int32_t record = PilotRecordOffset(table, pilot);
  const PilotValues values = ReadPilotValues(table, record);
  edit74_->setText(QString::number(record));
  for (int i = 0; i < kPilotValueCount; ++i) {
    values_[static_cast<std::size_t>(i)]->setText(
        QString::number(values[static_cast<std::size_t>(i)]));
  }
  button20_->setText(QString::number(static_cast<std::int64_t>(record) + 80));
}

void PilotsPage::SavePilot() {
  // Every text is read before the first value is written, so a text that is
  // no number changes nothing in the table.
  const std::int32_t record = StrToInt(Ss(edit74_->text()));
  PilotValues values{};
  for (int i = 0; i < kPilotValueCount; ++i) {
    values[static_cast<std::size_t>(i)] =
        StrToInt(Ss(values_[static_cast<std::size_t>(i)]->text()));
  }
  WritePilotValues(editor_.game().Path("pilots\\pilots.iff"), record, values);
  button20_->setText(QString::number(static_cast<std::int64_t>(record) + 80));
  LoadPilot();
}

}  // namespace zkv
