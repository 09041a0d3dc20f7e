// The two dialogs of the Qt desktop that exist apart from the shell's windows:
// the box of a start-up alert (shown only where a person can answer it) and
// the open-file dialog.
#pragma once

namespace NSLumShellQt {

// The start-up alert also appears in a message box, but only on a real
// display: never under the offscreen or minimal platforms, and never where no
// display is named.
void InstallFatalAlertBox();
// The open-file dialog answers RunOpenFileDialog once the launch paths are used.
void InstallOpenFileDialog();

}  // namespace NSLumShellQt
