// Program views over the shell: registry, behaviour proxy, geometry and bridge
// captures. Built twice: against the headless shell and against the Qt shell.
#include "gui/glue/ViewGlue.h"
#include "gui/glue/WindowGlue.h"
#include "platform/lumshell/LumShellTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace NSLumShellGlue;
using NSLumShell::kOK;
using NSLumShell::TResult;

namespace {

// Bare 400 by 300 dialog whose root view is the parent of the views under test. The second
// constructor argument is ignored; it is there only to fit the call that RunModalDialog makes.
class CHostDialog final : public CABCModalDialog {
 public:
  CHostDialog(NSLumShell::IModalDialog* dialog, const int&) : CABCModalDialog(dialog, 400, 300, u"Views") {}
};

// Stands in for the program's alert: it records each message that would have been shown. An
// exception not derived from std::exception is logged as "?", so a test can tell it from one with
// a text.
class CResponder final : public NSVorlith::IExceptionResponder {
 public:
  void RespondToException(const std::exception& e) override { fShown.emplace_back(e.what()); }
  void RespondToUnknownException() override { fShown.emplace_back("?"); }
  std::vector<std::string> fShown;
};

// Throws from every operation when asked to; counts what reached it.
class CTestView : public CABCView {
 public:
  CTestView(CABCView& parent, const NSCorvane::TRect& frame) : CABCView(parent, frame, "CTestView") {}
  void Draw(NSLumShell::IDrawTools*) override { Hit(); }
  void DrawOverlay(NSLumShell::IDrawTools*) override { Hit(); }
  void Moved(std::int32_t, std::int32_t) override { Hit(); }
  void ActivationChanged(bool) override { Hit(); }
  void FocusChanged(bool) override { Hit(); }
  // The hit is counted first, because after the reset this object may already be destroyed. From
  // there on the method touches no member and only returns a constant.
  bool MouseDown(const NSLumShell::TMouseEvent&) override {
    Hit();
    if (fSelf) fSelf->reset();  // the last owner lets go from inside the callback
    return true;
  }
  std::vector<NSCorvane::TRect> GetOpaqueRects() override {
    Hit();
    // Fractional edges on purpose: 1.9 and 40.1 must come out of the proxy as 1 and 40, which
    // shows truncation rather than rounding.
    return {NSCorvane::TRect(1.9f, 2.2f, 30.7f, 40.1f)};
  }
  // The comma runs Hit() before the answer is formed, so with fThrow set no value is returned at
  // all and the proxy has to supply the result itself.
  bool MouseWheel(const NSLumShell::TWheelEvent&) override { return Hit(), true; }
  bool MouseMoved(const NSLumShell::TMouseEvent&, std::int32_t) override { return Hit(), true; }
  void MouseInsideChanged(bool) override { Hit(); }
  bool GetCursor(const NSLumShell::TMouseEvent&, std::int32_t, NSLumShell::ICursor*& out) override {
    Hit();
    out = nullptr;
    return true;
  }
  bool KeyDown(const NSLumShell::TKeyEvent&) override { return Hit(), true; }
  void OnShellEvent(std::int64_t) override { Hit(); }
  bool HandleCommand(const NSLumShell::TCommandEvent&) override { return Hit(), true; }
  void* GetShellObject() override { return Hit(), this; }

