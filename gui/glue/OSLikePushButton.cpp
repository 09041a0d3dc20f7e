/*
 * Turns a press on a bevel button into calls to its behaviour. MouseDown asks for permission,
 * fires the first action and begins a capture; the idle client, which lives only while the pointer
 * is inside, times the later actions, and the capture's end goes through EndPress. fTracking means
 * a captured press is under way, fPressed that it is drawn pressed and repeats, so a press dragged
 * off the button is tracking but not pressed.
 */
#include "gui/glue/OSLikePushButton.h"

#include "foundation/corvane/Time.h"
#include "foundation/vorlith/ResultCodes.h"
#include "gui/glue/ShellUtilities.h"
#include "gui/glue/WindowGlue.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageCache.h"
#include "platform/lumraster/LumTheme.h"

#include <cmath>

using NSCorvane::TRect;

namespace {

constexpr std::uint32_t kHoverTracking = 4;
constexpr std::uint32_t kButtonIdleRate = 22;
constexpr std::uint8_t kInactiveIconAlpha = 127;

// The theme's small bevel button over the bounds: pressed, or active or
// inactive with its window.
void DrawBevel(NSCorvane::CDrawContext& context, const TRect& bounds, bool pressed, bool active) {
  const std::int32_t state = pressed  ? NSLumTheme::kThemeStatePressed
                             : active ? NSLumTheme::kThemeStateActive
                                      : NSLumTheme::kThemeStateInactive;
  NSCorvane::CCGContextScope scope(context);
  NSCorvane::ThrowIfOSError(NSLumTheme::DrawButton(scope.GetCGContext(),
                                                   {bounds.left, bounds.top, bounds.right, bounds.bottom},
                                                   NSLumTheme::kThemeSmallBevelButton, state, 0, 0));
}

}  // namespace

COSLikePushButton::COSLikePushButton(NSLumShellGlue::CABCView& parent, const TRect& rect,
                                     IOSPushButtonBehaviour& behaviour, const NSCorvane::TBitmapID& icon,
                                     const char* name)
    : CViewBridge(parent, rect, name), fBehaviour(behaviour), fIcon(icon) {
  SetDrawMode(NSLumShell::kDrawModeSelf);
  SetViewFlags(GetViewFlags() | kHoverTracking);
}

COSLikePushButton::~COSLikePushButton() { fIdleClient.reset(); }

void COSLikePushButton::SetFrame(const TRect& frame) { SetBounds(frame); }
TRect COSLikePushButton::GetFrame() const { return GetBounds(); }

void COSLikePushButton::Draw(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  const TRect bounds = GetBounds();
  const bool active = IsActive();
  DrawBevel(context, bounds, fPressed, active);
  const NSCorvane::TImageRef image = NSCorvane::FetchBitmap(fIcon);
  if (image == nullptr) return;
  const NSCorvane::TPixelSize size = image->GetSize();
  // Centred and rounded down to keep whole pixels: left 10, width 21 and an icon 16 wide give 10 +
  // floor(2.5) = 12. A wider icon hangs over both sides.
  const float x = bounds.left + std::floor((bounds.GetWidth() - static_cast<float>(size.width)) / 2);
  const float y = bounds.top + std::floor((bounds.GetHeight() - static_cast<float>(size.height)) / 2);
  if (active) {
    context.DrawImage(*image, x, y);
  } else if (auto* bitmap = dynamic_cast<NSCorvane::CVRAMBitmap*>(image.get())) {
    const std::shared_ptr<NSCorvane::CVRAMBitmap> faded =
        NSCorvane::CreateBitmapWithAlpha(*bitmap, kInactiveIconAlpha);
    context.DrawImage(*faded, x, y);
  }
}

void COSLikePushButton::ActivationChanged(bool) { Invalidate(); }

void COSLikePushButton::SetPressed(bool pressed) {
  if (pressed == fPressed) return;
  fPressed = pressed;
  Invalidate();
}

