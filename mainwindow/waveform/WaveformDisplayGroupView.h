// The waveform editor of a document window: lays out the detail view, the
// level ruler, the navigator, the zoom and scroll buttons and the output
// meter; turns the document's sample into the float values and the peak
// table that all waveform drawing uses; keeps the visible frame range; and
// turns what the children report into document edits, play-position changes,
// auditions and new visible ranges.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/SniporaDocument.h"
#include "document/preferences/Preferences.h"
#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/lengthy/IdleManager.h"
#include "gui/glue/FocusFramedView.h"
#include "gui/glue/OSLikePushButton.h"
#include "gui/glue/ViewGlue.h"
#include "mainwindow/toolbars/MeterViews.h"
#include "mainwindow/waveform/Navigator.h"
#include "mainwindow/waveform/WaveformDetailView.h"
#include "mainwindow/waveform/WaveformDrawing.h"

// This class lives in the global namespace while CVerticalWaveformRulerView below is in NSSnipora;
// moving either declaration across the namespace line would declare a different, undefined type.
// Forward declarations are enough here because std::shared_ptr can hold a type that is still
// incomplete.
class CWaveformNavigatorView;

namespace NSSnipora {

class CVerticalWaveformRulerView;

// Commands of the context menus.
inline constexpr std::int32_t kCommandLockSlices = 20250;
// The command numbers have to stay distinct within a menu, because the Do...MenuCommand methods
// receive just the number. 0 is taken as well: ChooseFromMenu returns it when no item was chosen.
inline constexpr std::int32_t kCommandUnlockSlices = 20251;
inline constexpr std::int32_t kCommandMuteSlices = 20252;
inline constexpr std::int32_t kCommandUnmuteSlices = 20253;
inline constexpr std::int32_t kCommandLeftLocatorHere = 20254;
inline constexpr std::int32_t kCommandRightLocatorHere = 20255;
inline constexpr std::int32_t kCommandLoopToRegion = 20270;
inline constexpr std::int32_t kCommandZoomAll = 20304;
inline constexpr std::int32_t kCommandZoomToLoop = 20305;
inline constexpr std::int32_t kCommandZoomToRegion = 20310;
inline constexpr std::int32_t kCommandDeleteSlices = 50014;

// The document and preferences listener bases are private, so outside code cannot treat the view
// as one of those listeners or call its notifications directly. The handler bases are public, so
// the view can be passed as the handler of its detail view, navigator and buttons.
class CWaveformDisplayGroupView final : public NSLumShellGlue::CABCView,
                                        public ILayoutableView,
                                        private IDocumentListener,
                                        private IPreferencesListener,
                                        public IWaveformDetailViewHandler,
                                        public NSNavigator::INavigatorHandler,
                                        public IOSPushButtonBehaviour {
 public:
  CWaveformDisplayGroupView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                            CSniporaDocument& document, const char* name);
  ~CWaveformDisplayGroupView() override;

  // The one place the visible range changes.
  void SetVisibleRange(std::int32_t startFrame, std::int32_t endFrame) override;
  void ZoomAll();
  void ZoomToLoop();
  void ZoomIn();
  void ZoomOut();
  void ScrollToPositionMarker();
  bool IsAnyChildTracking() const;

  // Hands out a modifiable document even from a const view: constness covers the view's own
  // members, not the document it refers to.
  CSniporaDocument& GetDocument() const noexcept { return fDocument; }
  std::int32_t GetVisibleStart() const { return fVisibleStart; }
  std::int32_t GetVisibleEnd() const { return fVisibleEnd; }
  const TSampleValues& GetSampleValues() const { return fSampleValues; }
  const TPeakTable& GetPeakTable() const { return fPeakTable; }
  // This getter and the child getters after it dereference their pointer without a test, so they
  // may be called only once the children have been created.
  CWaveformDetailView& GetDetailView() const { return *fDetailView; }
  CVerticalWaveformRulerView& GetVerticalRuler() const { return *fVerticalRuler; }
  CWaveformNavigatorView& GetNavigatorView() const { return *fNavigator; }
  COSLikePushButton& GetHorizontalZoomInButton() const { return *fHorizontalZoomIn; }
  COSLikePushButton& GetHorizontalZoomOutButton() const { return *fHorizontalZoomOut; }
  COSLikePushButton& GetScrollLeftButton() const { return *fScrollLeft; }
  COSLikePushButton& GetScrollRightButton() const { return *fScrollRight; }
  COSLikePushButton& GetVerticalZoomInButton() const { return *fVerticalZoomIn; }
  COSLikePushButton& GetVerticalZoomOutButton() const { return *fVerticalZoomOut; }
  CPeakMeterView& GetPeakMeter() const { return *fPeakMeter; }
  // There is no separate flag: the existence of the idle client is the following state, so
  // creating or resetting fFollowPlaybackClient is what switches it.
  bool IsFollowingPlayback() const { return fFollowPlaybackClient != nullptr; }
  // How often the float values and the peak table were built.
  std::int32_t GetSampleDataBuilds() const { return fSampleDataBuilds; }

