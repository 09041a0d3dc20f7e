// The widget library over Qt 6 Widgets. Each widget is a Qt control inside a
// shell view of its own, so that its view can parent further views.
#include "platform/lumcontrols/ControlsCommon.h"
#include "platform/lumcontrols/LumControls.h"
#include "platform/lumshell/QtShellAccess.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace NSLumControls;
using namespace NSLumControlsCommon;
using NSLumShell::IView;
using NSLumShell::kIllegalCallSequence;
using NSLumShell::kInvalidArgument;
using NSLumShell::kOK;

namespace {

NSLumShell::ILumShell* gShell = nullptr;

QString ToQString(const char16_t* text, std::size_t limit) {
  const std::u16string copy = ReadText(text, limit);
  return QString::fromUtf16(copy.data(), static_cast<qsizetype>(copy.size()));
}

QFont FontFor(std::int32_t sizeCode, std::int32_t fontCode = 0) {
  QFont font = QApplication::font();
  const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
  if (sizeCode == kSizeSmall) font.setPointSizeF(base * 0.85);
  if (sizeCode == kSizeMini) font.setPointSizeF(base * 0.75);
  switch (fontCode) {
    case kFontSmallSystem: font.setPointSizeF(base * 0.85); break;
    case kFontSmallBold:
      font.setPointSizeF(base * 0.85);
      font.setBold(true);
      break;
    case kFontMini: font.setPointSizeF(base * 0.75); break;
    case kFontSystem: font.setPointSizeF(base); break;
    default: break;
  }
  return font;
}

NSLumShell::TKeyEvent ToKeyEvent(const QKeyEvent* event) {
  NSLumShell::TKeyEvent key{};
  key.kind = 50;
  key.modifiers = NSLumShellQt::ToModifierWord(event->modifiers());
  if (event->key() == Qt::Key_Escape) {
    key.keyCode = 27;
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    key.keyCode = 13;
  } else {
    const QString text = event->text();
    for (qsizetype i = 0; i < text.size() && i < 15; ++i) key.text[i] = text.at(i).unicode();
    key.keyCode = key.text[0] ? key.text[0] : static_cast<std::uint32_t>(event->key());
  }
  return key;
}

// Runs a handler call as a callback of the program; answers whether the
// widget still exists afterwards (a handler may release it).
bool CallHandler(const std::shared_ptr<bool>& alive, const std::function<void()>& call) {
  std::shared_ptr<bool> keep = alive;
  {
    NSLumShellQt::CCallbackScope callback;
    call();
  }
  return *keep;
}

// The shell view of a widget and the Qt control inside it.
class CWidgetBase : public ILayoutable {
 public:
  virtual ~CWidgetBase() {
    *fAlive = false;
    if (fControl) fControl->hide();
    if (fView) fView->Destroy();
  }
  TResult Init(IView* parent, const char* name) {
    // The control itself carries the name; its view is told apart from it.
    const std::string viewName = std::string(name ? name : "") + ".view";
    const TResult result = CreateWidgetView(gShell, parent, viewName.c_str(), &fView);
    if (result != kOK) return result;
    return NSLumShellQt::GetViewWidget(fView) ? kOK : kIllegalCallSequence;
  }
  QWidget* Container() const { return fView ? NSLumShellQt::GetViewWidget(fView) : nullptr; }
  bool Alive() const { return Container() != nullptr; }
  template <class TWidget>
  TWidget* Make(const char* name) {
    auto* widget = new TWidget(Container());
    if (name) widget->setObjectName(QString::fromUtf8(name));
    fControl = widget;
    widget->show();
    return widget;
  }
  void Place(const TFrame& frame, bool enabled, const char16_t* tooltip) {
    PlaceWidgetView(fView, frame);
    if (!fControl) return;
    fControl->setGeometry(0, 0, frame.right - frame.left, frame.bottom - frame.top);
    fControl->setEnabled(enabled);
    if (tooltip) fControl->setToolTip(ToQString(tooltip, kTextUnits));
  }
  TResult GetLayoutInfo(TLayoutInfo* out) override {
    if (!out) return kInvalidArgument;
    *out = TLayoutInfo{};
    QSize size = fControl ? fControl->sizeHint() : QSize(0, 0);
    // Widgets made of several controls prefer the size they laid them out in.
    if (fControl && !size.isValid()) size = fControl->size();
    out->width = std::max(0, size.width());
    out->height = std::max(0, size.height());
    out->flag = 1;
    return kOK;
  }

