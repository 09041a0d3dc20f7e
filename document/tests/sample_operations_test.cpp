// The sample operations and the sample-rate converter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>

#include "document/DocumentUndoableAK.h"
#include "document/SampleOperations.h"
#include "document/SampleRateConverter.h"
#include "document/tests/DocumentTestSupport.h"

using namespace NSSnipora;
using namespace NSSnipora::NSDocumentUndoableAK;
using namespace NSDocumentTesting;

namespace {

// Builds a 24-bit sample from a function of frame and channel. Channels count from 1, so callers
// that scale by the channel number get a louder right side, for example 0.1 and 0.2.
std::unique_ptr<CABCWaveSample> Sample(uint32_t rate, int32_t frames, bool stereo,
                                       const std::function<float(int32_t, int32_t)>& value) {
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(rate, frames, stereo, 24));
  // One buffer serves both channels, so it has to be written to the sample before the next channel
  // overwrites it.
  std::vector<float> channel(static_cast<size_t>(frames));
  for (int32_t c = 1; c <= (stereo ? 2 : 1); ++c) {
    for (int32_t i = 0; i < frames; ++i) channel[size_t(i)] = value(i, c);
    sample->SetFloatFrames(0, frames, channel.data(), c);
  }
  // The loop end is exclusive: a loop from 0 to the frame count covers the whole sample.
  sample->SetLoop(1, 0, static_cast<uint32_t>(frames));
  return sample;
}

float Peak(const CABCWaveSample& sample) {
  float peak = 0;
  for (int32_t c = 1; c <= (sample.IsStereo() ? 2 : 1); ++c)
    for (int32_t i = 0; i < sample.GetFrameCount(); ++i)
      peak = std::max(peak, std::fabs(sample.GetFloatFrame(i, c)));
  return peak;
}

// Level and signal-to-noise ratio of a sine of the frequency over whole
// periods in the middle of the sample.
struct TSineFit {
  double level = 0, snrDb = 0;
};
// Projects channel 1 onto a sine and a cosine of the frequency and treats what is left over as
// noise. Using both makes the level independent of phase, so a delay in the converter does not
// lower it. The sample must hold at least two of the periods computed below, or the count becomes
// zero and the divisions fail.
TSineFit FitSine(const CABCWaveSample& sample, double frequency) {
  const double rate = sample.GetSampleRate();
  const auto period =
      static_cast<int32_t>(rate) / std::gcd(static_cast<int32_t>(rate), 1000);  // whole periods of 1 kHz
  const int32_t first = sample.GetFrameCount() / 4;
  // Rounding down to whole periods keeps the sine and cosine sums independent. At 48000 Hz the
  // period is 48000 / 1000 = 48 frames; at 22050 Hz it is 22050 / 50 = 441 frames, which hold 20
  // cycles of 1 kHz.
  const int32_t count = (sample.GetFrameCount() / 2) / period * period;
  double ss = 0, sc = 0;
  for (int32_t i = first; i < first + count; ++i) {
    const double w = 2 * std::numbers::pi * frequency * i / rate;
    ss += sample.GetFloatFrame(i, 1) * std::sin(w);
    sc += sample.GetFloatFrame(i, 1) * std::cos(w);
  }
  // Over whole periods the squared sine sums to half the frame count, so doubling the mean product
  // gives the amplitude.
  const double a = 2 * ss / count, b = 2 * sc / count;
  double signal = 0, noise = 0;
  for (int32_t i = first; i < first + count; ++i) {
    const double w = 2 * std::numbers::pi * frequency * i / rate;
    const double fit = a * std::sin(w) + b * std::cos(w);
    signal += fit * fit;
    noise += (sample.GetFloatFrame(i, 1) - fit) * (sample.GetFloatFrame(i, 1) - fit);
  }
  // The floor on the noise keeps a perfect fit from dividing by zero.
  return {std::hypot(a, b), 10 * std::log10(signal / std::max(noise, 1e-30))};
}

