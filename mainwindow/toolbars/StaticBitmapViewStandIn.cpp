/*
 * Draws one skin picture, or a gray frame where the skin has none, and lets a toolbar layout place
 * it. The constructor fixes the size, GetLayoutInfo reports it to the layout, and SetFrame takes
 * the place the layout chose.
 */
#include "mainwindow/toolbars/StaticBitmapViewStandIn.h"

#include "app/ApplicationResourceIDs.h"
#include "foundation/vorlith/ResultCodes.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageCache.h"
#include "mainwindow/toolbars/ToolbarParts.h"

namespace NSSnipora {
namespace {
// The size of a logo while the skin has no picture for it.
constexpr float kStandInWidth = 48, kStandInHeight = 20;
}  // namespace

// Only the pointer to bitmapName is kept, and Draw reads it again, so the string has to outlive
// the view.
CStaticBitmapView::CStaticBitmapView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                     const char* bitmapName, const char* name)
    : CABCView(parent, frame, name), fBitmap(GetSkinBitmapID(bitmapName)), fBitmapName(bitmapName) {
  SetDrawMode(4701);
  const NSCorvane::TPixelSize size = GetSkinPictureSize(bitmapName);
  const NSCorvane::TRect bounds = GetBounds();
  // The frame supplies only the top left corner. Width and height fall back separately, so a
  // missing picture gives 48 by 20.
  const float width = size.width > 0 ? static_cast<float>(size.width) : kStandInWidth;
  const float height = size.height > 0 ? static_cast<float>(size.height) : kStandInHeight;
  SetBounds(NSCorvane::TRect(bounds.left, bounds.top, bounds.left + width, bounds.top + height));
}

void CStaticBitmapView::Draw(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  const NSCorvane::TRect bounds = GetBounds();
  // The same cached lookup as in the constructor, so size and drawing agree.
  if (GetSkinPictureSize(fBitmapName).width > 0) {
    context.DrawBitmap(fBitmap, bounds.left, bounds.top);
    return;
  }
  context.FrameRect(bounds, NSCorvane::TRGBAColor{0x80, 0x80, 0x80, 0xFF}, 1.0f);
}

NSLumShell::TResult CStaticBitmapView::SetFrame(const NSLumControls::TFrame& frame) {
  try {
    SetBounds(NSCorvane::TRect(static_cast<float>(frame.left), static_cast<float>(frame.top),
                               static_cast<float>(frame.right), static_cast<float>(frame.bottom)));
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumControlsUtils::TranslateExceptionToLumControlsCode(NSVorlith::TExceptionBody());
  }
}

NSLumShell::TResult CStaticBitmapView::GetLayoutInfo(NSLumControls::TLayoutInfo* outInfo) {
  if (!outInfo) return NSLumShell::kInvalidArgument;
  const NSCorvane::TRect bounds = GetBounds();
  *outInfo = NSLumControls::TLayoutInfo{};
  outInfo->width = static_cast<std::int32_t>(bounds.right - bounds.left);
  outInfo->height = static_cast<std::int32_t>(bounds.bottom - bounds.top);
  outInfo->spacing = outInfo->height / 2;
  return NSLumShell::kOK;
}

}  // namespace NSSnipora
