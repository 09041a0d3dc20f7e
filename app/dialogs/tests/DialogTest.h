// The dialogs on the real Qt shell and widget library (offscreen), driven
// with real clicks and keys on the widgets they name after their controls.
#pragma once

#include "document/preferences/Preferences.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WidgetGlue.h"
#include "gui/glue/WindowGlue.h"
#include "platform/lumcontrols/LumControlsTesting.h"
#include "platform/lumshell/LumShellTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace NSDialogTests {

namespace T = NSLumControlsTesting;

// The shell's key codes, for keys typed into the widgets.
using NSLumShell::kKeyEscape;
using NSLumShell::kKeyReturn;

struct DialogTest : ::testing::Test {
  static void SetUpTestSuite() {
    NSLumShellUtils::OpenLumShell();
    NSLumControlsUtils::OpenLumControls(NSLumShellUtils::GetLumShell());
  }
  static void TearDownTestSuite() {
    NSLumControlsUtils::CloseLumControls();
    NSLumShellUtils::CloseLumShell();
  }
  void SetUp() override { NSSnipora::GetPreferences() = NSSnipora::CPreferences(); }
  void TearDown() override {
    // A dialog a failed test left open goes, so that the next starts clean.
    for (NSLumShell::IModalDialog* dialog : NSLumShellGlue::GetModalDialogsZ()) dialog->Close();
    Settle();
  }

  static void Settle() { NSLumShellUtils::GetLumShell().ProcessEvents(); }
  static int OpenDialogs() {
    Settle();
    return static_cast<int>(NSLumShellGlue::GetModalDialogsZ().size());
  }
  static NSLumShell::IWindow* FrontDialog() {
    const auto dialogs = NSLumShellGlue::GetModalDialogsZ();
    if (dialogs.empty()) return nullptr;
    NSLumShell::IWindow* window = nullptr;
    dialogs.front()->GetWindow(&window);
    return window;
  }
  // The front dialog as a PNG in the build folder, for a person to look at.
  static void Screenshot(const std::string& name) {
    NSLumShell::IWindow* window = FrontDialog();
    ASSERT_NE(window, nullptr);
    const std::string png = std::string(SNIPORA_SCREENSHOT_DIR) + "/" + name + ".png";
    ASSERT_TRUE(NSLumShell::SaveWindowImage(window, png.c_str()));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
  }
  static bool Enabled(const std::string& name) { return T::GetShownEnabled(name) == 1; }
};

}  // namespace NSDialogTests
