// What the document's tests and benchmarks share: WAVE loops made here and
// read back as the open path reads a plain sound file, slice-loop files from
// the test writers, a recording listener, and the headless surroundings (the
// shell fake, progress windows that only record, the silent audio driver).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "document/SniporaDocument.h"
#include "document/preferences/testing/ApplicationServicesFake.h"
#include "document/tests/PlainSoundFile.h"
#include "engine/slicefiles/SniporaFile.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/lengthy/LengthyOperation.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LumShellFake.h"
#include "platform/lumshell/LumShellTesting.h"

namespace NSDocumentTesting {

// Decaying clicks at the given frames over a quiet noise floor.
inline std::vector<float> ClickLoop(int32_t frames, const std::vector<int32_t>& onsets, int32_t channels) {
  std::vector<float> out(static_cast<size_t>(frames) * channels);
  uint32_t noise = 12345;
  for (int32_t i = 0; i < frames; ++i) {
    noise = noise * 1664525u + 1013904223u;
    float v = (static_cast<float>(noise >> 16) / 65536.0f - 0.5f) * 2000.0f;
    for (int32_t onset : onsets)
      if (i >= onset && i < onset + 4000)
        v += 5.0e6f * std::exp(-float(i - onset) / 600.0f) * std::sin(float(i - onset) * 0.2f);
    for (int32_t c = 0; c < channels; ++c) out[size_t(i) * channels + c] = c == 0 ? v : 0.7f * v;
  }
  return out;
}

// Everything an edit may change, compared whole.
struct TSnapshot {
  NSSnipora::TDocumentParameters parameters;
  NSSnipora::TDocumentEffectParameters effects;
  int32_t sensitivity = 0, gate = 0;
  std::vector<std::tuple<int32_t, int32_t, int16_t, bool, int32_t>> slices;
  uint32_t rate = 0, bits = 0;
  bool stereo = false;
  std::vector<int32_t> left, right;
  bool operator==(const TSnapshot&) const = default;

  explicit TSnapshot(const NSSnipora::CSniporaDocument& d) {
    parameters.ReadFromDocument(d);
    effects.ReadFromDocument(d);
    sensitivity = d.GetSensitivity();
    gate = d.GetGate();
    const CSliceSequence& s = d.GetSliceSequence();
    for (auto it = s.Begin(); it != s.End(); ++it)
      slices.emplace_back(it->GetPosition(), it->GetLength(), it->GetStrength(), it->IsSelected(),
                          it->GetState());
    const CABCWaveSample& w = d.GetWaveSample();
    rate = w.GetSampleRate();
    bits = w.GetBitDepth();
    stereo = w.IsStereo();
    left.resize(size_t(w.GetFrameCount()));
    w.Get24BitFrames(0, w.GetFrameCount(), left.data(), 1);
    if (stereo) {
      right.resize(size_t(w.GetFrameCount()));
      w.Get24BitFrames(0, w.GetFrameCount(), right.data(), 2);
    }
  }
};

// Records each notification as a letter: P parameters, S slices, W sample,
// V view attributes, U undo history, N name or modified, B playback.
class CRecordingListener final : public NSSnipora::IDocumentListener {
 public:
  void OnParametersChanged() override { fCalls += 'P'; }
  void OnSlicesChanged() override { fCalls += 'S'; }
  void OnWaveSampleChanged() override { fCalls += 'W'; }
  void OnViewAttributesChanged() override { fCalls += 'V'; }
  void OnUndoHistoryChanged() override { fCalls += 'U'; }
  void OnNameOrModifiedChanged() override { fCalls += 'N'; }
  void OnPlaybackStateChanged() override { fCalls += 'B'; }
  std::string Take() { return std::exchange(fCalls, std::string()); }

