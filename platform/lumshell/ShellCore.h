// The shell's rules, written once and free of any toolkit: the windows and
// their registry, views and their records, callback depth and deferred
// deletes, the mouse capture, quitting, posted messages, idle ticks and the
// dispatch of commands. The Qt shell and the headless double derive from
// these classes and add only what their windows need: creating, showing,
// painting them and feeding them events.
// Backend-private: nothing outside platform/ includes this.
#pragma once

#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/ShellCommon.h"

#include <csignal>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace NSLumShellCore {

class CShellCore;
class CShellWindow;

// Held while the shell calls the program back: closed windows, destroyed
// views and ended captures wait until no such call is running, even when
// the callback's own work runs the event loop.
class CCallbackScope {
 public:
  CCallbackScope() noexcept;
  ~CCallbackScope();
  CCallbackScope(const CCallbackScope&) = delete;
  CCallbackScope& operator=(const CCallbackScope&) = delete;
};
bool IsInCallback() noexcept;

// A view: its record, its place in the tree and its behaviour. The
// backends add the widget that shows it; a view whose window went away
// stays a handle that answers failures until the program destroys it.
class CShellView : public NSLumShell::IView {
 public:
  CShellView(CShellWindow* window, CShellView* parent, bool adopted);
  virtual ~CShellView();
  CShellView(const CShellView&) = delete;
  CShellView& operator=(const CShellView&) = delete;

  NSLumShell::TResult GetViewRecord(NSLumShell::TViewRecord* outRecord) override;
  NSLumShell::TResult SetViewRecord(const NSLumShell::TViewRecord& record) override;
  NSLumShell::TResult MoveBy(std::int32_t dx, std::int32_t dy) override;
  NSLumShell::TResult GetWindow(NSLumShell::IWindow** outWindow) override;
  NSLumShell::TResult GetParent(NSLumShell::IView** outParent) override;
  NSLumShell::TResult Detach() override;
  NSLumShell::TResult Destroy() override;

  // Moves the view and its children; records saturate at the 32-bit edges.
  void Shift(std::int64_t dx, std::int64_t dy);
  void Orphan();
  // A callback may destroy its view or the view's parents, so a walk up the
  // parents checks each step here.
  static bool IsLive(const CShellView* view);

  CShellWindow* fWindow;
  CShellView* fParent;
  // A window's root view: the window's content itself, with no record of its own.
  bool fAdopted;
  NSLumShell::TViewRecord fRecord{};
  NSLumShell::IViewBehavior* fBehavior = nullptr;
  std::vector<CShellView*> fChildren;

 protected:
  // The record was written (also the adopted view's flags).
  virtual void RecordWritten() {}
  // MoveBy shifted the view and its children.
  virtual void Moved() {}
  // The behaviour is about to leave the view.
  virtual void Detaching() {}
  // Destroy took the view out of the tree; it is deleted next.
  virtual void Destroying() {}
};

// Offers an event to a view and then to its parents until one handles it;
// `offer(view, &handled)` is called for views with a behaviour. Answers
// whether one handled it.
template <class TOffer>
bool OfferUpTheViews(CShellView* view, TOffer offer) {
  while (CShellView::IsLive(view)) {
    CShellView* const parent = view->fParent;
    std::int32_t handled = 0;
    if (view->fBehavior) offer(view, &handled);
    if (handled) return true;
    view = parent;
  }
  return false;
}

enum class EWindowKind { kModal, kModeless, kDocument };

// A window of any kind: its root view, its focus and whether it closed.
class CShellWindow : public NSLumShell::IWindow {
 public:
  CShellWindow() = default;
  virtual ~CShellWindow();
  CShellWindow(const CShellWindow&) = delete;
  CShellWindow& operator=(const CShellWindow&) = delete;

