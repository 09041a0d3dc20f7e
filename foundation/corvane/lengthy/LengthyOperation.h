// Long work on the main thread: the work reports progress to a lengthy
// operation and polls whether the user wants to stop. The operation shows
// the busy cursor at once, a progress window only after 3000 ms, updates it
// at most every 100 ms while the shell processes events, and plays the alert
// sound when work that took longer than 30 s finishes.
#pragma once

#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/shell/LumShellUtils.h"

#include <cstdint>
#include <memory>

namespace NSCorvane {

class CABCProgressInfo {
 public:
  virtual ~CABCProgressInfo() = default;
};

class CSimpleProgressInfo final : public CABCProgressInfo {
 public:
  std::int32_t fProgress = 0;  // per mille
  TUTF16String fMessage;
  TUTF16String fStopButtonTitle;
  bool fStopButtonEnabled = true;
};

// The window of a lengthy operation. It belongs to the shell, which deletes
// it after it is closed; the operation only closes it.
class CABCLengthyOperationWindow {
 public:
  virtual ~CABCLengthyOperationWindow() = default;
  virtual bool IsModal() = 0;
  virtual void Update(const CABCProgressInfo* info) = 0;
  virtual void Close() = 0;
  virtual bool IsStopRequested() { return fStopRequested; }
  virtual void RequestStop() { fStopRequested = true; }

 private:
  bool fStopRequested = false;
};

// The clock of every lengthy operation, in milliseconds; tests put their own.
using TMillisecondClock = std::int64_t (*)();
void SetLengthyOperationClock(TMillisecondClock clock);  // null: the system's
std::int64_t GetLengthyOperationTime();

class CLengthyOperation {
 public:
  static constexpr std::int64_t kWindowDelayMs = 3000;
  static constexpr std::int64_t kUpdateIntervalMs = 100;
  static constexpr std::int64_t kSoundAfterMs = 30000;

  CLengthyOperation();
  virtual ~CLengthyOperation();
  CLengthyOperation(const CLengthyOperation&) = delete;
  CLengthyOperation& operator=(const CLengthyOperation&) = delete;

  virtual void Progress(const CABCProgressInfo& info);
  virtual void ProcessEvents();
  virtual void UpdateWindow(const CABCProgressInfo& info);
  virtual bool IsStopRequested();
  virtual void RequestStop();
  // Called once, when the window is due; the base shows none.
  virtual CABCLengthyOperationWindow* CreateProgressWindow(const CABCProgressInfo& firstInfo);

  // The last update without throttling, the sound after long work, the
  // window closed.
  void Finish(const CABCProgressInfo& lastInfo);

  bool HasWindow() const noexcept { return fWindow != nullptr; }

 private:
  void CloseWindow();

  CABCLengthyOperationWindow* fWindow = nullptr;
  std::int64_t fStartTime;
  std::int64_t fWindowDelay = kWindowDelayMs;
  std::int64_t fLastReportTime;
  std::int64_t fLastEventTime;
  bool fStopRequested = false;
  std::unique_ptr<NSLumShellUtils::CBusyCursor> fBusyCursor;
};

struct CSimpleLengthyOperationWindowData {
  TUTF16String fTitle;
  const CABCProgressInfo* fFirstInfo = nullptr;
};

// Opens the standard progress window for the data, or answers none; the GUI
// layer installs it once the widget library is open.
using TSimpleProgressWindowOpener = CABCLengthyOperationWindow* (*)(const CSimpleLengthyOperationWindowData&);
void SetSimpleProgressWindowOpener(TSimpleProgressWindowOpener opener);

class CSimpleLengthyOperation : public CLengthyOperation {
 public:
  explicit CSimpleLengthyOperation(const TUTF16String& title);
  CABCLengthyOperationWindow* CreateProgressWindow(const CABCProgressInfo& firstInfo) override;
  const TUTF16String& GetTitle() const noexcept { return fTitle; }

 private:
  TUTF16String fTitle;
};

}  // namespace NSCorvane
