// Opening the widget library is apart from the rest, so that code which only
// uses an open library links without an implementation of it.
#include "gui/glue/WidgetGlue.h"

#include "foundation/vorlith/Vorlith.h"
#include "platform/system/FatalAlert.h"

namespace NSLumControlsUtils {

using namespace NSLumControls;

namespace {
bool gFatalAlertShown = false;
}  // namespace

void OpenLumControls(NSLumShell::ILumShell& shell) {
  if (IsLumControlsOpen()) return;
  TResult result = kLumControlsSuccess;
  ILumControls* controls = LumControls_Create("ILumControls", &shell, &result);
  if (result != kLumControlsSuccess || controls == nullptr) {
    if (controls) controls->Release();
    if (!gFatalAlertShown) {
      gFatalAlertShown = true;
      NSLumSystem::ShowFatalAlert(
          {"Application", "Failed to open Widget support library", "Application can not run"});
    }
    NSVorlith::RaiseWithMessage<NSVorlith::XSilentAbort>("");
  }
  NSLumControlsDetails::InstallLumControlsRoot(controls);
}

}  // namespace NSLumControlsUtils
