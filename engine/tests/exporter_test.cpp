/*
 * Holds the offline export to what the sequencer plays. A fixture builds a sample, its slices and
 * a sequencer; an exporter made from the sequencer then offers either one sample per slice event
 * in the loop or the whole loop as one, each with a placement and a rendered wave. The tests
 * compare these with the sequencer's own estimates, with a second render and with live playback.
 * The caller owns the wave that RenderSample returns.
 */
#include "engine/Exporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Slices and sequencer are built on raw pointers to the sample, so the member order matters:
// destruction runs backwards and the sample goes last.
struct TDocument {
  std::unique_ptr<CABCWaveSample> sample;
  std::unique_ptr<CSliceSequence> slices;
  std::unique_ptr<CSniporaSequencer> sequencer;

  TDocument(int32_t frames, const std::vector<int32_t>& positions, int32_t loopStart, int32_t loopEnd,
            bool stereo = true)
      : sample(CreateWaveSample(44100, frames, stereo, 16)) {
    // A sine that fades to about e^-5.5 of its level and restarts every 11025 frames. The right
    // channel is inverted, so swapped or merged channels would show.
    for (int32_t i = 0; i < frames; ++i) {
      const float v =
          0.4f * std::sin(0.05f * static_cast<float>(i)) * std::exp(-0.0005f * static_cast<float>(i % 11025));
      sample->SetFloatFrame(i, v, 1);
      if (stereo) sample->SetFloatFrame(i, -v, 2);
    }
    sample->SetLoop(2, static_cast<uint32_t>(loopStart), static_cast<uint32_t>(loopEnd));
    slices = std::make_unique<CSliceSequence>(sample.get());
    for (int32_t p : positions) slices->AddSlice(CSlice(p, 1, CSlice::kStateLocked));
    slices->Recalculate();
    sequencer = std::make_unique<CSniporaSequencer>(sample.get());
    sequencer->SetWaveSampleAndSlices(sample.get(), slices.get());
    sequencer->SetBars(1);
    // Tempo is in thousandths of a bpm. Decay, compressor, equalizer and pitch are set as well, so
    // that the comparisons below run through them.
    sequencer->SetTempo(140000);
    sequencer->SetEnvelopeDecay(400);
    sequencer->SetCompressorEnabled(true);
    sequencer->SetEqEnabled(true);
    sequencer->SetEqLowGain(6000);
    sequencer->SetPitch(200);
  }
};

// Compares length, channel layout and 16-bit values; loop points and sample rate are not looked
// at. Channels count from 1.
bool SameFrames(const CABCWaveSample& a, const CABCWaveSample& b) {
  if (a.GetFrameCount() != b.GetFrameCount() || a.IsStereo() != b.IsStereo()) return false;
  for (int32_t i = 0; i < a.GetFrameCount(); ++i)
    for (int32_t c = 1; c <= (a.IsStereo() ? 2 : 1); ++c)
      if (a.Get16BitFrame(i, c) != b.Get16BitFrame(i, c)) return false;
  return true;
}

TEST(Exporter, TicksOfTheLoop) {
  TDocument doc(88200, {0, 22050}, 0, 88200);
  // The flags choose one sample per slice, and cropping to the loop with a fade.
  CExporter exporter(*doc.sequencer, true, false);
  EXPECT_EQ(exporter.GetLoopLengthTicks(), 61440);
  EXPECT_EQ(exporter.FramesToTicks(88200), 61440);
  // A quarter of the loop's frames is a quarter of its ticks: 61440 * 22050 / 88200 = 15360.
  // Positions outside the loop are held at its ends.
  EXPECT_EQ(exporter.FramesToTicks(22050), 15360);
  EXPECT_EQ(exporter.FramesToTicks(-5), 0);
  EXPECT_EQ(exporter.FramesToTicks(200000), 61440);
  EXPECT_EQ(exporter.GetSamplePlacement(1).fStartTicks, 15360);

  // An empty loop converts nothing and divides by nothing.
  TDocument empty(88200, {0, 22050}, 30000, 30000);
  CExporter none(*empty.sequencer, true, false);
  EXPECT_EQ(none.FramesToTicks(1000), 0);
  EXPECT_EQ(none.GetSampleCount(), 0);
  CExporter whole(*empty.sequencer, false, true);
  // Even an empty loop yields a wave object, with zero frames, and not null.
  std::unique_ptr<CABCWaveSample> rendered(whole.RenderSample(0));
  EXPECT_EQ(rendered->GetFrameCount(), 0);
}

