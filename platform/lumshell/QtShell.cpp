// LumShell over Qt 6 Widgets: the shell object and its run loop over the
// shell core's rules (quitting, posted messages, idle ticks, deferred deletes).
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

// Set by LumShell_Create and cleared by Release. The queued calls below look it up when they run
// instead of capturing the shell, so one that arrives after Release finds null and does nothing.
CQtShell* gShell = nullptr;

// The timer starts on the first call, so elapsed times count from that call and not from the start
// of the program.
QElapsedTimer& Clock() {
  static QElapsedTimer clock = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  return clock;
}

CQtShell::CQtShell() : fRouter(this) {
  fIdleTimer.setSingleShot(true);
  QObject::connect(&fIdleTimer, &QTimer::timeout, [this] { IdleTick(); });
  qApp->installEventFilter(&fRouter);
}

CQtShell::~CQtShell() {
  // The filter comes off before the deletes, so events they raise in Qt no longer pass through
  // fRouter.
  qApp->removeEventFilter(&fRouter);
  DeleteEverything();
  if (fOverride) QGuiApplication::restoreOverrideCursor();
}

TResult CQtShell::Release() {
  gShell = nullptr;
  return CShellCore::Release();
}

TResult CQtShell::Run(ILumShellRunBehavior* behavior, const TRunParameters& parameters) {
  if (behavior == nullptr) return kInvalidArgument;
  if (IsRunning()) return kIllegalCallSequence;
  RunStarting(behavior);
  const QString name = ToQString(parameters.applicationName, 255);
  if (!name.isEmpty()) QApplication::setApplicationDisplayName(name);
  NSLumShellCore::CSignalWatch signalWatch;
  std::unique_ptr<QSocketNotifier> notifier;
  if (signalWatch.ReadEnd() >= 0) {
    notifier = std::make_unique<QSocketNotifier>(signalWatch.ReadEnd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
      if (NSLumShellCore::CSignalWatch::Drain()) AskToQuit();
    });
  }
  // The inner block ends the callback scope before the result is looked at, so that FlushDeletes
  // on the failure path does not run inside a callback.
  TResult result = kOK;
  {
    CCallback callback;
    result = behavior->OnStart();
  }
  // A failed start ends here without OnShutdown, and the behavior is not deleted: it stays the
  // caller's. Only a run that reaches the end of this method deletes it.
  if (result != kOK) {
    FlushDeletes();
    RunEnded();
    return result;
  }
  const auto activation =
      QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState state) {
        Report([&] {
          return RunBehavior()->OnActivate(state == Qt::ApplicationActive ? kApplicationActivated
                                                                          : kApplicationDeactivated);
        });
      });
  // A bar set through SetMenuBar before this point is used as it is and outlives the run. Only a
  // bar made here is released after the loop.
  bool ownMenuBar = false;
  if (fMenuBar == nullptr && LumShell_CreateMenuBar(this, nullptr, MenuHandler(), &fMenuBar) == kOK)
    ownMenuBar = true;
  if (fMenuBar) Report([&] { return RunBehavior()->SetUpMenus(fMenuBar); });
  ScheduleWaitingMessages();
  // The files the desktop started the program with: one application
  // event, the first of the loop.
  if (NSLumShellLaunch::TakeLaunchEvent())
    QMetaObject::invokeMethod(
        qApp, [this] { Report([&] { return RunBehavior()->OnEvent(kEventOpenFile, 0, 0); }); },
        Qt::QueuedConnection);
  // A quit asked for during OnStart or SetUpMenus had no loop to stop. Its pass is queued, so it
  // runs once fMainLoop is set and QuitPassEnded can reach it.
  if (IsQuittingNow()) ScheduleQuitPass();
  fIdleTimer.start(0);
  QEventLoop loop;
  fMainLoop = &loop;
  // QEventLoop::quit has no effect on a loop that has not begun, so a run that has already ended
  // must not enter exec, which would wait for a quit that had gone by.
  if (!HasEnded()) loop.exec();
  fMainLoop = nullptr;
  fIdleTimer.stop();
  QObject::disconnect(activation);
  Report([&] { return behavior->OnShutdown(); });
  FlushDeletes();
  if (ownMenuBar && fMenuBar) {
    fMenuBar->Release();
    fMenuBar = nullptr;
  }
  RunEnded();
  delete behavior;
  return kOK;
}

TResult CQtShell::Quit() {
  CShellCore::Quit();
  // An alert left open would hold the event that shows it, and so the
  // quit, for ever: it is answered with Cancel, else its default button.
  for (CAlertBox* box : fOpenAlerts) {
    QAbstractButton* answer = box->fCancel ? box->fCancel : box->defaultButton();
    // A click sets fChosen through the box's buttonClicked signal. The box leaves fOpenAlerts only
    // when ShowAlert resumes after its exec, so the list does not change under this loop.
    if (answer != nullptr && box->fChosen == nullptr) answer->click();
  }
  return kOK;
}

TResult CQtShell::ProcessEvents() {
  FlushDeletes();
  QApplication::processEvents(QEventLoop::AllEvents);
  return kOK;
}

TResult CQtShell::WakeUp() {
  if (RunBehavior() == nullptr || !IsRunning()) return kOK;
  // A wake-up from inside the tick is the tick's to honour.
  if (!NoteWakeUp()) fIdleTimer.start(0);
  return kOK;
}

void CQtShell::ScheduleMessage() {
  QMetaObject::invokeMethod(
      qApp,
      [] {
        if (gShell) gShell->DeliverMessage();
      },
      Qt::QueuedConnection);
}

void CQtShell::ScheduleQuitPass() {
  QMetaObject::invokeMethod(
      qApp,
      [] {
        if (gShell) gShell->QuitPass();
      },
      Qt::QueuedConnection);
}

void CQtShell::QuitPassEnded() {
  if (fMainLoop) fMainLoop->quit();
}

// Deleted once control is back in the loop, never inside the caller.
void CQtShell::DeletesWaiting() {
  if (HasPendingDeletes())
    QTimer::singleShot(0, [] {
      if (gShell) gShell->FlushDeletes();
    });
}

void CQtShell::IdleTick() {
  // The timer is single-shot: without a behavior it is not started again and the ticks stop.
  // Otherwise the core's answer is the delay in milliseconds until the next one.
  if (RunBehavior() == nullptr) return;
  fIdleTimer.start(static_cast<int>(CShellCore::IdleTick()));
}

QApplication* gApplication = nullptr;

}  // namespace NSLumShellQtBackend

using namespace NSLumShellQtBackend;

NSLumShell::ILumShell* LumShell_Create(const char* interfaceName, TResult* outResult) {
  TResult ignored;
  TResult& result = outResult ? *outResult : ignored;
  result = NSLumShellCore::CShellCore::MayCreate(interfaceName);
  if (result != kOK) return nullptr;
  if (QApplication::instance() == nullptr) {
    // QApplication keeps references to argc and argv for its whole life, so they are static and
    // not locals of this call. A QApplication that already exists is used instead, and
    // gApplication then stays null.
    static int argc = 1;
    static char name[] = "snipora";
    static char* argv[] = {name, nullptr};
    gApplication = new QApplication(argc, argv);
  }
  gShell = new CQtShell();
  return gShell;
}
