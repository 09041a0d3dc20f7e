// The WAVE library against itself (round trips, damaged headers) and against
// the outside tools: sox and sndfile-info must read what we write, and we must
// read what sox writes sample for sample.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/lumcommon/tests/LumTestSupport.h"
#include "platform/lumwave/LumWave.h"

namespace {

using namespace NSLumWave;
using namespace NSLumTestSupport;
using CReaderBytes = CMemoryReader<IByteReader, TResult>;
using CWriterBytes = CMemoryWriter<IByteWriter, TResult>;

// The library as the shared test helpers see it.
struct TLib {
  using TRoot = ILumWave;
  using TResult = NSLumWave::TResult;
  using TFormatRecord = NSLumWave::TFormatRecord;
  using TChunkLocator = NSLumWave::TChunkLocator;
  using TTempoChunk = NSLumWave::TTempoChunk;
  using IByteReader = NSLumWave::IByteReader;
  using IByteWriter = NSLumWave::IByteWriter;
  using ISoundReader = NSLumWave::ISoundReader;
  using ISoundWriter = NSLumWave::ISoundWriter;
  // Unlike a plain null check, passing the result pointer on lets the shared helpers see why a
  // creation failed.
  static TRoot* Create(TResult* result) { return LumWave_Create("ILumWave", result); }
  static TTempoChunk Tempo(uint8_t* data, int64_t size) { return TTempoChunk{data, size}; }
  static constexpr TResult kSuccess = kResultSuccess;
  static constexpr int32_t kLoopNone = NSLumWave::kLoopNone;
  static constexpr int32_t kMaxReadFrames = NSLumWave::kMaxReadFrames;
  static constexpr int32_t kMaxWriteFrames = NSLumWave::kMaxWriteFrames;
};
using TRoot = CLibrary<TLib>;
using TOpened = TOpenedFile<TLib>;
// A reference to the shared blob, not a copy. One test passes just its first 27 bytes, so the blob
// must stay at least that long.
const std::vector<uint8_t>& kTempoBlob = kTempoBlob120;

// The rate defaults to 44100; tests that must prove the rate travels through the file pass another
// one.
TFormatRecord Format(int32_t channels, int32_t bits, int32_t rate = 44100) {
  return PlainFormat<TLib>(channels, bits, rate);
}
std::vector<uint8_t> WriteWave(const TFormatRecord& f, const std::vector<float>& samples,
                               const uint8_t* tempo, int64_t tempoSize) {
  return WriteWith<TLib>(f, samples, tempo, tempoSize);
}
TOpened ReadWave(const std::vector<uint8_t>& file) { return ReadWith<TLib>(file); }

// --- hand-built files --------------------------------------------------------

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  // Low byte first, as RIFF requires, whatever the byte order of the host: 0xFFFE is stored as FE
  // FF. The casts drop higher bits.
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  // The low half goes first, so 0x00010002 becomes 02 00 01 00.
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
// Copies exactly four characters and no terminator, so an id must have four, which is why "fmt "
// carries a trailing space.
void PutId(std::vector<uint8_t>& v, const char* id) { v.insert(v.end(), id, id + 4); }

// Builds the 16-byte payload of a plain fmt chunk. The block align is taken as given and not
// derived from channels and bits, so that a test can make the fields contradict each other.
std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits) {
  std::vector<uint8_t> f;
  Put16(f, tag);
  Put16(f, channels);
  Put32(f, rate);
  // The byte rate is unsigned and may wrap: a rate of 0x80000000 with a block align of 4 stores 0.
  // The test using that rate still expects the rate itself to be what is refused.
  Put32(f, rate * blockAlign);
  Put16(f, blockAlign);
  Put16(f, bits);
  return f;
}

// Builds the 40-byte extensible form: the 16 plain bytes with tag 0xFFFE, a 2-byte extension size
// and 22 bytes of extension. The container width and the valid bits are separate arguments, as in
// 20 valid bits within 24.
std::vector<uint8_t> FmtExtensible(uint16_t subformat, uint16_t channels, uint16_t bits, uint16_t validBits,
                                   bool goodGuid = true) {
  std::vector<uint8_t> f = Fmt(0xFFFE, channels, 48000, uint16_t(channels * bits / 8), bits);
  // The extension size counts what follows it: 2 bytes of valid bits, 4 of channel mask and the 16
  // of the GUID, whose first 2 are the subformat.
  Put16(f, 22);
  Put16(f, validBits);
  // The channel mask stays 3 even for one channel, and the mono cases expect such files to be
  // read.
  Put32(f, 3);
  Put16(f, subformat);
  // A bad GUID differs in its very last byte alone, so a reader that compares just the subformat
  // or a part of the tail would wrongly accept it.
  const uint8_t tail[14] = {0, 0, 0,    0, 0x10, 0,    0x80,
                            0, 0, 0xAA, 0, 0x38, 0x9B, goodGuid ? uint8_t(0x71) : uint8_t(0)};
  f.insert(f.end(), tail, tail + 14);
  return f;
}

struct TChunk {
  const char* id;
  std::vector<uint8_t> payload;
  // With a payload of 400 bytes and a delta of 1, the header states 401 while 400 are written.
  int64_t sizeDelta = 0;  // added to the stated size, to make liars
};

