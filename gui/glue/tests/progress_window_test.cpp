/*
 * Runs lengthy operations against a hand-moved clock and a scripted shell, and checks when the
 * progress window opens, what it shows and how a stop request gets back to the operation. Time
 * passes when a test adds to gNow between two Progress calls. RecordingOpener creates the real
 * window and leaves it in gOpened for inspection, while CScript answers alerts and dialogs in
 * place of a person. The shell has to be open before the controls library, which is created with
 * it, and TearDown closes them in the reverse order. A final test, outside the fixture, covers a
 * controls library that can't be opened.
 */
#include "gui/glue/ProgressWindow.h"
#include "platform/lumshell/LumShellTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

using namespace NSCorvane;

namespace {

// Tests never need a display, whatever reaches them of the environment.
const bool kOffscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 0), true);

// Counted in milliseconds. It stands still unless a test moves it, so the limits can be hit
// exactly.
std::int64_t gNow = 0;
std::int64_t TestClock() { return gNow; }

// Not owned, and valid just as long as the window lives. SetUp clears it, so no test sees the
// window of an earlier one.
CSimpleLengthyOperationWindow* gOpened = nullptr;
// Passes the window on unchanged. If it were of another class, the cast would leave gOpened null
// and the tests' ASSERT_NE would stop them.
CABCLengthyOperationWindow* RecordingOpener(const CSimpleLengthyOperationWindowData& data) {
  CABCLengthyOperationWindow* window = OpenSimpleLengthyOperationWindow(data);
  gOpened = dynamic_cast<CSimpleLengthyOperationWindow*>(window);
  return window;
}

class CScript final : public NSLumShell::IScriptedResponder {
 public:
  NSLumShell::TScriptStep AnswerAlert(const NSLumShell::TAlertRequest&, int) override {
    ++fAlerts;
    NSLumShell::TScriptStep step;
    step.action = NSLumShell::TScriptStep::kPressButton;
    return step;
  }
  // Records the title and returns whatever step the test has stored, so fDialogStep must be set
  // before the window opens.
  NSLumShell::TScriptStep AnswerDialog(const std::u16string& title) override {
    fTitles.push_back(title);
    return fDialogStep;
  }
  NSLumShell::TScriptStep fDialogStep;
  std::vector<std::u16string> fTitles;
  int fAlerts = 0;
};

struct ProgressWindow : ::testing::Test {
  void SetUp() override {
    gNow = 5000000;
    gOpened = nullptr;
    // Installed before a test creates its operation, because the 3000 ms are counted from the
    // operation's construction.
    SetLengthyOperationClock(&TestClock);
    NSLumShellUtils::OpenLumShell();
    NSLumControlsUtils::OpenLumControls(NSLumShellUtils::GetLumShell());
    // The shell gets a pointer to a fixture member, which outlives the shell because TearDown
    // closes the shell first.
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &fScript);
    SetSimpleProgressWindowOpener(&RecordingOpener);
  }
  void TearDown() override {
    SetSimpleProgressWindowOpener(nullptr);
    // A closed window is deleted by the event loop, so pending events are handled while the shell
    // and the controls library are still open.
    NSLumShellUtils::GetLumShell().ProcessEvents();
    NSLumControlsUtils::CloseLumControls();
    NSLumShellUtils::CloseLumShell();
    SetLengthyOperationClock(nullptr);
  }
  static CSimpleProgressInfo Info(int progress, const TUTF16String& message) {
    CSimpleProgressInfo info;
    info.fProgress = progress;
    info.fMessage = message;
    info.fStopButtonTitle = u"Stop";
    return info;
  }
  NSLumShell::TScriptStep Step(NSLumShell::TScriptStep::EAction action, std::u16string title = {}) {
    NSLumShell::TScriptStep step;
    step.action = action;
    step.buttonTitle = std::move(title);
    return step;
  }
  CScript fScript;
};

