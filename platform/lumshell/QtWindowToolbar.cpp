// Window toolbars over QToolBar: a bar in the frame of the window's top-level
// widget, above the content, under the menu bar. Each item is a small column
// of its control and its label; controls report to the listener by item index.
#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellToolbarTesting.h"
#include "platform/lumshell/QtShellAccess.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace NSLumShell;

namespace NSLumShellQt {

// Stacks the visible bars from the top edge down and returns the height they take together, which
// is where the content can begin. A menu bar 22 high and a toolbar 50 high land at y 0 and y 22,
// and the result is 72. A null widget gives 0.
int LayOutFrameBars(QWidget* top) {
  if (top == nullptr) return 0;
  int y = 0;
  const auto place = [top, &y](QWidget* bar) {
    // Only a bar that was hidden by a call is left out. A bar that was never shown also counts as
    // hidden in Qt, but it still gets its place.
    if (bar->isHidden() && bar->testAttribute(Qt::WA_WState_ExplicitShowHide)) return;
    const int height = bar->sizeHint().height();
    bar->setGeometry(0, y, top->width(), height);
    bar->raise();
    y += height;
  };
  // The menu bar first, then the toolbar.
  for (QMenuBar* bar : top->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly)) place(bar);
  for (QToolBar* bar : top->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) place(bar);
  return y;
}

}  // namespace NSLumShellQt

namespace {

// Null becomes a null QString, so optional texts need no check at the call sites.
QString FromUTF16(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

// The first word of a tooltip names a control that has no image.
QString ShortTitle(const char16_t* tooltip) {
  // Trimmed first, because a leading space would end the word at length 0. "Zoom in: enlarge"
  // gives "Zoom"; a null tooltip gives an empty title.
  const QString text = FromUTF16(tooltip).trimmed();
  qsizetype end = 0;
  while (end < text.size() && text[end] != QLatin1Char(' ') && text[end] != QLatin1Char(':')) ++end;
  return text.left(end);
}

// An image without pixels or with a side of 0 or less gives a null icon, which MakeButton takes as
// the sign to show text instead.
QIcon ToIcon(const TToolbarImage& image) {
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) return QIcon();
  // Blue, green, red, alpha in memory order is one ARGB word on this platform.
  const QImage view(reinterpret_cast<const uchar*>(image.pixels), image.width, image.height, image.width * 4,
                    QImage::Format_ARGB32);
  // The view only borrows the caller's pixels. The deep copy leaves the icon with nothing that
  // points into that memory.
  return QIcon(QPixmap::fromImage(view.copy()));
}

// What the toolbar remembers of one item. Only the members that fit the item's kind are filled, so
// the methods test them to refuse a call meant for another kind. The guarded pointers turn null
// when Qt deletes the widgets.
struct TItem {
  TToolbarItemSpec spec{};
  QPointer<QWidget> column;                    // control and label
  QPointer<QWidget> control;                   // what GetItemControl answers
  std::vector<QPointer<QToolButton>> buttons;  // a button's one, a segmented control's segments
  QPointer<QComboBox> popup;
  QPointer<QLineEdit> field;
  // Set only for a select-one segmented control and owned by that control's widget.
  QButtonGroup* group = nullptr;
};

class CQtWindowToolbar;

// Presses on the bar's controls commit a text field's edit first.
class CPressWatch final : public QObject {
 public:
  explicit CPressWatch(CQtWindowToolbar* owner) : fOwner(owner) {}
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The toolbar holds the watch as a member, so this pointer is good for the whole life of the
  // watch.
  CQtWindowToolbar* fOwner;
};

// Build turns each spec into widgets and a TItem at the same index, and the calls from outside
// find their widget through that index. User actions reach the listener by way of Report, while
// the setters change the widgets without telling it.
class CQtWindowToolbar final : public IWindowToolbar {
 public:
  // The factory has checked the window, the count and the items before this runs. The label flag,
  // the icon size and the selection group have to be set before the loop, since Build and
  // MakeButton read them.
  CQtWindowToolbar(IWindow* window, std::int32_t kind, std::int32_t sizeCode, bool showLabels,
                   const TToolbarItemSpec* items, std::int32_t count, const char16_t* identifier,
                   IWindowToolbarListener* listener)
      : fWindow(window), fListener(listener), fWatch(this) {
    QWidget* top = NSLumShellQt::GetWindowWidget(window);
    fBar = new QToolBar(top);
    fBar->setObjectName(FromUTF16(identifier));
    fBar->setMovable(false);
    fBar->setFloatable(false);
    fBar->setFocusPolicy(Qt::NoFocus);
    // Any size code other than the small one gives 24.
    const int iconSide = sizeCode == kToolbarSizeSmall ? 16 : 24;
    fBar->setIconSize(QSize(iconSide, iconSide));
    fShowLabels = showLabels;
    if (kind == kToolbarKindSelectable) {
      fSelectionGroup = new QButtonGroup(fBar);
      fSelectionGroup->setExclusive(true);
    }
    // Sized once and never again, so pointers from Find stay good and the indexes held by the
    // signal handlers keep their meaning.
    fItems.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) Build(i, items[i]);
    fBar->show();
    NSLumShellQt::UpdateWindowFrameBars(window);
  }
  // The listener goes first, so signals raised while the widgets are torn down, such as a field
  // losing focus, are not reported. The bar may be gone already, because the window's widget is
  // its parent. The frame is updated last, when the bar no longer counts.
  ~CQtWindowToolbar() {
    fListener = nullptr;
    if (fBar) delete fBar.data();
    NSLumShellQt::UpdateWindowFrameBars(fWindow);
  }

