/*
 * Translates between the numeric result codes of several frameworks and the library's failure
 * codes, in both directions. On the way in, a code is looked up in the framework's table, then
 * tried as a packed failure code from the framework's range, and raised as an exception. On the
 * way out, an exception is reduced to its failure code and target name, which go through the same
 * table or are packed. The per-framework functions supply the range, the table and, where needed,
 * the success check. Operating-system statuses take a separate, one-way switch. Each table must
 * end with a row of failure code 44, the only bound of the scans.
 */
#include "foundation/vorlith/ResultCodes.h"

#include <array>
#include <cstring>
#include <new>
#include <stdexcept>

#include "foundation/vorlith/ExceptionBodyStorage.h"
#include "foundation/vorlith/Exceptions.h"
#include "foundation/vorlith/HeldExceptionBodyId.h"

namespace NSVorlith {
namespace {

// The builder starts from an empty record, so no context of the caller travels with this
// exception. It leaves as its family wrapper: a plain std::exception reaches the handler as
// XStdException.
[[noreturn]] void RaiseStandard(const std::exception& exception) {
  CExceptionBuilder builder{TExceptionBody()};
  builder.SetException(exception);
  RaiseException(builder);
}

}  // namespace

// The scan is linear, so the first of several rows with the same result code decides. The end row
// is recognised by its failure code before its result code is compared, which is why a success
// code such as 991 finds nothing. A null table counts as one without rows.
TFailureInfo FindResultCodeEntry(std::int32_t resultCode, const TResultCodeEntry* table) noexcept {
  if (table == nullptr) return TFailureInfo();
  for (const TResultCodeEntry* row = table; row->fFailureCode != kFailureCodeEndOfTable; ++row) {
    if (row->fResultCode == resultCode) return TFailureInfo(row->fFailureCode, row->fTargetTypeName);
  }
  return TFailureInfo();
}

// The table is asked first, so its codes win over the range; only a miss is tried as a packed
// code. Example: with a range from 100000, the code 369266010 leaves 0x160106BA after the
// subtraction, which decodes to failure 22 with target "disk".
TFailureInfo TranslateResultCode(std::int32_t resultCode, const TResultCodeRange& range,
                                 const TResultCodeEntry* table,
                                 const TTargetTypeNameTable& applicationNames) {
  TFailureInfo info = FindResultCodeEntry(resultCode, table);
  if (info.fFailureCode != kFailureCodeNone) return info;
  // As an unsigned value, -1 becomes 0xFFFFFFFF, which an exclusive end of 0xFFFFFFFF keeps out of
  // the range.
  const auto code = static_cast<std::uint32_t>(resultCode);
  if (range.fFirst <= code && code < range.fEnd) {
    const std::uint32_t packed = code - range.fFirst;
    // Packed codes have a clear top bit and the low byte 0xBA. A number without that pattern is
    // turned away here, before DecodeFailureCode could raise a domain error for it.
    if (packed < 0x80000000u && (packed & 0xFFu) == 0xBAu) {
      info = DecodeFailureCode(packed, applicationNames);
      // 0x050000BA decodes without an error but names no failure, so it goes on to the raise below
      // like any unknown code.
      if (info.fFailureCode != kFailureCodeNone) return info;
    }
  }
  RaiseStandard(std::exception());
}

// A code that means nothing never gets as far as the entry: TranslateResultCode raises it itself,
// without this record. The application's names must be registered by now, or a packed code with an
// application target loses its name.
void ThrowResultCodeError(std::int32_t resultCode, const TResultCodeRange& range,
                          const TResultCodeEntry* table, const TExceptionBody& body) {
  const TFailureInfo info = TranslateResultCode(resultCode, range, table, GetApplicationTargetTypeNames());
  TExceptionChainEntry entry(body, info.fFailureCode, std::string());
  // With an empty name the property is left out altogether, because a missing target and a target
  // with an empty name do not compare equal.
  if (info.fTargetTypeName[0] != '\0')
    entry.fProperties.push_back(MakeTargetObjectTypeProperty(info.fTargetTypeName));
  RaiseException(CExceptionBuilder(entry));
}

// The result is written only on a match, so callers must go by the return value. A row without a
// name accepts any target; a named row therefore has to stand before the unnamed row of the same
// failure code. Example: in the LumControls table, 21 with "interface" gives 12009 and 21 with
// another target gives 12006.
bool FindResultCodeForFailure(const TFailureInfo& info, const TResultCodeEntry* table,
                              std::int32_t& resultCode) noexcept {
  if (table == nullptr) return false;
  for (const TResultCodeEntry* row = table; row->fFailureCode != kFailureCodeEndOfTable; ++row) {
    if (row->fFailureCode != info.fFailureCode) continue;
    if (row->fTargetTypeName[0] == '\0' || std::strcmp(row->fTargetTypeName, info.fTargetTypeName) == 0) {
      resultCode = row->fResultCode;
      return true;
    }
  }
  return false;
}

// A failure without a row is packed, so the receiving side can recover it with the same range.
// Example: the WAVE table has 27 only with "disk", so 27 without a target becomes 100000 +
// 0x1B0000BA = 453085018. A name found in neither name table is packed as no name.
std::int32_t FailureToResultCode(const TFailureInfo& info, const TResultCodeRange& range,
                                 const TResultCodeEntry* table,
                                 const TTargetTypeNameTable& applicationNames) {
  std::int32_t resultCode = 0;
  if (FindResultCodeForFailure(info, table, resultCode)) return resultCode;
  return static_cast<std::int32_t>(range.fFirst + PackFailureCode(info, applicationNames));
}

std::int32_t TranslateExceptionToResultCode(const std::exception& exception, const TResultCodeRange& range,
                                            const TResultCodeEntry* table, const TExceptionBody& body) {
  // A callback must answer a code even where no storage is installed (before
  // start-up, in tools): then the exception's own class is all there is.
  if (GetExceptionBodyStorageOrNull() == nullptr) {
    return FailureToResultCode(TFailureInfo(GetFailureCode(&exception)), range, table,
                               GetApplicationTargetTypeNames());
  }
  // The acquired reference belongs to this function, even when the exception had no body before.
  // The holder drops it on every return below and also when a later call throws.
  NSVorlithDetails::CHeldExceptionBodyId held(AcquireExceptionBody(exception, body));
  const TExceptionChainEntry entry = GetEffectiveChainEntry(held.Get());
  // A tunneled error carries its number as an offset from the start of the range, and the table is
  // not asked. An offset of 5 in a range from 100000 answers 100005.
  if (entry.fFailureCode == kFailureCodeTunneledError) {
    const TExceptionValue code = FindExceptionProperty(entry.fProperties, kErrorCodePropertyName);
    return static_cast<std::int32_t>(range.fFirst + static_cast<std::uint32_t>(code.GetInt64()));
  }
  const TExceptionValue target = FindExceptionProperty(entry.fProperties, kTargetObjectTypePropertyName);
  // The pointer is null when the entry has no target type; the empty name used instead matches
  // unnamed rows only.
  const TTargetTypeName* name = target.GetTargetTypeName();
  const TFailureInfo info(entry.fFailureCode, name != nullptr ? name->c_str() : "");
  return FailureToResultCode(info, range, table, GetApplicationTargetTypeNames());
}

}  // namespace NSVorlith

