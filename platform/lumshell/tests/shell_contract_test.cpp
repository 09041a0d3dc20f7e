// What the program relies on of the shell, run against both shells: the Qt
// shell under the offscreen platform and the headless one.
#include "platform/lumshell/LaunchFiles.h"
#include "shell_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

using namespace NSLumShell;

namespace {

// Drives one process-wide shell through runs, views and alerts, and compares what it calls back
// with an expected list. Run behaviours, views and captures append strings or codes to a vector
// that the test owns, so the order of calls across several objects can be read from one place.
// Plain tests hand a behaviour to Run, which returns when the behaviour has called Quit or its
// start has failed. The ShellViews tests open a dialog with two nested views and feed it synthetic
// input instead. As the shell outlives each test, whatever is registered with it has to be taken
// out again.
ILumShell* Shell() {
  static ILumShell* shell = [] {
    TResult result = 0;
    ILumShell* s = LumShell_Create("ILumShell", &result);
    // EXPECT and not ASSERT: the lambda returns a value, and a fatal assertion can only return
    // from a void function.
    EXPECT_EQ(result, kOK);
    return s;
  }();
  return shell;
}

// Writes down every call in order; steps run from the calls named.
class CRecordingRun final : public CRunBehaviorBase {
 public:
  explicit CRecordingRun(std::vector<std::string>* log) : fLog(log) {}
  // Writes through fLog, so the vector must outlive the behaviour. For a behaviour made with new,
  // this entry shows that the shell deleted it at the end of the run.
  ~CRecordingRun() override { fLog->push_back("deleted"); }
  TResult OnStart() override {
    fLog->push_back("start");
    // Leaves before anything is posted, so a failed start logs "start" and nothing more.
    if (fStartFails) return kFormatViolation;
    // Posting only queues: the log must show "start done" and "menus" before "message 1".
    Shell()->PostMessage(1, nullptr);
    Shell()->PostMessage(2, nullptr);
    fLog->push_back("start done");
    return kOK;
  }
  TResult OnShutdown() override {
    fLog->push_back("shutdown");
    return kOK;
  }
  TResult SetUpMenus(IMenuBar* menuBar) override {
    fLog->push_back(menuBar ? "menus" : "no menus");
    return kOK;
  }
  TResult OnQuitRequest() override {
    fLog->push_back("quit request");
    // The request leaves the decision to the program; this behaviour agrees by calling Quit
    // itself.
    Shell()->Quit();
    return kOK;
  }
  // Messages 1 and 2 come from OnStart. Message 1 posts message 3, and message 3 ends the run,
  // either through Quit or by raising a signal.
  TResult OnMessage(std::int32_t code, void*) override {
    fLog->push_back("message " + std::to_string(code));
    if (code == 1) {
      // Posted inside a message: delivered after this one and the one before it.
      Shell()->PostMessage(3, nullptr);
      // Logged after the post: if PostMessage delivered directly, "message 3" would stand before
      // this entry.
      fLog->push_back("message 1 done");
    }
    if (code == 3) {
      if (fSignal) {
        // Returns without calling Quit, so this run can end only if the shell turns the signal
        // into OnQuitRequest.
        std::raise(SIGTERM);
        return kOK;
      }
      Shell()->Quit();
      std::int32_t quitting = 0;
      Shell()->IsQuitting(&quitting);
      fLog->push_back("quitting " + std::to_string(quitting));
      if (fCancelOnce) {
        // Cleared before the message is posted again; otherwise each message 3 would cancel its
        // own quit and the run would never end.
        fCancelOnce = false;
        Shell()->CancelQuit();
        Shell()->IsQuitting(&quitting);
        fLog->push_back("quitting " + std::to_string(quitting));
        // After the cancel nothing else is queued that would end the run, so message 3 is sent
        // round once more and quits for good.
        Shell()->PostMessage(3, nullptr);
      }
    }
    return kOK;
  }
  std::vector<std::string>* fLog;
  bool fStartFails = false;
  bool fCancelOnce = false;
  bool fSignal = false;
};

TEST(ShellContract, MessagesArriveAfterTheCurrentEventAndQuittingEndsTheRun) {
  std::vector<std::string> log;
  // Made with new because a run that starts well passes the behaviour to the shell, which deletes
  // it. The pointer is not used after Run.
  auto* run = new CRecordingRun(&log);
  run->fCancelOnce = true;
  const TRunParameters parameters{};
  ASSERT_EQ(Shell()->Run(run, parameters), kOK);
  // Message 3 comes after message 2 although it was posted during message 1. It appears twice: the
  // first time its quit is cancelled (1, then 0), the second time the quit stands and shutdown
  // follows.
  const std::vector<std::string> expected = {
      "start",      "start done", "menus",     "message 1",  "message 1 done", "message 2", "message 3",
      "quitting 1", "quitting 0", "message 3", "quitting 1", "shutdown",       "deleted"};
  EXPECT_EQ(log, expected);
  ILumShellRunBehavior* behavior = nullptr;
  // Outside a run there is no behaviour to hand out, and asking for one counts as a call out of
  // order.
  EXPECT_EQ(Shell()->GetRunBehavior(&behavior), kIllegalCallSequence);
}

// Records the application events; the first idle tick ends the run.
class CLaunchRun final : public CRunBehaviorBase {
 public:
  explicit CLaunchRun(std::vector<std::int32_t>* events) : fEvents(events) {}
  TResult OnEvent(std::int32_t code, std::int64_t, std::int64_t) override {
    fEvents->push_back(code);
    return kOK;
  }
  TResult OnIdle(std::int64_t* outNextIntervalMs) override {
    *outNextIntervalMs = 1;
    // Bounds the run: an event that has not arrived by the first idle tick is missing from the
    // list.
    Shell()->Quit();
    return kOK;
  }
  std::vector<std::int32_t>* fEvents;
};

TEST(ShellContract, TheLaunchIsOneOpenFileEventAtTheStartOfTheRun) {
  char program[] = "snipora";
  char path[] = "loop.wav";
  // Laid out like the arguments of main: the program's name first, a null pointer last, and a
  // count of 2 that leaves out the null.
  char* argv[] = {program, path, nullptr};
  // Must come before Run, which reports the stored file as an event.
  NSLumShellLaunch::SetLaunchArguments(2, argv);
  std::vector<std::int32_t> events;
  ASSERT_EQ(Shell()->Run(new CLaunchRun(&events), TRunParameters{}), kOK);
  EXPECT_EQ(events, std::vector<std::int32_t>{kEventOpenFile});
  // Once: a second run of the same process has no launch to tell.
  events.clear();
  // The launch arguments are not set again in between, so an event here would mean that the first
  // run had not used them up.
  ASSERT_EQ(Shell()->Run(new CLaunchRun(&events), TRunParameters{}), kOK);
  EXPECT_TRUE(events.empty());
  // Clears the launch state, which belongs to the process and not to this test.
  NSLumShellLaunch::ResetLaunch();
}

TEST(ShellContract, AFailedStartEndsTheRunAndLeavesTheBehaviourToTheCaller) {
  std::vector<std::string> log;
  // On the stack, which works only because a failed start leaves ownership with the caller; a
  // shell that deleted it would free memory that never came from new.
  CRecordingRun run(&log);
  run.fStartFails = true;
  const TRunParameters parameters{};
  EXPECT_EQ(Shell()->Run(&run, parameters), kFormatViolation);
  // Neither "shutdown" nor "deleted" may appear. The behaviour's own destructor adds "deleted"
  // only after this comparison, when the test's locals go.
  EXPECT_EQ(log, std::vector<std::string>{"start"});
}

// Posts one message at the start and records those it is given; a start
// that fails leaves its message undelivered.
class CPostingRun final : public CRunBehaviorBase {
 public:
  CPostingRun(std::int32_t code, bool startFails, std::vector<std::int32_t>* delivered)
      : fCode(code), fStartFails(startFails), fDelivered(delivered) {}
  TResult OnStart() override {
    // Posted before the result is returned, so even a start that fails leaves a message in the
    // queue.
    Shell()->PostMessage(fCode, nullptr);
    return fStartFails ? kFormatViolation : kOK;
  }
  TResult OnMessage(std::int32_t code, void*) override {
    fDelivered->push_back(code);
    // The first delivery ends the run. A stale message delivered first would therefore be recorded
    // in place of the run's own.
    Shell()->Quit();
    return kOK;
  }
  std::int32_t fCode;
  bool fStartFails;
  std::vector<std::int32_t>* fDelivered;
};

TEST(ShellContract, AMessageOfAFailedStartNeverReachesTheNextRun) {
  std::vector<std::int32_t> delivered;
  CPostingRun failed(1, true, &delivered);
  ASSERT_EQ(Shell()->Run(&failed, TRunParameters{}), kFormatViolation);
  // Pumps between the two runs, to show that the message left over is not handed to the failed
  // behaviour either.
  Shell()->ProcessEvents();
  ASSERT_EQ(Shell()->Run(new CPostingRun(7, false, &delivered), TRunParameters{}), kOK);
  // The codes differ so that the list tells whose message came: a leftover from the failed run
  // would show as 1.
  EXPECT_EQ(delivered, std::vector<std::int32_t>{7});
}

TEST(ShellContract, SigtermAsksTheApplicationToQuit) {
  std::vector<std::string> log;
  auto* run = new CRecordingRun(&log);
  run->fSignal = true;
  const TRunParameters parameters{};
  ASSERT_EQ(Shell()->Run(run, parameters), kOK);
  // The indexes below count back from the end; with fewer than three entries the unsigned
  // subtraction would wrap round.
  ASSERT_GE(log.size(), 3u);
  // Looks at the tail only: "quit request", "shutdown", then "deleted" as the last entry.
  EXPECT_EQ(log[log.size() - 3], "quit request");
  EXPECT_EQ(log[log.size() - 2], "shutdown");
}

// Alerts that open once the quit was asked for: at the start (a damaged file
// told about before the quit came) and at the shut-down (a file that cannot
// be written). Nobody may be left to answer them.
class CAlertsDuringQuit final : public CRunBehaviorBase {
 public:
  TResult OnStart() override {
    // Quit comes first, so that the alerts of the start open with the quit already pending.
    Shell()->Quit();
    Ask("start");
    return kOK;
  }
  TResult OnShutdown() override {
    Ask("shutdown");
    return kOK;
  }
  // Asks twice, once with a Cancel button and once with OK alone, and keeps both the result of the
  // call and the answer given to the listener.
  void Ask(const std::string& when) {
    CAnswer answer;
    const TResult withCancel = Shell()->ShowAlert(0, 1, MakeRequest({u"Retry", u"Cancel"}), &answer);
    fAnswers.push_back(when + " " + std::to_string(withCancel) + " " + std::to_string(answer.fAnswer));
    // Reuses the listener. If the shell failed to answer, the second button's value from the first
    // alert would remain and the comparison would fail.
    const TResult plain = Shell()->ShowAlert(0, 1, MakeRequest({u"OK"}), &answer);
    fAnswers.push_back(when + " " + std::to_string(plain) + " " + std::to_string(answer.fAnswer));
  }
  std::vector<std::string>* fLog = nullptr;
  std::vector<std::string> fAnswers;
  // The shell deletes the behaviour before Run returns, so the answers are copied out at the last
  // moment. fLog must be set before the run.
  ~CAlertsDuringQuit() override { *fLog = fAnswers; }
};

TEST(ShellContract, AnAlertThatOpensDuringAQuitIsAnsweredAtOnce) {
  // A script that never answers stands for a person who is not there.
  CScript nobody;
  SetScriptedResponder(Shell(), &nobody);
  std::vector<std::string> answers;
  auto* run = new CAlertsDuringQuit;
  run->fLog = &answers;
  const TRunParameters parameters{};
  ASSERT_EQ(Shell()->Run(run, parameters), kOK);
  // The responder is a local of this test, so the shell must let go of it before the test returns.
  SetScriptedResponder(Shell(), nullptr);
  const std::string ok = std::to_string(kOK), cancel = std::to_string(kAlertAnswerSecond),
                    first = std::to_string(kAlertAnswerFirst);
  // Per phase, the alert with a Cancel button is answered with it, here the second, and the alert
  // with OK alone with the first.
  EXPECT_EQ(answers,
            (std::vector<std::string>{"start " + ok + " " + cancel, "start " + ok + " " + first,
                                      "shutdown " + ok + " " + cancel, "shutdown " + ok + " " + first}));
  // The shell answers by itself: the responder is not even asked.
  EXPECT_EQ(nobody.fAlertAsks, 0);
}

// An idle answer that fails is the program's to report: it hears it once
// per failed tick, and the ticks go on.
class CFailingIdle final : public CRunBehaviorBase {
 public:
  TResult OnIdle(std::int64_t* outNext) override {
    *outNext = 1;
    // Tick 1 fails, ticks 2 to 4 succeed and tick 5 quits. The extra ticks show that idling goes
    // on, and give a repeated report the chance to be caught.
    if (++fTicks == 1) return kFormatViolation;
    if (fTicks == 5) Shell()->Quit();
    return kOK;
  }
  void OnError(TResult code) override { fErrors->push_back(code); }
  int fTicks = 0;
  std::vector<TResult>* fErrors = nullptr;
};

TEST(ShellContract, AFailedIdleAnswerReachesTheProgramOnce) {
  std::vector<TResult> errors;
  auto* run = new CFailingIdle;
  run->fErrors = &errors;
  const TRunParameters parameters{};
  ASSERT_EQ(Shell()->Run(run, parameters), kOK);
  EXPECT_EQ(errors, std::vector<TResult>{kFormatViolation});
}

// A view that records what reached it and can be told to handle or to
// destroy itself from inside its own callback.
class CTestView final : public CViewBehaviorBase {
 public:
  CTestView(std::vector<std::string>* log, std::string name) : fLog(log), fName(std::move(name)) {}
  ~CTestView() override { fLog->push_back(fName + " gone"); }
  // Logs a draw only if the tools can give an update region, so an entry also shows that they were
  // usable inside the callback.
  TResult Draw(IDrawTools* tools) override {
    TUpdateRegion region{};
    if (tools->GetUpdateRegion(&region) == kOK) fLog->push_back(fName + " draw");
    return kOK;
  }
  // Logs the press, sets the answer, then runs whatever the test asked for while still inside the
  // callback. The kind, the window position and the click count all go into one entry.
  TResult MouseDown(const TMouseEvent& event, std::int32_t* outHandled) override {
    fLog->push_back(fName + " down " + std::to_string(event.kind) + " " + std::to_string(event.x) + "," +
                    std::to_string(event.y) + " x" + std::to_string(event.clickCount));
    *outHandled = fHandles ? 1 : 0;
    if (fDestroyOnDown) {
      // The shell must not touch this behaviour's view after this.
      fView->Destroy();
      // The view is gone, but the behaviour still uses its own members below, so its deletion has
      // to wait until this callback has returned.
      fView = nullptr;
      fLog->push_back(fName + " destroyed itself");
    }
    // This block and the next call through fView, so neither may be combined with fDestroyOnDown,
    // which sets it to null.
    if (fCapture) {
      IWindow* window = nullptr;
      fView->GetWindow(&window);
      Shell()->BeginMouseCapture(fCapture, window, fView);
      // The capture now belongs to the shell, which deletes it when it ends. Clearing the pointer
      // means that only one press starts a capture.
      fCapture = nullptr;
    }
    if (fWait) {
      IWindow* window = nullptr;
      fView->GetWindow(&window);
      std::int32_t answer = 0;
      // Blocks inside the press until the shell can decide, so the deciding events must be queued
      // before the press is sent.
      Shell()->WaitForDragOrClick(window, event, &answer);
      fLog->push_back(fName + " wait " + std::to_string(answer));
    }
    return kOK;
  }
  TResult KeyDown(const TKeyEvent& event, std::int32_t* outHandled) override {
    fLog->push_back(fName + " key " + std::to_string(event.keyCode));
    *outHandled = fHandles ? 1 : 0;
    return kOK;
  }
  TResult MouseWheel(const TWheelEvent& event, std::int32_t* outHandled) override {
    // The cast drops any fraction, so the log is good for order only; exact deltas are read from
    // fWheels.
    fLog->push_back(fName + " wheel " + std::to_string(static_cast<int>(event.deltaY)));
    fWheels.push_back(event);
    *outHandled = fHandles ? 1 : 0;
    return kOK;
  }
  TResult HandleCommand(const TCommandEvent& event, std::int32_t* outHandled) override {
    fLog->push_back(fName + " command " + std::to_string(event.commandID));
    *outHandled = fHandles ? 1 : 0;
    return kOK;
  }
  std::vector<std::string>* fLog;
  std::string fName;
  IView* fView = nullptr;
  bool fHandles = false;
  bool fDestroyOnDown = false;
  bool fWait = false;
  IMouseCapture* fCapture = nullptr;
  std::vector<TWheelEvent> fWheels;
};

class CTestViewCreator final : public IViewCreator {
 public:
  explicit CTestViewCreator(std::vector<std::string>* log) : fLog(log) {}
  TResult CreateBehavior(IView* view, IViewBehavior** outBehavior) override {
    fLog->push_back("create " + fNextName);
    fLast = new CTestView(fLog, fNextName);
    // Set before CreateView returns, so the behaviour can reach its view from its first callback.
    // The view owns the behaviour; fLast only borrows it.
    fLast->fView = view;
    *outBehavior = fLast;
    return kOK;
  }
  std::vector<std::string>* fLog;
  std::string fNextName;
  CTestView* fLast = nullptr;
};

class CTestCapture final : public IMouseCapture {
 public:
  explicit CTestCapture(std::vector<std::string>* log) : fLog(log) {}
  // Shows when the shell lets go of the capture, which no test deletes itself.
  ~CTestCapture() override { fLog->push_back("capture gone"); }
  TResult OnMouseDown(const TMouseEvent&) override { return Note("capture down"); }
  TResult OnMouseUp(const TMouseEvent& event) override {
    return Note("capture up " + std::to_string(event.kind) + " " + std::to_string(event.x));
  }
  TResult OnMouseDragged(const TMouseEvent& event) override {
    return Note("capture drag " + std::to_string(event.x) + "," + std::to_string(event.y));
  }
  TResult OnCaptureLost(const TMouseEvent& event) override {
    // Despite its name this is not the end of a capture: a change of modifiers arrives here, and
    // the release still follows in OnMouseUp. The modifiers are added to the text only when some
    // are held.
    return Note(event.modifiers ? "capture moved with " + std::to_string(event.modifiers) : "capture moved");
  }
  TResult OnMouseWheel(const TWheelEvent&, std::int32_t* outHandled) override {
    *outHandled = 1;
    return Note("capture wheel");
  }
  TResult OnKeyDown(const TKeyEvent& event, std::int32_t* outStatus) override {
    *outStatus = event.keyCode == kKeyEscape ? kKeyConsumed : kKeyNotConsumed;
    return Note("capture key " + std::to_string(event.keyCode));
  }
  ICursor* GetCursor(const TMouseEvent&, TResult* outResult) override {
    *outResult = kOK;
    return nullptr;
  }
  TResult Note(const std::string& text) {
    fLog->push_back(text);
    return kOK;
  }
  std::vector<std::string>* fLog;
};

class CRecordingDrawRun final : public CRunBehaviorBase {
 public:
  explicit CRecordingDrawRun(std::vector<std::string>* log) : fLog(log) {}
  TResult BeginDrawing(IDrawTools*, std::int64_t) override {
    fLog->push_back("begin");
    return kOK;
  }
  TResult EndDrawing(IDrawTools*) override {
    fLog->push_back("end");
    return kOK;
  }
  TResult OnCommand(const TCommandEvent& event, std::int32_t* outHandled) override {
    fLog->push_back("application command " + std::to_string(event.commandID));
    *outHandled = 1;
    return kOK;
  }
  std::vector<std::string>* fLog;
};

struct ShellViews : ::testing::Test {
  void SetUp() override {
    // Returning at once leaves the dialog open while the test goes on. The creator has run by
    // then, so fDialog is set for the next line.
    ASSERT_EQ(Shell()->RunModalDialog(&fDialogCreator, nullptr, kModalReturnAtOnce, 0), kOK);
    fDialogCreator.fDialog->GetWindow(&fWindow);
    fWindow->GetRootView(&fRoot);
    // Frames are in window coordinates, not relative to the parent: inner covers 20..120 by 30..80
    // and lies wholly inside outer, 10..210 by 10..110. The points used in the tests are chosen
    // from these numbers.
    fOuter = Make("outer", fRoot, {10, 10, 210, 110});
    fInner = Make("inner", fOuter, {20, 30, 120, 80});
    // A press elsewhere: the first press of a test is never a double click.
    SendMouse(Shell(), fWindow, EMouseAction::kPress, 300, 5);
    SendMouse(Shell(), fWindow, EMouseAction::kRelease, 300, 5);
  }
  void TearDown() override {
    // The child goes before its parent. A test whose view destroyed itself must set the pointer to
    // null, or the view would be destroyed twice.
    if (fInner) fInner->Destroy();
    if (fOuter) fOuter->Destroy();
    fDialogCreator.fDialog->Close();
    // Deletions put off by Destroy and Close happen while events are pumped. They write to fLog
    // and to the creator's death count, so they must be done before the fixture goes.
    Shell()->ProcessEvents();
    Shell()->ProcessEvents();
    SetRunBehaviorForTests(Shell(), nullptr);
  }
  IView* Make(const std::string& name, IView* parent, TIntRect frame) {
    fCreator.fNextName = name;
    IView* view = nullptr;
    EXPECT_EQ(Shell()->CreateView(&fCreator, parent, name.c_str(), &view), kOK);
    // Logged after CreateView has returned, so "create" standing before "made" proves that the
    // creator was called from within it.
    fLog.push_back("made " + name);
    TViewRecord record{};
    // Reads the record first and changes only the frame and one flag, so that the other fields
    // keep the values the shell gave them.
    view->GetViewRecord(&record);
    record.left = frame.left;
    record.top = frame.top;
    record.right = frame.right;
    record.bottom = frame.bottom;
    record.flags |= 2;
    EXPECT_EQ(view->SetViewRecord(record), kOK);
    // Borrowed from the view: an entry must not be used once its view has been destroyed and
    // events have been pumped.
    fViews[name] = fCreator.fLast;
    return view;
  }
  // Paints come whenever the window system wants them; only the bracket
  // test looks at them.
  std::vector<std::string> TakeLog(bool withDraws = false) {
    std::vector<std::string> log;
    for (std::string& entry : fLog)
      if (withDraws || !entry.ends_with(" draw")) log.push_back(std::move(entry));
    // The draws that were skipped are dropped here too, so each call returns only what was logged
    // since the last one.
    fLog.clear();
    return log;
  }
  // Declared first and so destroyed last: fCreator keeps its address.
  std::vector<std::string> fLog;
  CCreator fDialogCreator{Shell()};
  CTestViewCreator fCreator{&fLog};
  IWindow* fWindow = nullptr;
  IView* fRoot = nullptr;
  IView* fOuter = nullptr;
  IView* fInner = nullptr;
  std::map<std::string, CTestView*> fViews;
};

TEST_F(ShellViews, CreationCallsTheCreatorBackBeforeItReturns) {
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"create outer", "made outer", "create inner", "made inner"}));
  IView* parent = nullptr;
  ASSERT_EQ(fInner->GetParent(&parent), kOK);
  EXPECT_EQ(parent, fOuter);
  IWindow* window = nullptr;
  ASSERT_EQ(fInner->GetWindow(&window), kOK);
  EXPECT_EQ(window, fWindow);
  TViewRecord record{};
  fInner->GetViewRecord(&record);
  EXPECT_EQ(record.left, 20);
  EXPECT_EQ(record.drawMode, kDrawModeSelf);
  // Gives 19 for a left edge of 20. The shell must refuse such a frame and keep the old one, as
  // the move below starts from 20 and 30.
  record.right = record.left - 1;
  EXPECT_EQ(fInner->SetViewRecord(record), kInvalidArgument);
  // Moving a view takes its children along.
  ASSERT_EQ(fOuter->MoveBy(5, -5), kOK);
  fInner->GetViewRecord(&record);
  // 20 + 5 = 25, and for the top 30 - 5 = 25, though only outer was moved.
  EXPECT_EQ(record.left, 25);
  EXPECT_EQ(record.top, 25);
  // The width of this rectangle, 2^32 - 1, does not fit into 32 signed bits, so the shell cannot
  // simply subtract the edges.
  EXPECT_EQ(Shell()->InvalidateRect(fInner, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), kOK);
  // The root belongs to the window and cannot be destroyed through the view.
  EXPECT_EQ(fRoot->Destroy(), kIllegalCallSequence);
}