class SampleOperations : public DocumentTest {
 protected:
  // A document of the given sample; slices, when given, replace the
  // analysed ones without an undo step.
  std::unique_ptr<CSniporaDocument> Open(std::unique_ptr<CABCWaveSample> sample,
                                         const std::vector<CSlice>& slices = {}) {
    NSCorvane::COwnedMemoryMedia plain;
    auto document = std::make_unique<CSniporaDocument>(sample, u"Made.wav", plain);
    // With no slices given, the document keeps those it made itself on opening.
    if (!slices.empty()) {
      // The sequence refers to the document's own sample, so it can only be built once the
      // document exists.
      auto sequence = std::make_unique<CSliceSequence>(&document->GetWaveSample());
      for (const CSlice& s : slices) sequence->AddSlice(s);
      sequence->SetSensitivity(50);
      CommitSliceSequenceChange(*document, sequence, u"Slices");
      CloseUndoStep(*document);
    }
    return document;
  }
  std::unique_ptr<CSniporaDocument> OpenSine(uint32_t rate, double frequency, float level, int32_t frames) {
    return Open(Sample(rate, frames, false, [&](int32_t i, int32_t) {
      return level * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * i / rate));
    }));
  }
};

// ---------------------------------------------------------------- converter

struct TConverterCase {
  // The step is the number of input frames per output frame in fixed point, with 0x80000 (2^19)
  // standing for one frame.
  uint32_t from, to, step;
  int32_t spacing, taps;
};

TEST(SampleRateConverter, StepSpacingAndTapsFollowTheRates) {
  // Halving the rate gives a step of two frames, 0x100000, with half the spacing and twice the
  // taps. From 1000000 to 11025 Hz the ratio is about 90.7, but the step stops at 64 frames,
  // 0x2000000. Going up to 48000 Hz makes the step smaller than one frame and leaves spacing and
  // taps as at equal rates.
  const TConverterCase cases[] = {
      {44100, 44100, 0x80000, 256, 3},
      {44100, 22050, 0x100000, 128, 6},
      {1000000, 11025, 0x2000000, 2, 16},
      {44100, 48000, static_cast<uint32_t>(44100.0 / 48000 * 524288), 256, 3},
  };
  for (const TConverterCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    auto sample = Sample(c.from, 100, false, [](int32_t, int32_t) { return 0.0f; });
    CSampleRateConverter converter(*sample, 1, int32_t(c.to));
    EXPECT_EQ(converter.GetStep(), c.step);
    EXPECT_EQ(converter.GetSpacing(), c.spacing);
    EXPECT_EQ(converter.GetTapCount(), c.taps);
    float out[100];
    converter.Read(out, 100);
    // The peak starts at 0.1 and not at zero, so scaling by its inverse stays finite on silence
    // and never exceeds 10.
    EXPECT_FLOAT_EQ(converter.GetPeak(), 0.1f);  // a silent source
  }
}

TEST(SampleRateConverter, OneCallOrManyGiveTheSameOutput) {
  auto sample = Sample(44100, 400, false, [](int32_t i, int32_t) { return 0.7f * std::sin(0.05f * i); });
  // From 44100 to 32000 Hz the step is about 1.38 frames, so reads of ten frames end at fractional
  // positions. The converter has to carry its position from one call to the next for the results
  // to match exactly.
  CSampleRateConverter whole(*sample, 1, 32000), pieces(*sample, 1, 32000);
  float a[100], b[100];
  whole.Read(a, 100);
  for (int i = 0; i < 10; ++i) pieces.Read(b + 10 * i, 10);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a[i], b[i]) << i;
}

// At equal rates output frame k is input frame k - 1 times one constant, and
// the first comes from before the sample.
TEST(SampleRateConverter, EqualRatesDelayByOneFrame) {
  // The ramp starts at 0.001 and not at zero, so it can be used as a divisor below.
  auto sample = Sample(44100, 300, false, [](int32_t i, int32_t) { return 0.001f * float(i + 1); });
  CSampleRateConverter converter(*sample, 1, 44100);
  float out[200];
  converter.Read(out, 200);
  EXPECT_LT(std::fabs(out[0]), 1e-5f);
  // The constant is measured in the middle of the ramp, where input frame 99 is 0.1, and then has
  // to hold for the other frames.
  const float ratio = out[100] / sample->GetFloatFrame(99, 1);
  for (int k = 2; k < 200; ++k) EXPECT_NEAR(out[k] / sample->GetFloatFrame(k - 1, 1), ratio, 1e-3f) << k;
}

