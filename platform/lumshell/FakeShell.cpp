// The headless shell behind LumShell_Create for tests without Qt: the
// shell core's windows without a window system, fed by the test hooks.
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShellFake.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/ShellCommon.h"
#include "platform/lumshell/ShellCore.h"

#include <poll.h>
#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>

using namespace NSLumShell;
using NSLumShellCore::CShellView;
using NSLumShellCore::CShellWindow;
using NSLumShellCore::EWindowKind;
using NSLumShellCore::OfferUpTheViews;

namespace {

class CFakeShell;
// The shell made last, or null after its release. Code without a shell argument, such as
// BringToFront and GetOpenDialogs, reaches it through this.
CFakeShell* gShell = nullptr;

// What the shell was asked to do, counted for the tests to read. LumShell_Create starts it afresh.
NSLumShellFake::TFakeRecord gRecord;
// Failures the tests order in advance; TakeFailure uses each one up.
NSLumShellFake::TFailures gFailures;
std::function<void()> gEventHook;

// Counts from the first call, which gives about 0, on a clock that doesn't jump when the system
// time is set.
std::int64_t NowMs() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration_cast<milliseconds>(steady_clock::now() - start).count();
}

// Hands out an ordered failure once and empties the slot. With a code in the slot the first call
// returns that code and the second kOK; a slot of 0 orders nothing.
TResult TakeFailure(TResult& slot) {
  const TResult result = slot;
  slot = 0;
  return result == 0 ? kOK : result;
}

using TCallback = NSLumShellCore::CCallbackScope;
bool IsLive(const CShellView* view) { return CShellView::IsLive(view); }

// An icon without a picture. Its releases are counted, so a test can compare them with the icons
// it asked for.
class CFakeIcon final : public IIcon {
 public:
  TResult Release() override {
    ++NSLumShellFake::GetRecord().iconsReleased;
    delete this;
    return kOK;
  }
};

class CFakeNativeImage final : public INativeImage {
 public:
  // Lends a pointer into fPixels, which is good only until the image is released.
  TResult GetToolbarImage(TToolbarImage* out) override {
    if (!out) return kInvalidArgument;
    *out = TToolbarImage{16, 16, fPixels.data()};
    return kOK;
  }
  TResult SetTemplate(std::int32_t on) override {
    fTemplate = on != 0;
    return kOK;
  }
  TResult Release() override {
    delete this;
    return kOK;
  }
  std::vector<std::uint32_t> fPixels = std::vector<std::uint32_t>(16 * 16, 0);
  bool fTemplate = false;
};

// Has no state and lives inside the shell, which hands out its address. The images and icons it
// makes are separate objects that go with their own Release.
class CFakeNativeImageService final : public INativeImageService {
 public:
  TResult CreateNativeImage(IIcon* icon, INativeImage** out) override {
    if (!icon || !out) return kInvalidArgument;
    *out = new CFakeNativeImage();
    return kOK;
  }
  TResult CreateImageFromNative(INativeImage* image, IIcon** out) override {
    if (!image || !out) return kInvalidArgument;
    *out = new CFakeIcon();
    return kOK;
  }
  TResult ToolbarOperation(const void* record, std::size_t byteSize) override {
    // Checks only that the record can hold a pointer; its contents aren't read.
    return record && byteSize >= sizeof(void*) ? kOK : kInvalidArgument;
  }
};

class CFakeCursor final : public ICursor {
 public:
  explicit CFakeCursor(std::int32_t id) : fId(id) {}
  TResult Release() override {
    delete this;
    return kOK;
  }
  // Kept so that Mouse can record which cursor a view asked for.
  std::int32_t fId;
};

// The content size as it is now; content and frame coincide here.
template <class TProperties>
void ReportContentSize(TProperties& p) {
  // An empty frame leaves width and height as they were set. A frame from 20, 20 to 320, 220
  // reports 300 by 200.
  if (p.frameRight > p.frameLeft && p.frameBottom > p.frameTop) {
    p.width = p.frameRight - p.frameLeft;
    p.height = p.frameBottom - p.frameTop;
  }
}

class CFakeView;

// What the dialogs and plain windows have in common. There is no window system behind it, so the
// native window is the object itself and the rectangle comes from the properties of the derived
// class through Frame.
class CFakeWindow : public CShellWindow {
 public:
  CFakeWindow();
  virtual TIntRect Frame() const = 0;
  TResult SetFocusChain(IView* const* views, std::int32_t count) override {
    if (count < 0 || (count > 0 && !views)) return kInvalidArgument;
    // Replaces the former chain. The views are borrowed pointers, and a count of zero with null
    // empties the chain.
    fFocusChain.assign(views, views + count);
    return kOK;
  }
  TResult GetNativeWindow(void** out) override {
    if (!out) return kInvalidArgument;
    *out = this;
    return kOK;
  }
  TResult GetWindowRect(TIntRect* out) override {
    if (!out) return kInvalidArgument;
    *out = Frame();
    return kOK;
  }
  TResult IsActive(std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = fActive ? 1 : 0;
    return kOK;
  }
  // Both conversions return the rectangle unchanged, since a window here has no border or title
  // bar.
  TResult ContentToFrameRect(const TIntRect& c, TIntRect* out) override {
    if (!out) return kInvalidArgument;
    *out = c;
    return kOK;
  }
  TResult FrameToContentRect(const TIntRect& f, TIntRect* out) override {
    if (!out) return kInvalidArgument;
    *out = f;
    return kOK;
  }
  TResult SetFocusedView(IView* view) override;

  std::vector<IView*> fFocusChain;
  bool fActive = true;
};

// A view that keeps its help text, finds the view under a point and counts what the core reports
// about it. The children come from the core's list and are cast back to this class, so a window's
// tree must consist of these views alone.
class CFakeView final : public CShellView {
 public:
  using CShellView::CShellView;
  TResult SetHelpText(const char16_t* text) override {
    if (!text) return kInvalidArgument;
    fHelp = NSLumShellCommon::CopyText(text, 1023);
    return kOK;
  }
  TResult IsWindowActive(std::int32_t* out) override {
    // A view that has no window reports inactive and not an error.
    if (!out) return kInvalidArgument;
    *out = fWindow && static_cast<CFakeWindow*>(fWindow)->fActive ? 1 : 0;
    return kOK;
  }
  bool Contains(std::int32_t x, std::int32_t y) const {
    // Right and bottom lie outside: a view from 0 to 100 holds 99 but not 100, so neighbours that
    // share an edge don't both claim a point. An adopted view takes every point, whatever its
    // record says.
    return fAdopted || (x >= fRecord.left && x < fRecord.right && y >= fRecord.top && y < fRecord.bottom);
  }
  // The deepest view under a point, the last made first as it lies on top.
  CFakeView* HitTest(std::int32_t x, std::int32_t y) {
    // A point outside the parent ends the search, so a part of a child that sticks out of its
    // parent can't be hit.
    if (!Contains(x, y)) return nullptr;
    for (auto child = fChildren.rbegin(); child != fChildren.rend(); ++child)
      if (CFakeView* hit = static_cast<CFakeView*>(*child)->HitTest(x, y)) return hit;
    return this;
  }

