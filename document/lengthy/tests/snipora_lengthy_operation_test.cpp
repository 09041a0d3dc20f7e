/*
 * Tests the operation with a clock that moves only when a test changes gNow and with windows that
 * record what they are shown. SetUp installs both in the base, so an operation has to be created
 * after it. The cases cover work too quick for a window, long work that ends at 1000, and a stop
 * that leaves by exception.
 */
#include "document/lengthy/SniporaLengthyOperation.h"
#include "platform/lumshell/LumShellFake.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace NSCorvane;
using NSSnipora::CSniporaLengthyOperation;

namespace {

std::int64_t gNow = 0;
std::int64_t TestClock() { return gNow; }

// Stands in for the progress window in the headless shell; the "person"
// presses Stop while the shell processes events.
class CTestWindow final : public CABCLengthyOperationWindow {
 public:
  bool IsModal() override { return true; }
  void Update(const CABCProgressInfo* info) override {
    const auto& simple = dynamic_cast<const CSimpleProgressInfo&>(*info);
    fShown.push_back(simple.fProgress);
    fStopTitle = simple.fStopButtonTitle;
  }
  void Close() override { ++fCloses; }
  std::vector<int> fShown;
  TUTF16String fStopTitle;
  int fCloses = 0;
};

// The windows are owned here and not by the operation, so a test can still read a window's records
// after the operation has closed it.
std::vector<std::unique_ptr<CTestWindow>> gWindows;
TUTF16String gOpenedTitle;

CABCLengthyOperationWindow* TestOpener(const CSimpleLengthyOperationWindowData& data) {
  gOpenedTitle = data.fTitle;
  gWindows.push_back(std::make_unique<CTestWindow>());
  // Records the opening state too, so the first value can appear twice in fShown.
  if (data.fFirstInfo) gWindows.back()->Update(data.fFirstInfo);
  return gWindows.back().get();
}

struct SniporaLengthyOperation : ::testing::Test {
  void SetUp() override {
    gNow = 7000000;
    gWindows.clear();
    SetLengthyOperationClock(&TestClock);
    SetSimpleProgressWindowOpener(&TestOpener);
    NSLumShellUtils::OpenLumShell();
  }
  void TearDown() override {
    NSLumShellUtils::CloseLumShell();
    SetSimpleProgressWindowOpener(nullptr);
    SetLengthyOperationClock(nullptr);
  }
};

TEST_F(SniporaLengthyOperation, QuickWorkShowsNoWindowAndFinishReportsAll) {
  CSniporaLengthyOperation operation(u"Normalize", true);
  EXPECT_EQ(operation.GetProgressInfo().fStopButtonTitle, u"Stop");  // string 129/10011
  EXPECT_TRUE(operation.GetProgressInfo().fStopButtonEnabled);
  // The last of these reports comes 2900 ms after the start, and the message and Finish come at
  // 3000 ms; none of them may open a window.
  for (int i = 0; i <= 29; ++i, gNow += 100) operation.SetProgress(i * 10);
  operation.SetMessage(u"Almost");
  operation.Finish();
  EXPECT_TRUE(gWindows.empty());
  EXPECT_EQ(operation.GetProgressInfo().fProgress, 1000);
  EXPECT_EQ(NSLumShellFake::GetRecord().alertSounds, 0);
}

TEST_F(SniporaLengthyOperation, LongWorkShowsTheWindowAndEndsAtAThousand) {
  CSniporaLengthyOperation operation(u"Export", false);
  gNow += 3500;
  operation.SetProgress(250);
  ASSERT_EQ(gWindows.size(), 1u);
  EXPECT_EQ(gOpenedTitle, u"Export");
  EXPECT_EQ(gWindows[0]->fStopTitle, u"Stop");
  gNow += 50;
  operation.SetProgress(300);  // within 100 ms: dropped
  operation.Finish();
  // The first 250 comes from the opener and the second from the regular update. 300 is missing,
  // but the final 1000 gets through although only 50 ms have passed.
  EXPECT_EQ(gWindows[0]->fShown, (std::vector<int>{250, 250, 1000}));
  EXPECT_EQ(gWindows[0]->fCloses, 1);
}

TEST_F(SniporaLengthyOperation, StopAbortsTheWorkWithoutAnAlert) {
  NSLumShellFake::SetEventHook([] {
    if (!gWindows.empty()) gWindows.back()->RequestStop();
  });
  bool aborted = false;
  try {
    CSniporaLengthyOperation operation(u"Crop", true);
    for (int unit = 0; unit < 1000; ++unit) {
      // Steps of 120 ms are longer than the 100 ms throttle, so reports are not dropped for coming
      // too early.
      gNow += 120;
      operation.SetProgress(unit);
      if (operation.IsStopRequested()) throw NSVorlith::XAbort("user pressed stop");
    }
    operation.Finish();
  } catch (const NSVorlith::XAbort&) {
    aborted = true;
  }
  // TearDown leaves the hook in place, so it is removed here, before the ASSERT that could end the
  // test early.
  NSLumShellFake::SetEventHook(nullptr);
  EXPECT_TRUE(aborted);
  ASSERT_EQ(gWindows.size(), 1u);
  EXPECT_EQ(gWindows[0]->fCloses, 1);  // the destructor closed it
  EXPECT_TRUE(NSLumShellFake::GetRecord().alerts.empty());
  EXPECT_FALSE(NSLumShellFake::GetRecord().busyCursorShown);
}

}  // namespace