TEST(Exporter, PerSliceSamplesHaveTheirEstimatedLengthsAndRenderTheSameTwice) {
  TDocument doc(88200, {0, 22050, 44100, 66150}, 0, 88200);
  CExporter exporter(*doc.sequencer, true, false);
  ASSERT_EQ(exporter.GetSampleCount(), 4);
  // A copy, so that switching preview on and rebuilding events leave the document as it was for
  // the last check.
  CSniporaSequencer preview(*doc.sequencer);
  preview.SetPreviewEnabled(true);
  preview.RebuildSliceEvents();
  ASSERT_EQ(preview.GetSliceEventCount(), 4);
  int64_t total = 0;
  for (int32_t i = 0; i < exporter.GetSampleCount(); ++i) {
    const CExporter::TPlacement placement = exporter.GetSamplePlacement(i);
    EXPECT_EQ(placement.fLengthFrames, preview.EstimateSliceEventLength(preview.GetSliceEvent(i))) << i;
    std::unique_ptr<CABCWaveSample> first(exporter.RenderSample(i));
    // A render must leave nothing behind in the exporter that changes the next one.
    std::unique_ptr<CABCWaveSample> second(exporter.RenderSample(i));
    EXPECT_EQ(first->GetFrameCount(), placement.fLengthFrames) << i;
    // The estimate runs to where the voice has decayed to silence.
    for (int32_t k = first->GetFrameCount() - 64; k < first->GetFrameCount(); ++k)
      ASSERT_LE(std::abs(first->Get16BitFrame(k, 1)), 4) << i << " " << k;
    EXPECT_EQ(first->GetLoopMode(), 2u);
    EXPECT_EQ(first->GetLoopStart(), 0u);
    EXPECT_EQ(first->GetLoopEnd(), static_cast<uint32_t>(placement.fLengthFrames));
    EXPECT_TRUE(SameFrames(*first, *second)) << i;
    EXPECT_TRUE(first->IsStereo());
    EXPECT_EQ(first->GetBitDepth(), 16u);
    total += placement.fLengthFrames;
  }
  EXPECT_EQ(exporter.GetTotalFrameCount(), total);
  // The document's own sequencer is untouched.
  EXPECT_FALSE(doc.sequencer->IsPreviewEnabled());
}

TEST(Exporter, WholeLoopKeepsTheLastTailOrCropsAndFades) {
  TDocument doc(88200, {0, 22050, 44100, 80000}, 0, 88200, false);
  doc.sequencer->SetPreviewEnabled(true);
  CExporter open(*doc.sequencer, false, false);
  const int32_t loopFrames = doc.sequencer->ToPlaybackOutputFrames(88200);
  std::unique_ptr<CABCWaveSample> ringing(open.RenderSample(0));
  // The last slice starts 8200 source frames before the loop's end, and its voice rings on past
  // it.
  EXPECT_GT(ringing->GetFrameCount(), loopFrames);
  std::unique_ptr<CABCWaveSample> again(open.RenderSample(0));
  EXPECT_TRUE(SameFrames(*ringing, *again));

  CExporter cropped(*doc.sequencer, false, true);
  std::unique_ptr<CABCWaveSample> crop(cropped.RenderSample(0));
  ASSERT_EQ(crop->GetFrameCount(), loopFrames);
  EXPECT_EQ(crop->GetLoopEnd(), static_cast<uint32_t>(loopFrames));
  // Up to the fade both renders agree; the fade takes 2.5 % per frame.
  for (int32_t i = 0; i < loopFrames - 40; i += 97)
    ASSERT_EQ(crop->Get16BitFrame(i, 1), ringing->Get16BitFrame(i, 1)) << i;
  // The factor falls from 1 at k = 0 to 0.025 at k = 39, so the last frame is quiet but not forced
  // to zero. The tolerance of two 16-bit units allows for rounding.
  for (int32_t k = 0; k < 40; ++k) {
    const int32_t i = loopFrames - 40 + k;
    EXPECT_NEAR(crop->GetFloatFrame(i, 1), ringing->GetFloatFrame(i, 1) * (1.0f - 0.025f * k), 2.0f / 32768)
        << k;
  }
}

