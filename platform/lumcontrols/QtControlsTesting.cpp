/*
 * Works the widgets as a user would and reads back what they show, with each widget known only by
 * its object name. An action looks its widget up afresh, sends it mouse or key events through
 * QTest and then runs the pending events, so that handlers have had their turn before it returns.
 * Drags and track clicks first ask the widget's style where the thumb and the track lie. The
 * readers change nothing and answer a special value when no fitting widget is found. It all needs
 * a running QApplication and must be called on its thread.
 */
#include "platform/lumcontrols/LumControlsTesting.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace NSLumControlsTesting {

namespace {

// Looks at each visible window itself and then at all its descendants, and the first match wins,
// so names should be unique among the windows on show. Do not keep the result across Settle,
// because a handler may delete the widget there.
QWidget* Find(const std::string& name) {
  const QString wanted = QString::fromStdString(name);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (top->objectName() == wanted) return top;
    if (QWidget* found = top->findChild<QWidget*>(wanted)) return found;
  }
  return nullptr;
}

// Runs the events that are pending now; it does not wait for timers that fall due later.
void Settle() { QApplication::processEvents(QEventLoop::AllEvents); }

// Chooses entry index of the popup list that opens next, by keys.
void ChooseInNextPopup(int index) {
  // Queued rather than run at once, because the popup is not open yet. A menu may also run its own
  // event loop inside the click, and only a queued call can get in there to send the keys.
  QTimer::singleShot(0, [index] {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return;
    if (auto* menu = qobject_cast<QMenu*>(popup)) {
      const QList<QAction*> actions = menu->actions();
      // The index counts every action of the menu, separators included. An index out of range
      // leaves the active entry as it is, and Return is still sent.
      if (index >= 0 && index < actions.size()) menu->setActiveAction(actions[index]);
      QTest::keyClick(menu, Qt::Key_Return);
      return;
    }
    // Lists that are not menus are walked from the top: index 2 sends Home, Down, Down, Return.
    QWidget* target = popup->focusWidget() ? popup->focusWidget() : popup;
    QTest::keyClick(target, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(target, Qt::Key_Down);
    QTest::keyClick(target, Qt::Key_Return);
  });
}

// The style options as the widgets fill them when they paint themselves.
QStyleOptionSlider OptionOf(QAbstractSlider* slider) {
  // Built by hand because the widgets' own method for filling these options is protected. The
  // style needs the same values the widget paints with, or the rectangles it returns would not
  // match the screen.
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.subControls = QStyle::SC_None;
  option.activeSubControls = QStyle::SC_None;
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  // The handle is drawn at the slider position, which can differ from the value while the thumb is
  // held.
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  if (slider->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  if (qobject_cast<QScrollBar*>(slider)) {
    option.upsideDown = slider->invertedAppearance();
  } else {
    // Says whether the minimum lies at the right or bottom end. A plain horizontal slider has it
    // at the left, so this is false, and right-to-left layout turns it round; a plain vertical
    // slider has it at the bottom, so this is true. Scroll bars above follow the inverted setting
    // alone.
    option.upsideDown = slider->orientation() == Qt::Horizontal
                            ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !slider->invertedAppearance();
    if (auto* plain = qobject_cast<QSlider*>(slider)) {
      option.tickPosition = plain->tickPosition();
      option.tickInterval = plain->tickInterval();
    }
  }
  return option;
}

// Sliders and scroll bars name their parts differently, so callers give both names and the kind of
// widget picks one. The rectangle is in the widget's own coordinates, ready for mouse events.
QRect PartRect(QAbstractSlider* slider, QStyle::SubControl sliderPart, QStyle::SubControl scrollPart) {
  const QStyleOptionSlider option = OptionOf(slider);
  if (qobject_cast<QScrollBar*>(slider))
    return slider->style()->subControlRect(QStyle::CC_ScrollBar, &option, scrollPart, slider);
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, sliderPart, slider);
}

QRect HandleRect(QAbstractSlider* slider) {
  return PartRect(slider, QStyle::SC_SliderHandle, QStyle::SC_ScrollBarSlider);
}

}  // namespace

