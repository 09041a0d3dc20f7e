// Windows of the Qt shell: modeless dialogs and document windows, screens.
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

TResult CQtWindow::IsActive(std::int32_t* outActive) {
  if (outActive == nullptr) return kInvalidArgument;
  *outActive = Widget() && Widget()->isActiveWindow() ? 1 : 0;
  return kOK;
}

TResult CQtWindow::ContentToFrameRect(const TIntRect& content, TIntRect* outFrame) {
  if (outFrame == nullptr) return kInvalidArgument;
  *outFrame = content;
  // The frame reaches up over the bars: with an inset of 30, a content top of 100 gives 70.
  outFrame->top -= fTopInset;
  return kOK;
}

TResult CQtWindow::FrameToContentRect(const TIntRect& frame, TIntRect* outContent) {
  if (outContent == nullptr) return kInvalidArgument;
  *outContent = frame;
  // A frame lower than its bars gives empty content rather than a turned-over rectangle: from 100
  // to 110 with an inset of 30, the top is 110.
  outContent->top = std::min(frame.bottom, frame.top + fTopInset);
  return kOK;
}

TResult CQtWindow::SetFocusedView(IView* viewOrNull) {
  auto* view = static_cast<CQtView*>(viewOrNull);
  // A view of another window is refused before anything has changed.
  if (view != nullptr && view->fWindow != this) return kInvalidArgument;
  // Recorded here as well as in focusInEvent, because Qt holds that event back while the window
  // isn't active.
  fFocused = view;
  if (view && view->fWidget)
    view->fWidget->setFocus(Qt::OtherFocusReason);
  else if (Widget())
    Widget()->setFocus(Qt::OtherFocusReason);
  return kOK;
}

// Links neighbours in pairs: three views make first to second and second to third. Pairs before a
// view that is refused stay linked.
TResult CQtWindow::SetFocusChain(IView* const* views, std::int32_t count) {
  if (count < 0 || (count > 0 && views == nullptr)) return kInvalidArgument;
  QWidget* previous = nullptr;
  for (std::int32_t i = 0; i < count; ++i) {
    auto* view = static_cast<CQtView*>(views[i]);
    if (view == nullptr || view->fWindow != this) return kInvalidArgument;
    // A view without a widget is skipped, and the views around it are linked to each other.
    if (!view->fWidget) continue;
    if (previous) QWidget::setTabOrder(previous, view->fWidget);
    previous = view->fWidget;
  }
  return kOK;
}

// Hands out the QWidget itself, not a handle of the window system.
TResult CQtWindow::GetNativeWindow(void** outWindow) {
  if (outWindow == nullptr) return kInvalidArgument;
  *outWindow = Widget();
  return Widget() ? kOK : kIllegalCallSequence;
}

