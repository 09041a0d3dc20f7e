/*
 * Converts text between UTF-16 and byte encodings, handles numbers as text, and moves encoded text
 * through byte readers and writers. Decoding for a chosen encoding ends in DecodeBytes, while
 * encoding runs ForEachCharacter over the text and hands its characters to EncodeCodePoint. Those
 * helpers report failure by returning false, and their callers turn it into an exception, a
 * replacement or an early end. The stream functions take a position by reference and move it past
 * the bytes handled, so calls can follow one another. Memory-backed reader and writer classes and
 * small string helpers complete the set.
 */
#include "foundation/corvane/TextPackage.h"
#include "platform/lumcommon/LumUTF8.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>

#include "foundation/vorlith/Vorlith.h"
#include "platform/system/LocaleNumbers.h"

namespace NSTextPackageUtils {
namespace {

using NSVorlith::CExceptionBuilder;
using NSVorlith::TExceptionBody;

// Text that cannot be converted is reported as a memory failure of "unicode",
// the way the string services of the system report it.
[[noreturn]] void RaiseUnicodeFailure() {
  // The std::bad_alloc matters to WindowsLatin1ToUTF16, which catches that type to retry with
  // undefined bytes replaced. The localized functions below also end here when the system call
  // runs out of memory.
  NSVorlith::RaiseException(CExceptionBuilder(TExceptionBody())
                                .SetException(std::bad_alloc())
                                .SetTargetObjectType(NSVorlith::MakeUnicodeTargetType()));
}

[[noreturn]] void RaiseUnicodeFormatViolation() {
  NSVorlith::RaiseException(CExceptionBuilder(TExceptionBody())
                                .SetException(NSVorlith::XFormatViolation(""))
                                .SetTargetObjectType(NSVorlith::MakeUnicodeTargetType()));
}

// CStringReader raises this for a range outside its bytes. It carries no unicode target type, so
// it stays distinct from a conversion failure.
[[noreturn]] void RaiseReadFailure() {
  NSVorlith::RaiseException(CExceptionBuilder(TExceptionBody()).SetException(NSVorlith::XRead("")));
}

// The bytes 0x80..0x9F of Windows-1252; 0 marks the five it leaves undefined.
constexpr char16_t kWindowsLatin1High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                             0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }

bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendCodePoint(TUTF16String& out, char32_t c) { NSLumUTF8::AppendUTF16(out, c); }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool DecodeUTF8(const unsigned char* bytes, size_t count, TUTF16String& out) {
  size_t i = 0;
  while (i < count) {
    char32_t c = 0;
    // The decoder gets only the bytes that remain, and returns how many it used. Zero means
    // malformed input; without the check below, i would not move and the loop would not end.
    const size_t length = NSLumUTF8::DecodeSequence(bytes + i, count - i, c);
    if (length == 0) {
      return false;
    }
    AppendCodePoint(out, c);
    i += length;
  }
  return true;
}

// Units are copied without pairing, so lone surrogates pass through and only an odd count fails.
// For 0xD8 0x3D in big-endian order the unit is 0xD83D.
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

// Decodes all count bytes; zero bytes are characters here.
bool DecodeBytes(const unsigned char* bytes, size_t count, TStringEncoding encoding, TUTF16String& out) {
  // A false result can leave the characters before the fault in out. Both callers raise then, so
  // the partial text never leaves them.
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
        if (b >= 0x80 && b <= 0x9F) {
          // The index runs from 0 for byte 0x80 to 31 for 0x9F. Byte 0x99 reads index 25 and
          // becomes 0x2122, while 0x81 reads a 0 and ends the decoding.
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
    // Without a marker, kUTF16 means big-endian. ReadEncodedText replaces kUTF16 with a definite
    // byte order when it finds one, before it calls this.
    case TStringEncoding::kUTF16BE: return DecodeUTF16(bytes, count, true, out);
    case TStringEncoding::kUTF16LE: return DecodeUTF16(bytes, count, false, out);
  }
  // Reached only for an encoding value outside the listed ones, which then counts as text that
  // cannot be decoded.
  return false;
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
      // Finds the byte by searching the decoding table, so both directions agree: 0x2122 is at
      // index 25 and gives 0x99. A character from 0x80 to 0x9F is not found and gives -1, although
      // it is below 0x100.
      for (int i = 0; i < 32; ++i) {
        if (kWindowsLatin1High[i] != 0 && kWindowsLatin1High[i] == c) {
          return 0x80 + i;
        }
      }
      return -1;
    default: return -1;
  }
}

