// Numbers as text, plain and in the user's locale, and the locale's order of
// texts.
#include <charconv>
#include <limits>
#include <new>

#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/TextPackageDetails.h"
#include "platform/system/LocaleNumbers.h"

namespace NSTextPackageUtils {
namespace {

using NSTextPackageDetails::RaiseUnicodeFailure;

// The order may be any int, of which only the sign counts, so callers can compare against the
// three constants.
int32_t ToComparisonResult(int order) {
  return order < 0 ? kCompareLess : (order > 0 ? kCompareGreater : kCompareEqual);
}

}  // namespace

TUTF16String FormatInt64(std::int64_t value) {
  // The longest value, the minimum, takes 20 characters with its sign, so the conversion fits.
  // std::to_chars writes no terminating zero, which is why the string is built from the end
  // pointer.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return ASCIIToUTF16(std::string(buffer, result.ptr), u' ');
}

bool ParseInt64(const TUTF16String& text, std::int64_t& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'+')) {
    ++i;
  }
  size_t end = i;
  // The run may hold '-' anywhere, and parsing later stops at the second part: "12-3" yields 12.
  // Text after the run is ignored, so "12abc" also yields 12.
  while (end < text.size() && (text[end] == u'-' || (text[end] >= u'0' && text[end] <= u'9'))) {
    ++end;
  }
  if (end == i) {
    // Only this failure sets value to 0. The later ones, a '-' without digits or a number out of
    // range, leave it as the caller had it.
    value = 0;
    return false;
  }
  // Within the run: one optional '-', then the digits up to the next '-'.
  bool negative = false;
  if (text[i] == u'-') {
    negative = true;
    ++i;
  }
  size_t digitsEnd = i;
  while (digitsEnd < end && text[digitsEnd] != u'-') {
    ++digitsEnd;
  }
  if (digitsEnd == i) {
    return false;
  }
  // Accumulate toward the negative side, which holds one value more.
  std::int64_t accumulated = 0;
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (size_t k = i; k < digitsEnd; ++k) {
    const int digit = text[k] - u'0';
    // Tests before multiplying, since signed overflow is undefined. At -922337203685477580 a next
    // digit of 8 passes and reaches the minimum exactly, while 9 raises the limit to
    // -922337203685477579 and is refused.
    if (accumulated < (kMin + digit) / 10) {
      return false;
    }
    accumulated = accumulated * 10 - digit;
  }
  if (!negative) {
    // The minimum has no positive counterpart, so 9223372036854775808 without a sign is out of
    // range.
    if (accumulated == kMin) {
      return false;
    }
    accumulated = -accumulated;
  }
  value = accumulated;
  return true;
}

TUTF16String FormatLocalizedInt64(std::int64_t value, std::int32_t grouping) {
  try {
    // Grouping is on only for the exact value kUseGroupingSeparators; any other number turns it
    // off.
    return NSLumSystem::FormatLocalizedInt64(value, grouping == kUseGroupingSeparators);
  } catch (const std::bad_alloc&) {
    RaiseUnicodeFailure();
  }
}

TUTF16String FormatLocalizedDouble(double value, std::int32_t fractionDigits, std::int32_t grouping) {
  try {
    return NSLumSystem::FormatLocalizedDouble(value, fractionDigits, grouping == kUseGroupingSeparators);
  } catch (const std::bad_alloc&) {
    RaiseUnicodeFailure();
  }
}

bool ParseLocalizedInt64(const TUTF16String& text, std::int64_t& value) {
  try {
    // A false result is passed on as it is; only std::bad_alloc is turned into the unicode
    // failure.
    return NSLumSystem::ParseLocalizedInt64(text, value);
  } catch (const std::bad_alloc&) {
    RaiseUnicodeFailure();
  }
}

bool ParseLocalizedDouble(const TUTF16String& text, double& value) {
  try {
    return NSLumSystem::ParseLocalizedDouble(text, value);
  } catch (const std::bad_alloc&) {
    RaiseUnicodeFailure();
  }
}

std::int32_t CompareUTF16(const TUTF16String& a, const TUTF16String& b) {
  try {
    // The last argument selects whether case is ignored, and is the one difference from
    // CompareUTF16IgnoringCase.
    return ToComparisonResult(NSLumSystem::CompareLocalizedNumeric(a, b, false));
  } catch (const std::bad_alloc&) {
    RaiseUnicodeFailure();
  }
}

std::int32_t CompareUTF16IgnoringCase(const TUTF16String& a, const TUTF16String& b) {
  try {
    return ToComparisonResult(NSLumSystem::CompareLocalizedNumeric(a, b, true));
  } catch (const std::bad_alloc&) {
    RaiseUnicodeFailure();
  }
}

}  // namespace NSTextPackageUtils
