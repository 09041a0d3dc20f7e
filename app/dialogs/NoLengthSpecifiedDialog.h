// The question an operation asks when the loop has neither bars nor beats:
// how many bars the loop spans. Application-modal; digits only, at most
// seven of them, and OK once the number is 1 or more (numbers above 999
// count as 999).
#pragma once

#include "app/dialogs/SniporaDialog.h"
#include "gui/glue/WidgetGlue.h"

#include <cstdint>

namespace NSSnipora {

struct CNoLengthSpecifiedDialogData {
  bool* fAnswer = nullptr;
  std::int32_t* fBars = nullptr;
};

const NSCorvane::TResourceID& GetNoLengthSpecifiedDialogID();

class CNoLengthSpecifiedDialog final : public CSniporaModalDialog,
                                       public NSLumControls::IPushButtonViewHandler,
                                       public NSLumControls::ITextFieldViewHandler {
 public:
  static constexpr std::int32_t kMaximumDigits = 7;
  static constexpr std::int32_t kMaximumBars = 999;

  CNoLengthSpecifiedDialog(NSLumShell::IModalDialog* dialog, const CNoLengthSpecifiedDialogData& data);

  NSLumShell::TResult Notify(NSLumControls::IPushButtonView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IPushButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult Clicked(NSLumControls::IPushButtonView* view) override;

  NSLumShell::TResult Notify(NSLumControls::ITextFieldView*, std::int32_t) override;
  NSLumShell::TResult ReturnPressed(NSLumControls::ITextFieldView* view, std::int32_t* outHandled) override;
  NSLumShell::TResult KeyFilter(NSLumControls::ITextFieldView*, const NSLumShell::TKeyEvent&,
                                std::int32_t* outHandled) override;
  NSLumShell::TResult FilterText(NSLumControls::ITextFieldView* view, char16_t* text,
                                 std::int32_t* selectionStart, std::int32_t* selectionEnd) override;
  NSLumShell::TResult TextChanged(NSLumControls::ITextFieldView*) override;
  NSLumShell::TResult EditingEnded(NSLumControls::ITextFieldView*) override;
  NSLumShell::TResult UpdateEditCommands(NSLumControls::ITextFieldView* view,
                                         NSLumShell::IMenuBar* menuStatus) override;
  NSLumShell::TResult EditCommand(NSLumControls::ITextFieldView* view, const NSLumShell::TCommandEvent& event,
                                  std::int32_t* outHandled) override;

 protected:
  void OKByUser() override;
  void CancelByUser() override;

 private:
  void Answer(bool ok);

  bool* fAnswer;
  std::int32_t* fBars;
  NSLumControlsUtils::TPushButtonViewRef fOK;
  NSLumControlsUtils::TPushButtonViewRef fCancel;
  NSLumControlsUtils::TStaticTextViewRef fMessageText;
  NSLumControlsUtils::TStaticTextViewRef fBarsText;
  NSLumControlsUtils::TTextFieldViewRef fBarsTextEdit;
  NSLumControlsUtils::TStaticIconViewRef fIconView;
};

// Asks and waits for the answer: true when the user chose OK, with the
// number of bars (1 to 999) in bars; false when cancelled.
bool RunNoLengthSpecifiedDialog(std::int32_t& bars);
// Lets the document ask through the dialog.
void InstallNoLengthSpecifiedDialog();

}  // namespace NSSnipora
