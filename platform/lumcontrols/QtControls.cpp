// The widget library over Qt 6 Widgets.
#include "platform/lumcontrols/LumControls.h"
#include "platform/lumshell/QtShellAccess.h"
#include "platform/lumshell/ShellCommon.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <string>

using namespace NSLumControls;
using NSLumShell::kIllegalCallSequence;
using NSLumShell::kInvalidArgument;
using NSLumShell::kOK;

namespace {

QString ToQString(const char16_t* text, std::size_t limit) {
  const std::u16string copy = NSLumShellCommon::CopyText(text, limit);
  return QString::fromUtf16(copy.data(), static_cast<qsizetype>(copy.size()));
}

bool ValidFrame(const TFrame& f) { return f.right >= f.left && f.bottom >= f.top; }

QRect ToParentRect(NSLumShell::IView* parent, const TFrame& f) {
  return NSLumShellQt::ContentToParentRect(parent, QRect(f.left, f.top, f.right - f.left, f.bottom - f.top));
}

void ApplyFontSize(QWidget* widget, std::int32_t sizeCode) {
  QFont font = widget->font();
  const qreal base = QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 10.0;
  if (sizeCode == kSizeSmall)
    font.setPointSizeF(base * 0.85);
  else if (sizeCode == kSizeMini)
    font.setPointSizeF(base * 0.75);
  widget->setFont(font);
}

// Widget handles outlive their widgets: a window that closes takes its child
// widgets along, and the handle then answers failures instead of crashing.
template <class TState>
class CWidgetHandle {
 public:
  CWidgetHandle(QWidget* widget, NSLumShell::IView* parent) : fWidget(widget), fParent(parent) {}
  virtual ~CWidgetHandle() {
    if (fWidget) {
      fWidget->hide();
      // Deferred: the release may come from inside the widget's own callback.
      fWidget->deleteLater();
    }
  }
  QPointer<QWidget> fWidget;
  NSLumShell::IView* fParent;
  TState fState{};
};

class CPushButton final : public IPushButtonView, public CWidgetHandle<TPushButtonState> {
 public:
  CPushButton(QPushButton* button, NSLumShell::IView* parent, IPushButtonViewHandler* handler)
      : CWidgetHandle(button, parent), fHandler(handler) {
    fClicked = QObject::connect(button, &QPushButton::clicked, [this] { OnClicked(); });
  }
  // The button itself goes later than its handle; a click in between must
  // not reach a handle that is gone.
  ~CPushButton() override { QObject::disconnect(fClicked); }
  TResult GetState(TPushButtonState* out) override {
    if (!out) return kInvalidArgument;
    *out = fState;
    return kOK;
  }
  TResult SetState(const TPushButtonState& s) override {
    if (!ValidFrame(s.frame)) return kInvalidArgument;
    if (!fWidget) return kIllegalCallSequence;
    fState = s;
    auto* button = static_cast<QPushButton*>(fWidget.data());
    button->setText(ToQString(s.title, 255));
    button->setEnabled(s.enabled != 0);
    button->setToolTip(ToQString(s.tooltip, 1023));
    button->setGeometry(ToParentRect(fParent, s.frame));
    return kOK;
  }
  TResult GetIView(NSLumShell::IView**) override { return NSLumShell::kUnsupported; }
  TResult Release() override {
    delete this;
    return kOK;
  }

 private:
  void OnClicked() {
    if (!fHandler) return;
    NSLumShellQt::CCallbackScope callback;
    std::int32_t track = kTrackClick;
    if (fHandler->QueryTrack(this, &track) != kOK || track != kTrackClick) return;
    fHandler->Clicked(this);
  }
  IPushButtonViewHandler* fHandler;
  QMetaObject::Connection fClicked;
};

class CStaticText final : public IStaticTextView, public CWidgetHandle<TStaticTextState> {
 public:
  CStaticText(QLabel* label, NSLumShell::IView* parent) : CWidgetHandle(label, parent) {}
  TResult GetState(TStaticTextState* out) override {
    if (!out) return kInvalidArgument;
    *out = fState;
    return kOK;
  }
  TResult SetState(const TStaticTextState& s) override {
    if (!ValidFrame(s.frame)) return kInvalidArgument;
    if (!fWidget) return kIllegalCallSequence;
    fState = s;
    auto* label = static_cast<QLabel*>(fWidget.data());
    label->setTextFormat(Qt::PlainText);
    label->setText(ToQString(s.text, 1023));
    label->setWordWrap(true);
    const Qt::Alignment horizontal = s.alignment == kAlignCenter  ? Qt::AlignHCenter
                                     : s.alignment == kAlignRight ? Qt::AlignRight
                                                                  : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignTop);
    QFont font = QApplication::font();
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    switch (s.font) {
      case kFontSmallSystem: font.setPointSizeF(base * 0.85); break;
      case kFontSmallBold:
        font.setPointSizeF(base * 0.85);
        font.setBold(true);
        break;
      case kFontMini: font.setPointSizeF(base * 0.75); break;
      default: break;
    }
    label->setFont(font);
    label->setEnabled(s.enabled != 0);
    label->setToolTip(ToQString(s.tooltip, 1023));
    label->setGeometry(ToParentRect(fParent, s.frame));
    return kOK;
  }
  TResult GetIView(NSLumShell::IView**) override { return NSLumShell::kUnsupported; }
  TResult Release() override {
    delete this;
    return kOK;
  }
};