// The order of the tests matters: check boxes and tool buttons are also QAbstractButtons, so they
// must be caught before the general case. The index picks a popup entry or a button inside a group
// and is ignored for a single button. Missing or disabled widgets give false.
bool ClickWidget(const std::string& name, int index) {
  QWidget* widget = Find(name);
  if (!widget || !widget->isEnabled()) return false;
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // Has to be queued before the click, since the click may not return until the popup closes.
    ChooseInNextPopup(index);
    QTest::mouseClick(combo, Qt::LeftButton);
    Settle();
    return true;
  }
  // A tool button without a menu falls through and is clicked like any other button.
  if (auto* tool = qobject_cast<QToolButton*>(widget); tool && tool->menu()) {
    ChooseInNextPopup(index);
    QTest::mouseClick(tool, Qt::LeftButton);
    Settle();
    return true;
  }
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    // On the box itself: a check box wider than its title takes no click in
    // the empty part, as a person sees.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
    Settle();
    return true;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
    return true;
  }
  // A group is a plain widget holding buttons. The index follows the order of its direct children;
  // buttons nested deeper are not counted.
  const QList<QAbstractButton*> buttons = widget->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
  if (index < 0 || index >= buttons.size()) return false;
  QTest::mouseClick(buttons[index], Qt::LeftButton);
  Settle();
  return true;
}

// The fraction is of the widget's whole length, not of the groove: 0.5 on a slider 200 wide ends
// at x 100. Returns false, without calling whileHeld, when the slider is missing or disabled.
bool DragThumb(const std::string& name, double toFraction, const std::function<void()>& whileHeld) {
  auto* slider = qobject_cast<QAbstractSlider*>(Find(name));
  if (!slider || !slider->isEnabled()) return false;
  const QPoint from = HandleRect(slider).center();
  const bool horizontal = slider->orientation() == Qt::Horizontal;
  const int length = horizontal ? slider->width() : slider->height();
  const int along = static_cast<int>(toFraction * length);
  const QPoint to = horizontal ? QPoint(along, from.y()) : QPoint(from.x(), along);
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
  Settle();
  // Moved in steps, as a hand moves.
  for (int i = 1; i <= 4; ++i) {
    // Going from x 20 to x 100 passes 40, 60, 80 and 100, so the last step lands exactly on the
    // target.
    QTest::mouseMove(slider, from + (to - from) * i / 4);
    Settle();
  }
  // Called before the release, so a test can look at the state in the middle of a drag.
  if (whileHeld) whileHeld();
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
  Settle();
  return true;
}

// Visits each position in turn within a single press. An empty list presses and releases the thumb
// where it is, and still gives true.
bool DragThumbThrough(const std::string& name, const std::vector<int>& positions) {
  auto* slider = qobject_cast<QAbstractSlider*>(Find(name));
  if (!slider || !slider->isEnabled()) return false;
  // The thumb moves as far as the pointer does: the style's own mapping of
  // positions to pixels along the groove tells where each position lies.
  const bool horizontal = slider->orientation() == Qt::Horizontal;
  const QRect groove = PartRect(slider, QStyle::SC_SliderGroove, QStyle::SC_ScrollBarGroove);
  const QRect handle = HandleRect(slider);
  // The thumb's edge can travel only the groove's length less its own. With a groove of 200, a
  // thumb of 20 and a range of 0 to 90, the span is 180 and each position takes 2 pixels, so going
  // from 10 to 40 moves the pointer by 60.
  const int span = horizontal ? groove.width() - handle.width() : groove.height() - handle.height();
  const bool upsideDown = OptionOf(slider).upsideDown;
  const auto pixel = [&](int position) {
    return QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), position, span, upsideDown);
  };
  // Taken before the press. Each move is measured from this start, so rounding does not add up
  // from one position to the next.
  const int start = slider->sliderPosition();
  const QPoint from = handle.center();
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
  Settle();
  QPoint at = from;
  for (int position : positions) {
    // Positions outside the range go to the nearer end. Where the minimum lies at the bottom or
    // right, larger positions give negative distances.
    const int along = pixel(std::clamp(position, slider->minimum(), slider->maximum())) - pixel(start);
    at = horizontal ? from + QPoint(along, 0) : from + QPoint(0, along);
    QTest::mouseMove(slider, at);
    Settle();
  }
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at);
  Settle();
  return true;
}

