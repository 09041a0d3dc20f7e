// Pieces every toolbar row builds its controls from.
#pragma once

#include <cstdint>
#include <functional>

#include "gui/glue/WidgetGlue.h"
#include "gui/graphics/Bitmap.h"
#include "mainwindow/toolbars/Toolbar.h"

namespace NSSnipora {
// Raises a widget-library result other than 12000.
void CheckControls(std::int32_t result);
// The size of the skin's picture of that name, (0, 0) when the skin has none
// (the views then draw their own stand-in); asked once per name.
NSCorvane::TPixelSize GetSkinPictureSize(const char* name);

// The layoutable side of the rows' program views: the frame the manager
// gives becomes the bounds; the layout information is the bounds' size with
// the vertical centre. Both answer the widget library's code of a failure.
NSLumShell::TResult SetLayoutFrame(NSLumShellGlue::CABCView& view,
                                   const NSLumControls::TFrame& frame) noexcept;
NSLumShell::TResult AnswerLayoutInfo(const NSLumShellGlue::CABCView& view,
                                     NSLumControls::TLayoutInfo* outInfo) noexcept;
}  // namespace NSSnipora

namespace NSSnipora::NSToolbarParts {

inline constexpr std::int32_t kAlignLeft = 7;
inline constexpr std::int32_t kAlignRight = 8;
inline constexpr std::int32_t kFont = 335;
inline constexpr std::int32_t kValue = 87;

// A string of group 129.
TUTF16String String(std::uint16_t number);
// Numbers in the current locale with grouping separators.
TUTF16String Integer(std::int64_t value);
TUTF16String Decimal(double value, std::int32_t fractionDigits);
// A static text as wide as its text plus the extra width, at (0, 0).
NSLumControlsUtils::TStaticTextViewRef MakeText(NSLumShellGlue::CABCView& parent, const TUTF16String& text,
                                                std::int32_t alignment, float extraWidth, const char* name);
// A vertical separator line as high as a row.
NSLumControlsUtils::TSeparatorLineViewRef MakeSeparator(NSLumShellGlue::CABCView& parent, const char* name);
// The row's strip widget and the program view that adopts its shell view.
NSLumControlsUtils::TToolbarViewRef MakeToolbarStrip(NSLumShellGlue::CABCView& parent, float width,
                                                     NSLumShellGlue::TViewRef& outAdopted, const char* name);

// Writes the text and enabled state; nothing when both are shown already.
void SetText(NSLumControls::IStaticTextView& view, const TUTF16String& text, bool enabled);

// A value text made again only when the value it shows (its key) or its
// enabled state changed, so that a refresh that changes nothing asks no
// formatter or resource text again.
class CShownText {
 public:
  void Show(NSLumControls::IStaticTextView& view, std::int64_t key, bool enabled,
            const std::function<TUTF16String()>& text);
  void Forget() noexcept { fKnown = false; }

 private:
  bool fKnown = false;
  std::int64_t fKey = 0;
  bool fEnabled = false;
};

void Append(TToolbarLayoutEntry& entry, NSLumControls::IWidgetView& widget);
void Append(TToolbarLayoutEntry& entry, NSLumControls::ILayoutable& layoutable);

}  // namespace NSSnipora::NSToolbarParts
