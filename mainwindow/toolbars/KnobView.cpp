/*
 * Draws a rotary knob, linear or logarithmic, and turns mouse drags into values for its handler. A
 * press starts a mouse capture, a separate object that the shell owns and that passes drag and
 * release events back to the knob. The knob and its capture point at each other, so whichever goes
 * first has to cut the link. A drag only reports the new value; the handler has to bring it back
 * through SetValue, because the next drag step starts from the stored value. The logarithmic knob
 * replaces just the two mappings, from value to picture frame and from drag steps to value.
 */
#include "mainwindow/toolbars/KnobView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/ApplicationResourceIDs.h"
#include "app/Skin.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/vorlith/ResultCodes.h"
#include "gui/glue/ShellUtilities.h"
#include "gui/glue/WindowGlue.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/ImageCache.h"
#include "mainwindow/toolbars/ToolbarParts.h"

namespace NSSnipora {
namespace {

constexpr std::int32_t kSelfDrawingMode = 4701;
// The frame of the drawn knob while the skin has no filmstrip.
constexpr float kStandInFrameSize = 24;

const NSCorvane::TBitmapID& KnobBitmap(bool active) {
  return GetSkinBitmapID(active ? "EffectKnob" : "EffectKnobDisabled");
}

// Converting a double outside the integer range is undefined in C++, so such values stop at the
// limits and NaN gives 0. The negated comparison is what catches NaN along with the low values.
// Fractions are dropped toward zero: -2.9 gives -2.
std::int32_t Truncate(double value) {
  if (!(value > static_cast<double>(std::numeric_limits<std::int32_t>::min()))) {
    return value != value ? 0 : std::numeric_limits<std::int32_t>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

// A shaded disc with a pointer, for as long as the skin has no filmstrip.
void DrawStandInKnob(NSCorvane::CDrawContext& context, const NSCorvane::TRect& bounds, std::int32_t frame,
                     bool active) {
  const float size = std::min(bounds.right - bounds.left, bounds.bottom - bounds.top);
  const float radius = size / 2 - 1;
  const float cx = bounds.left + size / 2, cy = bounds.top + size / 2;
  const std::uint8_t face = active ? 0x5A : 0x9A;
  // The disc is built from horizontal lines, each as long as the circle's chord at that height.
  // The shade rises by 2 per line, so the lower edge is lighter than the upper one.
  for (int dy = -static_cast<int>(radius); dy <= static_cast<int>(radius); ++dy) {
    const float half = std::sqrt(std::max(0.0f, radius * radius - static_cast<float>(dy * dy)));
    const auto shade = static_cast<std::uint8_t>(std::clamp(face + dy * 2, 0, 255));
    context.DrawLine(NSCorvane::TRGBAColor{shade, shade, shade, 0xFF}, 1.0f,
                     static_cast<std::int32_t>(cx - half), static_cast<std::int32_t>(cy) + dy,
                     static_cast<std::int32_t>(cx + half), static_cast<std::int32_t>(cy) + dy);
  }
  // The pointer sweeps 270 degrees, from -135 at frame 0 to +135 at the last frame. Zero points
  // straight up, hence sine for x and minus cosine for y.
  const double angle = (-135.0 + 270.0 * frame / (kKnobFrameCount - 1)) * 3.14159265358979 / 180.0;
  const float tip = radius - 2;
  context.DrawLine(NSCorvane::TRGBAColor{0xF0, 0xF0, 0xF0, 0xFF}, 2.0f, static_cast<std::int32_t>(cx),
                   static_cast<std::int32_t>(cy), static_cast<std::int32_t>(cx + tip * std::sin(angle)),
                   static_cast<std::int32_t>(cy - tip * std::cos(angle)));
}

}  // namespace

// Without a skin picture each frame number gives the same square, so the constructor still gets a
// usable size.
NSCorvane::TRect GetKnobFrameRect(std::int32_t frame) {
  const NSCorvane::TPixelSize size = GetSkinPictureSize("EffectKnob");
  if (size.width <= 0 || size.height <= 0)
    return NSCorvane::TRect(0, 0, kStandInFrameSize, kStandInFrameSize);
  return NSSniporaSkin::GetKnobFrameRect(frame);
}

// Snaps a moved position to whole multiples of the units per pixel, always back toward where the
// move came from. With 10 units, going up from 47 to 57 gives 50, and going down from 47 to 37
// gives 40. At 1 unit or less there is nothing to snap.
std::int32_t QuantizeKnobSteps(std::int32_t position, std::int32_t steps, float unitsPerPixel) {
  if (!(unitsPerPixel > 1.0f)) return position;
  const std::int32_t multiple = static_cast<std::int32_t>(unitsPerPixel);
  return steps >= 0 ? NSCorvane::RoundDownToMultiple(position, multiple)
                    : NSCorvane::RoundUpToMultiple(position, multiple);
}

// ---- CSniporaKnobView

CSniporaKnobView::CSniporaKnobView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                   ISniporaKnobViewHandler* handler, std::int32_t minValue,
                                   std::int32_t maxValue, float coarseUnitsPerPixel, float fineUnitsPerPixel,
                                   bool hasDefault, std::int32_t defaultValue, const TUTF16String& helpText,
                                   const char* name)
    : CABCView(parent, frame, name),
      fHandler(handler),
      fMinValue(minValue),
      fMaxValue(maxValue),
      fCoarseUnitsPerPixel(coarseUnitsPerPixel),
      fFineUnitsPerPixel(fineUnitsPerPixel),
      fValue(minValue),
      fHasDefault(hasDefault),
      fDefaultValue(defaultValue) {
  SetDrawMode(kSelfDrawingMode);
  // Only the left and top of the given frame count; width and height come from the knob's picture.
  const NSCorvane::TRect first = GetKnobFrameRect(0);
  fFrameSize = NSCorvane::TSize(first.right - first.left, first.bottom - first.top);
  const NSCorvane::TRect bounds = GetBounds();
  SetBounds(NSCorvane::TRect(bounds.left, bounds.top, bounds.left + fFrameSize.width,
                             bounds.top + fFrameSize.height));
  SetHelpText(helpText);
}

CSniporaKnobView::~CSniporaKnobView() {
  // A capture that outlives its knob must not call back into it.
  if (fMouseCapture) fMouseCapture->Detach();
}

// SetValue stores what it gets without a range check, so drawing and dragging read the value
// through here. The inner min and max are needed because std::clamp requires its low bound not to
// exceed the high one.
std::int32_t CSniporaKnobView::GetClampedValue() const noexcept {
  return std::clamp(fValue, std::min(fMinValue, fMaxValue), std::max(fMinValue, fMaxValue));
}

// The handler isn't told, so a refresh from the document can't set off another edit.
void CSniporaKnobView::SetValue(std::int32_t value) {
  if (value == fValue) return;
  fValue = value;
  Invalidate();
}

NSLumShell::TResult CSniporaKnobView::SetFrame(const NSLumControls::TFrame& frame) {
  return SetLayoutFrame(*this, frame);
}

NSLumShell::TResult CSniporaKnobView::GetLayoutInfo(NSLumControls::TLayoutInfo* outInfo) {
  return AnswerLayoutInfo(*this, outInfo);
}

// Spreads the range evenly over the frames, with the minimum on frame 0: in a range of 0 to 100
// with 31 frames, 50 gives frame 15. The arithmetic is 64 bits wide because the difference of two
// 32-bit values can overflow, and equal ends return early to avoid dividing by zero.
std::int32_t CSniporaKnobView::GetFilmstripFrame(std::int32_t value, std::int32_t frameCount) {
  if (fMaxValue == fMinValue) return 0;
  const std::int64_t frame = (static_cast<std::int64_t>(value) - fMinValue) * (frameCount - 1) /
                             (static_cast<std::int64_t>(fMaxValue) - fMinValue);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(frame, 0, frameCount - 1));
}

// Snapping counts from the minimum, not from zero. With a minimum of 20, a value of 47 and 10
// steps at 10 units per pixel, the position 37 snaps to 30 and the result is 50.
std::int32_t CSniporaKnobView::ComputeDraggedValue(std::int32_t steps, float unitsPerPixel) {
  const std::int64_t position = static_cast<std::int64_t>(GetClampedValue()) - fMinValue + steps;
  const std::int32_t q = QuantizeKnobSteps(
      static_cast<std::int32_t>(std::clamp<std::int64_t>(position, std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max())),
      steps, unitsPerPixel);
  const std::int64_t value = static_cast<std::int64_t>(fMinValue) + q;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, fMinValue, fMaxValue));
}

