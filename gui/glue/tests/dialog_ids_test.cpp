/*
 * Compares the constant dialog and menu ids with ids built at run time or with plain numbers.
 * Dialog ids are known by a window name, menu ids by a number within group 128. Both tests also
 * pin the less-than operator, which puts numbered ids before named ones and menu ids in the order
 * of their numbers.
 */
#include "gui/glue/DialogMenuIDs.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogMenuIDs, DialogIdsNameTheirNibWindows) {
  const struct {
    const NSCorvane::TResourceID& id;
    const char16_t* window;
  } cases[] = {{NSSnipora::kPreferencesDialogID, u"Preferences"},
               {NSSnipora::kPreferencesGeneralPageID, u"Preferences:General"},
               {NSSnipora::kPreferencesAudioPageID, u"Preferences:Audio"},
               {NSSnipora::kNoLengthSpecifiedDialogID, u"No Length Specified Dialog"},
               {NSSnipora::kConvertToMonoDialogID, u"Convert to Mono"},
               {NSSnipora::kConvertSampleFormatDialogID, u"Convert Sample Format"},
               {NSSnipora::kExportSettingsDialogID, u"Generic Export Settings"},
               {NSSnipora::kChannelSelectDialogID, u"ASIO Channel Select"},
               {NSSnipora::kLoopInformationDialogID, u"Loop Information"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(c.id == NSCorvane::MakeDialogResourceID(u"Snipora dialogs", c.window));
    EXPECT_EQ(c.id.GetKind(), NSCorvane::TResourceID::kNibWindow);
  }
  // Named ids sort after numbered ones.
  EXPECT_TRUE(NSCorvane::MakeStringResourceID(129, 1) < NSSnipora::kPreferencesGeneralPageID);
  // The comparison is asked the other way round as well, because an order that answered true both
  // ways would break a sorted container.
  EXPECT_FALSE(NSSnipora::kPreferencesGeneralPageID < NSCorvane::MakeStringResourceID(129, 1));
}

TEST(DialogMenuIDs, MenuIdsDifferOnlyInTheirNumbers) {
  const std::uint16_t numbers[] = {10, 11, 12, 13};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(NSSnipora::kMenuResourceIDs[i].GetNumber(), numbers[i]);
    EXPECT_EQ(NSSnipora::kMenuResourceIDs[i].GetGroup(), 128);
    EXPECT_TRUE(NSSnipora::kMenuResourceIDs[i].GetFileType() == NSSnipora::kLastMenuResourceID.GetFileType());
    // Neighbours are enough: 10 < 11, 11 < 12 and 12 < 13 give the order of the whole array, and
    // the last check below adds 13 < 20.
    if (i > 0) {
      EXPECT_TRUE(NSSnipora::kMenuResourceIDs[i - 1] < NSSnipora::kMenuResourceIDs[i]);
    }
  }
  EXPECT_EQ(NSSnipora::kLastMenuResourceID.GetNumber(), 20);
  EXPECT_TRUE(NSSnipora::kMenuResourceIDs[3] < NSSnipora::kLastMenuResourceID);
}

}  // namespace
