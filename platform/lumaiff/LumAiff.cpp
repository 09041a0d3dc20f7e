// AIFF and AIFF-C reading, AIFF writing, over the caller's byte callbacks.
//
// How the format record maps onto the chunks:
// - "INST": base note = root key, detune = detune in cents, low and high note
//   = the key range; velocities are written 1 … 127 and gain 0. The sustain
//   loop carries the loop: play mode 1 forward (direction 99), 2 forward and
//   backward (direction 100), 0 with both markers set a marked region that is
//   not looped (kind 43). The release loop is written empty and not read.
// - "MARK": the sustain loop's begin and end markers (ids 1 and 2). Marker
//   positions lie between frames, so the end marker's position is the loop
//   end (exclusive) as it stands.
// - "QNTp" (the record's chunk id): the tempo-map chunk payload as handed in.
// Files are written as plain AIFF (big-endian, no compression).
#include "platform/lumaiff/LumAiff.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/lumcommon/LumSampleCodec.h"

namespace NSLumAiff {
namespace {

using namespace NSLumSampleCodec;

constexpr uint32_t kIdForm = FourCC("FORM");
constexpr uint32_t kIdAiff = FourCC("AIFF");
constexpr uint32_t kIdAifc = FourCC("AIFC");
constexpr uint32_t kIdComm = FourCC("COMM");
constexpr uint32_t kIdSsnd = FourCC("SSND");
constexpr uint32_t kIdInst = FourCC("INST");
constexpr uint32_t kIdMark = FourCC("MARK");

constexpr uint32_t kCompNone = FourCC("NONE");
constexpr uint32_t kCompTwos = FourCC("twos");
constexpr uint32_t kCompSowt = FourCC("sowt");
constexpr uint32_t kCompFl32 = FourCC("fl32");
constexpr uint32_t kCompFL32 = FourCC("FL32");

constexpr int32_t kMaxChannels = 256;
constexpr uint32_t kInstSize = 20;
// Enough for every marker a sane file has; markers beyond it are not found.
constexpr uint32_t kMaxMarkBytes = 1u << 20;

constexpr int16_t kPlayNone = 0;
constexpr int16_t kPlayForward = 1;
constexpr int16_t kPlayForwardBackward = 2;

constexpr int16_t kBeginMarkerId = 1;
constexpr int16_t kEndMarkerId = 2;

int32_t Saturate(uint32_t value) { return value > 0x7FFFFFFFu ? 0x7FFFFFFF : int32_t(value); }
int32_t ClampKey(int32_t key) { return std::clamp(key, 0, 127); }

void SetDefaults(TFormatRecord& f) {
  f = TFormatRecord{};
  f.loopKind = kLoopNone;
  f.loopDirection = kDirectionForward;
  f.rootKey = 60;
  f.highKey = 127;
}

class CReader final : public ISoundReader {
 public:
  CReader(IByteReader* bytes, int64_t dataOffset, int64_t frameCount, int32_t channels, TSampleLayout layout)
      : fBytes(bytes), fDataOffset(dataOffset), fFrameCount(frameCount), fChannels(channels), fLayout(layout),
        fFrameBytes(channels * layout.bytesPerSample) {}

