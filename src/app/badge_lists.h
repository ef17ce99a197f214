// The owner-drawn ship and weapon lists: every line shows the alignment badge
// of its name (section Align of the settings file; a missing key counts as 3)
// and its text, elided in the middle when the line is too narrow for it; in
// list boxes an exchanged item (" = ") has a silver background. Lines are 17
// pixels high.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace zkv {

class IniFile;

inline constexpr int kListItemHeight = 17;
inline constexpr int kBadgeSize = 15;

// The badge of an alignment value 0..3 (Velmari, Skarn, Alien, not named).
const QPixmap& AlignmentBadge(int value);

// DrawListItem: draws one line into rect. `list_box` selects the silver
// background of exchanged items; `background` is the fill colour the list
// gives the line (the selection colour for the selected line).
void DrawListItem(QPainter& painter, const QRect& rect, const QString& text, bool list_box,
                  const QColor& background, const QColor& text_colour, const QFont& font,
                  const IniFile& info);

class BadgeItemDelegate : public QStyledItemDelegate {
 public:
  BadgeItemDelegate(const IniFile*& info, bool list_box, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const IniFile*& info_;
  bool list_box_;
};

// A list box of ship or weapon names.
class BadgeListBox : public QListWidget {
 public:
  // info points to the settings file once start-up has opened it.
  BadgeListBox(const IniFile*& info, const char* object_name, QWidget* parent = nullptr);
};

// A drop-down list of ship or weapon names; the closed box draws the badge too.
class BadgeComboBox : public QComboBox {
 public:
  BadgeComboBox(const IniFile*& info, const char* object_name, QWidget* parent = nullptr);
  // Width of the opened list in pixels (0: as wide as the box).
  void SetDropDownWidth(int width) { drop_down_width_ = width; }
  void showPopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const IniFile*& info_;
  int drop_down_width_ = 0;
};

}  // namespace zkv
