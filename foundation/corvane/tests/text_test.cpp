/*
 * Checks the conversions between UTF-16 and other encodings, number parsing and formatting,
 * placeholders, and text reading and writing through byte streams. Decoders report bad input as an
 * exception whose body names "unicode" as its target, and ExpectRaises tests both the type and
 * that target. Encoders take a loss byte for characters they cannot express; zero stands for
 * stopping at the first of them. The stream functions take a position by reference and advance it
 * by the bytes they handled.
 */
#include "foundation/corvane/TextPackage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/vorlith/Vorlith.h"
#include "platform/system/LocaleNumbers.h"

namespace {

using namespace NSTextPackageUtils;
using NSVorlith::NSVorlithDetails::XStdBadAlloc;

// Runs f and checks that it raises X carrying the given target type.
template <typename X, typename F>
void ExpectRaises(F f, const char* target, const std::string& label = {}) {
  // A null target skips the check of the exception body. Any other exception type is caught too,
  // so that it is reported with the label.
  try {
    f();
    ADD_FAILURE() << "nothing raised " << label;
  } catch (const X& e) {
    if (target != nullptr) {
      EXPECT_TRUE(NSVorlith::CExceptionBodyRef(e).HasTargetObjectType(target)) << label;
    }
  } catch (...) {
    ADD_FAILURE() << "another exception raised " << label;
  }
}

// Taking int values lets callers write 0xEF in braces, which would be a narrowing error for char.
// Zero bytes are kept as well.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) {
    s.push_back(static_cast<char>(v));
  }
  return s;
}

TEST(ASCIITextTest, WidensAsciiAndReplacesOrRejectsHighBytes) {
  EXPECT_EQ(ASCIIToUTF16("abc", 0), u"abc");
  EXPECT_EQ(ASCIIToUTF16("abc"), u"abc");
  // The second argument replaces each high byte. Zero, or leaving it out, turns the same input
  // into a failure.
  EXPECT_EQ(ASCIIToUTF16("a\xE9z", 32), u"a z");
  // A zero byte is ordinary text here, unlike in UTF8ToUTF16, which stops there.
  EXPECT_EQ(ASCIIToUTF16(std::string("a\0b", 3), 0), TUTF16String(u"a\0b", 3));
  ExpectRaises<NSVorlith::XFormatViolation>([] { ASCIIToUTF16("a\xE9", 0); }, "unicode");
  ExpectRaises<NSVorlith::XFormatViolation>([] { ASCIIToUTF16("\x80"); }, "unicode");
  EXPECT_EQ(UTF16ToASCII(u"a\u00e9\u20acb", '?'), "a??b");
  // 0x7F is the last value that passes unchanged.
  EXPECT_EQ(UTF16ToASCII(u"\u007f\u0080", '_'), "\x7f_");
}

TEST(UTF8TextTest, DecodesValidText) {
  EXPECT_EQ(UTF8ToUTF16("h\xC3\xA9llo"), u"h\u00e9llo");
  EXPECT_EQ(UTF8ToUTF16("\xE2\x82\xAC"), u"\u20ac");
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
  // 0x200, give 0xDE00.
  EXPECT_EQ(UTF8ToUTF16("\xF0\x9F\x98\x80"), (TUTF16String{0xD83D, 0xDE00}));
  EXPECT_EQ(UTF8ToUTF16(std::string("ab\0cd", 5)), u"ab");
  EXPECT_EQ(UTF8ToUTF16(""), u"");
}

TEST(UTF8TextTest, RejectsMalformedTextAsUnicodeFailure) {
  const std::string cases[] = {
      "\xC3",              // truncated pair
      "a\xE2\x82",         // truncated triple
      "\x80",              // continuation without a lead
      "\xC0\xAF",          // overlong '/'
      "\xE0\x80\xAF",      // overlong '/'
      "\xED\xA0\x80",      // encoded surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",              // never valid
      "\xC3\x28",          // bad continuation
  };
  for (const auto& text : cases) {
    // Malformed UTF-8 arrives as XStdBadAlloc, where ASCIIToUTF16 raises XFormatViolation. The
    // "unicode" target is what marks it as a text failure.
    ExpectRaises<XStdBadAlloc>([&] { UTF8ToUTF16(text); }, "unicode", text);
  }
}

