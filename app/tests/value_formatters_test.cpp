// Each formatter's table of values and the texts they show, in a fixed
// locale, with the unit texts of the application's resources.
#include "app/ValueFormatters.h"

#include "foundation/corvane/shell/LumShellUtils.h"
#include "platform/system/LocaleNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace NSSnipora;

namespace {

// Tests of displayed text need the open shell and a fixed locale. The rounding and preset tests
// use plain TEST and run without either.
struct ValueFormatters : ::testing::Test {
  void SetUp() override {
    NSLumShellUtils::OpenLumShell();
    NSLumSystem::SetUserLocale("en_US");
  }
  void TearDown() override {
    NSLumSystem::SetUserLocale("");
    NSLumShellUtils::CloseLumShell();
  }
};

// Units other than the infinity sign are cut to one byte, so this suits only texts whose other
// characters are ASCII. A locale that groups digits with a wider space would come out garbled.
std::string Narrow(const TUTF16String& text) {
  std::string out;
  for (char16_t c : text) {
    if (c == u'\u221E')
      out += "inf";
    else
      out += static_cast<char>(c);
  }
  return out;
}

struct TRow {
  double value;
  const char* text;
};

// Values travel as double so that one table type serves all formatters, and each lambda casts to
// its formatter's own type. NaN and infinity may go only to those taking float or double, since
// casting them to an integer is undefined.
void ExpectTable(const char* name, const std::function<TUTF16String(double)>& format,
                 std::initializer_list<TRow> rows) {
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::string(name) + "(" + std::to_string(row.value) + ")");
    EXPECT_EQ(Narrow(format(row.value)), row.text);
  }
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(Rounding, SignificantDigitsAndSteps) {
  // Halves go away from zero: 105 to two digits is 10.5 tens, hence 110. Zero digits rounds to the
  // power of ten above the number, so 5 gives 10, while 2147483647 is under half of ten thousand
  // million and gives 0.
  struct {
    std::int32_t a, n, expected;
  } const digits[] = {
      {1234, 2, 1200},
      {999, 2, 1000},
      {105, 2, 110},
      {-1234, 2, -1200},
      {99, 2, 99},
      {-99, 2, -99},
      {5, 0, 10},
      {0, 3, 0},
      {2147483647, 2, 2100000000},
      {-2147483647 - 1, 2, -2100000000},
      // Near the 32-bit limit the rounding itself would pass it.
      {2147483647, 0, 0},
      {2147483600, 9, 2147483600},
  };
  for (const auto& row : digits) {
    SCOPED_TRACE(std::to_string(row.a) + " to " + std::to_string(row.n) + " digits");
    EXPECT_EQ(RoundToSignificantDigits(row.a, row.n), row.expected);
  }
  // Halves go away from zero here too: 7 / 2 is 3.5 steps, hence 4 steps or 8, and -7 gives -8.
  // The comparison has a tolerance because multiples of 0.1 are not exact in binary.
  struct {
    double x, step, expected;
  } const steps[] = {{1.5, 0.1, 1.5},  {1.999, 0.1, 2.0}, {0.25, 0.5, 0.5}, {-0.25, 0.5, -0.5},
                     {-0.2, 0.5, 0.0}, {7.0, 2.0, 8.0},   {-7.0, 2.0, -8.0}};
  for (const auto& row : steps) EXPECT_NEAR(RoundToStep(row.x, row.step), row.expected, 1e-9) << row.x;
}

