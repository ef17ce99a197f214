// A stand-in for wine: an executable script "wine" in a folder of the test,
// which is the only folder on the PATH while the object lives. Programs that
// start Windows programs through wine then find it without running it.
#pragma once

#include <sys/stat.h>

#include <string>

#include "support/env_scope.h"
#include "support/temp_dir.h"

namespace zkv::testing {

// Puts only `folder` on the PATH for the object's lifetime.
class PathScope {
 public:
  explicit PathScope(const std::string& folder) : path_("PATH", folder.c_str()) {}

 private:
  EnvScope path_;
};

class FakeWine {
 public:
  explicit FakeWine(const std::string& folder)
      : program_(WrittenScript(folder + "/wine")), path_(folder) {}

  // The stand-in's path, as a start command names it.
  const std::string& program() const { return program_; }

 private:
  static std::string WrittenScript(const std::string& path) {
    WriteFileText(path, "#!/bin/sh\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }

  std::string program_;
  PathScope path_;
};

}  // namespace zkv::testing
