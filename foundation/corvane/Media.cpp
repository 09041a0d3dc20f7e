/*
 * Builds positioned reads and writes, big-endian integers, windows and a growable memory store on
 * the three slots of a medium. A call such as ReadBigEndian32 goes through Read to the DoReadAt of
 * the concrete class, and the position advances once that returns. A window translates the offset
 * and calls its parent's slot directly, so the parent's position stays put until SyncParent. The
 * memory medium enlarges its buffer before it copies written bytes in.
 */
#include "foundation/corvane/Media.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/vorlith/Vorlith.h"

namespace NSCorvane {
namespace {

template <typename TException>
[[noreturn]] void Raise() {
  NSVorlith::RaiseWithMessage<TException>("");
}

// Adds as unsigned because signed overflow is undefined; INT64_MAX + 1 becomes INT64_MIN, which
// the bounds check of a read rejects as a negative offset.
std::int64_t WrapAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t WrapSubtract(std::int64_t a, std::uint64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - b);
}

}  // namespace

// Compares length with the room left after offset: offset 8, length 5, size 10 raises because 5 >
// 2. An empty read exactly at the end passes.
void ThrowIfReadOutsideMedia(std::int64_t offset, std::int64_t length, std::int64_t size) {
  // Written so that no sum can overflow, whatever a damaged file claims.
  if (offset < 0 || length < 0 || size < 0 || offset > size || length > size - offset) {
    Raise<NSVorlith::XRead>();
  }
}

// Leaves the position just past the bytes read, so a following Read continues there; calling the
// slot directly would not move it.
void CMedia::ReadAt(std::int64_t offset, std::int64_t length, void* destination) {
  DoReadAt(offset, length, destination);
  fPosition = WrapAdd(offset, length);
}

void CMedia::Read(std::int64_t length, void* destination) {
  DoReadAt(fPosition, length, destination);
  fPosition = WrapAdd(fPosition, length);
}

void CMedia::Write(std::int64_t length, const void* source) {
  DoWriteAt(fPosition, length, source);
  fPosition = WrapAdd(fPosition, length);
}

std::uint32_t CMedia::ReadBigEndian32() {
  std::uint8_t b[4];
  Read(4, b);
  // Shifting makes the result independent of the host's byte order: 00 00 01 02 gives 258. The
  // casts keep a high first byte out of the sign bit of int.
  return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

std::uint16_t CMedia::ReadBigEndian16() {
  std::uint8_t b[2];
  Read(2, b);
  return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::uint8_t CMedia::ReadByte() {
  std::uint8_t b;
  Read(1, &b);
  return b;
}

void CMedia::WriteBigEndian32(std::uint32_t value) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                             static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  Write(4, b);
}

void CMedia::WriteBigEndian16(std::uint16_t value) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  Write(2, b);
}

void CMedia::WriteByte(std::uint8_t value) { Write(1, &value); }

CPartialMedia::CPartialMedia(CMedia& parent, std::uint64_t offset)
    : fWritableParent(&parent), fOffset(offset) {
  // The window starts on the parent's current byte: parent position 20 with offset 12 gives 8. A
  // parent standing before the window gives a negative position.
  fPosition = WrapSubtract(parent.GetPosition(), offset);
}

CPartialMedia::CPartialMedia(CMedia* parent, std::uint64_t offset) : CPartialMedia(*parent, offset) {}

// A negative length becomes 0, so such a window is empty and reading a byte from it raises.
CPartialMedia::CPartialMedia(CMedia& parent, std::uint64_t offset, std::int64_t length)
    : fReadOnlyParent(&parent), fOffset(offset), fLength(length < 0 ? 0 : length) {
  fPosition = WrapSubtract(parent.GetPosition(), offset);
}

CPartialMedia::CPartialMedia(CMedia* parent, std::uint64_t offset, std::int64_t length)
    : CPartialMedia(*parent, offset, length) {}

CPartialMedia::~CPartialMedia() {
  fWritableParent = nullptr;
  fReadOnlyParent = nullptr;
}

void CPartialMedia::DoReadAt(std::int64_t offset, std::int64_t length, void* destination) {
  // The window's own bounds first: a chunk may never read its neighbour,
  // whatever the parent holds beyond it.
  ThrowIfReadOutsideMedia(offset, length, DoGetSize());
  const std::int64_t parentOffset = ToParentOffset(offset);
  if (parentOffset < 0) {
    Raise<NSVorlith::XRead>();
  }
  // The slot is used instead of ReadAt because ReadAt would move the parent's position. When the
  // parent is itself a window, its own bounds are checked in turn.
  Parent()->DoReadAt(parentOffset, length, destination);
}

void CPartialMedia::DoWriteAt(std::int64_t offset, std::int64_t length, const void* source) {
  if (fWritableParent == nullptr) {
    Raise<NSVorlith::XIllegalCallSequence>();
  }
  // Before the window lies the parent's data (a chunk header), not ours.
  const std::int64_t parentOffset = ToParentOffset(offset);
  if (parentOffset < 0 || length < 0) {
    Raise<NSVorlith::XWrite>();
  }
  // No upper bound is tested here; the parent's slot decides, which lets a write through the
  // window extend a growable parent.
  fWritableParent->DoWriteAt(parentOffset, length, source);
}

