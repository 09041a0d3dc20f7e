/*
 * Checks the dialog that asks for a number of bars. Its run blocks until the dialog closes, so
 * clicks and typing cannot follow the call; they sit in a lambda that a scripted responder runs
 * once the dialog shows. The responder must therefore be installed before the run, and the lambda
 * has to close the dialog or the run would not return. Results travel back through locals captured
 * by reference and through the bars argument.
 */
#include "app/dialogs/NoLengthSpecifiedDialog.h"
#include "app/dialogs/tests/DialogTest.h"

#include <functional>
#include <string>

using namespace NSSnipora;
using namespace NSDialogTests;

namespace {

// Acts on the dialog once it shows; the run waits for the dialog to close.
class CActOnDialog final : public NSLumShell::IScriptedResponder {
 public:
  // Registers this object's address with the shell, so it must stay in place until the destructor
  // clears it.
  explicit CActOnDialog(std::function<void()> act) : fAct(std::move(act)) {
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), this);
  }
  ~CActOnDialog() { NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), nullptr); }
  NSLumShell::TScriptStep AnswerAlert(const NSLumShell::TAlertRequest&, int) override { return {}; }
  NSLumShell::TScriptStep AnswerDialog(const std::u16string& title) override {
    fTitle = title;
    fAct();
    return {};
  }
  std::function<void()> fAct;
  std::u16string fTitle;
};

using NoLengthSpecifiedDialog = DialogTest;

TEST_F(NoLengthSpecifiedDialog, TheFieldTakesUpToSevenDigitsAndOKNeedsOneBarAtLeast) {
  struct TCase {
    std::u16string typed, shown;
    std::int32_t bars;
    bool okEnabled;
  };
  // Non-digits are dropped and the text is cut at seven digits; the count is capped separately, so
  // 1234567 stays on show but gives 999. An empty field gives -1.
  const TCase cases[] = {
      {u"12a", u"12", 12, true},
      {u"x4-", u"4", 4, true},
      {u"0", u"0", 0, false},
      {u"abc", u"", -1, false},
      {u"12345678", u"1234567", 999, true},
      {u"1000", u"1000", 999, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
    std::u16string shown;
    // okBefore starts true, the opposite of what is expected, so a lambda that did not run fails
    // the check.
    bool okBefore = true, okAfter = false;
    CActOnDialog act([&] {
      okBefore = Enabled("fOK");
      EXPECT_TRUE(T::TypeText("fBarsTextEdit", c.typed));
      shown = T::GetShownText("fBarsTextEdit");
      okAfter = Enabled("fOK");
      EXPECT_TRUE(T::ClickWidget("fCancel"));
    });
    // 55 is no expected result, so each row proves that the count was written.
    std::int32_t bars = 55;
    EXPECT_FALSE(RunNoLengthSpecifiedDialog(bars));
    EXPECT_FALSE(okBefore);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(okAfter, c.okEnabled);
    // Cancel answers false; the count typed stays, for the caller to ignore.
    EXPECT_EQ(bars, c.bars);
    EXPECT_EQ(OpenDialogs(), 0);
  }
}

TEST_F(NoLengthSpecifiedDialog, ReturnConfirmsANumberAndIsSwallowedWithout) {
  bool openAfterEmptyReturn = false;
  CActOnDialog act([&] {
    EXPECT_TRUE(T::PressKey("fBarsTextEdit", kKeyReturn));
    openAfterEmptyReturn = OpenDialogs() == 1;
    EXPECT_TRUE(T::TypeText("fBarsTextEdit", u"4"));
    Screenshot("no_length_specified_dialog");
    EXPECT_TRUE(T::PressKey("fBarsTextEdit", kKeyReturn));
  });
  std::int32_t bars = 0;
  EXPECT_TRUE(RunNoLengthSpecifiedDialog(bars));
  EXPECT_TRUE(openAfterEmptyReturn);
  EXPECT_EQ(bars, 4);
  EXPECT_EQ(act.fTitle, u"No Length Specified");
  EXPECT_EQ(OpenDialogs(), 0);
}

TEST_F(NoLengthSpecifiedDialog, TheDocumentAsksThroughTheInstalledDialog) {
  InstallNoLengthSpecifiedDialog();
  CActOnDialog act([&] {
    EXPECT_TRUE(T::TypeText("fBarsTextEdit", u"8"));
    EXPECT_TRUE(T::ClickWidget("fOK"));
  });
  std::int32_t bars = 1;
  EXPECT_TRUE(NSSnipora::RunNoLengthSpecifiedDialog(&bars));
  EXPECT_EQ(bars, 8);

  // Takes over as the responder from act, which is still in scope but no longer called.
  CActOnDialog escape([&] { EXPECT_TRUE(T::PressKey("fBarsTextEdit", kKeyEscape)); });
  EXPECT_FALSE(NSSnipora::RunNoLengthSpecifiedDialog(&bars));
  // Removes the runner installed above, so it does not carry over into later tests.
  SetNoLengthSpecifiedDialogRunner(nullptr);
  EXPECT_EQ(OpenDialogs(), 0);
}

}  // namespace
