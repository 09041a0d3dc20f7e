// Two reusable picture views. A scaled view shows a look drawn at a fixed
// logical resolution at whatever size the view has: the look draws into an
// offscreen of the logical size, only where something changed, and each
// redraw averages the offscreen's pixels down into the view's (a box
// filter). A static bitmap view shows one image of a bitmap id, or a part of
// it.
#pragma once

#include "foundation/resources/ResourceID.h"
#include "gui/glue/ViewGlue.h"
#include "gui/graphics/Bitmap.h"
#include "gui/graphics/Region.h"

#include <cstdint>
#include <memory>

class IScaledViewLook {
 public:
  virtual ~IScaledViewLook() = default;
  // Draws the whole look in logical coordinates.
  virtual void DrawLook(NSLumShell::IDrawTools* tools) = 0;
};

class CInternalScaledView final : public NSLumShellGlue::CABCView {
 public:
  CInternalScaledView(NSLumShellGlue::CABCView& parent, IScaledViewLook& look);
  ~CInternalScaledView() override;

  // Whole pixels, at least one each way. The same size as the offscreen's
  // keeps it and draws nothing again.
  void SetLogicalSize(float width, float height);
  void InvalidateLogicalRect(const NSCorvane::TRect& rect);
  void InvalidateAll();

  // Logical pixels to the view pixels they fall on (a logical right edge
  // inside a view pixel takes that pixel), in the parent's coordinates.
  NSCorvane::TRect MapLogicalRectToView(const NSCorvane::TRect& logical) const;
  // View rectangle (parent's coordinates) to the logical pixels whose view
  // pixel lies inside it.
  NSCorvane::TRect MapViewRectToLogical(const NSCorvane::TRect& view) const;

  std::int32_t GetLogicalWidth() const noexcept { return fLogicalWidth; }
  std::int32_t GetLogicalHeight() const noexcept { return fLogicalHeight; }
  bool HasOffscreen() const noexcept { return fOffscreen != nullptr; }

  void Draw(NSLumShell::IDrawTools* tools) override;

 private:
  IScaledViewLook& fLook;
  std::int32_t fLogicalWidth = 1;
  std::int32_t fLogicalHeight = 1;
  NSCorvane::CRegion fDirty;
  std::shared_ptr<NSCorvane::CVRAMBitmap> fOffscreen;
  // The averaged pixels of the last draw, kept for the next of the same size.
  std::shared_ptr<NSCorvane::CVRAMBitmap> fScratch;
};

class CScaledView final : public ILayoutableView {
 public:
  CScaledView(NSLumShellGlue::CABCView& parent, IScaledViewLook& look);
  virtual ~CScaledView();
  CScaledView(const CScaledView&) = delete;
  CScaledView& operator=(const CScaledView&) = delete;

  void SetFrame(const NSCorvane::TRect& frame) override;
  NSCorvane::TRect GetFrame() const override;
  void SetLogicalSize(float width, float height);
  void InvalidateLogicalRect(const NSCorvane::TRect& rect);
  void InvalidateAll();
  // Word 6 of the inner view's record: 6901 when set, else 6900.
  void SetInnerViewOption(bool flag);

  CInternalScaledView& GetInternalView() const noexcept { return *fView; }

 private:
  std::shared_ptr<CInternalScaledView> fView;
};

namespace NSCorvane {

class CStaticBitmapView : public NSLumShellGlue::CABCView, public ILayoutableView {
 public:
  // An empty rectangle gives the view the image's size; the id must name an
  // image.
  CStaticBitmapView(NSLumShellGlue::CABCView& parent, const TRect& rect, const TBitmapID& bitmapID,
                    const char* name);
  ~CStaticBitmapView() override;

  // The image's whole rectangle is shown; an empty id shows nothing and the
  // view keeps its bounds.
  void SetBitmap(const TBitmapID& bitmapID);
  // The part of the image shown, in image pixels.
  virtual void SetImageRect(const TRect& rect);
  const TRect& GetImageRect() const noexcept { return fImageRect; }
  const TBitmapID& GetBitmapID() const noexcept { return fBitmapID; }

  void SetFrame(const TRect& frame) override;
  TRect GetFrame() const override;
  void Draw(NSLumShell::IDrawTools* tools) override;

 private:
  TBitmapID fBitmapID;
  TRect fImageRect;
};

// The image's rectangle (0, 0, width, height); the zero rectangle for an
// empty id.
TRect GetBitmapRect(const TBitmapID& bitmapID);

}  // namespace NSCorvane
