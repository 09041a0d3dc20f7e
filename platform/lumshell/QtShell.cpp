// LumShell over Qt 6 Widgets: the shell object, its run loop, quitting,
// posted messages, idle ticks and the deletes it defers.
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

CQtShell* gShell = nullptr;
int gCallbackDepth = 0;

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
  qApp->removeEventFilter(&fRouter);
  if (fCapture.capture) fPendingCaptures.push_back(fCapture.capture);
  fCapture = {};
  // Dialogs still open belong to the shell and go with it.
  for (CQtWindow* window : fWindows) fPendingDeletes.push_back(window);
  fWindows.clear();
  FlushDeletes(true);
  if (fOverride) QGuiApplication::restoreOverrideCursor();
}

TResult CQtShell::Release() {
  gShell = nullptr;
  delete this;
  return kOK;
}

TResult CQtShell::Run(ILumShellRunBehavior* behavior, const TRunParameters& parameters) {
  if (behavior == nullptr) return kInvalidArgument;
  if (fRunning) return kIllegalCallSequence;
  fRunning = true;
  fRunBehavior = behavior;
  fQuitting = false;
  const QString name = ToQString(parameters.applicationName, 255);
  if (!name.isEmpty()) QApplication::setApplicationDisplayName(name);
  CSignalWatch signalWatch;
  std::unique_ptr<QSocketNotifier> notifier;
  if (signalWatch.ReadEnd() >= 0) {
    notifier = std::make_unique<QSocketNotifier>(signalWatch.ReadEnd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
      if (CSignalWatch::Drain()) AskToQuit();
    });
  }
  TResult result = kOK;
  {
    CCallback callback;
    result = behavior->OnStart();
  }
  if (result != kOK) {
    FlushDeletes();
    fRunBehavior = nullptr;
    fRunning = false;
    return result;
  }
  const auto activation =
      QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState state) {
        Report([&] {
          return fRunBehavior->OnActivate(state == Qt::ApplicationActive ? kApplicationActivated
                                                                         : kApplicationDeactivated);
        });
      });
  bool ownMenuBar = false;
  if (fMenuBar == nullptr && LumShell_CreateMenuBar(this, nullptr, &fMenuHandler, &fMenuBar) == kOK)
    ownMenuBar = true;
  if (fMenuBar) Report([&] { return fRunBehavior->SetUpMenus(fMenuBar); });
  for (; fUnscheduledMessages > 0; --fUnscheduledMessages) ScheduleMessages();
  // The files the desktop started the program with: one application
  // event, the first of the loop.
  if (NSLumShellLaunch::TakeLaunchEvent())
    QMetaObject::invokeMethod(
        qApp, [this] { Report([&] { return fRunBehavior->OnEvent(kEventOpenFile, 0, 0); }); },
        Qt::QueuedConnection);
  if (fQuitting) ScheduleQuitPass();
  fIdleTimer.start(0);
  QEventLoop loop;
  fMainLoop = &loop;
  if (!fEnded) loop.exec();
  fMainLoop = nullptr;
  fEnded = false;
  fIdleTimer.stop();
  QObject::disconnect(activation);
  Report([&] { return behavior->OnShutdown(); });
  FlushDeletes();
  if (ownMenuBar && fMenuBar) {
    fMenuBar->Release();
    fMenuBar = nullptr;
  }
  fRunBehavior = nullptr;
  fQuitting = false;
  fMessages.clear();
  fUnscheduledMessages = 0;
  fRunning = false;
  delete behavior;
  return kOK;
}

TResult CQtShell::GetRunBehavior(ILumShellRunBehavior** out) {
  if (out == nullptr) return kInvalidArgument;
  *out = fRunBehavior;
  return fRunBehavior ? kOK : kIllegalCallSequence;
}

TResult CQtShell::PostMessage(std::int32_t code, void* data) {
  fMessages.push_back({code, data});
  // One delivery per message, in posting order; before Run they wait for it.
  if (fRunning)
    ScheduleMessages();
  else
    ++fUnscheduledMessages;
  return kOK;
}

TResult CQtShell::Quit() {
  fQuitting = true;
  if (fRunning) ScheduleQuitPass();
  // An alert left open would hold the event that shows it, and so the
  // quit, for ever: it is answered with Cancel, else its default button.
  for (CAlertBox* box : fOpenAlerts) {
    QAbstractButton* answer = box->fCancel ? box->fCancel : box->defaultButton();
    if (answer != nullptr && box->fChosen == nullptr) answer->click();
  }
  return kOK;
}

TResult CQtShell::IsQuitting(std::int32_t* out) {
  if (out == nullptr) return kInvalidArgument;
  *out = fQuitting ? 1 : 0;
  return kOK;
}