TEST(UTF8TextTest, EncodesWithMarkerAndLossByte) {
  // The second argument puts the three marker bytes in front of the text.
  EXPECT_EQ(UTF16ToUTF8(u"\u00e9", true), Bytes({0xEF, 0xBB, 0xBF, 0xC3, 0xA9}));
  EXPECT_EQ(UTF16ToUTF8(u"\u00e9"), Bytes({0xC3, 0xA9}));
  EXPECT_EQ(UTF16ToUTF8(TUTF16String{0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
  // Lone surrogates cannot be UTF-8; each becomes one '?'.
  EXPECT_EQ(UTF16ToUTF8(TUTF16String{u'a', 0xD800, u'b', 0xDC00}), "a?b?");
  // A pair in the wrong order is two lone surrogates, so two loss bytes appear.
  EXPECT_EQ(UTF16ToUTF8(TUTF16String{0xDE00, 0xD83D}), "??");
}

struct TEncodeCase {
  TUTF16String text;
  // Zero ends the output before the first character that the encoding lacks.
  char lossByte;
  TStringEncoding encoding;
  std::string expected;
};

TEST(EncodingTextTest, EncodesWithLossByteOrStopsAtTheFirstLoss) {
  // A surrogate pair counts as one lost character, so the row with 0xD83D, 0xDE00 gives a single
  // '?'. The UTF-16 rows expect no byte order marker.
  const TEncodeCase cases[] = {
      {u"Caf\u00e9 \u20ac", '?', TStringEncoding::kWindowsLatin1, "Caf\xE9 \x80"},
      {u"\u0160\u017e\u0178\u2122", '?', TStringEncoding::kWindowsLatin1, "\x8A\x9E\x9F\x99"},
      {u"a\u65e5b", '?', TStringEncoding::kWindowsLatin1, "a?b"},
      {u"a\u0081b", '?', TStringEncoding::kWindowsLatin1, "a?b"},
      {u"ab\u20acd", 0, TStringEncoding::kISOLatin1, "ab"},
      {u"ab\u00e9d", 0, TStringEncoding::kASCII, "ab"},
      {u"\u00e9\u20ac", '#', TStringEncoding::kISOLatin1, "\xE9#"},
      {TUTF16String{0xD83D, 0xDE00, u'x'}, '?', TStringEncoding::kWindowsLatin1, "?x"},
      {u"A\u20ac", '?', TStringEncoding::kUTF16BE, Bytes({0x00, 0x41, 0x20, 0xAC})},
      {u"A\u20ac", '?', TStringEncoding::kUTF16LE, Bytes({0x41, 0x00, 0xAC, 0x20})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UTF16ToEncoding(c.text, c.lossByte, c.encoding), c.expected);
  }
}

TEST(EncodingTextTest, DecodesUpToTheFirstZero) {
  EXPECT_EQ(EncodingToUTF16("\xE9t\xE9", TStringEncoding::kISOLatin1), u"\u00e9t\u00e9");
  EXPECT_EQ(EncodingToUTF16(std::string("ab\0c", 4), TStringEncoding::kWindowsLatin1), u"ab");
  // In UTF-16 only a whole zero unit ends the text. The zero byte inside 00 41 is part of the
  // letter, and the final 00 42 is never reached.
  EXPECT_EQ(
      EncodingToUTF16(Bytes({0x00, 0x41, 0x20, 0xAC, 0x00, 0x00, 0x00, 0x42}), TStringEncoding::kUTF16BE),
      u"A\u20ac");
  ExpectRaises<XStdBadAlloc>([] { EncodingToUTF16("a\xE9", TStringEncoding::kASCII); }, "unicode");
  ExpectRaises<XStdBadAlloc>(
      [] {
        // Three bytes leave half a unit at the end.
        EncodingToUTF16(Bytes({0x00, 0x41, 0x20}), TStringEncoding::kUTF16BE);
      },
      "unicode");
}

TEST(EncodingTextTest, ApplicationEncodingIsWindowsLatin1) {
  EXPECT_EQ(UTF16ToApplicationEncoding(u"Caf\u00e9 \u20ac \u65e5", '?'), "Caf\xE9 \x80 ?");
  EXPECT_EQ(ApplicationEncodingToUTF16("Caf\xE9 \x80"), u"Caf\u00e9 \u20ac");
  // Every byte that has a character survives the trip through 16 bits.
  for (int b = 1; b < 256; ++b) {
    // These five bytes decode to '?', so they cannot come back as themselves.
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
      continue;
    }
    const std::string byte(1, static_cast<char>(b));
    // A loss byte of zero makes a lost character show up as missing output instead of a plausible
    // replacement.
    EXPECT_EQ(UTF16ToApplicationEncoding(ApplicationEncodingToUTF16(byte), 0), byte) << b;
  }
}

TEST(EncodingTextTest, WindowsLatin1ReadsItsUndefinedBytesAsQuestionMarks) {
  EXPECT_EQ(WindowsLatin1ToUTF16("A\x81"), u"A?");
  EXPECT_EQ(WindowsLatin1ToUTF16("\x81\x8D\x8F\x90\x9D"), u"?????");
  EXPECT_EQ(WindowsLatin1ToUTF16("\x80\x9F\xFF"), u"\u20ac\u0178\u00ff");
  // The text ends at the zero byte, so the undefined byte after it adds no '?'.
  EXPECT_EQ(WindowsLatin1ToUTF16(std::string("x\0\x81", 3)), u"x");
}

TEST(UTF32TextTest, MakesSurrogatePairsAboveTheBasicPlane) {
  EXPECT_EQ(UTF32ToUTF16(std::wstring{0x1F600}), (TUTF16String{0xD83D, 0xDE00}));
  EXPECT_EQ(UTF32ToUTF16(L"A\u00e9"), u"A\u00e9");
  EXPECT_EQ(UTF32ToUTF16(std::wstring{0x10FFFF}), (TUTF16String{0xDBFF, 0xDFFF}));
  // Out of range code points are not rejected; the pair formula just runs.
  EXPECT_EQ(UTF32ToUTF16(std::wstring{0x110000}), (TUTF16String{0xDC00, 0xDC00}));
  EXPECT_EQ(UTF32StringToUTF16(U"x\U0001F600"), (TUTF16String{u'x', 0xD83D, 0xDE00}));
}

struct TParseCase {
  TUTF16String text;
  bool ok;
  int64_t value;  // expected value afterwards (the out value starts at 99)
};

TEST(IntegerTextTest, ParsesLeadingDecimalAndDetectsOverflow) {
  // Spaces and a sign may come first, and parsing stops at the first character that is no digit.
  // Failures differ in what they leave behind: text with neither sign nor digit sets the value to
  // 0, while a bad sign or an overflow leaves it alone. INT64_MIN needs its own row because its
  // magnitude is one more than INT64_MAX.
  const TParseCase cases[] = {
      {u"  +42x", true, 42},
      {u"abc", false, 0},
      {u"", false, 0},
      {u"--5", false, 99},
      {u"-", false, 99},
      {u"5-3", true, 5},
      {u"+ -7", true, -7},
      {u"007", true, 7},
      {u"9223372036854775807", true, INT64_MAX},
      {u"-9223372036854775808", true, INT64_MIN},
      {u"9223372036854775808", false, 99},
      {u"-9223372036854775809", false, 99},
      {u"123456789012345678901234567890", false, 99},
  };
  for (const auto& c : cases) {
    // 99 is no expected parse result, so it shows whether the value was written.
    int64_t value = 99;
    EXPECT_EQ(ParseInt64(c.text, value), c.ok) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(value, c.value) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(IntegerTextTest, FormatsInThePosixLocale) {
  EXPECT_EQ(FormatInt64(-12), u"-12");
  EXPECT_EQ(FormatInt64(0), u"0");
  EXPECT_EQ(FormatInt64(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(FormatInt64(1234567), u"1234567");
}

class LocalizedTextTest : public ::testing::Test {
 protected:
  // The locale outlives a single test, and teardown also runs after a failed assertion, so the
  // next test does not inherit the last one set.
  void TearDown() override { NSLumSystem::SetUserLocale(""); }
};

TEST_F(LocalizedTextTest, FormatsAndParsesInTheUsersLocale) {
  struct TCase {
    const char* locale;
    int64_t integer;
    std::u16string grouped;
    std::u16string plain;
    double real;
    std::u16string realText;
  } cases[] = {
      {"en_US", 1234567, u"1,234,567", u"1234567", 1234.5, u"1,234.50"},
      {"de_DE", 1234567, u"1.234.567", u"1234567", 1234.5, u"1.234,50"},
  };
  for (const auto& c : cases) {
    NSLumSystem::SetUserLocale(c.locale);
    EXPECT_EQ(FormatLocalizedInt64(c.integer, kUseGroupingSeparators), c.grouped) << c.locale;
    EXPECT_EQ(FormatLocalizedInt64(c.integer, 0), c.plain) << c.locale;
    // Two decimals are always written, so 1234.5 ends in 50.
    EXPECT_EQ(FormatLocalizedDouble(c.real, 2, kUseGroupingSeparators), c.realText) << c.locale;
    int64_t parsedInteger = 0;
    // Parsing has to accept the grouping separators that formatting put in.
    EXPECT_TRUE(ParseLocalizedInt64(c.grouped, parsedInteger));
    EXPECT_EQ(parsedInteger, c.integer);
    double parsedReal = 0;
    EXPECT_TRUE(ParseLocalizedDouble(c.realText, parsedReal));
    EXPECT_DOUBLE_EQ(parsedReal, c.real);
    // Text after the number is refused here, whereas ParseInt64 accepts "+42x".
    EXPECT_FALSE(ParseLocalizedDouble(u"12 apples", parsedReal));
    EXPECT_FALSE(ParseLocalizedInt64(u"", parsedInteger));
  }
}

TEST_F(LocalizedTextTest, ComparesNamesNumerically) {
  NSLumSystem::SetUserLocale("en_US");
  // Runs of digits compare by value, so 2 comes before 10 although the character '2' sorts after
  // '1'.
  EXPECT_EQ(CompareUTF16(u"file2", u"file10"), kCompareLess);
  EXPECT_EQ(CompareUTF16(u"file10", u"file2"), kCompareGreater);
  EXPECT_EQ(CompareUTF16(u"same", u"same"), kCompareEqual);
  EXPECT_EQ(CompareUTF16IgnoringCase(u"ABC", u"abc"), kCompareEqual);
  EXPECT_NE(CompareUTF16(u"ABC", u"abc"), kCompareEqual);
  EXPECT_EQ(CompareUTF16IgnoringCase(u"Driver 9", u"driver 10"), kCompareLess);
}

TEST(PlaceholderTextTest, ReplacesNumberedArguments) {
  // Eleven arguments give index 10 a value, which shows that ^10 is read as one number and not as
  // ^1 followed by a zero.
  const std::vector<TUTF16String> eleven = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k"};
  // An index without an argument is replaced by nothing, also when its digits overflow an integer.
  // A caret without digits stays as text, so "^^0" keeps its first caret. A zero character ends
  // the text.
  const struct {
    TUTF16String text;
    std::vector<TUTF16String> arguments;
    TUTF16String expected;
  } cases[] = {
      {u"^0 of ^1", {u"3", u"7"}, u"3 of 7"},
      {u"^2!", {u"a"}, u"!"},
      {u"^x", {}, u"^x"},
      {u"^10", eleven, u"k"},
      {u"^1^0", {u"x", u"y"}, u"yx"},
      {u"100^", {u"x"}, u"100^"},
      {u"^^0", {u"x"}, u"^x"},
      {u"^99999999999999999999999999 left", {u"x"}, u" left"},
      {TUTF16String(u"ab\0^0", 5), {u"x"}, u"ab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplacePlaceholders(c.text, c.arguments), c.expected);
  }
}

// Records every write so that the piece sizes can be checked.
class CRecordingWriter : public CStringWriter {
 public:
  // The write is passed on after its length is noted, so sizes and content can both be checked.
  void Write(std::uint64_t offset, std::uint64_t length, const void* source) override {
    fLengths.push_back(length);
    CStringWriter::Write(offset, length, source);
  }
  std::vector<std::uint64_t> fLengths;
};

class CFailingReader : public NSVorlith::IByteReader {
 public:
  // Proves that a text of length zero never reaches the reader.
  void Read(std::uint64_t, std::uint64_t, void*) override { ADD_FAILURE() << "read"; }
};

TEST(TextStreamTest, WritesMarkerAndTextInBoundedPieces) {
  CRecordingWriter empty;
  std::uint64_t position = 5;
  WriteUTF8Text(empty, position, u"", true);
  EXPECT_EQ(position, 8u);
  // Writing began at 5, so the writer filled the five bytes before the marker with zeros. Empty
  // text still gets its marker.
  EXPECT_EQ(empty.GetBytes(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0xEF, 0xBB, 0xBF}));

  // Three-byte and four-byte characters straddle the piece boundary.
  TUTF16String text;
  // Each round adds 3 + 4 = 7 bytes, 42000 in all. After 2340 rounds, 16380 bytes are used, so the
  // limit of 16384 falls inside the next four-byte character.
  for (int i = 0; i < 6000; ++i) {
    text += u"\u20ac";
    text += TUTF16String{0xD83D, 0xDE00};
  }
  text.push_back(0xD800);
  CRecordingWriter writer;
  position = 0;
  WriteUTF8Text(writer, position, text, false);
  // The lone surrogate at the end becomes '_' here, where UTF16ToUTF8 would write '?', so it is
  // left out and added by hand.
  std::string expected = UTF16ToUTF8(text.substr(0, text.size() - 1)) + "_";
  EXPECT_EQ(position, expected.size());
  const auto bytes = writer.GetBytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  ASSERT_GT(writer.fLengths.size(), 1u);
  for (const auto length : writer.fLengths) {
    EXPECT_LE(length, 16384u);
  }
}

TEST(TextStreamTest, ReadsEncodedTextAndDropsTheMarker) {
  const std::vector<std::uint8_t> bytes = {'x',  0xEF, 0xBB, 0xBF, 'h',  0xC3, 0xA9, 0xFE,
                                           0xFF, 0x00, 0x41, 0xFF, 0xFE, 0x42, 0x00};
  CStringReader reader(bytes);
  std::uint64_t position = 1;
  // The six bytes include the marker: it counts towards the position, 1 + 6 = 7, but is dropped
  // from the text.
  EXPECT_EQ(ReadUTF8Text(reader, position, 6), u"h\u00e9");
  EXPECT_EQ(position, 7u);
  // The byte order comes from the marker of each piece: FE FF reads 00 41 as "A", and below FF FE
  // reads 42 00 as "B".
  EXPECT_EQ(ReadEncodedText(reader, position, 4, TStringEncoding::kUTF16), u"A");
  EXPECT_EQ(ReadEncodedText(reader, position, 4, TStringEncoding::kUTF16), u"B");
  EXPECT_EQ(position, 15u);
  CFailingReader failing;
  position = 3;
  EXPECT_EQ(ReadUTF8Text(failing, position, 0), u"");
  EXPECT_EQ(position, 3u);
  CStringReader bad(std::vector<std::uint8_t>{0xC3, 0x28});
  position = 0;
  ExpectRaises<XStdBadAlloc>([&] { ReadUTF8Text(bad, position, 2); }, "unicode");
}

// A length read from a damaged file fails as a read of the source, and only
// the bytes that are there are ever held.
TEST(TextStreamTest, LengthsPastTheSourceFailAsReads) {
  CStringReader reader(std::vector<std::uint8_t>{'a', 'b', 'c'});
  // Four is one byte too many. The huge lengths must not be allocated up front, as that could fail
  // for lack of memory instead of as a read.
  for (const std::uint64_t length : {std::uint64_t(4), std::uint64_t(1) << 40, UINT64_MAX}) {
    std::uint64_t position = 0;
    ExpectRaises<NSVorlith::XRead>([&] { ReadUTF8Text(reader, position, length); }, nullptr,
                                   std::to_string(length));
    // The position moves only after a successful read.
    EXPECT_EQ(position, 0u) << length;
  }
  // A text longer than one piece still arrives whole.
  std::vector<std::uint8_t> longBytes(200001, 'z');
  // Different first and last characters would reveal pieces that are lost or out of order.
  longBytes[0] = 'a';
  longBytes.back() = 'y';
  CStringReader longReader(longBytes);
  std::uint64_t position = 0;
  const TUTF16String text = ReadUTF8Text(longReader, position, longBytes.size());
  EXPECT_EQ(position, longBytes.size());
  ASSERT_EQ(text.size(), longBytes.size());
  EXPECT_EQ(text.front(), u'a');
  EXPECT_EQ(text[100000], u'z');
  EXPECT_EQ(text.back(), u'y');
}

TEST(TextStreamTest, StringReaderAndWriterKeepToTheirBytes) {
  CStringWriter writer;
  writer.Write(10, 2, "ab");
  // The size is the furthest end written, 10 + 2 = 12, and the earlier write below does not reduce
  // it.
  EXPECT_EQ(writer.GetSize(), 12u);
  writer.Write(0, 1, "x");
  EXPECT_EQ(writer.GetSize(), 12u);
  const auto bytes = writer.GetBytes();
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'x', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'}));

  CStringReader reader(bytes);
  char buffer[4] = {};
  reader.Read(9, 3, buffer);
  EXPECT_EQ(std::string(buffer, 3), std::string("\0ab", 3));
  ExpectRaises<NSVorlith::XRead>([&] { reader.Read(10, 3, buffer); }, nullptr);
  // An empty read fails too when it starts past the end at 12.
  ExpectRaises<NSVorlith::XRead>([&] { reader.Read(13, 0, buffer); }, nullptr);
  // UINT64_MAX + 2 wraps to 1, so a check of the plain sum would let this read through.
  ExpectRaises<NSVorlith::XRead>([&] { reader.Read(UINT64_MAX, 2, buffer); }, nullptr);
}

TEST(SmallTextTest, EditingHelpers) {
  EXPECT_EQ(NSCorvane::PadLeft(u"7", 3, u'0'), u"007");
  // Text already longer than the width is returned whole.
  EXPECT_EQ(NSCorvane::PadLeft(u"1234", 3, u'0'), u"1234");
  EXPECT_EQ(NSCorvane::ExtractUntilAnyOf(u"key=value", 0, u"="), u"key");
  EXPECT_EQ(NSCorvane::ExtractUntilAnyOf(u"key=value", 4, u"=;"), u"value");
  EXPECT_EQ(NSCorvane::ExtractUntilAnyOf(u"a;b", 0, u""), u"a;b");
  // A start past the end gives no text and raises nothing.
  EXPECT_EQ(NSCorvane::ExtractUntilAnyOf(u"abc", 7, u";"), u"");

  // The set is a collection of characters and not a prefix: "yx" removes "xy". Text made only of
  // such characters becomes empty, and with no characters in the set nothing is removed.
  const struct {
    TUTF16String text;
    TUTF16String set;
    TUTF16String leading;
    TUTF16String trailing;
  } trims[] = {
      {u"  a ", u" ", u"a ", u"  a"},
      {u"   ", u" ", u"", u""},
      {u" a ", u"", u" a ", u" a "},
      {u"xyaxy", u"yx", u"axy", u"xya"},
  };
  for (const auto& t : trims) {
    // Trimming works in place, so each direction gets its own copy.
    TUTF16String leading = t.text;
    NSCorvane::TrimLeadingChars(leading, t.set);
    EXPECT_EQ(leading, t.leading);
    TUTF16String trailing = t.text;
    NSCorvane::TrimTrailingChars(trailing, t.set);
    EXPECT_EQ(trailing, t.trailing);
  }

  EXPECT_EQ(NSCorvane::MakeNarrowString("abcdef", 3), "abc");
  EXPECT_EQ(NSCorvane::MakeNarrowString("abc", -1), "");
  // The first byte is the length, so the 'd' after the three counted characters is ignored.
  const unsigned char counted[] = {3, 'a', 'b', 'c', 'd'};
  EXPECT_EQ(CountedStringToString(counted), "abc");
}

TEST(SmallTextTest, FixedBuffers) {
  EXPECT_EQ(UTF16StrLen(u"hello"), 5u);
  EXPECT_EQ(UTF16StrLen(u""), 0u);
  char16_t destination[4] = {u'#', u'#', u'#', u'#'};
  // The limit of 3 does not include the terminator, so the destination needs room for 4.
  CopyUTF16Chars(destination, u"hello", 3);
  EXPECT_EQ(TUTF16String(destination, 4), TUTF16String(u"hel\0", 4));
  char16_t shorter[4] = {u'#', u'#', u'#', u'#'};
  CopyUTF16Chars(shorter, u"a", 3);
  // The terminator follows the text directly, and the rest of the buffer is left untouched.
  EXPECT_EQ(TUTF16String(shorter, 3), TUTF16String(u"a\0#", 3));
}

}  // namespace
