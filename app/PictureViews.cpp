/*
 * Gives a drawn list-box frame and a static picture the interfaces that layouts work with. The
 * frame view draws itself and passes layout calls on to its own move and bounds functions. The
 * picture view translates between the widget library's frames and rectangles, and turns exceptions
 * into result codes at that border.
 */
#include "app/PictureViews.h"

#include "app/ApplicationResourceIDs.h"
#include "foundation/vorlith/ResultCodes.h"
#include "gui/glue/WidgetGlue.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/Offscreen.h"

namespace NSSnipora {

CListBoxFrameView::CListBoxFrameView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& rect,
                                     const char* name)
    : CABCView(parent, rect, name) {
  SetDrawMode(NSLumShell::kDrawModeSelf);
}

void CListBoxFrameView::SetFrame(const NSCorvane::TRect& frame) { MoveAndResize(frame); }
NSCorvane::TRect CListBoxFrameView::GetFrame() const { return GetBounds(); }

void CListBoxFrameView::Draw(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  NSCorvane::DrawListBoxFrame(context, GetBounds(), true, false, false);
}

CStaticBitmapView::CStaticBitmapView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& rect,
                                     const NSCorvane::TBitmapID& bitmapID, const char* name)
    : NSCorvane::CStaticBitmapView(parent, rect, bitmapID, name) {}

// The name is looked up before the other constructor runs, so an unknown one raises before any
// view is made.
CStaticBitmapView::CStaticBitmapView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& rect,
                                     const char* skinPicture, const char* name)
    : CStaticBitmapView(parent, rect, GetSkinBitmapID(skinPicture), name) {}

NSLumShell::TResult CStaticBitmapView::SetFrame(const NSLumControls::TFrame& frame) {
  try {
    // The rectangle picks the inherited overload named by the using declaration, so this does not
    // call itself.
    SetFrame(NSLumControlsUtils::ToRect(frame));
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumControlsUtils::TranslateExceptionToLumControlsCode(NSVorlith::TExceptionBody());
  }
}

NSLumShell::TResult CStaticBitmapView::GetLayoutInfo(NSLumControls::TLayoutInfo* outInfo) {
  try {
    if (!outInfo) return NSLumShell::kInvalidArgument;
    const NSCorvane::TRect frame = GetFrame();
    *outInfo = NSLumControls::TLayoutInfo{};
    outInfo->width = static_cast<std::int32_t>(frame.GetWidth());
    outInfo->height = static_cast<std::int32_t>(frame.GetHeight());
    // Integer division: a height of 25 gives a spacing of 12.
    outInfo->spacing = outInfo->height / 2;
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumControlsUtils::TranslateExceptionToLumControlsCode(NSVorlith::TExceptionBody());
  }
}

}  // namespace NSSnipora
