// A progress display for tests: records what the progress window would show.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/backup_archive.h"

namespace zkv::testing {

class RecordingProgress : public BackupProgress {
 public:
  // Each operation starts a fresh record.
  void Begin(const std::string& text, bool show) override {
    const int closed = finished;
    *this = RecordingProgress();
    finished = closed;
    caption = text;
    shown = show;
  }
  void SetTotal(std::int64_t bytes) override { total = bytes; }
  void ShowFile(const std::string& name_line) override {
    files.push_back(name_line);
    counts.emplace_back();
  }
  void ShowBytes(std::int64_t count) override {
    EXPECT_FALSE(counts.empty()) << "bytes before the first file";
    EXPECT_GT(count, bytes) << "the byte count must grow";
    if (!counts.empty()) counts.back().push_back(count);
    bytes = count;
  }

  // The size of every block copied, per file: the growth of the count, less
  // what the count adds before each file's data (the writer's record head)
  // and at the start (the writer's archive head).
  std::vector<std::vector<std::int64_t>> BlockSizes(std::int64_t start,
                                                    std::int64_t per_file) const {
    std::vector<std::vector<std::int64_t>> sizes;
    std::int64_t last = start;
    for (const auto& file : counts) {
      sizes.emplace_back();
      last += per_file;
      for (std::int64_t count : file) {
        sizes.back().push_back(count - last);
        last = count;
      }
    }
    return sizes;
  }
  void Finish() noexcept override { ++finished; }

  std::string caption;
  bool shown = false;
  std::int64_t total = -1;
  std::vector<std::string> files;                 // the name lines, in order
  std::vector<std::vector<std::int64_t>> counts;  // per file, the byte count after each block
  std::int64_t bytes = 0;                         // the last byte count shown
  int finished = 0;
};

}  // namespace zkv::testing
