/*
 * Shows a lengthy operation's state in a modal dialog whose size and controls come from a dialog
 * resource. Installing registers the opener, the opener runs the dialog and returns the window,
 * and each Update then replaces the message, the button and the bar value together. The cancel key
 * and a click on the button both end in RequestStop, which asks for a stop and leaves the window
 * open. The views exist from the constructor on, and Update relies on that.
 */
#include "gui/glue/ProgressWindow.h"

#include "foundation/vorlith/Vorlith.h"

namespace NSCorvane {

using namespace NSLumControlsUtils;

const TResourceID& GetProgressDialogResourceID() {
  // Built on the first call and then shared, so callers may keep the reference and no other file's
  // static initialization has to run first.
  static const TResourceID id = MakeDialogResourceID(u"SMacCorvane", u"Progress");
  return id;
}

CABCModalLengthyOperationWindow::CABCModalLengthyOperationWindow(NSLumShell::IModalDialog* dialog,
                                                                 std::int32_t width, std::int32_t height,
                                                                 const TUTF16String& title)
    : CABCModalDialog(dialog, width, height, title) {}

bool CABCModalLengthyOperationWindow::KeyDown(const NSLumShell::TKeyEvent& event) {
  if (!NSLumShellUtils::IsCancelKeyEvent(event)) return false;
  RequestStop();
  return true;
}

void CABCModalLengthyOperationWindow::CloseRequested(std::int32_t) {}

CSimpleLengthyOperationWindow::CSimpleLengthyOperationWindow(NSLumShell::IModalDialog* dialog,
                                                             const CSimpleLengthyOperationWindowData& data)
    : CABCModalLengthyOperationWindow(
          dialog,
          static_cast<std::int32_t>(GetDialogResource(GetProgressDialogResourceID()).GetWindowSize().width),
          static_cast<std::int32_t>(GetDialogResource(GetProgressDialogResourceID()).GetWindowSize().height),
          data.fTitle) {
  // The base constructor needs the size before any local can exist, so the initializer looks the
  // resource up on its own and this copy serves the controls.
  const CDialogResource description = GetDialogResource(GetProgressDialogResourceID());
  NSLumShellGlue::CABCView& root = GetRootView();
  const TRect bounds = root.GetBounds();
  const TPoint origin(bounds.left, bounds.top);
  // All three views start with empty text and must exist before the Update below, which
  // dereferences each of them.
  fStopButton = CreatePushButtonViewFromControl(root, origin, description.GetControl(1), this, TUTF16String(),
                                                NSLumControls::kRoleCancel, 88, "StopButton");
  fTitleView = CreateStaticTextViewFromControl(root, origin, description.GetControl(2), TUTF16String(), 88,
                                               "fTitleView");
  fProgressBarView = CreateProgressViewFromControl(root, origin, description.GetControl(3), TUTF16String(),
                                                   88, "fProgressBarView");
  // The first info is optional. Without this test a null one would raise "bad cast" in Update and
  // the window would not open.
  if (data.fFirstInfo) Update(data.fFirstInfo);
}

void CSimpleLengthyOperationWindow::Update(const CABCProgressInfo* info) {
  // The cast gives null for another type and for a null info alike, and both raise before anything
  // shown has changed.
  const auto* simple = dynamic_cast<const CSimpleProgressInfo*>(info);
  if (simple == nullptr)
    NSVorlith::RaiseWithMessage<NSVorlith::NSVorlithDetails::XStdRuntimeError>("bad cast");
  // Kept as a copy, so GetShownInfo does not depend on how long the caller's info lives.
  fShown = *simple;

  // Each state is read, changed and written back, so the fields not set here keep their values.
  auto text = std::make_unique<NSLumControls::TStaticTextState>(GetStaticTextViewState(*fTitleView));
  CopyText(text->text, kMessageUnits, fShown.fMessage);
  SetStaticTextViewState(*fTitleView, *text);

  auto button = std::make_unique<NSLumControls::TPushButtonState>(GetPushButtonViewState(*fStopButton));
  CopyText(button->title, kStopTitleUnits, fShown.fStopButtonTitle);
  button->enabled = fShown.fStopButtonEnabled ? 1 : 0;
  SetPushButtonViewState(*fStopButton, *button);

  NSLumControls::TProgressState progress = GetProgressViewState(*fProgressBarView);
  progress.value = fShown.fProgress;
  SetProgressViewState(*fProgressBarView, progress);
}

NSLumShell::TResult CSimpleLengthyOperationWindow::Notify(NSLumControls::IPushButtonView*, std::int32_t) {
  return NSLumShell::kOK;
}

NSLumShell::TResult CSimpleLengthyOperationWindow::QueryTrack(NSLumControls::IPushButtonView*,
                                                              std::int32_t* outTrack) {
  if (outTrack) *outTrack = NSLumControls::kTrackClick;
  return NSLumShell::kOK;
}

NSLumShell::TResult CSimpleLengthyOperationWindow::Clicked(NSLumControls::IPushButtonView*) {
  NSVorlith::CExceptionBodyScope scope;
  // The caller expects a result code, so an exception ends here, and the click reports kOK even
  // when the stop request failed.
  try {
    RequestStop();
  } catch (...) {
    NSVorlith::RespondToCurrentException();
  }
  return NSLumShell::kOK;
}

CABCLengthyOperationWindow* OpenSimpleLengthyOperationWindow(const CSimpleLengthyOperationWindowData& data) {
  return NSLumShellGlue::RunModalDialog<CSimpleLengthyOperationWindow>(
      nullptr, NSLumShell::kModalReturnAtOnce, 0, data);
}

void InstallSimpleLengthyOperationWindow() {
  SetSimpleProgressWindowOpener(&OpenSimpleLengthyOperationWindow);
}

}  // namespace NSCorvane
