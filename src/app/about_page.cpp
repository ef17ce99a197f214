/*
 * Builds a page of centred labels about the program and turns two of them into links that open a
 * mail address and a homepage. The constructor creates the widgets, and the Show methods fill in
 * the game's name, the addresses and the visibility of the restore button. The link labels are
 * also the store of the addresses: ShowAddresses writes them there, and SendMail and VisitHomepage
 * read them back. Clicks on the labels arrive through eventFilter, clicks on the buttons through
 * connected signals.
 */
#include "app/about_page.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gamefile/settings_keys.h"
#include "install/backup_list.h"
#include "install/backup_window.h"
#include "qt/qt_text.h"

#ifndef ZKV_CONTACT_MAIL
#define ZKV_CONTACT_MAIL ""
#endif
#ifndef ZKV_HOMEPAGE
#define ZKV_HOMEPAGE ""
#endif

namespace zkv {

// A const at namespace scope is local to its source file by default; the extern declarations in
// the header give these two external linkage, so the header must stay included here.
const char* const kContactMail = ZKV_CONTACT_MAIL;
const char* const kHomepage = ZKV_HOMEPAGE;

namespace {

// The version numbers of the model viewer and of the IFF reader.
constexpr int kViewerVersion = 117;
constexpr int kIffReaderVersion = 103;

QLabel* Centred(const QString& text, const char* object_name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(object_name));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

AboutPage::AboutPage(Editor& editor, QWidget* parent) : Page(editor, "TabSheet4", parent) {
  SetHelpContext(this, 99000);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 24, 16, 16);
  layout->setSpacing(6);

  auto* title = Centred(QStringLiteral("ZKVedit 1.8"), "Label37", this);
  QFont title_font = title->font();
  title_font.setPointSizeF(title_font.pointSizeF() * 2.0);
  title_font.setBold(true);
  title->setFont(title_font);
  layout->addWidget(title);
  layout->addWidget(Centred(QStringLiteral("05/18/1999"), "Label38", this));
  game_label_ = Centred(QStringLiteral("for "), "Label39", this);
  layout->addWidget(game_label_);
  layout->addSpacing(12);
  auto* about = Centred(QStringLiteral("An editor for the ships, weapons, models and pilots of "
                                       "Zelkar Vorune and Zelkar Umbrex."),
                        "Label40", this);
  about->setWordWrap(true);
  layout->addWidget(about);
  layout->addSpacing(12);
  layout->addWidget(Centred(
      QStringLiteral("VaziVeredo %1, IffReader %2").arg(kViewerVersion).arg(kIffReaderVersion),
      "Label79", this));
  layout->addSpacing(12);
  mail_link_ = Centred(QString(), "Label75", this);
  homepage_link_ = Centred(QString(), "Label76", this);
  // A QLabel has no clicked signal, so the pointing hand, underline and blue text make it look
  // like a link, and the event filter makes it react like one.
  for (QLabel* link : {mail_link_, homepage_link_}) {
    link->setCursor(Qt::PointingHandCursor);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0xC0));
    link->setPalette(palette);
    link->installEventFilter(this);
    layout->addWidget(link);
  }
  mail_link_->setAccessibleName(QStringLiteral("Send mail"));
  homepage_link_->setAccessibleName(QStringLiteral("Visit homepage"));
  // Needs both link labels, so it comes after they are created.
  ShowAddresses(kContactMail, kHomepage);

  auto* mail_button = new QPushButton(QStringLiteral("Send &Mail"), this);
  mail_button->setObjectName(QStringLiteral("Button25"));
  mail_button->setVisible(false);
  connect(mail_button, &QPushButton::clicked, this, [this] { Guard([this] { SendMail(); }); });
  auto* homepage_button = new QPushButton(QStringLiteral("Visit &Homepage"), this);
  homepage_button->setObjectName(QStringLiteral("Button26"));
  homepage_button->setVisible(false);
  connect(homepage_button, &QPushButton::clicked, this,
          [this] { Guard([this] { VisitHomepage(); }); });

  layout->addStretch(1);
  restore_all_button_ = new QPushButton(QStringLiteral("&Restore all files"), this);
  restore_all_button_->setObjectName(QStringLiteral("Button31"));
  // Stays hidden until ShowRestoreButton(true) is called.
  restore_all_button_->setVisible(false);
  connect(restore_all_button_, &QPushButton::clicked, this,
          [this] { Guard([this] { RestoreAllFiles(); }); });
  MarkWriting({restore_all_button_});
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(restore_all_button_);
  row->addStretch(1);
  layout->addLayout(row);
}

void AboutPage::ShowGameName(const std::string& game_name) {
  game_label_->setText(QStringLiteral("for ") + Qs(game_name));
}

void AboutPage::ShowRestoreButton(bool visible) { restore_all_button_->setVisible(visible); }

void AboutPage::ShowAddresses(const std::string& mail, const std::string& homepage) {
  mail_link_->setText(Qs(mail));
  homepage_link_->setText(Qs(homepage));
  mail_link_->setVisible(!mail.empty());
  homepage_link_->setVisible(!homepage.empty());
}

// Opens the address that the label shows at this moment, so a later ShowAddresses also changes
// where the click leads. Without the check, an empty label would open a bare "mailto:".
void AboutPage::SendMail() {
  if (mail_link_->text().isEmpty()) return;
  editor_.session->launcher.OpenUrl("mailto:" + Ss(mail_link_->text()));
}

void AboutPage::VisitHomepage() {
  if (homepage_link_->text().isEmpty()) return;
  editor_.session->launcher.OpenUrl(Ss(homepage_link_->text()));
}

// A "no" to the question or a kRejected result ends the method with the settings unchanged and the
// window open. With another result it turns the kAskBackup setting off, tells the user and closes
// the window, in that order, so the setting is written while the program is still running.
void AboutPage::RestoreAllFiles() {
  if (!dialogs().Question("Are you sure you want to restore all files. This will overwrite all "
                          "changes made by ZKVEdit?")) {
    return;
  }
  TFormBackup progress(this);
  if (RestoreGameFiles(progress, editor_.game(), dialogs()) == RestoreResult::kRejected) return;
  editor_.info().WriteBool(settings::kInfo, settings::kAskBackup, false);
  dialogs().Message("All files restored. ZKVEdit will now be closed.");
  window()->close();  // the main window: the normal end of the program
}

// Watches the two link labels and acts when a mouse button is released over them. The event is
// then passed on to the base class, whose return value decides whether the label still receives
// it.
bool AboutPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == mail_link_) Guard([this] { SendMail(); });
    if (watched == homepage_link_) Guard([this] { VisitHomepage(); });
  }
  return Page::eventFilter(watched, event);
}

}  // namespace zkv
