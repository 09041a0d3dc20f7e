// Code shared by both widget libraries: the shell view that holds each
// widget, and the checks of records that come in from callers.
#pragma once

#include "platform/lumcontrols/LumControls.h"

#include <string>

namespace NSLumControlsCommon {

bool IsOrdered(const NSLumControls::TFrame& frame) noexcept;
// A text field of limit + 1 units read up to its terminating 0 or its limit.
std::u16string ReadText(const char16_t* field, std::size_t limit);
// Copies at most limit units and a terminating 0.
void WriteText(char16_t* field, std::size_t limit, std::u16string_view text);

// The frame that holds all of a radio group's entries; false when the count
// is outside 0 to 64 or an entry's frame is not ordered.
bool GetRadioGroupFrame(const NSLumControls::TRadioButtonGroupState& state, NSLumControls::TFrame* outFrame);
bool IsValidButtonGroup(const NSLumControls::TButtonGroupState& state);
bool IsValidToolbarRecord(const NSLumControls::TToolbarManagerRecord& record);

// A shell view made through the shell for a widget; it has no behaviour of
// its own and answers no callbacks.
NSLumShell::TResult CreateWidgetView(NSLumShell::ILumShell* shell, NSLumShell::IView* parent,
                                     const char* name, NSLumShell::IView** outView);
// Moves the view to the frame (window-content coordinates).
NSLumShell::TResult PlaceWidgetView(NSLumShell::IView* view, const NSLumControls::TFrame& frame);

}  // namespace NSLumControlsCommon
