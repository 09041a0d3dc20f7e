// The question before a stereo loop becomes mono: keep the left channel,
// the right one, or their average. Preselected from the last answer.
#pragma once

#include "app/dialogs/SniporaDialog.h"
#include "gui/glue/WidgetGlue.h"

#include <cstdint>

namespace NSSnipora {

// Mix types the handler hears.
inline constexpr std::int32_t kMonoMixLeft = 754;
inline constexpr std::int32_t kMonoMixRight = 755;
inline constexpr std::int32_t kMonoMixAverage = 756;

class IConvertToMonoDialogHandler {
 public:
  virtual void OnConvertToMonoOK(std::int32_t mixType) = 0;
  virtual void OnConvertToMonoCancel() = 0;

 protected:
  ~IConvertToMonoDialogHandler() = default;
};

struct CConvertToMonoDialogData {
  IConvertToMonoDialogHandler* fHandler = nullptr;
};

const NSCorvane::TResourceID& GetConvertToMonoDialogID();
// The radio index of a stored choice (0 left, 1 right, anything else the
// average), and the mix type of a radio index (outside 0 and 1: the average).
std::int16_t GetMonoChoiceIndex(std::int32_t storedMixType);
std::int32_t GetMonoMixType(std::int32_t radioIndex);

class CConvertToMonoDialog final : public CSniporaModalDialog,
                                   public NSLumControls::IPushButtonViewHandler,
                                   public NSLumControls::IRadioButtonGroupViewHandler {
 public:
  CConvertToMonoDialog(NSLumShell::IModalDialog* dialog, const CConvertToMonoDialogData& data);

  NSLumShell::TResult Notify(NSLumControls::IPushButtonView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IPushButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult Clicked(NSLumControls::IPushButtonView* view) override;
  NSLumShell::TResult Notify(NSLumControls::IRadioButtonGroupView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IRadioButtonGroupView*, std::int32_t* outTrack) override;
  NSLumShell::TResult SelectionChanged(NSLumControls::IRadioButtonGroupView* view,
                                       std::int16_t index) override;

 protected:
  void OKByUser() override;
  void CancelByUser() override;

 private:
  IConvertToMonoDialogHandler* fHandler;
  NSLumControlsUtils::TPushButtonViewRef fOK;
  NSLumControlsUtils::TPushButtonViewRef fCancel;
  NSLumControlsUtils::TRadioButtonGroupViewRef fMixTypeRadioButtonGroup;
};

// Opens the dialog over the document window and returns while it is open;
// the handler hears the answer.
void RunConvertToMonoDialog(NSLumShell::IWindow* parent, IConvertToMonoDialogHandler* handler);

}  // namespace NSSnipora