bool ClickTrack(const std::string& name, bool towardMaximum) {
  auto* slider = qobject_cast<QAbstractSlider*>(Find(name));
  if (!slider || !slider->isEnabled()) return false;
  const QRect handle = HandleRect(slider);
  QPoint at = handle.center();
  // The style knows the page areas of a scroll bar, so their centres are used. Sliders have no
  // such parts, so the click goes midway between the handle and the widget's edge: with the
  // handle's right side at 50 and a width of 200, x is 125.
  if (qobject_cast<QScrollBar*>(slider))
    at = PartRect(slider, QStyle::SC_None,
                  towardMaximum ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage)
             .center();
  else if (slider->orientation() == Qt::Horizontal)
    at.setX(towardMaximum ? (handle.right() + slider->width()) / 2 : handle.left() / 2);
  else
    at.setY(towardMaximum ? (handle.bottom() + slider->height()) / 2 : handle.top() / 2);
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, at);
  Settle();
  return true;
}

// Gives the slider position rather than the value, so it follows a thumb that is being dragged.
// The ranges of this library start at 0, so -1 can only mean that no slider was found.
int GetShownPosition(const std::string& name) {
  auto* slider = qobject_cast<QAbstractSlider*>(Find(name));
  return slider ? slider->sliderPosition() : -1;
}

// 1 for enabled, 0 for disabled, -1 when there is no such widget.
int GetShownEnabled(const std::string& name) {
  QWidget* widget = Find(name);
  return widget ? (widget->isEnabled() ? 1 : 0) : -1;
}

// The index matters only for a group; -1 stands for a missing widget as well as for an index out
// of range.
int GetShownChecked(const std::string& name, int index) {
  QWidget* widget = Find(name);
  if (!widget) return -1;
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->isChecked() ? 1 : 0;
  const QList<QAbstractButton*> buttons = widget->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
  if (index < 0 || index >= buttons.size()) return -1;
  return buttons[index]->isChecked() ? 1 : 0;
}

// Both outputs are optional and stay untouched when the result is false. The ink is the colour of
// the icon's most opaque pixel, since soft edges are only partly covered: a pixel of alpha 255
// wins over one of 128. Among equals the first in row order counts, and a fully transparent icon
// gives zeros.
bool GetShownButton(const std::string& name, int index, std::u16string* title, NSLumRaster::TColor* ink) {
  QWidget* widget = Find(name);
  if (!widget) return false;
  const QList<QToolButton*> buttons = widget->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
  if (index < 0 || index >= buttons.size()) return false;
  const QToolButton* button = buttons[index];
  if (title) *title = button->text().toStdU16String();
  if (ink) {
    QRgb inked = 0;
    // Asks for the picture that fits the button's present state, as disabled or checked icons may
    // look different. The ARGB32 format keeps colours unmultiplied by alpha, so they can be read
    // directly.
    const QImage picture =
        button->icon()
            .pixmap(button->iconSize(), button->isEnabled() ? QIcon::Normal : QIcon::Disabled,
                    button->isChecked() ? QIcon::On : QIcon::Off)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (qAlpha(picture.pixel(x, y)) > qAlpha(inked)) inked = picture.pixel(x, y);
    *ink = {std::uint8_t(qRed(inked)), std::uint8_t(qGreen(inked)), std::uint8_t(qBlue(inked)),
            std::uint8_t(qAlpha(inked))};
  }
  return true;
}

