// The headless shell behind LumShell_Create for tests without Qt.
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShellFake.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/ShellCommon.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <deque>
#include <memory>
#include <set>

using namespace NSLumShell;

namespace {

class CFakeShell;
class CFakeView;
class CFakeDialog;
CFakeShell* gShell = nullptr;

NSLumShellFake::TFakeRecord gRecord;
NSLumShellFake::TFailures gFailures;
std::function<void()> gEventHook;

std::int64_t NowMs() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration_cast<milliseconds>(steady_clock::now() - start).count();
}

TResult TakeFailure(TResult& slot) {
  const TResult result = slot;
  slot = 0;
  return result == 0 ? kOK : result;
}

// As in the real shell, nothing is deleted while one of the program's
// callbacks runs: it may still touch what it closed or destroyed.
int gCallbackDepth = 0;
struct TCallback {
  TCallback() noexcept { ++gCallbackDepth; }
  ~TCallback() { --gCallbackDepth; }
  TCallback(const TCallback&) = delete;
  TCallback& operator=(const TCallback&) = delete;
};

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
  std::int32_t fId;
};

// The content size as it is now; content and frame coincide here.
template <class TProperties>
void ReportContentSize(TProperties& p) {
  if (p.frameRight > p.frameLeft && p.frameBottom > p.frameTop) {
    p.width = p.frameRight - p.frameLeft;
    p.height = p.frameBottom - p.frameTop;
  }
}

enum class EWindowKind { kModal, kModeless, kDocument };

