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
#include <vector>

#include "platform/lumcommon/LumChunkedFile.h"
#include "platform/lumcommon/LumSampleCodec.h"

namespace NSLumAiff {
namespace {

using namespace NSLumSampleCodec;
using namespace NSLumChunkedFile;

// Hands this library's types, result codes and limits to the shared chunked-file templates, such
// as WalkChunks, CFrameReader and CFrameWriter.
struct TLib {
  using TResult = NSLumAiff::TResult;
  using TFormatRecord = NSLumAiff::TFormatRecord;
  using TTempoChunk = NSLumAiff::TTempoChunk;
  using IByteReader = NSLumAiff::IByteReader;
  using IByteWriter = NSLumAiff::IByteWriter;
  using ISoundReader = NSLumAiff::ISoundReader;
  using ISoundWriter = NSLumAiff::ISoundWriter;
  static constexpr TResult kSuccess = kResultSuccess;
  static constexpr TResult kOutOfMemory = kResultOutOfMemory;
  static constexpr TResult kInvalidArgument = kResultInvalidArgument;
  static constexpr TResult kIllegalCallSequence = kResultIllegalCallSequence;
  static constexpr TResult kFormatViolation = kResultFormatViolation;
  static constexpr TResult kUnsupportedFormat = kResultUnsupportedFormat;
  static constexpr TResult kRuntimeError = kResultRuntimeError;
  static constexpr int32_t kLoopNone = NSLumAiff::kLoopNone;
  static constexpr int32_t kDirectionForward = NSLumAiff::kDirectionForward;
  static constexpr int32_t kMaxReadFrames = NSLumAiff::kMaxReadFrames;
  static constexpr int32_t kMaxWriteFrames = NSLumAiff::kMaxWriteFrames;
  static constexpr bool kBigEndian = true;
};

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

// Four key bytes, two velocities, a 2-byte gain and two loops of three 16-bit fields: 4 + 2 + 2 +
// 12 = 20. It is the size written and the limit on what is read.
constexpr uint32_t kInstSize = 20;
// Enough for every marker a sane file has; markers beyond it are not found.
constexpr uint32_t kMaxMarkBytes = 1u << 20;

constexpr int16_t kPlayNone = 0;
constexpr int16_t kPlayForward = 1;
constexpr int16_t kPlayForwardBackward = 2;

constexpr int16_t kBeginMarkerId = 1;
constexpr int16_t kEndMarkerId = 2;

// What one walk over the chunks gathers. Small chunks are copied; SSND and the tempo chunk are
// only located, with -1 for not found. The first chunk of a kind counts and later ones are passed
// over.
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

// Interprets nothing beyond the form header, so the chunks may come in any order: INST can precede
// the MARK it refers to, and SSND can precede COMM.
TResult Scan(IByteReader* bytes, int64_t byteCount, TScan& scan) {
  const auto checkHead = [&scan](const uint8_t* head) -> TResult {
    const uint32_t form = LoadBE32(head + 8);
    if (LoadBE32(head) != kIdForm || (form != kIdAiff && form != kIdAifc)) return kResultUnsupportedFormat;
    scan.compressed = form == kIdAifc;
    return kResultSuccess;
  };
  const auto onChunk = [&](uint32_t id, int64_t payload, uint32_t size) -> TResult {
    if (id == kIdComm && !scan.haveComm) {
      scan.haveComm = true;
      // ParseComm needs at most 2 + 4 + 2 + 10 + 4 = 22 bytes. The other 256 leave room for the
      // compression name, a length byte and up to 255 characters.
      return ReadChunkBytes<TLib>(bytes, payload, size, 22 + 256, scan.comm);
    }
    if (id == kIdSsnd && scan.ssndOffset < 0) {
      scan.ssndOffset = payload;
      scan.ssndSize = size;
    } else if (id == kIdInst && !scan.haveInst) {
      scan.haveInst = true;
      return ReadChunkBytes<TLib>(bytes, payload, size, kInstSize, scan.inst);
    } else if (id == kIdMark && !scan.haveMark) {
      scan.haveMark = true;
      return ReadChunkBytes<TLib>(bytes, payload, size, kMaxMarkBytes, scan.mark);
    } else if (id == kTempoChunkId && scan.tempoOffset < 0) {
      scan.tempoOffset = payload;
      scan.tempoSize = size;
    }
    return kResultSuccess;
  };
  const TResult r = WalkChunks<TLib>(bytes, byteCount, checkHead, onChunk);
  if (r != kResultSuccess) return r;
  // A missing SSND is no error here, because a file with zero frames may do without it. Open
  // decides that once the frame count is known.
  if (!scan.haveComm) return kResultFormatViolation;
  return kResultSuccess;
}

// COMM in decoded form. The layout says how samples are stored, reportedBits what the caller is
// told, and the two can differ: 32-bit float takes 4 bytes a sample and reports 24.
struct TShape {
  int32_t channels = 0;
  int32_t reportedBits = 0;
  int32_t sampleRate = 0;
  int64_t frameCount = 0;
  TSampleLayout layout;
};

// Values that make no sense give kResultFormatViolation, sensible ones that this reader does not
// handle kResultUnsupportedFormat. The first kind is tested first, so zero channels with an
// unknown compression type count as a violation.
TResult ParseComm(const TScan& scan, TShape& shape) {
  CByteCursor c(scan.comm.data(), scan.comm.size());
  const int16_t channels = int16_t(c.BE16());
  const uint32_t frames = c.BE32();
  const int16_t sampleSize = int16_t(c.BE16());
  const uint8_t* rateBytes = c.Bytes(10);
  uint32_t compression = kCompNone;
  if (scan.compressed) compression = c.BE32();
  // The cursor is asked once, after the last read. A 16-byte COMM ends inside the rate, so
  // rateBytes may be used only below this line.
  if (!c.Ok()) return kResultFormatViolation;
  const double rate = ExtendedToDouble(rateBytes);
  // The rate test is negated so that a NaN, for which both comparisons are false, is refused too.
  // The upper bound keeps the rounded rate within int32_t.
  if (channels <= 0 || sampleSize <= 0 || !(rate >= 1.0 && rate <= 2147483647.0))
    return kResultFormatViolation;
  if (channels > kMaxChannels || frames > 0x7FFFFFFFu) return kResultUnsupportedFormat;
  shape.layout.bigEndian = true;
  if (compression == kCompNone || compression == kCompTwos || compression == kCompSowt) {
    if (sampleSize > 24) return kResultUnsupportedFormat;
    // Rounds up to whole bytes: 12 bits give (12 + 7) / 8 = 2, 20 bits give 3.
    shape.layout.bytesPerSample = (sampleSize + 7) / 8;
    shape.layout.encoding = EEncoding::kSignedInt;
    shape.layout.bigEndian = compression != kCompSowt;
    // Only 20 and 22 are reported as they stand; other widths report their container, so 12 bits
    // become 16.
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
  // An INST without a loop holds marker id 0, which must not match anything.
  if (id <= 0) return -1;
  CByteCursor c(mark.data(), mark.size());
  const uint16_t count = c.BE16();
  for (uint16_t i = 0; i < count && c.Ok(); ++i) {
    const int16_t markerId = int16_t(c.BE16());
    const uint32_t position = c.BE32();
    // The length byte counts towards the padding: a name of 8 skips 9 bytes for a total of 10, a
    // name of 3 skips 3 for a total of 4.
    const uint8_t nameLength = c.U8();
    // The name is a Pascal string padded to an even total length.
    c.Skip(size_t(nameLength) + ((nameLength & 1) ? 0 : 1));
    // Comes before the comparison so that a marker cut off by the chunk's end is not used. It also
    // ends the search when the count promises more markers than there are.
    if (!c.Ok()) break;
    // The 32-bit position is widened to int64_t, so even 0xFFFFFFFF stays distinct from -1.
    if (markerId == id) return position;
  }
  return -1;
}

// Overwrites the defaults in f step by step and returns as soon as something is missing. A bad
// INST is therefore not an error; the file merely opens without keys or loop.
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
    // Leaves before the frames are set, so an unknown play mode keeps the loop defaults whole.
    return;
  }
  f.loopStartFrame = Saturate(uint32_t(begin));
  f.loopEndFrame = Saturate(uint32_t(end));
}

// Adds the AIFF header to the shared frame writer. Start must come before any frames; it writes
// zeros for the sizes not yet known and notes where they are, and PatchSizes fills them in at the
// end.
class CWriter final : public CFrameWriter<TLib> {
 public:
  CWriter(IByteWriter* bytes, const TFormatRecord& f)
      : CFrameWriter<TLib>(bytes, f.channels, f.bitsPerSample / 8) {}

