/*
 * Finds items in IFF data in two independent ways. The handle functions keep a file name and
 * position in a shared slot table; IffReadNext moves that position header by header, and the Find
 * functions loop over it, so each search goes on from where the last one stopped. ReadIffStructure
 * instead takes the bytes in memory, keeps a stack of open holders and returns a node list, or the
 * nodes so far with a fault text. The slot table has no lock.
 */
#include "gamefile/iff_reader.h"

#include <algorithm>
#include <array>
#include <limits>

#include "gamefile/byte_order.h"
#include "gamefile/errors.h"
#include "gamefile/file_access.h"

namespace zkv {

namespace {

// A free slot keeps its old name until IffOpen overwrites it.
struct IffHandleSlot {
  std::string file_name;
  bool free = true;
  std::int64_t position = 0;
};

std::array<IffHandleSlot, kIffHandleCount> g_slots;

// Handles count from 1, so handle 1 is element 0 and 0 is refused. Whether the slot is in use is
// not checked here.
IffHandleSlot& Slot(int handle) {
  if (handle < 1 || handle > kIffHandleCount) throw RangeError();
  return g_slots[static_cast<std::size_t>(handle - 1)];
}

// Widened to 64 bits before the addition, or 0xFFFFFFFF would wrap to 0; here it gives
// 0x100000000. 5 becomes 6, and 6 stays 6.
std::int64_t EvenLength(std::uint32_t length) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(length) + 1) & ~std::uint64_t{1});
}

// What an item reports as its length: longer ones run past any file read here.
std::int32_t ReportedLength(std::int64_t even) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(even, kIffLongestLength));
}

// Positions are kept in 64 bits because a chunk's length can carry them past the 32-bit range;
// this refuses one that an item's offset cannot hold.
std::int32_t CheckedOffset(std::int64_t position) {
  if (position < 0 || position > std::numeric_limits<std::int32_t>::max()) throw RangeError();
  return static_cast<std::int32_t>(position);
}

}  // namespace

std::uint32_t IffLengthAt(const std::string& path, std::int32_t header) {
  std::uint8_t b[4] = {};
  if (ReadBytesAt(path, header + kIffLengthField, b, 4) != 4) {
    throw IoError(kIoReadBeyondEnd, path);
  }
  return LoadBe32(b);
}

// The length is stored big-endian, so the word read from its low half has its bytes swapped.
std::int32_t IffLengthLowWordAt(const std::string& path, std::int32_t header) {
  return SwapBytes16(ReadWordAt(path, header + kIffLengthLowWord));
}

void IffInit() {
  for (auto& slot : g_slots) slot = IffHandleSlot{};
}

// Takes the lowest free slot without touching the file, so a file that cannot be read shows only
// at the first read.
int IffOpen(const std::string& file_name) {
  for (int handle = 1; handle <= kIffHandleCount; ++handle) {
    IffHandleSlot& slot = Slot(handle);
    if (slot.free) {
      slot.free = false;
      slot.file_name = file_name;
      slot.position = 0;
      return handle;
    }
  }
  throw EIffReader_NoFreeFileHandles(file_name);
}

void IffClose(int handle) {
  IffHandleSlot& slot = Slot(handle);
  slot.free = true;
  slot.position = 0;
}

bool IffRewind(int handle) {
  Slot(handle).position = 0;
  return true;
}

bool IffSeek(int handle, std::int32_t position) {
  Slot(handle).position = position;
  return true;
}

std::int64_t IffPosition(int handle) { return Slot(handle).position; }

