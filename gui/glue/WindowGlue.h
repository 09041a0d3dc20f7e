// The program's side of shell windows. Every window is made by the shell on
// request: the program hands it a creator, the shell makes its own window
// object (a modal dialog, a modeless dialog or a document window) and calls
// the creator back, and the creator builds the program's window class around
// it. The shell owns that object from then on and deletes it after it closed.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/vorlith/Vorlith.h"
#include "gui/glue/ViewGlue.h"
#include "platform/lumshell/LumShell.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

namespace NSLumShellGlue {

class CABCWindow {
 public:
  explicit CABCWindow(NSLumShell::IWindow* window);
  virtual ~CABCWindow();
  CABCWindow(const CABCWindow&) = delete;
  CABCWindow& operator=(const CABCWindow&) = delete;

  virtual void Close() = 0;

  // The kept shell window itself, for operations that take a window.
  NSLumShell::IWindow* GetIWindow() const noexcept { return fWindow; }
  CABCView& GetRootView() const;
  // The focused program view, or null.
  CABCView* GetFocusedView() const;
  void SetFocusedView(CABCView* viewOrNull);
  void SetFocusChain(const std::vector<NSLumShell::IView*>& views);
  bool IsActive() const;
  void* GetNativeWindow() const;
  NSLumShell::TIntRect GetWindowRect() const;
  NSLumShell::TIntRect ContentToFrameRect(const NSLumShell::TIntRect& content) const;
  NSLumShell::TIntRect FrameToContentRect(const NSLumShell::TIntRect& frame) const;

  // The window's own command handler, after the views declined.
  virtual bool HandleWindowCommand(const NSLumShell::TCommandEvent& event) = 0;

 private:
  NSLumShell::IWindow* fWindow;
  TViewRef fRootView;
};

// A window that the registry does not know raises "Unknown IWindow instance".
CABCWindow& LookupWindow(NSLumShell::IWindow* window);
CABCWindow* LookupWindowOrNull(NSLumShell::IWindow* window);

// The window's input state (zeroed, then filled by the shell).
NSLumShell::TInputState GetWindowInputState(const CABCWindow& window);
// Nothing for an inactive window; else the focused view and its parents, the
// window and then the application are offered the command in turn. Without a
// value the command carries the input state's modifier word and the word after it.
void DispatchWindowCommand(CABCWindow& window, std::int32_t commandID,
                           std::optional<std::uint64_t> value = std::nullopt);

// Runs a handler of user input: its exception goes to the exception
// responder, and the shell hears success.
template <class TCall>
NSLumShell::TResult Responded(TCall&& call) noexcept {
  try {
    NSVorlith::CExceptionBodyScope scope;
    try {
      call();
    } catch (...) {
      NSVorlith::RespondToCurrentException();
    }
  } catch (...) {
  }
  return NSLumShell::kOK;
}

// The handlers every kind of window offers its program class, with defaults
// that do nothing, handle nothing, or close.
class CABCWindowHandlers : public CABCWindow {
 public:
  using CABCWindow::CABCWindow;
  bool HandleWindowCommand(const NSLumShell::TCommandEvent& event) override { return Command(event); }

  // The shell deletes windows through their behaviour; their memory is the shell's.
  static void* operator new(std::size_t size) { return LumShell_New(size); }
  static void operator delete(void* memory) noexcept { LumShell_Delete(memory); }

 protected:
  virtual void SizeChanged(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                           std::int32_t newHeight);
  virtual void OnWindowChange(std::int64_t a, std::int64_t b);
  virtual void OnWindowFlag(bool flag);
  virtual bool KeyDown(const NSLumShell::TKeyEvent& event);
  virtual void OnWindowState(bool state);
  virtual void UpdateMenus(NSLumShell::IMenuBar* menuStatus);
  virtual bool Command(const NSLumShell::TCommandEvent& event);
  virtual bool QueryWindowOption();
  // Reason 1: the application is quitting; a failure then cancels the quit.
  virtual void CloseRequested(std::int32_t reason);

