// Private declarations of the Qt shell, shared by its files only: the
// shell object, its windows, views, dialogs, alerts and their widgets.
// Backend-private: nothing outside platform/ includes this.
#pragma once

#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellMenusQtTesting.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/QtMenuAccess.h"
#include "platform/lumshell/QtShellAccess.h"
#include "platform/lumshell/ShellCommon.h"
#include "platform/lumshell/ShellCore.h"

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

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace NSLumShell;

namespace NSLumShellQtBackend {

class CQtShell;
class CQtView;
class CQtWindow;
using NSLumShellCore::CShellView;
using NSLumShellCore::CShellWindow;
using NSLumShellCore::EWindowKind;
using NSLumShellCore::OfferUpTheViews;

extern CQtShell* gShell;

QElapsedTimer& Clock();
std::uint32_t ToModifierWord(Qt::KeyboardModifiers m);
Qt::KeyboardModifiers ToQtModifiers(std::uint32_t word);
bool IsModifierKey(int key);
std::uint32_t ModifiersAfter(const QKeyEvent* event);
QString ToQString(const char16_t* text, std::size_t limit);
TKeyEvent ToKeyEvent(const QKeyEvent* event);
QKeyEvent ToQKeyEvent(const TKeyEvent& key, QEvent::Type type);
inline bool IsLive(const CShellView* view) { return CShellView::IsLive(view); }
TWindowProperties WithFrameBars(TWindowProperties p, int inset);
QCursor DrawnCursor(std::int32_t id);
bool FindCursor(std::int32_t id, QCursor* outCursor);
QIcon IconOf(IIcon* icon);
std::int32_t PressKind(const QMouseEvent* event);
std::int32_t ButtonIndex(Qt::MouseButton button);
std::uint32_t ButtonBits(Qt::MouseButtons buttons);
QPoint ContentPosition(CShellWindow* window, const QPointF& global);
TMouseEvent MakeMouseEvent(std::int32_t kind, const QPoint& content, const QMouseEvent* event, int clicks);
CQtWindow* ToQtWindow(IWindow* window);

using CCallback = NSLumShellCore::CCallbackScope;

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
int WindowTopInset(const CShellWindow* window);

// A view over its widget: the record places the widget inside its parent's.
class CQtView final : public CShellView {
 public:
  CQtView(QWidget* widget, CQtView* parent, CQtWindow* window, bool adopted);

  TResult SetHelpText(const char16_t* text) override;
  TResult IsWindowActive(std::int32_t* outActive) override;

  QPoint ContentOrigin() const;
  void Apply();
  QPoint ToContent(const QPointF& local) const;

  // Survives Qt deleting the widget (a closed window takes its children along).
  QPointer<QWidget> fWidget;

 protected:
  void RecordWritten() override { Apply(); }
  void Moved() override;
  void Detaching() override;
  void Destroying() override;
};

// ---------------------------------------------------------------------------
// Windows: every kind has a top-level widget with the root view on it.

class CQtWindow : public CShellWindow {
 public:
  virtual QWidget* Widget() const = 0;
  // Nothing for a closed window.
  virtual void BehaviorActivated(bool active) = 0;
  virtual void BehaviorSizeChanged(const QSize& oldSize, const QSize& newSize) = 0;
  virtual void BehaviorMoved(const QPoint& position) = 0;

  TResult IsActive(std::int32_t* outActive) override;
  // The window system draws its frame around the widget; the widget's own
  // frame holds the bars above the content.
  TResult ContentToFrameRect(const TIntRect& content, TIntRect* outFrame) override;
  TResult FrameToContentRect(const TIntRect& frame, TIntRect* outContent) override;
  TResult SetFocusedView(IView* viewOrNull) override;
  TResult SetFocusChain(IView* const* views, std::int32_t count) override;
  TResult GetNativeWindow(void** outWindow) override;
  TResult GetWindowRect(TIntRect* outFrame) override;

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
// What a window's top-level widget hears from its keys and its close box.
// A key goes to a running capture, then to the window's behaviour; answers
// whether one of them took it.
bool OfferKeyToWindow(CQtWindow* window, QKeyEvent* event);
// The program decides whether a close request closes the window.
void OfferCloseToWindow(CQtWindow* window, QCloseEvent* event);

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

class CQtDialogWindow;

class CDialogWidget : public QDialog {
 public:
  explicit CDialogWidget(CQtDialogWindow* owner) : fOwner(owner) {}
  CQtDialogWindow* fOwner;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void reject() override {}
};

// A modal dialog's widget and its loop; the behaviour comes above it.
class CQtDialogWindow : public CQtWindow {
 public:
  CQtDialogWindow();
  ~CQtDialogWindow() override;
  QWidget* Widget() const override { return fWidget.data(); }
  EWindowKind Kind() const override { return EWindowKind::kModal; }

