/*
 * Makes archive files whose bytes follow from their offsets, and the settings sections that list
 * the offsets to patch. Both come from one DataTreSpec, so sections and files agree when the same
 * plan is given to both functions.
 */
#include "testkit/data_tre.h"

#include <stdexcept>

#include "testkit/files.h"

namespace zkv::testkit {

std::uint8_t archive_byte(std::size_t offset) {
  // The remainder is 0 to 63, so bytes run from 0x80 to 0xBF: offset 0 gives 0x83, offset 1 gives
  // 0x8A. As 7 and 64 share no factor, the pattern repeats after 64 bytes.
  return static_cast<std::uint8_t>(0x80 + (offset * 7 + 3) % 64);
}

Bytes build_archive_file(std::size_t size) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = archive_byte(i);
  return b;
}

namespace {
IniEntries offset_entries(const std::vector<std::uint32_t>& offsets) {
  IniEntries e;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // Three offsets take the keys 0, 1 and 2, so an offset of 2 is refused and 3 passes.
    if (offsets[i] < offsets.size()) {
      throw std::invalid_argument("testkit: a patch offset is below the number of offsets");
    }
    e.emplace_back(std::to_string(i), std::to_string(offsets[i]));
  }
  return e;
}
}  // namespace

IniDocument install_data_sections(const DataTreSpec& plan) {
  IniSection install{"InstallData", {{"Num", std::to_string(plan.offsets.size())}}};
  for (auto& e : offset_entries(plan.offsets)) install.entries.push_back(e);
  IniDocument doc;
  if (!plan.more) {
    doc.push_back(install);
    return doc;
  }
  // Must come before the push_back, which copies the section.
  install.entries.emplace_back("more", plan.more->section);
  doc.push_back(install);
  IniSection more{plan.more->section,
                  {{"Num", std::to_string(plan.more->offsets.size())}, {"File", plan.more->file}}};
  for (auto& e : offset_entries(plan.more->offsets)) more.entries.push_back(e);
  doc.push_back(more);
  return doc;
}

void write_data_tre(const std::filesystem::path& game_dir, const DataTreSpec& plan) {
  write_file(game_dir / "data.tre", build_archive_file(plan.size));
  if (plan.more) {
    write_file(game_path(game_dir, plan.more->file), build_archive_file(plan.more->size));
  }
}

}  // namespace zkv::testkit