class CProgress final : public IProgressView, public CWidgetHandle<TProgressState> {
 public:
  CProgress(QProgressBar* bar, NSLumShell::IView* parent) : CWidgetHandle(bar, parent) {}
  TResult GetState(TProgressState* out) override {
    if (!out) return kInvalidArgument;
    *out = fState;
    return kOK;
  }
  TResult SetState(const TProgressState& s) override {
    if (!ValidFrame(s.frame)) return kInvalidArgument;
    if (!fWidget) return kIllegalCallSequence;
    fState = s;
    auto* bar = static_cast<QProgressBar*>(fWidget.data());
    bar->setValue(std::clamp(s.value, 0, 1000));
    bar->setEnabled(s.enabled != 0);
    bar->setToolTip(ToQString(s.tooltip, 1023));
    bar->setGeometry(ToParentRect(fParent, s.frame));
    return kOK;
  }
  TResult GetIView(NSLumShell::IView**) override { return NSLumShell::kUnsupported; }
  TResult Release() override {
    delete this;
    return kOK;
  }
};

class CQtControls;
CQtControls* gControls = nullptr;

class CQtControls final : public ILumControls {
 public:
  IPushButtonView* CreatePushButtonView(NSLumShell::IView* parent, IPushButtonViewHandler* handler,
                                        const TPushButtonState& state, std::int32_t role,
                                        std::int32_t sizeCode, std::int32_t, std::int32_t, std::int32_t,
                                        const char* name, TResult* outResult) override {
    TResult ignored;
    TResult& result = outResult ? *outResult : ignored;
    QWidget* parentWidget = NSLumShellQt::GetViewWidget(parent);
    if (!parentWidget || !ValidFrame(state.frame)) {
      result = kInvalidArgument;
      return nullptr;
    }
    auto* button = new QPushButton(parentWidget);
    if (name) button->setObjectName(QString::fromUtf8(name));
    ApplyFontSize(button, sizeCode);
    button->setAutoDefault(false);
    if (role == kRoleOK) button->setDefault(true);
    auto* handle = new CPushButton(button, parent, handler);
    result = handle->SetState(state);
    button->show();
    return handle;
  }
  IStaticTextView* CreateStaticTextView(NSLumShell::IView* parent, const TStaticTextState& state,
                                        std::int32_t, const char* name, TResult* outResult) override {
    TResult ignored;
    TResult& result = outResult ? *outResult : ignored;
    QWidget* parentWidget = NSLumShellQt::GetViewWidget(parent);
    if (!parentWidget || !ValidFrame(state.frame)) {
      result = kInvalidArgument;
      return nullptr;
    }
    auto* label = new QLabel(parentWidget);
    if (name) label->setObjectName(QString::fromUtf8(name));
    auto* handle = new CStaticText(label, parent);
    result = handle->SetState(state);
    label->show();
    return handle;
  }
  IProgressView* CreateProgressView(NSLumShell::IView* parent, const TProgressState& state,
                                    std::int32_t sizeCode, std::int32_t, const char* name,
                                    TResult* outResult) override {
    TResult ignored;
    TResult& result = outResult ? *outResult : ignored;
    QWidget* parentWidget = NSLumShellQt::GetViewWidget(parent);
    if (!parentWidget || !ValidFrame(state.frame)) {
      result = kInvalidArgument;
      return nullptr;
    }
    auto* bar = new QProgressBar(parentWidget);
    if (name) bar->setObjectName(QString::fromUtf8(name));
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    ApplyFontSize(bar, sizeCode);
    auto* handle = new CProgress(bar, parent);
    result = handle->SetState(state);
    bar->show();
    return handle;
  }
  TResult Release() override {
    gControls = nullptr;
    delete this;
    return kOK;
  }
};

}  // namespace

NSLumControls::ILumControls* LumControls_Create(const char* interfaceName, NSLumShell::ILumShell* shell,
                                                NSLumShell::TResult* outResult) {
  NSLumShell::TResult ignored;
  NSLumShell::TResult& result = outResult ? *outResult : ignored;
  if (!interfaceName || std::string(interfaceName) != "ILumControls") {
    result = NSLumShell::kUnsupported;
    return nullptr;
  }
  if (!shell || !QApplication::instance()) {
    result = kIllegalCallSequence;
    return nullptr;
  }
  if (gControls) {
    result = kIllegalCallSequence;
    return nullptr;
  }
  gControls = new CQtControls();
  result = kOK;
  return gControls;
}
