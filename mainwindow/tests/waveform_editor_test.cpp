// The waveform editor on the Qt shell (offscreen) with the application
// object and the silent audio driver, on a loop the test writes: a stereo
// WAVE of eight decaying tone bursts. Presses, drags, clicks and the wheel
// go through the shell as a user makes them; each gesture is checked on the
// document afterwards, with its one undo step (or none for the position
// marker, auditions and zooms).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Snipora.h"
#include "app/tests/ApplicationOnQtShell.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestConfigFolder.h"
#include "document/DocumentUndoableAK.h"
#include "document/SampleOperations.h"
#include "document/preferences/Preferences.h"
#include "engine/audio/AudioCardManager.h"
#include "foundation/corvane/Time.h"
#include "foundation/corvane/lengthy/IdleManager.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WidgetGlue.h"
#include "mainwindow/SniporaWindow.h"
#include "mainwindow/waveform/VerticalWaveformRulerView.h"
#include "mainwindow/waveform/WaveformData.h"
#include "mainwindow/waveform/WaveformDisplayGroupView.h"
#include "mainwindow/waveform/WaveformNavigatorView.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/LumShellToolbarTesting.h"

using namespace NSSnipora;
using NSCorvane::TRect;
using NSLumShell::EMouseAction;

namespace {

constexpr std::int32_t kFrames = 88200;
constexpr std::int32_t kBurstSpacing = 11025;

// Stereo 16-bit: eight bursts of a 441 Hz tone that start at full level and
// decay, the right channel at half the left's level.
void WriteBurstLoop(const std::filesystem::path& path) {
  std::vector<std::int16_t> samples;
  for (std::int32_t i = 0; i < kFrames; ++i) {
    const std::int32_t t = i % kBurstSpacing;
    const double level = 0.8 * std::exp(-t / 2500.0);
    const double v = level * std::sin(2.0 * 3.14159265358979 * 441.0 * t / 44100.0);
    samples.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
    samples.push_back(static_cast<std::int16_t>(std::lround(v * 16383)));
  }
  NSProgramRun::WritePCM16WaveFile(path, 44100, 2, samples);
}

// The test hook's modifier word 8 presses Alt, which the shell reports as
// the zoom modifier (16); its own 16 is Super, whose click is a context click.
constexpr std::uint32_t kPressZoom = 8;

bool Enabled(const NSLumShellGlue::CABCView& view) { return (view.GetViewFlags() & 1u) != 0; }

class WaveformEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    fFolder = NSSniporaTest::StartTestConfigFolder("snipora-waveform-");
    fApplication = NSSniporaTest::OpenApplicationOnQtShell(&fAlerts);
    ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
    const std::filesystem::path loop = fFolder / "Bursts.wav";
    WriteBurstLoop(loop);
    ASSERT_TRUE(NSSniporaTest::LaunchApplication(*fApplication, {loop.string()}));
    const std::vector<CSniporaWindow*> windows = GetSniporaWindows();
    ASSERT_EQ(windows.size(), 1u);
    fWindow = windows[0];
    fSteps = Steps();
  }
  void TearDown() override {
    CloseAllDocumentWindows();
    NSSniporaTest::CloseApplicationOnQtShell(fApplication);
    std::filesystem::remove_all(fFolder);
  }

  static NSLumShell::ILumShell& Shell() { return NSLumShellUtils::GetLumShell(); }
  CSniporaDocument& Document() const { return fWindow->GetDocument(); }
  CWaveformDisplayGroupView& Group() const { return fWindow->GetWaveformDisplayGroup(); }
  CWaveformDetailView& Detail() const { return Group().GetDetailView(); }
  std::uint64_t Steps() const { return Document().GetUndoHistory().GetPosition(); }
  // Undo steps made since the last look.
  std::uint64_t NewSteps() {
    const std::uint64_t now = Steps(), made = now - fSteps;
    fSteps = now;
    return made;
  }

  void Mouse(EMouseAction action, float x, float y, std::uint32_t modifiers = 0, std::int32_t button = 0) {
    ASSERT_TRUE(NSLumShell::SendMouse(&Shell(), fWindow->GetIWindow(), action, static_cast<std::int32_t>(x),
                                      static_cast<std::int32_t>(y), modifiers, button));
  }
  void Drag(float x1, float y1, float x2, float y2, std::uint32_t modifiers = 0) {
    Mouse(EMouseAction::kPress, x1, y1, modifiers);
    Mouse(EMouseAction::kMove, (x1 + x2) / 2, (y1 + y2) / 2, modifiers);
    Mouse(EMouseAction::kMove, x2, y2, modifiers);
    Idle();
    Mouse(EMouseAction::kRelease, x2, y2, modifiers);
  }
  void Click(float x, float y, std::uint32_t modifiers = 0) {
    Mouse(EMouseAction::kPress, x, y, modifiers);
    Mouse(EMouseAction::kRelease, x, y, modifiers);
  }
  // The idle ticks that coalesced moves and auto-scrolling wait for.
  // Each call is a tick at least a tenth of a second after the last (and
  // never before the clock the application's own idle ticks use), so every
  // bucket is due.
  static void Idle() {
    static NSCorvane::TAbsoluteTime last = 0;
    last = std::max(NSCorvane::GetAbsoluteTime(), last) + NSCorvane::MicrosecondsToAbsolute(100000);
    NSCorvane::CIdleManager::GetInstance().RunIdle(last);
  }
  void Tool(std::int32_t segment) {
    ASSERT_TRUE(NSLumShell::ClickToolbarItem(fWindow->GetWindowToolbar().GetShellToolbar(), 0, segment));
  }
  NSCorvane::TPoint Centre(const TRect& r) const {
    return NSCorvane::TPoint(std::floor((r.left + r.right) / 2), std::floor((r.top + r.bottom) / 2));
  }
  std::vector<CSlice> Slices() const {
    const CSliceSequence& sequence = Document().GetSliceSequence();
    return std::vector<CSlice>(sequence.Begin(), sequence.End());
  }
  // A point in the waveform (below the header) at the frame.
  NSCorvane::TPoint WaveAt(std::int32_t frame) const {
    const TRect w = Detail().GetWaveformRect(false);
    return NSCorvane::TPoint(Detail().FrameToX(frame), std::floor((w.top + w.bottom) / 2));
  }
  void Screenshot(const char* name) {
    NSLumShell::RenderWindow(&Shell(), fWindow->GetIWindow());
    EXPECT_TRUE(NSLumShell::SaveWindowImage(
        fWindow->GetIWindow(), (std::string(SNIPORA_SCREENSHOT_DIR) + "/" + name + ".png").c_str()));
  }

  std::filesystem::path fFolder;
  NSLumShell::CPressButtonResponder fAlerts;
  CSnipora* fApplication = nullptr;
  CSniporaWindow* fWindow = nullptr;
  std::uint64_t fSteps = 0;
};