  TResult EnableItem(std::int32_t item, std::int32_t enabled) override {
    TItem* found = Find(item);
    if (found == nullptr || !found->column) return kInvalidArgument;
    // Disabling the column greys the label together with the control. Spaces have a column too and
    // are accepted.
    found->column->setEnabled(enabled != 0);
    return kOK;
  }
  // A plain image button is not checkable, so Qt ignores the new state and the call still answers
  // kOK.
  TResult SetButtonState(std::int32_t item, std::int32_t on) override {
    TItem* found = Find(item);
    if (found == nullptr || found->spec.kind != kToolbarItemButton || found->buttons.empty())
      return kInvalidArgument;
    QSignalBlocker block(found->buttons[0]);
    found->buttons[0]->setChecked(on != 0);
    return kOK;
  }
  TResult SetSegmentSelected(std::int32_t item, std::int32_t segment, std::int32_t on) override {
    QToolButton* button = Segment(item, segment);
    if (button == nullptr) return kInvalidArgument;
    // Segment has already checked the index, so it can be used directly here.
    TItem& found = fItems[static_cast<std::size_t>(item)];
    if (!button->isCheckable()) return kOK;  // momentary segments are never on
    QSignalBlocker block(button);
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so exclusivity is
    // lifted around that one call. Turning a segment on needs no such detour, as the group itself
    // switches the former one off.
    if (found.group != nullptr && on == 0 && button->isChecked()) {
      // Exactly one stays on: turning the checked one off leaves none for a moment.
      found.group->setExclusive(false);
      button->setChecked(false);
      found.group->setExclusive(true);
    } else {
      button->setChecked(on != 0);
    }
    return kOK;
  }
  TResult IsSegmentSelected(std::int32_t item, std::int32_t segment, std::int32_t* outOn) override {
    QToolButton* button = Segment(item, segment);
    if (button == nullptr || outOn == nullptr) return kInvalidArgument;
    *outOn = button->isChecked() ? 1 : 0;
    return kOK;
  }
  // An index outside the list clears the selection and is no error: with three entries, 2 picks
  // the last, while 3 or -1 leaves none chosen.
  TResult SelectPopupItem(std::int32_t item, std::int64_t index) override {
    TItem* found = Find(item);
    if (found == nullptr || !found->popup) return kInvalidArgument;
    QSignalBlocker block(found->popup);
    // The range is tested in 64 bits before the cast, so a huge index cannot wrap round to a valid
    // entry.
    found->popup->setCurrentIndex(index >= 0 && index < found->popup->count() ? static_cast<int>(index) : -1);
    return kOK;
  }
  // Answers -1 when no entry is chosen.
  TResult GetSelectedPopupIndex(std::int32_t item, std::int64_t* outIndex) override {
    TItem* found = Find(item);
    if (found == nullptr || !found->popup || outIndex == nullptr) return kInvalidArgument;
    *outIndex = found->popup->currentIndex();
    return kOK;
  }
  TResult SetText(std::int32_t item, const char16_t* text) override {
    TItem* found = Find(item);
    if (found == nullptr || !found->field || text == nullptr) return kInvalidArgument;
    QSignalBlocker block(found->field);
    // setText does not raise textEdited, so a text set from outside does not count as an edit to
    // be committed.
    found->field->setText(QString::fromUtf16(text));
    return kOK;
  }
  TResult GetText(std::int32_t item, ITextGetter* getter) override {
    TItem* found = Find(item);
    if (found == nullptr || !found->field || getter == nullptr) return kInvalidArgument;
    // The converted text is a temporary that lives until this statement ends, so the getter has to
    // take what it needs during the call.
    return getter->SetText(found->field->text().toStdU16String().c_str());
  }
  // A bar that is not selectable answers kOK without looking at the index. On a selectable one the
  // group switches the former button off, and the listener hears nothing, since setChecked does
  // not emit clicked.
  TResult SelectItem(std::int32_t item) override {
    if (fSelectionGroup == nullptr) return kOK;
    TItem* found = Find(item);
    if (found == nullptr || found->buttons.empty()) return kInvalidArgument;
    found->buttons[0]->setChecked(true);
    fSelected = item;
    return kOK;
  }
  TResult GetSelectedItem(std::int32_t* outItem) override {
    if (outItem == nullptr) return kInvalidArgument;
    *outItem = fSelected;
    return kOK;
  }
  TResult IsTextFieldEditing(std::int32_t* outEditing) override {
    if (outEditing == nullptr) return kInvalidArgument;
    *outEditing = EditingField() >= 0 ? 1 : 0;
    return kOK;
  }
  // Answers the QWidget as an untyped pointer, so a caller must cast it back to QWidget first. A
  // space gives null together with kOK.
  TResult GetItemControl(std::int32_t item, void** outControl) override {
    TItem* found = Find(item);
    if (found == nullptr || outControl == nullptr) return kInvalidArgument;
    *outControl = found->control.data();
    return kOK;
  }
  TResult GetHeight(std::int32_t* outHeight) override {
    if (outHeight == nullptr) return kInvalidArgument;
    *outHeight = fBar ? fBar->sizeHint().height() : 0;
    return kOK;
  }
  // The object is gone when this returns, and the pointer must not be used again.
  TResult Release() override {
    delete this;
    return kOK;
  }

