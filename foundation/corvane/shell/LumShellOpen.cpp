// Opening the shell is apart from the rest, so that code which only uses an
// open shell links without a shell implementation.
#include "foundation/corvane/shell/LumShellUtils.h"

#include "foundation/corvane/files/CodeModule.h"
#include "platform/system/FatalAlert.h"

namespace NSLumShellUtils {

using namespace NSLumShell;

namespace {
// Keeps the fatal alert to one showing, however often opening is tried again.
bool gFatalAlertShown = false;
}  // namespace

// Does nothing when a shell is already open. A bad result, a refused resource folder and an
// exception all release the new shell and leave the pointer null, so that one place below reports
// the failure. Without a main bundle the shell is kept and no folder is set.
void OpenLumShell() {
  if (IsLumShellOpen()) return;
  TResult result = kOK;
  ILumShell* shell = nullptr;
  try {
    shell = LumShell_Create("ILumShell", &result);
    if (result != kOK || shell == nullptr) {
      if (shell) shell->Release();
      shell = nullptr;
    } else if (auto bundle = NSCorvane::GetMainBundle()) {
      if (shell->SetResourceFolder(bundle->GetFolderPath().c_str()) != kOK) {
        shell->Release();
        shell = nullptr;
      }
    }
  } catch (...) {
    if (shell) shell->Release();
    shell = nullptr;
  }
  if (shell == nullptr) {
    if (!gFatalAlertShown) {
      gFatalAlertShown = true;
      NSLumSystem::ShowFatalAlert(
          {"Application", "Failed to open GUI support library", "Application can not run"});
    }
    NSVorlith::RaiseException(NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody())
                                  .SetException(NSVorlith::XOpen("Failed to open GUI support library"))
                                  .SetTargetObjectType("dll"));
  }
  // Hands over the reference from LumShell_Create; CloseLumShell releases it.
  NSLumShellDetails::InstallLumShellRoot(shell);
}

}  // namespace NSLumShellUtils
