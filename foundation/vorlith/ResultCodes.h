// Translation between the frameworks' numeric result codes and the exception
// family, in both directions. Right after a framework call that did not
// succeed, its code is raised through that framework's throw function; inside
// a callback from a framework, the exception that ended it is turned back into
// that framework's code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "foundation/vorlith/ExceptionBodies.h"
#include "foundation/vorlith/FailureRecords.h"

namespace NSVorlith {

// One row of a framework's table. A table ends with a row of failure code 44
// that carries the success code; the first matching row wins.
struct TResultCodeEntry {
  static constexpr std::size_t kNameSize = 68;

  constexpr TResultCodeEntry(std::int32_t failureCode, std::int32_t resultCode) noexcept
      : fFailureCode(failureCode), fResultCode(resultCode) {}
  constexpr TResultCodeEntry(std::int32_t failureCode, const char* targetTypeName,
                             std::int32_t resultCode) noexcept
      : fFailureCode(failureCode), fResultCode(resultCode) {
    for (std::size_t i = 0; i + 1 < kNameSize && targetTypeName != nullptr && targetTypeName[i] != '\0'; ++i)
      fTargetTypeName[i] = targetTypeName[i];
  }

  std::int32_t fFailureCode;
  char fTargetTypeName[kNameSize]{};
  std::int32_t fResultCode;
};

// Codes from fFirst up to (not including) fEnd may carry a packed failure
// code as (code - fFirst).
struct TResultCodeRange {
  std::uint32_t fFirst;
  std::uint32_t fEnd;
};

// First row of that result code, or {5, ""}.
TFailureInfo FindResultCodeEntry(std::int32_t resultCode, const TResultCodeEntry* table) noexcept;
// Raises XStdException (code 7) for a code that means nothing, and
// XStdDomainError for an illegal packed code.
TFailureInfo TranslateResultCode(
    std::int32_t resultCode, const TResultCodeRange& range, const TResultCodeEntry* table,
    const TTargetTypeNameTable& applicationNames = GetApplicationTargetTypeNames());
[[noreturn]] void ThrowResultCodeError(std::int32_t resultCode, const TResultCodeRange& range,
                                       const TResultCodeEntry* table, const TExceptionBody& body);
// First row of that failure code whose name is empty or equal to the info's.
bool FindResultCodeForFailure(const TFailureInfo& info, const TResultCodeEntry* table,
                              std::int32_t& resultCode) noexcept;
// The table's code, else the range's first code plus the packed failure code.
std::int32_t FailureToResultCode(
    const TFailureInfo& info, const TResultCodeRange& range, const TResultCodeEntry* table,
    const TTargetTypeNameTable& applicationNames = GetApplicationTargetTypeNames());
std::int32_t TranslateExceptionToResultCode(const std::exception& exception, const TResultCodeRange& range,
                                            const TResultCodeEntry* table, const TExceptionBody& body);

}  // namespace NSVorlith

namespace NSLumAudioPortUtils {
inline constexpr std::int32_t kLumAudioPortSuccess = 991;
inline constexpr std::int32_t kLumAudioPortUnknownException = 1004;
// Callers compare with 991 first.
[[noreturn]] void ThrowLumAudioPortError(std::int32_t resultCode, const NSVorlith::TExceptionBody& body);
// Only inside a catch handler: the code for the exception being handled.
std::int32_t TranslateExceptionToLumAudioPortCode(const NSVorlith::TExceptionBody& body);
const NSVorlith::TResultCodeRange& GetLumAudioPortResultRange();
const NSVorlith::TResultCodeEntry* GetLumAudioPortResultTable();
}  // namespace NSLumAudioPortUtils

namespace NSLumStoreSupport {
inline constexpr std::int32_t kLumStoreSuccess = 5000;
// Returns for 5000.
void ThrowIfLumStoreError(std::int32_t resultCode, const NSVorlith::TExceptionBody& body);
const NSVorlith::TResultCodeRange& GetLumStoreResultRange();
const NSVorlith::TResultCodeEntry* GetLumStoreResultTable();
}  // namespace NSLumStoreSupport

namespace NSLumControlsUtils {
inline constexpr std::int32_t kLumControlsSuccess = 12000;
inline constexpr std::int32_t kLumControlsUnknownException = 12007;
// Callers compare with 12000 first.
[[noreturn]] void ThrowLumControlsError(std::int32_t resultCode, const NSVorlith::TExceptionBody& body);
// Only inside a catch handler: the code for the exception being handled.
std::int32_t TranslateExceptionToLumControlsCode(const NSVorlith::TExceptionBody& body);
const NSVorlith::TResultCodeRange& GetLumControlsResultRange();
const NSVorlith::TResultCodeEntry* GetLumControlsResultTable();
}  // namespace NSLumControlsUtils

namespace NSLumWaveUtils {
inline constexpr std::int32_t kLumWaveSuccess = 991;
// What a callback answers for an exception of no standard type.
inline constexpr std::int32_t kLumWaveUnknownException = 1002;
void ThrowIfLumWaveError(std::int32_t resultCode);  // returns for 991
std::int32_t TranslateExceptionToLumWaveCode(const std::exception& exception);
const NSVorlith::TResultCodeRange& GetLumWaveResultRange();
const NSVorlith::TResultCodeEntry* GetLumWaveResultTable();
}  // namespace NSLumWaveUtils

namespace NSLumAiffUtils {
inline constexpr std::int32_t kLumAiffSuccess = 991;
inline constexpr std::int32_t kLumAiffUnknownException = 1002;
void ThrowIfLumAiffError(std::int32_t resultCode);  // returns for 991
std::int32_t TranslateExceptionToLumAiffCode(const std::exception& exception);
const NSVorlith::TResultCodeRange& GetLumAiffResultRange();
const NSVorlith::TResultCodeEntry* GetLumAiffResultTable();
}  // namespace NSLumAiffUtils

inline constexpr std::int32_t kLumPngSuccess = 730;
inline constexpr std::int32_t kLumPngUnknownException = 740;
void ThrowIfLumPngError(std::int32_t resultCode);  // returns for 730
std::int32_t TranslateExceptionToLumPngCode(const std::exception& exception);
const NSVorlith::TResultCodeRange& GetLumPngResultRange();
const NSVorlith::TResultCodeEntry* GetLumPngResultTable();

namespace NSCorvane {
inline constexpr std::int32_t kLumRasterSuccess = 991;
// Callers compare with 991 first.
[[noreturn]] void ThrowLumRasterError(std::int32_t resultCode, const NSVorlith::TExceptionBody& body);
const NSVorlith::TResultCodeRange& GetLumRasterResultRange();
const NSVorlith::TResultCodeEntry* GetLumRasterResultTable();
// Raises the exception of an operating-system status; returns for 0.
void ThrowIfOSError(std::int32_t status);
}  // namespace NSCorvane
