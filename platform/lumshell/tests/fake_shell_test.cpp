/*
 * Exercises the fake shell through the ordinary ILumShell interface, with a script standing in for
 * the user and a record that tells what was called. The fixture creates a shell for each test and
 * attaches the script before the test body runs. The tests cover alerts, call recording, planned
 * failures, dialog lifetime, resource paths and shortcut matching.
 */
#include "platform/lumshell/LumShellFake.h"
#include "shell_test_support.h"

#include <gtest/gtest.h>

using namespace NSLumShell;

namespace {

struct FakeShell : ::testing::Test {
  void SetUp() override {
    TResult result = 0;
    fShell = LumShell_Create("ILumShell", &result);
    ASSERT_EQ(result, kOK);
    SetScriptedResponder(fShell, &fScript);
  }
  // The shell goes before the fixture's members are destroyed, so fScript outlives the shell that
  // was given its address.
  void TearDown() override { fShell->Release(); }
  ILumShell* fShell = nullptr;
  CScript fScript;
};

TEST_F(FakeShell, AlertsFollowTheEscapeAndCloseRule) { CheckAlertCases(fShell, fScript); }

// The shell asks the script more than once, then ends the alert with an error instead of waiting
// forever.
TEST_F(FakeShell, AScriptThatNeverAnswersEndsTheAlert) {
  CAnswer answer;
  EXPECT_EQ(fShell->ShowAlert(0, 1, MakeRequest({u"OK"}), &answer), kIllegalCallSequence);
  EXPECT_GT(fScript.fAlertAsks, 1);
}

TEST_F(FakeShell, RecordsWhatTheCodeAsked) {
  // Held by reference, so the checks below see what the later calls add.
  auto& record = NSLumShellFake::GetRecord();
  fShell->WakeUp();
  fShell->ProcessEvents();
  fShell->PlayAlertSound();
  fShell->InvalidateCommandStatus();
  ICursor* cursor = nullptr;
  ASSERT_EQ(fShell->GetCursor(kCursorBusy, &cursor), kOK);
  fShell->SetCursor(cursor);
  cursor->Release();
  EXPECT_TRUE(record.busyCursorShown);
  fShell->SetCursor(nullptr);
  EXPECT_FALSE(record.busyCursorShown);
  EXPECT_EQ(record.wakeUps, 1);
  EXPECT_EQ(record.processEvents, 1);
  EXPECT_EQ(record.alertSounds, 1);
  EXPECT_EQ(record.commandStatusInvalidations, 1);

  // A planned failure is used up by one call: the first WakeUp fails and the next succeeds.
  NSLumShellFake::GetFailures().wakeUp = kRuntimeError;
  EXPECT_EQ(fShell->WakeUp(), kRuntimeError);
  EXPECT_EQ(fShell->WakeUp(), kOK);
}

TEST_F(FakeShell, ADialogClosedInItsOwnCallbackOutlivesIt) {
  CCreator creator(fShell);
  ASSERT_EQ(fShell->RunModalDialog(&creator, nullptr, kModalReturnAtOnce, 0), kOK);
  IWindow* window = nullptr;
  creator.fDialog->GetWindow(&window);
  // Starting at -1 tells a callback that never ran from one that ran and saw no deaths.
  int deathsSeenInside = -1;
  creator.fBehavior->fSeenInside = &deathsSeenInside;
  TScriptStep work;
  work.action = TScriptStep::kPressKey;
  work.key.keyCode = 'w';
  work.key.text[0] = u'w';
  EXPECT_TRUE(PerformStep(fShell, window, work));
  EXPECT_EQ(deathsSeenInside, 0);
  // The closed dialog's behavior dies only here, once its own callback has returned.
  fShell->ProcessEvents();
  EXPECT_EQ(creator.fDeaths, 1);
}

TEST_F(FakeShell, ResourceTextsStayInsideTheirFolder) {
  const auto folder = MakeResourceFolder();
  ASSERT_EQ(fShell->SetResourceFolder(folder.c_str()), kOK);
  CText text;
  ASSERT_EQ(fShell->GetResourceText("SSTR/129/5", &text), kOK);
  EXPECT_EQ(text.fText, u"Grüße 🎵");
  EXPECT_EQ(fShell->GetResourceText("SSTR/129/6", &text), kFormatViolation);
  // The last path differs from the good one only by a doubled slash, which a file system would
  // normally accept, so the path's text itself is being judged.
  for (const char* path :
       {"SSTR/129/404", "../secret", "SSTR/../../secret", "/etc/passwd", "", "SSTR//129/5"})
    EXPECT_EQ(fShell->GetResourceText(path, &text), kInvalidArgument) << path;
  std::filesystem::remove_all(folder);
}

TEST_F(FakeShell, CancelKeyMatching) {
  std::uint32_t command = 0;
  // The command bit is asked of the shell, so the test does not depend on its value.
  ASSERT_EQ(fShell->TranslateModifierCode(kModifierCodeCommand, &command), kOK);
  TShortcut period{};
  period.keyText[0] = u'.';
  period.modifiers = command;
  TKeyEvent key{};
  key.text[0] = u'.';
  key.keyCode = '.';
  std::int32_t matches = 0;
  fShell->EventMatchesShortcut(key, period, &matches);
  EXPECT_EQ(matches, 0);
  // The same period key now matches, since the modifiers have to agree as well as the text.
  key.modifiers = command;
  fShell->EventMatchesShortcut(key, period, &matches);
  EXPECT_EQ(matches, 1);
  TShortcut escape{};
  escape.keyText[0] = 27;
  escape.modifiers = 30;
  // This event carries no text, so the match with the shortcut's character 27 must come from
  // keyCode.
  TKeyEvent esc{};
  esc.keyCode = 27;
  esc.modifiers = 30;
  fShell->EventMatchesShortcut(esc, escape, &matches);
  EXPECT_EQ(matches, 1);
  EXPECT_EQ(fShell->TranslateModifierCode(3999, &command), kInvalidArgument);
}

}  // namespace