TEST_F(WaveformEditor, TheLoopOpensWholeWithItsSlicesAndTwoLanes) {
  EXPECT_EQ(Group().GetVisibleStart(), 0);
  EXPECT_EQ(Group().GetVisibleEnd(), kFrames);
  EXPECT_TRUE(Detail().GetSampleInfo().IsStereo());
  EXPECT_TRUE(Group().GetVerticalRuler().HasTwoLanes());
  // Interleaved floats and one peak pair per 256 frames and channel.
  ASSERT_EQ(Group().GetSampleValues().size(), 2u * kFrames);
  EXPECT_EQ(Group().GetPeakTable().size(), 2u * ((kFrames + 255) / 256));
  EXPECT_NEAR(Group().GetPeakTable()[0].second, 0.8, 0.02);
  EXPECT_NEAR(Group().GetPeakTable()[1].second, 0.4, 0.02);
  EXPECT_GE(Detail().GetSlices().size(), 4u);
  // The whole sample is shown: zooming out and scrolling are off.
  EXPECT_FALSE(Enabled(Group().GetHorizontalZoomOutButton()));
  EXPECT_FALSE(Enabled(Group().GetScrollLeftButton()));
  EXPECT_TRUE(Enabled(Group().GetHorizontalZoomInButton()));
  EXPECT_FALSE(Enabled(Group().GetVerticalZoomOutButton()));
  Screenshot("waveform_whole");
}

TEST_F(WaveformEditor, FramesAndPixelsMapBothWays) {
  const TRect w = Detail().GetWaveformRect(false);
  Group().SetVisibleRange(1000, 1000 + static_cast<std::int32_t>(w.GetWidth()) * 4);
  struct TCase {
    std::int32_t frame;
    float x;
  };
  for (const TCase& c :
       {TCase{1000, w.left}, TCase{1004, w.left + 1}, TCase{1002, w.left + 1}, TCase{1001, w.left},
        TCase{1000 + static_cast<std::int32_t>(w.GetWidth()) * 4, w.right}}) {
    EXPECT_EQ(Detail().FrameToX(c.frame), c.x) << c.frame;
  }
  EXPECT_EQ(Detail().XToFrame(0, kFrames - 1, w.left + 10), 1040);
  EXPECT_EQ(Detail().XToFrame(0, kFrames - 1, w.left - 1000), 0);
  EXPECT_EQ(Detail().XToFrame(0, 1200, w.left + 1000), 1200);
  EXPECT_DOUBLE_EQ(Detail().GetFramesPerPixel(), 4.0);
}

