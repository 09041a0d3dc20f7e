// Readers and writers of IFF and RIFF chunk files: four-character ids, 32-bit
// sizes (big-endian for IFF, little-endian for RIFF), one zero pad byte after
// odd data, and FORM, CAT , LIST and RIFF groups. Every chunk file the program
// handles itself (slice-loop files, preferences, MIDI, SoundFont, AKP) goes
// through this layer.
//
// Two generations live side by side: CIFFWriter / CIFFReader work on one level
// (the MIDI writer and the older slice files use them); CIFFWriter2 /
// CIFFReader2 nest, each child working inside a window medium that covers
// exactly its chunk's data, and CIFFFileWriter / CIFFFileReader keep a stack of
// such levels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/corvane/Media.h"

namespace NSCorvane {

// A four-character code: the first character is the most significant byte.
constexpr uint32_t MakeFourCharCode(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
         (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

constexpr uint32_t kIFFFormID = MakeFourCharCode("FORM");
constexpr uint32_t kIFFCatID = MakeFourCharCode("CAT ");
constexpr uint32_t kIFFListID = MakeFourCharCode("LIST");
constexpr uint32_t kRIFFID = MakeFourCharCode("RIFF");

// Kinds of TIFFChunkInfo.
constexpr int32_t kIFFNoChunk = -1;
constexpr int32_t kIFFPlainChunk = 0;
constexpr int32_t kIFFFormChunk = 1;
constexpr int32_t kIFFCatChunk = 2;
constexpr int32_t kIFFListChunk = 3;
constexpr int32_t kIFFRIFFChunk = 4;

// Byte-order modes of a top-level second-generation reader or writer.
constexpr int kIFFBigEndianSizes = 0;
constexpr int kIFFLittleEndianSizes = 1;

// Placeholder size of a first-generation chunk until it is ended.
constexpr uint32_t kIFFUnpatchedChunkSize = 0xadde1ab0u;

// Describes one chunk or group that was begun or found.
class TIFFChunkInfo {
 public:
  TIFFChunkInfo() = default;
  TIFFChunkInfo(int32_t kind, uint32_t groupID, uint32_t id, int64_t startPosition, int64_t size)
      : fKind(kind), fGroupID(groupID), fID(id), fStart(startPosition), fSize(size) {}

  int32_t GetKind() const { return fKind; }
  uint32_t GetGroupID() const { return fGroupID; }
  uint32_t GetID() const { return fID; }
  bool HasID(uint32_t code) const { return fID == code; }
  int64_t GetStartPosition() const { return fStart; }
  int64_t GetSize() const { return fSize; }
  // 8 for a plain chunk, 12 for a group; any other kind is a programming
  // error and raises a plain std::exception.
  int64_t GetHeaderSize() const;
  // The data bytes after the header; XFormatViolation for a group whose
  // size field cannot even hold its type.
  int64_t GetDataSize() const;

 private:
  int32_t fKind = kIFFNoChunk;
  uint32_t fGroupID = 0;
  uint32_t fID = 0;
  int64_t fStart = 0;
  int64_t fSize = 0;
};

// How sizes are stored: chosen once per top-level object, inherited by children.
class TIFFSizeCoder {
 public:
  explicit TIFFSizeCoder(bool littleEndian = false) : fLittleEndian(littleEndian) {}
  bool IsLittleEndian() const { return fLittleEndian; }
  void Write(CMedia& media, uint32_t size) const;
  uint32_t Read(CMedia& media) const;

 private:
  bool fLittleEndian;
};

// ---------------------------------------------------------------- first generation

// Writes one chunk at a time; sizes are big-endian.
class CIFFWriter {
 public:
  explicit CIFFWriter(CMedia& media);
  virtual ~CIFFWriter() = default;
  CIFFWriter(const CIFFWriter&) = delete;
  CIFFWriter& operator=(const CIFFWriter&) = delete;

  void DisablePadding() { fPad = false; }
  CMedia& GetMedia() { return *fMedia; }

  void BeginChunk(uint32_t id);
  void PatchChunkSize(int64_t start);
  void EndChunk();
  void WriteChunk(uint32_t id, const void* data, int64_t length);

 private:
  bool fPad = true;
  int64_t fChunkStart = kIFFUnpatchedChunkSize;
  CMedia* fMedia;
};

// Finds chunks inside the one top-level group of a medium; sizes are big-endian.
class CIFFReader {
 public:
  CIFFReader(CMedia& media, uint32_t expectedGroupID);
  virtual ~CIFFReader() = default;
  CIFFReader(const CIFFReader&) = delete;
  CIFFReader& operator=(const CIFFReader&) = delete;

  CMedia& GetMedia() { return *fMedia; }

  void ReadChunkHeader(uint32_t& id, uint32_t& size);
  // True with the chunk's data size, the medium positioned at its data.
  bool FindChunk(uint32_t id, uint32_t& size);
  // Reads length bytes from offset within the chunk's data; false when the
  // chunk is absent. A range that passes the end of the chunk is a format
  // violation.
  bool ReadChunkData(uint32_t id, void* destination, int64_t offset, int64_t length, uint32_t& size);
  bool ReadChunkAt(uint32_t id, void* destination, int64_t offset, int64_t length);
  bool ReadChunk(uint32_t id, void* destination, int64_t length);

 private:
  bool fPad = true;
  uint32_t fExpectedGroupID;
  CMedia* fMedia;
};

// ---------------------------------------------------------------- second generation

class CIFFWriter2 {
 public:
  // A top-level writer over the medium (byteOrderMode kIFFBigEndianSizes or
  // kIFFLittleEndianSizes).
  CIFFWriter2(CMedia& media, int byteOrderMode);
  // A writer for the data of a chunk begun on the parent.
  CIFFWriter2(CIFFWriter2& parent, const TIFFChunkInfo& chunk);
  virtual ~CIFFWriter2();
  CIFFWriter2(const CIFFWriter2&) = delete;
  CIFFWriter2& operator=(const CIFFWriter2&) = delete;

  CMedia& GetMedia() { return *fMedia; }
  const TIFFChunkInfo& GetChunkInfo() const { return fChunk; }

  TIFFChunkInfo BeginChunk(uint32_t id);
  TIFFChunkInfo BeginList(uint32_t type);
  TIFFChunkInfo BeginCat(uint32_t type);
  TIFFChunkInfo BeginForm(uint32_t type);
  // Patches the size of a chunk begun on this writer and pads it; dataSize
  // is the number of data bytes written after its header.
  void EndChunk(const TIFFChunkInfo& chunk, int64_t dataSize);
  // An open-ended window at the chunk's data.
  std::unique_ptr<CPartialMedia> CreateChunkMedia(const TIFFChunkInfo& chunk);
  // A whole chunk; returns the bytes written including header and pad.
  int64_t WriteChunk(uint32_t id, int64_t length, const void* data);

 protected:
  TIFFChunkInfo BeginGroup(int32_t kind, uint32_t groupID, uint32_t type);

 private:
  std::unique_ptr<CPartialMedia> fOwnedMedia;
  CMedia* fMedia;
  TIFFChunkInfo fChunk;
  TIFFSizeCoder fSizeCoder;
};

// A second-generation writer with little-endian sizes that can open RIFF groups.
class CRIFFWriter2 : public CIFFWriter2 {
 public:
  explicit CRIFFWriter2(CMedia& media);
  CRIFFWriter2(CIFFWriter2& parent, const TIFFChunkInfo& chunk);

  TIFFChunkInfo OpenRIFF(uint32_t formType);
};

class CIFFReader2 {
 public:
  CIFFReader2(CMedia& media, int byteOrderMode);
  // A reader of the contents of a chunk found on the parent.
  CIFFReader2(CIFFReader2& parent, const TIFFChunkInfo& chunk);
  virtual ~CIFFReader2();
  CIFFReader2(const CIFFReader2&) = delete;
  CIFFReader2& operator=(const CIFFReader2&) = delete;

  CMedia& GetMedia() { return *fMedia; }
  const TIFFChunkInfo& GetChunkInfo() const { return fChunk; }

  // Reads the header at the position; the position ends after it.
  virtual TIFFChunkInfo ReadChunkHeader();

  bool FindFirstChunk(TIFFChunkInfo& found);
  bool FindNextChunk(const TIFFChunkInfo& previous, TIFFChunkInfo& found);
  bool FindChunk(uint32_t id, TIFFChunkInfo& found);
  bool FindForm(uint32_t type, TIFFChunkInfo& found);
  bool FindCat(uint32_t type, TIFFChunkInfo& found);
  bool FindList(uint32_t type, TIFFChunkInfo& found);
  int64_t CountChunks();

  // A fixed read-only window on the chunk's data.
  std::unique_ptr<CPartialMedia> CreateChunkMedia(const TIFFChunkInfo& chunk);
  std::unique_ptr<CPartialMedia> OpenChunkMedia(uint32_t id);
  // Reads the chunk's whole data (GetDataSize bytes) into destination.
  void ReadChunkData(const TIFFChunkInfo& chunk, void* destination);

 private:
  bool FindGroupOrChunk(int32_t kind, uint32_t id, TIFFChunkInfo& found);

  std::unique_ptr<CPartialMedia> fOwnedMedia;
  CMedia* fMedia;
  TIFFChunkInfo fChunk;
  TIFFSizeCoder fSizeCoder;
};

// ---------------------------------------------------------------- level stacks

// Writes nested chunks by entering and leaving them; the destructor closes
// every level still open, so an abandoned file still gets its sizes patched.
class CIFFFileWriter {
 public:
  CIFFFileWriter(CMedia& media, int byteOrderMode);
  virtual ~CIFFFileWriter();
  CIFFFileWriter(const CIFFFileWriter&) = delete;
  CIFFFileWriter& operator=(const CIFFFileWriter&) = delete;

  void EnterChunk(uint32_t id);
  void EnterCat(uint32_t type);
  void LeaveChunk();
  // Inside a chunk: the window on its data.
  CMedia& GetMedia() { return fCurrent->GetMedia(); }

  struct CIFFFileLevel {
    std::shared_ptr<CIFFWriter2> fParent;
    std::shared_ptr<CIFFWriter2> fChild;
    TIFFChunkInfo fChunk;
  };

 private:
  void PushLevel(const TIFFChunkInfo& chunk);

  std::shared_ptr<CIFFWriter2> fCurrent;
  std::vector<std::shared_ptr<CIFFFileLevel>> fLevels;
};

class CIFFFileReader {
 public:
  CIFFFileReader(CMedia& media, int byteOrderMode);
  virtual ~CIFFFileReader();
  CIFFFileReader(const CIFFFileReader&) = delete;
  CIFFFileReader& operator=(const CIFFFileReader&) = delete;

  bool EnterFirstChunk();
  bool EnterNextChunk();
  bool EnterChunk(uint32_t id);
  bool EnterForm(uint32_t type);
  bool EnterCat(uint32_t type);
  void EnterChunkOrThrow(uint32_t id);
  void EnterCatOrThrow(uint32_t type);
  void LeaveChunk();

  const TIFFChunkInfo& GetCurrentChunk() const;
  int64_t GetChunkDataSize() const;
  int64_t CountChunks() { return fCurrent->CountChunks(); }
  std::unique_ptr<CPartialMedia> OpenChunkMedia(uint32_t id) { return fCurrent->OpenChunkMedia(id); }
  CMedia& GetMedia() { return fCurrent->GetMedia(); }

  struct CIFFFileLevel {
    std::shared_ptr<CIFFReader2> fParent;
    std::shared_ptr<CIFFReader2> fChild;
    TIFFChunkInfo fChunk;
  };

 private:
  void PushLevel(const TIFFChunkInfo& chunk);
  void RequireLevel() const;
  // Enters what the search on the current reader finds.
  bool EnterFound(bool (CIFFReader2::*find)(uint32_t, TIFFChunkInfo&), uint32_t id);

  std::shared_ptr<CIFFReader2> fCurrent;
  std::vector<std::shared_ptr<CIFFFileLevel>> fLevels;
};

}  // namespace NSCorvane
