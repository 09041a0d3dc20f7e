// Drags followed through mouse captures, with real input sent to a view in a
// dialog: coalesced moves, the release, cancel keys, auto-scroll at the
// edges and a view that goes mid-drag. Built against the headless shell and
// against the Qt shell.
#include "gui/glue/MouseCapture.h"

#include "foundation/corvane/Time.h"
#include "foundation/corvane/lengthy/IdleManager.h"
#include "gui/glue/ViewGlue.h"
#include "gui/glue/WindowGlue.h"
#include "platform/lumshell/LumShellTesting.h"
#ifdef SNIPORA_FAKE_SHELL
#include "platform/lumshell/LumShellFake.h"
#endif

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace NSMouseCaptureUtils;
using NSLumShell::EMouseAction;

namespace {

class CHostDialog final : public NSLumShellGlue::CABCModalDialog {
 public:
  // RunModalDialog builds the dialog from the shell object and a data value. This dialog needs no
  // data, so the int is taken to fit that call and ignored.
  CHostDialog(NSLumShell::IModalDialog* dialog, const int&) : CABCModalDialog(dialog, 400, 300, u"Drags") {}
};

// Exceptions in input handlers go to the responder and the shell hears success, so a failure
// during a drag would not show by itself. The tests therefore check that this list stays empty.
class CResponder final : public NSVorlith::IExceptionResponder {
 public:
  void RespondToException(const std::exception& e) override { fShown.emplace_back(e.what()); }
  void RespondToUnknownException() override { fShown.emplace_back("?"); }
  std::vector<std::string> fShown;
};

enum class ETracking { kClick, kDoubleClick, kAutoScroll };

// Starts a tracking on each press and writes down what the drag tells it.
class CDragView final : public NSLumShellGlue::CABCView, public IMouseTracker, public IAutoScrollable {
 public:
  CDragView(CABCView& parent, const NSCorvane::TRect& frame, std::vector<std::string>& log)
      : CABCView(parent, frame, "CDragView"), fLog(log) {}

  // In double-click mode a press with a click count of 1 matches none of the three branches. It is
  // logged and handled but starts no tracking, so the drag can begin only on the second press.
  bool MouseDown(const NSLumShell::TMouseEvent& event) override {
    fLog.push_back("press " + std::to_string(event.clickCount));
    if (fTracking == ETracking::kAutoScroll)
      BeginAutoScrollTracking(*this, *this, fAxis, GetWindow()->GetIWindow(), GetIView());
    else if (fTracking == ETracking::kDoubleClick && event.clickCount == 2)
      BeginDoubleClickTracking(*this, GetWindow()->GetIWindow(), GetIView());
    else if (fTracking != ETracking::kDoubleClick)
      BeginClickTracking(*this, GetWindow()->GetIWindow(), GetIView());
    return true;
  }
  using CABCView::MouseMoved;
  void MouseMoved(const NSCorvane::TPoint& p) override {
    fLog.push_back("move " + std::to_string(static_cast<int>(p.x)) + "," +
                   std::to_string(static_cast<int>(p.y)));
  }
  void ModifiersChanged(std::uint32_t) override {}
  bool GetTrackingCursor(const NSCorvane::TPoint&, const NSCorvane::TPoint&, NSLumShell::ICursor**) override {
    return false;
  }
  bool WantsMoveForEvent(const NSLumShell::TWheelEvent&) override { return true; }
  // Only 'k' counts as handled. A key that never appears in the log was taken by the capture
  // before it reached the tracker.
  bool KeyDown(const NSLumShell::TKeyEvent& event) override {
    fLog.push_back("key " + std::to_string(event.keyCode));
    return event.keyCode == 'k';
  }
  void TrackingEnded(std::int32_t reason) override { fLog.push_back("ended " + std::to_string(reason)); }
  NSCorvane::TRect GetAutoScrollRect(const NSCorvane::TPoint&) override {
    // The corners are (50, 50) and (250, 150). With the 4-pixel margin, horizontal scrolling
    // starts left of 54 and right of 246.
    return NSCorvane::TRect(50, 50, 250, 150);
  }
  bool AutoScroll(std::int32_t dx, std::int32_t dy) override {
    // Answering true reports that something scrolled, which makes the adapter send the last
    // position to the drag again.
    fLog.push_back("scroll " + std::to_string(dx) + "," + std::to_string(dy));
    return true;
  }

