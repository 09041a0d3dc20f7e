// The peak and compressor meters against records a test sets, their fall-back
// over simulated poll intervals, the clip light's hold, and the meters moved
// by a loop playing through the silent driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "document/DocumentUndoableAK.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "mainwindow/toolbars/EffectToolbars.h"
#include "mainwindow/toolbars/MeterViews.h"
#include "mainwindow/toolbars/tests/ToolbarTestWindow.h"

using namespace NSSnipora;
using namespace NSToolbarTest;

namespace {

TEST(MeterPositions, PeaksAndGainsMapToTheirScales) {
  const struct {
    float peak;
    std::int32_t position;
  } peaks[] = {{1.0f, 999},
               {0.5f, 933},
               {2.0f, 999},
               {0.00001f, 0},
               {0.0f, 0},
               {-1.0f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& p : peaks) EXPECT_EQ(PeakToMeterPosition(p.peak), p.position) << p.peak;
  const struct {
    float gain;
    std::int32_t position;
  } gains[] = {{1.0f, 500},
               {0.5f, 250},
               {2.0f, 750},
               {0.25f, 0},
               {4.0f, 1000},
               {0.0f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 500}};
  for (const auto& g : gains) EXPECT_EQ(GainToMeterPosition(g.gain), g.position) << g.gain;
}

// Records the test fills; each poll takes them as the document's would.
class CTestRecords final : public IMeterRecords {
 public:
  float TakeOutputPeakLeft(CSniporaDocument&) override { return std::exchange(fLeft, 0.0f); }
  float TakeOutputPeakRight(CSniporaDocument&) override { return std::exchange(fRight, 0.0f); }
  bool TakeOutputClipped(CSniporaDocument&) override { return std::exchange(fClipped, false); }
  float TakeCompressorMinGain(CSniporaDocument&) override { return std::exchange(fMinGain, 1.0f); }
  float TakeCompressorMaxGain(CSniporaDocument&) override { return std::exchange(fMaxGain, 1.0f); }
  float fLeft = 0, fRight = 0, fMinGain = 1, fMaxGain = 1;
  bool fClipped = false;
};

class Meters : public ToolbarWindow {
 protected:
  void SetUp() override {
    SetMeterClock([this] { return fNow; });
    SetMeterRecords(&fRecords);
    ToolbarWindow::SetUp();
  }
  void TearDown() override {
    fMeter.reset();
    ToolbarWindow::TearDown();
    SetMeterRecords(nullptr);
    SetMeterClock(nullptr);
  }
  CPeakMeterView& Meter() {
    if (!fMeter)
      fMeter = NSLumShellGlue::MakeSharedView(new CPeakMeterView(
          Window().GetRootView(), NSCorvane::TRect(1040, 150, 1041, 151), Document(), "CPeakMeterView"));
    return *fMeter;
  }
  void Poll(std::int64_t afterMs) {
    fNow += afterMs;
    Meter().OnIdle();
  }

  std::int64_t fNow = 1000000;
  CTestRecords fRecords;
  std::shared_ptr<CPeakMeterView> fMeter;
};

TEST_F(Meters, ThePeakMeterShowsAPeakAndFallsBackOverTime) {
  const NSCorvane::TRect bounds = Meter().GetFrame();
  EXPECT_EQ(bounds.right - bounds.left, 14);
  EXPECT_GE(bounds.bottom - bounds.top, 197);
  fRecords.fLeft = 1.0f;
  Poll(20);
  EXPECT_EQ(Meter().GetLeftPosition(), 999);
  // 100 ms are 68.9 blocks of 64 frames: 0.98 per block gives -12.1 dB.
  Poll(100);
  EXPECT_EQ(Meter().GetLeftPosition(), 865);
  // A smaller peak than the falling display leaves it falling.
  fRecords.fLeft = 0.1f;
  Poll(0);
  EXPECT_EQ(Meter().GetLeftPosition(), 865);
  for (int i = 0; i < 200; ++i) Poll(20);
  EXPECT_EQ(Meter().GetLeftPosition(), 0);
  // A mono meter ignores the right channel.
  fRecords.fRight = 1.0f;
  Poll(20);
  EXPECT_EQ(Meter().GetRightPosition(), 0);
}

TEST_F(Meters, TheClipLightHoldsHalfASecondAndIsNotExtended) {
  fRecords.fClipped = true;
  Poll(20);
  EXPECT_TRUE(Meter().IsClipShown());
  Poll(300);
  fRecords.fClipped = true;  // while the light is on
  Poll(0);
  EXPECT_TRUE(Meter().IsClipShown());
  Poll(150);
  EXPECT_TRUE(Meter().IsClipShown());
  Poll(60);  // 510 ms after the first clip
  EXPECT_FALSE(Meter().IsClipShown());
}

TEST_F(Meters, SwitchingToStereoClearsAtOnce) {
  fRecords.fLeft = 1.0f;
  fRecords.fClipped = true;
  Poll(20);
  Meter().SetStereo(false);  // unchanged: nothing happens
  EXPECT_EQ(Meter().GetLeftPosition(), 999);
  Meter().SetStereo(true);
  EXPECT_EQ(Meter().GetLeftPosition(), 0);
  EXPECT_FALSE(Meter().IsClipShown());
  fRecords.fLeft = 0.5f;
  fRecords.fRight = 1.0f;
  Poll(20);
  EXPECT_EQ(Meter().GetLeftPosition(), 933);
  EXPECT_EQ(Meter().GetRightPosition(), 999);
  Screenshot("peak_meter_stereo");
}

TEST_F(Meters, TheGainMeterShowsTheSwingAndReturnsToTheCentre) {
  CCompressorMeterView& meter = Rows().GetCompressorToolbar().GetGainMeter();
  const NSCorvane::TRect bounds = meter.GetBounds();
  EXPECT_GE(bounds.right - bounds.left, 163);
  fNow += 20;
  meter.OnIdle();
  EXPECT_EQ(meter.GetMinPosition(), 500);
  EXPECT_EQ(meter.GetMaxPosition(), 500);
  fRecords.fMinGain = 0.25f;  // -12 dB
  fRecords.fMaxGain = 4.0f;   // +12 dB
  fNow += 20;
  meter.OnIdle();
  EXPECT_EQ(meter.GetMinPosition(), 0);
  EXPECT_EQ(meter.GetMaxPosition(), 1000);
  for (int i = 0; i < 100; ++i) {
    fNow += 20;
    meter.OnIdle();
  }
  EXPECT_GT(meter.GetMinPosition(), 0);
  EXPECT_LT(meter.GetMaxPosition(), 1000);
  // Close to unity the extremes rest (the centre segment shows either way).
  for (int i = 0; i < 1000; ++i) {
    fNow += 20;
    meter.OnIdle();
  }
  EXPECT_NEAR(meter.GetMinPosition(), 500, 30);
  EXPECT_NEAR(meter.GetMaxPosition(), 500, 30);
  fRecords.fMinGain = 0.5f;
  fNow += 20;
  meter.OnIdle();
  EXPECT_EQ(meter.GetMinPosition(), 250);
  NSDocumentUndoableAK::SetCompressorOn(Document());
  NSDocumentUndoableAK::CloseUndoStep(Document());
  Screenshot("gain_meter");
}

class PlayingMeters : public ToolbarWindow {};

TEST_F(PlayingMeters, PlayingThroughTheSilentDriverMovesThePeakMeter) {
  auto meter = NSLumShellGlue::MakeSharedView(new CPeakMeterView(
      Window().GetRootView(), NSCorvane::TRect(1040, 150, 1041, 151), Document(), "CPeakMeterView"));
  Document().PlayLoop();
  bool moved = false;
  for (int i = 0; i < 200 && !moved; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    meter->OnIdle();
    moved = meter->GetLeftPosition() > 0;
  }
  Document().Stop();
  EXPECT_TRUE(moved);
}

}  // namespace
