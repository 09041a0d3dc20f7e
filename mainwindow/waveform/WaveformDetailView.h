// The large zoomable picture of the loop in the document window: a header
// strip with the ruler (time, samples, or bars and beats) and the markers of
// the locators, the slices and the position, and under it the waveform of
// the visible frames with the parts that will not sound shaded. The view
// never reads the document: the waveform display group hands it every value
// and receives every user action through IWaveformDetailViewHandler. Presses
// and drags edit the loop; the wheel, modifier clicks and zoom rectangles
// zoom and scroll, always by asking the owner for a new visible range.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SliceSequence.h"
#include "gui/glue/MouseCapture.h"
#include "gui/glue/ViewGlue.h"
#include "mainwindow/waveform/WaveformDrawing.h"

// The shape of the sample handed to the detail view.
struct TWaveformSampleInfo {
  std::int32_t fFrameCount = 0;
  std::int32_t fSampleRate = 44100;
  std::uint8_t fStereo = 0;
  std::int32_t fRangeFirst = 0;
  std::int32_t fRangeLast = 0;
  std::uint8_t fHasLoop = 0;
  std::int32_t fLoopStart = 0;
  std::int32_t fLoopEnd = 0;

  std::int32_t GetFrameCount() const { return fFrameCount; }
  std::int32_t GetSampleRate() const { return fSampleRate; }
  bool IsStereo() const { return fStereo != 0; }
  void GetRange(std::int32_t& first, std::int32_t& last) const {
    first = fRangeFirst;
    last = fRangeLast;
  }
  bool HasLoop() const { return fHasLoop != 0; }
  void GetLoop(std::int32_t& start, std::int32_t& end) const {
    start = fLoopStart;
    end = fLoopEnd;
  }
  bool operator==(const TWaveformSampleInfo&) const = default;
};

// Drag kinds of BeginDrag.
inline constexpr std::int32_t kDragNone = 9800;
inline constexpr std::int32_t kDragLeftLocator = 9801;
inline constexpr std::int32_t kDragRightLocator = 9802;
inline constexpr std::int32_t kDragSlice = 9803;
inline constexpr std::int32_t kDragPen = 9804;
inline constexpr std::int32_t kDragClick = 9805;
// Phases of SetSelection.
inline constexpr std::int32_t kSelectionBegin = 46;
inline constexpr std::int32_t kSelectionMoved = 47;
inline constexpr std::int32_t kSelectionEnded = 48;

class IWaveformDetailViewHandler {
 public:
  virtual void SetLoopLocators(std::int32_t startFrame, std::int32_t endFrame) = 0;
  // Indices are positions in the detail view's slice list.
  virtual void ToggleSlice(std::int64_t index) = 0;
  virtual void BeginDrag(std::int32_t kind, std::int64_t index, std::int32_t frame) = 0;
  virtual void DragTo(std::int32_t frame) = 0;
  virtual void EndDrag() = 0;
  virtual void SliceContextMenu(const NSLumShell::TMouseEvent& event, std::int64_t index) = 0;
  virtual void WaveformContextMenu(const NSLumShell::TMouseEvent& event, std::int32_t frame) = 0;
  virtual void SetSelection(std::int32_t startFrame, std::int32_t endFrame, std::int32_t phase,
                            bool extend) = 0;
  virtual void SetVisibleRange(std::int32_t startFrame, std::int32_t endFrame) = 0;
  virtual void SetPositionMarker(std::int32_t frame) = 0;
  virtual void VerticalZoomChanged(double zoom) = 0;

 protected:
  ~IWaveformDetailViewHandler() = default;
};

// Edit tools and ruler modes of the view.
inline constexpr std::int32_t kToolArrow = 88;
inline constexpr std::int32_t kToolPen = 89;
inline constexpr std::int32_t kToolMute = 90;
inline constexpr std::int32_t kToolLock = 91;
inline constexpr std::int32_t kRulerModeTime = 320;
inline constexpr std::int32_t kRulerModeSamples = 321;
inline constexpr std::int32_t kRulerModeBarsAndBeats = 322;

// Drag modes.
inline constexpr std::int32_t kDragModeLeftLocator = 2345;
inline constexpr std::int32_t kDragModeRightLocator = 2346;
inline constexpr std::int32_t kDragModePositionMarker = 2347;
inline constexpr std::int32_t kDragModeSlice = 2348;
inline constexpr std::int32_t kDragModeRubberBand = 2349;
inline constexpr std::int32_t kDragModePen = 2352;
inline constexpr std::int32_t kDragModeClick = 2353;
inline constexpr std::int32_t kDragModeZoomRect = 2354;
inline constexpr std::int32_t kDragModeNone = 2355;

