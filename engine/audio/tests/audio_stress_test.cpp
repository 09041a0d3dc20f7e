// The main thread changes everything it may change while the silent driver
// renders on its own thread. Run under ThreadSanitizer in CI, this finds
// unguarded shared state between the two threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "engine/SliceSequence.h"
#include "engine/SniporaSequencer.h"
#include "engine/WaveSample.h"
#include "engine/audio/AudioCardManager.h"
#include "engine/audio/WavePlayer.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "platform/lumaudioport/SilentDriverControl.h"

using namespace NSSnipora;
namespace Silent = NSLumAudioPort2::NSSilentDriver;

namespace {

class CListener final : public IWavePlayerListener {
 public:
  void PlaybackStopped() override {}
  void PlaybackStarted() override {}
};

// Selects the silent driver, plays one sequencer and edits it for 200 rounds without taking a
// lock. The body asserts just that the driver was selected; beyond that, the test passes when the
// run ends without a crash or a reported race.
TEST(AudioStress, ParametersSlicesAndTransportWhileTheDeviceRenders) {
  Silent::Reset();
  Silent::SetHardwareDriversEnabled(false);
  NSLumShellUtils::OpenLumShell();
  CAudioCardManager& manager = GetAudioCardManager();
  GetWavePlayer();
  NSLumAudioPortUtils::TDriverSpecRef silent = NSLumAudioPortUtils::GetAvailableDriverSpecs().at(0);
  ASSERT_TRUE(manager.SelectDriver(silent));
  NSLumAudioPortUtils::TDriverSettings settings = manager.GetClient().ReadSettings();
  // Small buffers make the device render often: at 44.1 kHz, 64 frames last about 1.5 ms, or
  // roughly three rounds of the 500 microsecond sleep below.
  settings.SetBufferSize(64);
  manager.ApplySettings(settings);

  const int32_t frames = 30000;
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(44100, frames, true, 24));
  std::vector<float> wave(frames);
  for (int32_t i = 0; i < frames; ++i) wave[i] = 0.5f * std::sin(0.02f * i);
  sample->SetFloatFrames(0, frames, wave.data(), 1);
  sample->SetFloatFrames(0, frames, wave.data(), 2);
  sample->SetLoop(2, 0, frames);

  // Two slice sequences that the edits switch between; both outlive the
  // sequencer's use of them.
  std::mt19937 rng(3);
  std::vector<std::unique_ptr<CSliceSequence>> sequences;
  for (int s = 0; s < 2; ++s) {
    auto slices = std::make_unique<CSliceSequence>(sample.get());
    for (int i = 0; i < 12; ++i)
      slices->AddSlice(CSlice(static_cast<int32_t>(rng() % frames), 500, CSlice::kStateLocked));
    slices->Recalculate();
    sequences.push_back(std::move(slices));
  }

  // Declared after the sample and the sequences whose raw pointers it receives, so it is destroyed
  // before them.
  CSniporaSequencer sequencer(sample.get());
  sequencer.SetOutputSampleRate(44100);
  sequencer.SetSliceSequence(sequences[0].get());
  sequencer.SetBars(1);
  sequencer.SetPreviewEnabled(true);
  sequencer.SetEqEnabled(true);
  sequencer.SetCompressorEnabled(true);
  CListener listener;

  for (int round = 0; round < 200; ++round) {
    // Playback starts in rounds 0, 20, 40 and so on and stops in rounds 10, 30, 50, so the same
    // edits meet both a playing and a stopped player.
    if (round % 20 == 0) {
      sequencer.PlayLoop();
      GetWavePlayer().PlaySequencer(&sequencer, &listener);
    }
    sequencer.SetGain(static_cast<int16_t>(500 + round % 1000));
    sequencer.SetPitch(static_cast<int16_t>((round % 48 - 24) * 100));
    sequencer.SetEnvelopeAttack(static_cast<int16_t>(round % 500));
    sequencer.SetEnvelopeDecay(static_cast<int16_t>(100 + round % 600));
    sequencer.SetCompressorThreshold(static_cast<int16_t>(round % 127));
    sequencer.SetEqLowGain(static_cast<int16_t>((round % 36 - 18) * 1000));
    sequencer.SetTempo(60000 + 1000 * (round % 200));
    // The index alternates: round 0 picks sequence 0, round 5 picks 1, round 10 picks 0 again. The
    // switch comes before the stop, so round 10 still swaps during playback.
    if (round % 5 == 0) sequencer.SetSliceSequence(sequences[round / 5 % 2].get());
    if (round % 20 == 10) GetWavePlayer().Stop();
    manager.OnIdle();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  GetWavePlayer().Stop();
  {
    // The last swap is made while holding the renderer lock, unlike those in the loop.
    CAudioRendererLock lock;
    sequencer.SetSliceSequence(sequences[1].get());
  }
  // The player goes first, while the sequencer and listener it was given are still alive.
  DestroyWavePlayer();
  DestroyAudioEngine();
  NSLumAudioPortUtils::ReleaseAudioPortLibrary();
  NSLumShellUtils::CloseLumShell();
  Silent::Reset();
}

}  // namespace
