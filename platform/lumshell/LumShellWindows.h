// Windows: modal and modeless dialogs, document windows, screens.
#pragma once

#include "platform/lumshell/LumShellViews.h"

namespace NSLumShell {

// ---------------------------------------------------------------------------
// Windows and dialogs. Frames and positions of windows are in screen
// coordinates; content sizes exclude the frame.

// Property record of modal dialogs (2100 bytes).
struct TModalDialogProperties {
  std::int32_t minWidth, minHeight, maxWidth, maxHeight;  // 0: none
  std::int32_t width, height;                             // content size; both 0 or both set
  std::int32_t modified;                                  // 1: the window's content has unsaved changes
  char16_t title[1024];
  std::int32_t unused519;   // 0; kept for the record's size
  std::int32_t windowKind;  // 2200 or 2201
  std::int32_t frameLeft, frameTop, frameRight, frameBottom;
};
static_assert(sizeof(TModalDialogProperties) == 2100);

// Property record of modeless dialogs and document windows (2104 bytes).
struct TWindowProperties {
  std::int32_t minWidth, minHeight, maxWidth, maxHeight;
  std::int32_t width, height;
  std::int32_t modified;  // 1: the window's content has unsaved changes
  char16_t title[1024];
  std::int32_t unused519;        // 0; kept for the record's size
  std::int32_t storedStateFlag;  // the document's stored window-state flag, kept for it
  std::int32_t windowKind;
  std::int32_t frameLeft, frameTop, frameRight, frameBottom;
};
static_assert(sizeof(TWindowProperties) == 2104);

constexpr std::int32_t kWindowKindPlain = 2200;
constexpr std::int32_t kWindowKindDialog = 2201;

// The screens: the whole area and the area windows are placed in (without
// panels and docks) of each, and which one is the main screen.
struct TScreenRecord {
  TIntRect bounds;
  TIntRect workArea;
  std::int32_t depth;
};
static_assert(sizeof(TScreenRecord) == 36);
struct TScreenList {
  std::int32_t count;
  TScreenRecord screens[32];
  std::int32_t mainIndex;
};

class IWindow {
 public:
  virtual TResult GetRootView(IView** outView) = 0;
  virtual TResult IsActive(std::int32_t* outActive) = 0;
  virtual TResult ContentToFrameRect(const TIntRect& content, TIntRect* outFrame) = 0;
  virtual TResult FrameToContentRect(const TIntRect& frame, TIntRect* outContent) = 0;
  // Null when no view of the window has the keyboard focus.
  virtual TResult GetFocusedView(IView** outView) = 0;
  virtual TResult SetFocusedView(IView* viewOrNull) = 0;
  // The order in which Tab moves the focus.
  virtual TResult SetFocusChain(IView* const* views, std::int32_t count) = 0;
  // The platform's window (a QWidget* here).
  virtual TResult GetNativeWindow(void** outWindow) = 0;
  // The frame in screen coordinates.
  virtual TResult GetWindowRect(TIntRect* outFrame) = 0;

 protected:
  ~IWindow() = default;
};

class IModalDialog {
 public:
  virtual TResult GetWindow(IWindow** outWindow) = 0;
  virtual TResult GetProperties(TModalDialogProperties* outProperties) = 0;
  virtual TResult SetProperties(const TModalDialogProperties& properties) = 0;
  // Ends the dialog; the shell deletes its behaviour once control is back in
  // the event loop, never inside the caller's stack.
  virtual TResult Close() = 0;

 protected:
  ~IModalDialog() = default;
};

class IModalDialogBehavior {
 public:
  virtual TResult DoSizeChanged(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                                std::int32_t newHeight) = 0;
  virtual TResult WindowChange(std::int64_t a, std::int64_t b) = 0;
  virtual TResult WindowFlag(std::int32_t flag) = 0;
  virtual TResult DoKeyDown(const TKeyEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult WindowState(std::int32_t state) = 0;
  virtual TResult DoUpdateMenus(IMenuBar* menuStatus) = 0;
  virtual TResult DoCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult QueryWindowFlag(std::int32_t* outAnswer) = 0;
  virtual TResult DoCloseRequested(std::int32_t reason) = 0;
  virtual ~IModalDialogBehavior() = default;
};

class IModalDialogCreator {
 public:
  virtual IModalDialogBehavior* Create(IModalDialog* dialog, TResult* outResult) = 0;

