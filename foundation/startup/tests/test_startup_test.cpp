// Runs under snipora_test_startup, as every other test program can.
#include <gtest/gtest.h>

#include "foundation/startup/TestStartUp.h"

using namespace NSVorlith;

// No start-up object is created here: the registered test environment has already made one, which
// accounts for the single open scope.
TEST(TestStartUpTest, TestsRunUnderTheApplicationsStartUp) {
  EXPECT_TRUE(NSSniporaTest::IsTestStartUpActive());
  IExceptionBodyStorage& storage = GetExceptionBodyStorage();
  EXPECT_EQ(storage.GetScopeDepth(), 1);
  // The third byte, 0A, is index 10, the place of qlp_file in the application's table.
  EXPECT_EQ(PackFailureCode(TFailureInfo(22, "qlp_file")), 0x16020ABAu);
  try {
    RaiseException(CExceptionBuilder(TExceptionBody())
                       .SetException(XFormatViolation(""))
                       .SetTargetObjectType("qlp_file"));
  } catch (const XFormatViolation& e) {
    EXPECT_TRUE(CExceptionBodyRef(e).HasTargetObjectType("qlp_file"));
  }
}

TEST(TestStartUpTest, ResultCodesCarryApplicationNames) {
  try {
    // The result code is the packed code shifted up by 100000; the call must take that off again
    // and find index 11, undo_step.
    NSLumStoreSupport::ThrowIfLumStoreError(static_cast<std::int32_t>(100000 + 0x16020BBAu),
                                            TExceptionBody());
  } catch (const XFormatViolation& e) {
    EXPECT_TRUE(CExceptionBodyRef(e).HasTargetObjectType("undo_step"));
    // Returning from the handler is the passing path; FAIL is reached when nothing was thrown.
    return;
  }
  FAIL();
}

TEST(TestStartUpTest, ANestedStartUpGivesAFreshStorageAndPutsTheOldOneBack) {
  IExceptionBodyStorage& programStorage = GetExceptionBodyStorage();
  // This body stays alive in the program's storage while the nested one is in use, so the
  // reference count read afterwards shows whether it was disturbed.
  const std::uint32_t kept = CreateExceptionBody(TExceptionBody());
  {
    NSSniporaTest::CTestStartUp nested;
    EXPECT_EQ(&GetExceptionBodyStorage(), &nested.GetStorage());
    EXPECT_EQ(nested.GetStorage().CreateBody(TExceptionBody()), 3u);
  }
  EXPECT_EQ(&GetExceptionBodyStorage(), &programStorage);
  EXPECT_EQ(programStorage.GetRefCount(kept), 1);
  EXPECT_EQ(PackFailureCode(TFailureInfo(22, "undo_step")), 0x16020BBAu);
  std::uint32_t own = kept;
  ReleaseExceptionBody(own);
}