  // The context menus' items, as they would be shown for the slice (its
  // index in the detail view's list) or the frame; none when there is no
  // such slice or no region around the frame.
  std::vector<NSLumShell::TMenuItem> BuildSliceContextMenu(std::int64_t index) const;
  // The region that was found comes back through the two out parameters, in the form
  // DoWaveformMenuCommand expects. Check that the list has items before using them.
  std::vector<NSLumShell::TMenuItem> BuildWaveformContextMenu(std::int32_t frame,
                                                              std::int32_t& outRegionStart,
                                                              std::int32_t& outRegionEnd) const;
  // What a chosen item does.
  void DoSliceMenuCommand(std::int32_t command, std::int32_t slicePosition);
  // Takes the region as arguments, so the command acts on the range the menu was built for and not
  // on one looked up again after the menu closed.
  void DoWaveformMenuCommand(std::int32_t command, std::int32_t regionStart, std::int32_t regionEnd);

  // CABCView
  void FocusChanged(bool focused) override;
  // Declares the whole area opaque, so the view and its children together must leave no pixel of
  // it unpainted.
  std::vector<NSCorvane::TRect> GetOpaqueRects() override { return {GetBounds()}; }
  // ILayoutableView
  void SetFrame(const NSCorvane::TRect& frame) override;
  NSCorvane::TRect GetFrame() const override { return GetBounds(); }

  // IWaveformDetailViewHandler
  void SetLoopLocators(std::int32_t startFrame, std::int32_t endFrame) override;
  void ToggleSlice(std::int64_t index) override;
  // DragTo and EndDrag carry neither kind nor index, so whatever is being dragged has to be
  // remembered from this call until EndDrag.
  void BeginDrag(std::int32_t kind, std::int64_t index, std::int32_t frame) override;
  void DragTo(std::int32_t frame) override;
  void EndDrag() override;
  void SliceContextMenu(const NSLumShell::TMouseEvent& event, std::int64_t index) override;
  void WaveformContextMenu(const NSLumShell::TMouseEvent& event, std::int32_t frame) override;
  void SetSelection(std::int32_t startFrame, std::int32_t endFrame, std::int32_t phase, bool extend) override;
  void SetPositionMarker(std::int32_t frame) override;
  void VerticalZoomChanged(double zoom) override;

  // INavigatorHandler
  void BackgroundClicked(NSNavigator::CNavigatorView& navigator, double x, double y) override;
  void GripDragBegan(NSNavigator::CNavigatorView& navigator, const NSLumShell::TMouseEvent& event) override;
  void GripMoved(NSNavigator::CNavigatorView& navigator, float dx, float dy) override;
  // Nothing is committed or undone when a grip drag ends, so whatever GripMoved did last stands.
  // Resizing works the same way, with GripResized and the empty GripResizeEnded.
  void GripDragEnded(NSNavigator::CNavigatorView&) override {}
  void GripResizeBegan(NSNavigator::CNavigatorView& navigator) override;
  void GripResized(NSNavigator::CNavigatorView& navigator, std::int32_t edge, bool symmetric, float dx,
                   float dy) override;
  void GripResizeEnded(NSNavigator::CNavigatorView&) override {}
  void ModifiersChanged(std::uint32_t modifiers) override;
  bool WheelTurned(NSNavigator::CNavigatorView&, const NSLumShell::TWheelEvent&) override { return false; }

  // IOSPushButtonBehaviour
  std::int32_t ButtonPressed(COSLikePushButton&, const NSLumShell::TMouseEvent&) override {
    // The same answer goes to every button that uses this behaviour, whatever the mouse event was.
    return kPushButtonTrack;
  }
  void ButtonReleased(COSLikePushButton&) override {}
  void ButtonClicked(COSLikePushButton&) override {}
  // The one button callback with work to do: release, click and idle are empty here, so zooming or
  // scrolling by button has to happen in this method. The button is passed in because several
  // share this handler.
  void ButtonRepeat(COSLikePushButton& button, std::int64_t elapsedMs) override;
  bool ContextClick(COSLikePushButton&, std::uint32_t, const NSCorvane::TPoint&) override { return false; }
  void ButtonIdle(COSLikePushButton&, const NSLumShell::TInputState&) override {}

