// The AIFF library against itself (round trips, damaged headers) and against
// the outside tools: sox and sndfile-info must read what we write, and we must
// read the AIFF and AIFF-C files sox writes sample for sample.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/lumaiff/LumAiff.h"
#include "platform/lumcommon/LumSampleCodec.h"
#include "platform/lumcommon/tests/LumTestSupport.h"

namespace {

using namespace NSLumAiff;
using namespace NSLumTestSupport;
using CReaderBytes = CMemoryReader<IByteReader, TResult>;
using CWriterBytes = CMemoryWriter<IByteWriter, TResult>;

// The library as the shared test helpers see it.
struct TLib {
  using TRoot = ILumAiff;
  using TResult = NSLumAiff::TResult;
  using TFormatRecord = NSLumAiff::TFormatRecord;
  using TChunkLocator = NSLumAiff::TChunkLocator;
  using TTempoChunk = NSLumAiff::TTempoChunk;
  using IByteReader = NSLumAiff::IByteReader;
  using IByteWriter = NSLumAiff::IByteWriter;
  using ISoundReader = NSLumAiff::ISoundReader;
  using ISoundWriter = NSLumAiff::ISoundWriter;
  static TRoot* Create(TResult* result) { return LumAiff_Create("ILumAiff", result); }
  static TTempoChunk Tempo(uint8_t* data, int64_t size) { return TTempoChunk{kTempoChunkId, data, size}; }
  static constexpr TResult kSuccess = kResultSuccess;
  static constexpr int32_t kLoopNone = NSLumAiff::kLoopNone;
  static constexpr int32_t kMaxReadFrames = NSLumAiff::kMaxReadFrames;
  static constexpr int32_t kMaxWriteFrames = NSLumAiff::kMaxWriteFrames;
};
using TRoot = CLibrary<TLib>;
using TOpened = TOpenedFile<TLib>;
// Payload for the tempo chunk, compared byte for byte and not parsed here.
// OddDataPadsAndSizesAddUp passes its first 27 bytes, so it must be at least that long.
const std::vector<uint8_t>& kTempoBlob = kTempoBlob120;

TFormatRecord Format(int32_t channels, int32_t bits, int32_t rate = 44100) {
  return PlainFormat<TLib>(channels, bits, rate);
}
std::vector<uint8_t> WriteAiff(const TFormatRecord& f, const std::vector<float>& samples,
                               const uint8_t* tempo, int64_t tempoSize) {
  return WriteWith<TLib>(f, samples, tempo, tempoSize);
}
TOpened ReadAiff(const std::vector<uint8_t>& file) { return ReadWith<TLib>(file); }

// --- hand-built files --------------------------------------------------------

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  // High byte first, from the low 16 bits of x only. Signed fields come in through uint16_t, so -2
  // is stored as FF FE.
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x >> 16);
  Put16(v, x & 0xFFFF);
}
void PutId(std::vector<uint8_t>& v, const char* id) { v.insert(v.end(), id, id + 4); }

// Builds the payload without checking any value, so tests can ask for zero channels or an absurd
// rate. Without a compression type it is the 18 bytes of plain AIFF, with one 18 + 4 + 2 = 24.
std::vector<uint8_t> Comm(int16_t channels, uint32_t frames, int16_t bits, double rate = 44100,
                          const char* compression = nullptr) {
  std::vector<uint8_t> c;
  Put16(c, uint16_t(channels));
  Put32(c, frames);
  Put16(c, uint16_t(bits));
  uint8_t ext[10];
  NSLumSampleCodec::DoubleToExtended(rate, ext);
  c.insert(c.end(), ext, ext + 10);
  if (compression) {
    PutId(c, compression);
    c.push_back(0);  // empty name
    c.push_back(0);
  }
  return c;
}

// The offset field and the number of zero bytes before the samples agree here; a test that wants
// them to differ edits the result. Offset 3 with 2 sample bytes gives 8 + 3 + 2 = 13 bytes.
std::vector<uint8_t> Ssnd(const std::vector<uint8_t>& data, uint32_t offset = 0) {
  std::vector<uint8_t> s;
  Put32(s, offset);
  Put32(s, 0);
  s.insert(s.end(), offset, 0);
  s.insert(s.end(), data.begin(), data.end());
  return s;
}

