// Mouse, wheel and key events of views, mouse captures and modifier changes.
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

namespace {

// The cursor a view's behaviour asks for at the pointer, else the widget's
// parent's. The behaviour runs the program's code, which may take the
// widget away.
void ShowViewCursor(IViewBehavior* behavior, QPointer<QWidget> widget, const TMouseEvent& mouse) {
  // Stays 0 if the behaviour leaves it alone, in which case the cursor falls back to the parent's.
  std::int32_t handled = 0;
  ICursor* cursor = nullptr;
  behavior->GetCursor(mouse, kHoverCode, &handled, &cursor);
  if (widget && handled && cursor)
    widget->setCursor(static_cast<CQtCursor*>(cursor)->fShape);
  else if (widget)
    widget->unsetCursor();
  // The reference that GetCursor handed over is given back on each path, also when the widget is
  // gone.
  if (cursor) cursor->Release();
}

}  // namespace

TResult CQtShell::WaitForDragOrClick(IWindow* window, const TMouseEvent&, std::int32_t* outAnswer) {
  if (window == nullptr || outAnswer == nullptr) return kInvalidArgument;
  *outAnswer = kNeitherDragNorClick;
  // With no button down, no release would come to end the loop. A wait asked for during another
  // one also returns at once, with neither answer.
  if (fButtons == 0 || fWait.active) return kOK;
  QEventLoop loop;
  // The distance counts from the last press, not from where the pointer is now. DeliverMouse ends
  // the loop for a drag, CEventRouter for a release.
  fWait = TWaitState{true, fLastPressGlobalF.toPoint(), kNeitherDragNorClick, &loop};
  loop.exec();
  *outAnswer = fWait.answer;
  // fWait points at the loop on this stack, so it must be cleared before returning.
  fWait = TWaitState{};
  return kOK;
}

bool CQtShell::RouteKeyToCapture(QKeyEvent* event) {
  // Modifier keys are left out, since a capture hears of them through ModifiersChanged.
  if (Capture().capture == nullptr || IsModifierKey(event->key())) return false;
  return OfferKeyToCapture(ToKeyEvent(event));
}

// ---------------------------------------------------------------------------
// Mouse, wheel and key events of views
void CViewWidget::paintEvent(QPaintEvent* event) {
  if (fView == nullptr || fView->fBehavior == nullptr) return;
  CCallback callback;
  QPainter painter(this);
  const QPoint origin = fView->ContentOrigin();
  // Shifts the painter so that views draw in content coordinates: with the origin at (100, 50),
  // content point (110, 60) lands on widget point (10, 10). The clip is set after this because it
  // is read in the shifted coordinates.
  painter.translate(-origin);
  const QRegion region = event->region().translated(origin);
  painter.setClipRegion(region);
  // The tools live for this one paint, and so do the painter and the rectangles they hand out.
  CQtDrawTools tools(&painter, region, QRect(origin, size()));
  if (gShell) gShell->DrawView(fView, &tools);
}

void CViewWidget::mousePressEvent(QMouseEvent* event) {
  // Ignoring the event makes Qt offer it to the parent widget, which is how an unhandled press
  // climbs from view to view.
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
    // Pixel deltas win over the angle when an event carries both.
    wheel.kind = kWheelPixels;
    wheel.deltaX = gShell->fWheelCarry.TakeX(-pixels.x());
    wheel.deltaY = gShell->fWheelCarry.TakeY(pixels.y());
  } else if (angle.x() % 120 == 0 && angle.y() % 120 == 0) {
    // An angle of 240 is two notches. An empty angle also gets here, as zero notches, and is
    // dropped below.
    wheel.kind = kWheelNotches;
    wheel.deltaX = static_cast<float>(-angle.x() / 120);
    wheel.deltaY = static_cast<float>(angle.y() / 120);
  } else {
    // A fine-grained wheel: a notch's 120 parts make the 20 pixels a notch
    // scrolls.
    wheel.kind = kWheelPixels;
    // A quarter notch of 30 parts comes to 5 pixels.
    wheel.deltaX = gShell->fWheelCarry.TakeX(-angle.x() / 6.0);
    wheel.deltaY = gShell->fWheelCarry.TakeY(angle.y() / 6.0);
  }
  wheel.timeMs = Clock().elapsed();
  if (wheel.deltaX == 0.0f && wheel.deltaY == 0.0f) return;
  gShell->DeliverWheel(fView, wheel);
}