TEST_F(ShellViews, PressesGoToTheDeepestViewAndUpWhileUnhandled) {
  TakeLog();
  // Inner leaves the press unhandled and outer takes it, so each press inside inner appears twice
  // with the same window coordinates.
  fViews["outer"]->fHandles = true;
  ASSERT_TRUE(SendMouse(Shell(), fWindow, EMouseAction::kPress, 50, 60));
  SendMouse(Shell(), fWindow, EMouseAction::kRelease, 50, 60);
  // The same point again straight after the first press: the click count rises to 2 for both
  // views.
  ASSERT_TRUE(SendMouse(Shell(), fWindow, EMouseAction::kPress, 50, 60));
  SendMouse(Shell(), fWindow, EMouseAction::kRelease, 50, 60);
  // 15,15 lies in outer but left of inner, which begins at 20. The other button gives another
  // kind, 46 instead of 44, and the count starts again at 1.
  SendMouse(Shell(), fWindow, EMouseAction::kPress, 15, 15, 0, 1);
  SendMouse(Shell(), fWindow, EMouseAction::kRelease, 15, 15, 0, 1);
  const std::vector<std::string> expected = {"inner down 44 50,60 x1", "outer down 44 50,60 x1",
                                             "inner down 44 50,60 x2", "outer down 44 50,60 x2",
                                             "outer down 46 15,15 x1"};
  EXPECT_EQ(TakeLog(), expected);

  // Keys start at the focused view, while the wheel below goes by its position. Both climb to
  // outer when inner does not handle them.
  fWindow->SetFocusedView(fInner);
  TKeyEvent key{};
  key.kind = kKeyDownEvent;
  key.keyCode = 'k';
  key.text[0] = u'k';
  SendKey(Shell(), fWindow, key);
  SendWheel(Shell(), fWindow, 50, 60, 1.0f);
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"inner key 107", "outer key 107", "inner wheel 1", "outer wheel 1"}));
}

