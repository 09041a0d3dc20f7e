// The audio path end to end through the silent driver: card manager,
// renderer, wave player and a real sequencer. The driver runs in pump mode,
// so every render call happens on the test's thread, never in real time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "engine/SliceSequence.h"
#include "engine/SniporaSequencer.h"
#include "engine/WaveSample.h"
#include "engine/audio/AudioCardManager.h"
#include "engine/audio/WavePlayer.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LumShellFake.h"
#include "platform/lumshell/LumShellTesting.h"

using namespace NSSnipora;
namespace Silent = NSLumAudioPort2::NSSilentDriver;

namespace {

constexpr int32_t kFrames = 20000;

// A loop with some slices; its content differs from frame to frame, so any
// shift in the output shows.
struct TLoop {
  std::unique_ptr<CABCWaveSample> sample{CreateWaveSample(44100, kFrames, true, 24)};
  CSliceSequence slices{sample.get()};
  std::unique_ptr<CSniporaSequencer> sequencer;

  explicit TLoop(float level = 0.5f) {
    std::vector<float> left(kFrames), right(kFrames);
    for (int32_t i = 0; i < kFrames; ++i) {
      left[i] = level * std::sin(0.01f * i) * (1.0f - float(i % 4000) / 4000.0f);
      right[i] = level * std::cos(0.013f * i);
    }
    sample->SetFloatFrames(0, kFrames, left.data(), 1);
    sample->SetFloatFrames(0, kFrames, right.data(), 2);
    sample->SetLoop(2, 0, kFrames);
    for (int32_t p : {0, 5000, 10000, 15000}) slices.AddSlice(CSlice(p, 1000, CSlice::kStateLocked));
    slices.Recalculate();
    sequencer = std::make_unique<CSniporaSequencer>(sample.get());
    sequencer->SetOutputSampleRate(44100);
    sequencer->SetSliceSequence(&slices);
  }
};

// What the player would hand the renderer: the sequencer's output in
// 256-frame blocks, clipped to -1..1.
std::vector<float> ReferenceRender(CSniporaSequencer& sequencer, size_t frames) {
  std::vector<float> out;
  float l[256], r[256];
  sequencer.PlayLoop();
  while (out.size() < 2 * frames) {
    sequencer.Render(l, r, 256);
    for (int i = 0; i < 256; ++i) {
      out.push_back(std::clamp(l[i], -1.0f, 1.0f));
      out.push_back(std::clamp(r[i], -1.0f, 1.0f));
    }
  }
  out.resize(2 * frames);
  return out;
}

// The device's thread: render calls come from a thread of their own, as
// they would from a sound card (the audio lock is recursive, so the main
// thread could always enter it itself).
void PumpOnDeviceThread(uint32_t frames) {
  std::thread device([frames] { EXPECT_TRUE(Silent::Pump(frames)); });
  device.join();
}

// Stopping waits for the audio thread to take the stop command, so the
// device keeps rendering meanwhile.
template <typename F>
void WhileDeviceRuns(F f) {
  std::atomic<bool> done{false};
  std::thread device([&] {
    while (!done.load()) Silent::Pump(64);
  });
  f();
  done = true;
  device.join();
}

class CListener final : public IAudioCardManagerListener, public IWavePlayerListener {
 public:
  void AudioCardChanged() override { ++changes; }
  void PlaybackStopped() override { ++stopped; }
  void PlaybackStarted() override { ++started; }
  int changes = 0, stopped = 0, started = 0;
};

class AudioPath : public ::testing::Test {
 protected:
  void SetUp() override {
    Silent::Reset();
    Silent::SetHardwareDriversEnabled(false);
    Silent::SetPumpMode(true);
    Silent::SetCaptureEnabled(true);
    NSLumShellUtils::OpenLumShell();
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &fAnswer);
    NSLumShellFake::GetRecord().alerts.clear();
    fManager = &GetAudioCardManager();
    GetWavePlayer();
    fManager->AddListener(&fListener);
  }
  void TearDown() override {
    fManager->RemoveListener(&fListener);
    DestroyWavePlayer();
    DestroyAudioEngine();
    NSLumAudioPortUtils::ReleaseAudioPortLibrary();
    NSLumShellUtils::CloseLumShell();
    Silent::Reset();
  }

  NSLumAudioPortUtils::TDriverSpecRef SilentSpec(const std::u16string& name = Silent::kDefaultDeviceName) {
    for (const auto& spec : NSLumAudioPortUtils::GetAvailableDriverSpecs())
      if (NSLumAudioPortUtils::GetDriverSpecName(spec) == name) return spec;
    return nullptr;
  }

