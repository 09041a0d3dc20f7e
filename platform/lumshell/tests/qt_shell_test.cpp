/*
 * Drives one shell, shared by the whole process, through alerts, the idle loop, dialogs, resources
 * and views, on real Qt widgets. Alerts and blocking dialogs are answered by a scripted responder,
 * while view tests send Qt events and read what the behaviours recorded. A responder lives on a
 * test's stack, so it is taken away again with SetScriptedResponder(Shell(), nullptr) before the
 * test ends. Deletion of dialogs and views can wait for the event loop, so ProcessEvents comes
 * before the deaths are counted, and the creators that hold the counts must outlive it.
 */
#include "platform/lumshell/QtShellAccess.h"
#include "shell_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <chrono>
#include <thread>

using namespace NSLumShell;

namespace {

// Tests never need a display, whatever reaches them of the environment.
const bool kOffscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 0), true);

// A second LumShell_Create is refused while a shell exists, so the one result is kept for all
// tests in a static local.
ILumShell* Shell() {
  static ILumShell* shell = [] {
    TResult result = 0;
    ILumShell* s = LumShell_Create("ILumShell", &result);
    EXPECT_EQ(result, kOK);
    return s;
  }();
  return shell;
}

TEST(QtShell, OpensOnlyUnderItsName) {
  TResult result = 0;
  EXPECT_EQ(LumShell_Create("IOtherShell", &result), nullptr);
  EXPECT_EQ(result, kUnsupported);
  // This makes sure that a shell exists, whatever tests ran before; the refusal checked next
  // depends on it.
  ASSERT_NE(Shell(), nullptr);
  EXPECT_EQ(LumShell_Create("ILumShell", &result), nullptr);
  EXPECT_EQ(result, kIllegalCallSequence);
}

TEST(QtShell, MessageBoxFollowsTheEscapeAndCloseRule) {
  CScript script;
  SetScriptedResponder(Shell(), &script);
  CheckAlertCases(Shell(), script);
  // Titles answer as well as indexes.
  script.fSteps.clear();
  script.Then(TScriptStep::kPressTitled, 0, u"No");
  CAnswer answer;
  // The title is found on the second of the two buttons, so the answer must be kAlertAnswerSecond,
  // just as if the button had been pressed by its index.
  ASSERT_EQ(Shell()->ShowAlert(0, 1, MakeRequest({u"Yes", u"No"}), &answer), kOK);
  EXPECT_EQ(answer.fAnswer, kAlertAnswerSecond);
  SetScriptedResponder(Shell(), nullptr);
}

TEST(QtShell, RejectsMalformedAlertRequests) {
  CScript script;
  SetScriptedResponder(Shell(), &script);
  CAnswer answer;
  TAlertRequest request = MakeRequest({u"OK"});
  request.form = 13999;
  EXPECT_EQ(Shell()->ShowAlert(0, 1, request, &answer), kInvalidArgument);
  // The request is built afresh so that the kind is its one wrong field; otherwise the bad form
  // from above could cause the refusal.
  request = MakeRequest({u"OK"});
  request.kind = 27;
  EXPECT_EQ(Shell()->ShowAlert(0, 1, request, &answer), kInvalidArgument);
  // Both requests were turned down before the responder was asked, so a malformed alert never gets
  // as far as a box.
  EXPECT_EQ(script.fAlertAsks, 0);
  // A script that never answers ends the box instead of waiting forever.
  EXPECT_EQ(Shell()->ShowAlert(0, 1, MakeRequest({u"OK"}), &answer), kIllegalCallSequence);
  // An empty answer is not final at once: the responder is asked again at least once before the
  // shell gives up.
  EXPECT_GT(script.fAlertAsks, 1);
  SetScriptedResponder(Shell(), nullptr);
}