// Lays the chunks out in the order given and fills in the RIFF size last, when the length is
// known. Magic and type can be replaced to make files of a foreign kind.
std::vector<uint8_t> Riff(const std::vector<TChunk>& chunks, int64_t riffDelta = 0,
                          const char* magic = "RIFF", const char* type = "WAVE") {
  std::vector<uint8_t> v;
  PutId(v, magic);
  // Holds the place of the RIFF size, which is patched into bytes 4 to 7 at the end.
  Put32(v, 0);
  PutId(v, type);
  for (const TChunk& c : chunks) {
    PutId(v, c.id);
    // The sum is made in 64 bits before it is cut to 32, so a delta of 0xFFFFFFFF on an empty
    // payload yields exactly that size.
    Put32(v, uint32_t(int64_t(c.payload.size()) + c.sizeDelta));
    v.insert(v.end(), c.payload.begin(), c.payload.end());
    // Chunks start at even offsets. The pad byte is not part of the stated size: a payload of 5
    // bytes states 5 and takes 6.
    if (c.payload.size() & 1) v.push_back(0);
  }
  // The RIFF size leaves out the 8 bytes of magic and size. With a 16-byte fmt and 400 bytes of
  // data the file has 444 bytes and states 436; a delta of -408 makes it 28, which ends right
  // after fmt and hides the whole data chunk.
  const uint32_t riff = uint32_t(int64_t(v.size()) - 8 + riffDelta);
  v[4] = uint8_t(riff);
  v[5] = uint8_t(riff >> 8);
  v[6] = uint8_t(riff >> 16);
  v[7] = uint8_t(riff >> 24);
  return v;
}

// Builds a sampler chunk of nine 32-bit words, 36 bytes, plus 24 bytes for each loop. A loop is
// given as type, first frame and last frame, the last one inclusive.
std::vector<uint8_t> Smpl(uint32_t unityNote, uint32_t pitchFraction,
                          std::vector<std::array<uint32_t, 3>> loops) {
  std::vector<uint8_t> s;
  // The eighth word is the loop count, taken from the list, so it agrees with the loops until a
  // test cuts the result short.
  for (uint32_t x : {0u, 0u, 22675u, unityNote, pitchFraction, 0u, 0u, uint32_t(loops.size()), 0u})
    Put32(s, x);
  for (const auto& l : loops)
    for (uint32_t x : {0u, l[0], l[1], l[2], 0u, 0u}) Put32(s, x);
  return s;
}

// --- round trips ---------------------------------------------------------------

struct TRoundTrip {
  // One shape of file for the round trip. The direction is compared only for forward loops, since
  // a file without a loop has none to give back.
  int32_t channels, bits;
  int32_t loopKind, direction;
  int32_t rootKey, detune;
};

class WaveRoundTrip : public testing::TestWithParam<TRoundTrip> {};

// Sends one format through writer and reader and compares each property that was set, so an error
// shared by both sides can slip through; the hand-built files and the outside tools cover that.
TEST_P(WaveRoundTrip, ReadsBackFormatLoopKeysTempoAndSamples) {
  const TRoundTrip p = GetParam();
  TFormatRecord f = Format(p.channels, p.bits, 32000);
  f.loopKind = p.loopKind;
  f.loopDirection = p.direction;
  // The end is exclusive here but inclusive in the sampler chunk, so the writer has to store 2499
  // for the reader to return 2500.
  if (p.loopKind == kLoopForward) {
    f.loopStartFrame = 17;
    f.loopEndFrame = 2500;
  }
  f.instrumentPresent = 1;
  f.rootKey = p.rootKey;
  f.detuneCents = p.detune;
  f.lowKey = 12;
  f.highKey = 99;
  // The comparison at the end is exact, so the signal must fit the bit depth: 16-bit files can
  // hold only multiples of 256. An odd frame count makes the mono 24-bit data 9003 bytes long,
  // which needs a pad byte.
  const std::vector<float> in = Signal(3001, p.channels, p.bits == 16);
  const std::vector<uint8_t> file = WriteWave(f, in, kTempoBlob.data(), int64_t(kTempoBlob.size()));

  const TOpened o = ReadWave(file);
  ASSERT_EQ(o.result, kResultSuccess);
  EXPECT_EQ(o.format.channels, p.channels);
  EXPECT_EQ(o.format.bitsPerSample, p.bits);
  EXPECT_EQ(o.format.sampleRate, 32000);
  EXPECT_EQ(o.format.frameCount, 3001);
  EXPECT_EQ(o.format.loopKind, p.loopKind);
  if (p.loopKind == kLoopForward) {
    EXPECT_EQ(o.format.loopDirection, p.direction);
    EXPECT_EQ(o.format.loopStartFrame, 17);
    EXPECT_EQ(o.format.loopEndFrame, 2500);
  }
  EXPECT_EQ(o.format.instrumentPresent, 1);
  EXPECT_EQ(o.format.rootKey, p.rootKey);
  EXPECT_EQ(o.format.detuneCents, p.detune);
  EXPECT_EQ(o.format.lowKey, 12);
  EXPECT_EQ(o.format.highKey, 99);
  // Both checks must stop the test on failure, because the iterators below would otherwise run
  // past the end of the file.
  ASSERT_EQ(o.tempo.length, kTempoBlob.size());
  ASSERT_LE(size_t(o.tempo.offset) + o.tempo.length, file.size());
  // The locator gives an offset into the file and not the bytes, so the blob is cut out of the
  // written file to compare it.
  EXPECT_EQ(
      std::vector<uint8_t>(file.begin() + o.tempo.offset, file.begin() + o.tempo.offset + o.tempo.length),
      kTempoBlob);
  EXPECT_EQ(o.samples, in);
}

