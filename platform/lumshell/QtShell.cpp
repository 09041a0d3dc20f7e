// LumShell over Qt 6 Widgets.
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

namespace {

class CQtShell;
class CQtView;
class CQtWindow;
class CQtModalDialog;

CQtShell* gShell = nullptr;
// How many of the program's callbacks are running: while one is, nothing it
// may still touch (a dialog it closed, a view it destroyed) is deleted, not
// even by a ProcessEvents that the callback's own work calls.
int gCallbackDepth = 0;
void FlushDeletesSoon();
using CCallback = NSLumShellQt::CCallbackScope;

QElapsedTimer& Clock() {
  static QElapsedTimer clock = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  return clock;
}

// Alt and Super both give the zoom modifier: desktops take one of the two
// for dragging windows about, and which differs between them.
std::uint32_t ToModifierWord(Qt::KeyboardModifiers m) {
  std::uint32_t word = 0;
  if (m & Qt::ShiftModifier) word |= kModifierShift;
  if (m & Qt::ControlModifier) word |= kModifierCommand;
  if (m & (Qt::AltModifier | Qt::MetaModifier)) word |= kModifierControl;
  return word;
}

Qt::KeyboardModifiers ToQtModifiers(std::uint32_t word) {
  Qt::KeyboardModifiers m;
  if (word & kModifierShift) m |= Qt::ShiftModifier;
  if (word & kModifierCommand) m |= Qt::ControlModifier;
  if (word & kModifierOption) m |= Qt::AltModifier;
  if (word & kModifierControl) m |= Qt::MetaModifier;
  return m;
}

bool IsModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// The modifier word once a modifier key's press or release is through (the
// event's own modifiers may be those from before it).
std::uint32_t ModifiersAfter(const QKeyEvent* event) {
  Qt::KeyboardModifiers m = event->modifiers();
  Qt::KeyboardModifiers own;
  switch (event->key()) {
    case Qt::Key_Shift: own = Qt::ShiftModifier; break;
    case Qt::Key_Control: own = Qt::ControlModifier; break;
    case Qt::Key_Alt: own = Qt::AltModifier; break;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: own = Qt::MetaModifier; break;
    default: break;
  }
  if (event->type() == QEvent::KeyPress)
    m |= own;
  else
    m &= ~own;
  return ToModifierWord(m);
}

struct TKeyCodeOfQt {
  int qtKey;
  std::uint32_t code;
};
constexpr TKeyCodeOfQt kSpecialKeys[] = {
    {Qt::Key_Escape, kKeyEscape},     {Qt::Key_Return, kKeyReturn},
    {Qt::Key_Enter, kKeyReturn},      {Qt::Key_Home, kKeyHome},
    {Qt::Key_End, kKeyEnd},           {Qt::Key_PageUp, kKeyPageUp},
    {Qt::Key_PageDown, kKeyPageDown}, {Qt::Key_Backspace, kKeyBackspace},
    {Qt::Key_Tab, kKeyTab},           {Qt::Key_Delete, kKeyDelete},
};
// Arrow keys are characters of their own.
constexpr TKeyCodeOfQt kArrowKeys[] = {
    {Qt::Key_Up, kKeyUp}, {Qt::Key_Left, kKeyLeft}, {Qt::Key_Down, kKeyDown}, {Qt::Key_Right, kKeyRight}};
// With NumLock off the keypad sends the keys printed under its digits; it is
// the keypad all the same, and its digits are what the program knows.
constexpr TKeyCodeOfQt kKeypadKeys[] = {
    {Qt::Key_Insert, '0'}, {Qt::Key_End, '1'},    {Qt::Key_Down, '2'},   {Qt::Key_PageDown, '3'},
    {Qt::Key_Left, '4'},   {Qt::Key_Clear, '5'},  {Qt::Key_Right, '6'},  {Qt::Key_Home, '7'},
    {Qt::Key_Up, '8'},     {Qt::Key_PageUp, '9'}, {Qt::Key_Delete, '.'},
};

QString ToQString(const char16_t* text, std::size_t limit) {
  const std::u16string copy = NSLumShellCommon::CopyText(text, limit);
  return QString::fromUtf16(copy.data(), static_cast<qsizetype>(copy.size()));
}

TKeyEvent ToKeyEvent(const QKeyEvent* event) {
  TKeyEvent key{};
  key.kind = kKeyDownEvent;
  key.modifiers = ToModifierWord(event->modifiers());
  if (event->modifiers() & Qt::KeypadModifier) {
    key.keypad = 1;
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
      key.keyCode = kKeyKeypadEnter;
      return key;
    }
    char16_t unit = 0;
    for (const TKeyCodeOfQt& k : kKeypadKeys)
      if (event->key() == k.qtKey) unit = static_cast<char16_t>(k.code);
    if (unit == 0 && event->key() > 32 && event->key() < 0x7F) unit = static_cast<char16_t>(event->key());
    if (unit != 0) {
      key.text[0] = unit;
      key.keyCode = unit;
      key.modifiers = NSLumShellCommon::CharacterModifiers(unit, key.modifiers);
      return key;
    }
  }
  for (const TKeyCodeOfQt& special : kSpecialKeys)
    if (event->key() == special.qtKey) {
      key.keyCode = special.code;
      return key;
    }
  for (const TKeyCodeOfQt& arrow : kArrowKeys)
    if (event->key() == arrow.qtKey) {
      key.text[0] = static_cast<char16_t>(arrow.code);
      key.keyCode = arrow.code;
      return key;
    }
  if (event->key() == Qt::Key_Period) {
    key.keyCode = '.';
    key.text[0] = u'.';
    return key;
  }
  const QString text = event->text();
  for (qsizetype i = 0; i < text.size() && i < 15; ++i) key.text[i] = text.at(i).unicode();
  key.keyCode = key.text[0] ? key.text[0] : static_cast<std::uint32_t>(event->key());
  // With Control held Qt hands a control character; the key itself is wanted.
  if (key.text[0] != 0 && key.text[0] < 32 && event->key() < 0x80) {
    key.text[0] = static_cast<char16_t>(QChar(event->key()).toLower().unicode());
    key.text[1] = 0;
    key.keyCode = key.text[0];
  }
  if (key.text[0] != 0) key.modifiers = NSLumShellCommon::CharacterModifiers(key.text[0], key.modifiers);
  return key;
}

// The Qt key event a person would have typed for a key record.
QKeyEvent ToQKeyEvent(const TKeyEvent& key, QEvent::Type type) {
  int qtKey = 0;
  Qt::KeyboardModifiers modifiers = ToQtModifiers(key.modifiers);
  if (key.keypad) {
    modifiers |= Qt::KeypadModifier;
    if (key.keyCode == kKeyKeypadEnter) return QKeyEvent(type, Qt::Key_Enter, modifiers);
  }
  for (const TKeyCodeOfQt& special : kSpecialKeys)
    if (key.keyCode == special.code && key.text[0] == 0) {
      qtKey = special.qtKey;
      break;
    }
  for (const TKeyCodeOfQt& arrow : kArrowKeys)
    if (key.keyCode == arrow.code) return QKeyEvent(type, arrow.qtKey, modifiers);
  const QString text = ToQString(key.text, 15);
  if (qtKey == 0) {
    const char16_t unit = key.text[0] ? key.text[0] : static_cast<char16_t>(key.keyCode);
    qtKey = static_cast<int>(QChar(unit).toUpper().unicode());
  }
  return QKeyEvent(type, qtKey, modifiers, text);
}

// ---------------------------------------------------------------------------
// Views

