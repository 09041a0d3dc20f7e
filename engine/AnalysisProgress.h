// What the transient analysis needs of the lengthy operation that runs it:
// per-mille progress, the user's stop request, the alert shown when it was
// stopped, and the final report. The document side drives it with the
// program's lengthy operation; tests drive it with a fake.
#pragma once

#include <cstdint>

class IAnalysisProgress {
 public:
  virtual ~IAnalysisProgress() = default;

  // Called once before the first frame.
  virtual void Begin() = 0;
  virtual void SetProgress(int32_t perMille) = 0;
  virtual bool IsStopRequested() = 0;
  // The analysis was stopped: the partial result stays, tell the user.
  virtual void ShowStoppedAlert() = 0;
  // The whole sample was analysed: final report of progress 1000.
  virtual void Finish() = 0;
  // Always the last call, after completion, a stop or a failure.
  virtual void Close() = 0;
};
