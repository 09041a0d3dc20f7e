/*
 * Holds one progress operation for the length of an analysis run: Begin creates it, SetProgress
 * and Finish pass through to it and do nothing while there is none, and Close destroys it.
 */
#include "document/lengthy/AnalysisLengthyOperation.h"

#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/resources/ResourceID.h"

namespace NSSnipora {

namespace {
constexpr int16_t kGroup = 129;
constexpr uint16_t kAnalyzingMessage = 20;
constexpr uint16_t kAnalysisStoppedAlert = 2012;
}  // namespace

void CAnalysisLengthyOperation::Begin() {
  fOperation = std::make_unique<CSniporaLengthyOperation>(u"Analyze", true);
  fOperation->SetMessage(
      NSLumShellUtils::GetResourceString(NSCorvane::MakeStringResourceID(kGroup, kAnalyzingMessage)));
}

void CAnalysisLengthyOperation::SetProgress(int32_t perMille) {
  if (fOperation) fOperation->SetProgress(perMille);
}

bool CAnalysisLengthyOperation::IsStopRequested() { return fOperation && fOperation->IsStopRequested(); }

void CAnalysisLengthyOperation::ShowStoppedAlert() {
  NSLumShellUtils::ShowAlert(NSCorvane::MakeAlertResourceID(kGroup, kAnalysisStoppedAlert), 0);
}

void CAnalysisLengthyOperation::Finish() {
  if (fOperation) fOperation->Finish();
}

// From here GetOperation returns null and IsStopRequested false, so a stop must be read before
// closing.
void CAnalysisLengthyOperation::Close() { fOperation.reset(); }

}  // namespace NSSnipora