// Run deletes its behaviour, so nothing can be read from this object afterwards. The results go
// out through pointers to the test's locals, and the destructor reports the deletion the same way.
class CIdleCounter final : public CRunBehaviorBase {
 public:
  ~CIdleCounter() override { *fDeleted = true; }
  TResult OnIdle(std::int64_t* outNext) override {
    ++fTicks;
    fTimes.push_back(std::chrono::steady_clock::now());
    if (fTicks == 1) {
      // Ask for a long wait, then wake the loop up from a zero timer: the
      // next tick must come long before the minute is over.
      *outNext = 60000;
      fShell->WakeUp();
      return kOK;
    }
    *outNext = 30;
    *fTicksOut = fTicks;
    // The times are stored from index 0, so fTimes[3] - fTimes[2] is the gap between ticks 3 and
    // 4, the wait of 30 that tick 3 asked for. The gap after tick 1 would say nothing about the
    // interval, as WakeUp cuts it short.
    if (fTicks == 4) {
      *fLastWait = fTimes[3] - fTimes[2];
      fShell->Quit();
    }
    return kOK;
  }
  ILumShell* fShell = nullptr;
  bool* fDeleted = nullptr;
  int* fTicksOut = nullptr;
  std::chrono::steady_clock::duration* fLastWait = nullptr;
  int fTicks = 0;
  std::vector<std::chrono::steady_clock::time_point> fTimes;
};

TEST(QtShell, IdleTickIsReArmedWithTheAnsweredInterval) {
  auto* counter = new CIdleCounter;
  bool deleted = false;
  counter->fDeleted = &deleted;
  counter->fShell = Shell();
  int ticks = 0;
  std::chrono::steady_clock::duration lastWait{};
  counter->fTicksOut = &ticks;
  counter->fLastWait = &lastWait;
  const auto start = std::chrono::steady_clock::now();
  const TRunParameters parameters{};
  // Blocks until the fourth tick calls Quit. The counter must not be touched after this line.
  ASSERT_EQ(Shell()->Run(counter, parameters), kOK);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(ticks, 4);
  // Tick 1 asked for 60 seconds, so finishing within 20 proves that WakeUp ended that wait early.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // Ticks 3 and 4 waited for the 30 ms the behaviour asked for.
  EXPECT_GE(lastWait, std::chrono::milliseconds(25));
}

