// In-memory IFF writer for synthetic game files.
//
// Lengths in item headers are big-endian; everything inside a chunk is little-endian. A chunk
// with an odd length is followed by one zero pad byte. IffWriter reports the header offset of
// every item it writes, so builders can hand those offsets to tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zkv::testkit {

using Bytes = std::vector<std::uint8_t>;

// Appending values (little-endian unless the name says otherwise).
void append_u8(Bytes& b, std::uint8_t v);
void append_le16(Bytes& b, std::uint16_t v);
void append_le32(Bytes& b, std::uint32_t v);
void append_i32(Bytes& b, std::int32_t v);
void append_f32(Bytes& b, float v);
void append_be32(Bytes& b, std::uint32_t v);
void append_bytes(Bytes& b, const Bytes& more);
void append_text(Bytes& b, std::string_view text);  // the characters, no terminator
void append_cstr(Bytes& b, std::string_view text);  // the characters and a zero byte
// The text cut to `width` bytes and filled up with zero bytes to exactly `width`.
void append_fixed(Bytes& b, std::string_view text, std::size_t width);

// Patching values in place; the bytes must already exist.
void set_u8(Bytes& b, std::size_t at, std::uint8_t v);
void set_le32(Bytes& b, std::size_t at, std::uint32_t v);
void set_f32(Bytes& b, std::size_t at, float v);
void set_be32(Bytes& b, std::size_t at, std::uint32_t v);

// Reading values back, for assertions on built or saved files.
std::uint8_t u8_at(const Bytes& b, std::size_t at);
std::uint16_t le16_at(const Bytes& b, std::size_t at);
std::int32_t i32_at(const Bytes& b, std::size_t at);
float f32_at(const Bytes& b, std::size_t at);
std::uint16_t be16_at(const Bytes& b, std::size_t at);
std::uint32_t be32_at(const Bytes& b, std::size_t at);
std::string cstr_at(const Bytes& b, std::size_t at);
std::string id_at(const Bytes& b, std::size_t at);  // four characters as stored

// Bytes of a text (no terminator), for raw or deliberately broken files.
Bytes raw(std::string_view text);
// The first `size` bytes of `b` (a truncated file).
Bytes truncated(Bytes b, std::size_t size);
// `n` bytes of a recognisable pattern for bytes the program must leave alone. The pattern never
// contains a zero byte, so it also shows where a text would run on.
Bytes pattern_bytes(std::size_t n, std::uint8_t seed);

// A complete chunk: id, big-endian length = data size, data, pad byte when odd.
Bytes chunk(std::string_view id, const Bytes& data);
// A complete FORM: "FORM", big-endian length = 4 + size of the children, type, children.
Bytes form(std::string_view type, std::initializer_list<Bytes> children);
Bytes form(std::string_view type, const std::vector<Bytes>& children);

// Incremental writer that remembers where each item landed.
class IffWriter {
 public:
  // Writes a FORM header with a provisional length; returns the header offset.
  std::int32_t begin_form(std::string_view type);
  // Sets the length of the innermost open FORM to the bytes written since its length field.
  void end_form();
  // Writes a chunk; returns its header offset.
  std::int32_t chunk(std::string_view id, const Bytes& data);
  // Writes bytes as they are; returns their offset.
  std::int32_t raw(const Bytes& data);
  std::int32_t offset() const { return static_cast<std::int32_t>(out_.size()); }
  Bytes& bytes() { return out_; }
  // The file; every FORM must have been closed.
  Bytes take();

 private:
  Bytes out_;
  std::vector<std::size_t> open_forms_;
};

}  // namespace zkv::testkit