TResult CQtShell::CancelQuit() {
  fQuitting = false;
  return kOK;
}

TResult CQtShell::ProcessEvents() {
  FlushDeletes();
  QApplication::processEvents(QEventLoop::AllEvents);
  return kOK;
}

TResult CQtShell::WakeUp() {
  if (fRunBehavior == nullptr || !fRunning) return kOK;
  // A wake-up from inside the tick must survive the re-arming that follows it.
  if (fInTick)
    fWoken = true;
  else
    fIdleTimer.start(0);
  return kOK;
}

TResult CQtShell::SetResourceFolder(const char* utf8Path) {
  if (utf8Path == nullptr) return kInvalidArgument;
  fResourceFolder = utf8Path;
  return kOK;
}

TResult CQtShell::GetResourceText(const char* path, ITextGetter* getter) {
  if (getter == nullptr) return kInvalidArgument;
  std::u16string text;
  const TResult result = NSLumShellCommon::ReadResourceText(fResourceFolder, path, &text);
  if (result != kOK) return result;
  return getter->SetText(text.c_str());
}

void CQtShell::ScheduleDelete(CQtWindow* window) {
  std::erase(fWindows, window);
  if (fCapture.window == window) EndCapture();
  fPendingDeletes.push_back(window);
  // Deleted once control is back in the loop, never inside the caller.
  FlushDeletesSoon();
}

void CQtShell::ScheduleDelete(IViewBehavior* behavior) {
  fPendingBehaviors.push_back(behavior);
  FlushDeletesSoon();
}

bool CQtShell::HasPendingDeletes() const noexcept {
  return !fPendingDeletes.empty() || !fPendingBehaviors.empty() || !fPendingCaptures.empty();
}

void CQtShell::FlushDeletes(bool evenInCallbacks) {
  if (gCallbackDepth > 0 && !evenInCallbacks) return;
  std::vector<IMouseCapture*> captures;
  captures.swap(fPendingCaptures);
  for (IMouseCapture* capture : captures) delete capture;
  std::vector<CQtWindow*> pending;
  pending.swap(fPendingDeletes);
  for (CQtWindow* window : pending) {
    if (window->fHeldByRun)
      fPendingDeletes.push_back(window);
    else
      delete window;
  }
  std::vector<IViewBehavior*> behaviors;
  behaviors.swap(fPendingBehaviors);
  for (IViewBehavior* behavior : behaviors) delete behavior;
}

void CQtShell::AskToQuit() {
  Report([&] { return fRunBehavior->OnQuitRequest(); });
}

void CQtShell::ScheduleMessages() {
  QMetaObject::invokeMethod(
      qApp,
      [] {
        if (gShell) gShell->DeliverMessage();
      },
      Qt::QueuedConnection);
}

void CQtShell::DeliverMessage() {
  if (fRunBehavior == nullptr || fMessages.empty()) return;
  const std::int32_t code = fMessages.front().first;
  void* const data = fMessages.front().second;
  fMessages.pop_front();
  Report([&] { return fRunBehavior->OnMessage(code, data); });
}

void CQtShell::ScheduleQuitPass() {
  QMetaObject::invokeMethod(
      qApp,
      [] {
        if (gShell) gShell->QuitPass();
      },
      Qt::QueuedConnection);
}

void CQtShell::QuitPass() {
  if (!fQuitting || !fRunning) return;
  // Windows that may hold unsaved work are asked to close; any of them can
  // cancel the quit.
  const std::vector<CQtWindow*> windows = fWindows;
  for (CQtWindow* window : windows) {
    if (window->Kind() == EWindowKind::kModal || !IsOpen(window)) continue;
    {
      CCallback callback;
      window->BehaviorCloseRequested(1);
    }
    if (!fQuitting) return;
  }
  fEnded = true;
  if (fMainLoop) fMainLoop->quit();
}

void CQtShell::IdleTick() {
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
  // A failure is the program's to report, once; the next tick comes as
  // it would have.
  if (result != kOK) {
    next = 100;
    if (fRunBehavior) {
      CCallback callback;
      fRunBehavior->OnError(result);
    }
  }
  if (fWoken) next = 0;
  if (next < 0) next = 0;
  if (next > 60000) next = 60000;
  // A wait of 0 would spin; a millisecond keeps the loop responsive and idle.
  fIdleTimer.start(static_cast<int>(next == 0 ? 1 : next));
}

void FlushDeletesSoon() {
  if (gShell && gShell->HasPendingDeletes())
    QTimer::singleShot(0, [] {
      if (gShell) gShell->FlushDeletes();
    });
}

QApplication* gApplication = nullptr;

}  // namespace NSLumShellQtBackend

using namespace NSLumShellQtBackend;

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