// The keys and detunes are chosen for the sampler chunk, whose fraction only goes upward: 72 with
// -30 cents has to be stored as 71 and 70 cents. Note 0 with -30 has no note below it to use, and
// 60 with -50 could come back as 59 with 50.
INSTANTIATE_TEST_SUITE_P(Shapes, WaveRoundTrip,
                         testing::Values(TRoundTrip{1, 16, kLoopNone, kDirectionForward, 60, 0},
                                         TRoundTrip{2, 16, kLoopForward, kDirectionForward, 48, 25},
                                         TRoundTrip{1, 24, kLoopForward, kDirectionAlternating, 72, -30},
                                         TRoundTrip{2, 24, kLoopForward, kDirectionForward, 0, 0},
                                         TRoundTrip{2, 24, kLoopNone, kDirectionForward, 127, 50},
                                         TRoundTrip{1, 16, kLoopNone, kDirectionForward, 60, -50},
                                         TRoundTrip{1, 16, kLoopForward, kDirectionForward, 1, -50},
                                         TRoundTrip{2, 16, kLoopNone, kDirectionForward, 0, -30}));

TEST(WaveWriter, NoInstrumentNoTempoGivesPlainFile) {
  // The 64 bytes expected below leave no room for a sampler, instrument or tempo chunk, so a
  // writer that adds an empty one fails here.
  const TFormatRecord f = Format(1, 16);
  const std::vector<uint8_t> file = WriteWave(f, Signal(10, 1, true), nullptr, 0);
  // RIFF header, 16-byte fmt, data header, 10 frames of 2 bytes.
  EXPECT_EQ(file.size(), 12u + 24u + 8u + 20u);
  const TOpened o = ReadWave(file);
  ASSERT_EQ(o.result, kResultSuccess);
  EXPECT_EQ(o.format.instrumentPresent, 0);
  EXPECT_EQ(o.format.loopKind, kLoopNone);
  EXPECT_EQ(o.tempo.length, 0u);
}

// Samples are floats in 24-bit units, from -8388608 to 8388607, at each file depth. NaN must
// become 0 and infinities the nearest limit, because converting them to an integer directly is
// undefined in C++.
TEST(WaveWriter, RoundsAndClampsBeforeStoringIntegers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> in = {127.0f, 129.0f, -129.0f, 1e12f, -1e12f, nan, inf, -inf, 8388607.6f, 383.9f};
  // One 16-bit step is 256 units. 127 is 0.496 of a step and rounds to 0, 129 rounds up to 256,
  // and 383.9 is just under 1.5 steps and gives 256. The highest value is 32767 * 256 = 8388352.
  const std::vector<float> as16 = {0, 256, -256, 8388352, -8388608, 0, 8388352, -8388608, 8388352, 256};
  // A step is one unit here, so 383.9 rounds to 384. The literal 8388607.6f is held as 8388607.5,
  // and must not end up above 8388607.
  const std::vector<float> as24 = {127, 129, -129, 8388607, -8388608, 0, 8388607, -8388608, 8388607, 384};
  const TOpened o16 = ReadWave(WriteWave(Format(1, 16), in, nullptr, 0));
  ASSERT_EQ(o16.result, kResultSuccess);
  EXPECT_EQ(o16.samples, as16);
  const TOpened o24 = ReadWave(WriteWave(Format(1, 24), in, nullptr, 0));
  ASSERT_EQ(o24.result, kResultSuccess);
  EXPECT_EQ(o24.samples, as24);
  // Blocks are converted four samples at a time with the rest one by one, so
  // every value goes through both: alone, four times, and five times.
  for (size_t i = 0; i < in.size(); ++i) {
    for (size_t copies : {1u, 4u, 5u}) {
      const std::vector<float> block(copies, in[i]);
      EXPECT_EQ(ReadWave(WriteWave(Format(1, 16), block, nullptr, 0)).samples,
                std::vector<float>(copies, as16[i]))
          << i << " x" << copies;
      EXPECT_EQ(ReadWave(WriteWave(Format(1, 24), block, nullptr, 0)).samples,
                std::vector<float>(copies, as24[i]))
          << i << " x" << copies;
    }
  }
}

