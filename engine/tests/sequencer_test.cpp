#include "engine/SniporaSequencer.h"

#include "foundation/corvane/Geometry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kBlock = CSniporaSequencer::kBlockFrames;
using TEvents = std::vector<std::pair<int32_t, int32_t>>;

struct TLoop {
  std::unique_ptr<CABCWaveSample> sample;
  std::unique_ptr<CSliceSequence> slices;
  std::unique_ptr<CSniporaSequencer> sequencer;

  // Slices at the given positions, locked so they are active; every slice
  // region holds its own constant level so the sounding slice can be told
  // from the output.
  TLoop(int32_t frames, const std::vector<int32_t>& positions, int32_t loopStart = 0, int32_t loopEnd = -1)
      : sample(CreateWaveSample(44100, frames, true, 24)) {
    sample->SetLoop(2, static_cast<uint32_t>(loopStart),
                    static_cast<uint32_t>(loopEnd < 0 ? frames : loopEnd));
    slices = std::make_unique<CSliceSequence>(sample.get());
    for (int32_t p : positions) slices->AddSlice(CSlice(p, 1, CSlice::kStateLocked));
    for (size_t j = 0; j < positions.size(); ++j) {
      const int32_t end = j + 1 < positions.size() ? positions[j + 1] : frames;
      for (int32_t i = positions[j]; i < end; ++i) {
        sample->SetFloatFrame(i, 0.05f * static_cast<float>(j + 1), 1);
        sample->SetFloatFrame(i, -0.05f * static_cast<float>(j + 1), 2);
      }
    }
    slices->Recalculate();
    sequencer = std::make_unique<CSniporaSequencer>(sample.get());
    sequencer->SetOutputSampleRate(44100);
    sequencer->SetEnvelopeEnabled(false);
    sequencer->SetWaveSampleAndSlices(sample.get(), slices.get());
  }

  TEvents Events() const {
    TEvents events;
    for (int32_t i = 0; i < sequencer->GetSliceEventCount(); ++i)
      events.emplace_back(sequencer->GetSliceEvent(i).fStart, sequencer->GetSliceEvent(i).fEnd);
    return events;
  }

  void Preview(int32_t bars, int32_t tempo) {
    sequencer->SetBars(bars);
    sequencer->SetTempo(tempo);
    sequencer->SetPreviewEnabled(true);
    sequencer->RebuildSliceEvents();
  }
};

// Renders blocks as the audio thread would and returns the first frame of
// every block where a new voice enters: it comes in at full gain on top of
// the one it releases, so the output jumps up at that block's first frame. The main
// thread's part can be played between blocks.
std::vector<int32_t> Triggers(CSniporaSequencer& sequencer, int blocks, std::vector<float>* out = nullptr,
                              const std::function<void(int)>& beforeBlock = {}) {
  std::vector<int32_t> triggers;
  float left[kBlock], right[kBlock];
  float last = 0.0f;
  for (int b = 0; b < blocks; ++b) {
    if (beforeBlock) beforeBlock(b);
    sequencer.Render(left, right, kBlock);
    if (left[0] - last > 0.02f) triggers.push_back(b * kBlock);
    last = left[kBlock - 1];
    if (out) out->insert(out->end(), left, left + kBlock);
  }
  return triggers;
}

TEST(SniporaSequencer, DefaultsAndLoopTempo) {
  TLoop loop(88200, {});
  CSniporaSequencer& s = *loop.sequencer;
  int32_t numerator = 0, denominator = 0;
  s.GetTimeSignature(numerator, denominator);
  EXPECT_EQ(s.GetTempo(), 130000);
  EXPECT_EQ(numerator, 4);
  EXPECT_EQ(denominator, 4);
  EXPECT_EQ(s.ComputeLoopTempo(), 0);
  s.SetPreviewEnabled(true);
  EXPECT_FALSE(s.IsPreviewActive());
  s.SetBars(1);
  EXPECT_TRUE(s.IsPreviewActive());
  EXPECT_EQ(s.ComputeLoopTempo(), 120000);
  // A loop of no length has no tempo, and converting through it divides
  // by nothing.
  s.SetLoopEnd(0);
  EXPECT_EQ(s.ComputeLoopTempo(), 0);
  EXPECT_EQ(s.ToPlaybackOutputFrames(44100), 0);
}

