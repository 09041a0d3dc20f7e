/*
 * Drives the sample format dialog with clicks and keys and checks what it preselects, when OK is
 * enabled, and in which order OK stores the answer and calls the handler. The run returns while
 * the dialog is still open, so each test acts on the open dialog and must close it before its
 * handler object goes out of scope. The preferences are the state shared between runs: a test sets
 * them, opens the dialog, and reads them back afterwards. A last test makes a dialog's constructor
 * raise and checks that no window stays.
 */
#include "app/dialogs/ConvertSampleFormatDialog.h"
#include "app/dialogs/tests/DialogTest.h"

#include <string>
#include <vector>

using namespace NSSnipora;
using namespace NSDialogTests;

namespace {

class CFormatAnswer final : public IConvertSampleFormatDialogHandler {
 public:
  void OnConvertSampleFormatOK(std::int32_t rate, std::int32_t depth) override {
    fAnswers.push_back("OK " + std::to_string(rate) + " " + std::to_string(depth));
    // What the preferences held when the handler ran.
    fStoredAtOK = {GetPreferences().GetConvertSampleRate(), GetPreferences().GetConvertBitDepth()};
  }
  void OnConvertSampleFormatCancel() override { fAnswers.push_back("Cancel"); }
  std::vector<std::string> fAnswers;
  std::pair<std::int32_t, std::int32_t> fStoredAtOK{};
};

using ConvertSampleFormatDialog = DialogTest;

TEST_F(ConvertSampleFormatDialog, PreselectsTheLastAnswerAndEnablesOKOnlyForAnotherFormat) {
  struct TCase {
    std::int32_t storedRate, storedDepth, currentRate, currentDepth;
    int rateIndex, depthIndex;
    bool okEnabled;
  };
  // OK is expected on only when the preselected pair differs from the current one. Row two: 12000
  // is nearer to 11025 at index 0, yet index 3 is expected, so an unknown rate goes to a fixed
  // entry and not to the nearest; 44100/16 then equals the current format and OK is off. Row
  // three: depth 8 becomes 16 while the loop has 24, so OK is on.
  const TCase cases[] = {
      {22050, 24, 22050, 24, 1, 1, false},  // the stored choice is the loop's format
      {12000, 16, 44100, 16, 3, 0, false},  // a rate not offered: 44100
      {96000, 8, 44100, 24, 6, 0, true},    // a depth not offered: 16
      {11025, 24, 44100, 16, 0, 1, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.storedRate) + "/" + std::to_string(c.storedDepth));
    GetPreferences().SetConvertSampleRate(c.storedRate);
    GetPreferences().SetConvertBitDepth(c.storedDepth);
    CFormatAnswer answer;
    RunConvertSampleRateDialog(nullptr, c.currentRate, c.currentDepth, &answer);
    ASSERT_EQ(OpenDialogs(), 1);
    EXPECT_EQ(T::GetShownPopupIndex("fSampleRatePopup"), c.rateIndex);
    EXPECT_EQ(T::GetShownPopupIndex("fBitDepthPopup"), c.depthIndex);
    EXPECT_EQ(Enabled("fOK"), c.okEnabled);
    ASSERT_TRUE(T::ClickWidget("fCancel"));
    EXPECT_EQ(OpenDialogs(), 0);
    // Exactly one entry: Cancel must reach the handler once, with no OK before it.
    EXPECT_EQ(answer.fAnswers, std::vector<std::string>{"Cancel"});
    // Cancel leaves the stored choice as it was.
    EXPECT_EQ(GetPreferences().GetConvertSampleRate(), c.storedRate);
    EXPECT_EQ(GetPreferences().GetConvertBitDepth(), c.storedDepth);
  }
}

