// TUTF16String, the 16-bit text of every name, path and user-visible text, and
// its conversions: narrow encodings, 32-bit code points, numbers in the user's
// locale and in the POSIX locale, text in byte streams, the numeric name
// order, and placeholder substitution in messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/corvane/ByteStreams.h"
#include "platform/system/TextEncoding.h"

// UTF-16 code units; surrogate pairs are two units and are not checked.
using TUTF16String = std::u16string;

namespace NSTextPackageUtils {

using TStringEncoding = NSLumSystem::TTextEncoding;

// Results of the text comparisons.
inline constexpr std::int32_t kCompareLess = 17014;
inline constexpr std::int32_t kCompareGreater = 17015;
inline constexpr std::int32_t kCompareEqual = 17016;

// Grouping argument of the locale formatters: this value keeps the locale's
// grouping separators, any other switches them off.
inline constexpr std::int32_t kUseGroupingSeparators = 7481;

// ---- Narrow text. Undecodable input raises XStdBadAlloc with the target
// "unicode" unless a function says otherwise.

// Bytes below 0x80 become the same unit; others become the replacement, or
// raise XFormatViolation (target "unicode") when the replacement is 0.
TUTF16String ASCIIToUTF16(const std::string& text, char16_t replacement = 0);
// Units below 128 become that byte, every other unit the replacement byte.
std::string UTF16ToASCII(const TUTF16String& text, char replacement);

TUTF16String UTF8ToUTF16(const std::string& text);
// Unencodable units (lone surrogates) become '?'; withMarker puts EF BB BF first.
std::string UTF16ToUTF8(const TUTF16String& text, bool withMarker = false);

// The application's 8-bit encoding (Windows-1252).
TUTF16String ApplicationEncodingToUTF16(const std::string& text);
std::string UTF16ToApplicationEncoding(const TUTF16String& text, char lossByte);

// Decodes the bytes up to the first zero byte.
TUTF16String EncodingToUTF16(const std::string& text, TStringEncoding encoding);
// Characters that the encoding cannot hold become the loss byte; with loss
// byte 0 the result ends before the first of them.
std::string UTF16ToEncoding(const TUTF16String& text, char lossByte, TStringEncoding encoding);

// Windows-1252, with its five undefined bytes read as '?'.
TUTF16String WindowsLatin1ToUTF16(const std::string& text);

// Code points above 0xFFFF become surrogate pairs; nothing is rejected.
TUTF16String UTF32ToUTF16(const std::wstring& text);
TUTF16String UTF32StringToUTF16(const std::u32string& text);

// A counted byte string: the first byte is the length, the bytes follow.
std::string CountedStringToString(const unsigned char* counted);

// ---- Numbers.

// Decimal in the POSIX locale.
TUTF16String FormatInt64(std::int64_t value);
// Skips leading spaces and '+', then reads an optional '-' and decimal digits.
// False for no digits or a value outside the 64-bit range (value unchanged);
// a text without any digit or sign run sets value to 0.
bool ParseInt64(const TUTF16String& text, std::int64_t& value);

// In the user's locale. Formatters that cannot be made raise XStdBadAlloc
// with the target "unicode"; so do the parsers.
TUTF16String FormatLocalizedInt64(std::int64_t value, std::int32_t grouping);
TUTF16String FormatLocalizedDouble(double value, std::int32_t fractionDigits, std::int32_t grouping);
bool ParseLocalizedInt64(const TUTF16String& text, std::int64_t& value);
bool ParseLocalizedDouble(const TUTF16String& text, double& value);

// ---- Order of names: locale-aware, digit runs by their value.
std::int32_t CompareUTF16(const TUTF16String& a, const TUTF16String& b);
std::int32_t CompareUTF16IgnoringCase(const TUTF16String& a, const TUTF16String& b);

// ---- Text in byte streams. The position moves past what was written or read.

// Written in pieces of at most 16384 bytes; unencodable units become '_'.
void WriteUTF8Text(NSVorlith::IByteWriter& writer, std::uint64_t& position, const TUTF16String& text,
                   bool withMarker);
// A byte-order mark in the bytes is honoured and dropped.
TUTF16String ReadEncodedText(NSVorlith::IByteReader& reader, std::uint64_t& position, std::uint64_t length,
                             TStringEncoding encoding);
TUTF16String ReadUTF8Text(NSVorlith::IByteReader& reader, std::uint64_t& position, std::uint64_t length);

// Reads from its own copy of the bytes; a range past the end raises XRead.
class CStringReader : public NSVorlith::IByteReader {
 public:
  explicit CStringReader(const std::vector<std::uint8_t>& bytes);
  void Read(std::uint64_t offset, std::uint64_t length, void* destination) override;

 private:
  std::vector<std::uint8_t> fBytes;
};

// Grows to hold every write (gaps are zero) and never shrinks.
class CStringWriter : public NSVorlith::IByteWriter {
 public:
  CStringWriter() = default;
  void Write(std::uint64_t offset, std::uint64_t length, const void* source) override;
  std::uint64_t GetSize() override;
  std::vector<std::uint8_t> GetBytes() const;

 private:
  std::vector<std::uint8_t> fBytes;
};

// ---- Messages and fixed buffers.

// "^N" (N decimal) becomes argument N, or nothing when there is no such
// argument; the copy ends at the first 0 unit of the text.
TUTF16String ReplacePlaceholders(const TUTF16String& text, const std::vector<TUTF16String>& arguments);

std::size_t UTF16StrLen(const char16_t* text);
// Copies until the source's 0 or count units, then writes a 0: the
// destination must hold count + 1 units.
void CopyUTF16Chars(char16_t* destination, const char16_t* source, std::size_t count);

}  // namespace NSTextPackageUtils

namespace NSCorvane {

// The units from start up to the first one in the set, or to the end.
TUTF16String ExtractUntilAnyOf(const TUTF16String& text, std::size_t start, const TUTF16String& delimiters);
void TrimLeadingChars(TUTF16String& text, const TUTF16String& set);
void TrimTrailingChars(TUTF16String& text, const TUTF16String& set);
// Fill units in front until the text has the minimum length.
TUTF16String PadLeft(const TUTF16String& text, std::size_t minimumLength, char16_t fill);
// Exactly length bytes from text; a negative length gives the empty string.
std::string MakeNarrowString(const char* text, std::int16_t length);

}  // namespace NSCorvane