TEST_F(ShellViews, ACaptureTakesTheDragAndEndsWithTheRelease) {
  TakeLog();
  fViews["inner"]->fHandles = true;
  fViews["inner"]->fCapture = new CTestCapture(&fLog);
  SendMouse(Shell(), fWindow, EMouseAction::kPress, 50, 60);
  // x = 300 is outside both views, yet the capture gets the move.
  SendMouse(Shell(), fWindow, EMouseAction::kMove, 300, 70);
  TKeyEvent escape{};
  escape.kind = kKeyDownEvent;
  escape.keyCode = kKeyEscape;
  fWindow->SetFocusedView(fInner);
  SendKey(Shell(), fWindow, escape);
  SendMouse(Shell(), fWindow, EMouseAction::kRelease, 301, 70);
  // Gives the shell the chance to let go of the capture: "capture gone" has to come before the
  // next press.
  Shell()->ProcessEvents();
  // Over once the button is up: the next press reaches the views again.
  SendMouse(Shell(), fWindow, EMouseAction::kPress, 80, 65);
  SendMouse(Shell(), fWindow, EMouseAction::kRelease, 80, 65);
  const std::vector<std::string> expected = {"inner down 44 50,60 x1", "capture drag 300,70",
                                             "capture key 27",         "capture up 44 301",
                                             "capture gone",           "inner down 44 80,65 x1"};
  EXPECT_EQ(TakeLog(), expected);
}

