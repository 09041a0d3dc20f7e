// Editing helpers of UTF-16 text: placeholders, copies, trimming, padding.
#include <limits>
#include <string>

#include "foundation/corvane/TextPackage.h"

namespace NSTextPackageUtils {

// Replaces ^n by the argument with zero-based index n: "^1-^0" with A and B gives "B-A". An index
// without an argument vanishes, and a ^ without a digit is copied. Inserted text is not scanned
// again.
TUTF16String ReplacePlaceholders(const TUTF16String& text, const std::vector<TUTF16String>& arguments) {
  TUTF16String result;
  size_t i = 0;
  const auto isDigit = [](char16_t u) { return u >= u'0' && u <= u'9'; };
  while (i < text.size() && text[i] != 0) {
    if (text[i] == u'^' && i + 1 < text.size() && isDigit(text[i + 1])) {
      size_t number = 0;
      bool tooLarge = false;
      ++i;
      while (i < text.size() && isDigit(text[i])) {
        const size_t digit = text[i] - u'0';
        // Tested before multiplying so the number cannot wrap to a valid index; the remaining
        // digits are still consumed.
        if (number > (std::numeric_limits<size_t>::max() - digit) / 10) {
          tooLarge = true;
        } else {
          number = number * 10 + digit;
        }
        ++i;
      }
      if (!tooLarge && number < arguments.size()) {
        result += arguments[number];
      }
      continue;
    }
    result.push_back(text[i]);
    ++i;
  }
  return result;
}

// The text must not be null and must end in a zero unit.
std::size_t UTF16StrLen(const char16_t* text) {
  std::size_t length = 0;
  while (text[length] != 0) {
    ++length;
  }
  return length;
}

// The destination needs room for count + 1 units, because the terminator follows up to count
// copied ones.
void CopyUTF16Chars(char16_t* destination, const char16_t* source, std::size_t count) {
  std::size_t i = 0;
  for (; i < count && source[i] != 0; ++i) {
    destination[i] = source[i];
  }
  destination[i] = 0;
}

}  // namespace NSTextPackageUtils

namespace NSCorvane {

// The delimiter is left out: "ab,cd" from 0 with "," gives "ab", and from 3 gives "cd".
TUTF16String ExtractUntilAnyOf(const TUTF16String& text, std::size_t start, const TUTF16String& delimiters) {
  if (start >= text.size()) {
    return {};
  }
  const size_t end = delimiters.empty() ? TUTF16String::npos : text.find_first_of(delimiters, start);
  return text.substr(start, end == TUTF16String::npos ? TUTF16String::npos : end - start);
}

void TrimLeadingChars(TUTF16String& text, const TUTF16String& set) {
  if (set.empty()) {
    return;
  }
  const size_t first = text.find_first_not_of(set);
  // Text made up wholly of characters from the set becomes empty.
  text.erase(0, first == TUTF16String::npos ? text.size() : first);
}

void TrimTrailingChars(TUTF16String& text, const TUTF16String& set) {
  if (set.empty()) {
    return;
  }
  const size_t last = text.find_last_not_of(set);
  text.erase(last == TUTF16String::npos ? 0 : last + 1);
}

// Never shortens: "7" padded to 3 with '0' gives "007".
TUTF16String PadLeft(const TUTF16String& text, std::size_t minimumLength, char16_t fill) {
  if (text.size() >= minimumLength) {
    return text;
  }
  return TUTF16String(minimumLength - text.size(), fill) + text;
}

std::string MakeNarrowString(const char* text, std::int16_t length) {
  if (length <= 0) {
    return {};
  }
  // Copies exactly length bytes, zeros included, so the source needs no terminator.
  return std::string(text, static_cast<size_t>(length));
}

}  // namespace NSCorvane
