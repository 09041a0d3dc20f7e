// An overview strip with a draggable, resizable window on it: the client
// draws the content through INavigatorLook, a skin gives the images and
// margins, and presses, moves and resizes go to an INavigatorHandler, which
// decides the new range and sets it back. The visible part is given as
// fractions 0..1 of the whole content.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/corvane/Geometry.h"
#include "gui/glue/MouseCapture.h"
#include "gui/glue/ScaledView.h"
#include "gui/glue/ViewGlue.h"
#include "gui/graphics/NavigatorSkin.h"
#include "gui/graphics/PixelDrawing.h"

namespace NSNavigator {

// Selects the axis or axes the navigator works along; the same value is handed to the grip view
// and to GetGripImage. A range carries both axes whatever the orientation.
enum TNavigatorOrientation : std::int32_t {
  kNavigatorHorizontal = 0,
  kNavigatorVertical = 1,
  kNavigatorXY = 2,
};

// Members follow the left, top, right, bottom order of a rectangle, not start/end pairs: the
// second quarter across at full height is {0.25, 0, 0.5, 1}. A default-made range is empty at the
// origin. Equality compares the doubles exactly, so even a rounding difference counts as a new
// range.
struct TNavigatorRange {
  double fHorizontalStart = 0, fVerticalStart = 0, fHorizontalEnd = 0, fVerticalEnd = 0;
  bool operator==(const TNavigatorRange&) const = default;
};

// The navigator keeps a plain pointer to its look, so its owner has to keep it alive as long as
// the view may draw. The virtual destructor allows deletion through this interface.
class INavigatorLook {
 public:
  virtual void DrawBackground(NSLumShell::IDrawTools* tools) = 0;
  // In the content's logical coordinates.
  virtual void DrawContent(NSLumShell::IDrawTools* tools) = 0;
  virtual void DrawOverlay(NSLumShell::IDrawTools* tools) = 0;
  virtual ~INavigatorLook() = default;
};

class CNavigatorView;

// The protected, non-virtual destructor stops anyone from deleting a handler through this
// interface. The views store it as a plain pointer, so its owner must keep it alive while they can
// still report input.
class INavigatorHandler {
 public:
  virtual void BackgroundClicked(CNavigatorView& navigator, double x, double y) = 0;
  virtual void GripDragBegan(CNavigatorView& navigator, const NSLumShell::TMouseEvent& event) = 0;
  virtual void GripMoved(CNavigatorView& navigator, float dx, float dy) = 0;
  virtual void GripDragEnded(CNavigatorView& navigator) = 0;
  // Carries neither edge nor event; the edge and the symmetric flag come with each GripResized
  // call instead.
  virtual void GripResizeBegan(CNavigatorView& navigator) = 0;
  // Edge 0 top, 1 bottom, 2 left, 3 right.
  virtual void GripResized(CNavigatorView& navigator, std::int32_t edge, bool symmetric, float dx,
                           float dy) = 0;
  virtual void GripResizeEnded(CNavigatorView& navigator) = 0;
  virtual void ModifiersChanged(std::uint32_t modifiers) = 0;
  virtual bool WheelTurned(CNavigatorView& navigator, const NSLumShell::TWheelEvent& event) = 0;

 protected:
  ~INavigatorHandler() = default;
};

// Insets are four distances: left, top, right, bottom.
NSCorvane::TRect InsetBy(const NSCorvane::TRect& rect, const NSCorvane::TRect& insets);
NSCorvane::TRect OutsetBy(const NSCorvane::TRect& rect, const NSCorvane::TRect& insets);
// The skin's grip image of the orientation: left, right, top, bottom,
// top-left, top-right, bottom-left, bottom-right.
NSCorvane::TBitmapID GetGripImage(const INavigatorSkin& skin, TNavigatorOrientation orientation,
                                  std::int32_t index);

// One object is both the child view that receives the press and the tracker that follows the
// pointer afterwards, so the press state in the private fields is shared between the two roles.
class CGripView final : public NSLumShellGlue::CABCView, public NSMouseCaptureUtils::IMouseTracker {
 public:
  CGripView(NSLumShellGlue::CABCView& parent, CNavigatorView& navigator, INavigatorHandler* handler,
            const INavigatorSkin* skin, TNavigatorOrientation orientation, std::int32_t doubleClickMode);
  ~CGripView() override;

  void SetRange(const TNavigatorRange& range);
  // The area that maps to the fractions 0..1.
  NSCorvane::TRect GetGripArea() const;
  NSCorvane::TRect GetGripRect() const { return fGripRect; }
  NSCorvane::TRect GetExactRect() const { return fExactRect; }
  bool IsCapturing() const { return fCapturing; }
  void SetFrame(const NSCorvane::TRect& frame);