// Runs four dialogs: one that returns at once, one that blocks until Escape, one closed during its
// own work, and one whose creator fails. A creator's fDeaths tells whether its dialog has been
// deleted yet.
TEST(QtShell, ModalDialogReturnsAtOnceOrWhenClosed) {
  CScript script;
  SetScriptedResponder(Shell(), &script);

  CCreator atOnce(Shell());
  ASSERT_EQ(Shell()->RunModalDialog(&atOnce, nullptr, kModalReturnAtOnce, 0), kOK);
  ASSERT_NE(atOnce.fDialog, nullptr);
  EXPECT_EQ(atOnce.fDeaths, 0);  // still open while the caller goes on
  IWindow* window = nullptr;
  atOnce.fDialog->GetWindow(&window);
  TScriptStep close;
  close.action = TScriptStep::kCloseWindow;
  EXPECT_TRUE(PerformStep(Shell(), window, close));
  EXPECT_EQ(atOnce.fBehavior->fCloseRequests, 1);  // the program decides; it stays open
  TScriptStep escape;
  escape.action = TScriptStep::kPressEscape;
  EXPECT_TRUE(PerformStep(Shell(), window, escape));
  // Escape has closed the dialog, but its deletion is still pending until the events are
  // processed.
  Shell()->ProcessEvents();
  EXPECT_EQ(atOnce.fDeaths, 1);  // closed inside its own callback, deleted afterwards

  CCreator blocking(Shell());
  // Nobody can act from outside while RunModalDialog blocks, so the step is left with the
  // responder beforehand and carried out while the dialog runs.
  script.fDialogStep.action = TScriptStep::kPressEscape;
  bool timedOut = false;
  {
    // Should Escape fail to close it, the dialog is closed here so that the
    // test fails instead of waiting for a person.
    QObject watchdog;
    // The watchdog object is the timer's context, so its destruction at the end of the block
    // cancels the call. Without it, the lambda could run later with references to locals that no
    // longer exist.
    QTimer::singleShot(10000, &watchdog, [&] {
      timedOut = true;
      if (blocking.fDeaths == 0 && blocking.fDialog) blocking.fDialog->Close();
    });
    ASSERT_EQ(Shell()->RunModalDialog(&blocking, nullptr, kModalRunUntilClosed, 0), kOK);
  }
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(blocking.fDeaths, 1);
  EXPECT_EQ(script.fDialogTitles.back(), u"Scripted");

  // Closed inside its own callback by work that pumps events: deleted only
  // after the callback has returned.
  CCreator working(Shell());
  // The Escape step is cleared so that it cannot act on the next dialog, which has to be closed by
  // its own key.
  script.fDialogStep = {};
  ASSERT_EQ(Shell()->RunModalDialog(&working, nullptr, kModalReturnAtOnce, 0), kOK);
  working.fDialog->GetWindow(&window);
  TScriptStep work;
  work.action = TScriptStep::kPressKey;
  work.key.keyCode = 'w';
  work.key.text[0] = u'w';
  // The start value of -1 tells a callback that never ran from one that ran and saw 0 deaths.
  int deathsSeenInside = -1;
  working.fBehavior->fSeenInside = &deathsSeenInside;
  EXPECT_TRUE(PerformStep(Shell(), window, work));
  Shell()->ProcessEvents();
  EXPECT_EQ(deathsSeenInside, 0);
  EXPECT_EQ(working.fDeaths, 1);

  CCreator failing(Shell());
  failing.fFail = true;
  // A failing creator ends the call with an error straight away, even in the mode that otherwise
  // waits for the dialog to close.
  EXPECT_EQ(Shell()->RunModalDialog(&failing, nullptr, kModalRunUntilClosed, 0), kFormatViolation);
  SetScriptedResponder(Shell(), nullptr);
}

TEST(QtShell, ResourceTextsAndCursors) {
  const auto folder = MakeResourceFolder();
  ASSERT_EQ(Shell()->SetResourceFolder(folder.c_str()), kOK);
  CText text;
  ASSERT_EQ(Shell()->GetResourceText("SSTR/129/5", &text), kOK);
  // The expected text holds letters beyond ASCII and a symbol that takes two UTF-16 units, so a
  // conversion working byte by byte or one unit per character would fail here.
  EXPECT_EQ(text.fText, u"Grüße 🎵");
  // A name that climbs out of the resource folder is refused as an argument, not looked up and
  // reported as absent.
  EXPECT_EQ(Shell()->GetResourceText("../secret", &text), kInvalidArgument);
  std::filesystem::remove_all(folder);

  ICursor* busy = nullptr;
  ASSERT_EQ(Shell()->GetCursor(kCursorBusy, &busy), kOK);
  EXPECT_EQ(Shell()->SetCursor(busy), kOK);
  // The test gives up its reference while the busy cursor is still set; the null that follows
  // takes the cursor away again.
  busy->Release();
  EXPECT_EQ(Shell()->SetCursor(nullptr), kOK);
  EXPECT_EQ(Shell()->GetCursor(1, &busy), kInvalidArgument);
  EXPECT_EQ(Shell()->PlayAlertSound(), kOK);
  EXPECT_EQ(Shell()->InvalidateCommandStatus(), kOK);
}

}  // namespace