// At the step cap a block consumes 4096 input frames: 64 steps of 2^25 and
// the phase pass the signed 32-bit range. Output frame k stands for input
// frame 64 k - 1.
TEST(SampleRateConverter, TheStepCapAdvancesSixtyFourFramesPerOutputFrame) {
  // The 290 output frames advance 64 * 290 = 18560 input frames, which leaves 640 of the 19200
  // unread by the step and keeps the last outputs away from the sample's end.
  const int32_t frames = 64 * 300;
  auto sample = Sample(1000000, frames, false, [&](int32_t i, int32_t) { return 0.9f * float(i) / frames; });
  CSampleRateConverter converter(*sample, 1, 11025);
  std::vector<float> out(290);
  converter.Read(out.data(), 290);
  // A ramp turns a wrong read position into a wrong value: if the advance per output frame varied,
  // the points would leave the straight line.
  const float slope = (out[200] - out[100]) / 100;
  ASSERT_GT(slope, 0.0f);
  for (int k = 20; k < 290; ++k) EXPECT_NEAR(out[size_t(k)], out[100] + slope * float(k - 100), 1e-3f) << k;
  // The straight line alone would also accept a constant offset. The ratio, 12799 / 6399 or about
  // 2.0002, ties the line to the ramp's zero point.
  EXPECT_NEAR(out[200] / out[100], (64.0 * 200 - 1) / (64.0 * 100 - 1), 1e-3);
}

// ---------------------------------------------------------------- convert sample format

TEST_F(SampleOperations, AConvertedSineKeepsItsFrequency) {
  for (uint32_t to : {48000u, 22050u}) {
    SCOPED_TRACE(to);
    auto document = OpenSine(44100, 1000, 0.5f, 44100);
    ConvertSampleFormat(*document, int32_t(to), 24);
    const CABCWaveSample& out = document->GetWaveSample();
    EXPECT_EQ(out.GetSampleRate(), to);
    // The fit window is half a second at both rates. In that time 1000 and 1010 Hz drift apart by
    // five whole cycles, so a true 1 kHz tone gives almost nothing at 1010 Hz.
    const TSineFit fit = FitSine(out, 1000);
    std::printf("44100 -> %u Hz: 1 kHz sine level %.5f, SNR %.1f dB\n", to, fit.level, fit.snrDb);
    EXPECT_GT(fit.snrDb, 40.0);
    // The whole sample is scaled to full level.
    EXPECT_NEAR(fit.level, 1.0, 0.01);
    // A neighbouring frequency fits far worse than the true one.
    EXPECT_LT(FitSine(out, 1010).level, 0.2);
  }
}

// At half the rate 101 frames become 50.5, rounded up to 51, and the loop end follows. The slice
// at 100 lands on 50, the last frame of the new sample.
TEST_F(SampleOperations, ConvertingRoundsFrameCountsUpAndClampsSlices) {
  auto document =
      Open(Sample(44100, 101, false, [](int32_t i, int32_t) { return 0.3f * std::sin(0.2f * i); }),
           {CSlice(0, 100, CSlice::kStateLocked), CSlice(100, 100, CSlice::kStateLocked)});
  ConvertSampleFormat(*document, 22050, 24);
  EXPECT_EQ(document->GetWaveSample().GetFrameCount(), 51);
  EXPECT_EQ(document->GetLoopEnd(), 51);
  const CSliceSequence& slices = document->GetSliceSequence();
  ASSERT_EQ(slices.GetSliceCount(), 2);
  EXPECT_EQ((slices.Begin() + 1)->GetPosition(), 50);
  EXPECT_EQ(document->GetUndoName(), u"Convert Sample Format");
}

