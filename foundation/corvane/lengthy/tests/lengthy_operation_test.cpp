/*
 * Drives lengthy operations with a clock that moves only when a test moves it, so each time limit
 * can be met to the millisecond. A derived operation creates recording windows, and the shell fake
 * records the busy cursor, event processing and alert sounds. The tests follow an operation from
 * its first reports to Finish or its destructor and compare what reached the window with what
 * reached the shell.
 */
#include "foundation/corvane/lengthy/LengthyOperation.h"
#include "platform/lumshell/LumShellFake.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace NSCorvane;
using NSLumShellFake::GetRecord;

namespace {

std::int64_t gNow = 0;
std::int64_t TestClock() { return gNow; }

class CTestWindow final : public CABCLengthyOperationWindow {
 public:
  bool IsModal() override { return true; }
  // Keeps the progress of each update in order, or -1 for an info of another type, so that a test
  // can tell which reports passed the filter.
  void Update(const CABCProgressInfo* info) override {
    const auto* simple = dynamic_cast<const CSimpleProgressInfo*>(info);
    fShown.push_back(simple ? simple->fProgress : -1);
  }
  void Close() override { ++fCloses; }
  std::vector<int> fShown;
  int fCloses = 0;
};

// Owns the windows in place of the shell, so that they outlive their operation and a close made by
// its destructor can still be counted.
std::vector<std::unique_ptr<CTestWindow>> gWindows;

class CWindowedOperation final : public CLengthyOperation {
 public:
  CABCLengthyOperationWindow* CreateProgressWindow(const CABCProgressInfo&) override {
    ++fCreations;
    gWindows.push_back(std::make_unique<CTestWindow>());
    return gWindows.back().get();
  }
  int fCreations = 0;
};

struct LengthyOperation : ::testing::Test {
  void SetUp() override {
    // Set before any operation is built, because the constructor takes its start time from the
    // clock.
    gNow = 1000000;
    gWindows.clear();
    SetLengthyOperationClock(&TestClock);
    NSLumShellUtils::OpenLumShell();
  }
  void TearDown() override {
    NSLumShellUtils::CloseLumShell();
    // Null brings the system's clock back, so later code does not depend on gNow.
    SetLengthyOperationClock(nullptr);
  }
  static CSimpleProgressInfo Info(int progress) {
    CSimpleProgressInfo info;
    info.fProgress = progress;
    return info;
  }
};

TEST_F(LengthyOperation, WindowAfterThreeSecondsThenThrottledUpdates) {
  CWindowedOperation operation;
  EXPECT_TRUE(GetRecord().busyCursorShown);  // at once
  // Reports every 50 ms: nothing is shown during the first 3000 ms.
  int progress = 0;
  // Every third report passes the filter, at 150, 300 and so on up to 3000 ms. The one at exactly
  // 3000 opens no window, because the delay must be exceeded.
  for (; gNow <= 1003000; gNow += 50) operation.Progress(Info(++progress));
  EXPECT_EQ(operation.fCreations, 0);
  EXPECT_TRUE(GetRecord().busyCursorShown);
  EXPECT_EQ(GetRecord().processEvents, 0);
  // The first report that passes the filter after 3000 ms opens the window
  // with its own info; the busy cursor ends with it.
  for (int i = 0; i < 9; ++i, gNow += 50) operation.Progress(Info(++progress));
  ASSERT_EQ(operation.fCreations, 1);
  EXPECT_FALSE(GetRecord().busyCursorShown);
  // Only every third report (more than 100 ms after the last one that
  // passed) reaches the window, and each of those processes events.
  const auto& shown = gWindows[0]->fShown;
  // The nine reports run from 3050 to 3450 ms after the start; those at 3150, 3300 and 3450 pass.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1] - shown[0], 3);
  EXPECT_EQ(shown[2] - shown[1], 3);
  EXPECT_EQ(GetRecord().processEvents, 3);

  // Event pumping keeps its own clock, independent of reports.
  operation.ProcessEvents();
  // The reports above processed events without touching the time kept for bare pumping. That time
  // is still the start, so this first call is due at once.
  EXPECT_EQ(GetRecord().processEvents, 4);
  operation.ProcessEvents();
  EXPECT_EQ(GetRecord().processEvents, 4);
  gNow += 101;
  operation.ProcessEvents();
  EXPECT_EQ(GetRecord().processEvents, 5);

  operation.Finish(Info(1000));
  EXPECT_EQ(gWindows[0]->fShown.back(), 1000);  // unthrottled
  EXPECT_EQ(gWindows[0]->fCloses, 1);
  // The work ends about 3.6 s after its start, far below the 30 s the sound needs.
  EXPECT_EQ(GetRecord().alertSounds, 0);
}

TEST_F(LengthyOperation, ShortWorkShowsNothing) {
  {
    CWindowedOperation operation;
    // The reports come at 0 to 2850 ms. All but the first pass the filter, yet none is late enough
    // for a window.
    for (int i = 0; i < 20; ++i, gNow += 150) operation.Progress(Info(i));
    operation.Finish(Info(1000));
    EXPECT_EQ(operation.fCreations, 0);
    EXPECT_TRUE(GetRecord().busyCursorShown);
  }
  EXPECT_FALSE(GetRecord().busyCursorShown);  // ends with the destructor
  EXPECT_EQ(GetRecord().alertSounds, 0);
  EXPECT_EQ(GetRecord().processEvents, 0);
}

TEST_F(LengthyOperation, SoundAfterLongWork) {
  CWindowedOperation operation;
  gNow += 3001;
  operation.Progress(Info(1));
  ASSERT_EQ(gWindows.size(), 1u);
  // The sound counts from the construction, not from the window: 3001 and 28000 make 31001 ms,
  // just over the limit.
  gNow += 28000;
  operation.Finish(Info(1000));
  EXPECT_EQ(GetRecord().alertSounds, 1);
  EXPECT_EQ(gWindows[0]->fCloses, 1);
  operation.Finish(Info(1000));
  // Finish keeps no mark of having run, so the sound plays again while the cleared window pointer
  // prevents a second close.
  EXPECT_EQ(GetRecord().alertSounds, 2);
  EXPECT_EQ(gWindows[0]->fCloses, 1);  // nothing left to close
}

TEST_F(LengthyOperation, StopRequests) {
  CLengthyOperation plain;
  gNow += 5000;
  plain.Progress(Info(1));
  // The base class creates no window, so there are no events to process, and a stop can only come
  // through the operation itself.
  EXPECT_FALSE(plain.HasWindow());
  EXPECT_FALSE(plain.IsStopRequested());
  EXPECT_EQ(GetRecord().processEvents, 0);
  plain.RequestStop();
  EXPECT_TRUE(plain.IsStopRequested());

  CWindowedOperation windowed;
  gNow += 3001;
  windowed.Progress(Info(1));
  ASSERT_TRUE(windowed.HasWindow());
  EXPECT_FALSE(windowed.IsStopRequested());
  // The request is made on the window alone; the operation learns of it by asking the window.
  gWindows.back()->RequestStop();  // the Stop button or the cancel key
  EXPECT_TRUE(windowed.IsStopRequested());
}

TEST_F(LengthyOperation, ShellFailuresReachTheWorkAndTheWindowStillCloses) {
  {
    CWindowedOperation operation;
    gNow += 3001;
    NSLumShellFake::GetFailures().processEvents = NSLumShell::kRuntimeError;
    // The window is already stored when event processing fails, which lets the destructor find and
    // close it as the exception leaves the block.
    EXPECT_THROW(operation.Progress(Info(1)), std::runtime_error);
  }
  ASSERT_EQ(gWindows.size(), 1u);
  EXPECT_EQ(gWindows[0]->fCloses, 1);
}

TEST_F(LengthyOperation, SimpleOperationWithoutAnOpenerShowsNoWindow) {
  SetSimpleProgressWindowOpener(nullptr);
  // Without an opener the factory answers null even though the 3000 ms have passed.
  CSimpleLengthyOperation operation(u"Analyze");
  gNow += 4000;
  operation.Progress(Info(1));
  EXPECT_FALSE(operation.HasWindow());
  EXPECT_EQ(operation.GetTitle(), u"Analyze");
}

}  // namespace
