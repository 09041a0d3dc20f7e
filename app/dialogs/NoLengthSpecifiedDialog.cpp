/*
 * Asks for a number of bars and hands it back through two pointers supplied by the caller, one for
 * the answer and one for the number. FilterText does the main work: it cleans the typed text,
 * stores the number at once and switches OK to match. OK, Cancel and the Return key then just
 * settle the answer and close. RunNoLengthSpecifiedDialog waits for that, and
 * InstallNoLengthSpecifiedDialog registers it as the runner through which the question is asked.
 */
#include "app/dialogs/NoLengthSpecifiedDialog.h"

#include "app/dialogs/StandardIcons.h"
#include "document/preferences/Preferences.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WidgetEditing.h"

#include <algorithm>

namespace NSSnipora {

using namespace NSLumControlsUtils;

namespace {
const TUTF16String& Digits() {
  static const TUTF16String digits = u"0123456789";
  return digits;
}
}  // namespace

const NSCorvane::TResourceID& GetNoLengthSpecifiedDialogID() {
  static const NSCorvane::TResourceID id =
      NSCorvane::MakeDialogResourceID(u"Snipora dialogs", u"No Length Specified Dialog");
  return id;
}

CNoLengthSpecifiedDialog::CNoLengthSpecifiedDialog(NSLumShell::IModalDialog* dialog,
                                                   const CNoLengthSpecifiedDialogData& data)
    : CSniporaModalDialog(dialog, GetNoLengthSpecifiedDialogID()), fAnswer(data.fAnswer), fBars(data.fBars) {
  NSLumShellGlue::CABCView& root = GetRootView();
  const NSCorvane::TPoint& origin = GetControlOrigin();
  fOK = CreatePushButtonViewFromControl(root, origin, GetControl(1), this, u"", NSLumControls::kRoleOK, 0,
                                        "fOK");
  fCancel = CreatePushButtonViewFromControl(root, origin, GetControl(2), this, u"",
                                            NSLumControls::kRoleCancel, 0, "fCancel");
  fMessageText = CreateStaticTextViewFromControl(root, origin, GetControl(4), u"", 0, "fMessageText");
  fBarsText = CreateStaticTextViewFromControl(root, origin, GetControl(5), u"", 0, "fBarsText");
  fBarsTextEdit = CreateTextFieldViewFromControl(root, origin, GetControl(6), this, 0, u"",
                                                 NSLumControls::kFontSystem, "fBarsTextEdit");
  {
    const TStandardIcon icon(NSLumShell::kStandardIconNote);
    fIconView = CreateStaticIconViewFromControl(root, origin, GetControl(3), icon.Get(), u"", 0, "fIconView");
  }
  // Both results start as a cancelled question, so the caller finds false and -1 if the dialog
  // goes away without an answer.
  if (fAnswer) *fAnswer = false;
  if (fBars) *fBars = -1;
  // Matches the -1 above: from here on FilterText enables the button when there is a number to
  // accept.
  SetPushButtonEnabled(*fOK, false);
  CheckLumControlsResult(fBarsTextEdit->SetFocus());
  CheckLumControlsResult(fBarsTextEdit->SelectAll());
}

// The answer is stored before Close, so it is in place when the waiting caller goes on. The number
// is not touched here: after typing 12 and cancelling, it is still 12, so it counts only when the
// answer is true.
void CNoLengthSpecifiedDialog::Answer(bool ok) {
  if (fAnswer) *fAnswer = ok;
  Close();
}

void CNoLengthSpecifiedDialog::OKByUser() { Answer(true); }
void CNoLengthSpecifiedDialog::CancelByUser() { Answer(false); }

NSLumShell::TResult CNoLengthSpecifiedDialog::Notify(NSLumControls::IPushButtonView*, std::int32_t) {
  return NSLumShell::kOK;
}
NSLumShell::TResult CNoLengthSpecifiedDialog::QueryTrack(NSLumControls::IPushButtonView*,
                                                         std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
NSLumShell::TResult CNoLengthSpecifiedDialog::Clicked(NSLumControls::IPushButtonView* view) {
  return AnswerButtonClick(view, fOK.get(), fCancel.get());
}

NSLumShell::TResult CNoLengthSpecifiedDialog::Notify(NSLumControls::ITextFieldView*, std::int32_t) {
  return NSLumShell::kOK;
}

NSLumShell::TResult CNoLengthSpecifiedDialog::ReturnPressed(NSLumControls::ITextFieldView*,
                                                            std::int32_t* outHandled) {
  return AnswerWidgetCallback([&] {
    // Return acts as a click on OK, under the same condition that enables the button. With no
    // number, or with 0, the dialog stays open.
    if (fBars && *fBars >= 1) CheckLumControlsResult(Clicked(fOK.get()));
    // The key is reported as handled even when it did nothing.
    if (outHandled) *outHandled = 1;
  });
}

NSLumShell::TResult CNoLengthSpecifiedDialog::KeyFilter(NSLumControls::ITextFieldView*,
                                                        const NSLumShell::TKeyEvent&,
                                                        std::int32_t* outHandled) {
  // No key is held back here; FilterText removes unwanted characters, whichever way they got into
  // the text.
  if (outHandled) *outHandled = 0;
  return NSLumShell::kOK;
}

// Edits the text buffer and the selection in place, then derives the number from what is left.
// Typing 12a34 leaves 1234 in the field, stores 999 and enables OK.
NSLumShell::TResult CNoLengthSpecifiedDialog::FilterText(NSLumControls::ITextFieldView* view, char16_t* text,
                                                         std::int32_t* selectionStart,
                                                         std::int32_t* selectionEnd) {
  return AnswerWidgetCallback([&] {
    if (view != fBarsTextEdit.get() || text == nullptr || selectionStart == nullptr ||
        selectionEnd == nullptr)
      return;
    // Filtering comes before the length check, so characters that are dropped do not use up any of
    // the seven places.
    FilterTextToCharacterSet(Digits(), text, selectionStart, selectionEnd);
    if (NSTextPackageUtils::UTF16StrLen(text) > static_cast<std::size_t>(kMaximumDigits)) {
      // After the cut, both ends of the selection are pulled back so that neither points past the
      // new end of the text.
      text[kMaximumDigits] = 0;
      *selectionStart = std::min(*selectionStart, kMaximumDigits);
      *selectionEnd = std::min(*selectionEnd, kMaximumDigits);
    }
    // An empty field means no number and stores -1, while a typed 0 stores 0. Neither enables OK.
    std::int32_t bars = -1;
    if (text[0] != 0) {
      std::int64_t parsed = -1;
      if (!NSTextPackageUtils::ParseInt64(TUTF16String(text), parsed)) parsed = -1;
      // The cast cannot overflow: seven digits give at most 9999999.
      bars = static_cast<std::int32_t>(parsed);
    }
    // The cap applies to the stored number and not to the text, which keeps the digits as typed.
    bars = std::clamp(bars, -1, kMaximumBars);
    if (fBars) *fBars = bars;
    SetPushButtonEnabled(*fOK, bars >= 1);
  });
}

NSLumShell::TResult CNoLengthSpecifiedDialog::TextChanged(NSLumControls::ITextFieldView*) {
  return NSLumShell::kOK;
}
NSLumShell::TResult CNoLengthSpecifiedDialog::EditingEnded(NSLumControls::ITextFieldView*) {
  return NSLumShell::kOK;
}

NSLumShell::TResult CNoLengthSpecifiedDialog::UpdateEditCommands(NSLumControls::ITextFieldView* view,
                                                                 NSLumShell::IMenuBar* menuStatus) {
  return AnswerWidgetCallback([&] {
    if (view == fBarsTextEdit.get() && menuStatus) UpdateTextFieldEditCommands(*view, *menuStatus);
  });
}

NSLumShell::TResult CNoLengthSpecifiedDialog::EditCommand(NSLumControls::ITextFieldView* view,
                                                          const NSLumShell::TCommandEvent& event,
                                                          std::int32_t* outHandled) {
  return AnswerWidgetCallback([&] {
    // The view is compared first, so a command for another field is reported as not handled.
    const bool handled = view == fBarsTextEdit.get() && HandleTextFieldEditCommand(*view, event);
    if (outHandled) *outHandled = handled ? 1 : 0;
  });
}

bool RunNoLengthSpecifiedDialog(std::int32_t& bars) {
  bool answer = false;
  // The dialog writes to this local variable and to the caller's number, which is sound because
  // the call below returns once the dialog has closed.
  const CNoLengthSpecifiedDialogData data{&answer, &bars};
  NSLumShellGlue::RunModalDialog<CNoLengthSpecifiedDialog>(nullptr, NSLumShell::kModalRunUntilClosed, 0,
                                                           data);
  return answer;
}

void InstallNoLengthSpecifiedDialog() {
  // A null pointer gives false, as a cancelled question does, and no dialog is shown.
  SetNoLengthSpecifiedDialogRunner(
      [](std::int32_t* bars) { return bars != nullptr && RunNoLengthSpecifiedDialog(*bars); });
}

}  // namespace NSSnipora