TEST(BuildSliceEvents, CasesOfSlicesLoopAndPreview) {
  struct TCase {
    const char* name;
    std::vector<int32_t> positions;
    std::vector<int32_t> gatedLengths;  // empty: not gated
    int32_t loopStart, loopEnd;
    bool preview, silenceSelected;
    std::vector<int32_t> selected;
    TEvents expected;
  };
  const TCase cases[] = {
      {"no active slice", {}, {}, 0, 5000, false, false, {}, {{0, 5000}}},
      {"no active slice, loop inside",
       {},
       {},
       1000,
       3000,
       false,
       false,
       {},
       {{0, 1000}, {1000, 3000}, {3000, 5000}}},
      {"zero-length loop", {}, {}, 2000, 2000, false, false, {}, {{0, 2000}, {2000, 5000}}},
      {"slices tile and split at the loop points",
       {0, 2000},
       {},
       1000,
       4000,
       false,
       false,
       {},
       {{0, 1000}, {1000, 2000}, {2000, 4000}, {4000, 5000}}},
      {"lead-in before the first slice",
       {1500, 3000},
       {},
       500,
       4000,
       false,
       false,
       {},
       {{0, 500}, {500, 1500}, {1500, 3000}, {3000, 4000}, {4000, 5000}}},
      {"loop wholly before the first slice",
       {3000},
       {},
       500,
       2000,
       false,
       false,
       {},
       {{0, 500}, {500, 2000}, {2000, 3000}, {3000, 5000}}},
      {"loop end inside a gated slice", {0}, {4000}, 0, 2000, true, false, {}, {{0, 2000}, {2000, 4000}}},
      {"preview plays gated lengths",
       {0, 2000},
       {1000, 500},
       0,
       5000,
       true,
       false,
       {},
       {{0, 1000}, {2000, 2500}}},
      {"slice ending before the loop start",
       {0, 2000},
       {500, 3000},
       1000,
       5000,
       true,
       false,
       {},
       {{0, 500}, {2000, 5000}}},
      {"silence selected leaves selected slices out",
       {0, 2000},
       {1000, 500},
       0,
       5000,
       true,
       true,
       {2000},
       {{0, 1000}}},
      {"silence selected without preview plays all",
       {0, 2000},
       {},
       0,
       5000,
       false,
       true,
       {2000},
       {{0, 2000}, {2000, 5000}}},
      {"every slice silenced", {0, 2000}, {1000, 500}, 0, 5000, true, true, {0, 2000}, {}},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(44100, 5000, false, 16));
    sample->SetLoop(2, static_cast<uint32_t>(c.loopStart), static_cast<uint32_t>(c.loopEnd));
    CSliceSequence slices(sample.get());
    for (int32_t p : c.positions) slices.AddSlice(CSlice(p, 1, CSlice::kStateLocked));
    slices.Recalculate();
    size_t j = 0;
    for (auto it = slices.Begin(); it != slices.End(); ++it, ++j) {
      if (!c.gatedLengths.empty()) it->SetLength(c.gatedLengths[j]);
      for (int32_t s : c.selected)
        if (s == it->GetPosition()) it->SetSelected(true);
    }
    std::unique_ptr<TSliceEventList> events(BuildSliceEvents(*sample, &slices, c.silenceSelected, c.preview));
    TEvents got;
    for (const TSliceEvent& e : *events) {
      got.emplace_back(e.fStart, e.fEnd);
      if (!c.preview) {
        EXPECT_EQ(e.fTailStart, e.fStart) << c.name;
        EXPECT_EQ(e.fTailEnd, e.fEnd) << c.name;
      }
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(SniporaSequencer, TriggersLandOnTheBlockGridAtTheirScaledTimes) {
  std::vector<int32_t> positions;
  for (int32_t j = 0; j < 8; ++j) positions.push_back(j * 11025);
  TLoop loop(88200, positions);
  loop.Preview(1, 120000);  // the loop's own tempo: no scaling
  CSniporaSequencer& s = *loop.sequencer;
  s.PlayLoop();
  const std::vector<int32_t> triggers = Triggers(s, 4300);
  ASSERT_GE(triggers.size(), 8u);
  for (int32_t j = 0; j < 8; ++j)
    EXPECT_EQ(triggers[static_cast<size_t>(j)], NSCorvane::RoundToNearestMultiple(j * 11025, 64)) << j;

  // Each pass repeats the same schedule: the offsets inside a pass never
  // wander, and a pass is the loop length on the 64-frame grid.
  ASSERT_GE(triggers.size(), 24u);
  const int32_t pass = triggers[8] - triggers[0];
  EXPECT_LE(std::abs(pass - 88200), 64);
  EXPECT_EQ(pass % 64, 0);
  for (size_t j = 0; j < 16; ++j) EXPECT_EQ(triggers[j + 8] - triggers[j], pass) << j;

  // Twice the tempo: half the spacing.
  TLoop fast(88200, positions);
  fast.Preview(1, 240000);
  fast.sequencer->PlayLoop();
  const std::vector<int32_t> fastTriggers = Triggers(*fast.sequencer, 700);
  ASSERT_GE(fastTriggers.size(), 8u);
  for (int32_t j = 0; j < 8; ++j)
    EXPECT_EQ(fastTriggers[static_cast<size_t>(j)], NSCorvane::RoundToNearestMultiple(j * 11025 / 2, 64))
        << j;
}

TEST(SniporaSequencer, LeadInThenTheLoopPassByPass) {
  // Two lead-in slices before a loop of 66150 frames (1 bar at 160 bpm, the
  // set tempo): the schedule counts from frame 0 until the loop is entered,
  // then from the loop start, and starts again there at every wrap.
  TLoop loop(88200, {0, 11025, 22050, 44100, 66150}, 22050, 88200);
  loop.Preview(1, 160000);
  CSniporaSequencer& s = *loop.sequencer;
  ASSERT_EQ(s.ComputeLoopTempo(), 160000);
  s.SetCursor(0);
  s.PlayLoop();
  const std::vector<int32_t> triggers = Triggers(s, 154432 / kBlock + 10);
  EXPECT_EQ(triggers, (std::vector<int32_t>{0, 11008, 22080,  // lead-in, then the loop start on the grid
                                            22080 + 22080, 22080 + 44096,  // loop slices at their own offsets
                                            88256,  // wrap: a loop length on the grid after the loop start
                                            88256 + 22080, 88256 + 44096, 88256 + 66176}));
}

TEST(SniporaSequencer, SwitchingPreviewOnWhilePlayingHandsOverAtTheNextSlice) {
  // The plain loop voice plays on until it reaches the next slice; from
  // there the slices play as their own voices on the preview schedule.
  TLoop loop(88200, {0, 22050, 44100, 66150});
  CSniporaSequencer& s = *loop.sequencer;
  s.PlayLoop();
  const std::vector<int32_t> triggers = Triggers(s, 1100, nullptr, [&](int block) {
    if (block == 100) loop.Preview(1, 120000);
  });
  EXPECT_EQ(triggers, (std::vector<int32_t>{0, 22080, 44096, 66176}));
}

TEST(SniporaSequencer, LoopEndMovedOntoTheNextSliceWrapsThereInstead) {
  // While the third slice plays, the loop end moves onto the fourth: the
  // shorter loop runs at a higher tempo of its own, so the wait stretches
  // by 4/3, and the slice that then starts is the first, not the fourth.
  TLoop loop(88200, {0, 22050, 44100, 66150});
  loop.Preview(1, 120000);
  CSniporaSequencer& s = *loop.sequencer;
  s.PlayLoop();
  std::vector<float> out;
  const std::vector<int32_t> triggers = Triggers(s, 1650, &out, [&](int block) {
    if (block == 690) {
      s.SetLoopEnd(66150);
      s.RebuildSliceEvents();
    }
  });
  // 22080 frames were left at block 690: 22080 * 4/3 on the grid, less the
  // block that was already under way. The pass then starts afresh: the
  // second slice follows a whole scaled slice later, not a block later.
  const int32_t wrap = 690 * kBlock + NSCorvane::RoundToNearestMultiple(22080 * 4 / 3, 64) - kBlock;
  const int32_t second = wrap + NSCorvane::RoundToNearestMultiple(22050 * 4 / 3, 64);
  EXPECT_EQ(triggers, (std::vector<int32_t>{0, 22080, 44096, wrap, second}));
  EXPECT_NEAR(out[static_cast<size_t>(wrap + 80)], 0.05f * CSniporaSampler::kPlainGain, 1e-4);
}

TEST(SniporaSequencer, LoopEndMovedOutWhileAWrapIsDuePlaysOnFromThere) {
  // The loop ends at the fourth slice; while the third plays, the loop end
  // moves out to the sample's end. The wrap no longer due, the fourth slice
  // starts when the wrap would have, and the fifth follows at its offset on
  // the new loop's schedule (tempo factor 120/192).
  TLoop loop(88200, {0, 22050, 44100, 55125, 66150}, 0, 55125);
  loop.Preview(1, 192000);
  CSniporaSequencer& s = *loop.sequencer;
  ASSERT_EQ(s.ComputeLoopTempo(), 192000);
  s.PlayLoop();
  const std::vector<int32_t> triggers = Triggers(s, 940, nullptr, [&](int block) {
    if (block == 700) {
      s.SetLoopEnd(88200);
      s.RebuildSliceEvents();
    }
  });
  // At block 700, 11008 - 10 * 64 frames were left: scaled by 120/192 on
  // the grid, less the block under way.
  const int32_t fourth =
      700 * kBlock + NSCorvane::RoundToNearestMultiple((11008 - 640) * 120 / 192, 64) - kBlock;
  const int32_t fifth =
      fourth + NSCorvane::RoundToNearestMultiple(41344, 64) - NSCorvane::RoundToNearestMultiple(34453, 64);
  EXPECT_EQ(triggers, (std::vector<int32_t>{0, 22080, 44096, fourth, fifth}));
}

TEST(SniporaSequencer, TempoChangeRescalesTheRunningCountdown) {
  TLoop loop(88200, {0, 44100});
  loop.Preview(1, 120000);
  CSniporaSequencer& s = *loop.sequencer;
  s.PlayLoop();
  // 100 blocks in, the next trigger (at 44096) is 44096 - 6400 frames away;
  // doubling the tempo halves what is left.
  const std::vector<int32_t> triggers = Triggers(s, 700, nullptr, [&](int block) {
    if (block == 100) s.SetTempo(240000);
  });
  ASSERT_GE(triggers.size(), 2u);
  EXPECT_EQ(triggers[0], 0);
  const int32_t halfOfRemaining = 100 * kBlock + (44096 - 100 * kBlock) / 2;
  EXPECT_LE(std::abs(triggers[1] - halfOfRemaining), 64);
}

TEST(SniporaSequencer, TwoSlicesCloserThanABlockTrigger64FramesApart) {
  TLoop loop(88200, {0, 10, 44100});
  loop.Preview(1, 120000);
  loop.sequencer->PlayLoop();
  const std::vector<int32_t> triggers = Triggers(*loop.sequencer, 100);
  ASSERT_GE(triggers.size(), 2u);
  EXPECT_EQ(triggers[0], 0);
  EXPECT_EQ(triggers[1], 64);
}

TEST(SniporaSequencer, ScheduleTimesBeyondThe32BitRangeAreHeldNotWrapped) {
  // 999 bars in 90 seconds of an 11025 Hz loop, played at 20 bpm and 1 MHz:
  // the later slices lie more than 2^31 output frames into the pass.
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(11025, 1000000, false, 16));
  CSliceSequence slices(sample.get());
  for (int32_t p : {0, 600000, 800000}) slices.AddSlice(CSlice(p, 1, CSlice::kStateLocked));
  slices.Recalculate();
  CSniporaSequencer s(sample.get());
  s.SetOutputSampleRate(1000000);
  s.SetWaveSampleAndSlices(sample.get(), &slices);
  s.SetBars(999);
  s.SetTempo(20000);
  s.SetPreviewEnabled(true);
  s.RebuildSliceEvents();
  ASSERT_EQ(s.ToPlaybackOutputFrames(600000), INT32_MAX);
  s.SetCursor(600000);
  s.PlayLoop();
  // Both far slices sit at the held time, so they follow each other a block
  // apart; the wrap to the first slice comes a block later, and that one
  // then plays on towards its far-off successor.
  float left[kBlock], right[kBlock];
  std::vector<int32_t> positions;
  for (int b = 0; b < 40; ++b) {
    s.Render(left, right, kBlock);
    positions.push_back(s.GetPlayPosition());
  }
  EXPECT_EQ(positions[1] / 1000, 600);
  EXPECT_EQ(positions[2] / 1000, 800);
  for (size_t b = 3; b < positions.size(); ++b) ASSERT_LT(positions[b], 100) << b;
  EXPECT_EQ(s.GetState(), CSniporaSequencer::kPlayingLoop);
}

// A countdown of about 1.5e9 output frames that a slower tempo or a faster
// loop tempo stretches past the 32-bit range: held there, the far slice
// stays far instead of wrapping to a trigger at once.
TEST(SniporaSequencer, RescaledCountdownsAreHeldNotWrapped) {
  const struct {
    const char* name;
    int32_t bars, tempo;
    std::function<void(CSniporaSequencer&)> change;
  } cases[] = {
      {"slower tempo", 999, 30000, [](CSniporaSequencer& s) { s.SetTempo(20000); }},
      {"faster loop tempo", 250, 20000, [](CSniporaSequencer& s) { s.SetBars(377); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(11025, 1000000, false, 16));
    CSliceSequence slices(sample.get());
    for (int32_t p : {0, 500000}) slices.AddSlice(CSlice(p, 1, CSlice::kStateLocked));
    slices.Recalculate();
    CSniporaSequencer s(sample.get());
    s.SetOutputSampleRate(1000000);
    s.SetWaveSampleAndSlices(sample.get(), &slices);
    s.SetBars(c.bars);
    s.SetTempo(c.tempo);
    s.SetPreviewEnabled(true);
    s.RebuildSliceEvents();
    const int32_t distance = s.ToPlaybackOutputFrames(500000);
    ASSERT_GT(distance, 1400000000);
    ASSERT_LT(distance, 2100000000);
    s.PlayLoop();
    float left[kBlock], right[kBlock];
    int farSliceBlock = -1;
    for (int b = 0; b < 40 && farSliceBlock < 0; ++b) {
      if (b == 4) c.change(s);
      s.Render(left, right, kBlock);
      if (s.GetPlayPosition() >= 500000) farSliceBlock = b;
    }
    EXPECT_EQ(farSliceBlock, -1);
  }
}

TEST(SniporaSequencer, CommandsAreTakenByRender) {
  TLoop loop(44100, {0, 10000, 20000});
  CSniporaSequencer& s = *loop.sequencer;
  s.PlaySliceAt(12345);
  EXPECT_TRUE(s.IsBusy());
  EXPECT_EQ(s.GetPlayPosition(), 10000);
  EXPECT_EQ(s.GetState(), CSniporaSequencer::kIdle);  // not taken yet
  float left[kBlock], right[kBlock];
  s.Render(left, right, kBlock);
  EXPECT_EQ(s.GetState(), CSniporaSequencer::kPlayingOnce);
  EXPECT_NEAR(left[10], 0.10f * CSniporaSampler::kPlainGain, 1e-4);
  // The plain once-voice ends at its event's end, then the state drops.
  for (int b = 0; b < 200 && s.IsBusy(); ++b) s.Render(left, right, kBlock);
  EXPECT_FALSE(s.IsBusy());

  s.SetCursor(20000);
  s.PlayLoop();
  s.Render(left, right, kBlock);
  s.Render(left, right, kBlock);
  EXPECT_EQ(s.GetState(), CSniporaSequencer::kPlayingLoop);
  EXPECT_EQ(s.GetCursor(), 0);  // the next event: the loop wraps to its start
  // While the loop plays, PlayLoop and cursor moves change nothing: the
  // voice goes on without a restart and the cursor stays.
  s.PlayLoop();
  s.SetCursor(5);
  s.MoveCursorToNextSlice();
  EXPECT_EQ(s.GetCursor(), 0);
  s.Render(left, right, kBlock);
  s.Render(left, right, kBlock);
  EXPECT_EQ(s.GetPlayPosition(), 20000 + 3 * kBlock);

  // Stop waits for the audio thread to release the voices.
  std::atomic<bool> running{true};
  std::thread audio([&] {
    float l[kBlock], r[kBlock];
    while (running) {
      s.Render(l, r, kBlock);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  s.Stop();
  EXPECT_EQ(s.GetState(), CSniporaSequencer::kIdle);
  running = false;
  audio.join();
  EXPECT_FALSE(s.IsBusy());

  // Idle: a stop returns at once and leaves its command for the audio thread.
  s.Stop();
  EXPECT_TRUE(s.IsBusy());
  s.Render(left, right, kBlock);
  s.Render(left, right, kBlock);
  EXPECT_FALSE(s.IsBusy());
}

TEST(SniporaSequencer, EmptyEventListPlaysNothing) {
  TLoop loop(44100, {0, 10000});
  CSniporaSequencer& s = *loop.sequencer;
  for (auto it = loop.slices->Begin(); it != loop.slices->End(); ++it) it->SetSelected(true);
  s.SetSilenceSelected(true);
  loop.Preview(1, 120000);
  ASSERT_FALSE(s.HasSliceEvents());
  s.PlayLoop();
  s.PlaySliceAt(100);
  s.PlaySliceAtCursor();
  s.PlaySliceAtCursorAndAdvance();
  s.MoveCursorToNextSlice();
  s.MoveCursorToLoopEnd();
  s.StopOrRewind();
  EXPECT_FALSE(s.IsBusy());
  EXPECT_EQ(s.FindSliceEventAt(100), nullptr);
  std::vector<float> out;
  Triggers(s, 10, &out);
  for (float v : out) ASSERT_EQ(v, 0.0f);

  // The list empties while the loop plays: playback ends at the start.
  s.SetSilenceSelected(false);
  s.RebuildSliceEvents();
  s.PlayLoop();
  Triggers(s, 4);
  s.SetSilenceSelected(true);
  s.RebuildSliceEvents();
  Triggers(s, 1);
  EXPECT_EQ(s.GetState(), CSniporaSequencer::kPlayingOnce);
  EXPECT_EQ(s.GetCursor(), 0);
}

TEST(SniporaSequencer, PartialRequestsCarryFramesOver) {
  auto render = [](std::vector<int32_t> requests) {
    TLoop loop(44100, {0, 3000});
    loop.sequencer->PlaySliceAt(0);
    std::vector<float> all;
    for (int32_t n : requests) {
      std::vector<float> left(static_cast<size_t>(n)), right(static_cast<size_t>(n));
      loop.sequencer->Render(left.data(), right.data(), n);
      all.insert(all.end(), left.begin(), left.end());
    }
    return all;
  };
  const std::vector<float> blocks = render({64, 64, 64, 64});
  EXPECT_EQ(render({100, 28, 128}), blocks);
  EXPECT_EQ(render({1, 63, 0, 192}), blocks);
}

TEST(SniporaSequencer, CursorMovesFollowTheEvents) {
  TLoop loop(40000, {0, 10000, 20000, 30000}, 10000, 30000);
  CSniporaSequencer& s = *loop.sequencer;
  EXPECT_EQ(loop.Events(), (TEvents{{0, 10000}, {10000, 20000}, {20000, 30000}, {30000, 40000}}));
  EXPECT_EQ(s.GetCursor(), 10000);  // first loop event
  s.MoveCursorToNextSlice();
  EXPECT_EQ(s.GetCursor(), 20000);
  EXPECT_EQ(s.GetPlayPosition(), 20000);
  s.MoveCursorToLoopEnd();
  EXPECT_EQ(s.GetCursor(), 30000);
  s.MoveCursorToNextSlice();
  EXPECT_EQ(s.GetCursor(), 0);
  s.MoveCursorToPreviousSlice();
  EXPECT_EQ(s.GetCursor(), 30000);
  s.MoveCursorToLoopStart();
  EXPECT_EQ(s.GetCursor(), 10000);
  s.SetCursor(25000);
  s.SnapCursorToSliceEvent();
  EXPECT_EQ(s.GetCursor(), 20000);
  s.StopOrRewind();
  EXPECT_EQ(s.GetCursor(), 10000);
  s.StopOrRewind();
  EXPECT_EQ(s.GetCursor(), 0);
  EXPECT_EQ(s.FindNextSliceEvent(25000)->fStart, 10000);  // wraps at the loop end
  EXPECT_EQ(s.FindNextSliceEvent(5000)->fStart, 10000);
  EXPECT_EQ(s.FindNextSliceEvent(35000)->fStart, 0);
}

TEST(SniporaSequencer, WithoutPreviewTheLoopPlaysAsOneContinuousVoice) {
  TLoop loop(20000, {0, 5000, 12000}, 4000, 16000);
  CSniporaSequencer& s = *loop.sequencer;
  s.SetCursor(4000);
  s.PlayLoop();
  std::vector<float> out;
  const std::vector<int32_t> triggers = Triggers(s, 600, &out);
  EXPECT_EQ(triggers, (std::vector<int32_t>{0}));  // slice events only move the position
  for (size_t k = 0; k < out.size(); ++k) {
    const int32_t frame = 4000 + static_cast<int32_t>((k + 2) % 12000);
    ASSERT_NEAR(out[k], CSniporaSampler::kPlainGain * loop.sample->GetFloatFrame(frame, 1), 1e-5) << k;
  }
}

TEST(SniporaSequencer, OutputMeterReadsReset) {
  TLoop loop(1000, {});
  TOutputMeter& meter = loop.sequencer->GetOutputMeter();
  meter.Update(true, 0.5f, 0.25f);
  meter.Update(false, 0.4f, 0.75f);
  EXPECT_EQ(meter.ReadAndResetPeakLeft(), 0.5f);
  EXPECT_EQ(meter.ReadAndResetPeakLeft(), 0.0f);
  EXPECT_EQ(meter.ReadAndResetPeakRight(), 0.75f);
  EXPECT_TRUE(meter.ReadAndResetClipped());
  EXPECT_FALSE(meter.ReadAndResetClipped());
}

}  // namespace
