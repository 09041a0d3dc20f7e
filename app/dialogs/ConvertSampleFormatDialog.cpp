/*
 * Asks for a target sample rate and bit depth and reports the answer to a handler. The two lists
 * of offered values serve both to fill the popups and to turn a selected index back into a value,
 * so list order and popup order are one and the same. Each selection change is written to its
 * popup first and then compared with the loop's current format to enable or disable OK. On OK the
 * choice goes to the preferences, the dialog closes, and the handler is called last.
 */
#include "app/dialogs/ConvertSampleFormatDialog.h"

#include "document/preferences/Preferences.h"
#include "gui/glue/WidgetEditing.h"

namespace NSSnipora {

using namespace NSLumControlsUtils;

const NSCorvane::TResourceID& GetConvertSampleFormatDialogID() {
  static const NSCorvane::TResourceID id =
      NSCorvane::MakeDialogResourceID(u"Snipora dialogs", u"Convert Sample Format");
  return id;
}

const std::vector<std::int32_t>& GetConvertSampleRates() {
  // Built on the first call and shared from then on. The constructor's fallback index 3 means
  // 44100 here, so inserting a rate before it changes that default.
  static const std::vector<std::int32_t> rates = {11025, 22050, 32000, 44100, 48000, 88200, 96000};
  return rates;
}

const std::vector<std::int32_t>& GetConvertBitDepths() {
  static const std::vector<std::int32_t> depths = {16, 24};
  return depths;
}

CConvertSampleRateDialog::CConvertSampleRateDialog(NSLumShell::IModalDialog* dialog,
                                                   const CConvertSampleRateDialogData& data)
    : CSniporaModalDialog(dialog, GetConvertSampleFormatDialogID()),
      fCurrentSampleRate(data.fSampleRate),
      fCurrentBitDepth(data.fBitDepth),
      fHandler(data.fHandler) {
  NSLumShellGlue::CABCView& root = GetRootView();
  const NSCorvane::TPoint& origin = GetControlOrigin();
  const auto& rates = GetConvertSampleRates();
  const auto& depths = GetConvertBitDepths();
  // The loop's own format is not preselected: the last answer is.
  const CPreferences& preferences = GetPreferences();
  // A stored rate or depth that is not offered falls back to 44100 or to 16 bits.
  const std::int16_t rateIndex = FindEntryOr(rates, preferences.GetConvertSampleRate(), 3);
  const std::int16_t depthIndex = FindEntryOr(depths, preferences.GetConvertBitDepth(), 0);

  // The numbers given to GetControl must match the items of the dialog resource named above: 1 and
  // 2 are the buttons, 4 and 5 the texts, 6 and 7 the popups.
  fOK = CreatePushButtonViewFromControl(root, origin, GetControl(1), this, u"", NSLumControls::kRoleOK, 0,
                                        "fOK");
  fCancel = CreatePushButtonViewFromControl(root, origin, GetControl(2), this, u"",
                                            NSLumControls::kRoleCancel, 0, "fCancel");
  fSampleRateText = CreateStaticTextViewFromControl(root, origin, GetControl(4), u"", 0, "fSampleRateText");
  fBitDepthText = CreateStaticTextViewFromControl(root, origin, GetControl(5), u"", 0, "fBitDepthText");
  fSampleRatePopup = CreatePopupButtonViewFromControl(
      root, origin, GetControl(6), this, u"", FormatSampleRateItems(rates), rateIndex, 0, "fSampleRatePopup");
  fBitDepthPopup = CreatePopupButtonViewFromControl(
      root, origin, GetControl(7), this, u"", FormatIntegerItems(depths), depthIndex, 0, "fBitDepthPopup");
  // Needs both popups and fOK, so it comes after all of them are created. It also covers the case
  // where the preselected answer already equals the loop's format.
  UpdateOKEnabled();
}

void CConvertSampleRateDialog::UpdateOKEnabled() {
  // One difference is enough. For a loop at 44100 and 16 bits, choosing 44100 and 24 enables OK,
  // while 44100 and 16 disables it.
  const bool differs = GetSelectedEntry(*fSampleRatePopup, GetConvertSampleRates()) != fCurrentSampleRate ||
                       GetSelectedEntry(*fBitDepthPopup, GetConvertBitDepths()) != fCurrentBitDepth;
  SetPushButtonEnabled(*fOK, differs);
}

void CConvertSampleRateDialog::OKByUser() {
  // The popups are read while the dialog is still open, and the handler is copied to a local, so
  // that nothing after Close touches a member.
  const std::int32_t rate = GetSelectedEntry(*fSampleRatePopup, GetConvertSampleRates());
  const std::int32_t depth = GetSelectedEntry(*fBitDepthPopup, GetConvertBitDepths());
  GetPreferences().SetConvertSampleRate(rate);
  GetPreferences().SetConvertBitDepth(depth);
  IConvertSampleFormatDialogHandler* handler = fHandler;
  Close();
  if (handler) handler->OnConvertSampleFormatOK(rate, depth);
}

void CConvertSampleRateDialog::CancelByUser() {
  // Cancelling leaves the preferences as they were; the handler may be null here too.
  IConvertSampleFormatDialogHandler* handler = fHandler;
  Close();
  if (handler) handler->OnConvertSampleFormatCancel();
}

NSLumShell::TResult CConvertSampleRateDialog::Notify(NSLumControls::IPushButtonView*, std::int32_t) {
  return NSLumShell::kOK;
}
NSLumShell::TResult CConvertSampleRateDialog::QueryTrack(NSLumControls::IPushButtonView*,
                                                         std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
NSLumShell::TResult CConvertSampleRateDialog::Clicked(NSLumControls::IPushButtonView* view) {
  return AnswerButtonClick(view, fOK.get(), fCancel.get());
}
NSLumShell::TResult CConvertSampleRateDialog::Notify(NSLumControls::IPopupButtonView*, std::int32_t) {
  return NSLumShell::kOK;
}
NSLumShell::TResult CConvertSampleRateDialog::QueryTrack(NSLumControls::IPopupButtonView*,
                                                         std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
NSLumShell::TResult CConvertSampleRateDialog::SelectionChanged(NSLumControls::IPopupButtonView* view,
                                                               std::int16_t index) {
  return AnswerWidgetCallback([&] {
    // Both popups report here, and a view that is neither of them is ignored. The new index has to
    // be set before UpdateOKEnabled, which reads the choice back from the popups.
    if (view != fSampleRatePopup.get() && view != fBitDepthPopup.get()) return;
    SetPopupButtonSelectedIndex(*view, index);
    UpdateOKEnabled();
  });
}

void RunConvertSampleRateDialog(NSLumShell::IWindow* parent, std::int32_t currentSampleRate,
                                std::int32_t currentBitDepth, IConvertSampleFormatDialogHandler* handler) {
  // The dialog's constructor copies these three fields. The handler is a plain pointer used after
  // the dialog closes, so it must outlive the dialog unless it is null.
  const CConvertSampleRateDialogData data{currentSampleRate, currentBitDepth, handler};
  NSLumShellGlue::RunModalDialog<CConvertSampleRateDialog>(parent, NSLumShell::kModalReturnAtOnce, 0, data);
}

}  // namespace NSSnipora