TEST_F(ShellViews, WheelNotchesAndPixelsAreKindsOfTheirOwn) {
  fViews["inner"]->fHandles = true;
  SendWheel(Shell(), fWindow, 50, 60, -1.0f, kModifierControl);
  // Pixel deltas reach the view as whole numbers and the rest is kept: 2.5 gives 2 and carries
  // 0.5, then 2.5 + 0.5 gives 3.
  SendWheelPixels(Shell(), fWindow, 50, 60, 0.0f, 2.5f);
  SendWheelPixels(Shell(), fWindow, 50, 60, 0.0f, 2.5f);
  SendWheelPixels(Shell(), fWindow, 50, 60, 3.0f, 0.0f);
  const std::vector<TWheelEvent>& wheels = fViews["inner"]->fWheels;
  // Fatal, since the lines below index four entries.
  ASSERT_EQ(wheels.size(), 4u);
  EXPECT_EQ(wheels[0].kind, kWheelNotches);
  EXPECT_EQ(wheels[0].deltaY, -1.0f);
  EXPECT_EQ(wheels[0].modifiers, kModifierControl);
  EXPECT_EQ(wheels[1].kind, kWheelPixels);
  EXPECT_EQ(wheels[1].deltaY, 2.0f);
  EXPECT_EQ(wheels[2].deltaY, 3.0f);  // with the half pixel carried
  EXPECT_EQ(wheels[3].kind, kWheelPixels);
  EXPECT_EQ(wheels[3].deltaX, 3.0f);
  EXPECT_EQ(wheels[3].deltaY, 0.0f);
}