class CQtDrawTools final : public IDrawTools {
 public:
  CQtDrawTools(QPainter* painter, const QRegion& contentRegion, const QRect& contentRect)
      : fPainter(painter), fRect(contentRect) {
    for (const QRect& r : contentRegion)
      fRects.push_back(TIntRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    fBounds = contentRegion.boundingRect();
  }
  TResult GetUpdateRegion(TUpdateRegion* out) override {
    if (out == nullptr) return kInvalidArgument;
    out->count = static_cast<std::int32_t>(fRects.size());
    out->rects = fRects.data();
    out->left = fBounds.left();
    out->top = fBounds.top();
    out->right = fBounds.left() + fBounds.width();
    out->bottom = fBounds.top() + fBounds.height();
    return kOK;
  }
  TResult BeginCanvasDrawing(TCanvasDrawingRecord* out) override {
    if (out == nullptr) return kInvalidArgument;
    out->context = fPainter;
    out->originX = fRect.left();
    out->originY = fRect.top();
    out->width = fRect.width();
    out->height = fRect.height();
    return kOK;
  }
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

// Views that exist: a callback may destroy its view or the view's parents,
// so a walk up the parents checks each step here.
std::set<const CQtView*>& LiveViews() {
  static std::set<const CQtView*> views;
  return views;
}
bool IsLive(const CQtView* view) { return view != nullptr && LiveViews().contains(view); }

// The height of the bars along the top of the window's frame (menu bar,
// toolbar): the content, and with it the root view, begins below them.
int WindowTopInset(const CQtWindow* window);

class CQtView final : public IView {
 public:
  CQtView(QWidget* widget, CQtView* parent, CQtWindow* window, bool adopted)
      : fWidget(widget), fParent(parent), fWindow(window), fAdopted(adopted) {
    fRecord.flags = 1;
    fRecord.drawMode = kDrawModeSelf;
    if (parent) parent->fChildren.push_back(this);
    LiveViews().insert(this);
  }
  ~CQtView() { LiveViews().erase(this); }

  TResult GetViewRecord(TViewRecord* outRecord) override {
    if (outRecord == nullptr) return kInvalidArgument;
    *outRecord = fRecord;
    return kOK;
  }
  TResult SetViewRecord(const TViewRecord& record) override {
    if (record.right < record.left || record.bottom < record.top) return kInvalidArgument;
    if (fAdopted) {
      fRecord.flags = record.flags;
      fRecord.word5 = record.word5;
      fRecord.word6 = record.word6;
      fRecord.drawMode = record.drawMode;
      return kOK;
    }
    const std::int64_t dx = std::int64_t{record.left} - fRecord.left;
    const std::int64_t dy = std::int64_t{record.top} - fRecord.top;
    fRecord = record;
    // Children keep their place inside the view.
    if (dx != 0 || dy != 0)
      for (CQtView* child : fChildren) child->Shift(dx, dy);
    Apply();
    return kOK;
  }
  TResult MoveBy(std::int32_t dx, std::int32_t dy) override;
  TResult SetHelpText(const char16_t* text) override {
    if (text == nullptr) return kInvalidArgument;
    if (fWidget) fWidget->setToolTip(ToQString(text, 1023));
    return kOK;
  }
  TResult GetWindow(IWindow** outWindow) override;
  TResult IsWindowActive(std::int32_t* outActive) override {
    if (outActive == nullptr) return kInvalidArgument;
    *outActive = fWidget && fWidget->isActiveWindow() ? 1 : 0;
    return kOK;
  }
  TResult GetParent(IView** outParent) override {
    if (outParent == nullptr) return kInvalidArgument;
    *outParent = fParent;
    return fParent || fAdopted ? kOK : kIllegalCallSequence;
  }
  TResult Detach() override;
  TResult Destroy() override;

  QPoint ContentOrigin() const {
    if (fAdopted) return fParent == nullptr ? QPoint(0, -WindowTopInset(fWindow)) : QPoint(0, 0);
    return QPoint(std::clamp(fRecord.left, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                  std::clamp(fRecord.top, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  }
  void Shift(std::int64_t dx, std::int64_t dy) {
    NSLumShellCommon::ShiftRecord(fRecord, dx, dy);
    for (CQtView* child : fChildren) child->Shift(dx, dy);
  }
  void Apply() {
    if (!fWidget || fAdopted) return;
    const QPoint parentOrigin = fParent ? fParent->ContentOrigin() : QPoint(0, 0);
    // Records may hold any 32-bit edges; widgets take far smaller ones.
    const auto limit = [](std::int64_t v, std::int64_t low, std::int64_t high) {
      return static_cast<int>(std::clamp(v, low, high));
    };
    fWidget->setGeometry(
        limit(std::int64_t{fRecord.left} - parentOrigin.x(), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
        limit(std::int64_t{fRecord.top} - parentOrigin.y(), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
        limit(std::int64_t{fRecord.right} - fRecord.left, 0, QWIDGETSIZE_MAX),
        limit(std::int64_t{fRecord.bottom} - fRecord.top, 0, QWIDGETSIZE_MAX));
    fWidget->setEnabled((fRecord.flags & 1) != 0);
    fWidget->setFocusPolicy((fRecord.flags & 2) ? Qt::StrongFocus : Qt::NoFocus);
  }
  // The window went away before this view: it stays a handle that answers
  // failures until the program destroys it.
  void Orphan() {
    fWindow = nullptr;
    for (CQtView* child : fChildren) child->Orphan();
  }
  QPoint ToContent(const QPointF& local) const {
    return QPoint(static_cast<int>(local.x()), static_cast<int>(local.y())) + ContentOrigin();
  }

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

  TResult GetRootView(IView** outView) override {
    if (outView == nullptr) return kInvalidArgument;
    *outView = fRoot.get();
    return kOK;
  }
  TResult IsActive(std::int32_t* outActive) override {
    if (outActive == nullptr) return kInvalidArgument;
    *outActive = Widget() && Widget()->isActiveWindow() ? 1 : 0;
    return kOK;
  }
  // The window system draws its frame around the widget; the widget's own
  // frame holds the bars above the content.
  TResult ContentToFrameRect(const TIntRect& content, TIntRect* outFrame) override {
    if (outFrame == nullptr) return kInvalidArgument;
    *outFrame = content;
    outFrame->top -= fTopInset;
    return kOK;
  }
  TResult FrameToContentRect(const TIntRect& frame, TIntRect* outContent) override {
    if (outContent == nullptr) return kInvalidArgument;
    *outContent = frame;
    outContent->top = std::min(frame.bottom, frame.top + fTopInset);
    return kOK;
  }
  TResult GetFocusedView(IView** outView) override {
    if (outView == nullptr) return kInvalidArgument;
    *outView = fFocused;
    return kOK;
  }
  TResult SetFocusedView(IView* viewOrNull) override {
    auto* view = static_cast<CQtView*>(viewOrNull);
    if (view != nullptr && view->fWindow != this) return kInvalidArgument;
    fFocused = view;
    if (view && view->fWidget)
      view->fWidget->setFocus(Qt::OtherFocusReason);
    else if (Widget())
      Widget()->setFocus(Qt::OtherFocusReason);
    return kOK;
  }
  TResult SetFocusChain(IView* const* views, std::int32_t count) override {
    if (count < 0 || (count > 0 && views == nullptr)) return kInvalidArgument;
    QWidget* previous = nullptr;
    for (std::int32_t i = 0; i < count; ++i) {
      auto* view = static_cast<CQtView*>(views[i]);
      if (view == nullptr || view->fWindow != this) return kInvalidArgument;
      if (!view->fWidget) continue;
      if (previous) QWidget::setTabOrder(previous, view->fWidget);
      previous = view->fWidget;
    }
    return kOK;
  }
  TResult GetNativeWindow(void** outWindow) override {
    if (outWindow == nullptr) return kInvalidArgument;
    *outWindow = Widget();
    return Widget() ? kOK : kIllegalCallSequence;
  }
  TResult GetWindowRect(TIntRect* outFrame) override {
    if (outFrame == nullptr) return kInvalidArgument;
    QWidget* widget = Widget();
    if (widget == nullptr) return kIllegalCallSequence;
    const QRect frame = widget->geometry();
    *outFrame =
        TIntRect{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    return kOK;
  }
  void ForgetView(CQtView* view) {
    if (fFocused == view) fFocused = nullptr;
  }
  // Views the program still holds outlive the window and its root view.
  void OrphanViews() {
    if (!fRoot) return;
    // The root view goes with the window: its children must not point at it.
    for (CQtView* child : fRoot->fChildren) {
      child->fParent = nullptr;
      child->Orphan();
    }
    fRoot->fChildren.clear();
  }

  std::unique_ptr<CQtView> fRoot;
  CQtView* fFocused = nullptr;
  int fTopInset = 0;
};

int WindowTopInset(const CQtWindow* window) { return window ? window->fTopInset : 0; }

TResult CQtView::GetWindow(IWindow** outWindow) {
  if (outWindow == nullptr) return kInvalidArgument;
  *outWindow = fWindow;
  return fWindow ? kOK : kIllegalCallSequence;
}

// A message box whose Escape key and close box answer only a button titled
// "Cancel"; without one they do nothing, so closing never triggers an action.
class CAlertBox : public QMessageBox {
 public:
  QAbstractButton* fCancel = nullptr;
  QAbstractButton* fChosen = nullptr;
  bool fGaveUp = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      if (fCancel) fCancel->click();
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (fCancel && fChosen == nullptr) fCancel->click();
  }
  void reject() override {
    if (fCancel && fChosen == nullptr) fCancel->click();
  }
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
  CQtModalDialog() : fWidget(new CDialogWidget(this)) {
    fWidget->setAttribute(Qt::WA_DeleteOnClose, false);
    fWidget->setWindowModality(Qt::ApplicationModal);
    fRoot = std::make_unique<CQtView>(fWidget.data(), nullptr, this, true);
  }
  ~CQtModalDialog() override {
    delete fBehavior;
    fBehavior = nullptr;
    OrphanViews();
    if (fWidget) {
      fWidget->fOwner = nullptr;
      delete fWidget.data();
    }
  }

  // IModalDialog
  TResult GetWindow(IWindow** outWindow) override {
    if (outWindow == nullptr) return kInvalidArgument;
    *outWindow = this;
    return kOK;
  }
  TResult GetProperties(TModalDialogProperties* out) override {
    if (out == nullptr) return kInvalidArgument;
    *out = fProperties;
    if (fWidget && (fShown || fProperties.frameRight > fProperties.frameLeft))
      ReadFrame(fWidget.data(), *out);
    return kOK;
  }
  TResult SetProperties(const TModalDialogProperties& p) override {
    const TResult result = ApplyProperties(fWidget.data(), p);
    if (result == kOK) fProperties = p;
    return result;
  }
  TResult Close() override;

  QWidget* Widget() const override { return fWidget.data(); }
  EWindowKind Kind() const override { return EWindowKind::kModal; }
  bool IsClosed() const override { return fClosed; }
  TResult BehaviorCloseRequested(std::int32_t reason) override {
    return fBehavior && !fClosed ? fBehavior->DoCloseRequested(reason) : kOK;
  }
  void BehaviorActivated(bool active) override {
    if (fBehavior && !fClosed) fBehavior->DoWindowState(active ? 1 : 0);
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
  bool fShown = false;
  TResult BehaviorKeyDown(const TKeyEvent& event, std::int32_t* outHandled) override {
    return fBehavior && !fClosed ? fBehavior->DoKeyDown(event, outHandled) : kOK;
  }
  TResult BehaviorCommand(const TCommandEvent& event, std::int32_t* outHandled) override {
    return fBehavior && !fClosed ? fBehavior->DoCommand(event, outHandled) : kOK;
  }

  QPointer<CDialogWidget> fWidget;
  IModalDialogBehavior* fBehavior = nullptr;
  TModalDialogProperties fProperties{};
  QEventLoop* fLoop = nullptr;
  bool fClosed = false;
};

void CDialogWidget::keyPressEvent(QKeyEvent* event) {
  if (RouteKeyToCapture(event)) return;
  std::int32_t handled = 0;
  if (fOwner && !IsModifierKey(event->key())) {
    CCallback callback;
    fOwner->BehaviorKeyDown(ToKeyEvent(event), &handled);
  }
  if (!handled) QDialog::keyPressEvent(event);
}

void CDialogWidget::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && fOwner) NoteActivation(fOwner, isActiveWindow());
}

void CDialogWidget::closeEvent(QCloseEvent* event) {
  // The program decides whether a close request closes the dialog.
  event->ignore();
  if (fOwner && fOwner->fBehavior && !fOwner->fClosed) {
    CCallback callback;
    fOwner->fBehavior->DoCloseRequested(0);
  }
}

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

// The record as the widget takes it: sizes are the content's, the widget
// holds the frame bars too.
TWindowProperties WithFrameBars(TWindowProperties p, int inset) {
  if (p.minHeight > 0) p.minHeight += inset;
  if (p.maxHeight > 0) p.maxHeight += inset;
  if (p.height > 0) p.height += inset;
  return p;
}

class CQtPlainWindow : public CQtWindow {
 public:
  CQtPlainWindow() : fWidget(new CTopWidget(this)) {
    fWidget->setAttribute(Qt::WA_DeleteOnClose, false);
    fRoot = std::make_unique<CQtView>(fWidget.data(), nullptr, this, true);
    // The shell's first place for a window: near the main screen's corner,
    // with no size until the program gives one.
    const QRect work = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, 800, 600);
    fProperties.windowKind = kWindowKindPlain;
    fProperties.frameLeft = fProperties.frameRight = work.left() + 20;
    fProperties.frameTop = fProperties.frameBottom = work.top() + 20;
  }
  ~CQtPlainWindow() override {
    OrphanViews();
    if (fWidget) {
      fWidget->fOwner = nullptr;
      delete fWidget.data();
    }
  }
  QWidget* Widget() const override { return fWidget.data(); }
  bool IsClosed() const override { return fClosed; }
  TResult GetPlainProperties(TWindowProperties* out) {
    if (out == nullptr) return kInvalidArgument;
    struct TContentSize {
      TWindowProperties* record;
      int inset;
      ~TContentSize() {
        if (record->height > 0) record->height = std::max(0, record->height - inset);
      }
    } content{out, fTopInset};
    *out = fProperties;
    if (fWidget && (fWidget->isVisible() || fProperties.frameRight > fProperties.frameLeft))
      ReadFrame(fWidget.data(), *out);
    return kOK;
  }
  TResult SetPlainProperties(const TWindowProperties& p) {
    const TResult result = ApplyProperties(fWidget.data(), WithFrameBars(p, fTopInset));
    if (result == kOK) fProperties = p;
    return result;
  }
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

void CTopWidget::keyPressEvent(QKeyEvent* event) {
  if (RouteKeyToCapture(event)) return;
  std::int32_t handled = 0;
  if (fOwner && !IsModifierKey(event->key())) {
    CCallback callback;
    fOwner->BehaviorKeyDown(ToKeyEvent(event), &handled);
  }
  if (!handled) QWidget::keyPressEvent(event);
}

void CTopWidget::closeEvent(QCloseEvent* event) {
  // The program decides whether the close box closes the window.
  event->ignore();
  if (fOwner && !fOwner->IsClosed()) {
    CCallback callback;
    fOwner->BehaviorCloseRequested(0);
  }
}

void CTopWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  NSLumShellQt::LayOutFrameBars(this);
  if (fOwner && event->oldSize().isValid() && event->oldSize() != event->size()) {
    CCallback callback;
    const QSize bars(0, fOwner->fTopInset);
    fOwner->BehaviorSizeChanged(event->oldSize() - bars, event->size() - bars);
  }
}

void CTopWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (fOwner) {
    CCallback callback;
    fOwner->BehaviorMoved(event->pos());
  }
}

void CTopWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && fOwner) NoteActivation(fOwner, isActiveWindow());
}

class CQtIcon final : public IIcon {
 public:
  explicit CQtIcon(QIcon icon) : fIcon(std::move(icon)) {}
  TResult Release() override {
    delete this;
    return kOK;
  }
  QIcon fIcon;
};

class CQtCursor final : public ICursor {
 public:
  explicit CQtCursor(QCursor cursor) : fShape(std::move(cursor)) {}
  TResult Release() override {
    delete this;
    return kOK;
  }
  QCursor fShape;
};

// The cursors Qt has no shape for, drawn once: black lines on a white halo so
// that they show on light and dark content alike.
QCursor DrawnCursor(std::int32_t id) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  QPoint hotSpot(1, 1);
  switch (id) {
    case kCursorZoomIn:
    case kCursorZoomOut:
      path.addEllipse(QPointF(12, 12), 8, 8);
      path.moveTo(18, 18);
      path.lineTo(28, 28);
      path.moveTo(8, 12);
      path.lineTo(16, 12);
      if (id == kCursorZoomIn) {
        path.moveTo(12, 8);
        path.lineTo(12, 16);
      }
      hotSpot = QPoint(12, 12);
      break;
    case kCursorPen:
      path.moveTo(3, 28);
      path.lineTo(6, 20);
      path.lineTo(24, 2);
      path.lineTo(29, 7);
      path.lineTo(11, 25);
      path.closeSubpath();
      path.moveTo(6, 20);
      path.lineTo(11, 25);
      hotSpot = QPoint(3, 28);
      break;
    case kCursorMuteSlice:
      // A speaker, struck through.
      path.moveTo(4, 12);
      path.lineTo(9, 12);
      path.lineTo(16, 5);
      path.lineTo(16, 27);
      path.lineTo(9, 20);
      path.lineTo(4, 20);
      path.closeSubpath();
      path.moveTo(20, 10);
      path.lineTo(29, 22);
      path.moveTo(29, 10);
      path.lineTo(20, 22);
      hotSpot = QPoint(4, 16);
      break;
    case kCursorLockSlice:
      // A padlock.
      path.addRect(7, 14, 18, 14);
      path.moveTo(11, 14);
      path.lineTo(11, 9);
      path.arcTo(11, 3, 10, 12, 180, -180);
      path.lineTo(21, 14);
      hotSpot = QPoint(16, 21);
      break;
    default: return QCursor(Qt::ArrowCursor);
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
  painter.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
  painter.end();
  return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}

// Answers false for an id that is no cursor of the shell.
bool FindCursor(std::int32_t id, QCursor* outCursor) {
  switch (id) {
    case kCursorBusy: *outCursor = QCursor(Qt::WaitCursor); return true;
    case kCursorRubberBand: *outCursor = QCursor(Qt::CrossCursor); return true;
    case kCursorOpenHand: *outCursor = QCursor(Qt::OpenHandCursor); return true;
    case kCursorClosedHand: *outCursor = QCursor(Qt::ClosedHandCursor); return true;
    case kCursorNotAllowed: *outCursor = QCursor(Qt::ForbiddenCursor); return true;
    case kCursorResizeVertical: *outCursor = QCursor(Qt::SizeVerCursor); return true;
    case kCursorResizeHorizontal: *outCursor = QCursor(Qt::SizeHorCursor); return true;
    case kCursorPointAt: *outCursor = QCursor(Qt::PointingHandCursor); return true;
    case kCursorZoomIn:
    case kCursorZoomOut:
    case kCursorPen:
    case kCursorMuteSlice:
    case kCursorLockSlice: {
      static std::map<std::int32_t, QCursor> drawn;
      auto found = drawn.find(id);
      if (found == drawn.end()) found = drawn.emplace(id, DrawnCursor(id)).first;
      *outCursor = found->second;
      return true;
    }
    default: return false;
  }
}

// A platform image of an icon: its largest pixmap as 32-bit pixels in the
// toolbar's byte order.
class CQtNativeImage final : public INativeImage {
 public:
  explicit CQtNativeImage(QImage image) : fImage(std::move(image)) {}
  TResult GetToolbarImage(TToolbarImage* out) override {
    if (out == nullptr) return kInvalidArgument;
    out->width = fImage.width();
    out->height = fImage.height();
    // Format_ARGB32 keeps each pixel as one word, blue first in memory here.
    out->pixels = reinterpret_cast<const std::uint32_t*>(fImage.constBits());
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
  QImage fImage;  // Format_ARGB32, rows without padding
  bool fTemplate = false;
};

QIcon IconOf(IIcon* icon) { return static_cast<CQtIcon*>(icon)->fIcon; }

class CQtNativeImageService final : public INativeImageService {
 public:
  TResult CreateNativeImage(IIcon* icon, INativeImage** out) override {
    if (icon == nullptr || out == nullptr) return kInvalidArgument;
    const QIcon qicon = IconOf(icon);
    QSize size(32, 32);
    for (const QSize& available : qicon.availableSizes())
      if (available.width() * available.height() > size.width() * size.height()) size = available;
    QImage image = qicon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return kRuntimeError;
    if (image.bytesPerLine() != image.width() * 4) image = image.copy();
    *out = new CQtNativeImage(std::move(image));
    return kOK;
  }
  TResult CreateImageFromNative(INativeImage* native, IIcon** out) override;
  TResult ToolbarOperation(const void* record, std::size_t byteSize) override {
    return record != nullptr && byteSize >= sizeof(void*) ? kOK : kInvalidArgument;
  }
};

TResult CQtNativeImageService::CreateImageFromNative(INativeImage* native, IIcon** out) {
  if (native == nullptr || out == nullptr) return kInvalidArgument;
  auto* image = static_cast<CQtNativeImage*>(native);
  QImage pixels = image->fImage;
  if (image->fTemplate) {
    // The shape in the palette's text colour, as the desktop draws its own
    // symbolic icons.
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    for (int y = 0; y < pixels.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
      for (int x = 0; x < pixels.width(); ++x)
        row[x] = qRgba(ink.red(), ink.green(), ink.blue(), qAlpha(row[x]));
    }
  }
  QIcon icon(QPixmap::fromImage(pixels));
  icon.setIsMask(image->fTemplate);
  *out = new CQtIcon(icon);
  return kOK;
}

// ---------------------------------------------------------------------------
// Quit requests from outside: the signal handler only writes a byte; the loop
// reads it and asks the application.

int gSignalPipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int) {
  if (gSignalPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
  }
}

class CSignalWatch {
 public:
  CSignalWatch() {
    if (::pipe(gSignalPipe) != 0) return;
    for (int fd : gSignalPipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : gSignalPipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &fOldInt);
    ::sigaction(SIGTERM, &action, &fOldTerm);
  }
  ~CSignalWatch() {
    if (gSignalPipe[0] < 0) return;
    ::sigaction(SIGINT, &fOldInt, nullptr);
    ::sigaction(SIGTERM, &fOldTerm, nullptr);
    for (int& fd : gSignalPipe) {
      ::close(fd);
      fd = -1;
    }
  }
  CSignalWatch(const CSignalWatch&) = delete;
  CSignalWatch& operator=(const CSignalWatch&) = delete;
  int ReadEnd() const noexcept { return gSignalPipe[0]; }
  // Answers whether a signal came since the last call.
  static bool Drain() {
    bool any = false;
    char buffer[16];
    while (gSignalPipe[0] >= 0 && ::read(gSignalPipe[0], buffer, sizeof buffer) > 0) any = true;
    return any;
  }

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
  CQtShell() : fRouter(this) {
    fIdleTimer.setSingleShot(true);
    QObject::connect(&fIdleTimer, &QTimer::timeout, [this] { IdleTick(); });
    qApp->installEventFilter(&fRouter);
  }
  ~CQtShell() {
    qApp->removeEventFilter(&fRouter);
    if (fCapture.capture) fPendingCaptures.push_back(fCapture.capture);
    fCapture = {};
    // Dialogs still open belong to the shell and go with it.
    for (CQtWindow* window : fWindows) fPendingDeletes.push_back(window);
    fWindows.clear();
    FlushDeletes(true);
    if (fOverride) QGuiApplication::restoreOverrideCursor();
  }

  TResult Release() override {
    gShell = nullptr;
    delete this;
    return kOK;
  }

  // ---- Event loop and quitting.
  TResult Run(ILumShellRunBehavior* behavior, const TRunParameters& parameters) override {
    if (behavior == nullptr) return kInvalidArgument;
    if (fRunning) return kIllegalCallSequence;
    fRunning = true;
    fRunBehavior = behavior;
    fQuitting = false;
    const QString name = ToQString(parameters.applicationName, 255);
    if (!name.isEmpty()) QApplication::setApplicationDisplayName(name);
    CSignalWatch signalWatch;
    std::unique_ptr<QSocketNotifier> notifier;
    if (signalWatch.ReadEnd() >= 0) {
      notifier = std::make_unique<QSocketNotifier>(signalWatch.ReadEnd(), QSocketNotifier::Read);
      QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
        if (CSignalWatch::Drain()) AskToQuit();
      });
    }
    TResult result = kOK;
    {
      CCallback callback;
      result = behavior->OnStart();
    }
    if (result != kOK) {
      FlushDeletes();
      fRunBehavior = nullptr;
      fRunning = false;
      return result;
    }
    const auto activation =
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState state) {
          Report([&] {
            return fRunBehavior->OnActivate(state == Qt::ApplicationActive ? kApplicationActivated
                                                                           : kApplicationDeactivated);
          });
        });
    bool ownMenuBar = false;
    if (fMenuBar == nullptr && LumShell_CreateMenuBar(this, nullptr, &fMenuHandler, &fMenuBar) == kOK)
      ownMenuBar = true;
    if (fMenuBar) Report([&] { return fRunBehavior->SetUpMenus(fMenuBar); });
    for (; fUnscheduledMessages > 0; --fUnscheduledMessages) ScheduleMessages();
    // The files the desktop started the program with: one application
    // event, the first of the loop.
    if (NSLumShellLaunch::TakeLaunchEvent())
      QMetaObject::invokeMethod(
          qApp, [this] { Report([&] { return fRunBehavior->OnEvent(kEventOpenFile, 0, 0); }); },
          Qt::QueuedConnection);
    if (fQuitting) ScheduleQuitPass();
    fIdleTimer.start(0);
    QEventLoop loop;
    fMainLoop = &loop;
    if (!fEnded) loop.exec();
    fMainLoop = nullptr;
    fEnded = false;
    fIdleTimer.stop();
    QObject::disconnect(activation);
    Report([&] { return behavior->OnShutdown(); });
    FlushDeletes();
    if (ownMenuBar && fMenuBar) {
      fMenuBar->Release();
      fMenuBar = nullptr;
    }
    fRunBehavior = nullptr;
    fQuitting = false;
    fMessages.clear();
    fUnscheduledMessages = 0;
    fRunning = false;
    delete behavior;
    return kOK;
  }
  TResult GetRunBehavior(ILumShellRunBehavior** out) override {
    if (out == nullptr) return kInvalidArgument;
    *out = fRunBehavior;
    return fRunBehavior ? kOK : kIllegalCallSequence;
  }
  TResult PostMessage(std::int32_t code, void* data) override {
    fMessages.push_back({code, data});
    // One delivery per message, in posting order; before Run they wait for it.
    if (fRunning)
      ScheduleMessages();
    else
      ++fUnscheduledMessages;
    return kOK;
  }
  TResult Quit() override {
    fQuitting = true;
    if (fRunning) ScheduleQuitPass();
    // An alert left open would hold the event that shows it, and so the
    // quit, for ever: it is answered with Cancel, else its default button.
    for (CAlertBox* box : fOpenAlerts) {
      QAbstractButton* answer = box->fCancel ? box->fCancel : box->defaultButton();
      if (answer != nullptr && box->fChosen == nullptr) answer->click();
    }
    return kOK;
  }
  TResult IsQuitting(std::int32_t* out) override {
    if (out == nullptr) return kInvalidArgument;
    *out = fQuitting ? 1 : 0;
    return kOK;
  }
  TResult CancelQuit() override {
    fQuitting = false;
    return kOK;
  }
  TResult ProcessEvents() override {
    FlushDeletes();
    QApplication::processEvents(QEventLoop::AllEvents);
    return kOK;
  }
  TResult WakeUp() override {
    if (fRunBehavior == nullptr || !fRunning) return kOK;
    // A wake-up from inside the tick must survive the re-arming that follows it.
    if (fInTick)
      fWoken = true;
    else
      fIdleTimer.start(0);
    return kOK;
  }

  // ---- Texts, alerts, sound, cursors, commands.
  TResult SetResourceFolder(const char* utf8Path) override {
    if (utf8Path == nullptr) return kInvalidArgument;
    fResourceFolder = utf8Path;
    return kOK;
  }
  TResult GetResourceText(const char* path, ITextGetter* getter) override {
    if (getter == nullptr) return kInvalidArgument;
    std::u16string text;
    const TResult result = NSLumShellCommon::ReadResourceText(fResourceFolder, path, &text);
    if (result != kOK) return result;
    return getter->SetText(text.c_str());
  }
  TResult ShowAlert(std::int32_t, std::int32_t, const TAlertRequest& request,
                    IAlertListener* listener) override;
  TResult PlayAlertSound() override {
    QApplication::beep();
    return kOK;
  }
  TResult GetCursor(std::int32_t cursorId, ICursor** outCursor) override {
    if (outCursor == nullptr) return kInvalidArgument;
    *outCursor = nullptr;
    QCursor cursor;
    if (!FindCursor(cursorId, &cursor)) return kInvalidArgument;
    *outCursor = new CQtCursor(cursor);
    return kOK;
  }
  TResult SetCursor(ICursor* cursorOrNull) override {
    if (fOverride) QGuiApplication::restoreOverrideCursor();
    fOverride = false;
    if (cursorOrNull != nullptr) {
      QGuiApplication::setOverrideCursor(QCursor(static_cast<CQtCursor*>(cursorOrNull)->fShape));
      fOverride = true;
    }
    return kOK;
  }
  TResult UpdateCursor() override;
  TResult CreateIconFromImages(const std::uint8_t* canvas, IIcon** outIcon) override {
    if (canvas == nullptr || outIcon == nullptr) return kInvalidArgument;
    const QImage image(canvas, kIconCanvasWidth, kIconCanvasHeight, kIconCanvasWidth * 4,
                       QImage::Format_RGBA8888);
    // The canvas holds the sizes side by side: 128 at (1, 1), 48 at (132, 1),
    // 32 at (132, 52), 16 at (132, 87).
    QIcon icon;
    const QRect areas[] = {{1, 1, 128, 128}, {132, 1, 48, 48}, {132, 52, 32, 32}, {132, 87, 16, 16}};
    for (const QRect& area : areas) {
      // An area the picture leaves empty is no size of the icon: a 32-pixel
      // picture must not answer as a blank 128-pixel one.
      const QImage part = image.copy(area);
      bool visible = false;
      for (int y = 0; y < part.height() && !visible; ++y)
        for (int x = 0; x < part.width() && !visible; ++x) visible = qAlpha(part.pixel(x, y)) != 0;
      if (visible) icon.addPixmap(QPixmap::fromImage(part));
    }
    *outIcon = new CQtIcon(icon);
    return kOK;
  }
  TResult CreateIconFromResource(const char* name, IIcon** outIcon) override {
    if (name == nullptr || outIcon == nullptr) return kInvalidArgument;
    QIcon icon = QIcon::fromTheme(QString::fromUtf8(name));
    *outIcon = new CQtIcon(icon);
    return kOK;
  }
  TResult GetStandardIcon(std::int32_t iconId, IIcon** outIcon) override {
    if (outIcon == nullptr) return kInvalidArgument;
    *outIcon = nullptr;
    if (iconId != kStandardIconNote) return kInvalidArgument;
    *outIcon = new CQtIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
    return kOK;
  }
  TResult GetNativeImageService(INativeImageService** outService) override {
    if (outService == nullptr) return kInvalidArgument;
    *outService = &fImageService;
    return kOK;
  }
  TResult InvalidateCommandStatus() override {
    // Menus are rebuilt from the application's status on the next pass of the loop.
    ++fCommandStatusGeneration;
    return kOK;
  }
  TResult TranslateModifierCode(std::int32_t code, std::uint32_t* outModifiers) override {
    return NSLumShellCommon::TranslateModifierCode(code, outModifiers);
  }
  TResult KeyMatches(const TKeyEvent& event, const TShortcut& shortcut, std::int32_t* outMatches) override {
    if (outMatches == nullptr) return kInvalidArgument;
    *outMatches = NSLumShellCommon::KeyMatches(event, shortcut) ? 1 : 0;
    return kOK;
  }
  TResult GetInputState(IWindow* windowOrNull, TInputState* out) override {
    if (out == nullptr) return kInvalidArgument;
    *out = TInputState{};
    QPoint position = QCursor::pos();
    if (windowOrNull) {
      QWidget* widget = static_cast<CQtWindow*>(windowOrNull)->Widget();
      if (widget == nullptr) return kIllegalCallSequence;
      position =
          widget->mapFromGlobal(position) - QPoint(0, WindowTopInset(static_cast<CQtWindow*>(windowOrNull)));
      QWidget* focus = widget->focusWidget();
      out->textInput = qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                               qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus)
                           ? 1
                           : 0;
    }
    out->x = position.x();
    out->y = position.y();
    // While a modifier change is told, the word after it: the platform's may
    // not have caught up with the key being handled.
    out->modifiers =
        fTellingModifiers ? fLastModifiers : ToModifierWord(QGuiApplication::queryKeyboardModifiers());
    out->buttons = fButtons;
    return kOK;
  }
  TResult FillEventState(TCommandEvent* event) override {
    if (event == nullptr) return kInvalidArgument;
    event->modifiers = ToModifierWord(QGuiApplication::queryKeyboardModifiers());
    event->timeMs = Clock().elapsed();
    return kOK;
  }

  // ---- Views.
  TResult CreateView(IViewCreator* creator, IView* parent, const char* name, IView** outView) override {
    if (creator == nullptr || parent == nullptr || outView == nullptr) return kInvalidArgument;
    auto* parentView = static_cast<CQtView*>(parent);
    if (!parentView->fWidget || parentView->fWindow == nullptr) return kIllegalCallSequence;
    auto* widget = new CViewWidget(parentView->fWidget, nullptr);
    if (name) widget->setObjectName(QString::fromUtf8(name));
    auto view = std::make_unique<CQtView>(widget, parentView, parentView->fWindow, false);
    view->fRecord.left = view->fRecord.right = parentView->ContentOrigin().x();
    view->fRecord.top = view->fRecord.bottom = parentView->ContentOrigin().y();
    view->Apply();
    IViewBehavior* behavior = nullptr;
    TResult result = kOK;
    {
      CCallback callback;
      result = creator->CreateBehavior(view.get(), &behavior);
    }
    // A view without a behaviour is a plain container (the widgets' own views).
    if (result != kOK) {
      std::erase(parentView->fChildren, view.get());
      delete widget;
      delete behavior;
      return result;
    }
    view->fBehavior = behavior;
    widget->fView = view.get();
    widget->show();
    *outView = view.release();
    return kOK;
  }
  TResult InvalidateRect(IView* view, std::int32_t left, std::int32_t top, std::int32_t right,
                         std::int32_t bottom) override {
    if (view == nullptr) return kInvalidArgument;
    auto* qtView = static_cast<CQtView*>(view);
    if (!qtView->fWidget) return kOK;
    if (right <= left || bottom <= top) return kOK;
    const QPoint origin = qtView->ContentOrigin();
    // Qt's rectangles overflow far before the int range ends; the widget's
    // own rectangle bounds what is painted anyway.
    const auto limit = [](std::int32_t v) { return std::clamp(v, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); };
    const QRect wanted = QRect(QPoint(limit(left), limit(top)), QPoint(limit(right) - 1, limit(bottom) - 1));
    const QRect own = QRect(origin, qtView->fWidget->size());
    qtView->fWidget->update(wanted.intersected(own).translated(-origin));
    return kOK;
  }
  TResult BeginMouseCapture(IMouseCapture* capture, IWindow* window, IView* view) override {
    if (capture == nullptr || window == nullptr || view == nullptr) return kInvalidArgument;
    if (fCapture.capture != nullptr) return kIllegalCallSequence;
    auto* qtView = static_cast<CQtView*>(view);
    if (qtView->fWindow != window) return kInvalidArgument;
    fCapture.capture = capture;
    fCapture.window = static_cast<CQtWindow*>(window);
    fCapture.view = qtView;
    fCapture.press = fLastPress;
    return kOK;
  }
  TResult EndMouseCapture(const TMouseEvent&) override {
    if (fCapture.capture == nullptr) return kIllegalCallSequence;
    EndCapture();
    return kOK;
  }
  TResult WaitForDragOrClick(IWindow* window, const TMouseEvent&, std::int32_t* outAnswer) override {
    if (window == nullptr || outAnswer == nullptr) return kInvalidArgument;
    *outAnswer = kNeitherDragNorClick;
    if (fButtons == 0 || fWait.active) return kOK;
    QEventLoop loop;
    fWait = TWaitState{true, fLastPressGlobal, kNeitherDragNorClick, &loop};
    loop.exec();
    *outAnswer = fWait.answer;
    fWait = TWaitState{};
    return kOK;
  }
  TResult KeyUpMatches(const TKeyEvent& event, const TKeyEntry& entry, std::int32_t* out) override {
    if (out == nullptr) return kInvalidArgument;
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
  // A modifier key went down or up: a capture hears it wherever the pointer
  // is, the listeners while it is over a view.
  void ModifiersChanged(std::uint32_t word);

  // ---- Windows and dialogs.
  TResult RunModalDialog(IModalDialogCreator* creator, IWindow*, std::int32_t flag, std::int32_t) override {
    if (creator == nullptr) return kInvalidArgument;
    auto* dialog = new CQtModalDialog();
    TResult result = kLogicError;
    IModalDialogBehavior* behavior = nullptr;
    {
      CCallback callback;
      behavior = creator->Create(dialog, &result);
    }
    if (result != kOK || behavior == nullptr) {
      delete dialog;
      return result == kOK ? kLogicError : result;
    }
    dialog->fBehavior = behavior;
    dialog->fHeldByRun = true;
    fWindows.insert(fWindows.begin(), dialog);
    dialog->fWidget->show();
    dialog->fShown = true;
    if (fResponder) {
      const TScriptStep step = fResponder->AnswerDialog(dialog->fWidget->windowTitle().toStdU16String());
      if (step.action != TScriptStep::kNothing) {
        QPointer<CDialogWidget> target = dialog->fWidget;
        QTimer::singleShot(0, [this, target, step] {
          if (target && target->fOwner) PerformStepOn(target->fOwner, step);
        });
      }
    }
    if (flag == kModalReturnAtOnce) {
      dialog->fHeldByRun = false;
      QApplication::processEvents(QEventLoop::AllEvents);
      return kOK;
    }
    if (!dialog->fClosed) {
      QEventLoop loop;
      dialog->fLoop = &loop;
      loop.exec();
      dialog->fLoop = nullptr;
    }
    dialog->fHeldByRun = false;
    FlushDeletes();
    return kOK;
  }

  TResult OpenModelessDialog(IModelessDialogCreator* creator, std::int32_t, std::int32_t) override {
    return OpenPlain<CQtModeless>(creator);
  }
  TResult CreateDocumentWindow(IDocumentWindowCreator* creator, std::int32_t, std::int32_t) override {
    const TResult result = OpenPlain<CQtDocument>(creator);
    return result == kOK || result == kInvalidArgument ? result : kLogicError;
  }
  TResult EnumerateModalDialogs(IModalDialogGetter* getter) override {
    if (getter == nullptr) return kInvalidArgument;
    std::vector<IModalDialog*> dialogs;
    for (CQtWindow* window : fWindows)
      if (window->Kind() == EWindowKind::kModal && !window->IsClosed())
        dialogs.push_back(static_cast<CQtModalDialog*>(window));
    return dialogs.empty() ? kOK
                           : getter->AddDialog(dialogs.data(), static_cast<std::int32_t>(dialogs.size()));
  }
  TResult EnumerateDocumentWindows(IDocumentWindowGetter* getter) override {
    if (getter == nullptr) return kInvalidArgument;
    std::vector<IDocumentWindow*> windows;
    for (CQtWindow* window : fWindows)
      if (window->Kind() == EWindowKind::kDocument && !window->IsClosed())
        windows.push_back(static_cast<CQtDocument*>(window));
    return windows.empty() ? kOK
                           : getter->AddWindow(windows.data(), static_cast<std::int32_t>(windows.size()));
  }
  TResult GetScreens(TScreenList* out) override {
    if (out == nullptr) return kInvalidArgument;
    *out = TScreenList{};
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
      if (out->count == 32) break;
      const QRect all = screen->geometry(), work = screen->availableGeometry();
      TScreenRecord& record = out->screens[out->count];
      record.bounds = TIntRect{all.left(), all.top(), all.left() + all.width(), all.top() + all.height()};
      record.workArea =
          TIntRect{work.left(), work.top(), work.left() + work.width(), work.top() + work.height()};
      record.depth = screen->depth();
      if (screen == QGuiApplication::primaryScreen()) out->mainIndex = out->count;
      ++out->count;
    }
    return out->count > 0 ? kOK : kIllegalCallSequence;
  }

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
  bool IsOpen(const CQtWindow* window) const {
    return std::find(fWindows.begin(), fWindows.end(), window) != fWindows.end() && !window->IsClosed();
  }
  void Activated(CQtWindow* window, bool active) {
    if (!IsOpen(window)) return;
    if (active) {
      std::erase(fWindows, window);
      fWindows.insert(fWindows.begin(), window);
    }
    CCallback callback;
    window->BehaviorActivated(active);
  }

  // ---- Inside the shell.
  void ScheduleDelete(CQtWindow* window) {
    std::erase(fWindows, window);
    if (fCapture.window == window) EndCapture();
    fPendingDeletes.push_back(window);
    // Deleted once control is back in the loop, never inside the caller.
    FlushDeletesSoon();
  }
  void ScheduleDelete(IViewBehavior* behavior) {
    fPendingBehaviors.push_back(behavior);
    FlushDeletesSoon();
  }
  bool HasPendingDeletes() const noexcept {
    return !fPendingDeletes.empty() || !fPendingBehaviors.empty() || !fPendingCaptures.empty();
  }
  void FlushDeletes(bool evenInCallbacks = false) {
    if (gCallbackDepth > 0 && !evenInCallbacks) return;
    std::vector<IMouseCapture*> captures;
    captures.swap(fPendingCaptures);
    for (IMouseCapture* capture : captures) delete capture;
    std::vector<CQtWindow*> pending;
    pending.swap(fPendingDeletes);
    for (CQtWindow* window : pending) {
      if (window->fHeldByRun)
        fPendingDeletes.push_back(window);
      else
        delete window;
    }
    std::vector<IViewBehavior*> behaviors;
    behaviors.swap(fPendingBehaviors);
    for (IViewBehavior* behavior : behaviors) delete behavior;
  }
  void ForgetView(CQtView* view) {
    if (fCapture.view == view) EndCapture();
    if (fHover == view) fHover = nullptr;
    if (view->fWindow) view->fWindow->ForgetView(view);
  }
  // The capture object is the program's; it is deleted outside its callbacks.
  void EndCapture() {
    if (fCapture.capture == nullptr) return;
    fPendingCaptures.push_back(fCapture.capture);
    fCapture = {};
    FlushDeletesSoon();
  }
  // Runs a call of the run behaviour and reports a failure back to it.
  template <class TCall>
  void Report(TCall call) {
    if (fRunBehavior == nullptr) return;
    CCallback callback;
    const TResult result = call();
    if (result != kOK && fRunBehavior) fRunBehavior->OnError(result);
  }
  void AskToQuit() {
    Report([&] { return fRunBehavior->OnQuitRequest(); });
  }
  void ScheduleMessages() {
    QMetaObject::invokeMethod(
        qApp,
        [] {
          if (gShell) gShell->DeliverMessage();
        },
        Qt::QueuedConnection);
  }
  void DeliverMessage() {
    if (fRunBehavior == nullptr || fMessages.empty()) return;
    const std::int32_t code = fMessages.front().first;
    void* const data = fMessages.front().second;
    fMessages.pop_front();
    Report([&] { return fRunBehavior->OnMessage(code, data); });
  }
  void ScheduleQuitPass() {
    QMetaObject::invokeMethod(
        qApp,
        [] {
          if (gShell) gShell->QuitPass();
        },
        Qt::QueuedConnection);
  }
  void QuitPass() {
    if (!fQuitting || !fRunning) return;
    // Windows that may hold unsaved work are asked to close; any of them can
    // cancel the quit.
    const std::vector<CQtWindow*> windows = fWindows;
    for (CQtWindow* window : windows) {
      if (window->Kind() == EWindowKind::kModal || !IsOpen(window)) continue;
      {
        CCallback callback;
        window->BehaviorCloseRequested(1);
      }
      if (!fQuitting) return;
    }
    fEnded = true;
    if (fMainLoop) fMainLoop->quit();
  }
  // Menu commands and commands of the tests: the focused view and its
  // parents, then the active window, then the application.
  TResult DispatchCommand(std::int32_t commandId, std::int64_t value);
  TResult DeliverMouse(CQtView* view, QMouseEvent* event, bool press);
  // During a capture keys go to it first; answers whether it consumed the key.
  bool RouteKeyToCapture(QKeyEvent* event) {
    if (fCapture.capture == nullptr || IsModifierKey(event->key())) return false;
    std::int32_t status = kKeyNotConsumed;
    CCallback callback;
    fCapture.capture->OnKeyDown(ToKeyEvent(event), &status);
    return status == kKeyConsumed;
  }

  bool PerformStepOn(CQtWindow* window, const TScriptStep& step) {
    if (window->Widget() == nullptr || window->IsClosed()) return false;
    return PerformStepOnWidget(window->Widget(), step);
  }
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
  void IdleTick() {
    if (fRunBehavior == nullptr) return;
    std::int64_t next = 60000;
    fInTick = true;
    fWoken = false;
    TResult result = kOK;
    {
      CCallback callback;
      result = fRunBehavior->OnIdle(&next);
    }
    fInTick = false;
    // A failure is the program's to report, once; the next tick comes as
    // it would have.
    if (result != kOK) {
      next = 100;
      if (fRunBehavior) {
        CCallback callback;
        fRunBehavior->OnError(result);
      }
    }
    if (fWoken) next = 0;
    if (next < 0) next = 0;
    if (next > 60000) next = 60000;
    // A wait of 0 would spin; a millisecond keeps the loop responsive and idle.
    fIdleTimer.start(static_cast<int>(next == 0 ? 1 : next));
  }
};

