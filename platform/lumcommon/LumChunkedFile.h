// What the WAVE and the AIFF library share beyond the sample codec. Both
// files are a 12-byte head and a row of chunks (an id, a 32-bit size, the
// payload and a pad byte after an odd one), with the samples in one block of
// interleaved frames; they differ in byte order and in the chunks they know.
// Each library instantiates these templates with a traits type TLib that
// names its interface types and result codes:
//   TResult, TFormatRecord, TTempoChunk, IByteReader, IByteWriter,
//   ISoundReader, ISoundWriter; kSuccess, kOutOfMemory, kInvalidArgument,
//   kIllegalCallSequence, kFormatViolation, kUnsupportedFormat,
//   kRuntimeError; kLoopNone, kDirectionForward; kMaxReadFrames,
//   kMaxWriteFrames; kBigEndian, the byte order of the sizes and of the
//   samples the library writes.
// Header-only, so the two libraries keep no link dependency on each other.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/lumcommon/LumSampleCodec.h"

namespace NSLumChunkedFile {

constexpr int32_t kMaxChannels = 256;

inline int32_t Saturate(uint32_t value) { return value > 0x7FFFFFFFu ? 0x7FFFFFFF : int32_t(value); }
inline int32_t ClampKey(int32_t key) { return std::clamp(key, 0, 127); }

// What a reader reports before it finds anything in the file.
template <class TLib>
void SetDefaults(typename TLib::TFormatRecord& f) {
  f = typename TLib::TFormatRecord{};
  f.loopKind = TLib::kLoopNone;
  f.loopDirection = TLib::kDirectionForward;
  f.rootKey = 60;
  f.highKey = 127;
}

// The first wanted bytes of a chunk payload (all of it when it is shorter).
template <class TLib>
typename TLib::TResult ReadChunkBytes(typename TLib::IByteReader* bytes, int64_t offset, uint32_t chunkSize,
                                      uint32_t wanted, std::vector<uint8_t>& out) {
  out.resize(std::min(chunkSize, wanted));
  if (out.empty()) return TLib::kSuccess;
  return bytes->Read(offset, int64_t(out.size()), out.data());
}

// Reads the 12-byte head, lets checkHead(head) judge it, then hands every
// chunk to onChunk(id, payload offset, size); either may end the walk with
// a code other than kSuccess. A head size that claims more than the file
// holds is taken as the file's end; every chunk must then fit before it.
template <class TLib, class FCheckHead, class FOnChunk>
typename TLib::TResult WalkChunks(typename TLib::IByteReader* bytes, int64_t byteCount,
                                  FCheckHead&& checkHead, FOnChunk&& onChunk) {
  constexpr bool bigEndian = TLib::kBigEndian;
  using NSLumSampleCodec::LoadBE32;
  using NSLumSampleCodec::LoadLE32;
  if (byteCount < 12) return TLib::kFormatViolation;
  uint8_t head[12];
  typename TLib::TResult r = bytes->Read(0, 12, head);
  if (r != TLib::kSuccess) return r;
  r = checkHead(head);
  if (r != TLib::kSuccess) return r;
  const uint32_t headSize = bigEndian ? LoadBE32(head + 4) : LoadLE32(head + 4);
  const int64_t end = std::min<int64_t>(8 + int64_t(headSize), byteCount);
  int64_t pos = 12;
  while (end - pos >= 8) {
    uint8_t chunk[8];
    r = bytes->Read(pos, 8, chunk);
    if (r != TLib::kSuccess) return r;
    // Ids are compared as big-endian four-character codes in both files.
    const uint32_t id = LoadBE32(chunk);
    const uint32_t size = bigEndian ? LoadBE32(chunk + 4) : LoadLE32(chunk + 4);
    const int64_t payload = pos + 8;
    if (int64_t(size) > end - payload) return TLib::kFormatViolation;
    r = onChunk(id, payload, size);
    if (r != TLib::kSuccess) return r;
    // The pad byte of an odd chunk may be missing at the very end.
    pos = payload + int64_t(size) + (size & 1);
  }
  return TLib::kSuccess;
}

// Delivers frames from the sample block that starts at dataOffset. The
// frames are read from the bytes in pieces of about a megabyte, however few
// each call asks for, so that reading a file costs a read of the file per
// piece rather than per call.
template <class TLib>
class CFrameReader final : public TLib::ISoundReader {
 public:
  using TResult = typename TLib::TResult;