  std::u16string fHelp;

 protected:
  // The counters here are the hooks' whole work: nothing is laid out or redrawn when a view
  // changes.
  void RecordWritten() override { ++gRecord.viewRecordWrites; }
  void Moved() override { ++gRecord.viewMoves; }
  void Destroying() override { ++gRecord.viewsDestroyed; }
};

// The root has no parent and exists before any behaviour does, so RootOf and HitTest have a view
// to start from. Defined down here because it needs the complete CFakeView.
CFakeWindow::CFakeWindow() { fRoot = std::make_unique<CFakeView>(this, nullptr, true); }
// The cast holds because the constructor above is what makes the root.
CFakeView* RootOf(CFakeWindow* window) { return static_cast<CFakeView*>(window->fRoot.get()); }

// A modal dialog that is also its own window. RunModalDialog creates it, the core calls
// ModalDialogOpened where a script may answer it, and Closing balances the count of open dialogs.
class CFakeDialog final : public IModalDialog,
                          public NSLumShellCore::CWindowWithBehavior<CFakeWindow, IModalDialogBehavior> {
 public:
  EWindowKind Kind() const override { return EWindowKind::kModal; }
  IModalDialog* AsModalDialog() override { return this; }
  TIntRect Frame() const override {
    return {fProperties.frameLeft, fProperties.frameTop, fProperties.frameRight, fProperties.frameBottom};
  }
  TResult GetWindow(IWindow** out) override {
    if (!out) return kInvalidArgument;
    *out = this;
    return kOK;
  }
  TResult GetProperties(TModalDialogProperties* out) override {
    if (!out) return kInvalidArgument;
    *out = fProperties;
    // The size is worked out on the copy going out; the stored properties keep what was set.
    ReportContentSize(*out);
    return kOK;
  }
  TResult SetProperties(const TModalDialogProperties& p) override {
    if (!NSLumShellCommon::IsValidProperties(p)) return kInvalidArgument;
    fProperties = p;
    return kOK;
  }
  TResult Close() override { return CloseWindow(); }
  TModalDialogProperties fProperties{};

 protected:
  // The counterpart of the increment in ModalDialogOpened.
  void Closing() override { --gRecord.dialogsOpen; }
};

// Modeless dialogs and document windows.
template <class TShellObject, class TBehavior, EWindowKind kKind>
class CFakePlainWindow final : public TShellObject,
                               public NSLumShellCore::CWindowWithBehavior<CFakeWindow, TBehavior> {
 public:
  EWindowKind Kind() const override { return kKind; }
  // Decided at compile time, since only the document version can convert to IDocumentWindow.
  IDocumentWindow* AsDocumentWindow() override {
    if constexpr (kKind == EWindowKind::kDocument)
      return this;
    else
      return nullptr;
  }
  TResult GetWindow(IWindow** out) override {
    if (!out) return kInvalidArgument;
    *out = this;
    return kOK;
  }
  TResult GetProperties(TWindowProperties* out) override {
    if (!out) return kInvalidArgument;
    *out = fProperties;
    ReportContentSize(*out);
    return kOK;
  }
  TResult SetProperties(const TWindowProperties& p) override {
    if (!NSLumShellCommon::IsValidProperties(p)) return kInvalidArgument;
    // Content and frame are the same rectangle here. A frame that differs
    // from the window's wins; else a new content size keeps the top-left corner.
    const bool frameChanged = p.frameLeft != fProperties.frameLeft || p.frameTop != fProperties.frameTop ||
                              p.frameRight != fProperties.frameRight ||
                              p.frameBottom != fProperties.frameBottom;
    fProperties = p;
    // A new window at 20, 44 with an empty frame that is given the same frame and a width of 300
    // by 200 ends up at 20, 44 to 320, 244. If the frame had changed too, width and height would
    // not move the edges.
    if (!frameChanged && p.width > 0) {
      fProperties.frameRight = fProperties.frameLeft + p.width;
      fProperties.frameBottom = fProperties.frameTop + p.height;
    }
    return kOK;
  }
  TResult Close() override { return this->CloseWindow(); }
  // One template serves the modeless dialog, where this overrides, and the
  // document window, whose interface has no such call: no `override` fits both.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  // Its body stands after CFakeShell, which it calls.
  TResult BringToFront();
#ifdef __clang__
#pragma clang diagnostic pop
#endif
  TIntRect Frame() const override {
    return {fProperties.frameLeft, fProperties.frameTop, fProperties.frameRight, fProperties.frameBottom};
  }
  TWindowProperties fProperties{};
};
using CFakeModeless = CFakePlainWindow<IModelessDialog, IModelessDialogBehavior, EWindowKind::kModeless>;
using CFakeDocument = CFakePlainWindow<IDocumentWindow, IDocumentWindowBehavior, EWindowKind::kDocument>;

// The fake's draw tools: an update region and nothing to draw on.
class CFakeDrawTools final : public IDrawTools {
 public:
  // The whole view is the update region. The rectangle is copied, so a view that moves while
  // drawing doesn't change it.
  explicit CFakeDrawTools(const TViewRecord& r) : fRect{r.left, r.top, r.right, r.bottom} {}
  // The region points at fRect in this object and must not be kept after the draw call.
  TResult GetUpdateRegion(TUpdateRegion* out) override {
    if (!out) return kInvalidArgument;
    *out = TUpdateRegion{1, &fRect, fRect.left, fRect.top, fRect.right, fRect.bottom};
    return kOK;
  }
  // A behaviour has to cope with this refusal and draw nothing.
  TResult BeginCanvasDrawing(TCanvasDrawingRecord*) override { return kUnsupported; }
  TResult EndCanvasDrawing() override { return kUnsupported; }
  TResult BeginPlatformDrawing(TPlatformDrawingRecord*) override { return kUnsupported; }
  TResult EndPlatformDrawing() override { return kUnsupported; }