namespace {

// Counts its own deletion in an integer owned by the creator, so the count can be read after the
// behaviour is gone. The creator therefore has to live until the last behaviour is deleted.
class CViewBehavior final : public CViewBehaviorBase {
 public:
  explicit CViewBehavior(int* deaths) : fDeaths(deaths) {}
  ~CViewBehavior() override { ++*fDeaths; }
  TResult Draw(IDrawTools*) override {
    ++fDraws;
    return kOK;
  }
  TResult KeyDown(const TKeyEvent&, std::int32_t* outHandled) override {
    *outHandled = 1;
    // Destroying the view from inside its own callback must leave this
    // behaviour alive until the callback has returned.
    if (fDestroyOnKey) fView->Destroy();
    // Counting after Destroy is deliberate: it writes to a member, which would touch freed memory
    // if the behaviour had died with its view.
    ++fKeys;
    return kOK;
  }
  int* fDeaths;
  int fDraws = 0;
  int fKeys = 0;
  bool fDestroyOnKey = false;
  IView* fView = nullptr;
};

// One creator serves several views. fDeaths adds up over all of them, while fLast points to the
// newest behaviour, so a test must take it before creating the next view.
class CViewCreator final : public IViewCreator {
 public:
  TResult CreateBehavior(IView* view, IViewBehavior** outBehavior) override {
    fLast = new CViewBehavior(&fDeaths);
    fLast->fView = view;
    *outBehavior = fLast;
    return kOK;
  }
  int fDeaths = 0;
  CViewBehavior* fLast = nullptr;
};

TEST(QtShell, ViewFramesShareTheWindowsContentCoordinates) {
  CCreator dialogCreator(Shell());
  ASSERT_EQ(Shell()->RunModalDialog(&dialogCreator, nullptr, kModalReturnAtOnce, 0), kOK);
  IWindow* window = nullptr;
  dialogCreator.fDialog->GetWindow(&window);
  IView* root = nullptr;
  window->GetRootView(&root);

  CViewCreator creator;
  IView* outer = nullptr;
  ASSERT_EQ(Shell()->CreateView(&creator, root, "outer", &outer), kOK);
  TViewRecord record{};
  outer->GetViewRecord(&record);
  record.left = 10;
  record.top = 10;
  record.right = 110;
  record.bottom = 60;
  ASSERT_EQ(outer->SetViewRecord(record), kOK);
  IView* inner = nullptr;
  ASSERT_EQ(Shell()->CreateView(&creator, outer, "inner", &inner), kOK);
  inner->GetViewRecord(&record);
  record.left = 20;
  record.top = 25;
  record.right = 40;
  record.bottom = 45;
  ASSERT_EQ(inner->SetViewRecord(record), kOK);
  // Inner is given in the window's content; Qt places it relative to outer.
  EXPECT_EQ(NSLumShellQt::GetViewWidget(inner)->geometry(), QRect(10, 15, 20, 20));
  // The content origin does not depend on nesting: the outer corner (10, 10) and the inner offset
  // (10, 15) add up to (20, 25) again.
  EXPECT_EQ(NSLumShellQt::GetViewContentOrigin(inner), QPoint(20, 25));
  ASSERT_EQ(outer->MoveBy(5, 0), kOK);
  EXPECT_EQ(NSLumShellQt::GetViewWidget(outer)->geometry().left(), 15);
  // The record still holds the inner view's left of 20, so right becomes 19. An edge to the left
  // of its opposite is refused.
  record.right = record.left - 1;
  EXPECT_EQ(inner->SetViewRecord(record), kInvalidArgument);

  EXPECT_EQ(inner->Destroy(), kOK);
  CViewBehavior* outerBehavior = nullptr;
  {
    IView* keyed = nullptr;
    ASSERT_EQ(Shell()->CreateView(&creator, outer, "keyed", &keyed), kOK);
    // The flag is set after CreateView, since the behaviour does not exist before, and before the
    // key is sent.
    creator.fLast->fDestroyOnKey = true;
    outerBehavior = creator.fLast;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(NSLumShellQt::GetViewWidget(keyed), &press);
    // Despite the pointer's name this is the keyed view's behaviour. A count of 1 shows that its
    // callback ran to the end after destroying the view.
    EXPECT_EQ(outerBehavior->fKeys, 1);
  }
  EXPECT_EQ(outer->Destroy(), kOK);
  Shell()->ProcessEvents();
  // The three deaths are those of the inner, keyed and outer views, each destroyed once; a double
  // deletion would raise the count.
  EXPECT_EQ(creator.fDeaths, 3);
  EXPECT_EQ(root->Destroy(), kIllegalCallSequence);  // the window's own view
  dialogCreator.fDialog->Close();
  Shell()->ProcessEvents();
  EXPECT_EQ(dialogCreator.fDeaths, 1);
}

}  // namespace

