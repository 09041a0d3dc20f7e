// The files a desktop hands to a program it starts, and the open-file dialog.
// The program's command line holds the paths (nothing else is read from it);
// the shell delivers the application event "open a file" once at launch, and
// the first open-file dialog is answered with those paths instead of being
// shown. Shell thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace NSLumShellLaunch {

// main, before the shell runs: every argument after the program's name is a
// path; a relative one is taken from the working directory.
void SetLaunchArguments(int argc, char** argv);
// True once after SetLaunchArguments: the launch event is due.
bool TakeLaunchEvent();

// The user chooses files to open; false when nothing was chosen. The first
// call after a launch with paths answers those paths.
bool RunOpenFileDialog(std::vector<std::string>* outPaths);

// The kinds of file the open dialog offers, each a name and its extensions
// (".wav;.wave"); the dialog adds one filter for all of them and "All files".
struct TOpenFileFilter {
  std::u16string name;
  std::u16string extensions;
};
void SetOpenFileFilters(std::vector<TOpenFileFilter> filters);
const std::vector<TOpenFileFilter>& GetOpenFileFilters();

// The dialog that asks the user; none (the default) chooses nothing. The
// cancel, when given, ends a dialog that is up as if the user cancelled it.
using TOpenFileDialog = std::function<bool(std::vector<std::string>*)>;
void SetOpenFileDialog(TOpenFileDialog dialog, std::function<void()> cancel = {});
// Ends the dialog that is up, if any (a quit does not wait for the user).
void CancelOpenFileDialog();

// Back to no launch, no paths (tests).
void ResetLaunch();

}  // namespace NSLumShellLaunch
