// The application's commands and menus, and the making of the application
// object: what callers outside the application object need, apart from its
// class, so that the menu and widget glue need not meet the drawing
// library's headers.
#pragma once

#include "foundation/corvane/Media.h"
#include "foundation/corvane/TextPackage.h"
#include "platform/lumshell/LumShell.h"

namespace NSSnipora {

// Fills the five menus of the menu bar from their texts (parsed once).
void LoadApplicationMenus(NSLumShell::IMenuBar* menuBar);
// The menu set-up: the menus, the bar's attributes, Open and the help links enabled.
void SetUpApplicationMenus(NSLumShell::IMenuBar* menuBar);
// The widget library sees the application's events.
void PassApplicationEventToWidgets();

// A new application object, allocated as the shell expects; the shell deletes
// it after a successful run.
NSLumShell::ILumShellRunBehavior* NewApplicationObject();

// The first-run choice of an audio device: the first working driver of the
// ordered list, alert 1000 when none runs; nothing while the modifier of bit
// value 4 is held or when audio output is already active.
void ChooseAudioDriver();
// Stops playback and asks the shell to quit unless it already is.
void QuitApplication();
// Lets the user choose sound files and opens each; a second Open while the
// first one's choice is up does nothing.
void RunOpenCommand();
// Makes a document of an opened sound file and opens its window; failures
// are shown (alert 0 or 2300), nothing is raised.
void OpenDocumentFromMedia(NSCorvane::CMedia& media, const TUTF16String& path);

}  // namespace NSSnipora
