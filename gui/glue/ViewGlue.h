// The program's side of shell views. A program view owns one shell view and
// receives its drawing, mouse and key callbacks through a behaviour proxy
// that turns every exception into a result code or an alert. A process-wide
// registry leads from any shell view handed back to its program view.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/TextPackage.h"
#include "platform/lumshell/LumShell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace NSLumShellGlue {

class CABCView;
class CABCWindow;
class CViewBehaviorProxy;
class CViewBridge;

// Float edges become integers the way the shell wants them: truncated, with
// what lies outside the 32-bit range (and NaN, as 0) clamped first.
std::int32_t ToShellCoordinate(float value) noexcept;

class CABCView : public std::enable_shared_from_this<CABCView> {
 public:
  // A new shell view in the parent at the frame; name is the class name.
  CABCView(CABCView& parent, const NSCorvane::TRect& frame, const char* name);
  // Adopts a shell view that the shell made (a window's root view, a page of a
  // paged widget); never destroys it.
  explicit CABCView(NSLumShell::IView* adopted);
  virtual ~CABCView();
  CABCView(const CABCView&) = delete;
  CABCView& operator=(const CABCView&) = delete;

  // Overridden by the views; the defaults draw nothing and handle nothing.
  virtual void Draw(NSLumShell::IDrawTools* tools);
  virtual void DrawOverlay(NSLumShell::IDrawTools* tools);
  virtual void Moved(std::int32_t dx, std::int32_t dy);
  virtual void ActivationChanged(bool active);
  virtual void FocusChanged(bool focused);
  virtual bool MouseDown(const NSLumShell::TMouseEvent& event);
  virtual std::vector<NSCorvane::TRect> GetOpaqueRects();
  virtual bool MouseWheel(const NSLumShell::TWheelEvent& event);
  virtual bool MouseMoved(const NSLumShell::TMouseEvent& event, std::int32_t code);
  virtual void MouseInsideChanged(bool inside);
  // A cursor answered belongs to the shell.
  virtual bool GetCursor(const NSLumShell::TMouseEvent& event, std::int32_t code,
                         NSLumShell::ICursor*& outCursor);
  virtual bool KeyDown(const NSLumShell::TKeyEvent& event);
  virtual void OnShellEvent(std::int64_t value);
  virtual bool HandleCommand(const NSLumShell::TCommandEvent& event);
  virtual void* GetShellObject();

  // Called exactly when the view is handed to its shared pointer: from then
  // on callbacks reach it, and the releaser takes the shell view down.
  void EnableCallbacks() noexcept;

  NSLumShell::IView* GetIView() const noexcept { return fIView; }
  NSCorvane::TRect GetBounds() const;
  void SetBounds(const NSCorvane::TRect& bounds);
  // 0 nothing changed, 1 moved only, 2 the size changed.
  int MoveAndResize(const NSCorvane::TRect& bounds);
  void InvalidateRect(const NSCorvane::TRect& rect);
  void Invalidate();
  // 1024 units or more fail with the shell's invalid-argument error.
  void SetHelpText(const TUTF16String& text);
  bool IsActive() const;
  CABCView* GetParentView() const;
  CABCWindow* GetWindow() const;
  void SetEnabled(bool enabled);
  void SetViewFlags(std::uint32_t flags);
  std::uint32_t GetViewFlags() const;
  void SetDrawMode(std::int32_t mode);
  void SetViewRecordWord5(std::int32_t word);
  void SetViewRecordWord6(std::int32_t word);

  // Window services.
  void TakeFocus();
  void GetInputState(NSLumShell::TInputState& outState) const;
  void DispatchCommand(std::int32_t commandID, std::optional<std::uint64_t> value = std::nullopt);
  // 90 or 91 the press became a drag, 92 a click, 93 neither.
  std::int32_t WaitForDragOrClick(const NSLumShell::TMouseEvent& event);
  // A context menu at the point (window content); true and the item's index
  // when one was chosen. Shortcuts are not shown in context menus.
  bool TrackPopupMenu(const NSCorvane::TPoint& point, bool atPoint,
                      const std::vector<NSLumShell::TMenuItem>& items, std::int32_t& outIndex);

  // A capture of the bridge's own; false when one already serves the view or
  // the shell refused.
  static bool BeginMouseCapture(CViewBridge& bridge);
  static void EndMouseCaptureOf(CViewBridge& bridge, const NSLumShell::TMouseEvent& event);

 private:
  friend struct CABCView_Releaser;
  friend class CViewBehaviorProxy;
  friend class CABCViewCreator;

  NSLumShell::TViewRecord ReadRecord() const;
  void WriteRecord(const NSLumShell::TViewRecord& record);

  CViewBehaviorProxy* fProxy = nullptr;
  NSLumShell::IView* fIView = nullptr;
  // Set when handed over or adopted: the destructor then leaves the shell view alone.
  bool fKeepShellView = false;
};

// The deleter of every shared pointer to a view: detach, delete, destroy.
// A shell that refuses to detach keeps the view alive (nothing may throw out
// of a shared pointer's deleter).
struct CABCView_Releaser {
  void operator()(CABCView* view) const noexcept;
};

using TViewRef = std::shared_ptr<CABCView>;

// When making the pointer fails, the deleter has run on the view.
template <class T>
std::shared_ptr<T> MakeSharedView(T* view) {
  view->EnableCallbacks();
  return std::shared_ptr<T>(view, CABCView_Releaser());
}
template <class T>
std::shared_ptr<T> MakeViewPtr(T* view) {
  return MakeSharedView(view);
}

TViewRef AdoptIView(NSLumShell::IView* view);
// Null for a shell view that no live program view owns.
CABCView* LookupView(NSLumShell::IView* view);
// std::range_error "Unknown IView instance" for a view nobody registered.
CABCView& LookupViewOrThrow(NSLumShell::IView* view);

// A view with a mouse capture of its own and a key-up callback.
class CViewBridge : public CABCView, public NSLumShell::IKeyUpCallback {
 public:
  CViewBridge(CABCView& parent, const NSCorvane::TRect& frame, const char* name);
  ~CViewBridge() override;

  std::vector<NSCorvane::TRect> GetOpaqueRects() override;

  virtual void CaptureMouseDragged(const NSLumShell::TMouseEvent& event);
  virtual void CaptureMouseMoved(std::int32_t x, std::int32_t y);
  // 55 the button was released; 56 the capture ended otherwise (the event is then all zero).
  virtual void CaptureMouseUp(const NSLumShell::TMouseEvent& event, std::int32_t reason);
  virtual void WatchedKeyReleased(const NSLumShell::TKeyEvent& event, std::int64_t value);
  virtual void KeyUp(const NSLumShell::TKeyEvent& event, std::int64_t value);

  NSLumShell::TResult OnKeyUp(const NSLumShell::TKeyEvent& event, std::int64_t value) final;

 protected:
  std::vector<NSLumShell::TKeyEntry> fWatchedKeys;
};

inline constexpr std::int32_t kCaptureButtonReleased = 55;
inline constexpr std::int32_t kCaptureEnded = 56;

}  // namespace NSLumShellGlue

// Implemented by program views that containers lay out.
class ILayoutableView {
 public:
  virtual void SetFrame(const NSCorvane::TRect& frame) = 0;
  virtual NSCorvane::TRect GetFrame() const = 0;

 protected:
  ~ILayoutableView() = default;
};