  void Draw(NSLumShell::IDrawTools* tools) override;
  void Moved(std::int32_t dx, std::int32_t dy) override;
  bool MouseDown(const NSLumShell::TMouseEvent& event) override;
  std::vector<NSCorvane::TRect> GetOpaqueRects() override;
  bool MouseWheel(const NSLumShell::TWheelEvent& event) override;
  bool GetCursor(const NSLumShell::TMouseEvent& event, std::int32_t code,
                 NSLumShell::ICursor*& outCursor) override;

  // The view's own pointer-move answer stays beside the tracker's.
  using NSLumShellGlue::CABCView::MouseMoved;
  // Declaring this overload would hide the base class's MouseMoved by name if the
  // using-declaration above were dropped.
  void MouseMoved(const NSCorvane::TPoint& position) override;
  void ModifiersChanged(std::uint32_t modifiers) override;
  bool GetTrackingCursor(const NSCorvane::TPoint& lastPosition, const NSCorvane::TPoint& eventPosition,
                         NSLumShell::ICursor** outCursor) override;
  bool WantsMoveForEvent(const NSLumShell::TWheelEvent&) override { return true; }
  bool KeyDown(const NSLumShell::TKeyEvent&) override { return false; }
  void TrackingEnded(std::int32_t reason) override;

 private:
  void LayOut();
  // 2 left, 3 right, 0 top, 1 bottom, -1 none.
  std::int32_t HandleAt(const NSCorvane::TPoint& point) const;

  // The navigator holds the grip through a shared pointer, while the grip refers back by plain
  // reference. Whoever keeps the grip longer than its navigator would leave this reference
  // dangling.
  CNavigatorView& fNavigator;
  INavigatorHandler* fHandler;
  const INavigatorSkin* fSkin;
  TNavigatorOrientation fOrientation;
  std::int32_t fDoubleClickMode;
  // Starts as the whole content on both axes, unlike a default-made TNavigatorRange, which is
  // empty.
  TNavigatorRange fRange{0, 0, 1, 1};
  TNavigatorRange fPreviousRange{0, 0, 1, 1};
  // A 100 by 40 placeholder far outside normal view coordinates, so that a point in the strip
  // doesn't fall on the grip before a real rectangle is set.
  NSCorvane::TRect fGripRect{-10000, -10000, -9900, -9960};
  NSCorvane::TRect fExactRect;
  bool fCapturing = false;
  NSCorvane::TPoint fPressPoint;
  // The initial 0 is also the number of the top edge, so this field alone can't tell whether a
  // resize is under way; fResizing has to be read with it.
  std::int32_t fResizeEdge = 0;
  bool fResizing = false;
  bool fSymmetric = false;
  TNineSliceImageSet fGripFrame, fLeftCurtain, fRightCurtain;
};

// Forward declarations are enough here because a shared_ptr member, unlike a unique_ptr, doesn't
// need the complete type where it is destroyed.
class CShadowView;
class CAnimationSuperView;

// Being an IScaledViewLook, it can draw for its own fScaledView, which caches the result: content
// that changes stays stale on screen until it is invalidated.
class CNavigatorView final : public NSLumShellGlue::CABCView, public IScaledViewLook {
 public:
  CNavigatorView(NSLumShellGlue::CABCView& parent, INavigatorHandler* handler, INavigatorLook* look,
                 const INavigatorSkin* skin, TNavigatorOrientation orientation, std::int32_t doubleClickMode);
  ~CNavigatorView() override;

  void SetFrame(const NSCorvane::TRect& contentFrame, const NSCorvane::TSize& logicalSize);
  void SetRange(const TNavigatorRange& range);
  NSCorvane::TRect GetGripArea() const;
  NSCorvane::TRect GetContentRect() const;
  bool IsTracking() const;
  void InvalidateContent(const NSCorvane::TRect& logicalRect);
  // Dereferences fGrip without a test, so the grip must exist by then; the returned reference
  // doesn't prolong its life.
  CGripView& GetGripView() const { return *fGrip; }
  const INavigatorSkin& GetSkin() const { return *fSkin; }
  TNavigatorOrientation GetOrientation() const { return fOrientation; }

  void Draw(NSLumShell::IDrawTools* tools) override;
  void ActivationChanged(bool active) override;
  bool MouseDown(const NSLumShell::TMouseEvent& event) override;
  std::vector<NSCorvane::TRect> GetOpaqueRects() override;
  void DrawLook(NSLumShell::IDrawTools* tools) override;

 private:
  INavigatorHandler* fHandler;
  INavigatorLook* fLook;
  const INavigatorSkin* fSkin;
  TNavigatorOrientation fOrientation;
  // Members are destroyed in reverse order after the destructor body, so the grip is let go first
  // and the scaled view last.
  std::unique_ptr<CScaledView> fScaledView;
  std::shared_ptr<CShadowView> fShadow;
  std::shared_ptr<CAnimationSuperView> fAnimation;
  std::shared_ptr<CGripView> fGrip;
};

}  // namespace NSNavigator
