// Test hooks of the Qt shell: scripted steps, input as a person gives it, pictures.
#include "platform/lumshell/LumShellQtTesting.h"
#include "platform/lumshell/QtShellInternal.h"

#include <QMouseEvent>

namespace NSLumShellQtBackend {

// Refuses a window whose widget is gone or that has closed, so PerformStepOnWidget can use its
// widget without checking it again.
bool CQtShell::PerformStepOn(CQtWindow* window, const TScriptStep& step) {
  if (window->Widget() == nullptr || window->IsClosed()) return false;
  return PerformStepOnWidget(window->Widget(), step);
}

// The result says whether the step was carried out, not whether the program reacted: Escape, a key
// and a close report true even when nothing handles them.
bool CQtShell::PerformStepOnWidget(QWidget* widget, const TScriptStep& step) {
  switch (step.action) {
    case TScriptStep::kNothing: return true;
    case TScriptStep::kPressTitled: {
      // The text is compared exactly, so a button's mnemonic ampersand has to be part of the title
      // too. Hidden buttons with the same text are passed over.
      const QString title = QString::fromStdU16String(step.buttonTitle);
      for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (button->text() == title && button->isVisible()) {
          // The click runs its handlers before it returns, and they may delete buttons in this
          // list, so the loop ends here without looking at another one.
          button->click();
          return true;
        }
      }
      return false;
    }
    // Reported as not done on this route, whatever the step holds.
    case TScriptStep::kPressButton: return false;
    case TScriptStep::kPressEscape: {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(widget, &press);
      return true;
    }
    case TScriptStep::kPressKey: {
      // Qt names letter keys by their capitals: 'a' (97) becomes 'A' (65), which is Qt::Key_A.
      // Codes 27 and 13 need their own cases, since Qt's Escape and Return lie outside the
      // character range.
      const int key =
          step.key.keyCode == 27 ? Qt::Key_Escape
          : step.key.keyCode == 13
              ? Qt::Key_Return
              : static_cast<int>(QChar(static_cast<char16_t>(step.key.keyCode)).toUpper().unicode());
      QKeyEvent press(QEvent::KeyPress, key, ToQtModifiers(step.key.modifiers),
                      QString::fromStdU16String(NSLumShellCommon::CopyText(step.key.text, 15)));
      QApplication::sendEvent(widget, &press);
      return true;
    }
    // The widget's closeEvent may refuse the close, so true here doesn't mean that the window went
    // away.
    case TScriptStep::kCloseWindow: widget->close(); return true;
  }
  return false;
}

}  // namespace NSLumShellQtBackend

using namespace NSLumShellQtBackend;

