// The application object on the real Qt shell (offscreen) with the widget
// library, for tests of its windows and dialogs: the shell's alerts and
// dialogs answered by a script, the views painting inside the application's
// drawing bracket, and everything taken down again in the order the program
// does it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The desktop's launch of the program with these files, which the shell
// hands to the application as its open-file event.
inline ::testing::AssertionResult LaunchApplication(NSSnipora::CSnipora& application,
                                                    const std::vector<std::string>& files) {
  std::vector<std::string> arguments = {"snipora"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  NSLumShellLaunch::SetLaunchArguments(static_cast<int>(arguments.size()), argv.data());
  if (!NSLumShellLaunch::TakeLaunchEvent()) return ::testing::AssertionFailure() << "no launch event is due";
  const NSLumShell::TResult result = application.OnEvent(NSLumShell::kEventOpenFile, 0, 0);
  if (result != NSLumShell::kOK)
    return ::testing::AssertionFailure() << "the open-file event answered " << result;
  return ::testing::AssertionSuccess();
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
