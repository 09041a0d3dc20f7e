// The exception family of the program. Each class stands for one failure code;
// any of them may carry a shared exception body (see ExceptionBodies.h) that
// holds the chain of what failed and the context added on the way up.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "foundation/vorlith/FailureRecords.h"

namespace NSVorlith {
namespace NSVorlithDetails {

// Holds one reference to a body id; copies take their own reference, so a
// body lives as long as any copy of any exception raised from it.
class CExceptionBodyRefMixin {
 public:
  CExceptionBodyRefMixin() noexcept = default;
  // A failure to take the reference (no storage installed) leaves no body.
  explicit CExceptionBodyRefMixin(const std::uint32_t& bodyId) noexcept;
  CExceptionBodyRefMixin(const CExceptionBodyRefMixin& other) noexcept;
  CExceptionBodyRefMixin& operator=(const CExceptionBodyRefMixin& other) noexcept;
  ~CExceptionBodyRefMixin();

  // The id held, without a new reference (kNoExceptionBodyId when none).
  std::uint32_t GetHeldExceptionBodyId() const noexcept { return fBodyId; }
  void AssignExceptionBodyId(std::uint32_t bodyId) noexcept;

 private:
  std::uint32_t fBodyId = kNoExceptionBodyId;
};

}  // namespace NSVorlithDetails

#define SNIPORA_VORLITH_DECLARE_EXCEPTION(Name, Base)                         \
  class Name : public Base, public NSVorlithDetails::CExceptionBodyRefMixin { \
   public:                                                                    \
    Name() : Base(std::string()) {}                                           \
    explicit Name(const std::string& message) : Base(message) {}              \
    Name(const std::uint32_t& bodyId, const std::string& message)             \
        : Base(message), NSVorlithDetails::CExceptionBodyRefMixin(bodyId) {}  \
  };

#define SNIPORA_VORLITH_DECLARE_MESSAGE_EXCEPTION(Name)                                 \
  class Name : public std::exception, public NSVorlithDetails::CExceptionBodyRefMixin { \
   public:                                                                              \
    Name() = default;                                                                   \
    explicit Name(const std::string& message) : fMessage(message) {}                    \
    Name(const std::uint32_t& bodyId, const std::string& message)                       \
        : NSVorlithDetails::CExceptionBodyRefMixin(bodyId), fMessage(message) {}        \
    const char* what() const noexcept override { return fMessage.c_str(); }             \
                                                                                        \
   private:                                                                             \
    std::string fMessage;                                                               \
  };

namespace NSVorlithDetails {
SNIPORA_VORLITH_DECLARE_MESSAGE_EXCEPTION(XStdException)                       // 6, 7
SNIPORA_VORLITH_DECLARE_MESSAGE_EXCEPTION(XTunneledError)                      // 8
SNIPORA_VORLITH_DECLARE_EXCEPTION(XStdLogicError, std::logic_error)            // 9
SNIPORA_VORLITH_DECLARE_EXCEPTION(XStdDomainError, std::domain_error)          // 10
SNIPORA_VORLITH_DECLARE_EXCEPTION(XStdInvalidArgument, std::invalid_argument)  // 11
SNIPORA_VORLITH_DECLARE_EXCEPTION(XStdLengthError, std::length_error)          // 12
SNIPORA_VORLITH_DECLARE_EXCEPTION(XStdOutOfRange, std::out_of_range)           // 13
SNIPORA_VORLITH_DECLARE_EXCEPTION(XStdRuntimeError, std::runtime_error)        // 17
SNIPORA_VORLITH_DECLARE_EXCEPTION(XStdOverflowError, std::overflow_error)      // 18
SNIPORA_VORLITH_DECLARE_EXCEPTION(XStdUnderflowError, std::underflow_error)    // 19
SNIPORA_VORLITH_DECLARE_EXCEPTION(XStdRangeError, std::range_error)            // 20

// 16; a memory failure has no message of its own.
class XStdBadAlloc : public std::bad_alloc, public CExceptionBodyRefMixin {
 public:
  XStdBadAlloc() = default;
  explicit XStdBadAlloc(const std::uint32_t& bodyId) : CExceptionBodyRefMixin(bodyId) {}
};
}  // namespace NSVorlithDetails

SNIPORA_VORLITH_DECLARE_EXCEPTION(XIllegalCallSequence, std::logic_error)  // 14
SNIPORA_VORLITH_DECLARE_EXCEPTION(XInvariantCorrupt, std::logic_error)     // 15
SNIPORA_VORLITH_DECLARE_EXCEPTION(XUnsupportedFormat, std::runtime_error)  // 21
SNIPORA_VORLITH_DECLARE_EXCEPTION(XFormatViolation, std::runtime_error)    // 22
SNIPORA_VORLITH_DECLARE_EXCEPTION(XVersionTooOld, std::runtime_error)      // 23
SNIPORA_VORLITH_DECLARE_EXCEPTION(XVersionTooNew, std::runtime_error)      // 24
SNIPORA_VORLITH_DECLARE_EXCEPTION(XRead, std::runtime_error)               // 25
SNIPORA_VORLITH_DECLARE_EXCEPTION(XWrite, std::runtime_error)              // 26
SNIPORA_VORLITH_DECLARE_EXCEPTION(XOutOfSpace, std::runtime_error)         // 27
SNIPORA_VORLITH_DECLARE_EXCEPTION(XOutOfItems, std::runtime_error)         // 28
SNIPORA_VORLITH_DECLARE_EXCEPTION(XCreate, std::runtime_error)             // 29
SNIPORA_VORLITH_DECLARE_EXCEPTION(XOpen, std::runtime_error)               // 30
SNIPORA_VORLITH_DECLARE_EXCEPTION(XClose, std::runtime_error)              // 31
SNIPORA_VORLITH_DECLARE_EXCEPTION(XDelete, std::runtime_error)             // 32
SNIPORA_VORLITH_DECLARE_EXCEPTION(XResolve, std::runtime_error)            // 33
SNIPORA_VORLITH_DECLARE_EXCEPTION(XNotFound, std::runtime_error)           // 34
SNIPORA_VORLITH_DECLARE_EXCEPTION(XAlreadyExists, std::runtime_error)      // 35
SNIPORA_VORLITH_DECLARE_EXCEPTION(XPermission, std::runtime_error)         // 36
SNIPORA_VORLITH_DECLARE_EXCEPTION(XLocked, std::runtime_error)             // 37
SNIPORA_VORLITH_DECLARE_EXCEPTION(XReadOnly, std::runtime_error)           // 38
SNIPORA_VORLITH_DECLARE_EXCEPTION(XNotReady, std::runtime_error)           // 39
SNIPORA_VORLITH_DECLARE_EXCEPTION(XTimeout, std::runtime_error)            // 40
SNIPORA_VORLITH_DECLARE_EXCEPTION(XAbort, std::runtime_error)              // 41
SNIPORA_VORLITH_DECLARE_EXCEPTION(XSilentAbort, std::runtime_error)        // 42
SNIPORA_VORLITH_DECLARE_MESSAGE_EXCEPTION(XUnitTestFailure)                // 43

#undef SNIPORA_VORLITH_DECLARE_EXCEPTION
#undef SNIPORA_VORLITH_DECLARE_MESSAGE_EXCEPTION

// The failure code of an exception's class (5 for null); the exception's
// `what` text goes to *message when message is given ("" for null).
std::int32_t GetFailureCode(const std::exception* exception, const char** message = nullptr) noexcept;

// Throws the class of a failure code with that body and message; a code
// outside 6..43 throws the int 5.
[[noreturn]] void ThrowForFailureCode(std::int32_t failureCode, const std::uint32_t& bodyId,
                                      const char* message);

}  // namespace NSVorlith