  TResult ReadFrames(int64_t firstFrame, float* destination, int32_t count) override {
    if (!destination || count < 0 || count > kMaxReadFrames || firstFrame < 0 || firstFrame > fFrameCount ||
        count > fFrameCount - firstFrame)
      return kResultInvalidArgument;
    if (count == 0) return kResultSuccess;
    const int64_t length = int64_t(count) * fFrameBytes;
    try {
      fBuffer.resize(size_t(length));
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    const TResult r = fBytes->Read(fDataOffset + firstFrame * fFrameBytes, length, fBuffer.data());
    if (r != kResultSuccess) return r;
    DecodeSamples(fLayout, fBuffer.data(), size_t(count) * size_t(fChannels), destination);
    return kResultSuccess;
  }
  void Release() override { delete this; }

 private:
  IByteReader* fBytes;
  int64_t fDataOffset;
  int64_t fFrameCount;
  int32_t fChannels;
  TSampleLayout fLayout;
  int32_t fFrameBytes;
  std::vector<uint8_t> fBuffer;
};

struct TScan {
  bool compressed = false;  // AIFF-C
  std::vector<uint8_t> comm;
  bool haveComm = false;
  int64_t ssndOffset = -1;
  uint32_t ssndSize = 0;
  std::vector<uint8_t> inst;
  bool haveInst = false;
  std::vector<uint8_t> mark;
  bool haveMark = false;
  int64_t tempoOffset = -1;
  uint32_t tempoSize = 0;
};

TResult ReadChunkBytes(IByteReader* bytes, int64_t offset, uint32_t chunkSize, uint32_t wanted,
                       std::vector<uint8_t>& out) {
  out.resize(std::min(chunkSize, wanted));
  if (out.empty()) return kResultSuccess;
  return bytes->Read(offset, int64_t(out.size()), out.data());
}

TResult Scan(IByteReader* bytes, int64_t byteCount, TScan& scan) {
  if (byteCount < 12) return kResultFormatViolation;
  uint8_t head[12];
  TResult r = bytes->Read(0, 12, head);
  if (r != kResultSuccess) return r;
  const uint32_t form = LoadBE32(head + 8);
  if (LoadBE32(head) != kIdForm || (form != kIdAiff && form != kIdAifc)) return kResultUnsupportedFormat;
  scan.compressed = form == kIdAifc;
  // A FORM size that claims more than the file holds is taken as the file's
  // end; the chunks themselves must then fit.
  const int64_t end = std::min<int64_t>(8 + int64_t(LoadBE32(head + 4)), byteCount);
  int64_t pos = 12;
  while (end - pos >= 8) {
    uint8_t chunk[8];
    r = bytes->Read(pos, 8, chunk);
    if (r != kResultSuccess) return r;
    const uint32_t id = LoadBE32(chunk);
    const uint32_t size = LoadBE32(chunk + 4);
    const int64_t payload = pos + 8;
    if (int64_t(size) > end - payload) return kResultFormatViolation;
    if (id == kIdComm && !scan.haveComm) {
      r = ReadChunkBytes(bytes, payload, size, 22 + 256, scan.comm);
      scan.haveComm = true;
    } else if (id == kIdSsnd && scan.ssndOffset < 0) {
      scan.ssndOffset = payload;
      scan.ssndSize = size;
    } else if (id == kIdInst && !scan.haveInst) {
      r = ReadChunkBytes(bytes, payload, size, kInstSize, scan.inst);
      scan.haveInst = true;
    } else if (id == kIdMark && !scan.haveMark) {
      r = ReadChunkBytes(bytes, payload, size, kMaxMarkBytes, scan.mark);
      scan.haveMark = true;
    } else if (id == kTempoChunkId && scan.tempoOffset < 0) {
      scan.tempoOffset = payload;
      scan.tempoSize = size;
    }
    if (r != kResultSuccess) return r;
    // The pad byte of an odd chunk may be missing at the very end.
    pos = payload + int64_t(size) + (size & 1);
  }
  if (!scan.haveComm) return kResultFormatViolation;
  return kResultSuccess;
}

struct TShape {
  int32_t channels = 0;
  int32_t reportedBits = 0;
  int32_t sampleRate = 0;
  int64_t frameCount = 0;
  TSampleLayout layout;
};

TResult ParseComm(const TScan& scan, TShape& shape) {
  CByteCursor c(scan.comm.data(), scan.comm.size());
  const int16_t channels = int16_t(c.BE16());
  const uint32_t frames = c.BE32();
  const int16_t sampleSize = int16_t(c.BE16());
  const uint8_t* rateBytes = c.Bytes(10);
  uint32_t compression = kCompNone;
  if (scan.compressed) compression = c.BE32();
  if (!c.Ok()) return kResultFormatViolation;
  const double rate = ExtendedToDouble(rateBytes);
  if (channels <= 0 || sampleSize <= 0 || !(rate >= 1.0 && rate <= 2147483647.0)) return kResultFormatViolation;
  if (channels > kMaxChannels || frames > 0x7FFFFFFFu) return kResultUnsupportedFormat;
  shape.layout.bigEndian = true;
  if (compression == kCompNone || compression == kCompTwos || compression == kCompSowt) {
    if (sampleSize > 24) return kResultUnsupportedFormat;
    shape.layout.bytesPerSample = (sampleSize + 7) / 8;
    shape.layout.encoding = EEncoding::kSignedInt;
    shape.layout.bigEndian = compression != kCompSowt;
    shape.reportedBits =
        (sampleSize == 20 || sampleSize == 22) ? sampleSize : shape.layout.bytesPerSample * 8;
  } else if (compression == kCompFl32 || compression == kCompFL32) {
    shape.layout.bytesPerSample = 4;
    shape.layout.encoding = EEncoding::kFloat;
    shape.reportedBits = 24;
  } else {
    return kResultUnsupportedFormat;
  }
  shape.channels = channels;
  shape.sampleRate = int32_t(std::lround(rate));
  shape.frameCount = frames;
  return kResultSuccess;
}

// The position of the marker with the given id, or -1.
int64_t FindMarker(const std::vector<uint8_t>& mark, int16_t id) {
  if (id <= 0) return -1;
  CByteCursor c(mark.data(), mark.size());
  const uint16_t count = c.BE16();
  for (uint16_t i = 0; i < count && c.Ok(); ++i) {
    const int16_t markerId = int16_t(c.BE16());
    const uint32_t position = c.BE32();
    const uint8_t nameLength = c.U8();
    // The name is a Pascal string padded to an even total length.
    c.Skip(size_t(nameLength) + ((nameLength & 1) ? 0 : 1));
    if (!c.Ok()) break;
    if (markerId == id) return position;
  }
  return -1;
}

void ParseInst(const TScan& scan, TFormatRecord& f) {
  CByteCursor c(scan.inst.data(), scan.inst.size());
  const int8_t baseNote = int8_t(c.U8());
  const int8_t detune = int8_t(c.U8());
  const int8_t lowNote = int8_t(c.U8());
  const int8_t highNote = int8_t(c.U8());
  c.Skip(4);  // velocities, gain
  const int16_t playMode = int16_t(c.BE16());
  const int16_t beginId = int16_t(c.BE16());
  const int16_t endId = int16_t(c.BE16());
  // Only the key data need be there; a short chunk just has no loop.
  if (scan.inst.size() < 4) return;
  f.instrumentPresent = 1;
  f.rootKey = ClampKey(baseNote);
  f.detuneCents = std::clamp<int32_t>(detune, -50, 50);
  f.lowKey = ClampKey(lowNote);
  f.highKey = ClampKey(highNote);
  if (!c.Ok()) return;
  const int64_t begin = FindMarker(scan.mark, beginId);
  const int64_t end = FindMarker(scan.mark, endId);
  if (begin < 0 || end < 0) return;
  if (playMode == kPlayForward || playMode == kPlayForwardBackward) {
    f.loopKind = kLoopForward;
    f.loopDirection = playMode == kPlayForwardBackward ? kDirectionAlternating : kDirectionForward;
  } else if (playMode == kPlayNone) {
    f.loopKind = kLoopRegion;
  } else {
    return;
  }
  f.loopStartFrame = Saturate(uint32_t(begin));
  f.loopEndFrame = Saturate(uint32_t(end));
}

class CWriter final : public ISoundWriter {
 public:
  CWriter(IByteWriter* bytes, int32_t channels, int32_t bytesPerSample)
      : fBytes(bytes), fChannels(channels), fBytesPerSample(bytesPerSample) {}