using NSVorlith::TExceptionBody;
using NSVorlith::TResultCodeEntry;
using NSVorlith::TResultCodeRange;

namespace {

// The tables used with this range hold codes below 100000, so a table code cannot be mistaken for
// a packed one.
constexpr TResultCodeRange kPackedFrom100000{100000u, 0xFFFFFFFFu};

// Inside a catch handler: the framework's code for the exception in flight.
std::int32_t TranslateCurrentException(const TResultCodeRange& range, const TResultCodeEntry* table,
                                       const TExceptionBody& body, std::int32_t unknownCode) {
  // A bare throw with no exception in flight would end in std::terminate, so that case is answered
  // first.
  if (!std::current_exception()) return unknownCode;
  try {
    // Rethrowing recovers the type of the exception: what derives from std::exception is
    // translated, and anything else answers the framework's unknown code.
    throw;
  } catch (const std::exception& exception) {
    return NSVorlith::TranslateExceptionToResultCode(exception, range, table, body);
  } catch (...) {
    return unknownCode;
  }
}

// For the frameworks whose calls pass no context record: returns for the
// success code, else raises with an empty record.
void ThrowUnlessSuccess(std::int32_t resultCode, std::int32_t successCode, const TResultCodeRange& range,
                        const TResultCodeEntry* table) {
  // The success code stands only in the end row, which the lookup does not match. Without this
  // test, success would be raised as an unknown code.
  if (resultCode == successCode) return;
  NSVorlith::ThrowResultCodeError(resultCode, range, table, TExceptionBody());
}

// The exception is already caught as std::exception, so other thrown types never get here; the
// caller answers those itself, for example with kLumWaveUnknownException.
std::int32_t TranslateWithEmptyBody(const std::exception& exception, const TResultCodeRange& range,
                                    const TResultCodeEntry* table) {
  return NSVorlith::TranslateExceptionToResultCode(exception, range, table, TExceptionBody());
}

// The tables of these four are built at program start, the others on first use.
// The WAVE and AIFF libraries have a table each, with the same rows.
constexpr std::array<TResultCodeEntry, 12> kSampleFileRows = {{{16, 992},
                                                               {11, 993},
                                                               {15, 994},
                                                               {14, 995},
                                                               {9, 996},
                                                               {25, 997},
                                                               {26, 998},
                                                               {22, 999},
                                                               {27, "disk", 1000},
                                                               {21, 1001},
                                                               {17, 1002},
                                                               {44, 991}}};
constexpr std::array<TResultCodeEntry, 12> kLumWaveTable = kSampleFileRows;
constexpr std::array<TResultCodeEntry, 12> kLumAiffTable = kSampleFileRows;
// Failure 27 has no row here, so it goes out packed with or without the target "disk".
constexpr TResultCodeEntry kLumPngTable[] = {{16, 731}, {22, 732}, {21, 733}, {25, 734}, {26, 735}, {11, 736},
                                             {15, 737}, {14, 738}, {9, 739},  {17, 740}, {44, 730}};
// These rows differ from the sample-file rows: 997 stands for failure 21 here and for 25 there.
// Failures 22, 25, 26 and 27 have no row; 25 without a target goes out as 1003 + 0x190000BA =
// 419431589.
constexpr TResultCodeEntry kLumRasterTable[] = {{16, 992}, {11, 993}, {15, 994},  {14, 995},
                                                {9, 996},  {21, 997}, {17, 1002}, {44, 991}};
// The range begins right after 1002, the highest code of the table. Packed codes must be decoded
// with the range they were made with, since the same failure gives another number from 100000.
constexpr TResultCodeRange kLumRasterRange{1003u, 0xFFFFFFFFu};

}  // namespace