TEST_F(ConvertSampleFormatDialog, PopupsFollowTheUserAndOKStoresBeforeTheHandler) {
  GetPreferences().SetConvertSampleRate(22050);
  GetPreferences().SetConvertBitDepth(24);
  CFormatAnswer answer;
  RunConvertSampleRateDialog(nullptr, 22050, 24, &answer);
  Screenshot("convert_sample_format_dialog");
  EXPECT_FALSE(Enabled("fOK"));
  ASSERT_TRUE(T::ClickWidget("fSampleRatePopup", 4));
  EXPECT_EQ(T::GetShownPopupIndex("fSampleRatePopup"), 4);
  EXPECT_TRUE(Enabled("fOK"));
  ASSERT_TRUE(T::ClickWidget("fSampleRatePopup", 1));  // back to the loop's format
  EXPECT_FALSE(Enabled("fOK"));
  // Return does nothing while OK is off.
  ASSERT_TRUE(T::PressKey("fBitDepthPopup", kKeyReturn));
  EXPECT_EQ(OpenDialogs(), 1);
  ASSERT_TRUE(T::ClickWidget("fBitDepthPopup", 0));
  EXPECT_TRUE(Enabled("fOK"));
  EXPECT_TRUE(answer.fAnswers.empty());  // nothing stored or answered before OK
  EXPECT_EQ(GetPreferences().GetConvertBitDepth(), 24);
  ASSERT_TRUE(T::PressKey("fBitDepthPopup", kKeyReturn));
  EXPECT_EQ(OpenDialogs(), 0);
  EXPECT_EQ(answer.fAnswers, std::vector<std::string>{"OK 22050 16"});
  // The handler took this snapshot itself, so the pair proves the store came first; before the run
  // it was 22050 and 24.
  EXPECT_EQ(answer.fStoredAtOK, (std::pair<std::int32_t, std::int32_t>{22050, 16}));

  // The next run preselects that answer; Escape is Cancel.
  CFormatAnswer second;
  RunConvertSampleRateDialog(nullptr, 22050, 24, &second);
  EXPECT_EQ(T::GetShownPopupIndex("fBitDepthPopup"), 0);
  ASSERT_TRUE(T::PressKey("fSampleRatePopup", kKeyEscape));
  EXPECT_EQ(OpenDialogs(), 0);
  EXPECT_EQ(second.fAnswers, std::vector<std::string>{"Cancel"});
}

TEST_F(ConvertSampleFormatDialog, ItemsShowTheRatesWithTheirUnit) {
  const std::vector<TUTF16String> items = FormatSampleRateItems(GetConvertSampleRates());
  ASSERT_EQ(items.size(), 7u);
  EXPECT_NE(items[3].find(u"Hz"), TUTF16String::npos);
  // Looked for in two parts, since the grouping separator between them depends on the locale.
  EXPECT_NE(items[3].find(u"44"), TUTF16String::npos);
  EXPECT_NE(items[3].find(u"100"), TUTF16String::npos);
  EXPECT_EQ(FormatIntegerItems(GetConvertBitDepths()), (std::vector<TUTF16String>{u"16", u"24"}));
}

// A dialog whose nib lacks a control it asks for.
class CMissingControlDialog final : public CSniporaModalDialog {
 public:
  // The unused second parameter takes the data argument that RunModalDialog is given below.
  CMissingControlDialog(NSLumShell::IModalDialog* dialog, const int&)
      : CSniporaModalDialog(dialog, GetConvertSampleFormatDialogID()) {
    // Called only for its exception: the base is already built when it raises, and the constructor
    // fails.
    GetControl(99);
  }
};

TEST_F(ConvertSampleFormatDialog, AControlMissingFromTheNibFailsTheRunAndOpensNothing) {
  const int data = 0;
  EXPECT_ANY_THROW(NSLumShellGlue::RunModalDialog<CMissingControlDialog>(
      nullptr, NSLumShell::kModalReturnAtOnce, 0, data));
  EXPECT_EQ(OpenDialogs(), 0);
}

}  // namespace
