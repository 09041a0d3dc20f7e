/*
 * Checks the locale, clock, encoding, fatal alert and web link services by their public functions.
 * Most locale, alert and link syntax tests run tables of cases, with the input printed where a
 * failure would be hard to place. The services keep process-wide state (the locale override, the
 * alert presenter) or read the environment, so the fixtures put these back after each test. The
 * opener tests start real child processes, but with a script in a temporary folder in place of the
 * desktop's opener.
 */
#include "platform/system/FatalAlert.h"
#include "platform/system/LocaleNumbers.h"
#include "platform/system/TextEncoding.h"
#include "platform/system/UpTimeClock.h"
#include "platform/system/WebLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace NSLumSystem;
namespace fs = std::filesystem;

class LocaleTest : public ::testing::Test {
 protected:
  // The override outlives a test, so it is dropped here; otherwise the environment test could see
  // the locale of an earlier one.
  void TearDown() override { SetUserLocale(""); }
};

struct TIntFormatCase {
  const char* locale;
  int64_t value;
  bool grouping;
  std::u16string expected;
};

// INT64_MIN has no positive counterpart, so it would show a formatter that negates first. The last
// case checks that a POSIX id is cut to de_DE before ICU sees it.
TEST_F(LocaleTest, FormatsIntegersInTheLocale) {
  const TIntFormatCase cases[] = {
      {"en_US", 1234567, true, u"1,234,567"},
      {"en_US", 1234567, false, u"1234567"},
      {"de_DE", 1234567, true, u"1.234.567"},
      {"de_DE", -1234567, false, u"-1234567"},
      {"en_US", 0, true, u"0"},
      {"en_US", INT64_MIN, false, u"-9223372036854775808"},
      {"de_DE.UTF-8@euro", 1000, true, u"1.000"},
  };
  for (const auto& c : cases) {
    SetUserLocale(c.locale);
    EXPECT_EQ(FormatLocalizedInt64(c.value, c.grouping), c.expected) << c.locale << " " << c.value;
  }
}

struct TDoubleFormatCase {
  const char* locale;
  double value;
  int32_t digits;
  bool grouping;
  std::u16string expected;
};

// The digit count pads as well as rounds, and a negative count is clamped to 0, so 7.25 with -3
// digits gives "7".
TEST_F(LocaleTest, FormatsDoublesWithExactlyTheFractionDigits) {
  const TDoubleFormatCase cases[] = {
      {"en_US", 1234.5, 2, true, u"1,234.50"}, {"de_DE", 1234.5, 2, true, u"1.234,50"},
      {"de_DE", 1234.5, 2, false, u"1234,50"}, {"en_US", 3.14159, 3, false, u"3.142"},
      {"en_US", 7.0, 0, false, u"7"},          {"en_US", 7.25, -3, false, u"7"},
  };
  for (const auto& c : cases) {
    SetUserLocale(c.locale);
    EXPECT_EQ(FormatLocalizedDouble(c.value, c.digits, c.grouping), c.expected) << c.locale << " " << c.value;
  }
}

struct TIntParseCase {
  const char* locale;
  std::u16string text;
  bool ok;
  int64_t value;
};

