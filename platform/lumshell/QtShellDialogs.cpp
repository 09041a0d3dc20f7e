// Modal dialogs of the Qt shell.
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

// Shows a modal dialog in a Qt widget and blocks its caller in a nested event loop until the
// dialog closes. ModalDialogOpened shows the widget, WaitUntilClosed runs the loop, and Closing
// hides the widget and quits that loop. The window and its widget point at each other, so the
// destructor cuts the widget's link back before deleting it.
CQtDialogWindow::CQtDialogWindow() : fWidget(new CDialogWidget(this)) {
  fWidget->setAttribute(Qt::WA_DeleteOnClose, false);
  fWidget->setWindowModality(Qt::ApplicationModal);
  fRoot = std::make_unique<CQtView>(fWidget.data(), nullptr, this, true);
}

// The behaviour above has gone already; the views the program holds lose
// their window before the widget goes.
CQtDialogWindow::~CQtDialogWindow() {
  OrphanViews();
  if (fWidget) {
    fWidget->fOwner = nullptr;
    delete fWidget.data();
  }
}

void CQtDialogWindow::Closing() {
  if (fWidget) fWidget->hide();
  if (fLoop) fLoop->quit();
}

TResult CQtModalDialog::GetWindow(IWindow** outWindow) {
  if (outWindow == nullptr) return kInvalidArgument;
  *outWindow = this;
  return kOK;
}

TResult CQtModalDialog::GetProperties(TModalDialogProperties* out) {
  if (out == nullptr) return kInvalidArgument;
  *out = fProperties;
  // Before the first show, a record without a frame width (left 0, right 0) is returned as set.
  // Otherwise the live geometry replaces its frame, width and height.
  if (fWidget && (fShown || fProperties.frameRight > fProperties.frameLeft)) ReadFrame(fWidget.data(), *out);
  return kOK;
}

TResult CQtModalDialog::SetProperties(const TModalDialogProperties& p) {
  const TResult result = ApplyProperties(fWidget.data(), p);
  // Kept only on success, so a rejected record leaves the previous one in force.
  if (result == kOK) fProperties = p;
  return result;
}

void CQtModalDialog::BehaviorActivated(bool active) {
  if (Answers()) fBehavior->WindowState(active ? 1 : 0);
}

void CQtModalDialog::BehaviorSizeChanged(const QSize& o, const QSize& n) {
  if (Answers()) fBehavior->DoSizeChanged(o.width(), o.height(), n.width(), n.height());
}

void CQtModalDialog::BehaviorMoved(const QPoint& p) {
  if (Answers()) fBehavior->WindowChange(p.x(), p.y());
}

void CDialogWidget::keyPressEvent(QKeyEvent* event) {
  // An Escape nobody took ends in QDialog's call to reject(), which is empty here, so it closes
  // nothing.
  if (!OfferKeyToWindow(fOwner, event)) QDialog::keyPressEvent(event);
}

void CDialogWidget::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && fOwner) NoteActivation(fOwner, isActiveWindow());
}

void CDialogWidget::closeEvent(QCloseEvent* event) { OfferCloseToWindow(fOwner, event); }

TResult CQtShell::RunModalDialog(IModalDialogCreator* creator, IWindow*, std::int32_t flag, std::int32_t) {
  if (creator == nullptr) return kInvalidArgument;
  return RunModal(new CQtModalDialog(), creator, flag);
}

void CQtShell::ModalDialogOpened(CShellWindow* window) {
  auto* dialog = static_cast<CQtDialogWindow*>(window);
  dialog->fWidget->show();
  dialog->fShown = true;
  if (fResponder == nullptr) return;
  const TScriptStep step = fResponder->AnswerDialog(dialog->fWidget->windowTitle().toStdU16String());
  if (step.action == TScriptStep::kNothing) return;
  // Answered from the loop, as a person would once the dialog shows.
  QPointer<CDialogWidget> target = dialog->fWidget;
  QTimer::singleShot(0, [this, target, step] {
    // The dialog may be gone when the timer fires; the guarded pointer is then null.
    if (target && target->fOwner) PerformStepOn(target->fOwner, step);
  });
}

void CQtShell::ModalRunReturning() { QApplication::processEvents(QEventLoop::AllEvents); }

TResult CQtShell::WaitUntilClosed(CShellWindow* window) {
  auto* dialog = static_cast<CQtDialogWindow*>(window);
  QEventLoop loop;
  // Closing reaches the loop through this pointer, which must be set before exec() and cleared
  // before the local loop dies.
  dialog->fLoop = &loop;
  loop.exec();
  dialog->fLoop = nullptr;
  return kOK;
}

}  // namespace NSLumShellQtBackend