  // The text field being edited, or -1.
  // The field with the keyboard focus, or the one typed into since its
  // edit was last committed (where no window is active the focus is none).
  std::int32_t EditingField() const {
    QWidget* focus = QApplication::focusWidget();
    for (std::size_t i = 0; i < fItems.size(); ++i)
      if (fItems[i].field && focus != nullptr && fItems[i].field.data() == focus)
        return static_cast<std::int32_t>(i);
    return fEdited;
  }
  // Reports the end of an edit while the field may still hold the focus. The mark is cleared
  // before the listener is called, so an editingFinished raised during that call finds nothing
  // left to tell.
  void CommitEdit() {
    const std::int32_t editing = EditingField();
    fEdited = -1;
    if (editing < 0) return;
    // Taken into a local string first, so the listener can change the field without pulling the
    // text away from under itself.
    const std::u16string text = fItems[static_cast<std::size_t>(editing)].field->text().toStdU16String();
    Report([&] { return fListener->TextEditingEnded(editing, text.c_str()); });
  }

 private:
  // Null for an index outside the items; the public methods turn that into kInvalidArgument.
  TItem* Find(std::int32_t item) {
    return item >= 0 && static_cast<std::size_t>(item) < fItems.size()
               ? &fItems[static_cast<std::size_t>(item)]
               : nullptr;
  }
  // Null for an item of another kind, for a segment out of range and for a button that Qt has
  // deleted.
  QToolButton* Segment(std::int32_t item, std::int32_t segment) {
    TItem* found = Find(item);
    if (found == nullptr || found->spec.kind != kToolbarItemSegmented || segment < 0 ||
        static_cast<std::size_t>(segment) >= found->buttons.size())
      return nullptr;
    return found->buttons[static_cast<std::size_t>(segment)].data();
  }

  template <class TCall>
  void Report(TCall&& call) {
    // A toolbar works without a listener, and the destructor relies on this test too. What the
    // listener returns is dropped.
    if (fListener == nullptr) return;
    NSLumShellQt::CCallbackScope scope;
    call();
  }
  void Activated(std::int32_t item, std::int32_t value) {
    Report([&] { return fListener->ItemActivated(item, value); });
  }