TEST_F(WaveformEditor, ZoomFollowsTheGridAroundItsAnchor) {
  const double width = Detail().GetWaveformRect(false).GetWidth();
  // Zooming in lands on 1/16 frame per pixel times powers of the factor.
  Group().SetVisibleRange(0, static_cast<std::int32_t>(width * 3));
  Detail().ZoomInAround(0, 2);
  EXPECT_DOUBLE_EQ(Detail().GetFramesPerPixel(), 2.0);
  Group().SetVisibleRange(0, static_cast<std::int32_t>(width * 0.1 + 0.5));
  Detail().ZoomInAround(0, 2);
  EXPECT_NEAR(Detail().GetFramesPerPixel(), 1.0 / 16, 0.001);
  // At 1/16 nothing zooms in further.
  const std::int32_t end = Group().GetVisibleEnd();
  Detail().ZoomInAround(0, 2);
  EXPECT_EQ(Group().GetVisibleEnd(), end);
  // An anchor inside keeps its column.
  Group().SetVisibleRange(10000, 10000 + static_cast<std::int32_t>(width * 8));
  const std::int32_t anchor = 10000 + static_cast<std::int32_t>(width * 2);
  const float column = Detail().FrameToX(anchor);
  Detail().ZoomInAround(anchor, 2);
  EXPECT_NEAR(Detail().FrameToX(anchor), column, 1.0f);
  EXPECT_DOUBLE_EQ(Detail().GetFramesPerPixel(), 4.0);
  // Zooming out near the start keeps the range inside the sample.
  Group().SetVisibleRange(100, 100 + static_cast<std::int32_t>(width * 4));
  Detail().ZoomOutAround(200, 2);
  EXPECT_EQ(Group().GetVisibleStart(), 0);
  // Beyond the sample the whole sample shows.
  Group().SetVisibleRange(0, kFrames - 10);
  Detail().ZoomOutAround(-1, 2);
  EXPECT_EQ(Group().GetVisibleStart(), 0);
  EXPECT_EQ(Group().GetVisibleEnd(), kFrames);
  // A factor of 1 or less would never reach the grid: nothing happens.
  Group().SetVisibleRange(1000, 5000);
  Detail().ZoomInAround(-1, 1.0);
  Detail().ZoomOutAround(-1, 0.5);
  EXPECT_EQ(Group().GetVisibleStart(), 1000);
  EXPECT_EQ(Group().GetVisibleEnd(), 5000);
}

TEST_F(WaveformEditor, ScrollingAndTheWheelMoveWithinTheSample) {
  const double width = Detail().GetWaveformRect(false).GetWidth();
  Group().SetVisibleRange(0, static_cast<std::int32_t>(width * 2));
  Detail().ScrollLeftByPixels(16);
  EXPECT_EQ(Group().GetVisibleStart(), 0);
  Detail().ScrollRightByPixels(16);
  EXPECT_EQ(Group().GetVisibleStart(), 32);
  // One wheel notch away from the user scrolls left by 20 pixels' worth.
  const NSCorvane::TPoint p = WaveAt(100);
  ASSERT_TRUE(NSLumShell::SendWheel(&Shell(), fWindow->GetIWindow(), static_cast<std::int32_t>(p.x),
                                    static_cast<std::int32_t>(p.y), -1.0f));
  EXPECT_EQ(Group().GetVisibleStart(), 72);
  // With the zoom modifier the wheel zooms around the position marker.
  const std::int32_t length = Group().GetVisibleEnd() - Group().GetVisibleStart();
  ASSERT_TRUE(NSLumShell::SendWheel(&Shell(), fWindow->GetIWindow(), static_cast<std::int32_t>(p.x),
                                    static_cast<std::int32_t>(p.y), 1.0f, kPressZoom));
  EXPECT_LT(Group().GetVisibleEnd() - Group().GetVisibleStart(), length);
  EXPECT_EQ(NewSteps(), 0u);
  // The scroll buttons act at once while pressed.
  const TRect right = Group().GetScrollRightButton().GetBounds();
  const std::int32_t before = Group().GetVisibleStart();
  Click(Centre(right).x, Centre(right).y);
  EXPECT_GT(Group().GetVisibleStart(), before);
  // Vertical zoom stays within 1..16 and the ruler follows.
  // Clicks apart by more than the drag distance, so that none is a double click.
  const TRect in = Group().GetVerticalZoomInButton().GetBounds();
  for (int i = 0; i < 20; ++i) Click(Centre(in).x + (i % 2 == 0 ? -6 : 6), Centre(in).y);
  EXPECT_DOUBLE_EQ(Detail().GetVerticalZoom(), 16.0);
  EXPECT_DOUBLE_EQ(Group().GetVerticalRuler().GetVerticalZoom(), 16.0);
  EXPECT_FALSE(Enabled(Group().GetVerticalZoomInButton()));
}

TEST_F(WaveformEditor, DraggingTheLeftLocatorSnapsToASliceInOneUndoStep) {
  const std::vector<CSlice> slices = Slices();
  ASSERT_GE(slices.size(), 3u);
  const std::int32_t target = slices[2].GetPosition();
  const TRect marker = Detail().GetMarkerRect(kMarkerLoopLeft, Document().GetLoopStart());
  const NSCorvane::TPoint press = Centre(marker);
  const float offset = press.x - Detail().FrameToX(Document().GetLoopStart());
  Drag(press.x, press.y, Detail().FrameToX(target) + offset + 1, press.y);
  EXPECT_EQ(Document().GetLoopStart(), target);
  EXPECT_EQ(NewSteps(), 1u);
  Document().Undo();
  EXPECT_EQ(Document().GetLoopStart(), 0);
  // Back in the view: the locator at the start again.
  EXPECT_EQ(Detail().GetSampleInfo().fLoopStart, 0);
}

