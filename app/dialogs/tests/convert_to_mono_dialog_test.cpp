/*
 * Checks how the mono dialog maps its stored choice to a radio button and to the mix type it
 * reports. Two numberings are in play: the preferences hold a button index from 0 to 2, while the
 * handler gets 754 to 756. The dialog test confirms one choice, then opens the dialog again and
 * cancels another to see what was kept.
 */
#include "app/dialogs/ConvertToMonoDialog.h"
#include "app/dialogs/tests/DialogTest.h"

#include <string>
#include <vector>

using namespace NSSnipora;
using namespace NSDialogTests;

namespace {

class CMonoAnswer final : public IConvertToMonoDialogHandler {
 public:
  void OnConvertToMonoOK(std::int32_t mixType) override {
    fAnswers.push_back("OK " + std::to_string(mixType));
  }
  void OnConvertToMonoCancel() override { fAnswers.push_back("Cancel"); }
  std::vector<std::string> fAnswers;
};

TEST(ConvertToMonoChoice, StoredValuesAndIndicesOutsideTheTableMeanTheAverage) {
  // Anything outside 0 to 2 lands on the last entry, at either end: stored 7 and -1 both give
  // index 2, and below, index 3 and -1 both give 756.
  const std::pair<std::int32_t, std::int16_t> preselected[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-1, 2}};
  for (const auto& [stored, index] : preselected) EXPECT_EQ(GetMonoChoiceIndex(stored), index) << stored;
  const std::pair<std::int32_t, std::int32_t> mixTypes[] = {
      {0, 754}, {1, 755}, {2, 756}, {3, 756}, {-1, 756}};
  for (const auto& [index, mix] : mixTypes) EXPECT_EQ(GetMonoMixType(index), mix) << index;
}

using ConvertToMonoDialog = DialogTest;

TEST_F(ConvertToMonoDialog, TheChoiceIsStoredOnOKAndPreselectedNextTime) {
  // 7 is not a valid index, so button 2 must come up checked.
  GetPreferences().SetConvertToMonoMixType(7);
  CMonoAnswer answer;
  RunConvertToMonoDialog(nullptr, &answer);
  Screenshot("convert_to_mono_dialog");
  EXPECT_EQ(T::GetShownChecked("fMixTypeRadioButtonGroup", 2), 1);
  ASSERT_TRUE(T::ClickWidget("fMixTypeRadioButtonGroup", 1));
  EXPECT_EQ(T::GetShownChecked("fMixTypeRadioButtonGroup", 1), 1);
  EXPECT_EQ(T::GetShownChecked("fMixTypeRadioButtonGroup", 2), 0);
  ASSERT_TRUE(T::ClickWidget("fOK"));
  EXPECT_EQ(OpenDialogs(), 0);
  EXPECT_EQ(answer.fAnswers, std::vector<std::string>{"OK 755"});
  EXPECT_EQ(GetPreferences().GetConvertToMonoMixType(), 1);

  CMonoAnswer second;
  RunConvertToMonoDialog(nullptr, &second);
  EXPECT_EQ(T::GetShownChecked("fMixTypeRadioButtonGroup", 1), 1);
  // A changed choice, so that Cancel has something to discard.
  ASSERT_TRUE(T::ClickWidget("fMixTypeRadioButtonGroup", 0));
  ASSERT_TRUE(T::PressKey("fOK", kKeyEscape));
  EXPECT_EQ(OpenDialogs(), 0);
  EXPECT_EQ(second.fAnswers, std::vector<std::string>{"Cancel"});
  EXPECT_EQ(GetPreferences().GetConvertToMonoMixType(), 1);  // Cancel leaves it
}

}  // namespace