  IView* fView = nullptr;
  QPointer<QWidget> fControl;
  std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};

template <class TInterface, class TState>
using CQtWidget = CWidgetOf<TInterface, TState, CWidgetBase>;

// ---- buttons ----

class CPushButton final : public CQtWidget<IPushButtonView, TPushButtonState> {
 public:
  CPushButton(IPushButtonViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t role, std::int32_t sizeCode) {
    auto* button = Make<QPushButton>(name);
    button->setFont(FontFor(sizeCode));
    button->setAutoDefault(false);
    if (role == kRoleOK) button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, [this, alive = fAlive] {
      if (!*alive || !fHandler) return;
      CallHandler(alive, [this] {
        if (Tracks(fHandler, this)) fHandler->Clicked(this);
      });
    });
  }
  void Apply() override {
    static_cast<QPushButton*>(fControl.data())->setText(ToQString(fState.title, kTitleUnits));
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
  IPushButtonViewHandler* fHandler;
};

class CCheckButton final : public CQtWidget<ICheckButtonView, TCheckButtonState> {
 public:
  CCheckButton(ICheckButtonViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t sizeCode) {
    auto* box = Make<QCheckBox>(name);
    box->setFont(FontFor(sizeCode));
    QObject::connect(box, &QCheckBox::clicked, [this, alive = fAlive] {
      if (!*alive) return;
      Apply();  // the box shows what its state says until the handler writes another
      if (!fHandler) return;
      CallHandler(alive, [this] {
        if (Tracks(fHandler, this)) fHandler->Toggled(this);
      });
    });
  }
  void Apply() override {
    auto* box = static_cast<QCheckBox*>(fControl.data());
    box->setText(ToQString(fState.title, kTitleUnits));
    box->setTristate(fState.checkState == 2);
    box->setCheckState(fState.checkState == 2   ? Qt::PartiallyChecked
                       : fState.checkState != 0 ? Qt::Checked
                                                : Qt::Unchecked);
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
  ICheckButtonViewHandler* fHandler;
};

class CRadioGroup final : public CQtWidget<IRadioButtonGroupView, TRadioButtonGroupState> {
 public:
  CRadioGroup(IRadioButtonGroupViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t sizeCode) {
    Make<QWidget>(name);
    fSizeCode = sizeCode;
  }
  void Apply() override {
    TFrame frame;
    GetRadioGroupFrame(fState, &frame);
    while (static_cast<int>(fButtons.size()) > fState.count) {
      delete fButtons.back().data();
      fButtons.pop_back();
    }
    while (static_cast<int>(fButtons.size()) < fState.count) {
      auto* button = new QRadioButton(fControl);
      button->setAutoExclusive(false);
      button->setFont(FontFor(fSizeCode));
      const auto index = static_cast<std::int16_t>(fButtons.size());
      QObject::connect(button, &QRadioButton::clicked, [this, index, alive = fAlive] {
        if (!*alive) return;
        Apply();
        if (!fHandler) return;
        CallHandler(alive, [this, index] {
          if (Tracks(fHandler, this)) fHandler->SelectionChanged(this, index);
        });
      });
      button->show();
      fButtons.emplace_back(button);
    }
    for (int i = 0; i < fState.count; ++i) {
      const TRadioButtonEntry& entry = fState.entries[i];
      QRadioButton* button = fButtons[static_cast<std::size_t>(i)];
      button->setText(ToQString(entry.title, kTitleUnits));
      button->setChecked(fState.selected == i);
      button->setGeometry(entry.frame.left - frame.left, entry.frame.top - frame.top,
                          entry.frame.right - entry.frame.left, entry.frame.bottom - entry.frame.top);
    }
    Place(frame, fState.enabled != 0, nullptr);
  }
  IRadioButtonGroupViewHandler* fHandler;
  std::int32_t fSizeCode = kSizeNormal;
  std::vector<QPointer<QRadioButton>> fButtons;
};

class CPopupButton final : public CQtWidget<IPopupButtonView, TPopupButtonState> {
 public:
  CPopupButton(IPopupButtonViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t sizeCode) {
    auto* box = Make<QComboBox>(name);
    box->setFont(FontFor(sizeCode));
    QObject::connect(box, &QComboBox::activated, [this, alive = fAlive](int index) {
      if (!*alive) return;
      Apply();
      if (!fHandler) return;
      CallHandler(alive, [this, index] {
        if (Tracks(fHandler, this)) fHandler->SelectionChanged(this, static_cast<std::int16_t>(index));
      });
    });
  }
  TResult SetItems(std::int16_t count, const TPopupItemTitle* titles) override {
    if (!IsValidItemList(count, titles)) return kInvalidArgument;
    if (!Alive()) return kIllegalCallSequence;
    auto* box = static_cast<QComboBox*>(fControl.data());
    const QSignalBlocker block(box);
    box->clear();
    for (int i = 0; i < count; ++i) box->addItem(ToQString(titles[i].text, kTitleUnits));
    fCount = count;
    Apply();
    return kOK;
  }
  TResult GetItemCount(std::int16_t* out) override {
    if (!out) return kInvalidArgument;
    *out = fCount;
    return kOK;
  }
  void Apply() override {
    auto* box = static_cast<QComboBox*>(fControl.data());
    const QSignalBlocker block(box);
    box->setCurrentIndex(fState.selected >= 0 && fState.selected < fCount ? fState.selected : -1);
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
  IPopupButtonViewHandler* fHandler;
  std::int16_t fCount = 0;
};

class CMenuButton final : public CQtWidget<IMenuButtonView, TMenuButtonState> {
 public:
  CMenuButton(IMenuButtonViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t sizeCode) {
    auto* button = Make<QToolButton>(name);
    button->setFont(FontFor(sizeCode));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    fMenu = new QMenu(button);
    button->setMenu(fMenu);
  }
  TResult SetItems(const NSLumShell::TMenuItem* items, std::int32_t count) override {
    if (!IsValidItemList(count, items)) return kInvalidArgument;
    if (!Alive() || !fMenu) return kIllegalCallSequence;
    fMenu->clear();
    for (std::int32_t i = 0; i < count; ++i) {
      const NSLumShell::TMenuItem& item = items[i];
      if (item.title[0] == 0 && item.commandID == 0) {
        fMenu->addSeparator();
        continue;
      }
      QAction* action = fMenu->addAction(ToQString(item.title, kTitleUnits));
      action->setEnabled((item.flags & NSLumShell::kMenuItemEnabled) != 0);
      action->setCheckable((item.flags & NSLumShell::kMenuItemChecked) != 0);
      action->setChecked((item.flags & NSLumShell::kMenuItemChecked) != 0);
      QObject::connect(action, &QAction::triggered, [this, i, alive = fAlive] {
        if (!*alive || !fHandler) return;
        CallHandler(alive, [this, i] {
          if (Tracks(fHandler, this)) fHandler->ItemChosen(this, i);
        });
      });
    }
    return kOK;
  }
  void Apply() override {
    static_cast<QToolButton*>(fControl.data())->setText(ToQString(fState.title, kTextUnits));
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
  IMenuButtonViewHandler* fHandler;
  QPointer<QMenu> fMenu;
};

class CUpDownButton final : public CQtWidget<IUpDownButtonView, TUpDownButtonState> {
 public:
  CUpDownButton(IUpDownButtonViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name) {
    QWidget* box = Make<QWidget>(name);
    for (int i = 0; i < 2; ++i) {
      auto* arrow = new QToolButton(box);
      arrow->setObjectName(i == 0 ? QStringLiteral("up") : QStringLiteral("down"));
      arrow->setArrowType(i == 0 ? Qt::UpArrow : Qt::DownArrow);
      arrow->setAutoRepeat(true);
      const std::int32_t direction = i == 0 ? 1 : -1;
      QObject::connect(arrow, &QToolButton::clicked, [this, direction, alive = fAlive] {
        if (!*alive || !fHandler) return;
        CallHandler(alive, [this, direction] {
          if (Tracks(fHandler, this)) fHandler->Stepped(this, direction);
        });
      });
      QObject::connect(arrow, &QToolButton::pressed, [this, alive = fAlive] {
        if (*alive && fHandler) CallHandler(alive, [this] { fHandler->TrackingStarted(this); });
      });
      QObject::connect(arrow, &QToolButton::released, [this, alive = fAlive] {
        if (*alive && fHandler) CallHandler(alive, [this] { fHandler->TrackingEnded(this); });
      });
      arrow->show();
      fArrows[i] = arrow;
    }
  }
  void Apply() override {
    const int w = fState.frame.right - fState.frame.left, h = fState.frame.bottom - fState.frame.top;
    if (fArrows[0]) fArrows[0]->setGeometry(0, 0, w, h / 2);
    if (fArrows[1]) fArrows[1]->setGeometry(0, h / 2, w, h - h / 2);
    Place(fState.frame, fState.enabled != 0, nullptr);
  }
  IUpDownButtonViewHandler* fHandler;
  QPointer<QToolButton> fArrows[2];
};

// Sliders and scroll bars: a drag follows the pointer and reports its
// positions; steps and pages report at once; either way the control ends at
// the position its state holds, which only the handler changes.
template <class TInterface, class TState, class THandler>
class CRangeWidget : public CQtWidget<TInterface, TState> {
 public:
  explicit CRangeWidget(THandler* handler) : fHandler(handler) {}
  template <class TControl>
  TControl* CreateRange(const char* name, const TFrame& frame) {
    auto* control = this->template Make<TControl>(name);
    control->setOrientation(frame.bottom - frame.top > frame.right - frame.left ? Qt::Vertical
                                                                                : Qt::Horizontal);
    QAbstractSlider* slider = control;
    QObject::connect(slider, &QAbstractSlider::actionTriggered,
                     [this, slider, alive = this->fAlive](int action) {
                       if (!*alive || action == QAbstractSlider::SliderNoAction) return;
                       const bool drag = action == QAbstractSlider::SliderMove;
                       if (!fHandler) return;
                       const int position = slider->sliderPosition();
                       if (!CallHandler(alive, [this, action, position] { Report(action, position); }))
                         return;
                       if (!drag) slider->setSliderPosition(Position());
                     });
    QObject::connect(slider, &QAbstractSlider::sliderPressed, [this, alive = this->fAlive] {
      if (*alive && fHandler) CallHandler(alive, [this] { fHandler->TrackingStarted(this); });
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, [this, slider, alive = this->fAlive] {
      if (!*alive) return;
      if (fHandler && !CallHandler(alive, [this] { fHandler->TrackingEnded(this); })) return;
      const QSignalBlocker block(slider);
      slider->setValue(Position());
    });
    return control;
  }
  virtual void Report(int action, int position) = 0;
  virtual int Position() const = 0;
  THandler* fHandler;
};

class CSlider final : public CRangeWidget<ISliderView, TSliderState, ISliderViewHandler> {
 public:
  using CRangeWidget::CRangeWidget;
  void Create(const char* name, std::int32_t sizeCode, const TFrame& frame) {
    CreateRange<QSlider>(name, frame)->setFont(FontFor(sizeCode));
  }
  void Report(int action, int position) override {
    std::int32_t part = 0;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: part = kSliderStepDown; break;
      case QAbstractSlider::SliderSingleStepAdd: part = kSliderStepUp; break;
      case QAbstractSlider::SliderPageStepSub: part = kSliderPageDown; break;
      case QAbstractSlider::SliderPageStepAdd: part = kSliderPageUp; break;
      case QAbstractSlider::SliderToMinimum: part = kSliderPageDown; break;
      case QAbstractSlider::SliderToMaximum: part = kSliderPageUp; break;
      default: part = kSliderThumb;
    }
    if (part != kSliderThumb) fState.position = ClampSliderPosition(position, fState.maximum);
    if (Tracks(fHandler, this))
      fHandler->SliderAction(this, part, part == kSliderThumb ? position : fState.position);
  }
  int Position() const override { return fState.position; }
  void Apply() override {
    auto* slider = static_cast<QSlider*>(fControl.data());
    const QSignalBlocker block(slider);
    slider->setRange(0, std::max(0, fState.maximum));
    slider->setPageStep(SliderPageStep(fState.maximum));
    if (!slider->isSliderDown()) slider->setValue(fState.position);
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
};

class CScrollBar final : public CRangeWidget<IScrollBarView, TScrollBarState, IScrollBarViewHandler> {
 public:
  using CRangeWidget::CRangeWidget;
  void Create(const char* name, const TFrame& frame) { CreateRange<QScrollBar>(name, frame); }
  void Report(int action, int position) override {
    std::int32_t part = kScrollThumb, value = position;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: part = kScrollStepUp, value = 1; break;
      case QAbstractSlider::SliderSingleStepAdd: part = kScrollStepDown, value = 1; break;
      case QAbstractSlider::SliderPageStepSub: part = kScrollPageUp, value = 1; break;
      case QAbstractSlider::SliderPageStepAdd: part = kScrollPageDown, value = 1; break;
      default: break;
    }
    if (Tracks(fHandler, this)) fHandler->ScrollAction(this, part, value);
  }
  int Position() const override { return fState.value; }
  void Apply() override {
    auto* bar = static_cast<QScrollBar*>(fControl.data());
    const QSignalBlocker block(bar);
    bar->setRange(0, std::max(0, fState.range - std::max(0, fState.page)));
    bar->setPageStep(std::max(1, fState.page));
    if (!bar->isSliderDown()) bar->setValue(fState.value);
    Place(fState.frame, fState.enabled != 0, nullptr);
  }
};

// ---- displays ----

class CProgress final : public CQtWidget<IProgressView, TProgressState> {
 public:
  void Create(const char* name, std::int32_t sizeCode) {
    auto* bar = Make<QProgressBar>(name);
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setFont(FontFor(sizeCode));
  }
  void Apply() override {
    static_cast<QProgressBar*>(fControl.data())->setValue(std::clamp(fState.value, 0, 1000));
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
};

void ApplyStaticText(QLabel* label, const TStaticTextState& s) {
  label->setTextFormat(Qt::PlainText);
  label->setText(ToQString(s.text, kTextUnits));
  label->setWordWrap(true);
  const Qt::Alignment horizontal = s.alignment == kAlignCenter  ? Qt::AlignHCenter
                                   : s.alignment == kAlignRight ? Qt::AlignRight
                                                                : Qt::AlignLeft;
  label->setAlignment(horizontal | Qt::AlignTop);
  label->setFont(FontFor(0, s.font));
}

class CStaticText final : public CQtWidget<IStaticTextView, TStaticTextState> {
 public:
  void Create(const char* name) { Make<QLabel>(name); }
  void Apply() override {
    ApplyStaticText(static_cast<QLabel*>(fControl.data()), fState);
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
  // A text is laid out at the size it was made with (a value text is made
  // as wide as the widest value it will show), not at what it shows now.
  TResult GetLayoutInfo(TLayoutInfo* out) override {
    const TFrame& f = fState.frame;
    if (!out || f.right <= f.left || f.bottom <= f.top) return CWidgetBase::GetLayoutInfo(out);
    *out = TLayoutInfo{};
    out->width = f.right - f.left;
    out->height = f.bottom - f.top;
    out->flag = 1;
    return kOK;
  }
};

class CStaticIcon final : public CQtWidget<IStaticIconView, TStaticIconState> {
 public:
  void Create(const char* name) {
    Make<QLabel>(name);
    static_cast<QLabel*>(fControl.data())->setAlignment(Qt::AlignCenter);
  }
  void Apply() override {
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
    // The caller may release the icon once the widget shows it: its picture
    // is taken when it changes, never read again.
    if (fState.icon != fShownIcon) {
      fShownIcon = fState.icon;
      auto* icon = reinterpret_cast<NSLumShell::IIcon*>(static_cast<std::uintptr_t>(fState.icon));
      const int side =
          std::min(fState.frame.right - fState.frame.left, fState.frame.bottom - fState.frame.top);
      auto* label = static_cast<QLabel*>(fControl.data());
      if (icon != nullptr && side > 0)
        label->setPixmap(NSLumShellQt::GetIconImage(icon).pixmap(QSize(side, side)));
      else
        label->clear();
    }
  }