 private:
  TIntRect fRect;
};

// The loop's work items: posted messages, posted input, the quit pass.
struct TTask {
  std::function<void()> run;
};

class CFakeShell final : public NSLumShellCore::CShellCore {
 public:
  // Done here while this class's members and overrides still exist. From the base destructor a
  // virtual call would no longer reach ViewForgotten and the other hooks.
  ~CFakeShell() override { DeleteEverything(); }
  TResult Release() override {
    // Cleared before the base releases the shell, so later calls through gShell find null and not
    // a deleted object.
    gShell = nullptr;
    return CShellCore::Release();
  }

  // ---- Event loop and quitting: a loop of posted work and idle ticks that
  // sleeps only until the next tick or a quit signal.
  TResult Run(ILumShellRunBehavior* behavior, const TRunParameters&) override {
    // Starts the behaviour, sets up the menus, loops until the run has ended, then shuts down. If
    // OnStart fails, menus, loop and OnShutdown are skipped but the clean-up at the end still
    // runs.
    if (!behavior) return kInvalidArgument;
    if (IsRunning()) return kIllegalCallSequence;
    RunStarting(behavior);
    // Lives until Run returns, so quit signals are watched for during the start and the shutdown
    // as well.
    const NSLumShellCore::CSignalWatch signals;
    const bool piped = signals.ReadEnd() >= 0;
    TResult result = kOK;
    {
      TCallback callback;
      result = behavior->OnStart();
    }
    IMenuBar* menuBar = nullptr;
    // Made after OnStart has succeeded. If the bar can't be made, the run goes on without menus.
    if (result == kOK && LumShell_CreateMenuBar(this, nullptr, MenuHandler(), &menuBar) == kOK) {
      fMenuBar = menuBar;
      Report([&] { return RunBehavior()->SetUpMenus(menuBar); });
    }
    if (result == kOK) {
      // Posted and not called, so the event arrives from the loop, after the menus are set up.
      if (NSLumShellLaunch::TakeLaunchEvent())
        Post([this] { Report([&] { return RunBehavior()->OnEvent(kEventOpenFile, 0, 0); }); });
      // A quit that began before the loop gets its pass as loop work.
      if (IsQuittingNow()) Post([this] { QuitPass(); });
      // Due at once, so the first idle tick comes as soon as the posted work is done.
      std::int64_t nextIdle = NowMs();
      // One turn does one thing and starts over. Deletions come first, then posted work, then a
      // quit signal, then the idle tick, and only with none of these does it sleep. Posted work
      // therefore holds back idle ticks for as long as there is any.
      while (!HasEnded()) {
        FlushDeletes();
        if (!fTasks.empty()) {
          RunOneTask();
          continue;
        }
        if (NSLumShellCore::CSignalWatch::Drain()) {
          // A signal counts as a request that may be turned down, so it goes through AskToQuit and
          // doesn't end the loop directly.
          ++gRecord.quitRequests;
          AskToQuit();
          continue;
        }
        const std::int64_t now = NowMs();
        if (IsWoken() || now >= nextIdle) {
          // Returns the milliseconds to the next tick. They are counted from the end of this one,
          // so a slow tick doesn't cause a burst of overdue ones.
          const std::int64_t wait = IdleTick();
          ++gRecord.idleTicks;
          nextIdle = NowMs() + wait;
          continue;
        }
        // Sleeps up to the next tick but at most a second: 250 ms ahead waits 250, 5000 ms ahead
        // waits 1000 and looks again. Without a pipe the count of 0 makes poll a plain sleep.
        pollfd watch{signals.ReadEnd(), POLLIN, 0};
        ::poll(&watch, piped ? 1 : 0, static_cast<int>(std::min<std::int64_t>(nextIdle - now, 1000)));
      }
      Report([&] { return behavior->OnShutdown(); });
    }
    // Released while the run still counts as going on, before RunEnded.
    if (menuBar) menuBar->Release();
    fMenuBar = nullptr;
    FlushDeletes();
    RunEnded();
    // After a failed start the behaviour still belongs to the caller. Only a run that went through
    // deletes it, below.
    if (result != kOK) return result;
    // Leftover tasks are dropped unrun, so they can't reach the behaviour deleted next.
    fTasks.clear();
    delete behavior;
    return kOK;
  }
  TResult PostMessage(std::int32_t code, void* data) override {
    ++gRecord.postedMessages;
    return CShellCore::PostMessage(code, data);
  }
  TResult Quit() override {
    ++gRecord.quits;
    return CShellCore::Quit();
  }
  // Lets a caller that is busy have its posted work done. The number of tasks is taken at the
  // start, so what they post themselves waits for the next call and the loop can't go on for ever.
  // The test for an empty queue is needed too, as a task may call this again and drain it.
  TResult ProcessEvents() override {
    ++gRecord.processEvents;
    const TResult r = TakeFailure(gFailures.processEvents);
    if (r != kOK) return r;
    FlushDeletes();
    // What was posted before this call is delivered now, as a real loop would.
    for (std::size_t n = fTasks.size(); n > 0 && !fTasks.empty(); --n) RunOneTask();
    // Runs after the posted work, and deletions are flushed again for whatever the hook gave up.
    if (gEventHook) gEventHook();
    FlushDeletes();
    return kOK;
  }
  TResult WakeUp() override {
    ++gRecord.wakeUps;
    // Noted even if the call then reports an ordered failure, so the loop still makes its tick.
    NoteWakeUp();
    return TakeFailure(gFailures.wakeUp);
  }

