// Hooks for tests: a scripted responder answers alerts and dialogs in place of
// a person, and windows can be saved as images. Both shell implementations
// provide these functions.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <string>

namespace NSLumShell {

struct TScriptStep {
  enum EAction {
    kNothing,      // leave the box or dialog alone
    kPressButton,  // press the button with index buttonIndex (alerts: 0 to 2)
    kPressTitled,  // press the button whose title is buttonTitle
    kPressEscape,  // type Escape
    kPressKey,     // type key
    kCloseWindow   // the window's close box
  };
  EAction action = kNothing;
  int buttonIndex = 0;
  std::u16string buttonTitle;
  TKeyEvent key{};
};

class IScriptedResponder {
 public:
  // Asked when an alert is shown and again after each step that left it open.
  virtual TScriptStep AnswerAlert(const TAlertRequest& request, int attempt) = 0;
  // Asked once when a modal dialog is shown, with its title.
  virtual TScriptStep AnswerDialog(const std::u16string& title) = 0;

 protected:
  ~IScriptedResponder() = default;
};

// The simplest script: every alert is answered by pressing one button (the
// first unless set), dialogs are left alone.
class CPressButtonResponder final : public IScriptedResponder {
 public:
  TScriptStep AnswerAlert(const TAlertRequest&, int) override {
    TScriptStep step;
    step.action = TScriptStep::kPressButton;
    step.buttonIndex = fButton;
    return step;
  }
  TScriptStep AnswerDialog(const std::u16string&) override { return {}; }
  int fButton = 0;
};

// Null restores the interactive behaviour.
void SetScriptedResponder(ILumShell* shell, IScriptedResponder* responder);

// Performs one step on a window at once (its events are processed before the
// call returns). Answers false when the step found nothing to act on.
bool PerformStep(ILumShell* shell, IWindow* window, const TScriptStep& step);

// Writes the window's content as a PNG file; false where nothing is rendered.
bool SaveWindowImage(IWindow* window, const char* pngPath);

}  // namespace NSLumShell