void CSniporaKnobView::Draw(NSLumShell::IDrawTools* tools) {
  NSCorvane::CDrawContext context(tools);
  const bool active = IsActive();
  const std::int32_t frame = GetFilmstripFrame(GetClampedValue(), kKnobFrameCount);
  const NSCorvane::TRect bounds = GetBounds();
  const NSCorvane::TPixelSize size = GetSkinPictureSize("EffectKnob");
  if (size.width <= 0 || size.height <= 0) {
    DrawStandInKnob(context, bounds, frame, active);
    return;
  }
  // The source rectangle is the same for the active and the disabled picture, so both need the
  // same frame layout.
  const NSCorvane::TRect source = GetKnobFrameRect(frame);
  context.DrawBitmapPart(KnobBitmap(active), bounds.left, bounds.top, source.left, source.top,
                         source.right - source.left, source.bottom - source.top);
}

void CSniporaKnobView::ActivationChanged(bool) { Invalidate(); }

std::vector<NSCorvane::TRect> CSniporaKnobView::GetOpaqueRects() { return {GetBounds()}; }

bool CSniporaKnobView::MouseDown(const NSLumShell::TMouseEvent& event) {
  // A click with the reset modifier reports the default value and returns before any capture
  // starts, so it can't turn into a drag.
  if (fHasDefault && (event.modifiers & kKnobResetModifier) != 0) {
    if (fHandler) {
      fHandler->KnobPressed(this);
      fHandler->KnobValueChanged(this, fDefaultValue);
    }
    return true;
  }
  if (fHandler) fHandler->KnobPressed(this);
  BeginMouseCapture();
  fLastMousePoint = NSCorvane::TPoint(static_cast<float>(event.x), static_cast<float>(event.y));
  fFineMode = (event.modifiers & kKnobFineModifier) != 0;
  return true;
}

