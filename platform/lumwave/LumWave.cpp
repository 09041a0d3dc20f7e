// RIFF WAVE reading and writing over the caller's byte callbacks.
//
// How the format record maps onto the chunks:
// - "smpl": MIDI unity note = root key; MIDI pitch fraction = detune as an
//   upward fraction of a semitone (2^32 = one semitone). A negative detune is
//   written as the note below with 100 + detune cents up; on reading, more than
//   50 cents up is taken as the note above with a negative detune. The first
//   sample loop is the loop: type 0 forward (direction 99), type 1 alternating
//   (direction 100); its end field names the last frame played, so it holds
//   loop end - 1 and reading adds 1 back. Any other loop type reads as forward.
// - "inst": unshifted note, fine tune, low and high note. Written next to
//   "smpl" whenever instrument data are present, so the key range survives;
//   "smpl" wins over "inst" for the root key and detune when both are there.
// - A marked region that does not loop (kind 43) has no form in "smpl": it is
//   written without a loop.
// - "QNTp": the tempo-map chunk payload, stored as it is handed in.
#include "platform/lumwave/LumWave.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/lumcommon/LumSampleCodec.h"

namespace NSLumWave {
namespace {

using namespace NSLumSampleCodec;

constexpr uint32_t kIdRiff = FourCC("RIFF");
constexpr uint32_t kIdWave = FourCC("WAVE");
constexpr uint32_t kIdFmt = FourCC("fmt ");
constexpr uint32_t kIdData = FourCC("data");
constexpr uint32_t kIdSmpl = FourCC("smpl");
constexpr uint32_t kIdInst = FourCC("inst");
constexpr uint32_t kIdTempo = FourCC("QNTp");

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
// The 14 bytes that follow the format code in a WAVE_FORMAT_EXTENSIBLE
// sub-format GUID.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr int32_t kMaxChannels = 256;
constexpr uint32_t kSmplHeaderSize = 36;
constexpr uint32_t kSmplLoopSize = 24;
constexpr uint32_t kInstSize = 7;

// Chunk ids in files are little-endian byte strings; FourCC builds the value
// as read big-endian, so ids are compared after loading them that way.
inline uint32_t LoadId(const uint8_t* p) { return LoadBE32(p); }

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
        fBlockAlign(channels * layout.bytesPerSample) {}