TEST(Exporter, LoopWithoutEventsRendersSilenceOfTheLoopLength) {
  // The slices, cut to 5000 frames below, cover 0 to 5000 and 10000 to 15000, while the loop
  // starts at 20000.
  TDocument doc(88200, {0, 10000}, 20000, 30000);
  // With the gate each slice ends early, so no slice event lies inside the loop.
  doc.slices->Begin()->SetLength(5000);
  (doc.slices->Begin() + 1)->SetLength(5000);
  CExporter perSlice(*doc.sequencer, true, false);
  EXPECT_EQ(perSlice.GetSampleCount(), 0);
  CExporter whole(*doc.sequencer, false, false);
  std::unique_ptr<CABCWaveSample> rendered(whole.RenderSample(0));
  // The render was made with the document's preview off, yet its length must match the playback
  // conversion with preview on.
  doc.sequencer->SetPreviewEnabled(true);
  EXPECT_EQ(rendered->GetFrameCount(), doc.sequencer->ToPlaybackOutputFrames(10000));
  // No voice sounds; the equalizer's anti-denormal offset leaves at most a
  // settling step of one or two units at the start.
  for (int32_t i = 0; i < rendered->GetFrameCount(); ++i)
    ASSERT_LE(std::abs(rendered->Get16BitFrame(i, 1)), 2) << i;
}

TEST(Exporter, PlacementBeyondThe32BitRangeIsHeldNotWrapped) {
  // 999 bars of an 11025 Hz loop rendered at 20 bpm and 1 MHz, an octave
  // and more down: the last slice starts and rings beyond 2^31 frames.
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(11025, 1000000, false, 16));
  CSliceSequence slices(sample.get());
  for (int32_t p : {0, 600000, 800000}) slices.AddSlice(CSlice(p, 1, CSlice::kStateLocked));
  slices.Recalculate();
  CSniporaSequencer sequencer(sample.get());
  sequencer.SetWaveSampleAndSlices(sample.get(), &slices);
  sequencer.SetBars(999);
  sequencer.SetTempo(20000);
  sequencer.SetEnvelopeEnabled(false);
  sequencer.SetPitch(-2400);
  CExporter whole(sequencer, false, false);
  whole.SetOutputSampleRate(1000000);
  // At four beats a bar, 999 bars at 20 bpm last 11988 s, or about 1.2e10 frames at 1 MHz, over
  // five times INT32_MAX. The test asks for placements alone, since a render would need a wave of
  // that size.
  EXPECT_EQ(whole.GetSamplePlacement(0).fLengthFrames, INT32_MAX);
  CExporter perSlice(sequencer, true, false);
  perSlice.SetOutputSampleRate(1000000);
  ASSERT_EQ(perSlice.GetSampleCount(), 3);
  const CExporter::TPlacement last = perSlice.GetSamplePlacement(2);
  EXPECT_GT(last.fLengthFrames, 0);
  EXPECT_EQ(last.fEndTicks, perSlice.GetLoopLengthTicks());
}

TEST(Exporter, WholeLoopEqualsWhatTheAudioThreadPlays) {
  TDocument doc(88200, {0, 15000, 40000, 61000}, 0, 88200);
  doc.sequencer->SetOutputSampleRate(44100);
  doc.sequencer->SetPreviewEnabled(true);
  doc.sequencer->RebuildSliceEvents();
  CExporter exporter(*doc.sequencer, false, true);
  std::unique_ptr<CABCWaveSample> offline(exporter.RenderSample(0));

  CSniporaSequencer& live = *doc.sequencer;
  // Rewound before playing, so that live frame i is the same moment as offline frame i.
  live.ResetCursor();
  live.PlayLoop();
  const int32_t frames = offline->GetFrameCount() - 40;  // before the fade
  std::vector<float> left(static_cast<size_t>(frames) + 64), right(left.size());
  live.Render(left.data(), right.data(), static_cast<int32_t>(left.size()));
  int32_t worst = 0;
  for (int32_t i = 0; i < frames; ++i) {
    // Each live frame passes through a one-frame 16-bit sample, so that it is converted as the
    // exported frames are and the difference can be exactly zero.
    std::unique_ptr<CABCWaveSample> one(CreateWaveSample(44100, 1, true, 16));
    one->SetFloatFrame(0, left[static_cast<size_t>(i)], 1);
    one->SetFloatFrame(0, right[static_cast<size_t>(i)], 2);
    worst = std::max(worst, std::abs(one->Get16BitFrame(0, 1) - offline->Get16BitFrame(i, 1)));
    worst = std::max(worst, std::abs(one->Get16BitFrame(0, 2) - offline->Get16BitFrame(i, 2)));
  }
  EXPECT_EQ(worst, 0);
}

}  // namespace