class CLoggingListener final : public IModifierKeyListener {
 public:
  explicit CLoggingListener(std::vector<std::string>* log) : fLog(log) {}
  TResult OnModifiersChanged() override {
    fLog->push_back("modifiers changed");
    return kOK;
  }
  std::vector<std::string>* fLog;
};

TEST_F(ShellViews, ModifierChangesReachListenersOverViewsAndTheCapture) {
  CLoggingListener listener(&fLog);
  ASSERT_EQ(Shell()->AddModifierKeyListener(&listener), kOK);
  // One listener can be registered only once; a second attempt is refused and must not lead to
  // double calls.
  EXPECT_EQ(Shell()->AddModifierKeyListener(&listener), kIllegalCallSequence);
  EXPECT_EQ(Shell()->AddModifierKeyListener(nullptr), kInvalidArgument);
  TakeLog();
  SendModifiers(Shell(), fWindow, 50, 60, kModifierShift);
  SendModifiers(Shell(), fWindow, 50, 60, 0);
  // Over no view: nobody is told.
  SendModifiers(Shell(), fWindow, 300, 150, kModifierCommand);
  // 300,150 is outside both views, so neither the press of the modifier nor its release reaches
  // the listener. The two entries come from Shift going down and up over inner.
  SendModifiers(Shell(), fWindow, 300, 150, 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"modifiers changed", "modifiers changed"}));

  // A capture hears the changes, the listeners do not.
  fViews["inner"]->fHandles = true;
  fViews["inner"]->fCapture = new CTestCapture(&fLog);
  SendMouse(Shell(), fWindow, EMouseAction::kPress, 70, 50);
  SendModifiers(Shell(), fWindow, 70, 50, kModifierControl);
  // The modifier is still held at the release, so letting go of it afterwards is a change of its
  // own, which goes to the listener because the capture is over.
  SendMouse(Shell(), fWindow, EMouseAction::kRelease, 70, 50, kModifierControl);
  Shell()->ProcessEvents();
  SendModifiers(Shell(), fWindow, 70, 50, 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"inner down 44 70,50 x1", "capture moved with 16",
                                                 "capture up 44 70", "capture gone", "modifiers changed"}));
  // The listener is a local of this test and must be removed before it ends.
  ASSERT_EQ(Shell()->RemoveModifierKeyListener(&listener), kOK);
  EXPECT_EQ(Shell()->RemoveModifierKeyListener(&listener), kInvalidArgument);
  SendModifiers(Shell(), fWindow, 50, 60, kModifierShift);
  SendModifiers(Shell(), fWindow, 50, 60, 0);
  EXPECT_TRUE(TakeLog().empty());
}