class CFakeWindow : public IWindow {
 public:
  CFakeWindow();
  virtual ~CFakeWindow();
  virtual EWindowKind Kind() const = 0;
  virtual TResult BehaviorKeyDown(const TKeyEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult BehaviorCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult BehaviorCloseRequested(std::int32_t reason) = 0;
  virtual TIntRect Frame() const = 0;
  virtual TResult BehaviorUpdateMenus(IMenuBar* menuStatus) = 0;
  TResult SetFocusChain(IView* const* views, std::int32_t count) override {
    if (count < 0 || (count > 0 && !views)) return kInvalidArgument;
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
  std::vector<IView*> fFocusChain;
  bool fClosed = false;
  TResult GetRootView(IView** out) override;
  TResult IsActive(std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = fActive ? 1 : 0;
    return kOK;
  }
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
  TResult GetFocusedView(IView** out) override;
  TResult SetFocusedView(IView* view) override;

  std::unique_ptr<CFakeView> fRoot;
  CFakeView* fFocused = nullptr;
  bool fActive = true;
};

// Views that exist: a callback may destroy its view or the view's parents,
// so a walk up the parents checks each step here.
std::set<const CFakeView*>& LiveViews() {
  static std::set<const CFakeView*> views;
  return views;
}
bool IsLive(const CFakeView* view) { return view != nullptr && LiveViews().contains(view); }

class CFakeView final : public IView {
 public:
  CFakeView(CFakeWindow* window, CFakeView* parent, bool adopted)
      : fWindow(window), fParent(parent), fAdopted(adopted) {
    fRecord.flags = 1;
    fRecord.drawMode = kDrawModeSelf;
    if (parent) parent->fChildren.push_back(this);
    LiveViews().insert(this);
  }
  ~CFakeView() { LiveViews().erase(this); }
  TResult GetViewRecord(TViewRecord* out) override {
    if (!out) return kInvalidArgument;
    *out = fRecord;
    return kOK;
  }
  TResult SetViewRecord(const TViewRecord& r) override {
    if (r.right < r.left || r.bottom < r.top) return kInvalidArgument;
    ++gRecord.viewRecordWrites;
    if (fAdopted) {
      fRecord.flags = r.flags;
      fRecord.word5 = r.word5;
      fRecord.word6 = r.word6;
      fRecord.drawMode = r.drawMode;
      return kOK;
    }
    const std::int64_t dx = std::int64_t{r.left} - fRecord.left;
    const std::int64_t dy = std::int64_t{r.top} - fRecord.top;
    fRecord = r;
    if (dx != 0 || dy != 0)
      for (CFakeView* child : fChildren) child->Shift(dx, dy);
    return kOK;
  }
  TResult MoveBy(std::int32_t dx, std::int32_t dy) override {
    if (fAdopted) return kIllegalCallSequence;
    ++gRecord.viewMoves;
    Shift(dx, dy);
    if (fBehavior && (dx != 0 || dy != 0)) {
      TCallback callback;
      fBehavior->DoMoved(dx, dy);
    }
    return kOK;
  }
  TResult SetHelpText(const char16_t* text) override {
    if (!text) return kInvalidArgument;
    fHelp = NSLumShellCommon::CopyText(text, 1023);
    return kOK;
  }
  TResult GetWindow(IWindow** out) override {
    if (!out) return kInvalidArgument;
    *out = fWindow;
    return fWindow ? kOK : kIllegalCallSequence;
  }
  TResult IsWindowActive(std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = fWindow && fWindow->fActive ? 1 : 0;
    return kOK;
  }
  TResult GetParent(IView** out) override {
    if (!out) return kInvalidArgument;
    *out = fParent;
    return fParent || fAdopted ? kOK : kIllegalCallSequence;
  }
  TResult Detach() override;
  TResult Destroy() override;

  void Shift(std::int64_t dx, std::int64_t dy) {
    NSLumShellCommon::ShiftRecord(fRecord, dx, dy);
    for (CFakeView* child : fChildren) child->Shift(dx, dy);
  }
  void Orphan() {
    fWindow = nullptr;
    for (CFakeView* child : fChildren) child->Orphan();
  }
  bool Contains(std::int32_t x, std::int32_t y) const {
    return fAdopted || (x >= fRecord.left && x < fRecord.right && y >= fRecord.top && y < fRecord.bottom);
  }
  // The deepest view under a point, the last made first as it lies on top.
  CFakeView* HitTest(std::int32_t x, std::int32_t y) {
    if (!Contains(x, y)) return nullptr;
    for (auto child = fChildren.rbegin(); child != fChildren.rend(); ++child)
      if (CFakeView* hit = (*child)->HitTest(x, y)) return hit;
    return this;
  }

  CFakeWindow* fWindow;
  CFakeView* fParent;
  bool fAdopted;
  TViewRecord fRecord{};
  std::u16string fHelp;
  IViewBehavior* fBehavior = nullptr;
  std::vector<CFakeView*> fChildren;
};

CFakeWindow::CFakeWindow() : fRoot(std::make_unique<CFakeView>(this, nullptr, true)) {}
CFakeWindow::~CFakeWindow() {
  for (CFakeView* child : fRoot->fChildren) {
    child->fParent = nullptr;
    child->Orphan();
  }
}
TResult CFakeWindow::GetRootView(IView** out) {
  if (!out) return kInvalidArgument;
  *out = fRoot.get();
  return kOK;
}
TResult CFakeWindow::GetFocusedView(IView** out) {
  if (!out) return kInvalidArgument;
  *out = fFocused;
  return kOK;
}

class CFakeDialog final : public IModalDialog, public CFakeWindow {
 public:
  ~CFakeDialog() override { delete fBehavior; }
  EWindowKind Kind() const override { return EWindowKind::kModal; }
  TResult BehaviorCloseRequested(std::int32_t reason) override {
    return fBehavior && !fClosed ? fBehavior->DoCloseRequested(reason) : kOK;
  }
  TIntRect Frame() const override {
    return {fProperties.frameLeft, fProperties.frameTop, fProperties.frameRight, fProperties.frameBottom};
  }
  TResult BehaviorUpdateMenus(IMenuBar* menuStatus) override {
    return fBehavior && !fClosed ? fBehavior->DoUpdateMenus(menuStatus) : kOK;
  }
  TResult GetWindow(IWindow** out) override {
    if (!out) return kInvalidArgument;
    *out = this;
    return kOK;
  }
  TResult GetProperties(TModalDialogProperties* out) override {
    if (!out) return kInvalidArgument;
    *out = fProperties;
    ReportContentSize(*out);
    return kOK;
  }
  TResult SetProperties(const TModalDialogProperties& p) override {
    if (!NSLumShellCommon::IsValidProperties(p)) return kInvalidArgument;
    fProperties = p;
    return kOK;
  }
  TResult Close() override;
  TResult BehaviorKeyDown(const TKeyEvent& event, std::int32_t* outHandled) override {
    return fBehavior && !fClosed ? fBehavior->DoKeyDown(event, outHandled) : kOK;
  }
  TResult BehaviorCommand(const TCommandEvent& event, std::int32_t* outHandled) override {
    return fBehavior && !fClosed ? fBehavior->DoCommand(event, outHandled) : kOK;
  }
  IModalDialogBehavior* fBehavior = nullptr;
  TModalDialogProperties fProperties{};
};

void Closed(CFakeWindow* window);

// Modeless dialogs and document windows.
template <class TShellObject, class TBehavior, EWindowKind kKind>
class CFakePlainWindow final : public TShellObject, public CFakeWindow {
 public:
  ~CFakePlainWindow() override { delete fBehavior; }
  EWindowKind Kind() const override { return kKind; }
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
    if (!frameChanged && p.width > 0) {
      fProperties.frameRight = fProperties.frameLeft + p.width;
      fProperties.frameBottom = fProperties.frameTop + p.height;
    }
    return kOK;
  }
  TResult Close() override {
    if (fClosed) return kIllegalCallSequence;
    fClosed = true;
    Closed(this);
    return kOK;
  }
  // One template serves the modeless dialog, where this overrides, and the
  // document window, whose interface has no such call: no `override` fits both.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  TResult BringToFront();
#ifdef __clang__
#pragma clang diagnostic pop
#endif
  TResult BehaviorKeyDown(const TKeyEvent& event, std::int32_t* outHandled) override {
    return fBehavior && !fClosed ? fBehavior->DoKeyDown(event, outHandled) : kOK;
  }
  TResult BehaviorCommand(const TCommandEvent& event, std::int32_t* outHandled) override {
    return fBehavior && !fClosed ? fBehavior->DoCommand(event, outHandled) : kOK;
  }
  TResult BehaviorCloseRequested(std::int32_t reason) override {
    return fBehavior && !fClosed ? fBehavior->DoCloseRequested(reason) : kOK;
  }
  TIntRect Frame() const override {
    return {fProperties.frameLeft, fProperties.frameTop, fProperties.frameRight, fProperties.frameBottom};
  }
  TResult BehaviorUpdateMenus(IMenuBar* menuStatus) override {
    return fBehavior && !fClosed ? fBehavior->DoUpdateMenus(menuStatus) : kOK;
  }
  TBehavior* fBehavior = nullptr;
  TWindowProperties fProperties{};
};
using CFakeModeless = CFakePlainWindow<IModelessDialog, IModelessDialogBehavior, EWindowKind::kModeless>;
using CFakeDocument = CFakePlainWindow<IDocumentWindow, IDocumentWindowBehavior, EWindowKind::kDocument>;

// The fake's draw tools: an update region and nothing to draw on.
class CFakeDrawTools final : public IDrawTools {
 public:
  explicit CFakeDrawTools(const TViewRecord& r) : fRect{r.left, r.top, r.right, r.bottom} {}
  TResult GetUpdateRegion(TUpdateRegion* out) override {
    if (!out) return kInvalidArgument;
    *out = TUpdateRegion{1, &fRect, fRect.left, fRect.top, fRect.right, fRect.bottom};
    return kOK;
  }
  TResult BeginCanvasDrawing(TCanvasDrawingRecord*) override { return kUnsupported; }
  TResult EndCanvasDrawing() override { return kUnsupported; }
  TResult BeginPlatformDrawing(TPlatformDrawingRecord*) override { return kUnsupported; }
  TResult EndPlatformDrawing() override { return kUnsupported; }

