// A document window on the Qt shell (offscreen) with the application, the
// widget library and the silent driver, for the toolbar rows' tests: a
// one-bar loop with preview on, so that every control is enabled.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Snipora.h"
#include "document/SniporaDocument.h"
#include "mainwindow/SniporaWindow.h"
#include "mainwindow/toolbars/KnobView.h"
#include "mainwindow/toolbars/Toolbar.h"
#include "platform/lumshell/LumShellTesting.h"

namespace NSToolbarTest {

// The application with one loop's window open; benchmarks use it too. A
// failure to open raises std::runtime_error.
class CToolbarSession {
 public:
  CToolbarSession();
  ~CToolbarSession();
  CToolbarSession(const CToolbarSession&) = delete;
  CToolbarSession& operator=(const CToolbarSession&) = delete;

  NSSnipora::CSniporaWindow& Window() const { return *fWindow; }

 private:
  std::filesystem::path fFolder;
  NSLumShell::CPressButtonResponder fAlerts;
  NSSnipora::CSnipora* fApplication = nullptr;
  NSSnipora::CSniporaWindow* fWindow = nullptr;
};

class ToolbarWindow : public ::testing::Test {
 public:
  NSSnipora::CSniporaWindow& Window() const { return fSession->Window(); }
  NSSnipora::CSniporaDocument& Document() const { return Window().GetDocument(); }
  NSSnipora::CToolbar& Rows() const { return Window().GetToolbarContainer(); }
  // The text a static text of the rows shows.
  static std::u16string Shown(NSLumControls::IStaticTextView& text);
  static bool IsEnabled(NSLumControls::IStaticTextView& text);
  void Screenshot(const std::string& name);
  // A screenshot of one widget of the window with the views inside it,
  // found by its name.
  void ScreenshotWidget(const std::string& widgetName, const std::string& name);

 protected:
  void SetUp() override { fSession = std::make_unique<CToolbarSession>(); }
  void TearDown() override { fSession.reset(); }

  std::unique_ptr<CToolbarSession> fSession;
};

// A drag on the knob with real mouse input: press at its centre, move by
// each offset from there (fine: the Shift key held), release.
struct TDragStep {
  int dx, dy;
  bool fine;
};
void DragKnob(NSSnipora::CSniporaKnobView& knob, const std::vector<TDragStep>& steps);
// A click with the reset key (the zoom modifier, Super or Alt) held.
void ResetClickKnob(NSSnipora::CSniporaKnobView& knob);

}  // namespace NSToolbarTest
