// The paths every save of some fields of a game file must take: the complete
// new file is shown to the replacement observer before it lands, and a
// read-only file, a write that fails or a replacement that is refused leave
// the file byte for byte as it was.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gamefile/atomic_file.h"
#include "gamefile/errors.h"
#include "gamefile/fault_injection.h"
#include "gamefile/file_access.h"
#include "support/temp_dir.h"

namespace zkv::testing {

// `save` changes the file at `target` when it succeeds; it is run once per
// path, the last time to succeed.
inline void ExpectWholeFileSave(const std::string& target, const std::function<void()>& save) {
  class Observer : public ReplacementObserver {
   public:
    void BeforeReplace(const std::string& file, const std::string& new_file) override {
      seen.push_back(std::filesystem::path(file).filename().string());
      new_size = std::filesystem::file_size(new_file);
      if (refuse) throw Error("refused by the observer");
    }
    void AfterReplace(const std::string&) override {}
    std::vector<std::string> seen;
    std::uintmax_t new_size = 0;
    bool refuse = false;
  } observer;
  const std::vector<unsigned char> before = ReadFileBytes(target);
  const auto expect_io = [&](int code) {
    try {
      save();
      ADD_FAILURE() << "the save did not fail";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), code) << e.what();
    }
    EXPECT_EQ(ReadFileBytes(target), before);
  };
  {
    SCOPED_TRACE("read-only");
    ::chmod(target.c_str(), 0444);
    expect_io(kIoAccessDenied);
    ::chmod(target.c_str(), 0644);
  }
  {
    SCOPED_TRACE("a write fails");
    zkv::testing::FailAfter(1, zkv::testing::Counted::kWritesAndSyncs);
    expect_io(kIoDiskFull);
    zkv::testing::FailAfter(0);
  }
  ReplacementObserver* const previous = SetReplacementObserver(&observer);
  {
    SCOPED_TRACE("the replacement is refused");
    observer.refuse = true;
    EXPECT_THROW(save(), Error);
    EXPECT_EQ(ReadFileBytes(target), before);
  }
  {
    SCOPED_TRACE("the replacement is seen before it lands");
    observer.refuse = false;
    observer.seen.clear();
    save();
    const std::string name = std::filesystem::path(target).filename().string();
    EXPECT_EQ(observer.seen, std::vector<std::string>{name});
    EXPECT_EQ(observer.new_size, before.size());
    EXPECT_NE(ReadFileBytes(target), before);
  }
  SetReplacementObserver(previous);
}

}  // namespace zkv::testing
