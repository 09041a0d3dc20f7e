// The application's commands and menus, and the making of the application
// object: what callers outside the application object need, apart from its
// class, so that the menu and widget glue need not meet the drawing
// library's headers.
#pragma once

#include <string>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/TextPackage.h"
#include "platform/lumshell/LumShell.h"
#include "platform/lumstore/LumStore.h"

namespace NSSnipora {

// Fills the five menus of the menu bar from their texts (parsed once).
void LoadApplicationMenus(NSLumShell::IMenuBar* menuBar);
// The menu set-up: the menus, the bar's attributes, and every command the
// application answers enabled (Quit, About, Open, Preferences, the help links).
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
// first one's choice is up does nothing, and nothing is asked or opened once
// a quit is under way.
void RunOpenCommand();
// Opens the file of the path as a document in its window; a file that cannot
// be opened or read is named in an alert, nothing is raised.
void OpenDocumentFromPath(const std::string& path);
// Makes a document of an opened sound file and opens its window; with the
// file's specification the reader also joins a split stereo pair. A file that
// cannot be read is named in an alert (0 for memory, 2300 when the document
// or its window fail); nothing is raised.
void OpenDocumentFromMedia(NSCorvane::CMedia& media, const TUTF16String& path,
                           NSLumStore::IFileSpec* file = nullptr);

}  // namespace NSSnipora
