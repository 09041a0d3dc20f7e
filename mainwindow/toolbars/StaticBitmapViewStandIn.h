// A view that shows one skin picture at its size and takes part in toolbar
// layouts (the effect logos).
#pragma once

#include "gui/glue/ViewGlue.h"
#include "gui/resources/ResourceID.h"
#include "platform/lumcontrols/LumControls.h"

namespace NSSnipora {

class CStaticBitmapView final : public NSLumShellGlue::CABCView, public NSLumControls::ILayoutable {
 public:
  CStaticBitmapView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame, const char* bitmapName,
                    const char* name);

  void Draw(NSLumShell::IDrawTools* tools) override;
  NSLumShell::TResult SetFrame(const NSLumControls::TFrame& frame) override;
  NSLumShell::TResult GetLayoutInfo(NSLumControls::TLayoutInfo* outInfo) override;

 private:
  const NSCorvane::TBitmapID& fBitmap;
  const char* fBitmapName;
};

}  // namespace NSSnipora