 private:
  // Holds the rectangles LayoutChildren works out for a given frame. The navigator has no entry
  // here, so do not look for its position in this struct.
  struct TLayout {
    NSCorvane::TRect ruler, detail, verticalZoomIn, verticalZoomOut, peakMeter, horizontalZoomIn,
        horizontalZoomOut, focusFrame, scrollLeft, scrollRight;
  };
  TLayout LayoutChildren(const NSCorvane::TRect& frame) const;
  void BuildSampleData();
  void BuildSampleInfo();
  // Returns copies, so changing an element leaves the document alone. Use ResolveSlice to get from
  // a list index to the document's own slice, and be ready for a null pointer.
  std::vector<CSlice> GetSlicesAboveThreshold() const;
  // The document's slice at a position of the detail view's list.
  const CSlice* ResolveSlice(std::int64_t index) const;
  void UpdateHorizontalZoomButtons();
  void UpdateVerticalZoomButtons();
  void UpdateNavigatorRange();
  void UpdateNavigatorSampleInfo();
  void AfterSampleOrSlicesChanged(bool sampleChanged);
  void AuditionSliceAt(std::int32_t frame);
  // The command of the item chosen from the menu shown at the event, or 0.
  std::int32_t ChooseFromMenu(const NSLumShell::TMouseEvent& event,
                              const std::vector<NSLumShell::TMenuItem>& items);
  void FollowPlaybackTick();
  float GetDetailWaveformWidth() const;
  float GetNavigatorGripWidth() const;

  void OnParametersChanged() override;
  void OnSlicesChanged() override;
  void OnWaveSampleChanged() override;
  void OnViewAttributesChanged() override;
  // Undo history, name and modified state, and general preferences do not affect this view; the
  // empty bodies only satisfy the listener interfaces. Display preferences have their own
  // callback, which is handled.
  void OnUndoHistoryChanged() override {}
  void OnNameOrModifiedChanged() override {}
  void OnPlaybackStateChanged() override;
  void DisplayPreferencesChanged() override;
  void PreferencesChanged() override {}

  // Held by reference, so the document must outlive the view.
  CSniporaDocument& fDocument;
  TWaveformSampleInfo fSampleInfo;
  // Each entry has one pair per channel, lowest value first and highest second, with the channels
  // side by side. In stereo, entry 3 of the second channel is at index 3 * 2 + 1 = 7.
  TPeakTable fPeakTable;
  // Channels are interleaved: 1000 values are 500 stereo frames or 1000 mono frames. The drawing
  // code takes the layout as a separate argument, so that layout must match the way this was
  // filled.
  TSampleValues fSampleValues;
  // -1 is not a valid frame; it marks that no range has been set yet.
  std::int32_t fVisibleStart = -1;
  std::int32_t fVisibleEnd = -1;
  std::int32_t fDragKind = kDragNone;
  // -1 means no slice, as list positions start at 0.
  std::int64_t fDraggedSliceIndex = -1;
  std::int32_t fNavigatorDragMode = 0;
  std::int32_t fNavigatorDragStartFrame = 0;
  NSCorvane::TPoint fNavigatorDragOrigin;
  NSCorvane::TPoint fNavigatorDragLast;
  std::int32_t fResizeStartRange[2] = {0, 0};
  double fResizeStartWidth = 0;
  std::int32_t fLastAuditionedSlice = -1;
  std::vector<std::int32_t> fInitialSelection;
  // Returned by GetSampleDataBuilds, so a needless rebuild of the float values and the peak table
  // can be noticed.
  std::int32_t fSampleDataBuilds = 0;
  // Owned by the view and null while playback is not being followed; IsFollowingPlayback tests
  // exactly this.
  std::unique_ptr<NSCorvane::CIdleClient<CWaveformDisplayGroupView>> fFollowPlaybackClient;

  std::shared_ptr<CVerticalWaveformRulerView> fVerticalRuler;
  std::shared_ptr<CWaveformDetailView> fDetailView;
  std::shared_ptr<COSLikePushButton> fHorizontalZoomIn;
  std::shared_ptr<COSLikePushButton> fHorizontalZoomOut;
  std::shared_ptr<CFocusFramedView> fFocusFrame;
  std::shared_ptr<CWaveformNavigatorView> fNavigator;
  std::shared_ptr<COSLikePushButton> fScrollLeft;
  std::shared_ptr<COSLikePushButton> fScrollRight;
  std::shared_ptr<COSLikePushButton> fVerticalZoomIn;
  std::shared_ptr<COSLikePushButton> fVerticalZoomOut;
  std::shared_ptr<CPeakMeterView> fPeakMeter;
};

}  // namespace NSSnipora