  virtual EWindowKind Kind() const = 0;
  virtual NSLumShell::IModalDialog* AsModalDialog() { return nullptr; }
  virtual NSLumShell::IDocumentWindow* AsDocumentWindow() { return nullptr; }
  // The window's behaviour; nothing for a closed window.
  virtual NSLumShell::TResult BehaviorKeyDown(const NSLumShell::TKeyEvent& event,
                                              std::int32_t* outHandled) = 0;
  virtual NSLumShell::TResult BehaviorCommand(const NSLumShell::TCommandEvent& event,
                                              std::int32_t* outHandled) = 0;
  virtual NSLumShell::TResult BehaviorCloseRequested(std::int32_t reason) = 0;
  virtual NSLumShell::TResult BehaviorUpdateMenus(NSLumShell::IMenuBar* menuStatus) = 0;

  NSLumShell::TResult GetRootView(NSLumShell::IView** outView) override;
  NSLumShell::TResult GetFocusedView(NSLumShell::IView** outView) override;

  bool IsClosed() const noexcept { return fClosed; }
  // Close of every kind: once, then the shell deletes the window when no
  // callback runs any more.
  NSLumShell::TResult CloseWindow();
  // Views the program still holds outlive the window and its root view.
  void OrphanViews();

  std::unique_ptr<CShellView> fRoot;
  CShellView* fFocused = nullptr;
  bool fClosed = false;
  // A modal dialog whose run has not returned yet stays alive after it
  // closes: its run still reads it once its loop ends.
  bool fHeldByRun = false;

 protected:
  // Close was accepted: the backend hides the window.
  virtual void Closing() {}
};

// The behaviour calls every kind of window answers, between a backend's
// window (TBase, a CShellWindow) and the window's interface.
template <class TBase, class TBehavior>
class CWindowWithBehavior : public TBase {
 public:
  using TBase::TBase;
  ~CWindowWithBehavior() override {
    delete fBehavior;
    fBehavior = nullptr;
  }
  NSLumShell::TResult BehaviorKeyDown(const NSLumShell::TKeyEvent& event, std::int32_t* outHandled) override {
    return Answers() ? fBehavior->DoKeyDown(event, outHandled) : NSLumShell::kOK;
  }
  NSLumShell::TResult BehaviorCommand(const NSLumShell::TCommandEvent& event,
                                      std::int32_t* outHandled) override {
    return Answers() ? fBehavior->DoCommand(event, outHandled) : NSLumShell::kOK;
  }
  NSLumShell::TResult BehaviorCloseRequested(std::int32_t reason) override {
    return Answers() ? fBehavior->DoCloseRequested(reason) : NSLumShell::kOK;
  }
  NSLumShell::TResult BehaviorUpdateMenus(NSLumShell::IMenuBar* menuStatus) override {
    return Answers() ? fBehavior->DoUpdateMenus(menuStatus) : NSLumShell::kOK;
  }
  bool Answers() const noexcept { return fBehavior != nullptr && !this->fClosed; }

  TBehavior* fBehavior = nullptr;
};

// Quit requests from outside (SIGINT, SIGTERM) for the time of a run: the
// handler only writes a byte to a pipe; the loop watches its read end.
class CSignalWatch {
 public:
  CSignalWatch();
  ~CSignalWatch();
  CSignalWatch(const CSignalWatch&) = delete;
  CSignalWatch& operator=(const CSignalWatch&) = delete;
  // -1 when no pipe could be made.
  int ReadEnd() const noexcept;
  // Answers whether a signal came since the last call.
  static bool Drain();

 private:
  struct sigaction fOldInt {
  }, fOldTerm{};
};

struct TCapture {
  NSLumShell::IMouseCapture* capture = nullptr;
  CShellWindow* window = nullptr;
  CShellView* view = nullptr;
};

// The shell itself, less its windows' toolkit. One exists at a time.
class CShellCore : public NSLumShell::ILumShell {
 public:
  CShellCore();
  virtual ~CShellCore();
  CShellCore(const CShellCore&) = delete;
  CShellCore& operator=(const CShellCore&) = delete;
  // Whether LumShell_Create may make a shell under this name now: 12001
  // for another name, 12003 while a shell exists.
  static NSLumShell::TResult MayCreate(const char* interfaceName);

  NSLumShell::TResult Release() override;