  TResult Start(const TFormatRecord& f, const TTempoChunk* tempo) {
    std::vector<uint8_t> h;
    auto put32 = [&h](uint32_t v) {
      uint8_t b[4];
      StoreBE32(b, v);
      h.insert(h.end(), b, b + 4);
    };
    auto put16 = [&h](uint32_t v) {
      uint8_t b[2];
      StoreBE16(b, v);
      h.insert(h.end(), b, b + 2);
    };
    auto putId = [&h](const char (&id)[5]) { h.insert(h.end(), id, id + 4); };
    auto putName = [&h](const char (&name)[9]) {
      h.push_back(8);
      h.insert(h.end(), name, name + 8);
      h.push_back(0);  // pad to an even length
    };

    putId("FORM");
    put32(0);  // patched by Finish
    putId("AIFF");
    putId("COMM");
    put32(18);
    put16(uint32_t(fChannels));
    fFrameCountOffset = int64_t(h.size());
    put32(0);  // patched by Finish
    put16(uint32_t(fBytesPerSample * 8));
    uint8_t rate[10];
    DoubleToExtended(f.sampleRate, rate);
    h.insert(h.end(), rate, rate + 10);

    const bool marked = f.loopKind == kLoopForward || f.loopKind == kLoopRegion;
    if (marked) {
      putId("MARK");
      put32(2 + 2 * (6 + 10));
      put16(2);
      put16(uint32_t(kBeginMarkerId));
      put32(uint32_t(f.loopStartFrame));
      putName("beg loop");
      put16(uint32_t(kEndMarkerId));
      put32(uint32_t(f.loopEndFrame));
      putName("end loop");
    }
    if (f.instrumentPresent || marked) {
      const bool present = f.instrumentPresent != 0;
      putId("INST");
      put32(kInstSize);
      h.push_back(uint8_t(present ? ClampKey(f.rootKey) : 60));
      h.push_back(uint8_t(int8_t(present ? std::clamp(f.detuneCents, -50, 50) : 0)));
      h.push_back(uint8_t(present ? ClampKey(f.lowKey) : 0));
      h.push_back(uint8_t(present ? ClampKey(f.highKey) : 127));
      h.push_back(1);
      h.push_back(127);
      put16(0);  // gain
      int16_t playMode = kPlayNone;
      if (f.loopKind == kLoopForward)
        playMode = f.loopDirection == kDirectionAlternating ? kPlayForwardBackward : kPlayForward;
      put16(uint16_t(playMode));
      put16(marked ? uint16_t(kBeginMarkerId) : 0);
      put16(marked ? uint16_t(kEndMarkerId) : 0);
      put16(0);  // release loop: none
      put16(0);
      put16(0);
    }
    if (tempo && tempo->data && tempo->size > 0) {
      put32(tempo->chunkId);
      put32(uint32_t(tempo->size));
      h.insert(h.end(), tempo->data, tempo->data + tempo->size);
      if (tempo->size & 1) h.push_back(0);
    }
    putId("SSND");
    fSsndSizeOffset = int64_t(h.size());
    put32(0);  // patched by Finish
    put32(0);  // offset
    put32(0);  // block size
    fDataOffset = int64_t(h.size());
    return fBytes->Write(0, int64_t(h.size()), h.data());
  }