// "1.5" is refused because integer-only parsing stops at the point, after 1 of 3 units. The twenty
// nines are all digits but exceed INT64_MAX, so they must fail rather than be clamped.
TEST_F(LocaleTest, ParsesIntegersOnlyWhenTheWholeTextIsANumber) {
  const TIntParseCase cases[] = {
      {"en_US", u"42", true, 42},
      {"en_US", u"-42", true, -42},
      {"en_US", u"1,234", true, 1234},
      {"de_DE", u"1.234", true, 1234},
      {"en_US", u"1.5", false, 0},
      {"en_US", u"12abc", false, 0},
      {"en_US", u"abc", false, 0},
      {"en_US", u"", false, 0},
      {"en_US", u"9223372036854775807", true, INT64_MAX},
      {"en_US", u"99999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    SetUserLocale(c.locale);
    // The marker -777 is no case's expected value; finding it after a refused text proves that the
    // out value was not touched.
    int64_t value = -777;
    EXPECT_EQ(ParseLocalizedInt64(c.text, value), c.ok) << c.locale;
    EXPECT_EQ(value, c.ok ? c.value : -777) << c.locale;
  }
}

struct TDoubleParseCase {
  const char* locale;
  std::u16string text;
  bool ok;
  double value;
};

TEST_F(LocaleTest, ParsesDoublesWithTheLocaleSeparators) {
  const TDoubleParseCase cases[] = {
      {"en_US", u"1.5", true, 1.5},     {"de_DE", u"1,5", true, 1.5}, {"de_DE", u"1.234,25", true, 1234.25},
      {"en_US", u"-0.25", true, -0.25}, {"en_US", u"1.5x", false, 0}, {"en_US", u"", false, 0},
  };
  for (const auto& c : cases) {
    SetUserLocale(c.locale);
    double value = -777;
    EXPECT_EQ(ParseLocalizedDouble(c.text, value), c.ok) << c.locale;
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -777) << c.locale;
  }
}

// French groups digits with a special space rather than a point or comma, so this also checks that
// the parser takes the separators the formatter writes.
TEST_F(LocaleTest, FormattedNumbersParseBack) {
  for (const char* locale : {"en_US", "de_DE", "fr_FR"}) {
    SetUserLocale(locale);
    int64_t parsed = 0;
    EXPECT_TRUE(ParseLocalizedInt64(FormatLocalizedInt64(-9876543210, true), parsed)) << locale;
    EXPECT_EQ(parsed, -9876543210);
    double value = 0;
    EXPECT_TRUE(ParseLocalizedDouble(FormatLocalizedDouble(12345.678, 3, true), value)) << locale;
    EXPECT_DOUBLE_EQ(value, 12345.678);
  }
}

TEST_F(LocaleTest, EnvironmentGivesTheLocaleWithoutOverride) {
  const char* saved = std::getenv("LC_ALL");
  // The text is copied before setenv, which may invalidate the pointer from getenv. Afterwards the
  // pointer only tells whether the variable was set at all.
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(GetNumberLocaleId(), "de_DE");
  EXPECT_EQ(FormatLocalizedInt64(1000, true), u"1.000");
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(GetNumberLocaleId(), "en_US_POSIX");
  EXPECT_EQ(GetCollationLocaleId(), "en_US_POSIX");
  // LC_ALL is still "C" here, so getting de_DE shows that the override goes before the
  // environment.
  SetUserLocale("de_DE");
  EXPECT_EQ(GetNumberLocaleId(), "de_DE");
  if (saved) {
    setenv("LC_ALL", keep.c_str(), 1);
  } else {
    // A variable that was not set is removed again rather than left behind as an empty one.
    unsetenv("LC_ALL");
  }
}

struct TCompareCase {
  std::u16string a;
  std::u16string b;
  bool ignoreCase;
  int expected;
};

// In "Take 9" and "take 10" the case difference is ignored and 9 is less than 10, so the answer is
// -1; compared digit by digit, 9 would come after 1.
TEST_F(LocaleTest, ComparesDigitRunsByValue) {
  SetUserLocale("en_US");
  const TCompareCase cases[] = {
      {u"file2", u"file10", false, -1}, {u"file10", u"file2", true, 1},    {u"file10", u"file10", false, 0},
      {u"ABC", u"abc", true, 0},        {u"Take 9", u"take 10", true, -1}, {u"apple", u"Banana", false, -1},
      {u"", u"a", false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareLocalizedNumeric(c.a, c.b, c.ignoreCase), c.expected)
        << std::string(c.a.begin(), c.a.end()) << " / " << std::string(c.b.begin(), c.b.end());
  }
  // With case counting, different texts never tie, in either direction.
  const int forward = CompareLocalizedNumeric(u"ABC", u"abc", false);
  EXPECT_NE(forward, 0);
  EXPECT_EQ(CompareLocalizedNumeric(u"abc", u"ABC", false), -forward);
}