TEST_F(SampleOperations, ConvertingScalesToFullLevel) {
  for (float level : {0.05f, 0.8f}) {
    SCOPED_TRACE(level);
    auto document = OpenSine(44100, 440, level, 20000);
    // A level of 0.05 is measured as 0.1 and ends at 0.5, while 0.8 is measured as it is and ends
    // at full level.
    ConvertSampleFormat(*document, 48000, 24);
    // Measured peaks start at 0.1, so a quieter loop is multiplied by 10.
    EXPECT_NEAR(Peak(document->GetWaveSample()), level < 0.1f ? level * 10 : 1.0f, 0.01f);
  }
}

TEST_F(SampleOperations, SameRateChangesOnlyTheFormat) {
  auto document =
      Open(Sample(44100, 5000, true, [](int32_t i, int32_t c) { return 0.1f * c * std::sin(0.01f * i); }));
  // The snapshot keeps the old frames for comparison, as the conversion replaces the document's
  // sample.
  const TSnapshot before(*document);
  ConvertSampleFormat(*document, 44100, 16);
  const CABCWaveSample& out = document->GetWaveSample();
  EXPECT_EQ(out.GetBitDepth(), 16u);
  EXPECT_EQ(out.GetFrameCount(), 5000);
  for (int32_t i = 0; i < 5000; i += 37) {
    // One 16-bit step is 256 in 24-bit units, so only the lost depth may show. Scaling to full
    // level, as a rate change does, would multiply this 0.2 peak by about five and fail here.
    EXPECT_NEAR(out.Get24BitFrame(i, 2), before.right[size_t(i)], 256) << i;
  }
}

// ---------------------------------------------------------------- mono, crop, DC

TEST_F(SampleOperations, ConvertToMonoPicksOrAveragesTheChannels) {
  // The average of 3 and -4 is -0.5 and has to come out as 0, so the division rounds toward zero
  // and not down to -1.
  const std::pair<int32_t, int32_t> cases[] = {{kMonoLeft, 3}, {kMonoRight, -4}, {kMonoAverage, 0}};
  for (const auto& [mode, expected] : cases) {
    SCOPED_TRACE(mode);
    std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(44100, 1000, true, 24));
    for (int32_t i = 0; i < 1000; ++i) {
      sample->Set24BitFrame(i, 3, 1);
      sample->Set24BitFrame(i, -4, 2);
    }
    sample->SetLoop(1, 10, 900);
    auto document = Open(std::move(sample));
    ConvertToMono(*document, mode);
    const CABCWaveSample& out = document->GetWaveSample();
    EXPECT_FALSE(out.IsStereo());
    EXPECT_EQ(out.Get24BitFrame(500, 1), expected);
    EXPECT_EQ(document->GetLoopStart(), 10);
    EXPECT_EQ(document->GetLoopEnd(), 900);
  }
}

TEST_F(SampleOperations, ConvertToMonoLeavesAMonoSampleAlone) {
  auto document = OpenSine(44100, 440, 0.5f, 1000);
  const TSnapshot before(*document);
  ConvertToMono(*document, kMonoAverage);
  EXPECT_EQ(TSnapshot(*document), before);
  // The call must not leave even an empty undo step behind.
  EXPECT_FALSE(document->CanUndo());
}

// The loop from 1000 to 8000 keeps 7000 frames. The slice at 500 lies before it and goes, 1000
// moves to 0, 4000 moves to 3000, and 8000 goes because the loop end is exclusive.
TEST_F(SampleOperations, CropLoopKeepsSlicesFromTheLoopStartAndDropsTheEnd) {
  auto document =
      Open(Sample(44100, 10000, true, [](int32_t i, int32_t c) { return 0.2f * c * std::sin(0.01f * i); }),
           {CSlice(500, 100, CSlice::kStateLocked), CSlice(1000, 100, CSlice::kStateLocked),
            CSlice(4000, 100, CSlice::kStateLocked), CSlice(8000, 100, CSlice::kStateLocked)});
  const TSnapshot before(*document);
  SetLoopRange(*document, 1000, 8000);
  CropLoop(*document);
  const CABCWaveSample& out = document->GetWaveSample();
  EXPECT_EQ(out.GetFrameCount(), 7000);
  EXPECT_EQ(document->GetLoopStart(), 0);
  EXPECT_EQ(document->GetLoopEnd(), 7000);
  EXPECT_EQ(out.Get24BitFrame(0, 2), before.right[1000]);
  EXPECT_EQ(out.Get24BitFrame(6999, 1), before.left[7999]);
  std::vector<int32_t> positions;
  for (auto it = document->GetSliceSequence().Begin(); it != document->GetSliceSequence().End(); ++it)
    positions.push_back(it->GetPosition());
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 3000}));
}