namespace NSLumShell {

// The cast is unchecked: the shell has to be the CQtShell of this backend.
void SetScriptedResponder(ILumShell* shell, IScriptedResponder* responder) {
  if (shell) static_cast<CQtShell*>(shell)->fResponder = responder;
}

bool PerformStep(ILumShell* shell, IWindow* window, const TScriptStep& step) {
  if (shell == nullptr || window == nullptr) return false;
  // The result is kept before the queued events run, so it speaks of the step alone.
  const bool done = static_cast<CQtShell*>(shell)->PerformStepOn(ToQtWindow(window), step);
  // What the step queued, such as repaints, runs before the caller goes on to look at the outcome.
  QApplication::processEvents(QEventLoop::AllEvents);
  return done;
}

// The widget is painted into a picture, so nothing on the screen that covers the window shows up
// in it. False also covers an empty picture and a file that can't be written.
bool SaveWindowImage(IWindow* window, const char* pngPath) {
  if (window == nullptr || pngPath == nullptr) return false;
  QWidget* widget = ToQtWindow(window)->Widget();
  if (widget == nullptr) return false;
  const QImage image = widget->grab().toImage();
  return !image.isNull() && image.save(QString::fromUtf8(pngPath), "PNG");
}

// The point is in the window's content. Button 1 is the right one, 2 the middle one, and any other
// number the left one. True means that the event was sent, not that a view handled it.
bool SendMouse(ILumShell* shell, IWindow* window, EMouseAction action, std::int32_t x, std::int32_t y,
               std::uint32_t modifiers, std::int32_t button) {
  if (shell == nullptr || window == nullptr) return false;
  auto* qtShell = static_cast<CQtShell*>(shell);
  QWidget* top = ToQtWindow(window)->Widget();
  if (top == nullptr) return false;
  // Content starts below the frame bars: with an inset of 30, content y 10 is y 40 in the window's
  // widget.
  const QPoint content(x, y + WindowTopInset(ToQtWindow(window)));
  QWidget* target = nullptr;
  // While a button is down, moves and releases go to the widget that took the press, as Qt's own
  // mouse grab has it, so a drag that leaves the widget still reaches it. A press looks up its own
  // target even then.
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
      // The held buttons change before the event is built, because Qt counts the new button in on
      // a press and leaves it out on a release. With left and right down, releasing right leaves
      // left held, and the grab stays.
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
  // DeliverMouse takes a press with the same stamp and position as the last one for the same press
  // passed up to a parent. A new stamp for each event keeps two clicks on one point apart.
  event.setTimestamp(++qtShell->fHookStamp);
  QApplication::sendEvent(target, &event);
  // Cleared after sending, so that the last release still reaches the widget that was pressed.
  if (qtShell->fHookButtons == Qt::NoButton) qtShell->fHookGrab = nullptr;
  return true;
}

void PostMouse(ILumShell* shell, IWindow* window, EMouseAction action, std::int32_t x, std::int32_t y,
               std::uint32_t modifiers, std::int32_t button) {
  // The event is sent from the event loop, so the caller can first enter a loop of its own, such
  // as WaitForDragOrClick, and get the event inside it. Shell and window must still exist by then.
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
  // One step is 120 units, Qt's measure of a notch, with fractions cut off. Half a step gives 60,
  // which CViewWidget::wheelEvent turns into 10 pixels. The pixel delta stays empty, as a filled
  // one would take precedence there.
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
  // A dy of 20 makes 120, a whole notch, so the event also carries 20 pixels, which wheelEvent
  // looks at first.
  const QPoint pixels = notches ? QPoint(static_cast<int>(-dx), static_cast<int>(dy)) : QPoint();
  QWheelEvent event(QPointF(target->mapFromGlobal(global)), QPointF(global), pixels, angle, Qt::NoButton,
                    ToQtModifiers(modifiers), Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
  return true;
}

// Sends a key event for each modifier that differs from what the shell last knew, so asking for
// the state already held sends none.
bool SendModifiers(ILumShell* shell, IWindow* window, std::int32_t x, std::int32_t y,
                   std::uint32_t modifiers) {
  if (shell == nullptr || window == nullptr) return false;
  auto* qtShell = static_cast<CQtShell*>(shell);
  QWidget* top = ToQtWindow(window)->Widget();
  if (top == nullptr) return false;
  // No mouse event goes out here, so the pointer's place and the hovered view are set by hand.
  // ModifiersChanged reads both when it tells the program.
  qtShell->fPointerGlobal = QPointF(top->mapToGlobal(QPoint(x, y)));
  auto* under = dynamic_cast<CViewWidget*>(top->childAt(QPoint(x, y)));
  // Any widget other than a CViewWidget at the point leaves no view hovered.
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
  // Starts from the known state and changes one modifier at a time. From none to Shift and
  // Command, the first press carries Shift and the second both. Bits outside the table send
  // nothing.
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

// Sends a press without a release, straight to the widget. Unlike PressKey, it doesn't ask for
// shortcuts first.
bool SendKey(ILumShell* shell, IWindow* window, const TKeyEvent& key) {
  if (shell == nullptr || window == nullptr) return false;
  QWidget* top = ToQtWindow(window)->Widget();
  if (top == nullptr) return false;
  auto* focused = static_cast<CQtView*>(ToQtWindow(window)->fFocused);
  // The window's own record of its focused view decides, not Qt's focus widget, so this works in a
  // window that isn't active. Without such a view the window's widget gets the key.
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

// A shortcut that matches uses the key up, and the focused view sees it only when none does. True
// means that the key was offered.
bool PressKey(IWindow* window, const TKeyEvent& key) {
  if (window == nullptr) return false;
  QWidget* top = ToQtWindow(window)->Widget();
  if (top == nullptr) return false;
  auto* focused = static_cast<CQtView*>(ToQtWindow(window)->fFocused);
  QWidget* target = focused && focused->fWidget ? focused->fWidget.data() : top;
  // A person types into the window in front.
  if (!top->isActiveWindow()) {
    top->activateWindow();
    // Shortcuts of a window match while it is active, so the activation has to come through before
    // the lookup below.
    QApplication::processEvents();
  }
  QKeyEvent event = ToQKeyEvent(key, QEvent::KeyPress);
  // The lookup may run a shortcut's handler, and the handler may delete the widget. The guard is
  // then null and the key isn't sent.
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

namespace {

// Gives null for a null view, for one that is no longer live and for one whose widget is gone,
// which the hooks below turn into false.
QWidget* ViewWidget(IView* view) {
  auto* shellView = static_cast<CShellView*>(view);
  return view && IsLive(shellView) ? static_cast<CQtView*>(view)->fWidget.data() : nullptr;
}

// The primary button as the view hooks left it, so that a move between a
// press and its release drags.
bool gViewButtonHeld = false;
// Raised before each use, so that DeliverMouse never takes two presses from these hooks for one.
quint64 gViewStamp = 1;

}  // namespace

// Either pointer may be null when the caller wants only the other measure.
bool GetViewSize(IView* view, std::int32_t* width, std::int32_t* height) {
  QWidget* widget = ViewWidget(view);
  if (widget == nullptr) return false;
  if (width) *width = widget->width();
  if (height) *height = widget->height();
  return true;
}

// The point counts from the widget's own corner, not in content coordinates, and the event goes to
// this widget even if a child lies over the point. Only the primary button is played.
bool SendViewMouse(IView* view, EMouseAction action, std::int32_t x, std::int32_t y,
                   std::uint32_t modifiers) {
  QWidget* widget = ViewWidget(view);
  if (widget == nullptr) return false;
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton changed = Qt::NoButton;
  switch (action) {
    case EMouseAction::kPress:
      type = QEvent::MouseButtonPress;
      changed = Qt::LeftButton;
      // Set before the event is built, so that a press reports the button as held and a release
      // doesn't. The flag is shared by all views.
      gViewButtonHeld = true;
      break;
    case EMouseAction::kRelease:
      type = QEvent::MouseButtonRelease;
      changed = Qt::LeftButton;
      gViewButtonHeld = false;
      break;
    case EMouseAction::kMove: break;
  }
  const QPointF local(x, y);
  QMouseEvent event(type, local, widget->mapToGlobal(local), changed,
                    gViewButtonHeld ? Qt::LeftButton : Qt::NoButton, ToQtModifiers(modifiers),
                    QPointingDevice::primaryPointingDevice());
  event.setTimestamp(++gViewStamp);
  QApplication::sendEvent(widget, &event);
  return true;
}

// The press may take the view away. The release then finds no widget, and the click reports false.
bool ClickView(IView* view, std::int32_t x, std::int32_t y, std::uint32_t modifiers) {
  return SendViewMouse(view, EMouseAction::kPress, x, y, modifiers) &&
         SendViewMouse(view, EMouseAction::kRelease, x, y, modifiers);
}

bool RepaintView(IView* view) {
  QWidget* widget = ViewWidget(view);
  if (widget == nullptr) return false;
  // Paints before returning, where update() would only queue it.
  widget->repaint();
  return true;
}

bool ResizeWindow(IWindow* window, std::int32_t width, std::int32_t height) {
  QWidget* top = window ? ToQtWindow(window)->Widget() : nullptr;
  // A negative height keeps the present one, while a negative width is refused. Both measures are
  // the widget's, with the frame bars included.
  if (top == nullptr || width < 0) return false;
  top->resize(width, height < 0 ? top->height() : height);
  return true;
}

bool SaveNamedWidgetImage(const std::string& widgetName, const char* pngPath) {
  if (pngPath == nullptr) return false;
  QWidget* found = nullptr;
  const QString name = QString::fromStdString(widgetName);
  // Looks below each top-level widget, not at the top-level widget itself, and keeps the first
  // match.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (!found) found = top->findChild<QWidget*>(name);
  if (found == nullptr) return false;
  // A widget's view holds it and the views made inside it.
  if (found->parentWidget()) found = found->parentWidget();
  return found->grab().save(QString::fromUtf8(pngPath), "PNG");
}

}  // namespace NSLumShellQtTesting

namespace NSLumShell {

// The picture is thrown away; making it is what runs the views' drawing code.
bool RenderWindow(ILumShell* shell, IWindow* window) {
  if (shell == nullptr || window == nullptr) return false;
  QWidget* top = ToQtWindow(window)->Widget();
  if (top == nullptr) return false;
  // Grabbing paints every widget of the window now.
  return !top->grab().isNull();
}

}  // namespace NSLumShell