 private:
  std::uint64_t fShownIcon = 0;
};

class CGroupBox final : public CQtWidget<IGroupBoxView, TGroupBoxState> {
 public:
  void Create(const char* name) {
    Make<QGroupBox>(name);
    // Widgets in the box are its siblings, made after it: the box stays below them.
    fControl->lower();
    Container()->lower();
  }
  void Apply() override {
    static_cast<QGroupBox*>(fControl.data())->setTitle(ToQString(fState.title, kTitleUnits));
    Place(fState.frame, fState.enabled != 0, nullptr);
  }
};

class CSeparator final : public CQtWidget<ISeparatorLineView, TSeparatorLineState> {
 public:
  void Create(const char* name, std::int32_t orientation) {
    auto* line = Make<QFrame>(name);
    fOrientation = orientation;
    line->setFrameShadow(QFrame::Sunken);
  }
  void Apply() override {
    const bool vertical = fOrientation == kSeparatorVertical ||
                          (fOrientation != kSeparatorHorizontal &&
                           fState.frame.bottom - fState.frame.top > fState.frame.right - fState.frame.left);
    static_cast<QFrame*>(fControl.data())->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    Place(fState.frame, fState.enabled != 0, nullptr);
  }
  std::int32_t fOrientation = 0;
};

// ---- text fields ----

class CTextField final : public CQtWidget<ITextFieldView, TTextFieldState>, public QObject {
 public:
  CTextField(ITextFieldViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t sizeCode, std::int32_t fontCode, bool lineMode) {
    if (lineMode) {
      auto* line = Make<QLineEdit>(name);
      line->setMaxLength(static_cast<int>(kTextUnits));
      QObject::connect(line, &QLineEdit::textEdited, [this, alive = fAlive] {
        if (*alive) Edited(alive);
      });
      QObject::connect(line, &QLineEdit::returnPressed, [this, alive = fAlive] {
        if (!*alive || !fHandler) return;
        std::int32_t handled = 0;
        CallHandler(alive, [this, &handled] { fHandler->ReturnPressed(this, &handled); });
      });
      QObject::connect(line, &QLineEdit::editingFinished, [this, alive = fAlive] {
        if (*alive && fHandler) CallHandler(alive, [this] { fHandler->EditingEnded(this); });
      });
    } else {
      auto* edit = Make<QPlainTextEdit>(name);
      QObject::connect(edit, &QPlainTextEdit::textChanged, [this, alive = fAlive] {
        if (*alive && !fApplying) Edited(alive);
      });
    }
    fControl->setFont(FontFor(sizeCode, fontCode));
    fControl->installEventFilter(this);
  }
  QLineEdit* Line() const { return qobject_cast<QLineEdit*>(fControl.data()); }
  QPlainTextEdit* Multi() const { return qobject_cast<QPlainTextEdit*>(fControl.data()); }

