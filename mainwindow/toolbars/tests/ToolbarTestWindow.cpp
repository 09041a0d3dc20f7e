#include "mainwindow/toolbars/tests/ToolbarTestWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QString>
#include <QTest>
#include <QWidget>
#include <stdexcept>

#include "app/tests/ApplicationOnQtShell.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestConfigFolder.h"
#include "document/DocumentUndoableAK.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WidgetGlue.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/QtShellAccess.h"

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
  QWidget* found = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (!found) found = top->findChild<QWidget*>(QString::fromStdString(widgetName));
  ASSERT_NE(found, nullptr) << widgetName;
  // A widget's view holds it and the views made inside it.
  if (found->parentWidget()) found = found->parentWidget();
  EXPECT_TRUE(
      found->grab().save(QString::fromStdString(std::string(SNIPORA_SCREENSHOT_DIR) + "/" + name + ".png")));
}

namespace {

QWidget* KnobWidget(CSniporaKnobView& knob) {
  QWidget* widget = NSLumShellQt::GetViewWidget(knob.GetIView());
  EXPECT_NE(widget, nullptr);
  return widget;
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers) {
  const QPointF local(at);
  QMouseEvent event(type, local, widget->mapToGlobal(local),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
  QApplication::sendEvent(widget, &event);
  NSLumShellUtils::GetLumShell().ProcessEvents();
}

}  // namespace

void DragKnob(CSniporaKnobView& knob, const std::vector<TDragStep>& steps) {
  QWidget* widget = KnobWidget(knob);
  if (!widget) return;
  const QPoint centre(widget->width() / 2, widget->height() / 2);
  const bool firstFine = steps.size() > 0 && steps.begin()->fine;
  SendMouse(widget, QEvent::MouseButtonPress, centre, Qt::LeftButton,
            firstFine ? Qt::ShiftModifier : Qt::NoModifier);
  QPoint last = centre;
  for (const TDragStep& step : steps) {
    last = centre + QPoint(step.dx, step.dy);
    SendMouse(widget, QEvent::MouseMove, last, Qt::LeftButton,
              step.fine ? Qt::ShiftModifier : Qt::NoModifier);
  }
  SendMouse(widget, QEvent::MouseButtonRelease, last, Qt::NoButton, Qt::NoModifier);
}

void ResetClickKnob(CSniporaKnobView& knob) {
  QWidget* widget = KnobWidget(knob);
  if (!widget) return;
  QTest::mouseClick(widget, Qt::LeftButton, Qt::MetaModifier,
                    QPoint(widget->width() / 2, widget->height() / 2));
  NSLumShellUtils::GetLumShell().ProcessEvents();
}

}  // namespace NSToolbarTest