std::vector<uint8_t> Mark(const std::vector<std::pair<int16_t, uint32_t>>& markers,
                          const std::string& name = "m") {
  std::vector<uint8_t> m;
  Put16(m, uint16_t(markers.size()));
  for (const auto& [id, position] : markers) {
    Put16(m, uint16_t(id));
    Put32(m, position);
    m.push_back(uint8_t(name.size()));
    m.insert(m.end(), name.begin(), name.end());
    // The length byte belongs to the string: "m" takes 1 + 1 = 2 bytes and needs no pad, a name of
    // even length does.
    if (name.size() % 2 == 0) m.push_back(0);
  }
  return m;
}

// Six single bytes and seven 16-bit fields make the full 20. The first zero in the loop is the
// gain, the last three are the release loop.
std::vector<uint8_t> Inst(int8_t base, int8_t detune, int8_t low, int8_t high, int16_t playMode,
                          int16_t begin, int16_t end) {
  std::vector<uint8_t> i = {uint8_t(base), uint8_t(detune), uint8_t(low), uint8_t(high), 1, 127};
  for (int16_t x : {int16_t(0), playMode, begin, end, int16_t(0), int16_t(0), int16_t(0)})
    Put16(i, uint16_t(x));
  return i;
}

// One chunk for Form. sizeDelta changes only the size field, not the payload, so a chunk can claim
// more bytes than it has.
struct TChunk {
  const char* id;
  std::vector<uint8_t> payload;
  int64_t sizeDelta = 0;
};

std::vector<uint8_t> Form(const std::vector<TChunk>& chunks, const char* type = "AIFF", int64_t formDelta = 0,
                          const char* magic = "FORM") {
  std::vector<uint8_t> v;
  PutId(v, magic);
  Put32(v, 0);
  PutId(v, type);
  for (const TChunk& c : chunks) {
    PutId(v, c.id);
    Put32(v, uint32_t(int64_t(c.payload.size()) + c.sizeDelta));
    v.insert(v.end(), c.payload.begin(), c.payload.end());
    // Goes by the true payload length, not the claimed one, so the next chunk starts at an even
    // offset whatever sizeDelta says.
    if (c.payload.size() & 1) v.push_back(0);
  }
  // Known only after the last chunk, so it is written over the zeros put at bytes 4 to 7. It
  // leaves out the 8 bytes of id and size.
  const uint32_t form = uint32_t(int64_t(v.size()) - 8 + formDelta);
  v[4] = uint8_t(form >> 24);
  v[5] = uint8_t(form >> 16);
  v[6] = uint8_t(form >> 8);
  v[7] = uint8_t(form);
  return v;
}

// --- round trips ---------------------------------------------------------------

struct TRoundTrip {
  int32_t channels, bits;
  int32_t loopKind, direction;
  int32_t rootKey, detune;
};

class AiffRoundTrip : public testing::TestWithParam<TRoundTrip> {};

// Sends one record through the writer and the reader and expects the same values back. Channels,
// width, loop, keys, tempo bytes and samples are all checked on the same file.
TEST_P(AiffRoundTrip, ReadsBackFormatLoopKeysTempoAndSamples) {
  const TRoundTrip p = GetParam();
  TFormatRecord f = Format(p.channels, p.bits, 48000);
  f.loopKind = p.loopKind;
  f.loopDirection = p.direction;
  if (p.loopKind != kLoopNone) {
    f.loopStartFrame = 5;
    f.loopEndFrame = 2222;
  }
  f.instrumentPresent = 1;
  f.rootKey = p.rootKey;
  f.detuneCents = p.detune;
  f.lowKey = 3;
  f.highKey = 120;
  // An odd frame count makes the mono 24-bit data 2501 * 3 = 7503 bytes, which brings in the pad
  // byte. A 16-bit file can hold only multiples of 256 exactly, hence the last argument.
  const std::vector<float> in = Signal(2501, p.channels, p.bits == 16);
  const std::vector<uint8_t> file = WriteAiff(f, in, kTempoBlob.data(), int64_t(kTempoBlob.size()));

  const TOpened o = ReadAiff(file);
  ASSERT_EQ(o.result, kResultSuccess);
  EXPECT_EQ(o.format.channels, p.channels);
  EXPECT_EQ(o.format.bitsPerSample, p.bits);
  EXPECT_EQ(o.format.sampleRate, 48000);
  EXPECT_EQ(o.format.frameCount, 2501);
  EXPECT_EQ(o.format.loopKind, p.loopKind);
  if (p.loopKind != kLoopNone) {
    // A region is stored with play mode 0, which has no room for a direction.
    if (p.loopKind == kLoopForward) {
      EXPECT_EQ(o.format.loopDirection, p.direction);
    }
    EXPECT_EQ(o.format.loopStartFrame, 5);
    EXPECT_EQ(o.format.loopEndFrame, 2222);
  }
  EXPECT_EQ(o.format.instrumentPresent, 1);
  EXPECT_EQ(o.format.rootKey, p.rootKey);
  EXPECT_EQ(o.format.detuneCents, p.detune);
  EXPECT_EQ(o.format.lowKey, 3);
  EXPECT_EQ(o.format.highKey, 120);
  EXPECT_EQ(o.tempo.chunkId, kTempoChunkId);
  ASSERT_EQ(o.tempo.length, kTempoBlob.size());
  ASSERT_LE(size_t(o.tempo.offset) + o.tempo.length, file.size());
  // The locator must point at the payload itself, not at the chunk's id and size.
  EXPECT_EQ(
      std::vector<uint8_t>(file.begin() + o.tempo.offset, file.begin() + o.tempo.offset + o.tempo.length),
      kTempoBlob);
  // Exact comparison works because a float holds every 24-bit integer.
  EXPECT_EQ(o.samples, in);
}

