// A fixed-size modal dialog for tests that need a window to hold views,
// widgets or a menu bar; its behaviour handles nothing. Works on both shells.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <string>
#include <vector>

namespace NSLumShell {

// Opens a modal dialog of one fixed size and records the commands offered to it. Open allocates
// the object and passes it to the shell as creator; during that call Create stores the dialog
// handle, sets the properties and returns the same object as behaviour. Only afterwards does Open
// fetch the window and root view, so both are still null while Create runs.
class CTestDialog final : public IModalDialogBehavior, public IModalDialogCreator {
 public:
  // Opened at once; the shell deletes the dialog after Close.
  static CTestDialog* Open(ILumShell& shell, std::int32_t width, std::int32_t height,
                           const std::u16string& title = {}) {
    auto* dialog = new CTestDialog(width, height, title);
    if (shell.RunModalDialog(dialog, nullptr, kModalReturnAtOnce, 0) != kOK) return nullptr;
    // Relies on Create having set fDialog before RunModalDialog returned.
    dialog->fDialog->GetWindow(&dialog->fWindow);
    dialog->fWindow->GetRootView(&dialog->fRoot);
    return dialog;
  }

  IModalDialogBehavior* Create(IModalDialog* dialog, TResult* outResult) override {
    fDialog = dialog;
    TModalDialogProperties p{};
    // Read first, so that fields not set below keep the shell's values.
    dialog->GetProperties(&p);
    // Equal minimum and maximum leave no room for resizing.
    p.width = p.minWidth = p.maxWidth = fWidth;
    p.height = p.minHeight = p.maxHeight = fHeight;
    // Copies at most 1023 units, keeping the last of the 1024 for the terminating zero.
    for (std::size_t i = 0; i < fTitle.size() && i < 1023; ++i) p.title[i] = fTitle[i];
    p.windowKind = 2201;
    dialog->SetProperties(p);
    *outResult = kOK;
    return this;
  }
  TResult DoSizeChanged(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return kOK; }
  TResult WindowChange(std::int64_t, std::int64_t) override { return kOK; }
  TResult WindowFlag(std::int32_t) override { return kOK; }
  TResult DoKeyDown(const TKeyEvent&, std::int32_t* outHandled) override {
    *outHandled = 0;
    return kOK;
  }
  TResult WindowState(std::int32_t) override { return kOK; }
  TResult DoUpdateMenus(IMenuBar*) override { return kOK; }
  TResult DoCommand(const TCommandEvent& event, std::int32_t* outHandled) override {
    // Recorded but reported as unhandled.
    fCommands.push_back(event.commandID);
    *outHandled = 0;
    return kOK;
  }
  TResult QueryWindowFlag(std::int32_t* outAnswer) override {
    *outAnswer = 0;
    return kOK;
  }
  // Does not close anything itself; a test ends the dialog with fDialog->Close().
  TResult DoCloseRequested(std::int32_t) override { return kOK; }

  IModalDialog* fDialog = nullptr;
  IWindow* fWindow = nullptr;
  IView* fRoot = nullptr;
  std::vector<std::int32_t> fCommands;  // every command offered to the dialog

 private:
  CTestDialog(std::int32_t width, std::int32_t height, std::u16string title)
      : fWidth(width), fHeight(height), fTitle(std::move(title)) {}
  std::int32_t fWidth, fHeight;
  std::u16string fTitle;
};

}  // namespace NSLumShell