// Once the shell accepts the capture, the shell owns it and the knob keeps a plain pointer. On
// failure the capture is still ours; it is detached before deletion because its destructor would
// otherwise report the end of a drag that never began.
void CSniporaKnobView::BeginMouseCapture() {
  NSLumShellGlue::CABCWindow* window = GetWindow();
  auto* capture = new CSniporaKnobViewMouseCapture(this);
  const NSLumShell::TResult result = NSLumShellUtils::GetLumShell().BeginMouseCapture(
      capture, window ? window->GetIWindow() : nullptr, GetIView());
  if (result != NSLumShellUtils::kLumShellSuccess) {
    capture->Detach();
    delete capture;
    NSLumShellUtils::ThrowLumShellError(result);
  }
  fMouseCapture = capture;
}

void CSniporaKnobView::TrackMouseDrag(const NSLumShell::TMouseEvent& event) {
  const NSCorvane::TPoint point(static_cast<float>(event.x), static_cast<float>(event.y));
  const bool fine = (event.modifiers & kKnobFineModifier) != 0;
  // Switching between coarse and fine restarts the measuring at the current point. Otherwise the
  // distance already covered would be counted again at the new scale.
  if (fine != fFineMode) {
    fFineMode = fine;
    fLastMousePoint = point;
  }
  const float dx = point.x - fLastMousePoint.x, dy = point.y - fLastMousePoint.y;
  // The axis with the larger movement decides, and a tie goes to the horizontal one. Screen y
  // grows downward, so dy is negated to make an upward drag raise the value.
  const std::int32_t pixels = std::fabs(dy) > std::fabs(dx) ? Truncate(-dy) : Truncate(dx);
  const float units = fFineMode ? fFineUnitsPerPixel : fCoarseUnitsPerPixel;
  const std::int32_t steps = Truncate(static_cast<float>(pixels) * units);
  // The reference point stays put here, so small movements add up: at 0.25 units per pixel, three
  // pixels do nothing and the fourth gives one step.
  if (steps == 0) return;
  std::int32_t value = ComputeDraggedValue(steps, units);
  bool detent = false;
  const std::int32_t shown = GetClampedValue();
  // A drag that would jump over the default stops on it first: from 40 toward 60 with a default of
  // 50 gives 50. The next move starts at the default itself and passes freely.
  if (fHasDefault && ((value < fDefaultValue && fDefaultValue < shown) ||
                      (value > fDefaultValue && fDefaultValue > shown))) {
    value = fDefaultValue;
    detent = true;
  }
  // The reference point also stays when the value doesn't change. On a logarithmic knob many steps
  // may be needed for the next integer, and they must be able to build up. At the end of the
  // range, the pointer has to come back past that point before the knob turns again.
  if (value == fValue && !detent) return;
  if (fHandler && value != fValue) fHandler->KnobValueChanged(this, value);
  fLastMousePoint = point;
}

