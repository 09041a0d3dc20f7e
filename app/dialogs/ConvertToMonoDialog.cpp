/*
 * Asks which channel, or the average of both, a mono version should be made from. Two number
 * ranges are in play: the preferences and the radio group use an index from 0 to 2, while the
 * handler receives one of the kMonoMix constants. GetMonoChoiceIndex brings any number into the
 * index range, and GetMonoMixType translates that index for the handler. Picking a radio button
 * changes only the group's state; the choice is stored on OK.
 */
#include "app/dialogs/ConvertToMonoDialog.h"

#include "document/preferences/Preferences.h"
#include "gui/glue/WidgetEditing.h"

namespace NSSnipora {

using namespace NSLumControlsUtils;

const NSCorvane::TResourceID& GetConvertToMonoDialogID() {
  static const NSCorvane::TResourceID id =
      NSCorvane::MakeDialogResourceID(u"Snipora dialogs", u"Convert to Mono");
  return id;
}

std::int16_t GetMonoChoiceIndex(std::int32_t storedMixType) {
  // Anything unexpected becomes the average: -1 and 7 both give 2. A kMonoMix constant passed by
  // mistake would give 2 as well, even the one for the left channel.
  return storedMixType == 0 || storedMixType == 1 ? static_cast<std::int16_t>(storedMixType) : 2;
}

std::int32_t GetMonoMixType(std::int32_t radioIndex) {
  switch (radioIndex) {
    case 0: return kMonoMixLeft;
    case 1: return kMonoMixRight;
    default: return kMonoMixAverage;
  }
}

CConvertToMonoDialog::CConvertToMonoDialog(NSLumShell::IModalDialog* dialog,
                                           const CConvertToMonoDialogData& data)
    : CSniporaModalDialog(dialog, GetConvertToMonoDialogID()), fHandler(data.fHandler) {
  NSLumShellGlue::CABCView& root = GetRootView();
  const NSCorvane::TPoint& origin = GetControlOrigin();
  fOK = CreatePushButtonViewFromControl(root, origin, GetControl(1), this, u"", NSLumControls::kRoleOK, 0,
                                        "fOK");
  fCancel = CreatePushButtonViewFromControl(root, origin, GetControl(2), this, u"",
                                            NSLumControls::kRoleCancel, 0, "fCancel");
  // The order of the controls fixes the indexes: control 4 is 0 (left), 5 is 1 (right) and 6 is 2
  // (average). Reordering them would change the meaning of answers already stored.
  fMixTypeRadioButtonGroup = CreateRadioButtonGroupViewFromControls(
      root, origin, {GetControl(4), GetControl(5), GetControl(6)}, this,
      GetMonoChoiceIndex(GetPreferences().GetConvertToMonoMixType()), 0, "fMixTypeRadioButtonGroup");
}

void CConvertToMonoDialog::OKByUser() {
  const std::int16_t index = GetRadioButtonGroupViewState(*fMixTypeRadioButtonGroup)->selected;
  // The stored value is the radio index the next run preselects.
  const std::int32_t stored = GetMonoChoiceIndex(index);
  // Copied before Close, as are the choices above, so the steps after it use locals only.
  IConvertToMonoDialogHandler* handler = fHandler;
  Close();
  GetPreferences().SetConvertToMonoMixType(stored);
  if (handler) handler->OnConvertToMonoOK(GetMonoMixType(stored));
}

void CConvertToMonoDialog::CancelByUser() {
  IConvertToMonoDialogHandler* handler = fHandler;
  Close();
  if (handler) handler->OnConvertToMonoCancel();
}

NSLumShell::TResult CConvertToMonoDialog::Notify(NSLumControls::IPushButtonView*, std::int32_t) {
  return NSLumShell::kOK;
}
NSLumShell::TResult CConvertToMonoDialog::QueryTrack(NSLumControls::IPushButtonView*,
                                                     std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
NSLumShell::TResult CConvertToMonoDialog::Clicked(NSLumControls::IPushButtonView* view) {
  return AnswerButtonClick(view, fOK.get(), fCancel.get());
}
NSLumShell::TResult CConvertToMonoDialog::Notify(NSLumControls::IRadioButtonGroupView*, std::int32_t) {
  return NSLumShell::kOK;
}
NSLumShell::TResult CConvertToMonoDialog::QueryTrack(NSLumControls::IRadioButtonGroupView*,
                                                     std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
NSLumShell::TResult CConvertToMonoDialog::SelectionChanged(NSLumControls::IRadioButtonGroupView* view,
                                                           std::int16_t index) {
  return AnswerWidgetCallback([&] {
    if (view != fMixTypeRadioButtonGroup.get()) return;
    auto state = GetRadioButtonGroupViewState(*view);
    // An index outside the group is dropped and the earlier selection stays; with three buttons 0
    // to 2 pass.
    if (index < 0 || index >= state->count) return;
    state->selected = index;
    SetRadioButtonGroupViewState(*view, *state);
  });
}

void RunConvertToMonoDialog(NSLumShell::IWindow* parent, IConvertToMonoDialogHandler* handler) {
  // The handler may be null; otherwise it must live until the answer, which it gets after the
  // dialog has closed.
  const CConvertToMonoDialogData data{handler};
  NSLumShellGlue::RunModalDialog<CConvertToMonoDialog>(parent, NSLumShell::kModalReturnAtOnce, 0, data);
}

}  // namespace NSSnipora