  QPointer<CDialogWidget> fWidget;
  QEventLoop* fLoop = nullptr;
  bool fShown = false;

 protected:
  void Closing() override;
};

class CQtModalDialog final
    : public IModalDialog,
      public NSLumShellCore::CWindowWithBehavior<CQtDialogWindow, IModalDialogBehavior> {
 public:
  // IModalDialog
  TResult GetWindow(IWindow** outWindow) override;
  TResult GetProperties(TModalDialogProperties* out) override;
  TResult SetProperties(const TModalDialogProperties& p) override;
  TResult Close() override { return CloseWindow(); }

  IModalDialog* AsModalDialog() override { return this; }
  void BehaviorActivated(bool active) override;
  void BehaviorSizeChanged(const QSize& o, const QSize& n) override;
  void BehaviorMoved(const QPoint& p) override;

  TModalDialogProperties fProperties{};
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
  TResult GetPlainProperties(TWindowProperties* out);
  TResult SetPlainProperties(const TWindowProperties& p);

  QPointer<CTopWidget> fWidget;
  TWindowProperties fProperties{};

 protected:
  void Closing() override;
};

// The behaviour calls of both kinds, in one place.
template <class TShellObject, class TBehavior, EWindowKind kKind>
class CQtWindowOfKind final : public TShellObject,
                              public NSLumShellCore::CWindowWithBehavior<CQtPlainWindow, TBehavior> {
 public:
  TResult GetWindow(IWindow** out) override {
    if (out == nullptr) return kInvalidArgument;
    *out = this;
    return kOK;
  }
  TResult GetProperties(TWindowProperties* out) override { return this->GetPlainProperties(out); }
  TResult SetProperties(const TWindowProperties& p) override { return this->SetPlainProperties(p); }
  TResult Close() override { return this->CloseWindow(); }
  IDocumentWindow* AsDocumentWindow() override {
    if constexpr (kKind == EWindowKind::kDocument)
      return this;
    else
      return nullptr;
  }
  // One template serves the modeless dialog, where this overrides, and the
  // document window, whose interface has no such call: no `override` fits both.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  TResult BringToFront() {
    if (this->IsClosed() || !this->fWidget) return kIllegalCallSequence;
    this->fWidget->raise();
    this->fWidget->activateWindow();
    return kOK;
  }
#ifdef __clang__
#pragma clang diagnostic pop
#endif

  EWindowKind Kind() const override { return kKind; }
  void BehaviorActivated(bool active) override {
    if (!this->Answers()) return;
    if constexpr (kKind == EWindowKind::kDocument)
      this->fBehavior->WindowState(active ? 1 : 0, 0, 0, 0, 0);
    else
      this->fBehavior->WindowState(active ? 1 : 0);
  }
  void BehaviorSizeChanged(const QSize& o, const QSize& n) override {
    if (this->Answers()) this->fBehavior->DoSizeChanged(o.width(), o.height(), n.width(), n.height());
  }
  void BehaviorMoved(const QPoint& p) override {
    if (this->Answers()) this->fBehavior->WindowChange(p.x(), p.y());
  }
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

struct TWaitState {
  bool active = false;
  QPoint start;
  std::int32_t answer = kNeitherDragNorClick;
  QEventLoop* loop = nullptr;
};

// Sees every event of the application first: a running mouse capture or a
// wait for a drag takes the mouse and keys before any widget does.
class CEventRouter final : public QObject {
 public:
  explicit CEventRouter(CQtShell* shell) : fShell(shell) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CQtShell* fShell;
};

class CQtShell final : public NSLumShellCore::CShellCore {
 public:
  CQtShell();
  ~CQtShell() override;