bool COSLikePushButton::MouseDown(const NSLumShell::TMouseEvent& event) {
  // A second press during a tracked one is swallowed, so the behaviour gets no further
  // ButtonPressed before the release.
  if (fTracking) return true;
  if (NSLumShellUtils::IsContextClick(event))
    return fBehaviour.ContextClick(
        *this, event.modifiers, NSCorvane::TPoint{static_cast<float>(event.x), static_cast<float>(event.y)});
  // Every press of the primary button, a double click's second one too.
  if (event.kind != NSLumShell::kMousePress) return false;
  fPressed = true;
  Invalidate();
  // Any answer but kPushButtonTrack refuses the press, yet the event still counts as handled.
  if (fBehaviour.ButtonPressed(*this, event) != kPushButtonTrack) {
    SetPressed(false);
    return true;
  }
  fLastActionTime = NSCorvane::GetMillisecondCount();
  fActionCount = 1;
  fBehaviour.ButtonRepeat(*this, 0);
  fTracking = BeginMouseCapture(*this);
  // Without a capture no release would come: the press ends here.
  if (!fTracking) EndPress(event, false);
  return true;
}

void COSLikePushButton::MouseInsideChanged(bool inside) {
  // Created only when absent, so a repeated entry does not replace a running client.
  if (inside && !fIdleClient)
    fIdleClient = std::make_unique<NSCorvane::CIdleClient<COSLikePushButton>>(
        kButtonIdleRate, this, &COSLikePushButton::Idle, false);
  else if (!inside)
    fIdleClient.reset();
  Invalidate();
}

// The repeats are the user's held press: a failure is shown, not passed to
// the idle manager.
void COSLikePushButton::Idle() {
  NSLumShellGlue::Responded([&] { IdleAt(NSCorvane::GetMillisecondCount()); });
}

void COSLikePushButton::IdleAt(std::int64_t now) {
  NSLumShell::TInputState state{};
  GetInputState(state);
  fBehaviour.ButtonIdle(*this, state);
  if (!fPressed) return;
  const std::int64_t elapsed = now - fLastActionTime;
  // With the interval 130, a press at 1000 repeats at 1390 and then at 1520. Time counts from the
  // actual last action, so a first repeat delayed to 1400 moves the next to 1530.
  const std::int64_t threshold = fActionCount == 1 ? 3 * fRepeatInterval : fRepeatInterval;
  if (elapsed < threshold) return;
  ++fActionCount;
  fLastActionTime = now;
  fBehaviour.ButtonRepeat(*this, elapsed);
}

void COSLikePushButton::CaptureMouseDragged(const NSLumShell::TMouseEvent& event) {
  // Leaving the button stops the repeats; coming back resumes them.
  SetPressed(GetBounds().Contains(static_cast<float>(event.x), static_cast<float>(event.y)));
}

void COSLikePushButton::CaptureMouseUp(const NSLumShell::TMouseEvent& event, std::int32_t reason) {
  // A capture end after the press is over does nothing, so ButtonReleased comes once per tracked
  // press.
  if (!fTracking) return;
  if (reason == NSLumShellGlue::kCaptureButtonReleased) {
    // The shell ends the capture on every release (a double click's too), so
    // every release ends the press; a capture that ended otherwise is no click.
    NSLumShellGlue::CABCView::EndMouseCaptureOf(*this, event);
    EndPress(event, true);
  } else {
    EndPress(event, false);
  }
}

// The state is cleared before the callbacks, so the behaviour finds the button idle. Inside is
// decided before ButtonReleased, so moving the button there cannot change whether ButtonClicked
// follows.
void COSLikePushButton::EndPress(const NSLumShell::TMouseEvent& event, bool mayClick) {
  fTracking = false;
  Invalidate();
  fPressed = false;
  const bool inside = GetBounds().Contains(static_cast<float>(event.x), static_cast<float>(event.y));
  fBehaviour.ButtonReleased(*this);
  if (mayClick && inside) fBehaviour.ButtonClicked(*this);
}
