// Test input for window toolbars, as a person gives it; both shells provide it.
#pragma once

#include "platform/lumshell/LumShell.h"

namespace NSLumShell {

// A click on the item: a button; the segment of a segmented control; the
// entry of a pop-up (chosen from its open list); Return in a text field.
// False when the item has no such control.
bool ClickToolbarItem(IWindowToolbar* toolbar, std::int32_t item, std::int32_t segmentOrEntry);
// Focuses the text field and replaces its text, as typing does; the edit
// stays open.
bool TypeIntoToolbarField(IWindowToolbar* toolbar, std::int32_t item, const char16_t* text);

}  // namespace NSLumShell
