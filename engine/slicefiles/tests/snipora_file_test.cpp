/*
 * Builds complete slice loop files in memory, opens them with CSniporaFile and checks the file
 * kind, sound format, samples, slices, sequencer settings and document settings that come out.
 * MakeQLP2Loop gives a valid loop, a case changes a few of its fields, and Bytes() turns it into
 * the data the file object reads through a memory medium. Where a failure is expected, Outcome
 * runs the call and answers its kind and message as text. The tests of old envelope and compressor
 * times work out the expected table index by a full search, independently of the converter under
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/DSPTables.h"
#include "engine/SliceSequence.h"
#include "engine/SniporaSequencer.h"
#include "engine/WaveSample.h"
#include "engine/slicefiles/SniporaFile.h"
#include "engine/slicefiles/tests/SliceFileTestSupport.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"

using namespace NSSliceFileWriters;
using NSSliceFileBytes::Media;
using NSSliceFileTest::CFakeOperation;
using NSSliceFileTest::Outcome;

namespace {

// The medium and the file object end with this call, so the sample has to stand on its own
// afterwards. The unique_ptr takes over the raw pointer that ReadSampleData returns.
std::unique_ptr<CABCWaveSample> ReadSample(const TBytes& bytes, ISampleReadProgress* operation = nullptr) {
  NSCorvane::COwnedMemoryMedia media = Media(bytes);
  CSniporaFile file(media);
  return std::unique_ptr<CABCWaveSample>(file.ReadSampleData(operation));
}

// Flattens the sample into left, right, left, right order, the layout of the loop's own sample
// list, so the two can be compared directly. Frames count from 0 but channels from 1, and a depth
// other than 24 is read through the 16-bit getter.
std::vector<int32_t> Frames(const CABCWaveSample& sample) {
  std::vector<int32_t> out;
  for (int32_t f = 0; f < sample.GetFrameCount(); ++f) {
    if (sample.GetBitDepth() == 24) {
      out.push_back(sample.Get24BitFrame(f, 1));
      if (sample.IsStereo()) out.push_back(sample.Get24BitFrame(f, 2));
    } else {
      out.push_back(sample.Get16BitFrame(f, 1));
      if (sample.IsStereo()) out.push_back(sample.Get16BitFrame(f, 2));
    }
  }
  return out;
}

TEST(SliceFileKind, RecognisesEachKindAndKeepsThePosition) {
  TQLP2File qlp2 = MakeQLP2Loop();
  const TBytes good = qlp2.Bytes();
  TQLP2File notHeadFirst = qlp2;
  notHeadFirst.headFirst = false;
  TQlpRecord qlpRecord;
  TAiffFile qlp = MakeQlpFile(qlpRecord);
  TSnpRecord snpRecord;
  TAiffFile snp = MakeSnpFile(snpRecord);
  // Both variants come from the valid SNP file. One keeps the application chunk under another form
  // type, the other keeps the form type without that chunk, which shows that neither feature is
  // enough alone.
  TAiffFile aifc = snp;
  aifc.formType = "AIFC";
  TAiffFile plainAiff = snp;
  plainAiff.hasApplication = false;
  struct Case {
    const char* name;
    TBytes bytes;
    int32_t kind;
  } cases[] = {
      {"QLP2", good, kSliceFileQLP2},
      {"23 bytes of a QLP2 file", TBytes(good.begin(), good.begin() + 23), kSliceFileNone},
      {"first chunk not HEAD", notHeadFirst.Bytes(), kSliceFileNone},
      {"QLP", qlp.Bytes(), kSliceFileQLP},
      {"SNP", snp.Bytes(), kSliceFileSNP},
      {"AIFC with the SNP chunk", aifc.Bytes(), kSliceFileNone},
      {"plain AIFF", plainAiff.Bytes(), kSliceFileNone},
      {"empty", TBytes(), kSliceFileNone},
  };
  for (const Case& c : cases) {
    NSCorvane::COwnedMemoryMedia media = Media(c.bytes);
    // Starting at 5 exposes a probe that rewinds to 0 or stays where its reading stopped. The
    // position is compared after both probes have run, and the empty medium has to keep it too.
    media.SetPosition(5);
    EXPECT_EQ(GetSliceFileKind(media), c.kind) << c.name;
    EXPECT_EQ(IsSliceLoopFile(media), c.kind != kSliceFileNone) << c.name;
    EXPECT_EQ(media.GetPosition(), 5) << c.name;
  }
  // Where the probe quietly answers "none", opening the same bytes has to raise an unsupported
  // failure.
  NSCorvane::COwnedMemoryMedia plain = Media(plainAiff.Bytes());
  EXPECT_EQ(Outcome([&] { CSniporaFile file(plain); }), "unsupported: invalid file type [qlp]");
}

TEST(QLP2File, OpensEveryChannelAndDepthWithItsSampleData) {
  // The fixed seed repeats the same noise in each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  for (uint32_t channels : {1u, 2u}) {
    for (uint32_t depthCode : {3u, 5u}) {
      const int bits = depthCode == 5 ? 24 : 16;
      TQLP2File loop = MakeQLP2Loop(channels, depthCode, 3000);
      // Full-scale noise after the tone: the hardest content for the coder.
      std::uniform_int_distribution<int32_t> any(-(1 << (bits - 1)), (1 << (bits - 1)) - 1);
      // Adding 500 values per channel keeps stereo data in whole frames: 3000 + 500 = 3500, with
      // the loop end at 3400 still inside.
      for (int i = 0; i < 500 * static_cast<int>(channels); ++i) loop.samples.push_back(any(rng));
      loop.loopStart = 100;
      loop.loopEnd = 3400;
      const std::string name = std::to_string(channels) + " ch " + std::to_string(bits) + " bit";

      NSCorvane::COwnedMemoryMedia media = Media(loop.Bytes());
      CSniporaFile file(media);
      EXPECT_EQ(file.GetFileType(), kSliceFileQLP2);
      const TSoundFormatInfo format = file.GetSoundFormat();
      EXPECT_EQ(format.fChannels, static_cast<int32_t>(channels)) << name;
      EXPECT_EQ(format.fBitsPerSample, bits) << name;
      EXPECT_EQ(format.fSampleRate, 44100) << name;
      EXPECT_EQ(format.fFrameCount, 3500) << name;
      EXPECT_EQ(format.fInstrument.fLoopMode, kSoundLoopForward) << name;
      EXPECT_EQ(format.fInstrument.fLoopStart, 100) << name;
      EXPECT_EQ(format.fInstrument.fLoopEnd, 3400) << name;

      std::unique_ptr<CABCWaveSample> sample(file.ReadSampleData(nullptr));
      ASSERT_TRUE(sample) << name;
      EXPECT_EQ(sample->IsStereo(), channels == 2) << name;
      EXPECT_EQ(sample->GetBitDepth(), static_cast<uint32_t>(bits)) << name;
      // The one loop shows up in two forms: kSoundLoopForward in the sound format and mode 2 in
      // the sample.
      EXPECT_EQ(sample->GetLoopMode(), 2u) << name;
      EXPECT_EQ(sample->GetLoopStart(), 100u) << name;
      EXPECT_EQ(sample->GetLoopEnd(), 3400u) << name;
      // The coding is lossless, so the values have to match exactly, noise included.
      EXPECT_EQ(Frames(*sample), loop.samples) << name;
    }
  }
}

TEST(QLP2File, ReadsSlicesWithTheirStatesSensitivityAndGate) {
  TQLP2File loop = MakeQLP2Loop();
  loop.sensitivity = 60;
  // A gate of 0 has to arrive as 0 and not be taken for a missing value.
  loop.gate = 0;
  NSCorvane::COwnedMemoryMedia media = Media(loop.Bytes());
  CSniporaFile file(media);
  std::unique_ptr<CABCWaveSample> sample(file.ReadSampleData(nullptr));
  CSliceSequence slices(sample.get());
  file.ReadSlices(slices);
  EXPECT_EQ(slices.GetSensitivity(), 60);
  EXPECT_EQ(slices.GetGate(), 0);
  ASSERT_EQ(slices.GetSliceCount(), 4);
  // The pointer to the first slice is indexed like an array, which needs slices stored side by
  // side and at least four of them; the fatal count check above guards the indexing.
  const CSlice* s = &*slices.Begin();
  EXPECT_EQ(s[0].GetPosition(), 0);
  EXPECT_EQ(s[0].GetStrength(), 20000);
  EXPECT_EQ(s[0].GetState(), CSlice::kStateAutomatic);
  EXPECT_FALSE(s[0].IsSelected());
  EXPECT_EQ(s[1].GetPosition(), 1000);
  EXPECT_TRUE(s[1].IsSelected());
  EXPECT_EQ(s[2].GetState(), CSlice::kStateLocked);
  EXPECT_EQ(s[3].GetState(), CSlice::kStateHidden);
  EXPECT_EQ(s[3].GetStrength(), 5000);
}

TEST(QLP2File, SliceGroupMustHoldExactlyTheSlicesOfTheGeneralInfo) {
  // A missing slice group gives a bare "format: ", with neither message nor "[qlp]" target, unlike
  // the groups that are present but wrong.
  struct Case {
    const char* name;
    std::function<void(TQLP2File&)> change;
    std::string expected;
  } cases[] = {
      {"one more counted", [](TQLP2File& f) { f.sliceCount = 5; },
       "format: wrong # of chunks in kQLP2SliceCatIFFType cat [qlp]"},
      {"a foreign chunk",
       [](TQLP2File& f) {
         // The count is raised to 5 to match the four slices plus this extra child, so the refusal
         // comes from the kind of the chunk and not from the number.
         f.sliceCount = 5, f.extraSliceChildren = {Chunk("XTRA", {1, 2})};
       },
       "format: wrong chunks header kind in kQLP2SliceCatIFFType cat [qlp]"},
      {"a nested group",
       [](TQLP2File& f) { f.sliceCount = 5, f.extraSliceChildren = {GroupOf("CAT ", "SLCE", {})}; },
       "format: wrong chunks header kind in kQLP2SliceCatIFFType cat [qlp]"},
      {"bad flags", [](TQLP2File& f) { f.slices[1].flags = 0x0B; }, "format: bad flags in slice chunk [qlp]"},
      {"no slice group", [](TQLP2File& f) { f.omit = {"SLCL"}; }, "format: "},
  };
  for (const Case& c : cases) {
    TQLP2File loop = MakeQLP2Loop();
    c.change(loop);
    NSCorvane::COwnedMemoryMedia media = Media(loop.Bytes());
    CSniporaFile file(media);
    // Opening the file and reading its samples happen outside Outcome and must succeed even with a
    // damaged slice group: that group is judged when ReadSlices is called.
    std::unique_ptr<CABCWaveSample> sample(file.ReadSampleData(nullptr));
    CSliceSequence slices(sample.get());
    EXPECT_EQ(Outcome([&] { file.ReadSlices(slices); }), c.expected) << c.name;
  }
}

// These failures belong to the constructor, so the lambda does nothing but open the file. Even a
// missing SDAT chunk has to be noticed then, before samples are asked for. The loop start case
// takes its value from FrameCount(), so it stays at the end whatever length the default loop has.
TEST(QLP2File, HeaderFailuresAndMissingChunks) {
  struct Case {
    const char* name;
    std::function<void(TQLP2File&)> change;
    std::string expected;
  } cases[] = {
      {"old version", [](TQLP2File& f) { f.version = NSSliceFileBytes::Version(0, 9); },
       "too new: old head chunk [qlp]"},
      {"general info", [](TQLP2File& f) { f.bars = 0; }, "format: invalid data in general info chunk [qlp]"},
      {"settings version", [](TQLP2File& f) { f.snipVersion = NSSliceFileBytes::Version(1, 5); },
       "format: invalid data in snipora info chunk [qlp]"},
      {"grid byte", [](TQLP2File& f) { f.unitByte = 2; },
       "format: invalid grid/unit byte snipora info chunk [qlp]"},
      {"8-bit samples", [](TQLP2File& f) { f.depthCode = 1; },
       "format: invalid data in sample info chunk [qlp]"},
      {"loop start at the end", [](TQLP2File& f) { f.loopStart = f.FrameCount(); },
       "format: invalid data in sample info chunk [qlp]"},
      {"no GLOB", [](TQLP2File& f) { f.omit = {"GLOB"}; }, "format: "},
      {"no SNIP", [](TQLP2File& f) { f.omit = {"SNIP"}; }, "format: "},
      {"no SINF", [](TQLP2File& f) { f.omit = {"SINF"}; }, "format: "},
      {"no SDAT", [](TQLP2File& f) { f.omit = {"SDAT"}; }, "format: "},
  };
  for (const Case& c : cases) {
    TQLP2File loop = MakeQLP2Loop();
    c.change(loop);
    NSCorvane::COwnedMemoryMedia media = Media(loop.Bytes());
    EXPECT_EQ(Outcome([&] { CSniporaFile file(media); }), c.expected) << c.name;
  }
}

TEST(QLP2File, SampleDataThatRunsOutIsABadFormat) {
  TQLP2File loop = MakeQLP2Loop(2, 5, 3000);
  struct Case {
    const char* name;
    // The declared frame count is set apart from the samples that are coded. With 3000 stereo
    // frames stored and 3100 declared, the decoder is asked for 200 values more than were written.
    int64_t frames;
  } cases[] = {
      {"a few frames more than coded", 3100},
      // More samples than the stream has bits: refused before any allocation.
      {"far more than the stream can hold", 2000000000},
  };
  for (const Case& c : cases) {
    loop.frames = c.frames;
    // A loop end of 10 lies below either declared count, so the sample info stays valid and the
    // failure comes from the sample data.
    loop.loopEnd = 10;
    EXPECT_EQ(Outcome([&] { ReadSample(loop.Bytes()); }), "domain: bad format") << c.name;
  }
}

// The order of the members matters: the sequencer is given a raw pointer to the sample, so the
// sample has to be built before it and destroyed after it. The 44100 rate is also the one the
// conversion tests use to look up their expected table entries.
struct TSequencerFixture {
  TSequencerFixture() : sample(CreateWaveSample(44100, 44100, false, 16)), sequencer(sample.get()) {}
  std::unique_ptr<CABCWaveSample> sample;
  CSniporaSequencer sequencer;
};

// The file is gone when this returns, so what the tests check afterwards is what the sequencer
// itself holds. Values the file does not supply stay as the caller set them.
void ReadSettings(const TQLP2File& loop, CSniporaSequencer& sequencer) {
  NSCorvane::COwnedMemoryMedia media = Media(loop.Bytes());
  CSniporaFile file(media);
  file.ReadSequencerSettings(sequencer);
}

TEST(QLP2File, SequencerSettingsOfACurrentFile) {
  TQLP2File loop = MakeQLP2Loop();
  loop.bars = 2, loop.beats = 3, loop.numerator = 0, loop.denominator = 0;
  loop.tempo = 95500, loop.silenceSelected = 1, loop.gain = 1500, loop.pitch = -700, loop.preview = 1;
  loop.envelopeOn = 1, loop.envelopeAttack = 600, loop.envelopeDecay = 40, loop.envelopeStretch = 35;
  loop.compressorOn = 1, loop.threshold = 100, loop.ratio = 20, loop.compressorAttack = 1000,
  loop.compressorRelease = 50;
  TSequencerFixture f;
  ReadSettings(loop, f.sequencer);
  CSniporaSequencer& s = f.sequencer;
  int32_t numerator = 0, denominator = 0;
  s.GetTimeSignature(numerator, denominator);
  // The file stores 0/0 for the time signature, which is accepted and comes out as 1/1.
  EXPECT_EQ(numerator, 1);
  EXPECT_EQ(denominator, 1);
  EXPECT_EQ(s.GetBars(), 2);
  EXPECT_EQ(s.GetBeats(), 3);
  EXPECT_EQ(s.GetTempo(), 95500);
  EXPECT_TRUE(s.IsSilenceSelected());
  EXPECT_EQ(s.GetGain(), 1500);
  EXPECT_EQ(s.GetPitch(), -700);
  EXPECT_TRUE(s.IsPreviewEnabled());
  EXPECT_TRUE(s.IsEnvelopeEnabled());
  // Envelope times are limited on the way in: the stored attack of 600 is cut to 520 and the decay
  // of 40 raised to 58.
  EXPECT_EQ(s.GetEnvelopeAttack(), 520);
  EXPECT_EQ(s.GetEnvelopeDecay(), 58);
  EXPECT_EQ(s.GetEnvelopeStretch(), 35);
  // The equalizer values are not set in this test; they are those MakeQLP2Loop puts in the file.
  EXPECT_TRUE(s.IsEqEnabled());
  EXPECT_EQ(s.GetEqLowCut(), 30);
  EXPECT_EQ(s.GetEqLowFrequency(), 200);
  EXPECT_EQ(s.GetEqLowGain(), -3000);
  EXPECT_EQ(s.GetEqLowQ(), 1000);
  EXPECT_EQ(s.GetEqHighFrequency(), 5000);
  EXPECT_EQ(s.GetEqHighGain(), 2500);
  EXPECT_EQ(s.GetEqHighQ(), 2000);
  EXPECT_EQ(s.GetEqHighCut(), 18000);
  EXPECT_TRUE(s.IsCompressorEnabled());
  EXPECT_EQ(s.GetCompressorThreshold(), 100);
  EXPECT_EQ(s.GetCompressorRatio(), 20);
  // The compressor has limits of its own: attack 1000 is cut to 520 and release 50 raised to 134.
  EXPECT_EQ(s.GetCompressorAttack(), 520);
  EXPECT_EQ(s.GetCompressorRelease(), 134);
}

// Decays up to 57 become 58, those from 58 to 749 stay, and larger ones become 749. The exception
// is 1023, the last table index, which passes unchanged, so 1022 and 1023 end far apart.
TEST(QLP2File, EnvelopeDecayRule) {
  struct Case {
    uint32_t decay;
    int16_t expected;
  } cases[] = {{40, 58}, {57, 58}, {58, 58}, {500, 500}, {749, 749}, {800, 749}, {1022, 749}, {1023, 1023}};
  for (const Case& c : cases) {
    TQLP2File loop = MakeQLP2Loop();
    loop.envelopeDecay = c.decay;
    TSequencerFixture f;
    ReadSettings(loop, f.sequencer);
    EXPECT_EQ(f.sequencer.GetEnvelopeDecay(), c.expected) << c.decay;
  }
}

TEST(QLP2File, TimesOfTheOldestFilesAreConverted) {
  TQLP2File loop = MakeQLP2Loop();
  loop.version = NSSliceFileBytes::Version(1, 0);
  loop.envelopeAttack = 0;
  loop.envelopeDecay = 127;
  loop.compressorAttack = 0;
  // An old release is halved and raised by 16 before conversion: 222 / 2 + 16 = 127, and 223 gives
  // the same because the division drops the half. 127 stands for the table end, 1023, which the
  // release limit then cuts to 666.
  struct Case {
    uint32_t release;
    int16_t expected;
  } cases[] = {{222, 666}, {223, 666}};
  for (const Case& c : cases) {
    loop.compressorRelease = c.release;
    TSequencerFixture f;
    // The attacks start at 300, so a result of 0 proves that the file's value was written and not
    // skipped.
    f.sequencer.SetEnvelopeAttack(300);
    f.sequencer.SetCompressorAttack(300);
    ReadSettings(loop, f.sequencer);
    EXPECT_EQ(f.sequencer.GetEnvelopeAttack(), 0);
    EXPECT_EQ(f.sequencer.GetEnvelopeDecay(), 1023);
    EXPECT_EQ(f.sequencer.GetCompressorAttack(), 0);
    EXPECT_EQ(f.sequencer.GetCompressorRelease(), c.expected) << c.release;
  }
  // A converted time is the nearest entry of the rate's table.
  const uint32_t rate = 44100;
  // 64 / 128 is 0.5, which makes the exponent 50: 1.1^50 x 4 is about 470 ms, the time the index
  // has to come closest to.
  const int32_t index = ConvertOldEnvelopeTime(64, false, rate);
  // The result of Find is dereferenced without a check, so the tables have to be acquired first
  // and held until the last use of the reference.
  GetDSPTablesCache().Acquire(rate);
  const CDSPTables& tables = *GetDSPTablesCache().Find(rate);
  const float t = static_cast<float>(std::pow(1.1, 50.0) * 4.0);
  const float distance = std::fabs(tables.GetEnvelopeTimeMs(index) - t);
  // Looking at the two neighbours also reads index - 1 and index + 1, so the tested time has to
  // land away from both ends of the table.
  EXPECT_LE(distance, std::fabs(tables.GetEnvelopeTimeMs(index - 1) - t));
  EXPECT_LE(distance, std::fabs(tables.GetEnvelopeTimeMs(index + 1) - t));
  GetDSPTablesCache().Release(rate);
}

// The nearest entry of the rate's envelope table, found by looking at all of
// them; equal distances go to the higher index.
int32_t NearestEnvelopeIndex(float t, uint32_t rate) {
  GetDSPTablesCache().Acquire(rate);
  const CDSPTables& tables = *GetDSPTablesCache().Find(rate);
  int32_t best = 0;
  // A time at or below the first entry keeps index 0 without a search. Otherwise the loop starts
  // from entry 0 as the best so far and lets a later equal distance win.
  if (t > tables.GetEnvelopeTimeMs(0)) {
    for (int32_t i = 1; i < CDSPTables::kTableSize; ++i)
      if (std::fabs(tables.GetEnvelopeTimeMs(i) - t) <= std::fabs(tables.GetEnvelopeTimeMs(best) - t))
        best = i;
  }
  GetDSPTablesCache().Release(rate);
  return best;
}

// The old value counts in 128ths of an exponent of 100: 0 gives 4 ms and 128 would give 1.1^100 x
// 4, about 55,000 ms. The casts set where the result is rounded to float, which can decide between
// two entries at nearly equal distance.
float OldTimeMs(int32_t v) {
  return static_cast<float>(std::pow(1.1, static_cast<double>(static_cast<float>(v * 0.0078125)) * 100.0) *
                            4.0);
}

TEST(QLP2File, OldTimesAreHalvedOrThirdedThenMatchedToTheTable) {
  const uint32_t rate = 44100;
  // 527 is the largest value a file in this test can lead to: a release of 1023 gives 511 + 16.
  // The flag makes no difference for the listed values; 127 is left out because with the flag it
  // goes straight to 1023, as checked below.
  for (int32_t v : {0, 1, 16, 33, 50, 64, 100, 126, 200, 527}) {
    EXPECT_EQ(ConvertOldEnvelopeTime(v, false, rate), NearestEnvelopeIndex(OldTimeMs(v), rate)) << v;
    EXPECT_EQ(ConvertOldEnvelopeTime(v, true, rate), NearestEnvelopeIndex(OldTimeMs(v), rate)) << v;
  }
  EXPECT_EQ(ConvertOldEnvelopeTime(127, true, rate), 1023);

  struct Case {
    // Odd values test the whole-number divisions: attack 255 becomes 127 and 1 becomes 0,
    // compressor attack 2 becomes 0, and release 221 becomes 126, one short of the special 127.
    uint32_t attack, decay, compressorAttack, release;
  } cases[] = {{100, 0, 99, 0}, {255, 64, 300, 100}, {1, 126, 2, 221}, {1023, 1023, 1023, 1023}};
  auto clamp = [](int32_t v, int32_t low, int32_t high) { return std::min(std::max(v, low), high); };
  // The test for 1023 has to come first, or the cap of 749 would catch it.
  auto decayRule = [](int32_t d) { return d == 1023 ? 1023 : d <= 57 ? 58 : d > 749 ? 749 : d; };
  for (const Case& c : cases) {
    TQLP2File loop = MakeQLP2Loop();
    loop.version = NSSliceFileBytes::Version(1, 0);
    loop.envelopeAttack = c.attack;
    loop.envelopeDecay = c.decay;
    loop.compressorAttack = c.compressorAttack;
    loop.compressorRelease = c.release;
    TSequencerFixture f;
    ReadSettings(loop, f.sequencer);
    const int32_t attack = static_cast<int32_t>(c.attack / 2);
    const int32_t decay = static_cast<int32_t>(c.decay);
    const int32_t compressorAttack = static_cast<int32_t>(c.compressorAttack / 3);
    const int32_t release = static_cast<int32_t>(c.release / 2 + 16);
    // Limits apply after the conversion, to the table index and not to the stored value. They are
    // the ones that current files get.
    EXPECT_EQ(f.sequencer.GetEnvelopeAttack(), clamp(NearestEnvelopeIndex(OldTimeMs(attack), rate), 0, 520))
        << c.attack;
    EXPECT_EQ(f.sequencer.GetEnvelopeDecay(),
              decayRule(decay == 127 ? 1023 : NearestEnvelopeIndex(OldTimeMs(decay), rate)))
        << c.decay;
    EXPECT_EQ(f.sequencer.GetCompressorAttack(),
              clamp(NearestEnvelopeIndex(OldTimeMs(compressorAttack), rate), 0, 520))
        << c.compressorAttack;
    EXPECT_EQ(f.sequencer.GetCompressorRelease(),
              clamp(release == 127 ? 1023 : NearestEnvelopeIndex(OldTimeMs(release), rate), 134, 666))
        << c.release;
  }
}

// Version 1.5 belongs to neither time scale, so its times are not taken and the sequencer keeps
// its own. The four starting values differ from one another, which would reveal a mix-up, and the
// equalizer check shows that the rest of the file is still read.
TEST(QLP2File, VersionsBetweenTheScalesLeaveTheTimes) {
  TQLP2File loop = MakeQLP2Loop();
  loop.version = NSSliceFileBytes::Version(1, 5);
  TSequencerFixture f;
  f.sequencer.SetEnvelopeAttack(11);
  f.sequencer.SetEnvelopeDecay(222);
  f.sequencer.SetCompressorAttack(33);
  f.sequencer.SetCompressorRelease(444);
  ReadSettings(loop, f.sequencer);
  EXPECT_EQ(f.sequencer.GetEnvelopeAttack(), 11);
  EXPECT_EQ(f.sequencer.GetEnvelopeDecay(), 222);
  EXPECT_EQ(f.sequencer.GetCompressorAttack(), 33);
  EXPECT_EQ(f.sequencer.GetCompressorRelease(), 444);
  EXPECT_EQ(f.sequencer.GetEqHighCut(), 18000);
}

TEST(QLP2File, DocumentSettings) {
  // Unit byte 1 is an alias of 12, so both lead to ruler code 12; the other bytes pass through
  // unchanged.
  struct Case {
    uint32_t unitByte;
    int32_t ruler;
  } units[] = {{0, 0}, {1, 12}, {10, 10}, {11, 11}, {12, 12}};
  for (const Case& c : units) {
    TQLP2File loop = MakeQLP2Loop();
    loop.unitByte = c.unitByte;
    loop.transmitAsSlices = 0;
    NSCorvane::COwnedMemoryMedia media = Media(loop.Bytes());
    CSniporaFile file(media);
    TSliceFileDocumentSettings settings;
    file.ReadDocumentSettings(settings);
    EXPECT_EQ(settings.fRulerUnitCode, c.ruler) << c.unitByte;
    EXPECT_FALSE(settings.fTransmitAsSlices);
    // Without the extra chunk the view keeps its defaults.
    EXPECT_EQ(settings.fEditToolCode, 0);
    EXPECT_EQ(settings.fWindowWidth, 0);
    EXPECT_FALSE(settings.fWindowState);
  }
  TQLP2File loop = MakeQLP2Loop();
  loop.hasExtra = true;
  {
    NSCorvane::COwnedMemoryMedia media = Media(loop.Bytes());
    CSniporaFile file(media);
    TSliceFileDocumentSettings settings;
    file.ReadDocumentSettings(settings);
    EXPECT_EQ(settings.fEditToolCode, 2);
    EXPECT_EQ(settings.fWindowWidth, 800);
    EXPECT_EQ(settings.fWindowHeight, 600);
    EXPECT_TRUE(settings.fWindowState);
  }
  // The changes to the loop add up from block to block. Tool code 4 is not taken over and leaves
  // the setting alone, while the window state of the same chunk is still read.
  loop.editTool = 4;
  loop.windowState = 0;
  {
    NSCorvane::COwnedMemoryMedia media = Media(loop.Bytes());
    CSniporaFile file(media);
    TSliceFileDocumentSettings settings;
    // Starting from 1 and not the default 0 tells a setting left alone from one reset to its
    // default.
    settings.fEditToolCode = 1;
    file.ReadDocumentSettings(settings);
    EXPECT_EQ(settings.fEditToolCode, 1);
    EXPECT_FALSE(settings.fWindowState);
  }
  // The file still opens with this version; the extra chunk is refused when the document settings
  // are read.
  loop.extraVersion = NSSliceFileBytes::Version(2, 0);
  {
    NSCorvane::COwnedMemoryMedia media = Media(loop.Bytes());
    CSniporaFile file(media);
    TSliceFileDocumentSettings settings;
    EXPECT_EQ(Outcome([&] { file.ReadDocumentSettings(settings); }), "too new: old extra info chunk [qlp]");
  }
}

TEST(QLP2File, LengthyOperationSeesBlocksAndMayStop) {
  // 2,500,000 silent frames: three blocks.
  TQLP2File loop = MakeQLP2Loop(1, 3, 0);
  loop.samples.assign(2500000, 0);
  loop.slices = {{0, 10, 100, 0}};
  loop.loopEnd = -1;
  const TBytes bytes = loop.Bytes();
  {
    CFakeOperation operation;
    std::unique_ptr<CABCWaveSample> sample = ReadSample(bytes, &operation);
    EXPECT_EQ(sample->GetFrameCount(), 2500000);
    // Progress is counted in thousandths, rounded down. Blocks of 1,048,576 frames would give
    // 419.4 and 838.9 of 2,500,000, hence 419 and 838, with 1000 at the end.
    EXPECT_EQ(operation.fProgress, (std::vector<int32_t>{0, 419, 838, 1000}));
    EXPECT_EQ(operation.fFinished, 1);
  }
  {
    CFakeOperation operation;
    // With 0 the operation stops at its first report, and a stopped read must not report that it
    // finished.
    operation.fStopAfter = 0;
    EXPECT_EQ(Outcome([&] { ReadSample(bytes, &operation); }), "abort: stopped by callback");
    EXPECT_EQ(operation.fFinished, 0);
  }
  {
    CFakeOperation operation;
    operation.fStopAfter = 2;
    EXPECT_EQ(Outcome([&] { ReadSample(bytes, &operation); }), "abort: stopped by callback");
    // Two reports pass and the third stops the reading, so three are on record.
    EXPECT_EQ(operation.fProgress.size(), 3u);
  }
}

TEST(QLP2File, ProgressOfNoFramesDividesByNothing) {
  CFakeOperation operation;
  CLOPDecompressCallback callback(operation, 0);
  EXPECT_FALSE(callback.ReportProgress(0));
  EXPECT_FALSE(callback.ReportProgress(1));
  EXPECT_EQ(operation.fProgress, (std::vector<int32_t>{0, 0}));
  CLOPDecompressCallback full(operation, 100);
  // 4,294,967,295 of 100 frames is far more thousandths than an int32_t can hold, so the report
  // has to stay at the maximum and not wrap to a negative number.
  full.ReportProgress(0xFFFFFFFFu);
  EXPECT_EQ(operation.fProgress.back(), std::numeric_limits<int32_t>::max());
}

}  // namespace