TEST(ShellContract, CursorsIconsAndImagesOfTheWindow) {
  for (std::int32_t id : {kCursorBusy, kCursorRubberBand, kCursorOpenHand, kCursorClosedHand, kCursorZoomIn,
                          kCursorZoomOut, kCursorNotAllowed, kCursorResizeVertical, kCursorResizeHorizontal,
                          kCursorPen, kCursorPointAt, kCursorMuteSlice, kCursorLockSlice}) {
    ICursor* cursor = nullptr;
    ASSERT_EQ(Shell()->GetCursor(id, &cursor), kOK) << id;
    ASSERT_NE(cursor, nullptr);
    // The caller owns a reference to each cursor it gets and has to give it back.
    cursor->Release();
  }
  ICursor* cursor = nullptr;
  EXPECT_EQ(Shell()->GetCursor(1402, &cursor), kInvalidArgument);

  IIcon* icon = nullptr;
  EXPECT_EQ(Shell()->GetStandardIcon(3016, &icon), kInvalidArgument);
  // A failed call leaves no icon behind that would need a release.
  EXPECT_EQ(icon, nullptr);
  ASSERT_EQ(Shell()->GetStandardIcon(kStandardIconNote, &icon), kOK);
  INativeImageService* service = nullptr;
  ASSERT_EQ(Shell()->GetNativeImageService(&service), kOK);
  INativeImage* image = nullptr;
  ASSERT_EQ(service->CreateNativeImage(icon, &image), kOK);
  TToolbarImage pixels{};
  ASSERT_EQ(image->GetToolbarImage(&pixels), kOK);
  EXPECT_GT(pixels.width, 0);
  EXPECT_NE(pixels.pixels, nullptr);
  ASSERT_EQ(image->SetTemplate(1), kOK);
  IIcon* again = nullptr;
  ASSERT_EQ(service->CreateImageFromNative(image, &again), kOK);
  // The out pointer already holds the icon released below, so a failing call must leave it as it
  // was.
  EXPECT_EQ(service->CreateImageFromNative(nullptr, &again), kInvalidArgument);
  EXPECT_EQ(service->ToolbarOperation(nullptr, 0), kInvalidArgument);
  again->Release();
  image->Release();
  icon->Release();
}