// Covers the loop kinds, both directions, both widths and the ends of the ranges: root keys 0 and
// 127, detune -50 and 50.
INSTANTIATE_TEST_SUITE_P(Shapes, AiffRoundTrip,
                         testing::Values(TRoundTrip{1, 16, kLoopNone, kDirectionForward, 60, 0},
                                         TRoundTrip{2, 16, kLoopForward, kDirectionForward, 48, 25},
                                         TRoundTrip{1, 24, kLoopForward, kDirectionAlternating, 72, -30},
                                         TRoundTrip{2, 24, kLoopRegion, kDirectionForward, 0, -50},
                                         TRoundTrip{2, 24, kLoopNone, kDirectionForward, 127, 50}));

// Samples are floats in 24-bit units, so 16 bits means dividing by 256. 129 / 256 is just over one
// half and must round to 1 where truncation would give 0; values beyond the range go to its ends
// and NaN to 0.
TEST(AiffWriter, ClampsAndRoundsInBigEndian) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> in = {129.0f, -129.0f, 1e12f, -1e12f, nan};
  const std::vector<uint8_t> file = WriteAiff(Format(1, 16), in, nullptr, 0);
  // The sample bytes close the file: 1, -1, 32767, -32768, 0.
  const std::vector<uint8_t> tail(file.end() - 10, file.end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{0x00, 0x01, 0xFF, 0xFF, 0x7F, 0xFF, 0x80, 0x00, 0x00, 0x00}));
  const TOpened o = ReadAiff(WriteAiff(Format(1, 24), in, nullptr, 0));
  ASSERT_EQ(o.result, kResultSuccess);
  // At 24 bits nothing is divided, so 129 stays 129 and the clamp ends are 8388607 and -8388608.
  EXPECT_EQ(o.samples, (std::vector<float>{129, -129, 8388607, -8388608, 0}));
}

TEST(AiffWriter, OddDataPadsAndSizesAddUp) {
  // Both the 27 tempo bytes and the 3 * 3 = 9 sample bytes are odd, so each needs a pad byte.
  const std::vector<uint8_t> file = WriteAiff(Format(1, 24), {7, 8, 9}, kTempoBlob.data(), 27);
  EXPECT_EQ(file.size() % 2, 0u);
  // Put together from the big-endian FORM size, which counts both pad bytes but not the first 8
  // bytes.
  EXPECT_EQ(uint32_t(file[4] << 24 | file[5] << 16 | file[6] << 8 | file[7]), file.size() - 8);
  const TOpened o = ReadAiff(file);
  ASSERT_EQ(o.result, kResultSuccess);
  EXPECT_EQ(o.samples, (std::vector<float>{7, 8, 9}));
  EXPECT_EQ(o.tempo.length, 27u);
}

