// The question before a loop is converted to another sample rate and bit
// depth: two popups preselected from the last answer, and OK only while the
// chosen format differs from the loop's.
#pragma once

#include "app/dialogs/SniporaDialog.h"
#include "gui/glue/WidgetGlue.h"

#include <cstdint>
#include <vector>

namespace NSSnipora {

class IConvertSampleFormatDialogHandler {
 public:
  virtual void OnConvertSampleFormatOK(std::int32_t sampleRate, std::int32_t bitDepth) = 0;
  virtual void OnConvertSampleFormatCancel() = 0;

 protected:
  ~IConvertSampleFormatDialogHandler() = default;
};

struct CConvertSampleRateDialogData {
  std::int32_t fSampleRate = 0;
  std::int32_t fBitDepth = 0;
  IConvertSampleFormatDialogHandler* fHandler = nullptr;
};

const NSCorvane::TResourceID& GetConvertSampleFormatDialogID();
// The formats offered, in popup order.
const std::vector<std::int32_t>& GetConvertSampleRates();
const std::vector<std::int32_t>& GetConvertBitDepths();

class CConvertSampleRateDialog final : public CSniporaModalDialog,
                                       public NSLumControls::IPushButtonViewHandler,
                                       public NSLumControls::IPopupButtonViewHandler {
 public:
  CConvertSampleRateDialog(NSLumShell::IModalDialog* dialog, const CConvertSampleRateDialogData& data);

  NSLumShell::TResult Notify(NSLumControls::IPushButtonView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IPushButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult Clicked(NSLumControls::IPushButtonView* view) override;
  NSLumShell::TResult Notify(NSLumControls::IPopupButtonView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IPopupButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult SelectionChanged(NSLumControls::IPopupButtonView* view, std::int16_t index) override;

 protected:
  void OKByUser() override;
  void CancelByUser() override;

 private:
  void UpdateOKEnabled();

  std::int32_t fCurrentSampleRate;
  std::int32_t fCurrentBitDepth;
  IConvertSampleFormatDialogHandler* fHandler;
  NSLumControlsUtils::TPushButtonViewRef fOK;
  NSLumControlsUtils::TPushButtonViewRef fCancel;
  NSLumControlsUtils::TStaticTextViewRef fSampleRateText;
  NSLumControlsUtils::TStaticTextViewRef fBitDepthText;
  NSLumControlsUtils::TPopupButtonViewRef fSampleRatePopup;
  NSLumControlsUtils::TPopupButtonViewRef fBitDepthPopup;
};

// Opens the dialog over the document window and returns while it is open;
// the handler hears the answer.
void RunConvertSampleRateDialog(NSLumShell::IWindow* parent, std::int32_t currentSampleRate,
                                std::int32_t currentBitDepth, IConvertSampleFormatDialogHandler* handler);

}  // namespace NSSnipora
