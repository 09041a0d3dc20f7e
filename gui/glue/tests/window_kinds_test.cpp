// Modal and modeless dialogs and document windows through the glue. Built
// twice: against the headless shell and against the Qt shell.
#include "gui/glue/WindowGlue.h"
#include "platform/lumshell/LumShellTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef SNIPORA_FAKE_SHELL
#include "platform/lumshell/LumShellFake.h"
#endif

using namespace NSLumShellGlue;
using NSLumShell::TIntRect;

namespace NSLumShell {
// gtest's comparison templates find this operator through the namespace of its arguments, so it
// has to sit in NSLumShell and not in the unnamed namespace below.
bool operator==(const TIntRect& a, const TIntRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Lets a failed EXPECT_EQ print the four edges in readable form, and lets a test stream a
// rectangle into its own failure message.
std::ostream& operator<<(std::ostream& out, const TIntRect& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace NSLumShell

namespace {

// Stands in for the program's failure display and keeps the messages, so a test can check what
// would have been shown. The text is copied because the exception is gone once the call returns;
// "?" marks something thrown that was not a std::exception.
class CResponder final : public NSVorlith::IExceptionResponder {
 public:
  void RespondToException(const std::exception& e) override { fShown.emplace_back(e.what()); }
  void RespondToUnknownException() override { fShown.emplace_back("?"); }
  std::vector<std::string> fShown;
};

// The dialog keeps its own copy of this struct, so results travel back through the two pointers
// into the test's locals. Those locals stay readable after the dialog has been destroyed. A null
// pointer means the test does not want that result.
struct TDialogData {
  std::int32_t width = 300, height = 160;
  TUTF16String title = u"Dialog";
  int* answer = nullptr;  // 1 OK, 2 Cancel
  bool* gone = nullptr;   // set by the destructor
  bool useAfterClose = false;
};

// Return answers OK and Escape Cancel, each closing the dialog from inside its
// own key callback and then still using its own fields.
class COkCancelDialog final : public CABCModalDialog {
 public:
  COkCancelDialog(NSLumShell::IModalDialog* dialog, const TDialogData& data)
      : CABCModalDialog(dialog, data.width, data.height, data.title), fData(data) {}
  // Tells the test about the destruction without it having to touch the freed dialog.
  ~COkCancelDialog() override {
    if (fData.gone) *fData.gone = true;
  }

 protected:
  bool KeyDown(const NSLumShell::TKeyEvent& event) override {
    const int code = event.keyCode == NSLumShell::kKeyReturn   ? 1
                     : event.keyCode == NSLumShell::kKeyEscape ? 2
                                                               : 0;
    // Other keys are reported as not handled and change nothing.
    if (code == 0) return false;
    // Closing comes before the two field accesses on purpose: if Close() destroyed the dialog at
    // once, the lines below would work on freed memory.
    Close();
    // Still alive until this callback has returned.
    if (fData.answer) *fData.answer = code;
    ++fKeys;
    return true;
  }

 private:
  TDialogData fData;
  int fKeys = 0;
};

// Keeps only the gone pointer; size and title go straight to the base class. Nothing here closes
// the palette, so the test has to do it.
class CPalette final : public CABCModelessDialog {
 public:
  CPalette(NSLumShell::IModelessDialog* dialog, const TDialogData& data)
      : CABCModelessDialog(dialog, data.width, data.height, data.title), fGone(data.gone) {}
  ~CPalette() override {
    if (fGone) *fGone = true;
  }
  bool* fGone;
};

// The log is borrowed and is written to as late as the window's destructor, so it must outlive the
// window.
struct TDocumentData {
  std::int32_t width = 500, height = 300;
  bool failToClose = false;
  std::vector<std::string>* log = nullptr;
};

class CDocument final : public CABCDocumentWindow {
 public:
  CDocument(NSLumShell::IDocumentWindow* window, const TDocumentData& data)
      : CABCDocumentWindow(window, data.width, data.height, u"Document"), fData(data) {}
  ~CDocument() override {
    if (fData.log) fData.log->push_back("document gone");
  }
  // With failToClose set, the first request is logged and throws, leaving the window open; the
  // second is logged and closes it. The flag is cleared before the throw because nothing after the
  // throw runs.
  void CloseRequested(std::int32_t reason) override {
    if (fData.log) fData.log->push_back("close asked " + std::to_string(reason));
    if (fData.failToClose) {
      fData.failToClose = false;
      throw std::runtime_error("cannot close");
    }
    Close();
  }
  // Logs whichever command arrives but claims only command 1. A command such as 50004 returns
  // false and is left for the next handler.
  bool Command(const NSLumShell::TCommandEvent& event) override {
    if (fData.log) fData.log->push_back("window command " + std::to_string(event.commandID));
    return event.commandID == 1;
  }
  TDocumentData fData;
};

// Opens the shell for a test and routes failures into fResponder. TearDown undoes this in an order
// that matters: windows first, then the hooks, then the responder, and the shell last.
struct WindowKinds : ::testing::Test {
  void SetUp() override {
    NSLumShellUtils::OpenLumShell();
    // Kept so that TearDown can put it back. The responder set on the next line is a member of
    // this fixture and must not stay installed after the fixture is destroyed.
    fPrevious = NSVorlith::GetExceptionResponder();
    NSVorlith::SetExceptionResponder(&fResponder);
  }
  void TearDown() override {
    // Sweeps up document windows a test left open, including after a failed ASSERT. Dialogs are
    // not covered here, so tests close those themselves.
    for (CABCDocumentWindow* window : GetGlueDocumentWindowsZ()) window->Close();
    // Closing a window does not destroy it on the spot. The event rounds let the destruction
    // finish while the log, the hooks and the shell still exist.
    Shell().ProcessEvents();
    Shell().ProcessEvents();
    // The script and run behavior belong to the tests, so the shell must not keep pointing at
    // them.
    NSLumShell::SetScriptedResponder(&Shell(), nullptr);
    NSLumShell::SetRunBehaviorForTests(&Shell(), nullptr);
    NSVorlith::SetExceptionResponder(fPrevious);
    NSLumShellUtils::CloseLumShell();
  }
  static NSLumShell::ILumShell& Shell() { return NSLumShellUtils::GetLumShell(); }
  static TIntRect MainWorkArea() {
    NSLumShell::TScreenList screens{};
    Shell().GetScreens(&screens);
    return screens.screens[screens.mainIndex].workArea;
  }
  // A template, so it accepts whichever properties struct has the four frame fields.
  template <class TProperties>
  static TIntRect Frame(const TProperties& p) {
    return TIntRect{p.frameLeft, p.frameTop, p.frameRight, p.frameBottom};
  }
  CResponder fResponder;
  NSVorlith::IExceptionResponder* fPrevious = nullptr;
  // Outlives the windows that TearDown closes.
  std::vector<std::string> fLog;
};

// Answers a dialog by pressing one fixed key, whatever text the shell passes in; an alert gets a
// default step.
class CKeyScript final : public NSLumShell::IScriptedResponder {
 public:
  explicit CKeyScript(std::uint32_t key) {
    fStep.action = NSLumShell::TScriptStep::kPressKey, fStep.key.keyCode = key;
  }
  NSLumShell::TScriptStep AnswerAlert(const NSLumShell::TAlertRequest&, int) override { return {}; }
  NSLumShell::TScriptStep AnswerDialog(const std::u16string&) override { return fStep; }
  NSLumShell::TScriptStep fStep;
};

// Runs the dialog twice, once per key, and expects the code that KeyDown assigns to it.
TEST_F(WindowKinds, AModalDialogsOkAndCancelEndItWithTheirCodes) {
  for (const auto& [key, code] :
       {std::pair{NSLumShell::kKeyReturn, 1}, std::pair{NSLumShell::kKeyEscape, 2}}) {
    SCOPED_TRACE(code);
    CKeyScript script(key);
    // The script's constructor fills in only the action and the key code, so the event kind is
    // added here.
    script.fStep.key.kind = NSLumShell::kKeyDownEvent;
    // Has to be installed before the dialog opens: the call below returns only once the dialog has
    // closed, so the test gets no later chance to send a key.
    NSLumShell::SetScriptedResponder(&Shell(), &script);
    int answer = 0;
    bool gone = false;
    TDialogData data;
    data.answer = &answer;
    data.gone = &gone;
    // The result is null because the dialog no longer exists when the call returns; its outcome
    // comes back through answer and gone.
    EXPECT_EQ(RunModalDialog<COkCancelDialog>(nullptr, NSLumShell::kModalRunUntilClosed, 0, data), nullptr);
    EXPECT_EQ(answer, code);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(GetModalDialogsZ().empty());
    EXPECT_EQ(CABCModalDialog::GetOpenModalDialogCount(), 0);
  }
}

TEST_F(WindowKinds, AWindowClosedInItsOwnCallbackIsForgottenAndFreedAfterwards) {
  int answer = 0;
  bool gone = false;
  TDialogData data;
  data.answer = &answer;
  data.gone = &gone;
  // Returning at once gives the test the open dialog, so it can send the key itself and look at
  // the state between steps.
  auto* dialog = RunModalDialog<COkCancelDialog>(nullptr, NSLumShell::kModalReturnAtOnce, 0, data);
  ASSERT_NE(dialog, nullptr);
  // Fetched while the dialog is alive. After the close it serves only as a key for the lookups.
  NSLumShell::IWindow* window = dialog->GetIWindow();
  EXPECT_EQ(&LookupWindow(window), dialog);
  NSLumShell::TKeyEvent escape{};
  escape.kind = NSLumShell::kKeyDownEvent;
  escape.keyCode = NSLumShell::kKeyEscape;
  ASSERT_TRUE(NSLumShell::SendKey(&Shell(), window, escape));
  // The answer is already there before events run, so KeyDown was called from inside SendKey.
  EXPECT_EQ(answer, 2);
  Shell().ProcessEvents();
  Shell().ProcessEvents();
  EXPECT_TRUE(gone);
  // The two lookups differ for a forgotten window: one returns null, the other throws.
  EXPECT_EQ(LookupWindowOrNull(window), nullptr);
  EXPECT_THROW(LookupWindow(window), std::range_error);
}

TEST_F(WindowKinds, AModelessDialogStaysOpenWhileEventsRun) {
  bool gone = false;
  TDialogData data;
  data.gone = &gone;
  // Longer than the properties can report. The title reads back as 1023 characters below, so it is
  // cut and not refused.
  data.title = TUTF16String(1500, u'p');
  CPalette* palette = OpenModelessDialog<CPalette>(data);
  ASSERT_NE(palette, nullptr);
  // More rounds than the two that are enough to destroy a closed window elsewhere in these tests,
  // so a palette that closed by itself would be noticed.
  for (int i = 0; i < 5; ++i) Shell().ProcessEvents();
  EXPECT_FALSE(gone);
  NSLumShell::IWindow* window = palette->GetIWindow();
  EXPECT_EQ(&LookupWindow(window), palette);
  const NSLumShell::TWindowProperties properties = palette->GetWindowProperties();
  EXPECT_EQ(std::u16string(properties.title).size(), 1023u);
  EXPECT_EQ(properties.windowKind, NSLumShell::kWindowKindDialog);
  // The default size of 300 by 160 comes back as a lower bound on the width and an upper bound on
  // the height.
  EXPECT_EQ(properties.minWidth, 300);
  EXPECT_EQ(properties.maxHeight, 160);
  palette->BringToFront();
  palette->Close();
  Shell().ProcessEvents();
  Shell().ProcessEvents();
  EXPECT_TRUE(gone);
  EXPECT_EQ(LookupWindowOrNull(window), nullptr);
}

TEST_F(WindowKinds, DocumentWindowsAreFoundFrontToBackAndForgottenAfterClosing) {
  std::vector<std::string>& log = fLog;
  TDocumentData data;
  data.log = &log;
  CDocument* first = CreateDocumentWindow<CDocument>(data);
  CDocument* second = CreateDocumentWindow<CDocument>(data);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The window created last is in front, so it comes first in the list.
  EXPECT_EQ(GetGlueDocumentWindowsZ(), (std::vector<CABCDocumentWindow*>{second, first}));
  EXPECT_EQ(GetDocumentWindowsZ().size(), 2u);
  EXPECT_EQ(&LookupWindow(first->GetIWindow()), first);
  // A document window acts as the parent for its own dialogs.
  EXPECT_EQ(first->GetDialogParent(), first->GetIWindow());
  // The content got its size at the top-left corner the shell chose.
  const NSLumShell::TWindowProperties p = first->GetWindowProperties();
  // The reported frame includes the window's borders, so it is converted before being compared
  // with the requested 500 by 300.
  const TIntRect content = first->FrameToContentRect(Frame(p));
  EXPECT_EQ(content.right - content.left, 500);
  EXPECT_EQ(content.bottom - content.top, 300);
  NSLumShell::IWindow* shellWindow = first->GetIWindow();
  first->Close();
  Shell().ProcessEvents();
  Shell().ProcessEvents();
  EXPECT_EQ(GetGlueDocumentWindowsZ(), (std::vector<CABCDocumentWindow*>{second}));
  EXPECT_EQ(LookupWindowOrNull(shellWindow), nullptr);
  // No "close asked" entry appears: calling Close() directly does not go through CloseRequested.
  EXPECT_EQ(log, std::vector<std::string>{"document gone"});
  second->Close();
  Shell().ProcessEvents();
  Shell().ProcessEvents();
}

TEST_F(WindowKinds, ADialogIsCentredOnTheMainScreenOrOverTheFrontModalDialog) {
  const TIntRect area = MainWorkArea();
  TDialogData data;
  data.width = 200;
  data.height = 100;
  auto* dialog = RunModalDialog<COkCancelDialog>(nullptr, NSLumShell::kModalReturnAtOnce, 0, data);
  ASSERT_NE(dialog, nullptr);
  const TIntRect frame = Frame(dialog->GetWindowProperties());
  // Half of the dialog's 200 by 100 size is taken off the centre of the work area. For an area
  // from 0 to 1000 across, left is 0 + 500 - 100 = 400 and the right edge is 600.
  const std::int32_t left = area.left + (area.right - area.left) / 2 - 100;
  const std::int32_t top = area.top + (area.bottom - area.top) / 2 - 50;
  EXPECT_EQ(frame, (TIntRect{left, top, left + 200, top + 100}));

  // A document window in front does not change where the next dialog goes.
  TDocumentData documentData;
  CDocument* document = CreateDocumentWindow<CDocument>(documentData);
  ASSERT_NE(document, nullptr);
  data.width = 100;
  data.height = 60;
  auto* second = RunModalDialog<COkCancelDialog>(nullptr, NSLumShell::kModalReturnAtOnce, 0, data);
  ASSERT_NE(second, nullptr);
  const TIntRect over = Frame(second->GetWindowProperties());
  // The first dialog's centre lies 100 right of and 50 below its corner, and half of the 100 by 60
  // dialog is 50 by 30. The second frame therefore starts 50 to the right and 20 down from the
  // first.
  const std::int32_t overLeft = frame.left + 100 - 50, overTop = frame.top + 50 - 30;
  EXPECT_EQ(over, (TIntRect{overLeft, overTop, overLeft + 100, overTop + 60}));
  second->Close();
  dialog->Close();
  Shell().ProcessEvents();
}

TEST_F(WindowKinds, ADialogLargerThanTheScreenIsShrunkThenGrownToItsMinimum) {
  const TIntRect area = MainWorkArea();
  // Exceeds the work area in both directions, so neither side can fit. With an area 1000 wide,
  // width is 1400.
  const std::int32_t width = area.right - area.left + 400;
  const std::int32_t height = area.bottom - area.top + 300;
  // Fitted alone, the frame keeps its minimum and starts at the area's corner.
  const TIntRect fitted = FitRectOnScreen(TIntRect{-50, -50, width - 50, height - 50}, width, height);
  EXPECT_EQ(fitted, (TIntRect{area.left, area.top, area.left + width, area.top + height}));
  // With no minimum the same rectangle is cut down to exactly the work area. With the minimum
  // above it keeps its full size and runs past the right and bottom edges.
  const TIntRect shrunk = FitRectOnScreen(TIntRect{-50, -50, width - 50, height - 50}, 0, 0);
  EXPECT_EQ(shrunk, area);
}

TEST_F(WindowKinds, TheBestScreenSharesTheMostWithTheRectangle) {
  NSLumShell::TScreenList screens{};
  // Three work areas side by side, meeting at x = 100 and x = 300. The main index stays 0 from the
  // initialisation.
  screens.count = 3;
  screens.screens[0].workArea = {0, 0, 100, 100};
  screens.screens[1].workArea = {100, 0, 300, 100};
  screens.screens[2].workArea = {300, 0, 500, 100};
  struct TCase {
    TIntRect rect;
    std::int32_t expected;
  };
  // The first rectangle has 10 columns on screen 0 and 30 on screen 1, so 1 wins. The second and
  // the last are split 50 to 50, and the lower index wins. The fourth touches no screen and falls
  // back to 0.
  const TCase cases[] = {{{90, 10, 130, 20}, 1},
                         {{50, 10, 150, 20}, 0},
                         {{290, 0, 330, 10}, 2},
                         {{-500, -500, -400, -400}, 0},
                         {{250, 0, 350, 10}, 1}};
  for (const TCase& c : cases) EXPECT_EQ(FindBestScreen(screens, c.rect), c.expected) << c.rect;
}

// Asked to close while quitting, a window that fails cancels the quit and the
// failure is shown; the next quit goes through.
class CQuittingRun final : public NSLumShell::CRunBehaviorBase {
 public:
  explicit CQuittingRun(std::vector<std::string>* log) : fLog(log) {}
  // Posts a message instead of quitting here, so that the quit starts from inside the running
  // event loop.
  NSLumShell::TResult OnStart() override {
    TDocumentData data;
    data.failToClose = true;
    data.log = fLog;
    CreateDocumentWindow<CDocument>(data);
    NSLumShellUtils::GetLumShell().PostMessage(1, nullptr);
    return NSLumShell::kOK;
  }
  // Message 1 quits and then posts message 2, which arrives only because the failing window
  // cancelled that quit. Message 2 quits again and posts nothing, so the run can end.
  NSLumShell::TResult OnMessage(std::int32_t code, void*) override {
    fLog->push_back("message " + std::to_string(code));
    NSLumShellUtils::GetLumShell().Quit();
    if (code == 1) NSLumShellUtils::GetLumShell().PostMessage(2, nullptr);
    return NSLumShell::kOK;
  }
  NSLumShell::TResult OnShutdown() override {
    fLog->push_back("shutdown");
    return NSLumShell::kOK;
  }
  std::vector<std::string>* fLog;
};

TEST_F(WindowKinds, AWindowThatFailsToCloseWhileQuittingCancelsTheQuit) {
  std::vector<std::string>& log = fLog;
  const NSLumShell::TRunParameters parameters{};
  ASSERT_EQ(Shell().Run(new CQuittingRun(&log), parameters), NSLumShell::kOK);
  const std::vector<std::string> expected = {"message 1", "close asked 1", "message 2", "close asked 1"};
  // Guards the begin() + 4 below.
  ASSERT_GE(log.size(), expected.size());
  // Only the first four entries have a fixed order here; what follows them, such as the document's
  // destruction and the shutdown, is not compared by position.
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4), expected);
  EXPECT_NE(std::find(log.begin(), log.end(), "shutdown"), log.end());
  EXPECT_EQ(fResponder.fShown, std::vector<std::string>{"cannot close"});
}

// The last stop for a command: it logs the command and reports it as handled.
class CCommandRun final : public NSLumShell::CRunBehaviorBase {
 public:
  explicit CCommandRun(std::vector<std::string>* log) : fLog(log) {}
  NSLumShell::TResult OnCommand(const NSLumShell::TCommandEvent& event, std::int32_t* outHandled) override {
    fLog->push_back("application command " + std::to_string(event.commandID));
    *outHandled = 1;
    return NSLumShell::kOK;
  }
  std::vector<std::string>* fLog;
};

TEST_F(WindowKinds, ACommandNoViewOrWindowHandlesReachesTheApplication) {
  std::vector<std::string>& log = fLog;
  // Static, so the object still exists when TearDown removes the hook, after the locals of this
  // body are gone. The log pointer is set separately because it belongs to this run's fixture.
  static CCommandRun run(nullptr);
  run.fLog = &log;
  NSLumShell::SetRunBehaviorForTests(&Shell(), &run);
  TDocumentData data;
  data.log = &log;
  CDocument* document = CreateDocumentWindow<CDocument>(data);
  ASSERT_NE(document, nullptr);
  // Gives the shell a chance to activate the new window. Without an active window the test is
  // skipped.
  Shell().ProcessEvents();
  if (!document->IsActive()) GTEST_SKIP() << "no active window on this platform";
  // The document claims command 1, so the application never sees it. It refuses 50004, which is
  // why that command is logged twice.
  DispatchWindowCommand(*document, 1);
  DispatchWindowCommand(*document, 50004);
  EXPECT_EQ(log, (std::vector<std::string>{"window command 1", "window command 50004",
                                           "application command 50004"}));
}

#ifndef SNIPORA_FAKE_SHELL
TEST_F(WindowKinds, ScreenshotsOfEachKind) {
  TDialogData data;
  auto* dialog = RunModalDialog<COkCancelDialog>(nullptr, NSLumShell::kModalReturnAtOnce, 0, data);
  ASSERT_NE(dialog, nullptr);
  TDocumentData documentData;
  CDocument* document = CreateDocumentWindow<CDocument>(documentData);
  CPalette* palette = OpenModelessDialog<CPalette>(TDialogData{});
  // Lets the new windows be shown and painted before their images are saved.
  Shell().ProcessEvents();
  const std::string folder = SNIPORA_SCREENSHOT_DIR;
  EXPECT_TRUE(NSLumShell::SaveWindowImage(dialog->GetIWindow(), (folder + "/modal_dialog.png").c_str()));
  EXPECT_TRUE(NSLumShell::SaveWindowImage(document->GetIWindow(), (folder + "/document_window.png").c_str()));
  EXPECT_TRUE(NSLumShell::SaveWindowImage(palette->GetIWindow(), (folder + "/modeless_dialog.png").c_str()));
  // The document is left for TearDown, which closes only that kind of window.
  palette->Close();
  dialog->Close();
  Shell().ProcessEvents();
}
#endif

}  // namespace