// The step between ruler ticks and how their labels read.
struct TRulerStep {
  double fStep = 0;
  // Time ruler: fraction digits, or -1 for whole minutes ("^0 m"). Sample
  // ruler: 0 plain, 1 thousands ("^0k"), 2 millions ("^0M").
  std::int32_t fForm = 0;
};

class CWaveformDetailView final : public NSLumShellGlue::CABCView,
                                  public ILayoutableView,
                                  public NSMouseCaptureUtils::IMouseTracker,
                                  public NSMouseCaptureUtils::IAutoScrollable,
                                  public NSLumShell::IModifierKeyListener {
 public:
  static constexpr float kHeaderHeight = 36;
  static constexpr float kWaveformInset = 10;

  CWaveformDetailView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame, const char* name,
                      const TWaveformSampleInfo& sampleInfo, const NSSnipora::TPeakTable* peakTable,
                      const NSSnipora::TSampleValues* sampleValues, const std::vector<CSlice>& slices,
                      IWaveformDetailViewHandler* handler);
  ~CWaveformDetailView() override;

  // Setters of the owner; each stores and invalidates.
  void SetDisplayedRange(std::int32_t startFrame, std::int32_t endFrame);
  void SetSampleInfo(const TWaveformSampleInfo& info);
  void SetSlices(const std::vector<CSlice>& slices);
  void SetPositionMarkerFrame(std::int32_t frame);
  void SetRulerMode(std::int32_t mode);
  void SetSilenceSelected(bool on);
  void SetShowStereoAsSum(bool on);
  void SetEditTool(std::int32_t tool);
  void SetTimeSignatureAndLength(std::int32_t numerator, std::int32_t denominator, std::int32_t bars,
                                 std::int32_t beats);

  std::int32_t GetPositionMarkerFrame() const { return fPositionMarker; }
  double GetVerticalZoom() const { return fVerticalZoom; }
  bool IsTracking() const { return fDragMode != kDragModeNone; }
  std::int32_t GetDragMode() const { return fDragMode; }
  std::int32_t GetEditTool() const { return fEditTool; }
  std::int32_t GetRulerMode() const { return fRulerMode; }
  std::int32_t GetVisibleStart() const { return fVisibleStart; }
  std::int32_t GetVisibleEnd() const { return fVisibleEnd; }
  const TWaveformSampleInfo& GetSampleInfo() const { return fSampleInfo; }
  const std::vector<CSlice>& GetSlices() const { return fSlices; }

  NSCorvane::TRect GetWaveformRect(bool withHeader) const;
  float FrameToX(std::int32_t frame) const;
  std::int32_t XToFrame(std::int32_t minimum, std::int32_t maximum, float x) const;
  // Frames per pixel of the waveform rectangle; 0 while it has no width.
  double GetFramesPerPixel() const;
  NSCorvane::TRect GetMarkerRect(std::int32_t kind, std::int32_t frame) const;
  // Kind 0 left locator, 1 right locator, 2 position marker, 3 slice.
  bool HitTestMarkers(const NSCorvane::TPoint& point, std::int32_t& outKind, std::int32_t& outFrame,
                      std::int64_t& outSliceIndex) const;
  static std::int32_t FindZeroCrossing(std::int32_t frame, const NSSnipora::TSampleValues& values,
                                       bool stereo);
  static TRulerStep GetTimeRulerStep(double millisecondsPerPixel);
  static TRulerStep GetSampleRulerStep(double framesPerPixel);

  // Zoom and scroll.
  void CanZoom(bool& outCanZoomIn, bool& outCanZoomOut) const;
  void CanScroll(bool& outCanScrollLeft, bool& outCanScrollRight) const;
  void CanZoomVertically(bool& outCanZoomIn, bool& outCanZoomOut) const;
  void ZoomInAround(std::int32_t anchorFrame, double factor);
  void ZoomOutAround(std::int32_t anchorFrame, double factor);
  void VerticalZoomIn(double factor);
  void VerticalZoomOut(double factor);
  void WheelHorizontalZoom(std::int32_t delta);
  void WheelVerticalZoom(std::int32_t delta);
  void ScrollLeftByPixels(std::int32_t pixels);
  void ScrollRightByPixels(std::int32_t pixels);
  void ScrollByPixels(std::int32_t pixels);
  void ScrollToPositionMarker();

  // The modifier keys changed while the pointer may be over the view.
  NSLumShell::TResult OnModifiersChanged() override;

  // CABCView
  void Draw(NSLumShell::IDrawTools* tools) override;
  void ActivationChanged(bool active) override;
  bool MouseDown(const NSLumShell::TMouseEvent& event) override;
  std::vector<NSCorvane::TRect> GetOpaqueRects() override;
  bool MouseWheel(const NSLumShell::TWheelEvent& event) override;
  bool MouseMoved(const NSLumShell::TMouseEvent& event, std::int32_t code) override;
  void MouseInsideChanged(bool inside) override;
  bool GetCursor(const NSLumShell::TMouseEvent& event, std::int32_t code,
                 NSLumShell::ICursor*& outCursor) override;

  // ILayoutableView
  void SetFrame(const NSCorvane::TRect& frame) override;
  NSCorvane::TRect GetFrame() const override { return GetBounds(); }

  // IMouseTracker
  void MouseMoved(const NSCorvane::TPoint& position) override;
  void ModifiersChanged(std::uint32_t) override {}
  bool GetTrackingCursor(const NSCorvane::TPoint& lastPosition, const NSCorvane::TPoint& eventPosition,
                         NSLumShell::ICursor** outCursor) override;
  bool WantsMoveForEvent(const NSLumShell::TWheelEvent&) override { return false; }
  bool KeyDown(const NSLumShell::TKeyEvent&) override { return false; }
  void TrackingEnded(std::int32_t reason) override;

  // IAutoScrollable
  NSCorvane::TRect GetAutoScrollRect(const NSCorvane::TPoint& position) override;
  bool AutoScroll(std::int32_t dx, std::int32_t dy) override;

 private:
  void DrawRulerBackground(NSCorvane::CDrawContext& context, const NSCorvane::TRect& header, bool active);
  void DrawTimeRuler(NSCorvane::CDrawContext& context, const NSCorvane::TRect& header, double framesPerPixel);
  void DrawSampleRuler(NSCorvane::CDrawContext& context, const NSCorvane::TRect& header,
                       double framesPerPixel);
  void DrawRulerTick(NSCorvane::CDrawContext& context, const NSCorvane::TRect& header, float x,
                     const TUTF16String& label);
  void DrawBarsAndBeatsPass(NSCorvane::CDrawContext& context, const NSCorvane::TRect& rect,
                            double framesPerPixel, bool active, char pass);
  void Hover(const NSCorvane::TPoint& position, std::uint32_t modifiers);
  void HoverAtPointer();
  std::uint32_t GetCurrentModifiers() const;
  std::int32_t MarkerKindOf(const CSlice& slice) const;
  NSLumShell::IWindow* GetShellWindow() const;

  TWaveformSampleInfo fSampleInfo;
  const NSSnipora::TPeakTable* fPeakTable;
  const NSSnipora::TSampleValues* fSampleValues;
  std::vector<CSlice> fSlices;
  IWaveformDetailViewHandler* fHandler;
  std::int32_t fVisibleStart = 0;
  std::int32_t fVisibleEnd = 0;
  std::int32_t fSelectionStart = -1;
  std::int32_t fSelectionEnd = -1;
  std::int32_t fSelectionAnchor = -1;
  bool fSelectionExtends = false;
  std::int32_t fPositionMarker = 0;
  bool fShowStereoAsSum = false;
  double fVerticalZoom = 1.0;
  std::int32_t fEditTool = kToolArrow;
  std::int32_t fRulerMode = kRulerModeTime;
  std::uint8_t fTimeSignatureNumerator = 4;
  std::uint8_t fTimeSignatureDenominator = 4;
  std::int32_t fBars = 1;
  std::uint8_t fBeats = 0;
  bool fSilenceSelected = true;
  std::int32_t fDragMode = kDragModeNone;
  float fDragOffset = 0;
  std::int64_t fDraggedSlice = -1;
  std::int32_t fZoomAnchor = 0;
  std::int32_t fZoomRectStart = 0;
  std::int32_t fZoomRectEnd = 0;
  std::int32_t fHoverFrame = -1;
  NSCorvane::TPoint fHoverPoint;
};