TEST(AiffWriter, RefusesWhatItCannotWriteAndKeepsCallOrder) {
  TRoot lib;
  CWriterBytes bytes;
  TResult r = 0;
  // These widths must be refused for writing, though the reader takes 8 and 20 bits.
  for (int32_t bits : {8, 20, 32}) {
    const TFormatRecord f = Format(1, bits);
    EXPECT_EQ(lib.root->OpenWriter(&bytes, &f, nullptr, &r), nullptr);
    EXPECT_EQ(r, kResultUnsupportedFormat);
  }
  TFormatRecord reversed = Format(1, 16);
  // A region's frames are checked like a loop's: an end of 3 before a start of 9 is refused.
  reversed.loopKind = kLoopRegion;
  reversed.loopStartFrame = 9;
  reversed.loopEndFrame = 3;
  EXPECT_EQ(lib.root->OpenWriter(&bytes, &reversed, nullptr, &r), nullptr);
  EXPECT_EQ(r, kResultInvalidArgument);
  // All the refused calls shared this buffer, so a refusal must come before the first byte is
  // written.
  EXPECT_TRUE(bytes.fBytes.empty());

  const TFormatRecord f = Format(2, 24);
  ISoundWriter* w = lib.root->OpenWriter(&bytes, &f, nullptr, &r);
  ASSERT_NE(w, nullptr);
  // One frame more than allowed, so that the buffer would be long enough even if the oversized
  // call were carried out.
  std::vector<float> block(2 * (kMaxWriteFrames + 1));
  EXPECT_EQ(w->WriteFrames(kMaxWriteFrames + 1, block.data()), kResultInvalidArgument);
  // The refused call above must not have spoilt the writer.
  EXPECT_EQ(w->WriteFrames(kMaxWriteFrames, block.data()), kResultSuccess);
  EXPECT_EQ(w->Finish(), kResultSuccess);
  EXPECT_EQ(w->WriteFrames(1, block.data()), kResultIllegalCallSequence);
  w->Release();

  CWriterBytes failing;
  // Opening and WriteFrames still succeed here, and the error appears only in Finish. A caller
  // must look at that result before counting on the file.
  failing.failAfter = 2;
  w = lib.root->OpenWriter(&failing, &f, nullptr, &r);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->WriteFrames(4, block.data()), kResultSuccess);
  EXPECT_EQ(w->Finish(), kResultWriteFailed);
  w->Release();
}

// --- chunk details -------------------------------------------------------------

TEST(AiffReader, InstrumentAndMarkerMapping) {
  const std::vector<uint8_t> comm = Comm(1, 100, 16);
  const std::vector<uint8_t> ssnd = Ssnd(std::vector<uint8_t>(200));
  // Each row puts its extra chunks between COMM and SSND, in the order listed, and gives the
  // record expected. Where INST or a usable loop is missing, the defaults are expected: root key
  // 60, keys 0 to 127, no loop, frames 0.
  struct {
    const char* what;
    std::vector<TChunk> extra;
    int32_t present, root, detune, low, high, kind, direction, start, end;
  } cases[] = {
      {"no INST", {{"MARK", Mark({{1, 10}, {2, 20}})}}, 0, 60, 0, 0, 127, kLoopNone, kDirectionForward, 0, 0},
      {"INST without loop",
       {{"INST", Inst(40, -7, 20, 90, 0, 0, 0)}},
       1,
       40,
       -7,
       20,
       90,
       kLoopNone,
       kDirectionForward,
       0,
       0},
      {"forward loop",
       {{"MARK", Mark({{1, 10}, {2, 20}})}, {"INST", Inst(60, 0, 0, 127, 1, 1, 2)}},
       1,
       60,
       0,
       0,
       127,
       kLoopForward,
       kDirectionForward,
       10,
       20},
      {"INST before MARK, odd-length names",
       {{"INST", Inst(60, 0, 0, 127, 2, 7, 3)}, {"MARK", Mark({{3, 80}, {7, 30}}, "abc")}},
       1,
       60,
       0,
       0,
       127,
       kLoopForward,
       kDirectionAlternating,
       30,
       80},
      {"play mode 0 with markers is a marked region",
       {{"MARK", Mark({{1, 10}, {2, 20}})}, {"INST", Inst(60, 0, 0, 127, 0, 1, 2)}},
       1,
       60,
       0,
       0,
       127,
       kLoopRegion,
       kDirectionForward,
       10,
       20},
      {"missing end marker",
       {{"MARK", Mark({{1, 10}})}, {"INST", Inst(60, 0, 0, 127, 1, 1, 2)}},
       1,
       60,
       0,
       0,
       127,
       kLoopNone,
       kDirectionForward,
       0,
       0},
      {"unknown play mode",
       {{"MARK", Mark({{1, 10}, {2, 20}})}, {"INST", Inst(60, 0, 0, 127, 9, 1, 2)}},
       1,
       60,
       0,
       0,
       127,
       kLoopNone,
       kDirectionForward,
       0,
       0},
      {"marker count beyond the chunk",
       {{"MARK",
         [] {
           std::vector<uint8_t> m = Mark({{1, 10}, {2, 20}});
           // Overwrites the low byte of the count, so 200 markers are promised and two are there.
           // Both must still be found.
           m[1] = 200;
           return m;
         }()},
        {"INST", Inst(60, 0, 0, 127, 1, 1, 2)}},
       1,
       60,
       0,
       0,
       127,
       kLoopForward,
       kDirectionForward,
       10,
       20},
      {"key data out of range are clamped",
       {{"INST", Inst(-5, 99, -1, -1, 0, 0, 0)}},
       1,
       0,
       50,
       0,
       0,
       kLoopNone,
       kDirectionForward,
       0,
       0},
      {"short INST keeps the keys, drops the loop",
       {{"MARK", Mark({{1, 10}, {2, 20}})}, {"INST", std::vector<uint8_t>{50, 3, 1, 100, 1, 127}}},
       1,
       50,
       3,
       1,
       100,
       kLoopNone,
       kDirectionForward,
       0,
       0},
  };
  for (const auto& c : cases) {
    std::vector<TChunk> chunks = {{"COMM", comm}};
    chunks.insert(chunks.end(), c.extra.begin(), c.extra.end());
    chunks.push_back({"SSND", ssnd});
    const TOpened o = ReadAiff(Form(chunks));
    // Stops the test at the first file that does not open, as its record would mean nothing; the
    // checks below carry on after a mismatch.
    ASSERT_EQ(o.result, kResultSuccess) << c.what;
    EXPECT_EQ(o.format.instrumentPresent, c.present) << c.what;
    EXPECT_EQ(o.format.rootKey, c.root) << c.what;
    EXPECT_EQ(o.format.detuneCents, c.detune) << c.what;
    EXPECT_EQ(o.format.lowKey, c.low) << c.what;
    EXPECT_EQ(o.format.highKey, c.high) << c.what;
    EXPECT_EQ(o.format.loopKind, c.kind) << c.what;
    EXPECT_EQ(o.format.loopDirection, c.direction) << c.what;
    EXPECT_EQ(o.format.loopStartFrame, c.start) << c.what;
    EXPECT_EQ(o.format.loopEndFrame, c.end) << c.what;
  }
}

