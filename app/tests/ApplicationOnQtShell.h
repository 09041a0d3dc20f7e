// The application object on the real Qt shell (offscreen) with the widget
// library, for tests of its windows and dialogs: the shell's alerts and
// dialogs answered by a script, the views painting inside the application's
// drawing bracket, and everything taken down again in the order the program
// does it.
#pragma once

#include "app/Skin.h"
#include "app/Snipora.h"
#include "engine/audio/AudioDeviceClient.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WidgetGlue.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShellTesting.h"

namespace NSSniporaTest {

// Not started: the caller runs OnStart.
inline NSSnipora::CSnipora* OpenApplicationOnQtShell(NSLumShell::IScriptedResponder* responder) {
  NSLumShellLaunch::ResetLaunch();
  NSLumShellUtils::OpenLumShell();
  // As at start-up, the skin before the widget library: the windows show its icons.
  NSSniporaSkin::CreateSkin();
  NSLumControlsUtils::OpenLumControls(NSLumShellUtils::GetLumShell());
  NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), responder);
  auto* application = new NSSnipora::CSnipora();
  NSLumShell::SetRunBehaviorForTests(&NSLumShellUtils::GetLumShell(), application);
  return application;
}

// Once the caller closed its windows.
inline void CloseApplicationOnQtShell(NSSnipora::CSnipora* application) {
  NSLumShellUtils::GetLumShell().ProcessEvents();
  NSLumShell::SetRunBehaviorForTests(&NSLumShellUtils::GetLumShell(), nullptr);
  delete application;
  NSLumShellUtils::GetLumShell().ProcessEvents();
  NSLumShellLaunch::SetOpenFileDialog(nullptr);
  NSLumControlsUtils::CloseLumControls();
  NSLumAudioPortUtils::ReleaseAudioPortLibrary();
  NSLumStoreSupport::ReleaseLumStore();
  NSSniporaSkin::DestroySkin();
  NSLumShellUtils::CloseLumShell();
  NSLumShellLaunch::ResetLaunch();
  NSLumAudioPort2::NSSilentDriver::Reset();
}

}  // namespace NSSniporaTest
