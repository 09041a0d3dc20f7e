/*
 * Gives a long job its feedback by the clock: a progress report must first pass a time filter, may
 * then trade the busy cursor for a window made by a virtual factory, and updates that window while
 * the shell handles events. Reports and bare event pumping keep separate last times. A stop is
 * remembered in the operation or asked of its window, and Finish or the destructor closes the
 * window.
 */
#include "foundation/corvane/lengthy/LengthyOperation.h"

#include "foundation/corvane/Time.h"

namespace NSCorvane {

namespace {
TMillisecondClock gClock = nullptr;
TSimpleProgressWindowOpener gOpener = nullptr;
}  // namespace

void SetLengthyOperationClock(TMillisecondClock clock) { gClock = clock; }
std::int64_t GetLengthyOperationTime() { return gClock ? gClock() : GetMillisecondCount(); }
void SetSimpleProgressWindowOpener(TSimpleProgressWindowOpener opener) { gOpener = opener; }

CLengthyOperation::CLengthyOperation()
    : fStartTime(GetLengthyOperationTime()),
      fLastReportTime(fStartTime),
      fLastEventTime(fStartTime),
      fBusyCursor(std::make_unique<NSLumShellUtils::CBusyCursor>()) {}

CLengthyOperation::~CLengthyOperation() {
  fBusyCursor.reset();
  try {
    CloseWindow();
  } catch (...) {
    // The work's own failure, if any, is what the user should hear about.
  }
}

// The pointer is cleared before Close, so a Close that throws or comes back here cannot lead to a
// second one.
void CLengthyOperation::CloseWindow() {
  CABCLengthyOperationWindow* window = fWindow;
  fWindow = nullptr;
  if (window) window->Close();
}

void CLengthyOperation::Progress(const CABCProgressInfo& info) {
  const std::int64_t now = GetLengthyOperationTime();
  // Exactly 100 ms is still too soon: after a report at 1000, one at 1100 is dropped and one at
  // 1101 passes.
  if (now <= fLastReportTime + kUpdateIntervalMs) return;
  if (fWindow == nullptr && now > fStartTime + fWindowDelay) {
    fBusyCursor.reset();
    fWindow = CreateProgressWindow(info);
  }
  if (fWindow) {
    fWindow->Update(&info);
    if (fWindow->IsModal())
      NSLumShellUtils::CheckLumShellResult(NSLumShellUtils::GetLumShell().ProcessEvents());
  }
  // Read again, so that time spent in the window and the events does not count towards the next
  // 100 ms.
  fLastReportTime = GetLengthyOperationTime();
}

void CLengthyOperation::ProcessEvents() {
  if (fWindow == nullptr || !fWindow->IsModal()) return;
  if (GetLengthyOperationTime() <= fLastEventTime + kUpdateIntervalMs) return;
  NSLumShellUtils::CheckLumShellResult(NSLumShellUtils::GetLumShell().ProcessEvents());
  fLastEventTime = GetLengthyOperationTime();
}

void CLengthyOperation::UpdateWindow(const CABCProgressInfo& info) {
  if (fWindow) fWindow->Update(&info);
}

bool CLengthyOperation::IsStopRequested() {
  if (fStopRequested) return true;
  return fWindow ? fWindow->IsStopRequested() : false;
}

void CLengthyOperation::RequestStop() { fStopRequested = true; }

CABCLengthyOperationWindow* CLengthyOperation::CreateProgressWindow(const CABCProgressInfo&) {
  return nullptr;
}

void CLengthyOperation::Finish(const CABCProgressInfo& lastInfo) {
  UpdateWindow(lastInfo);
  // If the sound raises, CloseWindow below is skipped and the destructor closes the window
  // instead.
  if (GetLengthyOperationTime() > fStartTime + kSoundAfterMs) NSLumShellUtils::PlayAlertSound();
  CloseWindow();
}

CSimpleLengthyOperation::CSimpleLengthyOperation(const TUTF16String& title) : fTitle(title) {}

CABCLengthyOperationWindow* CSimpleLengthyOperation::CreateProgressWindow(const CABCProgressInfo& firstInfo) {
  if (gOpener == nullptr) return nullptr;
  CSimpleLengthyOperationWindowData data;
  data.fTitle = fTitle;
  data.fFirstInfo = &firstInfo;
  return gOpener(data);
}

}  // namespace NSCorvane