  void SelectSilent(uint32_t bufferSize, const std::u16string& name = Silent::kDefaultDeviceName) {
    ASSERT_TRUE(fManager->SelectDriver(SilentSpec(name)));
    NSLumAudioPortUtils::TDriverSettings settings = fManager->GetClient().ReadSettings();
    settings.SetBufferSize(bufferSize);
    fManager->ApplySettings(settings);
    fManager->OnIdle();  // delivers the settings notifications
    Silent::TakeCapture();
  }

  std::vector<float> PlayAndCapture(CSniporaSequencer& sequencer, uint32_t frames) {
    sequencer.PlayLoop();
    GetWavePlayer().PlaySequencer(&sequencer, &fListener);
    EXPECT_TRUE(Silent::Pump(frames));
    return Silent::TakeCapture();
  }

  NSLumShell::CPressButtonResponder fAnswer;
  CListener fListener;
  CAudioCardManager* fManager = nullptr;
};

class AudioPathBuffers : public AudioPath, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(AudioPathBuffers, LiveCaptureEqualsTheOfflineRender) {
  const uint32_t frames = 9000;
  TLoop reference;
  const std::vector<float> expected = ReferenceRender(*reference.sequencer, frames);
  SelectSilent(GetParam());
  TLoop loop;
  std::vector<float> capture = PlayAndCapture(*loop.sequencer, frames);
  ASSERT_EQ(capture.size(), expected.size());
  size_t mismatches = 0;
  for (size_t i = 0; i < expected.size(); ++i) mismatches += capture[i] != expected[i];
  EXPECT_EQ(mismatches, 0u);
  WhileDeviceRuns([] { GetWavePlayer().Stop(); });
}

INSTANTIATE_TEST_SUITE_P(DeviceBuffers, AudioPathBuffers, ::testing::Values(1u, 64u, 100u, 256u, 4096u));