  CFrameReader(typename TLib::IByteReader* bytes, int64_t dataOffset, int64_t frameCount, int32_t channels,
               NSLumSampleCodec::TSampleLayout layout)
      : fBytes(bytes),
        fDataOffset(dataOffset),
        fFrameCount(frameCount),
        fChannels(channels),
        fLayout(layout),
        fFrameBytes(channels * layout.bytesPerSample) {}

  TResult ReadFrames(int64_t firstFrame, float* destination, int32_t count) override {
    return Read(firstFrame, destination, count);
  }
  TResult ReadFrames24(int64_t firstFrame, int32_t* destination, int32_t count) override {
    return Read(firstFrame, destination, count);
  }
  TResult ReadFrames16(int64_t firstFrame, int16_t* destination, int32_t count) override {
    if (!NSLumSampleCodec::HasSixteenBitValues(fLayout)) return TLib::kUnsupportedFormat;
    return Read(firstFrame, destination, count);
  }
  void Release() override { delete this; }

 private:
  static constexpr int64_t kPieceBytes = int64_t{1} << 20;

  template <typename TOut>
  TResult Read(int64_t firstFrame, TOut* destination, int32_t count) {
    if (!destination || count < 0 || count > TLib::kMaxReadFrames || firstFrame < 0 ||
        firstFrame > fFrameCount || count > fFrameCount - firstFrame)
      return TLib::kInvalidArgument;
    if (count == 0) return TLib::kSuccess;
    const int64_t length = int64_t(count) * fFrameBytes;
    const int64_t offset = firstFrame * fFrameBytes;
    if (offset < fBufferStart || offset + length > fBufferStart + fBufferLength) {
      const TResult r = Fill(offset, length);
      if (r != TLib::kSuccess) return r;
    }
    NSLumSampleCodec::DecodeSamples(fLayout, fBuffer.data() + (offset - fBufferStart),
                                    size_t(count) * size_t(fChannels), destination);
    return TLib::kSuccess;
  }

  // Reads the piece from offset (into the sample block) that holds at least
  // length bytes. When the longer read fails, what was asked for alone is
  // read, so that a failure is the one the call itself meets.
  TResult Fill(int64_t offset, int64_t length) {
    fBufferLength = 0;
    const int64_t piece = std::max(length, kPieceBytes / fFrameBytes * fFrameBytes);
    int64_t size = std::min(piece, fFrameCount * fFrameBytes - offset);
    try {
      if (fBuffer.size() < size_t(size)) fBuffer.resize(size_t(size));
    } catch (const std::bad_alloc&) {
      size = length;
      try {
        fBuffer.resize(size_t(size));
      } catch (const std::bad_alloc&) {
        return TLib::kOutOfMemory;
      }
    }
    TResult r = fBytes->Read(fDataOffset + offset, size, fBuffer.data());
    if (r != TLib::kSuccess && size > length) {
      size = length;
      r = fBytes->Read(fDataOffset + offset, size, fBuffer.data());
    }
    if (r != TLib::kSuccess) return r;
    fBufferStart = offset;
    fBufferLength = size;
    return TLib::kSuccess;
  }

  typename TLib::IByteReader* fBytes;
  int64_t fDataOffset;
  int64_t fFrameCount;
  int32_t fChannels;
  NSLumSampleCodec::TSampleLayout fLayout;
  int32_t fFrameBytes;
  std::vector<uint8_t> fBuffer;
  int64_t fBufferStart = 0;
  int64_t fBufferLength = 0;
};

// A header under construction, in the file's byte order.
class CHeaderBytes {
 public:
  explicit CHeaderBytes(bool bigEndian) : fBigEndian(bigEndian) {}