TEST(WaveWriter, OddDataGetsPadByteAndStaysReadable) {
  // Three 24-bit samples take 9 bytes and the tempo data 27, so both payloads are odd. A missing
  // pad after the tempo would shift the chunks behind it.
  const std::vector<uint8_t> file = WriteWave(Format(1, 24), {1, 2, 3}, kTempoBlob.data(), 27);
  EXPECT_EQ(file.size() % 2, 0u);
  // The RIFF size has to count the pad bytes too, the final one included, or it would fall short
  // of the file's real end.
  EXPECT_EQ(uint32_t(file[4] | file[5] << 8 | file[6] << 16 | file[7] << 24), file.size() - 8);
  const TOpened o = ReadWave(file);
  ASSERT_EQ(o.result, kResultSuccess);
  EXPECT_EQ(o.samples, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(o.tempo.length, 27u);
}

// Separates formats that are valid but not supported, such as 8 and 32 bits, from values that make
// no sense, such as no channels or a zero rate.
TEST(WaveWriter, RefusesWhatItCannotWrite) {
  TRoot lib;
  CWriterBytes bytes;
  struct {
    TFormatRecord format;
    TResult expected;
  } cases[] = {
      {Format(1, 8), kResultUnsupportedFormat},
      {Format(1, 32), kResultUnsupportedFormat},
      {Format(0, 16), kResultInvalidArgument},
      {Format(2, 16, 0), kResultInvalidArgument},
      {[] {
         // With an exclusive end, a loop from 10 to 10 contains no frames.
         TFormatRecord f = Format(2, 16);
         f.loopKind = kLoopForward;
         f.loopStartFrame = 10;
         f.loopEndFrame = 10;
         return f;
       }(),
       kResultInvalidArgument},
  };
  for (const auto& c : cases) {
    TResult r = 0;
    EXPECT_EQ(lib.root->OpenWriter(&bytes, &c.format, nullptr, &r), nullptr);
    EXPECT_EQ(r, c.expected) << c.format.channels << " " << c.format.bitsPerSample;
  }
  TResult r = 0;
  // This format has 8 bits and would be unsupported by itself, so the code expected here shows
  // that the missing byte writer is noticed first.
  EXPECT_EQ(lib.root->OpenWriter(nullptr, &cases[0].format, nullptr, &r), nullptr);
  EXPECT_EQ(r, kResultInvalidArgument);
  // The same byte writer served the refused formats above, so one check proves that a refusal
  // comes before any output.
  EXPECT_TRUE(bytes.fBytes.empty());
}

TEST(WaveWriter, CallSequenceAndWriterFailures) {
  TRoot lib;
  const TFormatRecord f = Format(2, 16);
  // Two channels and one frame more than the limit, so that the oversized call still points at
  // memory that is really there.
  std::vector<float> block(2 * (kMaxWriteFrames + 1));
  {
    CWriterBytes bytes;
    TResult r = 0;
    ISoundWriter* w = lib.root->OpenWriter(&bytes, &f, nullptr, &r);
    ASSERT_NE(w, nullptr);
    // Refused arguments must not spoil the writer: after these three calls a full block and Finish
    // still succeed.
    EXPECT_EQ(w->WriteFrames(kMaxWriteFrames + 1, block.data()), kResultInvalidArgument);
    EXPECT_EQ(w->WriteFrames(-1, block.data()), kResultInvalidArgument);
    EXPECT_EQ(w->WriteFrames(5, nullptr), kResultInvalidArgument);
    EXPECT_EQ(w->WriteFrames(kMaxWriteFrames, block.data()), kResultSuccess);
    EXPECT_EQ(w->Finish(), kResultSuccess);
    // Finish ends the sequence, even for a second Finish. The object itself lives on until
    // Release.
    EXPECT_EQ(w->WriteFrames(1, block.data()), kResultIllegalCallSequence);
    EXPECT_EQ(w->Finish(), kResultIllegalCallSequence);
    w->Release();
  }
  {
    // The header write fails: no writer, the callback's code comes back.
    CWriterBytes bytes;
    bytes.failAfter = 0;
    TResult r = 0;
    EXPECT_EQ(lib.root->OpenWriter(&bytes, &f, nullptr, &r), nullptr);
    EXPECT_EQ(r, kResultWriteFailed);
  }
  {
    CWriterBytes bytes;
    // Lets the first write through and fails the next one. OpenWriter succeeds here, so the header
    // must go out in a single call of the callback.
    bytes.failAfter = 1;
    TResult r = 0;
    ISoundWriter* w = lib.root->OpenWriter(&bytes, &f, nullptr, &r);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->WriteFrames(3, block.data()), kResultWriteFailed);
    // The failure has to stick: if Finish reported success, the caller would keep a file that
    // lacks a block.
    EXPECT_EQ(w->Finish(), kResultWriteFailed);
    w->Release();
  }
}

// --- chunk details -------------------------------------------------------------

