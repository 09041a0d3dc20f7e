// The lengthy operation of the program's long work (sample operations, the
// transient analysis, reading sample data, exports, Copy Loop): the work
// states a per-mille progress or a message; the window, throttling, the Stop
// button and the final sound are the base's.
#pragma once

#include "foundation/corvane/lengthy/LengthyOperation.h"

namespace NSSnipora {

class CSniporaLengthyOperation final : public NSCorvane::CSimpleLengthyOperation {
 public:
  CSniporaLengthyOperation(const TUTF16String& title, bool stopButtonEnabled);

  void SetProgress(std::int32_t perMille);
  void SetMessage(const TUTF16String& message);
  // Reports 1000, then the base's last update, sound and close.
  void Finish();

  const NSCorvane::CSimpleProgressInfo& GetProgressInfo() const noexcept { return fInfo; }

 private:
  NSCorvane::CSimpleProgressInfo fInfo;
};

}  // namespace NSSnipora