  void Put16(uint32_t v) {
    uint8_t b[2];
    fBigEndian ? NSLumSampleCodec::StoreBE16(b, v) : NSLumSampleCodec::StoreLE16(b, v);
    fBytes.insert(fBytes.end(), b, b + 2);
  }
  void Put32(uint32_t v) {
    uint8_t b[4];
    fBigEndian ? NSLumSampleCodec::StoreBE32(b, v) : NSLumSampleCodec::StoreLE32(b, v);
    fBytes.insert(fBytes.end(), b, b + 4);
  }
  // A four-character code as it reads, in either file.
  void PutId(const char (&id)[5]) { fBytes.insert(fBytes.end(), id, id + 4); }
  void PutByte(uint8_t v) { fBytes.push_back(v); }
  void PutBytes(const uint8_t* p, size_t n) { fBytes.insert(fBytes.end(), p, p + n); }

  int64_t Size() const { return int64_t(fBytes.size()); }
  const uint8_t* Data() const { return fBytes.data(); }

 private:
  bool fBigEndian;
  std::vector<uint8_t> fBytes;
};

// Appends frames after a header that the derived writer wrote, and at Finish
// adds the pad byte of odd sample data and has the derived writer patch its
// sizes. The 32-bit sizes of both files cap the whole file at 4 GiB.
template <class TLib>
class CFrameWriter : public TLib::ISoundWriter {
 public:
  using TResult = typename TLib::TResult;

  CFrameWriter(typename TLib::IByteWriter* bytes, int32_t channels, int32_t bytesPerSample)
      : fBytes(bytes), fChannels(channels), fBytesPerSample(bytesPerSample) {}

  TResult WriteFrames(int32_t count, const float* source) override { return Write(count, source); }
  TResult WriteFrames24(int32_t count, const int32_t* source) override { return Write(count, source); }
  TResult WriteFrames16(int32_t count, const int16_t* source) override { return Write(count, source); }

  TResult Finish() override {
    if (fFinished) return TLib::kIllegalCallSequence;
    int64_t end = fDataOffset + fDataSize;
    if (fDataSize & 1) {
      const uint8_t pad = 0;
      const TResult r = fBytes->Write(end, 1, &pad);
      if (r != TLib::kSuccess) return r;
      ++end;
    }
    const TResult r = PatchSizes(end);
    if (r == TLib::kSuccess) fFinished = true;
    return r;
  }

  void Release() override { delete this; }

 protected:
  // Writes the header, which ends where the sample data begin.
  TResult WriteHeader(const CHeaderBytes& header) {
    fDataOffset = header.Size();
    return fBytes->Write(0, header.Size(), header.Data());
  }
  // Fills in the sizes that only the finished file knows; end is the file's
  // length.
  virtual TResult PatchSizes(int64_t end) = 0;
  TResult Patch32(int64_t offset, uint32_t value) {
    uint8_t b[4];
    TLib::kBigEndian ? NSLumSampleCodec::StoreBE32(b, value) : NSLumSampleCodec::StoreLE32(b, value);
    return fBytes->Write(offset, 4, b);
  }
  int32_t Channels() const { return fChannels; }
  int32_t BytesPerSample() const { return fBytesPerSample; }
  int64_t DataSize() const { return fDataSize; }
  int64_t FrameCount() const { return fDataSize / (int64_t(fChannels) * fBytesPerSample); }

 private:
  template <typename TIn>
  TResult Write(int32_t count, const TIn* source) {
    if (fFinished) return TLib::kIllegalCallSequence;
    if (count < 0 || count > TLib::kMaxWriteFrames || (count > 0 && !source)) return TLib::kInvalidArgument;
    if (count == 0) return TLib::kSuccess;
    const int64_t length = int64_t(count) * fChannels * fBytesPerSample;
    // The whole file, pad byte included, must fit the head's size field.
    if (fDataOffset + fDataSize + length + 1 - 8 > int64_t(0xFFFFFFFFu)) return TLib::kUnsupportedFormat;
    if constexpr (std::is_same_v<TIn, int16_t>) {
      // 16-bit values in the file's own byte order are its bytes already.
      if (fBytesPerSample == 2 && TLib::kBigEndian == (std::endian::native == std::endian::big)) {
        const TResult r = fBytes->Write(fDataOffset + fDataSize, length, source);
        if (r == TLib::kSuccess) fDataSize += length;
        return r;
      }
    }
    try {
      fBuffer.resize(size_t(length));
    } catch (const std::bad_alloc&) {
      return TLib::kOutOfMemory;
    }
    NSLumSampleCodec::EncodeSamples(fBytesPerSample, TLib::kBigEndian, source,
                                    size_t(count) * size_t(fChannels), fBuffer.data());
    const TResult r = fBytes->Write(fDataOffset + fDataSize, length, fBuffer.data());
    if (r == TLib::kSuccess) fDataSize += length;
    return r;
  }