  // ---- Texts, alerts, sound, cursors, commands.
  TResult GetResourceText(const char* path, ITextGetter* getter) override {
    if (!getter) return kInvalidArgument;
    // A null path is recorded as empty text, while the core gets the path as it came.
    gRecord.textPaths.emplace_back(path ? path : "");
    return CShellCore::GetResourceText(path, getter);
  }
  TResult ShowAlert(std::int32_t, std::int32_t, const TAlertRequest& request,
                    IAlertListener* listener) override {
    if (!listener) return kInvalidArgument;
    // An ordered failure leaves no alert in the record and doesn't reach the listener.
    const TResult failure = TakeFailure(gFailures.showAlert);
    if (failure != kOK) return failure;
    // Zero marks a form with no known buttons. The count bounds the searches below, so captions of
    // buttons the form lacks can't be chosen.
    const int buttons = NSLumShellCommon::GetAlertButtonCount(request.form);
    if (buttons == 0) return kInvalidArgument;
    if (request.kind < kAlertKindNone || request.kind > kAlertKindWarn) return kInvalidArgument;
    NSLumShellFake::TShownAlert shown{request.form,
                                      request.kind,
                                      NSLumShellCommon::CopyText(request.title, 1023),
                                      NSLumShellCommon::CopyText(request.body, 1023),
                                      NSLumShellCommon::CopyText(request.button1, 1023),
                                      NSLumShellCommon::CopyText(request.button2, 1023),
                                      NSLumShellCommon::CopyText(request.button3, 1023),
                                      0};
    // Points into shown, so the captions are compared as they were copied and not as the request
    // holds them.
    const std::u16string* captions[3] = {&shown.button1, &shown.button2, &shown.button3};
    int cancel = -1;
    // The first "Cancel" counts; -1 means the alert has none.
    for (int i = 0; i < buttons; ++i)
      if (*captions[i] == u"Cancel" && cancel < 0) cancel = i;
    int chosen = -1;
    // During a quit an alert is answered at once: Cancel, else the first button.
    if (IsQuittingNow()) chosen = cancel >= 0 ? cancel : 0;
    // Asks until a valid button is chosen. An answer that names no button leaves chosen at -1 and
    // the responder is asked again with the next attempt number.
    for (int attempt = 0; chosen < 0; ++attempt) {
      // Without a responder nobody answers: the first button, as a person
      // pressing Return would.
      if (!fResponder) {
        chosen = 0;
        break;
      }
      // Attempts 0 to 16 are asked, 17 in all. After that the call fails, so a responder that
      // keeps giving unusable answers can't hang the test.
      if (attempt > 16) return kIllegalCallSequence;
      const TScriptStep step = fResponder->AnswerAlert(request, attempt);
      switch (step.action) {
        case TScriptStep::kPressButton:
          if (step.buttonIndex >= 0 && step.buttonIndex < buttons) chosen = step.buttonIndex;
          break;
        case TScriptStep::kPressTitled:
          // With equal titles the first button wins; an unknown title leads to another attempt.
          for (int i = 0; i < buttons; ++i)
            if (*captions[i] == step.buttonTitle) {
              chosen = i;
              break;
            }
          break;
        case TScriptStep::kPressEscape:
        case TScriptStep::kCloseWindow:
          chosen = cancel;  // only a "Cancel" button answers these
          break;
        default: break;
      }
    }
    shown.answer = chosen == 0 ? kAlertAnswerFirst : chosen == 1 ? kAlertAnswerSecond : kAlertAnswerThird;
    // Only answered alerts are recorded, and before the listener hears of it, so the listener
    // already finds the alert there.
    gRecord.alerts.push_back(shown);
    return listener->SetResult(shown.answer);
  }
  TResult PlayAlertSound() override {
    ++gRecord.alertSounds;
    return kOK;
  }
  TResult GetCursor(std::int32_t id, ICursor** out) override {
    if (!out) return kInvalidArgument;
    static constexpr std::int32_t kKnown[] = {
        kCursorBusy,    kCursorRubberBand, kCursorOpenHand,       kCursorClosedHand,       kCursorZoomIn,
        kCursorZoomOut, kCursorNotAllowed, kCursorResizeVertical, kCursorResizeHorizontal, kCursorPen,
        kCursorPointAt, kCursorMuteSlice,  kCursorLockSlice};
    // Ids outside the list are refused, so a test notices a cursor the shell doesn't know.
    if (std::find(std::begin(kKnown), std::end(kKnown), id) == std::end(kKnown)) return kInvalidArgument;
    *out = new CFakeCursor(id);
    return kOK;
  }
  TResult SetCursor(ICursor* cursor) override {
    const TResult r = TakeFailure(gFailures.setCursor);
    if (r != kOK) return r;
    // Null means back to the normal cursor. The pointer is neither kept nor released, so it stays
    // the caller's.
    if (cursor) {
      ++gRecord.cursorSets;
      gRecord.busyCursorShown = true;
    } else {
      ++gRecord.cursorClears;
      gRecord.busyCursorShown = false;
    }
    return kOK;
  }
  TResult CreateIconFromImages(const std::uint8_t* canvas, IIcon** out) override {
    if (!canvas || !out) return kInvalidArgument;
    // Copies a fixed number of bytes, so the caller's canvas must hold at least kIconCanvasBytes.
    gRecord.iconCanvas.assign(canvas, canvas + kIconCanvasBytes);
    *out = new CFakeIcon();
    return kOK;
  }
  TResult GetStandardIcon(std::int32_t iconId, IIcon** out) override {
    if (!out) return kInvalidArgument;
    *out = nullptr;
    // The output is null by now, so a refused id doesn't leave the caller with an old pointer.
    if (iconId != kStandardIconNote) return kInvalidArgument;
    *out = new CFakeIcon();
    return kOK;
  }
  // The service is a member of the shell: it lasts as long as the shell and isn't the caller's to
  // delete.
  TResult GetNativeImageService(INativeImageService** out) override {
    if (!out) return kInvalidArgument;
    *out = &fImageService;
    return kOK;
  }
  TResult CreateIconFromResource(const char* name, IIcon** out) override {
    if (!name || !out) return kInvalidArgument;
    gRecord.iconResourceNames.emplace_back(name);
    *out = new CFakeIcon();
    return kOK;
  }
  TResult UpdateCursor() override {
    ++gRecord.cursorUpdates;
    return kOK;
  }
  TResult InvalidateCommandStatus() override {
    ++gRecord.commandStatusInvalidations;
    return kOK;
  }
  TResult GetInputState(IWindow*, TInputState* out) override {
    if (!out) return kInvalidArgument;
    *out = TInputState{};
    // The position and buttons come from the last mouse hook, while modifiers and text input come
    // from the input the tests set.
    out->x = fPointerX;
    out->y = fPointerY;
    out->modifiers = NSLumShellFake::GetInput().modifiers;
    out->textInput = NSLumShellFake::GetInput().textInput;
    out->buttons = fButtons;
    return kOK;
  }
  // Fills in modifiers and time only; the command and its value stay as the caller set them.
  TResult FillEventState(TCommandEvent* event) override {
    if (!event) return kInvalidArgument;
    event->modifiers = NSLumShellFake::GetInput().modifiers;
    event->timeMs = NowMs();
    return kOK;
  }