bool CQtShell::PerformStepOnWidget(QWidget* widget, const TScriptStep& step) {
  switch (step.action) {
    case TScriptStep::kNothing: return true;
    case TScriptStep::kPressTitled: {
      const QString title = QString::fromStdU16String(step.buttonTitle);
      for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (button->text() == title && button->isVisible()) {
          button->click();
          return true;
        }
      }
      return false;
    }
    case TScriptStep::kPressButton: return false;
    case TScriptStep::kPressEscape: {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(widget, &press);
      return true;
    }
    case TScriptStep::kPressKey: {
      const int key =
          step.key.keyCode == 27 ? Qt::Key_Escape
          : step.key.keyCode == 13
              ? Qt::Key_Return
              : static_cast<int>(QChar(static_cast<char16_t>(step.key.keyCode)).toUpper().unicode());
      Qt::KeyboardModifiers m;
      if (step.key.modifiers & kModifierShift) m |= Qt::ShiftModifier;
      if (step.key.modifiers & kModifierCommand) m |= Qt::ControlModifier;
      if (step.key.modifiers & kModifierOption) m |= Qt::AltModifier;
      if (step.key.modifiers & kModifierControl) m |= Qt::MetaModifier;
      QKeyEvent press(QEvent::KeyPress, key, m,
                      QString::fromStdU16String(NSLumShellCommon::CopyText(step.key.text, 15)));
      QApplication::sendEvent(widget, &press);
      return true;
    }
    case TScriptStep::kCloseWindow: widget->close(); return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Mouse, wheel and key events of views

std::int32_t PressKind(const QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return kMouseContextPress;
  if (event->button() == Qt::MiddleButton) return kMouseOtherPress;
  if (event->modifiers() & Qt::MetaModifier) return kMouseContextPress;
  return kMousePress;
}

std::int32_t ButtonIndex(Qt::MouseButton button) {
  return button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : 0;
}

std::uint32_t ButtonBits(Qt::MouseButtons buttons) {
  std::uint32_t bits = 0;
  if (buttons & Qt::LeftButton) bits |= 1;
  if (buttons & Qt::RightButton) bits |= 2;
  if (buttons & Qt::MiddleButton) bits |= 4;
  return bits;
}

// Content coordinates of a global position in the window of a view.
// The window's frame bars (its toolbar) lie above the content.
QPoint ContentPosition(CQtWindow* window, const QPointF& global) {
  QWidget* widget = window ? window->Widget() : nullptr;
  const QPoint point(static_cast<int>(global.x()), static_cast<int>(global.y()));
  return widget ? widget->mapFromGlobal(point) - QPoint(0, WindowTopInset(window)) : point;
}

TMouseEvent MakeMouseEvent(std::int32_t kind, const QPoint& content, const QMouseEvent* event, int clicks) {
  TMouseEvent mouse{};
  mouse.kind = kind;
  mouse.x = content.x();
  mouse.y = content.y();
  mouse.modifiers = ToModifierWord(event->modifiers());
  mouse.clickCount = clicks;
  mouse.button = ButtonIndex(event->button());
  mouse.timeMs = Clock().elapsed();
  return mouse;
}

void CViewWidget::paintEvent(QPaintEvent* event) {
  if (fView == nullptr || fView->fBehavior == nullptr) return;
  CCallback callback;
  QPainter painter(this);
  const QPoint origin = fView->ContentOrigin();
  painter.translate(-origin);
  const QRegion region = event->region().translated(origin);
  painter.setClipRegion(region);
  CQtDrawTools tools(&painter, region, QRect(origin, size()));
  ILumShellRunBehavior* run = gShell ? gShell->fRunBehavior : nullptr;
  // Draw tools are bound to a canvas only inside the application's bracket.
  if (run && run->BeginDrawing(&tools, 0) != kOK) return;
  fView->fBehavior->DoDraw(&tools);
  if (fView && fView->fBehavior) fView->fBehavior->DoDrawOverlay(&tools);
  if (run && gShell && gShell->fRunBehavior == run) run->EndDrawing(&tools);
}

void CViewWidget::mousePressEvent(QMouseEvent* event) {
  if (fView == nullptr || gShell == nullptr || gShell->DeliverMouse(fView, event, true) != kOK)
    event->ignore();
}

void CViewWidget::mouseMoveEvent(QMouseEvent* event) {
  if (fView == nullptr || gShell == nullptr || gShell->DeliverMouse(fView, event, false) != kOK)
    event->ignore();
}

void CViewWidget::wheelEvent(QWheelEvent* event) {
  // Offered up the views here: Qt hands an unhandled wheel on to windows.
  event->accept();
  if (fView == nullptr || gShell == nullptr) return;
  TWheelEvent wheel{};
  const QPoint content = fView->ToContent(event->position());
  wheel.x = content.x();
  wheel.y = content.y();
  wheel.modifiers = ToModifierWord(event->modifiers());
  QPoint angle = event->angleDelta();
  QPoint pixels = event->pixelDelta();
  // The X11 backend turns the wheel sideways while Alt is held; Alt is the
  // zoom modifier here, and the wheel stays the wheel.
  if ((event->modifiers() & Qt::AltModifier) && QGuiApplication::platformName() == QLatin1String("xcb")) {
    angle = angle.transposed();
    pixels = pixels.transposed();
  }
  // Qt's horizontal deltas are positive to the left.
  if (!pixels.isNull()) {
    wheel.kind = kWheelPixels;
    wheel.deltaX = gShell->fWheelCarry.TakeX(-pixels.x());
    wheel.deltaY = gShell->fWheelCarry.TakeY(pixels.y());
  } else if (angle.x() % 120 == 0 && angle.y() % 120 == 0) {
    wheel.kind = kWheelNotches;
    wheel.deltaX = static_cast<float>(-angle.x() / 120);
    wheel.deltaY = static_cast<float>(angle.y() / 120);
  } else {
    // A fine-grained wheel: a notch's 120 parts make the 20 pixels a notch
    // scrolls.
    wheel.kind = kWheelPixels;
    wheel.deltaX = gShell->fWheelCarry.TakeX(-angle.x() / 6.0);
    wheel.deltaY = gShell->fWheelCarry.TakeY(angle.y() / 6.0);
  }
  wheel.timeMs = Clock().elapsed();
  if (wheel.deltaX == 0.0f && wheel.deltaY == 0.0f) return;
  std::int32_t handled = 0;
  CCallback callback;
  if (gShell->fCapture.capture) {
    gShell->fCapture.capture->OnMouseWheel(wheel, &handled);
    return;
  }
  for (CQtView* view = fView; IsLive(view) && !handled;) {
    CQtView* parent = view->fParent;
    if (view->fBehavior) view->fBehavior->DoMouseWheel(wheel, &handled);
    view = parent;
  }
}

void CViewWidget::keyPressEvent(QKeyEvent* event) {
  // Modifier keys are no key presses of their own: the modifier listeners
  // and captures hear of them.
  if (IsModifierKey(event->key())) {
    event->ignore();
    return;
  }
  if (gShell && gShell->RouteKeyToCapture(event)) return;
  std::int32_t handled = 0;
  if (fView && fView->fBehavior) {
    CCallback callback;
    fView->fBehavior->DoKeyDown(ToKeyEvent(event), &handled);
  }
  if (!handled) event->ignore();
}

void CViewWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (fView == nullptr) return;
  if (fView->fWindow) fView->fWindow->fFocused = fView;
  if (fView->fBehavior) {
    CCallback callback;
    fView->fBehavior->DoFocusChanged(1);
  }
}

void CViewWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (fView == nullptr) return;
  if (fView->fBehavior) {
    CCallback callback;
    fView->fBehavior->DoFocusChanged(0);
  }
}

void CViewWidget::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (fView && gShell) gShell->fHover = fView;
  if (fView && fView->fBehavior && (fView->fRecord.flags & 4)) {
    CCallback callback;
    fView->fBehavior->DoMouseInsideChanged(1);
  }
}

void CViewWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (fView && gShell && gShell->fHover == fView) gShell->fHover = nullptr;
  if (fView && fView->fBehavior && (fView->fRecord.flags & 4)) {
    CCallback callback;
    fView->fBehavior->DoMouseInsideChanged(0);
  }
}

void CViewWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && fView && fView->fBehavior) {
    CCallback callback;
    fView->fBehavior->DoActivationChanged(isActiveWindow() ? 1 : 0);
  }
}

// Presses and moves: a wait for a drag and a running capture come first; a
// view that does not handle the event leaves it to its parent (kLogicError).
TResult CQtShell::DeliverMouse(CQtView* view, QMouseEvent* event, bool press) {
  fButtons = ButtonBits(event->buttons());
  fHover = view;
  const QPointF global = event->globalPosition();
  if (press) {
    // A press that a child left unhandled reaches its parents as the same press.
    const bool again = event->timestamp() == fLastPressStamp && global == fLastPressGlobalF;
    if (!again) {
      const qint64 now = Clock().elapsed();
      const bool near =
          (global.toPoint() - fLastPressGlobal).manhattanLength() <= QApplication::startDragDistance();
      const bool repeated = near && now - fLastPressTime <= QApplication::doubleClickInterval() &&
                            PressKind(event) == fLastPress.kind;
      fClicks = repeated ? fClicks + 1 : 1;
      fLastPressTime = now;
      fLastPressGlobal = global.toPoint();
      fLastPressGlobalF = global;
      fLastPressStamp = event->timestamp();
    }
    fLastPress = MakeMouseEvent(PressKind(event), ContentPosition(view->fWindow, global), event, fClicks);
  }
  if (fWait.active) {
    if (!press && (global.toPoint() - fWait.start).manhattanLength() >= QApplication::startDragDistance()) {
      fWait.answer = kDragStarted;
      fWait.active = false;
      if (fWait.loop) fWait.loop->quit();
    }
    return kOK;
  }
  CCallback callback;
  if (fCapture.capture) {
    const TMouseEvent mouse =
        MakeMouseEvent(press ? fLastPress.kind : (fButtons ? kMouseDrag : kMouseMove),
                       ContentPosition(fCapture.window, global), event, press ? fClicks : 0);
    if (press)
      fCapture.capture->OnMouseDown(mouse);
    else if (fButtons)
      fCapture.capture->OnMouseDragged(mouse);
    else
      fCapture.capture->OnCaptureLost(mouse);
    return kOK;
  }
  if (view->fBehavior == nullptr) return kLogicError;
  std::int32_t handled = 0;
  if (press) {
    view->fBehavior->DoMouseDown(fLastPress, &handled);
    return handled ? kOK : kLogicError;
  }
  const TMouseEvent mouse =
      MakeMouseEvent(fButtons ? kMouseDrag : kMouseMove, view->ToContent(event->position()), event, 0);
  view->fBehavior->DoMouseMoved(mouse, kHoverCode, &handled);
  if (fButtons == 0 && IsLive(view) && view->fBehavior && view->fWidget) {
    std::int32_t cursorHandled = 0;
    ICursor* cursor = nullptr;
    view->fBehavior->DoGetCursor(mouse, kHoverCode, &cursorHandled, &cursor);
    if (cursorHandled && cursor)
      view->fWidget->setCursor(static_cast<CQtCursor*>(cursor)->fShape);
    else if (view->fWidget)
      view->fWidget->unsetCursor();
    if (cursor) cursor->Release();
  }
  return handled ? kOK : kLogicError;
}