TEST(WaveReader, SamplerChunkMapping) {
  // Mono 16-bit with 200 bytes of data is 100 frames, so a loop from 0 to 99 spans the file. Loop
  // points far beyond it are still reported, saturated to int32, and not cut to the frame count.
  const std::vector<uint8_t> fmt = Fmt(1, 1, 8000, 2, 16);
  const std::vector<uint8_t> data(200, 0);
  // The pitch fraction is a part of a semitone in units of 1/2^32: 0x40000000 is 25 cents, and
  // 0xC0000000 is 75, which is returned as the next note and -25 to keep the detune within half a
  // semitone.
  struct {
    const char* what;
    std::vector<uint8_t> smpl;
    int32_t root, detune, kind, direction, start, end;
    // Empty means that the file gets no "inst" chunk at all.
    std::vector<uint8_t> inst = {};  // root, detune, gain, low, high, low and high velocity
  } cases[] = {
      {"no loops", Smpl(64, 0, {}), 64, 0, kLoopNone, kDirectionForward, 0, 0},
      {"forward loop, end inclusive", Smpl(60, 0, {{0, 10, 49}}), 60, 0, kLoopForward, kDirectionForward, 10,
       50},
      {"alternating loop", Smpl(60, 0, {{1, 0, 99}}), 60, 0, kLoopForward, kDirectionAlternating, 0, 100},
      {"backward loop reads as forward", Smpl(60, 0, {{2, 0, 99}}), 60, 0, kLoopForward, kDirectionForward, 0,
       100},
      {"quarter semitone up", Smpl(60, 0x40000000, {}), 60, 25, kLoopNone, kDirectionForward, 0, 0},
      {"75 cents up is the next note 25 down", Smpl(60, 0xC0000000, {}), 61, -25, kLoopNone,
       kDirectionForward, 0, 0},
      {"unity note beyond MIDI", Smpl(300, 0, {}), 127, 0, kLoopNone, kDirectionForward, 0, 0},
      {"huge loop points saturate", Smpl(60, 0, {{0, 0xFFFFFFF0, 0xFFFFFFFF}}), 60, 0, kLoopForward,
       kDirectionForward, 0x7FFFFFFF, 0x7FFFFFFF},
      {"truncated loop is ignored",
       [] {
         std::vector<uint8_t> s = Smpl(60, 0, {{0, 1, 2}});
         // A sampler chunk with one loop has 60 bytes. Cutting it to 40 leaves 4 bytes of the loop
         // while the count still says 1, so the reader must measure the chunk and not rely on the
         // count.
         s.resize(40);
         return s;
       }(),
       60, 0, kLoopNone, kDirectionForward, 0, 0},
      // "smpl" holds 59 and half a semitone up either way; "inst" says which.
      {"inst that smpl agrees with keeps its split",
       Smpl(59, 0x80000000, {}),
       60,
       -50,
       kLoopNone,
       kDirectionForward,
       0,
       0,
       {60, uint8_t(-50), 0, 0, 127, 1, 127}},
      {"inst of the same pitch as written the other way",
       Smpl(59, 0x80000000, {}),
       59,
       50,
       kLoopNone,
       kDirectionForward,
       0,
       0,
       {59, 50, 0, 0, 127, 1, 127}},
      {"detune below note 0 survives in inst",
       Smpl(0, 0, {}),
       0,
       -30,
       kLoopNone,
       kDirectionForward,
       0,
       0,
       {0, uint8_t(-30), 0, 0, 127, 1, 127}},
      {"smpl wins over an inst that disagrees",
       Smpl(64, 0x40000000, {}),
       64,
       25,
       kLoopNone,
       kDirectionForward,
       0,
       0,
       {60, uint8_t(-50), 0, 0, 127, 1, 127}},
  };
  // When both chunks are present they are compared by pitch: 60 with -50 and 59 with 50 are both
  // 5950 cents, so "inst" decides the split. Against 64 with 25, which is 6425 cents, it disagrees
  // and "smpl" wins. Note 0 with -30 lies below what "smpl" can hold, so a "smpl" at 0 counts as
  // agreeing.
  for (const auto& c : cases) {
    std::vector<TChunk> chunks = {{"fmt ", fmt}, {"smpl", c.smpl}};
    if (!c.inst.empty()) chunks.push_back({"inst", c.inst});
    chunks.push_back({"data", data});
    const TOpened o = ReadWave(Riff(chunks));
    ASSERT_EQ(o.result, kResultSuccess) << c.what;
    EXPECT_EQ(o.format.instrumentPresent, 1) << c.what;
    EXPECT_EQ(o.format.rootKey, c.root) << c.what;
    EXPECT_EQ(o.format.detuneCents, c.detune) << c.what;
    EXPECT_EQ(o.format.loopKind, c.kind) << c.what;
    EXPECT_EQ(o.format.loopDirection, c.direction) << c.what;
    EXPECT_EQ(o.format.loopStartFrame, c.start) << c.what;
    EXPECT_EQ(o.format.loopEndFrame, c.end) << c.what;
  }
}

// Full scale 1.0 stands for 8388608 units, one more than the largest 24-bit value, so it becomes
// 8388607 while -1.0 fits exactly. 0.5 gives 4194304, and either sign of NaN gives 0.
TEST(WaveReader, FloatSamplesAreClampedToTwentyFourBits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.5f, -0.5f, 1.0f, -1.0f, 1.5f,  -7.0f,
                          nan,  -nan,  inf,  -inf,  1e30f, 1.0f / 8388608.0f};
  std::vector<uint8_t> data;
  for (float v : values) {
    uint32_t bits;
    // Takes the bit pattern without converting the number or breaking the aliasing rules; Put32
    // then stores it low byte first.
    std::memcpy(&bits, &v, 4);
    Put32(data, bits);
  }
  // Float can be announced by tag 3 or by an extensible header with subformat 3, and both must
  // give the same samples.
  for (const auto& fmt : {Fmt(3, 1, 44100, 4, 32), FmtExtensible(3, 1, 32, 32)}) {
    const TOpened o = ReadWave(Riff({{"fmt ", fmt}, {"data", data}}));
    ASSERT_EQ(o.result, kResultSuccess);
    EXPECT_EQ(o.format.bitsPerSample, 24);
    EXPECT_EQ(o.samples, (std::vector<float>{4194304, -4194304, 8388607, -8388608, 8388607, -8388608, 0, 0,
                                             8388607, -8388608, 8388607, 1}));
  }
}

