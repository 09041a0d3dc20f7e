// What the export tests share: a loop made of sample, slices and sequencer
// as a document holds them, the headless shell with a scripted answer and a
// progress window that opens at once, and alerts compared by id and
// parameters.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/soundfiles/FileKinds.h"
#include "document/soundfiles/tests/SoundTestSupport.h"
#include "engine/Exporter.h"
#include "engine/SliceSequence.h"
#include "engine/SniporaSequencer.h"
#include "engine/WaveSample.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/lengthy/LengthyOperation.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/resources/ResourceID.h"
#include "platform/lumshell/LumShellFake.h"
#include "platform/lumshell/LumShellTesting.h"

namespace NSExportTest {

// A loop as a document holds it: bars of decaying tones, slices at the
// given frames, and the sequencer with its settings.
struct TLoop {
  std::unique_ptr<CABCWaveSample> sample;
  std::unique_ptr<CSliceSequence> slices;
  std::unique_ptr<CSniporaSequencer> sequencer;

  TLoop(std::int32_t frames, const std::vector<std::int32_t>& positions, bool stereo = true,
        std::uint32_t depth = 24, std::uint32_t rate = 44100)
      : sample(CreateWaveSample(rate, frames, stereo, depth)) {
    for (std::int32_t i = 0; i < frames; ++i) {
      const float decay = std::exp(-0.0004f * static_cast<float>(i % 11025));
      const float v = 0.5f * decay * std::sin(0.031f * static_cast<float>(i));
      sample->SetFloatFrame(i, v, 1);
      if (stereo) sample->SetFloatFrame(i, 0.4f * decay * std::sin(0.047f * static_cast<float>(i)), 2);
    }
    sample->SetLoop(2, 0, static_cast<std::uint32_t>(frames));
    slices = std::make_unique<CSliceSequence>(sample.get());
    for (std::int32_t p : positions) slices->AddSlice(CSlice(p, 1, CSlice::kStateLocked));
    slices->Recalculate();
    sequencer = std::make_unique<CSniporaSequencer>(sample.get());
    sequencer->SetWaveSampleAndSlices(sample.get(), slices.get());
    sequencer->SetBars(1);
    sequencer->SetTempo(120000);
  }
  void AllEffectsOn() {
    sequencer->SetEnvelopeEnabled(true);
    sequencer->SetEnvelopeDecay(400);
    sequencer->SetCompressorEnabled(true);
    sequencer->SetEqEnabled(true);
    sequencer->SetEqLowGain(6000);
  }
};

// Evenly spaced slice positions.
inline std::vector<std::int32_t> EvenSlices(std::int32_t frames, std::int32_t count) {
  std::vector<std::int32_t> positions;
  for (std::int32_t i = 0; i < count; ++i)
    positions.push_back(static_cast<std::int32_t>(std::int64_t{frames} * i / count));
  return positions;
}

// The progress window of the headless shell: it sees every update and lets
// a test press Stop.
class CTestWindow final : public NSCorvane::CABCLengthyOperationWindow {
 public:
  bool IsModal() override { return true; }
  void Update(const NSCorvane::CABCProgressInfo* info) override {
    if (onUpdate) onUpdate(dynamic_cast<const NSCorvane::CSimpleProgressInfo&>(*info), *this);
  }
  void Close() override {}
  std::function<void(const NSCorvane::CSimpleProgressInfo&, CTestWindow&)> onUpdate;
};

inline std::vector<std::unique_ptr<CTestWindow>>& Windows() {
  static std::vector<std::unique_ptr<CTestWindow>> windows;
  return windows;
}
inline std::function<void(const NSCorvane::CSimpleProgressInfo&, CTestWindow&)>& UpdateHook() {
  static std::function<void(const NSCorvane::CSimpleProgressInfo&, CTestWindow&)> hook;
  return hook;
}
inline NSCorvane::CABCLengthyOperationWindow* OpenTestWindow(
    const NSCorvane::CSimpleLengthyOperationWindowData&) {
  Windows().push_back(std::make_unique<CTestWindow>());
  Windows().back()->onUpdate = UpdateHook();
  return Windows().back().get();
}
// Each reading a second later: the window opens at the second report and
// every report reaches it.
inline std::int64_t SteppingClock() {
  static std::int64_t now = 0;
  return now += 1000;
}

// Alerts answered by a script, one button index per alert in turn (the last
// one repeats); the record of the fake shell tells what was shown.
class CAnswers final : public NSLumShell::IScriptedResponder {
 public:
  NSLumShell::TScriptStep AnswerAlert(const NSLumShell::TAlertRequest&, int) override {
    NSLumShell::TScriptStep step;
    step.action = NSLumShell::TScriptStep::kPressButton;
    step.buttonIndex = buttons.empty() ? 0 : buttons[std::min(used++, buttons.size() - 1)];
    return step;
  }
  NSLumShell::TScriptStep AnswerDialog(const std::u16string&) override { return {}; }
  std::vector<int> buttons;
  std::size_t used = 0;
};

struct ExportFixture : ::testing::Test {
  void SetUp() override {
    NSCorvane::SetLengthyOperationClock(&SteppingClock);
    NSCorvane::SetSimpleProgressWindowOpener(&OpenTestWindow);
    Windows().clear();
    UpdateHook() = nullptr;
    NSLumShellUtils::OpenLumShell();
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &answers);
    NSLumShellFake::GetRecord().alerts.clear();
  }
  void TearDown() override {
    UpdateHook() = nullptr;
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), nullptr);
    NSLumShellUtils::CloseLumShell();
    NSCorvane::SetLengthyOperationClock(nullptr);
    NSCorvane::SetSimpleProgressWindowOpener(nullptr);
  }
  NSLumStoreSupport::TFileLocation Target(const std::string& name) const {
    return NSLumStoreSupport::TFileLocation(folder / name);
  }
  const std::vector<NSLumShellFake::TShownAlert>& Alerts() const {
    return NSLumShellFake::GetRecord().alerts;
  }

  NSSoundTest::CTempFolder folder;
  CAnswers answers;
};

// The alert shown is the resource alert of that number with those parameters.
inline ::testing::AssertionResult IsAlert(const NSLumShellFake::TShownAlert& shown, std::uint16_t number,
                                          const std::vector<TUTF16String>& parameters = {}) {
  const TUTF16String markup = NSTextPackageUtils::ReplacePlaceholders(
      NSLumShellUtils::GetAlertString(NSCorvane::MakeAlertResourceID(129, number)), parameters);
  TUTF16String kind, title, body;
  std::vector<TUTF16String> buttons;
  NSLumShellUtils::ParseAlertMarkup(markup, kind, title, body, buttons);
  if (shown.title == title && shown.body == body) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "alert shown: " << NSTextPackageUtils::UTF16ToASCII(shown.title, '?') << " / "
         << NSTextPackageUtils::UTF16ToASCII(shown.body, '?') << "; expected alert " << number << ": "
         << NSTextPackageUtils::UTF16ToASCII(body, '?');
}

inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::string output;
  NSSoundTest::RunCommand("ls -A " + NSSoundTest::Quote(folder), output);
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < output.size()) {
    const std::size_t end = output.find('\n', start);
    names.push_back(output.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return names;
}

}  // namespace NSExportTest