  TResult Release() override;

  // ---- Event loop and quitting.
  TResult Run(ILumShellRunBehavior* behavior, const TRunParameters& parameters) override;
  TResult Quit() override;
  TResult ProcessEvents() override;
  TResult WakeUp() override;

  // ---- Alerts, sound, cursors, commands.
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
  TResult GetInputState(IWindow* windowOrNull, TInputState* out) override;
  TResult FillEventState(TCommandEvent* event) override;

  // ---- Views.
  TResult CreateView(IViewCreator* creator, IView* parent, const char* name, IView** outView) override;
  TResult InvalidateRect(IView* view, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom) override;
  TResult WaitForDragOrClick(IWindow* window, const TMouseEvent&, std::int32_t* outAnswer) override;
  // A modifier key went down or up: a capture hears it wherever the pointer
  // is, the listeners while it is over a view.
  void ModifiersChanged(std::uint32_t word);

  // ---- Windows and dialogs.
  TResult RunModalDialog(IModalDialogCreator* creator, IWindow*, std::int32_t flag, std::int32_t) override;

  TResult OpenModelessDialog(IModelessDialogCreator* creator, std::int32_t, std::int32_t) override;
  TResult CreateDocumentWindow(IDocumentWindowCreator* creator, std::int32_t, std::int32_t) override;
  TResult GetScreens(TScreenList* out) override;

  template <class TWindow, class TCreator>
  TResult OpenPlain(TCreator* creator) {
    if (creator == nullptr) return kInvalidArgument;
    auto* window = new TWindow();
    // A document window shows the application's menus along its top.
    if (window->Kind() == EWindowKind::kDocument && fMenuBar &&
        NSLumShellQt::ShowMenuBarIn(fMenuBar, window->Widget()) == kOK)
      NSLumShellQt::UpdateWindowFrameBars(window);
    const TResult created = CreateWindowBehavior(window, creator);
    if (created != kOK) return created;
    window->fWidget->show();
    window->fWidget->raise();
    window->fWidget->activateWindow();
    return kOK;
  }
  void Activated(CQtWindow* window, bool active);

  // ---- Inside the shell.
  TResult DeliverMouse(CQtView* view, QMouseEvent* event, bool press);
  // During a capture keys go to it first; answers whether it consumed the key.
  bool RouteKeyToCapture(QKeyEvent* event);

  bool PerformStepOn(CQtWindow* window, const TScriptStep& step);
  static bool PerformStepOnWidget(QWidget* widget, const TScriptStep& step);

  QEventLoop* fMainLoop = nullptr;
  IMenuBar* fMenuBar = nullptr;
  // The alert boxes running now, innermost last.
  std::vector<CAlertBox*> fOpenAlerts;
  QTimer fIdleTimer;
  bool fOverride = false;
  IScriptedResponder* fResponder = nullptr;
  CEventRouter fRouter;
  TWaitState fWait;
  std::uint32_t fButtons = 0;
  TMouseEvent fLastPress{};
  qint64 fLastPressTime = -1000000;
  QPointF fLastPressGlobalF;
  quint64 fLastPressStamp = 0;
  int fClicks = 0;
  // Where the test hooks' press went: moves and the release follow it there.
  QPointer<QWidget> fHookGrab;
  Qt::MouseButtons fHookButtons;
  quint64 fHookStamp = 1;
  CShellView* fHover = nullptr;
  QPointF fPointerGlobal;
  std::uint32_t fLastModifiers = 0;
  CQtNativeImageService fImageService;
  NSLumShellCommon::CWheelPixelCarry fWheelCarry;

 protected:
  void ScheduleQuitPass() override;
  void ScheduleMessage() override;
  void DeletesWaiting() override;
  void QuitPassEnded() override;
  void ViewForgotten(CShellView* view) override;
  // The active window; without a window system nothing is active, and the
  // front window stands in.
  CShellWindow* CommandWindow() override;
  void ModalDialogOpened(CShellWindow* dialog) override;
  void ModalRunReturning() override;
  TResult WaitUntilClosed(CShellWindow* dialog) override;

 private:
  void IdleTick();
};

}  // namespace NSLumShellQtBackend
