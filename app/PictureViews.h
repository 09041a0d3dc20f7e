// Small views that place native-looking decoration among widgets: the
// theme's list-box frame, and a static picture that takes part in the widget
// library's layouts (the effect logos, the audio driver's state).
#pragma once

#include "gui/glue/ScaledView.h"
#include "gui/glue/ViewGlue.h"
#include "platform/lumcontrols/LumControls.h"

namespace NSSnipora {

class CListBoxFrameView final : public NSLumShellGlue::CABCView, public ILayoutableView {
 public:
  CListBoxFrameView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& rect, const char* name);

  void SetFrame(const NSCorvane::TRect& frame) override;
  NSCorvane::TRect GetFrame() const override;
  // The frame inside the bounds, nothing when they are too small for it.
  void Draw(NSLumShell::IDrawTools* tools) override;
};

class CStaticBitmapView final : public NSCorvane::CStaticBitmapView, public NSLumControls::ILayoutable {
 public:
  // An empty rectangle gives the view the picture's size.
  CStaticBitmapView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& rect,
                    const NSCorvane::TBitmapID& bitmapID, const char* name);
  // A skin picture by its name ("LabelEQ"); XNotFound for a name the
  // application's table does not hold.
  CStaticBitmapView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& rect, const char* skinPicture,
                    const char* name);

  using NSCorvane::CStaticBitmapView::SetFrame;
  NSLumShell::TResult SetFrame(const NSLumControls::TFrame& frame) override;
  // Width and height of the view, its vertical centre as the spacing.
  NSLumShell::TResult GetLayoutInfo(NSLumControls::TLayoutInfo* outInfo) override;
};

}  // namespace NSSnipora
