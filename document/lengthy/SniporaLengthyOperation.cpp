/*
 * Keeps one progress record for the whole operation and hands all of it to the base on each
 * report, so a new message repeats the last per-mille value.
 */
#include "document/lengthy/SniporaLengthyOperation.h"

#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/resources/ResourceID.h"

namespace NSSnipora {

CSniporaLengthyOperation::CSniporaLengthyOperation(const TUTF16String& title, bool stopButtonEnabled)
    : CSimpleLengthyOperation(title) {
  fInfo.fStopButtonEnabled = stopButtonEnabled;
  fInfo.fStopButtonTitle = NSLumShellUtils::GetResourceString(NSCorvane::MakeStringResourceID(129, 10011));
  fInfo.fProgress = 0;
}

void CSniporaLengthyOperation::SetProgress(std::int32_t perMille) {
  fInfo.fProgress = perMille;
  Progress(fInfo);
}

void CSniporaLengthyOperation::SetMessage(const TUTF16String& message) {
  fInfo.fMessage = message;
  Progress(fInfo);
}

void CSniporaLengthyOperation::Finish() {
  // Stored before the base's Finish reads the record, so work that last reported 250 still ends at
  // 1000.
  fInfo.fProgress = 1000;
  CSimpleLengthyOperation::Finish(fInfo);
}

}  // namespace NSSnipora
