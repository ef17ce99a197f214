#include "gamefile/history_text.h"

#include <cstdio>
#include <ctime>

namespace zkv {

namespace {

std::tm LocalParts(std::time_t when) {
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &when);
#else
  localtime_r(&when, &parts);
#endif
  return parts;
}

std::time_t FromUtcParts(std::tm& parts) {
#ifdef _WIN32
  return _mkgmtime(&parts);
#else
  return timegm(&parts);
#endif
}

}  // namespace

std::string LocalTime(const std::string& utc) {
  std::tm parts{};
  if (std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &parts.tm_year, &parts.tm_mon,
                  &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6) {
    return utc;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  const std::tm local = LocalParts(FromUtcParts(parts));
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string FileLine(const HistoryFile& file) {
  if (!file.existed) return file.file + " (new file)";
  if (!file.exists) return file.file + " (deleted)";
  if (!file.kept) return file.file + " (earlier version not kept)";
  return file.file;
}

std::vector<std::string> ChangeLines(const HistoryFile& file) {
  std::vector<std::string> lines;
  for (const FieldChange& c : file.changes.fields) {
    // Entries journalled by earlier versions may hold a size that stayed the
    // same; the count of the other bytes says what changed.
    if (c.old_value == c.new_value) continue;
    const auto shown = [](const std::string& value) { return value.empty() ? "(none)" : value; };
    lines.push_back((c.name.empty() ? "" : c.name + ": ") + c.field + " " + shown(c.old_value) +
                    " \u2192 " + shown(c.new_value));
  }
  const std::int64_t other = file.changes.other_bytes;
  if (other == 1) lines.push_back("1 other byte changed");
  if (other > 1) lines.push_back(std::to_string(other) + " other bytes changed");
  return lines;
}

std::string RevertQuestion(const HistoryEntry& entry, const std::vector<HistoryEntry>& later) {
  std::string files;
  for (const HistoryFile& f : entry.files) files += (files.empty() ? "" : ", ") + f.file;
  std::string text = "Revert \"" + entry.action + "\" of " + LocalTime(entry.time) + "? " +
                     (entry.files.size() == 1 ? files + " goes" : files + " go") + " back to how " +
                     (entry.files.size() == 1 ? "it was" : "they were") + " before it.";
  if (!later.empty()) {
    std::string names;
    for (const HistoryEntry& e : later) {
      names += (names.empty() ? "\"" : ", \"") + e.action + "\" of " + LocalTime(e.time);
    }
    text += " The later changes to " + std::string(entry.files.size() == 1 ? "it" : "them") + " (" +
            names + ") are undone too.";
  }
  return text;
}

std::string RevertReport(const RevertResult& result) {
  if (result.not_put_back.empty()) return {};
  std::string files;
  for (const std::string& f : result.not_put_back) files += (files.empty() ? "" : ", ") + f;
  return "Not put back: " + files + ". The earlier version was too large for the history to keep.";
}

}  // namespace zkv