TEST(AiffReader, EncodingsAndTheirUnits) {
  std::vector<uint8_t> floats;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In 24-bit units 0.25 becomes 0.25 * 8388608 = 2097152. 2.0 and minus infinity must clamp to
  // the ends of the range, and NaN become 0.
  for (float v : {0.25f, -1.0f, 2.0f, nan, -std::numeric_limits<float>::infinity()}) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Put32(floats, bits);
  }
  // Expected samples are in 24-bit units whatever the stored width: 8-bit 0x7F is 127 * 65536 =
  // 8323072, 16-bit 0x0001 is 256. For sowt the bytes are reversed, so FE FF is -2 and reads as
  // -512.
  struct {
    const char* what;
    const char* type;
    std::vector<uint8_t> comm;
    std::vector<uint8_t> data;
    int32_t bits;
    std::vector<float> samples;
  } cases[] = {
      {"8-bit is signed", "AIFF", Comm(1, 3, 8), {0x80, 0x00, 0x7F}, 8, {-8388608, 0, 8323072}},
      {"16-bit", "AIFF", Comm(1, 2, 16), {0x80, 0x00, 0x00, 0x01}, 16, {-8388608, 256}},
      {"24-bit", "AIFF", Comm(1, 1, 24), {0xFF, 0xFF, 0xFE}, 24, {-2}},
      {"20-bit", "AIFF", Comm(1, 1, 20), {0x7F, 0xFF, 0xF0}, 20, {8388592}},
      {"12-bit in its 16-bit container", "AIFF", Comm(1, 1, 12), {0x7F, 0xF0}, 16, {8384512}},
      {"AIFF-C NONE", "AIFC", Comm(1, 1, 16, 44100, "NONE"), {0x12, 0x34}, 16, {0x1234 * 256}},
      {"AIFF-C twos",
       "AIFC",
       Comm(2, 1, 16, 44100, "twos"),
       {0x12, 0x34, 0xFF, 0xFF},
       16,
       {0x1234 * 256, -256}},
      {"AIFF-C sowt",
       "AIFC",
       Comm(2, 1, 16, 44100, "sowt"),
       {0x34, 0x12, 0xFE, 0xFF},
       16,
       {0x1234 * 256, -512}},
      {"AIFF-C sowt 24-bit", "AIFC", Comm(1, 1, 24, 44100, "sowt"), {0x01, 0x00, 0x80}, 24, {-8388607}},
      {"AIFF-C fl32, clamped",
       "AIFC",
       Comm(1, 5, 32, 44100, "fl32"),
       floats,
       24,
       {2097152, -8388608, 8388607, 0, -8388608}},
      {"AIFF-C FL32", "AIFC", Comm(1, 1, 32, 44100, "FL32"), {0x3F, 0x00, 0x00, 0x00}, 24, {4194304}},
  };
  for (const auto& c : cases) {
    // An offset of 3 puts zero bytes before the samples. A reader that ignored the field would
    // take them for sample data.
    const TOpened o = ReadAiff(Form({{"COMM", c.comm}, {"SSND", Ssnd(c.data, 3)}}, c.type));
    ASSERT_EQ(o.result, kResultSuccess) << c.what;
    EXPECT_EQ(o.format.bitsPerSample, c.bits) << c.what;
    EXPECT_EQ(o.samples, c.samples) << c.what;
  }
}