  ETracking fTracking = ETracking::kClick;
  std::int32_t fAxis = kAutoScrollHorizontal;
  // The log belongs to the fixture and outlives the view, so a test can still read it after the
  // view is gone.
  std::vector<std::string>& fLog;
};

struct MouseCapture : ::testing::Test {
  void SetUp() override {
    NSLumShellUtils::OpenLumShell();
    fPrevious = NSVorlith::GetExceptionResponder();
    NSVorlith::SetExceptionResponder(&fResponder);
    // Returning at once is what yields a dialog pointer. In the other mode the call comes back
    // after the dialog has closed and answers null.
    fDialog = NSLumShellGlue::RunModalDialog<CHostDialog>(nullptr, NSLumShell::kModalReturnAtOnce, 0, 0);
    ASSERT_NE(fDialog, nullptr);
    fWindow = fDialog->GetIWindow();
    fView = NSLumShellGlue::MakeSharedView(
        new CDragView(fDialog->GetRootView(), NSCorvane::TRect(0, 0, 300, 200), fLog));
  }
  void TearDown() override {
    // The view was built inside the dialog's root view, so it goes before the dialog closes. The
    // events then let the shell finish the closing, and the earlier responder is restored before
    // this fixture and its own responder disappear.
    fView.reset();
    fDialog->Close();
    Shell().ProcessEvents();
    Shell().ProcessEvents();
    NSVorlith::SetExceptionResponder(fPrevious);
    NSLumShellUtils::CloseLumShell();
  }
  static NSLumShell::ILumShell& Shell() { return NSLumShellUtils::GetLumShell(); }
  void Mouse(EMouseAction action, std::int32_t x, std::int32_t y) {
    NSLumShell::SendMouse(&Shell(), fWindow, action, x, y);
  }
  void Key(std::uint32_t code) {
    NSLumShell::TKeyEvent key{};
    key.kind = NSLumShell::kKeyDownEvent;
    key.keyCode = code;
    // The code doubles as the text, which fits a letter such as 'k'.
    key.text[0] = static_cast<char16_t>(code);
    NSLumShell::SendKey(&Shell(), fWindow, key);
  }
  // One idle tick a second after the last, so that every bucket is due; the
  // auto-scroll steps also wait for their 60 ms on the clock.
  void Idle() {
    // Sleeping 61 ms makes the next auto-scroll step due. The view is tested first, because Idle
    // also runs after a test has dropped it.
    if (fView && fView->fTracking == ETracking::kAutoScroll) NSCorvane::SleepMilliseconds(61);
    fNow += 1000;
    // The idle time is simulated: fNow counts milliseconds, is turned into microseconds here and
    // moves on by a second per call without any waiting.
    NSCorvane::CIdleManager::GetInstance().RunIdle(NSCorvane::MicrosecondsToAbsolute(fNow * 1000));
  }
  std::vector<std::string> Log() {
    // Pending events run first, so a notification that arrives late is in the log too.
    Shell().ProcessEvents();
    return fLog;
  }

