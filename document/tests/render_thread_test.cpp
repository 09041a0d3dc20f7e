// Playback through the silent driver on the device's own thread while sample
// operations, undo and redo swap the document's sample: the audio thread
// renders the old sample or silence, never a freed one.
#include <gtest/gtest.h>

#include <cmath>

#include "document/DocumentUndoableAK.h"
#include "document/SampleOperations.h"
#include "document/tests/DocumentTestSupport.h"
#include "foundation/corvane/Time.h"

using namespace NSSnipora;
using namespace NSSnipora::NSDocumentUndoableAK;
using namespace NSDocumentTesting;
namespace Silent = NSLumAudioPort2::NSSilentDriver;

namespace {

class RenderThread : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // With pump mode off the device's own thread renders, so each edit on the test thread really
    // runs alongside playback.
    Silent::SetPumpMode(false);
    Silent::SetCaptureEnabled(true);
    CAudioCardManager& manager = GetAudioCardManager();
    for (const auto& spec : NSLumAudioPortUtils::GetAvailableDriverSpecs()) {
      if (NSLumAudioPortUtils::GetDriverSpecName(spec) == Silent::kDefaultDeviceName) {
        ASSERT_TRUE(manager.SelectDriver(spec));
      }
    }
    NSLumAudioPortUtils::TDriverSettings settings = manager.GetClient().ReadSettings();
    settings.SetBufferSize(64);
    manager.ApplySettings(settings);
    manager.OnIdle();
  }
  void TearDown() override {
    DocumentTest::TearDown();
    NSLumAudioPortUtils::ReleaseAudioPortLibrary();
  }

  // Waits until the device has rendered at least the given frames more.
  static std::vector<float> Render(size_t frames) {
    std::vector<float> all;
    // The capture holds two floats per frame, hence the doubled target. The loop gives up after
    // 2000 sleeps of a millisecond or more and returns what it has, which may be short or empty.
    for (int i = 0; i < 2000 && all.size() < 2 * frames; ++i) {
      NSCorvane::SleepMilliseconds(1);
      const std::vector<float> part = Silent::TakeCapture();
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  }
};

TEST_F(RenderThread, SwappingTheSampleWhilePlayingRendersOnlyValidAudio) {
  auto document = OpenWave();
  // The edits run in order on one document and build on each other: the first Undo takes back the
  // conversion to 32000 Hz, Redo brings it back, and the last Undo takes back Normalize. This
  // relies on CloseUndoStep after each edit.
  const std::function<void(CSniporaDocument&)> edits[] = {
      [](auto& d) { RemoveDC(d); },
      [](auto& d) { ConvertSampleFormat(d, 32000, 16); },
      [](auto& d) { d.Undo(); },
      [](auto& d) { d.Redo(); },
      [](auto& d) { ConvertToMono(d, kMonoLeft); },
      [](auto& d) {
        // The frame count is read when the edit runs, since the conversion to 32000 Hz has changed
        // the length by then.
        SetLoopRange(d, 100, d.GetWaveSample().GetFrameCount() / 2);
        CropLoop(d);
      },
      [](auto& d) { Normalize(d); },
      [](auto& d) { d.Undo(); },
  };
  bool heard = false;
  for (const auto& edit : edits) {
    document->PlayLoop();
    const std::vector<float> before = Render(2048);
    ASSERT_FALSE(before.empty()) << "the device does not render";
    edit(*document);
    CloseUndoStep(*document);
    const std::vector<float> after = Render(1024);
    for (const std::vector<float>* block : {&before, &after})
      for (float v : *block) {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_LE(std::fabs(v), 1.0f);
        // Silence is valid in any single block, so one nonzero value over all rounds is enough;
        // without this check a device that renders only zeros would pass.
        heard = heard || v != 0.0f;
      }
  }
  EXPECT_TRUE(heard);
  document->Stop();
}

}  // namespace
