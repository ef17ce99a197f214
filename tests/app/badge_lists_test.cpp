#include "app/badge_lists.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "gamefile/ini_file.h"
#include "session/list_items.h"
#include "support/temp_dir.h"

namespace zkv {
namespace {

class BadgeListsTest : public ::testing::Test {
 protected:
  BadgeListsTest() {
    testing::WriteFileText(dir_ / "uxinfo.dat", "[Align]\nKestrel=0\nVarkan=1\nLaser=2\nOdd=7\n");
  }

  // Draws one line into a white 200 x 17 image.
  QImage Draw(const QString& text, bool list_box) {
    QImage image(200, kListItemHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawListItem(painter, image.rect(), text, list_box, QColor(Qt::white), QColor(Qt::black),
                 QFont(), info_);
    return image;
  }

  // The disc colour: the badge's centre is drawn at (3 + 7, 1 + 7), but the
  // letter covers it; one pixel left of the letter's column is disc.
  static QRgb Disc(const QImage& image) { return image.pixel(3 + 3, 1 + 7); }

  testing::TempDir dir_;
  IniFile info_{dir_ / "uxinfo.dat"};
};

TEST_F(BadgeListsTest, EachAlignmentHasItsDisc) {
  EXPECT_EQ(Disc(Draw("Kestrel", false)), qRgb(0xA0, 0xA0, 0xFF));
  EXPECT_EQ(Disc(Draw("Varkan", false)), qRgb(0xFF, 0x60, 0x00));
  EXPECT_EQ(Disc(Draw("Laser", false)), qRgb(0x60, 0xA0, 0x00));
  EXPECT_EQ(Disc(Draw("Nameless", false)), qRgb(0xFF, 0xFF, 0x40));  // no key: "?"
}

TEST_F(BadgeListsTest, BadgeShapeOutlineAndLetter) {
  const QPixmap& badge = AlignmentBadge(0);
  ASSERT_EQ(badge.width(), 15);
  const QImage image = badge.toImage();
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));  // white outside the circle
  EXPECT_EQ(image.pixel(14, 14), qRgb(255, 255, 255));
  EXPECT_LT(qGray(image.pixel(7, 0)), 128);  // black outline at the top
  int dark = 0;
  for (int y = 4; y < 11; ++y) {
    for (int x = 4; x < 11; ++x) dark += qGray(image.pixel(x, y)) < 80;
  }
  EXPECT_GT(dark, 3);  // a black letter in the middle
}

TEST_F(BadgeListsTest, OutOfRangeAlignmentDrawsOnlyTheBackground) {
  const QImage image = Draw("Odd", false);
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
  }
}

TEST_F(BadgeListsTest, ExchangedItemsInListBoxesAreSilver) {
  const QImage list = Draw("Kestrel = Varkan", true);
  EXPECT_EQ(list.pixel(199, 0), qRgb(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(Disc(list), qRgb(0xA0, 0xA0, 0xFF));  // the badge of the name before " = "
  const QImage combo = Draw("Kestrel = Varkan", false);
  EXPECT_EQ(combo.pixel(199, 0), qRgb(255, 255, 255));
}

TEST(BadgeNameTest, LinesNameTheirWeaponOrShip) {
  const std::pair<const char*, const char*> cases[] = {
      {"Laser", "Laser"},
      {"Laser * 40", "Laser"},
      {"Turret: Laser", "Laser"},
      {"Turret: Swarm * 2", "Swarm"},
      {"Kestrel = Varkan", "Kestrel"},
      {"a=b", "a"},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(BadgeNameOf(text), name) << text;
  EXPECT_EQ(BadgeNameOf(std::string(80, 'x')).size(), 64u);
  EXPECT_EQ(BadgeNameOf(std::string(70, 'x') + " = y").size(), 64u);
}

}  // namespace
}  // namespace zkv