std::int64_t CPartialMedia::DoGetSize() {
  if (fWritableParent == nullptr) {
    return fLength;
  }
  // Follows the parent as it grows: a parent of 100 bytes and offset 12 give 88. A parent shorter
  // than the offset gives a negative size, which the read check rejects.
  return WrapSubtract(fWritableParent->DoGetSize(), fOffset);
}

// Both conditions are tested before the addition, so the sum cannot overflow. A valid result is
// never negative, which leaves -1 free as the failure mark.
std::int64_t CPartialMedia::ToParentOffset(std::int64_t offset) const {
  if (offset < 0 || fOffset > static_cast<std::uint64_t>(INT64_MAX) ||
      offset > INT64_MAX - static_cast<std::int64_t>(fOffset)) {
    return -1;
  }
  return static_cast<std::int64_t>(fOffset) + offset;
}

void CPartialMedia::SyncParent(bool recursive) {
  CMedia* parent = Parent();
  if (parent == nullptr) {
    return;
  }
  // Reverses the subtraction made in the constructors: window position 8 and offset 12 put the
  // parent at 20. This must precede the recursive step, which passes the parent's new position
  // further up.
  parent->SetPosition(static_cast<std::int64_t>(static_cast<std::uint64_t>(fPosition) + fOffset));
  if (recursive) {
    if (auto* child = dynamic_cast<CABCChildMedia*>(parent)) {
      child->SyncParent(true);
    }
  }
}

COwnedMemoryMedia::COwnedMemoryMedia(std::int64_t capacity) {
  if (capacity > 0) {
    if (static_cast<std::uint64_t>(capacity) > fBytes.max_size()) {
      throw std::bad_alloc();
    }
    // Only capacity is reserved; the size stays 0 until something is written.
    fBytes.reserve(static_cast<size_t>(capacity));
  }
}

COwnedMemoryMedia::COwnedMemoryMedia(CMedia& source) : CMedia(source) {
  const std::int64_t size = source.DoGetSize();
  if (size > 0) {
    EnsureSize(size);
    // The base copy has already taken over the position; reading through the slot leaves the
    // source's own position alone.
    source.DoReadAt(0, size, fBytes.data());
  }
}

COwnedMemoryMedia::COwnedMemoryMedia(std::int64_t count, const void* bytes) {
  if (count > 0) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    fBytes.assign(first, first + count);
  }
}

void COwnedMemoryMedia::DoReadAt(std::int64_t offset, std::int64_t length, void* destination) {
  // An empty read succeeds at any offset and never hands memcpy the possibly null data pointer of
  // an empty vector.
  if (length == 0) {
    return;
  }
  ThrowIfReadOutsideMedia(offset, length, DoGetSize());
  std::memcpy(destination, fBytes.data() + offset, static_cast<size_t>(length));
}

void COwnedMemoryMedia::DoWriteAt(std::int64_t offset, std::int64_t length, const void* source) {
  if (length <= 0) {
    return;
  }
  if (offset < 0) {
    Raise<NSVorlith::XWrite>();
  }
  if (offset > INT64_MAX - length) {
    throw std::bad_alloc();
  }
  // Growth may move the buffer, so its address is fetched only afterwards.
  EnsureSize(offset + length);
  std::memcpy(fBytes.data() + offset, source, static_cast<size_t>(length));
}

// The returned pointer is valid only until the medium grows again, and the caller has to add the
// position itself.
std::uint8_t* COwnedMemoryMedia::GetWritableData(std::int64_t count) {
  // The position is unchecked, so the end it asks for may not fit 64 bits.
  if (count > 0 && fPosition > INT64_MAX - count) {
    throw std::bad_alloc();
  }
  EnsureSize(fPosition + count);
  return fBytes.data();
}

// Grows only; a count below the current size changes nothing.
void COwnedMemoryMedia::EnsureSize(std::int64_t count) {
  if (count <= 0) {
    return;
  }
  // Also keeps the growth arithmetic below from overflowing: three times
  // the shortfall must fit, and so must the capacity it asks for.
  if (static_cast<std::uint64_t>(count) > fBytes.max_size() / 3) {
    throw std::bad_alloc();
  }
  const auto capacity = static_cast<std::int64_t>(fBytes.capacity());
  if (capacity < count) {
    // Grows by the larger of a quarter of the capacity (at least 100) and one and a half times the
    // shortfall. From 1000, a count of 1001 reserves 1250 and a count of 2000 reserves 2500.
    const std::int64_t step = std::max<std::int64_t>(100, capacity / 4);
    const std::int64_t need = (count - capacity) * 3 / 2;
    fBytes.reserve(static_cast<size_t>(capacity + std::max(step, need)));
  }
  if (static_cast<std::int64_t>(fBytes.size()) < count) {
    fBytes.resize(static_cast<size_t>(count), 0);
  }
}

}  // namespace NSCorvane
