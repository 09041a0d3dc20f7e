// Private declarations of the Qt shell, shared by its files only: the
// shell object, its windows, views, dialogs, alerts and their widgets.
#pragma once

#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellMenusQtTesting.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/QtMenuAccess.h"
#include "platform/lumshell/QtShellAccess.h"
#include "platform/lumshell/ShellCommon.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace NSLumShell;

namespace NSLumShellQtBackend {

class CQtShell;
class CQtView;
class CQtWindow;
class CQtModalDialog;
enum class EWindowKind;

extern CQtShell* gShell;
// How many of the program's callbacks are running: while one is, nothing it
// may still touch (a dialog it closed, a view it destroyed) is deleted, not
// even by a ProcessEvents that the callback's own work calls.
extern int gCallbackDepth;
extern int gSignalPipe[2];

QElapsedTimer& Clock();
std::uint32_t ToModifierWord(Qt::KeyboardModifiers m);
Qt::KeyboardModifiers ToQtModifiers(std::uint32_t word);
bool IsModifierKey(int key);
std::uint32_t ModifiersAfter(const QKeyEvent* event);
QString ToQString(const char16_t* text, std::size_t limit);
TKeyEvent ToKeyEvent(const QKeyEvent* event);
QKeyEvent ToQKeyEvent(const TKeyEvent& key, QEvent::Type type);
std::set<const CQtView*>& LiveViews();
bool IsLive(const CQtView* view);
TWindowProperties WithFrameBars(TWindowProperties p, int inset);
QCursor DrawnCursor(std::int32_t id);
bool FindCursor(std::int32_t id, QCursor* outCursor);
QIcon IconOf(IIcon* icon);
extern "C" void OnQuitSignal(int);
std::int32_t PressKind(const QMouseEvent* event);
std::int32_t ButtonIndex(Qt::MouseButton button);
std::uint32_t ButtonBits(Qt::MouseButtons buttons);
QPoint ContentPosition(CQtWindow* window, const QPointF& global);
TMouseEvent MakeMouseEvent(std::int32_t kind, const QPoint& content, const QMouseEvent* event, int clicks);
CQtWindow* ToQtWindow(IWindow* window);

void FlushDeletesSoon();
using CCallback = NSLumShellQt::CCallbackScope;

// ---------------------------------------------------------------------------
// Views

class CQtDrawTools final : public IDrawTools {
 public:
  CQtDrawTools(QPainter* painter, const QRegion& contentRegion, const QRect& contentRect);
  TResult GetUpdateRegion(TUpdateRegion* out) override;
  TResult BeginCanvasDrawing(TCanvasDrawingRecord* out) override;
  TResult EndCanvasDrawing() override { return kOK; }
  TResult BeginPlatformDrawing(TPlatformDrawingRecord*) override { return kUnsupported; }
  TResult EndPlatformDrawing() override { return kUnsupported; }

 private:
  QPainter* fPainter;
  QRect fRect;
  QRect fBounds;
  std::vector<TIntRect> fRects;
};

// The widget of a view: paints through its behaviour and hands mouse, wheel
// and key events to it; what the view leaves unhandled goes to its parent.
class CViewWidget : public QWidget {
 public:
  CViewWidget(QWidget* parent, CQtView* view) : QWidget(parent), fView(view) { setMouseTracking(true); }
  CQtView* fView;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
};

// The height of the bars along the top of the window's frame (menu bar,
// toolbar): the content, and with it the root view, begins below them.
int WindowTopInset(const CQtWindow* window);

class CQtView final : public IView {
 public:
  CQtView(QWidget* widget, CQtView* parent, CQtWindow* window, bool adopted);
  ~CQtView() { LiveViews().erase(this); }

  TResult GetViewRecord(TViewRecord* outRecord) override;
  TResult SetViewRecord(const TViewRecord& record) override;
  TResult MoveBy(std::int32_t dx, std::int32_t dy) override;
  TResult SetHelpText(const char16_t* text) override;
  TResult GetWindow(IWindow** outWindow) override;
  TResult IsWindowActive(std::int32_t* outActive) override;
  TResult GetParent(IView** outParent) override;
  TResult Detach() override;
  TResult Destroy() override;

