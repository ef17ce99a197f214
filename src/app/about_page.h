// The About page: program name, version and date, the installed game, the
// component versions, the contact links and "&Restore all files".
#pragma once

#include "app/page.h"

class QLabel;
class QPushButton;

namespace zkv {

// The two link settings of the page.
inline constexpr const char* kContactMail = "zkvedit@example.org";
inline constexpr const char* kHomepage = "https://zkvedit.example.org/";

class AboutPage : public Page {
  Q_OBJECT

 public:
  explicit AboutPage(Editor& editor, QWidget* parent = nullptr);

  // Start-up: "for " + the game's name, and whether a backup can be restored.
  void ShowGameName(const std::string& game_name);
  void ShowRestoreButton(bool visible);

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
