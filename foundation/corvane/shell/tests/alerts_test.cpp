/*
 * Runs markup alerts through the headless shell and checks the request it recorded, the answer
 * that came back, or the exception raised. The fixture opens the shell for every test and installs
 * a responder that presses a button in the user's place, so no alert waits for input. Tests that
 * judge an alert by its position or count rely on what the record held before, which is why the
 * table test empties the list for each row.
 */
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "platform/lumshell/LumShellFake.h"
#include "platform/lumshell/LumShellTesting.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace NSLumShellUtils;
using NSLumShellFake::GetRecord;

namespace {

struct Alerts : ::testing::Test {
  // The shell must be open before the responder is set, because GetLumShell raises otherwise.
  void SetUp() override {
    OpenLumShell();
    NSLumShell::SetScriptedResponder(&GetLumShell(), &fPress);
  }
  void TearDown() override { CloseLumShell(); }
  NSLumShell::CPressButtonResponder fPress;
};

// A title is read only when a bracket directly follows the kind, so "[NOTE]Saved[OK][Cancel]" has
// none. A backslash makes the next bracket plain text, giving the title A]B in the third row.
// Brackets that arrive through a parameter are not parsed, and ^1 without a second parameter
// becomes empty. The form follows the button count: 14000 for one, 14001 for two, 14003 for three.
TEST_F(Alerts, MarkupCases) {
  struct TCase {
    TUTF16String markup;
    std::vector<TUTF16String> parameters;
    std::int32_t kind, form;
    TUTF16String title, body, b1, b2, b3;
  };
  const TCase cases[] = {
      {u"[STOP][Error]Disk full[OK]", {}, 24, 14000, u"Error", u"Disk full", u"OK", u"", u""},
      {u"[NOTE]Saved[OK][Cancel]", {}, 25, 14001, u"", u"Saved", u"OK", u"Cancel", u""},
      {u"[WARN][A\\]B]x\\[y[Yes][No][Maybe]", {}, 26, 14003, u"A]B", u"x[y", u"Yes", u"No", u"Maybe"},
      {u"[NOTE][T]^0[OK]", {u"a[b]"}, 25, 14000, u"T", u"a[b]", u"OK", u"", u""},
      {u"[NONE][T]a]b[OK]", {}, 23, 14000, u"T", u"a]b", u"OK", u"", u""},
      {u"[NOTE][T]^0 and ^1[OK]", {u"one"}, 25, 14000, u"T", u"one and ", u"OK", u"", u""},
      {u"[NOTE][T]Body[OK] tail", {}, 25, 14000, u"T", u"Body tail", u"OK", u"", u""},
      {u"[NOTE][B\\\\S]x[O\\]K]", {}, 25, 14000, u"B\\S", u"x", u"O]K", u"", u""},
  };
  for (const TCase& c : cases) {
    // Emptied so that alerts[0] is this row's alert and not an earlier one.
    GetRecord().alerts.clear();
    EXPECT_EQ(DoAlertWithParameters(c.markup, c.parameters, 0), kAlertFirstButton);
    ASSERT_EQ(GetRecord().alerts.size(), 1u);
    const auto& shown = GetRecord().alerts[0];
    EXPECT_EQ(shown.kind, c.kind);
    EXPECT_EQ(shown.form, c.form);
    EXPECT_EQ(shown.title, c.title);
    EXPECT_EQ(shown.body, c.body);
    EXPECT_EQ(shown.button1, c.b1);
    EXPECT_EQ(shown.button2, c.b2);
    EXPECT_EQ(shown.button3, c.b3);
  }
}

TEST_F(Alerts, MalformedMarkupShowsNothing) {
  const TUTF16String bad[] = {
      u"NOTE][T]x[OK]",           // no opening bracket
      u"[NOTE",                   // unterminated kind
      u"[NOTE][T",                // unterminated title
      u"[NOTE][T]x[OK",           // unterminated caption
      u"[NOT][T]x[OK]",           // kind of three units
      u"[INFO][T]x[OK]",          // four units, not a kind
      u"[note][T]x[OK]",          // kinds are case-sensitive
      u"[NOTE][T]x",              // no button
      u"[NOTE][T]x[1][2][3][4]",  // four buttons
      u"",
  };
  for (const TUTF16String& markup : bad) {
    EXPECT_THROW(DoAlert(markup, 0), std::invalid_argument);
  }
  // The final flag is refused with a single button; with three buttons the same flag is accepted
  // further down and gives form 14004.
  EXPECT_THROW(ShowMarkupAlert(GetLumShell(), u"[NOTE][T]x[OK]", {}, true), std::invalid_argument);
  EXPECT_TRUE(GetRecord().alerts.empty());
}

TEST_F(Alerts, TextLimitsAndAnswers) {
  // The limit lies at 1023 units: this title passes whole, and one more x raises instead of being
  // cut.
  const TUTF16String longest(1023, u'x');
  DoAlert(u"[NOTE][" + longest + u"]b[OK]", 0);
  ASSERT_EQ(GetRecord().alerts.size(), 1u);
  EXPECT_EQ(GetRecord().alerts[0].title, longest);
  EXPECT_THROW(DoAlert(u"[NOTE][" + longest + u"x]b[OK]", 0), std::invalid_argument);
  EXPECT_EQ(GetRecord().alerts.size(), 1u);

  // fButton counts from zero, so 1 presses the second button and 2 the third.
  fPress.fButton = 1;
  EXPECT_EQ(DoAlert(u"[NOTE]b[A][B][C]", 0), kAlertSecondButton);
  fPress.fButton = 2;
  EXPECT_EQ(DoAlert(u"[NOTE]b[A][B][C]", 0), kAlertThirdButton);
  EXPECT_EQ(ShowMarkupAlert(GetLumShell(), u"[NOTE]b[A][B][C]", {}, true), NSLumShell::kAlertAnswerThird);
  EXPECT_EQ(GetRecord().alerts.back().form, 14004);

  NSLumShellFake::GetFailures().showAlert = NSLumShell::kRuntimeError;
  EXPECT_THROW(DoAlert(u"[NOTE]b[OK]", 0), std::runtime_error);
}

TEST_F(Alerts, BusyCursorIsHiddenWhileAnAlertIsUp) {
  class CWatch final : public NSLumShell::IScriptedResponder {
   public:
    NSLumShell::TScriptStep AnswerAlert(const NSLumShell::TAlertRequest&, int) override {
      fBusyDuringAlert = GetRecord().busyCursorShown;
      NSLumShell::TScriptStep step;
      step.action = NSLumShell::TScriptStep::kPressButton;
      return step;
    }
    NSLumShell::TScriptStep AnswerDialog(const std::u16string&) override { return {}; }
    // Starts true, so the later check for false also proves that the responder was asked.
    bool fBusyDuringAlert = true;
  } watch;
  NSLumShell::SetScriptedResponder(&GetLumShell(), &watch);
  {
    CBusyCursor outer;
    CBusyCursor inner;
    EXPECT_EQ(GetRecord().cursorSets, 1);  // nested: shown once
    DoAlert(u"[NOTE]b[OK]", 0);
    EXPECT_FALSE(watch.fBusyDuringAlert);
    EXPECT_TRUE(GetRecord().busyCursorShown);
  }
  EXPECT_FALSE(GetRecord().busyCursorShown);
  // Two sets and two clears: outer sets, the alert clears and then sets again, and the end of the
  // last cursor clears. The inner cursor adds nothing.
  EXPECT_EQ(GetRecord().cursorSets, 2);
  EXPECT_EQ(GetRecord().cursorClears, 2);
}

}  // namespace