TEST(AiffReader, SampleRatesFromExtendedFloats) {
  // The first and last rates are the limits that ParseComm accepts. The whole numbers here fit
  // both formats without loss, so equality can be exact.
  for (double rate : {1.0, 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 2147483647.0}) {
    uint8_t ext[10];
    NSLumSampleCodec::DoubleToExtended(rate, ext);
    EXPECT_EQ(NSLumSampleCodec::ExtendedToDouble(ext), rate);
  }
  // 44100 as every AIFF writer stores it.
  const uint8_t k44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
  // The exponent 0x400E less its bias 0x3FFF is 15, and the mantissa begins with 0xAC44, which is
  // 44100 with its top bit worth 2^15.
  EXPECT_EQ(NSLumSampleCodec::ExtendedToDouble(k44100), 44100.0);
  // A fractional rate is rounded, 22050.4 to 22050. With zero frames the file is valid without
  // SSND.
  const TOpened o = ReadAiff(Form({{"COMM", Comm(1, 0, 16, 22050.4)}}));
  ASSERT_EQ(o.result, kResultSuccess);
  EXPECT_EQ(o.format.sampleRate, 22050);
  EXPECT_EQ(o.format.frameCount, 0);
}

TEST(AiffReader, DamagedAndForeignFilesFailCleanly) {
  const std::vector<uint8_t> comm = Comm(2, 100, 16);
  // The 400 bytes are exactly 100 frames of 2 channels at 2 bytes, with nothing to spare, so
  // announcing 101 frames is already an error.
  const std::vector<uint8_t> ssnd = Ssnd(std::vector<uint8_t>(400, 1));
  std::vector<uint8_t> badRate = comm;
  badRate[8] = 0x7F;  // exponent of infinity / NaN
  badRate[9] = 0xFF;
  // The expected code matters as much as the refusal: kResultFormatViolation for empty or damaged
  // files, kResultUnsupportedFormat for files that are something else or use a feature this reader
  // leaves out.
  struct {
    const char* what;
    std::vector<uint8_t> file;
    TResult expected;
  } cases[] = {
      {"empty", {}, kResultFormatViolation},
      {"not FORM", Form({{"COMM", comm}, {"SSND", ssnd}}, "AIFF", 0, "RIFF"), kResultUnsupportedFormat},
      {"FORM of another kind", Form({{"COMM", comm}, {"SSND", ssnd}}, "8SVX"), kResultUnsupportedFormat},
      {"no COMM", Form({{"SSND", ssnd}}), kResultFormatViolation},
      {"no SSND", Form({{"COMM", comm}}), kResultFormatViolation},
      {"COMM too short",
       Form({{"COMM", std::vector<uint8_t>(comm.begin(), comm.begin() + 16)}, {"SSND", ssnd}}),
       kResultFormatViolation},
      {"AIFF-C COMM without compression type", Form({{"COMM", comm}, {"SSND", ssnd}}, "AIFC"),
       kResultFormatViolation},
      {"SSND size beyond the file", Form({{"COMM", comm}, {"SSND", ssnd, 2}}), kResultFormatViolation},
      {"COMM size beyond the file", Form({{"COMM", comm, 1000}}), kResultFormatViolation},
      {"chunk size 0xFFFFFFFF", Form({{"COMM", comm}, {"APPL", {}, 0xFFFFFFFF}, {"SSND", ssnd}}),
       kResultFormatViolation},
      {"frames beyond the sample data", Form({{"COMM", Comm(2, 101, 16)}, {"SSND", ssnd}}),
       kResultFormatViolation},
      {"SSND without sample data", Form({{"COMM", comm}, {"SSND", Ssnd({}, 0), 0}}), kResultFormatViolation},
      {"SSND shorter than its fields", Form({{"COMM", comm}, {"SSND", {0, 0, 0, 0}}}),
       kResultFormatViolation},
      {"huge SSND offset",
       Form({{"COMM", comm},
             {"SSND",
              [&] {
                std::vector<uint8_t> s = ssnd;
                // Makes the offset 0xFF000000, far beyond the 408-byte chunk, so Open computes a
                // negative number of available bytes.
                s[0] = 0xFF;
                return s;
              }()}}),
       kResultFormatViolation},
      {"zero channels", Form({{"COMM", Comm(0, 100, 16)}, {"SSND", ssnd}}), kResultFormatViolation},
      {"negative channels", Form({{"COMM", Comm(-2, 100, 16)}, {"SSND", ssnd}}), kResultFormatViolation},
      {"zero sample size", Form({{"COMM", Comm(2, 100, 0)}, {"SSND", ssnd}}), kResultFormatViolation},
      {"zero rate", Form({{"COMM", Comm(2, 100, 16, 0)}, {"SSND", ssnd}}), kResultFormatViolation},
      {"rate beyond int32", Form({{"COMM", Comm(2, 100, 16, 3e9)}, {"SSND", ssnd}}), kResultFormatViolation},
      {"infinite rate", Form({{"COMM", badRate}, {"SSND", ssnd}}), kResultFormatViolation},
      {"32-bit integer", Form({{"COMM", Comm(1, 100, 32)}, {"SSND", ssnd}}), kResultUnsupportedFormat},
      {"frame count beyond int32", Form({{"COMM", Comm(1, 0x80000000u, 16)}, {"SSND", ssnd}}),
       kResultUnsupportedFormat},
      {"too many channels", Form({{"COMM", Comm(1000, 1, 16)}, {"SSND", ssnd}}), kResultUnsupportedFormat},
      {"IMA ADPCM", Form({{"COMM", Comm(2, 100, 16, 44100, "ima4")}, {"SSND", ssnd}}, "AIFC"),
       kResultUnsupportedFormat},
      {"64-bit float", Form({{"COMM", Comm(1, 10, 64, 44100, "fl64")}, {"SSND", ssnd}}, "AIFC"),
       kResultUnsupportedFormat},
      {"u-law", Form({{"COMM", Comm(1, 100, 16, 44100, "ulaw")}, {"SSND", ssnd}}, "AIFC"),
       kResultUnsupportedFormat},
  };
  for (const auto& c : cases) {
    const TOpened o = ReadAiff(c.file);
    EXPECT_EQ(o.result, c.expected) << c.what;
  }
}