 protected:
  ~IModalDialogCreator() = default;
};

class IModelessDialog {
 public:
  virtual TResult GetWindow(IWindow** outWindow) = 0;
  virtual TResult GetProperties(TWindowProperties* outProperties) = 0;
  virtual TResult SetProperties(const TWindowProperties& properties) = 0;
  virtual TResult Close() = 0;
  virtual TResult BringToFront() = 0;

 protected:
  ~IModelessDialog() = default;
};

// The calls of the three window kinds come in the same order; a document
// window's state change carries four values more.
class IModelessDialogBehavior {
 public:
  virtual TResult DoSizeChanged(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                                std::int32_t newHeight) = 0;
  virtual TResult WindowChange(std::int64_t a, std::int64_t b) = 0;
  virtual TResult WindowFlag(std::int32_t flag) = 0;
  virtual TResult DoKeyDown(const TKeyEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult WindowState(std::int32_t state) = 0;
  virtual TResult DoUpdateMenus(IMenuBar* menuStatus) = 0;
  virtual TResult DoCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult QueryWindowFlag(std::int32_t* outAnswer) = 0;
  // Reason 1: the application is quitting.
  virtual TResult DoCloseRequested(std::int32_t reason) = 0;
  virtual ~IModelessDialogBehavior() = default;
};

class IModelessDialogCreator {
 public:
  virtual IModelessDialogBehavior* Create(IModelessDialog* dialog, TResult* outResult) = 0;

 protected:
  ~IModelessDialogCreator() = default;
};

class IDocumentWindow {
 public:
  virtual TResult GetWindow(IWindow** outWindow) = 0;
  virtual TResult GetProperties(TWindowProperties* outProperties) = 0;
  virtual TResult SetProperties(const TWindowProperties& properties) = 0;
  virtual TResult Close() = 0;

 protected:
  ~IDocumentWindow() = default;
};

class IDocumentWindowBehavior {
 public:
  virtual TResult DoSizeChanged(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                                std::int32_t newHeight) = 0;
  virtual TResult WindowChange(std::int64_t a, std::int64_t b) = 0;
  virtual TResult WindowFlag(std::int32_t flag) = 0;
  virtual TResult DoKeyDown(const TKeyEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult WindowState(std::int32_t state, std::int64_t a, std::int64_t b, std::int64_t c,
                              std::int64_t d) = 0;
  virtual TResult DoUpdateMenus(IMenuBar* menuStatus) = 0;
  virtual TResult DoCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult QueryWindowFlag(std::int32_t* outAnswer) = 0;
  virtual TResult DoCloseRequested(std::int32_t reason) = 0;
  virtual ~IDocumentWindowBehavior() = default;
};

class IDocumentWindowCreator {
 public:
  virtual IDocumentWindowBehavior* Create(IDocumentWindow* window, TResult* outResult) = 0;

 protected:
  ~IDocumentWindowCreator() = default;
};

// Window lists, front to back, possibly in several calls.
class IModalDialogGetter {
 public:
  virtual TResult AddDialog(IModalDialog* const* dialogs, std::int32_t count) = 0;

 protected:
  ~IModalDialogGetter() = default;
};
class IDocumentWindowGetter {
 public:
  virtual TResult AddWindow(IDocumentWindow* const* windows, std::int32_t count) = 0;

 protected:
  ~IDocumentWindowGetter() = default;
};

// Flags of OpenModelessDialog and CreateDocumentWindow.
constexpr std::int32_t kModelessDialogFlags = 0x800000;
constexpr std::int32_t kDocumentWindowFlags = 0xf00000;

// Dialog run modes of RunModalDialog.
constexpr std::int32_t kModalReturnAtOnce = 0;    // shown, the call returns while it stays open
constexpr std::int32_t kModalRunUntilClosed = 1;  // the call returns after the dialog closed

}  // namespace NSLumShell
