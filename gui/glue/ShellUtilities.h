// Small services around the shell for the program's windows and views: tests
// on mouse, modifier and key events, menu-item edits, application icons, the
// screen list, float geometry and version texts.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/files/Version.h"
#include "foundation/resources/ResourceID.h"
#include "platform/lumshell/LumShell.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace NSLumShellUtils {

// Modifier word bits 2, 4 and 16.
bool IsModifierBit1Down(std::uint32_t modifiers) noexcept;
bool IsModifierBit2Down(std::uint32_t modifiers) noexcept;
bool IsModifierBit4Down(std::uint32_t modifiers) noexcept;

bool IsSingleClick(const NSLumShell::TMouseEvent& press) noexcept;
bool IsDoubleClick(const NSLumShell::TMouseEvent& press) noexcept;
bool IsSingleClickRelease(const NSLumShell::TMouseEvent& release) noexcept;
bool IsDoubleClickRelease(const NSLumShell::TMouseEvent& release) noexcept;
// A first press of either press kind.
bool IsPrimaryClick(const NSLumShell::TMouseEvent& press) noexcept;
bool IsContextClick(const NSLumShell::TMouseEvent& press) noexcept;

// The key alone, without modifiers.
bool IsCharKeyEvent(const NSLumShell::TKeyEvent& event, char16_t character);
// The key in key-code form, without modifiers.
bool IsKeyCodeEvent(const NSLumShell::TKeyEvent& event, std::uint32_t keyCode);

// Pixels a view scrolls per wheel step.
float GetWheelScrollStep() noexcept;

// The shell's cursor of the id (1400 busy, 1505 grip), held until released.
std::shared_ptr<NSLumShell::ICursor> GetCursor(std::int32_t cursorID);
void EndMouseCapture(const NSLumShell::TMouseEvent& event);

// Set or clear the enabled (2) or checked (1) flag, or the title (cut at 255
// units), of the item with the command id; nothing when there is none.
void SetMenuItemEnabled(std::vector<NSLumShell::TMenuItem>& items, std::int32_t commandID, bool enabled);
void SetMenuItemChecked(std::vector<NSLumShell::TMenuItem>& items, std::int32_t commandID, bool checked);
void SetMenuItemTitle(std::vector<NSLumShell::TMenuItem>& items, std::int32_t commandID,
                      const TUTF16String& title);

NSLumShell::TScreenList GetScreenList();

NSCorvane::TRect ToFloatRect(const NSLumShell::TIntRect& rect) noexcept;
NSCorvane::TRect ToFloatBox(std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom) noexcept;
NSCorvane::TPoint ToFloatPoint(std::int32_t x, std::int32_t y) noexcept;
NSCorvane::TSize ToFloatSize(std::int32_t width, std::int32_t height) noexcept;

// "2.1", "2.1.3", "2.1.3 beta 2", "2.1.3 beta 2 (build 1234)" from the string
// resources of group 1997.
TUTF16String FormatVersionText(const NSCorvane::TVersion& version);

// An image as the icon canvas takes it: width x height pixels R, G, B, A.
struct TIconImage {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

// Where an image of the size lands in the icon canvas (its top-left), and
// the side of its area; side 0 for an image wider than 128 pixels.
struct TIconPlacement {
  std::int32_t left = 0, top = 0, side = 0;
};
TIconPlacement PlaceIconImage(std::int32_t width, std::int32_t height) noexcept;
// Copies the area's square from the image's top-left, clipped to the image
// and to the canvas (kIconCanvasBytes bytes).
void CopyBitmapIntoIconCanvas(const TIconImage& image, std::uint8_t* canvas);

using TIconRef = std::shared_ptr<NSLumShell::IIcon>;
// The image of the id on the icon canvas, fetched through the process-wide
// bitmap fetcher; std::bad_cast for an id that gives no raw bitmap (an empty
// id, or no fetcher). The fetcher's failures pass on.
TIconRef CreateIconFromBitmapID(const NSCorvane::TBitmapID& bitmapID);
TIconRef CreateIconFromResource(const NSCorvane::TResourceID& resourceID);

}  // namespace NSLumShellUtils
