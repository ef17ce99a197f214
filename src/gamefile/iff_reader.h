// Locates FORMs and chunks in IFF files. A flat, forward-only scanner over item
// headers: it visits every FORM header and chunk header in file order, entering
// FORMs and stepping over chunk data, without tracking nesting. It only reports
// where items are; values are read with the file primitives.
//
// Handles are numbered slots 1..32 of one process-wide table. A slot keeps the
// file name and the read position, never an open file: every read opens and
// closes the file, so changes written between two searches are seen.
#pragma once

#include <cstdint>
#include <string>

namespace zkv {

struct IffItem {
  std::string Id;               // a FORM's type or a chunk's id, 4 raw bytes
  std::int32_t Offset = -1;     // of "FORM" or of the chunk id; -1 after a failed search
  std::int32_t Length = -1;     // the length field rounded up to even; -1 after a failed search
  std::int32_t HeaderSize = 0;  // 12 for a FORM, 8 for a chunk
};

inline constexpr int kIffHandleCount = 32;

void IffInit();
int IffOpen(const std::string& file_name);
void IffClose(int handle);
bool IffRewind(int handle);
bool IffSeek(int handle, std::int32_t position);
bool IffReadNext(int handle, IffItem& item);
bool IffFindNext(int handle, IffItem& item, const std::string& id);
bool IffFindItem(int handle, IffItem& item, const std::string& id, std::int32_t header_size);
std::int32_t IffFindForm(int handle, const std::string& type);
std::int32_t IffFindChunk(int handle, const std::string& id);
// The slot's current read position (for tests and diagnostics).
std::int64_t IffPosition(int handle);

// Takes a handle for one operation and gives it back on every path.
class IffHandle {
 public:
  explicit IffHandle(const std::string& file_name) : handle_(IffOpen(file_name)) {}
  ~IffHandle() { IffClose(handle_); }
  IffHandle(const IffHandle&) = delete;
  IffHandle& operator=(const IffHandle&) = delete;
  int get() const { return handle_; }
  operator int() const { return handle_; }

 private:
  int handle_;
};

}  // namespace zkv