void CViewWidget::keyPressEvent(QKeyEvent* event) {
  // Modifier keys are no key presses of their own: the modifier listeners
  // and captures hear of them.
  if (IsModifierKey(event->key())) {
    event->ignore();
    return;
  }
  // A capture has the first say. When it takes the key, the event stays accepted and neither this
  // view nor its parents see it.
  if (gShell && gShell->RouteKeyToCapture(event)) return;
  std::int32_t handled = 0;
  if (fView && fView->fBehavior) {
    CCallback callback;
    fView->fBehavior->KeyDown(ToKeyEvent(event), &handled);
  }
  // An unhandled key climbs through the parent widgets up to CTopWidget, which offers it to the
  // window.
  if (!handled) event->ignore();
}

void CViewWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (fView == nullptr) return;
  // Keeps the window's record in step when a click or Tab moves the focus; SendKey and PressKey
  // find their target by it.
  if (fView->fWindow) fView->fWindow->fFocused = fView;
  if (fView->fBehavior) {
    CCallback callback;
    fView->fBehavior->FocusChanged(1);
  }
}

void CViewWidget::focusOutEvent(QFocusEvent* event) {
  // The window's fFocused is left as it is, so it still names this view after the focus has gone.
  QWidget::focusOutEvent(event);
  if (fView == nullptr) return;
  if (fView->fBehavior) {
    CCallback callback;
    fView->fBehavior->FocusChanged(0);
  }
}

void CViewWidget::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (fView && gShell) gShell->fHover = fView;
  // Flag 4 asks for these calls. The hovered view is noted with or without it, because
  // ModifiersChanged needs it.
  if (fView && fView->fBehavior && (fView->fRecord.flags & 4)) {
    CCallback callback;
    fView->fBehavior->MouseInsideChanged(1);
  }
}

void CViewWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Another view may already have become the hovered one, and it must not be wiped out.
  if (fView && gShell && gShell->fHover == fView) gShell->fHover = nullptr;
  if (fView && fView->fBehavior && (fView->fRecord.flags & 4)) {
    CCallback callback;
    fView->fBehavior->MouseInsideChanged(0);
  }
}

void CViewWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && fView && fView->fBehavior) {
    CCallback callback;
    fView->fBehavior->ActivationChanged(isActiveWindow() ? 1 : 0);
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
      const bool near = (global.toPoint() - fLastPressGlobalF.toPoint()).manhattanLength() <=
                        QApplication::startDragDistance();
      // A click counts on when it is near the last one, soon enough after it and of the same kind.
      // Three quick clicks give 1, 2 and 3; a switch of button starts again at 1.
      const bool repeated = near && now - fLastPressTime <= QApplication::doubleClickInterval() &&
                            PressKind(event) == fLastPress.kind;
      fClicks = repeated ? fClicks + 1 : 1;
      fLastPressTime = now;
      fLastPressGlobalF = global;
      fLastPressStamp = event->timestamp();
    }
    // Also done for a press passed up to a parent. The count hasn't moved then, so the parent gets
    // the same number of clicks as the child.
    fLastPress = MakeMouseEvent(PressKind(event), ContentPosition(view->fWindow, global), event, fClicks);
  }
  if (fWait.active) {
    if (!press && (global.toPoint() - fWait.start).manhattanLength() >= QApplication::startDragDistance()) {
      fWait.answer = kDragStarted;
      // Turned off before the loop has returned, so that a release in between isn't taken for a
      // click.
      fWait.active = false;
      if (fWait.loop) fWait.loop->quit();
    }
    // During a wait the views see no presses or moves, including those too short to be a drag.
    return kOK;
  }
  CCallback callback;
  if (Capture().capture) {
    const TMouseEvent mouse =
        MakeMouseEvent(press ? fLastPress.kind : (fButtons ? kMouseDrag : kMouseMove),
                       ContentPosition(Capture().window, global), event, press ? fClicks : 0);
    // The capture gets the event in the coordinates of its own window. The view under the pointer
    // is passed over even if the capture makes no use of it.
    OfferMouseToCapture(mouse, press, fButtons != 0);
    return kOK;
  }
  // A view without a behaviour leaves the event to its parent.
  if (view->fBehavior == nullptr) return kLogicError;
  std::int32_t handled = 0;
  if (press) {
    view->fBehavior->MouseDown(fLastPress, &handled);
    return handled ? kOK : kLogicError;
  }
  const TMouseEvent mouse =
      MakeMouseEvent(fButtons ? kMouseDrag : kMouseMove, view->ToContent(event->position()), event, 0);
  view->fBehavior->MouseMoved(mouse, kHoverCode, &handled);
  // MouseMoved may have destroyed the view, so it is checked before its members are read. During a
  // drag the cursor stays as it was.
  if (fButtons == 0 && IsLive(view) && view->fBehavior && view->fWidget)
    ShowViewCursor(view->fBehavior, view->fWidget, mouse);
  return handled ? kOK : kLogicError;
}