TEST_F(SampleOperations, RemoveDCTakesTheOffsetAway) {
  // The second length, 1000 frames, is shorter than both the half second used for priming and one
  // period of 10 Hz (4410 frames), hence its looser limit below.
  for (int32_t frames : {44100, 1000}) {
    SCOPED_TRACE(frames);
    auto document = Open(Sample(44100, frames, true,
                                [](int32_t i, int32_t c) { return 0.25f * c + 0.3f * std::sin(0.05f * i); }));
    RemoveDC(*document);
    const CABCWaveSample& out = document->GetWaveSample();
    for (int32_t c = 1; c <= 2; ++c) {
      double sum = 0;
      for (int32_t i = frames / 2; i < frames; ++i) sum += out.GetFloatFrame(i, c);
      // A 10 Hz high-pass primed over the first half second: the offset is
      // gone from the start on, the sine stays.
      EXPECT_LT(std::fabs(sum / (frames - frames / 2)), frames > 20000 ? 0.01 : 0.05) << c;
      if (frames > 20000) {
        // The sine is zero at frame 0, so an unprimed filter would let the bare offset of 0.25 or
        // 0.5 through here.
        EXPECT_LT(std::fabs(out.GetFloatFrame(0, c)), 0.05f) << c;
      }
    }
  }
}

// ---------------------------------------------------------------- normalize

TEST_F(SampleOperations, NormalizeScalesAHalfLevelLoopByTwo) {
  // A single frame at 0.5 sets the gain for the whole loop in both channels.
  auto document = Open(Sample(44100, 2000, true, [](int32_t i, int32_t) { return i == 700 ? 0.5f : 0.25f; }));
  Normalize(*document);
  // The gain is 1 / peak less 1/65536, here about 1.99998, so the loudest frame ends just below
  // full level.
  const float gain = 1.0f / 0.5f - 1.0f / 65536.0f;
  EXPECT_NEAR(document->GetWaveSample().GetFloatFrame(10, 1), 0.25f * gain, 2e-7f);
  EXPECT_NEAR(document->GetWaveSample().GetFloatFrame(700, 2), 0.5f * gain, 2e-7f);
  EXPECT_EQ(document->GetUndoName(), u"Normalize");
  ASSERT_EQ(NSLumShellFake::GetRecord().alerts.size(), 1u);  // the question only
}

// With a peak of 0.99995 the gain would be about 1.00003, which counts as no change: the question
// is followed by a second alert and no undo step is made.
TEST_F(SampleOperations, NormalizeOfAFullLevelLoopSaysSo) {
  auto document =
      Open(Sample(44100, 2000, false, [](int32_t i, int32_t) { return i == 5 ? 0.99995f : 0.1f; }));
  const TSnapshot before(*document);
  Normalize(*document);
  EXPECT_EQ(TSnapshot(*document), before);
  EXPECT_FALSE(document->CanUndo());
  ASSERT_EQ(NSLumShellFake::GetRecord().alerts.size(), 2u);
  EXPECT_EQ(NSLumShellFake::GetRecord().alerts[1].title, u"Nothing to normalize");
}

TEST_F(SampleOperations, NormalizeCancelledChangesNothingAndSaysNothing) {
  auto document = OpenSine(44100, 440, 0.3f, 2000);
  const TSnapshot before(*document);
  // Button 2 cancels, so the question stays the only alert.
  fAnswer.fButton = 2;
  Normalize(*document);
  EXPECT_EQ(TSnapshot(*document), before);
  EXPECT_EQ(NSLumShellFake::GetRecord().alerts.size(), 1u);
}

