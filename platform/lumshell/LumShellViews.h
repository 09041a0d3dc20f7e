// Views, mouse captures, modifier-key listeners and key-up callbacks.
#pragma once

#include "platform/lumshell/LumShellDrawing.h"

namespace NSLumShell {

// ---------------------------------------------------------------------------
// Views. A view is made by CreateView, which asks the creator for the view's
// behaviour before it returns; the shell calls the behaviour until Detach or
// Destroy, and deletes it once no callback of the program runs any more.

class IRectCollector {
 public:
  virtual TResult SetRects(const TIntRect* rects, std::int32_t count) = 0;

 protected:
  ~IRectCollector() = default;
};

class IViewBehavior {
 public:
  virtual TResult Draw(IDrawTools* tools) = 0;
  virtual TResult DrawOverlay(IDrawTools* tools) = 0;
  virtual TResult Moved(std::int32_t dx, std::int32_t dy) = 0;
  virtual TResult ActivationChanged(std::int32_t active) = 0;
  virtual TResult FocusChanged(std::int32_t focused) = 0;
  virtual TResult MouseDown(const TMouseEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult GetOpaqueRects(IRectCollector* collector) = 0;
  virtual TResult MouseWheel(const TWheelEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult MouseMoved(const TMouseEvent& event, std::int32_t code, std::int32_t* outHandled) = 0;
  virtual TResult MouseInsideChanged(std::int32_t inside) = 0;
  // A cursor answered here belongs to the shell afterwards.
  virtual TResult GetCursor(const TMouseEvent& event, std::int32_t code, std::int32_t* outHandled,
                            ICursor** outCursor) = 0;
  virtual TResult KeyDown(const TKeyEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult ShellEvent(std::int64_t value) = 0;
  virtual TResult HandleCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult GetShellObject(void** outObject) = 0;
  // The shell deletes a behaviour through this destructor after the view is gone.
  virtual ~IViewBehavior() = default;
};

class IViewCreator {
 public:
  virtual TResult CreateBehavior(IView* view, IViewBehavior** outBehavior) = 0;

 protected:
  ~IViewCreator() = default;
};

class IView {
 public:
  virtual TResult GetViewRecord(TViewRecord* outRecord) = 0;
  virtual TResult SetViewRecord(const TViewRecord& record) = 0;
  virtual TResult MoveBy(std::int32_t dx, std::int32_t dy) = 0;
  virtual TResult SetHelpText(const char16_t* text) = 0;
  virtual TResult GetWindow(IWindow** outWindow) = 0;
  virtual TResult IsWindowActive(std::int32_t* outActive) = 0;
  // Null for a window's root view.
  virtual TResult GetParent(IView** outParent) = 0;
  // Cuts the view from its behaviour: no callbacks after this.
  virtual TResult Detach() = 0;
  // Removes the view and frees this handle; its children lose their parent
  // and answer failures from then on until they are destroyed too.
  virtual TResult Destroy() = 0;

 protected:
  ~IView() = default;
};

// Calls of a mouse capture: the shell sends the mouse, wheel and key events of
// the application to it until the capture ends (button released, or
// EndMouseCapture), then deletes it.
class IMouseCapture {
 public:
  virtual TResult OnMouseDown(const TMouseEvent& event) = 0;
  virtual TResult OnMouseUp(const TMouseEvent& event) = 0;
  virtual TResult OnMouseDragged(const TMouseEvent& event) = 0;
  // The pointer moved with no button held, or a modifier key went down or up
  // (position in window content, the modifier word now).
  virtual TResult OnCaptureLost(const TMouseEvent& event) = 0;
  virtual TResult OnMouseWheel(const TWheelEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult OnKeyDown(const TKeyEvent& event, std::int32_t* outStatus) = 0;  // 868 consumed, 870 not
  virtual ICursor* GetCursor(const TMouseEvent& event, TResult* outResult) = 0;
  virtual ~IMouseCapture() = default;
};
constexpr std::int32_t kKeyConsumed = 868;
constexpr std::int32_t kKeyNotConsumed = 870;

// Told when a modifier key goes down or up while the pointer is over a view
// of the shell; the new word is in the input state (GetInputState).
class IModifierKeyListener {
 public:
  virtual TResult OnModifiersChanged() = 0;

 protected:
  ~IModifierKeyListener() = default;
};

class IKeyUpCallback {
 public:
  virtual TResult OnKeyUp(const TKeyEvent& event, std::int64_t value) = 0;

 protected:
  ~IKeyUpCallback() = default;
};

// Answers of WaitForDragOrClick.
constexpr std::int32_t kDragStarted = 90;
constexpr std::int32_t kDragAfterHold = 91;
constexpr std::int32_t kClicked = 92;
constexpr std::int32_t kNeitherDragNorClick = 93;

}  // namespace NSLumShell