 private:
  std::string fCalls;
};

// The two kinds of loop a document opens.
enum class ELoopKind { kSliceLoopFile, kWave };

inline const char* LoopKindName(ELoopKind kind) {
  return kind == ELoopKind::kWave ? "Wave" : "SliceLoopFile";
}

constexpr int32_t kLoopFrames = 44100;
inline const std::vector<int32_t> kOnsets = {2000, 13000, 24000, 35000};

// The headless surroundings of a document test.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace Silent = NSLumAudioPort2::NSSilentDriver;
    Silent::Reset();
    Silent::SetHardwareDriversEnabled(false);
    Windows().clear();
    StopAtOnce() = false;
    NSCorvane::SetSimpleProgressWindowOpener(&OpenRecordingWindow);
    NSLumShellUtils::OpenLumShell();
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &fAnswer);
    NSLumShellFake::GetRecord().alerts.clear();
  }
  void TearDown() override {
    NSLumShellFake::SetEventHook(nullptr);
    NSSnipora::DestroyWavePlayer();
    NSSnipora::DestroyAudioEngine();
    NSLumShellUtils::CloseLumShell();
    NSCorvane::SetSimpleProgressWindowOpener(nullptr);
    NSCorvane::SetLengthyOperationClock(nullptr);
    NSLumAudioPort2::NSSilentDriver::Reset();
  }

  // A slice-loop file of a stereo loop with four slices (one hidden, one
  // locked, one selected).
  std::unique_ptr<NSSnipora::CSniporaDocument> OpenSliceLoopFile(uint32_t bars = 1) {
    NSSliceFileWriters::TQLP2File file = NSSliceFileWriters::MakeQLP2Loop(2, 5, kLoopFrames);
    file.bars = bars;
    file.slices = {{2000, 11000, 20000, 0},
                   {13000, 11000, 15000, 0x04},
                   {24000, 11000, 9000, 0x02},
                   {35000, 9100, 5000, 0x01}};
    const NSSliceFileWriters::TBytes bytes = file.Bytes();
    NSCorvane::COwnedMemoryMedia media(static_cast<int64_t>(bytes.size()), bytes.data());
    CSniporaFile reader(media);
    std::unique_ptr<CABCWaveSample> sample(reader.ReadSampleData(nullptr));
    return std::make_unique<NSSnipora::CSniporaDocument>(sample, u"Loop.ql2", media);
  }

  std::unique_ptr<NSSnipora::CSniporaDocument> OpenWave(int32_t channels = 2) {
    auto media = MakeWaveFile(ClickLoop(kLoopFrames, kOnsets, channels), channels);
    std::unique_ptr<CABCWaveSample> sample = ReadPlainSoundFile(*media);
    return std::make_unique<NSSnipora::CSniporaDocument>(sample, u"Beat.wav", *media);
  }

  std::unique_ptr<NSSnipora::CSniporaDocument> Open(ELoopKind kind) {
    return kind == ELoopKind::kWave ? OpenWave() : OpenSliceLoopFile();
  }

  class CWindow final : public NSCorvane::CABCLengthyOperationWindow {
   public:
    bool IsModal() override { return true; }
    void Update(const NSCorvane::CABCProgressInfo*) override {}
    void Close() override { fOpen = false; }
    bool fOpen = true;
  };

  // Progress windows are kept until the next test; with PressStopAtOnce the
  // person presses Stop as soon as a window shows.
  static std::vector<std::unique_ptr<CWindow>>& Windows() {
    static std::vector<std::unique_ptr<CWindow>> windows;
    return windows;
  }
  static bool& StopAtOnce() {
    static bool stop = false;
    return stop;
  }
  static NSCorvane::CABCLengthyOperationWindow* OpenRecordingWindow(
      const NSCorvane::CSimpleLengthyOperationWindowData&) {
    Windows().push_back(std::make_unique<CWindow>());
    if (StopAtOnce()) Windows().back()->RequestStop();
    return Windows().back().get();
  }
  // Every clock reading is ten seconds later, so the window shows at the
  // first report.
  static std::int64_t LeapingClock() {
    static std::int64_t now = 0;
    return now += 10000;
  }
  void PressStopAtOnce() {
    StopAtOnce() = true;
    NSCorvane::SetLengthyOperationClock(&LeapingClock);
  }

  NSSniporaTesting::CApplicationServicesFake fApplication;
  NSLumShell::CPressButtonResponder fAnswer;
};

}  // namespace NSDocumentTesting