  // ---- Views.
  TResult CreateView(IViewCreator* creator, IView* parent, const char*, IView** out) override {
    if (!creator || !parent || !out) return kInvalidArgument;
    const TResult failure = TakeFailure(gFailures.createView);
    if (failure != kOK) return failure;
    auto* parentView = static_cast<CShellView*>(parent);
    // A parent that has lost its window can't take children any more.
    if (parentView->fWindow == nullptr) return kIllegalCallSequence;
    auto view = std::make_unique<CFakeView>(parentView->fWindow, parentView, false);
    // View records are in window coordinates, so a new view starts as an empty rectangle at its
    // parent's corner and not at 0, 0. Under an adopted parent the corner is 0, 0.
    view->fRecord.left = view->fRecord.right = parentView->fAdopted ? 0 : parentView->fRecord.left;
    view->fRecord.top = view->fRecord.bottom = parentView->fAdopted ? 0 : parentView->fRecord.top;
    const TResult r = CreateViewBehavior(view.get(), creator);
    // Until the release below the unique_ptr owns the view, so this return deletes it and leaves
    // the output untouched.
    if (r != kOK) return r;
    ++gRecord.viewsCreated;
    *out = view.release();
    return kOK;
  }
  TResult InvalidateRect(IView* view, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom) override {
    if (!view) return kInvalidArgument;
    ++gRecord.invalidations;
    // Only noted. No painting follows by itself; a test calls RenderWindow for that.
    gRecord.lastInvalidRect = TIntRect{left, top, right, bottom};
    return kOK;
  }
  TResult BeginMouseCapture(IMouseCapture* capture, IWindow* window, IView* view) override {
    if (!capture || !window || !view) return kInvalidArgument;
    // Taken before the core sees the capture, so an ordered failure leaves any present state of
    // capturing as it was.
    const TResult failure = TakeFailure(gFailures.beginMouseCapture);
    if (failure != kOK) return failure;
    return CShellCore::BeginMouseCapture(capture, window, view);
  }
  // Tells a drag from a click after a press by running posted tasks in a nested loop. While
  // fWaiting is set, Mouse answers moves and releases itself: far enough is a drag, a release is a
  // click. If the queue runs dry first, the answer is neither.
  TResult WaitForDragOrClick(IWindow* window, const TMouseEvent&, std::int32_t* out) override {
    if (!window || !out) return kInvalidArgument;
    *out = kNeitherDragNorClick;
    // Without a held button there is nothing to wait for. A call from inside a wait returns too,
    // as both would share the same answer fields.
    if (fButtons == 0 || fWaiting) return kOK;
    // The events that follow the press are those posted so far.
    fWaiting = true;
    fWaitAnswer = kNeitherDragNorClick;
    fWaitStartX = fPointerX;
    fWaitStartY = fPointerY;
    while (fWaiting && !fTasks.empty()) RunOneTask();
    // Needed when the queue ran dry; if it stayed set, Mouse would keep swallowing later moves.
    fWaiting = false;
    *out = fWaitAnswer;
    return kOK;
  }
  // ---- Windows and dialogs.
  TResult RunModalDialog(IModalDialogCreator* creator, IWindow*, std::int32_t flag, std::int32_t) override {
    if (!creator) return kInvalidArgument;
    const TResult failure = TakeFailure(gFailures.runModalDialog);
    if (failure != kOK) return failure;
    // The core takes it from here and calls back: ModalDialogOpened lets the script answer, and
    // WaitUntilClosed is the last resort for a dialog still open.
    return RunModal(new CFakeDialog(), creator, flag);
  }

  TResult OpenModelessDialog(IModelessDialogCreator* creator, std::int32_t, std::int32_t) override {
    return OpenPlain<CFakeModeless>(creator);
  }
  TResult CreateDocumentWindow(IDocumentWindowCreator* creator, std::int32_t, std::int32_t) override {
    const TResult result = OpenPlain<CFakeDocument>(creator);
    // Failures other than a bad argument become kLogicError; the modeless call above passes them
    // on as they are.
    return result == kOK || result == kInvalidArgument ? result : kLogicError;
  }
  TResult EnumerateDocumentWindows(IDocumentWindowGetter* getter) override {
    if (!getter) return kInvalidArgument;
    std::vector<IDocumentWindow*> windows = OpenDocumentWindows();
    // Handed over in two parts, as a shell may.
    const auto half = static_cast<std::int32_t>(windows.size() / 2);
    // Three windows go over as one and then two, a single window in one call, and none at all
    // gives kOK without a call. The getter must therefore add to its list and not replace it.
    if (half > 0) {
      const TResult r = getter->AddWindow(windows.data(), half);
      if (r != kOK) return r;
    }
    const auto rest = static_cast<std::int32_t>(windows.size()) - half;
    return rest > 0 ? getter->AddWindow(windows.data() + half, rest) : kOK;
  }
  TResult GetScreens(TScreenList* out) override {
    if (!out) return kInvalidArgument;
    *out = NSLumShellFake::GetScreens();
    // The list is filled in even when it has no screens and the call fails.
    return out->count > 0 ? kOK : kIllegalCallSequence;
  }
  template <class TWindow, class TCreator>
  TResult OpenPlain(TCreator* creator) {
    if (!creator) return kInvalidArgument;
    auto* window = new TWindow();
    // The shell's first place for a window: the main screen's work area's corner.
    const TScreenList& screens = NSLumShellFake::GetScreens();
    const TIntRect& work = screens.screens[screens.mainIndex].workArea;
    // The frame starts empty, so a size given without a new frame grows from this corner. With the
    // default screens that is 20, 44.
    window->fProperties.frameLeft = window->fProperties.frameRight = work.left + 20;
    window->fProperties.frameTop = window->fProperties.frameBottom = work.top + 20;
    window->fProperties.windowKind = kWindowKindPlain;
    const TResult created = CreateWindowBehavior(window, creator);
    // The window is counted only once its behaviour has been made.
    if (created != kOK) return created;
    ++gRecord.windowsOpened;
    return kOK;
  }

  // ---- Inside the shell.
  void Post(std::function<void()> task) { fTasks.push_back(TTask{std::move(task)}); }
  // The task is moved out and popped before it runs, because it may post more or run the queue
  // itself, and would otherwise be found there again. Deletions wait until it has returned.
  void RunOneTask() {
    TTask task = std::move(fTasks.front());
    fTasks.pop_front();
    task.run();
    FlushDeletes();
  }