  // Makes the button for both plain items and segments. With no usable image it falls back to the
  // tooltip's first word.
  QToolButton* MakeButton(const TToolbarImage* image, const char16_t* tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    // Without focus of its own, a pressed button leaves the keyboard in the text field. Qt then
    // sees no end to the editing, which is why the press watch has to commit it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    const QIcon icon = image ? ToIcon(*image) : QIcon();
    if (icon.isNull()) {
      button->setText(ShortTitle(tooltip));
      button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    } else {
      button->setIcon(icon);
      button->setIconSize(fBar->iconSize());
      button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    button->setToolTip(FromUTF16(tooltip));
    button->installEventFilter(&fWatch);
    return button;
  }

  // Fills the TItem at this index and adds its widgets to the bar. The caller's lists are read
  // only in here, so they need not outlive the constructor.
  void Build(std::int32_t index, const TToolbarItemSpec& spec) {
    TItem& item = fItems[static_cast<std::size_t>(index)];
    item.spec = spec;
    item.spec.images = nullptr;  // the lists are the caller's; only the kinds are kept
    item.spec.tooltips = nullptr;
    item.spec.menuTexts = nullptr;
    item.spec.label = item.spec.text = nullptr;
    // The count is tested as well as the list, so an item with a count of 0 gets no tooltip even
    // where a list is given.
    const auto first = [&spec](auto* list) { return list && spec.count > 0 ? list[0] : nullptr; };
    const char16_t* tooltip = first(spec.tooltips);

    if (spec.kind == kToolbarItemSpace) {
      auto* space = new QWidget(fBar);
      space->setFixedWidth(16);
      item.column = space;
      fBar->addWidget(space);
      return;
    }
    // An unknown kind adds nothing to the bar, but its empty TItem keeps the place, so the indexes
    // of later items still match the caller's.
    if (spec.kind < kToolbarItemButton || spec.kind > kToolbarItemTextField) return;

    auto* column = new QWidget(fBar);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    QWidget* control = nullptr;
    switch (spec.kind) {
      case kToolbarItemButton: {
        QToolButton* button = MakeButton(spec.images, tooltip, column);
        // Style 0 is a plain image item; the others switch on and off.
        button->setCheckable(spec.style != 0 || fSelectionGroup != nullptr);
        if (fSelectionGroup != nullptr) fSelectionGroup->addButton(button);
        // clicked comes from the user and not from setChecked, so code that changes the state
        // causes no report. With the button as context, the connection ends when the button does.
        QObject::connect(button, &QToolButton::clicked, button, [this, index] { Activated(index, 0); });
        item.buttons.emplace_back(button);
        control = button;
        break;
      }
      case kToolbarItemSegmented: {
        auto* segments = new QWidget(column);
        auto* row = new QHBoxLayout(segments);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (spec.style == kSegmentsSelectOne) {
          item.group = new QButtonGroup(segments);
          item.group->setExclusive(true);
        }
        for (std::int32_t s = 0; s < spec.count; ++s) {
          QToolButton* button = MakeButton(spec.images ? &spec.images[s] : nullptr,
                                           spec.tooltips ? spec.tooltips[s] : nullptr, segments);
          // With any other style the segments are momentary: they report a click but never stay
          // down.
          button->setCheckable(spec.style == kSegmentsSelectAny || spec.style == kSegmentsSelectOne);
          if (item.group) item.group->addButton(button, s);
          // The segment that was clicked reports, also where none stays selected.
          QObject::connect(button, &QToolButton::clicked, button, [this, index, s] { Activated(index, s); });
          row->addWidget(button);
          // Added in order, so position s in the list is segment s.
          item.buttons.emplace_back(button);
        }
        // A select-one control starts with its first segment on, so one is chosen from the
        // beginning.
        if (spec.style == kSegmentsSelectOne && !item.buttons.empty()) item.buttons[0]->setChecked(true);
        control = segments;
        break;
      }
      case kToolbarItemPopup: {
        auto* popup = new QComboBox(column);
        popup->setFocusPolicy(Qt::NoFocus);
        for (std::int32_t m = 0; m < spec.menuCount && spec.menuTexts; ++m)
          popup->addItem(FromUTF16(spec.menuTexts[m]));
        // Qt selects the first entry by itself once a list is filled, so having none selected
        // needs an explicit -1.
        popup->setCurrentIndex(spec.selectedIndex >= 0 && spec.selectedIndex < popup->count()
                                   ? static_cast<int>(spec.selectedIndex)
                                   : -1);
        popup->setToolTip(FromUTF16(tooltip));
        popup->installEventFilter(&fWatch);
        // activated is raised by a user's choice, even of the entry already shown, and not by
        // setCurrentIndex in SelectPopupItem.
        QObject::connect(popup, &QComboBox::activated, popup,
                         [this, index](int chosen) { Activated(index, chosen); });
        item.popup = popup;
        control = popup;
        break;
      }
      case kToolbarItemTextField: {
        auto* field = new QLineEdit(column);
        field->setText(FromUTF16(spec.text));
        field->setToolTip(FromUTF16(tooltip));
        // The initial text fixes the width.
        const int width = field->fontMetrics().horizontalAdvance(field->text() + QStringLiteral("  ")) + 12;
        // The measured text with two spaces gets 12 more, but the field is at least 32 wide: 48
        // gives 60, while 8 would give 20 and becomes 32.
        field->setFixedWidth(std::max(width, 32));
        field->installEventFilter(&fWatch);
        // Qt raises returnPressed before editingFinished, so on Return the listener hears of the
        // activation first and of the ended edit second.
        QObject::connect(field, &QLineEdit::returnPressed, field, [this, index] { Activated(index, 0); });
        QObject::connect(field, &QLineEdit::textEdited, field, [this, index] { fEdited = index; });
        // Qt ends the editing again on Return and on leaving the field; an
        // edit that a press on another item committed already is not told twice.
        QObject::connect(field, &QLineEdit::editingFinished, field, [this, index] {
          if (fEdited != index) return;
          fEdited = -1;
          const TItem& edited = fItems[static_cast<std::size_t>(index)];
          if (!edited.field) return;
          const std::u16string text = edited.field->text().toStdU16String();
          Report([&] { return fListener->TextEditingEnded(index, text.c_str()); });
        });
        item.field = field;
        control = field;
        break;
      }
      default: break;
    }
    layout->addWidget(control, 0, Qt::AlignHCenter);
    if (fShowLabels) {
      auto* label = new QLabel(FromUTF16(spec.label), column);
      label->setAlignment(Qt::AlignHCenter);
      QFont font = label->font();
      // One point below the normal size but not under 6. A font set in pixels has a point size of
      // -1 and also comes out at 6.
      font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1.0));
      label->setFont(font);
      layout->addWidget(label, 0, Qt::AlignHCenter);
    }
    item.column = column;
    item.control = control;
    fBar->addWidget(column);
  }

  friend class CPressWatch;
  IWindow* fWindow;
  // Not owned and may be null.
  IWindowToolbarListener* fListener;
  CPressWatch fWatch;
  QPointer<QToolBar> fBar;
  bool fShowLabels = true;
  QButtonGroup* fSelectionGroup = nullptr;
  std::int32_t fSelected = -1;
  // Set by typing, and put back to -1 by CommitEdit or editingFinished, whichever comes first.
  std::int32_t fEdited = -1;
  std::vector<TItem> fItems;
};

