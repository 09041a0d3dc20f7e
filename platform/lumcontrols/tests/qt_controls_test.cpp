/*
 * Drives the Qt widgets inside a real dialog, from creation through clicks and typing to calls
 * made after their window is gone. Input goes in through the testing helpers, which find a widget
 * by its title or name, and the effects are read back from the handler's counter, GetState and the
 * text on show. Each test opens the shell, then the controls, then the dialog. At the end it
 * closes the dialog and processes events before it releases the remaining handles, since a handle
 * may outlive its widget and must then refuse calls.
 */
#include "platform/lumcontrols/LumControls.h"
#include "platform/lumcontrols/LumControlsTesting.h"
#include "platform/lumshell/LumShellTestDialog.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/QtShellAccess.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <cstdlib>

#include <filesystem>
#include <string>

using namespace NSLumShell;
using namespace NSLumControls;

namespace {

// Tests never need a display, whatever reaches them of the environment.
const bool kOffscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 0), true);

// Takes no size for the destination, so the caller must leave room for the text and its
// terminator: u"Stop" writes five units.
void Copy(char16_t* destination, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) destination[i] = text[i];
  destination[text.size()] = 0;
}

// Holds the button's handle as well as its callbacks, so that a click can release the very button
// that reported it.
class CDialog final : public IPushButtonViewHandler {
 public:
  TResult Notify(IPushButtonView*, std::int32_t) override { return kOK; }
  TResult QueryTrack(IPushButtonView*, std::int32_t* out) override {
    *out = kTrackClick;
    return kOK;
  }
  // The click is counted before the release, and fButton is cleared with it, so the test can tell
  // from the handler alone that both happened.
  TResult Clicked(IPushButtonView* button) override {
    ++fClicks;
    // Releasing a widget inside its own callback must be safe.
    if (fReleaseOnClick) {
      button->Release();
      fButton = nullptr;
    }
    return kOK;
  }
  IPushButtonView* fButton = nullptr;
  int fClicks = 0;
  bool fReleaseOnClick = false;
};