TEST(AiffReader, EveryTruncationFailsCleanly) {
  TFormatRecord f = Format(2, 16);
  f.loopKind = kLoopForward;
  f.loopStartFrame = 1;
  f.loopEndFrame = 9;
  f.instrumentPresent = 1;
  // 30 stereo 16-bit frames are 120 bytes, an even count, so the last byte of the file is a sample
  // and not padding. Cutting even one byte must therefore fail.
  const std::vector<uint8_t> whole =
      WriteAiff(f, Signal(30, 2, true), kTempoBlob.data(), int64_t(kTempoBlob.size()));
  for (size_t n = 0; n < whole.size(); ++n) {
    const TOpened o = ReadAiff(std::vector<uint8_t>(whole.begin(), whole.begin() + n));
    EXPECT_NE(o.result, kResultSuccess) << n;
  }
}

TEST(AiffReader, FrameRangeAndCallbackFailures) {
  TRoot lib;
  const std::vector<uint8_t> file = WriteAiff(Format(2, 24), Signal(2100, 2, false), nullptr, 0);
  CReaderBytes bytes(file);
  TFormatRecord format{};
  TResult r = 0;
  ISoundReader* reader = lib.root->OpenReader(&bytes, bytes.Size(), &format, nullptr, &r);
  ASSERT_NE(reader, nullptr);
  std::vector<float> buffer(2 * (kMaxReadFrames + 1));
  EXPECT_EQ(reader->ReadFrames(0, buffer.data(), kMaxReadFrames + 1), kResultInvalidArgument);
  // Starting at 2000, 101 frames would end one past the file's 2100; the next call ends exactly at
  // the last frame and is allowed.
  EXPECT_EQ(reader->ReadFrames(2000, buffer.data(), 101), kResultInvalidArgument);
  EXPECT_EQ(reader->ReadFrames(2000, buffer.data(), 100), kResultSuccess);
  reader->Release();

  // Only the first 20 bytes are there, the form header and the id and size of COMM, while
  // OpenReader is told the full length. The failure then comes from the callback and must be
  // passed on as kResultReadFailed, not as a damaged file.
  CReaderBytes failing(std::vector<uint8_t>(file.begin(), file.begin() + 20), 997);
  EXPECT_EQ(lib.root->OpenReader(&failing, int64_t(file.size()), &format, nullptr, &r), nullptr);
  EXPECT_EQ(r, kResultReadFailed);
  TResult name = 0;
  EXPECT_EQ(LumAiff_Create("ILumWave", &name), nullptr);
  EXPECT_EQ(name, kResultInvalidArgument);
}

