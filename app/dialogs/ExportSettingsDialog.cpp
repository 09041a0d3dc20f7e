/*
 * Asks for the sample rate and bit depth of an export, and whether a MIDI file is to be written
 * along with it. The caller supplies the values on offer; the same lists fill the popups and later
 * turn the selected indexes back into numbers. Controls start from the export preferences, and the
 * widget callbacks change only what the controls show. OK reads them all, stores the answer,
 * closes the dialog and then tells the handler, while Cancel stores nothing.
 */
#include "app/dialogs/ExportSettingsDialog.h"

#include "document/preferences/Preferences.h"
#include "gui/glue/WidgetEditing.h"

#include <stdexcept>

namespace NSSnipora {

using namespace NSLumControlsUtils;

const NSCorvane::TResourceID& GetExportSettingsDialogID() {
  static const NSCorvane::TResourceID id =
      NSCorvane::MakeDialogResourceID(u"Snipora dialogs", u"Generic Export Settings");
  return id;
}

CExportSettingsDialog::CExportSettingsDialog(NSLumShell::IModalDialog* dialog,
                                             const CExportSettingsDialogData& data)
    : CSniporaModalDialog(dialog, GetExportSettingsDialogID()),
      fSampleRates(data.fSampleRates),
      fBitDepths(data.fBitDepths),
      fHandler(data.fHandler) {
  // An empty list would leave a popup with no entry to select or read back on OK, so the dialog
  // refuses to be built before any control is created.
  if (fSampleRates.empty() || fBitDepths.empty())
    throw std::invalid_argument("no sample rate or bit depth to offer");
  NSLumShellGlue::CABCView& root = GetRootView();
  const NSCorvane::TPoint& origin = GetControlOrigin();
  const CPreferences& preferences = GetPreferences();

  fOK = CreatePushButtonViewFromControl(root, origin, GetControl(1), this, u"", NSLumControls::kRoleOK, 0,
                                        "fOK");
  fCancel = CreatePushButtonViewFromControl(root, origin, GetControl(2), this, u"",
                                            NSLumControls::kRoleCancel, 0, "fCancel");
  fExportMIDIFileWithSameNameCheckBox = CreateCheckButtonViewFromControl(
      root, origin, GetControl(8), this, u"", 0, "fExportMIDIFileWithSameNameCheckBox");
  // The check box state is a number, 1 for checked and 0 for not; OKByUser turns it back into a
  // bool.
  SetCheckButtonValue(*fExportMIDIFileWithSameNameCheckBox,
                      preferences.GetExportMIDIFileWithSameName() ? 1 : 0);
  fSampleRateText = CreateStaticTextViewFromControl(root, origin, GetControl(4), u"", 0, "fSampleRateText");
  fBitDepthText = CreateStaticTextViewFromControl(root, origin, GetControl(5), u"", 0, "fBitDepthText");
  // The two stored values are matched differently, since the caller's lists may lack them: the
  // rate goes to the nearest rate on offer, the depth to its exact entry or else to the first one.
  fSampleRatePopup = CreatePopupButtonViewFromControl(
      root, origin, GetControl(6), this, u"", FormatSampleRateItems(fSampleRates),
      FindNearestEntry(fSampleRates, preferences.GetExportSampleRate()), 0, "fSampleRatePopup");
  fBitDepthPopup = CreatePopupButtonViewFromControl(
      root, origin, GetControl(7), this, u"", FormatIntegerItems(fBitDepths),
      FindEntryOr(fBitDepths, preferences.GetExportBitDepth(), 0), 0, "fBitDepthPopup");
}

void CExportSettingsDialog::OKByUser() {
  // Each index is looked up in the list its popup was built from. With rates 44100 and 48000 on
  // offer and the second selected, rate is 48000. Changing a list while the dialog is open would
  // make the index name another value.
  const std::int32_t rate = GetSelectedEntry(*fSampleRatePopup, fSampleRates);
  const std::int32_t depth = GetSelectedEntry(*fBitDepthPopup, fBitDepths);
  const bool alsoMidi = GetCheckButtonViewState(*fExportMIDIFileWithSameNameCheckBox).checkState != 0;
  // The preferences are written before the handler runs, so a handler that reads them finds the
  // new answer.
  CPreferences& preferences = GetPreferences();
  preferences.SetExportSampleRate(rate);
  preferences.SetExportBitDepth(depth);
  preferences.SetExportMIDIFileWithSameName(alsoMidi);
  // Taken out of the dialog before Close; the call below then needs only locals, and a null
  // handler is skipped.
  IExportSettingsDialogHandler* handler = fHandler;
  Close();
  if (handler) handler->OnExportSettingsOK(rate, depth, alsoMidi);
}

void CExportSettingsDialog::CancelByUser() {
  IExportSettingsDialogHandler* handler = fHandler;
  Close();
  if (handler) handler->OnExportSettingsCancel();
}

NSLumShell::TResult CExportSettingsDialog::Notify(NSLumControls::IPushButtonView*, std::int32_t) {
  return NSLumShell::kOK;
}
NSLumShell::TResult CExportSettingsDialog::QueryTrack(NSLumControls::IPushButtonView*,
                                                      std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
NSLumShell::TResult CExportSettingsDialog::Clicked(NSLumControls::IPushButtonView* view) {
  // Both buttons share this callback, so they are passed along to tell which one was clicked.
  return AnswerButtonClick(view, fOK.get(), fCancel.get());
}

NSLumShell::TResult CExportSettingsDialog::Notify(NSLumControls::IPopupButtonView*, std::int32_t) {
  return NSLumShell::kOK;
}
NSLumShell::TResult CExportSettingsDialog::QueryTrack(NSLumControls::IPopupButtonView*,
                                                      std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
// The choice is shown; nothing is checked or stored before OK.
NSLumShell::TResult CExportSettingsDialog::SelectionChanged(NSLumControls::IPopupButtonView* view,
                                                            std::int16_t index) {
  return AnswerWidgetCallback([&] {
    // The index is written to whichever popup reported it, because OKByUser reads the choice from
    // the popups and not from a member.
    if (view == fSampleRatePopup.get() || view == fBitDepthPopup.get())
      SetPopupButtonSelectedIndex(*view, index);
  });
}

NSLumShell::TResult CExportSettingsDialog::Notify(NSLumControls::ICheckButtonView*, std::int32_t) {
  return NSLumShell::kOK;
}
NSLumShell::TResult CExportSettingsDialog::QueryTrack(NSLumControls::ICheckButtonView*,
                                                      std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
NSLumShell::TResult CExportSettingsDialog::Toggled(NSLumControls::ICheckButtonView* view) {
  return AnswerWidgetCallback([&] {
    if (view != fExportMIDIFileWithSameNameCheckBox.get()) return;
    NSLumControls::TCheckButtonState state = GetCheckButtonViewState(*view);
    // The click is applied by hand: the state is fetched, flipped and written back, keeping its
    // other fields. Any value but 0 counts as checked and becomes 0; 0 becomes 1.
    state.checkState = state.checkState ? 0 : 1;
    SetCheckButtonViewState(*view, state);
  });
}

void RunExportSettingsDialog(const std::vector<std::int32_t>& sampleRates,
                             const std::vector<std::int32_t>& bitDepths, NSLumShell::IWindow* parent,
                             IExportSettingsDialogHandler* handler) {
  // Each list needs at least one entry, or the dialog's constructor throws std::invalid_argument.
  // The handler may be null; otherwise it has to live until it has been given the answer.
  const CExportSettingsDialogData data{sampleRates, bitDepths, handler};
  NSLumShellGlue::RunModalDialog<CExportSettingsDialog>(parent, NSLumShell::kModalReturnAtOnce, 0, data);
}

}  // namespace NSSnipora