#include <QLabel>

namespace {

// Titles and bodies carry file names and other user text: what looks like
// markup must show as it stands.
class CLabelWatch final : public IScriptedResponder {
 public:
  // The shell asks while the box is on screen, so its labels can be read here from the active
  // modal widget. Text and format are copied, as the labels do not outlast the box. Pressing a
  // button then lets ShowAlert return.
  TScriptStep AnswerAlert(const TAlertRequest&, int) override {
    if (QWidget* box = QApplication::activeModalWidget())
      for (QLabel* label : box->findChildren<QLabel*>())
        if (!label->text().isEmpty()) fLabels.emplace_back(label->text(), label->textFormat());
    TScriptStep step;
    step.action = TScriptStep::kPressButton;
    return step;
  }
  TScriptStep AnswerDialog(const std::u16string&) override { return {}; }
  std::vector<std::pair<QString, Qt::TextFormat>> fLabels;
};

TEST(QtShell, AlertTextsShowAsTheyStand) {
  struct TCase {
    std::u16string_view title, body;
  };
  const TCase cases[] = {{u"Title", u"<b>loop</b>.wav"}, {u"", u"<i>loop</i>.wav"}, {u"<b>x</b>", u"plain"}};
  for (const TCase& c : cases) {
    CLabelWatch watch;
    SetScriptedResponder(Shell(), &watch);
    TAlertRequest request = MakeRequest({u"OK"});
    CopyUnits(request.title, c.title);
    CopyUnits(request.body, c.body);
    CAnswer answer;
    ASSERT_EQ(Shell()->ShowAlert(0, 1, request, &answer), kOK);
    int seen = 0;
    for (const auto& [text, format] : watch.fLabels) {
      // A box may hold labels of its own, so those showing neither the body nor the title are
      // passed over. Empty labels were never collected, so an empty title cannot match one by
      // chance.
      if (text != QString::fromUtf16(c.body.data(), c.body.size()) &&
          text != QString::fromUtf16(c.title.data(), c.title.size()))
        continue;
      ++seen;
      EXPECT_EQ(format, Qt::PlainText) << text.toStdString();
    }
    // This count guards the loop above: if the texts had been altered, no label would match and no
    // format would be checked. The row with an empty title expects the body alone.
    EXPECT_EQ(seen, c.title.empty() ? 1 : 2);
    SetScriptedResponder(Shell(), nullptr);
  }
}

}  // namespace

#include <QPainter>
#include <QTest>

