// Rotary knobs of the toolbars, drawn from the skin's 64-frame filmstrip. A
// knob owns no parameter: it shows the value it was last given and tells its
// handler of presses, new values and releases; a drag runs through a shell
// mouse capture. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/TextPackage.h"
#include "gui/glue/ViewGlue.h"
#include "platform/lumcontrols/LumControls.h"

namespace NSSnipora {

class CSniporaKnobView;
class CSniporaKnobViewMouseCapture;

class ISniporaKnobViewHandler {
 public:
  virtual void KnobPressed(CSniporaKnobView* knob) = 0;
  virtual void KnobValueChanged(CSniporaKnobView* knob, std::int32_t value) = 0;
  virtual void KnobReleased(CSniporaKnobView* knob) = 0;

 protected:
  ~ISniporaKnobViewHandler() = default;
};

// Modifier bits of the shell's modifier word the knob tests.
inline constexpr std::uint32_t kKnobFineModifier = 2;
inline constexpr std::uint32_t kKnobResetModifier = 16;
inline constexpr std::int32_t kKnobFrameCount = 64;

// One filmstrip frame's rectangle in "EffectKnob"; the stand-in frame while
// the skin has no such bitmap.
NSCorvane::TRect GetKnobFrameRect(std::int32_t frame);

class CSniporaKnobView : public NSLumShellGlue::CABCView, public NSLumControls::ILayoutable {
 public:
  CSniporaKnobView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                   ISniporaKnobViewHandler* handler, std::int32_t minValue, std::int32_t maxValue,
                   float coarseUnitsPerPixel, float fineUnitsPerPixel, bool hasDefault,
                   std::int32_t defaultValue, const TUTF16String& helpText, const char* name);
  ~CSniporaKnobView() override;

  void SetValue(std::int32_t value);
  std::int32_t GetValue() const noexcept { return fValue; }
  void SetDefaultValue(std::int32_t value) noexcept { fDefaultValue = value; }
  std::int32_t GetDefaultValue() const noexcept { return fDefaultValue; }
  bool IsDragging() const noexcept { return fMouseCapture != nullptr; }

  // ILayoutable
  NSLumShell::TResult SetFrame(const NSLumControls::TFrame& frame) override;
  NSLumShell::TResult GetLayoutInfo(NSLumControls::TLayoutInfo* outInfo) override;

  virtual std::int32_t ComputeDraggedValue(std::int32_t steps, float unitsPerPixel);
  virtual std::int32_t GetFilmstripFrame(std::int32_t value, std::int32_t frameCount);
  virtual void TrackMouseDrag(const NSLumShell::TMouseEvent& event);
  virtual void TrackMouseUp(const NSLumShell::TMouseEvent& event);
  virtual void CaptureEnded();

  void Draw(NSLumShell::IDrawTools* tools) override;
  void ActivationChanged(bool active) override;
  bool MouseDown(const NSLumShell::TMouseEvent& event) override;
  std::vector<NSCorvane::TRect> GetOpaqueRects() override;

 protected:
  // The shown value within the range: a document value outside it must
  // neither pick a frame past the strip nor feed a logarithm.
  std::int32_t GetClampedValue() const noexcept;

  ISniporaKnobViewHandler* fHandler;
  std::int32_t fMinValue;
  std::int32_t fMaxValue;
  float fCoarseUnitsPerPixel;
  float fFineUnitsPerPixel;
  std::int32_t fValue;
  bool fHasDefault;
  std::int32_t fDefaultValue;
  NSCorvane::TPoint fLastMousePoint{0, 0};
  bool fFineMode = false;
  NSCorvane::TSize fFrameSize{0, 0};
  CSniporaKnobViewMouseCapture* fMouseCapture = nullptr;

 private:
  void BeginMouseCapture();
};

class CSniporaLogKnobView : public CSniporaKnobView {
 public:
  CSniporaLogKnobView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                      ISniporaKnobViewHandler* handler, std::int32_t minValue, std::int32_t maxValue,
                      float coarseUnitsPerPixel, float fineUnitsPerPixel, bool hasDefault,
                      std::int32_t defaultValue, const TUTF16String& helpText, const char* name);

  std::int32_t ComputeDraggedValue(std::int32_t steps, float unitsPerPixel) override;
  std::int32_t GetFilmstripFrame(std::int32_t value, std::int32_t frameCount) override;

  std::int32_t GetLogOffset() const noexcept { return fLogOffset; }

 private:
  std::int32_t fLogOffset = 0;
  double fLogBase = 1;
  double fLogOfBase = 0;
};

// Serves one drag; the shell deletes it when the capture ends.
class CSniporaKnobViewMouseCapture final : public NSLumShell::IMouseCapture {
 public:
  explicit CSniporaKnobViewMouseCapture(CSniporaKnobView* knob) noexcept : fKnob(knob) {}
  ~CSniporaKnobViewMouseCapture() override;
  static void* operator new(std::size_t size);
  static void operator delete(void* memory) noexcept;

  void Detach() noexcept { fKnob = nullptr; }

  NSLumShell::TResult OnMouseDown(const NSLumShell::TMouseEvent& event) override;
  NSLumShell::TResult OnMouseUp(const NSLumShell::TMouseEvent& event) override;
  NSLumShell::TResult OnMouseDragged(const NSLumShell::TMouseEvent& event) override;
  NSLumShell::TResult OnCaptureLost(const NSLumShell::TMouseEvent& event) override;
  NSLumShell::TResult OnMouseWheel(const NSLumShell::TWheelEvent& event, std::int32_t* outHandled) override;
  NSLumShell::TResult OnKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outStatus) override;
  NSLumShell::ICursor* GetCursor(const NSLumShell::TMouseEvent& event,
                                 NSLumShell::TResult* outResult) override;

 private:
  CSniporaKnobView* fKnob;
};

// Moves positions of the drag grid (u > 1) towards the drag's direction.
std::int32_t QuantizeKnobSteps(std::int32_t position, std::int32_t steps, float unitsPerPixel);

}  // namespace NSSnipora
