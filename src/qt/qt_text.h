// Text conversion between the core's 8-bit strings and Qt.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace zkv {

inline QString Qs(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string Ss(const QString& text) { return text.toUtf8().toStdString(); }

inline QStringList QsList(const std::vector<std::string>& items) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(items.size()));
  for (const auto& item : items) list << Qs(item);
  return list;
}

}  // namespace zkv