TEST_F(WaveformEditor, TheRightLocatorReachesTheSamplesEndAndNeverTheLoopStart) {
  const TRect marker = Detail().GetMarkerRect(kMarkerLoopRight, Document().GetLoopEnd());
  const NSCorvane::TPoint press = Centre(marker);
  // Far left: it stops one frame after the loop start (no slice to snap there).
  Drag(press.x, press.y, Detail().GetWaveformRect(false).left - 50, press.y, 4);
  EXPECT_GT(Document().GetLoopEnd(), Document().GetLoopStart());
  EXPECT_EQ(NewSteps(), 1u);
  // And back to the very end of the sample, one past its last frame.
  const TRect back = Detail().GetMarkerRect(kMarkerLoopRight, Document().GetLoopEnd());
  Drag(Centre(back).x, Centre(back).y, Detail().GetWaveformRect(false).right + 40, Centre(back).y);
  EXPECT_EQ(Document().GetLoopEnd(), kFrames);
}

TEST_F(WaveformEditor, ThePositionMarkerMovesFromSliceToSliceWithoutUndo) {
  const std::vector<CSlice> slices = Slices();
  // The marker's left edge: the rest of it lies under the slice marker there.
  const TRect marker = Detail().GetMarkerRect(kMarkerPlayPosition, Detail().GetPositionMarkerFrame());
  const NSCorvane::TPoint press(marker.left, Centre(marker).y);
  const float offset = press.x - Detail().FrameToX(Detail().GetPositionMarkerFrame());
  const std::int32_t inside = slices[3].GetPosition() + 500;
  Drag(press.x, press.y, Detail().FrameToX(inside) + offset, press.y);
  EXPECT_EQ(Document().GetPlayPosition(), Document().GetPlaybackSliceStartAt(inside));
  EXPECT_EQ(Detail().GetPositionMarkerFrame(), Document().GetPlayPosition());
  EXPECT_EQ(NewSteps(), 0u);
}

TEST_F(WaveformEditor, EachToolChangesTheSliceItPresses) {
  std::vector<CSlice> slices = Slices();
  ASSERT_GE(slices.size(), 4u);
  // Pen: a locked slice at a zero crossing near the press.
  Tool(3);
  EXPECT_EQ(Detail().GetEditTool(), kToolPen);
  const std::int32_t wanted = slices[1].GetPosition() + 3000;
  const NSCorvane::TPoint p = WaveAt(wanted);
  Click(p.x, p.y);
  EXPECT_EQ(NewSteps(), 1u);
  std::vector<CSlice> after = Slices();
  ASSERT_EQ(after.size(), slices.size() + 1);
  const CSlice* added = nullptr;
  for (const CSlice& s : after)
    if (s.IsLocked()) added = &s;
  ASSERT_NE(added, nullptr);
  EXPECT_NEAR(added->GetPosition(), wanted, 200);
  const std::int32_t zero = CWaveformDetailView::FindZeroCrossing(Detail().XToFrame(0, kFrames - 1, p.x),
                                                                  Group().GetSampleValues(), true);
  EXPECT_EQ(added->GetPosition(), zero);
  Document().Undo();
  EXPECT_EQ(Slices().size(), slices.size());
  fSteps = Steps();

  // Mute: a press on a slice marker mutes it, and dragging moves nothing.
  Tool(1);
  const CSlice third = Slices()[3];
  const TRect marker = Detail().GetMarkerRect(kMarkerSliceEnabled, third.GetPosition());
  Drag(Centre(marker).x, Centre(marker).y, Centre(marker).x + 60, Centre(marker).y);
  EXPECT_TRUE(Slices()[3].IsHidden());
  EXPECT_EQ(Slices()[3].GetPosition(), third.GetPosition());
  EXPECT_EQ(NewSteps(), 1u);

  // Lock.
  Tool(2);
  const CSlice second = Slices()[2];
  const TRect lockMarker = Detail().GetMarkerRect(kMarkerSliceEnabled, second.GetPosition());
  Click(Centre(lockMarker).x, Centre(lockMarker).y);
  EXPECT_TRUE(Slices()[2].IsLocked());
  EXPECT_EQ(NewSteps(), 1u);
  Screenshot("waveform_muted_and_locked");
}