// The answer is false in every case, so the event goes on to its widget. A press therefore commits
// the edit first and acts afterwards: the listener gets TextEditingEnded before ItemActivated.
bool CPressWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && fOwner != nullptr) {
    // A press inside a text field is left out, since placing the cursor there does not end the
    // edit.
    if (fOwner->EditingField() >= 0 && qobject_cast<QLineEdit*>(watched) == nullptr) fOwner->CommitEdit();
  } else if (event->type() == QEvent::FocusIn && fOwner != nullptr) {
    // Buttons and popups share this filter. Their items have no field, so only a text field finds
    // a match.
    for (std::size_t i = 0; i < fOwner->fItems.size(); ++i)
      if (fOwner->fItems[i].field.data() == watched) {
        const auto item = static_cast<std::int32_t>(i);
        fOwner->Report([&] { return fOwner->fListener->TextFieldFocused(item); });
      }
  }
  return false;
}

}  // namespace

// Checks everything before it creates anything. Null items are fine with a count of 0, and
// outToolbar is written only on success.
TResult LumShell_CreateWindowToolbar(IWindow* window, std::int32_t kind, std::int32_t sizeCode,
                                     std::int32_t showLabels, const TToolbarItemSpec* items,
                                     std::int32_t count, const char16_t* identifier,
                                     IWindowToolbarListener* listener, IWindowToolbar** outToolbar) {
  if (window == nullptr || outToolbar == nullptr || count < 0 || (count > 0 && items == nullptr) ||
      NSLumShellQt::GetWindowWidget(window) == nullptr)
    return kInvalidArgument;
  for (std::int32_t i = 0; i < count; ++i)
    if (items[i].count < 0 || items[i].menuCount < 0) return kInvalidArgument;
  // Exceptions are turned into result codes here, so none crosses this interface.
  try {
    *outToolbar =
        new CQtWindowToolbar(window, kind, sizeCode, showLabels != 0, items, count, identifier, listener);
    return kOK;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (...) {
    return kRuntimeError;
  }
}

// The path is kept as a property on the window's own widget, so it lives as long as that widget.
// Null stores an empty text.
TResult LumShell_SetWindowRepresentedFile(IWindow* window, const char* utf8PathOrNull) {
  QWidget* top = NSLumShellQt::GetWindowWidget(window);
  if (top == nullptr) return kInvalidArgument;
  top->setProperty("lumRepresentedFile", utf8PathOrNull ? QString::fromUtf8(utf8PathOrNull) : QString());
  return kOK;
}

TResult LumShell_GetWindowRepresentedFile(IWindow* window, ITextGetter* getter) {
  QWidget* top = NSLumShellQt::GetWindowWidget(window);
  if (top == nullptr || getter == nullptr) return kInvalidArgument;
  // A window that never had a file answers an empty text, the same as one whose file was cleared.
  return getter->SetText(top->property("lumRepresentedFile").toString().toStdU16String().c_str());
}

namespace NSLumShell {

// Drives a control with the events a user would cause, so the handlers and the press watch run as
// usual. The segment counts entries in a popup and buttons in a segmented control; a single button
// or a field ignores it.
bool ClickToolbarItem(IWindowToolbar* toolbar, std::int32_t item, std::int32_t segment) {
  void* control = nullptr;
  if (toolbar == nullptr || toolbar->GetItemControl(item, &control) != kOK || control == nullptr)
    return false;
  auto* widget = static_cast<QWidget*>(control);
  if (auto* popup = qobject_cast<QComboBox*>(widget)) {
    // A choice in the open list: the press, then the entry's activation.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), popup->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent through the event filter, so a pending text edit is committed before the choice. This
    // happens even if the entry turns out to be out of range.
    QApplication::sendEvent(popup, &press);
    popup->hidePopup();
    if (segment < 0 || segment >= popup->count()) return false;
    popup->setCurrentIndex(segment);
    // Emitted by hand, because setCurrentIndex alone would not reach the toolbar's handler.
    emit popup->activated(segment);
    return true;
  }
  if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    field->setFocus(Qt::MouseFocusReason);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &key);
    return true;
  }
  QWidget* target = widget;
  // A segmented control is a plain widget around its buttons. Its direct children come in the
  // order Build made them, which is the segment order.
  if (qobject_cast<QToolButton*>(widget) == nullptr) {
    const QList<QToolButton*> segments = widget->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    if (segment < 0 || segment >= segments.size()) return false;
    target = segments[segment];
  }
  // Press and release share this point, since Qt emits clicked only when the release falls inside
  // the button.
  const QPointF centre(target->width() / 2.0, target->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, centre, target->mapToGlobal(centre), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, target->mapToGlobal(centre), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  return true;
}

// Replaces the field's text as typing would and leaves the edit open; no Return is sent.
bool TypeIntoToolbarField(IWindowToolbar* toolbar, std::int32_t item, const char16_t* text) {
  void* control = nullptr;
  if (toolbar == nullptr || toolbar->GetItemControl(item, &control) != kOK || control == nullptr)
    return false;
  auto* field = qobject_cast<QLineEdit*>(static_cast<QWidget*>(control));
  if (field == nullptr || text == nullptr) return false;
  field->setFocus(Qt::MouseFocusReason);
  field->selectAll();
  // insert takes the place of the selection and raises textEdited, which setText would not, so the
  // toolbar notes the field as edited.
  field->insert(QString::fromUtf16(text));
  return true;
}

}  // namespace NSLumShell
