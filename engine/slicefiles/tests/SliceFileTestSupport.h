// Test helpers of the slice-loop file readers: media from bytes, a fake
// lengthy operation, and the outcome of a reading as its failure text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/slicefiles/QLP2Chunks.h"
#include "engine/slicefiles/SniporaFile.h"
#include "engine/slicefiles/tests/SliceFileBytes.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSSliceFileTest {

class CFakeOperation final : public ISampleReadProgress {
 public:
  void SetProgress(int32_t perMille) override { fProgress.push_back(perMille); }
  bool IsStopRequested() override {
    return fStopAfter >= 0 && static_cast<int>(fProgress.size()) > fStopAfter;
  }
  void Finish() override { ++fFinished; }

  std::vector<int32_t> fProgress;
  int fStopAfter = -1;  // stop once this many reports were made
  int fFinished = 0;
};

// "" when the action read the file, else the failure's class, its message
// and whether it carries the "qlp_file" target, e.g. "format: bad magic [qlp]".
inline std::string Outcome(const std::function<void()>& action) {
  auto describe = [](const char* kind, const std::exception& e) {
    const bool qlp = NSVorlith::CExceptionBodyRef(e).HasTargetObjectType(kQlpFileTargetType);
    return std::string(kind) + ": " + e.what() + (qlp ? " [qlp]" : "");
  };
  try {
    action();
    return "";
  } catch (const NSVorlith::XFormatViolation& e) {
    return describe("format", e);
  } catch (const NSVorlith::XUnsupportedFormat& e) {
    return describe("unsupported", e);
  } catch (const NSVorlith::XVersionTooNew& e) {
    return describe("too new", e);
  } catch (const NSVorlith::XAbort& e) {
    return describe("abort", e);
  } catch (const NSVorlith::NSVorlithDetails::XStdDomainError& e) {
    return describe("domain", e);
  } catch (const NSVorlith::XRead& e) {
    return describe("read", e);
  } catch (const std::exception& e) {
    return describe("other", e);
  }
}

}  // namespace NSSliceFileTest