// "C" becomes en_US_POSIX, which the comparison replaces by the root locale; without that step the
// first check would not give 0.
TEST_F(LocaleTest, IgnoringCaseHoldsInThePosixLocale) {
  SetUserLocale("C");
  EXPECT_EQ(CompareLocalizedNumeric(u".RAW", u".raw", true), 0);
  EXPECT_EQ(CompareLocalizedNumeric(u"file2", u"file10", true), -1);
  EXPECT_NE(CompareLocalizedNumeric(u".RAW", u".raw", false), 0);
}

TEST_F(LocaleTest, CollationFollowsTheLocale) {
  // Swedish sorts ä after z; German sorts it with a.
  SetUserLocale("de_DE");
  EXPECT_LT(CompareLocalizedNumeric(u"\u00e4", u"z", false), 0);
  SetUserLocale("sv_SE");
  EXPECT_GT(CompareLocalizedNumeric(u"\u00e4", u"z", false), 0);
}

TEST(UpTimeClockTest, NeverGoesBackAndFollowsRealTime) {
  uint64_t previous = GetUpTimeNanoseconds();
  for (int i = 0; i < 1000; ++i) {
    const uint64_t now = GetUpTimeNanoseconds();
    // Two readings may be equal, since the clock can be read twice within one of its ticks.
    ASSERT_GE(now, previous);
    previous = now;
  }
  const uint64_t before = GetUpTimeNanoseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // 20 ms are 20,000,000 ns. There is no upper bound, because a busy machine may wake the thread
  // much later.
  EXPECT_GE(GetUpTimeNanoseconds() - before, 20'000'000u);
}

TEST(TextEncodingTest, ApplicationEncodingIsWindowsLatin1) {
  EXPECT_EQ(GetApplicationTextEncoding(), TTextEncoding::kWindowsLatin1);
}

class FatalAlertTest : public ::testing::Test {
 protected:
  // The presenter is process-wide, and the one installed below refers to local variables of its
  // test, so it must be gone before another test shows an alert.
  void TearDown() override { SetFatalAlertPresenter({}); }
};

