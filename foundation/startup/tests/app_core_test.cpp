/*
 * Checks the name table by itself and then the start-up object that registers it. The second test
 * needs a program in which nothing is installed beforehand, since it expects the storage lookup to
 * throw once the object is gone.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/startup/ApplicationTargetNames.h"
#include "foundation/startup/ExceptionStartUp.h"

using namespace NSVorlith;

TEST(ApplicationTargetNamesTest, TwelveNamesInPackingOrder) {
  const TTargetTypeNameTable table = GetApplicationTargetNames();
  const TTargetTypeName* names = table.fFirst;
  const std::size_t count = table.fCount;
  const std::vector<std::string> expected = {"xml_format",     "command",          "sound_font_file_format",
                                             "dll_dependants", "shell_item",       "help_window",
                                             "sealed_media",   "sealed_media_sig", "sealed_media_data",
                                             "audio_driver",   "qlp_file",         "undo_step"};
  ASSERT_EQ(count, expected.size());
  for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(names[i].c_str(), expected[i]) << i;
  // A second call must give the same address, which shows that the table is shared and not
  // rebuilt.
  EXPECT_EQ(GetApplicationTargetNames().fFirst, names);
}

TEST(ExceptionStartUpTest, InstallsInOrderAndTearsDown) {
  {
    NSSnipora::CExceptionStartUp startUp;
    EXPECT_EQ(&GetExceptionBodyStorage(), &startUp.GetStorage());
    EXPECT_EQ(startUp.GetStorage().GetScopeDepth(), 1);
    // 0x16 is 22, 02 is the name group and 0B is index 11, undo_step; in the next code 0x11 is 17
    // and 09 is audio_driver.
    EXPECT_EQ(PackFailureCode(TFailureInfo(22, "undo_step")), 0x16020BBAu);
    EXPECT_EQ(PackFailureCode(TFailureInfo(17, "audio_driver")), 0x110209BAu);
    try {
      RaiseException(
          CExceptionBuilder(TExceptionBody()).SetException(XNotFound("")).SetTargetObjectType("help_window"));
    } catch (const XNotFound& e) {
      EXPECT_TRUE(CExceptionBodyRef(e).HasTargetObjectType("help_window"));
    }
    // The exception ended with its handler, so its body must have left the storage too.
    EXPECT_TRUE(startUp.GetStorage().GetBodyIds().empty());
  }
  EXPECT_THROW(GetExceptionBodyStorage(), std::exception);
  // A second run of the start-up works as the first.
  NSSnipora::CExceptionStartUp again;
  EXPECT_EQ(again.GetStorage().GetScopeDepth(), 1);
}