  typename TLib::IByteWriter* fBytes;
  int32_t fChannels;
  int32_t fBytesPerSample;
  int64_t fDataOffset = 0;
  int64_t fDataSize = 0;
  bool fFinished = false;
  std::vector<uint8_t> fBuffer;
};

// Runs an opening with the caller's result slot (a scratch one when it gave
// none); the library's own failures never escape as exceptions.
template <class TLib, class FOpen>
auto Guarded(typename TLib::TResult* result, FOpen&& open) {
  typename TLib::TResult scratch;
  typename TLib::TResult& r = result ? *result : scratch;
  try {
    return open(r);
  } catch (const std::bad_alloc&) {
    r = TLib::kOutOfMemory;
  } catch (...) {
    r = TLib::kRuntimeError;
  }
  return decltype(open(r))(nullptr);
}

// What every opening of a reader does first: clears what it reports, and
// refuses a missing byte reader or record. False with the code in result.
template <class TLib, class TLocator>
bool BeginOpen(const typename TLib::IByteReader* bytes, int64_t byteCount,
               typename TLib::TFormatRecord* format, TLocator* locator, typename TLib::TResult& result) {
  if (locator) *locator = TLocator{};
  if (format) SetDefaults<TLib>(*format);
  if (!bytes || !format || byteCount < 0) {
    result = TLib::kInvalidArgument;
    return false;
  }
  return true;
}

// The library's root object for its own interface name only.
template <class TLib, class CRoot>
CRoot* CreateRoot(const char* interfaceName, const char* ownName, typename TLib::TResult* result) {
  typename TLib::TResult scratch;
  typename TLib::TResult& r = result ? *result : scratch;
  if (!interfaceName || std::strcmp(interfaceName, ownName) != 0) {
    r = TLib::kInvalidArgument;
    return nullptr;
  }
  auto* root = new (std::nothrow) CRoot;
  r = root ? TLib::kSuccess : TLib::kOutOfMemory;
  return root;
}

// Checks what a writer is opened with and creates it: 16 or 24 bits, 1 to
// kMaxChannels channels, a positive rate, loop points in order when
// loopPoints, and a tempo chunk that is either empty or holds data. CWriter
// is built from (byte writer, format record) and writes its header in
// Start(format record, tempo chunk).
template <class TLib, class CWriter>
typename TLib::ISoundWriter* CreateWriter(typename TLib::IByteWriter* bytes,
                                          const typename TLib::TFormatRecord* format,
                                          const typename TLib::TTempoChunk* tempo, bool loopPoints,
                                          typename TLib::TResult& result) {
  if (!bytes || !format) {
    result = TLib::kInvalidArgument;
    return nullptr;
  }
  const typename TLib::TFormatRecord& f = *format;
  if (f.bitsPerSample != 16 && f.bitsPerSample != 24) {
    result = TLib::kUnsupportedFormat;
    return nullptr;
  }
  if (f.channels < 1 || f.channels > kMaxChannels || f.sampleRate <= 0 ||
      (loopPoints && (f.loopStartFrame < 0 || f.loopEndFrame <= f.loopStartFrame)) ||
      (tempo && tempo->size > 0 && (!tempo->data || tempo->size > 0x7FFFFFF0))) {
    result = TLib::kInvalidArgument;
    return nullptr;
  }
  auto* writer = new CWriter(bytes, f);
  result = writer->Start(f, tempo);
  if (result != TLib::kSuccess) {
    writer->Release();
    return nullptr;
  }
  return writer;
}

}  // namespace NSLumChunkedFile
