/*
 * Keeps one visible frame range and one description of the sample, and mirrors both into the child
 * views: detail waveform, vertical ruler, navigator, buttons and meter. Zooming and scrolling,
 * from whichever child, end in SetVisibleRange, which corrects the range, stores it and passes it
 * on. Edits run the other way: callbacks of the detail view become undoable changes of the
 * document, whose notifications then bring new sample data and slices back to the children. A drag
 * is a BeginDrag, DragTo, EndDrag sequence sharing the drag kind and slice index, with the undo
 * step closed at the end. Slice indices from the detail view count slices above the threshold, so
 * they are resolved against the document's sequence before use.
 */
#include "mainwindow/waveform/WaveformDisplayGroupView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/ApplicationResourceIDs.h"
#include "document/DocumentUndoableAK.h"
#include "engine/audio/AudioCardManager.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/ShellUtilities.h"
#include "gui/graphics/ImageCache.h"
#include "mainwindow/waveform/VerticalWaveformRulerView.h"
#include "mainwindow/waveform/WaveformData.h"
#include "mainwindow/waveform/WaveformNavigatorView.h"

namespace NSSnipora {
namespace {

using NSCorvane::TRect;
namespace Undoable = NSDocumentUndoableAK;

constexpr float kRulerWidth = 30;
constexpr float kButtonSize = 24;
constexpr float kBottomGap = 6;
constexpr std::int32_t kScrollRepeatMs = 30;
// Narrowest grip, in pixels, whose width GripResized still translates directly into a number of
// frames. Below it the range shrinks by a percentage per pixel.
constexpr double kMinimumGripWidth = 21;
// Decides whether a resize starts with a grip that can still shrink directly. Start widths are
// rounded to whole pixels, so 21 counts as already at the minimum and 22 does not.
constexpr double kGripResizeFloor = 21.1;

// An unknown unit keeps the current mode, so the view never receives a value it has no constant
// for.
std::int32_t RulerModeOf(std::int32_t unit, std::int32_t current) {
  switch (unit) {
    case kRulerUnitTime: return kRulerModeTime;
    case kRulerUnitSamples: return kRulerModeSamples;
    case kRulerUnitBarsAndBeats: return kRulerModeBarsAndBeats;
    default: return current;
  }
}

// Translates the document's tool numbers into those of the detail view. The same numbers are
// compared directly in BeginDrag and DragTo, so a changed number must be changed there too.
std::int32_t ToolOf(std::int32_t documentTool, std::int32_t current) {
  switch (documentTool) {
    case 685: return kToolArrow;
    case 686: return kToolMute;
    case 687: return kToolLock;
    case 688: return kToolPen;
    default: return current;
  }
}

// Limits the value before the cast, because converting a double outside the integer range is
// undefined in C++. The fraction is cut towards zero, so 2000.9 becomes 2000 and -0.5 becomes 0.
std::int32_t TruncateToFrame(double value) {
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

NSLumShell::TMenuItem MenuItem(std::uint16_t stringNumber, std::int32_t command) {
  const TUTF16String title = NSLumShellUtils::GetResourceString(GetApplicationStringID(stringNumber));
  return NSLumShell::TMenuItem(-1, title.c_str(), NSLumShell::kMenuItemEnabled, command);
}

// All bytes are zero, the command ID included. ChooseFromMenu therefore returns 0 for a separator,
// the same result as for no choice.
NSLumShell::TMenuItem Separator() {
  NSLumShell::TMenuItem item;
  std::memset(static_cast<void*>(&item), 0, sizeof item);
  return item;
}

// The position of a slice of the sequence in its order.
std::int64_t IndexOf(const CSliceSequence& sequence, const CSlice* slice) {
  // Compares addresses, so the pointer must point into this very sequence; a copy of a slice gives
  // -1. Slices below the threshold are counted too, which makes this a different index from the
  // one the detail view uses.
  std::int64_t index = 0;
  for (auto s = sequence.Begin(); s != sequence.End(); ++s, ++index)
    if (&*s == slice) return index;
  return -1;
}

// Asks the shell for the modifier keys at this moment, since DragTo is given a frame but no event.
// Pressing or releasing the key during a drag thus takes effect with the next move.
bool IsSnapOff() {
  NSLumShell::TInputState state{};
  NSLumShellUtils::CheckLumShellResult(NSLumShellUtils::GetLumShell().GetInputState(nullptr, &state));
  return NSLumShellUtils::IsModifierBit2Down(state.modifiers);
}

}  // namespace

// The order of construction matters. Sample data and info come first because the detail view is
// built from them, and the detail view precedes the vertical ruler, which takes its waveform
// rectangle and zoom. Listeners are registered last, so that no notification can reach a child
// that does not exist yet.
CWaveformDisplayGroupView::CWaveformDisplayGroupView(NSLumShellGlue::CABCView& parent, const TRect& frame,
                                                     CSniporaDocument& document, const char* name)
    : CABCView(parent, frame, name), fDocument(document) {
  SetViewFlags(GetViewFlags() | 2);
  BuildSampleData();
  BuildSampleInfo();
  const TLayout layout = LayoutChildren(GetBounds());
  const bool sum = GetPreferences().GetViewStereoFilesAsSumOfLR();
  const bool stereo = fSampleInfo.IsStereo();

  fDetailView = NSLumShellGlue::MakeSharedView(
      new CWaveformDetailView(*this, layout.detail, "fDetailWaveformView", fSampleInfo, &fPeakTable,
                              &fSampleValues, GetSlicesAboveThreshold(), this));
  fDetailView->SetShowStereoAsSum(sum);
  fDetailView->SetRulerMode(RulerModeOf(fDocument.GetRulerUnit(), fDetailView->GetRulerMode()));
  std::int32_t numerator = 4, denominator = 4;
  fDocument.GetTimeSignature(numerator, denominator);
  fDetailView->SetTimeSignatureAndLength(numerator, denominator, fDocument.GetBars(), fDocument.GetBeats());
  fDetailView->SetSilenceSelected(fDocument.IsSilenceSelectedOn());
  fDetailView->SetEditTool(ToolOf(fDocument.GetEditTool(), fDetailView->GetEditTool()));

  fVerticalRuler = NSLumShellGlue::MakeSharedView(
      new CVerticalWaveformRulerView(*this, layout.ruler, fDetailView->GetWaveformRect(false), stereo && !sum,
                                     "fVerticalWaveformRulerView", fDetailView->GetVerticalZoom()));

  // The buttons report back to this view, and ButtonRepeat tells them apart by address, so a new
  // button also needs a branch there.
  const auto button = [this](const TRect& rect, const char* icon, const char* buttonName) {
    return NSLumShellGlue::MakeSharedView(
        new COSLikePushButton(*this, rect, *this, GetSkinBitmapID(icon), buttonName));
  };
  fHorizontalZoomIn = button(layout.horizontalZoomIn, "ZoomInSymbol", "fHorizontalZoomInButton");
  fHorizontalZoomOut = button(layout.horizontalZoomOut, "ZoomOutSymbol", "fHorizontalZoomOutButton");
  fScrollLeft = button(layout.scrollLeft, "ScrollLeftSymbol", "fScrollLeftButton");
  fScrollRight = button(layout.scrollRight, "ScrollRightSymbol", "fScrollRightButton");
  fScrollLeft->SetRepeatInterval(kScrollRepeatMs);
  fScrollRight->SetRepeatInterval(kScrollRepeatMs);

  fFocusFrame = std::make_shared<CFocusFramedView>(*this, kFocusFrameListBox);
  fNavigator = std::make_shared<CWaveformNavigatorView>(*this, this, &fPeakTable, &fSampleValues, stereo);
  fFocusFrame->SetContentView(fNavigator);
  fFocusFrame->SetFrame(layout.focusFrame);
  fNavigator->SetMergeChannels(sum);
  UpdateNavigatorSampleInfo();

  fVerticalZoomIn = button(layout.verticalZoomIn, "ZoomInSymbol", "fVerticalZoomInButton");
  fVerticalZoomOut = button(layout.verticalZoomOut, "ZoomOutSymbol", "fVerticalZoomOutButton");
  fPeakMeter = NSLumShellGlue::MakeSharedView(
      new CPeakMeterView(*this, layout.peakMeter, fDocument, "fPeakMeterView"));
  fPeakMeter->SetStereo(stereo);

  // Needs the navigator and the horizontal buttons, which it updates. The vertical buttons get
  // their first state from the next call; later changes reach them through VerticalZoomChanged.
  SetVisibleRange(0, fSampleInfo.fFrameCount);
  UpdateVerticalZoomButtons();
  fDocument.AddListener(this);
  GetPreferences().AddListener(this);
}

// The idle client goes first because it calls back into this object and must not tick during
// teardown.
CWaveformDisplayGroupView::~CWaveformDisplayGroupView() {
  fFollowPlaybackClient.reset();
  GetPreferences().RemoveListener(this);
  fDocument.RemoveListener(this);
}

// ---- Sample data

void CWaveformDisplayGroupView::BuildSampleData() {
  // Refills the two members in place. The detail view and the navigator hold pointers to them, so
  // the members must keep their addresses and outlive any use by those views.
  BuildSampleValuesAndPeaks(fDocument.GetWaveSample(), fSampleValues, fPeakTable);
  ++fSampleDataBuilds;
}

// Takes a snapshot with the range set to the whole sample and a negative frame count turned into
// 0. DragTo limits the locators by the loop stored here, while the context menus read the loop
// from the document.
void CWaveformDisplayGroupView::BuildSampleInfo() {
  const CABCWaveSample& sample = fDocument.GetWaveSample();
  TWaveformSampleInfo info;
  info.fFrameCount = std::max(0, sample.GetFrameCount());
  info.fSampleRate = static_cast<std::int32_t>(sample.GetSampleRate());
  info.fStereo = sample.IsStereo() ? 1 : 0;
  info.fRangeFirst = 0;
  info.fRangeLast = info.fFrameCount;
  info.fHasLoop = 1;
  info.fLoopStart = fDocument.GetLoopStart();
  info.fLoopEnd = fDocument.GetLoopEnd();
  fSampleInfo = info;
}

// The order and filter used here define the slice indices of the detail view's callbacks.
// ResolveSlice repeats the same filter; changing one without the other would make clicks hit the
// wrong slice.
std::vector<CSlice> CWaveformDisplayGroupView::GetSlicesAboveThreshold() const {
  std::vector<CSlice> slices;
  const CSliceSequence& sequence = fDocument.GetSliceSequence();
  for (auto slice = sequence.Begin(); slice != sequence.End(); ++slice)
    if (sequence.IsSliceAboveThreshold(*slice)) slices.push_back(*slice);
  return slices;
}

// Turns an index of the filtered list back into a slice of the document. With three slices of
// which the second is below the threshold, index 1 gives the third. A negative or too large index
// gives null. The pointer refers to the document's own sequence, so callers copy the slice before
// they edit.
const CSlice* CWaveformDisplayGroupView::ResolveSlice(std::int64_t index) const {
  if (index < 0) return nullptr;
  const CSliceSequence& sequence = fDocument.GetSliceSequence();
  std::int64_t seen = 0;
  for (auto slice = sequence.Begin(); slice != sequence.End(); ++slice) {
    if (!sequence.IsSliceAboveThreshold(*slice)) continue;
    if (seen++ == index) return &*slice;
  }
  return nullptr;
}

// ---- Layout

CWaveformDisplayGroupView::TLayout CWaveformDisplayGroupView::LayoutChildren(const TRect& r) const {
  NSCorvane::TPixelSize meter = GetSkinImageSize(GetSkinBitmapID("PeakMeterStereo"));
  // The meter's picture, where the skin has none yet, at its drawn size.
  if (meter.width <= 0 || meter.height <= 0) meter = {28, 200};
  // Half of the picture's width is used for the meter. With the fallback of 28 pixels that is 14,
  // so the right column takes its minimum of 21 and the meter is set in by floor(7 / 2) = 3
  // pixels.
  const float meterWidth = static_cast<float>(meter.width / 2);
  const float w = std::max(meterWidth, 21.0f);
  // Height of the bottom row: the navigator plus the inset of its focus frame above and below.
  const float s = CWaveformNavigatorView::GetPreferredHeight() + 2 * GetFocusFrameInset(kFocusFrameListBox);
  TLayout layout;
  layout.ruler = TRect(r.left, r.top, r.left + kRulerWidth, r.bottom);
  // The detail view takes what the ruler, the right column and the bottom row leave over, and the
  // other rectangles except the ruler's are derived from its edges. In a window too small for them
  // it collapses to an empty rectangle instead of an inverted one.
  TRect d(r.left + kRulerWidth, r.top, r.right - w, r.bottom - (s + kBottomGap));
  if (d.bottom < d.top) d.bottom = d.top;
  if (d.right < d.left) d.right = d.left;
  layout.detail = d;
  layout.verticalZoomIn = TRect(d.right, d.top, d.right + w, d.top + kButtonSize);
  layout.verticalZoomOut = layout.verticalZoomIn;
  layout.verticalZoomOut.MoveDown(kButtonSize);
  // Bottom-aligned with the detail view in the column under the buttons;
  // where the column is lower than the meter it shrinks, never covering them.
  const float meterLeft = d.right + std::floor((w - meterWidth) / 2.0f);
  const float meterTop = std::max(d.bottom - static_cast<float>(meter.height), layout.verticalZoomOut.bottom);
  layout.peakMeter = TRect(meterLeft, meterTop, meterLeft + meterWidth, std::max(meterTop, d.bottom));
  const float top = d.bottom, bottom = d.bottom + s;
  layout.horizontalZoomIn = TRect(d.left, top, d.left + kButtonSize, bottom);
  layout.horizontalZoomOut = TRect(d.left + kButtonSize, top, d.left + 2 * kButtonSize, bottom);
  layout.scrollRight = TRect(d.right - kButtonSize, top, d.right, bottom);
  layout.scrollLeft = TRect(d.right - 2 * kButtonSize, top, d.right - kButtonSize, bottom);
  // The navigator fills the space between the button pairs. In a view 400 wide with a 21 pixel
  // column, the zoom buttons end at 78 and the scroll buttons begin at 331, so the frame spans 78
  // to 331. When the pairs meet, its width becomes 0, not negative.
  layout.focusFrame = TRect(layout.horizontalZoomOut.right, top,
                            std::max(layout.horizontalZoomOut.right, layout.scrollLeft.left), bottom);
  return layout;
}

void CWaveformDisplayGroupView::SetFrame(const TRect& frame) {
  if (MoveAndResize(frame) == 0) return;
  const TLayout layout = LayoutChildren(GetBounds());
  // The detail view must be resized before the ruler asks for its waveform rectangle and before
  // the zoom buttons are updated below, since both answers come from its new size.
  fDetailView->SetFrame(layout.detail);
  fVerticalRuler->SetFrame(layout.ruler);
  fHorizontalZoomIn->SetFrame(layout.horizontalZoomIn);
  fHorizontalZoomOut->SetFrame(layout.horizontalZoomOut);
  fFocusFrame->SetFrame(layout.focusFrame);
  fScrollLeft->SetFrame(layout.scrollLeft);
  fScrollRight->SetFrame(layout.scrollRight);
  fVerticalZoomIn->SetFrame(layout.verticalZoomIn);
  fVerticalZoomOut->SetFrame(layout.verticalZoomOut);
  fPeakMeter->SetFrame(layout.peakMeter);
  fVerticalRuler->SetWaveformRect(fDetailView->GetWaveformRect(false));
  // A new width changes the frames per pixel: the zoom buttons follow. What
  // can scroll depends on the visible range alone.
  UpdateHorizontalZoomButtons();
}

void CWaveformDisplayGroupView::FocusChanged(bool) { NSLumShellUtils::InvalidateCommandStatus(); }

// ---- Visible range

void CWaveformDisplayGroupView::SetVisibleRange(std::int32_t startFrame, std::int32_t endFrame) {
  const std::int32_t frames = fSampleInfo.fFrameCount;
  // Only ranges inside the sample, and never an empty one while there are frames.
  startFrame = std::clamp(startFrame, 0, frames);
  // Clamping the end against the corrected start turns a reversed pair into an empty range, which
  // is then widened by one frame. In a sample of 1000 frames, 500 to 200 becomes 500 to 501, and
  // 1000 to 1000 becomes 999 to 1000.
  endFrame = std::clamp(endFrame, startFrame, frames);
  if (endFrame == startFrame && frames > 0) {
    if (endFrame < frames)
      ++endFrame;
    else
      --startFrame;
  }
  // An unchanged range ends here without touching any child. A caller that changed something else,
  // such as the sample length, has to refresh the children itself.
  if (startFrame == fVisibleStart && endFrame == fVisibleEnd) return;
  fVisibleStart = startFrame;
  fVisibleEnd = endFrame;
  // The detail view has to know the new range first, because the states of the zoom and scroll
  // buttons are asked from it below.
  fDetailView->SetDisplayedRange(startFrame, endFrame);
  UpdateNavigatorRange();
  UpdateHorizontalZoomButtons();
  bool canScrollLeft = false, canScrollRight = false;
  fDetailView->CanScroll(canScrollLeft, canScrollRight);
  fScrollLeft->SetEnabled(canScrollLeft);
  fScrollRight->SetEnabled(canScrollRight);
}

void CWaveformDisplayGroupView::ZoomAll() { SetVisibleRange(0, fSampleInfo.fFrameCount); }

void CWaveformDisplayGroupView::ZoomToLoop() {
  SetVisibleRange(fDocument.GetLoopStart(), fDocument.GetLoopEnd());
}

// Passes -1, which is no frame of the sample, as the anchor. The detail view works out the new
// range and hands it back through SetVisibleRange.
void CWaveformDisplayGroupView::ZoomIn() { fDetailView->ZoomInAround(-1, 2); }

void CWaveformDisplayGroupView::ZoomOut() { fDetailView->ZoomOutAround(-1, 2); }

void CWaveformDisplayGroupView::ScrollToPositionMarker() { fDetailView->ScrollToPositionMarker(); }

// Tells whether the user is holding the detail view, a button or the navigator. Playback following
// checks this so that it does not scroll the picture away under a running drag.
bool CWaveformDisplayGroupView::IsAnyChildTracking() const {
  return fDetailView->IsTracking() || fHorizontalZoomIn->IsTracking() || fHorizontalZoomOut->IsTracking() ||
         fScrollLeft->IsTracking() || fScrollRight->IsTracking() || fVerticalZoomIn->IsTracking() ||
         fVerticalZoomOut->IsTracking() || fNavigator->IsTracking();
}

void CWaveformDisplayGroupView::UpdateHorizontalZoomButtons() {
  bool canZoomIn = false, canZoomOut = false;
  fDetailView->CanZoom(canZoomIn, canZoomOut);
  fHorizontalZoomIn->SetEnabled(canZoomIn);
  fHorizontalZoomOut->SetEnabled(canZoomOut);
}

void CWaveformDisplayGroupView::UpdateVerticalZoomButtons() {
  bool canZoomIn = false, canZoomOut = false;
  fDetailView->CanZoomVertically(canZoomIn, canZoomOut);
  fVerticalZoomIn->SetEnabled(canZoomIn);
  fVerticalZoomOut->SetEnabled(canZoomOut);
}

// The navigator works with fractions of the sample: frames 250 to 750 of 1000 become 0.25 to 0.75,
// with the full height from 0 to 1. The division is done in double, and an empty sample shows the
// full range instead of dividing by zero.
void CWaveformDisplayGroupView::UpdateNavigatorRange() {
  const double frames = fSampleInfo.fFrameCount;
  NSNavigator::TNavigatorRange range{0, 0, 1, 1};
  if (frames > 0) range = {fVisibleStart / frames, 0, fVisibleEnd / frames, 1};
  fNavigator->SetVisibleRange(range);
}

void CWaveformDisplayGroupView::UpdateNavigatorSampleInfo() {
  fNavigator->SetSampleLength(fSampleInfo.fFrameCount);
  fNavigator->SetLoop(fSampleInfo.HasLoop(), fSampleInfo.fLoopStart, fSampleInfo.fLoopEnd);
}

// Scrolling goes by 16 pixels, not by a number of frames, so the step on screen stays the same at
// different zoom levels.
void CWaveformDisplayGroupView::ButtonRepeat(COSLikePushButton& button, std::int64_t) {
  if (&button == fHorizontalZoomIn.get()) fDetailView->ZoomInAround(-1, 2);
  if (&button == fHorizontalZoomOut.get()) fDetailView->ZoomOutAround(-1, 2);
  if (&button == fScrollLeft.get()) fDetailView->ScrollLeftByPixels(16);
  if (&button == fScrollRight.get()) fDetailView->ScrollRightByPixels(16);
  // The detail view reports a changed zoom to VerticalZoomChanged, which
  // updates the buttons and the ruler.
  if (&button == fVerticalZoomIn.get()) fDetailView->VerticalZoomIn(1.25);
  if (&button == fVerticalZoomOut.get()) fDetailView->VerticalZoomOut(1.25);
}

// ---- Document and preferences

void CWaveformDisplayGroupView::OnParametersChanged() {
  fDetailView->SetSilenceSelected(fDocument.IsSilenceSelectedOn());
}

// The notification does not say which attribute changed, so time signature, length, tool and ruler
// mode are all sent again.
void CWaveformDisplayGroupView::OnViewAttributesChanged() {
  std::int32_t numerator = 4, denominator = 4;
  fDocument.GetTimeSignature(numerator, denominator);
  fDetailView->SetTimeSignatureAndLength(numerator, denominator, fDocument.GetBars(), fDocument.GetBeats());
  fDetailView->SetEditTool(ToolOf(fDocument.GetEditTool(), fDetailView->GetEditTool()));
  fDetailView->SetRulerMode(RulerModeOf(fDocument.GetRulerUnit(), fDetailView->GetRulerMode()));
}

void CWaveformDisplayGroupView::AfterSampleOrSlicesChanged(bool sampleChanged) {
  // The float values and the peak table follow the sample only: a slice
  // edit (each sensitivity step, each drag step) leaves them alone.
  if (sampleChanged) BuildSampleData();
  BuildSampleInfo();
  // The visible range survives as long as it fits. With 4000 to 8000 visible, a new length of
  // 10000 keeps it, while a length of 6000 shows the whole sample, 0 to 6000.
  std::int32_t start = fVisibleStart, end = fVisibleEnd;
  if (fSampleInfo.fFrameCount < fVisibleEnd) {
    start = 0;
    end = fSampleInfo.fFrameCount;
  }
  // The new description goes out before the range, so that the detail view judges zooming and
  // scrolling by the new length.
  fDetailView->SetSampleInfo(fSampleInfo);
  UpdateNavigatorSampleInfo();
  if (sampleChanged) {
    SetVisibleRange(start, end);
    // Needed even after SetVisibleRange, which returns early when the frames are the same. Frames
    // 0 to 1000 are half of a sample of 2000 but a quarter of one of 4000, so the navigator's
    // fractions can change while the range does not.
    UpdateNavigatorRange();
    const bool sum = GetPreferences().GetViewStereoFilesAsSumOfLR();
    fNavigator->SetStereo(fSampleInfo.IsStereo());
    fNavigator->InvalidateWaveform();
    fVerticalRuler->SetTwoLanes(fSampleInfo.IsStereo() && !sum);
    fPeakMeter->SetStereo(fSampleInfo.IsStereo());
  } else {
    fNavigator->InvalidateWaveform();
    SetVisibleRange(start, end);
    fDetailView->SetSlices(GetSlicesAboveThreshold());
  }
}

void CWaveformDisplayGroupView::OnWaveSampleChanged() { AfterSampleOrSlicesChanged(true); }

void CWaveformDisplayGroupView::OnSlicesChanged() { AfterSampleOrSlicesChanged(false); }

void CWaveformDisplayGroupView::OnPlaybackStateChanged() {
  // Must be read before the marker is moved below; the comparison further down decides whether the
  // position really changed while stopped.
  const std::int32_t old = fDetailView->GetPositionMarkerFrame();
  const std::int32_t position = fDocument.GetPlayPosition();
  fDetailView->SetPositionMarkerFrame(position);
  fNavigator->SetPlayPosition(position);
  const bool follow = GetPreferences().GetFollowPlaybackPosition();
  // The idle client exists exactly while playback is being followed with ticks. It is created
  // once, and further notifications during playback leave it running.
  if (fDocument.IsPlaying()) {
    if (!fFollowPlaybackClient)
      fFollowPlaybackClient = std::make_unique<NSCorvane::CIdleClient<CWaveformDisplayGroupView>>(
          22, this, &CWaveformDisplayGroupView::FollowPlaybackTick, false);
    return;
  }
  // A client that still exists here means playback has just ended, and the view then goes to the
  // final position even during a drag. Without one, the position was moved while stopped, and the
  // view follows only if it differs and nothing is being dragged. The client is released after
  // this test because the test depends on it.
  if ((fFollowPlaybackClient && follow) ||
      (!fFollowPlaybackClient && position != old && follow && !IsAnyChildTracking()))
    fDetailView->ScrollToPositionMarker();
  fFollowPlaybackClient.reset();
}

// The marker moves on each tick whatever the preference says; only the scrolling depends on it and
// pauses while a child is tracking.
void CWaveformDisplayGroupView::FollowPlaybackTick() {
  const std::int32_t position = fDocument.GetPlayPosition();
  fDetailView->SetPositionMarkerFrame(position);
  fNavigator->SetPlayPosition(position);
  if (GetPreferences().GetFollowPlaybackPosition() && !IsAnyChildTracking())
    fDetailView->ScrollToPositionMarker();
}

// Only the way of drawing changes, so neither the sample values nor the peaks are rebuilt. The
// ruler shows two lanes just when the sample is stereo and not shown as a sum.
void CWaveformDisplayGroupView::DisplayPreferencesChanged() {
  const bool sum = GetPreferences().GetViewStereoFilesAsSumOfLR();
  fDetailView->SetShowStereoAsSum(sum);
  fNavigator->SetMergeChannels(sum);
  fVerticalRuler->SetTwoLanes(fSampleInfo.IsStereo() && !sum);
}

// ---- Editing through the detail view

void CWaveformDisplayGroupView::SetLoopLocators(std::int32_t startFrame, std::int32_t endFrame) {
  Undoable::SetLoopStart(fDocument, startFrame);
  Undoable::SetLoopEnd(fDocument, endFrame);
}

void CWaveformDisplayGroupView::ToggleSlice(std::int64_t index) {
  const CSlice* slice = ResolveSlice(index);
  if (!slice) return;
  // Works on a copy because the pointer leads into the sequence that the edit is about to change.
  const CSlice copy = *slice;
  if (copy.IsSelected())
    Undoable::DeselectSlice(fDocument, copy);
  else
    Undoable::SelectSlice(fDocument, copy, true);
  Undoable::CloseUndoStep(fDocument);
}

// Pen, click and slice drags act at once on the press. For the locators only the kind is recorded,
// and their first change comes with DragTo.
void CWaveformDisplayGroupView::BeginDrag(std::int32_t kind, std::int64_t index, std::int32_t frame) {
  fDragKind = kind;
  const std::int32_t lastFrame = std::max(0, fSampleInfo.fFrameCount - 1);
  switch (kind) {
    case kDragPen:
      // The inserted slice is a complete undo step of its own. DragTo has no case for the pen, so
      // moving on after the press changes nothing.
      Undoable::InsertLockedSlice(fDocument, std::clamp(frame, 0, lastFrame));
      Undoable::CloseUndoStep(fDocument);
      break;
    case kDragClick:
      // Forgets the slice of the previous click, so that pressing the same slice again makes it
      // sound again.
      fLastAuditionedSlice = -1;
      AuditionSliceAt(frame);
      break;
    case kDragSlice: {
      // Reset before the lookup, so that a slice that cannot be resolved leaves no old index for
      // DragTo to move.
      fDraggedSliceIndex = -1;
      const CSlice* slice = ResolveSlice(index);
      if (!slice) break;
      const CSliceSequence& sequence = fDocument.GetSliceSequence();
      // From here on the drag uses the index in the full sequence, because DragTo steps through it
      // without the threshold filter. It is taken before the edit below, while the pointer is
      // still known to fit the sequence.
      fDraggedSliceIndex = IndexOf(sequence, slice);
      const CSlice copy = *slice;
      switch (fDocument.GetEditTool()) {
        case 686: Undoable::ToggleSliceMuted(fDocument, copy); break;
        case 687: Undoable::ToggleSliceLocked(fDocument, copy); break;
        default: Undoable::SelectSliceBeforeMove(fDocument, copy); break;
      }
      break;
    }
    default: break;
  }
}

void CWaveformDisplayGroupView::DragTo(std::int32_t frame) {
  const std::int32_t frames = fSampleInfo.fFrameCount;
  const CSliceSequence& sequence = fDocument.GetSliceSequence();
  switch (fDragKind) {
    case kDragLeftLocator: {
      // The left locator stays at least one frame before the loop end. With the end at 1000 and
      // the pointer at 1200, it stops at 999; a boundary found at 1000 is refused and one at 996
      // is taken.
      const std::int32_t limit = fSampleInfo.fLoopEnd - 1;
      std::int32_t f = std::clamp(std::min(frame, limit), 0, std::max(0, frames - 1));
      if (!IsSnapOff()) {
        // Snapping may not carry the locator past the other one.
        const std::int32_t snapped = sequence.FindNearestActiveBoundary(f, frames);
        if (snapped >= 0 && snapped <= limit) f = snapped;
      }
      Undoable::SetLoopStart(fDocument, f);
      break;
    }
    case kDragRightLocator: {
      // Mirror of the left locator: at least one frame after the loop start, so a start of 1000
      // and a pointer at 900 give 1001. This locator may stand at the frame count itself, since it
      // marks the end after the last frame.
      const std::int32_t limit = fSampleInfo.fLoopStart + 1;
      std::int32_t f = std::clamp(std::max(frame, limit), 0, frames);
      if (!IsSnapOff()) {
        const std::int32_t snapped = sequence.FindNearestActiveBoundary(f, frames);
        if (snapped >= limit && snapped <= frames) f = snapped;
      }
      Undoable::SetLoopEnd(fDocument, f);
      break;
    }
    case kDragSlice: {
      const std::int32_t tool = fDocument.GetEditTool();
      // With the mute and lock tools the press already did the work, so moves are ignored. The
      // index is checked on each move because the sequence may have changed since the last one.
      if ((tool != 685 && tool != 688) || fDraggedSliceIndex < 0 ||
          fDraggedSliceIndex >= sequence.GetSliceCount())
        break;
      const std::int32_t target = std::clamp(frame, 0, std::max(0, frames - 1));
      const CSlice dragged = *std::next(sequence.Begin(), fDraggedSliceIndex);
      // Another slice at the target keeps its place, and so does the dragged one.
      const CSlice* there = nullptr;
      if (sequence.FindSliceAt(target, there) && there->GetPosition() != dragged.GetPosition()) break;
      if (target == dragged.GetPosition()) break;
      Undoable::MoveSlice(fDocument, dragged, target);
      // The move can change the slice's place in the order, so its index is looked up again by the
      // target position. If it is not found, -1 makes the rest of the drag do nothing.
      const CSliceSequence& moved = fDocument.GetSliceSequence();
      const CSlice* now = nullptr;
      fDraggedSliceIndex = moved.FindSliceAt(target, now) ? IndexOf(moved, now) : -1;
      break;
    }
    case kDragClick: AuditionSliceAt(frame); break;
    default: break;
  }
}

// The moves of a locator or slice leave their undo step open; closing it here joins the whole drag
// into one step.
void CWaveformDisplayGroupView::EndDrag() {
  Undoable::CloseUndoStep(fDocument);
  fDragKind = kDragNone;
  fDraggedSliceIndex = -1;
}

// Plays the slice under the frame once and stays silent while the pointer remains in it. The
// remembered value is the slice's start frame, not an index. Leaving the sample does not clear it,
// so coming back to the same slice within one drag does not play it again.
void CWaveformDisplayGroupView::AuditionSliceAt(std::int32_t frame) {
  if (GetAudioCardManager().IsPlaybackBlocked() || !fDocument.HasPlayableSlices()) return;
  if (frame < 0 || frame >= fDocument.GetWaveSample().GetFrameCount()) return;
  const std::int32_t start = fDocument.GetPlaybackSliceStartAt(frame);
  if (start == fLastAuditionedSlice) return;
  fDocument.PlaySliceAt(start);
  fLastAuditionedSlice = start;
}

void CWaveformDisplayGroupView::SetSelection(std::int32_t startFrame, std::int32_t endFrame,
                                             std::int32_t phase, bool extend) {
  // The selection at the start is kept and passed to each move, so every move is worked out from
  // the same base and not from the result of the previous one. The extend flag counts only in the
  // first phase, and the frames only while moving.
  switch (phase) {
    case kSelectionBegin: fInitialSelection = Undoable::BeginSliceRangeSelection(fDocument, extend); break;
    case kSelectionMoved:
      Undoable::SelectSlicesInRange(fDocument, startFrame, endFrame, fInitialSelection);
      break;
    case kSelectionEnded:
      fInitialSelection.clear();
      Undoable::CloseUndoStep(fDocument);
      break;
    default: break;
  }
}

// The position goes to the start of the playback slice at the frame, not to the frame itself. It
// is written only when it differs, so clicking within the current slice changes nothing.
void CWaveformDisplayGroupView::SetPositionMarker(std::int32_t frame) {
  const std::int32_t start = fDocument.GetPlaybackSliceStartAt(frame);
  if (start != fDocument.GetPlayPosition()) fDocument.SetPlayPosition(start);
}

void CWaveformDisplayGroupView::VerticalZoomChanged(double zoom) {
  UpdateVerticalZoomButtons();
  fVerticalRuler->SetVerticalZoom(zoom);
}

// ---- Context menus

std::vector<NSLumShell::TMenuItem> CWaveformDisplayGroupView::BuildSliceContextMenu(
    std::int64_t index) const {
  std::vector<NSLumShell::TMenuItem> items;
  const CSlice* slice = ResolveSlice(index);
  if (!slice) return items;
  const CSliceSequence& sequence = fDocument.GetSliceSequence();
  // Counts selected slices above the threshold to choose the wording. SliceContextMenu selects the
  // clicked slice before building the menu, so that slice is already part of the count.
  std::int32_t selected = 0;
  for (auto s = sequence.Begin(); s != sequence.End(); ++s)
    if (s->IsSelected() && sequence.IsSliceAboveThreshold(*s)) ++selected;
  const bool plural = selected >= 2;
  const std::int32_t position = slice->GetPosition();
  const std::int32_t loopStart = fDocument.GetLoopStart(), loopEnd = fDocument.GetLoopEnd();
  // The strings come in pairs with the plural first: for locking, 21000 is used from two selected
  // slices on and 21001 otherwise. Whether the menu offers lock or unlock, mute or unmute, depends
  // on the clicked slice alone.
  const auto form = [plural](std::uint16_t pluralNumber) {
    return static_cast<std::uint16_t>(plural ? pluralNumber : pluralNumber + 1);
  };
  if (!slice->IsLocked())
    items.push_back(MenuItem(form(21000), kCommandLockSlices));
  else
    items.push_back(MenuItem(form(21002), kCommandUnlockSlices));
  if (!slice->IsHidden())
    items.push_back(MenuItem(form(21004), kCommandMuteSlices));
  else
    items.push_back(MenuItem(form(21006), kCommandUnmuteSlices));
  items.push_back(Separator());
  items.push_back(MenuItem(form(21008), kCommandDeleteSlices));
  // Locator items are offered for a single slice where they would change the loop and keep it in
  // order. With a loop from 1000 to 5000, a slice at 3000 gets both, one at 500 only the left, one
  // at 6000 only the right, and one at 1000 or 5000 neither.
  if (!plural) {
    // The separator only stands before locator items that are there.
    const bool left = position != loopStart && position < loopEnd;
    const bool right = position != loopEnd && loopStart < position;
    if (left || right) items.push_back(Separator());
    if (left) items.push_back(MenuItem(21010, kCommandLeftLocatorHere));
    if (right) items.push_back(MenuItem(21011, kCommandRightLocatorHere));
  }
  return items;
}

// The locator commands need the position of the clicked slice and are handled here. Other commands
// carry no position and go through the general dispatch.
void CWaveformDisplayGroupView::DoSliceMenuCommand(std::int32_t command, std::int32_t slicePosition) {
  switch (command) {
    case kCommandLeftLocatorHere:
      Undoable::SetLoopStart(fDocument, slicePosition);
      Undoable::CloseUndoStep(fDocument);
      break;
    case kCommandRightLocatorHere:
      Undoable::SetLoopEnd(fDocument, slicePosition);
      Undoable::CloseUndoStep(fDocument);
      break;
    default: DispatchCommand(command); break;
  }
}

// Translates the chosen row into its command ID. An empty menu, no choice and a row outside the
// list all give 0, which the callers take as nothing to do.
std::int32_t CWaveformDisplayGroupView::ChooseFromMenu(const NSLumShell::TMouseEvent& event,
                                                       const std::vector<NSLumShell::TMenuItem>& items) {
  if (items.empty()) return 0;
  std::int32_t chosen = -1;
  if (!TrackPopupMenu(NSCorvane::TPoint(static_cast<float>(event.x), static_cast<float>(event.y)),
                      event.clickCount == 1, items, chosen))
    return 0;
  if (chosen < 0 || chosen >= static_cast<std::int32_t>(items.size())) return 0;
  return items[static_cast<std::size_t>(chosen)].commandID;
}

void CWaveformDisplayGroupView::SliceContextMenu(const NSLumShell::TMouseEvent& event, std::int64_t index) {
  const CSlice* slice = ResolveSlice(index);
  if (!slice) return;
  const CSlice copy = *slice;
  // Selecting comes before the menu is built because its wording depends on the number of selected
  // slices. The copy supplies the position afterwards, when the original pointer may no longer be
  // valid.
  Undoable::SelectSlice(fDocument, copy, false);
  Undoable::CloseUndoStep(fDocument);
  const std::int32_t command = ChooseFromMenu(event, BuildSliceContextMenu(index));
  if (command != 0) DoSliceMenuCommand(command, copy.GetPosition());
}

std::vector<NSLumShell::TMenuItem> CWaveformDisplayGroupView::BuildWaveformContextMenu(
    std::int32_t frame, std::int32_t& outRegionStart, std::int32_t& outRegionEnd) const {
  std::vector<NSLumShell::TMenuItem> items;
  const CSliceSequence& sequence = fDocument.GetSliceSequence();
  // Finds the region between neighbouring active slices that holds the frame, relying on ascending
  // positions. With active slices at 1000 and 3000, frame 500 gives 0 to 1000 and frame 2000 gives
  // 1000 to 3000. Frame 4000 has no active slice after it, so no menu appears and the output
  // values stay untouched.
  std::int32_t p = 0, q = -1;
  for (auto slice = sequence.Begin(); slice != sequence.End(); ++slice) {
    if (!sequence.IsSliceActive(*slice)) continue;
    const std::int32_t position = slice->GetPosition();
    if (p <= frame && frame < position) {
      q = position;
      break;
    }
    p = position;
  }
  if (q < 0) return items;
  outRegionStart = p;
  outRegionEnd = q;
  const std::int32_t loopStart = fDocument.GetLoopStart(), loopEnd = fDocument.GetLoopEnd();
  // Each locator item appears only if it would change the loop without reversing it. For a loop
  // from 1000 to 3000 and the region 3000 to 4000, the left item is missing, while the right one
  // and the loop-to-region item are offered. If region and loop are equal, just the zoom items
  // remain.
  if (p != loopStart && p < loopEnd) items.push_back(MenuItem(21012, kCommandLeftLocatorHere));
  if (q != loopEnd && p >= loopStart) items.push_back(MenuItem(21013, kCommandRightLocatorHere));
  if (p != loopStart || q != loopEnd) items.push_back(MenuItem(21014, kCommandLoopToRegion));
  if (!items.empty()) items.push_back(Separator());
  items.push_back(MenuItem(21017, kCommandZoomAll));
  items.push_back(MenuItem(21016, kCommandZoomToLoop));
  items.push_back(MenuItem(21015, kCommandZoomToRegion));
  return items;
}

void CWaveformDisplayGroupView::DoWaveformMenuCommand(std::int32_t command, std::int32_t regionStart,
                                                      std::int32_t regionEnd) {
  switch (command) {
    case kCommandLeftLocatorHere: Undoable::SetLoopStart(fDocument, regionStart); break;
    case kCommandRightLocatorHere: Undoable::SetLoopEnd(fDocument, regionEnd); break;
    case kCommandLoopToRegion: Undoable::SetLoopRange(fDocument, regionStart, regionEnd); break;
    // Zooming and dispatched commands return directly; only the loop edits above reach the closing
    // of the undo step.
    case kCommandZoomToRegion: SetVisibleRange(regionStart, regionEnd); return;
    default: DispatchCommand(command); return;
  }
  Undoable::CloseUndoStep(fDocument);
}

void CWaveformDisplayGroupView::WaveformContextMenu(const NSLumShell::TMouseEvent& event,
                                                    std::int32_t frame) {
  std::int32_t start = 0, end = 0;
  // Building the menu fills in the region as well. A command other than 0 requires a menu with
  // items, so the region is valid whenever it is used.
  const std::int32_t command = ChooseFromMenu(event, BuildWaveformContextMenu(frame, start, end));
  if (command != 0) DoWaveformMenuCommand(command, start, end);
}

// ---- Navigator

float CWaveformDisplayGroupView::GetDetailWaveformWidth() const {
  return fDetailView->GetWaveformRect(false).GetWidth();
}

float CWaveformDisplayGroupView::GetNavigatorGripWidth() const {
  return fNavigator->GetNavigator().GetGripArea().GetWidth();
}

void CWaveformDisplayGroupView::BackgroundClicked(NSNavigator::CNavigatorView&, double x, double) {
  const std::int32_t frames = fSampleInfo.fFrameCount;
  const std::int32_t length = fVisibleEnd - fVisibleStart;
  // Centres the visible range on the clicked fraction x and keeps its length. With 10000 frames,
  // 2000 of them visible, x = 0.3 gives 2000 to 4000, and x = 0.95 is pushed back from 8500 to
  // 8000 so that the range ends at the last frame.
  const double centre = std::min(frames * x + 0.5 - length * 0.5, 2147483647.0);
  const std::int32_t start = std::clamp(TruncateToFrame(centre), 0, std::max(0, frames - length));
  SetVisibleRange(start, start + length);
}

void CWaveformDisplayGroupView::GripDragBegan(NSNavigator::CNavigatorView&,
                                              const NSLumShell::TMouseEvent& event) {
  // The movements that follow are measured from the press, so the origin starts at zero. Mode 0
  // scrolls, while modes 1 and 2 scroll more finely and also zoom vertically; 1 comes from the
  // modifier key and 2 from a double click.
  fNavigatorDragStartFrame = fVisibleStart;
  fNavigatorDragOrigin = fNavigatorDragLast = NSCorvane::TPoint(0, 0);
  if (NSLumShellUtils::IsDoubleClick(event))
    fNavigatorDragMode = 2;
  else
    fNavigatorDragMode = NSLumShellUtils::IsModifierBit1Down(event.modifiers) ? 1 : 0;
}

// Switches between modes 0 and 1 during a drag, while the double-click mode stays as it is. Start
// frame and origin are renewed together, since the new speed would otherwise be applied to the
// whole distance already covered.
void CWaveformDisplayGroupView::ModifiersChanged(std::uint32_t modifiers) {
  const bool fine = NSLumShellUtils::IsModifierBit1Down(modifiers);
  const std::int32_t old = fNavigatorDragMode;
  if (fine && fNavigatorDragMode == 0) fNavigatorDragMode = 1;
  if (!fine && fNavigatorDragMode == 1) fNavigatorDragMode = 0;
  if (fNavigatorDragMode != old) {
    // The move goes on from where it is, without a jump.
    fNavigatorDragStartFrame = fVisibleStart;
    fNavigatorDragOrigin = fNavigatorDragLast;
  }
}

void CWaveformDisplayGroupView::GripMoved(NSNavigator::CNavigatorView&, float dx, float dy) {
  const NSCorvane::TPoint previous = fNavigatorDragLast;
  // Stored even when the move is ignored below, because ModifiersChanged takes it as the new
  // origin.
  fNavigatorDragLast = NSCorvane::TPoint(dx, dy);
  const double frames = fSampleInfo.fFrameCount;
  const double area = GetNavigatorGripWidth();
  if (!(frames > 0) || !(area > 0)) return;
  if (dx != previous.x) {
    const double length = fVisibleEnd - fVisibleStart;
    // Share of the sample per pixel. With 10000 frames over 500 pixels, a pixel moves 20 frames;
    // in the fine modes with 1000 frames visible it is 5 * (1000 / 500) = 10. The minimum keeps
    // the fine speed from exceeding the normal one, so it matters when less than a fifth of the
    // sample is visible.
    double r = 1.0 / area;
    if (fNavigatorDragMode != 0) r = std::min(r, 5.0 * (length / area) / frames);
    const double moved = std::floor((dx - fNavigatorDragOrigin.x) * r * frames + 0.5);
    const double start = std::min(fNavigatorDragStartFrame + moved, 2147483647.0);
    const std::int32_t first = std::clamp(
        TruncateToFrame(start), 0, std::max(0, fSampleInfo.fFrameCount - static_cast<std::int32_t>(length)));
    SetVisibleRange(first, fVisibleEnd + first - fVisibleStart);
  }
  // The vertical origin follows the pointer while no zoom takes place, so that height gained
  // during plain scrolling does not cause a sudden zoom later.
  if (dy == previous.y || fNavigatorDragMode == 0) {
    fNavigatorDragOrigin.y = dy;
    return;
  }
  const double width = GetDetailWaveformWidth();
  if (!(width > 0)) return;
  const double length = fVisibleEnd - fVisibleStart;
  // The length changes by one percent per vertical pixel, compounded: 10 pixels give a factor of
  // about 1.105. It never asks for less than a sixteenth of a frame per pixel, which is 50 frames
  // at a width of 800.
  const double factor = std::pow(1.01, static_cast<double>(dy - fNavigatorDragOrigin.y));
  const double newLength = width * std::max(1.0 / 16.0, (length / width) * factor);
  const double centre = (static_cast<double>(fVisibleStart) + fVisibleEnd) * 0.5;
  const double start = std::max(0.0, centre - newLength / 2.0);
  const double end = std::min(frames, centre + newLength / 2.0);
  // If no whole frame changes, the origin stays where it is, so that small movements add up until
  // one does.
  if (TruncateToFrame(start) == fVisibleStart && TruncateToFrame(end) == fVisibleEnd) return;
  SetVisibleRange(TruncateToFrame(start), TruncateToFrame(end));
  // After a zoom, both axes count from here; the scroll would otherwise continue from a start
  // frame that belongs to the old length.
  fNavigatorDragStartFrame = TruncateToFrame(start);
  fNavigatorDragOrigin = NSCorvane::TPoint(dx, dy);
}

// Records the range and the grip width in whole pixels: 2500 of 10000 frames over 500 pixels give
// 125. GripResized calculates from these values and the total movement, so rounding errors do not
// build up from move to move.
void CWaveformDisplayGroupView::GripResizeBegan(NSNavigator::CNavigatorView&) {
  fResizeStartRange[0] = fVisibleStart;
  fResizeStartRange[1] = fVisibleEnd;
  const double frames = fSampleInfo.fFrameCount;
  // In double precision: whole numbers would give 0 for every partial range.
  fResizeStartWidth =
      frames > 0 ? std::floor((fVisibleEnd - fVisibleStart) / frames * GetNavigatorGripWidth() + 0.5) : 0.0;
}

void CWaveformDisplayGroupView::GripResized(NSNavigator::CNavigatorView&, std::int32_t edge, bool symmetric,
                                            float dx, float) {
  const double n = fSampleInfo.fFrameCount;
  const double area = GetNavigatorGripWidth();
  if (!(n > 0) || !(area > 0) || (edge != 2 && edge != 3)) return;
  const double s0 = fResizeStartRange[0], e0 = fResizeStartRange[1];
  const double w0 = fResizeStartWidth;
  // A symmetric resize moves both edges, so the width changes by twice the movement and the fixed
  // point c is the centre. Otherwise c is the opposite edge: the start when edge 3 moves, the end
  // when edge 2 moves.
  const double k = symmetric ? 2.0 : 1.0;
  const double c = symmetric ? std::trunc((s0 + e0) * 0.5 + 0.5) : (edge == 3 ? s0 : e0);
  // Rounds pixels to frames, then halves the result for a symmetric resize, since lengths are
  // measured from the centre there. With 10000 frames over 500 pixels, 150 pixels give 3000, or
  // 1500 when symmetric.
  const auto toFrames = [&](double pixels) { return std::trunc(std::trunc(n * (pixels / area) + 0.5) / k); };
  bool hasLength = false;
  double length = 0, excess = 0;
  if (edge == 3) {
    if (w0 >= kGripResizeFloor) {
      // For a range of 2500 to 5000 the grip is 125 pixels wide; 25 pixels more make 150, hence
      // 3000 frames and a new end of 5500.
      const double w = w0 + dx * k;
      hasLength = true;
      if (w >= kMinimumGripWidth) {
        const double m = c + toFrames(w);
        length = k * (std::min(n, m) - c);
      } else {
        // The length stops at that of a 21 pixel grip, here 420 frames, and the missing pixels are
        // passed on as excess. A width of 11 leaves an excess of 10.
        length = k * toFrames(kMinimumGripWidth);
        excess = std::trunc(kMinimumGripWidth - w);
      }
    } else {
      // A grip that began at its minimum width is resized by percentage alone. Dragging outwards
      // gives a negative excess, which makes the range grow below.
      excess = std::trunc(-dx * k);
    }
  } else {
    if (w0 > kGripResizeFloor) {
      const double w = w0 - dx * k;
      hasLength = true;
      if (w >= kMinimumGripWidth) {
        const double l = std::max(0.0, c - toFrames(w));
        length = k * (c - l);
      } else {
        const double l = std::max(0.0, c - toFrames(kMinimumGripWidth));
        length = k * (c - l);
        // If the smallest grip already reaches the first frame, the excess is dropped and the
        // range does not shrink further.
        excess = l < 1 ? 0.0 : std::trunc(kMinimumGripWidth - w);
      }
    } else {
      excess = std::trunc(dx * k);
    }
  }
  // The same limit of a sixteenth of a frame per pixel as in GripMoved, but never more than the
  // sample has, so short samples can still be shown whole.
  const double minimum = std::min(n, std::floor(GetDetailWaveformWidth() / 16.0));
  double t = s0, r = e0;
  if (hasLength) {
    length = std::max(length, minimum);
    if (symmetric) {
      r = c + std::trunc(length / 2);
      t = c - std::trunc(length / 2);
    } else if (edge == 3) {
      r = c + length;
    } else {
      t = c - length;
    }
  }
  if (excess != 0) {
    const double u = std::floor(r - t);
    // Each pixel of excess changes the length by two percent: 420 frames with an excess of 10
    // become about 345. This lets the range become smaller than the grip can show.
    const double shrunk = std::max(minimum, u * std::pow(1.02, -excess));
    if (symmetric) {
      const double m = std::floor((t + r) / 2);
      t = m - shrunk / 2;
      r = m + shrunk / 2;
    } else if (edge == 3) {
      r = t + shrunk;
    } else {
      t = r - shrunk;
    }
  }
  // The edges are cut to the sample separately, so a range that grows past one end loses that part
  // instead of being shifted.
  SetVisibleRange(TruncateToFrame(std::max(0.0, t)), TruncateToFrame(std::min(n, r)));
}

}  // namespace NSSnipora
