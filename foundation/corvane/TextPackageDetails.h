// The parts of the text package that its encodings, numbers, streams and
// editing files share; not for use outside the package.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/corvane/TextPackage.h"
#include "platform/lumcommon/LumUTF8.h"

namespace NSTextPackageUtils::NSTextPackageDetails {

// Text that cannot be converted is reported as a memory failure of "unicode",
// the way the string services of the system report it.
[[noreturn]] void RaiseUnicodeFailure();

inline bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }

inline bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

inline void AppendCodePoint(TUTF16String& out, char32_t c) { NSLumUTF8::AppendUTF16(out, c); }

// False when the bytes are not text of the encoding.
bool DecodeBytes(const unsigned char* bytes, size_t count, TStringEncoding encoding, TUTF16String& out);

// Appends one character; false when the encoding cannot hold it. A lone
// surrogate arrives as itself and has no form in any encoding but UTF-16.
bool EncodeCodePoint(char32_t c, bool lone, TStringEncoding encoding, std::string& out);

// Walks the text by characters: a well-formed surrogate pair is one.
template <typename TVisit>
void ForEachCharacter(const TUTF16String& text, size_t start, TVisit visit) {
  size_t i = start;
  while (i < text.size()) {
    const char16_t unit = text[i];
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      const char32_t c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      if (!visit(c, false, i, 2)) {
        return;
      }
      i += 2;
    } else {
      const bool lone = IsHighSurrogate(unit) || IsLowSurrogate(unit);
      if (!visit(static_cast<char32_t>(unit), lone, i, 1)) {
        return;
      }
      i += 1;
    }
  }
}

}  // namespace NSTextPackageUtils::NSTextPackageDetails
