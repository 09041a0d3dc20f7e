// Conversions between UTF-16 text and the byte encodings.
#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/TextPackageDetails.h"
#include "foundation/vorlith/Vorlith.h"
#include "platform/lumcommon/LumUTF8.h"

namespace NSTextPackageUtils {

namespace NSTextPackageDetails {

using NSVorlith::CExceptionBuilder;
using NSVorlith::TExceptionBody;

// Conversion failures leave as std::bad_alloc marked with the unicode target type.
// WindowsLatin1ToUTF16 catches std::bad_alloc to start its second attempt, so the exception type
// set here is part of how that function works.
[[noreturn]] void RaiseUnicodeFailure() {
  NSVorlith::RaiseException(CExceptionBuilder(TExceptionBody())
                                .SetException(std::bad_alloc())
                                .SetTargetObjectType(NSVorlith::MakeUnicodeTargetType()));
}

namespace {

// ASCIIToUTF16 raises this for a byte of 0x80 or more when its caller gave no replacement. It is a
// format violation, not a std::bad_alloc, so handlers for the other conversion failures do not see
// it.
[[noreturn]] void RaiseUnicodeFormatViolation() {
  NSVorlith::RaiseException(CExceptionBuilder(TExceptionBody())
                                .SetException(NSVorlith::XFormatViolation(""))
                                .SetTargetObjectType(NSVorlith::MakeUnicodeTargetType()));
}

// The bytes 0x80..0x9F of Windows-1252; 0 marks the five it leaves undefined.
constexpr char16_t kWindowsLatin1High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                             0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool DecodeUTF8(const unsigned char* bytes, size_t count, TUTF16String& out) {
  size_t i = 0;
  while (i < count) {
    char32_t c = 0;
    // Passing count - i keeps the decoder within the bytes that are left. A length of 0 signals a
    // malformed sequence and has to be handled before i is advanced, or the loop would stay on the
    // same byte forever.
    const size_t length = NSLumUTF8::DecodeSequence(bytes + i, count - i, c);
    if (length == 0) {
      return false;
    }
    AppendCodePoint(out, c);
    i += length;
  }
  return true;
}

// Joins byte pairs into units without checking surrogates, so a lone surrogate in the input
// reaches the output unchanged. The bytes 0x20 0xAC give 0x20AC in big-endian order and 0xAC20 in
// little-endian order. An odd count is refused before anything is appended.
bool DecodeUTF16(const unsigned char* bytes, size_t count, bool bigEndian, TUTF16String& out) {
  if (count % 2 != 0) {
    return false;
  }
  for (size_t i = 0; i < count; i += 2) {
    const char16_t unit = bigEndian ? static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1])
                                    : static_cast<char16_t>((bytes[i + 1] << 8) | bytes[i]);
    out.push_back(unit);
  }
  return true;
}

// One character in the single-byte encodings; -1 when it has no byte there.
int EncodeSingleByte(char32_t c, TStringEncoding encoding) {
  switch (encoding) {
    case TStringEncoding::kASCII: return c < 0x80 ? static_cast<int>(c) : -1;
    case TStringEncoding::kISOLatin1: return c < 0x100 ? static_cast<int>(c) : -1;
    case TStringEncoding::kWindowsLatin1:
      if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
        return static_cast<int>(c);
      }
      // The table is searched backwards, from character to index: 0x20AC sits at index 0 and
      // yields byte 0x80, 0x0178 sits at index 31 and yields 0x9F. The characters 0x80 to 0x9F
      // themselves are not in the table and end at -1.
      for (int i = 0; i < 32; ++i) {
        if (kWindowsLatin1High[i] != 0 && kWindowsLatin1High[i] == c) {
          return 0x80 + i;
        }
      }
      return -1;
    default: return -1;
  }
}

}  // namespace