// Each width is scaled so that its full range fills 24 bits. For 8 bits, 128 is subtracted and the
// rest multiplied by 65536: 0xFF gives 127 * 65536 = 8323072. For 16 bits the factor is 256:
// 0x7FF0 is 32752 and gives 8384512.
TEST(WaveReader, SampleWidthsAndTheirUnits) {
  struct {
    const char* what;
    std::vector<uint8_t> fmt;
    std::vector<uint8_t> data;
    int32_t bits;
    std::vector<float> samples;
  } cases[] = {
      {"8-bit is unsigned",
       Fmt(1, 1, 8000, 1, 8),
       {0x00, 0x80, 0xFF, 0x7F},
       8,
       {-8388608, 0, 8323072, -65536}},
      {"16-bit", Fmt(1, 1, 8000, 2, 16), {0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00}, 16, {-8388608, 8388352, 256}},
      {"24-bit", Fmt(1, 1, 8000, 3, 24), {0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF}, 24, {-8388608, -1}},
      {"20 valid bits in 24", FmtExtensible(1, 1, 24, 20), {0x10, 0x00, 0x80}, 20, {-8388592}},
      {"12-bit reads as its 16-bit container", Fmt(1, 1, 8000, 2, 12), {0xF0, 0x7F}, 16, {8384512}},
      {"extensible 16-bit stereo", FmtExtensible(1, 2, 16, 16), {0x01, 0x00, 0xFF, 0xFF}, 16, {256, -256}},
  };
  for (const auto& c : cases) {
    const TOpened o = ReadWave(Riff({{"fmt ", c.fmt}, {"data", c.data}}));
    ASSERT_EQ(o.result, kResultSuccess) << c.what;
    // The extensible header states its valid bits separately, so 20 in 24 is reported as 20. A
    // plain header with 12 bits is reported as its 16-bit container.
    EXPECT_EQ(o.format.bitsPerSample, c.bits) << c.what;
    EXPECT_EQ(o.samples, c.samples) << c.what;
  }
}

// Two answers are kept apart: a format violation for files that are broken or contradict
// themselves, and an unsupported format for those that are well formed but of a foreign kind. The
// 300-channel case has a matching block align of 600, so that the channel count alone is refused.
TEST(WaveReader, DamagedAndForeignFilesFailCleanly) {
  const std::vector<uint8_t> fmt = Fmt(1, 2, 44100, 4, 16);
  const std::vector<uint8_t> data(400, 1);
  struct {
    const char* what;
    std::vector<uint8_t> file;
    TResult expected;
  } cases[] = {
      {"empty", {}, kResultFormatViolation},
      {"eleven bytes", std::vector<uint8_t>(11, 'R'), kResultFormatViolation},
      {"not RIFF", Riff({{"fmt ", fmt}, {"data", data}}, 0, "RIFX"), kResultUnsupportedFormat},
      {"RF64", Riff({{"fmt ", fmt}, {"data", data}}, 0, "RF64"), kResultUnsupportedFormat},
      {"RIFF but not WAVE", Riff({{"fmt ", fmt}, {"data", data}}, 0, "RIFF", "AVI "),
       kResultUnsupportedFormat},
      {"no fmt", Riff({{"data", data}}), kResultFormatViolation},
      {"no data", Riff({{"fmt ", fmt}}), kResultFormatViolation},
      {"fmt too short", Riff({{"fmt ", std::vector<uint8_t>(fmt.begin(), fmt.begin() + 14)}, {"data", data}}),
       kResultFormatViolation},
      {"data size beyond the file", Riff({{"fmt ", fmt}, {"data", data, 1}}), kResultFormatViolation},
      {"fmt size beyond the file", Riff({{"fmt ", fmt, 100000}}), kResultFormatViolation},
      {"chunk size 0xFFFFFFFF", Riff({{"fmt ", fmt}, {"JUNK", {}, 0xFFFFFFFF}, {"data", data}}),
       kResultFormatViolation},
      {"RIFF size hides the data", Riff({{"fmt ", fmt}, {"data", data}}, -408), kResultFormatViolation},
      {"zero channels", Riff({{"fmt ", Fmt(1, 0, 44100, 0, 16)}, {"data", data}}), kResultFormatViolation},
      {"zero rate", Riff({{"fmt ", Fmt(1, 2, 0, 4, 16)}, {"data", data}}), kResultFormatViolation},
      {"rate beyond int32", Riff({{"fmt ", Fmt(1, 2, 0x80000000u, 4, 16)}, {"data", data}}),
       kResultFormatViolation},
      {"zero bits", Riff({{"fmt ", Fmt(1, 2, 44100, 4, 0)}, {"data", data}}), kResultFormatViolation},
      {"block align disagrees", Riff({{"fmt ", Fmt(1, 2, 44100, 6, 16)}, {"data", data}}),
       kResultFormatViolation},
      {"32-bit integer", Riff({{"fmt ", Fmt(1, 2, 44100, 8, 32)}, {"data", data}}), kResultUnsupportedFormat},
      {"64-bit float", Riff({{"fmt ", Fmt(3, 1, 44100, 8, 64)}, {"data", data}}), kResultUnsupportedFormat},
      {"ADPCM", Riff({{"fmt ", Fmt(2, 2, 44100, 4, 4)}, {"data", data}}), kResultUnsupportedFormat},
      {"A-law", Riff({{"fmt ", Fmt(6, 1, 8000, 1, 8)}, {"data", data}}), kResultUnsupportedFormat},
      {"too many channels", Riff({{"fmt ", Fmt(1, 300, 44100, 600, 16)}, {"data", data}}),
       kResultUnsupportedFormat},
      {"extensible, short extension",
       Riff({{"fmt ",
              [] {
                std::vector<uint8_t> f = FmtExtensible(1, 2, 16, 16);
                // 30 of the 40 bytes end inside the GUID, while the extension size still says 22.
                f.resize(30);
                return f;
              }()},
             {"data", data}}),
       kResultFormatViolation},
      {"extensible, foreign GUID", Riff({{"fmt ", FmtExtensible(1, 2, 16, 16, false)}, {"data", data}}),
       kResultUnsupportedFormat},
      {"extensible, foreign subformat", Riff({{"fmt ", FmtExtensible(0x55, 2, 16, 16)}, {"data", data}}),
       kResultUnsupportedFormat},
  };
  for (const auto& c : cases) {
    const TOpened o = ReadWave(c.file);
    EXPECT_EQ(o.result, c.expected) << c.what;
  }
}

