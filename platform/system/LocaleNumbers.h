// Numbers and text order as the user's locale writes them: decimal formatting
// and parsing, and the numeric collation that sorts "file2" before "file10".
// The text layer of the foundation calls these; nothing else should.
#pragma once

#include <cstdint>
#include <string>

namespace NSLumSystem {

// The locale comes from the environment (LC_ALL, then LC_NUMERIC or
// LC_COLLATE, then LANG; "C" and "POSIX" mean the POSIX locale) unless an
// override is set. An empty id drops the override. Ids are ICU-style, such as
// "en_US" or "de_DE"; a POSIX id like "de_DE.UTF-8@euro" is accepted too.
void SetUserLocale(const std::string& localeId);
std::string GetNumberLocaleId();
std::string GetCollationLocaleId();

// A formatter or collator that cannot be made raises std::bad_alloc; the
// caller decides what kind of failure that is.
std::u16string FormatLocalizedInt64(int64_t value, bool useGrouping);
std::u16string FormatLocalizedDouble(double value, int32_t fractionDigits, bool useGrouping);

// True when the whole text is one number of the locale's decimal format.
// The out value is written only on success.
bool ParseLocalizedInt64(const std::u16string& text, int64_t& value);
bool ParseLocalizedDouble(const std::u16string& text, double& value);

// Locale-aware order with digit runs compared by their numeric value.
// Returns a negative number, 0 or a positive number. Texts that differ only
// in case are equal when ignoreCase is set; without it, two different texts
// never compare equal.
int CompareLocalizedNumeric(const std::u16string& a, const std::u16string& b, bool ignoreCase);

}  // namespace NSLumSystem
