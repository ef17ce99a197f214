// main() of the widget tests: one QApplication for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZKVEdit"));
  QLocale::setDefault(QLocale::c());
  return RUN_ALL_TESTS();
}
