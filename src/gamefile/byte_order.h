// The numbers of the game's files, read from and written into bytes. The IFF
// structure (item lengths, the mount and name lengths of a ship file) is
// big-endian; the values inside the records are little-endian. Singles are
// IEEE 754 bit patterns in little-endian order.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace zkv {

inline std::uint16_t LoadLe16(const std::uint8_t* b) {
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

inline std::uint32_t LoadLe32(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

inline std::uint16_t LoadBe16(const std::uint8_t* b) {
  return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

inline std::uint32_t LoadBe32(const std::uint8_t* b) {
  return (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
         (static_cast<std::uint32_t>(b[2]) << 8) | static_cast<std::uint32_t>(b[3]);
}

inline float LoadLeSingle(const std::uint8_t* b) { return std::bit_cast<float>(LoadLe32(b)); }

inline void StoreLe16(std::uint8_t* b, std::uint16_t v) {
  b[0] = static_cast<std::uint8_t>(v);
  b[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void StoreLe32(std::uint8_t* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void StoreBe16(std::uint8_t* b, std::uint16_t v) {
  b[0] = static_cast<std::uint8_t>(v >> 8);
  b[1] = static_cast<std::uint8_t>(v);
}

inline void StoreBe32(std::uint8_t* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

inline void StoreLeSingle(std::uint8_t* b, float v) {
  StoreLe32(b, std::bit_cast<std::uint32_t>(v));
}

inline void AppendLe32(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
  std::uint8_t b[4];
  StoreLe32(b, v);
  bytes.insert(bytes.end(), b, b + 4);
}

inline void AppendBe32(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
  std::uint8_t b[4];
  StoreBe32(b, v);
  bytes.insert(bytes.end(), b, b + 4);
}

inline void AppendLeSingle(std::vector<std::uint8_t>& bytes, float v) {
  AppendLe32(bytes, std::bit_cast<std::uint32_t>(v));
}

// A 16-bit word read in one byte order, as the other.
inline std::uint16_t SwapBytes16(std::uint16_t word) {
  return static_cast<std::uint16_t>((word << 8) | (word >> 8));
}

}  // namespace zkv