namespace NSLumAudioPortUtils {

const TResultCodeRange& GetLumAudioPortResultRange() {
  static const TResultCodeRange range = kPackedFrom100000;
  return range;
}

// Failures 30, 34 and 39 have a row only with the target "audio_driver"; with another target or
// none they are packed.
const TResultCodeEntry* GetLumAudioPortResultTable() {
  // 997 has no row; the second 1004 row is shadowed by the first and stays.
  static const TResultCodeEntry table[] = {{16, 992},
                                           {11, 993},
                                           {15, 994},
                                           {14, 995},
                                           {9, 996},
                                           {30, "audio_driver", 998},
                                           {34, "audio_driver", 999},
                                           {25, 1000},
                                           {26, 1001},
                                           {22, 1002},
                                           {27, "disk", 1003},
                                           {17, 1004},
                                           {17, "audio_driver", 1004},
                                           {39, "audio_driver", 1005},
                                           {44, 991}};
  return table;
}

// There is no check for success here: 991 would find no row and be raised as XStdException.
void ThrowLumAudioPortError(std::int32_t resultCode, const TExceptionBody& body) {
  NSVorlith::ThrowResultCodeError(resultCode, GetLumAudioPortResultRange(), GetLumAudioPortResultTable(),
                                  body);
}

// The answer 1004 is ambiguous: it stands for failure 17 as well as for an exception outside
// std::exception.
std::int32_t TranslateExceptionToLumAudioPortCode(const TExceptionBody& body) {
  return TranslateCurrentException(GetLumAudioPortResultRange(), GetLumAudioPortResultTable(), body,
                                   kLumAudioPortUnknownException);
}

}  // namespace NSLumAudioPortUtils