TEST_F(ProgressWindow, OpensLateShowsProgressAndStops) {
  CSimpleLengthyOperation operation(u"Analyze");
  // The busy cursor bridges the time until the window opens and goes away with its opening.
  EXPECT_TRUE(NSLumShellUtils::IsBusyCursorShown());
  operation.Progress(Info(100, u"Finding the slices"));
  gNow += 2950;
  operation.Progress(Info(200, u"Finding the slices"));
  EXPECT_EQ(gOpened, nullptr);
  gNow += 100;  // past 3000 ms, but within 100 ms of the last report
  operation.Progress(Info(300, u"Finding the slices"));
  EXPECT_EQ(gOpened, nullptr);
  // Now 3051 ms have passed since the start and 101 since the report at 2950, so both limits are
  // exceeded. The report at 3050 was held back and didn't restart the 100 ms.
  gNow += 1;
  operation.Progress(Info(420, u"Finding the slices of the loop"));
  ASSERT_NE(gOpened, nullptr);
  EXPECT_FALSE(NSLumShellUtils::IsBusyCursorShown());
  EXPECT_EQ(fScript.fTitles, (std::vector<std::u16string>{u"Analyze"}));
  // The window opens with the report that triggered it, 420, not with one of the earlier ones.
  EXPECT_EQ(NSLumControlsUtils::GetProgressViewState(gOpened->GetProgressView()).value, 420);
  EXPECT_EQ(std::u16string(NSLumControlsUtils::GetStaticTextViewState(gOpened->GetMessageView()).text),
            u"Finding the slices of the loop");

  // For a person to look at.
  const std::string png = SNIPORA_SCREENSHOT_PATH;
  // Removed first, so that the size check below can't pass on an image left by an earlier run.
  std::filesystem::remove(png);
  ASSERT_TRUE(NSLumShell::SaveWindowImage(gOpened->GetIWindow(), png.c_str()));
  EXPECT_GT(std::filesystem::file_size(png), 500u);

  EXPECT_FALSE(operation.IsStopRequested());
  ASSERT_TRUE(NSLumShell::PerformStep(&NSLumShellUtils::GetLumShell(), gOpened->GetIWindow(),
                                      Step(NSLumShell::TScriptStep::kPressTitled, u"Stop")));
  // Pressing Stop just raises a request; the operation still has its window until Finish closes
  // it.
  EXPECT_TRUE(operation.IsStopRequested());
  operation.Finish(Info(1000, u"Done"));
  EXPECT_FALSE(operation.HasWindow());
}

TEST_F(ProgressWindow, CancelKeyStopsAndTheCloseBoxDoesNothing) {
  CSimpleLengthyOperation operation(u"Normalize");
  // At 3001 ms a single report is enough to open the window.
  gNow += 3001;
  operation.Progress(Info(1, u"x"));
  ASSERT_NE(gOpened, nullptr);
  auto* shell = &NSLumShellUtils::GetLumShell();
  // The result true says that the step was carried out, not that it had an effect: neither the
  // request nor the window changes.
  EXPECT_TRUE(
      NSLumShell::PerformStep(shell, gOpened->GetIWindow(), Step(NSLumShell::TScriptStep::kCloseWindow)));
  EXPECT_FALSE(operation.IsStopRequested());
  EXPECT_TRUE(operation.HasWindow());
  NSLumShell::TScriptStep period = Step(NSLumShell::TScriptStep::kPressKey);
  period.key.text[0] = u'.';
  period.key.keyCode = '.';
  EXPECT_TRUE(NSLumShell::PerformStep(shell, gOpened->GetIWindow(), period));
  EXPECT_FALSE(operation.IsStopRequested());  // "." alone is no cancel key
  EXPECT_TRUE(
      NSLumShell::PerformStep(shell, gOpened->GetIWindow(), Step(NSLumShell::TScriptStep::kPressEscape)));
  EXPECT_TRUE(operation.IsStopRequested());
}

