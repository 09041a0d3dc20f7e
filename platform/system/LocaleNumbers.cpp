/*
 * Formats and parses numbers and compares texts by ICU, in a locale looked up anew on each call.
 * Number calls go through MakeDecimalFormatter, which opens a fresh formatter that its owner
 * closes; FormatWith then handles the output buffer, and ParseWhole insists that the whole text is
 * used. Comparison opens a collator in the same way. The override text is the only shared state,
 * and a mutex guards it, so no ICU object passes between threads.
 */
#include "platform/system/LocaleNumbers.h"

#include <unicode/ucol.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace NSLumSystem {
namespace {

std::mutex gOverrideMutex;
std::string gOverride;

// An empty variable counts as unset. With LC_ALL empty, LC_NUMERIC=de_DE, LC_COLLATE unset and
// LANG=en_US, numbers follow de_DE and collation follows en_US.
std::string FromEnvironment(const char* category) {
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') {
      return value;
    }
  }
  return "C";
}

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> the POSIX locale.
std::string ToIcuId(const std::string& id) {
  std::string base = id.substr(0, id.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") {
    return "en_US_POSIX";
  }
  return base;
}

// The override wins for both categories and is trimmed like an environment value. The lock covers
// only the override, and the id is returned as a copy, so a later SetUserLocale cannot change it
// under the caller.
std::string LocaleFor(const char* category) {
  {
    std::lock_guard<std::mutex> lock(gOverrideMutex);
    if (!gOverride.empty()) {
      return ToIcuId(gOverride);
    }
  }
  return ToIcuId(FromEnvironment(category));
}

struct CloseFormatter {
  void operator()(UNumberFormat* f) const { unum_close(f); }
};
using TFormatter = std::unique_ptr<UNumberFormat, CloseFormatter>;

struct CloseCollator {
  void operator()(UCollator* c) const { ucol_close(c); }
};
using TCollator = std::unique_ptr<UCollator, CloseCollator>;

TFormatter MakeDecimalFormatter() {
  UErrorCode status = U_ZERO_ERROR;
  const std::string locale = GetNumberLocaleId();
  TFormatter formatter(unum_open(UNUM_DECIMAL, nullptr, 0, locale.c_str(), nullptr, &status));
  if (U_FAILURE(status) || !formatter) {
    throw std::bad_alloc();
  }
  return formatter;
}

const UChar* AsUChars(const std::u16string& text) { return reinterpret_cast<const UChar*>(text.data()); }

// The call is tried with 32 units, enough for INT64_MIN without grouping (20 units). On overflow
// ICU still returns the full length, so the second try fits: 7.0 with 40 fraction digits needs 42
// units and gets a buffer of 43.
template <typename TFormatCall>
std::u16string FormatWith(TFormatCall format) {
  std::u16string result(32, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length =
      format(reinterpret_cast<UChar*>(result.data()), static_cast<int32_t>(result.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    result.assign(static_cast<size_t>(length) + 1, u'\0');
    // ICU calls return at once when the status already holds an error, so the overflow must be
    // cleared before the retry.
    status = U_ZERO_ERROR;
    length = format(reinterpret_cast<UChar*>(result.data()), static_cast<int32_t>(result.size()), &status);
  }
  if (U_FAILURE(status) || length < 0) {
    throw std::bad_alloc();
  }
  result.resize(static_cast<size_t>(length));
  return result;
}

// ICU takes lengths as int32_t; callers check this before casting, or a huge text would get a
// wrong length.
bool FitsIcuLength(const std::u16string& text) {
  return text.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max());
}

}  // namespace

void SetUserLocale(const std::string& localeId) {
  std::lock_guard<std::mutex> lock(gOverrideMutex);
  gOverride = localeId;
}

std::string GetNumberLocaleId() { return LocaleFor("LC_NUMERIC"); }

std::string GetCollationLocaleId() { return LocaleFor("LC_COLLATE"); }