// Appends one character; false when the encoding cannot hold it. A lone
// surrogate arrives as itself and has no form in any encoding but UTF-16.
bool EncodeCodePoint(char32_t c, bool lone, TStringEncoding encoding, std::string& out) {
  // False is returned before anything is appended, so callers can put their own replacement in the
  // same place.
  switch (encoding) {
    case TStringEncoding::kUTF8:
      if (lone) {
        return false;
      }
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
      } else if (c < 0x800) {
        // The lead byte carries the top bits and each following byte six more. 0xE9 becomes 0xC3
        // 0xA9, since 0xE9 >> 6 is 3 and the low six bits are 0x29.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else if (c < 0x10000) {
        // Lone surrogates fall in this range and were refused above, so three-byte output is well
        // formed. 0x20AC becomes 0xE2 0x82 0xAC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
      return true;
    case TStringEncoding::kUTF16:
    case TStringEncoding::kUTF16BE:
    case TStringEncoding::kUTF16LE: {
      TUTF16String units;
      if (lone) {
        // The lone unit is written as it stands, which keeps malformed UTF-16 unchanged between
        // the 16-bit encodings.
        units.push_back(static_cast<char16_t>(c));
      } else {
        AppendCodePoint(units, c);
      }
      const bool little = encoding == TStringEncoding::kUTF16LE;
      for (const char16_t u : units) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        // Byte order is applied within each unit, while the units of a pair keep their order:
        // 0xD83D 0xDE00 is written in little-endian order as 0x3D 0xD8 0x00 0xDE.
        out.push_back(little ? low : high);
        out.push_back(little ? high : low);
      }
      return true;
    }
    default: {
      // Covers the single-byte encodings. The int type keeps -1 apart from byte 0xFF.
      const int byte = lone ? -1 : EncodeSingleByte(c, encoding);
      if (byte < 0) {
        return false;
      }
      out.push_back(static_cast<char>(byte));
      return true;
    }
  }
}