TEST_F(WaveformEditor, DraggingASliceMovesItAndStopsAtAnother) {
  std::vector<CSlice> slices = Slices();
  const CSlice moving = slices[2];
  const TRect marker = Detail().GetMarkerRect(kMarkerSliceEnabled, moving.GetPosition());
  const NSCorvane::TPoint press = Centre(marker);
  const float offset = press.x - Detail().FrameToX(moving.GetPosition());
  const std::int32_t target = moving.GetPosition() + 2000;
  Mouse(EMouseAction::kPress, press.x, press.y);
  Mouse(EMouseAction::kMove, Detail().FrameToX(target) + offset, press.y);
  const std::int32_t moved = Slices()[2].GetPosition();
  EXPECT_NE(moved, moving.GetPosition());
  EXPECT_NEAR(moved, target, 300);
  // Onto the next slice: the other slice keeps its frame, and so does this one.
  const std::int32_t next = slices[3].GetPosition();
  Mouse(EMouseAction::kMove, Detail().FrameToX(next) + offset, press.y);
  Mouse(EMouseAction::kRelease, Detail().FrameToX(next) + offset, press.y);
  const std::vector<CSlice> after = Slices();
  ASSERT_EQ(after.size(), slices.size());
  EXPECT_EQ(after[3].GetPosition(), next);
  EXPECT_LT(after[2].GetPosition(), next);
  EXPECT_TRUE(after[2].IsSelected());
  EXPECT_EQ(NewSteps(), 1u);
  Document().Undo();
  EXPECT_EQ(Slices()[2].GetPosition(), moving.GetPosition());
}

TEST_F(WaveformEditor, TheRubberBandSelectsTheSlicesItCovers) {
  const std::vector<CSlice> slices = Slices();
  TRect header = Detail().GetWaveformRect(true);
  const float y = header.top + 30;
  // From just before slice 1 to just after slice 2, on free header space.
  const float x1 = Detail().FrameToX(slices[1].GetPosition() - 2000);
  const float x2 = Detail().FrameToX(slices[2].GetPosition() + 2000);
  Mouse(EMouseAction::kPress, x1, y);
  Mouse(EMouseAction::kMove, x2, y);
  Screenshot("waveform_rubber_band");
  Mouse(EMouseAction::kRelease, x2, y);
  const std::vector<CSlice> after = Slices();
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].IsSelected(), i == 1 || i == 2) << i;
  EXPECT_EQ(NewSteps(), 1u);
  Screenshot("waveform_selection");
  // A press with the add modifier on a slice marker toggles it and starts no drag.
  const TRect marker = Detail().GetMarkerRect(kMarkerSliceEnabled, slices[4].GetPosition());
  Click(Centre(marker).x, Centre(marker).y, 2);
  EXPECT_TRUE(Slices()[4].IsSelected());
  EXPECT_TRUE(Slices()[1].IsSelected());
  EXPECT_FALSE(Detail().IsTracking());
}

TEST_F(WaveformEditor, AClickInTheWaveformAuditionsItsSliceWithoutUndo) {
  const std::vector<CSlice> slices = Slices();
  const NSCorvane::TPoint p = WaveAt(slices[2].GetPosition() + 1000);
  Click(p.x, p.y);
  EXPECT_TRUE(Document().IsPlaying());
  EXPECT_EQ(NewSteps(), 0u);
}

TEST_F(WaveformEditor, ZoomClicksAndTheZoomRectangle) {
  const std::int32_t length = Group().GetVisibleEnd() - Group().GetVisibleStart();
  const NSCorvane::TPoint p = WaveAt(kFrames / 2);
  // A click with the zoom modifier zooms in by 2 around the press.
  NSLumShell::PostMouse(&Shell(), fWindow->GetIWindow(), EMouseAction::kRelease,
                        static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y), kPressZoom);
  Mouse(EMouseAction::kPress, p.x, p.y, kPressZoom);
  const std::int32_t zoomed = Group().GetVisibleEnd() - Group().GetVisibleStart();
  EXPECT_LT(zoomed, length);
  EXPECT_GT(zoomed, length / 3);
  EXPECT_NEAR(Group().GetVisibleStart() + zoomed / 2, kFrames / 2, zoomed / 8);
  // With the zoom-out modifier as well it zooms out again.
  Click(p.x + 12, p.y, kPressZoom | 4);  // apart from the first: no double click
  EXPECT_GT(Group().GetVisibleEnd() - Group().GetVisibleStart(), zoomed);
  // A zoom rectangle shows what it covered.
  Group().ZoomAll();
  const NSCorvane::TPoint a = WaveAt(20000), b = WaveAt(40000);
  NSLumShell::PostMouse(&Shell(), fWindow->GetIWindow(), EMouseAction::kMove,
                        static_cast<std::int32_t>(a.x + 30), static_cast<std::int32_t>(a.y), kPressZoom);
  Mouse(EMouseAction::kPress, a.x, a.y, kPressZoom);
  EXPECT_EQ(Detail().GetDragMode(), kDragModeZoomRect);
  Mouse(EMouseAction::kMove, b.x, b.y, kPressZoom);
  Mouse(EMouseAction::kRelease, b.x, b.y, kPressZoom);
  EXPECT_NEAR(Group().GetVisibleStart(), 20000, 300);
  EXPECT_NEAR(Group().GetVisibleEnd(), 40000, 300);
  EXPECT_EQ(NewSteps(), 0u);
}

