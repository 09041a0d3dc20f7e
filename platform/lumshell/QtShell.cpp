// LumShell over Qt 6 Widgets.
#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/QtShellAccess.h"
#include "platform/lumshell/ShellCommon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace NSLumShell;

namespace {

class CQtShell;
class CQtView;
class CQtModalDialog;

CQtShell* gShell = nullptr;
// How many of the program's callbacks are running: while one is, nothing it
// may still touch (a dialog it closed, a view it destroyed) is deleted, not
// even by a ProcessEvents that the callback's own work calls.
int gCallbackDepth = 0;
void FlushDeletesSoon();
using CCallback = NSLumShellQt::CCallbackScope;

QString ToQString(const char16_t* text, std::size_t limit) {
  const std::u16string copy = NSLumShellCommon::CopyText(text, limit);
  return QString::fromUtf16(copy.data(), static_cast<qsizetype>(copy.size()));
}

TKeyEvent ToKeyEvent(const QKeyEvent* event) {
  TKeyEvent key{};
  key.kind = 50;
  const Qt::KeyboardModifiers m = event->modifiers();
  if (m & Qt::ShiftModifier) key.modifiers |= kModifierShift;
  if (m & Qt::ControlModifier) key.modifiers |= kModifierCommand;
  if (m & Qt::AltModifier) key.modifiers |= kModifierOption;
  if (m & Qt::MetaModifier) key.modifiers |= kModifierControl;
  switch (event->key()) {
    case Qt::Key_Escape: key.keyCode = 27; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key.keyCode = 13; break;
    case Qt::Key_Period:
      key.keyCode = '.';
      key.text[0] = u'.';
      break;
    default: {
      const QString text = event->text();
      for (qsizetype i = 0; i < text.size() && i < 15; ++i) key.text[i] = text.at(i).unicode();
      key.keyCode = key.text[0] ? key.text[0] : static_cast<std::uint32_t>(event->key());
      // With Control held Qt hands a control character; the key itself is wanted.
      if (key.text[0] != 0 && key.text[0] < 32 && event->key() < 0x80) {
        key.text[0] = static_cast<char16_t>(QChar(event->key()).toLower().unicode());
        key.text[1] = 0;
        key.keyCode = key.text[0];
      }
    }
  }
  return key;
}

// The widget of a view: draws through its behaviour and hands keys to it.
class CViewWidget : public QWidget {
 public:
  CViewWidget(QWidget* parent, CQtView* view) : QWidget(parent), fView(view) {}
  CQtView* fView;

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class CQtView final : public IView {
 public:
  CQtView(QWidget* widget, CQtView* parent, IWindow* window, bool adopted)
      : fWidget(widget), fParent(parent), fWindow(window), fAdopted(adopted) {
    fRecord.flags = 1;
    fRecord.drawMode = 4701;
  }

  TResult GetViewRecord(TViewRecord* outRecord) override {
    if (outRecord == nullptr) return kInvalidArgument;
    *outRecord = fRecord;
    return kOK;
  }
  TResult SetViewRecord(const TViewRecord& record) override {
    if (record.right < record.left || record.bottom < record.top) return kInvalidArgument;
    fRecord = record;
    Apply();
    return kOK;
  }
  TResult MoveBy(std::int32_t dx, std::int32_t dy) override {
    fRecord.left += dx;
    fRecord.right += dx;
    fRecord.top += dy;
    fRecord.bottom += dy;
    Apply();
    return kOK;
  }
  TResult SetHelpText(const char16_t* text) override {
    if (fWidget) fWidget->setToolTip(ToQString(text, 1023));
    return kOK;
  }
  TResult GetWindow(IWindow** outWindow) override {
    if (outWindow == nullptr) return kInvalidArgument;
    *outWindow = fWindow;
    return fWindow ? kOK : kIllegalCallSequence;
  }
  TResult IsWindowActive(std::int32_t* outActive) override {
    if (outActive == nullptr) return kInvalidArgument;
    *outActive = fWidget && fWidget->isActiveWindow() ? 1 : 0;
    return kOK;
  }
  TResult Detach() override;
  TResult Destroy() override;

  QPoint ContentOrigin() const { return fAdopted ? QPoint(0, 0) : QPoint(fRecord.left, fRecord.top); }
  void Apply() {
    if (!fWidget || fAdopted) return;
    const QPoint parentOrigin = fParent ? fParent->ContentOrigin() : QPoint(0, 0);
    fWidget->setGeometry(fRecord.left - parentOrigin.x(), fRecord.top - parentOrigin.y(),
                         fRecord.right - fRecord.left, fRecord.bottom - fRecord.top);
    fWidget->setEnabled((fRecord.flags & 1) != 0);
    fWidget->setFocusPolicy((fRecord.flags & 2) ? Qt::StrongFocus : Qt::NoFocus);
  }

  // Survives Qt deleting the widget (a closed window takes its children along).
  QPointer<QWidget> fWidget;
  CQtView* fParent;
  IWindow* fWindow;
  bool fAdopted;
  TViewRecord fRecord{};
  IViewBehavior* fBehavior = nullptr;
};

void CViewWidget::paintEvent(QPaintEvent*) {
  if (fView && fView->fBehavior) {
    CCallback callback;
    QPainter painter(this);
    fView->fBehavior->DoDraw(&painter);
  }
}

void CViewWidget::keyPressEvent(QKeyEvent* event) {
  std::int32_t handled = 0;
  if (fView && fView->fBehavior) {
    CCallback callback;
    fView->fBehavior->DoKeyDown(ToKeyEvent(event), &handled);
  }
  if (!handled) QWidget::keyPressEvent(event);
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

class CDialogWidget : public QDialog {
 public:
  explicit CDialogWidget(CQtModalDialog* owner) : fOwner(owner) {}
  CQtModalDialog* fOwner;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override {}
};

class CQtModalDialog final : public IModalDialog, public IWindow {
 public:
  CQtModalDialog() : fWidget(new CDialogWidget(this)) {
    fWidget->setAttribute(Qt::WA_DeleteOnClose, false);
    fWidget->setWindowModality(Qt::ApplicationModal);
    fRoot = std::make_unique<CQtView>(fWidget.data(), nullptr, this, true);
  }
  ~CQtModalDialog() {
    delete fBehavior;
    fBehavior = nullptr;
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
    return kOK;
  }
  TResult SetProperties(const TModalDialogProperties& p) override {
    if (p.width < 0 || p.height < 0 || (p.windowKind != 2200 && p.windowKind != 2201))
      return kInvalidArgument;
    fProperties = p;
    fWidget->setWindowTitle(ToQString(p.title, 1023));
    if (p.width > 0 && p.height > 0) {
      if (p.minWidth > 0 && p.minWidth == p.maxWidth && p.minHeight == p.maxHeight)
        fWidget->setFixedSize(p.width, p.height);
      else
        fWidget->resize(p.width, p.height);
    }
    if (p.frameRight > p.frameLeft) fWidget->move(p.frameLeft, p.frameTop);
    return kOK;
  }
  TResult Close() override;

  // IWindow
  TResult GetRootView(IView** outView) override {
    if (outView == nullptr) return kInvalidArgument;
    *outView = fRoot.get();
    return kOK;
  }
  TResult IsActive(std::int32_t* outActive) override {
    if (outActive == nullptr) return kInvalidArgument;
    *outActive = fWidget && fWidget->isActiveWindow() ? 1 : 0;
    return kOK;
  }
  TResult ContentToFrameRect(const TIntRect& content, TIntRect* outFrame) override {
    if (outFrame == nullptr) return kInvalidArgument;
    *outFrame = content;  // frames are drawn by the window system around the content
    return kOK;
  }
  TResult FrameToContentRect(const TIntRect& frame, TIntRect* outContent) override {
    if (outContent == nullptr) return kInvalidArgument;
    *outContent = frame;
    return kOK;
  }

  QPointer<CDialogWidget> fWidget;
  std::unique_ptr<CQtView> fRoot;
  IModalDialogBehavior* fBehavior = nullptr;
  TModalDialogProperties fProperties{};
  QEventLoop* fLoop = nullptr;
  bool fClosed = false;
};

void CDialogWidget::keyPressEvent(QKeyEvent* event) {
  std::int32_t handled = 0;
  if (fOwner && fOwner->fBehavior) {
    CCallback callback;
    fOwner->fBehavior->DoKeyDown(ToKeyEvent(event), &handled);
  }
  if (!handled) QDialog::keyPressEvent(event);
}

void CDialogWidget::closeEvent(QCloseEvent* event) {
  // The program decides whether a close request closes the dialog.
  event->ignore();
  if (fOwner && fOwner->fBehavior && !fOwner->fClosed) {
    CCallback callback;
    fOwner->fBehavior->DoCloseRequested(0);
  }
}

class CQtCursor final : public ICursor {
 public:
  explicit CQtCursor(Qt::CursorShape shape) : fShape(shape) {}
  TResult Release() override {
    delete this;
    return kOK;
  }
  Qt::CursorShape fShape;
};

class CQtShell final : public ILumShell {
 public:
  CQtShell() {
    fIdleTimer.setSingleShot(true);
    QObject::connect(&fIdleTimer, &QTimer::timeout, [this] { IdleTick(); });
  }
  ~CQtShell() {
    // Dialogs still open belong to the shell and go with it.
    for (CQtModalDialog* dialog : fDialogs) fPendingDeletes.push_back(dialog);
    fDialogs.clear();
    FlushDeletes(true);
    if (fOverride) QGuiApplication::restoreOverrideCursor();
  }

  TResult Release() override {
    gShell = nullptr;
    delete this;
    return kOK;
  }

  TResult Run(ILumShellRunBehavior* behavior) override {
    if (behavior == nullptr) return kInvalidArgument;
    if (fRunBehavior != nullptr) return kIllegalCallSequence;
    fRunBehavior = behavior;
    TResult result = behavior->OnStart();
    if (result == kOK) {
      fIdleTimer.start(0);
      QApplication::exec();
      fIdleTimer.stop();
      result = behavior->OnShutdown();
    }
    FlushDeletes();
    fRunBehavior = nullptr;
    return result;
  }
  TResult Quit() override {
    QApplication::exit(0);
    return kOK;
  }
  TResult ProcessEvents() override {
    FlushDeletes();
    QApplication::processEvents(QEventLoop::AllEvents);
    return kOK;
  }
  TResult WakeUp() override {
    if (fRunBehavior == nullptr) return kOK;
    // A wake-up from inside the tick must survive the re-arming that follows it.
    if (fInTick)
      fWoken = true;
    else
      fIdleTimer.start(0);
    return kOK;
  }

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
    switch (cursorId) {
      case kCursorBusy: *outCursor = new CQtCursor(Qt::WaitCursor); return kOK;
      case kCursorGrip: *outCursor = new CQtCursor(Qt::OpenHandCursor); return kOK;
      default: *outCursor = nullptr; return kInvalidArgument;
    }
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
  TResult UpdateCursor() override { return kOK; }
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

  TResult CreateView(IViewCreator* creator, IView* parent, const char* name, IView** outView) override {
    if (creator == nullptr || parent == nullptr || outView == nullptr) return kInvalidArgument;
    auto* parentView = static_cast<CQtView*>(parent);
    if (!parentView->fWidget) return kIllegalCallSequence;
    auto view = std::make_unique<CQtView>(nullptr, parentView, parentView->fWindow, false);
    auto* widget = new CViewWidget(parentView->fWidget, view.get());
    if (name) widget->setObjectName(QString::fromUtf8(name));
    view->fWidget = widget;
    IViewBehavior* behavior = nullptr;
    const TResult result = creator->CreateBehavior(view.get(), &behavior);
    if (result != kOK) {
      delete widget;
      return result;
    }
    view->fBehavior = behavior;
    widget->show();
    *outView = view.release();
    return kOK;
  }

  TResult RunModalDialog(IModalDialogCreator* creator, IWindow*, std::int32_t flag, std::int32_t) override {
    if (creator == nullptr) return kInvalidArgument;
    auto* dialog = new CQtModalDialog();
    TResult result = kLogicError;
    IModalDialogBehavior* behavior = creator->Create(dialog, &result);
    if (result != kOK || behavior == nullptr) {
      delete dialog;
      return result == kOK ? kLogicError : result;
    }
    dialog->fBehavior = behavior;
    fDialogs.push_back(dialog);
    dialog->fWidget->show();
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
      QApplication::processEvents(QEventLoop::AllEvents);
      return kOK;
    }
    if (!dialog->fClosed) {
      QEventLoop loop;
      dialog->fLoop = &loop;
      loop.exec();
      dialog->fLoop = nullptr;
    }
    FlushDeletes();
    return kOK;
  }

  void ScheduleDelete(CQtModalDialog* dialog) {
    std::erase(fDialogs, dialog);
    fPendingDeletes.push_back(dialog);
    // Deleted once control is back in the loop, never inside the caller.
    FlushDeletesSoon();
  }
  void ScheduleDelete(IViewBehavior* behavior) {
    fPendingBehaviors.push_back(behavior);
    FlushDeletesSoon();
  }
  bool HasPendingDeletes() const noexcept { return !fPendingDeletes.empty() || !fPendingBehaviors.empty(); }
  void FlushDeletes(bool evenInCallbacks = false) {
    if (gCallbackDepth > 0 && !evenInCallbacks) return;
    std::vector<CQtModalDialog*> pending;
    pending.swap(fPendingDeletes);
    for (CQtModalDialog* dialog : pending) delete dialog;
    std::vector<IViewBehavior*> behaviors;
    behaviors.swap(fPendingBehaviors);
    for (IViewBehavior* behavior : behaviors) delete behavior;
  }

  bool PerformStepOn(CQtModalDialog* dialog, const TScriptStep& step) {
    if (!dialog->fWidget) return false;
    return PerformStepOnWidget(dialog->fWidget, step);
  }
  static bool PerformStepOnWidget(QWidget* widget, const TScriptStep& step);

  std::string fResourceFolder;
  ILumShellRunBehavior* fRunBehavior = nullptr;
  QTimer fIdleTimer;
  bool fOverride = false;
  bool fInTick = false;
  bool fWoken = false;
  int fCommandStatusGeneration = 0;
  IScriptedResponder* fResponder = nullptr;
  std::vector<CQtModalDialog*> fDialogs;
  std::vector<CQtModalDialog*> fPendingDeletes;
  std::vector<IViewBehavior*> fPendingBehaviors;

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
    if (result != kOK) next = 100;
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

void FlushDeletesSoon() {
  if (gShell && gShell->HasPendingDeletes())
    QTimer::singleShot(0, [] {
      if (gShell) gShell->FlushDeletes();
    });
}

TResult CQtView::Detach() {
  if (auto* widget = dynamic_cast<CViewWidget*>(fWidget.data())) widget->fView = nullptr;
  fBehavior = nullptr;
  return kOK;
}

TResult CQtView::Destroy() {
  if (fAdopted) return kIllegalCallSequence;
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

  std::function<void(int)> script;
  if (fResponder) {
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
  while (box.fChosen == nullptr) {
    box.exec();
    if (box.fGaveUp) return kIllegalCallSequence;
  }
  std::int32_t answer = kAlertAnswerFirst;
  if (box.fChosen == pushed[1]) answer = kAlertAnswerSecond;
  if (box.fChosen == pushed[2]) answer = kAlertAnswerThird;
  return listener->SetResult(answer);
}

QApplication* gApplication = nullptr;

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
  auto* dialog = static_cast<CQtModalDialog*>(window);
  const bool done = static_cast<CQtShell*>(shell)->PerformStepOn(dialog, step);
  QApplication::processEvents(QEventLoop::AllEvents);
  return done;
}

bool SaveWindowImage(IWindow* window, const char* pngPath) {
  if (window == nullptr || pngPath == nullptr) return false;
  auto* dialog = static_cast<CQtModalDialog*>(window);
  if (!dialog->fWidget) return false;
  const QImage image = dialog->fWidget->grab().toImage();
  return !image.isNull() && image.save(QString::fromUtf8(pngPath), "PNG");
}

}  // namespace NSLumShell

namespace NSLumShellQt {

CCallbackScope::CCallbackScope() noexcept { ++gCallbackDepth; }
CCallbackScope::~CCallbackScope() {
  if (--gCallbackDepth == 0) FlushDeletesSoon();
}

QWidget* GetViewWidget(IView* view) { return view ? static_cast<CQtView*>(view)->fWidget.data() : nullptr; }

QPoint GetViewContentOrigin(IView* view) {
  return view ? static_cast<CQtView*>(view)->ContentOrigin() : QPoint(0, 0);
}

QRect ContentToParentRect(IView* parent, const QRect& contentRect) {
  return contentRect.translated(-GetViewContentOrigin(parent));
}

}  // namespace NSLumShellQt