  CResponder fResponder;
  NSVorlith::IExceptionResponder* fPrevious = nullptr;
  CHostDialog* fDialog = nullptr;
  NSLumShell::IWindow* fWindow = nullptr;
  std::vector<std::string> fLog;
  std::shared_ptr<CDragView> fView;
  // Starts 1,000,000 ms ahead of the clock, so the simulated ticks lie later than real time during
  // a test.
  std::int64_t fNow = NSCorvane::GetMillisecondCount() + 1000000;
};

TEST_F(MouseCapture, CoalescedMovesDeliverTheNewestPositionPerTickAndTheLastBeforeTheRelease) {
  Mouse(EMouseAction::kPress, 10, 10);
  Mouse(EMouseAction::kMove, 20, 11);
  Mouse(EMouseAction::kMove, 30, 12);
  Mouse(EMouseAction::kMove, 40, 13);
  Idle();
  Idle();  // nothing new: nothing delivered
  Mouse(EMouseAction::kMove, 50, 14);
  Mouse(EMouseAction::kRelease, 50, 14);
  Idle();  // after the end the idle client is gone
  // The three moves before the first tick collapse into 40,13, and the second tick adds nothing.
  // The move to 50,14 never sees a tick, so the release delivers it just before the end. Reason 93
  // is the one for a released button.
  const std::vector<std::string> expected = {"press 1", "move 40,13", "move 50,14", "ended 93"};
  EXPECT_EQ(Log(), expected);
  EXPECT_TRUE(fResponder.fShown.empty());
}

TEST_F(MouseCapture, ADragStartedOnADoubleClickEndsReleasedAndKeepsItsLastMove) {
  fView->fTracking = ETracking::kDoubleClick;
  Mouse(EMouseAction::kPress, 10, 10);
  Mouse(EMouseAction::kRelease, 10, 10);
  // The second press at the same spot has a click count of 2 and starts the drag. No idle tick
  // runs in this test, so "move 60,10" can come only from the release.
  Mouse(EMouseAction::kPress, 10, 10);
  Mouse(EMouseAction::kMove, 60, 10);
  Mouse(EMouseAction::kRelease, 60, 10);
  const std::vector<std::string> expected = {"press 1", "press 2", "move 60,10", "ended 93"};
  EXPECT_EQ(Log(), expected);
}

TEST_F(MouseCapture, ACancelKeyEndsTheDragAndOtherKeysGoToTheTracker) {
  Mouse(EMouseAction::kPress, 10, 10);
  Mouse(EMouseAction::kMove, 20, 10);
  // The move to 20,10 is still waiting at this point, and it is delivered ahead of the key, so the
  // tracker sees both in the order of the input.
  Key('k');
  Key(NSLumShell::kKeyEscape);
  Mouse(EMouseAction::kMove, 30, 10);  // the capture is over: no more moves
  Mouse(EMouseAction::kRelease, 30, 10);
  Idle();
  // 'k' is code 107. Escape is not passed on as a key but ends the tracking with reason 92, which
  // tells a cancelled drag from a released one.
  const std::vector<std::string> expected = {"press 1", "move 20,10", "key 107", "ended 92"};
  EXPECT_EQ(Log(), expected);
  EXPECT_TRUE(fResponder.fShown.empty());
}

TEST_F(MouseCapture, AutoScrollStepsOutsideTheMarginAndFeedsTheDragAgain) {
  fView->fTracking = ETracking::kAutoScroll;
  Mouse(EMouseAction::kPress, 100, 100);
  Mouse(EMouseAction::kMove, 120, 100);  // inside the rectangle: moves at once, no scroll
  Idle();
  Mouse(EMouseAction::kMove, 52, 100);  // inside the 4-pixel margin band
  Idle();
  Mouse(EMouseAction::kMove, 270, 10);  // right of it; above it too, but only horizontal scrolls
  Idle();
  Mouse(EMouseAction::kRelease, 270, 10);
  Idle();
  // Moves arrive at once here, unlike in the click tracking. At x 52, left of 54, the tick scrolls
  // by -1 and repeats the move, as the content under the resting pointer has shifted. At 270,
  // right of 246, it scrolls by 1. The y of 10 lies above the rectangle but gives 0 on the
  // horizontal axis.
  const std::vector<std::string> expected = {"press 1",     "move 120,100", "move 52,100",
                                             "scroll -1,0", "move 52,100",  "move 270,10",
                                             "scroll 1,0",  "move 270,10",  "ended 93"};
  EXPECT_EQ(Log(), expected);
}

TEST_F(MouseCapture, AViewClosedMidDragHearsNothingMore) {
  for (ETracking tracking : {ETracking::kClick, ETracking::kAutoScroll}) {
    // Each pass compares the whole log, so the lines of the pass before have to go.
    fLog.clear();
    fView->fTracking = tracking;
    // Apart from the last press, so that this one is no double click.
    const std::int32_t x = tracking == ETracking::kClick ? 100 : 250;
    Mouse(EMouseAction::kPress, x, 100);
    Mouse(EMouseAction::kMove, 10, 100);
    // In click mode the move to 10,100 is still waiting for a tick here and must be dropped with
    // the view. Neither mode reports an end, because there is no tracker left to tell.
    fView.reset();  // the window's content goes while the button is held
    Idle();
    Mouse(EMouseAction::kMove, 5, 100);
    Key(NSLumShell::kKeyEscape);
    Mouse(EMouseAction::kRelease, 5, 100);
    Idle();
    Shell().ProcessEvents();
    // Without coalescing the move before the close was delivered at once.
    std::vector<std::string> expected = {"press 1"};
    if (tracking == ETracking::kAutoScroll) expected.push_back("move 10,100");
    EXPECT_EQ(fLog, expected);
    EXPECT_TRUE(fResponder.fShown.empty());
    // A fresh view serves the next pass, which sets its tracking mode at the top of the loop.
    fView = NSLumShellGlue::MakeSharedView(
        new CDragView(fDialog->GetRootView(), NSCorvane::TRect(0, 0, 300, 200), fLog));
  }
}

#ifdef SNIPORA_FAKE_SHELL
TEST_F(MouseCapture, ARefusedCaptureEndsTheTrackingAndRaises) {
  NSLumShellFake::GetFailures().beginMouseCapture = NSLumShell::kIllegalCallSequence;
  // The call is made directly and not from an input handler, so the exception reaches the test
  // instead of the responder.
  EXPECT_THROW(BeginClickTracking(*fView, fWindow, fView->GetIView()), NSVorlith::XIllegalCallSequence);
  NSLumShellFake::GetFailures().beginMouseCapture = NSLumShell::kOutOfMemory;
  EXPECT_ANY_THROW(BeginAutoScrollTracking(*fView, *fView, kAutoScrollBoth, fWindow, fView->GetIView()));
  // The tracker hears its end with reason 92 even though the capture never began, once per
  // attempt. Code that starts a tracking can thus leave its clean-up to TrackingEnded.
  const std::vector<std::string> expected = {"ended 92", "ended 92"};
  EXPECT_EQ(Log(), expected);
}
#endif

// The adapter's timing on its own, without the shell: a first step at once,
// then one step per 60 ms at most while the pointer rests outside.
TEST(AutoScroll, StepsAtMostEverySixtyMilliseconds) {
  std::vector<std::string> log;
  struct CTracker final : IMouseTracker, IAutoScrollable {
    explicit CTracker(std::vector<std::string>& log) : fLog(log) {}
    void MouseMoved(const NSCorvane::TPoint& p) override {
      // Only y is written, since the drags below keep x at 50 and differ in height alone.
      fLog.push_back("move " + std::to_string(int(p.y)));
    }
    void ModifiersChanged(std::uint32_t) override {}
    bool GetTrackingCursor(const NSCorvane::TPoint&, const NSCorvane::TPoint&,
                           NSLumShell::ICursor**) override {
      return false;
    }
    bool WantsMoveForEvent(const NSLumShell::TWheelEvent&) override { return false; }
    bool KeyDown(const NSLumShell::TKeyEvent&) override { return false; }
    void TrackingEnded(std::int32_t reason) override { fLog.push_back("ended " + std::to_string(reason)); }
    NSCorvane::TRect GetAutoScrollRect(const NSCorvane::TPoint&) override {
      return NSCorvane::TRect(0, 0, 100, 100);
    }
    bool AutoScroll(std::int32_t dx, std::int32_t dy) override {
      fLog.push_back("scroll " + std::to_string(dx) + "," + std::to_string(dy));
      // After a false answer the adapter does not repeat the move, as nothing under the pointer
      // has changed.
      return dy > 0;  // scrolling up finds nothing to scroll
    }
    std::vector<std::string>& fLog;
  } tracker(log);
  {
    // The adapter owns the inner capture, while both only refer to the tracker, which is declared
    // outside this block and outlives them. Leaving the block destroys the adapter in mid-drag,
    // and that produces the final "ended 92".
    CAutoScrollMouseCaptureAdapter adapter(std::make_unique<CMouseTrackingCapture>(tracker, false, false),
                                           tracker, kAutoScrollBoth);
    // The steps take their time as an argument, so the intervals are exact and the test need not
    // sleep.
    const std::int64_t start = NSCorvane::GetMillisecondCount();
    adapter.AutoScrollStepAt(start + 1);  // no drag yet
    NSLumShell::TMouseEvent drag{};
    drag.kind = NSLumShell::kMouseDrag;
    drag.x = 50;
    drag.y = 200;
    adapter.OnMouseDragged(drag);
    adapter.AutoScrollStepAt(start + 1);
    // This is 29 ms after the step at start + 1, so nothing happens. The next call comes exactly
    // 60 ms after that step and is due.
    adapter.AutoScrollStepAt(start + 30);
    adapter.AutoScrollStepAt(start + 61);
    drag.y = -3;
    adapter.OnMouseDragged(drag);
    adapter.AutoScrollStepAt(start + 200);
  }
  // The drag to y 200 is passed on at once, and the two due steps each scroll and repeat it. The
  // drag to y -3 is passed on as well, but its scroll upwards finds nothing and no second "move
  // -3" follows.
  const std::vector<std::string> expected = {"move 200", "scroll 0,1", "move 200",    "scroll 0,1",
                                             "move 200", "move -3",    "scroll 0,-1", "ended 92"};
  EXPECT_EQ(log, expected);
}

TEST(AutoScroll, DirectionsByAxisModeAndMargin) {
  // With the margin of 4 the quiet area runs from 14 to 106 across and from 24 to 216 down. The
  // limits themselves belong to it: x 14 gives 0, while 13.9 gives -1.
  const NSCorvane::TRect r(10, 20, 110, 220);
  struct {
    float x, y;
    std::int32_t mode, dx, dy;
  } const rows[] = {
      {13.9f, 100, kAutoScrollHorizontal, -1, 0}, {14, 100, kAutoScrollHorizontal, 0, 0},
      {106, 100, kAutoScrollHorizontal, 0, 0},    {106.1f, 100, kAutoScrollHorizontal, 1, 0},
      {50, 0, kAutoScrollHorizontal, 0, 0},       {50, 0, kAutoScrollVertical, 0, -1},
      {0, 0, kAutoScrollVertical, 0, -1},         {50, 217, kAutoScrollVertical, 0, 1},
      {0, 300, kAutoScrollBoth, -1, 1},           {200, 21, kAutoScrollBoth, 1, -1},
      {50, 100, kAutoScrollBoth, 0, 0},
  };
  for (const auto& row : rows) {
    // Starting at 7 shows that both results are written in each case, also the 0 for an axis that
    // the mode leaves out.
    std::int32_t dx = 7, dy = 7;
    GetAutoScrollDirection(NSCorvane::TPoint{row.x, row.y}, r, row.mode, dx, dy);
    EXPECT_EQ(dx, row.dx) << row.x << "," << row.y << " mode " << row.mode;
    EXPECT_EQ(dy, row.dy) << row.x << "," << row.y << " mode " << row.mode;
  }
}

}  // namespace