TEST_F(WaveformEditor, DraggingPastTheEdgeScrollsTheView) {
  const double width = Detail().GetWaveformRect(false).GetWidth();
  Group().SetVisibleRange(0, static_cast<std::int32_t>(width * 8));
  const TRect header = Detail().GetWaveformRect(true);
  const float y = header.top + 30;
  Mouse(EMouseAction::kPress, header.left + 40, y);
  Mouse(EMouseAction::kMove, Detail().GetBounds().right + 20, y);
  const std::int32_t before = Group().GetVisibleStart();
  Idle();
  EXPECT_EQ(Group().GetVisibleStart(), before + 64 * 8);
  // The rubber band followed the scrolled content.
  Mouse(EMouseAction::kRelease, Detail().GetBounds().right + 20, y);
  EXPECT_FALSE(Detail().IsTracking());
}

TEST_F(WaveformEditor, ZeroCrossingsAreFoundNearestFirst) {
  // Mono: a ramp from -2.05 to 1.85 that crosses zero between frames 20 and 21.
  TSampleValues ramp;
  for (int i = 0; i < 40; ++i) ramp.push_back(static_cast<float>((i - 20.5) / 10.0));
  struct TCase {
    std::int32_t from;
    std::int32_t found;
  };
  // The crossing from either side; a limit met first is the answer (the
  // start at 0 and the end at 39); a frame outside the sample is clamped.
  for (const TCase& c : {TCase{18, 21}, TCase{24, 21}, TCase{21, 21}, TCase{2, 0}, TCase{39, 39},
                         TCase{-7, 0}, TCase{100, 39}})
    EXPECT_EQ(CWaveformDetailView::FindZeroCrossing(c.from, ramp, false), c.found) << c.from;
  // A value within 1/32 of zero is its own answer.
  ramp[30] = 0.01f;
  EXPECT_EQ(CWaveformDetailView::FindZeroCrossing(29, ramp, false), 30);
  // No crossing: the nearer limit, the forward one when both are as far.
  const TSampleValues high(10, 0.5f);
  EXPECT_EQ(CWaveformDetailView::FindZeroCrossing(4, high, false), 0);
  EXPECT_EQ(CWaveformDetailView::FindZeroCrossing(5, TSampleValues(11, 0.5f), false), 10);
  // Stereo: either channel counts.
  const TSampleValues stereo = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.01f, 0.5f, 0.5f};
  EXPECT_EQ(CWaveformDetailView::FindZeroCrossing(1, stereo, true), 2);
  EXPECT_EQ(CWaveformDetailView::FindZeroCrossing(3, TSampleValues{}, true), 0);
}

TEST_F(WaveformEditor, TheNavigatorMovesAndResizesTheRange) {
  CWaveformNavigatorView& navigator = Group().GetNavigatorView();
  NSNavigator::CNavigatorView& view = navigator.GetNavigator();
  const double area = view.GetGripArea().GetWidth();
  Group().SetVisibleRange(0, kFrames / 4);
  const std::int32_t length = kFrames / 4;
  // A click on the background centres the range there.
  Group().BackgroundClicked(view, 0.5, 0.5);
  EXPECT_EQ(Group().GetVisibleStart(), kFrames / 2 - length / 2);
  Group().BackgroundClicked(view, 0.99, 0.5);
  EXPECT_EQ(Group().GetVisibleEnd(), kFrames);
  EXPECT_EQ(Group().GetVisibleEnd() - Group().GetVisibleStart(), length);

  // A move: each pixel is N / A frames; with the fine modifier pressed
  // midway the range goes on from where it is at 5 * len / A per pixel.
  const std::int32_t narrow = kFrames / 20;
  Group().SetVisibleRange(40000, 40000 + narrow);
  NSLumShell::TMouseEvent press{};
  press.kind = NSLumShell::kMousePress;
  press.clickCount = 1;
  Group().GripDragBegan(view, press);
  Group().GripMoved(view, 10, 0);
  EXPECT_EQ(Group().GetVisibleStart(),
            40000 + static_cast<std::int32_t>(std::floor(10 / area * kFrames + 0.5)));
  // A vertical drag without the fine modifier changes nothing.
  Group().GripMoved(view, 10, 40);
  EXPECT_EQ(Group().GetVisibleEnd() - Group().GetVisibleStart(), narrow);
  const std::int32_t rebased = Group().GetVisibleStart();
  Group().ModifiersChanged(2);
  Group().GripMoved(view, 20, 40);
  EXPECT_EQ(Group().GetVisibleStart(),
            rebased + static_cast<std::int32_t>(std::floor(10 * 5.0 * narrow / area + 0.5)));
  // In fine mode, 100 pixels down zooms out by 1.01^100 around the centre.
  const double centre = (Group().GetVisibleStart() + Group().GetVisibleEnd()) / 2.0;
  Group().GripMoved(view, 20, 140);
  EXPECT_NEAR(Group().GetVisibleEnd() - Group().GetVisibleStart(), narrow * std::pow(1.01, 100), 2);
  EXPECT_NEAR((Group().GetVisibleStart() + Group().GetVisibleEnd()) / 2.0, centre, 1);
  Group().GripDragEnded(view);

  // Resizing below the 21-pixel grip shrinks by 1.02 per pixel, never
  // below 16 pixels per frame.
  Group().SetVisibleRange(0, kFrames / 2);
  Group().GripResizeBegan(view);
  const double w0 = std::floor(0.5 * area + 0.5);
  Group().GripResized(view, 3, false, static_cast<float>(21 - w0 - 10), 0);
  EXPECT_NEAR(Group().GetVisibleEnd(),
              std::floor(std::trunc(kFrames * (21 / area) + 0.5) * std::pow(1.02, -10)), 2);
  Group().GripResized(view, 3, false, -10000, 0);
  const double width = Detail().GetWaveformRect(false).GetWidth();
  EXPECT_EQ(Group().GetVisibleEnd(), static_cast<std::int32_t>(std::floor(width / 16)));
  // A symmetric resize moves both ends around the centre.
  Group().SetVisibleRange(20000, 40000);
  Group().GripResizeBegan(view);
  Group().GripResized(view, 3, true, 5, 0);
  EXPECT_EQ(Group().GetVisibleStart() + Group().GetVisibleEnd(), 60000);
  EXPECT_GT(Group().GetVisibleEnd(), 40000);
  EXPECT_EQ(NewSteps(), 0u);
}