  TResult Start(const TFormatRecord& f, const TTempoChunk* tempo) {
    CHeaderBytes h(TLib::kBigEndian);
    auto putName = [&h](const char(&name)[9]) {
      h.PutByte(8);
      h.PutBytes(reinterpret_cast<const uint8_t*>(name), 8);
      h.PutByte(0);  // pad to an even length
    };

    h.PutId("FORM");
    h.Put32(0);  // patched by Finish
    h.PutId("AIFF");
    h.PutId("COMM");
    h.Put32(18);
    h.Put16(uint32_t(Channels()));
    // The header starts at file position 0, so the size so far is the file offset: 12 + 8 + 2 =
    // 22.
    fFrameCountOffset = h.Size();
    h.Put32(0);  // patched by Finish
    h.Put16(uint32_t(BytesPerSample() * 8));
    uint8_t rate[10];
    DoubleToExtended(f.sampleRate, rate);
    h.PutBytes(rate, 10);

    const bool marked = f.loopKind == kLoopForward || f.loopKind == kLoopRegion;
    if (marked) {
      h.PutId("MARK");
      // A 2-byte count and two markers of 6 bytes for id and position plus 10 for the name: 34.
      h.Put32(2 + 2 * (6 + 10));
      h.Put16(2);
      h.Put16(uint32_t(kBeginMarkerId));
      h.Put32(uint32_t(f.loopStartFrame));
      putName("beg loop");
      h.Put16(uint32_t(kEndMarkerId));
      h.Put32(uint32_t(f.loopEndFrame));
      putName("end loop");
    }
    // Markers need an INST even without an instrument, since its sustain loop is what names them.
    // The keys are then neutral: 60, no detune, 0 to 127.
    if (f.instrumentPresent || marked) {
      const bool present = f.instrumentPresent != 0;
      h.PutId("INST");
      h.Put32(kInstSize);
      h.PutByte(uint8_t(present ? ClampKey(f.rootKey) : 60));
      h.PutByte(uint8_t(int8_t(present ? std::clamp(f.detuneCents, -50, 50) : 0)));
      h.PutByte(uint8_t(present ? ClampKey(f.lowKey) : 0));
      h.PutByte(uint8_t(present ? ClampKey(f.highKey) : 127));
      h.PutByte(1);
      h.PutByte(127);
      h.Put16(0);  // gain
      int16_t playMode = kPlayNone;
      // A region keeps play mode 0 with both marker ids set, the pair that ParseInst turns back
      // into kLoopRegion.
      if (f.loopKind == kLoopForward)
        playMode = f.loopDirection == kDirectionAlternating ? kPlayForwardBackward : kPlayForward;
      h.Put16(uint16_t(playMode));
      h.Put16(marked ? uint16_t(kBeginMarkerId) : 0);
      h.Put16(marked ? uint16_t(kEndMarkerId) : 0);
      h.Put16(0);  // release loop: none
      h.Put16(0);
      h.Put16(0);
    }
    if (tempo && tempo->data && tempo->size > 0) {
      h.Put32(tempo->chunkId);
      h.Put32(uint32_t(tempo->size));
      h.PutBytes(tempo->data, size_t(tempo->size));
      if (tempo->size & 1) h.PutByte(0);
    }
    h.PutId("SSND");
    fSsndSizeOffset = h.Size();
    h.Put32(0);  // patched by Finish
    h.Put32(0);  // offset
    h.Put32(0);  // block size
    return WriteHeader(h);
  }

