// Hooks for tests of the Qt widget library: real mouse clicks and keys
// through Qt's test input, on widgets found by the name they were made with.
// Every call processes the events it caused before it returns; each answers
// false when it found nothing to act on.
#pragma once

#include "platform/lumraster/LumRaster.h"
#include "platform/lumshell/LumShell.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace NSLumControlsTesting {

// Push buttons, check boxes: a click. Radio groups and button groups: a
// click on entry index. Up-down buttons: index 0 the up arrow, 1 the down
// arrow. Popups and menu buttons: the list opens and the keyboard chooses
// entry index.
bool ClickWidget(const std::string& name, int index = 0);
// Presses the slider's or scroll bar's thumb, moves it to the fraction of
// its track (0 to 1), calls whileHeld, then releases it.
bool DragThumb(const std::string& name, double toFraction, const std::function<void()>& whileHeld);
// Presses the thumb and moves the pointer so that the thumb stands at each
// of these positions (in the control's own range) in turn, then releases it.
bool DragThumbThrough(const std::string& name, const std::vector<int>& positions);
// A click on the track beyond the thumb (a page step).
bool ClickTrack(const std::string& name, bool towardMaximum);
// The position the slider or scroll bar shows now, or -1.
int GetShownPosition(const std::string& name);
// Whether the check box or radio entry shows as checked (-1: no such widget).
int GetShownChecked(const std::string& name, int index = 0);
// Whether the widget takes input now (-1: no such widget).
int GetShownEnabled(const std::string& name);
// What entry index of a button group shows now: its title and the colour
// of the most opaque pixel of its picture as drawn in the button's state
// (all zero without a picture). False when there is no such entry.
bool GetShownButton(const std::string& name, int index, std::u16string* title, NSLumRaster::TColor* ink);
// The popup's shown item, or -2 when there is no such popup.
int GetShownPopupIndex(const std::string& name);
// Gives the text field the keyboard focus and types the text.
bool TypeText(const std::string& name, const std::u16string& text);
// A key with modifiers into the widget; key is a key code of the shell's key
// events (a letter or digit as its character, NSLumShell::kKeyReturn...).
// False for a code that is none of those.
bool PressKey(const std::string& name, std::uint32_t key, bool control = false, bool shift = false);
// The text a static text shows.
std::u16string GetShownStaticText(const std::string& name);
// The text and selection the field shows.
std::u16string GetShownText(const std::string& name);
void SetClipboardText(const std::u16string& text);
std::u16string GetClipboardText();

}  // namespace NSLumControlsTesting