std::u16string FormatLocalizedInt64(int64_t value, bool useGrouping) {
  TFormatter formatter = MakeDecimalFormatter();
  if (!useGrouping) {
    unum_setAttribute(formatter.get(), UNUM_GROUPING_USED, 0);
  }
  return FormatWith([&](UChar* buffer, int32_t capacity, UErrorCode* status) {
    return unum_formatInt64(formatter.get(), value, buffer, capacity, nullptr, status);
  });
}

std::u16string FormatLocalizedDouble(double value, int32_t fractionDigits, bool useGrouping) {
  TFormatter formatter = MakeDecimalFormatter();
  if (!useGrouping) {
    unum_setAttribute(formatter.get(), UNUM_GROUPING_USED, 0);
  }
  // The formatter cannot show more than this many fraction digits anyway.
  const int32_t digits = fractionDigits < 0 ? 0 : (fractionDigits > 340 ? 340 : fractionDigits);
  // Equal minimum and maximum give exactly this many digits: with 2, 1234.5 gains a zero
  // (1234.50); with 3, 3.14159 is rounded to 3.142.
  unum_setAttribute(formatter.get(), UNUM_MIN_FRACTION_DIGITS, digits);
  unum_setAttribute(formatter.get(), UNUM_MAX_FRACTION_DIGITS, digits);
  return FormatWith([&](UChar* buffer, int32_t capacity, UErrorCode* status) {
    return unum_formatDouble(formatter.get(), value, buffer, capacity, nullptr, status);
  });
}

namespace {

// Parses the whole text with the locale's decimal formatter; the out value is
// written only when every unit was taken.
template <typename TValue, typename TParseCall>
bool ParseWhole(const std::u16string& text, TValue& value, bool integerOnly, TParseCall parse) {
  TFormatter formatter = MakeDecimalFormatter();
  if (text.empty() || !FitsIcuLength(text)) {
    return false;
  }
  if (integerOnly) {
    // Without this "1.5" would parse as 1 with the whole text consumed.
    unum_setAttribute(formatter.get(), UNUM_PARSE_INT_ONLY, 1);
  }
  UErrorCode status = U_ZERO_ERROR;
  int32_t position = 0;
  const int32_t length = static_cast<int32_t>(text.size());
  const TValue parsed = parse(formatter.get(), AsUChars(text), length, &position, &status);
  // ICU stops without an error at the first unit it cannot use, so the position must be checked
  // too: "12abc" stops at 2 of 5 and is refused.
  if (U_FAILURE(status) || position != length) {
    return false;
  }
  value = parsed;
  return true;
}

}  // namespace

bool ParseLocalizedInt64(const std::u16string& text, int64_t& value) {
  return ParseWhole(text, value, true, unum_parseInt64);
}

bool ParseLocalizedDouble(const std::u16string& text, double& value) {
  return ParseWhole(text, value, false, unum_parseDouble);
}

int CompareLocalizedNumeric(const std::u16string& a, const std::u16string& b, bool ignoreCase) {
  UErrorCode status = U_ZERO_ERROR;
  // The POSIX locale's collator tells letter cases apart even at secondary
  // strength; "ignoring case" must hold there too (file extensions, driver
  // names), so that locale collates as the root locale.
  std::string locale = GetCollationLocaleId();
  if (locale == "en_US_POSIX") locale = "root";
  TCollator collator(ucol_open(locale.c_str(), &status));
  if (U_FAILURE(status) || !collator) {
    throw std::bad_alloc();
  }
  ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
  // Case is a tertiary difference, so secondary strength drops it but still tells accents apart.
  ucol_setStrength(collator.get(), ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
  if (U_FAILURE(status) || !FitsIcuLength(a) || !FitsIcuLength(b)) {
    throw std::bad_alloc();
  }
  const UCollationResult order = ucol_strcoll(collator.get(), AsUChars(a), static_cast<int32_t>(a.size()),
                                              AsUChars(b), static_cast<int32_t>(b.size()));
  if (order == UCOL_LESS) {
    return -1;
  }
  if (order == UCOL_GREATER) {
    return 1;
  }
  // Names that only differ in ignorable characters must still keep a strict
  // order when case counts, or two files could look like one.
  if (!ignoreCase && a != b) {
    return a < b ? -1 : 1;
  }
  return 0;
}

}  // namespace NSLumSystem
