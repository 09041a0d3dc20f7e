/*
 * Checks the mapping between C++ exceptions and the shell's result codes in both directions. One
 * test raises exceptions and translates them inside a handler; the other hands codes to
 * ThrowLumShellError and looks at what is raised. Where several codes share one exception type,
 * the target object type in the exception body tells them apart.
 */
#include "foundation/corvane/shell/LumShellUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

using namespace NSVorlith;
using NSLumShellUtils::ThrowLumShellError;
using NSLumShellUtils::TranslateExceptionToLumShellCode;

namespace {

// Translation has to happen inside the catch block, where the exception is still current. The 0 at
// the end means that nothing was raised, and no row expects it.
std::int32_t CodeOf(const std::function<void()>& raise) {
  try {
    raise();
  } catch (...) {
    return TranslateExceptionToLumShellCode();
  }
  return 0;
}

// Rebuilds the given exception with a target object type attached, which a plain throw of the same
// type would lack.
[[noreturn]] void RaiseWithTarget(const std::exception& e, const char* target) {
  RaiseException(CExceptionBuilder(TExceptionBody()).SetException(e).SetTargetObjectType(target));
}

TEST(LumShellResultCodes, ExceptionsBecomeShellCodes) {
  struct TCase {
    const char* name;
    std::function<void()> raise;
    std::int32_t code;
  };
  // The derived type must win over its base: invalid_argument is a logic_error, yet gives 12002
  // and not 12004. For XUnsupportedFormat the target decides: "api" gives 12010, "interface"
  // 12009, and "file" or no target 12006. A thrown int falls back to 12007.
  const TCase cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, 12001},
      {"invalid_argument", [] { throw std::invalid_argument("x"); }, 12002},
      {"illegal call sequence", [] { throw XIllegalCallSequence(""); }, 12003},
      {"logic_error", [] { throw std::logic_error("x"); }, 12004},
      {"format violation", [] { throw XFormatViolation(""); }, 12005},
      {"unsupported, api", [] { RaiseWithTarget(XUnsupportedFormat(""), "api"); }, 12010},
      {"unsupported, interface", [] { RaiseWithTarget(XUnsupportedFormat(""), "interface"); }, 12009},
      {"unsupported, file", [] { RaiseWithTarget(XUnsupportedFormat(""), "file"); }, 12006},
      {"unsupported", [] { throw XUnsupportedFormat(""); }, 12006},
      {"runtime_error", [] { throw std::runtime_error("x"); }, 12007},
      {"invariant", [] { throw XInvariantCorrupt(""); }, 12008},
      {"not an exception", [] { throw 42; }, 12007},
  };
  for (const TCase& c : cases) EXPECT_EQ(CodeOf(c.raise), c.code) << c.name;
  // A failure without a row travels packed above 100000 and comes back.
  const std::int32_t packed = CodeOf([] { throw XNotFound(""); });
  EXPECT_GT(packed, 100000);
  EXPECT_THROW(ThrowLumShellError(packed), XNotFound);
  EXPECT_EQ(TranslateExceptionToLumShellCode(), 12007);  // outside a handler
}

// EXPECT_THROW also accepts derived types, so the logic_error and runtime_error rows prove the
// family, not the exact type.
TEST(LumShellResultCodes, ShellCodesBecomeExceptions) {
  EXPECT_THROW(ThrowLumShellError(12001), std::bad_alloc);
  EXPECT_THROW(ThrowLumShellError(12002), std::invalid_argument);
  EXPECT_THROW(ThrowLumShellError(12003), XIllegalCallSequence);
  EXPECT_THROW(ThrowLumShellError(12004), std::logic_error);
  EXPECT_THROW(ThrowLumShellError(12005), XFormatViolation);
  EXPECT_THROW(ThrowLumShellError(12006), XUnsupportedFormat);
  EXPECT_THROW(ThrowLumShellError(12007), std::runtime_error);
  EXPECT_THROW(ThrowLumShellError(12008), XInvariantCorrupt);
  // Both codes raise the type that 12006 raises, so the target has to be checked as well.
  for (std::int32_t code : {12009, 12010}) {
    try {
      ThrowLumShellError(code);
      ADD_FAILURE();
    } catch (const XUnsupportedFormat& e) {
      EXPECT_TRUE(CExceptionBodyRef(e).HasTargetObjectType(code == 12009 ? "interface" : "api"));
    }
  }
  // A code that means nothing still raises, never returns.
  EXPECT_THROW(ThrowLumShellError(4711), std::exception);
}

}  // namespace
