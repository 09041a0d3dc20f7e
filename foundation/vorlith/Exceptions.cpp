/*
 * Ties the lifetime of exception objects to the reference counts of shared bodies, and maps
 * exception classes to failure codes and back. The mixin takes a reference through the installed
 * storage when it is built or copied, and gives it back when it is destroyed or reassigned.
 * GetFailureCode reads the code off an exception's dynamic type, and ThrowForFailureCode raises
 * the class for a code with a body attached. A code added to one direction needs its counterpart
 * in the other, or the failure changes class on the way through.
 */
#include "foundation/vorlith/Exceptions.h"

#include <typeinfo>

#include "foundation/vorlith/ExceptionBodies.h"
#include "foundation/vorlith/ExceptionBodyStorage.h"

namespace NSVorlith {
namespace NSVorlithDetails {
namespace {

// Returns the id only once AddRef has succeeded, so a mixin never holds an id it has no reference
// for.
std::uint32_t TakeSharedId(std::uint32_t bodyId) noexcept {
  if (bodyId == kNoExceptionBodyId) return kNoExceptionBodyId;
  try {
    GetExceptionBodyStorage().AddRef(bodyId);
    return bodyId;
  } catch (...) {
    // The mixin's constructors and assignment are noexcept, so an error escaping here would end
    // the process. The exception loses its body instead, and keeps its class and message.
    return kNoExceptionBodyId;
  }
}

}  // namespace

CExceptionBodyRefMixin::CExceptionBodyRefMixin(const std::uint32_t& bodyId) noexcept
    : fBodyId(TakeSharedId(bodyId)) {}

// No move constructor is declared, so moving an exception comes through here too and takes a
// second reference, while the source keeps its own until it is destroyed.
CExceptionBodyRefMixin::CExceptionBodyRefMixin(const CExceptionBodyRefMixin& other) noexcept
    : fBodyId(TakeSharedId(other.fBodyId)) {}

CExceptionBodyRefMixin& CExceptionBodyRefMixin::operator=(const CExceptionBodyRefMixin& other) noexcept {
  AssignExceptionBodyId(other.fBodyId);
  return *this;
}

CExceptionBodyRefMixin::~CExceptionBodyRefMixin() { ReleaseExceptionBody(fBodyId); }

// When the new reference can't be taken, the old one is still released and the object ends up with
// no body.
void CExceptionBodyRefMixin::AssignExceptionBodyId(std::uint32_t bodyId) noexcept {
  // The new reference first, so that assigning an id to itself keeps it alive.
  std::uint32_t shared = TakeSharedId(bodyId);
  ReleaseExceptionBody(fBodyId);
  fBodyId = shared;
}

}  // namespace NSVorlithDetails

using namespace NSVorlithDetails;

namespace {

// The pointer form of dynamic_cast gives null on a mismatch where the reference form would throw.
// Classes derived from T match as well.
template <typename T>
bool Is(const std::exception& e) noexcept {
  return dynamic_cast<const T*>(&e) != nullptr;
}

// Tests run from derived to base, with the general code of each branch as its fallback: testing
// std::logic_error for its own code first would hide codes 10 to 15. Classes from outside the
// family get the code of their nearest listed base, so a std::system_error, being a
// std::runtime_error, ends as 17.
std::int32_t FailureCodeOf(const std::exception& e) noexcept {
  if (Is<std::bad_alloc>(e)) return kFailureCodeBadAlloc;
  if (!Is<std::runtime_error>(e)) {
    if (Is<std::logic_error>(e)) {
      if (Is<std::domain_error>(e)) return kFailureCodeDomainError;
      if (Is<std::invalid_argument>(e)) return kFailureCodeInvalidArgument;
      if (Is<std::length_error>(e)) return kFailureCodeLengthError;
      if (Is<std::out_of_range>(e)) return kFailureCodeOutOfRange;
      if (Is<XIllegalCallSequence>(e)) return kFailureCodeIllegalCallSequence;
      if (Is<XInvariantCorrupt>(e)) return kFailureCodeInvariantCorrupt;
      return kFailureCodeLogicError;
    }
    if (Is<XStdException>(e)) return kFailureCodeStdException;
    if (Is<XTunneledError>(e)) return kFailureCodeTunneledError;
    if (Is<XUnitTestFailure>(e)) return kFailureCodeUnitTestFailure;
    // typeid compares the exact class here, since every argument would pass a dynamic_cast to
    // std::exception. A plain std::exception gives 7, while a std::bad_cast gives 6.
    return typeid(e) == typeid(std::exception) ? kFailureCodeStdException : kFailureCodeUnknownStdException;
  }
  if (Is<std::overflow_error>(e)) return kFailureCodeOverflowError;
  if (Is<std::underflow_error>(e)) return kFailureCodeUnderflowError;
  if (Is<std::range_error>(e)) return kFailureCodeRangeError;
  if (Is<XUnsupportedFormat>(e)) return kFailureCodeUnsupportedFormat;
  if (Is<XFormatViolation>(e)) return kFailureCodeFormatViolation;
  if (Is<XVersionTooOld>(e)) return kFailureCodeVersionTooOld;
  if (Is<XVersionTooNew>(e)) return kFailureCodeVersionTooNew;
  if (Is<XRead>(e)) return kFailureCodeRead;
  if (Is<XWrite>(e)) return kFailureCodeWrite;
  if (Is<XOutOfSpace>(e)) return kFailureCodeOutOfSpace;
  if (Is<XOutOfItems>(e)) return kFailureCodeOutOfItems;
  if (Is<XCreate>(e)) return kFailureCodeCreate;
  if (Is<XOpen>(e)) return kFailureCodeOpen;
  if (Is<XClose>(e)) return kFailureCodeClose;
  if (Is<XDelete>(e)) return kFailureCodeDelete;
  if (Is<XResolve>(e)) return kFailureCodeResolve;
  if (Is<XNotFound>(e)) return kFailureCodeNotFound;
  if (Is<XAlreadyExists>(e)) return kFailureCodeAlreadyExists;
  if (Is<XPermission>(e)) return kFailureCodePermission;
  if (Is<XLocked>(e)) return kFailureCodeLocked;
  if (Is<XReadOnly>(e)) return kFailureCodeReadOnly;
  if (Is<XNotReady>(e)) return kFailureCodeNotReady;
  if (Is<XTimeout>(e)) return kFailureCodeTimeout;
  if (Is<XAbort>(e)) return kFailureCodeAbort;
  if (Is<XSilentAbort>(e)) return kFailureCodeSilentAbort;
  return kFailureCodeRuntimeError;
}

}  // namespace

std::int32_t GetFailureCode(const std::exception* exception, const char** message) noexcept {
  if (exception == nullptr) {
    if (message != nullptr) *message = "";
    return kFailureCodeNone;
  }
  // The text is not copied: the pointer belongs to the exception and must not be used after it is
  // destroyed.
  if (message != nullptr) *message = exception->what();
  return FailureCodeOf(*exception);
}

// The thrown object takes its own reference to the body, so the caller still has to give back any
// it holds.
void ThrowForFailureCode(std::int32_t failureCode, const std::uint32_t& bodyId, const char* message) {
  // Copied before anything is thrown, so the exception does not depend on the caller's buffer.
  // Null becomes an empty text, because a std::string can't be built from null.
  const std::string text = message != nullptr ? message : "";
  switch (failureCode) {
    // Both codes raise one class, so the round trip is not exact: 6 is thrown as XStdException,
    // which GetFailureCode reports as 7.
    case kFailureCodeUnknownStdException:
    case kFailureCodeStdException: throw XStdException(bodyId, text);
    case kFailureCodeTunneledError: throw XTunneledError(bodyId, text);
    case kFailureCodeLogicError: throw XStdLogicError(bodyId, text);
    case kFailureCodeDomainError: throw XStdDomainError(bodyId, text);
    case kFailureCodeInvalidArgument: throw XStdInvalidArgument(bodyId, text);
    case kFailureCodeLengthError: throw XStdLengthError(bodyId, text);
    case kFailureCodeOutOfRange: throw XStdOutOfRange(bodyId, text);
    case kFailureCodeIllegalCallSequence: throw XIllegalCallSequence(bodyId, text);
    case kFailureCodeInvariantCorrupt: throw XInvariantCorrupt(bodyId, text);
    case kFailureCodeBadAlloc: throw XStdBadAlloc(bodyId);
    case kFailureCodeRuntimeError: throw XStdRuntimeError(bodyId, text);
    case kFailureCodeOverflowError: throw XStdOverflowError(bodyId, text);
    case kFailureCodeUnderflowError: throw XStdUnderflowError(bodyId, text);
    case kFailureCodeRangeError: throw XStdRangeError(bodyId, text);
    case kFailureCodeUnsupportedFormat: throw XUnsupportedFormat(bodyId, text);
    case kFailureCodeFormatViolation: throw XFormatViolation(bodyId, text);
    case kFailureCodeVersionTooOld: throw XVersionTooOld(bodyId, text);
    case kFailureCodeVersionTooNew: throw XVersionTooNew(bodyId, text);
    case kFailureCodeRead: throw XRead(bodyId, text);
    case kFailureCodeWrite: throw XWrite(bodyId, text);
    case kFailureCodeOutOfSpace: throw XOutOfSpace(bodyId, text);
    case kFailureCodeOutOfItems: throw XOutOfItems(bodyId, text);
    case kFailureCodeCreate: throw XCreate(bodyId, text);
    case kFailureCodeOpen: throw XOpen(bodyId, text);
    case kFailureCodeClose: throw XClose(bodyId, text);
    case kFailureCodeDelete: throw XDelete(bodyId, text);
    case kFailureCodeResolve: throw XResolve(bodyId, text);
    case kFailureCodeNotFound: throw XNotFound(bodyId, text);
    case kFailureCodeAlreadyExists: throw XAlreadyExists(bodyId, text);
    case kFailureCodePermission: throw XPermission(bodyId, text);
    case kFailureCodeLocked: throw XLocked(bodyId, text);
    case kFailureCodeReadOnly: throw XReadOnly(bodyId, text);
    case kFailureCodeNotReady: throw XNotReady(bodyId, text);
    case kFailureCodeTimeout: throw XTimeout(bodyId, text);
    case kFailureCodeAbort: throw XAbort(bodyId, text);
    case kFailureCodeSilentAbort: throw XSilentAbort(bodyId, text);
    case kFailureCodeUnitTestFailure: throw XUnitTestFailure(bodyId, text);
    // An int is not caught by a handler for std::exception, so callers that may pass 5 or 44 need
    // a handler for int or a catch-all.
    default: throw static_cast<int>(kFailureCodeNone);
  }
}

}  // namespace NSVorlith