// Detaching comes before ending the capture, since a capture destroyed while attached calls
// CaptureEnded and the handler would hear KnobReleased twice.
void CSniporaKnobView::TrackMouseUp(const NSLumShell::TMouseEvent& event) {
  if (fMouseCapture) fMouseCapture->Detach();
  fMouseCapture = nullptr;
  NSLumShellUtils::EndMouseCapture(event);
  if (fHandler) fHandler->KnobReleased(this);
}

// Runs from the capture's destructor when a drag ends without a mouse-up, so the handler still
// gets its KnobReleased. The capture is already being destroyed, so only the pointer is cleared.
void CSniporaKnobView::CaptureEnded() {
  fMouseCapture = nullptr;
  if (fHandler) fHandler->KnobReleased(this);
}

// ---- CSniporaLogKnobView

CSniporaLogKnobView::CSniporaLogKnobView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                         ISniporaKnobViewHandler* handler, std::int32_t minValue,
                                         std::int32_t maxValue, float coarseUnitsPerPixel,
                                         float fineUnitsPerPixel, bool hasDefault, std::int32_t defaultValue,
                                         const TUTF16String& helpText, const char* name)
    : CSniporaKnobView(parent, frame, handler, minValue, maxValue, coarseUnitsPerPixel, fineUnitsPerPixel,
                       hasDefault, defaultValue, helpText, name) {
  // A logarithm needs positive numbers, so both ends are shifted by the same offset in tens.
  // Starting from 0, a minimum of -25 would need an offset of 30, which puts the low end at 5.
  while (static_cast<std::int64_t>(minValue) + fLogOffset <= 0 ||
         static_cast<std::int64_t>(maxValue) + fLogOffset <= 0)
    fLogOffset += 10;
  // The base is the ratio of the shifted ends, so raising it to 0 gives the minimum and raising it
  // to 1 the maximum. Equal ends make its logarithm 0, which both overrides below test before
  // dividing.
  fLogBase = static_cast<double>(static_cast<std::int64_t>(maxValue) + fLogOffset) /
             static_cast<double>(static_cast<std::int64_t>(minValue) + fLogOffset);
  fLogOfBase = std::log(fLogBase);
}

std::int32_t CSniporaLogKnobView::GetFilmstripFrame(std::int32_t value, std::int32_t frameCount) {
  if (!(fLogOfBase != 0)) return 0;
  // Equal ratios take equal turns: from 20 to 20000 with no offset, 200 sits a third of the way
  // round. The logarithm of a ratio at or below zero isn't finite, which Truncate and the clamp
  // bring into the frame range.
  const double ratio =
      (static_cast<double>(value) + fLogOffset) / (static_cast<double>(fMinValue) + fLogOffset);
  const std::int32_t frame = Truncate((frameCount - 1) * std::log(ratio) / fLogOfBase);
  return std::clamp(frame, 0, frameCount - 1);
}