namespace {

// Paints itself through the canvas record's painter and takes real clicks.
class CPaintingView final : public CViewBehaviorBase {
 public:
  // The painter is used strictly between BeginCanvasDrawing and EndCanvasDrawing. If no drawing
  // could begin, the method returns an error without painting or counting.
  TResult Draw(IDrawTools* tools) override {
    TCanvasDrawingRecord record{};
    if (tools->BeginCanvasDrawing(&record) != kOK) return kLogicError;
    auto* painter = static_cast<QPainter*>(record.context);
    // Window-content coordinates address the view.
    painter->fillRect(QRect(record.originX, record.originY, record.width, record.height),
                      QColor(30, 90, 200));
    // For the test's view at (40, 30) this square covers x 50 to 69 and y 40 to 59; the colour
    // samples taken from the screenshot rely on it.
    painter->fillRect(QRect(record.originX + 10, record.originY + 10, 20, 20), QColor(250, 200, 0));
    tools->EndCanvasDrawing();
    ++fDraws;
    return kOK;
  }
  TResult MouseDown(const TMouseEvent& event, std::int32_t* outHandled) override {
    fPresses.push_back(event);
    *outHandled = 1;
    return kOK;
  }
  TResult KeyDown(const TKeyEvent& event, std::int32_t* outHandled) override {
    fKeys.push_back(event.keyCode);
    *outHandled = 1;
    return kOK;
  }
  int fDraws = 0;
  std::vector<TMouseEvent> fPresses;
  std::vector<std::uint32_t> fKeys;
};

class CPaintingCreator final : public IViewCreator {
 public:
  TResult CreateBehavior(IView*, IViewBehavior** out) override {
    fView = new CPaintingView;
    *out = fView;
    return kOK;
  }
  CPaintingView* fView = nullptr;
};

TEST(QtShell, RealClicksAndKeysReachAViewThatPaintsInContentCoordinates) {
  CCreator dialogCreator(Shell());
  ASSERT_EQ(Shell()->RunModalDialog(&dialogCreator, nullptr, kModalReturnAtOnce, 0), kOK);
  IWindow* window = nullptr;
  dialogCreator.fDialog->GetWindow(&window);
  IView* root = nullptr;
  window->GetRootView(&root);
  CPaintingCreator creator;
  IView* view = nullptr;
  ASSERT_EQ(Shell()->CreateView(&creator, root, "painting", &view), kOK);
  TViewRecord record{};
  view->GetViewRecord(&record);
  record.left = 40;
  record.top = 30;
  record.right = 200;
  record.bottom = 100;
  record.flags |= 2;
  ASSERT_EQ(view->SetViewRecord(record), kOK);
  QWidget* widget = NSLumShellQt::GetViewWidget(view);
  // The click is given in the widget's coordinates: (5, 7) plus the view's corner (40, 30) makes
  // the (45, 37) expected below. Each click adds one entry, as the release is not recorded.
  QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 7));
  QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, QPoint(50, 20));
  ASSERT_EQ(creator.fView->fPresses.size(), 2u);
  EXPECT_EQ(creator.fView->fPresses[0].kind, kMousePress);
  EXPECT_EQ(creator.fView->fPresses[0].x, 45);  // content coordinates
  EXPECT_EQ(creator.fView->fPresses[0].y, 37);
  EXPECT_EQ(creator.fView->fPresses[0].modifiers, kModifierShift);
  EXPECT_EQ(creator.fView->fPresses[0].clickCount, 1);
  // The right button comes through the same MouseDown and is told apart by its kind.
  EXPECT_EQ(creator.fView->fPresses[1].kind, kMouseContextPress);
  widget->setFocus();
  QTest::keyClick(widget, Qt::Key_Left);
  QTest::keyClick(widget, Qt::Key_Q);
  // Without Shift the letter arrives in lower case, although Qt names the key by its capital.
  EXPECT_EQ(creator.fView->fKeys, (std::vector<std::uint32_t>{kKeyLeft, 'q'}));

  const std::string png = SNIPORA_SCREENSHOT_DIR "/shell_view.png";
  // Saving the image makes the window paint itself, so the draw count is checked after it and not
  // before.
  ASSERT_TRUE(SaveWindowImage(window, png.c_str()));
  EXPECT_GT(creator.fView->fDraws, 0);
  QImage shot(QString::fromStdString(png));
  ASSERT_FALSE(shot.isNull());
  // The sample points are content coordinates and are scaled to the image's pixels: at a ratio of
  // 2, (45, 35) is read at (90, 70).
  const qreal scale = shot.devicePixelRatio();
  // This point lies 5 units inside the view's corner and outside the small square, so it shows the
  // background; the next one, (55, 45), falls within the square.
  EXPECT_EQ(shot.pixelColor(QPoint(static_cast<int>(45 * scale), static_cast<int>(35 * scale))),
            QColor(30, 90, 200));
  EXPECT_EQ(shot.pixelColor(QPoint(static_cast<int>(55 * scale), static_cast<int>(45 * scale))),
            QColor(250, 200, 0));
  // The view is destroyed before its dialog is closed, and the pending deletions run while both
  // creators are still in scope.
  view->Destroy();
  dialogCreator.fDialog->Close();
  Shell()->ProcessEvents();
}

}  // namespace