// Decodes all count bytes; zero bytes are characters here.
bool DecodeBytes(const unsigned char* bytes, size_t count, TStringEncoding encoding, TUTF16String& out) {
  // On false, out may already hold the characters before the bad byte, so a caller must not use it
  // as a result. EncodingToUTF16 raises in that case and its partial text is dropped.
  switch (encoding) {
    case TStringEncoding::kASCII:
      for (size_t i = 0; i < count; ++i) {
        if (bytes[i] >= 0x80) {
          return false;
        }
        out.push_back(bytes[i]);
      }
      return true;
    case TStringEncoding::kISOLatin1:
      for (size_t i = 0; i < count; ++i) {
        out.push_back(bytes[i]);
      }
      return true;
    case TStringEncoding::kWindowsLatin1:
      for (size_t i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        // Only this range differs from ISO Latin-1; bytes outside it equal their code points.
        // Subtracting 0x80 maps the range onto table indexes 0 to 31.
        if (b >= 0x80 && b <= 0x9F) {
          const char16_t mapped = kWindowsLatin1High[b - 0x80];
          if (mapped == 0) {
            return false;
          }
          out.push_back(mapped);
        } else {
          out.push_back(b);
        }
      }
      return true;
    case TStringEncoding::kUTF8: return DecodeUTF8(bytes, count, out);
    case TStringEncoding::kUTF16:
    // Plain kUTF16 is read as big-endian here. No byte order marker is looked for, so a caller
    // that accepts one must choose the order and skip the marker first.
    case TStringEncoding::kUTF16BE: return DecodeUTF16(bytes, count, true, out);
    case TStringEncoding::kUTF16LE: return DecodeUTF16(bytes, count, false, out);
  }
  return false;
}

// Appends one character; false when the encoding cannot hold it. A lone
// surrogate arrives as itself and has no form in any encoding but UTF-16.
bool EncodeCodePoint(char32_t c, bool lone, TStringEncoding encoding, std::string& out) {
  // When this returns false, out is untouched, which lets UTF16ToEncoding append its loss byte
  // right after the last good character.
  switch (encoding) {
    case TStringEncoding::kUTF8:
      if (lone) {
        return false;
      }
      NSLumUTF8::AppendUTF8(out, c);
      return true;
    case TStringEncoding::kUTF16:
    case TStringEncoding::kUTF16BE:
    case TStringEncoding::kUTF16LE: {
      TUTF16String units;
      if (lone) {
        // A lone surrogate is written as its single unit, so UTF-16 input survives a round trip
        // through the 16-bit encodings even when it is malformed.
        units.push_back(static_cast<char16_t>(c));
      } else {
        AppendCodePoint(units, c);
      }
      const bool little = encoding == TStringEncoding::kUTF16LE;
      for (const char16_t u : units) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        out.push_back(little ? low : high);
        out.push_back(little ? high : low);
      }
      return true;
    }
    default: {
      // The int result leaves room for -1 beside the byte values 0 to 255. A lone surrogate skips
      // the lookup, as no single-byte encoding has a place for it.
      const int byte = lone ? -1 : EncodeSingleByte(c, encoding);
      if (byte < 0) {
        return false;
      }
      out.push_back(static_cast<char>(byte));
      return true;
    }
  }
}

}  // namespace NSTextPackageDetails

using namespace NSTextPackageDetails;

TUTF16String ASCIIToUTF16(const std::string& text, char16_t replacement) {
  TUTF16String result;
  result.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below, so the
    // comparison needs the unsigned value.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      result.push_back(byte);
    } else if (replacement != 0) {
      result.push_back(replacement);
    } else {
      RaiseUnicodeFormatViolation();
    }
  }
  return result;
}

std::string UTF16ToASCII(const TUTF16String& text, char replacement) {
  std::string result;
  result.reserve(text.size());
  for (const char16_t unit : text) {
    // Works by unit, not by character, so a surrogate pair turns into two replacements and the
    // result has as many bytes as the text has units.
    result.push_back(unit < 128 ? static_cast<char>(unit) : replacement);
  }
  return result;
}

TUTF16String UTF8ToUTF16(const std::string& text) { return EncodingToUTF16(text, TStringEncoding::kUTF8); }

std::string UTF16ToUTF8(const TUTF16String& text, bool withMarker) {
  // Only lone surrogates have no UTF-8 form, so '?' stands in for those alone. The marker goes in
  // afterwards and is not part of the converted text.
  std::string result = UTF16ToEncoding(text, '?', TStringEncoding::kUTF8);
  if (withMarker) {
    result.insert(0, "\xEF\xBB\xBF");
  }
  return result;
}

