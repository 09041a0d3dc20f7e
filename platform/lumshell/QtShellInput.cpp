// Translation of Qt's keys, modifiers and mouse events into the shell's records.
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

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

TResult CQtShell::GetInputState(IWindow* windowOrNull, TInputState* out) {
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
      IsTellingModifiers() ? fLastModifiers : ToModifierWord(QGuiApplication::queryKeyboardModifiers());
  out->buttons = fButtons;
  return kOK;
}

TResult CQtShell::FillEventState(TCommandEvent* event) {
  if (event == nullptr) return kInvalidArgument;
  event->modifiers = ToModifierWord(QGuiApplication::queryKeyboardModifiers());
  event->timeMs = Clock().elapsed();
  return kOK;
}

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
QPoint ContentPosition(CShellWindow* window, const QPointF& global) {
  QWidget* widget = window ? static_cast<CQtWindow*>(window)->Widget() : nullptr;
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

}  // namespace NSLumShellQtBackend