// --- outside tools -------------------------------------------------------------

struct TOutside {
  int32_t channels, bits, rate;
  int32_t loopStart, loopEnd, direction;
  int32_t rootKey, detune, lowKey, highKey;
};

class AiffOutside : public testing::TestWithParam<TOutside> {};

// Checks the written file with programs outside this library, so a mistake made alike in our
// writer and reader still shows.
TEST_P(AiffOutside, SoxAndSndfileReadOurFiles) {
  const TOutside p = GetParam();
  CTempDir dir;
  TFormatRecord f = Format(p.channels, p.bits, p.rate);
  f.loopKind = kLoopForward;
  f.loopDirection = p.direction;
  f.loopStartFrame = p.loopStart;
  f.loopEndFrame = p.loopEnd;
  f.instrumentPresent = 1;
  f.rootKey = p.rootKey;
  f.detuneCents = p.detune;
  f.lowKey = p.lowKey;
  f.highKey = p.highKey;
  const std::vector<float> in = Signal(4000, p.channels, p.bits == 16);
  const auto path = dir / "ours.aif";
  WriteFile(path, WriteAiff(f, in, kTempoBlob.data(), int64_t(kTempoBlob.size())));

  ExpectSoxReads(path, p.rate, p.channels, p.bits, in);
  const TSndfileView view = ExpectSndfileReads(path, 4000, p.rootKey, p.loopStart, p.loopEnd);
  // sndfile-info prints the detune byte unsigned, so -20 appears as 236.
  EXPECT_EQ(Field(view.info, "Detune    : "), std::to_string(uint8_t(int8_t(p.detune)))) << view.info;
  EXPECT_EQ(Field(view.instrument, "Key         : "),
            std::to_string(p.lowKey) + " - " + std::to_string(p.highKey));
  // The summary shows every looping play mode alike; the chunk dump shows
  // the sustain loop's play mode as 800 + mode (1 forward, 2 forward and
  // backward).
  const std::string mode = Field(view.info, "mode  : ");
  // Compares only the first three characters of the field, as more text may follow the number.
  EXPECT_EQ(mode.substr(0, 3), p.direction == kDirectionAlternating ? "802" : "801") << view.info;
}

// Takes in loops from frame 0 and up to 4000, the end of the file, which is allowed because the
// end is exclusive. Frames 1 to 2 make a loop of one frame, and 60 to 60 a range of one key.
INSTANTIATE_TEST_SUITE_P(Shapes, AiffOutside,
                         testing::Values(TOutside{1, 16, 44100, 0, 3999, kDirectionForward, 60, 0, 0, 127},
                                         TOutside{2, 16, 22050, 12, 480, kDirectionAlternating, 36, -20, 10,
                                                  70},
                                         TOutside{1, 24, 96000, 100, 4000, kDirectionForward, 72, 15, 0, 127},
                                         TOutside{2, 24, 48000, 1, 2, kDirectionForward, 60, 0, 60, 60}));

struct TSoxMade {
  const char* what;
  const char* channels;
  const char* options;
  const char* extension;
  // The width our reader should report, not the one asked of sox: the 32-bit float row expects 24.
  int32_t bits;
};

class AiffFromSox : public testing::TestWithParam<TSoxMade> {};

// The expected samples come from sox's own raw output and not from our writer, so the reader is
// tested alone.
TEST_P(AiffFromSox, ReadsSampleExactlyAgainstSoxRawOutput) {
  const TSoxMade p = GetParam();
  SCOPED_TRACE(p.what);
  ExpectReadsLikeSox<TLib>(p.channels, p.options, p.extension, p.bits);
}

INSTANTIATE_TEST_SUITE_P(Encodings, AiffFromSox,
                         testing::Values(TSoxMade{"AIFF 8-bit", "1", "-b 8", "aiff", 8},
                                         TSoxMade{"AIFF 16-bit", "2", "-b 16", "aiff", 16},
                                         TSoxMade{"AIFF 24-bit", "2", "-b 24", "aif", 24},
                                         TSoxMade{"AIFF-C 16-bit", "2", "-b 16", "aifc", 16},
                                         TSoxMade{"AIFF-C 24-bit", "1", "-b 24", "aifc", 24},
                                         TSoxMade{"AIFF-C float", "2", "-e floating-point -b 32", "aifc",
                                                  24}));

}  // namespace