TResult CQtWindow::GetWindowRect(TIntRect* outFrame) {
  if (outFrame == nullptr) return kInvalidArgument;
  QWidget* widget = Widget();
  if (widget == nullptr) return kIllegalCallSequence;
  // This leaves out the border that the window system draws; the frame here is the widget with its
  // own bars.
  const QRect frame = widget->geometry();
  *outFrame = TIntRect{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
  return kOK;
}

int WindowTopInset(const CShellWindow* window) {
  return window ? static_cast<const CQtWindow*>(window)->fTopInset : 0;
}

// The record as the widget takes it: sizes are the content's, the widget
// holds the frame bars too.
TWindowProperties WithFrameBars(TWindowProperties p, int inset) {
  // Values of zero or below stay as they are, so an unset size remains unset. A content height of
  // 400 with an inset of 30 becomes 430.
  if (p.minHeight > 0) p.minHeight += inset;
  if (p.maxHeight > 0) p.maxHeight += inset;
  if (p.height > 0) p.height += inset;
  return p;
}

CQtPlainWindow::CQtPlainWindow() : fWidget(new CTopWidget(this)) {
  // A close must not delete the widget, which this object deletes in its destructor.
  fWidget->setAttribute(Qt::WA_DeleteOnClose, false);
  fRoot = std::make_unique<CQtView>(fWidget.data(), nullptr, this, true);
  // The shell's first place for a window: near the main screen's corner,
  // with no size until the program gives one.
  const QRect work = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                      : QRect(0, 0, 800, 600);
  fProperties.windowKind = kWindowKindPlain;
  // Equal left and right edges mark a window that has no size yet, which GetPlainProperties
  // checks.
  fProperties.frameLeft = fProperties.frameRight = work.left() + 20;
  fProperties.frameTop = fProperties.frameBottom = work.top() + 20;
}

CQtPlainWindow::~CQtPlainWindow() {
  // Before the widget goes: the views the program holds lose their window.
  OrphanViews();
  if (fWidget) {
    // CTopWidget's handlers ask for their owner first, so events during the deletion don't reach a
    // window that is half gone.
    fWidget->fOwner = nullptr;
    delete fWidget.data();
  }
}

TResult CQtPlainWindow::GetPlainProperties(TWindowProperties* out) {
  if (out == nullptr) return kInvalidArgument;
  *out = fProperties;
  // A hidden window that was never given a width reports the stored values, not the geometry Qt
  // made up for it.
  if (fWidget && (fWidget->isVisible() || fProperties.frameRight > fProperties.frameLeft))
    ReadFrame(fWidget.data(), *out);
  // The program reads the content's height, without the frame bars.
  if (out->height > 0) out->height = std::max(0, out->height - fTopInset);
  return kOK;
}

TResult CQtPlainWindow::SetPlainProperties(const TWindowProperties& p) {
  const TResult result = ApplyProperties(fWidget.data(), WithFrameBars(p, fTopInset));
  // Stored as the program gave it, without the bars, and only if the widget took it.
  if (result == kOK) fProperties = p;
  return result;
}

bool OfferKeyToWindow(CQtWindow* window, QKeyEvent* event) {
  // A capture comes before the window, also when the window is null.
  if (RouteKeyToCapture(event)) return true;
  std::int32_t handled = 0;
  if (window && !IsModifierKey(event->key())) {
    CCallback callback;
    window->BehaviorKeyDown(ToKeyEvent(event), &handled);
  }
  return handled != 0;
}

void OfferCloseToWindow(CQtWindow* window, QCloseEvent* event) {
  // The widget never closes by itself: the request goes to the program, and the window stays until
  // the program closes it.
  event->ignore();
  if (window && !window->IsClosed()) {
    CCallback callback;
    window->BehaviorCloseRequested(0);
  }
}

void CTopWidget::keyPressEvent(QKeyEvent* event) {
  // A key nobody took goes to Qt's own handling.
  if (!OfferKeyToWindow(fOwner, event)) QWidget::keyPressEvent(event);
}

void CTopWidget::closeEvent(QCloseEvent* event) { OfferCloseToWindow(fOwner, event); }

void CTopWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The bars are laid out before the program hears of the new size.
  NSLumShellQt::LayOutFrameBars(this);
  // A first resize has no valid old size and isn't reported, nor is one that changes nothing.
  if (fOwner && event->oldSize().isValid() && event->oldSize() != event->size()) {
    CCallback callback;
    // Both sizes lose the bars' height, so the program hears of content: 430 becomes 400.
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

TResult CQtShell::OpenModelessDialog(IModelessDialogCreator* creator, std::int32_t, std::int32_t) {
  return OpenPlain<CQtModeless>(creator);
}

TResult CQtShell::CreateDocumentWindow(IDocumentWindowCreator* creator, std::int32_t, std::int32_t) {
  const TResult result = OpenPlain<CQtDocument>(creator);
  // Any failure other than a bad argument reaches the caller as kLogicError.
  return result == kOK || result == kInvalidArgument ? result : kLogicError;
}

TResult CQtShell::GetScreens(TScreenList* out) {
  if (out == nullptr) return kInvalidArgument;
  *out = TScreenList{};
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (QScreen* screen : screens) {
    // The list takes 32 screens; further ones are left out.
    if (out->count == 32) break;
    const QRect all = screen->geometry(), work = screen->availableGeometry();
    TScreenRecord& record = out->screens[out->count];
    record.bounds = TIntRect{all.left(), all.top(), all.left() + all.width(), all.top() + all.height()};
    record.workArea =
        TIntRect{work.left(), work.top(), work.left() + work.width(), work.top() + work.height()};
    record.depth = screen->depth();
    // The index stays 0 if the primary screen isn't among those listed.
    if (screen == QGuiApplication::primaryScreen()) out->mainIndex = out->count;
    ++out->count;
  }
  return out->count > 0 ? kOK : kIllegalCallSequence;
}

void CQtShell::Activated(CQtWindow* window, bool active) {
  // Hiding a window can still bring a change of activation, which a window that is no longer open
  // must not hear of.
  if (!IsOpen(window)) return;
  // The shell's window order is updated before the program is told, so its code sees the new
  // order.
  if (active) BringWindowToFront(window);
  CCallback callback;
  window->BehaviorActivated(active);
}

void CQtPlainWindow::Closing() {
  // Only hides the widget; the destructor deletes it.
  if (fWidget) fWidget->hide();
}

void NoteActivation(CQtWindow* window, bool active) {
  if (gShell) gShell->Activated(window, active);
}

// An unchecked cast: the window has to come from this backend, and null stays null.
CQtWindow* ToQtWindow(IWindow* window) { return static_cast<CQtWindow*>(window); }

}  // namespace NSLumShellQtBackend
