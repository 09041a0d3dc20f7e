// Alerts of the Qt shell.
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

void CAlertBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (fCancel) fCancel->click();
    event->accept();
    return;
  }
  QMessageBox::keyPressEvent(event);
}

void CAlertBox::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (fCancel && fChosen == nullptr) fCancel->click();
}

void CAlertBox::reject() {
  if (fCancel && fChosen == nullptr) fCancel->click();
}

TResult CQtShell::PlayAlertSound() {
  QApplication::beep();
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
  // Once a quit is under way nobody may be left to answer (a signal, the
  // end of the session): an alert that opens now is answered as Quit
  // answers the open ones, without waiting.
  if (IsQuittingNow()) box.fChosen = box.fCancel ? box.fCancel : pushed[0];

  std::function<void(int)> script;
  if (fResponder && box.fChosen == nullptr) {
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
  fOpenAlerts.push_back(&box);
  while (box.fChosen == nullptr) {
    box.exec();
    if (box.fGaveUp) break;
  }
  std::erase(fOpenAlerts, &box);
  if (box.fGaveUp) return kIllegalCallSequence;
  std::int32_t answer = kAlertAnswerFirst;
  if (box.fChosen == pushed[1]) answer = kAlertAnswerSecond;
  if (box.fChosen == pushed[2]) answer = kAlertAnswerThird;
  return listener->SetResult(answer);
}

}  // namespace NSLumShellQtBackend
