/*
 * Exercises the shell helpers with the headless shell: cancel keys, resource paths and texts, the
 * busy cursor, and opening and closing. Tests on the fixture run with an open shell, while the two
 * plain tests start without one and cover refused calls and a failed opening. The shell is
 * process-wide, so whatever opens or creates one must close or release it before the next test.
 */
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/resources/ResourceID.h"
#include "platform/lumshell/LumShellFake.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

using namespace NSLumShellUtils;

namespace {

struct ShellUtils : ::testing::Test {
  void SetUp() override { OpenLumShell(); }
  void TearDown() override { CloseLumShell(); }
};

// The event is zeroed first, so only one text unit is set and the rest of the text stays zero.
NSLumShell::TKeyEvent Key(char16_t text, std::uint32_t keyCode, std::uint32_t modifiers) {
  NSLumShell::TKeyEvent event{};
  event.kind = 50;
  event.text[0] = text;
  event.keyCode = keyCode;
  event.modifiers = modifiers;
  return event;
}

// Escape is known by key code 27 even with no text, whatever the modifiers. The period needs the
// command modifier alone: adding shift turns it down.
TEST_F(ShellUtils, CancelKeys) {
  using namespace NSLumShell;
  EXPECT_TRUE(IsCancelKeyEvent(Key(0, 27, 0)));
  EXPECT_TRUE(IsCancelKeyEvent(Key(0, 27, 30)));
  EXPECT_TRUE(IsCancelKeyEvent(Key(0, 27, kModifierShift | kModifierOption)));
  EXPECT_TRUE(IsCancelKeyEvent(Key(u'.', '.', kModifierCommand)));
  EXPECT_FALSE(IsCancelKeyEvent(Key(u'.', '.', 0)));
  EXPECT_FALSE(IsCancelKeyEvent(Key(u'.', '.', kModifierCommand | kModifierShift)));
  EXPECT_FALSE(IsCancelKeyEvent(Key(u'q', 'q', kModifierCommand)));
  EXPECT_FALSE(IsCancelKeyEvent(Key(0, 13, 0)));
}

TEST_F(ShellUtils, ResourcePathsAndTexts) {
  using namespace NSCorvane;
  EXPECT_EQ(GetResourcePathText(MakeStringResourceID(129, 10011)), "SSTR/129/10011");
  EXPECT_EQ(GetResourcePathText(MakeAlertResourceID(1997, 2)), "SALR/1997/2");
  EXPECT_EQ(GetResourcePathText(TResourceID(MakeStringResourceID(1, 1).GetFileType(), 128)), "SSTR/128");
  EXPECT_EQ(GetResourcePathText(TResourceID()), "");
  // A code shorter than four characters ends at its first zero byte.
  const TFileType shortCode(u"short", 0x41420000u, u".ab");
  EXPECT_EQ(GetResourcePathText(TResourceID(shortCode, 128)), "AB/128");

  // The process id keeps test runs that overlap from sharing a folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("snipora_texts_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "texts/SSTR/129");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // shell reads it. The path SSTR/129/7 is looked up below "texts" with ".txt" added.
  std::ofstream(folder / "texts/SSTR/129/7.txt") << "Seven";
  ASSERT_EQ(GetLumShell().SetResourceFolder(folder.c_str()), NSLumShell::kOK);
  EXPECT_EQ(GetResourceString(MakeStringResourceID(129, 7)), u"Seven");
  EXPECT_EQ(NSLumShellFake::GetRecord().textPaths.back(), "SSTR/129/7");
  // Number 8 has no file, and a missing text raises rather than coming back empty.
  EXPECT_THROW(GetResourceString(MakeStringResourceID(129, 8)), std::invalid_argument);
  std::filesystem::remove_all(folder);
}

TEST_F(ShellUtils, BusyCursorSurvivesAShellThatRefusesIt) {
  auto& record = NSLumShellFake::GetRecord();
  // The injected refusal is used up by one call: the cursor in the second block shows without a
  // reset, and the failure is set again for the suspender.
  NSLumShellFake::GetFailures().setCursor = NSLumShell::kRuntimeError;
  {
    CBusyCursor busy;  // swallowed
    EXPECT_FALSE(record.busyCursorShown);
  }
  {
    CBusyCursor busy;
    EXPECT_TRUE(record.busyCursorShown);
    NSLumShellFake::GetFailures().setCursor = NSLumShell::kRuntimeError;
    // Unlike the cursor, the suspender lets the failure out. Its destructor does not run after a
    // throwing constructor, so the check after the block shows that the cursor still clears when
    // busy ends.
    EXPECT_THROW(CBusyCursorSuspender suspender, std::runtime_error);
  }
  EXPECT_FALSE(record.busyCursorShown);
}

// A plain TEST, because the fixture would open the shell.
TEST(ShellUtilsClosed, CallsWithoutAShellRaise) {
  EXPECT_FALSE(IsLumShellOpen());
  EXPECT_THROW(GetLumShell(), NSVorlith::XIllegalCallSequence);
  EXPECT_THROW(PlayAlertSound(), NSVorlith::XIllegalCallSequence);
  CBusyCursor busy;  // never raises
}

}  // namespace

#include "platform/system/FatalAlert.h"

namespace {

TEST(ShellUtilsOpening, AFailureAlertsOnceAndRaisesOpen) {
  int alerts = 0;
  NSLumSystem::SetFatalAlertPresenter([&alerts](const NSLumSystem::TFatalAlert& alert) {
    ++alerts;
    EXPECT_EQ(alert.fHeader, "Failed to open GUI support library");
  });
  // Only one shell can exist, so a second creation is refused.
  NSLumShell::TResult result = 0;
  NSLumShell::ILumShell* other = LumShell_Create("ILumShell", &result);
  ASSERT_EQ(result, NSLumShell::kOK);
  // Both attempts must raise, but the alert appears once per process, so the count stays at 1. An
  // earlier failed opening in the same process would already have used it up.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      OpenLumShell();
      ADD_FAILURE();
    } catch (const NSVorlith::XOpen& e) {
      EXPECT_STREQ(e.what(), "Failed to open GUI support library");
      EXPECT_TRUE(NSVorlith::CExceptionBodyRef(e).HasTargetObjectType("dll"));
    }
  }
  EXPECT_EQ(alerts, 1);
  EXPECT_FALSE(IsLumShellOpen());
  // Gives up the only shell, so that the opening below can succeed and show that a failure does
  // not block later tries.
  other->Release();
  // The presenter holds a reference to the local counter and must be gone before this function
  // returns.
  NSLumSystem::SetFatalAlertPresenter(nullptr);
  OpenLumShell();
  EXPECT_TRUE(IsLumShellOpen());
  CloseLumShell();
}

}  // namespace