  QString Text() const {
    if (QLineEdit* line = Line()) return line->text();
    if (QPlainTextEdit* edit = Multi()) return edit->toPlainText();
    return {};
  }
  void Selection(int* start, int* end) const {
    if (QLineEdit* line = Line()) {
      if (line->hasSelectedText()) {
        *start = line->selectionStart();
        *end = line->selectionEnd();
      } else {
        *start = *end = line->cursorPosition();
      }
    } else if (QPlainTextEdit* edit = Multi()) {
      const QTextCursor cursor = edit->textCursor();
      *start = cursor.selectionStart();
      *end = cursor.selectionEnd();
    } else {
      *start = *end = 0;
    }
  }
  void Show(const QString& text, int start, int end) {
    fApplying = true;
    if (QLineEdit* line = Line()) {
      const QSignalBlocker block(line);
      if (line->text() != text) line->setText(text);
      line->setSelection(start, end - start);
      if (start == end) line->setCursorPosition(start);
    } else if (QPlainTextEdit* edit = Multi()) {
      if (edit->toPlainText() != text) edit->setPlainText(text);
      QTextCursor cursor = edit->textCursor();
      cursor.setPosition(start);
      cursor.setPosition(end, QTextCursor::KeepAnchor);
      edit->setTextCursor(cursor);
    }
    fApplying = false;
  }

