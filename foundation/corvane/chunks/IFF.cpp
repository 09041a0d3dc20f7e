/*
 * Reads and writes chunked containers, in which a four-byte ID and a four-byte size precede the
 * data. CIFFWriter and CIFFReader handle the chunks of one group directly on the medium, with
 * big-endian sizes. CIFFWriter2 and CIFFReader2 describe each chunk by a TIFFChunkInfo, choose the
 * byte order of the sizes and open windows onto a chunk's data, in which further chunks can lie.
 * CIFFFileWriter and CIFFFileReader stack such windows as levels: entering pushes one, leaving
 * returns to its parent. Writers put a placeholder in the size field and patch it when the chunk
 * ends, so every begin needs its end.
 */
#include "foundation/corvane/chunks/IFF.h"

#include <exception>

#include "foundation/corvane/chunks/ChunkFailures.h"

namespace NSCorvane {

using NSChunkDetails::RaiseFormatViolation;
using NSChunkDetails::RaiseIllegalCallSequence;

namespace {

// The cast gives null for a medium that is not a child, so the writers can call this without
// knowing whether they work on a window.
void SyncIfWindow(CMedia& media) {
  if (auto* child = dynamic_cast<CABCChildMedia*>(&media)) child->SyncParent(false);
}

bool IsValidCodeCharacter(uint8_t c, bool first) { return c >= (first ? 0x21 : 0x20) && c <= 0x7E; }

// All four bytes must be printable ASCII, and only the first may not be a space: "fmt " passes, "
// fmt" does not.
bool IsValidCode(uint32_t code) {
  return IsValidCodeCharacter(uint8_t(code >> 24), true) &&
         IsValidCodeCharacter(uint8_t(code >> 16), false) &&
         IsValidCodeCharacter(uint8_t(code >> 8), false) && IsValidCodeCharacter(uint8_t(code), false);
}

// Negative when the position lies past the end, so the callers' "fewer than n bytes" tests catch
// that case too.
int64_t BytesAfter(CMedia& media, int64_t position) { return media.GetSize() - position; }

// Puts the medium's position back however the scope is left.
class CPositionKeeper {
 public:
  explicit CPositionKeeper(CMedia& media) : fMedia(media), fPosition(media.GetPosition()) {}
  // Holds a reference, so the medium must outlive the keeper.
  ~CPositionKeeper() { fMedia.SetPosition(fPosition); }
  CPositionKeeper(const CPositionKeeper&) = delete;
  CPositionKeeper& operator=(const CPositionKeeper&) = delete;

