// The folders of src/ as the core's files include each other: a core file in
// folder A that includes "B/..." makes the step A -> B. The layers stay
// apart only while no folder reaches itself again through such steps, so a
// cycle among them fails here, named with the include behind each step.
// The core's files are its headers (the core include tree CMake links) and
// the sources of zkvcore.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zkv {
namespace {

namespace fs = std::filesystem;

// An include that makes a step: the file (relative to src/) and what it names.
struct Include {
  std::string file;
  std::string header;
};
// From folder -> to folder -> the first include seen that makes the step.
using FolderGraph = std::map<std::string, std::map<std::string, Include>>;

std::string FolderOf(const std::string& relative) {
  const auto slash = relative.find('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// The steps made by the quoted includes of `files` (paths relative to src).
FolderGraph IncludeGraph(const fs::path& src, const std::vector<std::string>& files) {
  static const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
  FolderGraph graph;
  for (const std::string& file : files) {
    const std::string from = FolderOf(file);
    std::ifstream in(src / file);
    EXPECT_TRUE(in) << "cannot read " << (src / file);
    for (std::string line; std::getline(in, line);) {
      std::smatch match;
      if (!std::regex_search(line, match, include_line)) continue;
      const std::string to = FolderOf(match[1]);
      if (to.empty() || to == from) continue;
      graph[from].try_emplace(to, Include{file, match[1]});
    }
  }
  return graph;
}

// One cycle of the graph, a step a line ("install -> session: install/x.h
// includes session/y.h"); empty when there is none.
std::string FindCycle(const FolderGraph& graph) {
  enum class Mark { kNew, kOnPath, kDone };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::string cycle;
  const std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
    marks[folder] = Mark::kOnPath;
    path.push_back(folder);
    if (const auto steps = graph.find(folder); steps != graph.end()) {
      for (const auto& [to, include] : steps->second) {
        if (marks[to] == Mark::kOnPath) {
          path.push_back(to);
          auto at = std::find(path.begin(), path.end(), to);
          for (; at + 1 != path.end(); ++at) {
            const Include& step = graph.at(*at).at(*(at + 1));
            cycle +=
                *at + " -> " + *(at + 1) + ": " + step.file + " includes " + step.header + "\n";
          }
          return true;
        }
        if (marks[to] == Mark::kNew && visit(to)) return true;
      }
    }
    path.pop_back();
    marks[folder] = Mark::kDone;
    return false;
  };
  for (const auto& [folder, steps] : graph) {
    if (marks[folder] == Mark::kNew && visit(folder)) break;
  }
  return cycle;
}

// The core's files, relative to src/: the headers of the core include tree
// and the sources of src/ among those listed (absolute paths, one a line).
std::vector<std::string> CoreFiles(const fs::path& src, const fs::path& core_include,
                                   const fs::path& source_list) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(core_include)) {
    if (!entry.is_directory()) {
      files.push_back(entry.path().lexically_relative(core_include).generic_string());
    }
  }
  std::ifstream sources(source_list);
  EXPECT_TRUE(sources) << "cannot read " << source_list;
  for (std::string line; std::getline(sources, line);) {
    if (line.empty()) continue;
    // Generated sources (the build's own) are no folder of src/.
    const std::string relative = fs::path(line).lexically_relative(src).generic_string();
    if (!relative.empty() && relative.rfind("..", 0) != 0) files.push_back(relative);
  }
  return files;
}

TEST(IncludeGraphTest, FindsACycleThroughTheFoldersAndNamesItsIncludes) {
  testing::TempDir dir;
  const auto write = [&](const std::string& file, const std::string& text) {
    fs::create_directories((dir.path() / file).parent_path());
    testing::WriteFileText((dir.path() / file).string(), text);
  };
  write("base/a.h", "#pragma once\n#include <string>\n");
  write("mid/b.h", "#include \"base/a.h\"\n#include \"mid/c.h\"\n");
  write("top/d.cpp", "  #  include \"mid/b.h\"\n// #include \"top/e.h\"\n");
  const std::vector<std::string> files = {"base/a.h", "mid/b.h", "top/d.cpp"};
  EXPECT_EQ(FindCycle(IncludeGraph(dir.path(), files)), "");

  // A base file that reaches back up closes a cycle of three folders.
  write("base/a.h", "#pragma once\n#include \"top/d.h\"\n");
  EXPECT_EQ(FindCycle(IncludeGraph(dir.path(), files)),
            "base -> top: base/a.h includes top/d.h\n"
            "top -> mid: top/d.cpp includes mid/b.h\n"
            "mid -> base: mid/b.h includes base/a.h\n");
}

TEST(IncludeGraphTest, TheCoresFoldersIncludeEachOtherWithoutACycle) {
  const fs::path src = ZKV_SOURCE_DIR;
  const std::vector<std::string> files = CoreFiles(src, ZKV_CORE_INCLUDE, ZKV_CORE_SOURCES);
  // The scan sees the core: its base and the folders above it.
  ASSERT_GT(files.size(), 100u);
  const FolderGraph graph = IncludeGraph(src, files);
  ASSERT_TRUE(graph.count("session") && graph.at("session").count("gamefile"));
  EXPECT_EQ(FindCycle(graph), "") << "the core's folders include each other in a cycle";
  // The core reaches no GUI folder.
  for (const auto& [from, steps] : graph) {
    EXPECT_FALSE(steps.count("app")) << from << ": " << steps.at("app").file;
    EXPECT_FALSE(steps.count("qt")) << from << ": " << steps.at("qt").file;
  }
}

}  // namespace
}  // namespace zkv