  // ---- Run state, quitting and messages.
  NSLumShell::TResult GetRunBehavior(NSLumShell::ILumShellRunBehavior** outBehavior) override;
  // One delivery per message, in posting order; before Run they wait for it
  // unless the backend delivers them earlier.
  NSLumShell::TResult PostMessage(std::int32_t code, void* data) override;
  NSLumShell::TResult Quit() override;
  NSLumShell::TResult IsQuitting(std::int32_t* outQuitting) override;
  NSLumShell::TResult CancelQuit() override;

  // ---- Texts, keys, modifier listeners.
  NSLumShell::TResult SetResourceFolder(const char* utf8Path) override;
  NSLumShell::TResult GetResourceText(const char* path, NSLumShell::ITextGetter* getter) override;
  NSLumShell::TResult TranslateModifierCode(std::int32_t code, std::uint32_t* outModifiers) override;
  NSLumShell::TResult EventMatchesShortcut(const NSLumShell::TKeyEvent& event,
                                           const NSLumShell::TShortcut& shortcut,
                                           std::int32_t* outMatches) override;
  NSLumShell::TResult KeyUpMatches(const NSLumShell::TKeyEvent& event, const NSLumShell::TKeyEntry& entry,
                                   std::int32_t* outMatches) override;
  NSLumShell::TResult RemoveKeyUpCallback(const NSLumShell::TKeyEntry& entry,
                                          NSLumShell::IKeyUpCallback* callback) override;
  NSLumShell::TResult AddModifierKeyListener(NSLumShell::IModifierKeyListener* listener) override;
  NSLumShell::TResult RemoveModifierKeyListener(NSLumShell::IModifierKeyListener* listener) override;

  // ---- The mouse capture: one at a time, on a view of its window.
  NSLumShell::TResult BeginMouseCapture(NSLumShell::IMouseCapture* capture, NSLumShell::IWindow* window,
                                        NSLumShell::IView* view) override;
  NSLumShell::TResult EndMouseCapture(const NSLumShell::TMouseEvent& event) override;

  // ---- The open windows, front first.
  NSLumShell::TResult EnumerateModalDialogs(NSLumShell::IModalDialogGetter* getter) override;
  NSLumShell::TResult EnumerateDocumentWindows(NSLumShell::IDocumentWindowGetter* getter) override;

  // ---- The clipboard, the save-as dialog and context menus are the
  // toolkit's: each backend defines these in its clipboard, save-dialog and
  // menu files, and a program links one backend.
  NSLumShell::TResult SetClipboard(const NSLumShell::TClipboardFlavour* flavours, std::int32_t count,
                                   NSLumShell::IClipBoardDataGetter* supplier) override;
  NSLumShell::TResult RunSaveAsDialog(NSLumShell::ISaveAsDialogListener* listener, std::int32_t key,
                                      std::uint32_t code, NSLumShell::IWindow* parentOrNull,
                                      std::int32_t flag, const char16_t* defaultName,
                                      const NSLumShell::TSaveAsFileKind* kinds, std::int32_t count,
                                      const char16_t* prompt) override;
  NSLumShell::TResult TrackPopupMenu(const NSLumShell::TMenuItem* items, std::int32_t count,
                                     NSLumShell::IWindow* window, std::int32_t x, std::int32_t y,
                                     std::int32_t style, std::int32_t* outIndex,
                                     std::int32_t* outChosen) override;

  const std::vector<CShellWindow*>& Windows() const noexcept { return fWindows; }
  bool IsOpen(const CShellWindow* window) const;
  CShellWindow* FrontWindow() const;
  void BringWindowToFront(CShellWindow* window);
  std::vector<NSLumShell::IModalDialog*> OpenModalDialogs() const;
  std::vector<NSLumShell::IDocumentWindow*> OpenDocumentWindows() const;
  // Calls the creator back for the window's behaviour and registers the
  // window in front; deletes the window when the creator refuses.
  template <class TWindow, class TCreator>
  NSLumShell::TResult CreateWindowBehavior(TWindow* window, TCreator* creator);
  // Calls the creator back for the view's behaviour; a refused view leaves
  // its parent again (the caller deletes it). A view without a behaviour is
  // a plain container (the widgets' own views).
  NSLumShell::TResult CreateViewBehavior(CShellView* view, NSLumShell::IViewCreator* creator);
  // A window closed: out of the registry, its capture ended, deleted later.
  void WindowClosed(CShellWindow* window);
  // The run of a modal dialog the creator makes: the run holds the dialog
  // until it returns. A run that returns at once leaves the dialog open;
  // one that waits returns once it closed and deletes it.
  template <class TDialog>
  NSLumShell::TResult RunModal(TDialog* dialog, NSLumShell::IModalDialogCreator* creator, std::int32_t flag);