// Works on a linear scale as long as the value range, moves there, and converts back. From 20 to
// 20000 with no offset, 200 lies near position 6660; 1000 steps at 1 unit per pixel lead to about
// 7660, which gives 282. The same drag thus changes high values more than low ones.
std::int32_t CSniporaLogKnobView::ComputeDraggedValue(std::int32_t steps, float unitsPerPixel) {
  if (!(fLogOfBase != 0)) return fMinValue;
  const double span = static_cast<double>(fMaxValue) - fMinValue;
  const double minimum = static_cast<double>(fMinValue) + fLogOffset;
  const std::int32_t position =
      Truncate(std::log((static_cast<double>(GetClampedValue()) + fLogOffset) / minimum) * span / fLogOfBase);
  const std::int64_t moved = static_cast<std::int64_t>(position) + steps;
  const std::int32_t q = QuantizeKnobSteps(
      static_cast<std::int32_t>(std::clamp<std::int64_t>(moved, std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max())),
      steps, unitsPerPixel);
  const std::int64_t value =
      static_cast<std::int64_t>(Truncate(std::pow(fLogBase, q / span) * minimum)) - fLogOffset;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, fMinValue, fMaxValue));
}

// ---- CSniporaKnobViewMouseCapture

void* CSniporaKnobViewMouseCapture::operator new(std::size_t size) {
  // Memory comes from the shell's allocator and goes back through its counterpart, so new and
  // delete must stay a pair. A class's operator new may not return null unless it is noexcept,
  // hence the throw.
  void* memory = LumShell_New(size);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void CSniporaKnobViewMouseCapture::operator delete(void* memory) noexcept { LumShell_Delete(memory); }

// A knob still attached here means that no mouse-up ended the drag. The link is cleared before the
// call so that it can't be used again.
CSniporaKnobViewMouseCapture::~CSniporaKnobViewMouseCapture() {
  if (CSniporaKnobView* knob = fKnob) {
    fKnob = nullptr;
    try {
      knob->CaptureEnded();
    } catch (...) {
      // A destructor the shell runs reports nothing.
    }
  }
}

NSLumShell::TResult CSniporaKnobViewMouseCapture::OnMouseDown(const NSLumShell::TMouseEvent&) {
  return NSLumShell::kOK;
}

// Exceptions from the knob or its handler must not reach the shell, so they become result codes
// here and in OnMouseDragged. After Detach, events are accepted without effect.
NSLumShell::TResult CSniporaKnobViewMouseCapture::OnMouseUp(const NSLumShell::TMouseEvent& event) {
  try {
    if (fKnob) fKnob->TrackMouseUp(event);
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumShellUtils::TranslateExceptionToLumShellCode();
  }
}

NSLumShell::TResult CSniporaKnobViewMouseCapture::OnMouseDragged(const NSLumShell::TMouseEvent& event) {
  try {
    if (fKnob) fKnob->TrackMouseDrag(event);
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumShellUtils::TranslateExceptionToLumShellCode();
  }
}

// Nothing is reported here; an attached knob hears of the end from the destructor.
NSLumShell::TResult CSniporaKnobViewMouseCapture::OnCaptureLost(const NSLumShell::TMouseEvent&) {
  return NSLumShell::kOK;
}

NSLumShell::TResult CSniporaKnobViewMouseCapture::OnMouseWheel(const NSLumShell::TWheelEvent&,
                                                               std::int32_t* outHandled) {
  if (outHandled) *outHandled = 0;
  return NSLumShell::kOK;
}

// Keys are reported as not consumed, so a drag doesn't claim them.
NSLumShell::TResult CSniporaKnobViewMouseCapture::OnKeyDown(const NSLumShell::TKeyEvent&,
                                                            std::int32_t* outStatus) {
  if (outStatus) *outStatus = NSLumShell::kKeyNotConsumed;
  return NSLumShell::kOK;
}

NSLumShell::ICursor* CSniporaKnobViewMouseCapture::GetCursor(const NSLumShell::TMouseEvent&,
                                                             NSLumShell::TResult* outResult) {
  if (outResult) *outResult = NSLumShell::kOK;
  return nullptr;
}

}  // namespace NSSnipora