TUTF16String ApplicationEncodingToUTF16(const std::string& text) {
  return EncodingToUTF16(text, NSLumSystem::GetApplicationTextEncoding());
}

std::string UTF16ToApplicationEncoding(const TUTF16String& text, char lossByte) {
  return UTF16ToEncoding(text, lossByte, NSLumSystem::GetApplicationTextEncoding());
}

TUTF16String EncodingToUTF16(const std::string& text, TStringEncoding encoding) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t count = 0;
  const bool wide = encoding == TStringEncoding::kUTF16 || encoding == TStringEncoding::kUTF16BE ||
                    encoding == TStringEncoding::kUTF16LE;
  if (wide) {
    // A 16-bit text ends at its first zero unit, not its first zero byte.
    while (count + 1 < text.size() && (bytes[count] != 0 || bytes[count + 1] != 0)) {
      count += 2;
    }
    // Reached with one byte left over when no zero unit came first. Counting that byte makes the
    // length odd, so DecodeUTF16 refuses the text: the three bytes 0x00 0x41 0x42 give count 2,
    // then 3, and fail.
    if (count + 1 == text.size()) {
      count = text.size();
    }
  } else {
    // For byte encodings the text ends before its first zero byte, and whatever follows is
    // ignored, even if it could not be decoded.
    count = std::find(text.begin(), text.end(), '\0') - text.begin();
  }
  TUTF16String result;
  result.reserve(count);
  if (!DecodeBytes(bytes, count, encoding, result)) {
    RaiseUnicodeFailure();
  }
  return result;
}

std::string UTF16ToEncoding(const TUTF16String& text, char lossByte, TStringEncoding encoding) {
  std::string result;
  result.reserve(text.size());
  ForEachCharacter(text, 0, [&](char32_t c, bool lone, size_t, size_t) {
    if (EncodeCodePoint(c, lone, encoding, result)) {
      return true;
    }
    // A zero lossByte means no replacement: the visitor asks the walk to end, and the characters
    // encoded up to then are returned without an exception.
    if (lossByte == 0) {
      return false;
    }
    result.push_back(lossByte);
    return true;
  });
  return result;
}

TUTF16String WindowsLatin1ToUTF16(const std::string& text) {
  try {
    return EncodingToUTF16(text, TStringEncoding::kWindowsLatin1);
  } catch (const std::bad_alloc&) {
    std::string copy = text;
    bool replaced = false;
    for (char& c : copy) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) {
        c = '?';
        replaced = true;
      }
    }
    // With nothing replaced, the failure did not come from an undefined byte, such as when memory
    // really ran out, so the same exception goes on to the caller.
    if (!replaced) {
      throw;
    }
    return EncodingToUTF16(copy, TStringEncoding::kWindowsLatin1);
  }
}

TUTF16String UTF32ToUTF16(const std::wstring& text) {
  TUTF16String result;
  result.reserve(text.size());
  for (const wchar_t w : text) {
    const auto c = static_cast<uint32_t>(w);
    if (c < 0x10000) {
      result.push_back(static_cast<char16_t>(c));
    } else {
      // Beyond U+10FFFF the pair is meaningless but kept, as the input asks.
      result.push_back(static_cast<char16_t>((0xD7C0u + (c >> 10)) & 0xFFFFu));
      result.push_back(static_cast<char16_t>((0xDC00u | (c & 0x3FFu)) & 0xFFFFu));
    }
  }
  return result;
}

TUTF16String UTF32StringToUTF16(const std::u32string& text) {
  // Going through std::wstring lets both UTF-32 forms share one conversion. It needs a wchar_t of
  // 32 bits, as a narrower one would cut off the upper bits.
  std::wstring wide;
  wide.reserve(text.size());
  for (const char32_t c : text) {
    wide.push_back(static_cast<wchar_t>(c));
  }
  return UTF32ToUTF16(wide);
}

// The first byte holds the length, 0 to 255, and the text follows it. Zero bytes inside are kept,
// and counted must point to at least that one length byte.
std::string CountedStringToString(const unsigned char* counted) {
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

}  // namespace NSTextPackageUtils