// Steps into a FORM but over a chunk: a FORM at 0 leaves the position at 12, and a chunk there of
// length 5 leaves it at 12 + 8 + 6 = 26. When a header is cut short and this throws, the slot's
// position stays where it was.
bool IffReadNext(int handle, IffItem& item) {
  IffHandleSlot& slot = Slot(handle);
  const std::string& file = slot.file_name;
  std::int64_t p = slot.position;

  // One read of the whole header (at most 12 bytes); the reads of the parts
  // below look only at what the file really holds.
  std::uint8_t header[12] = {};
  std::int32_t got = 0;
  {
    if (p > std::numeric_limits<std::int32_t>::max()) return false;  // past any 32-bit file
    got = ReadBytesAt(file, static_cast<std::int32_t>(p), header, 12);
  }
  // Too few bytes for an id is the normal end: neither the item nor the position changes, so
  // another call ends the same way.
  if (got < 4) return false;

  item.Offset = CheckedOffset(p);
  const std::string id(reinterpret_cast<const char*>(header), 4);
  p += 4;
  if (id == "FORM") {
    if (got < 8) throw IoError(kIoReadBeyondEnd, file);
    item.Length = ReportedLength(EvenLength(LoadBe32(header + 4)));
    if (got < 12) {
      throw EIffReader_ErrorInForm(
          std::string(reinterpret_cast<const char*>(header + 8), static_cast<std::size_t>(got - 8)),
          item.Offset);
    }
    item.Id.assign(reinterpret_cast<const char*>(header + 8), 4);
    item.HeaderSize = 12;
    // With the 4 added above this passes the 12-byte header, so the next call reads the FORM's
    // first child.
    p += 8;
  } else {
    item.Id = id;
    // A zero byte where an id should begin ends the items, even with data behind it. The position
    // still moves 4 bytes on, so a later call would resume there.
    if (header[0] == 0) {
      slot.position = p;
      item.Length = 0;
      return false;
    }
    if (got < 8) throw EIffReader_ErrorInChunk(item.Id, item.Offset);
    const std::int64_t length = EvenLength(LoadBe32(header + 4));
    item.Length = ReportedLength(length);
    item.HeaderSize = 8;
    // A length that runs past the end of the file only ends the items.
    p = static_cast<std::int64_t>(item.Offset) + 8 + length;
  }
  slot.position = p;
  return true;
}

// Starts at the current position, so repeated calls give successive matches. The id alone decides,
// and a FORM's type matches as well as a chunk's id; IffFindItem tells them apart by header size.
bool IffFindNext(int handle, IffItem& item, const std::string& id) {
  while (IffReadNext(handle, item)) {
    if (item.Id == id) return true;
  }
  item.Offset = -1;
  item.Length = -1;
  return false;
}

bool IffFindItem(int handle, IffItem& item, const std::string& id, std::int32_t header_size) {
  while (IffFindNext(handle, item, id)) {
    if (item.HeaderSize == header_size) return true;
  }
  return false;
}

// On success the position is just behind the FORM's header, so a following IffFindChunk begins
// with its contents, but it does not stop at the FORM's end. A failed search returns the -1 that
// IffFindNext put in the offset.
std::int32_t IffFindForm(int handle, const std::string& type) {
  IffItem item;
  IffFindItem(handle, item, type, 12);
  return item.Offset;
}

std::int32_t IffFindChunk(int handle, const std::string& id) {
  IffItem item;
  IffFindItem(handle, item, id, 8);
  return item.Offset;
}

