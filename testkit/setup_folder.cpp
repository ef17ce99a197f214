/*
 * Turns a SetupSpec into a source folder on disk. The directory is created first because the
 * writers put their files into it. Then come the ini document assembled by setup_ini, the plain
 * files and the archives packed from their file lists.
 */
#include "testkit/setup_folder.h"

#include "testkit/files.h"

namespace zkv::testkit {

namespace {
IniSection section(const std::string& name, const SetupSectionSpec& s) {
  IniSection out{name, {}};
  // Two entries give Files=2 and the keys 0 and 1; with files set to 5 the count reads 5 while the
  // keys stay.
  int files = s.files.value_or(static_cast<int>(s.entries.size()));
  out.entries.emplace_back("Files", std::to_string(files));
  out.entries.emplace_back("Run", s.run);
  for (std::size_t i = 0; i < s.entries.size(); ++i) {
    out.entries.emplace_back(std::to_string(i), s.entries[i]);
  }
  if (s.create_link) out.entries.emplace_back("CreateLink", *s.create_link ? "1" : "0");
  return out;
}
}  // namespace

IniDocument setup_ini(const SetupSpec& plan) {
  IniDocument doc;
  if (plan.zkv_files) doc.push_back(section("ZKVFiles", *plan.zkv_files));
  if (plan.ux_files) doc.push_back(section("UXFiles", *plan.ux_files));
  return doc;
}

void write_setup_folder(const std::filesystem::path& dir, const SetupSpec& plan) {
  std::filesystem::create_directories(dir);
  if (plan.setup_ini) write_ini(dir / "Setup.ini", setup_ini(plan));
  for (const auto& [name, data] : plan.files) write_file(game_path(dir, name), data);
  for (const auto& [name, files] : plan.archives) {
    write_file(game_path(dir, name), build_backup_archive(files));
  }
}

}  // namespace zkv::testkit