  QPoint ContentOrigin() const;
  void Shift(std::int64_t dx, std::int64_t dy);
  void Apply();
  // The window went away before this view: it stays a handle that answers
  // failures until the program destroys it.
  void Orphan();
  QPoint ToContent(const QPointF& local) const;

  // Survives Qt deleting the widget (a closed window takes its children along).
  QPointer<QWidget> fWidget;
  CQtView* fParent;
  CQtWindow* fWindow;
  bool fAdopted;
  TViewRecord fRecord{};
  IViewBehavior* fBehavior = nullptr;
  std::vector<CQtView*> fChildren;
};

// ---------------------------------------------------------------------------
// Windows: every kind has a top-level widget with the root view on it.

enum class EWindowKind { kModal, kModeless, kDocument };

class CQtWindow : public IWindow {
 public:
  virtual ~CQtWindow() = default;
  virtual QWidget* Widget() const = 0;
  virtual EWindowKind Kind() const = 0;
  virtual bool IsClosed() const = 0;
  // A modal dialog whose run has not returned yet stays alive after it
  // closes: its run still reads it once its loop ends.
  bool fHeldByRun = false;
  // Nothing for a closed window.
  virtual TResult BehaviorCloseRequested(std::int32_t reason) = 0;
  virtual void BehaviorActivated(bool active) = 0;
  virtual void BehaviorSizeChanged(const QSize& oldSize, const QSize& newSize) = 0;
  virtual void BehaviorMoved(const QPoint& position) = 0;
  virtual TResult BehaviorUpdateMenus(IMenuBar* menuStatus) = 0;
  // The window's behaviour, by kind.
  virtual TResult BehaviorKeyDown(const TKeyEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult BehaviorCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;

  TResult GetRootView(IView** outView) override;
  TResult IsActive(std::int32_t* outActive) override;
  // The window system draws its frame around the widget; the widget's own
  // frame holds the bars above the content.
  TResult ContentToFrameRect(const TIntRect& content, TIntRect* outFrame) override;
  TResult FrameToContentRect(const TIntRect& frame, TIntRect* outContent) override;
  TResult GetFocusedView(IView** outView) override;
  TResult SetFocusedView(IView* viewOrNull) override;
  TResult SetFocusChain(IView* const* views, std::int32_t count) override;
  TResult GetNativeWindow(void** outWindow) override;
  TResult GetWindowRect(TIntRect* outFrame) override;
  void ForgetView(CQtView* view);
  // Views the program still holds outlive the window and its root view.
  void OrphanViews();

  std::unique_ptr<CQtView> fRoot;
  CQtView* fFocused = nullptr;
  int fTopInset = 0;
};

// A message box whose Escape key and close box answer only a button titled
// "Cancel"; without one they do nothing, so closing never triggers an action.
class CAlertBox : public QMessageBox {
 public:
  QAbstractButton* fCancel = nullptr;
  QAbstractButton* fChosen = nullptr;
  bool fGaveUp = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
};

bool RouteKeyToCapture(QKeyEvent* event);
void NoteActivation(CQtWindow* window, bool active);

// Applies a property record to a top-level widget: title, sizes, frame.
template <class TProperties>
TResult ApplyProperties(QWidget* widget, const TProperties& p) {
  if (!NSLumShellCommon::IsValidProperties(p)) return kInvalidArgument;
  widget->setWindowTitle(ToQString(p.title, 1023));
  widget->setMinimumSize(p.minWidth, p.minHeight);
  widget->setMaximumSize(p.maxWidth > 0 ? p.maxWidth : QWIDGETSIZE_MAX,
                         p.maxHeight > 0 ? p.maxHeight : QWIDGETSIZE_MAX);
  // A frame that differs from the window's wins over the content size, which
  // may be the one read before the frame was changed.
  const QRect frame(p.frameLeft, p.frameTop, p.frameRight - p.frameLeft, p.frameBottom - p.frameTop);
  if (p.frameRight > p.frameLeft && p.frameBottom > p.frameTop && frame != widget->geometry())
    widget->setGeometry(frame);
  else if (p.width > 0 && p.height > 0)
    widget->resize(p.width, p.height);
  return kOK;
}

// The record as the window stands: sizes as set, frame as it is now.
template <class TProperties>
void ReadFrame(const QWidget* widget, TProperties& p) {
  const QRect frame = widget->geometry();
  p.frameLeft = frame.left();
  p.frameTop = frame.top();
  p.frameRight = frame.left() + frame.width();
  p.frameBottom = frame.top() + frame.height();
  // The content size as it is now; content and frame coincide here.
  p.width = frame.width();
  p.height = frame.height();
}

class CDialogWidget : public QDialog {
 public:
  explicit CDialogWidget(CQtModalDialog* owner) : fOwner(owner) {}
  CQtModalDialog* fOwner;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void reject() override {}
};

class CQtModalDialog final : public IModalDialog, public CQtWindow {
 public:
  CQtModalDialog();
  ~CQtModalDialog() override;

