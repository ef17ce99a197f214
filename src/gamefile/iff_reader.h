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
#include <span>
#include <string>
#include <vector>

namespace zkv {

struct IffItem {
  std::string Id;            // a FORM's type or a chunk's id, 4 raw bytes
  std::int32_t Offset = -1;  // of "FORM" or of the chunk id; -1 after a failed search
  // The length field rounded up to even; -1 after a failed search. A length
  // beyond the 32-bit signed range is reported as kIffLongestLength: such an
  // item runs past the end of every file the reader handles.
  std::int32_t Length = -1;
  std::int32_t HeaderSize = 0;  // 12 for a FORM, 8 for a chunk
};

inline constexpr int kIffHandleCount = 32;
inline constexpr std::int32_t kIffLongestLength = 0x7FFFFFFE;

// The layout of an item header: the 4-byte id ("FORM" for a FORM), the 32-bit
// big-endian length of what follows the header's first 8 bytes, and for a
// FORM its 4-byte type. kIffLengthLowWord is the length's low half.
inline constexpr std::int32_t kIffChunkHeader = 8;
inline constexpr std::int32_t kIffFormHeader = 12;
inline constexpr std::int32_t kIffLengthField = 4;
inline constexpr std::int32_t kIffLengthLowWord = 6;

// The 32-bit length of the item whose header is at `header`; IoError when the
// file ends inside it.
std::uint32_t IffLengthAt(const std::string& path, std::int32_t header);
// The low 16 bits of that length (the only part some writers of the game's
// files keep up to date).
std::int32_t IffLengthLowWordAt(const std::string& path, std::int32_t header);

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

// --- the nesting of a whole file ---------------------------------------------
//
// Unlike the flat scanner above, this walks the tree of a complete file held
// in memory: every item must lie inside the FORM that holds it, and a FORM's
// items fill its length exactly. It is what structural edits use to find the
// FORMs whose lengths enclose a change, and what a rewritten file is checked
// with before it replaces the old one. The walk keeps its open FORMs in a
// list of its own, so no nesting depth exhausts the stack, and it reads no
// byte outside the file.

struct IffNode {
  std::string Id;               // the FORM's type or the chunk's id
  std::int32_t Offset = 0;      // of the header
  std::uint32_t Length = 0;     // the length field as stored
  std::int32_t HeaderSize = 8;  // 12 for a FORM, 8 for a chunk
  int Parent = -1;              // index of the enclosing FORM's node; -1 at the top level

  // Behind the data (without a pad byte), and behind the pad byte.
  std::int64_t End() const { return static_cast<std::int64_t>(Offset) + 8 + Length; }
  std::int64_t PaddedEnd() const { return End() + (Length % 2); }
  bool IsForm() const { return HeaderSize == 12; }
};

// What a walk covers.
enum class IffExtent {
  // The file begins with its FORM, which must fit into it; what follows the
  // FORM is not walked, and the FORM's own pad byte may be missing at the
  // end of the file.
  kFileForm,
  // Items of any kind and number follow one another from the start of the
  // file and end, pad bytes included, exactly where the file ends. An empty
  // file is no IFF file.
  kWholeFile,
};

struct IffStructure {
  // Every FORM and chunk in file order; node 0 is the first item of the top
  // level (the file's FORM). On a fault the nodes walked up to it.
  std::vector<IffNode> Nodes;
  // Where the walked items end: behind the file's FORM (with its pad byte),
  // or at the end of the file when the whole file is walked. The bytes from
  // here on are not part of the walk.
  std::int64_t FormEnd = 0;
  // Empty when everything nests; otherwise what does not, naming the item
  // and its offset.
  std::string Fault;

  bool Sound() const { return Fault.empty(); }
  // The node of the item whose header is at offset (a FORM when header_size
  // is 12, a chunk when 8); -1 when there is none.
  int Find(std::int32_t offset, std::int32_t header_size) const;
  // The FORMs that enclose a node, innermost first, ending with the
  // outermost one.
  std::vector<int> Ancestors(int node) const;
};

// Every item inside a FORM must end within it (the pad byte of an odd last
// child may coincide with the FORM's own pad byte), and the items of a FORM
// or of the whole file leave no bytes over.
IffStructure ReadIffStructure(std::span<const std::uint8_t> file,
                              IffExtent extent = IffExtent::kFileForm);

}  // namespace zkv
