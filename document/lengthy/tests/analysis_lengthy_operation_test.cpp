#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/lengthy/AnalysisLengthyOperation.h"
#include "engine/SliceSequence.h"
#include "engine/WaveSample.h"
#include "foundation/corvane/lengthy/LengthyOperation.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "platform/lumshell/LumShellFake.h"
#include "platform/lumshell/LumShellTesting.h"

namespace {

// Each reading of the clock is a second later, so the progress window is
// due from the second report on.
std::int64_t gNow = 0;
std::int64_t SteppingClock() { return gNow += 1000; }

// The progress window of the headless shell: it only records that it exists.
class CTestWindow final : public NSCorvane::CABCLengthyOperationWindow {
 public:
  bool IsModal() override { return true; }
  void Update(const NSCorvane::CABCProgressInfo*) override {}
  void Close() override { open = false; }
  bool open = true;
};
std::vector<std::unique_ptr<CTestWindow>> gWindows;
TUTF16String gWindowTitle;

NSCorvane::CABCLengthyOperationWindow* OpenTestWindow(
    const NSCorvane::CSimpleLengthyOperationWindowData& data) {
  gWindowTitle = data.fTitle;
  gWindows.push_back(std::make_unique<CTestWindow>());
  return gWindows.back().get();
}

struct AnalysisUnderLengthyOperation : ::testing::Test {
  void SetUp() override {
    NSCorvane::SetLengthyOperationClock(&SteppingClock);
    NSCorvane::SetSimpleProgressWindowOpener(&OpenTestWindow);
    gWindows.clear();
    NSLumShellUtils::OpenLumShell();
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &fAnswer);
    NSLumShellFake::GetRecord().alerts.clear();
  }
  void TearDown() override {
    NSLumShellFake::SetEventHook(nullptr);
    NSLumShellUtils::CloseLumShell();
    NSCorvane::SetLengthyOperationClock(nullptr);
    NSCorvane::SetSimpleProgressWindowOpener(nullptr);
  }
  NSLumShell::CPressButtonResponder fAnswer;
};

// Clicks every 100000 frames over three blocks of the analysis.
std::unique_ptr<CABCWaveSample> Clicks(int32_t frames) {
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(44100, frames, false, 16));
  for (int32_t i = 50000; i < frames; i += 100000) sample->Set16BitFrame(i, 20000, 1);
  return sample;
}

TEST_F(AnalysisUnderLengthyOperation, CompletesWithoutAnAlert) {
  auto sample = Clicks(300000);
  CSliceSequence slices(sample.get());
  NSSnipora::CAnalysisLengthyOperation progress;
  slices.AnalyzeAndRecalculate(progress);
  EXPECT_EQ(progress.GetOperation(), nullptr);  // closed
  EXPECT_TRUE(NSLumShellFake::GetRecord().alerts.empty());
  EXPECT_EQ(slices.GetSliceCount(), 3);
}

TEST_F(AnalysisUnderLengthyOperation, StopKeepsWhatWasFoundAndTellsTheUser) {
  const int32_t frames = 3 * 1048576;
  auto sample = Clicks(frames);
  CSliceSequence slices(sample.get());
  NSSnipora::CAnalysisLengthyOperation progress;
  // The person presses Stop in the progress window as soon as it is there.
  NSLumShellFake::SetEventHook([&] {
    if (!gWindows.empty()) gWindows.back()->RequestStop();
  });
  slices.AnalyzeAndRecalculate(progress);
  EXPECT_EQ(progress.GetOperation(), nullptr);
  ASSERT_EQ(gWindows.size(), 1u);
  EXPECT_EQ(gWindowTitle, u"Analyze");
  EXPECT_FALSE(gWindows.back()->open);
  ASSERT_EQ(NSLumShellFake::GetRecord().alerts.size(), 1u);
  EXPECT_EQ(NSLumShellFake::GetRecord().alerts[0].title, u"Analysis stopped");
  // Only the first block's clicks were found.
  EXPECT_GT(slices.GetSliceCount(), 0);
  EXPECT_LT(slices.GetSliceCount(), frames / 100000);
}

}  // namespace