  // IModalDialog
  TResult GetWindow(IWindow** outWindow) override;
  TResult GetProperties(TModalDialogProperties* out) override;
  TResult SetProperties(const TModalDialogProperties& p) override;
  TResult Close() override;

  QWidget* Widget() const override { return fWidget.data(); }
  EWindowKind Kind() const override { return EWindowKind::kModal; }
  bool IsClosed() const override { return fClosed; }
  TResult BehaviorCloseRequested(std::int32_t reason) override;
  void BehaviorActivated(bool active) override;
  void BehaviorSizeChanged(const QSize& o, const QSize& n) override;
  void BehaviorMoved(const QPoint& p) override;
  TResult BehaviorUpdateMenus(IMenuBar* menuStatus) override;
  bool fShown = false;
  TResult BehaviorKeyDown(const TKeyEvent& event, std::int32_t* outHandled) override;
  TResult BehaviorCommand(const TCommandEvent& event, std::int32_t* outHandled) override;

  QPointer<CDialogWidget> fWidget;
  IModalDialogBehavior* fBehavior = nullptr;
  TModalDialogProperties fProperties{};
  QEventLoop* fLoop = nullptr;
  bool fClosed = false;
};

// Modeless dialogs and document windows: a top-level widget whose close box,
// keys, size, place and activation go to the window's behaviour.
class CQtPlainWindow;

class CTopWidget : public QWidget {
 public:
  explicit CTopWidget(CQtPlainWindow* owner) : fOwner(owner) {}
  CQtPlainWindow* fOwner;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
};

class CQtPlainWindow : public CQtWindow {
 public:
  CQtPlainWindow();
  ~CQtPlainWindow() override;
  QWidget* Widget() const override { return fWidget.data(); }
  bool IsClosed() const override { return fClosed; }
  TResult GetPlainProperties(TWindowProperties* out);
  TResult SetPlainProperties(const TWindowProperties& p);
  TResult ClosePlain();

  QPointer<CTopWidget> fWidget;
  TWindowProperties fProperties{};
  bool fClosed = false;
};

// The behaviour calls of both kinds, in one place.
template <class TShellObject, class TBehavior, EWindowKind kKind>
class CQtWindowOfKind final : public TShellObject, public CQtPlainWindow {
 public:
  ~CQtWindowOfKind() override {
    delete fBehavior;
    fBehavior = nullptr;
  }
  TResult GetWindow(IWindow** out) override {
    if (out == nullptr) return kInvalidArgument;
    *out = this;
    return kOK;
  }
  TResult GetProperties(TWindowProperties* out) override { return GetPlainProperties(out); }
  TResult SetProperties(const TWindowProperties& p) override { return SetPlainProperties(p); }
  TResult Close() override { return ClosePlain(); }
  // One template serves the modeless dialog, where this overrides, and the
  // document window, whose interface has no such call: no `override` fits both.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  TResult BringToFront() {
    if (fClosed || !fWidget) return kIllegalCallSequence;
    fWidget->raise();
    fWidget->activateWindow();
    return kOK;
  }
#ifdef __clang__
#pragma clang diagnostic pop
#endif