void CQtShell::ModifiersChanged(std::uint32_t word) {
  if (word == fLastModifiers) return;
  fLastModifiers = word;
  CCallback callback;
  if (fCapture.capture) {
    TMouseEvent mouse{};
    mouse.kind = fButtons ? kMouseDrag : kMouseMove;
    const QPoint content = ContentPosition(fCapture.window, fPointerGlobal);
    mouse.x = content.x();
    mouse.y = content.y();
    mouse.modifiers = word;
    mouse.timeMs = Clock().elapsed();
    fCapture.capture->OnCaptureLost(mouse);
    return;
  }
  if (!IsLive(fHover) || fModifierListeners.IsEmpty()) return;
  fTellingModifiers = true;
  const TResult result = fModifierListeners.Notify();
  fTellingModifiers = false;
  if (result != kOK && fRunBehavior) fRunBehavior->OnError(result);
}

TResult CQtShell::UpdateCursor() {
  QWidget* under = QApplication::widgetAt(QCursor::pos());
  auto* widget = dynamic_cast<CViewWidget*>(under);
  if (widget == nullptr || widget->fView == nullptr || widget->fView->fBehavior == nullptr) return kOK;
  TMouseEvent mouse{};
  mouse.kind = kMouseMove;
  const QPoint content = widget->fView->ToContent(widget->mapFromGlobal(QCursor::pos()));
  mouse.x = content.x();
  mouse.y = content.y();
  std::int32_t handled = 0;
  ICursor* cursor = nullptr;
  CCallback callback;
  widget->fView->fBehavior->DoGetCursor(mouse, kHoverCode, &handled, &cursor);
  if (handled && cursor)
    widget->setCursor(static_cast<CQtCursor*>(cursor)->fShape);
  else
    widget->unsetCursor();
  if (cursor) cursor->Release();
  return kOK;
}