void CQtShell::ModifiersChanged(std::uint32_t word) {
  // One key event can pass several objects on its way; after the first, the word is the same and
  // the call ends here.
  if (word == fLastModifiers) return;
  fLastModifiers = word;
  // A key event has no place of its own, so the last known pointer position stands in for it.
  TMouseEvent pointer{};
  pointer.kind = fButtons ? kMouseDrag : kMouseMove;
  const QPoint content = ContentPosition(Capture().window, fPointerGlobal);
  pointer.x = content.x();
  pointer.y = content.y();
  pointer.modifiers = word;
  pointer.timeMs = Clock().elapsed();
  TellModifiers(pointer, IsLive(fHover));
}

TResult CQtShell::UpdateCursor() {
  QWidget* under = QApplication::widgetAt(QCursor::pos());
  auto* widget = dynamic_cast<CViewWidget*>(under);
  // A pointer that is over no view is no failure.
  if (widget == nullptr || widget->fView == nullptr || widget->fView->fBehavior == nullptr) return kOK;
  TMouseEvent mouse{};
  mouse.kind = kMouseMove;
  const QPoint content = widget->fView->ToContent(widget->mapFromGlobal(QCursor::pos()));
  mouse.x = content.x();
  mouse.y = content.y();
  CCallback callback;
  ShowViewCursor(widget->fView->fBehavior, widget, mouse);
  return kOK;
}

bool CEventRouter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      if (watched->isWidgetType()) {
        // Noted before the widget handles the event; the false below lets it carry on to the
        // widget.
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
      // A release ends the wait as a click and is used up here, so the widget never gets it.
      if (fShell->fWait.active) {
        fShell->fWait.answer = kClicked;
        fShell->fWait.active = false;
        if (fShell->fWait.loop) fShell->fWait.loop->quit();
        return true;
      }
      // A capture hears of the release only when the last button goes up.
      if (fShell->Capture().capture && fShell->fButtons == 0) {
        // Takes kind and click count from the press, so the two match: the release of a double
        // click also carries 2.
        const TMouseEvent up = MakeMouseEvent(
            fShell->fLastPress.kind, ContentPosition(fShell->Capture().window, mouse->globalPosition()),
            mouse, fShell->fLastPress.clickCount);
        return fShell->OfferReleaseToCapture(up);
      }
      return false;
    }
    default: return false;
  }
}

// Gives false when there is no shell, so the key goes on to its usual handler.
bool RouteKeyToCapture(QKeyEvent* event) { return gShell && gShell->RouteKeyToCapture(event); }

}  // namespace NSLumShellQtBackend