  EWindowKind Kind() const override { return kKind; }
  TResult BehaviorKeyDown(const TKeyEvent& event, std::int32_t* outHandled) override {
    return fBehavior && !fClosed ? fBehavior->DoKeyDown(event, outHandled) : kOK;
  }
  TResult BehaviorCommand(const TCommandEvent& event, std::int32_t* outHandled) override {
    return fBehavior && !fClosed ? fBehavior->DoCommand(event, outHandled) : kOK;
  }
  TResult BehaviorCloseRequested(std::int32_t reason) override {
    return fBehavior && !fClosed ? fBehavior->DoCloseRequested(reason) : kOK;
  }
  void BehaviorActivated(bool active) override {
    if (fBehavior == nullptr || fClosed) return;
    if constexpr (kKind == EWindowKind::kDocument)
      fBehavior->DoWindowState(active ? 1 : 0, 0, 0, 0, 0);
    else
      fBehavior->DoWindowState(active ? 1 : 0);
  }
  void BehaviorSizeChanged(const QSize& o, const QSize& n) override {
    if (fBehavior && !fClosed) fBehavior->DoSizeChanged(o.width(), o.height(), n.width(), n.height());
  }
  void BehaviorMoved(const QPoint& p) override {
    if (fBehavior && !fClosed) fBehavior->DoWindowChange(p.x(), p.y());
  }
  TResult BehaviorUpdateMenus(IMenuBar* menuStatus) override {
    return fBehavior && !fClosed ? fBehavior->DoUpdateMenus(menuStatus) : kOK;
  }

  TBehavior* fBehavior = nullptr;
};

using CQtModeless = CQtWindowOfKind<IModelessDialog, IModelessDialogBehavior, EWindowKind::kModeless>;
using CQtDocument = CQtWindowOfKind<IDocumentWindow, IDocumentWindowBehavior, EWindowKind::kDocument>;

class CQtIcon final : public IIcon {
 public:
  explicit CQtIcon(QIcon icon) : fIcon(std::move(icon)) {}
  TResult Release() override;
  QIcon fIcon;
};

class CQtCursor final : public ICursor {
 public:
  explicit CQtCursor(QCursor cursor) : fShape(std::move(cursor)) {}
  TResult Release() override;
  QCursor fShape;
};

// A platform image of an icon: its largest pixmap as 32-bit pixels in the
// toolbar's byte order.
class CQtNativeImage final : public INativeImage {
 public:
  explicit CQtNativeImage(QImage image) : fImage(std::move(image)) {}
  TResult GetToolbarImage(TToolbarImage* out) override;
  TResult SetTemplate(std::int32_t on) override;
  TResult Release() override;
  QImage fImage;  // Format_ARGB32, rows without padding
  bool fTemplate = false;
};

class CQtNativeImageService final : public INativeImageService {
 public:
  TResult CreateNativeImage(IIcon* icon, INativeImage** out) override;
  TResult CreateImageFromNative(INativeImage* native, IIcon** out) override;
  TResult ToolbarOperation(const void* record, std::size_t byteSize) override;
};

class CSignalWatch {
 public:
  CSignalWatch();
  ~CSignalWatch();
  CSignalWatch(const CSignalWatch&) = delete;
  CSignalWatch& operator=(const CSignalWatch&) = delete;
  int ReadEnd() const noexcept { return gSignalPipe[0]; }
  // Answers whether a signal came since the last call.
  static bool Drain();

 private:
  struct sigaction fOldInt {
  }, fOldTerm{};
};

struct TCaptureState {
  IMouseCapture* capture = nullptr;
  CQtWindow* window = nullptr;
  CQtView* view = nullptr;
  TMouseEvent press{};
};

struct TWaitState {
  bool active = false;
  QPoint start;
  std::int32_t answer = kNeitherDragNorClick;
  QEventLoop* loop = nullptr;
};

class CQtShell;

// Sees every event of the application first: a running mouse capture or a
// wait for a drag takes the mouse and keys before any widget does.
class CEventRouter final : public QObject {
 public:
  explicit CEventRouter(CQtShell* shell) : fShell(shell) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CQtShell* fShell;
};

// The application's menu bar asks the front window to update the menus and
// hands chosen commands to the dispatch of commands.
class CShellMenuHandler final : public IMenuHandler {
 public:
  TResult UpdateMenus(IMenuBar* menuStatus) override;
  TResult MenuCommand(const TCommandEvent& event, std::int32_t* outHandled) override;
};

class CQtShell final : public ILumShell {
 public:
  CQtShell();
  ~CQtShell();

