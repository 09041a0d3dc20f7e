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
//   "smpl" whenever instrument data are present, so the key range survives.
//   "smpl" wins over "inst" for the root key and detune when both are there,
//   unless "smpl" holds just what "inst"'s root key and detune are written as:
//   then "inst" stands, since "smpl" alone cannot tell 60 - 50 cents from
//   59 + 50 cents, nor keep a detune below note 0.
// - A marked region that does not loop (kind 43) has no form in "smpl": it is
//   written without a loop.
// - "QNTp": the tempo-map chunk payload, stored as it is handed in.
#include "platform/lumwave/LumWave.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/lumcommon/LumChunkedFile.h"
#include "platform/lumcommon/LumSampleCodec.h"

namespace NSLumWave {
namespace {

using namespace NSLumSampleCodec;
using namespace NSLumChunkedFile;

struct TLib {
  using TResult = NSLumWave::TResult;
  using TFormatRecord = NSLumWave::TFormatRecord;
  using TTempoChunk = NSLumWave::TTempoChunk;
  using IByteReader = NSLumWave::IByteReader;
  using IByteWriter = NSLumWave::IByteWriter;
  using ISoundReader = NSLumWave::ISoundReader;
  using ISoundWriter = NSLumWave::ISoundWriter;
  static constexpr TResult kSuccess = kResultSuccess;
  static constexpr TResult kOutOfMemory = kResultOutOfMemory;
  static constexpr TResult kInvalidArgument = kResultInvalidArgument;
  static constexpr TResult kIllegalCallSequence = kResultIllegalCallSequence;
  static constexpr TResult kFormatViolation = kResultFormatViolation;
  static constexpr TResult kUnsupportedFormat = kResultUnsupportedFormat;
  static constexpr TResult kRuntimeError = kResultRuntimeError;
  static constexpr int32_t kLoopNone = NSLumWave::kLoopNone;
  static constexpr int32_t kDirectionForward = NSLumWave::kDirectionForward;
  static constexpr int32_t kMaxReadFrames = NSLumWave::kMaxReadFrames;
  static constexpr int32_t kMaxWriteFrames = NSLumWave::kMaxWriteFrames;
  static constexpr bool kBigEndian = false;
};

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

constexpr uint32_t kSmplHeaderSize = 36;
constexpr uint32_t kSmplLoopSize = 24;
constexpr uint32_t kInstSize = 7;

// The "smpl" unity note and upward pitch fraction (2^32 = one semitone) that a
// root key and detune are written as.
struct TSmplPitch {
  uint32_t unityNote;
  uint32_t fraction;
};

TSmplPitch SmplPitch(int32_t rootKey, int32_t detuneCents) {
  int32_t root = ClampKey(rootKey);
  const int32_t cents = std::clamp(detuneCents, -50, 50);
  uint32_t fraction = 0;
  if (cents > 0) {
    fraction = uint32_t((uint64_t(cents) << 32) / 100);
  } else if (cents < 0 && root > 0) {
    --root;
    fraction = uint32_t((uint64_t(100 + cents) << 32) / 100);
  }
  return {uint32_t(root), fraction};
}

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

TResult Scan(IByteReader* bytes, int64_t byteCount, TScan& scan) {
  const auto checkHead = [](const uint8_t* head) -> TResult {
    return LoadBE32(head) == kIdRiff && LoadBE32(head + 8) == kIdWave ? kResultSuccess
                                                                      : kResultUnsupportedFormat;
  };
  const auto onChunk = [&](uint32_t id, int64_t payload, uint32_t size) -> TResult {
    if (id == kIdFmt && !scan.haveFmt) {
      scan.haveFmt = true;
      return ReadChunkBytes<TLib>(bytes, payload, size, 40, scan.fmt);
    }
    if (id == kIdData && scan.dataOffset < 0) {
      scan.dataOffset = payload;
      scan.dataSize = size;
    } else if (id == kIdSmpl && !scan.haveSmpl) {
      scan.haveSmpl = true;
      return ReadChunkBytes<TLib>(bytes, payload, size, kSmplHeaderSize + kSmplLoopSize, scan.smpl);
    } else if (id == kIdInst && !scan.haveInst) {
      scan.haveInst = true;
      return ReadChunkBytes<TLib>(bytes, payload, size, kInstSize, scan.inst);
    } else if (id == kIdTempo && scan.tempoOffset < 0) {
      scan.tempoOffset = payload;
      scan.tempoSize = size;
    }
    return kResultSuccess;
  };
  const TResult r = WalkChunks<TLib>(bytes, byteCount, checkHead, onChunk);
  if (r != kResultSuccess) return r;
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

// True when the chunk held the keys.
bool ParseInst(const std::vector<uint8_t>& inst, TFormatRecord& f) {
  if (inst.size() < kInstSize) return false;
  f.instrumentPresent = 1;
  f.rootKey = ClampKey(int8_t(inst[0]));
  f.detuneCents = std::clamp<int32_t>(int8_t(inst[1]), -50, 50);
  f.lowKey = ClampKey(int8_t(inst[3]));
  f.highKey = ClampKey(int8_t(inst[4]));
  return true;
}

// instKeys: f holds the root key and detune of an "inst" chunk.
void ParseSmpl(const std::vector<uint8_t>& smpl, TFormatRecord& f, bool instKeys) {
  CByteCursor c(smpl.data(), smpl.size());
  c.Skip(12);  // manufacturer, product, sample period
  const uint32_t unityNote = c.LE32();
  const uint32_t pitchFraction = c.LE32();
  c.Skip(8);  // SMPTE format and offset
  const uint32_t loopCount = c.LE32();
  c.Skip(4);  // sampler data
  if (!c.Ok()) return;
  f.instrumentPresent = 1;
  const TSmplPitch written = SmplPitch(f.rootKey, f.detuneCents);
  if (!instKeys || written.unityNote != unityNote || written.fraction != pitchFraction) {
    int32_t root = int32_t(std::min<uint32_t>(unityNote, 127));
    int32_t cents = int32_t((uint64_t(pitchFraction) * 100 + 0x80000000u) >> 32);
    if (cents > 50) {
      ++root;
      cents -= 100;
    }
    f.rootKey = ClampKey(root);
    f.detuneCents = cents;
  }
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

class CWriter final : public CFrameWriter<TLib> {
 public:
  CWriter(IByteWriter* bytes, const TFormatRecord& f)
      : CFrameWriter<TLib>(bytes, f.channels, f.bitsPerSample / 8) {}

  TResult Start(const TFormatRecord& f, const TTempoChunk* tempo) {
    CHeaderBytes h(TLib::kBigEndian);
    h.PutId("RIFF");
    h.Put32(0);  // patched by Finish
    h.PutId("WAVE");
    h.PutId("fmt ");
    h.Put32(16);
    h.Put16(kTagPcm);
    h.Put16(uint32_t(Channels()));
    h.Put32(uint32_t(f.sampleRate));
    h.Put32(uint32_t(f.sampleRate) * uint32_t(Channels() * BytesPerSample()));
    h.Put16(uint32_t(Channels() * BytesPerSample()));
    h.Put16(uint32_t(BytesPerSample() * 8));

    const bool loop = f.loopKind == kLoopForward;
    if (f.instrumentPresent || loop) {
      const TSmplPitch pitch = f.instrumentPresent ? SmplPitch(f.rootKey, f.detuneCents) : SmplPitch(60, 0);
      h.PutId("smpl");
      h.Put32(kSmplHeaderSize + (loop ? kSmplLoopSize : 0));
      h.Put32(0);                                            // manufacturer
      h.Put32(0);                                            // product
      h.Put32(uint32_t(1000000000.0 / f.sampleRate + 0.5));  // sample period, ns
      h.Put32(pitch.unityNote);
      h.Put32(pitch.fraction);
      h.Put32(0);  // SMPTE format
      h.Put32(0);  // SMPTE offset
      h.Put32(loop ? 1 : 0);
      h.Put32(0);  // sampler data
      if (loop) {
        h.Put32(0);  // cue point id
        h.Put32(f.loopDirection == kDirectionAlternating ? 1 : 0);
        h.Put32(uint32_t(f.loopStartFrame));
        h.Put32(uint32_t(f.loopEndFrame - 1));
        h.Put32(0);  // fraction
        h.Put32(0);  // play count: endless
      }
    }
    if (f.instrumentPresent) {
      h.PutId("inst");
      h.Put32(kInstSize);
      h.PutByte(uint8_t(ClampKey(f.rootKey)));
      h.PutByte(uint8_t(int8_t(std::clamp(f.detuneCents, -50, 50))));
      h.PutByte(0);  // gain, dB
      h.PutByte(uint8_t(ClampKey(f.lowKey)));
      h.PutByte(uint8_t(ClampKey(f.highKey)));
      h.PutByte(1);
      h.PutByte(127);
      h.PutByte(0);  // pad
    }
    if (tempo && tempo->data && tempo->size > 0) {
      h.PutId("QNTp");
      h.Put32(uint32_t(tempo->size));
      h.PutBytes(tempo->data, size_t(tempo->size));
      if (tempo->size & 1) h.PutByte(0);
    }
    h.PutId("data");
    fDataSizeOffset = h.Size();
    h.Put32(0);  // patched by Finish
    return WriteHeader(h);
  }

 private:
  TResult PatchSizes(int64_t end) override {
    const TResult r = Patch32(fDataSizeOffset, uint32_t(DataSize()));
    if (r != kResultSuccess) return r;
    return Patch32(4, uint32_t(end - 8));
  }

  int64_t fDataSizeOffset = 0;
};

class CLumWave final : public ILumWave {
 public:
  void Release() override { delete this; }
  TResult SetOption(int32_t option) override { return option == 0 ? kResultSuccess : kResultInvalidArgument; }

  ISoundReader* OpenReader(IByteReader* bytes, int64_t byteCount, TFormatRecord* format,
                           TChunkLocator* tempoChunk, TResult* result) override {
    return Guarded<TLib>(result, [&](TResult& r) { return Open(bytes, byteCount, format, tempoChunk, r); });
  }

  ISoundWriter* OpenWriter(IByteWriter* bytes, const TFormatRecord* format, const TTempoChunk* tempoChunk,
                           TResult* result) override {
    return Guarded<TLib>(result, [&](TResult& r) {
      const bool loop = format && format->loopKind == kLoopForward;
      return CreateWriter<TLib, CWriter>(bytes, format, tempoChunk, loop, r);
    });
  }

 private:
  static ISoundReader* Open(IByteReader* bytes, int64_t byteCount, TFormatRecord* format,
                            TChunkLocator* tempoChunk, TResult& result) {
    if (!BeginOpen<TLib>(bytes, byteCount, format, tempoChunk, result)) return nullptr;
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
    SetDefaults<TLib>(f);
    f.channels = shape.channels;
    f.bitsPerSample = shape.reportedBits;
    f.sampleRate = int32_t(shape.sampleRate);
    f.frameCount = int32_t(frames);
    const bool instKeys = scan.haveInst && ParseInst(scan.inst, f);
    if (scan.haveSmpl) ParseSmpl(scan.smpl, f, instKeys);
    *format = f;
    if (tempoChunk && scan.tempoOffset >= 0 && scan.tempoOffset <= int64_t(0xFFFFFFFFu))
      *tempoChunk = TChunkLocator{uint32_t(scan.tempoOffset), scan.tempoSize};
    result = kResultSuccess;
    return new CFrameReader<TLib>(bytes, scan.dataOffset, frames, shape.channels, shape.layout);
  }
};

}  // namespace
}  // namespace NSLumWave

NSLumWave::ILumWave* LumWave_Create(const char* interfaceName, NSLumWave::TResult* result) {
  return NSLumChunkedFile::CreateRoot<NSLumWave::TLib, NSLumWave::CLumWave>(interfaceName, "ILumWave",
                                                                            result);
}