TEST_F(ShellViews, WaitForDragOrClickTellsTheTwoApart) {
  TakeLog();
  fViews["inner"]->fHandles = true;
  fViews["inner"]->fWait = true;
  // Moves within the drag distance are neither.
  PostMouse(Shell(), fWindow, EMouseAction::kMove, 51, 60);
  PostMouse(Shell(), fWindow, EMouseAction::kRelease, 51, 60);
  // The wait inside this press reads the two events queued above: a move of one pixel, from 50 to
  // 51, and a release, which makes a click (92).
  SendMouse(Shell(), fWindow, EMouseAction::kPress, 50, 60);
  PostMouse(Shell(), fWindow, EMouseAction::kMove, 110, 65);
  PostMouse(Shell(), fWindow, EMouseAction::kRelease, 110, 65);
  // Here the queued move goes from 80 to 110, well past the drag distance, so the answer is a drag
  // (90).
  SendMouse(Shell(), fWindow, EMouseAction::kPress, 80, 65);
  // Lets any queued release through, so that no button counts as held for the call below.
  Shell()->ProcessEvents();
  // No button held: nothing to wait for.
  std::int32_t answer = 0;
  const TMouseEvent press{};
  ASSERT_EQ(Shell()->WaitForDragOrClick(fWindow, press, &answer), kOK);
  EXPECT_EQ(answer, kNeitherDragNorClick);
  const std::vector<std::string> expected = {"inner down 44 50,60 x1", "inner wait 92",
                                             "inner down 44 80,65 x1", "inner wait 90"};
  auto log = TakeLog();
  // Needed before the resize, which would fill a shorter log with empty strings. Entries after the
  // fourth are not compared.
  ASSERT_GE(log.size(), 4u);
  log.resize(4);
  EXPECT_EQ(log, expected);
}

