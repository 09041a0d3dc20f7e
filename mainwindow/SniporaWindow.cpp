/*
 * Creates, places, lays out and destroys the document window and keeps it in step with its
 * document. OpenDocumentWindow passes the caller's document through CSniporaWindowData; the
 * constructor takes it, and Build sizes the frame, makes the toolbar and views and only then
 * registers for notifications. After that the listener methods refresh toolbar items, title and
 * waveform from the document. The lookup functions keep no list of their own but filter the shell
 * glue's windows on each call. Destruction stops playback, unregisters, then records the source
 * file as recent.
 */
#include "mainwindow/SniporaWindow.h"

#include <algorithm>

#include "app/ApplicationResourceIDs.h"
#include "app/RecentlyUsedDocuments.h"
#include "document/DocumentUndoableAK.h"
#include "document/actions/DocumentActions.h"
#include "engine/audio/WavePlayer.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "mainwindow/toolbars/Toolbar.h"
#include "mainwindow/waveform/WaveformDisplayGroupView.h"

namespace NSSnipora {
namespace {

using NSLumShellUtils::CheckLumShellResult;

// Incremented before use, so the first window gets 1 and a number of 0 finds no window.
std::uint64_t gLastDocumentNumber = 0;

void SetTitle(NSLumShell::TWindowProperties& properties, const TUTF16String& title) {
  // A longer title is cut to 1023 units, which leaves room for the terminating zero.
  const std::size_t units = std::min<std::size_t>(title.size(), 1023);
  std::copy_n(title.begin(), units, properties.title);
  properties.title[units] = 0;
}

constexpr std::int32_t kMinimumWidth = static_cast<std::int32_t>(kMinimumWindowContentSize.width);
constexpr std::int32_t kMinimumHeight = static_cast<std::int32_t>(kMinimumWindowContentSize.height);

}  // namespace

// ---- Opening and finding windows

void OpenDocumentWindow(std::unique_ptr<CSniporaDocument>& documentOwner, const std::string& sourcePath) {
  InstallDocumentWindowFinder();
  // Carries the address of the caller's owner, not the document: the window's constructor swaps
  // the document out and leaves that owner empty.
  const CSniporaWindowData data{&documentOwner, sourcePath};
  CSniporaWindow* window = NSLumShellGlue::CreateDocumentWindow<CSniporaWindow>(data, 1);
  NSLumShellUtils::InvalidateCommandStatus();
  CSniporaDocument& document = window->GetDocument();
  document.NotifyListeners();
  // The reminder counts down only for the documents it is meant for.
  if (document.NeedsSaveAs() && !document.IsPreviewOn() && GetPreferences().ConsumeNoLoopLengthReminder())
    NSLumShellUtils::ShowAlert(GetApplicationAlertID(2017), 0);
}

std::vector<CSniporaWindow*> GetSniporaWindows() {
  std::vector<CSniporaWindow*> windows;
  // The glue's list may hold other kinds of document window; the cast drops them.
  for (NSLumShellGlue::CABCDocumentWindow* window : NSLumShellGlue::GetGlueDocumentWindowsZ())
    if (auto* snipora = dynamic_cast<CSniporaWindow*>(window)) windows.push_back(snipora);
  return windows;
}

std::vector<CSniporaWindow*> GetDocumentWindows() { return GetSniporaWindows(); }

CSniporaWindow* FindWindowOfDocumentNumber(std::uint64_t number) {
  for (CSniporaWindow* window : GetSniporaWindows())
    if (window->GetDocumentNumber() == number) return window;
  return nullptr;
}

void FocusDocumentWaveform(const CSniporaDocument& document) {
  // Matches by identity, not by content: two windows on equal loops stay distinct.
  for (CSniporaWindow* window : GetSniporaWindows())
    if (&window->GetDocument() == &document) {
      window->FocusWaveformDisplay();
      return;
    }
}

void CloseAllDocumentWindows() {
  if (!NSLumShellUtils::IsLumShellOpen()) return;
  // GetSniporaWindows returns a fresh vector, so a window leaving the glue's list does not disturb
  // this loop.
  for (CSniporaWindow* window : GetSniporaWindows()) window->Close();
  // Gone now, where no callback of ours is running, before the shut-down
  // takes the audio engine and the preferences down.
  NSLumShellUtils::GetLumShell().ProcessEvents();
}

// ---- Construction and destruction

CSniporaWindow::CSniporaWindow(NSLumShell::IDocumentWindow* window, const CSniporaWindowData& data)
    : CABCDocumentWindow(window, 100, 100, TUTF16String()),
      fDocumentNumber(++gLastDocumentNumber),
      fSourcePath(data.fSourcePath) {
  // From here the window owns the document. If construction fails later, the document is destroyed
  // with the members and does not return to the caller.
  fDocument.swap(*data.fDocument);
  try {
    if (!fDocument) NSVorlith::RaiseWithMessage<NSVorlith::XIllegalCallSequence>("no document");
    Build();
  } catch (...) {
    // The members go in reverse order, the document last.
    Unregister();
    // A constructor that throws never reaches the destructor, so the Unregister above is the only
    // thing that removes a half-built window from its listeners' lists.
    throw;
  }
}

void CSniporaWindow::Build() {
  // The content first gets its smallest size where the shell put the window.
  NSLumShell::TWindowProperties properties = GetWindowProperties();
  NSLumShell::TIntRect content = FrameToContentRect(
      {properties.frameLeft, properties.frameTop, properties.frameRight, properties.frameBottom});
  // Content and frame differ by the window's borders, so the size is set on the content and
  // converted back: a content left edge at 100 gives a right edge at 840.
  content.right = content.left + kMinimumWidth;
  content.bottom = content.top + kMinimumHeight;
  NSLumShell::TIntRect frame = ContentToFrameRect(content);
  properties.frameLeft = frame.left;
  properties.frameTop = frame.top;
  properties.frameRight = frame.right;
  properties.frameBottom = frame.bottom;
  SetWindowProperties(properties);

  BuildWindowToolbar();

  // Read afresh, because the frame was set and the toolbar built since the first copy was taken.
  properties = GetWindowProperties();
  SetTitle(properties, fDocument->GetName());
  properties.modified = fDocument->IsModified() ? 1 : 0;
  properties.minWidth = kMinimumWidth;
  properties.minHeight = kMinimumHeight;
  frame = PlaceNewWindow();
  properties.frameLeft = frame.left;
  properties.frameTop = frame.top;
  properties.frameRight = frame.right;
  properties.frameBottom = frame.bottom;
  properties.storedStateFlag = fDocument->GetStoredWindowState() != 0 ? 1 : 0;
  SetWindowProperties(properties);

  // Both views must exist before LayOutContent, which uses them without a check.
  fToolbar = std::make_unique<CToolbar>(GetRootView(), *fDocument);
  // The 800 by 300 rectangle is provisional; LayOutContent sets the real frame right after.
  fWaveformDisplayGroup = NSLumShellGlue::MakeSharedView(new CWaveformDisplayGroupView(
      GetRootView(), NSCorvane::TRect(0, 0, 800, 300), *fDocument, "fWaveformDisplayGroupView"));
  LayOutContent();
  SetFocusChain({fWaveformDisplayGroup->GetIView()});

  // Registration comes after the toolbar and views are made, because the listener methods use them
  // unchecked.
  fDocument->AddListener(this);
  GetPreferences().AddListener(this);
  GetAudioCardManager().AddListener(this);

  // The items are filled once by hand; later changes arrive through the listeners.
  UpdateToolbarItems();
  UpdateToolAndRulerItems();
  ClearWindowRepresentedURL(*this);
  FocusWaveformDisplay();
}

// The document is a member and outlives this body, so playback can still be stopped and the
// listener removed here.
CSniporaWindow::~CSniporaWindow() {
  StopIfPlaying();
  Unregister();
  AddToRecentDocuments();
}

void CSniporaWindow::AddToRecentDocuments() noexcept {
  try {
    // A file that is gone by now raises here, and is left out.
    if (!fSourcePath.empty())
      AddRecentDocumentQuietly(NSLumStoreSupport::CreateFileSpecFromPath(fSourcePath).get());
  } catch (...) {
    // The list misses one entry; the window goes regardless.
  }
}

// Also runs when Build failed before registering, so it may ask for the removal of a listener that
// was never added.
void CSniporaWindow::Unregister() noexcept {
  try {
    // At shut-down the models may be gone before the shell deletes the window.
    if (fDocument) fDocument->RemoveListener(this);
    if (HasPreferences()) GetPreferences().RemoveListener(this);
    if (HasAudioCardManager()) GetAudioCardManager().RemoveListener(this);
  } catch (...) {
    // Nothing is left to tell.
  }
}

void CSniporaWindow::StopIfPlaying() noexcept {
  try {
    // The player is stopped only if this document is the one playing, so closing one window does
    // not silence another.
    if (fDocument && fDocument->IsPlaying()) GetWavePlayer().Stop();
  } catch (...) {
  }
}

// ---- Placement and layout

NSLumShell::TIntRect CSniporaWindow::PlaceNewWindow() const {
  // Zero means no stored size, and each dimension falls back by itself: a stored 900 by 0 opens as
  // 900 by 550.
  std::int32_t width = static_cast<std::int32_t>(fDocument->GetStoredWindowWidth());
  std::int32_t height = static_cast<std::int32_t>(fDocument->GetStoredWindowHeight());
  if (width == 0) width = static_cast<std::int32_t>(kDefaultWindowSize.width);
  if (height == 0) height = static_cast<std::int32_t>(kDefaultWindowSize.height);

  NSLumShell::TScreenList screens{};
  CheckLumShellResult(NSLumShellUtils::GetLumShell().GetScreens(&screens));
  // An index outside the screen list falls back to the first screen.
  const std::int32_t main =
      screens.mainIndex >= 0 && screens.mainIndex < screens.count ? screens.mainIndex : 0;
  const NSLumShell::TIntRect s = screens.screens[main].workArea;

  NSLumShell::TIntRect r{s.left + 2, s.top + 2, s.left + 2 + width, s.top + 2 + height};
  // A window too big for the work area is cut, not moved: on a 1920 wide area starting at 0, a
  // width of 2000 reaches 2002 and is cut to 1918.
  if (r.right > s.right) r.right = s.right - 2;
  if (r.bottom > s.bottom) r.bottom = s.bottom - 2;
  const std::vector<NSLumShellGlue::CABCDocumentWindow*> others = NSLumShellGlue::GetGlueDocumentWindowsZ();
  // Each step moves by 30: the walk ends within the screen's width.
  for (;;) {
    // Only top-left corners are compared, within 14 units. A window at (2, 2) blocks that spot,
    // but after one step of 30 the probe starts at 18 and it no longer counts.
    const NSLumShell::TIntRect probe{r.left - 14, r.top - 14, r.left + 14, r.top + 14};
    bool collides = false;
    for (const NSLumShellGlue::CABCDocumentWindow* other : others) {
      // This window may be listed already and must not push itself away.
      if (other == this) continue;
      const NSLumShell::TIntRect corner = other->GetWindowRect();
      if (corner.left >= probe.left && corner.left < probe.right && corner.top >= probe.top &&
          corner.top < probe.bottom) {
        collides = true;
        break;
      }
    }
    if (!collides) return r;
    r = {r.left + 30, r.top + 30, r.right + 30, r.bottom + 30};
    // Back to the top with the left edge kept, so the next diagonal starts further right. With a
    // work area from (0, 0), 1040 high, and a 550 high window, the 17th step would end at 1062, so
    // it goes to left 512, top 2.
    if (r.bottom > s.bottom) r = {r.left, s.top + 2, r.right, s.top + 2 + (r.bottom - r.top)};
    if (r.right > s.right) {
      const std::int32_t w = r.right - r.left, h = r.bottom - r.top;
      // Out of room on the right: the first corner is used without another test, even if a window
      // is there.
      return {s.left + 2, s.top + 2, s.left + 2 + w, s.top + 2 + h};
    }
  }
}

NSCorvane::TRect CSniporaWindow::GetContentBounds() const {
  const NSLumShell::TIntRect content = FrameToContentRect(GetWindowRect());
  return NSCorvane::TRect(0, 0, static_cast<float>(content.right - content.left),
                          static_cast<float>(content.bottom - content.top));
}

void CSniporaWindow::LayOutContent() {
  NSCorvane::TRect r = GetContentBounds();
  // Below the smallest size the content is laid out as if it had that size.
  if (r.right - r.left < kMinimumWindowContentSize.width) r.right = r.left + kMinimumWindowContentSize.width;
  if (r.bottom - r.top < kMinimumWindowContentSize.height)
    r.bottom = r.top + kMinimumWindowContentSize.height;
  fToolbar->SetPosition(NSCorvane::TRect(r.left, r.top, r.right, r.top + 1));
  // Read after SetPosition: the rectangle passed there is only 1 high, and the toolbar reports the
  // height it really takes.
  const float h = fToolbar->GetHeight();
  // The bottom is never above the top, even if the toolbar is taller than the content.
  fWaveformDisplayGroup->SetFrame(
      NSCorvane::TRect(r.left, r.top + h, r.right, std::max(r.bottom, r.top + h)));
}

void CSniporaWindow::FocusWaveformDisplay() { fWaveformDisplayGroup->TakeFocus(); }

void CSniporaWindow::SizeChanged(std::int32_t, std::int32_t, std::int32_t newWidth, std::int32_t newHeight) {
  // The size is remembered for PlaceNewWindow only while the stored state is 0; in another state
  // the layout changes but the stored size does not.
  if (fDocument->GetStoredWindowState() == 0)
    fDocument->SetStoredWindowSize(static_cast<std::uint32_t>(std::max(0, newWidth)),
                                   static_cast<std::uint32_t>(std::max(0, newHeight)));
  LayOutContent();
}

void CSniporaWindow::CloseRequested(std::int32_t) {
  // Stopped here already, since the window may be deleted some time after Close.
  StopIfPlaying();
  Close();
}

// ---- Listeners

void CSniporaWindow::OnParametersChanged() { UpdateToolbarItems(); }

void CSniporaWindow::OnSlicesChanged() {
  NSLumShellUtils::InvalidateCommandStatus();
  // Whether the loop can be played depends on the slices.
  UpdateTransportEnabled();
}

void CSniporaWindow::OnWaveSampleChanged() { NSLumShellUtils::InvalidateCommandStatus(); }

void CSniporaWindow::OnViewAttributesChanged() {
  NSLumShellUtils::InvalidateCommandStatus();
  fWaveformDisplayGroup->Invalidate();
  UpdateToolAndRulerItems();
}

void CSniporaWindow::OnUndoHistoryChanged() { NSLumShellUtils::InvalidateCommandStatus(); }

void CSniporaWindow::OnNameOrModifiedChanged() {
  NSLumShell::TWindowProperties properties = GetWindowProperties();
  SetTitle(properties, fDocument->GetName());
  SetWindowProperties(properties);
  ClearWindowRepresentedURL(*this);
  NSLumShellUtils::InvalidateCommandStatus();
}

void CSniporaWindow::OnPlaybackStateChanged() { UpdateTransportSegments(); }

void CSniporaWindow::AudioCardChanged() { UpdateTransportEnabled(); }

void CSniporaWindow::DisplayPreferencesChanged() {}

void CSniporaWindow::PreferencesChanged() {
  fWaveformDisplayGroup->Invalidate();
  NSLumShellUtils::InvalidateCommandStatus();
}

}  // namespace NSSnipora
