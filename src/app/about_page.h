// The About page: program name, version and date, the installed game, the
// component versions, the contact links and "&Restore all files".
#pragma once

#include "app/page.h"

class QLabel;
class QPushButton;

namespace zkv {

// The project's contact mail and homepage, given when the program is built
// (ZKV_CONTACT_MAIL, ZKV_HOMEPAGE); "" when it has none, and then the page
// shows no link. Only addresses the project owns belong here.
extern const char* const kContactMail;
extern const char* const kHomepage;

class AboutPage : public Page {
  Q_OBJECT

 public:
  explicit AboutPage(Editor& editor, QWidget* parent = nullptr);

  // Start-up: "for " + the game's name, and whether a backup can be restored.
  void ShowGameName(const std::string& game_name);
  void ShowRestoreButton(bool visible);
  // The contact links: each shown only with an address.
  void ShowAddresses(const std::string& mail, const std::string& homepage);

  // Ask the shell to open the address shown (nothing without one).
  void SendMail();
  void VisitHomepage();
  // "&Restore all files".
  void RestoreAllFiles();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* game_label_;  // "for " and the game
  QLabel* mail_link_;
  QLabel* homepage_link_;
  QPushButton* restore_all_button_;
};

}  // namespace zkv