TEST_F(WaveformEditor, DraggingTheNavigatorGripMovesTheDetailView) {
  Group().SetVisibleRange(0, kFrames / 4);
  NSNavigator::CGripView& grip = Group().GetNavigatorView().GetNavigator().GetGripView();
  const TRect g = grip.GetGripRect();
  const NSCorvane::TPoint p = Centre(g);
  Mouse(EMouseAction::kPress, p.x, p.y);
  Idle();
  Mouse(EMouseAction::kMove, p.x + 50, p.y);
  Idle();
  Mouse(EMouseAction::kRelease, p.x + 50, p.y);
  const double area = grip.GetGripArea().GetWidth();
  EXPECT_EQ(Group().GetVisibleStart(), static_cast<std::int32_t>(std::floor(50 / area * kFrames + 0.5)));
  EXPECT_FALSE(Group().IsAnyChildTracking());
  EXPECT_NEAR(grip.GetGripRect().left, g.left + 50, 1);
}

TEST_F(WaveformEditor, FollowingPlaybackBringsThePositionIntoView) {
  GetPreferences().SetFollowPlaybackPosition(true);
  const double width = Detail().GetWaveformRect(false).GetWidth();
  Group().SetVisibleRange(0, static_cast<std::int32_t>(width));
  const std::vector<CSlice> slices = Slices();
  Document().SetPlayPosition(slices[5].GetPosition());
  EXPECT_EQ(Detail().GetPositionMarkerFrame(), slices[5].GetPosition());
  EXPECT_LE(Group().GetVisibleStart(), slices[5].GetPosition());
  EXPECT_GE(Group().GetVisibleEnd(), slices[5].GetPosition());
  // While playing, the idle tick moves the marker.
  Document().PlayLoop();
  EXPECT_TRUE(Group().IsFollowingPlayback());
  Document().Stop();
  EXPECT_FALSE(Group().IsFollowingPlayback());
}

TEST_F(WaveformEditor, ContextMenusOfferWhatFitsTheSliceAndTheRegion) {
  const std::vector<CSlice> slices = Slices();
  const std::int32_t lockCommand = kCommandLockSlices;
  const auto commands = [](const std::vector<NSLumShell::TMenuItem>& items) {
    std::vector<std::int32_t> ids;
    for (const NSLumShell::TMenuItem& item : items) ids.push_back(item.commandID);
    return ids;
  };
  // A slice inside the loop: single forms and both locator items.
  EXPECT_EQ(commands(Group().BuildSliceContextMenu(2)),
            (std::vector<std::int32_t>{lockCommand, kCommandMuteSlices, 0, kCommandDeleteSlices, 0,
                                       kCommandLeftLocatorHere, kCommandRightLocatorHere}));
  EXPECT_EQ(std::u16string(Group().BuildSliceContextMenu(2)[0].title), u"Lock Slice");
  // The slice at the loop start: no locator item, and no separator left over.
  EXPECT_EQ(commands(Group().BuildSliceContextMenu(0)),
            (std::vector<std::int32_t>{lockCommand, kCommandMuteSlices, 0, kCommandDeleteSlices}));
  // Two selected slices: plural forms, no locator items.
  NSDocumentUndoableAK::SelectSlice(Document(), slices[1], false);
  NSDocumentUndoableAK::SelectSlice(Document(), slices[2], true);
  EXPECT_EQ(commands(Group().BuildSliceContextMenu(2)),
            (std::vector<std::int32_t>{lockCommand, kCommandMuteSlices, 0, kCommandDeleteSlices}));
  EXPECT_EQ(std::u16string(Group().BuildSliceContextMenu(2)[0].title), u"Lock Slices");
  EXPECT_TRUE(Group().BuildSliceContextMenu(999).empty());
  fSteps = Steps();
  // The window mutes what is selected, in one step (the menu's choice goes
  // to the active window; offscreen no window is active, so it is handed over here).
  EXPECT_TRUE(fWindow->HandleWindowCommand(NSLumShell::MakeCommandEvent(kCommandMuteSlices, 0)));
  EXPECT_TRUE(Slices()[1].IsHidden());
  EXPECT_TRUE(Slices()[2].IsHidden());
  EXPECT_EQ(NewSteps(), 1u);
  Document().Undo();
  fSteps = Steps();

  // The region around a frame runs from slice to slice.
  std::int32_t start = -1, end = -1;
  const auto items = Group().BuildWaveformContextMenu(slices[2].GetPosition() + 10, start, end);
  EXPECT_EQ(start, slices[2].GetPosition());
  EXPECT_EQ(end, slices[3].GetPosition());
  EXPECT_EQ(commands(items), (std::vector<std::int32_t>{kCommandLeftLocatorHere, kCommandRightLocatorHere,
                                                        kCommandLoopToRegion, 0, kCommandZoomAll,
                                                        kCommandZoomToLoop, kCommandZoomToRegion}));
  Group().DoWaveformMenuCommand(kCommandLoopToRegion, start, end);
  EXPECT_EQ(Document().GetLoopStart(), start);
  EXPECT_EQ(Document().GetLoopEnd(), end);
  EXPECT_EQ(NewSteps(), 1u);
  Group().DoWaveformMenuCommand(kCommandZoomToRegion, start, end);
  EXPECT_EQ(Group().GetVisibleStart(), start);
  EXPECT_EQ(Group().GetVisibleEnd(), end);
  // After the last active slice there is no region, and no menu.
  EXPECT_TRUE(Group().BuildWaveformContextMenu(kFrames - 1, start, end).empty());
}