  // An edit the user made: the handler filters it before it is taken.
  void Edited(const std::shared_ptr<bool>& alive) {
    const std::u16string text = Text().toStdU16String();
    int start = 0, end = 0;
    Selection(&start, &end);
    TEditFilter filter;
    if (fHandler)
      filter = [this, &alive](char16_t* buffer, std::int32_t* s, std::int32_t* e) {
        return CallHandler(alive, [&] { fHandler->FilterText(this, buffer, s, e); });
      };
    TFilteredEdit edit;
    if (!FilterEdit(text, start, end, filter, &edit)) return;
    const auto [s, e] = edit.selection;
    if (edit.text != text || s != start || e != end) Show(QString::fromStdU16String(edit.text), s, e);
    if (fHandler) CallHandler(alive, [this] { fHandler->TextChanged(this); });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != fControl.data() || event->type() != QEvent::KeyPress || !fHandler) return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const NSLumShell::TKeyEvent key = ToKeyEvent(keyEvent);
    std::int32_t handled = 0;
    if (!CallHandler(fAlive, [&] { fHandler->KeyFilter(this, key, &handled); })) return true;
    if (handled) return true;
    if (Multi() && key.keyCode == 13) {
      handled = 0;
      if (!CallHandler(fAlive, [&] { fHandler->ReturnPressed(this, &handled); })) return true;
      return handled != 0;
    }
    return false;
  }