// A message that is flagged as present but empty must not add a blank line, so the last two cases
// give the same output.
TEST_F(FatalAlertTest, WritesHeaderAndMessageToStandardError) {
  struct TCase {
    TFatalAlert alert;
    std::string expected;
  } cases[] = {
      {{"Snipora", "Cannot start", "The audio library is missing.", true, "Quit"},
       "Cannot start\nThe audio library is missing.\n"},
      {{"Snipora", "Cannot start", "", false, "Quit"}, "Cannot start\n"},
      {{"Snipora", "Cannot start", "", true, "Quit"}, "Cannot start\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    ShowFatalAlert(c.alert);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
  }
}

// The presenter throws after recording the alert. The call must still return normally, with the
// header already on standard error.
TEST_F(FatalAlertTest, PresenterSeesTheAlertAndMayNotThrowThrough) {
  TFatalAlert seen;
  int calls = 0;
  SetFatalAlertPresenter([&](const TFatalAlert& alert) {
    seen = alert;
    ++calls;
    throw std::runtime_error("no display");
  });
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(ShowFatalAlert({"T", "H", "", false, "Quit"}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "H\n");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen.fTitle, "T");
  EXPECT_EQ(seen.fHeader, "H");
  EXPECT_FALSE(seen.fHasMessage);
  EXPECT_EQ(seen.fButton, "Quit");
}

// The scheme must start with a letter, so a text starting with "-", which an opener could read as
// an option, is refused. "https:" has nothing after its colon, and the last case contains bytes
// above 0x7F, which have to be percent-encoded in a link.
TEST(WebLinkTest, AcceptsOnlyAbsoluteLinksWithoutBlanks) {
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.com/help?x=1", true},
      {"mailto:support@example.com", true},
      {"svn+ssh://host/path", true},
      {"", false},
      {"example.com", false},
      {"https:", false},
      {":nothing", false},
      {"-https://x", false},
      {"--help", false},
      {"1http://x", false},
      {"ht tp://x", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n", false},
      {"https://ex\xc3\xa4mple.com", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsOpenableLink(c.url), c.ok) << c.url;
  }
}

class WebLinkOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs at the same time out of each other's folders.
    fDir = fs::temp_directory_path() / ("snipora-weblink-" + std::to_string(getpid()));
    fs::create_directories(fDir);
    const char* path = std::getenv("PATH");
    fSavedPath = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", fSavedPath.c_str(), 1);
    fs::remove_all(fDir);
  }
  // The opener ends with the status given, as xdg-open without a browser does.
  void InstallFakeOpener(int status = 0) {
    const fs::path script = fDir / "xdg-open";
    std::ofstream out(script);
    // Records each argument on its own line, then marks completion.
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << (fDir / "args").string()
        << "'; done\nprintf done > '" << (fDir / "finished").string() << "'\nexit " << status << "\n";
    // The script must be closed before it is run: closing writes out the buffer, and Linux refuses
    // to execute a file that is open for writing.
    out.close();
    fs::permissions(script, fs::perms::owner_all);
    // The folder becomes the whole PATH, so an opener installed on the machine cannot be started
    // by mistake.
    setenv("PATH", fDir.c_str(), 1);
  }
  // The script writes "finished" after the arguments, so once it exists the "args" file is
  // complete. The wait ends after about 5 seconds (500 times 10 ms) and then returns whatever is
  // there.
  std::string WaitForArguments() {
    for (int i = 0; i < 500 && !fs::exists(fDir / "finished"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(fDir / "args");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Polls until the opener ended (or a few seconds passed).
  static CWebLinkOpening::EState WaitForEnd(CWebLinkOpening& opening) {
    for (int i = 0; i < 500 && opening.Poll() == CWebLinkOpening::EState::kRunning; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Once the opener has ended, Poll keeps returning the same state; kRunning here means that the
    // time ran out.
    return opening.Poll();
  }
  fs::path fDir;
  std::string fSavedPath;
};

TEST_F(WebLinkOpenerTest, HandsTheLinkOverAsOneArgumentWithoutAShell) {
  InstallFakeOpener();
  // The link holds characters that a shell would act on, but no blank, which the syntax check
  // would refuse. It must arrive unchanged on a single line, as the script writes one line per
  // argument.
  const std::string url = "https://example.com/a;$(touch${IFS}pwned)`id`|x&y";
  CWebLinkOpening opening(url);
  EXPECT_EQ(WaitForEnd(opening), CWebLinkOpening::EState::kOpened);
  EXPECT_EQ(WaitForArguments(), url + "\n");
  // The child inherits the working directory, so a command run from the link would leave its file
  // there.
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(fDir / "pwned"));
}

TEST_F(WebLinkOpenerTest, FailsWithoutAnOpenerForABadLinkOrWhenTheOpenerFails) {
  // The folder has no programs yet, so neither xdg-open nor gio is found.
  setenv("PATH", fDir.c_str(), 1);
  EXPECT_EQ(CWebLinkOpening("https://example.com/").Poll(), CWebLinkOpening::EState::kFailed);
  InstallFakeOpener();
  // An opener is installed now, so only the syntax check can cause this failure: the text has no
  // colon.
  EXPECT_EQ(CWebLinkOpening("--version").Poll(), CWebLinkOpening::EState::kFailed);
  // A script started in error gets time to write its arguments before their absence is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(fDir / "args"));
  // Started, then the opener found no browser: its status is the answer.
  InstallFakeOpener(3);
  CWebLinkOpening failing("https://example.com/");
  EXPECT_EQ(WaitForEnd(failing), CWebLinkOpening::EState::kFailed);
  // The link did reach the opener, so the failure comes from exit status 3 and not from a failed
  // start.
  EXPECT_EQ(WaitForArguments(), "https://example.com/\n");
}

}  // namespace
