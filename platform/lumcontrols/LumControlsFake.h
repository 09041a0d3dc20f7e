// The headless widget library: the LumControls interfaces without Qt, for
// tests of dialogs and toolbars below the GUI. Widgets keep their records;
// the functions below act as a person would and call the handlers as the Qt
// library does (a click changes no state; only the handler writes it).
#pragma once

#include "platform/lumcontrols/LumControls.h"

#include <string>
#include <vector>

namespace NSLumControlsFake {

// The live widget made with that name, or null.
NSLumControls::IWidgetView* FindWidget(const std::string& name);
std::vector<std::string> GetWidgetNames();

// Push and check buttons: a click. Radio groups, popups, menu buttons and
// button groups: the entry at index. Up-down buttons: index 1 up, -1 down.
// False when there is no such widget or it is disabled.
bool Click(const std::string& name, std::int32_t index = 0);
// Sliders and scroll bars: a drag through the positions, reported as it
// goes; the widget ends where the handler left its state.
bool Drag(const std::string& name, const std::vector<std::int32_t>& positions);
// Sliders and scroll bars: one step or page (the library's part codes).
bool Step(const std::string& name, std::int32_t part);
// Text fields: the user's edit leaves this text with the caret at its end;
// the handler filters it first.
bool Type(const std::string& name, const std::u16string& text);
bool PressReturn(const std::string& name);
bool EndEditing(const std::string& name);
// What Paste inserts; empty: nothing to paste.
void SetClipboardText(const std::u16string& text);
std::u16string GetClipboardText();

}  // namespace NSLumControlsFake