  TResult Release() override;

  // ---- Event loop and quitting.
  TResult Run(ILumShellRunBehavior* behavior, const TRunParameters& parameters) override;
  TResult GetRunBehavior(ILumShellRunBehavior** out) override;
  TResult PostMessage(std::int32_t code, void* data) override;
  TResult Quit() override;
  TResult IsQuitting(std::int32_t* out) override;
  TResult CancelQuit() override;
  TResult ProcessEvents() override;
  TResult WakeUp() override;

  // ---- Texts, alerts, sound, cursors, commands.
  TResult SetResourceFolder(const char* utf8Path) override;
  TResult GetResourceText(const char* path, ITextGetter* getter) override;
  TResult ShowAlert(std::int32_t, std::int32_t, const TAlertRequest& request,
                    IAlertListener* listener) override;
  TResult PlayAlertSound() override;
  TResult GetCursor(std::int32_t cursorId, ICursor** outCursor) override;
  TResult SetCursor(ICursor* cursorOrNull) override;
  TResult UpdateCursor() override;
  TResult CreateIconFromImages(const std::uint8_t* canvas, IIcon** outIcon) override;
  TResult CreateIconFromResource(const char* name, IIcon** outIcon) override;
  TResult GetStandardIcon(std::int32_t iconId, IIcon** outIcon) override;
  TResult GetNativeImageService(INativeImageService** outService) override;
  TResult InvalidateCommandStatus() override;
  TResult TranslateModifierCode(std::int32_t code, std::uint32_t* outModifiers) override;
  TResult KeyMatches(const TKeyEvent& event, const TShortcut& shortcut, std::int32_t* outMatches) override;
  TResult GetInputState(IWindow* windowOrNull, TInputState* out) override;
  TResult FillEventState(TCommandEvent* event) override;

  // ---- Views.
  TResult CreateView(IViewCreator* creator, IView* parent, const char* name, IView** outView) override;
  TResult InvalidateRect(IView* view, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom) override;
  TResult BeginMouseCapture(IMouseCapture* capture, IWindow* window, IView* view) override;
  TResult EndMouseCapture(const TMouseEvent&) override;
  TResult WaitForDragOrClick(IWindow* window, const TMouseEvent&, std::int32_t* outAnswer) override;
  TResult KeyUpMatches(const TKeyEvent& event, const TKeyEntry& entry, std::int32_t* out) override;
  TResult RemoveKeyUpCallback(const TKeyEntry&, IKeyUpCallback*) override { return kOK; }
  TResult AddModifierKeyListener(IModifierKeyListener* listener) override;
  TResult RemoveModifierKeyListener(IModifierKeyListener* listener) override;
  // A modifier key went down or up: a capture hears it wherever the pointer
  // is, the listeners while it is over a view.
  void ModifiersChanged(std::uint32_t word);

  // ---- Windows and dialogs.
  TResult RunModalDialog(IModalDialogCreator* creator, IWindow*, std::int32_t flag, std::int32_t) override;

  TResult OpenModelessDialog(IModelessDialogCreator* creator, std::int32_t, std::int32_t) override;
  TResult CreateDocumentWindow(IDocumentWindowCreator* creator, std::int32_t, std::int32_t) override;
  TResult EnumerateModalDialogs(IModalDialogGetter* getter) override;
  TResult EnumerateDocumentWindows(IDocumentWindowGetter* getter) override;
  TResult GetScreens(TScreenList* out) override;

