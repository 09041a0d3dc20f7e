// The question before an export to an audio kind: the sample rate and bit
// depth among those the kind supports, and whether a MIDI file with the same
// name is written beside it. Preselected from the last answer, which OK
// stores before the handler hears it.
#pragma once

#include "app/dialogs/SniporaDialog.h"
#include "gui/glue/WidgetGlue.h"

#include <cstdint>
#include <vector>

namespace NSSnipora {

class IExportSettingsDialogHandler {
 public:
  virtual void OnExportSettingsOK(std::int32_t sampleRate, std::int32_t bitDepth, bool alsoMidiFile) = 0;
  virtual void OnExportSettingsCancel() = 0;

 protected:
  ~IExportSettingsDialogHandler() = default;
};

struct CExportSettingsDialogData {
  std::vector<std::int32_t> fSampleRates;
  std::vector<std::int32_t> fBitDepths;
  IExportSettingsDialogHandler* fHandler = nullptr;
};

const NSCorvane::TResourceID& GetExportSettingsDialogID();

class CExportSettingsDialog final : public CSniporaModalDialog,
                                    public NSLumControls::IPushButtonViewHandler,
                                    public NSLumControls::IPopupButtonViewHandler,
                                    public NSLumControls::ICheckButtonViewHandler {
 public:
  // An empty list raises std::invalid_argument: there would be nothing to choose.
  CExportSettingsDialog(NSLumShell::IModalDialog* dialog, const CExportSettingsDialogData& data);

  NSLumShell::TResult Notify(NSLumControls::IPushButtonView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IPushButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult Clicked(NSLumControls::IPushButtonView* view) override;
  NSLumShell::TResult Notify(NSLumControls::IPopupButtonView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IPopupButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult SelectionChanged(NSLumControls::IPopupButtonView* view, std::int16_t index) override;
  NSLumShell::TResult Notify(NSLumControls::ICheckButtonView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::ICheckButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult Toggled(NSLumControls::ICheckButtonView* view) override;

 protected:
  void OKByUser() override;
  void CancelByUser() override;

 private:
  std::vector<std::int32_t> fSampleRates;
  std::vector<std::int32_t> fBitDepths;
  IExportSettingsDialogHandler* fHandler;
  NSLumControlsUtils::TPushButtonViewRef fOK;
  NSLumControlsUtils::TPushButtonViewRef fCancel;
  NSLumControlsUtils::TCheckButtonViewRef fExportMIDIFileWithSameNameCheckBox;
  NSLumControlsUtils::TStaticTextViewRef fSampleRateText;
  NSLumControlsUtils::TStaticTextViewRef fBitDepthText;
  NSLumControlsUtils::TPopupButtonViewRef fSampleRatePopup;
  NSLumControlsUtils::TPopupButtonViewRef fBitDepthPopup;
};

// Opens the dialog over the document window and returns while it is open;
// the handler hears the answer.
void RunExportSettingsDialog(const std::vector<std::int32_t>& sampleRates,
                             const std::vector<std::int32_t>& bitDepths, NSLumShell::IWindow* parent,
                             IExportSettingsDialogHandler* handler);

}  // namespace NSSnipora
