// Hooks for tests: a scripted responder answers alerts and dialogs in place of
// a person, and windows can be saved as images. Both shell implementations
// provide these functions.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <string>
#include <vector>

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

// The same script keeping the title and body of each alert it was asked
// about, so that a test sees what the person would have read (on every
// backend; an alert answered at once during a quit asks nobody).
class CRecordingResponder final : public IScriptedResponder {
 public:
  struct TAsked {
    std::u16string title, body;
  };
  TScriptStep AnswerAlert(const TAlertRequest& request, int attempt) override {
    if (attempt == 0) fAsked.push_back({Text(request.title), Text(request.body)});
    fPress.fButton = fButton;
    return fPress.AnswerAlert(request, attempt);
  }
  TScriptStep AnswerDialog(const std::u16string& title) override { return fPress.AnswerDialog(title); }
  int fButton = 0;
  std::vector<TAsked> fAsked;

 private:
  static std::u16string Text(const char16_t* text) {
    std::u16string copy;
    for (std::size_t i = 0; i < kAlertTextUnits && text[i] != 0; ++i) copy.push_back(text[i]);
    return copy;
  }
  CPressButtonResponder fPress;
};

// Behaviours for tests that need only a few of the calls: the rest answer
// success and handle nothing.
class CRunBehaviorBase : public ILumShellRunBehavior {
 public:
  TResult OnStart() override { return kOK; }
  TResult OnShutdown() override { return kOK; }
  TResult OnQuitRequest() override { return kOK; }
  TResult OnEvent(std::int32_t, std::int64_t, std::int64_t) override { return kOK; }
  TResult OnReopen() override { return kOK; }
  TResult Reserved5() override { return kOK; }
  TResult SetUpMenus(IMenuBar*) override { return kOK; }
  TResult OnCommand(const TCommandEvent&, std::int32_t*) override { return kOK; }
  TResult GetOption(std::int32_t, std::int64_t* outValue) override {
    *outValue = 0;
    return kOK;
  }
  TResult OnIdle(std::int64_t* outNextIntervalMs) override {
    *outNextIntervalMs = 60000;
    return kOK;
  }
  TResult BeginDrawing(IDrawTools*, std::int64_t) override { return kOK; }
  TResult EndDrawing(IDrawTools*) override { return kOK; }
  TResult OnActivate(std::int32_t) override { return kOK; }
  TResult OnWidgetEvent(std::int64_t, std::int64_t) override { return kOK; }
  TResult Reserved14() override { return kOK; }
  TResult Reserved15() override { return kOK; }
  TResult OnMessage(std::int32_t, void*) override { return kOK; }
  void OnError(TResult) override {}
};

class CViewBehaviorBase : public IViewBehavior {
 public:
  TResult Draw(IDrawTools*) override { return kOK; }
  TResult DrawOverlay(IDrawTools*) override { return kOK; }
  TResult Moved(std::int32_t, std::int32_t) override { return kOK; }
  TResult ActivationChanged(std::int32_t) override { return kOK; }
  TResult FocusChanged(std::int32_t) override { return kOK; }
  TResult MouseDown(const TMouseEvent&, std::int32_t* outHandled) override {
    *outHandled = 0;
    return kOK;
  }
  TResult GetOpaqueRects(IRectCollector*) override { return kOK; }
  TResult MouseWheel(const TWheelEvent&, std::int32_t* outHandled) override {
    *outHandled = 0;
    return kOK;
  }
  TResult MouseMoved(const TMouseEvent&, std::int32_t, std::int32_t* outHandled) override {
    *outHandled = 0;
    return kOK;
  }
  TResult MouseInsideChanged(std::int32_t) override { return kOK; }
  TResult GetCursor(const TMouseEvent&, std::int32_t, std::int32_t* outHandled,
                    ICursor** outCursor) override {
    *outHandled = 0;
    *outCursor = nullptr;
    return kOK;
  }
  TResult KeyDown(const TKeyEvent&, std::int32_t* outHandled) override {
    *outHandled = 0;
    return kOK;
  }
  TResult ShellEvent(std::int64_t) override { return kOK; }
  TResult HandleCommand(const TCommandEvent&, std::int32_t* outHandled) override {
    *outHandled = 0;
    return kOK;
  }
  TResult GetShellObject(void** outObject) override {
    *outObject = nullptr;
    return kOK;
  }
};

// Null restores the interactive behaviour.
void SetScriptedResponder(ILumShell* shell, IScriptedResponder* responder);

// Answers context menus in place of a person while set: the index of the
// item chosen, or -1 to dismiss the menu (a disabled item or a separator
// dismisses it too).
class IPopupMenuResponder {
 public:
  virtual std::int32_t AnswerPopupMenu(const TMenuItem* items, std::int32_t count) = 0;

 protected:
  ~IPopupMenuResponder() = default;
};
// Null restores the menus as they were.
void SetPopupMenuResponder(IPopupMenuResponder* responder);

// Performs one step on a window at once (its events are processed before the
// call returns). Answers false when the step found nothing to act on.
bool PerformStep(ILumShell* shell, IWindow* window, const TScriptStep& step);

// Writes the window's content as a PNG file; false where nothing is rendered.
bool SaveWindowImage(IWindow* window, const char* pngPath);

// Input as a person makes it, at a position in the window's content: the
// event reaches the view under it (or the view that got the press, while a
// button is held) and goes up to its parents while none handles it.
enum class EMouseAction { kPress, kRelease, kMove };
bool SendMouse(ILumShell* shell, IWindow* window, EMouseAction action, std::int32_t x, std::int32_t y,
               std::uint32_t modifiers = 0, std::int32_t button = 0);
// The same, once the events being handled now are over (a press followed by
// these, for WaitForDragOrClick).
void PostMouse(ILumShell* shell, IWindow* window, EMouseAction action, std::int32_t x, std::int32_t y,
               std::uint32_t modifiers = 0, std::int32_t button = 0);
bool SendWheel(ILumShell* shell, IWindow* window, std::int32_t x, std::int32_t y, float steps,
               std::uint32_t modifiers = 0);
// Fine-grained wheel or touchpad pixels: handed on in whole pixels (kind
// kWheelPixels), the rest carried to the next call.
bool SendWheelPixels(ILumShell* shell, IWindow* window, std::int32_t x, std::int32_t y, float dx, float dy,
                     std::uint32_t modifiers = 0);
// Modifier keys pressed or released (the word they leave) with the pointer
// at the position: a running capture hears it, else the modifier listeners
// when the pointer is over a view.
bool SendModifiers(ILumShell* shell, IWindow* window, std::int32_t x, std::int32_t y,
                   std::uint32_t modifiers);
// To the window's focused view, else to the window.
bool SendKey(ILumShell* shell, IWindow* window, const TKeyEvent& key);
// A menu command, dispatched as a chosen menu item is.
bool SendCommand(ILumShell* shell, std::int32_t commandId);
// Paints every view of the window now, inside the drawing bracket.
bool RenderWindow(ILumShell* shell, IWindow* window);
// The behaviour the shell calls for a view (null once detached).
IViewBehavior* GetViewBehavior(IView* view);
// A behaviour whose drawing bracket and command handling serve tests that do
// not Run; ignored while Run runs.
void SetRunBehaviorForTests(ILumShell* shell, ILumShellRunBehavior* behavior);

}  // namespace NSLumShell
