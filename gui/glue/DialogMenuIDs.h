// The application's dialogs (windows of the nib "Snipora dialogs") and menus
// (menu texts of group 128), named once for every source file.
#pragma once

#include "foundation/resources/ResourceID.h"

#include <array>

namespace NSSnipora {

// Has to stay above the ids: they are built from it at start-up, and inline variables are
// initialised in the order in which a source file defines them.
inline const TUTF16String kDialogNibName = u"Snipora dialogs";

inline const NSCorvane::TResourceID kPreferencesDialogID =
    NSCorvane::MakeDialogResourceID(kDialogNibName, u"Preferences");
// The pages are windows of their own in the nib, named after the dialog with a colon and the page.
inline const NSCorvane::TResourceID kPreferencesGeneralPageID =
    NSCorvane::MakeDialogResourceID(kDialogNibName, u"Preferences:General");
inline const NSCorvane::TResourceID kPreferencesAudioPageID =
    NSCorvane::MakeDialogResourceID(kDialogNibName, u"Preferences:Audio");
inline const NSCorvane::TResourceID kNoLengthSpecifiedDialogID =
    NSCorvane::MakeDialogResourceID(kDialogNibName, u"No Length Specified Dialog");
inline const NSCorvane::TResourceID kConvertToMonoDialogID =
    NSCorvane::MakeDialogResourceID(kDialogNibName, u"Convert to Mono");
inline const NSCorvane::TResourceID kConvertSampleFormatDialogID =
    NSCorvane::MakeDialogResourceID(kDialogNibName, u"Convert Sample Format");
// The window texts are lookup keys and must match the nib's name table exactly, even where they
// differ from the constant, as here.
inline const NSCorvane::TResourceID kExportSettingsDialogID =
    NSCorvane::MakeDialogResourceID(kDialogNibName, u"Generic Export Settings");
inline const NSCorvane::TResourceID kChannelSelectDialogID =
    NSCorvane::MakeDialogResourceID(kDialogNibName, u"ASIO Channel Select");
inline const NSCorvane::TResourceID kLoopInformationDialogID =
    NSCorvane::MakeDialogResourceID(kDialogNibName, u"Loop Information");

// Menus 0 to 3 of the menu bar, then menu 9.
inline const std::array<NSCorvane::TResourceID, 4> kMenuResourceIDs = {
    NSCorvane::MakeMenuResourceID(128, 10), NSCorvane::MakeMenuResourceID(128, 11),
    NSCorvane::MakeMenuResourceID(128, 12), NSCorvane::MakeMenuResourceID(128, 13)};
// Kept apart because the numbering jumps: the array's menu i has item 10 + i, which for 9 would
// give 19, not 20.
inline const NSCorvane::TResourceID kLastMenuResourceID = NSCorvane::MakeMenuResourceID(128, 20);

}  // namespace NSSnipora
