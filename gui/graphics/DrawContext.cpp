/*
 * Draws for views onto a raster canvas, either the screen's, reached through the shell's draw
 * tools, or an offscreen bitmap's. Bindings sit on the gBindings stack. A screen pass pushes one
 * and CDrawContext then takes its canvas from the top, while an offscreen CDrawContext makes its
 * own tools, pushes its own binding and pops it when destroyed. Pushes and pops must therefore
 * nest strictly. Drawing calls go straight to the canvas and a failing result becomes an
 * exception, while COffscreenDrawTools turns exceptions back into result codes for callers of the
 * shell interface.
 */
#include "gui/graphics/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/vorlith/Vorlith.h"
#include "gui/graphics/Bitmap.h"
#include "gui/graphics/ImageCache.h"
#include "gui/graphics/LumRasterSupport.h"
#include "gui/graphics/Offscreen.h"
#include "platform/lumraster/LumTheme.h"

namespace NSCorvane {

namespace {

using TBindingStack = std::vector<std::shared_ptr<CCanvasBinding>>;
// Innermost drawing pass last. Entries may be the same binding more than once, so its canvas is
// released only when the last entry sharing it is popped.
TBindingStack gBindings;

NSLumRaster::TColor ToRasterColor(const TRGBAColor& c) { return {c.red, c.green, c.blue, c.alpha}; }
NSLumRaster::TFloatRect ToRasterRect(const TRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Turns a failing shell result into an exception, so callers can go on as if the call succeeded.
void CheckShell(NSLumShell::TResult result) {
  if (result != NSLumShell::kOK) NSLumShellUtils::ThrowLumShellError(result, NSVorlith::TExceptionBody());
}

// Opens and closes a canvas bracket just to learn the platform context. It is closed at once
// because COffscreenDrawTools, for one, refuses a second Begin while the first is open. The tools
// passed in must not be inside such a bracket already.
void* AskToolsForContext(NSLumShell::IDrawTools* tools) {
  NSLumShell::TCanvasDrawingRecord record{};
  CheckShell(tools->BeginCanvasDrawing(&record));
  CheckShell(tools->EndCanvasDrawing());
  return record.context;
}

void* AskCanvasForContext(NSLumRaster::ICanvas* canvas) {
  // Preset to a failure, so a call that returns without writing its result is not taken for
  // success.
  NSLumRaster::TResult result = NSLumRaster::kResultLogicError;
  std::unique_ptr<NSLumRaster::IPixelAccess, TLumRasterReleaser> access(canvas->GetPixelAccess(&result));
  CheckLumRasterResult(result);
  void* context = nullptr;
  CheckLumRasterResult(access->GetPlatformContext(&context));
  return context;
}

// Builds a binding for the screen when offscreen is null, otherwise for that offscreen. A screen
// binding creates and owns a canvas over the tools' context. An offscreen binding leaves fCanvas
// null and GetCurrentCanvas borrows the canvas from the offscreen, which must outlive the binding.
std::shared_ptr<CCanvasBinding> MakeBinding(NSLumShell::IDrawTools* tools, COffscreen* offscreen) {
  auto binding = std::make_shared<CCanvasBinding>();
  binding->fTools = tools;
  binding->fOffscreen = offscreen;
  try {
    if (offscreen != nullptr) {
      binding->fContext = AskCanvasForContext(offscreen->GetCanvas());
    } else {
      binding->fContext = AskToolsForContext(tools);
      binding->fBegan = 1;
      if (binding->fCanvas == nullptr && binding->fOffscreen == nullptr) {
        NSLumRaster::TResult result = NSLumRaster::kResultLogicError;
        binding->fCanvas = GetLumRaster()->CreateCanvasForContext(binding->fContext, &result);
        CheckLumRasterResult(result);
      }
    }
  } catch (...) {
    if (binding->fFailures++ == 0) {
      if (binding->fCanvas != nullptr) binding->fCanvas->Release();
      // Cleared because the binding's destructor runs while the exception unwinds and would
      // release the canvas a second time.
      binding->fCanvas = nullptr;
      binding->fContext = nullptr;
      binding->fOffscreen = nullptr;
    }
    throw;
  }
  return binding;
}

}  // namespace

CCanvasBinding::~CCanvasBinding() {
  if (fCanvas != nullptr) fCanvas->Release();
}

// Each successful call needs one PopDrawContext, also when the binding was shared. If an exception
// leaves this function nothing was pushed, so no pop is due.
void PushDrawContext(NSLumShell::IDrawTools* tools) {
  if (tools == nullptr)
    NSVorlith::RaiseWithMessage<NSVorlith::NSVorlithDetails::XStdInvalidArgument>("no draw tools");
  if (!gBindings.empty()) {
    // Nested passes on one platform context share its binding.
    if (AskToolsForContext(tools) == gBindings.back()->fContext) {
      // Pushing the same pointer again keeps the depth right: two passes on one context give depth
      // 2 with one canvas, and the first pop leaves that canvas alive for the outer pass.
      gBindings.push_back(gBindings.back());
      return;
    }
  }
  gBindings.push_back(MakeBinding(tools, nullptr));
}

// Harmless on an empty stack.
void PopDrawContext() {
  if (!gBindings.empty()) gBindings.pop_back();
}

// Makes a new binding each time, without the sharing test of PushDrawContext. The tools are stored
// as a bare pointer and must stay alive until the matching pop.
void PushOffscreenDrawContext(COffscreen* offscreen, NSLumShell::IDrawTools* tools) {
  gBindings.push_back(MakeBinding(tools, offscreen));
}

void PopOffscreenDrawContext() { PopDrawContext(); }

// Raises when nothing is pushed, which is what stops a screen CDrawContext from being built
// outside a drawing pass. A canvas owned by the binding comes first, then the offscreen's own.
NSLumRaster::ICanvas* GetCurrentCanvas() {
  if (gBindings.empty())
    NSVorlith::RaiseWithMessage<NSVorlith::XIllegalCallSequence>(
        "screen drawing outside the drawing bracket");
  const CCanvasBinding& top = *gBindings.back();
  if (top.fCanvas != nullptr) return top.fCanvas;
  return top.fOffscreen != nullptr ? top.fOffscreen->GetCanvas() : nullptr;
}

std::size_t GetDrawContextDepth() { return gBindings.size(); }

// ---- Text measuring

TPixelSize TCanvasTextMeasurer::GetFontMetrics(const CViewFont& font) const {
  TPixelSize result;
  CheckLumRasterResult(fMeasurer->GetFontMetrics(font.GetFontSpec(), &result.width, &result.height));
  return result;
}

TPixelSize TCanvasTextMeasurer::MeasureText(const TUTF16String& text, const CViewFont& font) const {
  TPixelSize result;
  // The length is passed explicitly, in UTF-16 units, so the text needs no terminator and a
  // surrogate pair counts as two.
  CheckLumRasterResult(fMeasurer->MeasureText(text.data(), static_cast<std::int32_t>(text.size()),
                                              font.GetFontSpec(), &result.width, &result.height));
  return result;
}

CViewFontAndTextMeasurer::CViewFontAndTextMeasurer() {
  CheckLumRasterResult(GetLumRaster()->CreateTextMeasurer(&fMeasurer));
}

// This class owns its measurer and releases it, unlike TCanvasTextMeasurer, which only borrows the
// pointer it is given.
CViewFontAndTextMeasurer::~CViewFontAndTextMeasurer() {
  if (fMeasurer != nullptr) fMeasurer->Release();
}

TPixelSize CViewFontAndTextMeasurer::GetFontMetrics(const CViewFont& font) const {
  return TCanvasTextMeasurer(fMeasurer).GetFontMetrics(font);
}

TPixelSize CViewFontAndTextMeasurer::MeasureText(const TUTF16String& text, const CViewFont& font) const {
  return TCanvasTextMeasurer(fMeasurer).MeasureText(text, font);
}

// ---- CDrawContext

CDrawContext::CDrawContext(NSLumShell::IDrawTools* tools) : fTools(tools), fCanvas(GetCurrentCanvas()) {}

// The tools are made first, which saves the canvas state and sets the clip, and the binding is
// pushed last. If the push throws, the fOwnedTools member is destroyed during unwinding and the
// stack is unchanged, so there is nothing to pop.
CDrawContext::CDrawContext(COffscreen* offscreen, const CRegion& clip)
    : fOffscreen(offscreen), fOwnedTools(std::make_unique<COffscreenDrawTools>(offscreen, clip)) {
  fTools = fOwnedTools.get();
  fCanvas = offscreen->GetCanvas();
  PushOffscreenDrawContext(offscreen, fTools);
}

namespace {
// The image's rectangle in canvas coordinates: a bitmap of 64 by 32 with origin (10, 20) gives
// left 10, top 20, right 74, bottom 52.
CRegion WholeImageRegion(COffscreen* offscreen) {
  const TPixelSize size = offscreen->GetBitmap()->GetSize();
  TRect rect(0, 0, float(size.width), float(size.height));
  rect.Offset(offscreen->GetOrigin());
  return CRegion(rect);
}
}  // namespace

CDrawContext::CDrawContext(COffscreen* offscreen) : CDrawContext(offscreen, WholeImageRegion(offscreen)) {}

CDrawContext::~CDrawContext() {
  // Only an offscreen context owns tools and has pushed a binding. A screen context leaves the
  // stack to whoever opened the pass.
  if (fOwnedTools) {
    // Popped before the tools go, since the binding still points to them.
    PopOffscreenDrawContext();
    fOwnedTools.reset();
  }
}

// With draw tools present this is the bounds of their update region, so on an offscreen it stays
// the region given at construction and does not shrink after SetClipRect. The canvas's current
// clip is asked only when there are no tools.
TRect CDrawContext::GetClipBounds() const {
  if (fTools != nullptr) {
    NSLumShell::TUpdateRegion region{};
    CheckShell(fTools->GetUpdateRegion(&region));
    if (region.count <= 0) return kEmptyRect;
    return TRect(float(region.left), float(region.top), float(region.right), float(region.bottom));
  }
  NSLumRaster::TFloatRect clip{};
  CheckLumRasterResult(fCanvas->GetClipRect(&clip));
  return TRect(clip.left, clip.top, clip.right, clip.bottom);
}

void CDrawContext::SetClipRect(const TRect& rect) {
  // An empty rectangle leaves the clip as it was instead of clipping everything away.
  // CClipScope::IsEmpty tells callers about that case.
  if (rect.IsEmpty()) return;
  CheckLumRasterResult(fCanvas->SetClipRect(ToRasterRect(rect)));
}

void CDrawContext::FillRect(const TRect& rect, const TRGBAColor& color) {
  if (rect.IsEmpty()) return;
  const NSLumRaster::TFloatRect r = ToRasterRect(rect);
  CheckLumRasterResult(fCanvas->FillRect(&r, 1, ToRasterColor(color)));
}

void CDrawContext::FrameRect(const TRect& rect, const TRGBAColor& color, float t) {
  if (rect.IsEmpty()) return;
  // Edges would meet or overlap, so the whole rectangle is filled: a width of 2 with t = 1 gives 2
  // > 2, which is false. Written with negations so that a NaN size or thickness also ends here.
  if (!(rect.GetWidth() > 2 * t) || !(rect.GetHeight() > 2 * t)) {
    FillRect(rect, color);
    return;
  }
  // Top and bottom run the full width and the sides fit between them, so no corner is painted
  // twice, which would show with a translucent color. For a 10 by 10 rectangle at 0, 0 and t = 1,
  // the sides cover y from 1 to 9.
  FillRect(TRect(rect.left, rect.top, rect.right, rect.top + t), color);
  FillRect(TRect(rect.left, rect.bottom - t, rect.right, rect.bottom), color);
  FillRect(TRect(rect.left, rect.top + t, rect.left + t, rect.bottom - t), color);
  FillRect(TRect(rect.right - t, rect.top + t, rect.right, rect.bottom - t), color);
}

void CDrawContext::DrawLine(const TRGBAColor& color, float thickness, std::int32_t x1, std::int32_t y1,
                            std::int32_t x2, std::int32_t y2) {
  CheckLumRasterResult(fCanvas->DrawLine(ToRasterColor(color), thickness, x1, y1, x2, y2));
}

void CDrawContext::DrawText(const TUTF16String& text, const CViewFont& font, const TRGBAColor& color, float x,
                            float y) {
  if (text.empty()) return;
  CheckLumRasterResult(fCanvas->DrawText(text.data(), static_cast<std::int32_t>(text.size()),
                                         font.GetFontSpec(), ToRasterColor(color),
                                         NSLumRaster::TFloatPoint{x, y}));
}

// Places one line of text, centered vertically in the rectangle. Truncation needs both a nonzero
// mode and a text wider than the rectangle; otherwise the text is drawn in full and may reach past
// the edges, as no clip is set here.
void CDrawContext::DrawTextInRect(const TRect& rect, const TUTF16String& text, std::int32_t alignment,
                                  std::int32_t truncationMode, const CViewFont& font,
                                  const TRGBAColor& color) {
  if (rect.IsEmpty() || text.empty()) return;
  const TCanvasTextMeasurer measurer = GetTextMeasurer();
  const TPixelSize metrics = measurer.GetFontMetrics(font);
  // The measurer returns the ascent in the width field.
  const float ascent = float(metrics.width), lineHeight = float(metrics.height);
  const float textWidth = float(measurer.MeasureText(text, font).width);
  const bool truncate = truncationMode != 0 && rect.GetWidth() < textWidth;
  TRect box = rect;
  box.SetHeight(lineHeight);
  // Floored to keep the offset whole: a height of 20 and a line height of 15 give 2.5, so the box
  // moves down by 2.
  box.Offset(0, std::floor((rect.GetHeight() - lineHeight) * 0.5f));
  // A truncated box keeps the rectangle's width, so the alignment offsets below come to zero.
  // Otherwise a text 40 wide in a rectangle 100 wide moves by 30 when centered and by 60 when
  // right-aligned. Any other alignment value stays at the left.
  if (!truncate) box.SetWidth(textWidth);
  if (alignment == kTextAlignCenter)
    box.Offset(std::floor((rect.GetWidth() - box.GetWidth()) * 0.5f), 0);
  else if (alignment == kTextAlignRight)
    box.Offset(rect.right - box.right, 0);
  if (!truncate) {
    // DrawText takes the baseline, hence the ascent, while the canvas's DrawTextInRect below is
    // given the top of the box.
    DrawText(text, font, color, box.left, box.top + ascent);
    return;
  }
  CheckLumRasterResult(fCanvas->DrawTextInRect(
      NSLumRaster::TFloatPoint{box.left, box.top}, text.data(), static_cast<std::int32_t>(text.size()),
      truncationMode == 2 ? 1 : 0, font.GetFontSpec(), ToRasterColor(color), box.GetWidth()));
}

void CDrawContext::DrawImage(CABCImage& image, float x, float y) {
  const TPixelSize size = image.GetSize();
  DrawImagePart(image, x, y, 0, 0, float(size.width), float(size.height));
}

void CDrawContext::DrawImagePart(CABCImage& image, float x, float y, float sourceX, float sourceY,
                                 float width, float height) {
  // Also rejects NaN sizes, for which every comparison is false.
  if (!(width > 0) || !(height > 0)) return;
  // Sizes beyond any pixel map are cut to the integer range before converting.
  constexpr float kLimit = 1073741824.0f;
  // Converting a float outside the integer range is undefined in C++. The limit is 2 to the 30th,
  // which a float holds exactly, unlike the largest 32-bit integer. Fractions are cut toward zero,
  // and a NaN source position becomes 0.
  const auto toInt = [&](float v) {
    return static_cast<std::int32_t>(std::isnan(v) ? 0.0f : std::clamp(v, -kLimit, kLimit));
  };
  image.Draw(*this, toInt(sourceX), toInt(sourceY), toInt(width), toInt(height), x, y);
}

void CDrawContext::DrawBitmap(const TBitmapID& bitmapID, float x, float y) {
  // FetchBitmap may return no image, and then nothing is drawn.
  if (const TImageRef image = FetchBitmap(bitmapID)) DrawImage(*image, x, y);
}

void CDrawContext::DrawBitmapPart(const TBitmapID& bitmapID, float x, float y, float sourceX, float sourceY,
                                  float width, float height) {
  if (const TImageRef image = FetchBitmap(bitmapID))
    DrawImagePart(*image, x, y, sourceX, sourceY, width, height);
}

TCanvasTextMeasurer CDrawContext::GetTextMeasurer() const {
  NSLumRaster::IFontMetrics* measurer = nullptr;
  CheckLumRasterResult(fCanvas->GetTextMeasurer(&measurer));
  return TCanvasTextMeasurer(measurer);
}

TPoint CDrawContext::GetCanvasOrigin() const {
  NSLumRaster::TFloatPoint origin{};
  CheckLumRasterResult(fCanvas->GetOrigin(&origin));
  return TPoint(origin.x, origin.y);
}

// ---- COffscreenDrawTools

COffscreenDrawTools::COffscreenDrawTools(COffscreen* offscreen, const CRegion& clip)
    : fOffscreen(offscreen), fClip(clip) {
  // Must come before SetClipRect, so that the clip set next is undone when the scope ends.
  fStateScope = std::make_unique<CCanvasStateScope>(offscreen->GetCanvas());
  const TRect bounds = fClip.GetBounds();
  // The canvas is clipped only to the bounding rectangle. The exact shape of the region is
  // reported through GetUpdateRegion.
  CheckLumRasterResult(offscreen->GetCanvas()->SetClipRect(ToRasterRect(bounds)));
}

COffscreenDrawTools::~COffscreenDrawTools() {
  // Gives the canvas back its earlier state. The two releases after it close any drawing bracket
  // that was left open.
  fStateScope.reset();
  if (fPlatformAccess != nullptr) fPlatformAccess->Release();
  if (fPixelLock != nullptr) fPixelLock->Release();
}

namespace {
// Limits a coordinate to the signed 16-bit range after rounding it in the asked direction.
std::int32_t ToShellCoordinate(float v, bool roundUp) {
  const float r = roundUp ? std::ceil(v) : std::floor(v);
  return static_cast<std::int32_t>(std::clamp(r, -32768.0f, 32767.0f));
}
}  // namespace

// The rects pointer refers to fUpdateRects, so it is valid until the next call or until the tools
// are destroyed.
NSLumShell::TResult COffscreenDrawTools::GetUpdateRegion(NSLumShell::TUpdateRegion* outRegion) {
  try {
    if (outRegion == nullptr) return NSLumShell::kInvalidArgument;
    fUpdateRects.clear();
    const TNativeShape shape = fClip.GetNativeShape();
    if (shape != nullptr)
      for (const auto& r : shape->GetRects())
        fUpdateRects.push_back({ToShellCoordinate(r.left, false), ToShellCoordinate(r.top, false),
                                ToShellCoordinate(r.right, true), ToShellCoordinate(r.bottom, true)});
    *outRegion = NSLumShell::TUpdateRegion{};
    outRegion->count = static_cast<std::int32_t>(fUpdateRects.size());
    outRegion->rects = fUpdateRects.data();
    if (!fUpdateRects.empty()) {
      const TRect b = fClip.GetBounds();
      outRegion->left = ToShellCoordinate(b.left, false);
      outRegion->top = ToShellCoordinate(b.top, false);
      outRegion->right = ToShellCoordinate(b.right, true);
      outRegion->bottom = ToShellCoordinate(b.bottom, true);
    }
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumShellUtils::TranslateExceptionToLumShellCode(NSVorlith::TExceptionBody());
  }
}

// Holds the pixel access until EndCanvasDrawing. A second Begin before that is refused, as is a
// null record.
NSLumShell::TResult COffscreenDrawTools::BeginCanvasDrawing(NSLumShell::TCanvasDrawingRecord* outRecord) {
  try {
    if (outRecord == nullptr || fPlatformAccess != nullptr) return NSLumShell::kIllegalCallSequence;
    NSLumRaster::TResult result = NSLumRaster::kResultLogicError;
    fPlatformAccess = fOffscreen->GetCanvas()->GetPixelAccess(&result);
    CheckLumRasterResult(result);
    *outRecord = NSLumShell::TCanvasDrawingRecord{};
    CheckLumRasterResult(fPlatformAccess->GetPlatformContext(&outRecord->context));
    const TPoint origin = fOffscreen->GetOrigin();
    const TPixelSize size = fOffscreen->GetBitmap()->GetSize();
    outRecord->originX = static_cast<std::int32_t>(origin.x);
    outRecord->originY = static_cast<std::int32_t>(origin.y);
    outRecord->width = size.width;
    outRecord->height = size.height;
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumShellUtils::TranslateExceptionToLumShellCode(NSVorlith::TExceptionBody());
  }
}

NSLumShell::TResult COffscreenDrawTools::EndCanvasDrawing() {
  if (fPlatformAccess != nullptr) fPlatformAccess->Release();
  fPlatformAccess = nullptr;
  return NSLumShell::kOK;
}

// The same bracket for direct pixel access. Only the pixel pointer matching the depth, 16 or 32,
// is filled in.
NSLumShell::TResult COffscreenDrawTools::BeginPlatformDrawing(NSLumShell::TPlatformDrawingRecord* outRecord) {
  try {
    if (outRecord == nullptr || fPixelLock != nullptr) return NSLumShell::kIllegalCallSequence;
    NSLumRaster::TResult result = NSLumRaster::kResultLogicError;
    fPixelLock = fOffscreen->GetCanvas()->CreateDrawContext(&result);
    CheckLumRasterResult(result);
    NSLumRaster::TPixelMapInfo info{};
    CheckLumRasterResult(fPixelLock->GetInfo(&info));
    *outRecord = NSLumShell::TPlatformDrawingRecord{};
    const TPoint origin = fOffscreen->GetOrigin();
    outRecord->originX = static_cast<std::int32_t>(origin.x);
    outRecord->originY = static_cast<std::int32_t>(origin.y);
    outRecord->width = static_cast<std::int32_t>(info.width);
    outRecord->height = static_cast<std::int32_t>(info.height);
    outRecord->rowBytes = info.rowBytes;
    if (info.depth == 16) CheckLumRasterResult(fPixelLock->GetWritablePixels16(&outRecord->pixels16));
    if (info.depth == 32) CheckLumRasterResult(fPixelLock->GetWritablePixels32(&outRecord->pixels32));
    return NSLumShell::kOK;
  } catch (...) {
    // Released on failure so that a later Begin is not refused as a nested call.
    if (fPixelLock != nullptr) fPixelLock->Release();
    fPixelLock = nullptr;
    return NSLumShellUtils::TranslateExceptionToLumShellCode(NSVorlith::TExceptionBody());
  }
}

NSLumShell::TResult COffscreenDrawTools::EndPlatformDrawing() {
  if (fPixelLock != nullptr) fPixelLock->Release();
  fPixelLock = nullptr;
  return NSLumShell::kOK;
}

// ---- Scopes

CClipScope::CClipScope(CDrawContext& context, const TRect& rect)
    : fState(std::make_unique<CCanvasStateScope>(context.GetCanvas())) {
  // The state was saved in the initializer, so this clip lasts only as long as the scope.
  context.SetClipRect(rect);
  NSLumRaster::TFloatRect clip{};
  CheckLumRasterResult(context.GetCanvas()->GetClipRect(&clip));
  // A rectangle too thin to clip by leaves the clip as it was, yet draws nothing.
  TRect bounds(clip.left, clip.top, clip.right, clip.bottom);
  // Intersecting again with rect catches the empty rectangle that SetClipRect ignored, where the
  // canvas still reports its old clip.
  bounds.Intersect(rect);
  fEmpty = bounds.GetWidth() < 1 || bounds.GetHeight() < 1;
}

CClipScope::~CClipScope() = default;

CCGContextScope::CCGContextScope(CDrawContext& context) {
  (void)context;
  NSLumRaster::TResult result = NSLumRaster::kResultLogicError;
  // Taken from the top binding, not from the context argument.
  fAccess = GetCurrentCanvas()->GetPixelAccess(&result);
  try {
    CheckLumRasterResult(result);
    CheckLumRasterResult(fAccess->GetPlatformContext(&fContext));
    ThrowIfOSError(NSLumTheme::SaveGraphicsState(fContext));
  } catch (...) {
    // The destructor does not run when a constructor throws, so the access must be released here.
    // No restore is due, because the save was the last step and did not succeed.
    if (fAccess != nullptr) fAccess->Release();
    throw;
  }
}

CCGContextScope::~CCGContextScope() {
  // Restored while the access is still held, then released.
  NSLumTheme::RestoreGraphicsState(fContext);
  fAccess->Release();
}

CGraphicsStateSaver::CGraphicsStateSaver(void* platformContext) : fContext(platformContext) {
  // If the save fails this throws and the destructor never runs, so each restore matches a
  // completed save.
  ThrowIfOSError(NSLumTheme::SaveGraphicsState(fContext));
}

CGraphicsStateSaver::~CGraphicsStateSaver() {
  NSLumTheme::RestoreGraphicsState(fContext);
  fContext = nullptr;
}

}  // namespace NSCorvane