TEST_F(WaveformEditor, SliceEditsKeepTheSampleDataAndASampleChangeRebuildsIt) {
  const std::int32_t builds = Group().GetSampleDataBuilds();
  NSDocumentUndoableAK::SetSensitivity(Document(), 10);
  NSDocumentUndoableAK::SetSensitivity(Document(), 90);
  EXPECT_EQ(Group().GetSampleDataBuilds(), builds);
  const std::vector<CSlice> slices = Slices();
  const auto above = std::count_if(slices.begin(), slices.end(), [this](const CSlice& s) {
    return Document().GetSliceSequence().IsSliceAboveThreshold(s);
  });
  EXPECT_EQ(Detail().GetSlices().size(), static_cast<std::size_t>(above));
  // A shorter sample shows whole; the float values follow it, in one lane.
  NSDocumentUndoableAK::SetLoopRange(Document(), kBurstSpacing, 3 * kBurstSpacing);
  NSDocumentUndoableAK::ConvertToMono(Document(), NSDocumentUndoableAK::kMonoAverage);
  NSDocumentUndoableAK::CropLoop(Document());
  EXPECT_GT(Group().GetSampleDataBuilds(), builds);
  EXPECT_EQ(Group().GetSampleValues().size(), static_cast<std::size_t>(2 * kBurstSpacing));
  EXPECT_FALSE(Detail().GetSampleInfo().IsStereo());
  EXPECT_EQ(Group().GetVisibleEnd(), 2 * kBurstSpacing);
  EXPECT_FALSE(Group().GetVerticalRuler().HasTwoLanes());
}

TEST_F(WaveformEditor, ScreenshotsAtThreeZoomsAndWithBarsAndBeats) {
  Group().SetVisibleRange(0, kFrames / 8);
  Screenshot("waveform_zoom_eighth");
  const double width = Detail().GetWaveformRect(false).GetWidth();
  Group().SetVisibleRange(11025 - 10, 11025 - 10 + static_cast<std::int32_t>(width / 4));
  Screenshot("waveform_zoom_samples");
  NSDocumentUndoableAK::SetLoopLength(Document(), 2, 0);
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(fWindow->GetWindowToolbar().GetShellToolbar(), 4, 2));
  EXPECT_EQ(Detail().GetRulerMode(), kRulerModeBarsAndBeats);
  Group().ZoomAll();
  Screenshot("waveform_bars_and_beats");
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(fWindow->GetWindowToolbar().GetShellToolbar(), 4, 1));
  Screenshot("waveform_samples_ruler");
}

TEST_F(WaveformEditor, AtTheSmallestWindowTheMeterShrinksBelowTheButtons) {
  NSLumShell::TWindowProperties properties = fWindow->GetWindowProperties();
  properties.width = 740;
  properties.height = 445;
  fWindow->SetWindowProperties(properties);
  Shell().ProcessEvents();
  const TRect meter = Group().GetPeakMeter().GetBounds();
  const TRect out = Group().GetVerticalZoomOutButton().GetBounds();
  const TRect detail = Detail().GetBounds();
  EXPECT_GE(meter.top, out.bottom);
  EXPECT_EQ(meter.bottom, detail.bottom);
  EXPECT_GE(meter.left, detail.right);
  EXPECT_EQ(out.left, detail.right);
  Screenshot("waveform_minimum_size");
}

}  // namespace