TEST_F(ValueFormatters, EachFormatterShowsItsValuesWithTheirUnits) {
  // The input is in thousandths, and all three decimals stay even when they are zero.
  ExpectTable("FormatTempo", [](double v) { return FormatTempo(static_cast<std::int32_t>(v)); },
              {{130000, "130.000"}, {999999, "999.999"}, {20000, "20.000"}, {1450500, "1,450.500"}});
  // The expected texts round to two digits before the unit is chosen: 999 becomes 1000 and shows
  // as 1.0 kHz. 9950 becomes 10000, and from 10 kHz on the decimal is dropped.
  ExpectTable("FormatFrequency", [](double v) { return FormatFrequency(static_cast<std::int32_t>(v)); },
              {{15, "15 Hz"},
               {999, "1.0 kHz"},
               {1234, "1.2 kHz"},
               {12000, "12 kHz"},
               {9950, "10 kHz"},
               {20, "20 Hz"},
               {2147483647, "2,100,000 kHz"}});
  // -1000 is the last value shown as a number; anything lower shows as minus infinity, and so does
  // NaN. Positive infinity is held to a finite limit instead.
  ExpectTable("FormatGainDb", [](double v) { return FormatGainDb(v); },
              {{0.45, "0.5 dB"},
               {-6.02, "-6.0 dB"},
               {12.34, "12.3 dB"},
               {-60, "-60.0 dB"},
               {0, "0.0 dB"},
               {-1000, "-1,000.0 dB"},
               {-1000.01, "-inf dB"},
               {-kInfinity, "-inf dB"},
               {kNaN, "-inf dB"},
               {kInfinity, "2,150,000.0 dB"}});
  // Same pattern as the frequencies: 999 rounds to 1000 first and so appears in seconds.
  ExpectTable("FormatMillisecondValue",
              [](double v) { return FormatMillisecondValue(static_cast<std::int32_t>(v)); },
              {{45, "45 ms"}, {999, "1.0 s"}, {1234, "1.2 s"}, {15000, "15 s"}, {0, "0 ms"}});
  // From 100 up the texts are in whole tens, and the midpoint 12345 goes to 12,340, not 12,350.
  // Negative values and NaN show as zero, and infinity as a finite limit.
  ExpectTable("FormatMilliseconds", [](double v) { return FormatMilliseconds(static_cast<float>(v)); },
              {{123.7, "120 ms"},
               {100, "100 ms"},
               {12.4, "12 ms"},
               {5.54, "5.5 ms"},
               {0, "0 ms"},
               {-3, "0 ms"},
               {kNaN, "0 ms"},
               {12345.0, "12,340 ms"},
               {kInfinity, "1,000,000,000,000,000,000 ms"}});
  // Unlike FormatFrequency, nothing is rounded up into the next unit: 999 stays in Hz. Whole kHz
  // have no decimals, 44100 has one, and 22050 has three although two would hold it.
  ExpectTable("FormatSampleRate", [](double v) { return FormatSampleRate(static_cast<std::uint32_t>(v)); },
              {{44100, "44.1 kHz"},
               {48000, "48 kHz"},
               {22050, "22.050 kHz"},
               {11025, "11.025 kHz"},
               {500, "500 Hz"},
               {999, "999 Hz"},
               {1000, "1 kHz"}});
  // A width outside the known set gives an empty text, not a number with a unit.
  ExpectTable("FormatSampleWidth", [](double v) { return FormatSampleWidth(static_cast<std::uint32_t>(v)); },
              {{8, "8 bits"},
               {16, "16 bits"},
               {20, "20 bits"},
               {22, "22 bits"},
               {24, "24 bits"},
               {32, "32 bits"},
               {12, ""},
               {0, ""}});
  // The unit follows the unrounded size, so 1023 stays in bytes. KB are whole numbers: 1536 is 1.5
  // KB and shows 1, 2047 is just under 2 and shows 2. MB and GB keep one decimal.
  ExpectTable("FormatByteSize", [](double v) { return FormatByteSize(static_cast<std::int64_t>(v)); },
              {{0, "0 bytes"},
               {1, "1 byte"},
               {2, "2 bytes"},
               {1023, "1,023 bytes"},
               {1024, "1 KB"},
               {1536, "1 KB"},
               {2047, "2 KB"},
               {1572864, "1.5 MB"},
               {3221225472.0, "3.0 GB"},
               {-5, "-5 bytes"}});
}

TEST_F(ValueFormatters, NumbersFollowTheUsersLocale) {
  // Replaces the fixture's locale for this test only; the comma and the point swap roles while the
  // unit text stays.
  NSLumSystem::SetUserLocale("de_DE");
  EXPECT_EQ(Narrow(FormatSampleRate(44100)), "44,1 kHz");
  EXPECT_EQ(Narrow(FormatTempo(1450500)), "1.450,500");
}

TEST(PresetValues, AreReadBehindTheirKeyAndHeldToTheRange) {
  // The colon belongs to the key, which keeps "Low:" from matching "LowQ:". The rows also cover a
  // space before the number, a plus sign, and digits one past the 32-bit maximum.
  const TUTF16String preset = u"Low: 100 LowQ:-7 Gain:+12 High:2147483648 Tail:";
  struct {
    const char16_t* key;
    std::int32_t low, high, expected;
  } const rows[] = {
      {u"Low:", -1000, 1000, 100},
      {u"LowQ:", -5, 5, -5},
      {u"Gain:", 0, 10, 10},
      // Past 32 bits: the nearer limit, not a wrapped value.
      {u"High:", -2147483647 - 1, 2147483647, 2147483647},
      {u"High:", 0, 50, 50},
      {u"Tail:", 3, 9, 3},     // key at the end: 0 held to the range
      {u"Absent:", -4, 4, 0},  // no key: 0
      {u"Absent:", 1, 4, 1},
  };
  // The range is applied last, even to the 0 that stands for an absent key: with limits 1 to 4 the
  // result is 1.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::u16string(row.key).size());
    EXPECT_EQ(ParsePresetValue(preset, row.key, row.low, row.high), row.expected);
  }
}

}  // namespace