// Uses -2 for a missing combo box because Qt itself answers -1 when nothing is selected.
int GetShownPopupIndex(const std::string& name) {
  auto* combo = qobject_cast<QComboBox*>(Find(name));
  return combo ? combo->currentIndex() : -2;
}

bool TypeText(const std::string& name, const std::u16string& text) {
  QWidget* widget = Find(name);
  if (!widget || !widget->isEnabled()) return false;
  widget->activateWindow();
  // With the mouse as the reason a line edit keeps its cursor; focus by Tab would select all the
  // text, and the typing would replace it.
  widget->setFocus(Qt::MouseFocusReason);
  QTest::keyClicks(widget, QString::fromStdU16String(text));
  Settle();
  return true;
}

namespace {

// The Qt key a person presses for a key code of the shell's key events.
Qt::Key ToQtKey(std::uint32_t code) {
  using namespace NSLumShell;
  struct TKeyOfCode {
    std::uint32_t code;
    Qt::Key key;
  };
  // Searched first, so that named keys are not taken for characters by the conversion at the end.
  static constexpr TKeyOfCode kKeys[] = {
      {kKeyHome, Qt::Key_Home},         {kKeyEnd, Qt::Key_End},       {kKeyBackspace, Qt::Key_Backspace},
      {kKeyTab, Qt::Key_Tab},           {kKeyPageUp, Qt::Key_PageUp}, {kKeyPageDown, Qt::Key_PageDown},
      {kKeyReturn, Qt::Key_Return},     {kKeyEscape, Qt::Key_Escape}, {kKeyDelete, Qt::Key_Delete},
      {kKeyKeypadEnter, Qt::Key_Enter}, {kKeyUp, Qt::Key_Up},         {kKeyLeft, Qt::Key_Left},
      {kKeyDown, Qt::Key_Down},         {kKeyRight, Qt::Key_Right}};
  for (const TKeyOfCode& k : kKeys)
    if (k.code == code) return k.key;
  if (code == 0 || code > 0xFFFF) return Qt::Key_unknown;  // no key code of ours
  // Qt numbers its letter keys by their capitals, so 97 for a becomes 65, which is Qt::Key_A.
  return static_cast<Qt::Key>(QChar(static_cast<char16_t>(code)).toUpper().unicode());
}

}  // namespace

// Sends the key straight to the widget and does not move the focus, unlike TypeText. A code
// without a Qt key gives false and sends nothing.
bool PressKey(const std::string& name, std::uint32_t key, bool control, bool shift) {
  QWidget* widget = Find(name);
  const Qt::Key qtKey = ToQtKey(key);
  if (!widget || qtKey == Qt::Key_unknown) return false;
  Qt::KeyboardModifiers modifiers;
  if (control) modifiers |= Qt::ControlModifier;
  if (shift) modifiers |= Qt::ShiftModifier;
  QTest::keyClick(widget, qtKey, modifiers);
  Settle();
  return true;
}

// An empty string may mean an empty label or no label at all.
std::u16string GetShownStaticText(const std::string& name) {
  auto* label = qobject_cast<QLabel*>(Find(name));
  return label ? label->text().toStdU16String() : std::u16string();
}

// Covers both controls a text field can be made of. A missing widget passes both casts as null and
// gives an empty string.
std::u16string GetShownText(const std::string& name) {
  QWidget* widget = Find(name);
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text().toStdU16String();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return edit->toPlainText().toStdU16String();
  return {};
}

// This is the clipboard that CTextField reads in CanPaste, so a test can prepare a paste with it.
void SetClipboardText(const std::u16string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdU16String(text));
}

std::u16string GetClipboardText() { return QGuiApplication::clipboard()->text().toStdU16String(); }

}  // namespace NSLumControlsTesting