  // The shell's calls, common to the three kinds.
  NSLumShell::TResult CallSizeChanged(std::int32_t, std::int32_t, std::int32_t, std::int32_t) noexcept;
  NSLumShell::TResult CallWindowChange(std::int64_t, std::int64_t) noexcept;
  NSLumShell::TResult CallWindowFlag(std::int32_t) noexcept;
  NSLumShell::TResult CallKeyDown(const NSLumShell::TKeyEvent&, std::int32_t*) noexcept;
  NSLumShell::TResult CallUpdateMenus(NSLumShell::IMenuBar*) noexcept;
  NSLumShell::TResult CallCommand(const NSLumShell::TCommandEvent&, std::int32_t*) noexcept;
  NSLumShell::TResult CallQueryWindowFlag(std::int32_t*) noexcept;
  NSLumShell::TResult CallCloseRequested(std::int32_t) noexcept;
};

// Places a dialog: centred over the front window (or on the main screen),
// then moved onto the screen it mostly covers, and the record given its frame,
// kind 2201 and the minimum and maximum sizes.
template <class TProperties>
void PlaceDialogWindow(const CABCWindow& window, std::int32_t width, std::int32_t height,
                       std::int32_t minWidth, std::int32_t minHeight, std::int32_t maxWidth,
                       std::int32_t maxHeight, TProperties& properties);
NSLumShell::TIntRect CenterOverFrontWindow(const NSLumShell::TIntRect& rect);
NSLumShell::TIntRect FitRectOnScreen(const NSLumShell::TIntRect& rect, std::int32_t minWidth,
                                     std::int32_t minHeight);
// The index of the first screen whose work area shares the most with the rectangle.
std::int32_t FindBestScreen(const NSLumShell::TScreenList& screens, const NSLumShell::TIntRect& rect);

class CABCModalDialog : public CABCWindowHandlers, public NSLumShell::IModalDialogBehavior {
 public:
  // The content size is the dialog's minimum and maximum size; the title is
  // cut to 1023 units.
  CABCModalDialog(NSLumShell::IModalDialog* dialog, std::int32_t width, std::int32_t height,
                  const TUTF16String& title);
  ~CABCModalDialog() override;

  void Close() override;
  NSLumShell::TModalDialogProperties GetWindowProperties() const;
  void SetWindowProperties(const NSLumShell::TModalDialogProperties& properties);
  NSLumShell::IModalDialog* GetIModalDialog() const noexcept { return fDialog; }

  static int GetOpenModalDialogCount() noexcept;

 private:
  NSLumShell::TResult DoSizeChanged(std::int32_t, std::int32_t, std::int32_t, std::int32_t) final;
  NSLumShell::TResult WindowChange(std::int64_t, std::int64_t) final;
  NSLumShell::TResult WindowFlag(std::int32_t) final;
  NSLumShell::TResult DoKeyDown(const NSLumShell::TKeyEvent&, std::int32_t*) final;
  NSLumShell::TResult WindowState(std::int32_t) final;
  NSLumShell::TResult DoUpdateMenus(NSLumShell::IMenuBar*) final;
  NSLumShell::TResult DoCommand(const NSLumShell::TCommandEvent&, std::int32_t*) final;
  NSLumShell::TResult QueryWindowFlag(std::int32_t*) final;
  NSLumShell::TResult DoCloseRequested(std::int32_t) final;

  NSLumShell::IModalDialog* fDialog;
};

class CABCModelessDialog : public CABCWindowHandlers, public NSLumShell::IModelessDialogBehavior {
 public:
  CABCModelessDialog(NSLumShell::IModelessDialog* dialog, std::int32_t width, std::int32_t height,
                     const TUTF16String& title);
  ~CABCModelessDialog() override;

  void Close() override;
  // Modeless dialogs made and not closed yet.
  static int GetOpenModelessDialogCount() noexcept;
  void BringToFront();
  NSLumShell::TWindowProperties GetWindowProperties() const;
  void SetWindowProperties(const NSLumShell::TWindowProperties& properties);
  NSLumShell::IModelessDialog* GetIModelessDialog() const noexcept { return fDialog; }

 private:
  NSLumShell::TResult DoSizeChanged(std::int32_t, std::int32_t, std::int32_t, std::int32_t) final;
  NSLumShell::TResult WindowChange(std::int64_t, std::int64_t) final;
  NSLumShell::TResult WindowFlag(std::int32_t) final;
  NSLumShell::TResult DoKeyDown(const NSLumShell::TKeyEvent&, std::int32_t*) final;
  NSLumShell::TResult WindowState(std::int32_t) final;
  NSLumShell::TResult DoUpdateMenus(NSLumShell::IMenuBar*) final;
  NSLumShell::TResult DoCommand(const NSLumShell::TCommandEvent&, std::int32_t*) final;
  NSLumShell::TResult QueryWindowFlag(std::int32_t*) final;
  NSLumShell::TResult DoCloseRequested(std::int32_t) final;

  NSLumShell::IModelessDialog* fDialog;
  bool fCounted = true;
};

class CABCDocumentWindow : public CABCWindowHandlers, public NSLumShell::IDocumentWindowBehavior {
 public:
  // The content gets the size, keeping the top-left corner the shell chose.
  CABCDocumentWindow(NSLumShell::IDocumentWindow* window, std::int32_t width, std::int32_t height,
                     const TUTF16String& title);

  void Close() override;
  NSLumShell::TWindowProperties GetWindowProperties() const;
  void SetWindowProperties(const NSLumShell::TWindowProperties& properties);
  NSLumShell::IDocumentWindow* GetIDocumentWindow() const noexcept { return fDocumentWindow; }
  // The parent to pass to RunModalDialog for this window's dialogs.
  NSLumShell::IWindow* GetDialogParent() const noexcept { return GetIWindow(); }