  // ---- Deferred deletes.
  void ScheduleDelete(NSLumShell::IViewBehavior* behavior);
  bool HasPendingDeletes() const noexcept;
  // Deletes what waits, unless a callback runs (or even then, at the end).
  void FlushDeletes(bool evenInCallbacks = false);
  // Deletes everything left, at the shell's end.
  void DeleteEverything();

  // ---- Capture and views.
  const TCapture& Capture() const noexcept { return fCapture; }
  // The capture object is the program's; it is deleted outside its callbacks.
  void EndCapture();
  // A view is destroyed: nothing of the shell points at it any more.
  void ForgetView(CShellView* view);

  // ---- Input and drawing, as the backends feed them: a running capture
  // takes the pointer, the wheel and keys first, wherever they are.
  // A press, a drag or a move without buttons (which tells the capture the
  // buttons went up elsewhere); answers whether a capture took it.
  bool OfferMouseToCapture(const NSLumShell::TMouseEvent& event, bool press, bool buttonsDown);
  // The release that ends the capture, unless its OnMouseUp began another.
  bool OfferReleaseToCapture(const NSLumShell::TMouseEvent& up);
  // Answers whether the capture consumed the key.
  bool OfferKeyToCapture(const NSLumShell::TKeyEvent& key);
  // To the capture, else to the view under the pointer and up its parents.
  void DeliverWheel(CShellView* target, const NSLumShell::TWheelEvent& wheel);
  // A modifier key went down or up: a capture hears it (as a move with the
  // new word), the listeners while the pointer is over a view.
  void TellModifiers(const NSLumShell::TMouseEvent& pointer, bool overView);
  // While the listeners are told: the platform's own word may lag behind.
  bool IsTellingModifiers() const noexcept { return fTellingModifiers; }
  // Paints a view inside the run behaviour's drawing bracket; answers
  // whether it drew.
  bool DrawView(CShellView* view, NSLumShell::IDrawTools* tools);

  // ---- The run and its callbacks.
  NSLumShell::ILumShellRunBehavior* RunBehavior() const noexcept { return fRunBehavior; }
  bool IsRunning() const noexcept { return fRunning; }
  bool HasEnded() const noexcept { return fEnded; }
  bool IsQuittingNow() const noexcept { return fQuitting; }
  // Runs a call of the run behaviour and reports a failure back to it.
  template <class TCall>
  void Report(TCall call);
  void AskToQuit();
  // Front to back, every window that may hold work is asked to close; any of
  // them can cancel the quit. Without a cancel the run ends.
  void QuitPass();
  void DeliverMessage();
  // One idle tick of the run behaviour; answers the milliseconds until the
  // next, 1 to 60000.
  std::int64_t IdleTick();
  // Makes the next tick come soon; answers whether a tick is running now
  // (then the tick itself asks for the next at once).
  bool NoteWakeUp() noexcept;
  bool IsWoken() const noexcept { return fWoken; }
  // Menu commands and commands of the tests: the focused view and its
  // parents, then the window, then the application.
  NSLumShell::TResult DispatchCommand(std::int32_t commandId, std::int64_t value);
  NSLumShell::IMenuHandler* MenuHandler() noexcept { return &fMenuHandler; }
  // The run starts (the behaviour may be set before, for tests) and ends.
  void RunStarting(NSLumShell::ILumShellRunBehavior* behavior);
  // Messages posted before the run, scheduled once it can deliver them.
  void ScheduleWaitingMessages();
  void RunEnded();
  // A run behaviour without a run, for tests; refused while running.
  void SetRunBehaviorWithoutRun(NSLumShell::ILumShellRunBehavior* behavior);
  NSLumShellCommon::CModifierListeners& ModifierListeners() noexcept { return fModifierListeners; }