  void Sync() override {
    if (!Alive()) return;
    WriteText(fState.text, kTextUnits, Text().toStdU16String());
    int start = 0, end = 0;
    Selection(&start, &end);
    const auto length = static_cast<std::int32_t>(ReadText(fState.text, kTextUnits).size());
    fState.selectionStart = std::min(start, length);
    fState.selectionEnd = std::min(end, length);
  }
  void Apply() override {
    const QString text = ToQString(fState.text, kTextUnits);
    const TSelection selection =
        ClampSelection(fState.selectionStart, fState.selectionEnd, static_cast<std::int32_t>(text.size()));
    Show(text, selection.start, selection.end);
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
  TResult SetStateNotify(const TTextFieldState& state, std::int32_t notify) override {
    return SetStateAndNotify(state, notify, [this] {
      if (fHandler) CallHandler(fAlive, [this] { fHandler->Notify(this, 0); });
    });
  }
  TResult CanPaste(std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    *out = Alive() && fState.enabled && clipboard && !clipboard->text().isEmpty() ? 1 : 0;
    return kOK;
  }
  template <class TLine, class TMulti>
  TResult Edit(TLine line, TMulti multi) {
    if (!Alive()) return kIllegalCallSequence;
    if (QLineEdit* l = Line()) line(l);
    if (QPlainTextEdit* m = Multi()) multi(m);
    return kOK;
  }
  TResult Cut() override {
    return Edit([](QLineEdit* l) { l->cut(); }, [](QPlainTextEdit* m) { m->cut(); });
  }
  TResult Copy() override {
    return Edit([](QLineEdit* l) { l->copy(); }, [](QPlainTextEdit* m) { m->copy(); });
  }
  TResult Paste() override {
    return Edit([](QLineEdit* l) { l->paste(); }, [](QPlainTextEdit* m) { m->paste(); });
  }
  TResult Clear() override {
    return Edit(
        [](QLineEdit* l) {
          if (l->hasSelectedText()) l->del();
        },
        [](QPlainTextEdit* m) { m->textCursor().removeSelectedText(); });
  }
  TResult Focus() override {
    if (!Alive()) return kIllegalCallSequence;
    fControl->setFocus(Qt::OtherFocusReason);
    return kOK;
  }

  ITextFieldViewHandler* fHandler;
  bool fApplying = false;
};

// ---- containers ----

class CPagedView final : public CPagedViewOf<CWidgetBase> {
 public:
  TResult CreatePages(const char* name, std::int16_t count) {
    Make<QWidget>(name);
    return MakePages(gShell, count);
  }
  void Apply() override {
    Place(fState.frame, fState.enabled != 0, nullptr);
    for (std::size_t i = 0; i < fPages.size(); ++i) {
      PlaceWidgetView(fPages[i], fState.frame);
      if (QWidget* widget = NSLumShellQt::GetViewWidget(fPages[i]))
        widget->setVisible(static_cast<int>(i) == fState.selectedPage);
    }
  }
};

class CToolbarView final : public CQtWidget<IToolbarView, TToolbarViewState> {
 public:
  void Create(const char* name) { Make<QWidget>(name); }
  void Apply() override { Place(fState.frame, fState.enabled != 0, nullptr); }
};

class CButtonGroup final : public CQtWidget<IButtonGroupView, TButtonGroupState> {
 public:
  CButtonGroup(IButtonGroupViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t style) {
    Make<QWidget>(name);
    fStyle = style;
  }
  TResult SetStateNotify(const TButtonGroupState& state, std::int32_t notify) override {
    return SetStateAndNotify(state, notify, [this] {
      if (fHandler) CallHandler(fAlive, [this] { fHandler->Notify(this, 0); });
    });
  }
  void Apply() override {
    while (static_cast<int>(fButtons.size()) > fState.count) {
      delete fButtons.back().data();
      fButtons.pop_back();
    }
    while (static_cast<int>(fButtons.size()) < fState.count) {
      auto* button = new QToolButton(fControl);
      button->setCheckable(true);
      button->setAutoRaise(fStyle == kButtonGroupToolbarStyle);
      const int side = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
      button->setIconSize(QSize(side, side));
      const auto index = static_cast<std::int32_t>(fButtons.size());
      QObject::connect(button, &QToolButton::clicked, [this, index, alive = fAlive] {
        if (!*alive) return;
        Apply();
        if (!fHandler) return;
        const std::int32_t command = fState.entries[index].commandID;
        CallHandler(alive, [this, index, command] {
          if (Tracks(fHandler, this)) fHandler->ButtonToggled(this, index, command);
        });
      });
      button->show();
      fButtons.emplace_back(button);
    }
    fShownIcons.resize(fButtons.size(), 0);
    int x = 0, height = 0;
    for (int i = 0; i < fState.count; ++i) {
      const TButtonGroupEntry& entry = fState.entries[i];
      QToolButton* button = fButtons[static_cast<std::size_t>(i)];
      // The picture is taken when the icon changes, never read again: the
      // caller may release the icon once the button shows it.
      std::uint64_t& shown = fShownIcons[static_cast<std::size_t>(i)];
      if (entry.icon != shown) {
        shown = entry.icon;
        button->setIcon(ButtonIcon(entry.icon));
      }
      const QString title = ToQString(entry.title, kTitleUnits);
      button->setToolButtonStyle(!button->icon().isNull() && !title.isEmpty() ? Qt::ToolButtonTextBesideIcon
                                 : button->icon().isNull()                    ? Qt::ToolButtonTextOnly
                                                                              : Qt::ToolButtonIconOnly);
      button->setText(title);
      button->setToolTip(ToQString(entry.tooltip, kTextUnits));
      button->setChecked(entry.on != 0);
      const QSize size = button->sizeHint();
      button->setGeometry(x, 0, size.width(), size.height());
      x += size.width();
      height = std::max(height, size.height());
    }
    Place(TFrame{fState.originX, fState.originY, fState.originX + x, fState.originY + height},
          fState.enabled != 0, nullptr);
  }
  QIcon ButtonIcon(std::uint64_t handle) const {
    auto* shellIcon = reinterpret_cast<NSLumShell::IIcon*>(static_cast<std::uintptr_t>(handle));
    const QIcon source = NSLumShellQt::GetIconImage(shellIcon);
    if (source.isNull() || !source.isMask()) return source;
    // A template picture is a shape: it is drawn in the text colour when
    // off, in the highlight colour when on, and dimmed when disabled.
    const int side = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    const QSize size(side, side);
    const QImage shape = source.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    const QPalette palette = QApplication::palette();
    auto tinted = [&shape](const QColor& ink) {
      QImage image = shape;
      for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
          row[x] = qRgba(ink.red(), ink.green(), ink.blue(), qAlpha(row[x]) * ink.alpha() / 255);
      }
      return QPixmap::fromImage(image);
    };
    QIcon icon;
    icon.addPixmap(tinted(palette.color(QPalette::Active, QPalette::ButtonText)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(tinted(palette.color(QPalette::Active, QPalette::Highlight)), QIcon::Normal, QIcon::On);
    QColor dimmed = palette.color(QPalette::Disabled, QPalette::ButtonText);
    dimmed.setAlpha(128);
    icon.addPixmap(tinted(dimmed), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(tinted(dimmed), QIcon::Disabled, QIcon::On);
    for (QIcon::Mode mode : {QIcon::Active, QIcon::Selected}) {
      icon.addPixmap(icon.pixmap(size, QIcon::Normal, QIcon::Off), mode, QIcon::Off);
      icon.addPixmap(icon.pixmap(size, QIcon::Normal, QIcon::On), mode, QIcon::On);
    }
    return icon;
  }

  IButtonGroupViewHandler* fHandler;
  std::int32_t fStyle = 0;
  std::vector<QPointer<QToolButton>> fButtons;
  std::vector<std::uint64_t> fShownIcons;
};

class CToolbarManager final : public CToolbarManagerBase {
 public:
  TResult Init(IView* root) {
    const TResult result = CreateWidgetView(gShell, root, "toolbars", &fView);
    if (result != kOK) return result;
    return NSLumShellQt::GetViewWidget(fView) ? kOK : kIllegalCallSequence;
  }

 protected:
  // The rows are no wider than the window leaves them; the first failure
  // leaves the rest where they were.
  TResult Layout() override {
    const TToolbarManagerRecord& r = Record();
    QWidget* widget = NSLumShellQt::GetViewWidget(fView);
    const int available = widget && widget->parentWidget() ? widget->parentWidget()->width() : r.width;
    const std::int32_t width = std::min(r.width, std::max(available - r.left, 0));
    const TResult result =
        PlaceWidgetView(fView, TFrame{r.left, r.top, r.left + width, r.top + ToolbarRowsHeight(r)});
    if (result != kOK) return result;
    return LayOutToolbarRows(r, width, true);
  }
};

// ---- the library ----

TMeasuredSize ToSize(const QSize& size) {
  return TMeasuredSize{std::max(0, size.width()), std::max(0, size.height())};
}

class CQtControls;
CQtControls* gControls = nullptr;

class CQtControls final : public ILumControls {
 public:
  IPushButtonView* CreatePushButtonView(IView* parent, IPushButtonViewHandler* handler,
                                        const TPushButtonState& state, std::int32_t role,
                                        std::int32_t sizeCode, std::int32_t, std::int32_t, std::int32_t,
                                        const char* name, TResult* outResult) override {
    return Build(new CPushButton(handler), parent, name, state, outResult, [&](CPushButton* w) {
      w->Create(name, role, sizeCode);
      return kOK;
    });
  }
  ICheckButtonView* CreateCheckButtonView(IView* parent, ICheckButtonViewHandler* handler,
                                          const TCheckButtonState& state, std::int32_t sizeCode, std::int32_t,
                                          std::int32_t, std::int32_t, const char* name,
                                          TResult* outResult) override {
    return Build(new CCheckButton(handler), parent, name, state, outResult, [&](CCheckButton* w) {
      w->Create(name, sizeCode);
      return kOK;
    });
  }
  IRadioButtonGroupView* CreateRadioButtonGroupView(IView* parent, IRadioButtonGroupViewHandler* handler,
                                                    const TRadioButtonGroupState& state,
                                                    std::int32_t sizeCode, std::int32_t, const char* name,
                                                    TResult* outResult) override {
    return Build(new CRadioGroup(handler), parent, name, state, outResult, [&](CRadioGroup* w) {
      w->Create(name, sizeCode);
      return kOK;
    });
  }
  IPopupButtonView* CreatePopupButtonView(IView* parent, IPopupButtonViewHandler* handler,
                                          const TPopupButtonState& state, std::int16_t itemCount,
                                          const TPopupItemTitle* titles, std::int32_t sizeCode, std::int32_t,
                                          std::int32_t, std::int32_t, const char* name,
                                          TResult* outResult) override {
    return Build(new CPopupButton(handler), parent, name, state, outResult, [&](CPopupButton* w) {
      w->Create(name, sizeCode);
      return w->SetItems(itemCount, titles);
    });
  }
  IMenuButtonView* CreateMenuButtonView(IView* parent, IMenuButtonViewHandler* handler,
                                        const TMenuButtonState& state, const NSLumShell::TMenuItem* items,
                                        std::int32_t count, std::int32_t value1, std::int32_t, std::int32_t,
                                        std::int32_t, const char* name, TResult* outResult) override {
    return Build(new CMenuButton(handler), parent, name, state, outResult, [&](CMenuButton* w) {
      w->Create(name, value1);
      return w->SetItems(items, count);
    });
  }
  IUpDownButtonView* CreateUpDownButtonView(IView* parent, IUpDownButtonViewHandler* handler,
                                            const TUpDownButtonState& state, std::int32_t, std::int32_t,
                                            const char* name, TResult* outResult) override {
    return Build(new CUpDownButton(handler), parent, name, state, outResult, [&](CUpDownButton* w) {
      w->Create(name);
      return kOK;
    });
  }
  IScrollBarView* CreateScrollBarView(IView* parent, IScrollBarViewHandler* handler,
                                      const TScrollBarState& state, std::int32_t, std::int32_t,
                                      const char* name, TResult* outResult) override {
    return Build(new CScrollBar(handler), parent, name, state, outResult, [&](CScrollBar* w) {
      w->Create(name, state.frame);
      return kOK;
    });
  }
  ISliderView* CreateSliderView(IView* parent, ISliderViewHandler* handler, const TSliderState& state,
                                std::int32_t sizeCode, std::int32_t, const char* name,
                                TResult* outResult) override {
    return Build(new CSlider(handler), parent, name, state, outResult, [&](CSlider* w) {
      w->Create(name, sizeCode, state.frame);
      return kOK;
    });
  }
  IProgressView* CreateProgressView(IView* parent, const TProgressState& state, std::int32_t sizeCode,
                                    std::int32_t, const char* name, TResult* outResult) override {
    return Build(new CProgress(), parent, name, state, outResult, [&](CProgress* w) {
      w->Create(name, sizeCode);
      return kOK;
    });
  }
  IStaticTextView* CreateStaticTextView(IView* parent, const TStaticTextState& state, std::int32_t,
                                        const char* name, TResult* outResult) override {
    return Build(new CStaticText(), parent, name, state, outResult, [&](CStaticText* w) {
      w->Create(name);
      return kOK;
    });
  }
  ITextFieldView* CreateTextFieldView(IView* parent, ITextFieldViewHandler* handler,
                                      const TTextFieldState& state, std::int32_t sizeCode,
                                      std::int32_t fontCode, std::int32_t, const char* name,
                                      TResult* outResult) override {
    return Build(new CTextField(handler), parent, name, state, outResult, [&](CTextField* w) {
      w->Create(name, sizeCode, fontCode, state.lineMode != 0);
      return kOK;
    });
  }
  IStaticIconView* CreateStaticIconView(IView* parent, const TStaticIconState& state, std::int32_t,
                                        const char* name, TResult* outResult) override {
    return Build(new CStaticIcon(), parent, name, state, outResult, [&](CStaticIcon* w) {
      w->Create(name);
      return kOK;
    });
  }
  IGroupBoxView* CreateGroupBoxView(IView* parent, const TGroupBoxState& state, std::int32_t,
                                    const char* name, TResult* outResult) override {
    return Build(new CGroupBox(), parent, name, state, outResult, [&](CGroupBox* w) {
      w->Create(name);
      return kOK;
    });
  }
  ISeparatorLineView* CreateSeparatorLineView(IView* parent, const TSeparatorLineState& state,
                                              std::int32_t orientation, std::int32_t, const char* name,
                                              TResult* outResult) override {
    return Build(new CSeparator(), parent, name, state, outResult, [&](CSeparator* w) {
      w->Create(name, orientation);
      return kOK;
    });
  }
  IPagedView* CreatePagedView(IView* parent, std::int16_t pageCount, const TPagedViewState& state,
                              const char* name, TResult* outResult) override {
    if (pageCount < 0) {
      ResultOf(outResult) = kInvalidArgument;
      return nullptr;
    }
    return Build(new CPagedView(), parent, name, state, outResult,
                 [&](CPagedView* w) { return w->CreatePages(name, pageCount); });
  }
  IToolbarView* CreateToolbarView(IView* parent, const TToolbarViewState& state, std::int32_t, std::int32_t,
                                  const char* name, TResult* outResult) override {
    return Build(new CToolbarView(), parent, name, state, outResult, [&](CToolbarView* w) {
      w->Create(name);
      return kOK;
    });
  }
  IButtonGroupView* CreateButtonGroupView(IView* parent, IButtonGroupViewHandler* handler,
                                          const TButtonGroupState& state, std::int32_t style, std::int32_t,
                                          std::int32_t, std::int32_t, std::int32_t, const char* name,
                                          TResult* outResult) override {
    return Build(new CButtonGroup(handler), parent, name, state, outResult, [&](CButtonGroup* w) {
      w->Create(name, style);
      return kOK;
    });
  }
  IToolbarManager* CreateToolbarManager(IView* root, std::int32_t, TResult* outResult) override {
    auto* manager = new CToolbarManager();
    ResultOf(outResult) = manager->Init(root);
    return manager;
  }

  TResult MeasureTextField(const char16_t* text, std::int32_t widthLimit, std::int32_t sizeCode,
                           std::int32_t fontCode, TMeasuredSize* out) override {
    if (!text || !out) return kInvalidArgument;
    const QFontMetrics metrics(FontFor(sizeCode, fontCode));
    const QString content = ToQString(text, kTextUnits);
    const int limit = widthLimit > 0 ? widthLimit : 100000;
    const QRect bounds = metrics.boundingRect(QRect(0, 0, limit, 100000), Qt::TextWordWrap, content);
    QLineEdit probe;
    probe.setFont(FontFor(sizeCode, fontCode));
    // The line edit's own height has a floor of 14 pixels of text; what it
    // adds beyond the text is its frame.
    const int frame = std::max(0, probe.sizeHint().height() - std::max(metrics.height(), 14));
    *out = TMeasuredSize{bounds.width() + frame, std::max(bounds.height(), metrics.height()) + frame};
    return kOK;
  }
  TResult MeasureStaticText(const TStaticTextState& state, std::int32_t, TMeasuredSize* out) override {
    if (!out) return kInvalidArgument;
    QLabel probe;
    ApplyStaticText(&probe, state);
    probe.setWordWrap(false);
    *out = ToSize(probe.sizeHint());
    return kOK;
  }
  TResult MeasureCheckButton(const char16_t* title, const TFrame&, std::int32_t sizeCode,
                             TMeasuredSize* out) override {
    if (!title || !out) return kInvalidArgument;
    QCheckBox probe(ToQString(title, kTitleUnits));
    probe.setFont(FontFor(sizeCode));
    *out = ToSize(probe.sizeHint());
    return kOK;
  }
  TResult MeasureMenuButton(const char16_t* title, std::int32_t value1, std::int32_t, std::int32_t,
                            std::int32_t, TMeasuredSize* out) override {
    if (!title || !out) return kInvalidArgument;
    QToolButton probe;
    probe.setFont(FontFor(value1));
    probe.setText(ToQString(title, kTextUnits));
    probe.setPopupMode(QToolButton::InstantPopup);
    probe.setToolButtonStyle(Qt::ToolButtonTextOnly);
    QMenu menu;
    probe.setMenu(&menu);
    *out = ToSize(probe.sizeHint());
    return kOK;
  }
  TResult GetSliderSize(std::int32_t orientation, std::int32_t sizeCode, std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    QSlider probe(orientation == kSeparatorVertical ? Qt::Vertical : Qt::Horizontal);
    probe.setFont(FontFor(sizeCode));
    const QSize size = probe.sizeHint();
    *out = orientation == kSeparatorVertical ? size.width() : size.height();
    return kOK;
  }
  TResult GetSeparatorLineSize(std::int32_t, std::int32_t, std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = std::max(2, QApplication::style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent));
    return kOK;
  }
  TResult GetScrollBarWidth(std::int32_t, std::int32_t, std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return kOK;
  }
  TResult GetToolbarMetric(std::int32_t, std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    QToolButton probe;
    probe.setText(QStringLiteral("Xg"));
    *out =
        std::max(probe.sizeHint().height(), QApplication::style()->pixelMetric(QStyle::PM_ToolBarIconSize));
    return kOK;
  }
  TResult HandleApplicationEvent(const void*) override { return kOK; }
  TResult Release() override {
    gControls = nullptr;
    gShell = nullptr;
    delete this;
    return kOK;
  }
};

}  // namespace

NSLumControls::ILumControls* LumControls_Create(const char* interfaceName, NSLumShell::ILumShell* shell,
                                                NSLumShell::TResult* outResult) {
  NSLumShell::TResult& result = ResultOf(outResult);
  result =
      CheckLibraryCreation(interfaceName, shell, QApplication::instance() != nullptr, gControls != nullptr);
  if (result != kOK) return nullptr;
  gShell = shell;
  gControls = new CQtControls();
  result = kOK;
  return gControls;
}
