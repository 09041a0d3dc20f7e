/*
 * Checks the export settings dialog: which list entries it preselects, that OK stores the answer
 * before the handler runs, and that an empty rate list raises. The caller passes the rates and
 * depths on offer, so a stored value may be missing from the lists; a rate then goes to the
 * nearest entry. Expected popup indices count into the lists below, so changing a list means
 * changing the indices. The run returns with the dialog open, and the handler object must outlive
 * it.
 */
#include "app/dialogs/ExportSettingsDialog.h"
#include "app/dialogs/tests/DialogTest.h"

#include <limits>
#include <string>
#include <vector>

using namespace NSSnipora;
using namespace NSDialogTests;

namespace {

// Index 3 is 44100 in either rate list; the second list ends at 48000, which makes a stored 96000
// unavailable there.
const std::vector<std::int32_t> kWaveRates = {11025, 22050, 32000, 44100, 48000, 88200, 96000};
const std::vector<std::int32_t> kAKPRates = {11025, 22050, 32000, 44100, 48000};
const std::vector<std::int32_t> kWaveDepths = {16, 24};
const std::vector<std::int32_t> kSoundFontDepths = {16};

class CExportAnswer final : public IExportSettingsDialogHandler {
 public:
  void OnExportSettingsOK(std::int32_t rate, std::int32_t depth, bool midi) override {
    fAnswers.push_back("OK " + std::to_string(rate) + " " + std::to_string(depth) + (midi ? " midi" : ""));
    // Read from inside the callback, so a store made after the handler would show up as old values
    // in fStoredAtOK.
    const CPreferences& p = GetPreferences();
    fStoredAtOK = std::to_string(p.GetExportSampleRate()) + " " + std::to_string(p.GetExportBitDepth()) +
                  (p.GetExportMIDIFileWithSameName() ? " midi" : "");
  }
  void OnExportSettingsCancel() override { fAnswers.push_back("Cancel"); }
  std::vector<std::string> fAnswers;
  std::string fStoredAtOK;
};

TEST(ExportSettingsChoice, TheNearestRateWinsAndTheEarlierOnATie) {
  struct TCase {
    std::int32_t stored;
    const std::vector<std::int32_t>* rates;
    int expected;
  };
  // 35000 is 3000 from 32000 and 9100 from 44100, so index 2. 38050 is 6050 from each, and the
  // earlier index 2 wins.
  const TCase cases[] = {
      {96000, &kAKPRates, 4},   // above every offered rate: the highest
      {44100, &kWaveRates, 3},  // offered: itself
      {35000, &kWaveRates, 2},  // nearer to 32000
      {38050, &kWaveRates, 2},  // halfway between 32000 and 44100: the earlier
      {0, &kWaveRates, 0},
      {std::numeric_limits<std::int32_t>::min(), &kWaveRates, 0},  // read unchecked from the file
      {std::numeric_limits<std::int32_t>::max(), &kWaveRates, 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(FindNearestEntry(*c.rates, c.stored), c.expected);
  }
  EXPECT_EQ(FindNearestEntry({}, 44100), 0);
  EXPECT_EQ(FindEntryOr(kSoundFontDepths, 24, 0), 0);
  EXPECT_EQ(FindEntryOr(kWaveDepths, 24, 0), 1);
}

using ExportSettingsDialog = DialogTest;

TEST_F(ExportSettingsDialog, PreselectsTheLastAnswerAmongWhatTheKindOffers) {
  GetPreferences().SetExportSampleRate(96000);
  GetPreferences().SetExportBitDepth(24);
  GetPreferences().SetExportMIDIFileWithSameName(true);
  CExportAnswer answer;
  RunExportSettingsDialog(kAKPRates, kSoundFontDepths, nullptr, &answer);
  // 96000 is not offered; 48000 at index 4 is the nearest. Depth 24 is not offered either and
  // gives way to 16.
  EXPECT_EQ(T::GetShownPopupIndex("fSampleRatePopup"), 4);
  EXPECT_EQ(T::GetShownPopupIndex("fBitDepthPopup"), 0);
  EXPECT_EQ(T::GetShownChecked("fExportMIDIFileWithSameNameCheckBox"), 1);
  ASSERT_TRUE(T::PressKey("fSampleRatePopup", kKeyEscape));
  EXPECT_EQ(answer.fAnswers, std::vector<std::string>{"Cancel"});
  EXPECT_EQ(GetPreferences().GetExportSampleRate(), 96000);  // Cancel stores nothing
  EXPECT_EQ(GetPreferences().GetExportBitDepth(), 24);

  // The cancelled run left 96000 and 24 in the preferences, so the longer lists show them again,
  // at 6 and 1.
  RunExportSettingsDialog(kWaveRates, kWaveDepths, nullptr, &answer);
  EXPECT_EQ(T::GetShownPopupIndex("fSampleRatePopup"), 6);
  EXPECT_EQ(T::GetShownPopupIndex("fBitDepthPopup"), 1);
  ASSERT_TRUE(T::ClickWidget("fCancel"));
  EXPECT_EQ(OpenDialogs(), 0);
}

TEST_F(ExportSettingsDialog, OKStoresTheAnswerBeforeTheHandlerRuns) {
  CExportAnswer answer;
  RunExportSettingsDialog(kWaveRates, kWaveDepths, nullptr, &answer);
  Screenshot("export_settings_dialog");
  EXPECT_EQ(T::GetShownChecked("fExportMIDIFileWithSameNameCheckBox"), 0);
  ASSERT_TRUE(T::ClickWidget("fExportMIDIFileWithSameNameCheckBox"));
  ASSERT_TRUE(T::ClickWidget("fExportMIDIFileWithSameNameCheckBox"));
  EXPECT_EQ(T::GetShownChecked("fExportMIDIFileWithSameNameCheckBox"), 0);  // twice: as it started
  ASSERT_TRUE(T::ClickWidget("fExportMIDIFileWithSameNameCheckBox"));
  ASSERT_TRUE(T::ClickWidget("fSampleRatePopup", 4));
  ASSERT_TRUE(T::ClickWidget("fBitDepthPopup", 1));
  EXPECT_TRUE(answer.fAnswers.empty());
  // SetUp gave fresh preferences, so this is their default rate, although the popup already shows
  // 48000.
  EXPECT_EQ(GetPreferences().GetExportSampleRate(), 44100);  // nothing stored before OK
  ASSERT_TRUE(T::PressKey("fSampleRatePopup", kKeyReturn));
  EXPECT_EQ(OpenDialogs(), 0);
  EXPECT_EQ(answer.fAnswers, std::vector<std::string>{"OK 48000 24 midi"});
  EXPECT_EQ(answer.fStoredAtOK, "48000 24 midi");

  CExportAnswer next;
  RunExportSettingsDialog(kWaveRates, kWaveDepths, nullptr, &next);
  EXPECT_EQ(T::GetShownPopupIndex("fSampleRatePopup"), 4);
  EXPECT_EQ(T::GetShownPopupIndex("fBitDepthPopup"), 1);
  EXPECT_EQ(T::GetShownChecked("fExportMIDIFileWithSameNameCheckBox"), 1);
  // OK without a change must report the preselected values, checkbox included.
  ASSERT_TRUE(T::ClickWidget("fOK"));
  EXPECT_EQ(next.fAnswers, std::vector<std::string>{"OK 48000 24 midi"});
}

TEST_F(ExportSettingsDialog, AnEmptyListOpensNoDialog) {
  CExportAnswer answer;
  // The handler must hear nothing: no Cancel stands in for a dialog that did not open.
  EXPECT_ANY_THROW(RunExportSettingsDialog({}, kWaveDepths, nullptr, &answer));
  EXPECT_EQ(OpenDialogs(), 0);
  EXPECT_TRUE(answer.fAnswers.empty());
}

}  // namespace
