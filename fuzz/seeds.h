// The first inputs of every fuzz target, built from the testkit's game files
// (never checked in as binary files), and the regression inputs kept in the
// tree as hexadecimal text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zkv::fuzz {

struct Seed {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The seeds of one target (by its name); none for an unknown name.
std::vector<Seed> SeedsFor(std::string_view target);

// A regression input: "#" starts a comment up to the end of the line; the
// rest are pairs of hexadecimal digits, with any blanks between them.
std::vector<std::uint8_t> ParseHex(std::string_view text);
std::string HexText(const std::vector<std::uint8_t>& bytes, std::string_view comment);

struct Regression {
  std::string target;  // the folder name
  std::string file;
  std::vector<std::uint8_t> bytes;
};
// Every *.hex file in the target folders of `folder`.
std::vector<Regression> ReadRegressions(const std::filesystem::path& folder);

}  // namespace zkv::fuzz