TEST(QtControls, PushButtonTextAndProgressInADialog) {
  TResult result = 0;
  ILumShell* shell = LumShell_Create("ILumShell", &result);
  ASSERT_EQ(result, kOK);
  EXPECT_EQ(LumControls_Create("IOther", shell, &result), nullptr);
  ILumControls* controls = LumControls_Create("ILumControls", shell, &result);
  ASSERT_EQ(result, kOK);

  // The handler lives on the test's stack and is passed to the buttons by pointer, so it has to
  // outlast them. The dialog is closed and its events processed before the function returns.
  CDialog handler;
  CDialog* dialog = &handler;
  CTestDialog* box = CTestDialog::Open(*shell, 320, 100);
  ASSERT_NE(box, nullptr);
  IWindow* window = box->fWindow;
  IView* root = box->fRoot;

  TPushButtonState button{};
  button.frame = {220, 60, 300, 84};
  Copy(button.title, u"Stop");
  button.enabled = 1;
  dialog->fButton = controls->CreatePushButtonView(root, dialog, button, kRoleCancel, kSizeNormal, 96, 0, 96,
                                                   "Stop", &result);
  ASSERT_EQ(result, kOK);
  TStaticTextState text{};
  text.frame = {20, 10, 300, 30};
  Copy(text.text, u"Working");
  text.alignment = kAlignLeft;
  text.font = kFontSystem;
  text.style = 97;
  text.enabled = 1;
  IStaticTextView* label = controls->CreateStaticTextView(root, text, 88, "fTitleView", &result);
  ASSERT_EQ(result, kOK);
  TProgressState progress{};
  progress.frame = {20, 36, 300, 52};
  progress.value = 250;
  progress.enabled = 1;
  IProgressView* bar =
      controls->CreateProgressView(root, progress, kSizeNormal, 88, "fProgressBarView", &result);
  ASSERT_EQ(result, kOK);

  TStaticTextState readBack{};
  ASSERT_EQ(label->GetState(&readBack), kOK);
  EXPECT_EQ(std::u16string(readBack.text), u"Working");
  TProgressState bad = progress;
  // Right 0 lies left of the frame's left edge at 20, so the state is refused.
  bad.frame.right = 0;
  EXPECT_EQ(bar->SetState(bad), kInvalidArgument);

  TScriptStep press;
  press.action = TScriptStep::kPressTitled;
  press.buttonTitle = u"Stop";
  EXPECT_TRUE(PerformStep(shell, window, press));
  EXPECT_EQ(dialog->fClicks, 1);
  button.enabled = 0;
  dialog->fButton->SetState(button);
  // Passes if the step is refused or if the count stays at 1. It fails only when the step reports
  // success and a second click arrived.
  EXPECT_FALSE(PerformStep(shell, window, press) && dialog->fClicks == 2);
  button.enabled = 1;
  dialog->fButton->SetState(button);
  dialog->fReleaseOnClick = true;
  EXPECT_TRUE(PerformStep(shell, window, press));
  EXPECT_EQ(dialog->fButton, nullptr);
  // Lets the loop delete the released button, so the next part starts without it.
  shell->ProcessEvents();

  // A released button waits for the loop to delete it; a click that reaches
  // it meanwhile must not call into the handle that is gone.
  dialog->fReleaseOnClick = false;
  // Taken as a baseline because the earlier presses have already raised the counter.
  const int clicksBefore = dialog->fClicks;
  IPushButtonView* doomed = controls->CreatePushButtonView(root, dialog, button, kRoleButton, kSizeNormal, 96,
                                                           0, 96, "Doomed", &result);
  ASSERT_EQ(result, kOK);
  // The name given at creation is the Qt object name, which sets this button apart although its
  // title is still "Stop". The widget must be looked up before the release, because the click
  // below goes straight to it and not through the handle.
  auto* doomedWidget = NSLumShellQt::GetViewWidget(root)->findChild<QPushButton*>("Doomed");
  ASSERT_NE(doomedWidget, nullptr);
  doomed->Release();
  doomedWidget->click();
  EXPECT_EQ(dialog->fClicks, clicksBefore);
  shell->ProcessEvents();

  const auto png = std::filesystem::temp_directory_path() / "snipora_controls_test.png";
  // The image has to be taken while the window is still open. The size check then rules out an
  // empty or barely started file.
  EXPECT_TRUE(SaveWindowImage(window, png.c_str()));
  EXPECT_GT(std::filesystem::file_size(png), 100u);
  std::filesystem::remove(png);

  box->fDialog->Close();
  shell->ProcessEvents();
  // The window and its widgets are gone; the handles answer failures safely.
  EXPECT_EQ(label->SetState(text), kIllegalCallSequence);
  // The handles are still the test's to release although their widgets are gone. The first button
  // is missing here because Clicked released it.
  label->Release();
  bar->Release();
  controls->Release();
  shell->Release();
}

// Select All covers what the user typed, not only what was last set, and the
// next key typed replaces it all.
TEST(QtControls, SelectAllSelectsTheTypedTextSoThatTypingReplacesIt) {
  TResult result = 0;
  ILumShell* shell = LumShell_Create("ILumShell", &result);
  ASSERT_EQ(result, kOK);
  ILumControls* controls = LumControls_Create("ILumControls", shell, &result);
  ASSERT_EQ(result, kOK);
  CTestDialog* box = CTestDialog::Open(*shell, 240, 60);
  ASSERT_NE(box, nullptr);
  TTextFieldState text{};
  text.frame = {10, 10, 200, 34};
  text.lineMode = 1;
  text.enabled = 1;
  ITextFieldView* field =
      controls->CreateTextFieldView(box->fRoot, nullptr, text, kSizeNormal, 0, 0, "bars", &result);
  ASSERT_EQ(result, kOK);
  // The typed text never passes through SetState, so SelectAll has to look at what the widget
  // shows. A selection worked out from the last state set would be empty.
  ASSERT_TRUE(NSLumControlsTesting::TypeText("bars", u"123"));
  ASSERT_EQ(field->SelectAll(), kOK);
  TTextFieldState shown{};
  ASSERT_EQ(field->GetState(&shown), kOK);
  EXPECT_EQ(shown.selectionStart, 0);
  EXPECT_EQ(shown.selectionEnd, 3);
  // Typing replaces the selection, so "4" alone remains. Had nothing been selected, the 4 would
  // have joined the other digits.
  ASSERT_TRUE(NSLumControlsTesting::TypeText("bars", u"4"));
  EXPECT_EQ(NSLumControlsTesting::GetShownText("bars"), u"4");

  box->fDialog->Close();
  shell->ProcessEvents();
  // A field whose window is gone refuses.
  EXPECT_EQ(field->SelectAll(), kIllegalCallSequence);
  field->Release();
  controls->Release();
  shell->Release();
}

}  // namespace
