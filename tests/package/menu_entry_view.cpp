// zkv-menu-entry-view ENTRY.desktop REFERENCE SHOT.png: shows an applications menu
// entry as a menu would, its icon looked up by name through the icon theme
// (XDG_DATA_DIRS names where the themes are), and saves a picture of it.
// Fails when the entry has no name or icon, when an icon size is missing
// beside the entry, or when the theme lookup gives back another drawing than
// the one in REFERENCE/<size>x<size>/<icon>.png (the build's own renderings).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

struct Entry {
  QString name;
  QString icon;
};

Entry ReadEntry(const QString& file_name) {
  Entry entry;
  QFile file(file_name);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return entry;
  QTextStream in(&file);
  bool in_entry = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      in_entry = line == QLatin1String("[Desktop Entry]");
    } else if (in_entry && line.startsWith(QLatin1String("Name="))) {
      entry.name = line.mid(5);
    } else if (in_entry && line.startsWith(QLatin1String("Icon="))) {
      entry.icon = line.mid(5);
    }
  }
  return entry;
}

// The largest mean difference (the four channels summed, 0 to 1020 a pixel)
// between a drawing and itself scaled from a neighbouring size.
constexpr double kSameDrawing = 40;

// The mean over the pixels of the summed channel differences between an icon
// as looked up and the drawing. Qt gives a smaller neighbouring size as it is
// rather than scaling it up, so the drawing is scaled to the icon's size; an
// empty icon is the largest difference.
double MeanDifference(const QImage& icon, const QImage& drawing) {
  if (icon.isNull() || drawing.isNull()) return 1020;
  const QImage a = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage b = drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                       .scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
    }
  }
  return sum / (static_cast<double>(a.width()) * a.height());
}

int Fail(const QString& text) {
  std::fprintf(stderr, "zkv-menu-entry-view: %s\n", qPrintable(text));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    return Fail(QStringLiteral("usage: zkv-menu-entry-view ENTRY.desktop REFERENCE SHOT.png"));
  }
  const QDir reference(QString::fromLocal8Bit(argv[2]));
  const QString entry_file = QString::fromLocal8Bit(argv[1]);
  const Entry entry = ReadEntry(entry_file);
  if (entry.name.isEmpty() || entry.icon.isEmpty()) {
    return Fail(entry_file + QStringLiteral(" has no Name or no Icon"));
  }
  if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
  const QIcon icon = QIcon::fromTheme(entry.icon);
  if (icon.isNull()) return Fail(QStringLiteral("the icon theme has no icon ") + entry.icon);

  // The entry lies in <data>/applications; its icons in <data>/icons/hicolor.
  const QDir data = QFileInfo(entry_file).absoluteDir().filePath(QStringLiteral(".."));
  const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
  for (const int size : sizes) {
    const QString png =
        data.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(entry.icon));
    const QImage installed(png);
    if (installed.isNull()) return Fail(QStringLiteral("no icon file ") + png);
    if (installed.size() != QSize(size, size)) {
      return Fail(png + QStringLiteral(" has the wrong size"));
    }
    // The theme's size thresholds may give a neighbouring size scaled: the
    // same drawing, a few levels off here and there. Another icon, or none,
    // is far off.
    const QString drawn =
        reference.filePath(QStringLiteral("%1x%1/%2.png").arg(size).arg(entry.icon));
    const double difference = MeanDifference(icon.pixmap(size, size).toImage(), QImage(drawn));
    if (difference > kSameDrawing) {
      return Fail(
          QStringLiteral("the theme lookup gave another %1x%1 icon than %2 (mean difference %3)")
              .arg(size)
              .arg(drawn)
              .arg(difference));
    }
  }

  // A menu's look: the entry large with its name, then every size in a row.
  QWidget window;
  window.setStyleSheet(QStringLiteral("background: #f4f4f4; color: black;"));
  auto* column = new QVBoxLayout(&window);
  auto* item = new QHBoxLayout;
  auto* large = new QLabel;
  large->setPixmap(icon.pixmap(64, 64));
  item->addWidget(large);
  item->addWidget(new QLabel(entry.name));
  item->addStretch();
  column->addLayout(item);
  auto* row = new QHBoxLayout;
  for (const int size : sizes) {
    auto* label = new QLabel;
    label->setPixmap(icon.pixmap(size, size));
    row->addWidget(label, 0, Qt::AlignBottom);
  }
  column->addLayout(row);
  window.show();
  app.processEvents();
  if (!window.grab().save(QString::fromLocal8Bit(argv[3]))) {
    return Fail(QStringLiteral("could not write ") + QString::fromLocal8Bit(argv[3]));
  }
  std::printf("%s: \"%s\" with icon %s\n", argv[1], qPrintable(entry.name), qPrintable(entry.icon));
  return 0;
}