namespace NSLumStoreSupport {

const TResultCodeRange& GetLumStoreResultRange() {
  static const TResultCodeRange range = kPackedFrom100000;
  return range;
}

// For failures 20, 27, 28 and 33 the named row comes first, so 33 with "reference" finds 5018 and
// any other 33 finds 5017. Both rows of 34 are unnamed: a lookup by failure stops at 5020, while
// 5019 is still understood as a result code.
const TResultCodeEntry* GetLumStoreResultTable() {
  // 5008 and 5009 have no row.
  static const TResultCodeEntry table[] = {{16, 5001}, {11, 5002},
                                           {15, 5003}, {14, 5004},
                                           {9, 5005},  {27, "disk", 5006},
                                           {27, 5006}, {29, 5007},
                                           {37, 5010}, {39, 5011},
                                           {36, 5012}, {25, 5013},
                                           {26, 5014}, {22, 5015},
                                           {21, 5016}, {33, "reference", 5018},
                                           {33, 5017}, {34, 5020},
                                           {34, 5019}, {28, "file_handle", 5021},
                                           {28, 5021}, {20, "file_handle", 5022},
                                           {20, 5022}, {17, 5023},
                                           {44, 5000}};
  return table;
}

void ThrowIfLumStoreError(std::int32_t resultCode, const TExceptionBody& body) {
  if (resultCode == kLumStoreSuccess) return;
  NSVorlith::ThrowResultCodeError(resultCode, GetLumStoreResultRange(), GetLumStoreResultTable(), body);
}

}  // namespace NSLumStoreSupport

namespace NSLumControlsUtils {

const TResultCodeRange& GetLumControlsResultRange() {
  static const TResultCodeRange range = kPackedFrom100000;
  return range;
}

const TResultCodeEntry* GetLumControlsResultTable() {
  static const TResultCodeEntry table[] = {
      {16, 12001}, {11, 12002}, {14, 12003}, {15, 12008}, {9, 12004}, {22, 12005}, {21, "interface", 12009},
      {21, 12006}, {17, 12007}, {44, 12000}};
  return table;
}

void ThrowLumControlsError(std::int32_t resultCode, const TExceptionBody& body) {
  NSVorlith::ThrowResultCodeError(resultCode, GetLumControlsResultRange(), GetLumControlsResultTable(), body);
}

std::int32_t TranslateExceptionToLumControlsCode(const TExceptionBody& body) {
  return TranslateCurrentException(GetLumControlsResultRange(), GetLumControlsResultTable(), body,
                                   kLumControlsUnknownException);
}

}  // namespace NSLumControlsUtils