  TResult ReadFrames(int64_t firstFrame, float* destination, int32_t count) override {
    if (!destination || count < 0 || count > kMaxReadFrames || firstFrame < 0 || firstFrame > fFrameCount ||
        count > fFrameCount - firstFrame)
      return kResultInvalidArgument;
    if (count == 0) return kResultSuccess;
    const int64_t length = int64_t(count) * fBlockAlign;
    try {
      fBuffer.resize(size_t(length));
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    const TResult r = fBytes->Read(fDataOffset + firstFrame * fBlockAlign, length, fBuffer.data());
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
  int32_t fBlockAlign;
  std::vector<uint8_t> fBuffer;
};

// What the chunk walk found; parsed once the walk is over, because "fmt "
// may follow "data" in files from some writers.
struct TScan {
  std::vector<uint8_t> fmt;
  bool haveFmt = false;
  int64_t dataOffset = -1;
  int64_t dataSize = 0;
  std::vector<uint8_t> smpl;
  bool haveSmpl = false;
  std::vector<uint8_t> inst;
  bool haveInst = false;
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
  if (LoadId(head) != kIdRiff || LoadId(head + 8) != kIdWave) return kResultUnsupportedFormat;
  // A RIFF size that claims more than the file holds is taken as the file's
  // end; the chunks themselves must then fit.
  const int64_t end = std::min<int64_t>(8 + int64_t(LoadLE32(head + 4)), byteCount);
  int64_t pos = 12;
  while (end - pos >= 8) {
    uint8_t chunk[8];
    r = bytes->Read(pos, 8, chunk);
    if (r != kResultSuccess) return r;
    const uint32_t id = LoadId(chunk);
    const uint32_t size = LoadLE32(chunk + 4);
    const int64_t payload = pos + 8;
    if (int64_t(size) > end - payload) return kResultFormatViolation;
    if (id == kIdFmt && !scan.haveFmt) {
      r = ReadChunkBytes(bytes, payload, size, 40, scan.fmt);
      scan.haveFmt = true;
    } else if (id == kIdData && scan.dataOffset < 0) {
      scan.dataOffset = payload;
      scan.dataSize = size;
    } else if (id == kIdSmpl && !scan.haveSmpl) {
      r = ReadChunkBytes(bytes, payload, size, kSmplHeaderSize + kSmplLoopSize, scan.smpl);
      scan.haveSmpl = true;
    } else if (id == kIdInst && !scan.haveInst) {
      r = ReadChunkBytes(bytes, payload, size, kInstSize, scan.inst);
      scan.haveInst = true;
    } else if (id == kIdTempo && scan.tempoOffset < 0) {
      scan.tempoOffset = payload;
      scan.tempoSize = size;
    }
    if (r != kResultSuccess) return r;
    // The pad byte of an odd chunk may be missing at the very end.
    pos = payload + int64_t(size) + (size & 1);
  }
  if (!scan.haveFmt || scan.dataOffset < 0) return kResultFormatViolation;
  return kResultSuccess;
}

struct TShape {
  int32_t channels = 0;
  int32_t reportedBits = 0;
  uint32_t sampleRate = 0;
  TSampleLayout layout;
};

TResult ParseFmt(const std::vector<uint8_t>& fmt, TShape& shape) {
  CByteCursor c(fmt.data(), fmt.size());
  uint16_t tag = c.LE16();
  const uint16_t channels = c.LE16();
  const uint32_t rate = c.LE32();
  c.Skip(4);  // byte rate: derived, not trusted
  const uint16_t blockAlign = c.LE16();
  const uint16_t bits = c.LE16();
  if (!c.Ok()) return kResultFormatViolation;
  uint16_t validBits = bits;
  if (tag == kTagExtensible) {
    const uint16_t extraSize = c.LE16();
    if (!c.Ok() || extraSize < 22) return kResultFormatViolation;
    validBits = c.LE16();
    c.Skip(4);  // speaker positions
    const uint8_t* guid = c.Bytes(16);
    if (!c.Ok()) return kResultFormatViolation;
    if (std::memcmp(guid + 2, kGuidTail, sizeof kGuidTail) != 0) return kResultUnsupportedFormat;
    tag = LoadLE16(guid);
    if (validBits == 0 || validBits > bits) validBits = bits;
  }
  if (channels == 0 || rate == 0 || rate > 0x7FFFFFFFu || bits == 0) return kResultFormatViolation;
  if (channels > kMaxChannels) return kResultUnsupportedFormat;
  if (tag == kTagPcm) {
    if (bits > 24) return kResultUnsupportedFormat;
    shape.layout.bytesPerSample = (bits + 7) / 8;
    shape.layout.encoding = bits <= 8 ? EEncoding::kUnsignedInt : EEncoding::kSignedInt;
    shape.reportedBits = (validBits == 20 || validBits == 22) ? validBits : shape.layout.bytesPerSample * 8;
  } else if (tag == kTagFloat) {
    if (bits != 32) return kResultUnsupportedFormat;
    shape.layout.bytesPerSample = 4;
    shape.layout.encoding = EEncoding::kFloat;
    shape.reportedBits = 24;
  } else {
    return kResultUnsupportedFormat;
  }
  if (blockAlign != channels * shape.layout.bytesPerSample) return kResultFormatViolation;
  shape.channels = channels;
  shape.sampleRate = rate;
  shape.layout.bigEndian = false;
  return kResultSuccess;
}

void ParseInst(const std::vector<uint8_t>& inst, TFormatRecord& f) {
  if (inst.size() < kInstSize) return;
  f.instrumentPresent = 1;
  f.rootKey = ClampKey(int8_t(inst[0]));
  f.detuneCents = std::clamp<int32_t>(int8_t(inst[1]), -50, 50);
  f.lowKey = ClampKey(int8_t(inst[3]));
  f.highKey = ClampKey(int8_t(inst[4]));
}

void ParseSmpl(const std::vector<uint8_t>& smpl, TFormatRecord& f) {
  CByteCursor c(smpl.data(), smpl.size());
  c.Skip(12);  // manufacturer, product, sample period
  const uint32_t unityNote = c.LE32();
  const uint32_t pitchFraction = c.LE32();
  c.Skip(8);  // SMPTE format and offset
  const uint32_t loopCount = c.LE32();
  c.Skip(4);  // sampler data
  if (!c.Ok()) return;
  f.instrumentPresent = 1;
  int32_t root = int32_t(std::min<uint32_t>(unityNote, 127));
  int32_t cents = int32_t((uint64_t(pitchFraction) * 100 + 0x80000000u) >> 32);
  if (cents > 50) {
    ++root;
    cents -= 100;
  }
  f.rootKey = ClampKey(root);
  f.detuneCents = cents;
  if (loopCount == 0) return;
  c.Skip(4);  // cue point id
  const uint32_t type = c.LE32();
  const uint32_t start = c.LE32();
  const uint32_t last = c.LE32();
  if (!c.Ok()) return;
  f.loopKind = kLoopForward;
  f.loopDirection = type == 1 ? kDirectionAlternating : kDirectionForward;
  f.loopStartFrame = Saturate(start);
  f.loopEndFrame = Saturate(last == 0xFFFFFFFFu ? last : last + 1);
}

class CWriter final : public ISoundWriter {
 public:
  CWriter(IByteWriter* bytes, int32_t channels, int32_t bytesPerSample)
      : fBytes(bytes), fChannels(channels), fBytesPerSample(bytesPerSample) {}

  TResult Start(const TFormatRecord& f, const TTempoChunk* tempo) {
    std::vector<uint8_t> h;
    auto put32 = [&h](uint32_t v) {
      uint8_t b[4];
      StoreLE32(b, v);
      h.insert(h.end(), b, b + 4);
    };
    auto put16 = [&h](uint32_t v) {
      uint8_t b[2];
      StoreLE16(b, v);
      h.insert(h.end(), b, b + 2);
    };
    auto putId = [&h](const char (&id)[5]) { h.insert(h.end(), id, id + 4); };

    putId("RIFF");
    put32(0);  // patched by Finish
    putId("WAVE");
    putId("fmt ");
    put32(16);
    put16(kTagPcm);
    put16(uint32_t(fChannels));
    put32(uint32_t(f.sampleRate));
    put32(uint32_t(f.sampleRate) * uint32_t(fChannels * fBytesPerSample));
    put16(uint32_t(fChannels * fBytesPerSample));
    put16(uint32_t(fBytesPerSample * 8));

    const bool loop = f.loopKind == kLoopForward;
    if (f.instrumentPresent || loop) {
      int32_t root = f.instrumentPresent ? ClampKey(f.rootKey) : 60;
      const int32_t cents = f.instrumentPresent ? std::clamp(f.detuneCents, -50, 50) : 0;
      uint32_t fraction = 0;
      if (cents > 0) {
        fraction = uint32_t((uint64_t(cents) << 32) / 100);
      } else if (cents < 0 && root > 0) {
        --root;
        fraction = uint32_t((uint64_t(100 + cents) << 32) / 100);
      }
      putId("smpl");
      put32(kSmplHeaderSize + (loop ? kSmplLoopSize : 0));
      put32(0);  // manufacturer
      put32(0);  // product
      put32(uint32_t(1000000000.0 / f.sampleRate + 0.5));  // sample period, ns
      put32(uint32_t(root));
      put32(fraction);
      put32(0);  // SMPTE format
      put32(0);  // SMPTE offset
      put32(loop ? 1 : 0);
      put32(0);  // sampler data
      if (loop) {
        put32(0);  // cue point id
        put32(f.loopDirection == kDirectionAlternating ? 1 : 0);
        put32(uint32_t(f.loopStartFrame));
        put32(uint32_t(f.loopEndFrame - 1));
        put32(0);  // fraction
        put32(0);  // play count: endless
      }
    }
    if (f.instrumentPresent) {
      putId("inst");
      put32(kInstSize);
      h.push_back(uint8_t(ClampKey(f.rootKey)));
      h.push_back(uint8_t(int8_t(std::clamp(f.detuneCents, -50, 50))));
      h.push_back(0);  // gain, dB
      h.push_back(uint8_t(ClampKey(f.lowKey)));
      h.push_back(uint8_t(ClampKey(f.highKey)));
      h.push_back(1);
      h.push_back(127);
      h.push_back(0);  // pad
    }
    if (tempo && tempo->data && tempo->size > 0) {
      putId("QNTp");
      put32(uint32_t(tempo->size));
      h.insert(h.end(), tempo->data, tempo->data + tempo->size);
      if (tempo->size & 1) h.push_back(0);
    }
    putId("data");
    fDataSizeOffset = int64_t(h.size());
    put32(0);
    fDataOffset = int64_t(h.size());
    return fBytes->Write(0, int64_t(h.size()), h.data());
  }

  TResult WriteFrames(int32_t count, const float* source) override {
    if (fFinished) return kResultIllegalCallSequence;
    if (count < 0 || count > kMaxWriteFrames || (count > 0 && !source)) return kResultInvalidArgument;
    if (count == 0) return kResultSuccess;
    const int64_t length = int64_t(count) * fChannels * fBytesPerSample;
    // RIFF sizes are 32-bit: the whole file, pad byte included, must fit.
    if (fDataOffset + fDataSize + length + 1 - 8 > int64_t(0xFFFFFFFFu)) return kResultUnsupportedFormat;
    try {
      fBuffer.resize(size_t(length));
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    EncodeSamples(fBytesPerSample, false, source, size_t(count) * size_t(fChannels), fBuffer.data());
    const TResult r = fBytes->Write(fDataOffset + fDataSize, length, fBuffer.data());
    if (r == kResultSuccess) fDataSize += length;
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
    uint8_t b[4];
    StoreLE32(b, uint32_t(fDataSize));
    TResult r = fBytes->Write(fDataSizeOffset, 4, b);
    if (r != kResultSuccess) return r;
    StoreLE32(b, uint32_t(end - 8));
    r = fBytes->Write(4, 4, b);
    if (r == kResultSuccess) fFinished = true;
    return r;
  }

  void Release() override { delete this; }

 private:
  IByteWriter* fBytes;
  int32_t fChannels;
  int32_t fBytesPerSample;
  int64_t fDataSizeOffset = 0;
  int64_t fDataOffset = 0;
  int64_t fDataSize = 0;
  bool fFinished = false;
  std::vector<uint8_t> fBuffer;
};

class CLumWave final : public ILumWave {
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
    result = ParseFmt(scan.fmt, shape);
    if (result != kResultSuccess) return nullptr;
    const int64_t frames = scan.dataSize / (shape.channels * shape.layout.bytesPerSample);
    if (frames > 0x7FFFFFFF) {
      result = kResultUnsupportedFormat;
      return nullptr;
    }
    TFormatRecord f;
    SetDefaults(f);
    f.channels = shape.channels;
    f.bitsPerSample = shape.reportedBits;
    f.sampleRate = int32_t(shape.sampleRate);
    f.frameCount = int32_t(frames);
    if (scan.haveInst) ParseInst(scan.inst, f);
    if (scan.haveSmpl) ParseSmpl(scan.smpl, f);
    *format = f;
    if (tempoChunk && scan.tempoOffset >= 0 && scan.tempoOffset <= int64_t(0xFFFFFFFFu))
      *tempoChunk = TChunkLocator{uint32_t(scan.tempoOffset), scan.tempoSize};
    result = kResultSuccess;
    return new CReader(bytes, scan.dataOffset, frames, shape.channels, shape.layout);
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
    const bool loop = f.loopKind == kLoopForward;
    if (f.channels < 1 || f.channels > kMaxChannels || f.sampleRate <= 0 ||
        (loop && (f.loopStartFrame < 0 || f.loopEndFrame <= f.loopStartFrame)) ||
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
}  // namespace NSLumWave

NSLumWave::ILumWave* LumWave_Create(const char* interfaceName, NSLumWave::TResult* result) {
  NSLumWave::TResult dummy;
  NSLumWave::TResult& r = result ? *result : dummy;
  if (!interfaceName || std::strcmp(interfaceName, "ILumWave") != 0) {
    r = NSLumWave::kResultInvalidArgument;
    return nullptr;
  }
  auto* root = new (std::nothrow) NSLumWave::CLumWave;
  r = root ? NSLumWave::kResultSuccess : NSLumWave::kResultOutOfMemory;
  return root;
}