// Walks the text by characters: a well-formed surrogate pair is one.
template <typename TVisit>
void ForEachCharacter(const TUTF16String& text, size_t start, TVisit visit) {
  // The visitor receives the character, whether it is a lone surrogate, its index and its length
  // in units, and returns false to stop. The start must not lie between the halves of a pair, or
  // the low half is reported as lone.
  size_t i = start;
  while (i < text.size()) {
    const char16_t unit = text[i];
    // The bound is tested before the next unit is read, so a high surrogate at the very end counts
    // as lone.
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Each half gives ten bits. For 0xD83D 0xDE00 that is 0x3D << 10, or 0xF400, plus 0x200 plus
      // 0x10000, which makes 0x1F600.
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

int32_t ToComparisonResult(int order) {
  return order < 0 ? kCompareLess : (order > 0 ? kCompareGreater : kCompareEqual);
}

}  // namespace

TUTF16String ASCIIToUTF16(const std::string& text, char16_t replacement) {
  TUTF16String result;
  result.reserve(text.size());
  for (const char c : text) {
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
    // One byte comes out for each unit, so a character above 0xFFFF gives two replacements.
    result.push_back(unit < 128 ? static_cast<char>(unit) : replacement);
  }
  return result;
}

TUTF16String UTF8ToUTF16(const std::string& text) { return EncodingToUTF16(text, TStringEncoding::kUTF8); }

std::string UTF16ToUTF8(const TUTF16String& text, bool withMarker) {
  // Every character but a lone surrogate has a UTF-8 form, so '?' appears only for those.
  // WriteUTF8Text uses '_' for the same case.
  std::string result = UTF16ToEncoding(text, '?', TStringEncoding::kUTF8);
  if (withMarker) {
    result.insert(0, "\xEF\xBB\xBF");
  }
  return result;
}

TUTF16String ApplicationEncodingToUTF16(const std::string& text) {
  // The encoding is asked for on each call and not stored here.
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
    // True only when an odd byte is left and no zero unit was met. Including it makes count odd,
    // so the text is refused instead of losing its last byte silently.
    if (count + 1 == text.size()) {
      count = text.size();
    }
  } else {
    // Decoding stops before the first zero byte. ReadEncodedText differs here: it calls
    // DecodeBytes on the whole length and keeps zeros as characters.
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
    // With lossByte 0 the walk ends at the first character that does not fit and the text before
    // it is returned: "ab" followed by 0x20AC gives "ab" in ASCII. Any other value replaces the
    // character and goes on.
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
  std::wstring wide;
  wide.reserve(text.size());
  for (const char32_t c : text) {
    // Values are kept whole only where wchar_t has 32 bits, which the shared conversion relies on.
    wide.push_back(static_cast<wchar_t>(c));
  }
  return UTF32ToUTF16(wide);
}

std::string CountedStringToString(const unsigned char* counted) {
  // The length byte is not part of the result, and a length of 0 gives an empty string.
  return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

TUTF16String FormatInt64(std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  // std::to_chars does not terminate its output, so result.ptr marks the end. Digits and '-' are
  // all ASCII, so the replacement is never used.
  return ASCIIToUTF16(std::string(buffer, result.ptr), u' ');
}

bool ParseInt64(const TUTF16String& text, std::int64_t& value) {
  size_t i = 0;
  // Spaces and plus signs are skipped in any number and mix, but a '-' ends the skipping, so "+
  // -5" yields -5 and "- 5" fails.
  while (i < text.size() && (text[i] == u' ' || text[i] == u'+')) {
    ++i;
  }
  size_t end = i;
  while (end < text.size() && (text[end] == u'-' || (text[end] >= u'0' && text[end] <= u'9'))) {
    ++end;
  }
  if (end == i) {
    // An input without a number clears value. A lone '-' or an overflow returns false further down
    // and leaves value alone.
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
    // The limit is checked before the multiplication because signed overflow is undefined. Adding
    // digit to the minimum cannot overflow, and the division rounds toward zero: with
    // -922337203685477580 gathered, 8 is accepted and 9 is refused.
    if (accumulated < (kMin + digit) / 10) {
      return false;
    }
    accumulated = accumulated * 10 - digit;
  }
  if (!negative) {
    // Negating the minimum would overflow, so that magnitude is accepted only with a '-'.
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
    // Only kUseGroupingSeparators itself turns grouping on; no other nonzero value does.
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
    // The system's answer is reduced to its sign, so callers get exactly one of the three
    // constants.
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

void WriteUTF8Text(NSVorlith::IByteWriter& writer, std::uint64_t& position, const TUTF16String& text,
                   bool withMarker) {
  if (withMarker) {
    static const unsigned char kMarker[3] = {0xEF, 0xBB, 0xBF};
    // The position moves only after a write has returned. If the writer throws, position still
    // marks the end of the last piece that was written.
    writer.Write(position, 3, kMarker);
    position += 3;
  }
  constexpr size_t kPieceBytes = 16384;
  std::string piece;
  piece.reserve(kPieceBytes);
  std::string encoded;
  ForEachCharacter(text, 0, [&](char32_t c, bool lone, size_t, size_t) {
    encoded.clear();
    if (!EncodeCodePoint(c, lone, TStringEncoding::kUTF8, encoded)) {
      // A lone surrogate becomes a single '_', so the output stays valid UTF-8 and the walk never
      // stops early.
      encoded = "_";
    }
    // A character is never split between two pieces.
    if (piece.size() + encoded.size() > kPieceBytes) {
      writer.Write(position, piece.size(), piece.data());
      position += piece.size();
      piece.clear();
    }
    piece += encoded;
    return true;
  });
  // Sends what is left after the walk. Empty text writes nothing here, not even a write of zero
  // bytes.
  if (!piece.empty()) {
    writer.Write(position, piece.size(), piece.data());
    position += piece.size();
  }
}

TUTF16String ReadEncodedText(NSVorlith::IByteReader& reader, std::uint64_t& position, std::uint64_t length,
                             TStringEncoding encoding) {
  if (length == 0) {
    return {};
  }
  // The length usually comes from the file itself. Reading it in pieces
  // lets a source that ends early fail with its own read failure before a
  // damaged length can claim memory for bytes that are not there.
  constexpr std::uint64_t kPieceBytes = 65536;
  std::vector<unsigned char> bytes;
  for (std::uint64_t done = 0; done < length;) {
    // A length of 150000 is read as 65536, 65536 and 18928 bytes. bytes.size() equals done at the
    // start of each round, so the new piece lands directly behind the old ones.
    const std::uint64_t piece = std::min(kPieceBytes, length - done);
    if (bytes.size() + piece > bytes.max_size()) {
      throw std::bad_alloc();
    }
    bytes.resize(static_cast<size_t>(done + piece));
    reader.Read(position + done, piece, bytes.data() + done);
    done += piece;
  }
  // Position moves only once all pieces are read, so a failed read leaves it at the start. A later
  // decoding failure finds it already past the text.
  position += length;

  const unsigned char* data = bytes.data();
  size_t count = bytes.size();
  // A UTF-8 marker is skipped so that it does not become the first character of the result.
  if (encoding == TStringEncoding::kUTF8 && count >= 3 && data[0] == 0xEF && data[1] == 0xBB &&
      data[2] == 0xBF) {
    data += 3;
    count -= 3;
  } else if (encoding == TStringEncoding::kUTF16 && count >= 2 &&
             ((data[0] == 0xFE && data[1] == 0xFF) || (data[0] == 0xFF && data[1] == 0xFE))) {
    // The marker decides the order: 0xFF 0xFE selects little-endian. Both bytes were checked
    // above, so looking at the first is enough.
    encoding = data[0] == 0xFF ? TStringEncoding::kUTF16LE : TStringEncoding::kUTF16BE;
    data += 2;
    count -= 2;
  } else if (count >= 2 && ((encoding == TStringEncoding::kUTF16BE && data[0] == 0xFE && data[1] == 0xFF) ||
                            (encoding == TStringEncoding::kUTF16LE && data[0] == 0xFF && data[1] == 0xFE))) {
    data += 2;
    count -= 2;
  }
  TUTF16String result;
  // No encoding here yields more units than it has bytes, so count is enough for the whole result.
  result.reserve(count);
  if (!DecodeBytes(data, count, encoding, result)) {
    RaiseUnicodeFailure();
  }
  return result;
}

TUTF16String ReadUTF8Text(NSVorlith::IByteReader& reader, std::uint64_t& position, std::uint64_t length) {
  return ReadEncodedText(reader, position, length, TStringEncoding::kUTF8);
}

CStringReader::CStringReader(const std::vector<std::uint8_t>& bytes) : fBytes(bytes) {}

void CStringReader::Read(std::uint64_t offset, std::uint64_t length, void* destination) {
  // Comparing offset first keeps the subtraction from wrapping, and offset + length is never
  // formed. With 10 bytes, offset 8 and length 3 fail because only 2 remain, while offset 10 with
  // length 0 is allowed.
  if (offset > fBytes.size() || length > fBytes.size() - offset) {
    RaiseReadFailure();
  }
  // An empty vector may return a null pointer, which std::memcpy must not be given even for zero
  // bytes.
  if (length > 0) {
    std::memcpy(destination, fBytes.data() + offset, static_cast<size_t>(length));
  }
}

void CStringWriter::Write(std::uint64_t offset, std::uint64_t length, const void* source) {
  // An empty write has no effect at any offset, so it does not lengthen the data.
  if (length == 0) {
    return;
  }
  if (offset > fBytes.max_size() || length > fBytes.max_size() - offset) {
    throw std::bad_alloc();
  }
  const size_t end = static_cast<size_t>(offset + length);
  // Writing past the end fills the gap with zeros: with 4 bytes stored, 2 bytes at offset 6 make
  // the size 8 and leave bytes 4 and 5 zero. A write inside the data overwrites it and never
  // shortens it.
  if (end > fBytes.size()) {
    fBytes.resize(end, 0);
  }
  std::memcpy(fBytes.data() + offset, source, static_cast<size_t>(length));
}

std::uint64_t CStringWriter::GetSize() { return fBytes.size(); }

// Returns a copy, so later writes do not change bytes already handed out.
std::vector<std::uint8_t> CStringWriter::GetBytes() const { return fBytes; }

TUTF16String ReplacePlaceholders(const TUTF16String& text, const std::vector<TUTF16String>& arguments) {
  TUTF16String result;
  size_t i = 0;
  const auto isDigit = [](char16_t u) { return u >= u'0' && u <= u'9'; };
  // A zero unit ends the text even when more units follow.
  while (i < text.size() && text[i] != 0) {
    if (text[i] == u'^' && i + 1 < text.size() && isDigit(text[i + 1])) {
      size_t number = 0;
      bool tooLarge = false;
      ++i;
      // All digits in a row belong to one number, so "^12" names argument 12, not argument 1
      // followed by a 2. Numbers start at 0.
      while (i < text.size() && isDigit(text[i])) {
        const size_t digit = text[i] - u'0';
        // Checks the room left before multiplying, as size_t would wrap and could name a valid
        // argument. Once tooLarge is set it stays set, and the remaining digits are still
        // consumed.
        if (number > (std::numeric_limits<size_t>::max() - digit) / 10) {
          tooLarge = true;
        } else {
          number = number * 10 + digit;
        }
        ++i;
      }
      // A number without an argument vanishes from the result. Inserted text is not scanned again,
      // so a '^' and digit inside an argument stay as they are.
      if (!tooLarge && number < arguments.size()) {
        result += arguments[number];
      }
      continue;
    }
    // Also taken by a '^' with no digit behind it, which is kept as a plain character.
    result.push_back(text[i]);
    ++i;
  }
  return result;
}

std::size_t UTF16StrLen(const char16_t* text) {
  std::size_t length = 0;
  // The text must not be null and must end with a zero unit, which is not counted.
  while (text[length] != 0) {
    ++length;
  }
  return length;
}

void CopyUTF16Chars(char16_t* destination, const char16_t* source, std::size_t count) {
  std::size_t i = 0;
  // Testing i first means source is never read beyond count units, so it needs no terminating zero
  // if it has that many.
  for (; i < count && source[i] != 0; ++i) {
    destination[i] = source[i];
  }
  // The zero is written in addition to the copied units, so destination needs room for count + 1.
  // With count 3, "abcd" is stored as "abc" and a zero.
  destination[i] = 0;
}

}  // namespace NSTextPackageUtils

namespace NSCorvane {

TUTF16String ExtractUntilAnyOf(const TUTF16String& text, std::size_t start, const TUTF16String& delimiters) {
  if (start >= text.size()) {
    return {};
  }
  // The search begins at start, and the delimiter found is left out: "a,b;c" from 2 with ",;"
  // gives "b". If none is found, or none are given, the rest of the text is returned.
  const size_t end = delimiters.empty() ? TUTF16String::npos : text.find_first_of(delimiters, start);
  return text.substr(start, end == TUTF16String::npos ? TUTF16String::npos : end - start);
}

void TrimLeadingChars(TUTF16String& text, const TUTF16String& set) {
  if (set.empty()) {
    return;
  }
  const size_t first = text.find_first_not_of(set);
  // When every character belongs to the set, the search gives npos and the whole text is erased.
  text.erase(0, first == TUTF16String::npos ? text.size() : first);
}

void TrimTrailingChars(TUTF16String& text, const TUTF16String& set) {
  if (set.empty()) {
    return;
  }
  const size_t last = text.find_last_not_of(set);
  // Erases from behind the last character to keep. The npos case is handled apart and clears the
  // text.
  text.erase(last == TUTF16String::npos ? 0 : last + 1);
}

TUTF16String PadLeft(const TUTF16String& text, std::size_t minimumLength, char16_t fill) {
  if (text.size() >= minimumLength) {
    return text;
  }
  // Fill goes in front until the minimum is reached: "7" with length 3 and '0' gives "007". Longer
  // text is returned whole, never cut.
  return TUTF16String(minimumLength - text.size(), fill) + text;
}

std::string MakeNarrowString(const char* text, std::int16_t length) {
  // Must come before the cast, since a negative length would become a huge size_t. In this case
  // text is not read.
  if (length <= 0) {
    return {};
  }
  return std::string(text, static_cast<size_t>(length));
}

}  // namespace NSCorvane