TEST_F(ProgressWindow, TextsAreCutToTheirFields) {
  CSimpleLengthyOperation operation(u"Export");
  gNow += 3001;
  // Of the 2000 characters 1023 arrive, and of the button title's 300 just 255; the rest is
  // dropped without an error.
  CSimpleProgressInfo info = Info(5, TUTF16String(2000, u'm'));
  info.fStopButtonTitle = TUTF16String(300, u's');
  info.fStopButtonEnabled = false;
  operation.Progress(info);
  ASSERT_NE(gOpened, nullptr);
  EXPECT_EQ(std::u16string(NSLumControlsUtils::GetStaticTextViewState(gOpened->GetMessageView()).text).size(),
            1023u);
  const auto button = NSLumControlsUtils::GetPushButtonViewState(gOpened->GetStopButton());
  EXPECT_EQ(std::u16string(button.title).size(), 255u);
  EXPECT_EQ(button.enabled, 0);

  // Shares the base class but isn't the type the window expects, so Update throws instead of
  // reading it as a CSimpleProgressInfo. A null pointer gets the same exception.
  class COtherInfo final : public CABCProgressInfo {
  } other;
  EXPECT_THROW(gOpened->Update(&other), std::runtime_error);
  EXPECT_THROW(gOpened->Update(nullptr), std::runtime_error);
}

TEST_F(ProgressWindow, StopEndsTheWorkWithAnAbortAndNoAlert) {
  // The person presses Stop as soon as the window shows.
  fScript.fDialogStep = Step(NSLumShell::TScriptStep::kPressTitled, u"Stop");
  bool aborted = false;
  try {
    CSimpleLengthyOperation operation(u"Crop");
    for (int unit = 0; unit < 1000; ++unit) {
      // At 60 ms a unit, the 50th report falls on exactly 3000 ms and the 51st on 3060, so the
      // window opens well before the 1000 units are over.
      gNow += 60;
      operation.Progress(Info(unit, u"Cropping"));
      // The operation doesn't interrupt the work itself; the loop has to ask and throw. Unwinding
      // then destroys the operation, which closes its window without Finish.
      if (operation.IsStopRequested()) throw NSVorlith::XAbort("user pressed stop");
    }
    operation.Finish(Info(1000, u""));
  } catch (const NSVorlith::XAbort&) {
    aborted = true;
  }
  EXPECT_TRUE(aborted);
  EXPECT_EQ(fScript.fAlerts, 0);
  EXPECT_EQ(NSLumShellGlue::CABCModalDialog::GetOpenModalDialogCount(), 1);  // closed, deleted by the loop
  NSLumShellUtils::GetLumShell().ProcessEvents();
  EXPECT_EQ(NSLumShellGlue::CABCModalDialog::GetOpenModalDialogCount(), 0);
}

}  // namespace

#include "platform/system/FatalAlert.h"

namespace {

TEST(WidgetLibrary, AFailureAlertsOnceAndAbortsSilently) {
  NSLumShellUtils::OpenLumShell();
  int alerts = 0;
  NSLumSystem::SetFatalAlertPresenter([&alerts](const NSLumSystem::TFatalAlert&) { ++alerts; });
  // Only one library can be open, so a second creation is refused.
  NSLumShell::TResult result = 0;
  // Created directly, not through OpenLumControls, so the utilities don't know of it and still try
  // to create their own.
  NSLumControls::ILumControls* other =
      LumControls_Create("ILumControls", &NSLumShellUtils::GetLumShell(), &result);
  ASSERT_EQ(result, NSLumShell::kOK);
  EXPECT_THROW(NSLumControlsUtils::OpenLumControls(NSLumShellUtils::GetLumShell()), NSVorlith::XSilentAbort);
  // The second failure throws the same exception but shows no further alert, so the count stays at
  // 1.
  EXPECT_THROW(NSLumControlsUtils::OpenLumControls(NSLumShellUtils::GetLumShell()), NSVorlith::XSilentAbort);
  EXPECT_EQ(alerts, 1);
  EXPECT_FALSE(NSLumControlsUtils::IsLumControlsOpen());
  // This reference belongs to the test and is given back before the shell it was created with is
  // closed.
  other->Release();
  // The presenter refers to the local alerts, so it must be removed before that variable goes out
  // of scope.
  NSLumSystem::SetFatalAlertPresenter(nullptr);
  NSLumShellUtils::CloseLumShell();
}

}  // namespace