  // Input of the test hooks.
  bool Mouse(CFakeWindow* window, EMouseAction action, std::int32_t x, std::int32_t y,
             std::uint32_t modifiers, std::int32_t button);
  bool Key(CFakeWindow* window, const TKeyEvent& key);
  bool Wheel(CFakeWindow* window, std::int32_t x, std::int32_t y, float steps, std::uint32_t modifiers);
  bool WheelPixels(CFakeWindow* window, std::int32_t x, std::int32_t y, float dx, float dy,
                   std::uint32_t modifiers);
  bool WheelAt(CFakeWindow* window, const TWheelEvent& wheel);
  bool Modifiers(CFakeWindow* window, std::int32_t x, std::int32_t y, std::uint32_t modifiers);
  bool Render(CFakeWindow* window);
  void Draw(CShellView* view);

  // Plays one scripted step on a window. True means the shell knows how to do the step, not that
  // the window took it; button steps give false. A closed window is refused, as its behaviour must
  // not be called any more.
  bool Perform(CFakeWindow* dialog, const TScriptStep& step) {
    if (dialog->IsClosed()) return false;
    TCallback callback;
    switch (step.action) {
      case TScriptStep::kNothing: return true;
      case TScriptStep::kPressEscape: {
        TKeyEvent key{};
        key.kind = 50;
        key.keyCode = 27;
        std::int32_t handled = 0;
        dialog->BehaviorKeyDown(key, &handled);
        return true;
      }
      case TScriptStep::kPressKey: {
        std::int32_t handled = 0;
        dialog->BehaviorKeyDown(step.key, &handled);
        return true;
      }
      case TScriptStep::kCloseWindow: dialog->BehaviorCloseRequested(0); return true;
      default: return false;  // no widgets in the headless shell
    }
  }

  // Borrowed: the test keeps it alive while it is set. Null means alerts get their first button
  // and dialogs no script.
  IScriptedResponder* fResponder = nullptr;
  std::deque<TTask> fTasks;
  IMenuBar* fMenuBar = nullptr;
  // The view that took the last press; drags go to it even outside its bounds. ViewForgotten
  // clears it.
  CShellView* fGrab = nullptr;
  // A bit for each held button: 2 for button 1, 4 for button 2, 1 for the others.
  std::uint32_t fButtons = 0;
  std::int32_t fPointerX = 0, fPointerY = 0;
  NSLumShellCommon::CWheelPixelCarry fWheelCarry;
  CFakeNativeImageService fImageService;
  TMouseEvent fLastPress{};
  // Far enough back that the first press can't be a repeat: the clock starts near 0, and 1000000
  // ms is well over the 500 allowed.
  std::int64_t fLastPressTime = -1000000;
  // Set while WaitForDragOrClick runs; Mouse clears it to end the wait, and the fields below carry
  // the answer and the starting point.
  bool fWaiting = false;
  std::int32_t fWaitAnswer = kNeitherDragNorClick;
  std::int32_t fWaitStartX = 0, fWaitStartY = 0;

 protected:
  // Queued, so the pass runs from the loop with the caller's stack gone and not inside whoever
  // asked for the quit.
  void ScheduleQuitPass() override {
    Post([this] { QuitPass(); });
  }
  void ScheduleMessage() override {
    Post([this] { DeliverMessage(); });
  }
  // Tests hand messages to a run behaviour set without a run.
  bool SchedulesMessagesBeforeRun() const override { return true; }
  void QuitStepDone() override { FlushDeletes(); }
  void ModalDialogOpened(CShellWindow* window) override {
    ++gRecord.dialogsRun;
    // Counted before the script runs, since the script may close the dialog and Closing then takes
    // one off.
    ++gRecord.dialogsOpen;
    auto* dialog = static_cast<CFakeDialog*>(window);
    // The responder is asked by title while the dialog is opening, so a step that closes it does
    // so before any waiting begins.
    if (fResponder)
      Perform(dialog, fResponder->AnswerDialog(NSLumShellCommon::CopyText(dialog->fProperties.title, 1023)));
  }
  // Headless: nobody can close the dialog later, so a blocking run must have
  // been closed by its script.
  TResult WaitUntilClosed(CShellWindow* window) override {
    // Closed here, so that no dialog stays open behind the error and spoils what follows.
    static_cast<CFakeDialog*>(window)->Close();
    return kIllegalCallSequence;
  }
  void ViewForgotten(CShellView* view) override {
    // Without this a drag after the view's end would go to a deleted view.
    if (fGrab == view) fGrab = nullptr;
  }
};

TResult CFakeWindow::SetFocusedView(IView* view) {
  auto* shellView = static_cast<CShellView*>(view);
  // A view of another window is refused. Null is allowed and takes the focus away.
  if (shellView && shellView->fWindow != this) return kInvalidArgument;
  CShellView* old = fFocused;
  if (old == shellView) return kOK;
  // Set before anyone is told, so a behaviour that asks during the callback sees the new focus.
  fFocused = shellView;
  TCallback callback;
  if (old && old->fBehavior) old->fBehavior->FocusChanged(0);
  // Checked again, because the old view's behaviour may have moved the focus on. The new view then
  // isn't told of a focus it no longer has.
  if (shellView && fFocused == shellView && shellView->fBehavior) shellView->fBehavior->FocusChanged(1);
  return kOK;
}

template <class TShellObject, class TBehavior, EWindowKind kKind>
TResult CFakePlainWindow<TShellObject, TBehavior, kKind>::BringToFront() {
  // A closed window or a released shell can't be raised.
  if (this->IsClosed() || !gShell) return kIllegalCallSequence;
  gShell->BringWindowToFront(this);
  return kOK;
}

TMouseEvent MakeEvent(std::int32_t kind, std::int32_t x, std::int32_t y, std::uint32_t modifiers,
                      std::int32_t clicks, std::int32_t button) {
  TMouseEvent event{};
  event.kind = kind;
  event.x = x;
  event.y = y;
  event.modifiers = modifiers;
  event.clickCount = clicks;
  event.button = button;
  event.timeMs = NowMs();
  return event;
}

