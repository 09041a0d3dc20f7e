// Test hooks of the Qt shell for views and windows, without Qt types: real Qt
// mouse events sent to a view's own widget, its size and a repaint, a
// window's size, and a picture of a widget found by the name it was made
// with. None of them processes the events queued behind; callers do that
// (ILumShell::ProcessEvents) where a person's input would let them run.
#pragma once

#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellTesting.h"

#include <cstdint>
#include <string>

namespace NSLumShellQtTesting {

// The size of the view's widget in pixels; false for a view without one.
bool GetViewSize(NSLumShell::IView* view, std::int32_t* width, std::int32_t* height);
// A press, move or release of the primary button at a position in the view's
// own pixels, with the modifier word held (kModifierShift, kModifierCommand,
// kModifierControl...), as a Qt mouse event sent straight to the view's
// widget. A move is a drag when it comes between a press and its release.
bool SendViewMouse(NSLumShell::IView* view, NSLumShell::EMouseAction action, std::int32_t x, std::int32_t y,
                   std::uint32_t modifiers = 0);
// A press and its release at the position with the modifier word held.
bool ClickView(NSLumShell::IView* view, std::int32_t x, std::int32_t y, std::uint32_t modifiers = 0);
// Paints the view's widget now.
bool RepaintView(NSLumShell::IView* view);
// Resizes the window's frame; a negative height keeps the height it has.
bool ResizeWindow(NSLumShell::IWindow* window, std::int32_t width, std::int32_t height = -1);
// Writes the widget with that name (the first found in the open windows), as
// the view that holds it shows it with the views made inside it, as a PNG
// file. False when there is no such widget or the file was not written.
bool SaveNamedWidgetImage(const std::string& widgetName, const char* pngPath);

}  // namespace NSLumShellQtTesting