 protected:
  using CABCWindowHandlers::OnWindowState;
  virtual void OnWindowState(bool state, std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d);

 private:
  NSLumShell::TResult DoSizeChanged(std::int32_t, std::int32_t, std::int32_t, std::int32_t) final;
  NSLumShell::TResult WindowChange(std::int64_t, std::int64_t) final;
  NSLumShell::TResult WindowFlag(std::int32_t) final;
  NSLumShell::TResult DoKeyDown(const NSLumShell::TKeyEvent&, std::int32_t*) final;
  NSLumShell::TResult WindowState(std::int32_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t) final;
  NSLumShell::TResult DoUpdateMenus(NSLumShell::IMenuBar*) final;
  NSLumShell::TResult DoCommand(const NSLumShell::TCommandEvent&, std::int32_t*) final;
  NSLumShell::TResult QueryWindowFlag(std::int32_t*) final;
  NSLumShell::TResult DoCloseRequested(std::int32_t) final;

  NSLumShell::IDocumentWindow* fDocumentWindow;
};

// Builds TWindow(shell object, data) in the shell's memory; a failing
// constructor becomes the shell code of its exception.
template <class TWindow, class TData, class TShellObject, class TCreatorInterface, class TBehavior>
class CWindowCreator final : public TCreatorInterface {
 public:
  explicit CWindowCreator(const TData& data) : fData(data) {}
  TBehavior* Create(TShellObject* object, NSLumShell::TResult* outResult) override {
    try {
      void* memory = LumShell_New(sizeof(TWindow));
      try {
        fCreated = ::new (memory) TWindow(object, fData);
      } catch (...) {
        LumShell_Delete(memory);
        throw;
      }
      *outResult = NSLumShell::kOK;
      return fCreated;
    } catch (...) {
      *outResult = NSLumShellUtils::TranslateExceptionToLumShellCode();
      return nullptr;
    }
  }
  TWindow* GetCreated() const noexcept { return fCreated; }

 private:
  const TData& fData;
  TWindow* fCreated = nullptr;
};

template <class TDialog, class TData>
using CModalDialogCreator = CWindowCreator<TDialog, TData, NSLumShell::IModalDialog,
                                           NSLumShell::IModalDialogCreator, NSLumShell::IModalDialogBehavior>;
template <class TDialog, class TData>
using CModelessDialogCreator =
    CWindowCreator<TDialog, TData, NSLumShell::IModelessDialog, NSLumShell::IModelessDialogCreator,
                   NSLumShell::IModelessDialogBehavior>;
template <class TWindow, class TData>
using CDocumentWindowCreator =
    CWindowCreator<TWindow, TData, NSLumShell::IDocumentWindow, NSLumShell::IDocumentWindowCreator,
                   NSLumShell::IDocumentWindowBehavior>;

// Runs the dialog: with kModalReturnAtOnce the call returns with the dialog
// open and answers it; otherwise after it closed (the answer is then gone).
template <class TDialog, class TData>
TDialog* RunModalDialog(NSLumShell::IWindow* parent, std::int32_t flag, std::int32_t kind,
                        const TData& data) {
  CModalDialogCreator<TDialog, TData> creator(data);
  NSLumShellUtils::CheckLumShellResult(
      NSLumShellUtils::GetLumShell().RunModalDialog(&creator, parent, flag, kind));
  NSLumShellUtils::InvalidateCommandStatus();
  return flag == NSLumShell::kModalReturnAtOnce ? creator.GetCreated() : nullptr;
}

template <class TDialog, class TData>
TDialog* OpenModelessDialog(const TData& data) {
  CModelessDialogCreator<TDialog, TData> creator(data);
  NSLumShellUtils::CheckLumShellResult(
      NSLumShellUtils::GetLumShell().OpenModelessDialog(&creator, NSLumShell::kModelessDialogFlags, 1));
  return creator.GetCreated();
}

template <class TWindow, class TData>
TWindow* CreateDocumentWindow(const TData& data, std::int32_t flag = 0) {
  CDocumentWindowCreator<TWindow, TData> creator(data);
  NSLumShellUtils::CheckLumShellResult(
      NSLumShellUtils::GetLumShell().CreateDocumentWindow(&creator, NSLumShell::kDocumentWindowFlags, flag));
  return creator.GetCreated();
}

// Window lists, front to back.
std::vector<NSLumShell::IModalDialog*> GetModalDialogsZ();
std::vector<NSLumShell::IDocumentWindow*> GetDocumentWindowsZ();
std::vector<CABCDocumentWindow*> GetGlueDocumentWindowsZ();

}  // namespace NSLumShellGlue