bool CFakeShell::Mouse(CFakeWindow* window, EMouseAction action, std::int32_t x, std::int32_t y,
                       std::uint32_t modifiers, std::int32_t button) {
  // Noted before any callback, so a behaviour that asks for the input state gets this event's
  // position.
  fPointerX = x;
  fPointerY = y;
  const std::uint32_t bit = button == 1 ? 2u : button == 2 ? 4u : 1u;
  TCallback callback;
  switch (action) {
    case EMouseAction::kPress: {
      fButtons |= bit;
      // A left press with Control counts as a context press, as button 1 does. The bit in fButtons
      // still follows the real button.
      const std::int32_t kind = button == 1 || (modifiers & kModifierControl) ? kMouseContextPress
                                : button == 2                                 ? kMouseOtherPress
                                                                              : kMousePress;
      const std::int64_t now = NowMs();
      // A repeat needs the same kind, at most 500 ms and a distance of at most 4, with both axes
      // added. A press at 10, 10 and one at 12, 11 after 300 ms differ by 3, so the count becomes
      // 2. Each press is compared with the one before it, so a third can make it 3.
      const bool repeated = kind == fLastPress.kind && now - fLastPressTime <= 500 &&
                            std::abs(x - fLastPress.x) + std::abs(y - fLastPress.y) <= 4;
      fLastPress = MakeEvent(kind, x, y, modifiers, repeated ? fLastPress.clickCount + 1 : 1, button);
      fLastPressTime = now;
      // A running capture gets the press first, and if it takes it the grab stays as it was.
      if (OfferMouseToCapture(fLastPress, true, true)) return true;
      fGrab = RootOf(window)->HitTest(x, y);
      // Goes from the hit view up to its parents until one handles it. The hook returns true even
      // if none does.
      OfferUpTheViews(fGrab, [&](CShellView* view, std::int32_t* handled) {
        view->fBehavior->MouseDown(fLastPress, handled);
      });
      return true;
    }
    case EMouseAction::kMove: {
      const std::int32_t kind = fButtons ? kMouseDrag : kMouseMove;
      const TMouseEvent event = MakeEvent(kind, x, y, modifiers, 0, button);
      if (fWaiting) {
        // From 10, 10 a move to 13, 11 adds up to 4 and starts the drag; 12, 11 makes 3 and
        // doesn't. Either way the views don't see moves made during the wait.
        if (std::abs(x - fWaitStartX) + std::abs(y - fWaitStartY) >= 4) {
          fWaitAnswer = kDragStarted;
          fWaiting = false;
        }
        return true;
      }
      if (OfferMouseToCapture(event, false, fButtons != 0)) return true;
      // With a button down the pressed view keeps getting the moves; otherwise it is the view
      // under the pointer.
      CShellView* target = fButtons && fGrab ? fGrab : RootOf(window)->HitTest(x, y);
      for (CShellView* view = target; IsLive(view);) {
        // Read before the callbacks, since the behaviour may delete this view. The loop condition
        // then checks that the parent is still there.
        CShellView* parent = view->fParent;
        std::int32_t handled = 0;
        if (view->fBehavior) view->fBehavior->MouseMoved(event, kHoverCode, &handled);
        if (!IsLive(view)) break;
        // Cursors are asked for only with no button down, so the cursor doesn't change in a drag.
        // An answer ends the walk even if the move itself wasn't handled.
        if (!fButtons && view->fBehavior) {
          std::int32_t cursorHandled = 0;
          ICursor* cursor = nullptr;
          view->fBehavior->GetCursor(event, kHoverCode, &cursorHandled, &cursor);
          // A view that answers without a cursor is recorded as 0.
          if (cursorHandled) gRecord.viewCursor = cursor ? static_cast<CFakeCursor*>(cursor)->fId : 0;
          // The cursor is ours once handed over, so it is released whether or not the answer
          // counted.
          if (cursor) cursor->Release();
          if (cursorHandled) break;
        }
        if (handled) break;
        view = parent;
      }
      return true;
    }
    case EMouseAction::kRelease: {
      fButtons &= ~bit;
      if (fWaiting) {
        // Any release ends the wait as a click. Its bit is already off, so the waiting code sees
        // the button as up.
        fWaitAnswer = kClicked;
        fWaiting = false;
        return true;
      }
      // Only the last button up counts: with bits 1 and 2 held, letting go of 1 leaves 2 and no
      // release is sent.
      if (fButtons == 0) {
        // Built from the press, so kind and click count are the press's own; only place and time
        // are new.
        TMouseEvent up = fLastPress;
        up.x = x;
        up.y = y;
        up.timeMs = NowMs();
        OfferReleaseToCapture(up);
      }
      if (fButtons == 0) fGrab = nullptr;
      return true;
    }
  }
  return false;
}

bool CFakeShell::Key(CFakeWindow* window, const TKeyEvent& key) {
  TCallback callback;
  // Keys go to a mouse capture first, then from the focused view up its parents, and last to the
  // window's behaviour. The first to take the key ends the search.
  if (OfferKeyToCapture(key)) return true;
  const bool taken = OfferUpTheViews(window->fFocused, [&](CShellView* view, std::int32_t* handled) {
    view->fBehavior->KeyDown(key, handled);
  });
  if (taken) return true;
  std::int32_t handled = 0;
  window->BehaviorKeyDown(key, &handled);
  return true;
}

bool CFakeShell::Wheel(CFakeWindow* window, std::int32_t x, std::int32_t y, float steps,
                       std::uint32_t modifiers) {
  // A turn of the wheel is vertical only, so the horizontal part is 0.
  return WheelAt(window, TWheelEvent{kWheelNotches, x, y, modifiers, 0.0f, steps, NowMs()});
}

bool CFakeShell::WheelPixels(CFakeWindow* window, std::int32_t x, std::int32_t y, float dx, float dy,
                             std::uint32_t modifiers) {
  const TWheelEvent wheel{kWheelPixels,          x,      y, modifiers, fWheelCarry.TakeX(dx),
                          fWheelCarry.TakeY(dy), NowMs()};
  // The carry may hold back a movement for later; then there is nothing to send yet, and that
  // counts as done.
  if (wheel.deltaX == 0.0f && wheel.deltaY == 0.0f) return true;
  return WheelAt(window, wheel);
}

bool CFakeShell::Modifiers(CFakeWindow* window, std::int32_t x, std::int32_t y, std::uint32_t modifiers) {
  // Repeating the same modifiers is no change, so nobody is told and the pointer stays where it
  // was.
  if (NSLumShellFake::GetInput().modifiers == modifiers) return true;
  // Stored before the telling, so that GetInputState agrees with the event.
  NSLumShellFake::GetInput().modifiers = modifiers;
  fPointerX = x;
  fPointerY = y;
  // The root view is the window's content itself, no view over it.
  const CFakeView* over = RootOf(window)->HitTest(x, y);
  TellModifiers(MakeEvent(fButtons ? kMouseDrag : kMouseMove, x, y, modifiers, 0, 0),
                over != nullptr && over != window->fRoot.get());
  return true;
}

