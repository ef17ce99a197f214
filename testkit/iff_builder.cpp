/*
 * Assembles IFF data in byte vectors and reads values back. The append_ helpers grow a buffer,
 * while the set_ helpers overwrite bytes already there and check their range first. The free
 * functions chunk and form build finished items from the inside out. IffWriter instead writes
 * front to back: begin_form leaves a zero length and stacks its offset, end_form fills that length
 * in, and take refuses a FORM still open.
 */
#include "testkit/iff_builder.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace zkv::testkit {

void append_u8(Bytes& b, std::uint8_t v) { b.push_back(v); }

void append_le16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void append_le32(Bytes& b, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

void append_i32(Bytes& b, std::int32_t v) { append_le32(b, static_cast<std::uint32_t>(v)); }

// Stores the bit pattern: 1.0f is 0x3F800000, written as 00 00 80 3F.
void append_f32(Bytes& b, float v) { append_le32(b, std::bit_cast<std::uint32_t>(v)); }

void append_be32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

void append_bytes(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

void append_text(Bytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }

void append_cstr(Bytes& b, std::string_view text) {
  append_text(b, text);
  b.push_back(0);
}

void append_fixed(Bytes& b, std::string_view text, std::size_t width) {
  append_text(b, text.substr(0, width));
  // "abc" in width 5 gets two zero bytes, but "kestrel" in width 4 is just "kest" with no
  // terminator.
  b.resize(b.size() + (width - std::min(width, text.size())), 0);
}

namespace {
void check_range(const Bytes& b, std::size_t at, std::size_t n) {
  // A value may end exactly at the last byte.
  if (at + n > b.size()) throw std::out_of_range("testkit: offset beyond the bytes");
}
}  // namespace

void set_u8(Bytes& b, std::size_t at, std::uint8_t v) {
  check_range(b, at, 1);
  b[at] = v;
}

void set_le32(Bytes& b, std::size_t at, std::uint32_t v) {
  check_range(b, at, 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void set_f32(Bytes& b, std::size_t at, float v) {
  set_le32(b, at, std::bit_cast<std::uint32_t>(v));
}

void set_be32(Bytes& b, std::size_t at, std::uint32_t v) {
  check_range(b, at, 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

std::uint8_t u8_at(const Bytes& b, std::size_t at) {
  check_range(b, at, 1);
  return b[at];
}

std::uint16_t le16_at(const Bytes& b, std::size_t at) {
  check_range(b, at, 2);
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::int32_t i32_at(const Bytes& b, std::size_t at) {
  check_range(b, at, 4);
  std::uint32_t v = 0;
  // Starts with the highest byte, which little-endian order puts last.
  for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + i];
  return static_cast<std::int32_t>(v);
}

float f32_at(const Bytes& b, std::size_t at) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(i32_at(b, at)));
}

std::uint16_t be16_at(const Bytes& b, std::size_t at) {
  check_range(b, at, 2);
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

std::uint32_t be32_at(const Bytes& b, std::size_t at) {
  check_range(b, at, 4);
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | b[at + i];
  return v;
}

// Does not throw: a start at or past the end gives an empty string, and a text without a zero byte
// stops at the end of the data.
std::string cstr_at(const Bytes& b, std::size_t at) {
  std::string s;
  for (std::size_t i = at; i < b.size() && b[i] != 0; ++i) s.push_back(static_cast<char>(b[i]));
  return s;
}

std::string id_at(const Bytes& b, std::size_t at) {
  check_range(b, at, 4);
  return std::string(b.begin() + at, b.begin() + at + 4);
}

Bytes raw(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes truncated(Bytes b, std::size_t size) {
  if (size < b.size()) b.resize(size);
  return b;
}

Bytes pattern_bytes(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The set top bit keeps values in 0x80..0xFF. Seed 0xB0 gives B0, B7, BE and so on; only the
    // low seven bits of the seed count.
    b[i] = static_cast<std::uint8_t>(0x80 | ((seed + 7 * i) & 0x7F));
  }
  return b;
}

namespace {
void append_id(Bytes& b, std::string_view id) {
  if (id.size() != 4) throw std::invalid_argument("testkit: IFF ids have four characters");
  append_text(b, id);
}
}  // namespace

Bytes chunk(std::string_view id, const Bytes& data) {
  Bytes b;
  append_id(b, id);
  // The length leaves out the pad byte: 3 data bytes give length 3 but 12 bytes in all.
  append_be32(b, static_cast<std::uint32_t>(data.size()));
  append_bytes(b, data);
  if (data.size() % 2 != 0) b.push_back(0);
  return b;
}

Bytes form(std::string_view type, const std::vector<Bytes>& children) {
  Bytes body;
  append_id(body, type);
  for (const Bytes& c : children) append_bytes(body, c);
  Bytes b = raw("FORM");
  // Padding inside the children does count here: a FORM around one such 12-byte chunk has length
  // 16.
  append_be32(b, static_cast<std::uint32_t>(body.size()));
  append_bytes(b, body);
  return b;
}

Bytes form(std::string_view type, std::initializer_list<Bytes> children) {
  return form(type, std::vector<Bytes>(children));
}

std::int32_t IffWriter::begin_form(std::string_view type) {
  std::int32_t at = offset();
  append_text(out_, "FORM");
  append_be32(out_, 0);
  append_id(out_, type);
  open_forms_.push_back(static_cast<std::size_t>(at));
  return at;
}

void IffWriter::end_form() {
  if (open_forms_.empty()) throw std::logic_error("testkit: end_form without begin_form");
  std::size_t at = open_forms_.back();
  open_forms_.pop_back();
  // Leaves out the 8 bytes of "FORM" and the length itself: a FORM at 100 in a buffer of 124 bytes
  // gets 16, its type included.
  set_be32(out_, at + 4, static_cast<std::uint32_t>(out_.size() - at - 8));
}

std::int32_t IffWriter::chunk(std::string_view id, const Bytes& data) {
  std::int32_t at = offset();
  // The qualifier is needed because the member chunk hides the free function.
  append_bytes(out_, testkit::chunk(id, data));
  return at;
}

// Adds no header or padding, yet the bytes count towards the length of every FORM open at the
// time.
std::int32_t IffWriter::raw(const Bytes& data) {
  std::int32_t at = offset();
  append_bytes(out_, data);
  return at;
}

Bytes IffWriter::take() {
  if (!open_forms_.empty()) throw std::logic_error("testkit: a FORM was left open");
  // The buffer is moved out, so take is meant as the last call on a writer.
  return std::move(out_);
}

}  // namespace zkv::testkit