TEST_F(AudioPath, AudioLockGivesSilenceAndTheBlockResumesWhereItWas) {
  SelectSilent(100);
  TLoop reference;
  const std::vector<float> expected = ReferenceRender(*reference.sequencer, 256);
  TLoop loop;
  // 100 frames out: the renderer holds the other 156 of its first block.
  std::vector<float> output = PlayAndCapture(*loop.sequencer, 100);
  {
    // Taking the lock stops the player first, which waits for the sequencer
    // to take the stop command. It takes it from renders of its own here, so
    // the device renders nothing and the renderer's block stays as it was.
    std::atomic<bool> locked{false};
    std::thread audio([&] {
      float left[64], right[64];
      while (!locked.load()) {
        loop.sequencer->Render(left, right, 64);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    CAudioRendererLock lock;
    locked = true;
    audio.join();
    { CAudioRendererLock nested; }
    EXPECT_TRUE(GetAudioCardManager().IsPlaybackBlocked());
    EXPECT_TRUE(Silent::TakeCapture().empty());
    PumpOnDeviceThread(300);
    const std::vector<float> silence = Silent::TakeCapture();
    ASSERT_EQ(silence.size(), 600u);
    for (float v : silence) ASSERT_EQ(v, 0.0f);
  }
  EXPECT_FALSE(GetAudioCardManager().IsPlaybackBlocked());
  PumpOnDeviceThread(156);
  std::vector<float> after = Silent::TakeCapture();
  output.insert(output.end(), after.begin(), after.end());
  // The silence of the lock consumed nothing: the rest of the first block
  // comes out after it, in order.
  EXPECT_EQ(output, expected);
  EXPECT_EQ(fListener.stopped, 1);
  EXPECT_GE(fListener.changes, 4);  // two locks and two unlocks at least
}

TEST_F(AudioPath, FourOutputsGetLeftOnEvenAndRightOnOddChannels) {
  Silent::SetDefaultDeviceChannels(4);
  SelectSilent(256);
  NSLumAudioPortUtils::TDriverSettings settings = fManager->GetClient().ReadSettings();
  ASSERT_EQ(settings.GetOutputChannelCount(), 4u);
  settings.SetActiveOutputChannels({true, true, true, false});
  fManager->ApplySettings(settings);
  fManager->OnIdle();
  Silent::TakeCapture();
  TLoop reference;
  const std::vector<float> expected = ReferenceRender(*reference.sequencer, 512);
  TLoop loop;
  std::vector<float> capture = PlayAndCapture(*loop.sequencer, 512);
  ASSERT_EQ(Silent::GetCaptureChannelCount(), 4u);
  ASSERT_EQ(capture.size(), 4u * 512);
  bool sound = false;
  for (size_t f = 0; f < 512; ++f) {
    SCOPED_TRACE(f);
    const float left = expected[2 * f];
    const float right = expected[2 * f + 1];
    ASSERT_EQ(capture[4 * f + 0], left);
    ASSERT_EQ(capture[4 * f + 1], right);
    ASSERT_EQ(capture[4 * f + 2], left);
    ASSERT_EQ(capture[4 * f + 3], 0.0f);  // inactive channel untouched
    sound = sound || (left != 0.0f && right != left);
  }
  EXPECT_TRUE(sound);
}

TEST_F(AudioPath, PlayerClipsAndMeters) {
  SelectSilent(256);
  TLoop loud(1.0f);
  // Gain acts on slice voices, that is while preview is active.
  loud.sequencer->SetBars(1);
  loud.sequencer->SetPreviewEnabled(true);
  loud.sequencer->RebuildSliceEvents();
  loud.sequencer->SetGain(7943);
  std::vector<float> capture = PlayAndCapture(*loud.sequencer, 2048);
  float peak = 0;
  for (float v : capture) peak = std::max(peak, std::fabs(v));
  EXPECT_EQ(peak, 1.0f);
  TOutputMeter& meter = loud.sequencer->GetOutputMeter();
  EXPECT_TRUE(meter.ReadAndResetClipped());
  EXPECT_EQ(meter.ReadAndResetPeakLeft(), 1.0f);
  EXPECT_FALSE(meter.ReadAndResetClipped());
}

TEST_F(AudioPath, RateChangeReachesTheManager) {
  SelectSilent(256);
  ASSERT_EQ(fManager->GetSampleRate(), 44100u);
  NSLumAudioPortUtils::TDriverSettings settings = fManager->GetClient().ReadSettings();
  settings.SetSampleRate(48000);
  const int before = fListener.changes;
  fManager->ApplySettings(settings);
  EXPECT_EQ(fManager->GetSampleRate(), 44100u);  // told only through the idle tick
  fManager->OnIdle();
  EXPECT_EQ(fManager->GetSampleRate(), 48000u);
  EXPECT_GT(fListener.changes, before);
  EXPECT_GT(fManager->GetEnvelopeDecayTimeMs(500), 0.0f);
}

TEST_F(AudioPath, DriverFailureReachesTheAlert) {
  SelectSilent(256);
  ASSERT_TRUE(fManager->IsAudioOutputActive());
  Silent::FailRunningDriver();
  fManager->OnIdle();
  ASSERT_EQ(NSLumShellFake::GetRecord().alerts.size(), 1u);
  EXPECT_EQ(NSLumShellFake::GetRecord().alerts[0].title, u"The audio device failed");
  EXPECT_FALSE(fManager->IsAudioOutputActive());
  EXPECT_TRUE(fManager->IsPlaybackBlocked());
}

TEST_F(AudioPath, DeviceThatCannotRestartOnActivationShowsTheAlert) {
  SelectSilent(256);
  fManager->ReleaseDevice();
  ASSERT_TRUE(fManager->IsPlaybackBlocked());
  Silent::SetFault(Silent::EFault::kNotReadyOnStart);
  fManager->ReacquireDevice();
  ASSERT_EQ(NSLumShellFake::GetRecord().alerts.size(), 1u);
  EXPECT_EQ(NSLumShellFake::GetRecord().alerts[0].title, u"The audio device could not be started");
  EXPECT_FALSE(fManager->GetClient().IsDriverRunning());
  EXPECT_TRUE(fManager->IsPlaybackBlocked());
}

TEST_F(AudioPath, DeviceThatDisappearsIsTakenAgainWhenItReturns) {
  Silent::AddDevice(u"Desk", 2);
  fManager->OnIdle();
  fManager->UpdateDriverList();
  SelectSilent(256, u"Desk");
  ASSERT_TRUE(fManager->IsAudioOutputActive());

  Silent::RemoveDevice(u"Desk");
  fManager->OnIdle();
  EXPECT_FALSE(fManager->GetClient().IsDriverRunning());
  NSLumShellFake::GetRecord().alerts.clear();

  Silent::AddDevice(u"Desk", 2);
  fManager->OnIdle();  // list change: the switch back is scheduled 200 ms on
  EXPECT_FALSE(fManager->GetClient().IsDriverRunning());
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  fManager->OnIdle();
  EXPECT_TRUE(fManager->GetClient().IsDriverRunning());
  EXPECT_EQ(NSLumAudioPortUtils::GetDriverSpecName(fManager->GetClient().GetCurrentDriverSpec()), u"Desk");
}

TEST_F(AudioPath, NewcomerWhileRunningSchedulesNothingAndReleaseKeepsABusyDevice) {
  SelectSilent(256);
  fManager->UpdateDriverList();
  Silent::AddDevice(u"Other", 2);
  fManager->OnIdle();
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  fManager->OnIdle();
  EXPECT_EQ(NSLumAudioPortUtils::GetDriverSpecName(fManager->GetClient().GetCurrentDriverSpec()),
            Silent::kDefaultDeviceName);

  TLoop loop;
  loop.sequencer->PlayLoop();
  GetWavePlayer().PlaySequencer(loop.sequencer.get(), &fListener);
  fManager->ReleaseDevice();
  EXPECT_FALSE(fManager->IsPlaybackBlocked());
  WhileDeviceRuns([] { GetWavePlayer().Stop(); });
  fManager->ReleaseDevice();
  EXPECT_TRUE(fManager->IsPlaybackBlocked());
  fManager->ReacquireDevice();
  EXPECT_FALSE(fManager->IsPlaybackBlocked());
}

TEST_F(AudioPath, IdleTickStopsTheSequencerOnlyOnceItHasFinished) {
  SelectSilent(256);
  TLoop loop;
  loop.sequencer->PlaySliceAt(0);
  GetWavePlayer().PlaySequencer(loop.sequencer.get(), &fListener);
  GetWavePlayer().OnIdle();  // the slice has not even started
  EXPECT_TRUE(GetWavePlayer().IsBusy());
  EXPECT_EQ(fListener.stopped, 0);
  for (int i = 0; i < 200 && loop.sequencer->IsBusy(); ++i) Silent::Pump(256);
  ASSERT_FALSE(loop.sequencer->IsBusy());
  GetWavePlayer().OnIdle();
  EXPECT_FALSE(GetWavePlayer().IsBusy());
  EXPECT_EQ(fListener.stopped, 1);
}

TEST_F(AudioPath, StopWithoutActiveOutputStillDetachesThePlayer) {
  // On the null driver, or after the device failed, nothing renders; the
  // player must still let go of the sequencer so that its owner may free it
  // before a device renders again.
  for (bool deviceFailed : {false, true}) {
    SCOPED_TRACE(deviceFailed ? "device failed" : "null driver");
    if (deviceFailed) SelectSilent(256);
    auto loop = std::make_unique<TLoop>();
    loop->sequencer->PlayLoop();
    GetWavePlayer().PlaySequencer(loop->sequencer.get(), &fListener);
    ASSERT_TRUE(GetWavePlayer().IsPlaying(loop->sequencer.get()));
    if (deviceFailed) {
      EXPECT_TRUE(Silent::Pump(512));
      Silent::FailRunningDriver();
      fManager->OnIdle();
    }
    ASSERT_FALSE(fManager->IsAudioOutputActive());
    GetWavePlayer().Stop();
    EXPECT_FALSE(GetWavePlayer().IsBusy());
    // The sequencer is left idle, not waiting for a stop no one will take.
    EXPECT_FALSE(loop->sequencer->IsBusy());
    EXPECT_EQ(loop->sequencer->GetState(), CSniporaSequencer::kIdle);
    loop.reset();
    SelectSilent(256);
    EXPECT_TRUE(Silent::Pump(1024));
  }
  EXPECT_EQ(fListener.stopped, 2);
}

TEST_F(AudioPath, PlayerIsDestroyedSafelyWhileTheDeviceRenders) {
  SelectSilent(64);
  WhileDeviceRuns([] {
    for (int i = 0; i < 100; ++i) {
      DestroyWavePlayer();
      EXPECT_EQ(FindWavePlayer(), nullptr);
      GetWavePlayer();
    }
  });
}

TEST_F(AudioPath, PlayingAnotherSequencerStopsTheFirstListenerFirst) {
  SelectSilent(256);
  TLoop a, b;
  CListener other;
  a.sequencer->PlayLoop();
  GetWavePlayer().PlaySequencer(a.sequencer.get(), &fListener);
  GetWavePlayer().PlaySequencer(a.sequencer.get(), &fListener);
  EXPECT_EQ(fListener.started, 1);
  b.sequencer->PlayLoop();
  WhileDeviceRuns([&] { GetWavePlayer().PlaySequencer(b.sequencer.get(), &other); });
  EXPECT_EQ(fListener.stopped, 1);
  EXPECT_EQ(other.started, 1);
  WhileDeviceRuns([] { GetWavePlayer().Stop(); });
  EXPECT_EQ(other.stopped, 1);
}

}  // namespace