bool CFakeShell::WheelAt(CFakeWindow* window, const TWheelEvent& wheel) {
  DeliverWheel(RootOf(window)->HitTest(wheel.x, wheel.y), wheel);
  return true;
}

// Draws the view before its children and these in the order they were made, so later ones lie on
// top, as HitTest assumes. Only draws that DrawView reports as done count as paints.
void CFakeShell::Draw(CShellView* view) {
  if (view->fBehavior) {
    CFakeDrawTools tools(view->fRecord);
    if (DrawView(view, &tools)) ++gRecord.paints;
  }
  // A copy, as drawing may add or remove views. A child gone by its turn is skipped by the search
  // below, and one added meanwhile waits for the next drawing.
  const std::vector<CShellView*> children = view->fChildren;
  for (CShellView* child : children)
    if (std::find(view->fChildren.begin(), view->fChildren.end(), child) != view->fChildren.end())
      Draw(child);
}

bool CFakeShell::Render(CFakeWindow* window) {
  TCallback callback;
  Draw(window->fRoot.get());
  return true;
}
}  // namespace

NSLumShell::ILumShell* LumShell_Create(const char* interfaceName, TResult* outResult) {
  TResult ignored;
  TResult& result = outResult ? *outResult : ignored;
  result = NSLumShellCore::CShellCore::MayCreate(interfaceName);
  // A refused call leaves the record and the other test settings untouched.
  if (result != kOK) return nullptr;
  // These are globals that outlive a shell, so each new one clears them. Failures, input, screens
  // and the event hook must therefore be set after the shell is made.
  gRecord = {};
  gFailures = {};
  NSLumShellFake::GetInput() = {};
  NSLumShellFake::GetScreens() = NSLumShellFake::DefaultScreens();
  gEventHook = nullptr;
  gShell = new CFakeShell();
  return gShell;
}

namespace NSLumShell {

void SetScriptedResponder(ILumShell* shell, IScriptedResponder* responder) {
  // The cast relies on a shell from LumShell_Create here; the other hooks below do the same.
  if (shell) static_cast<CFakeShell*>(shell)->fResponder = responder;
}

bool PerformStep(ILumShell* shell, IWindow* window, const TScriptStep& step) {
  if (!shell || !window) return false;
  return static_cast<CFakeShell*>(shell)->Perform(static_cast<CFakeWindow*>(window), step);
}

bool SaveWindowImage(IWindow*, const char*) { return false; }

bool SendMouse(ILumShell* shell, IWindow* window, EMouseAction action, std::int32_t x, std::int32_t y,
               std::uint32_t modifiers, std::int32_t button) {
  if (!shell || !window) return false;
  return static_cast<CFakeShell*>(shell)->Mouse(static_cast<CFakeWindow*>(window), action, x, y, modifiers,
                                                button);
}

void PostMouse(ILumShell* shell, IWindow* window, EMouseAction action, std::int32_t x, std::int32_t y,
               std::uint32_t modifiers, std::int32_t button) {
  if (!shell) return;
  // The arguments are copied into the task, but the window only as a pointer, so it must still
  // exist when the loop gets there. This is how the events after a press are lined up for
  // WaitForDragOrClick.
  static_cast<CFakeShell*>(shell)->Post([=] { SendMouse(shell, window, action, x, y, modifiers, button); });
}

bool SendWheel(ILumShell* shell, IWindow* window, std::int32_t x, std::int32_t y, float steps,
               std::uint32_t modifiers) {
  if (!shell || !window) return false;
  return static_cast<CFakeShell*>(shell)->Wheel(static_cast<CFakeWindow*>(window), x, y, steps, modifiers);
}

bool SendWheelPixels(ILumShell* shell, IWindow* window, std::int32_t x, std::int32_t y, float dx, float dy,
                     std::uint32_t modifiers) {
  if (!shell || !window) return false;
  return static_cast<CFakeShell*>(shell)->WheelPixels(static_cast<CFakeWindow*>(window), x, y, dx, dy,
                                                      modifiers);
}

bool SendModifiers(ILumShell* shell, IWindow* window, std::int32_t x, std::int32_t y,
                   std::uint32_t modifiers) {
  if (!shell || !window) return false;
  return static_cast<CFakeShell*>(shell)->Modifiers(static_cast<CFakeWindow*>(window), x, y, modifiers);
}

bool SendKey(ILumShell* shell, IWindow* window, const TKeyEvent& key) {
  if (!shell || !window) return false;
  return static_cast<CFakeShell*>(shell)->Key(static_cast<CFakeWindow*>(window), key);
}

bool RenderWindow(ILumShell* shell, IWindow* window) {
  return shell && window && static_cast<CFakeShell*>(shell)->Render(static_cast<CFakeWindow*>(window));
}

}  // namespace NSLumShell

namespace NSLumShellFake {

TFakeRecord& GetRecord() { return gRecord; }
TFailures& GetFailures() { return gFailures; }
TInput& GetInput() {
  static TInput input;
  return input;
}
NSLumShell::TScreenList& GetScreens() {
  // Has the default from the first use, so the list isn't empty before a shell is made.
  static NSLumShell::TScreenList screens = DefaultScreens();
  return screens;
}
NSLumShell::TScreenList DefaultScreens() {
  NSLumShell::TScreenList screens{};
  screens.count = 1;
  // The work area starts 24 below the top of the screen, so a window's first place differs from
  // one worked out from the full screen.
  screens.screens[0] = {{0, 0, 1440, 900}, {0, 24, 1440, 900}, 32};
  screens.mainIndex = 0;
  return screens;
}
void SetEventHook(std::function<void()> hook) { gEventHook = std::move(hook); }
std::vector<IModalDialog*> GetOpenDialogs() {
  // No shell means no dialogs and isn't an error.
  if (!gShell) return {};
  std::vector<IModalDialog*> dialogs = gShell->OpenModalDialogs();
  // Turns the core's order round for the tests, on a copy, so the core's own list stays as it is.
  std::reverse(dialogs.begin(), dialogs.end());
  return dialogs;
}

}  // namespace NSLumShellFake
