// Least stand-ins of the shared pieces the preferences dialog, the channel
// dialog and the about box build on until their owners land them: the list
// box frame and the static bitmap view.
#pragma once

#include "gui/glue/ViewGlue.h"
#include "gui/resources/ResourceID.h"

// In a namespace of their own: the toolbars have a stand-in of the bitmap
// view too, and both go when the shared views land.
namespace NSSnipora::NSDialogStandIns {

// Whether the skin has the picture yet; until it has them all, views draw
// without the missing ones.
bool HasSkinPicture(const NSCorvane::TBitmapID& bitmap) noexcept;

// A thin frame around a list, drawn inside its bounds.
class CListBoxFrameView final : public NSLumShellGlue::CABCView, public ILayoutableView {
 public:
  CListBoxFrameView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame, const char* name);
  void SetFrame(const NSCorvane::TRect& frame) override { MoveAndResize(frame); }
  NSCorvane::TRect GetFrame() const override { return GetBounds(); }
  void Draw(NSLumShell::IDrawTools* tools) override;
};

// A picture by bitmap id; the empty id shows nothing. Until the skin has its
// pictures the driver-state marks are drawn as a check or a cross.
class CStaticBitmapView final : public NSLumShellGlue::CABCView, public ILayoutableView {
 public:
  CStaticBitmapView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                    const NSCorvane::TBitmapID& bitmap, const char* name);
  void SetBitmap(const NSCorvane::TBitmapID& bitmap);
  const NSCorvane::TBitmapID& GetBitmap() const noexcept { return fBitmap; }
  void SetFrame(const NSCorvane::TRect& frame) override { MoveAndResize(frame); }
  NSCorvane::TRect GetFrame() const override { return GetBounds(); }
  void Draw(NSLumShell::IDrawTools* tools) override;

 private:
  NSCorvane::TBitmapID fBitmap;
};

}  // namespace NSSnipora::NSDialogStandIns
