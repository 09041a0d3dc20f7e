// Until the shared small controls land: the OS-like push button that repeats
// its action while held, the focus-framed wrapper around one content view
// and the scaled view that keeps a drawing made at a logical size. Each
// keeps the interface its owner builds; the owner's landing replaces this file.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/corvane/lengthy/IdleManager.h"
#include "gui/glue/ViewGlue.h"
#include "gui/resources/ResourceID.h"

class COSLikePushButton;

// The button passes itself in each call, so one behaviour object can serve several buttons without
// storing which one is meant.
class IOSPushButtonBehaviour {
 public:
  // 77 track and repeat, 78 refuse.
  virtual std::int32_t ButtonPressed(COSLikePushButton& button, const NSLumShell::TMouseEvent& event) = 0;
  virtual void ButtonReleased(COSLikePushButton& button) = 0;
  virtual void ButtonClicked(COSLikePushButton& button) = 0;
  virtual void ButtonRepeat(COSLikePushButton& button) = 0;
  virtual bool ContextClick(COSLikePushButton& button, std::uint32_t modifiers,
                            const NSCorvane::TPoint& position) = 0;
  virtual void ButtonIdle(COSLikePushButton& button, const NSLumShell::TInputState& state) = 0;

 protected:
  // Protected and not virtual, so a behaviour cannot be deleted through this interface; it stays
  // the property of whoever made it.
  ~IOSPushButtonBehaviour() = default;
};

inline constexpr std::int32_t kButtonTrack = 77;
inline constexpr std::int32_t kButtonRefuse = 78;

class COSLikePushButton final : public NSLumShellGlue::CViewBridge, public ILayoutableView {
 public:
  COSLikePushButton(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                    IOSPushButtonBehaviour* behaviour, const NSCorvane::TBitmapID& icon, const char* name);
  ~COSLikePushButton() override;

  void SetRepeatInterval(std::int32_t milliseconds) { fRepeatInterval = milliseconds; }
  std::int32_t GetRepeatInterval() const { return fRepeatInterval; }
  // Read from bit 0 of the view flags on each call instead of from a copy here, so it follows a
  // flag changed through the view base.
  bool IsEnabled() const { return (GetViewFlags() & 1u) != 0; }
  bool IsTracking() const { return fTracking; }

  void Draw(NSLumShell::IDrawTools* tools) override;
  // Repaints on activation and on deactivation alike, which is why the argument is not used.
  void ActivationChanged(bool) override { Invalidate(); }
  bool MouseDown(const NSLumShell::TMouseEvent& event) override;
  void MouseInsideChanged(bool inside) override;
  void CaptureMouseDragged(const NSLumShell::TMouseEvent& event) override;
  void CaptureMouseUp(const NSLumShell::TMouseEvent& event, std::int32_t reason) override;
  void SetFrame(const NSCorvane::TRect& frame) override { SetBounds(frame); }
  NSCorvane::TRect GetFrame() const override { return GetBounds(); }

 private:
  void IdleTick();

  // A plain pointer, so holding it does not keep the behaviour alive.
  IOSPushButtonBehaviour* fBehaviour;
  NSCorvane::TBitmapID fIcon;
  bool fPressed = false;
  std::int64_t fLastActionMs = 0;
  std::int32_t fActionCount = 0;
  // Milliseconds; the 130 applies until SetRepeatInterval stores another value.
  std::int32_t fRepeatInterval = 130;
  bool fTracking = false;
  // Owned by the button and declared last, so it is the first member destroyed, while the fields
  // above still exist.
  std::unique_ptr<NSCorvane::CIdleClient<COSLikePushButton>> fIdle;
};

inline constexpr std::int32_t kFocusFrameListBox = 6121;
inline constexpr std::int32_t kFocusFrameListBoxAlternate = 6122;
inline constexpr std::int32_t kFocusFrameRingOnly = 6123;
float GetFocusFrameInset(std::int32_t style);

class CInternalFocusFramedView;

// Not a view itself, merely a handle that can be laid out and that holds the real view in fView.
// Copying is deleted because two handles would then place the same inner view.
class CFocusFramedView final : public ILayoutableView {
 public:
  CFocusFramedView(NSLumShellGlue::CABCView& parent, std::int32_t style);
  virtual ~CFocusFramedView();
  CFocusFramedView(const CFocusFramedView&) = delete;
  CFocusFramedView& operator=(const CFocusFramedView&) = delete;

  // Taken as a shared pointer, so the content can be kept alive together with its other owners.
  void SetContentView(const std::shared_ptr<ILayoutableView>& content);
  void SetFrame(const NSCorvane::TRect& frame) override;
  NSCorvane::TRect GetFrame() const override;

 private:
  std::shared_ptr<CInternalFocusFramedView> fView;
};

// A drawing made at a logical size, drawn again only where it changed.
class IScaledViewLook {
 public:
  virtual ~IScaledViewLook() = default;
  virtual void DrawLook(NSLumShell::IDrawTools* tools) = 0;
};

// A forward declaration is enough here because fView is a shared pointer; the complete type is
// needed where the view is created.
class CInternalScaledView;

// Built like CFocusFramedView: a handle for layout code around a shared inner view, and not
// copyable for the same reason.
class CScaledView final : public ILayoutableView {
 public:
  // The look arrives as a plain pointer, so passing it hands over no ownership.
  CScaledView(NSLumShellGlue::CABCView& parent, IScaledViewLook* look);
  virtual ~CScaledView();
  CScaledView(const CScaledView&) = delete;
  CScaledView& operator=(const CScaledView&) = delete;

  void SetFrame(const NSCorvane::TRect& frame) override;
  NSCorvane::TRect GetFrame() const override;
  void SetLogicalSize(float width, float height);
  void InvalidateLogicalRect(const NSCorvane::TRect& rect);
  void InvalidateAll();
  void SetInnerViewOption(bool flag);

 private:
  std::shared_ptr<CInternalScaledView> fView;
};