  // Counts before it throws, so a callback that fails still shows up in fHits as having reached
  // the view.
  void Hit() {
    ++fHits;
    if (fThrow) throw std::invalid_argument("view failed");
  }
  int fHits = 0;
  bool fThrow = false;
  // Points at the test's own shared_ptr variable, not at a copy, so resetting it in MouseDown
  // drops the very reference that the test holds. Null means the view stays alive.
  std::shared_ptr<CTestView>* fSelf = nullptr;
};

class CCollector final : public NSLumShell::IRectCollector {
 public:
  // Copies the rectangles, as the test reads them after the call has returned. assign replaces
  // earlier contents, so repeated calls do not add up.
  TResult SetRects(const NSLumShell::TIntRect* rects, std::int32_t count) override {
    fRects.assign(rects, rects + count);
    return kOK;
  }
  std::vector<NSLumShell::TIntRect> fRects;
};

struct ViewGlue : ::testing::Test {
  // The shell must be open before any dialog exists. The recording responder goes in before the
  // dialog is run, so that exceptions from its first callbacks are recorded too.
  void SetUp() override {
    NSLumShellUtils::OpenLumShell();
    fPrevious = NSVorlith::GetExceptionResponder();
    NSVorlith::SetExceptionResponder(&fResponder);
    // With kModalReturnAtOnce the call comes back while the dialog is still open, so each test
    // drives the events itself instead of sitting in a modal loop.
    fDialog = RunModalDialog<CHostDialog>(nullptr, NSLumShell::kModalReturnAtOnce, 0, 0);
    ASSERT_NE(fDialog, nullptr);
    fWindow = fDialog->GetIWindow();
  }
  // Undoes SetUp in reverse. Events are pumped while fResponder is still installed, so late
  // callbacks report to a living object; it is a member of this fixture and must be replaced
  // before the fixture goes. The shell closes last.
  void TearDown() override {
    fDialog->Close();
    Shell().ProcessEvents();
    Shell().ProcessEvents();
    NSVorlith::SetExceptionResponder(fPrevious);
    NSLumShellUtils::CloseLumShell();
  }
  static NSLumShell::ILumShell& Shell() { return NSLumShellUtils::GetLumShell(); }
  // MakeSharedView is the handover: until a view has passed through it, the behaviour proxy keeps
  // callbacks away from it. The returned pointer is the test's reference, and resetting it lets
  // the view go.
  std::shared_ptr<CTestView> Make(const NSCorvane::TRect& frame) {
    return MakeSharedView(new CTestView(fDialog->GetRootView(), frame));
  }
  // Reads the geometry and words back from the shell's side, so tests compare what the shell was
  // told and not what the program view remembers.
  NSLumShell::TViewRecord Record(const CABCView& view) {
    NSLumShell::TViewRecord record{};
    view.GetIView()->GetViewRecord(&record);
    return record;
  }
  CResponder fResponder;
  NSVorlith::IExceptionResponder* fPrevious = nullptr;
  CHostDialog* fDialog = nullptr;
  NSLumShell::IWindow* fWindow = nullptr;
};

TEST_F(ViewGlue, TheRegistryLeadsFromEveryShellViewToItsProgramViewUntilItIsGone) {
  auto view = Make(NSCorvane::TRect(10, 10, 50, 50));
  // Kept beyond the reset below, when it serves only as a lookup key and is not called through.
  NSLumShell::IView* shellView = view->GetIView();
  EXPECT_EQ(LookupView(shellView), view.get());
  EXPECT_EQ(&LookupViewOrThrow(shellView), view.get());
  EXPECT_EQ(view->GetParentView(), &fDialog->GetRootView());
  EXPECT_EQ(view->GetWindow(), fDialog);
  EXPECT_EQ(LookupView(nullptr), nullptr);
  view.reset();
  EXPECT_EQ(LookupView(shellView), nullptr);
  // Written out instead of EXPECT_THROW because the message matters as well as the type.
  // LookupView answers null for the same forgotten pointer, while LookupViewOrThrow must raise
  // range_error.
  try {
    LookupViewOrThrow(shellView);
    ADD_FAILURE() << "a forgotten view was found";
  } catch (const std::range_error& e) {
    EXPECT_STREQ(e.what(), "Unknown IView instance");
  }
}

TEST_F(ViewGlue, NothingReachesAViewBeforeItIsHandedOver) {
  auto* raw = new CTestView(fDialog->GetRootView(), NSCorvane::TRect(0, 0, 100, 100));
  NSLumShell::IViewBehavior* behavior = NSLumShell::GetViewBehavior(raw->GetIView());
  ASSERT_NE(behavior, nullptr);
  // Starts at 7 so that the 0 expected below proves the proxy wrote the answer. The call itself
  // succeeds with kOK; it just reports the event as not handled and leaves fHits at 0.
  std::int32_t handled = 7;
  EXPECT_EQ(behavior->MouseDown(NSLumShell::TMouseEvent{}, &handled), kOK);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(raw->fHits, 0);
  // Never handed over: the view takes its own shell view down.
  NSLumShell::IView* shellView = raw->GetIView();
  delete raw;
  EXPECT_EQ(LookupView(shellView), nullptr);
  Shell().ProcessEvents();
}

// Callbacks that carry user input show an exception and report the event
// handled; all others answer the exception's code.
TEST_F(ViewGlue, ExceptionsInCallbacksBecomeAlertsOrCodes) {
  auto view = Make(NSCorvane::TRect(0, 0, 100, 100));
  view->fThrow = true;
  NSLumShell::IViewBehavior* b = NSLumShell::GetViewBehavior(view->GetIView());
  ASSERT_NE(b, nullptr);
  const NSLumShell::TMouseEvent mouse{};
  const NSLumShell::TWheelEvent wheel{};
  const NSLumShell::TKeyEvent key{};
  const NSLumShell::TCommandEvent command{};
  CCollector collector;
  // One proxy call and the group it belongs to. input selects which of the two contracts the loop
  // checks: alert and handled, or error code and silence.
  struct TCase {
    const char* name;
    std::function<TResult(std::int32_t*)> call;
    bool input;
  };
  NSLumShell::ICursor* cursor = nullptr;
  void* object = nullptr;
  // The lambdas capture by reference, so the proxy, the events, the collector and both out
  // pointers must live until the loop ends. Calls without a handled flag ignore their argument.
  const std::vector<TCase> cases = {
      {"Draw", [&](std::int32_t*) { return b->Draw(nullptr); }, false},
      {"DrawOverlay", [&](std::int32_t*) { return b->DrawOverlay(nullptr); }, false},
      {"Moved", [&](std::int32_t*) { return b->Moved(1, 1); }, false},
      {"ActivationChanged", [&](std::int32_t*) { return b->ActivationChanged(1); }, false},
      {"FocusChanged", [&](std::int32_t*) { return b->FocusChanged(1); }, false},
      {"MouseInsideChanged", [&](std::int32_t*) { return b->MouseInsideChanged(1); }, false},
      {"ShellEvent", [&](std::int32_t*) { return b->ShellEvent(5); }, false},
      {"GetOpaqueRects", [&](std::int32_t*) { return b->GetOpaqueRects(&collector); }, false},
      {"GetShellObject", [&](std::int32_t*) { return b->GetShellObject(&object); }, false},
      {"MouseMoved", [&](std::int32_t* h) { return b->MouseMoved(mouse, 8000, h); }, false},
      {"GetCursor", [&](std::int32_t* h) { return b->GetCursor(mouse, 8000, h, &cursor); }, false},
      {"MouseDown", [&](std::int32_t* h) { return b->MouseDown(mouse, h); }, true},
      {"MouseWheel", [&](std::int32_t* h) { return b->MouseWheel(wheel, h); }, true},
      {"KeyDown", [&](std::int32_t* h) { return b->KeyDown(key, h); }, true},
      {"HandleCommand", [&](std::int32_t* h) { return b->HandleCommand(command, h); }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, because the comparison below expects exactly one message and would
    // otherwise see those of earlier cases.
    fResponder.fShown.clear();
    // 5 is a marker. Calls that take no flag leave it alone and others may reset it to 0, so both
    // values pass in the error branch; what must not appear there is 1.
    std::int32_t handled = 5;
    const TResult result = c.call(&handled);
    if (c.input) {
      EXPECT_EQ(result, kOK);
      EXPECT_EQ(handled, 1);
      EXPECT_EQ(fResponder.fShown, std::vector<std::string>{"view failed"});
    } else {
      // The code is derived from the exception's type: Hit() throws std::invalid_argument, which
      // arrives as kInvalidArgument.
      EXPECT_EQ(result, NSLumShell::kInvalidArgument);
      EXPECT_TRUE(fResponder.fShown.empty());
      EXPECT_TRUE(handled == 5 || handled == 0) << handled;
    }
  }
  // Without the exception the answers pass through, rectangles truncated.
  view->fThrow = false;
  ASSERT_EQ(b->GetOpaqueRects(&collector), kOK);
  ASSERT_EQ(collector.fRects.size(), 1u);
  EXPECT_EQ(collector.fRects[0].left, 1);
  EXPECT_EQ(collector.fRects[0].bottom, 40);
  ASSERT_EQ(b->GetShellObject(&object), kOK);
  EXPECT_EQ(object, view.get());
}

TEST_F(ViewGlue, AViewReleasedInItsOwnMouseDownIsNeverUsedAfterwards) {
  auto view = Make(NSCorvane::TRect(20, 20, 120, 120));
  NSLumShell::IView* shellView = view->GetIView();
  // view is the only owner, so MouseDown empties this variable while the shell is still inside the
  // callback. The proxy must get through the rest of that call without the program view.
  view->fSelf = &view;
  ASSERT_TRUE(NSLumShell::SendMouse(&Shell(), fWindow, NSLumShell::EMouseAction::kPress, 50, 50));
  // The release comes when the view is already gone, so it must not be routed to the old object by
  // way of the press that started there.
  NSLumShell::SendMouse(&Shell(), fWindow, NSLumShell::EMouseAction::kRelease, 50, 50);
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(LookupView(shellView), nullptr);
  Shell().ProcessEvents();
  EXPECT_TRUE(fResponder.fShown.empty());
}

TEST_F(ViewGlue, BoundsAreTruncatedAndClampedIntoTheShellsIntegers) {
  // The right edge, 5.0, lies left of the left edge, 10.9. After truncation right would be 5 and
  // is raised to left, giving 10, so the shell sees an empty width and not a negative one.
  auto view = Make(NSCorvane::TRect(10.9f, 20.2f, 5.0f, 30.99f));
  NSLumShell::TViewRecord record = Record(*view);
  EXPECT_EQ(record.left, 10);
  EXPECT_EQ(record.top, 20);
  EXPECT_EQ(record.right, 10);  // right is never left of left
  EXPECT_EQ(record.bottom, 30);
  const float inf = std::numeric_limits<float>::infinity();
  // Covers values that an integer cast cannot take: -1e20 becomes the smallest int32, NaN becomes
  // 0, and 3e9 and infinity both become the largest int32.
  view->SetBounds(NSCorvane::TRect(-1e20f, std::nanf(""), 3e9f, inf));
  record = Record(*view);
  EXPECT_EQ(record.left, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(record.top, 0);
  EXPECT_EQ(record.right, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(record.bottom, std::numeric_limits<std::int32_t>::max());
  // No result to compare: the call passes if infinite and NaN edges get through without an
  // exception.
  view->InvalidateRect(NSCorvane::TRect(-inf, -1e30f, inf, std::nanf("")));
  // 2147483520 is the largest float below 2 to the power 31, as floats are 128 apart there, so it
  // must pass unclamped. -7.9 giving -7 shows truncation toward zero; rounding down would give -8.
  EXPECT_EQ(ToShellCoordinate(2147483520.0f), 2147483520);
  EXPECT_EQ(ToShellCoordinate(-2147483648.0f), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(ToShellCoordinate(-7.9f), -7);

  view->SetBounds(NSCorvane::TRect(0, 0, 50, 50));
  // The answer tells what changed: 0 for the same rectangle, 1 for a move at equal size (50 by 50
  // shifted to 5, 6), and 2 once the size differs, whether or not the position changes as well.
  EXPECT_EQ(view->MoveAndResize(NSCorvane::TRect(0, 0, 50, 50)), 0);
  EXPECT_EQ(view->MoveAndResize(NSCorvane::TRect(5, 6, 55, 56)), 1);
  EXPECT_EQ(view->GetBounds(), NSCorvane::TRect(5, 6, 55, 56));
  EXPECT_EQ(view->MoveAndResize(NSCorvane::TRect(5, 6, 80, 90)), 2);
  EXPECT_EQ(view->MoveAndResize(NSCorvane::TRect(0, 0, 10, 10)), 2);
  EXPECT_EQ(view->GetBounds(), NSCorvane::TRect(0, 0, 10, 10));
}

TEST_F(ViewGlue, RecordWordsAndHelpTexts) {
  auto view = Make(NSCorvane::TRect(0, 0, 10, 10));
  view->SetDrawMode(NSLumShell::kDrawModeContainer);
  view->SetViewRecordWord5(1351);
  view->SetViewRecordWord6(6901);
  view->SetViewFlags(4 | 1);
  view->SetEnabled(false);
  const NSLumShell::TViewRecord record = Record(*view);
  EXPECT_EQ(record.drawMode, NSLumShell::kDrawModeContainer);
  EXPECT_EQ(record.word5, 1351);
  EXPECT_EQ(record.word6, 6901);
  // 5 was set and 4 is left after SetEnabled(false): disabling takes out bit 1 and must leave the
  // other bits alone.
  EXPECT_EQ(view->GetViewFlags(), 4u);
  // The limit is tested from both sides: 1023 characters are accepted and 1024 throw.
  EXPECT_NO_THROW(view->SetHelpText(TUTF16String(1023, u'h')));
  EXPECT_THROW(view->SetHelpText(TUTF16String(1024, u'h')), std::invalid_argument);
}

class CBridge final : public CViewBridge {
 public:
  CBridge(CABCView& parent, const NSCorvane::TRect& frame) : CViewBridge(parent, frame, "CBridge") {}
  // Asks for the capture twice in one press. The second request must be refused while the first is
  // running, which the log shows as "captured" followed by "not twice".
  bool MouseDown(const NSLumShell::TMouseEvent&) override {
    fLog.push_back("down");
    if (fCapture) {
      fLog.push_back(BeginMouseCapture(*this) ? "captured" : "refused");
      fLog.push_back(BeginMouseCapture(*this) ? "captured again" : "not twice");
    }
    return true;
  }
  bool KeyDown(const NSLumShell::TKeyEvent& event) override {
    fLog.push_back("key " + std::to_string(event.keyCode));
    return true;
  }
  void CaptureMouseDragged(const NSLumShell::TMouseEvent& event) override {
    fLog.push_back("drag " + std::to_string(event.x));
  }
  void CaptureMouseUp(const NSLumShell::TMouseEvent&, std::int32_t reason) override {
    fLog.push_back("up " + std::to_string(reason));
  }
  std::vector<std::string> fLog;
  bool fCapture = true;
};

TEST_F(ViewGlue, ABridgeCapturesTheMouseOnceAndHearsCancelKeysOnly) {
  auto bridge = MakeSharedView(new CBridge(fDialog->GetRootView(), NSCorvane::TRect(0, 0, 100, 100)));
  // A bridge that does not override GetOpaqueRects reports its whole bounds as one opaque
  // rectangle.
  EXPECT_EQ(bridge->GetOpaqueRects(), std::vector<NSCorvane::TRect>{bridge->GetBounds()});
  using NSLumShell::EMouseAction;
  NSLumShell::SendMouse(&Shell(), fWindow, EMouseAction::kPress, 10, 10);
  // x is 150 while the bridge is only 100 wide, so this move arrives only because of the capture,
  // as "drag 150".
  NSLumShell::SendMouse(&Shell(), fWindow, EMouseAction::kMove, 150, 10);
  NSLumShell::TKeyEvent key{};
  key.kind = NSLumShell::kKeyDownEvent;
  key.keyCode = 'a';
  key.text[0] = u'a';
  NSLumShell::SendKey(&Shell(), fWindow, key);
  // Built afresh so that the text of the 'a' event does not travel with the Escape key. Only
  // Escape, code 27, may appear in the log; the letter must not.
  key = NSLumShell::TKeyEvent{};
  key.kind = NSLumShell::kKeyDownEvent;
  key.keyCode = NSLumShell::kKeyEscape;
  NSLumShell::SendKey(&Shell(), fWindow, key);
  NSLumShell::SendMouse(&Shell(), fWindow, EMouseAction::kRelease, 160, 10);
  Shell().ProcessEvents();
  const std::vector<std::string> expected = {"down", "captured", "not twice", "drag 150", "key 27", "up 55"};
  EXPECT_EQ(bridge->fLog, expected);
}

TEST_F(ViewGlue, ABridgeReleasedDuringItsCaptureHearsNothingMore) {
  auto bridge = MakeSharedView(new CBridge(fDialog->GetRootView(), NSCorvane::TRect(0, 0, 100, 100)));
  using NSLumShell::EMouseAction;
  NSLumShell::SendMouse(&Shell(), fWindow, EMouseAction::kPress, 10, 10);
  // Drops the test's reference between press and release. The log cannot be read any more, so the
  // test can only ask that the following events raise no alert.
  bridge.reset();
  NSLumShell::SendMouse(&Shell(), fWindow, EMouseAction::kMove, 150, 10);
  NSLumShell::SendMouse(&Shell(), fWindow, EMouseAction::kRelease, 160, 10);
  Shell().ProcessEvents();
  EXPECT_TRUE(fResponder.fShown.empty());
}

TEST_F(ViewGlue, CommandsGoFromTheFocusedViewToItsParents) {
  auto outer = Make(NSCorvane::TRect(0, 0, 200, 200));
  auto inner = MakeSharedView(new CTestView(*outer, NSCorvane::TRect(10, 10, 50, 50)));
  // Or-ed in to keep the flags the view already has, and set before focus is asked for.
  inner->SetViewFlags(inner->GetViewFlags() | 2);
  inner->TakeFocus();
  EXPECT_EQ(fDialog->GetFocusedView(), inner.get());
  if (!fDialog->IsActive()) GTEST_SKIP() << "no active window on this platform";
  inner->DispatchCommand(777);
  // Any callback counts as a hit, a focus change for example, so the inner count is only given a
  // lower bound. The inner view's HandleCommand returns true, so the command stops there and the
  // outer view stays at 0.
  EXPECT_GE(inner->fHits, 1);
  EXPECT_EQ(outer->fHits, 0);
}

}  // namespace

#ifdef SNIPORA_FAKE_SHELL
#include "platform/lumshell/LumShellMenusFake.h"

namespace {

TEST_F(ViewGlue, PopupMenusShowNoShortcutsAndAnswerTheChosenItem) {
  auto view = Make(NSCorvane::TRect(0, 0, 100, 100));
  NSLumShell::TShortcut shortcut{};
  shortcut.keyText[0] = u'c';
  const std::vector<NSLumShell::TMenuItem> items = {
      NSLumShell::TMenuItem(-1, u"Copy", 2, 50012, &shortcut, 0),
      NSLumShell::TMenuItem(-1, u"Paste", 2, 50013)};
  // The choice is set beforehand because TrackPopupMenu answers within the call and leaves no
  // moment to pick an item.
  NSLumShellFake::SetPopupMenuChoice(1);
  std::int32_t index = -1;
  EXPECT_TRUE(view->TrackPopupMenu(NSCorvane::TPoint(10.7f, 20.2f), true, items, index));
  EXPECT_EQ(index, 1);
  ASSERT_EQ(NSLumShellFake::GetLastPopupMenu().size(), 2u);
  // The shell receives the items with their shortcuts blanked, which has to happen on a copy.
  EXPECT_EQ(NSLumShellFake::GetLastPopupMenu()[0].shortcut.keyText[0], 0);
  EXPECT_EQ(items[0].shortcut.keyText[0], u'c');  // the caller's items stay as they were
  // -1 stands for a menu closed without a choice, and TrackPopupMenu then returns false.
  NSLumShellFake::SetPopupMenuChoice(-1);
  EXPECT_FALSE(view->TrackPopupMenu(NSCorvane::TPoint(1, 1), false, items, index));
}

}  // namespace
#endif
