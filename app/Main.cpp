// The process entry of Snipora.
#include "app/StartUp.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/QtDesktopDialogs.h"

int main(int argc, char** argv) {
  // The command line holds only the files to open.
  NSLumShellLaunch::SetLaunchArguments(argc, argv);
  NSLumShellQt::InstallFatalAlertBox();
  NSLumShellQt::InstallOpenFileDialog();
  NSSnipora::RunApplication();
  return 0;
}
