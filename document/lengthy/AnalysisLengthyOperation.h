// Runs the transient analysis under the program's lengthy operation: the
// "Analyze" progress window with its Stop button, and the alert that tells
// the user a stopped analysis kept what it had found.
#pragma once

#include <memory>

#include "document/lengthy/SniporaLengthyOperation.h"
#include "engine/AnalysisProgress.h"

namespace NSSnipora {

class CAnalysisLengthyOperation final : public IAnalysisProgress {
 public:
  CAnalysisLengthyOperation() = default;
  CAnalysisLengthyOperation(const CAnalysisLengthyOperation&) = delete;
  CAnalysisLengthyOperation& operator=(const CAnalysisLengthyOperation&) = delete;

  void Begin() override;
  void SetProgress(int32_t perMille) override;
  bool IsStopRequested() override;
  void ShowStoppedAlert() override;
  void Finish() override;
  void Close() override;

  // The operation while the analysis runs, for tests and the caller.
  CSniporaLengthyOperation* GetOperation() const { return fOperation.get(); }

 private:
  std::unique_ptr<CSniporaLengthyOperation> fOperation;
};

}  // namespace NSSnipora
