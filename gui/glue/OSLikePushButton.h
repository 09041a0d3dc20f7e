// A small self-drawn bevel button with an icon that repeats its action while
// it is held: at the press, three intervals later, then once per interval
// while the pointer stays inside. Everything it decides goes to its
// behaviour; the button only draws, follows the mouse and times the repeats.
#pragma once

#include "foundation/corvane/lengthy/IdleManager.h"
#include "foundation/resources/ResourceID.h"
#include "gui/glue/ViewGlue.h"

#include <cstdint>
#include <memory>

class COSLikePushButton;

inline constexpr std::int32_t kPushButtonTrack = 77;
inline constexpr std::int32_t kPushButtonRefuse = 78;

class IOSPushButtonBehaviour {
 public:
  // 77: the press is taken (repeats start); 78: refused.
  virtual std::int32_t ButtonPressed(COSLikePushButton& button, const NSLumShell::TMouseEvent& event) = 0;
  // The press ended, inside the button or not.
  virtual void ButtonReleased(COSLikePushButton& button) = 0;
  // The press ended by a release inside the button.
  virtual void ButtonClicked(COSLikePushButton& button) = 0;
  // The button's action: at the press (elapsed 0), then at each repeat with
  // the milliseconds since the previous action.
  virtual void ButtonRepeat(COSLikePushButton& button, std::int64_t elapsedMs) = 0;
  virtual bool ContextClick(COSLikePushButton& button, std::uint32_t modifiers,
                            const NSCorvane::TPoint& position) = 0;
  // Each idle tick while the pointer is inside.
  virtual void ButtonIdle(COSLikePushButton& button, const NSLumShell::TInputState& state) = 0;

 protected:
  ~IOSPushButtonBehaviour() = default;
};

class COSLikePushButton final : public NSLumShellGlue::CViewBridge, public ILayoutableView {
 public:
  static constexpr std::int64_t kDefaultRepeatIntervalMs = 130;

  COSLikePushButton(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& rect,
                    IOSPushButtonBehaviour& behaviour, const NSCorvane::TBitmapID& icon, const char* name);
  ~COSLikePushButton() override;

  void SetRepeatInterval(std::int64_t milliseconds) noexcept { fRepeatInterval = milliseconds; }
  bool IsTracking() const noexcept { return fTracking; }
  bool IsPressed() const noexcept { return fPressed; }

  void SetFrame(const NSCorvane::TRect& frame) override;
  NSCorvane::TRect GetFrame() const override;

  void Draw(NSLumShell::IDrawTools* tools) override;
  void ActivationChanged(bool active) override;
  bool MouseDown(const NSLumShell::TMouseEvent& event) override;
  void MouseInsideChanged(bool inside) override;
  void CaptureMouseDragged(const NSLumShell::TMouseEvent& event) override;
  void CaptureMouseUp(const NSLumShell::TMouseEvent& event, std::int32_t reason) override;

  // The idle step at the millisecond tick `now` (the idle client's call
  // passes the clock).
  void IdleAt(std::int64_t now);

 private:
  void Idle();
  void SetPressed(bool pressed);
  void EndPress(const NSLumShell::TMouseEvent& event, bool mayClick);

  IOSPushButtonBehaviour& fBehaviour;
  NSCorvane::TBitmapID fIcon;
  bool fPressed = false;
  std::int64_t fLastActionTime = 0;
  std::int32_t fActionCount = 0;
  std::int64_t fRepeatInterval = kDefaultRepeatIntervalMs;
  bool fTracking = false;
  std::unique_ptr<NSCorvane::CIdleClient<COSLikePushButton>> fIdleClient;
};