namespace NSLumWaveUtils {

const TResultCodeRange& GetLumWaveResultRange() { return kPackedFrom100000; }
// The length of the array is lost here; readers of the table depend on its end row.
const TResultCodeEntry* GetLumWaveResultTable() { return kLumWaveTable.data(); }

void ThrowIfLumWaveError(std::int32_t resultCode) {
  ThrowUnlessSuccess(resultCode, kLumWaveSuccess, GetLumWaveResultRange(), GetLumWaveResultTable());
}

std::int32_t TranslateExceptionToLumWaveCode(const std::exception& exception) {
  return TranslateWithEmptyBody(exception, GetLumWaveResultRange(), GetLumWaveResultTable());
}

}  // namespace NSLumWaveUtils

namespace NSLumAiffUtils {

const TResultCodeRange& GetLumAiffResultRange() { return kPackedFrom100000; }
const TResultCodeEntry* GetLumAiffResultTable() { return kLumAiffTable.data(); }

void ThrowIfLumAiffError(std::int32_t resultCode) {
  ThrowUnlessSuccess(resultCode, kLumAiffSuccess, GetLumAiffResultRange(), GetLumAiffResultTable());
}

std::int32_t TranslateExceptionToLumAiffCode(const std::exception& exception) {
  return TranslateWithEmptyBody(exception, GetLumAiffResultRange(), GetLumAiffResultTable());
}

}  // namespace NSLumAiffUtils

const TResultCodeRange& GetLumPngResultRange() { return kPackedFrom100000; }
const TResultCodeEntry* GetLumPngResultTable() { return kLumPngTable; }

void ThrowIfLumPngError(std::int32_t resultCode) {
  ThrowUnlessSuccess(resultCode, kLumPngSuccess, GetLumPngResultRange(), GetLumPngResultTable());
}

std::int32_t TranslateExceptionToLumPngCode(const std::exception& exception) {
  return TranslateWithEmptyBody(exception, GetLumPngResultRange(), GetLumPngResultTable());
}

namespace NSCorvane {

const TResultCodeRange& GetLumRasterResultRange() { return kLumRasterRange; }
const TResultCodeEntry* GetLumRasterResultTable() { return kLumRasterTable; }

void ThrowLumRasterError(std::int32_t resultCode, const TExceptionBody& body) {
  NSVorlith::ThrowResultCodeError(resultCode, GetLumRasterResultRange(), GetLumRasterResultTable(), body);
}

namespace {

// Never returning is what allows the cases of the switch below to end without a break.
[[noreturn]] void RaiseOS(const std::exception& exception, const char* targetTypeName = nullptr) {
  NSVorlith::CExceptionBuilder builder{TExceptionBody()};
  builder.SetException(exception);
  if (targetTypeName != nullptr) builder.SetTargetObjectType(targetTypeName);
  NSVorlith::RaiseException(builder);
}

}  // namespace

// The messages stay empty, so a handler has to go by the class and the target type. Statuses that
// share an outcome are grouped, and 25 is the one positive value listed. Example: -43 raises
// XNotFound with target "file", while -192 raises the same class without a target.
void ThrowIfOSError(std::int32_t status) {
  using namespace NSVorlith;
  switch (status) {
    case 0: return;
    case -34: RaiseOS(XOutOfSpace(""), "disk");
    case -35: RaiseOS(XNotFound(""), "volume");
    case -43:
    case -120:
    case -193:
    case -1401: RaiseOS(XNotFound(""), "file");
    case -44:
    case -45:
    case -46:
    case -47: RaiseOS(XLocked(""));
    case -108:
    case -2809:
    case -2810:
    case -3211:
    case -6988:
    case 25: RaiseOS(std::bad_alloc());
    case -192: RaiseOS(XNotFound(""));
    case -199: RaiseOS(XRead(""));
    case -5000: RaiseOS(XPermission(""));
    case -60006: RaiseOS(XAbort(""));
    default:
      // Both ends are included: -25133 raises the runtime error, while -25137 falls to the plain
      // std::exception below.
      if (status >= -25136 && status <= -25130) RaiseOS(std::runtime_error("pasteboard error"));
      RaiseOS(std::exception());
  }
}

}  // namespace NSCorvane
