/*
 * Keeps the rules a shell follows whatever toolkit shows it: which windows are open, how views
 * hang together, who gets an event and when objects may be deleted. Events go first to a running
 * mouse capture, then from a view up its parents; commands go from the focused view to the window
 * and then to the run behaviour. Calls into the program run inside a CCallbackScope, and closed
 * windows, ended captures and dropped behaviours queue up until FlushDeletes finds no scope open.
 * The view, window and menu code reaches the one shell through gCore, which is null before a shell
 * exists and again once Release starts, so they test it first.
 */
#include "platform/lumshell/ShellCore.h"

#include "platform/lumshell/LumShellTesting.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <set>

namespace NSLumShellCore {

using namespace NSLumShell;

namespace {

CShellCore* gCore = nullptr;
// How many of the program's callbacks are running.
int gCallbackDepth = 0;

// Views enter this set in their constructor and leave it in their destructor. Being a function's
// static, it exists as soon as the first view asks for it.
std::set<const CShellView*>& LiveViews() {
  static std::set<const CShellView*> views;
  return views;
}

// The read end, then the write end; -1 in both means there is no pipe.
int gSignalPipe[2] = {-1, -1};

// A signal may interrupt any code, so the handler keeps to write(), which is allowed there. A
// failed write on a full pipe loses nothing: the bytes already in it make Drain answer true.
extern "C" void OnShellQuitSignal(int) {
  if (gSignalPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Callback depth

CCallbackScope::CCallbackScope() noexcept { ++gCallbackDepth; }

// Scopes nest, and only the outermost one brings the depth back to 0 and tells the shell. Nothing
// is deleted here: DeletesWaiting lets the backend choose the moment for FlushDeletes.
CCallbackScope::~CCallbackScope() {
  if (--gCallbackDepth == 0 && gCore) gCore->DeletesWaiting();
}

bool IsInCallback() noexcept { return gCallbackDepth > 0; }

// ---------------------------------------------------------------------------
// Views

CShellView::CShellView(CShellWindow* window, CShellView* parent, bool adopted)
    : fWindow(window), fParent(parent), fAdopted(adopted) {
  fRecord.flags = 1;
  fRecord.drawMode = kDrawModeSelf;
  if (parent) parent->fChildren.push_back(this);
  LiveViews().insert(this);
}

CShellView::~CShellView() { LiveViews().erase(this); }

// Compares addresses only and never reads through the pointer, so a view that is already deleted
// may be asked about.
bool CShellView::IsLive(const CShellView* view) { return view != nullptr && LiveViews().contains(view); }

TResult CShellView::GetViewRecord(TViewRecord* outRecord) {
  if (outRecord == nullptr) return kInvalidArgument;
  *outRecord = fRecord;
  return kOK;
}

TResult CShellView::SetViewRecord(const TViewRecord& record) {
  // An empty rectangle (right equal to left) passes; only reversed edges are refused, before
  // anything is changed.
  if (record.right < record.left || record.bottom < record.top) return kInvalidArgument;
  if (fAdopted) {
    // The window's content has no place of its own, only flags and a draw mode.
    fRecord.flags = record.flags;
    fRecord.word5 = record.word5;
    fRecord.word6 = record.word6;
    fRecord.drawMode = record.drawMode;
  } else {
    // Widened before subtracting, as a move from -2000000000 to 2000000000 is 4000000000 and does
    // not fit 32 bits. A left edge going from 10 to 30 gives dx 20, and a child at 15 goes to 35.
    // A change of size alone gives 0 and leaves the children where they are.
    const std::int64_t dx = std::int64_t{record.left} - fRecord.left;
    const std::int64_t dy = std::int64_t{record.top} - fRecord.top;
    fRecord = record;
    // Children keep their place inside the view.
    if (dx != 0 || dy != 0)
      for (CShellView* child : fChildren) child->Shift(dx, dy);
  }
  RecordWritten();
  return kOK;
}

// A move by 0, 0 still reaches the backend's hook but not the behaviour. Only this view's
// behaviour is told, not those of the children that moved along. The behaviour may destroy the
// view, so no member is touched after its call.
TResult CShellView::MoveBy(std::int32_t dx, std::int32_t dy) {
  if (fAdopted) return kIllegalCallSequence;
  Shift(dx, dy);
  Moved();
  if (fBehavior && (dx != 0 || dy != 0)) {
    CCallbackScope callback;
    fBehavior->Moved(dx, dy);
  }
  return kOK;
}

TResult CShellView::GetWindow(IWindow** outWindow) {
  if (outWindow == nullptr) return kInvalidArgument;
  *outWindow = fWindow;
  return fWindow ? kOK : kIllegalCallSequence;
}

TResult CShellView::GetParent(IView** outParent) {
  if (outParent == nullptr) return kInvalidArgument;
  *outParent = fParent;
  // A root view has no parent and answers kOK with null; another view without a parent, such as an
  // orphaned one, answers a failure with null.
  return fParent || fAdopted ? kOK : kIllegalCallSequence;
}

// The view keeps its place in the tree. Without a behaviour it is passed over by OfferUpTheViews,
// which goes on to its parent, and DrawView answers false for it.
TResult CShellView::Detach() {
  Detaching();
  if (fBehavior && gCore) gCore->ScheduleDelete(fBehavior);
  fBehavior = nullptr;
  return kOK;
}

// The view may be destroyed from inside one of its own callbacks, so its
// behaviour goes once no callback runs any more.
TResult CShellView::Destroy() {
  // The root view belongs to its window's fRoot, which deletes it; deleting it here as well would
  // free it twice.
  if (fAdopted) return kIllegalCallSequence;
  // Must come while fWindow is still set, since the window's focus is cleared through it.
  if (gCore) gCore->ForgetView(this);
  // Children are not destroyed along with their parent. They become handles without a window, each
  // to be destroyed by a call of its own.
  for (CShellView* child : fChildren) {
    child->fParent = nullptr;
    child->Orphan();
  }
  fChildren.clear();
  if (fParent) std::erase(fParent->fChildren, this);
  Destroying();
  if (fBehavior) {
    if (gCore)
      gCore->ScheduleDelete(fBehavior);
    else
      delete fBehavior;
    fBehavior = nullptr;
  }
  // The caller's pointer is dead from here on, even though the call answers kOK.
  delete this;
  return kOK;
}

void CShellView::Shift(std::int64_t dx, std::int64_t dy) {
  NSLumShellCommon::ShiftRecord(fRecord, dx, dy);
  for (CShellView* child : fChildren) child->Shift(dx, dy);
}

// Clears the window in the whole subtree but leaves the parent links inside it. The link from its
// topmost view to the old parent is cut by the caller.
void CShellView::Orphan() {
  fWindow = nullptr;
  for (CShellView* child : fChildren) child->Orphan();
}

// ---------------------------------------------------------------------------
// Windows

CShellWindow::~CShellWindow() { OrphanViews(); }

TResult CShellWindow::GetRootView(IView** outView) {
  if (outView == nullptr) return kInvalidArgument;
  *outView = fRoot.get();
  return kOK;
}

TResult CShellWindow::GetFocusedView(IView** outView) {
  // Having no focused view is no failure: the answer is kOK with null.
  if (outView == nullptr) return kInvalidArgument;
  *outView = fFocused;
  return kOK;
}

TResult CShellWindow::CloseWindow() {
  if (fClosed) return kIllegalCallSequence;
  // Set before the hook and the registry are called, so a second close from inside them is refused
  // and the window is queued for deletion only once.
  fClosed = true;
  Closing();
  if (gCore) gCore->WindowClosed(this);
  return kOK;
}

// May run more than once: the list of children is emptied at the end, so a later call, such as the
// destructor's, finds nothing to do.
void CShellWindow::OrphanViews() {
  if (!fRoot) return;
  // The root view goes with the window: its children must not point at it.
  for (CShellView* child : fRoot->fChildren) {
    child->fParent = nullptr;
    child->Orphan();
  }
  fRoot->fChildren.clear();
}

// ---------------------------------------------------------------------------
// Signals

CSignalWatch::CSignalWatch() {
  // Without a pipe no handler is installed, and both signals keep the effect they had.
  if (::pipe(gSignalPipe) != 0) {
    gSignalPipe[0] = gSignalPipe[1] = -1;
    return;
  }
  // Non-blocking on both ends: Drain reads until the pipe is empty and must not wait there, and
  // the handler must not hang on a full pipe. This is done before the handlers are installed, so
  // they never meet a blocking pipe.
  for (int fd : gSignalPipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // Programs started from this process do not inherit the pipe.
  for (int fd : gSignalPipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  struct sigaction action {};
  action.sa_handler = OnShellQuitSignal;
  sigemptyset(&action.sa_mask);
  // System calls that can be restarted go on after the signal instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &fOldInt);
  ::sigaction(SIGTERM, &action, &fOldTerm);
}

CSignalWatch::~CSignalWatch() {
  // No pipe means the old actions were never stored, so there is nothing to put back. Otherwise
  // they are restored before the pipe closes, or a late signal could write to a closed descriptor.
  if (gSignalPipe[0] < 0) return;
  ::sigaction(SIGINT, &fOldInt, nullptr);
  ::sigaction(SIGTERM, &fOldTerm, nullptr);
  for (int& fd : gSignalPipe) {
    ::close(fd);
    fd = -1;
  }
}

int CSignalWatch::ReadEnd() const noexcept { return gSignalPipe[0]; }

// Several signals count as one answer. With 20 bytes waiting, the reads return 16 and 4, the third
// fails because the pipe is empty, and the result is true; the next call answers false.
bool CSignalWatch::Drain() {
  bool any = false;
  char buffer[16];
  while (gSignalPipe[0] >= 0 && ::read(gSignalPipe[0], buffer, sizeof buffer) > 0) any = true;
  return any;
}

// ---------------------------------------------------------------------------
// The shell

CShellCore::CShellCore() { gCore = this; }

CShellCore::~CShellCore() {
  if (gCore == this) gCore = nullptr;
}

TResult CShellCore::MayCreate(const char* interfaceName) {
  // The name is tested first, so a wrong name answers kUnsupported even while a shell exists.
  if (!NSLumShellCommon::IsShellInterfaceName(interfaceName)) return kUnsupported;
  return gCore == nullptr ? kOK : kIllegalCallSequence;
}

TResult CShellCore::Release() {
  // What the windows' and behaviours' destructors do must not reach the
  // shell that is going.
  if (gCore == this) gCore = nullptr;
  delete this;
  return kOK;
}

TResult CShellCore::GetRunBehavior(ILumShellRunBehavior** outBehavior) {
  if (outBehavior == nullptr) return kInvalidArgument;
  *outBehavior = fRunBehavior;
  return fRunBehavior ? kOK : kIllegalCallSequence;
}

TResult CShellCore::PostMessage(std::int32_t code, void* data) {
  // Each queued message is matched by one ScheduleMessage, made now or counted for later. Three
  // messages posted before a run leave the count at 3, and ScheduleWaitingMessages then makes
  // three calls. The data pointer is only passed along, never freed here.
  fMessages.emplace_back(code, data);
  if (fRunning || SchedulesMessagesBeforeRun())
    ScheduleMessage();
  else
    ++fUnscheduledMessages;
  return kOK;
}

TResult CShellCore::Quit() {
  // Outside a run only the flag is set, and RunStarting clears it again.
  fQuitting = true;
  if (fRunning) ScheduleQuitPass();
  return kOK;
}

TResult CShellCore::IsQuitting(std::int32_t* outQuitting) {
  if (outQuitting == nullptr) return kInvalidArgument;
  *outQuitting = fQuitting ? 1 : 0;
  return kOK;
}

TResult CShellCore::CancelQuit() {
  // A pass that is already scheduled finds the flag cleared and returns; one that is under way
  // stops after the window it is asking.
  fQuitting = false;
  return kOK;
}

TResult CShellCore::SetResourceFolder(const char* utf8Path) {
  if (utf8Path == nullptr) return kInvalidArgument;
  fResourceFolder = utf8Path;
  return kOK;
}

TResult CShellCore::GetResourceText(const char* path, ITextGetter* getter) {
  if (getter == nullptr) return kInvalidArgument;
  std::u16string text;
  const TResult result = NSLumShellCommon::ReadResourceText(fResourceFolder, path, &text);
  if (result != kOK) return result;
  // The text is a local string: the getter must copy it during the call if it wants to keep it.
  return getter->SetText(text.c_str());
}

TResult CShellCore::TranslateModifierCode(std::int32_t code, std::uint32_t* outModifiers) {
  return NSLumShellCommon::TranslateModifierCode(code, outModifiers);
}

TResult CShellCore::EventMatchesShortcut(const TKeyEvent& event, const TShortcut& shortcut,
                                         std::int32_t* outMatches) {
  if (outMatches == nullptr) return kInvalidArgument;
  *outMatches = NSLumShellCommon::KeyMatches(event, shortcut) ? 1 : 0;
  return kOK;
}

TResult CShellCore::KeyUpMatches(const TKeyEvent& event, const TKeyEntry& entry, std::int32_t* outMatches) {
  // Only the key code is compared, so a release still matches when the modifiers were let go
  // first.
  if (outMatches == nullptr) return kInvalidArgument;
  *outMatches = event.keyCode == entry.keyCode ? 1 : 0;
  return kOK;
}

TResult CShellCore::RemoveKeyUpCallback(const TKeyEntry&, IKeyUpCallback*) { return kOK; }

TResult CShellCore::AddModifierKeyListener(IModifierKeyListener* listener) {
  return fModifierListeners.Add(listener);
}

TResult CShellCore::RemoveModifierKeyListener(IModifierKeyListener* listener) {
  return fModifierListeners.Remove(listener);
}

TResult CShellCore::BeginMouseCapture(IMouseCapture* capture, IWindow* window, IView* view) {
  if (capture == nullptr || window == nullptr || view == nullptr) return kInvalidArgument;
  if (fCapture.capture) return kIllegalCallSequence;
  auto* shellView = static_cast<CShellView*>(view);
  // Refuses a view of another window, and also an orphaned view, whose window is null. Ownership
  // of the capture object passes to the shell only when this call succeeds.
  if (shellView->fWindow != window) return kInvalidArgument;
  fCapture = TCapture{capture, shellView->fWindow, shellView};
  return kOK;
}

TResult CShellCore::EndMouseCapture(const TMouseEvent&) {
  if (fCapture.capture == nullptr) return kIllegalCallSequence;
  // May be called from inside the capture's own callback: the object is only queued and outlives
  // that call.
  EndCapture();
  return kOK;
}

TResult CShellCore::EnumerateModalDialogs(IModalDialogGetter* getter) {
  if (getter == nullptr) return kInvalidArgument;
  std::vector<IModalDialog*> dialogs = OpenModalDialogs();
  // With nothing open the getter is not called at all. The array lives only as long as the call.
  return dialogs.empty() ? kOK : getter->AddDialog(dialogs.data(), static_cast<std::int32_t>(dialogs.size()));
}

TResult CShellCore::EnumerateDocumentWindows(IDocumentWindowGetter* getter) {
  if (getter == nullptr) return kInvalidArgument;
  std::vector<IDocumentWindow*> windows = OpenDocumentWindows();
  return windows.empty() ? kOK : getter->AddWindow(windows.data(), static_cast<std::int32_t>(windows.size()));
}

bool CShellCore::IsOpen(const CShellWindow* window) const {
  // The search comes first, so a pointer that is not registered is never read through.
  return std::find(fWindows.begin(), fWindows.end(), window) != fWindows.end() && !window->IsClosed();
}

CShellWindow* CShellCore::FrontWindow() const {
  for (CShellWindow* window : fWindows)
    if (!window->IsClosed()) return window;
  return nullptr;
}

void CShellCore::BringWindowToFront(CShellWindow* window) {
  // A closed window must not get back into the list, since it is already queued for deletion.
  if (!IsOpen(window)) return;
  std::erase(fWindows, window);
  fWindows.insert(fWindows.begin(), window);
}

std::vector<IModalDialog*> CShellCore::OpenModalDialogs() const {
  std::vector<IModalDialog*> dialogs;
  for (CShellWindow* window : fWindows)
    if (!window->IsClosed())
      if (IModalDialog* dialog = window->AsModalDialog()) dialogs.push_back(dialog);
  return dialogs;
}

std::vector<IDocumentWindow*> CShellCore::OpenDocumentWindows() const {
  std::vector<IDocumentWindow*> windows;
  for (CShellWindow* window : fWindows)
    if (!window->IsClosed())
      if (IDocumentWindow* document = window->AsDocumentWindow()) windows.push_back(document);
  return windows;
}

TResult CShellCore::CreateViewBehavior(CShellView* view, IViewCreator* creator) {
  IViewBehavior* behavior = nullptr;
  TResult result = kOK;
  {
    CCallbackScope callback;
    result = creator->CreateBehavior(view, &behavior);
  }
  if (result != kOK) {
    // The parent must not keep a pointer to the view the caller is about to delete. A behaviour
    // that was handed out despite the failure goes here too.
    if (view->fParent) std::erase(view->fParent->fChildren, view);
    delete behavior;
    return result;
  }
  view->fBehavior = behavior;
  return kOK;
}

void CShellCore::WindowClosed(CShellWindow* window) {
  std::erase(fWindows, window);
  if (fCapture.window == window) EndCapture();
  fPendingWindows.push_back(window);
  // Deleted once control is back in the loop, never inside the caller.
  DeletesWaiting();
}

void CShellCore::ScheduleDelete(IViewBehavior* behavior) {
  fPendingBehaviors.push_back(behavior);
  DeletesWaiting();
}

bool CShellCore::HasPendingDeletes() const noexcept {
  return !fPendingWindows.empty() || !fPendingBehaviors.empty() || !fPendingCaptures.empty();
}

void CShellCore::FlushDeletes(bool evenInCallbacks) {
  if (gCallbackDepth > 0 && !evenInCallbacks) return;
  std::vector<IMouseCapture*> captures;
  // Each queue is swapped into a local vector first, because a destructor may queue more while the
  // loop runs. Behaviours queued by a window's destructor still go in this pass, as their queue is
  // taken after the windows; captures queued then wait for the next one.
  captures.swap(fPendingCaptures);
  for (IMouseCapture* capture : captures) delete capture;
  std::vector<CShellWindow*> windows;
  windows.swap(fPendingWindows);
  for (CShellWindow* window : windows) {
    // RunModal still reads this dialog after its loop ends. It goes back into the queue, and
    // RunModal clears the hold and flushes again.
    if (window->fHeldByRun)
      fPendingWindows.push_back(window);
    else
      delete window;
  }
  std::vector<IViewBehavior*> behaviors;
  behaviors.swap(fPendingBehaviors);
  for (IViewBehavior* behavior : behaviors) delete behavior;
}

void CShellCore::DeleteEverything() {
  if (fCapture.capture) fPendingCaptures.push_back(fCapture.capture);
  // Cleared directly rather than through EndCapture, which would call the backend's hook during
  // the teardown.
  fCapture = {};
  // Windows still open belong to the shell and go with it.
  for (CShellWindow* window : fWindows) fPendingWindows.push_back(window);
  fWindows.clear();
  FlushDeletes(true);
}

void CShellCore::EndCapture() {
  if (fCapture.capture == nullptr) return;
  fPendingCaptures.push_back(fCapture.capture);
  // The slot is free at once, so the next event goes elsewhere and a new capture may begin while
  // the old object still waits for its deletion.
  fCapture = {};
  DeletesWaiting();
}

void CShellCore::ForgetView(CShellView* view) {
  if (fCapture.view == view) EndCapture();
  if (view->fWindow && view->fWindow->fFocused == view) view->fWindow->fFocused = nullptr;
  ViewForgotten(view);
}

bool CShellCore::OfferMouseToCapture(const TMouseEvent& event, bool press, bool buttonsDown) {
  // OnCaptureLost does not end the capture here; it stays in place until EndMouseCapture, a
  // release, or the end of its view or window.
  IMouseCapture* const capture = fCapture.capture;
  if (capture == nullptr) return false;
  CCallbackScope callback;
  if (press)
    capture->OnMouseDown(event);
  else if (buttonsDown)
    capture->OnMouseDragged(event);
  else
    capture->OnCaptureLost(event);
  return true;
}

bool CShellCore::OfferReleaseToCapture(const TMouseEvent& up) {
  IMouseCapture* const capture = fCapture.capture;
  if (capture == nullptr) return false;
  {
    CCallbackScope callback;
    capture->OnMouseUp(up);
  }
  // The slot is read again after the callback, as OnMouseUp may have replaced the capture, and the
  // new one must go on.
  if (fCapture.capture == capture) EndCapture();
  return true;
}

bool CShellCore::OfferKeyToCapture(const TKeyEvent& key) {
  IMouseCapture* const capture = fCapture.capture;
  if (capture == nullptr) return false;
  std::int32_t status = kKeyNotConsumed;
  CCallbackScope callback;
  capture->OnKeyDown(key, &status);
  return status == kKeyConsumed;
}

void CShellCore::DeliverWheel(CShellView* target, const TWheelEvent& wheel) {
  CCallbackScope callback;
  if (IMouseCapture* capture = fCapture.capture) {
    std::int32_t handled = 0;
    capture->OnMouseWheel(wheel, &handled);
    // A capture keeps the wheel even if it leaves handled at 0; the views below do not get it.
    return;
  }
  OfferUpTheViews(
      target, [&](CShellView* view, std::int32_t* handled) { view->fBehavior->MouseWheel(wheel, handled); });
}

void CShellCore::TellModifiers(const TMouseEvent& pointer, bool overView) {
  CCallbackScope callback;
  if (IMouseCapture* capture = fCapture.capture) {
    capture->OnCaptureLost(pointer);
    return;
  }
  if (!overView || fModifierListeners.IsEmpty()) return;
  fTellingModifiers = true;
  const TResult result = fModifierListeners.Notify();
  fTellingModifiers = false;
  if (result != kOK && fRunBehavior) fRunBehavior->OnError(result);
}

bool CShellCore::DrawView(CShellView* view, IDrawTools* tools) {
  if (view->fBehavior == nullptr) return false;
  CCallbackScope callback;
  ILumShellRunBehavior* const run = fRunBehavior;
  // Draw tools are bound to a canvas only inside the application's bracket.
  if (run && run->BeginDrawing(tools, 0) != kOK) return false;
  view->fBehavior->Draw(tools);
  // Draw may have destroyed the view or detached its behaviour, so both are tested again before
  // the overlay.
  if (CShellView::IsLive(view) && view->fBehavior) view->fBehavior->DrawOverlay(tools);
  // Closes the bracket only for the run behaviour that opened it; without a run behaviour the view
  // is drawn with no bracket.
  if (run && fRunBehavior == run) run->EndDrawing(tools);
  return true;
}

void CShellCore::AskToQuit() {
  Report([&] { return fRunBehavior->OnQuitRequest(); });
}

void CShellCore::QuitPass() {
  if (!fQuitting || !fRunning) return;
  // A copy, because a window that closes is erased from fWindows while the loop runs.
  const std::vector<CShellWindow*> windows = fWindows;
  for (CShellWindow* window : windows) {
    if (window->Kind() == EWindowKind::kModal || !IsOpen(window)) continue;
    {
      CCallbackScope callback;
      // The result is not looked at: a window that merely stays open does not stop the pass, only
      // a cleared fQuitting does.
      window->BehaviorCloseRequested(1);
    }
    QuitStepDone();
    if (!fQuitting) return;
  }
  fEnded = true;
  QuitPassEnded();
}

void CShellCore::DeliverMessage() {
  if (fMessages.empty()) return;
  // Nobody to tell: the message waits for the run, which schedules it again.
  if (fRunBehavior == nullptr) {
    // The delivery that was scheduled is now used up, so it is counted again; otherwise the
    // message would sit in the queue without a call to fetch it.
    ++fUnscheduledMessages;
    return;
  }
  const std::int32_t code = fMessages.front().first;
  void* const data = fMessages.front().second;
  // Taken out before the callback, which may run the event loop: a nested delivery then gets the
  // next message and not this one again.
  fMessages.pop_front();
  Report([&] { return fRunBehavior->OnMessage(code, data); });
}

std::int64_t CShellCore::IdleTick() {
  // Cleared before the callback, so that a wake-up during the tick is still seen at the end.
  fWoken = false;
  if (fRunBehavior == nullptr) return 60000;
  std::int64_t next = 60000;
  fInTick = true;
  TResult result = kOK;
  {
    CCallbackScope callback;
    result = fRunBehavior->OnIdle(&next);
  }
  fInTick = false;
  // A failure is the program's to report, once; the next tick comes as it
  // would have.
  if (result != kOK) {
    // Replaces whatever OnIdle wrote. A failure waits 100 ms, unless a wake-up turns that into 0
    // and the clamp into 1; an answer of 90000 is cut to 60000.
    next = 100;
    if (fRunBehavior) {
      CCallbackScope callback;
      fRunBehavior->OnError(result);
    }
  }
  // A wake-up from inside the tick must survive the wait that follows it;
  // a wait of 0 would spin, a millisecond keeps the loop responsive.
  if (fWoken) next = 0;
  return std::clamp<std::int64_t>(next, 1, 60000);
}

bool CShellCore::NoteWakeUp() noexcept {
  fWoken = true;
  return fInTick;
}

TResult CShellCore::DispatchCommand(std::int32_t commandId, std::int64_t value) {
  TCommandEvent command{};
  command.kind = kEventCommand;
  command.commandID = commandId;
  // A negative value survives as its 64-bit pattern: -1 becomes 18446744073709551615.
  command.userValue = static_cast<std::uint64_t>(value);
  FillEventState(&command);
  // Covers the whole dispatch, so a window closed by one handler is not deleted before the later
  // steps have used it.
  CCallbackScope callback;
  if (CShellWindow* window = CommandWindow()) {
    const bool taken = OfferUpTheViews(window->fFocused, [&](CShellView* view, std::int32_t* handled) {
      view->fBehavior->HandleCommand(command, handled);
    });
    if (taken) return kOK;
    std::int32_t handled = 0;
    window->BehaviorCommand(command, &handled);
    if (handled) return kOK;
  }
  if (fRunBehavior == nullptr) return kIllegalCallSequence;
  std::int32_t handled = 0;
  const TResult result = fRunBehavior->OnCommand(command, &handled);
  if (result != kOK) fRunBehavior->OnError(result);
  // The answer reflects the call's result alone: a command the application leaves unhandled still
  // answers kOK.
  return result;
}

void CShellCore::RunStarting(ILumShellRunBehavior* behavior) {
  fRunning = true;
  fRunBehavior = behavior;
  fQuitting = false;
  fEnded = false;
}

void CShellCore::ScheduleWaitingMessages() {
  for (; fUnscheduledMessages > 0; --fUnscheduledMessages) ScheduleMessage();
}

void CShellCore::RunEnded() {
  fRunBehavior = nullptr;
  fRunning = false;
  fQuitting = false;
  fEnded = false;
  // Messages not delivered by now are dropped and do not reach a later run.
  fMessages.clear();
  fUnscheduledMessages = 0;
}

void CShellCore::SetRunBehaviorWithoutRun(ILumShellRunBehavior* behavior) {
  if (!fRunning) fRunBehavior = behavior;
}

TResult CShellCore::CMenuHandler::UpdateMenus(IMenuBar* menuStatus) {
  if (gCore == nullptr) return kOK;
  CCallbackScope callback;
  CShellWindow* front = gCore->FrontWindow();
  return front ? front->BehaviorUpdateMenus(menuStatus) : kOK;
}

TResult CShellCore::CMenuHandler::MenuCommand(const TCommandEvent& event, std::int32_t* outHandled) {
  // Set before the dispatch and whatever comes of it, so a menu command counts as handled even if
  // nobody took it.
  if (outHandled) *outHandled = 1;
  return gCore ? gCore->DispatchCommand(event.commandID, static_cast<std::int64_t>(event.userValue)) : kOK;
}

}  // namespace NSLumShellCore

// The test hooks that need nothing of a toolkit, the same under both backends.
namespace NSLumShell {

bool SendCommand(ILumShell* shell, std::int32_t commandId) {
  return shell && static_cast<NSLumShellCore::CShellCore*>(shell)->DispatchCommand(commandId, 0) == kOK;
}

IViewBehavior* GetViewBehavior(IView* view) {
  auto* shellView = static_cast<NSLumShellCore::CShellView*>(view);
  // The liveness test comes before the view is read, so a destroyed view answers null.
  return NSLumShellCore::CShellView::IsLive(shellView) ? shellView->fBehavior : nullptr;
}

void SetRunBehaviorForTests(ILumShell* shell, ILumShellRunBehavior* behavior) {
  if (shell) static_cast<NSLumShellCore::CShellCore*>(shell)->SetRunBehaviorWithoutRun(behavior);
}

}  // namespace NSLumShell