TResult CQtShell::DispatchCommand(std::int32_t commandId, std::int64_t value) {
  TCommandEvent command{};
  command.kind = kEventCommand;
  command.commandID = commandId;
  command.userValue = static_cast<std::uint64_t>(value);
  FillEventState(&command);
  CCallback callback;
  QWidget* active = QApplication::activeWindow();
  CQtWindow* window = nullptr;
  for (CQtWindow* open : fWindows)
    if (open->Widget() == active) window = open;
  // Without a window system nothing is active; the front window stands in.
  if (window == nullptr && active == nullptr && !fWindows.empty()) window = fWindows.front();
  if (window) {
    for (CQtView* view = window->fFocused; IsLive(view);) {
      CQtView* parent = view->fParent;
      std::int32_t handled = 0;
      if (view->fBehavior) view->fBehavior->DoHandleCommand(command, &handled);
      if (handled) return kOK;
      view = parent;
    }
    std::int32_t handled = 0;
    window->BehaviorCommand(command, &handled);
    if (handled) return kOK;
  }
  if (fRunBehavior == nullptr) return kIllegalCallSequence;
  std::int32_t handled = 0;
  const TResult result = fRunBehavior->OnCommand(command, &handled);
  if (result != kOK) fRunBehavior->OnError(result);
  return result;
}