 private:
  // The SSND size includes its 8 bytes of offset and block size. The FORM size, at offset 4,
  // leaves out the 8 bytes of its own id and size field.
  TResult PatchSizes(int64_t end) override {
    const struct {
      int64_t offset;
      uint32_t value;
    } patches[] = {{fFrameCountOffset, uint32_t(FrameCount())},
                   {fSsndSizeOffset, uint32_t(DataSize() + 8)},
                   {4, uint32_t(end - 8)}};
    for (const auto& p : patches) {
      const TResult r = Patch32(p.offset, p.value);
      if (r != kResultSuccess) return r;
    }
    return kResultSuccess;
  }

  int64_t fFrameCountOffset = 0;
  int64_t fSsndSizeOffset = 0;
};

class CLumAiff final : public ILumAiff {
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
      // format may still be null here, as CreateWriter gets it unchecked. The condition must match
      // the one in Start, which decides whether markers are written.
      const bool marked = format && (format->loopKind == kLoopForward || format->loopKind == kLoopRegion);
      return CreateWriter<TLib, CWriter>(bytes, format, tempoChunk, marked, r);
    });
  }

 private:
  // Fills in the record and the tempo locator only after the last check, so a failure past
  // BeginOpen leaves both as BeginOpen left them.
  static ISoundReader* Open(IByteReader* bytes, int64_t byteCount, TFormatRecord* format,
                            TChunkLocator* tempoChunk, TResult& result) {
    if (!BeginOpen<TLib>(bytes, byteCount, format, tempoChunk, result)) return nullptr;
    TScan scan;
    result = Scan(bytes, byteCount, scan);
    if (result != kResultSuccess) return nullptr;
    TShape shape;
    result = ParseComm(scan, shape);
    if (result != kResultSuccess) return nullptr;
    int64_t dataOffset = 0;
    // With no frames there is nothing to locate, so SSND may be missing and dataOffset stays 0.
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
      // Computed in 64 bits so that a huge offset gives a negative count instead of wrapping. With
      // 408 bytes of SSND and offset 0, 400 are left, enough for 100 stereo 16-bit frames but not
      // 101.
      const int64_t available = int64_t(scan.ssndSize) - 8 - int64_t(padding);
      if (available < shape.frameCount * shape.channels * shape.layout.bytesPerSample) {
        result = kResultFormatViolation;
        return nullptr;
      }
      dataOffset = scan.ssndOffset + 8 + padding;
    }
    TFormatRecord f;
    SetDefaults<TLib>(f);
    f.channels = shape.channels;
    f.bitsPerSample = shape.reportedBits;
    f.sampleRate = shape.sampleRate;
    f.frameCount = int32_t(shape.frameCount);
    if (scan.haveInst) ParseInst(scan, f);
    *format = f;
    if (tempoChunk && scan.tempoOffset >= 0)
      *tempoChunk = TChunkLocator{kTempoChunkId, scan.tempoOffset, scan.tempoSize};
    result = kResultSuccess;
    // The reader fetches samples through bytes, which must therefore outlive it.
    return new CFrameReader<TLib>(bytes, dataOffset, shape.frameCount, shape.channels, shape.layout);
  }
};

}  // namespace
}  // namespace NSLumAiff

NSLumAiff::ILumAiff* LumAiff_Create(const char* interfaceName, NSLumAiff::TResult* result) {
  return NSLumChunkedFile::CreateRoot<NSLumAiff::TLib, NSLumAiff::CLumAiff>(interfaceName, "ILumAiff",
                                                                            result);
}