TEST_F(ShellViews, AViewDestroyedInItsOwnCallbackIsNotUsedAfterwards) {
  TakeLog();
  fViews["inner"]->fDestroyOnDown = true;
  fViews["inner"]->fHandles = false;  // unhandled: the press goes on to the parent
  SendMouse(Shell(), fWindow, EMouseAction::kPress, 50, 60);
  SendMouse(Shell(), fWindow, EMouseAction::kRelease, 50, 60);
  // Keeps TearDown from destroying the view a second time.
  fInner = nullptr;
  Shell()->ProcessEvents();
  Shell()->ProcessEvents();
  // Outer still gets the press, so the way up must not depend on the destroyed view. "inner gone"
  // comes last because the behaviour is deleted only when events are pumped.
  const std::vector<std::string> expected = {"inner down 44 50,60 x1", "inner destroyed itself",
                                             "outer down 44 50,60 x1", "inner gone"};
  EXPECT_EQ(TakeLog(), expected);
}

TEST_F(ShellViews, EveryPaintRunsInsideTheDrawingBracket) {
  CRecordingDrawRun run(&fLog);
  SetRunBehaviorForTests(Shell(), &run);
  TakeLog();
  ASSERT_TRUE(RenderWindow(Shell(), fWindow));
  const auto log = TakeLog(true);
  ASSERT_FALSE(log.empty());
  int depth = 0, draws = 0;
  for (const std::string& entry : log) {
    if (entry == "begin") ++depth;
    if (entry == "end") --depth;
    if (entry.ends_with(" draw")) {
      ++draws;
      // 0 would be a paint outside the bracket and 2 a bracket opened inside another.
      EXPECT_EQ(depth, 1) << entry;
    }
  }
  EXPECT_EQ(depth, 0);
  // One draw for outer and one for inner.
  EXPECT_EQ(draws, 2);
}

TEST_F(ShellViews, CommandsGoFromTheFocusedViewUpToTheApplication) {
  CRecordingDrawRun run(&fLog);
  SetRunBehaviorForTests(Shell(), &run);
  fWindow->SetFocusedView(fInner);
  TakeLog();
  ASSERT_TRUE(SendCommand(Shell(), 777));
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"inner command 777", "outer command 777", "application command 777"}));
  fViews["outer"]->fHandles = true;
  // Outer now handles the command, so it does not go on to the application.
  SendCommand(Shell(), 778);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"inner command 778", "outer command 778"}));
}

}  // namespace
