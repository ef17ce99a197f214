// Arguments texts and how Windows splits each into arguments (after the
// program name), as CommandLineToArgvW does.
#pragma once

#include <string>
#include <vector>

namespace zkv {

// How Windows splits a command line into arguments (after the program name).
struct SplitCase {
  const char* text;
  std::vector<std::string> arguments;
};
inline const SplitCase kSplitCases[] = {
    {"", {}},
    {"  \t ", {}},
    {"a b", {"a", "b"}},
    {"  x  \t y ", {"x", "y"}},
    {R"("a b" c)", {"a b", "c"}},
    {R"(--dir="C:\Games\a b"\)", {R"(--dir=C:\Games\a b\)"}},
    {R"(a\\b)", {R"(a\\b)"}},
    {R"(a\"b)", {R"(a"b)"}},
    {R"(a\\"b c")", {R"(a\b c)"}},
    {R"(a\\\"b)", {R"(a\"b)"}},
    {R"("a""b")", {R"(a"b)"}},
    {R"("a""b c")", {R"(a"b)", "c"}},
    {R"("a""" b")", {R"(a" b)"}},
    {R"(a""b)", {"ab"}},
    {R"("")", {""}},
    {R"("" x)", {"", "x"}},
    {R"(x "")", {"x", ""}},
    {R"("a b"c" d)", {"a bc d"}},
    {R"("unterminated x)", {"unterminated x"}},
};

}  // namespace zkv