bool CEventRouter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      if (watched->isWidgetType()) {
        fShell->fButtons = ButtonBits(static_cast<QMouseEvent*>(event)->buttons());
        fShell->fPointerGlobal = static_cast<QMouseEvent*>(event)->globalPosition();
      }
      return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Each modifier change once, however many objects the event visits.
      if (watched->isWidgetType() && IsModifierKey(key->key())) fShell->ModifiersChanged(ModifiersAfter(key));
      return false;
    }
    case QEvent::MouseButtonRelease: {
      if (!watched->isWidgetType()) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      fShell->fButtons = ButtonBits(mouse->buttons());
      if (fShell->fWait.active) {
        fShell->fWait.answer = kClicked;
        fShell->fWait.active = false;
        if (fShell->fWait.loop) fShell->fWait.loop->quit();
        return true;
      }
      if (fShell->fCapture.capture && fShell->fButtons == 0) {
        TMouseEvent up = MakeMouseEvent(fShell->fLastPress.kind,
                                        ContentPosition(fShell->fCapture.window, mouse->globalPosition()),
                                        mouse, fShell->fLastPress.clickCount);
        IMouseCapture* capture = fShell->fCapture.capture;
        {
          CCallback callback;
          capture->OnMouseUp(up);
        }
        if (fShell->fCapture.capture == capture) fShell->EndCapture();
        return true;
      }
      return false;
    }
    default: return false;
  }
}

TResult CQtView::MoveBy(std::int32_t dx, std::int32_t dy) {
  if (fAdopted) return kIllegalCallSequence;
  Shift(dx, dy);
  Apply();
  for (CQtView* child : fChildren) child->Apply();
  if (fBehavior && (dx != 0 || dy != 0)) {
    CCallback callback;
    fBehavior->DoMoved(dx, dy);
  }
  return kOK;
}

TResult CQtView::Detach() {
  if (auto* widget = dynamic_cast<CViewWidget*>(fWidget.data())) widget->fView = nullptr;
  if (fBehavior && gShell) gShell->ScheduleDelete(fBehavior);
  fBehavior = nullptr;
  return kOK;
}

TResult CQtView::Destroy() {
  if (fAdopted) return kIllegalCallSequence;
  if (gShell) gShell->ForgetView(this);
  for (CQtView* child : fChildren) {
    child->fParent = nullptr;
    child->Orphan();
  }
  if (fParent) std::erase(fParent->fChildren, this);
  if (auto* widget = dynamic_cast<CViewWidget*>(fWidget.data())) {
    widget->fView = nullptr;
    widget->hide();
    widget->deleteLater();
  }
  // The view may be destroyed from inside one of its own callbacks, so its
  // behaviour goes once control is back in the loop.
  if (fBehavior) {
    if (gShell)
      gShell->ScheduleDelete(fBehavior);
    else
      delete fBehavior;
  }
  delete this;
  return kOK;
}

TResult CQtPlainWindow::ClosePlain() {
  if (fClosed) return kIllegalCallSequence;
  fClosed = true;
  if (fWidget) fWidget->hide();
  if (gShell) gShell->ScheduleDelete(this);
  return kOK;
}

void NoteActivation(CQtWindow* window, bool active) {
  if (gShell) gShell->Activated(window, active);
}

TResult CQtModalDialog::Close() {
  if (fClosed) return kIllegalCallSequence;
  fClosed = true;
  if (fWidget) fWidget->hide();
  if (fLoop) fLoop->quit();
  if (gShell) gShell->ScheduleDelete(this);
  return kOK;
}

TResult CQtShell::ShowAlert(std::int32_t, std::int32_t, const TAlertRequest& request,
                            IAlertListener* listener) {
  if (listener == nullptr) return kInvalidArgument;
  const int buttons = NSLumShellCommon::GetAlertButtonCount(request.form);
  if (buttons == 0) return kInvalidArgument;
  CAlertBox box;
  switch (request.kind) {
    case kAlertKindNone: box.setIcon(QMessageBox::NoIcon); break;
    case kAlertKindStop: box.setIcon(QMessageBox::Critical); break;
    case kAlertKindNote: box.setIcon(QMessageBox::Information); break;
    case kAlertKindWarn: box.setIcon(QMessageBox::Warning); break;
    default: return kInvalidArgument;
  }
  const QString title = ToQString(request.title, 1023);
  box.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
  box.setText(title.isEmpty() ? ToQString(request.body, 1023) : title);
  if (!title.isEmpty()) box.setInformativeText(ToQString(request.body, 1023));
  // Texts carry file names and other user text, never markup; the box's own
  // format setting leaves the informative text to guess.
  box.setTextFormat(Qt::PlainText);
  for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  const char16_t* captions[3] = {request.button1, request.button2, request.button3};
  QPushButton* pushed[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < buttons; ++i) {
    const QString caption = ToQString(captions[i], 1023);
    // ActionRole everywhere: Qt must not pick an escape button on its own.
    pushed[i] = box.addButton(caption, QMessageBox::ActionRole);
    if (caption == QStringLiteral("Cancel") && box.fCancel == nullptr) box.fCancel = pushed[i];
  }
  box.setDefaultButton(pushed[0]);
  box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
  QObject::connect(&box, &QMessageBox::buttonClicked, [&box](QAbstractButton* b) { box.fChosen = b; });
  // Once a quit is under way nobody may be left to answer (a signal, the
  // end of the session): an alert that opens now is answered as Quit
  // answers the open ones, without waiting.
  if (fQuitting) box.fChosen = box.fCancel ? box.fCancel : pushed[0];

  std::function<void(int)> script;
  if (fResponder && box.fChosen == nullptr) {
    script = [this, &box, &request, &pushed, buttons, &script](int attempt) {
      if (box.fChosen) return;
      const TScriptStep step = fResponder->AnswerAlert(request, attempt);
      if (step.action == TScriptStep::kPressButton) {
        if (step.buttonIndex >= 0 && step.buttonIndex < buttons) pushed[step.buttonIndex]->click();
      } else {
        PerformStepOnWidget(&box, step);
      }
      if (box.fChosen) return;
      if (attempt < 16) {
        QTimer::singleShot(0, [&script, attempt] { script(attempt + 1); });
      } else {
        // The script cannot answer this box; end it rather than wait forever.
        box.fGaveUp = true;
        box.done(0);
      }
    };
    QTimer::singleShot(0, [&script] { script(0); });
  }
  // QMessageBox::exec returns when a button was chosen; a close that was
  // refused keeps it running.
  fOpenAlerts.push_back(&box);
  while (box.fChosen == nullptr) {
    box.exec();
    if (box.fGaveUp) break;
  }
  std::erase(fOpenAlerts, &box);
  if (box.fGaveUp) return kIllegalCallSequence;
  std::int32_t answer = kAlertAnswerFirst;
  if (box.fChosen == pushed[1]) answer = kAlertAnswerSecond;
  if (box.fChosen == pushed[2]) answer = kAlertAnswerThird;
  return listener->SetResult(answer);
}

bool RouteKeyToCapture(QKeyEvent* event) { return gShell && gShell->RouteKeyToCapture(event); }

TResult CShellMenuHandler::UpdateMenus(IMenuBar* menuStatus) {
  if (gShell == nullptr) return kOK;
  CCallback callback;
  for (CQtWindow* window : gShell->fWindows)
    if (!window->IsClosed()) return window->BehaviorUpdateMenus(menuStatus);
  return kOK;
}

TResult CShellMenuHandler::MenuCommand(const TCommandEvent& event, std::int32_t* outHandled) {
  if (outHandled) *outHandled = 1;
  return gShell ? gShell->DispatchCommand(event.commandID, static_cast<std::int64_t>(event.userValue)) : kOK;
}

void FlushDeletesSoon() {
  if (gShell && gShell->HasPendingDeletes())
    QTimer::singleShot(0, [] {
      if (gShell) gShell->FlushDeletes();
    });
}

QApplication* gApplication = nullptr;

CQtWindow* ToQtWindow(IWindow* window) { return static_cast<CQtWindow*>(window); }

}  // namespace

NSLumShell::ILumShell* LumShell_Create(const char* interfaceName, TResult* outResult) {
  TResult ignored;
  TResult& result = outResult ? *outResult : ignored;
  if (!NSLumShellCommon::IsShellInterfaceName(interfaceName)) {
    result = kUnsupported;
    return nullptr;
  }
  if (gShell != nullptr) {
    result = kIllegalCallSequence;
    return nullptr;
  }
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "snipora";
    static char* argv[] = {name, nullptr};
    gApplication = new QApplication(argc, argv);
  }
  gShell = new CQtShell();
  result = kOK;
  return gShell;
}

