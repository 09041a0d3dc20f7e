// A progress window for the export benchmarks that never shows: nothing they
// run takes the three seconds after which one would open. Install it with
// NSCorvane::SetSimpleProgressWindowOpener(&NSBenchProgress::OpenNoWindow).
#pragma once

#include "foundation/corvane/lengthy/LengthyOperation.h"

namespace NSBenchProgress {

class CNoWindow final : public NSCorvane::CABCLengthyOperationWindow {
 public:
  bool IsModal() override { return true; }
  void Update(const NSCorvane::CABCProgressInfo*) override {}
  void Close() override {}
};

inline NSCorvane::CABCLengthyOperationWindow* OpenNoWindow(
    const NSCorvane::CSimpleLengthyOperationWindowData&) {
  static CNoWindow window;
  return &window;
}

}  // namespace NSBenchProgress