  TResult WriteFrames(int32_t count, const float* source) override {
    if (fFinished) return kResultIllegalCallSequence;
    if (count < 0 || count > kMaxWriteFrames || (count > 0 && !source)) return kResultInvalidArgument;
    if (count == 0) return kResultSuccess;
    const int64_t length = int64_t(count) * fChannels * fBytesPerSample;
    // FORM sizes are 32-bit: the whole file, pad byte included, must fit.
    if (fDataOffset + fDataSize + length + 1 - 8 > int64_t(0xFFFFFFFFu)) return kResultUnsupportedFormat;
    try {
      fBuffer.resize(size_t(length));
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    EncodeSamples(fBytesPerSample, true, source, size_t(count) * size_t(fChannels), fBuffer.data());
    const TResult r = fBytes->Write(fDataOffset + fDataSize, length, fBuffer.data());
    if (r == kResultSuccess) {
      fDataSize += length;
      fFrameCount += count;
    }
    return r;
  }

  TResult Finish() override {
    if (fFinished) return kResultIllegalCallSequence;
    int64_t end = fDataOffset + fDataSize;
    if (fDataSize & 1) {
      const uint8_t pad = 0;
      const TResult r = fBytes->Write(end, 1, &pad);
      if (r != kResultSuccess) return r;
      ++end;
    }
    const struct {
      int64_t offset;
      uint32_t value;
    } patches[] = {{fFrameCountOffset, uint32_t(fFrameCount)},
                   {fSsndSizeOffset, uint32_t(fDataSize + 8)},
                   {4, uint32_t(end - 8)}};
    for (const auto& p : patches) {
      uint8_t b[4];
      StoreBE32(b, p.value);
      const TResult r = fBytes->Write(p.offset, 4, b);
      if (r != kResultSuccess) return r;
    }
    fFinished = true;
    return kResultSuccess;
  }

  void Release() override { delete this; }

 private:
  IByteWriter* fBytes;
  int32_t fChannels;
  int32_t fBytesPerSample;
  int64_t fFrameCountOffset = 0;
  int64_t fSsndSizeOffset = 0;
  int64_t fDataOffset = 0;
  int64_t fDataSize = 0;
  int64_t fFrameCount = 0;
  bool fFinished = false;
  std::vector<uint8_t> fBuffer;
};

class CLumAiff final : public ILumAiff {
 public:
  void Release() override { delete this; }
  TResult SetOption(int32_t option) override { return option == 0 ? kResultSuccess : kResultInvalidArgument; }

  ISoundReader* OpenReader(IByteReader* bytes, int64_t byteCount, TFormatRecord* format, TChunkLocator* tempoChunk,
                           TResult* result) override {
    TResult dummy;
    TResult& r = result ? *result : dummy;
    try {
      return Open(bytes, byteCount, format, tempoChunk, r);
    } catch (const std::bad_alloc&) {
      r = kResultOutOfMemory;
    } catch (...) {
      r = kResultRuntimeError;
    }
    return nullptr;
  }