// The counterpart of the damaged files: deviations that leave the sample data itself complete are
// accepted. With fmt after data, the reader has to remember where the data was until it knows the
// format.
TEST(WaveReader, LenientWhereFilesInTheWildDiffer) {
  const std::vector<uint8_t> fmt = Fmt(1, 1, 44100, 2, 16);
  // Five bytes are two whole frames of 2 bytes and one left over, which is dropped. The odd length
  // also brings in the pad byte that one case removes.
  const std::vector<uint8_t> data = {1, 0, 2, 0, 3};  // a trailing half frame
  struct {
    const char* what;
    std::vector<uint8_t> file;
    int32_t frames;
  } cases[] = {
      {"fmt after data", Riff({{"data", data}, {"fmt ", fmt}}), 2},
      {"RIFF size beyond the file", Riff({{"fmt ", fmt}, {"data", data}}, 1000), 2},
      {"missing final pad byte",
       [&] {
         std::vector<uint8_t> f = Riff({{"fmt ", fmt}, {"data", data}});
         // Removes just the pad byte. The RIFF size is now one too large, but the five stated data
         // bytes are still there.
         f.pop_back();
         return f;
       }(),
       2},
      {"trailing bytes shorter than a chunk header",
       [&] {
         std::vector<uint8_t> f = Riff({{"fmt ", fmt}, {"data", data}});
         // Added after the RIFF size was set, so these three bytes also lie outside the size it
         // states.
         f.insert(f.end(), {'J', 'U', 'N'});
         return f;
       }(),
       2},
      {"second data chunk ignored", Riff({{"fmt ", fmt}, {"data", data}, {"data", std::vector<uint8_t>(40)}}),
       2},
      {"empty data", Riff({{"fmt ", fmt}, {"data", {}}}), 0},
  };
  for (const auto& c : cases) {
    const TOpened o = ReadWave(c.file);
    ASSERT_EQ(o.result, kResultSuccess) << c.what;
    EXPECT_EQ(o.format.frameCount, c.frames) << c.what;
  }
}

TEST(WaveReader, EveryTruncationFailsCleanlyOrReadsWhatIsThere) {
  // 20 frames of 6 bytes make 120, an even size without a pad byte. With odd data, the longest cut
  // would lose only the pad and read successfully, which breaks the expectation below.
  TFormatRecord f = Format(2, 24);
  f.loopKind = kLoopForward;
  f.loopStartFrame = 1;
  f.loopEndFrame = 5;
  f.instrumentPresent = 1;
  const std::vector<uint8_t> whole =
      WriteWave(f, Signal(20, 2, false), kTempoBlob.data(), int64_t(kTempoBlob.size()));
  // Covers each length from nothing to one byte short, so a cut falls inside each header field and
  // payload in turn.
  for (size_t n = 0; n < whole.size(); ++n) {
    const TOpened o = ReadWave(std::vector<uint8_t>(whole.begin(), whole.begin() + n));
    // The data chunk is last, so any cut of a complete header leaves a data
    // size that runs past the end.
    EXPECT_NE(o.result, kResultSuccess) << n;
  }
}

