// Raising the failures of the chunk layer through the exception builder, so
// that every one carries a body like any other failure of the program.
#pragma once

#include <string>

#include "foundation/vorlith/Vorlith.h"

namespace NSCorvane {
namespace NSChunkDetails {

template <class X>
[[noreturn]] void RaiseEmpty() {
  NSVorlith::TExceptionBody body{};
  NSVorlith::CExceptionBuilder builder(body);
  builder.SetException(X(std::string()));
  NSVorlith::RaiseException(builder);
}

[[noreturn]] inline void RaiseFormatViolation() { RaiseEmpty<NSVorlith::XFormatViolation>(); }
[[noreturn]] inline void RaiseIllegalCallSequence() { RaiseEmpty<NSVorlith::XIllegalCallSequence>(); }

}  // namespace NSChunkDetails
}  // namespace NSCorvane