 private:
  CMedia& fMedia;
  int64_t fPosition;
};

}  // namespace

// ---------------------------------------------------------------- TIFFChunkInfo

int64_t TIFFChunkInfo::GetHeaderSize() const {
  if (fKind == kIFFPlainChunk) return 8;
  // A group has 4 bytes more than a plain chunk because its type follows the size. The range test
  // relies on the group kinds being numbered in one run.
  if (fKind >= kIFFFormChunk && fKind <= kIFFRIFFChunk) return 12;
  throw std::exception();
}

int64_t TIFFChunkInfo::GetDataSize() const {
  if (fKind == kIFFPlainChunk) return fSize;
  // The stored size of a group counts its type, so less than 4 cannot be valid; a size of 14 means
  // 10 bytes of data.
  if (fSize < 4) RaiseFormatViolation();
  return fSize - 4;
}

// ---------------------------------------------------------------- TIFFSizeCoder

void TIFFSizeCoder::Write(CMedia& media, uint32_t size) const {
  if (!fLittleEndian) {
    media.WriteBigEndian32(size);
    return;
  }
  // Only the size changes byte order, never the ID. 0x00000102 is stored as 02 01 00 00 here and
  // as 00 00 01 02 in the other order.
  const uint8_t bytes[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
  media.Write(4, bytes);
}

uint32_t TIFFSizeCoder::Read(CMedia& media) const {
  if (!fLittleEndian) return media.ReadBigEndian32();
  uint8_t bytes[4];
  media.Read(4, bytes);
  return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
         (uint32_t(bytes[3]) << 24);
}

// ---------------------------------------------------------------- CIFFWriter

CIFFWriter::CIFFWriter(CMedia& media) : fMedia(&media) {}

// Only one start is remembered, so a chunk must be ended before the next one begins.
void CIFFWriter::BeginChunk(uint32_t id) {
  fChunkStart = fMedia->GetPosition();
  fMedia->WriteBigEndian32(id);
  fMedia->WriteBigEndian32(kIFFUnpatchedChunkSize);
}

void CIFFWriter::PatchChunkSize(int64_t start) {
  const int64_t end = fMedia->GetPosition();
  // For a chunk at 12 that ends at 25 the size is 5. It goes to position 16, behind the ID, and
  // the medium then returns to 25.
  const int64_t size = end - start - 8;
  fMedia->SetPosition(start + 4);
  fMedia->WriteBigEndian32(uint32_t(size));
  fMedia->SetPosition(end);
  // The pad byte comes after the size is stored and is not counted in it: 5 data bytes still say
  // 5, but the next chunk starts at an even distance.
  if (fPad && (size & 1) != 0) fMedia->WriteByte(0);
}

void CIFFWriter::EndChunk() {
  // Without an open chunk the placeholder would be taken for a position
  // nearly 4 GB into the medium.
  if (fChunkStart == kIFFUnpatchedChunkSize) RaiseIllegalCallSequence();
  const int64_t start = fChunkStart;
  // Cleared before patching, so that the chunk no longer counts as open even if the patch raises.
  fChunkStart = kIFFUnpatchedChunkSize;
  PatchChunkSize(start);
  SyncIfWindow(*fMedia);
}

void CIFFWriter::WriteChunk(uint32_t id, const void* data, int64_t length) {
  BeginChunk(id);
  fMedia->Write(length, data);
  SyncIfWindow(*fMedia);
  EndChunk();
}

// ---------------------------------------------------------------- CIFFReader

CIFFReader::CIFFReader(CMedia& media, uint32_t expectedGroupID)
    : fExpectedGroupID(expectedGroupID), fMedia(&media) {}

void CIFFReader::ReadChunkHeader(uint32_t& id, uint32_t& size) {
  if (BytesAfter(*fMedia, fMedia->GetPosition()) < 8) RaiseFormatViolation();
  id = fMedia->ReadBigEndian32();
  size = fMedia->ReadBigEndian32();
}

// Leaves the medium at the first data byte of the chunk found, which ReadChunkData relies on. The
// search restarts at the group's beginning on every call, so the first chunk with the ID wins.
bool CIFFReader::FindChunk(uint32_t id, uint32_t& size) {
  fMedia->SetPosition(0);
  const int64_t mediaSize = fMedia->GetSize();
  // The group header alone takes 12 bytes.
  if (mediaSize < 12) RaiseFormatViolation();
  const uint32_t groupID = fMedia->ReadBigEndian32();
  int64_t groupSize = fMedia->ReadBigEndian32();
  fMedia->ReadBigEndian32();  // the group's type
  if (groupID != fExpectedGroupID || groupSize < 4) RaiseFormatViolation();
  // A group that claims more than the medium holds is cut down instead of rejected: size 1000 in a
  // medium of 500 bytes becomes 492, and the group ends at 500.
  if (groupSize + 8 > mediaSize) groupSize = mediaSize - 8;
  const int64_t groupEnd = groupSize + 8;

  int64_t chunkStart = 12;
  // A first header that passes the group's end belongs to whatever follows it.
  if (chunkStart + 8 > groupEnd) return false;
  uint32_t chunkID = 0;
  uint32_t chunkSize = 0;
  ReadChunkHeader(chunkID, chunkSize);
  while (chunkID != id) {
    // With padding on, a chunk at 12 with size 5 leads to 12 + 5 + 8 = 25 and then to 26.
    chunkStart += int64_t(chunkSize) + 8;
    if (fPad && (chunkSize & 1) != 0) chunkStart += 1;
    if (chunkStart + 8 >= groupEnd) return false;
    fMedia->SetPosition(chunkStart);
    ReadChunkHeader(chunkID, chunkSize);
  }
  size = chunkSize;
  return true;
}

// False means only that the chunk is missing; a range that does not fit raises. The size is
// already set when the range is checked.
bool CIFFReader::ReadChunkData(uint32_t id, void* destination, int64_t offset, int64_t length,
                               uint32_t& size) {
  if (!FindChunk(id, size)) return false;
  // The range must lie inside the chunk: a short chunk must never hand out
  // the bytes of the chunk after it.
  if (offset < 0 || length < 0 || offset > int64_t(size) || length > int64_t(size) - offset)
    RaiseFormatViolation();
  // The chunk's own size may promise more than the medium has left, so the range is checked
  // against the medium as well.
  if (offset + length > BytesAfter(*fMedia, fMedia->GetPosition())) RaiseFormatViolation();
  fMedia->Skip(offset);
  fMedia->Read(length, destination);
  return true;
}

bool CIFFReader::ReadChunkAt(uint32_t id, void* destination, int64_t offset, int64_t length) {
  uint32_t size = 0;
  return ReadChunkData(id, destination, offset, length, size);
}

bool CIFFReader::ReadChunk(uint32_t id, void* destination, int64_t length) {
  uint32_t size = 0;
  return ReadChunkData(id, destination, 0, length, size);
}

// ---------------------------------------------------------------- CIFFWriter2

CIFFWriter2::CIFFWriter2(CMedia& media, int byteOrderMode)
    : fMedia(&media), fSizeCoder(byteOrderMode == kIFFLittleEndianSizes) {}

// The child writes into a window that begins behind the chunk's header and takes over the parent's
// byte order. The window rests on the parent's medium, which must outlive it.
CIFFWriter2::CIFFWriter2(CIFFWriter2& parent, const TIFFChunkInfo& chunk)
    : fOwnedMedia(parent.CreateChunkMedia(chunk)),
      fMedia(fOwnedMedia.get()),
      fChunk(chunk),
      fSizeCoder(parent.fSizeCoder) {}

CIFFWriter2::~CIFFWriter2() = default;

// The returned info is the only record of where the chunk starts; the caller must keep it for
// EndChunk.
TIFFChunkInfo CIFFWriter2::BeginChunk(uint32_t id) {
  const int64_t start = fMedia->GetPosition();
  fMedia->WriteBigEndian32(id);
  fSizeCoder.Write(*fMedia, 0);
  return TIFFChunkInfo(kIFFPlainChunk, 0, id, start, 0);
}

TIFFChunkInfo CIFFWriter2::BeginGroup(int32_t kind, uint32_t groupID, uint32_t type) {
  const int64_t start = fMedia->GetPosition();
  fMedia->WriteBigEndian32(groupID);
  fSizeCoder.Write(*fMedia, 0);
  fMedia->WriteBigEndian32(type);
  // For a group the info carries the type as its ID, not the group ID, which is why searches for
  // groups compare types.
  return TIFFChunkInfo(kind, kind == kIFFRIFFChunk ? kRIFFID : 0, type, start, 0);
}

TIFFChunkInfo CIFFWriter2::BeginList(uint32_t type) { return BeginGroup(kIFFListChunk, kIFFListID, type); }
TIFFChunkInfo CIFFWriter2::BeginCat(uint32_t type) { return BeginGroup(kIFFCatChunk, kIFFCatID, type); }
TIFFChunkInfo CIFFWriter2::BeginForm(uint32_t type) { return BeginGroup(kIFFFormChunk, kIFFFormID, type); }

// Works from the chunk's start and the given data size, not from the current position, so it does
// not matter where writing through a window left the medium.
void CIFFWriter2::EndChunk(const TIFFChunkInfo& chunk, int64_t dataSize) {
  const int64_t headerSize = chunk.GetHeaderSize();
  const int64_t start = chunk.GetStartPosition();
  fMedia->SetPosition(start + 4);
  // The type counts as part of a group: 10 data bytes store 14, and the end lies 12 + 10 = 22
  // bytes after the start.
  const int64_t sizeField = chunk.GetKind() == kIFFPlainChunk ? dataSize : dataSize + 4;
  fSizeCoder.Write(*fMedia, uint32_t(sizeField));
  const int64_t end = start + headerSize + dataSize;
  fMedia->SetPosition(end);
  // The pad depends on the end position, and FindNextChunk rounds up the same way. A plain chunk
  // at 0 with 5 data bytes ends at 13, so the next begins at 14.
  if ((end & 1) != 0) fMedia->WriteByte(0);
  SyncIfWindow(*fMedia);
}

std::unique_ptr<CPartialMedia> CIFFWriter2::CreateChunkMedia(const TIFFChunkInfo& chunk) {
  // No length is passed, since the data size is not known until the chunk ends.
  return std::make_unique<CPartialMedia>(fMedia, uint64_t(chunk.GetStartPosition() + chunk.GetHeaderSize()));
}

int64_t CIFFWriter2::WriteChunk(uint32_t id, int64_t length, const void* data) {
  const TIFFChunkInfo chunk = BeginChunk(id);
  {
    std::unique_ptr<CPartialMedia> window = CreateChunkMedia(chunk);
    window->Write(length, data);
  }
  EndChunk(chunk, length);
  // The result includes header and pad: 5 data bytes written at position 0 give 14.
  return fMedia->GetPosition() - chunk.GetStartPosition();
}

// ---------------------------------------------------------------- CRIFFWriter2

CRIFFWriter2::CRIFFWriter2(CMedia& media) : CIFFWriter2(media, kIFFLittleEndianSizes) {}

CRIFFWriter2::CRIFFWriter2(CIFFWriter2& parent, const TIFFChunkInfo& chunk) : CIFFWriter2(parent, chunk) {}

TIFFChunkInfo CRIFFWriter2::OpenRIFF(uint32_t formType) {
  // Uses the kind for which BeginGroup also records the group ID in the info.
  return BeginGroup(kIFFRIFFChunk, kRIFFID, formType);
}

// ---------------------------------------------------------------- CIFFReader2

CIFFReader2::CIFFReader2(CMedia& media, int byteOrderMode)
    : fMedia(&media), fSizeCoder(byteOrderMode == kIFFLittleEndianSizes) {}

CIFFReader2::CIFFReader2(CIFFReader2& parent, const TIFFChunkInfo& chunk)
    : fOwnedMedia(parent.CreateChunkMedia(chunk)),
      fMedia(fOwnedMedia.get()),
      fChunk(chunk),
      fSizeCoder(parent.fSizeCoder) {}

CIFFReader2::~CIFFReader2() = default;

// Checks each field before reading it and raises on damage, so a returned chunk's stored size fits
// in the medium. The medium is left behind the header, and behind the type for a group.
TIFFChunkInfo CIFFReader2::ReadChunkHeader() {
  const int64_t start = fMedia->GetPosition();
  if (BytesAfter(*fMedia, start) < 4) RaiseFormatViolation();
  const uint32_t id = fMedia->ReadBigEndian32();
  if (!IsValidCode(id)) RaiseFormatViolation();
  if (BytesAfter(*fMedia, fMedia->GetPosition()) < 4) RaiseFormatViolation();
  const uint32_t size = fSizeCoder.Read(*fMedia);
  if (BytesAfter(*fMedia, fMedia->GetPosition()) < int64_t(size)) RaiseFormatViolation();

  int32_t kind = kIFFPlainChunk;
  uint32_t chunkID = id;
  // Just these three IDs are followed by a type, which then replaces the group ID in the info. Any
  // other ID gives a plain chunk.
  if (id == kIFFFormID || id == kIFFCatID || id == kIFFListID) {
    if (BytesAfter(*fMedia, fMedia->GetPosition()) < 4) RaiseFormatViolation();
    chunkID = fMedia->ReadBigEndian32();
    if (!IsValidCode(chunkID)) RaiseFormatViolation();
    kind = id == kIFFFormID ? kIFFFormChunk : id == kIFFCatID ? kIFFCatChunk : kIFFListChunk;
  }
  return TIFFChunkInfo(kind, 0, chunkID, start, size);
}

bool CIFFReader2::FindFirstChunk(TIFFChunkInfo& found) {
  fMedia->SetPosition(0);
  // Too few bytes for a header count as having no chunks, not as a damaged medium.
  if (fMedia->GetSize() < 8) return false;
  found = ReadChunkHeader();
  return true;
}

bool CIFFReader2::FindNextChunk(const TIFFChunkInfo& previous, TIFFChunkInfo& found) {
  // The 8 holds for groups too, because their size already includes the type: a group at 0 with
  // size 14 ends at 22.
  int64_t next = previous.GetStartPosition() + 8 + previous.GetSize();
  if ((next & 1) != 0) ++next;
  // Ending exactly here is the normal end. A few stray bytes after the last chunk are read as a
  // header and raise.
  if (next >= fMedia->GetSize()) return false;
  fMedia->SetPosition(next);
  found = ReadChunkHeader();
  return true;
}

// Looks only at this level: a group is stepped over as a whole, and chunks inside it need a child
// reader.
bool CIFFReader2::FindGroupOrChunk(int32_t kind, uint32_t id, TIFFChunkInfo& found) {
  TIFFChunkInfo chunk;
  bool more = FindFirstChunk(chunk);
  while (more) {
    if (chunk.GetKind() == kind && chunk.HasID(id)) {
      found = chunk;
      return true;
    }
    // The same object may be both arguments, since FindNextChunk computes the next position before
    // it overwrites the result.
    more = FindNextChunk(chunk, chunk);
  }
  return false;
}

bool CIFFReader2::FindChunk(uint32_t id, TIFFChunkInfo& found) {
  return FindGroupOrChunk(kIFFPlainChunk, id, found);
}
bool CIFFReader2::FindForm(uint32_t type, TIFFChunkInfo& found) {
  return FindGroupOrChunk(kIFFFormChunk, type, found);
}
bool CIFFReader2::FindCat(uint32_t type, TIFFChunkInfo& found) {
  return FindGroupOrChunk(kIFFCatChunk, type, found);
}
bool CIFFReader2::FindList(uint32_t type, TIFFChunkInfo& found) {
  return FindGroupOrChunk(kIFFListChunk, type, found);
}

int64_t CIFFReader2::CountChunks() {
  // Counting moves the medium, so the caller's position is restored afterwards, also when a
  // damaged header raises.
  CPositionKeeper keeper(*fMedia);
  int64_t count = 0;
  TIFFChunkInfo chunk;
  bool more = FindFirstChunk(chunk);
  while (more) {
    ++count;
    more = FindNextChunk(chunk, chunk);
  }
  return count;
}

std::unique_ptr<CPartialMedia> CIFFReader2::CreateChunkMedia(const TIFFChunkInfo& chunk) {
  // Raises for a group too small to hold its type, before a window with a negative length could be
  // made.
  const int64_t dataSize = chunk.GetDataSize();
  return std::make_unique<CPartialMedia>(fMedia, uint64_t(chunk.GetStartPosition() + chunk.GetHeaderSize()),
                                         dataSize);
}

std::unique_ptr<CPartialMedia> CIFFReader2::OpenChunkMedia(uint32_t id) {
  TIFFChunkInfo chunk;
  if (!FindChunk(id, chunk)) return nullptr;
  return CreateChunkMedia(chunk);
}

// The destination must hold GetDataSize() bytes; for a group that excludes the type.
void CIFFReader2::ReadChunkData(const TIFFChunkInfo& chunk, void* destination) {
  std::unique_ptr<CPartialMedia> window = CreateChunkMedia(chunk);
  const int64_t dataSize = chunk.GetDataSize();
  const int64_t position = window->GetPosition();
  if (position < 0 || window->GetSize() - position < dataSize) RaiseFormatViolation();
  window->Read(dataSize, destination);
  window->SyncParent(false);
}

// ---------------------------------------------------------------- CIFFFileWriter

CIFFFileWriter::CIFFFileWriter(CMedia& media, int byteOrderMode)
    : fCurrent(std::make_shared<CIFFWriter2>(media, byteOrderMode)) {}

// Ends the levels still open, innermost first, so that their sizes get patched. Nothing may escape
// a destructor, hence the catch.
CIFFFileWriter::~CIFFFileWriter() {
  while (!fLevels.empty()) {
    const size_t depth = fLevels.size();
    try {
      LeaveChunk();
    } catch (...) {
      // Drop the level anyway and go on with the next one.
      if (fLevels.size() == depth) {
        // Reached only when LeaveChunk failed before removing its level; without this pop the loop
        // would never end.
        fCurrent = fLevels.back()->fParent;
        fLevels.pop_back();
      }
    }
  }
}

// The chunk's header must already be written in the current writer, because the child's window
// starts right behind it.
void CIFFFileWriter::PushLevel(const TIFFChunkInfo& chunk) {
  auto level = std::make_shared<CIFFFileLevel>();
  level->fParent = fCurrent;
  level->fChild = std::make_shared<CIFFWriter2>(*fCurrent, chunk);
  level->fChunk = chunk;
  fLevels.push_back(level);
  fCurrent = level->fChild;
}

void CIFFFileWriter::EnterChunk(uint32_t id) { PushLevel(fCurrent->BeginChunk(id)); }

void CIFFFileWriter::EnterCat(uint32_t type) { PushLevel(fCurrent->BeginCat(type)); }

void CIFFFileWriter::LeaveChunk() {
  if (fLevels.empty()) RaiseIllegalCallSequence();
  CMedia& window = fCurrent->GetMedia();
  // The window's size is the chunk's data size, so it must be taken before the level is given up.
  const int64_t dataSize = window.GetSize();
  SyncIfWindow(window);
  // This copy keeps the level, and with it fChunk, alive past the pop until EndChunk has used it.
  std::shared_ptr<CIFFFileLevel> level = fLevels.back();
  fLevels.pop_back();
  fCurrent = level->fParent;
  fCurrent->EndChunk(level->fChunk, dataSize);
}

// ---------------------------------------------------------------- CIFFFileReader

CIFFFileReader::CIFFFileReader(CMedia& media, int byteOrderMode)
    : fCurrent(std::make_shared<CIFFReader2>(media, byteOrderMode)) {}

CIFFFileReader::~CIFFFileReader() {
  while (!fLevels.empty()) {
    fCurrent = fLevels.back()->fParent;
    fLevels.pop_back();
  }
}

void CIFFFileReader::PushLevel(const TIFFChunkInfo& chunk) {
  auto level = std::make_shared<CIFFFileLevel>();
  level->fParent = fCurrent;
  level->fChild = std::make_shared<CIFFReader2>(*fCurrent, chunk);
  level->fChunk = chunk;
  fLevels.push_back(level);
  fCurrent = level->fChild;
}

void CIFFFileReader::RequireLevel() const {
  if (fLevels.empty()) RaiseIllegalCallSequence();
}

bool CIFFFileReader::EnterFirstChunk() {
  TIFFChunkInfo chunk;
  if (!fCurrent->FindFirstChunk(chunk)) return false;
  PushLevel(chunk);
  return true;
}

// Replaces the current level by its next sibling. When there is none the old level is already
// closed and the reader stands in the parent, so the caller must not leave it again.
bool CIFFFileReader::EnterNextChunk() {
  RequireLevel();
  // A copy, because LeaveChunk drops the level that holds it, and the search then continues in the
  // parent.
  const TIFFChunkInfo previous = fLevels.back()->fChunk;
  LeaveChunk();
  TIFFChunkInfo next;
  if (!fCurrent->FindNextChunk(previous, next)) return false;
  PushLevel(next);
  return true;
}

// Searches the current level from its beginning and goes down only on success; when nothing is
// found the level stays as it was.
bool CIFFFileReader::EnterFound(bool (CIFFReader2::*find)(uint32_t, TIFFChunkInfo&), uint32_t id) {
  TIFFChunkInfo chunk;
  if (!((*fCurrent).*find)(id, chunk)) return false;
  PushLevel(chunk);
  return true;
}

bool CIFFFileReader::EnterChunk(uint32_t id) { return EnterFound(&CIFFReader2::FindChunk, id); }

bool CIFFFileReader::EnterForm(uint32_t type) { return EnterFound(&CIFFReader2::FindForm, type); }

bool CIFFFileReader::EnterCat(uint32_t type) { return EnterFound(&CIFFReader2::FindCat, type); }

void CIFFFileReader::EnterChunkOrThrow(uint32_t id) {
  if (!EnterChunk(id)) RaiseFormatViolation();
}

void CIFFFileReader::EnterCatOrThrow(uint32_t type) {
  if (!EnterCat(type)) RaiseFormatViolation();
}

// Unlike the writer's version this changes nothing in the medium; it only makes the parent current
// again.
void CIFFFileReader::LeaveChunk() {
  RequireLevel();
  fCurrent = fLevels.back()->fParent;
  fLevels.pop_back();
}

// The reference points into the open level, so it must not be used after that level is left.
const TIFFChunkInfo& CIFFFileReader::GetCurrentChunk() const {
  RequireLevel();
  return fLevels.back()->fChunk;
}

int64_t CIFFFileReader::GetChunkDataSize() const { return GetCurrentChunk().GetDataSize(); }

}  // namespace NSCorvane
