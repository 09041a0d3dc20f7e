// The program's side of shell windows: a modal dialog is made by the shell on
// request, calls the creator back, and the creator builds the program's
// dialog class around the shell's dialog. The shell owns it from then on and
// deletes it after it was closed.
#pragma once

#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/ViewGlue.h"
#include "platform/lumshell/LumShell.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>

namespace NSLumShellGlue {

class CABCWindow {
 public:
  explicit CABCWindow(NSLumShell::IWindow* window);
  virtual ~CABCWindow();
  CABCWindow(const CABCWindow&) = delete;
  CABCWindow& operator=(const CABCWindow&) = delete;

  virtual void Close() = 0;

  NSLumShell::IWindow* GetIWindow() const noexcept { return fWindow; }
  CABCView& GetRootView() const;
  bool IsActive() const;
  // The focused program view, or null.
  CABCView* GetFocusedView() const;
  void SetFocusedView(CABCView* viewOrNull);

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

class CABCModalDialog : public CABCWindow, public NSLumShell::IModalDialogBehavior {
 public:
  // The dialog gets the content size as its fixed size and the title cut to
  // 1023 units.
  CABCModalDialog(NSLumShell::IModalDialog* dialog, std::int32_t width, std::int32_t height,
                  const TUTF16String& title);
  ~CABCModalDialog() override;

  void Close() override;
  bool HandleWindowCommand(const NSLumShell::TCommandEvent& event) override { return Command(event); }
  NSLumShell::TModalDialogProperties GetWindowProperties() const;
  void SetWindowProperties(const NSLumShell::TModalDialogProperties& properties);
  NSLumShell::IModalDialog* GetIModalDialog() const noexcept { return fDialog; }

  static int GetOpenModalDialogCount() noexcept;

  // The shell deletes dialogs through their behaviour; their memory is the shell's.
  static void* operator new(std::size_t size) { return LumShell_New(size); }
  static void operator delete(void* memory) noexcept { LumShell_Delete(memory); }

 protected:
  // Handlers; the defaults do nothing, answer not handled, or close.
  virtual void SizeChanged(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                           std::int32_t newHeight);
  virtual void OnWindowChange(std::int64_t a, std::int64_t b);
  virtual void OnWindowFlag(bool flag);
  virtual bool KeyDown(const NSLumShell::TKeyEvent& event);
  virtual void OnWindowState(bool state);
  virtual void UpdateMenus(NSLumShell::IMenuBar* menuStatus);
  virtual bool Command(const NSLumShell::TCommandEvent& event);
  virtual bool QueryWindowOption();
  virtual void CloseRequested(std::int32_t reason);

 private:
  // The shell's callbacks: each runs its handler in an exception-body scope
  // and never lets an exception escape.
  NSLumShell::TResult DoSizeChanged(std::int32_t, std::int32_t, std::int32_t, std::int32_t) final;
  NSLumShell::TResult DoWindowChange(std::int64_t, std::int64_t) final;
  NSLumShell::TResult DoWindowFlag(std::int32_t) final;
  NSLumShell::TResult DoKeyDown(const NSLumShell::TKeyEvent&, std::int32_t*) final;
  NSLumShell::TResult DoWindowState(std::int32_t) final;
  NSLumShell::TResult DoUpdateMenus(NSLumShell::IMenuBar*) final;
  NSLumShell::TResult DoCommand(const NSLumShell::TCommandEvent&, std::int32_t*) final;
  NSLumShell::TResult DoQueryWindowFlag(std::int32_t*) final;
  NSLumShell::TResult DoCloseRequested(std::int32_t) final;

  NSLumShell::IModalDialog* fDialog;
};

// Builds TDialog(shell dialog, data) in the shell's memory; a failing
// constructor becomes the shell code of its exception.
template <class TDialog, class TData>
class CModalDialogCreator final : public NSLumShell::IModalDialogCreator {
 public:
  explicit CModalDialogCreator(const TData& data) : fData(data) {}
  NSLumShell::IModalDialogBehavior* Create(NSLumShell::IModalDialog* dialog,
                                           NSLumShell::TResult* outResult) override {
    try {
      void* memory = LumShell_New(sizeof(TDialog));
      try {
        fCreated = ::new (memory) TDialog(dialog, fData);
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
  TDialog* GetCreated() const noexcept { return fCreated; }

 private:
  const TData& fData;
  TDialog* fCreated = nullptr;
};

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

}  // namespace NSLumShellGlue