TEST_F(SampleOperations, NormalizePerSliceScalesEachSliceOnItsOwn) {
  // The slices need gains of about 4 and 2. One gain for the whole loop would be 2 and leave frame
  // 100 at 0.5. The alternating sign puts the peak on every frame, so any frame inside a slice can
  // be checked.
  auto document =
      Open(Sample(44100, 20000, false,
                  [](int32_t i, int32_t) { return (i < 10000 ? 0.25f : 0.5f) * (i % 2 ? 1 : -1); }),
           {CSlice(0, 100, CSlice::kStateLocked), CSlice(10000, 100, CSlice::kStateLocked)});
  // Button 1 chooses scaling by slice.
  fAnswer.fButton = 1;
  Normalize(*document);
  const CABCWaveSample& out = document->GetWaveSample();
  EXPECT_NEAR(std::fabs(out.GetFloatFrame(100, 1)), 1.0f, 1e-3f);
  EXPECT_NEAR(std::fabs(out.GetFloatFrame(15000, 1)), 1.0f, 1e-3f);
}

// ---------------------------------------------------------------- stop and failure

struct TSampleOperation {
  const char* name;
  std::function<void(CSniporaDocument&)> run;
};

// Shared by the stop and failure tests. ConvertSampleFormat is listed twice because a new rate and
// a new depth at the same rate take different routes: only the first scales the level.
const std::vector<TSampleOperation>& SampleOperationList() {
  static const std::vector<TSampleOperation> list = {
      {"RemoveDC", [](auto& d) { RemoveDC(d); }},
      {"CropLoop", [](auto& d) { CropLoop(d); }},
      {"ConvertSampleFormat", [](auto& d) { ConvertSampleFormat(d, 32000, 24); }},
      {"ConvertSampleFormatDepth", [](auto& d) { ConvertSampleFormat(d, 44100, 16); }},
      {"ConvertToMono", [](auto& d) { ConvertToMono(d, kMonoAverage); }},
      {"Normalize", [](auto& d) { Normalize(d); }},
  };
  return list;
}

TEST_F(SampleOperations, StopLeavesSampleSlicesAndHistoryAsTheyWere) {
  for (const TSampleOperation& operation : SampleOperationList()) {
    SCOPED_TRACE(operation.name);
    auto document = OpenWave();
    // Setting the pitch and undoing it leaves a step to redo. A stopped operation that recorded
    // anything would clear it, which the CanRedo check below would catch.
    SetPitch(*document, 100);
    document->Undo();
    const TSnapshot before(*document);
    NSLumShellFake::GetRecord().alerts.clear();
    PressStopAtOnce();
    operation.run(*document);
    // The switch outlives the operation, so it is turned off before the next round opens a
    // document.
    StopAtOnce() = false;
    EXPECT_EQ(TSnapshot(*document), before);
    EXPECT_FALSE(document->CanUndo());
    EXPECT_TRUE(document->CanRedo());
    EXPECT_FALSE(Windows().empty());
    EXPECT_LE(NSLumShellFake::GetRecord().alerts.size(), 1u);  // Normalize's question
  }
}

TEST_F(SampleOperations, AFailureMakingTheNewSampleLeavesTheDocumentAsItWas) {
  for (const TSampleOperation& operation : SampleOperationList()) {
    SCOPED_TRACE(operation.name);
    auto document = OpenWave();
    const TSnapshot before(*document);
    // The failing creator goes in after the document is open, so that it strikes the operation and
    // not the setup.
    SetWaveSampleCreatorForTesting(
        [](uint32_t, int32_t, bool, uint32_t) -> CABCWaveSample* { throw std::bad_alloc(); });
    EXPECT_THROW(operation.run(*document), std::bad_alloc);
    // EXPECT_THROW does not leave the test when it fails, so this reset is reached in either case
    // and the next round can open its document.
    SetWaveSampleCreatorForTesting(nullptr);
    EXPECT_EQ(TSnapshot(*document), before);
    EXPECT_FALSE(document->CanUndo());
  }
}

}  // namespace