namespace {

// An id as the messages show it: up to the first zero byte, other bytes that
// are no printable characters as '?'.
std::string ShownId(std::span<const std::uint8_t> id) {
  std::string text;
  for (std::uint8_t c : id) {
    if (c == 0) break;
    text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  return text;
}

std::string Describe(const IffNode& node) {
  return (node.IsForm() ? "the FORM " + node.Id : "the " + node.Id + " chunk") + " at offset " +
         HexOffset(node.Offset);
}

}  // namespace

// The binary search relies on ReadIffStructure adding nodes in ascending offset order.
int IffStructure::Find(std::int32_t offset, std::int32_t header_size) const {
  const auto at = std::lower_bound(Nodes.begin(), Nodes.end(), offset,
                                   [](const IffNode& n, std::int32_t o) { return n.Offset < o; });
  if (at == Nodes.end() || at->Offset != offset || at->HeaderSize != header_size) return -1;
  return static_cast<int>(at - Nodes.begin());
}

// An index outside the list throws from at(). Parents come before their children in the list, so
// the loop ends; a top-level node gives an empty chain.
std::vector<int> IffStructure::Ancestors(int node) const {
  std::vector<int> chain;
  for (int n = Nodes.at(static_cast<std::size_t>(node)).Parent; n >= 0;
       n = Nodes[static_cast<std::size_t>(n)].Parent) {
    chain.push_back(n);
  }
  return chain;
}

IffStructure ReadIffStructure(std::span<const std::uint8_t> file, IffExtent extent) {
  IffStructure s;
  const auto size = static_cast<std::int64_t>(file.size());
  // Checked first because node offsets are 32-bit and node_at narrows to them.
  if (size > std::numeric_limits<std::int32_t>::max()) {
    s.Fault = "the file is longer than the editor reads";
    return s;
  }
  // The header at `at`, of which `room` bytes (8 at least) lie in its holder;
  // a FORM's type is read only when it lies there too.
  const auto node_at = [&](std::int64_t at, std::int64_t room, int parent) {
    IffNode node;
    node.Offset = static_cast<std::int32_t>(at);
    node.Length = LoadBe32(file.data() + at + 4);
    node.Parent = parent;
    if (std::equal(file.begin() + at, file.begin() + at + 4, "FORM")) {
      node.HeaderSize = 12;
      if (room >= 12) node.Id = ShownId(file.subspan(static_cast<std::size_t>(at) + 8, 4));
    } else {
      node.Id = ShownId(file.subspan(static_cast<std::size_t>(at), 4));
    }
    return node;
  };

  // What holds items: a FORM's node, or the file itself (node -1).
  struct Holder {
    int node;
    std::int64_t end;         // of its items
    std::int64_t padded_end;  // where the next item of its own holder begins
  };
  const auto describe = [&](const Holder& holder) {
    return holder.node < 0 ? std::string("the file")
                           : Describe(s.Nodes[static_cast<std::size_t>(holder.node)]);
  };
  // The open holders, innermost last; `at` is where the next item of the innermost begins.
  std::vector<Holder> open;
  std::int64_t at = 0;
  if (extent == IffExtent::kWholeFile) {
    if (size == 0) {
      s.Fault = "the file is empty";
      return s;
    }
    s.FormEnd = size;
    open.push_back({-1, size, size});
  } else {
    if (size < 12 || !std::equal(file.begin(), file.begin() + 4, "FORM")) {
      s.Fault = "the file does not begin with a FORM";
      return s;
    }
    s.Nodes.push_back(node_at(0, size, -1));
    const IffNode& root = s.Nodes[0];
    if (root.Length < 4) {
      s.Fault = Describe(root) + " has no room for its type";
      return s;
    }
    // Compares the end without the pad byte, so a FORM of length 13 passes in a file of 21 bytes
    // although its padded end is 22. FormEnd is then cut to 21.
    if (root.End() > size) {
      s.Fault = "the file's FORM says it is " + std::to_string(root.End()) +
                " bytes long, but the file has " + std::to_string(size);
      return s;
    }
    s.FormEnd = std::min(root.PaddedEnd(), size);
    open.push_back({0, root.End(), root.PaddedEnd()});
    at = 12;
  }

  // Each pass closes a holder or moves at least 8 bytes on, so the loop ends. Example: a FORM at 0
  // of length 18 ends at 26; its chunk at 12 of length 5 ends at 25, padded 26, which closes the
  // FORM.
  while (!open.empty()) {
    const Holder holder = open.back();
    // The position can be one past the end when the last child's pad byte is also the FORM's own:
    // with length 17 the FORM ends at 25, but the child leaves 26.
    if (at >= holder.end) {
      at = holder.padded_end;
      open.pop_back();
      continue;
    }
    const std::int64_t room = holder.end - at;
    // node_at reads 8 bytes unconditionally, so this must come before it.
    if (room < 8) {
      s.Fault = std::to_string(room) + " bytes at offset " + HexOffset(at) +
                " are too few for an item of " + describe(holder);
      return s;
    }
    if (file[static_cast<std::size_t>(at)] == 0) {
      s.Fault = "a zero byte at offset " + HexOffset(at) + " stands where an item of " +
                describe(holder) + " begins";
      return s;
    }
    IffNode node = node_at(at, room, holder.node);
    // Without this a FORM of length 0 would end at its offset + 8 while the walk went on at offset
    // + 12, beyond it.
    if (node.IsForm() && (room < 12 || node.Length < 4)) {
      s.Fault = "the FORM at offset " + HexOffset(at) + " has no room for its type";
      return s;
    }
    // Both ends are tested: the second refuses an odd chunk whose pad byte is missing at the end
    // of a whole file, such as one ending at 25 in a file of 25 bytes.
    if (node.End() > holder.end || node.PaddedEnd() > holder.padded_end) {
      s.Fault = Describe(node) + " (length " + std::to_string(node.Length) +
                ") runs past the end of " + describe(holder);
      return s;
    }
    s.Nodes.push_back(std::move(node));
    // Valid only until the next node is added, since the vector may then move its elements; the
    // holder therefore stores an index.
    const IffNode& added = s.Nodes.back();
    if (added.IsForm()) {
      open.push_back({static_cast<int>(s.Nodes.size() - 1), added.End(), added.PaddedEnd()});
      at = added.Offset + 12;
    } else {
      at = added.PaddedEnd();
    }
  }
  return s;
}

}  // namespace zkv