 protected:
  // Hooks of the backends.
  virtual void ScheduleQuitPass() = 0;
  virtual void ScheduleMessage() = 0;
  // Whether a message posted outside a run is scheduled at once.
  virtual bool SchedulesMessagesBeforeRun() const { return false; }
  // Something waits to be deleted, or the last callback returned.
  virtual void DeletesWaiting() {}
  // The quit pass asked one window to close.
  virtual void QuitStepDone() {}
  // The quit pass went through: the loop ends.
  virtual void QuitPassEnded() {}
  virtual void ViewForgotten(CShellView*) {}
  // The window commands go to; the front one unless the platform knows better.
  virtual CShellWindow* CommandWindow() { return FrontWindow(); }
  // A modal dialog's run made it: the backend shows it and hands it the
  // script's answer.
  virtual void ModalDialogOpened(CShellWindow*) {}
  // A run that returns at once is about to.
  virtual void ModalRunReturning() {}
  // A run that waits: answers once the dialog closed, or the failure when
  // it cannot wait.
  virtual NSLumShell::TResult WaitUntilClosed(CShellWindow* dialog) = 0;

 private:
  friend class CCallbackScope;
  class CMenuHandler final : public NSLumShell::IMenuHandler {
   public:
    NSLumShell::TResult UpdateMenus(NSLumShell::IMenuBar* menuStatus) override;
    NSLumShell::TResult MenuCommand(const NSLumShell::TCommandEvent& event,
                                    std::int32_t* outHandled) override;
  };

  std::string fResourceFolder;
  NSLumShell::ILumShellRunBehavior* fRunBehavior = nullptr;
  bool fRunning = false;
  bool fQuitting = false;
  bool fEnded = false;
  bool fInTick = false;
  bool fWoken = false;
  bool fTellingModifiers = false;
  std::deque<std::pair<std::int32_t, void*>> fMessages;
  std::size_t fUnscheduledMessages = 0;
  std::vector<CShellWindow*> fWindows;
  std::vector<CShellWindow*> fPendingWindows;
  std::vector<NSLumShell::IViewBehavior*> fPendingBehaviors;
  std::vector<NSLumShell::IMouseCapture*> fPendingCaptures;
  TCapture fCapture;
  NSLumShellCommon::CModifierListeners fModifierListeners;
  CMenuHandler fMenuHandler;
};

template <class TWindow, class TCreator>
NSLumShell::TResult CShellCore::CreateWindowBehavior(TWindow* window, TCreator* creator) {
  NSLumShell::TResult result = NSLumShell::kLogicError;
  decltype(window->fBehavior) behavior = nullptr;
  {
    CCallbackScope callback;
    behavior = creator->Create(window, &result);
  }
  if (result != NSLumShell::kOK || behavior == nullptr) {
    delete window;
    return result == NSLumShell::kOK ? NSLumShell::kLogicError : result;
  }
  window->fBehavior = behavior;
  fWindows.insert(fWindows.begin(), window);
  return NSLumShell::kOK;
}

template <class TDialog>
NSLumShell::TResult CShellCore::RunModal(TDialog* dialog, NSLumShell::IModalDialogCreator* creator,
                                         std::int32_t flag) {
  const NSLumShell::TResult created = CreateWindowBehavior(dialog, creator);
  if (created != NSLumShell::kOK) return created;
  dialog->fHeldByRun = true;
  ModalDialogOpened(dialog);
  if (flag == NSLumShell::kModalReturnAtOnce) {
    dialog->fHeldByRun = false;
    ModalRunReturning();
    return NSLumShell::kOK;
  }
  const NSLumShell::TResult result = dialog->IsClosed() ? NSLumShell::kOK : WaitUntilClosed(dialog);
  dialog->fHeldByRun = false;
  FlushDeletes();
  return result;
}

template <class TCall>
void CShellCore::Report(TCall call) {
  if (fRunBehavior == nullptr) return;
  CCallbackScope callback;
  const NSLumShell::TResult result = call();
  if (result != NSLumShell::kOK && fRunBehavior) fRunBehavior->OnError(result);
}

}  // namespace NSLumShellCore
