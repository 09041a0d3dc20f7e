// A medium is a random-access store of bytes with a current position. Every
// reader and writer of bytes in the program (chunk files, exports, clipboard
// data, resources, preferences) works on a CMedia. A medium implements three
// slots; positions, big-endian integers and windows are built on them once.
#pragma once

#include <cstdint>
#include <vector>

namespace NSCorvane {

// Offsets, lengths and sizes are signed 64-bit. Failures are exceptions; a
// read outside the store raises XRead.
class IMediaImplementation {
 public:
  // Copies length bytes that start at the absolute offset; moves no position.
  virtual void DoReadAt(std::int64_t offset, std::int64_t length, void* destination) = 0;
  virtual void DoWriteAt(std::int64_t offset, std::int64_t length, const void* source) = 0;
  virtual std::int64_t DoGetSize() = 0;
  virtual ~IMediaImplementation() = default;
};

// Raises XRead unless 0 <= offset and offset + length <= size (length >= 0).
// Media implementations check every read with it.
void ThrowIfReadOutsideMedia(std::int64_t offset, std::int64_t length, std::int64_t size);

// The position moves only after the slot has returned, so an operation that
// raises leaves it where it was.
class CMedia : public IMediaImplementation {
 public:
  CMedia() = default;
  CMedia(const CMedia& other) = default;
  CMedia& operator=(const CMedia& other) = default;

  std::int64_t GetSize() { return DoGetSize(); }
  void ReadAt(std::int64_t offset, std::int64_t length, void* destination);
  void Read(std::int64_t length, void* destination);
  void Write(std::int64_t length, const void* source);

  std::int64_t GetPosition() const { return fPosition; }
  // No range check: the position may lie past the end.
  void SetPosition(std::int64_t position) { fPosition = position; }
  // Positions wrap instead of overflowing; a wrapped one fails its next read.
  void Skip(std::int64_t count) {
    fPosition =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(fPosition) + static_cast<std::uint64_t>(count));
  }

  std::uint32_t ReadBigEndian32();
  std::uint16_t ReadBigEndian16();
  std::uint8_t ReadByte();
  void WriteBigEndian32(std::uint32_t value);
  void WriteBigEndian16(std::uint16_t value);
  void WriteByte(std::uint8_t value);

 protected:
  std::int64_t fPosition = 0;
};

// A window on a parent medium. It keeps its own position; the parent's moves
// only when SyncParent copies it back.
class CABCChildMedia : public CMedia {
 public:
  // Sets the parent's position to the same absolute byte as this window's;
  // recursive goes on up through parents that are windows themselves.
  virtual void SyncParent(bool recursive) = 0;
};

// A window that starts at offset in its parent: open-ended and writable (the
// data of a chunk being written), or of fixed length and read-only (the data
// of a chunk being read). It does not own its parent and must not outlive it.
class CPartialMedia : public CABCChildMedia {
 public:
  // Open-ended writable window; its size is the parent's size minus offset.
  CPartialMedia(CMedia& parent, std::uint64_t offset);
  CPartialMedia(CMedia* parent, std::uint64_t offset);
  // Fixed read-only window of length bytes; writing raises XIllegalCallSequence.
  CPartialMedia(CMedia& parent, std::uint64_t offset, std::int64_t length);
  CPartialMedia(CMedia* parent, std::uint64_t offset, std::int64_t length);
  ~CPartialMedia() override;

  void DoReadAt(std::int64_t offset, std::int64_t length, void* destination) override;
  void DoWriteAt(std::int64_t offset, std::int64_t length, const void* source) override;
  std::int64_t DoGetSize() override;
  void SyncParent(bool recursive) override;

  std::uint64_t GetOffset() const { return fOffset; }
  bool IsOpenEnded() const { return fWritableParent != nullptr; }

 private:
  CMedia* Parent() const { return fWritableParent != nullptr ? fWritableParent : fReadOnlyParent; }
  // The parent's offset of a window offset, or -1 when it would overflow.
  std::int64_t ToParentOffset(std::int64_t offset) const;

  CMedia* fWritableParent = nullptr;
  CMedia* fReadOnlyParent = nullptr;
  std::uint64_t fOffset = 0;
  std::int64_t fLength = -1;
};

// A growable medium in memory. Writes past the end grow it (gaps are zero);
// it grows in steps so that writers appending small fields do not reallocate
// on every write.
class COwnedMemoryMedia : public CMedia {
 public:
  explicit COwnedMemoryMedia(std::int64_t capacity = 0);
  // All of the source's bytes, and its position; the source's position is
  // not touched.
  explicit COwnedMemoryMedia(CMedia& source);
  COwnedMemoryMedia(std::int64_t count, const void* bytes);

  void DoReadAt(std::int64_t offset, std::int64_t length, void* destination) override;
  // Zero or negative lengths write nothing; a negative offset raises XWrite.
  void DoWriteAt(std::int64_t offset, std::int64_t length, const void* source) override;
  std::int64_t DoGetSize() override { return static_cast<std::int64_t>(fBytes.size()); }

  const std::uint8_t* GetData() const { return fBytes.data(); }
  std::uint8_t* GetData() { return fBytes.data(); }
  // Makes room for count bytes from the position on (which does not move)
  // and answers the first byte of the medium.
  std::uint8_t* GetWritableData(std::int64_t count);
  void EnsureSize(std::int64_t count);

 private:
  std::vector<std::uint8_t> fBytes;
};

}  // namespace NSCorvane