TEST(WaveReader, FrameRangeAndCallbackFailures) {
  TRoot lib;
  const std::vector<uint8_t> file = WriteWave(Format(1, 16), Signal(3000, 1, true), nullptr, 0);
  CReaderBytes bytes(file);
  TFormatRecord format{};
  TResult r = 0;
  ISoundReader* reader = lib.root->OpenReader(&bytes, bytes.Size(), &format, nullptr, &r);
  ASSERT_NE(reader, nullptr);
  // One frame more than the limit, so the oversized request is refused for its count and not for
  // want of space.
  std::vector<float> buffer(kMaxReadFrames + 1);
  EXPECT_EQ(reader->ReadFrames(0, buffer.data(), kMaxReadFrames + 1), kResultInvalidArgument);
  // The range is checked as a whole: frame 2999 exists, but two frames from there would end at
  // 3001 of 3000.
  EXPECT_EQ(reader->ReadFrames(2999, buffer.data(), 2), kResultInvalidArgument);
  EXPECT_EQ(reader->ReadFrames(-1, buffer.data(), 1), kResultInvalidArgument);
  EXPECT_EQ(reader->ReadFrames(0, nullptr, 1), kResultInvalidArgument);
  EXPECT_EQ(reader->ReadFrames(2999, buffer.data(), 1), kResultSuccess);
  // Reading zero frames right at the end is valid, so a loop that stops there needs no special
  // case.
  EXPECT_EQ(reader->ReadFrames(3000, buffer.data(), 0), kResultSuccess);
  reader->Release();

  // A byte count larger than the bytes: the callback's failure comes back.
  CReaderBytes shortBytes(std::vector<uint8_t>(file.begin(), file.begin() + 30), 997);
  // The reader is told the full size but finds 30 bytes, and the fmt chunk ends at 36. The size
  // checks pass, so the failed read itself has to surface, not a format violation.
  EXPECT_EQ(lib.root->OpenReader(&shortBytes, int64_t(file.size()), &format, nullptr, &r), nullptr);
  EXPECT_EQ(r, kResultReadFailed);
  EXPECT_EQ(lib.root->OpenReader(nullptr, 100, &format, nullptr, &r), nullptr);
  // The variable still held the read failure, so this also proves that the call sets the code
  // anew.
  EXPECT_EQ(r, kResultInvalidArgument);
}

TEST(WaveLibrary, RootObject) {
  TResult r = 0;
  // The interface name is checked, so asking for another one yields null and a reason, not an
  // object of the wrong type.
  EXPECT_EQ(LumWave_Create("ILumAiff", &r), nullptr);
  EXPECT_EQ(r, kResultInvalidArgument);
  ILumWave* root = LumWave_Create("ILumWave", &r);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(r, kResultSuccess);
  EXPECT_EQ(root->SetOption(0), kResultSuccess);
  // An option value that is not accepted is reported and not silently ignored; 0 is accepted.
  EXPECT_EQ(root->SetOption(7), kResultInvalidArgument);
  root->Release();
}

// --- outside tools -------------------------------------------------------------

struct TOutside {
  int32_t channels, bits, rate;
  int32_t loopStart, loopEnd, rootKey;
};

class WaveOutside : public testing::TestWithParam<TOutside> {};

// A round trip cannot notice a mistake that writer and reader share, so independent programs judge
// the file here: sox the samples, sndfile-info the frame count, root key and loop.
TEST_P(WaveOutside, SoxAndSndfileReadOurFiles) {
  const TOutside p = GetParam();
  CTempDir dir;
  TFormatRecord f = Format(p.channels, p.bits, p.rate);
  f.loopKind = kLoopForward;
  f.loopDirection = kDirectionForward;
  f.loopStartFrame = p.loopStart;
  f.loopEndFrame = p.loopEnd;
  f.instrumentPresent = 1;
  f.rootKey = p.rootKey;
  const std::vector<float> in = Signal(5000, p.channels, p.bits == 16);
  const auto path = dir / "ours.wav";
  WriteFile(path, WriteWave(f, in, kTempoBlob.data(), int64_t(kTempoBlob.size())));

  ExpectSoxReads(path, p.rate, p.channels, p.bits, in);
  const TSndfileView view = ExpectSndfileReads(path, 5000, p.rootKey, p.loopStart, p.loopEnd);
  // Compares just the first three characters, so text after the mode does not matter. The whole
  // instrument section is printed on failure.
  EXPECT_EQ(Field(view.instrument, "Mode : ").substr(0, 3), "fwd") << view.instrument;
}

// Frame counts are 5000, so the last shape loops up to the very end of the file, the largest
// exclusive end there is, and the first starts at frame 0.
INSTANTIATE_TEST_SUITE_P(Shapes, WaveOutside,
                         testing::Values(TOutside{1, 16, 44100, 0, 4999, 60},
                                         TOutside{2, 16, 22050, 12, 480, 36},
                                         TOutside{1, 24, 96000, 100, 4000, 72},
                                         TOutside{2, 24, 48000, 1, 5000, 60}));

struct TSoxMade {
  const char* what;
  const char* channels;
  const char* options;  // sox output options for the file under test
  // The depth our reader should report, not the one given to sox: 32-bit float is expected as 24.
  int32_t bits;
};

class WaveFromSox : public testing::TestWithParam<TSoxMade> {};

TEST_P(WaveFromSox, ReadsSampleExactlyAgainstSoxRawOutput) {
  const TSoxMade p = GetParam();
  // The checks sit in a shared helper, so the trace is what names the encoding when one of them
  // fails.
  SCOPED_TRACE(p.what);
  ExpectReadsLikeSox<TLib>(p.channels, p.options, "wav", p.bits);
}

// Three channels are included so that a reader which assumes mono or stereo frames is caught.
INSTANTIATE_TEST_SUITE_P(Encodings, WaveFromSox,
                         testing::Values(TSoxMade{"8-bit", "1", "-b 8", 8},
                                         TSoxMade{"16-bit", "2", "-b 16", 16},
                                         TSoxMade{"24-bit extensible", "2", "-b 24", 24},
                                         TSoxMade{"16-bit three channels", "3", "-b 16", 16},
                                         TSoxMade{"float", "2", "-e floating-point -b 32", 24}));

}  // namespace
