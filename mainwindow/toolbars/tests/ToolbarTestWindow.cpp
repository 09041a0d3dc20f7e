#include "mainwindow/toolbars/tests/ToolbarTestWindow.h"

#include <stdexcept>

#include "app/tests/ApplicationOnQtShell.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestConfigFolder.h"
#include "document/DocumentUndoableAK.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WidgetGlue.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShellQtTesting.h"

namespace NSToolbarTest {

using namespace NSSnipora;

CToolbarSession::CToolbarSession() {
  fFolder = NSSniporaTest::StartTestConfigFolder("snipora-toolbars-");
  fApplication = NSSniporaTest::OpenApplicationOnQtShell(&fAlerts);
  if (fApplication->OnStart() != NSLumShell::kOK) throw std::runtime_error("the application did not start");

  const std::filesystem::path loop = fFolder / "Loop.wav";
  NSProgramRun::WriteWaveFile(loop, 44100);
  std::string program = "snipora", path = loop.string();
  char* argv[] = {program.data(), path.data(), nullptr};
  NSLumShellLaunch::SetLaunchArguments(2, argv);
  // The shell hands the launch to the application as its open-file event.
  NSLumShellLaunch::TakeLaunchEvent();
  fApplication->OnEvent(NSLumShell::kEventOpenFile, 0, 0);
  const std::vector<CSniporaWindow*> windows = GetSniporaWindows();
  if (windows.size() != 1u) throw std::runtime_error("the loop's window did not open");
  fWindow = windows[0];
  CSniporaDocument& document = fWindow->GetDocument();
  NSDocumentUndoableAK::SetLoopLength(document, 1, 0);
  NSDocumentUndoableAK::CloseUndoStep(document);
  if (!document.IsPreviewOn()) NSDocumentUndoableAK::TogglePreview(document);
  NSDocumentUndoableAK::CloseUndoStep(document);
  if (!document.IsPreviewActive()) throw std::runtime_error("no preview");
  NSLumShellUtils::GetLumShell().ProcessEvents();
}

CToolbarSession::~CToolbarSession() {
  CloseAllDocumentWindows();
  NSSniporaTest::CloseApplicationOnQtShell(fApplication);
  std::error_code ignored;
  std::filesystem::remove_all(fFolder, ignored);
}

std::u16string ToolbarWindow::Shown(NSLumControls::IStaticTextView& text) {
  return NSLumControlsUtils::GetStaticTextViewState(text).text;
}

bool ToolbarWindow::IsEnabled(NSLumControls::IStaticTextView& text) {
  return NSLumControlsUtils::GetStaticTextViewState(text).enabled != 0;
}

void ToolbarWindow::Screenshot(const std::string& name) {
  NSLumShell::RenderWindow(&NSLumShellUtils::GetLumShell(), Window().GetIWindow());
  EXPECT_TRUE(NSLumShell::SaveWindowImage(
      Window().GetIWindow(), (std::string(SNIPORA_SCREENSHOT_DIR) + "/" + name + ".png").c_str()));
}

void ToolbarWindow::ScreenshotWidget(const std::string& widgetName, const std::string& name) {
  EXPECT_TRUE(NSLumShellQtTesting::SaveNamedWidgetImage(
      widgetName, (std::string(SNIPORA_SCREENSHOT_DIR) + "/" + name + ".png").c_str()))
      << widgetName;
}

namespace {

using NSLumShell::EMouseAction;

// The knob's centre in its own pixels; false when it has no widget.
bool KnobCentre(CSniporaKnobView& knob, std::int32_t* x, std::int32_t* y) {
  std::int32_t width = 0, height = 0;
  const bool found = NSLumShellQtTesting::GetViewSize(knob.GetIView(), &width, &height);
  EXPECT_TRUE(found);
  *x = width / 2;
  *y = height / 2;
  return found;
}

void SendMouse(CSniporaKnobView& knob, EMouseAction action, std::int32_t x, std::int32_t y, bool fine) {
  NSLumShellQtTesting::SendViewMouse(knob.GetIView(), action, x, y, fine ? NSLumShell::kModifierShift : 0);
  NSLumShellUtils::GetLumShell().ProcessEvents();
}

}  // namespace

void DragKnob(CSniporaKnobView& knob, const std::vector<TDragStep>& steps) {
  std::int32_t x = 0, y = 0;
  if (!KnobCentre(knob, &x, &y)) return;
  const bool firstFine = steps.size() > 0 && steps.begin()->fine;
  SendMouse(knob, EMouseAction::kPress, x, y, firstFine);
  std::int32_t lastX = x, lastY = y;
  for (const TDragStep& step : steps) {
    lastX = x + step.dx;
    lastY = y + step.dy;
    SendMouse(knob, EMouseAction::kMove, lastX, lastY, step.fine);
  }
  SendMouse(knob, EMouseAction::kRelease, lastX, lastY, false);
}

void ResetClickKnob(CSniporaKnobView& knob) {
  std::int32_t x = 0, y = 0;
  if (!KnobCentre(knob, &x, &y)) return;
  NSLumShellQtTesting::ClickView(knob.GetIView(), x, y, NSLumShell::kModifierControl);
  NSLumShellUtils::GetLumShell().ProcessEvents();
}

}  // namespace NSToolbarTest
