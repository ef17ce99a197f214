#include "gamefile/iff_reader.h"

#include <array>
#include <limits>

#include "gamefile/errors.h"
#include "gamefile/file_access.h"

namespace zkv {

namespace {

struct IffHandleSlot {
  std::string file_name;
  bool free = true;
  std::int64_t position = 0;
};

std::array<IffHandleSlot, kIffHandleCount> g_slots;

IffHandleSlot& Slot(int handle) {
  if (handle < 1 || handle > kIffHandleCount) throw RangeError();
  return g_slots[static_cast<std::size_t>(handle - 1)];
}

std::uint32_t BigEndian32(const std::uint8_t* b) {
  return (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
         (static_cast<std::uint32_t>(b[2]) << 8) | static_cast<std::uint32_t>(b[3]);
}

std::int32_t EvenLength(std::uint32_t length) {
  const std::uint64_t even = (static_cast<std::uint64_t>(length) + 1) & ~std::uint64_t{1};
  if (even > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    throw RangeError();
  }
  return static_cast<std::int32_t>(even);
}

std::int32_t CheckedOffset(std::int64_t position) {
  if (position < 0 || position > std::numeric_limits<std::int32_t>::max()) throw RangeError();
  return static_cast<std::int32_t>(position);
}

}  // namespace

void IffInit() {
  for (auto& slot : g_slots) slot = IffHandleSlot{};
}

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
  if (got < 4) return false;

  item.Offset = CheckedOffset(p);
  const std::string id(reinterpret_cast<const char*>(header), 4);
  p += 4;
  if (id == "FORM") {
    if (got < 8) throw IoError(kIoReadBeyondEnd, file);
    item.Length = EvenLength(BigEndian32(header + 4));
    if (got < 12) {
      throw EIffReader_ErrorInForm(
          std::string(reinterpret_cast<const char*>(header + 8), static_cast<std::size_t>(got - 8)),
          item.Offset);
    }
    item.Id.assign(reinterpret_cast<const char*>(header + 8), 4);
    item.HeaderSize = 12;
    p += 8;
  } else {
    item.Id = id;
    if (header[0] == 0) {
      slot.position = p;
      item.Length = 0;
      return false;
    }
    if (got < 8) throw EIffReader_ErrorInChunk(item.Id, item.Offset);
    item.Length = EvenLength(BigEndian32(header + 4));
    item.HeaderSize = 8;
    p = static_cast<std::int64_t>(item.Offset) + 8 + item.Length;
  }
  slot.position = p;
  return true;
}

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

}  // namespace zkv