 private:
  TIntRect fRect;
};

int gSignalPipe[2] = {-1, -1};
extern "C" void OnQuitSignal(int) {
  if (gSignalPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
  }
}

// The loop's work items: posted messages, posted input, the quit pass.
struct TTask {
  std::function<void()> run;
};

class CShellMenuHandler final : public IMenuHandler {
 public:
  TResult UpdateMenus(IMenuBar* menuStatus) override;
  TResult MenuCommand(const TCommandEvent& event, std::int32_t* outHandled) override;
};

struct TCapture {
  IMouseCapture* capture = nullptr;
  CFakeWindow* window = nullptr;
  CFakeView* view = nullptr;
};

class CFakeShell final : public ILumShell {
 public:
  ~CFakeShell() {
    if (fCapture.capture) fPendingCaptures.push_back(fCapture.capture);
    fCapture = {};
    FlushDeletes(true);
    for (CFakeWindow* w : fOpen) delete w;
  }
  TResult Release() override {
    gShell = nullptr;
    delete this;
    return kOK;
  }

  // ---- Event loop and quitting: a loop of posted work and idle ticks that
  // sleeps only until the next tick or a quit signal.
  TResult Run(ILumShellRunBehavior* behavior, const TRunParameters&) override {
    if (!behavior) return kInvalidArgument;
    if (fRunning) return kIllegalCallSequence;
    fRunning = true;
    fRunBehavior = behavior;
    fQuitting = false;
    fEnded = false;
    struct sigaction oldInt {
    }, oldTerm{};
    const bool piped = ::pipe(gSignalPipe) == 0;
    if (piped) {
      for (int fd : gSignalPipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      struct sigaction action {};
      action.sa_handler = OnQuitSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      ::sigaction(SIGINT, &action, &oldInt);
      ::sigaction(SIGTERM, &action, &oldTerm);
    }
    TResult result = kOK;
    {
      TCallback callback;
      result = behavior->OnStart();
    }
    IMenuBar* menuBar = nullptr;
    if (result == kOK && LumShell_CreateMenuBar(this, nullptr, &fMenuHandler, &menuBar) == kOK) {
      fMenuBar = menuBar;
      Report([&] { return fRunBehavior->SetUpMenus(menuBar); });
    }
    if (result == kOK) {
      if (NSLumShellLaunch::TakeLaunchEvent())
        Post([this] { Report([&] { return fRunBehavior->OnEvent(kEventOpenFile, 0, 0); }); });
      if (fQuitting) Post([this] { QuitPass(); });
      std::int64_t nextIdle = NowMs();
      while (!fEnded) {
        FlushDeletes();
        if (!fTasks.empty()) {
          RunOneTask();
          continue;
        }
        if (DrainSignals()) {
          AskToQuit();
          continue;
        }
        const std::int64_t now = NowMs();
        if (fWoken || now >= nextIdle) {
          fWoken = false;
          std::int64_t next = 60000;
          TResult idle = kOK;
          {
            TCallback callback;
            idle = fRunBehavior->OnIdle(&next);
          }
          ++gRecord.idleTicks;
          // A failure is the program's to report, once.
          if (idle != kOK) {
            next = 100;
            TCallback callback;
            fRunBehavior->OnError(idle);
          }
          nextIdle = NowMs() + std::clamp<std::int64_t>(next, 1, 60000);
          continue;
        }
        pollfd watch{gSignalPipe[0], POLLIN, 0};
        ::poll(&watch, piped ? 1 : 0, static_cast<int>(std::min<std::int64_t>(nextIdle - now, 1000)));
      }
      Report([&] { return behavior->OnShutdown(); });
    }
    if (menuBar) menuBar->Release();
    fMenuBar = nullptr;
    if (piped) {
      ::sigaction(SIGINT, &oldInt, nullptr);
      ::sigaction(SIGTERM, &oldTerm, nullptr);
      for (int& fd : gSignalPipe) {
        ::close(fd);
        fd = -1;
      }
    }
    FlushDeletes();
    fRunBehavior = nullptr;
    fRunning = false;
    fQuitting = false;
    if (result != kOK) return result;
    fTasks.clear();
    delete behavior;
    return kOK;
  }
  TResult GetRunBehavior(ILumShellRunBehavior** out) override {
    if (!out) return kInvalidArgument;
    *out = fRunBehavior;
    return fRunBehavior ? kOK : kIllegalCallSequence;
  }
  TResult PostMessage(std::int32_t code, void* data) override {
    ++gRecord.postedMessages;
    Post([this, code, data] {
      if (fRunBehavior) Report([&] { return fRunBehavior->OnMessage(code, data); });
    });
    return kOK;
  }
  TResult Quit() override {
    ++gRecord.quits;
    fQuitting = true;
    if (fRunning) Post([this] { QuitPass(); });
    return kOK;
  }
  TResult IsQuitting(std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = fQuitting ? 1 : 0;
    return kOK;
  }
  TResult CancelQuit() override {
    fQuitting = false;
    return kOK;
  }
  TResult ProcessEvents() override {
    ++gRecord.processEvents;
    const TResult r = TakeFailure(gFailures.processEvents);
    if (r != kOK) return r;
    FlushDeletes();
    // What was posted before this call is delivered now, as a real loop would.
    for (std::size_t n = fTasks.size(); n > 0 && !fTasks.empty(); --n) RunOneTask();
    if (gEventHook) gEventHook();
    FlushDeletes();
    return kOK;
  }
  TResult WakeUp() override {
    ++gRecord.wakeUps;
    fWoken = true;
    return TakeFailure(gFailures.wakeUp);
  }

  // ---- Texts, alerts, sound, cursors, commands.
  TResult SetResourceFolder(const char* path) override {
    if (!path) return kInvalidArgument;
    fFolder = path;
    return kOK;
  }
  TResult GetResourceText(const char* path, ITextGetter* getter) override {
    if (!getter) return kInvalidArgument;
    gRecord.textPaths.emplace_back(path ? path : "");
    std::u16string text;
    const TResult r = NSLumShellCommon::ReadResourceText(fFolder, path, &text);
    if (r != kOK) return r;
    return getter->SetText(text.c_str());
  }
  TResult ShowAlert(std::int32_t, std::int32_t, const TAlertRequest& request,
                    IAlertListener* listener) override {
    if (!listener) return kInvalidArgument;
    const TResult failure = TakeFailure(gFailures.showAlert);
    if (failure != kOK) return failure;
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
    const std::u16string* captions[3] = {&shown.button1, &shown.button2, &shown.button3};
    int cancel = -1;
    for (int i = 0; i < buttons; ++i)
      if (*captions[i] == u"Cancel" && cancel < 0) cancel = i;
    int chosen = -1;
    // During a quit an alert is answered at once: Cancel, else the first button.
    if (fQuitting) chosen = cancel >= 0 ? cancel : 0;
    for (int attempt = 0; chosen < 0; ++attempt) {
      // Without a responder nobody answers: the first button, as a person
      // pressing Return would.
      if (!fResponder) {
        chosen = 0;
        break;
      }
      if (attempt > 16) return kIllegalCallSequence;
      const TScriptStep step = fResponder->AnswerAlert(request, attempt);
      switch (step.action) {
        case TScriptStep::kPressButton:
          if (step.buttonIndex >= 0 && step.buttonIndex < buttons) chosen = step.buttonIndex;
          break;
        case TScriptStep::kPressTitled:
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
    if (std::find(std::begin(kKnown), std::end(kKnown), id) == std::end(kKnown)) return kInvalidArgument;
    *out = new CFakeCursor(id);
    return kOK;
  }
  TResult SetCursor(ICursor* cursor) override {
    const TResult r = TakeFailure(gFailures.setCursor);
    if (r != kOK) return r;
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
    gRecord.iconCanvas.assign(canvas, canvas + kIconCanvasBytes);
    *out = new CFakeIcon();
    return kOK;
  }
  TResult GetStandardIcon(std::int32_t iconId, IIcon** out) override {
    if (!out) return kInvalidArgument;
    *out = nullptr;
    if (iconId != kStandardIconNote) return kInvalidArgument;
    *out = new CFakeIcon();
    return kOK;
  }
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
  TResult TranslateModifierCode(std::int32_t code, std::uint32_t* out) override {
    return NSLumShellCommon::TranslateModifierCode(code, out);
  }
  TResult KeyMatches(const TKeyEvent& e, const TShortcut& s, std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = NSLumShellCommon::KeyMatches(e, s) ? 1 : 0;
    return kOK;
  }
  TResult GetInputState(IWindow*, TInputState* out) override {
    if (!out) return kInvalidArgument;
    *out = TInputState{};
    out->x = fPointerX;
    out->y = fPointerY;
    out->modifiers = NSLumShellFake::GetInput().modifiers;
    out->textInput = NSLumShellFake::GetInput().textInput;
    out->buttons = fButtons;
    return kOK;
  }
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
    auto* parentView = static_cast<CFakeView*>(parent);
    if (parentView->fWindow == nullptr) return kIllegalCallSequence;
    auto view = std::make_unique<CFakeView>(parentView->fWindow, parentView, false);
    view->fRecord.left = view->fRecord.right = parentView->fAdopted ? 0 : parentView->fRecord.left;
    view->fRecord.top = view->fRecord.bottom = parentView->fAdopted ? 0 : parentView->fRecord.top;
    IViewBehavior* behavior = nullptr;
    TResult r = kOK;
    {
      TCallback callback;
      r = creator->CreateBehavior(view.get(), &behavior);
    }
    // A view without a behaviour is a plain container (the widgets' own views).
    if (r != kOK) {
      std::erase(parentView->fChildren, view.get());
      delete behavior;
      return r;
    }
    view->fBehavior = behavior;
    ++gRecord.viewsCreated;
    *out = view.release();
    return kOK;
  }
  TResult InvalidateRect(IView* view, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom) override {
    if (!view) return kInvalidArgument;
    ++gRecord.invalidations;
    gRecord.lastInvalidRect = TIntRect{left, top, right, bottom};
    return kOK;
  }
  TResult BeginMouseCapture(IMouseCapture* capture, IWindow* window, IView* view) override {
    if (!capture || !window || !view) return kInvalidArgument;
    const TResult failure = TakeFailure(gFailures.beginMouseCapture);
    if (failure != kOK) return failure;
    if (fCapture.capture) return kIllegalCallSequence;
    auto* fakeView = static_cast<CFakeView*>(view);
    if (fakeView->fWindow != window) return kInvalidArgument;
    fCapture = TCapture{capture, static_cast<CFakeWindow*>(window), fakeView};
    return kOK;
  }
  TResult EndMouseCapture(const TMouseEvent&) override {
    if (!fCapture.capture) return kIllegalCallSequence;
    EndCapture();
    return kOK;
  }
  TResult WaitForDragOrClick(IWindow* window, const TMouseEvent&, std::int32_t* out) override {
    if (!window || !out) return kInvalidArgument;
    *out = kNeitherDragNorClick;
    if (fButtons == 0 || fWaiting) return kOK;
    // The events that follow the press are those posted so far.
    fWaiting = true;
    fWaitAnswer = kNeitherDragNorClick;
    fWaitStartX = fPointerX;
    fWaitStartY = fPointerY;
    while (fWaiting && !fTasks.empty()) RunOneTask();
    fWaiting = false;
    *out = fWaitAnswer;
    return kOK;
  }
  TResult KeyUpMatches(const TKeyEvent& event, const TKeyEntry& entry, std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = event.keyCode == entry.keyCode ? 1 : 0;
    return kOK;
  }
  TResult RemoveKeyUpCallback(const TKeyEntry&, IKeyUpCallback*) override { return kOK; }
  TResult AddModifierKeyListener(IModifierKeyListener* listener) override {
    return fModifierListeners.Add(listener);
  }
  TResult RemoveModifierKeyListener(IModifierKeyListener* listener) override {
    return fModifierListeners.Remove(listener);
  }

  // ---- Windows and dialogs.
  TResult RunModalDialog(IModalDialogCreator* creator, IWindow*, std::int32_t flag, std::int32_t) override {
    if (!creator) return kInvalidArgument;
    const TResult failure = TakeFailure(gFailures.runModalDialog);
    if (failure != kOK) return failure;
    auto* dialog = new CFakeDialog();
    TResult r = kLogicError;
    IModalDialogBehavior* behavior = nullptr;
    {
      TCallback callback;
      behavior = creator->Create(dialog, &r);
    }
    if (r != kOK || !behavior) {
      delete dialog;
      return r == kOK ? kLogicError : r;
    }
    dialog->fBehavior = behavior;
    fOpen.push_back(dialog);
    ++gRecord.dialogsRun;
    ++gRecord.dialogsOpen;
    if (fResponder) {
      const TScriptStep step =
          fResponder->AnswerDialog(NSLumShellCommon::CopyText(dialog->fProperties.title, 1023));
      Perform(dialog, step);
    }
    if (flag != kModalReturnAtOnce && !dialog->fClosed) {
      // Headless: nobody can close it later, so a blocking run must have been
      // closed by its script.
      dialog->Close();
      FlushDeletes();
      return kIllegalCallSequence;
    }
    if (flag != kModalReturnAtOnce) FlushDeletes();
    return kOK;
  }

  TResult OpenModelessDialog(IModelessDialogCreator* creator, std::int32_t, std::int32_t) override {
    return OpenPlain<CFakeModeless>(creator);
  }
  TResult CreateDocumentWindow(IDocumentWindowCreator* creator, std::int32_t, std::int32_t) override {
    const TResult result = OpenPlain<CFakeDocument>(creator);
    return result == kOK || result == kInvalidArgument ? result : kLogicError;
  }
  TResult EnumerateModalDialogs(IModalDialogGetter* getter) override {
    if (!getter) return kInvalidArgument;
    std::vector<IModalDialog*> dialogs;
    for (auto w = fOpen.rbegin(); w != fOpen.rend(); ++w)
      if ((*w)->Kind() == EWindowKind::kModal) dialogs.push_back(static_cast<CFakeDialog*>(*w));
    return dialogs.empty() ? kOK
                           : getter->AddDialog(dialogs.data(), static_cast<std::int32_t>(dialogs.size()));
  }
  TResult EnumerateDocumentWindows(IDocumentWindowGetter* getter) override {
    if (!getter) return kInvalidArgument;
    std::vector<IDocumentWindow*> windows;
    for (auto w = fOpen.rbegin(); w != fOpen.rend(); ++w)
      if ((*w)->Kind() == EWindowKind::kDocument) windows.push_back(static_cast<CFakeDocument*>(*w));
    // Handed over in two parts, as a shell may.
    const auto half = static_cast<std::int32_t>(windows.size() / 2);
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
    return out->count > 0 ? kOK : kIllegalCallSequence;
  }
  template <class TWindow, class TCreator>
  TResult OpenPlain(TCreator* creator) {
    if (!creator) return kInvalidArgument;
    auto* window = new TWindow();
    // The shell's first place for a window: the main screen's work area's corner.
    const TScreenList& screens = NSLumShellFake::GetScreens();
    const TIntRect& work = screens.screens[screens.mainIndex].workArea;
    window->fProperties.frameLeft = window->fProperties.frameRight = work.left + 20;
    window->fProperties.frameTop = window->fProperties.frameBottom = work.top + 20;
    window->fProperties.windowKind = kWindowKindPlain;
    TResult r = kLogicError;
    decltype(window->fBehavior) behavior = nullptr;
    {
      TCallback callback;
      behavior = creator->Create(window, &r);
    }
    if (r != kOK || !behavior) {
      delete window;
      return r == kOK ? kLogicError : r;
    }
    window->fBehavior = behavior;
    fOpen.push_back(window);
    ++gRecord.windowsOpened;
    return kOK;
  }

  // ---- Inside the shell.
  void Closed(CFakeWindow* window) {
    std::erase(fOpen, window);
    if (window->Kind() == EWindowKind::kModal) --gRecord.dialogsOpen;
    if (fCapture.window == window) EndCapture();
    fPending.push_back(window);
  }
  void FlushDeletes(bool evenInCallbacks = false) {
    if (gCallbackDepth > 0 && !evenInCallbacks) return;
    std::vector<IMouseCapture*> captures;
    captures.swap(fPendingCaptures);
    for (IMouseCapture* capture : captures) delete capture;
    std::vector<CFakeWindow*> pending;
    pending.swap(fPending);
    for (CFakeWindow* w : pending) delete w;
    std::vector<IViewBehavior*> behaviors;
    behaviors.swap(fPendingBehaviors);
    for (IViewBehavior* b : behaviors) delete b;
  }
  void EndCapture() {
    if (!fCapture.capture) return;
    fPendingCaptures.push_back(fCapture.capture);
    fCapture = {};
  }
  void ForgetView(CFakeView* view) {
    if (fCapture.view == view) EndCapture();
    if (fGrab == view) fGrab = nullptr;
    if (view->fWindow && view->fWindow->fFocused == view) view->fWindow->fFocused = nullptr;
  }
  void Post(std::function<void()> task) { fTasks.push_back(TTask{std::move(task)}); }
  void RunOneTask() {
    TTask task = std::move(fTasks.front());
    fTasks.pop_front();
    task.run();
    FlushDeletes();
  }
  static bool DrainSignals() {
    bool any = false;
    char buffer[16];
    while (gSignalPipe[0] >= 0 && ::read(gSignalPipe[0], buffer, sizeof buffer) > 0) any = true;
    return any;
  }
  template <class TCall>
  void Report(TCall call) {
    if (!fRunBehavior) return;
    TCallback callback;
    const TResult result = call();
    if (result != kOK && fRunBehavior) fRunBehavior->OnError(result);
  }
  void AskToQuit() {
    ++gRecord.quitRequests;
    Report([&] { return fRunBehavior->OnQuitRequest(); });
  }
  void QuitPass() {
    if (!fQuitting || !fRunning) return;
    // Front to back, every window that may hold work is asked to close; any
    // of them can cancel.
    const std::vector<CFakeWindow*> windows(fOpen.rbegin(), fOpen.rend());
    for (CFakeWindow* window : windows) {
      if (window->Kind() == EWindowKind::kModal || !IsOpen(window)) continue;
      {
        TCallback callback;
        window->BehaviorCloseRequested(1);
      }
      FlushDeletes();
      if (!fQuitting) return;
    }
    fEnded = true;
  }
  bool IsOpen(const CFakeWindow* window) const {
    return std::find(fOpen.begin(), fOpen.end(), window) != fOpen.end() && !window->fClosed;
  }
  CFakeWindow* FrontWindow() const { return fOpen.empty() ? nullptr : fOpen.back(); }

  // Input of the test hooks.
  bool Mouse(CFakeWindow* window, EMouseAction action, std::int32_t x, std::int32_t y,
             std::uint32_t modifiers, std::int32_t button);
  bool Key(CFakeWindow* window, const TKeyEvent& key);
  bool Wheel(CFakeWindow* window, std::int32_t x, std::int32_t y, float steps, std::uint32_t modifiers);
  bool WheelPixels(CFakeWindow* window, std::int32_t x, std::int32_t y, float dx, float dy,
                   std::uint32_t modifiers);
  bool DeliverWheel(CFakeWindow* window, const TWheelEvent& wheel);
  bool Modifiers(CFakeWindow* window, std::int32_t x, std::int32_t y, std::uint32_t modifiers);
  TResult DispatchCommand(std::int32_t commandId, std::int64_t value);
  bool Render(CFakeWindow* window);
  void Draw(CFakeView* view);

  bool Perform(CFakeWindow* dialog, const TScriptStep& step) {
    if (dialog->fClosed) return false;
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

  std::string fFolder;
  IScriptedResponder* fResponder = nullptr;
  // Open windows of every kind, the front one last.
  std::vector<CFakeWindow*> fOpen;
  std::vector<CFakeWindow*> fPending;
  std::vector<IViewBehavior*> fPendingBehaviors;
  std::vector<IMouseCapture*> fPendingCaptures;
  ILumShellRunBehavior* fRunBehavior = nullptr;
  bool fRunning = false;
  bool fQuitting = false;
  bool fEnded = false;
  bool fWoken = false;
  std::deque<TTask> fTasks;
  CShellMenuHandler fMenuHandler;
  IMenuBar* fMenuBar = nullptr;
  TCapture fCapture;
  CFakeView* fGrab = nullptr;
  std::uint32_t fButtons = 0;
  std::int32_t fPointerX = 0, fPointerY = 0;
  NSLumShellCommon::CModifierListeners fModifierListeners;
  NSLumShellCommon::CWheelPixelCarry fWheelCarry;
  CFakeNativeImageService fImageService;
  TMouseEvent fLastPress{};
  std::int64_t fLastPressTime = -1000000;
  bool fWaiting = false;
  std::int32_t fWaitAnswer = kNeitherDragNorClick;
  std::int32_t fWaitStartX = 0, fWaitStartY = 0;
};

TResult CFakeWindow::SetFocusedView(IView* view) {
  auto* fake = static_cast<CFakeView*>(view);
  if (fake && fake->fWindow != this) return kInvalidArgument;
  CFakeView* old = fFocused;
  if (old == fake) return kOK;
  fFocused = fake;
  TCallback callback;
  if (old && old->fBehavior) old->fBehavior->DoFocusChanged(0);
  if (fake && fFocused == fake && fake->fBehavior) fake->fBehavior->DoFocusChanged(1);
  return kOK;
}

TResult CFakeView::Detach() {
  if (fBehavior && gShell) gShell->fPendingBehaviors.push_back(fBehavior);
  fBehavior = nullptr;
  return kOK;
}

// As in the real shell, a behaviour outlives a Destroy from its own callback.
TResult CFakeView::Destroy() {
  if (fAdopted) return kIllegalCallSequence;
  if (gShell) gShell->ForgetView(this);
  for (CFakeView* child : fChildren) {
    child->fParent = nullptr;
    child->Orphan();
  }
  if (fParent) std::erase(fParent->fChildren, this);
  if (fBehavior) {
    if (gShell)
      gShell->fPendingBehaviors.push_back(fBehavior);
    else
      delete fBehavior;
  }
  ++gRecord.viewsDestroyed;
  delete this;
  return kOK;
}

void Closed(CFakeWindow* window) {
  if (gShell) gShell->Closed(window);
}

TResult CShellMenuHandler::UpdateMenus(IMenuBar* menuStatus) {
  if (!gShell) return kOK;
  TCallback callback;
  CFakeWindow* front = gShell->FrontWindow();
  return front ? front->BehaviorUpdateMenus(menuStatus) : kOK;
}

TResult CShellMenuHandler::MenuCommand(const TCommandEvent& event, std::int32_t* outHandled) {
  if (outHandled) *outHandled = 1;
  return gShell ? gShell->DispatchCommand(event.commandID, static_cast<std::int64_t>(event.userValue)) : kOK;
}

template <class TShellObject, class TBehavior, EWindowKind kKind>
TResult CFakePlainWindow<TShellObject, TBehavior, kKind>::BringToFront() {
  if (fClosed || !gShell) return kIllegalCallSequence;
  std::erase(gShell->fOpen, this);
  gShell->fOpen.push_back(this);
  return kOK;
}

TResult CFakeDialog::Close() {
  if (fClosed) return kIllegalCallSequence;
  fClosed = true;
  if (gShell) gShell->Closed(this);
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
  fPointerX = x;
  fPointerY = y;
  const std::uint32_t bit = button == 1 ? 2u : button == 2 ? 4u : 1u;
  TCallback callback;
  switch (action) {
    case EMouseAction::kPress: {
      fButtons |= bit;
      const std::int32_t kind = button == 1 || (modifiers & kModifierControl) ? kMouseContextPress
                                : button == 2                                 ? kMouseOtherPress
                                                                              : kMousePress;
      const std::int64_t now = NowMs();
      const bool repeated = kind == fLastPress.kind && now - fLastPressTime <= 500 &&
                            std::abs(x - fLastPress.x) + std::abs(y - fLastPress.y) <= 4;
      fLastPress = MakeEvent(kind, x, y, modifiers, repeated ? fLastPress.clickCount + 1 : 1, button);
      fLastPressTime = now;
      if (fCapture.capture) {
        fCapture.capture->OnMouseDown(fLastPress);
        return true;
      }
      fGrab = window->fRoot->HitTest(x, y);
      for (CFakeView* view = fGrab; IsLive(view);) {
        CFakeView* parent = view->fParent;
        std::int32_t handled = 0;
        if (view->fBehavior) view->fBehavior->DoMouseDown(fLastPress, &handled);
        if (handled) break;
        view = parent;
      }
      return true;
    }
    case EMouseAction::kMove: {
      const std::int32_t kind = fButtons ? kMouseDrag : kMouseMove;
      const TMouseEvent event = MakeEvent(kind, x, y, modifiers, 0, button);
      if (fWaiting) {
        if (std::abs(x - fWaitStartX) + std::abs(y - fWaitStartY) >= 4) {
          fWaitAnswer = kDragStarted;
          fWaiting = false;
        }
        return true;
      }
      if (fCapture.capture) {
        if (fButtons)
          fCapture.capture->OnMouseDragged(event);
        else
          fCapture.capture->OnCaptureLost(event);
        return true;
      }
      CFakeView* target = fButtons && fGrab ? fGrab : window->fRoot->HitTest(x, y);
      for (CFakeView* view = target; IsLive(view);) {
        CFakeView* parent = view->fParent;
        std::int32_t handled = 0;
        if (view->fBehavior) view->fBehavior->DoMouseMoved(event, kHoverCode, &handled);
        if (!IsLive(view)) break;
        if (!fButtons && view->fBehavior) {
          std::int32_t cursorHandled = 0;
          ICursor* cursor = nullptr;
          view->fBehavior->DoGetCursor(event, kHoverCode, &cursorHandled, &cursor);
          if (cursorHandled) gRecord.viewCursor = cursor ? static_cast<CFakeCursor*>(cursor)->fId : 0;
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
        fWaitAnswer = kClicked;
        fWaiting = false;
        return true;
      }
      if (fCapture.capture && fButtons == 0) {
        IMouseCapture* capture = fCapture.capture;
        TMouseEvent up = fLastPress;
        up.x = x;
        up.y = y;
        up.timeMs = NowMs();
        capture->OnMouseUp(up);
        if (fCapture.capture == capture) EndCapture();
      }
      if (fButtons == 0) fGrab = nullptr;
      return true;
    }
  }
  return false;
}

bool CFakeShell::Key(CFakeWindow* window, const TKeyEvent& key) {
  TCallback callback;
  if (fCapture.capture) {
    std::int32_t status = kKeyNotConsumed;
    fCapture.capture->OnKeyDown(key, &status);
    if (status == kKeyConsumed) return true;
  }
  for (CFakeView* view = window->fFocused; IsLive(view);) {
    CFakeView* parent = view->fParent;
    std::int32_t handled = 0;
    if (view->fBehavior) view->fBehavior->DoKeyDown(key, &handled);
    if (handled) return true;
    view = parent;
  }
  std::int32_t handled = 0;
  window->BehaviorKeyDown(key, &handled);
  return true;
}

bool CFakeShell::Wheel(CFakeWindow* window, std::int32_t x, std::int32_t y, float steps,
                       std::uint32_t modifiers) {
  return DeliverWheel(window, TWheelEvent{kWheelNotches, x, y, modifiers, 0.0f, steps, NowMs()});
}

bool CFakeShell::WheelPixels(CFakeWindow* window, std::int32_t x, std::int32_t y, float dx, float dy,
                             std::uint32_t modifiers) {
  const TWheelEvent wheel{kWheelPixels,          x,      y, modifiers, fWheelCarry.TakeX(dx),
                          fWheelCarry.TakeY(dy), NowMs()};
  if (wheel.deltaX == 0.0f && wheel.deltaY == 0.0f) return true;
  return DeliverWheel(window, wheel);
}

bool CFakeShell::Modifiers(CFakeWindow* window, std::int32_t x, std::int32_t y, std::uint32_t modifiers) {
  if (NSLumShellFake::GetInput().modifiers == modifiers) return true;
  NSLumShellFake::GetInput().modifiers = modifiers;
  fPointerX = x;
  fPointerY = y;
  TCallback callback;
  if (fCapture.capture) {
    fCapture.capture->OnCaptureLost(MakeEvent(fButtons ? kMouseDrag : kMouseMove, x, y, modifiers, 0, 0));
    return true;
  }
  // The root view is the window's content itself, no view over it.
  const CFakeView* over = window->fRoot->HitTest(x, y);
  if (over == nullptr || over == window->fRoot.get()) return true;
  const TResult result = fModifierListeners.Notify();
  if (result != kOK && fRunBehavior) fRunBehavior->OnError(result);
  return true;
}

bool CFakeShell::DeliverWheel(CFakeWindow* window, const TWheelEvent& wheel) {
  const std::int32_t x = wheel.x, y = wheel.y;
  TCallback callback;
  std::int32_t handled = 0;
  if (fCapture.capture) {
    fCapture.capture->OnMouseWheel(wheel, &handled);
    return true;
  }
  for (CFakeView* view = window->fRoot->HitTest(x, y); IsLive(view) && !handled;) {
    CFakeView* parent = view->fParent;
    if (view->fBehavior) view->fBehavior->DoMouseWheel(wheel, &handled);
    view = parent;
  }
  return true;
}

TResult CFakeShell::DispatchCommand(std::int32_t commandId, std::int64_t value) {
  TCommandEvent command{};
  command.kind = kEventCommand;
  command.commandID = commandId;
  command.userValue = static_cast<std::uint64_t>(value);
  FillEventState(&command);
  TCallback callback;
  if (CFakeWindow* window = FrontWindow()) {
    for (CFakeView* view = window->fFocused; IsLive(view);) {
      CFakeView* parent = view->fParent;
      std::int32_t handled = 0;
      if (view->fBehavior) view->fBehavior->DoHandleCommand(command, &handled);
      if (handled) return kOK;
      view = parent;
    }
    std::int32_t handled = 0;
    window->BehaviorCommand(command, &handled);
    if (handled) return kOK;
  }
  if (!fRunBehavior) return kIllegalCallSequence;
  std::int32_t handled = 0;
  const TResult result = fRunBehavior->OnCommand(command, &handled);
  if (result != kOK) fRunBehavior->OnError(result);
  return result;
}

void CFakeShell::Draw(CFakeView* view) {
  if (view->fBehavior) {
    CFakeDrawTools tools(view->fRecord);
    ILumShellRunBehavior* run = fRunBehavior;
    if (!run || run->BeginDrawing(&tools, 0) == kOK) {
      ++gRecord.paints;
      view->fBehavior->DoDraw(&tools);
      if (IsLive(view) && view->fBehavior) view->fBehavior->DoDrawOverlay(&tools);
      if (run && fRunBehavior == run) run->EndDrawing(&tools);
    }
  }
  const std::vector<CFakeView*> children = view->fChildren;
  for (CFakeView* child : children)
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
  if (!NSLumShellCommon::IsShellInterfaceName(interfaceName)) {
    result = kUnsupported;
    return nullptr;
  }
  if (gShell) {
    result = kIllegalCallSequence;
    return nullptr;
  }
  gRecord = {};
  gFailures = {};
  NSLumShellFake::GetInput() = {};
  NSLumShellFake::GetScreens() = NSLumShellFake::DefaultScreens();
  gEventHook = nullptr;
  gShell = new CFakeShell();
  result = kOK;
  return gShell;
}

namespace NSLumShell {

void SetScriptedResponder(ILumShell* shell, IScriptedResponder* responder) {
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

bool SendCommand(ILumShell* shell, std::int32_t commandId) {
  return shell && static_cast<CFakeShell*>(shell)->DispatchCommand(commandId, 0) == kOK;
}

bool RenderWindow(ILumShell* shell, IWindow* window) {
  return shell && window && static_cast<CFakeShell*>(shell)->Render(static_cast<CFakeWindow*>(window));
}

IViewBehavior* GetViewBehavior(IView* view) {
  return IsLive(static_cast<CFakeView*>(view)) ? static_cast<CFakeView*>(view)->fBehavior : nullptr;
}

void SetRunBehaviorForTests(ILumShell* shell, ILumShellRunBehavior* behavior) {
  auto* fake = static_cast<CFakeShell*>(shell);
  if (fake && !fake->fRunning) fake->fRunBehavior = behavior;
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
  static NSLumShell::TScreenList screens = DefaultScreens();
  return screens;
}
NSLumShell::TScreenList DefaultScreens() {
  NSLumShell::TScreenList screens{};
  screens.count = 1;
  screens.screens[0] = {{0, 0, 1440, 900}, {0, 24, 1440, 900}, 32};
  screens.mainIndex = 0;
  return screens;
}
void SetEventHook(std::function<void()> hook) { gEventHook = std::move(hook); }
std::vector<IModalDialog*> GetOpenDialogs() {
  std::vector<IModalDialog*> result;
  if (gShell)
    for (CFakeWindow* w : gShell->fOpen)
      if (w->Kind() == EWindowKind::kModal) result.push_back(static_cast<CFakeDialog*>(w));
  return result;
}

}  // namespace NSLumShellFake