  ISoundWriter* OpenWriter(IByteWriter* bytes, const TFormatRecord* format, const TTempoChunk* tempoChunk,
                           TResult* result) override {
    TResult dummy;
    TResult& r = result ? *result : dummy;
    try {
      return Create(bytes, format, tempoChunk, r);
    } catch (const std::bad_alloc&) {
      r = kResultOutOfMemory;
    } catch (...) {
      r = kResultRuntimeError;
    }
    return nullptr;
  }

 private:
  static ISoundReader* Open(IByteReader* bytes, int64_t byteCount, TFormatRecord* format, TChunkLocator* tempoChunk,
                            TResult& result) {
    if (tempoChunk) *tempoChunk = TChunkLocator{};
    if (format) SetDefaults(*format);
    if (!bytes || !format || byteCount < 0) {
      result = kResultInvalidArgument;
      return nullptr;
    }
    TScan scan;
    result = Scan(bytes, byteCount, scan);
    if (result != kResultSuccess) return nullptr;
    TShape shape;
    result = ParseComm(scan, shape);
    if (result != kResultSuccess) return nullptr;
    int64_t dataOffset = 0;
    if (shape.frameCount > 0) {
      // The sample data start after the SSND offset and block-size fields and
      // the offset's padding, and must hold every frame COMM announces.
      if (scan.ssndOffset < 0 || scan.ssndSize < 8) {
        result = kResultFormatViolation;
        return nullptr;
      }
      uint8_t fields[8];
      result = bytes->Read(scan.ssndOffset, 8, fields);
      if (result != kResultSuccess) return nullptr;
      const uint32_t padding = LoadBE32(fields);
      const int64_t available = int64_t(scan.ssndSize) - 8 - int64_t(padding);
      if (available < shape.frameCount * shape.channels * shape.layout.bytesPerSample) {
        result = kResultFormatViolation;
        return nullptr;
      }
      dataOffset = scan.ssndOffset + 8 + padding;
    }
    TFormatRecord f;
    SetDefaults(f);
    f.channels = shape.channels;
    f.bitsPerSample = shape.reportedBits;
    f.sampleRate = shape.sampleRate;
    f.frameCount = int32_t(shape.frameCount);
    if (scan.haveInst) ParseInst(scan, f);
    *format = f;
    if (tempoChunk && scan.tempoOffset >= 0)
      *tempoChunk = TChunkLocator{kTempoChunkId, scan.tempoOffset, scan.tempoSize};
    result = kResultSuccess;
    return new CReader(bytes, dataOffset, shape.frameCount, shape.channels, shape.layout);
  }

  static ISoundWriter* Create(IByteWriter* bytes, const TFormatRecord* format, const TTempoChunk* tempoChunk,
                              TResult& result) {
    if (!bytes || !format) {
      result = kResultInvalidArgument;
      return nullptr;
    }
    const TFormatRecord& f = *format;
    if (f.bitsPerSample != 16 && f.bitsPerSample != 24) {
      result = kResultUnsupportedFormat;
      return nullptr;
    }
    const bool marked = f.loopKind == kLoopForward || f.loopKind == kLoopRegion;
    if (f.channels < 1 || f.channels > kMaxChannels || f.sampleRate <= 0 ||
        (marked && (f.loopStartFrame < 0 || f.loopEndFrame <= f.loopStartFrame)) ||
        (tempoChunk && tempoChunk->size > 0 && (!tempoChunk->data || tempoChunk->size > 0x7FFFFFF0))) {
      result = kResultInvalidArgument;
      return nullptr;
    }
    auto* writer = new CWriter(bytes, f.channels, f.bitsPerSample / 8);
    result = writer->Start(f, tempoChunk);
    if (result != kResultSuccess) {
      writer->Release();
      return nullptr;
    }
    return writer;
  }
};

}  // namespace
}  // namespace NSLumAiff

NSLumAiff::ILumAiff* LumAiff_Create(const char* interfaceName, NSLumAiff::TResult* result) {
  NSLumAiff::TResult dummy;
  NSLumAiff::TResult& r = result ? *result : dummy;
  if (!interfaceName || std::strcmp(interfaceName, "ILumAiff") != 0) {
    r = NSLumAiff::kResultInvalidArgument;
    return nullptr;
  }
  auto* root = new (std::nothrow) NSLumAiff::CLumAiff;
  r = root ? NSLumAiff::kResultSuccess : NSLumAiff::kResultOutOfMemory;
  return root;
}