  template <class TWindow, class TCreator>
  TResult OpenPlain(TCreator* creator) {
    if (creator == nullptr) return kInvalidArgument;
    auto* window = new TWindow();
    // A document window shows the application's menus along its top.
    if (window->Kind() == EWindowKind::kDocument && fMenuBar &&
        NSLumShellQt::ShowMenuBarIn(fMenuBar, window->Widget()) == kOK)
      NSLumShellQt::UpdateWindowFrameBars(window);
    TResult result = kLogicError;
    decltype(window->fBehavior) behavior = nullptr;
    {
      CCallback callback;
      behavior = creator->Create(window, &result);
    }
    if (result != kOK || behavior == nullptr) {
      delete window;
      return result == kOK ? kLogicError : result;
    }
    window->fBehavior = behavior;
    fWindows.insert(fWindows.begin(), window);
    window->fWidget->show();
    window->fWidget->raise();
    window->fWidget->activateWindow();
    return kOK;
  }
  bool IsOpen(const CQtWindow* window) const;
  void Activated(CQtWindow* window, bool active);

  // ---- Inside the shell.
  void ScheduleDelete(CQtWindow* window);
  void ScheduleDelete(IViewBehavior* behavior);
  bool HasPendingDeletes() const noexcept;
  void FlushDeletes(bool evenInCallbacks = false);
  void ForgetView(CQtView* view);
  // The capture object is the program's; it is deleted outside its callbacks.
  void EndCapture();
  // Runs a call of the run behaviour and reports a failure back to it.
  template <class TCall>
  void Report(TCall call) {
    if (fRunBehavior == nullptr) return;
    CCallback callback;
    const TResult result = call();
    if (result != kOK && fRunBehavior) fRunBehavior->OnError(result);
  }
  void AskToQuit();
  void ScheduleMessages();
  void DeliverMessage();
  void ScheduleQuitPass();
  void QuitPass();
  // Menu commands and commands of the tests: the focused view and its
  // parents, then the active window, then the application.
  TResult DispatchCommand(std::int32_t commandId, std::int64_t value);
  TResult DeliverMouse(CQtView* view, QMouseEvent* event, bool press);
  // During a capture keys go to it first; answers whether it consumed the key.
  bool RouteKeyToCapture(QKeyEvent* event);

  bool PerformStepOn(CQtWindow* window, const TScriptStep& step);
  static bool PerformStepOnWidget(QWidget* widget, const TScriptStep& step);

  std::string fResourceFolder;
  ILumShellRunBehavior* fRunBehavior = nullptr;
  bool fRunning = false;
  bool fQuitting = false;
  bool fEnded = false;
  QEventLoop* fMainLoop = nullptr;
  std::deque<std::pair<std::int32_t, void*>> fMessages;
  std::size_t fUnscheduledMessages = 0;
  IMenuBar* fMenuBar = nullptr;
  // The alert boxes running now, innermost last.
  std::vector<CAlertBox*> fOpenAlerts;
  CShellMenuHandler fMenuHandler;
  QTimer fIdleTimer;
  bool fOverride = false;
  bool fInTick = false;
  bool fWoken = false;
  int fCommandStatusGeneration = 0;
  IScriptedResponder* fResponder = nullptr;
  // Open windows of every kind, the front one first.
  std::vector<CQtWindow*> fWindows;
  std::vector<CQtWindow*> fPendingDeletes;
  std::vector<IViewBehavior*> fPendingBehaviors;
  std::vector<IMouseCapture*> fPendingCaptures;
  CEventRouter fRouter;
  TCaptureState fCapture;
  TWaitState fWait;
  std::uint32_t fButtons = 0;
  TMouseEvent fLastPress{};
  QPoint fLastPressGlobal;
  qint64 fLastPressTime = -1000000;
  QPointF fLastPressGlobalF;
  quint64 fLastPressStamp = 0;
  int fClicks = 0;
  // Where the test hooks' press went: moves and the release follow it there.
  QPointer<QWidget> fHookGrab;
  Qt::MouseButtons fHookButtons;
  quint64 fHookStamp = 1;
  CQtView* fHover = nullptr;
  QPointF fPointerGlobal;
  std::uint32_t fLastModifiers = 0;
  bool fTellingModifiers = false;
  NSLumShellCommon::CModifierListeners fModifierListeners;
  CQtNativeImageService fImageService;
  NSLumShellCommon::CWheelPixelCarry fWheelCarry;

 private:
  void IdleTick();
};

}  // namespace NSLumShellQtBackend
