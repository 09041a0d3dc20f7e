// The standard progress window of lengthy operations: the dialog "Progress"
// of the nib "SMacCorvane" with its Stop button (control 1), message (2) and
// progress bar (3). Install it once the widget library is open.
#pragma once

#include "foundation/corvane/lengthy/LengthyOperation.h"
#include "foundation/resources/ResourceID.h"
#include "gui/glue/WidgetGlue.h"
#include "gui/glue/WindowGlue.h"

namespace NSCorvane {

const TResourceID& GetProgressDialogResourceID();

// A modal dialog that is a lengthy operation's window: the cancel key asks
// the operation to stop, and the close box does nothing.
class CABCModalLengthyOperationWindow : public CABCLengthyOperationWindow,
                                        public NSLumShellGlue::CABCModalDialog {
 public:
  CABCModalLengthyOperationWindow(NSLumShell::IModalDialog* dialog, std::int32_t width, std::int32_t height,
                                  const TUTF16String& title);
  bool IsModal() override { return true; }
  void Close() override { NSLumShellGlue::CABCModalDialog::Close(); }

 protected:
  bool KeyDown(const NSLumShell::TKeyEvent& event) override;
  void CloseRequested(std::int32_t reason) override;
};

class CSimpleLengthyOperationWindow final : public CABCModalLengthyOperationWindow,
                                            public NSLumControls::IPushButtonViewHandler {
 public:
  static constexpr std::size_t kMessageUnits = 1023;
  static constexpr std::size_t kStopTitleUnits = 255;

  CSimpleLengthyOperationWindow(NSLumShell::IModalDialog* dialog,
                                const CSimpleLengthyOperationWindowData& data);

  // The info must be a CSimpleProgressInfo; any other raises "bad cast".
  void Update(const CABCProgressInfo* info) override;
  const CSimpleProgressInfo& GetShownInfo() const noexcept { return fShown; }
  NSLumControls::IPushButtonView& GetStopButton() const noexcept { return *fStopButton; }
  NSLumControls::IStaticTextView& GetMessageView() const noexcept { return *fTitleView; }
  NSLumControls::IProgressView& GetProgressView() const noexcept { return *fProgressBarView; }

  NSLumShell::TResult Notify(NSLumControls::IPushButtonView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IPushButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult Clicked(NSLumControls::IPushButtonView*) override;

 private:
  NSLumControlsUtils::TPushButtonViewRef fStopButton;
  NSLumControlsUtils::TStaticTextViewRef fTitleView;
  NSLumControlsUtils::TProgressViewRef fProgressBarView;
  CSimpleProgressInfo fShown;
};

// Runs the progress dialog so that it stays open while the work goes on.
CABCLengthyOperationWindow* OpenSimpleLengthyOperationWindow(const CSimpleLengthyOperationWindowData& data);
// Lets every CSimpleLengthyOperation show the window above.
void InstallSimpleLengthyOperationWindow();

}  // namespace NSCorvane