namespace NSLumShell {

void SetScriptedResponder(ILumShell* shell, IScriptedResponder* responder) {
  if (shell) static_cast<CQtShell*>(shell)->fResponder = responder;
}

bool PerformStep(ILumShell* shell, IWindow* window, const TScriptStep& step) {
  if (shell == nullptr || window == nullptr) return false;
  const bool done = static_cast<CQtShell*>(shell)->PerformStepOn(ToQtWindow(window), step);
  QApplication::processEvents(QEventLoop::AllEvents);
  return done;
}

bool SaveWindowImage(IWindow* window, const char* pngPath) {
  if (window == nullptr || pngPath == nullptr) return false;
  QWidget* widget = ToQtWindow(window)->Widget();
  if (widget == nullptr) return false;
  const QImage image = widget->grab().toImage();
  return !image.isNull() && image.save(QString::fromUtf8(pngPath), "PNG");
}

bool SendMouse(ILumShell* shell, IWindow* window, EMouseAction action, std::int32_t x, std::int32_t y,
               std::uint32_t modifiers, std::int32_t button) {
  if (shell == nullptr || window == nullptr) return false;
  auto* qtShell = static_cast<CQtShell*>(shell);
  QWidget* top = ToQtWindow(window)->Widget();
  if (top == nullptr) return false;
  const QPoint content(x, y + WindowTopInset(ToQtWindow(window)));
  QWidget* target = nullptr;
  if (action != EMouseAction::kPress && qtShell->fHookButtons != Qt::NoButton) target = qtShell->fHookGrab;
  if (target == nullptr) {
    target = top->childAt(content);
    if (target == nullptr) target = top;
  }
  const Qt::MouseButton qtButton = button == 1   ? Qt::RightButton
                                   : button == 2 ? Qt::MiddleButton
                                                 : Qt::LeftButton;
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton changed = Qt::NoButton;
  switch (action) {
    case EMouseAction::kPress:
      type = QEvent::MouseButtonPress;
      qtShell->fHookButtons |= qtButton;
      qtShell->fHookGrab = target;
      changed = qtButton;
      break;
    case EMouseAction::kRelease:
      type = QEvent::MouseButtonRelease;
      qtShell->fHookButtons &= ~Qt::MouseButtons(qtButton);
      changed = qtButton;
      break;
    case EMouseAction::kMove: break;
  }
  const QPoint global = top->mapToGlobal(content);
  QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), changed,
                    qtShell->fHookButtons, ToQtModifiers(modifiers),
                    QPointingDevice::primaryPointingDevice());
  event.setTimestamp(++qtShell->fHookStamp);
  QApplication::sendEvent(target, &event);
  if (qtShell->fHookButtons == Qt::NoButton) qtShell->fHookGrab = nullptr;
  return true;
}

void PostMouse(ILumShell* shell, IWindow* window, EMouseAction action, std::int32_t x, std::int32_t y,
               std::uint32_t modifiers, std::int32_t button) {
  QTimer::singleShot(0, [=] { SendMouse(shell, window, action, x, y, modifiers, button); });
}

bool SendWheel(ILumShell* shell, IWindow* window, std::int32_t x, std::int32_t y, float steps,
               std::uint32_t modifiers) {
  if (shell == nullptr || window == nullptr) return false;
  QWidget* top = ToQtWindow(window)->Widget();
  if (top == nullptr) return false;
  const QPoint content(x, y + WindowTopInset(ToQtWindow(window)));
  QWidget* target = top->childAt(content);
  if (target == nullptr) target = top;
  const QPoint global = top->mapToGlobal(content);
  QWheelEvent event(QPointF(target->mapFromGlobal(global)), QPointF(global), QPoint(),
                    QPoint(0, static_cast<int>(steps * 120.0f)), Qt::NoButton, ToQtModifiers(modifiers),
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
  return true;
}

bool SendWheelPixels(ILumShell* shell, IWindow* window, std::int32_t x, std::int32_t y, float dx, float dy,
                     std::uint32_t modifiers) {
  if (shell == nullptr || window == nullptr) return false;
  QWidget* top = ToQtWindow(window)->Widget();
  if (top == nullptr) return false;
  QWidget* target = top->childAt(QPoint(x, y));
  if (target == nullptr) target = top;
  const QPoint global = top->mapToGlobal(QPoint(x, y));
  // Sixths of a pixel as a fine wheel's parts of a notch; whole notches
  // would read as a mouse wheel, so those go as touchpad pixels.
  const QPoint angle(static_cast<int>(std::lround(-dx * 6.0f)), static_cast<int>(std::lround(dy * 6.0f)));
  const bool notches = angle.x() % 120 == 0 && angle.y() % 120 == 0;
  const QPoint pixels = notches ? QPoint(static_cast<int>(-dx), static_cast<int>(dy)) : QPoint();
  QWheelEvent event(QPointF(target->mapFromGlobal(global)), QPointF(global), pixels, angle, Qt::NoButton,
                    ToQtModifiers(modifiers), Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
  return true;
}

bool SendModifiers(ILumShell* shell, IWindow* window, std::int32_t x, std::int32_t y,
                   std::uint32_t modifiers) {
  if (shell == nullptr || window == nullptr) return false;
  auto* qtShell = static_cast<CQtShell*>(shell);
  QWidget* top = ToQtWindow(window)->Widget();
  if (top == nullptr) return false;
  qtShell->fPointerGlobal = QPointF(top->mapToGlobal(QPoint(x, y)));
  auto* under = dynamic_cast<CViewWidget*>(top->childAt(QPoint(x, y)));
  qtShell->fHover = under ? under->fView : nullptr;
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : top;
  struct TKey {
    std::uint32_t bit;
    int key;
    Qt::KeyboardModifier modifier;
  };
  static constexpr TKey kKeys[] = {{kModifierShift, Qt::Key_Shift, Qt::ShiftModifier},
                                   {kModifierCommand, Qt::Key_Control, Qt::ControlModifier},
                                   {kModifierControl, Qt::Key_Meta, Qt::MetaModifier}};
  Qt::KeyboardModifiers held = ToQtModifiers(qtShell->fLastModifiers);
  for (const TKey& k : kKeys) {
    const bool want = (modifiers & k.bit) != 0;
    if (want == held.testFlag(k.modifier)) continue;
    held.setFlag(k.modifier, want);
    QKeyEvent event(want ? QEvent::KeyPress : QEvent::KeyRelease, k.key, held);
    QApplication::sendEvent(target, &event);
  }
  return true;
}

bool SendKey(ILumShell* shell, IWindow* window, const TKeyEvent& key) {
  if (shell == nullptr || window == nullptr) return false;
  QWidget* top = ToQtWindow(window)->Widget();
  if (top == nullptr) return false;
  CQtView* focused = ToQtWindow(window)->fFocused;
  QWidget* target = focused && focused->fWidget ? focused->fWidget.data() : top;
  QKeyEvent event = ToQKeyEvent(key, QEvent::KeyPress);
  QApplication::sendEvent(target, &event);
  return true;
}

}  // namespace NSLumShell

// The shortcut lookup that a key from the window system goes through first.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace NSLumShellQtTesting {

bool PressKey(IWindow* window, const TKeyEvent& key) {
  if (window == nullptr) return false;
  QWidget* top = ToQtWindow(window)->Widget();
  if (top == nullptr) return false;
  CQtView* focused = ToQtWindow(window)->fFocused;
  QWidget* target = focused && focused->fWidget ? focused->fWidget.data() : top;
  // A person types into the window in front.
  if (!top->isActiveWindow()) {
    top->activateWindow();
    QApplication::processEvents();
  }
  QKeyEvent event = ToQKeyEvent(key, QEvent::KeyPress);
  const QPointer<QWidget> targetGuard(target);
  if (!qt_sendShortcutOverrideEvent(target, 0, event.key(), event.modifiers(), event.text(), false, 1))
    if (targetGuard) QApplication::sendEvent(target, &event);
  // The modifiers go up again (the lookup keeps the last word it saw as the
  // keys held): a key that no shortcut has, without modifiers, in a window
  // that still stands (the shortcut may have closed this one).
  QWidget* still = targetGuard ? targetGuard.data() : QApplication::activeWindow();
  if (still) qt_sendShortcutOverrideEvent(still, 0, Qt::Key_unknown, Qt::NoModifier, QString(), false, 1);
  return true;
}

}  // namespace NSLumShellQtTesting

namespace NSLumShell {

bool SendCommand(ILumShell* shell, std::int32_t commandId) {
  if (shell == nullptr) return false;
  return static_cast<CQtShell*>(shell)->DispatchCommand(commandId, 0) == kOK;
}

bool RenderWindow(ILumShell* shell, IWindow* window) {
  if (shell == nullptr || window == nullptr) return false;
  QWidget* top = ToQtWindow(window)->Widget();
  if (top == nullptr) return false;
  // Grabbing paints every widget of the window now.
  return !top->grab().isNull();
}

IViewBehavior* GetViewBehavior(IView* view) {
  return IsLive(static_cast<CQtView*>(view)) ? static_cast<CQtView*>(view)->fBehavior : nullptr;
}

void SetRunBehaviorForTests(ILumShell* shell, ILumShellRunBehavior* behavior) {
  auto* qtShell = static_cast<CQtShell*>(shell);
  if (qtShell && !qtShell->fRunning) qtShell->fRunBehavior = behavior;
}

}  // namespace NSLumShell

namespace NSLumShellQt {

CCallbackScope::CCallbackScope() noexcept { ++gCallbackDepth; }
CCallbackScope::~CCallbackScope() {
  if (--gCallbackDepth == 0) FlushDeletesSoon();
}

QWidget* GetViewWidget(IView* view) { return view ? static_cast<CQtView*>(view)->fWidget.data() : nullptr; }

std::uint32_t ToModifierWord(Qt::KeyboardModifiers modifiers) { return ::ToModifierWord(modifiers); }

QIcon GetIconImage(IIcon* icon) { return icon ? IconOf(icon) : QIcon(); }

QPoint GetViewContentOrigin(IView* view) {
  return view ? static_cast<CQtView*>(view)->ContentOrigin() : QPoint(0, 0);
}

QRect ContentToParentRect(IView* parent, const QRect& contentRect) {
  return contentRect.translated(-GetViewContentOrigin(parent));
}

QWidget* GetWindowWidget(IWindow* window) { return window ? ToQtWindow(window)->Widget() : nullptr; }

void UpdateWindowFrameBars(IWindow* window) {
  CQtWindow* qtWindow = window ? ToQtWindow(window) : nullptr;
  QWidget* top = qtWindow ? qtWindow->Widget() : nullptr;
  if (top == nullptr) return;
  const int inset = LayOutFrameBars(top);
  const int delta = inset - qtWindow->fTopInset;
  if (delta == 0) return;
  qtWindow->fTopInset = inset;
  // The content keeps its size and its views their place in it.
  if (qtWindow->fRoot)
    for (CQtView* child : qtWindow->fRoot->fChildren) child->Apply();
  top->setMinimumHeight(std::max(0, top->minimumHeight() + delta));
  if (top->maximumHeight() < QWIDGETSIZE_MAX) top->setMaximumHeight(top->maximumHeight() + delta);
  top->resize(top->width(), top->height() + delta);
}

int GetWindowTopInset(IWindow* window) { return window ? ToQtWindow(window)->fTopInset : 0; }

TResult DispatchMenuCommand(std::int32_t commandId, std::int64_t value) {
  return gShell ? gShell->DispatchCommand(commandId, value) : kIllegalCallSequence;
}

void SetMenuBar(IMenuBar* menuBar) {
  if (gShell) gShell->fMenuBar = menuBar;
}

}  // namespace NSLumShellQt
