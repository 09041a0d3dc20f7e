// The meters polling the document's records while the silent driver renders
// the preview on its own thread, on the headless shell, so that the meter
// path also runs under ThreadSanitizer: the render callback fills the records
// under their try-locks and the meters read and reset them on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/Snipora.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestConfigFolder.h"
#include "document/DocumentUndoableAK.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "mainwindow/SniporaWindow.h"
#include "mainwindow/toolbars/MeterViews.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShellTesting.h"

using namespace NSSnipora;

namespace {

class MetersWhilePlaying : public ::testing::Test {
 protected:
  void SetUp() override {
    fFolder = NSSniporaTest::StartTestConfigFolder("snipora-meters-");
    NSLumShellLaunch::ResetLaunch();
    NSLumShellUtils::OpenLumShell();
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &fPress);
    fApplication = new CSnipora();
  }
  void TearDown() override {
    CloseAllDocumentWindows();
    delete fApplication;
    NSLumAudioPortUtils::ReleaseAudioPortLibrary();
    NSLumStoreSupport::ReleaseLumStore();
    NSLumShellUtils::CloseLumShell();
    NSLumShellLaunch::ResetLaunch();
    NSLumAudioPort2::NSSilentDriver::Reset();
    std::filesystem::remove_all(fFolder);
  }

  std::filesystem::path fFolder;
  NSLumShell::CPressButtonResponder fPress;
  CSnipora* fApplication = nullptr;
};

TEST_F(MetersWhilePlaying, TheRenderThreadFillsWhatTheMetersTake) {
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  const std::filesystem::path loop = fFolder / "loop.wav";
  NSProgramRun::WriteWaveFile(loop, 44100);
  std::string program = "snipora", path = loop.string();
  char* argv[] = {program.data(), path.data(), nullptr};
  NSLumShellLaunch::SetLaunchArguments(2, argv);
  // The shell hands the launch to the application as its open-file event.
  ASSERT_TRUE(NSLumShellLaunch::TakeLaunchEvent());
  ASSERT_EQ(fApplication->OnEvent(NSLumShell::kEventOpenFile, 0, 0), NSLumShell::kOK);
  const std::vector<CSniporaWindow*> windows = GetSniporaWindows();
  ASSERT_EQ(windows.size(), 1u);
  CSniporaDocument& document = windows[0]->GetDocument();
  NSDocumentUndoableAK::SetLoopLength(document, 1, 0);
  if (!document.IsPreviewOn()) NSDocumentUndoableAK::TogglePreview(document);
  if (!document.IsCompressorOn()) NSDocumentUndoableAK::SetCompressorOn(document);
  NSDocumentUndoableAK::SetCompressorThreshold(document, 10);
  NSDocumentUndoableAK::SetCompressorRatio(document, 127);
  NSDocumentUndoableAK::CloseUndoStep(document);
  ASSERT_TRUE(document.IsPreviewActive());

  NSLumShellGlue::CABCView& root = windows[0]->GetRootView();
  auto peak = NSLumShellGlue::MakeSharedView(
      new CPeakMeterView(root, NSCorvane::TRect(0, 0, 1, 1), document, "peak"));
  auto gain = NSLumShellGlue::MakeSharedView(new CCompressorMeterView(root, document, "gain"));
  document.PlayLoop();
  bool peakMoved = false, gainMoved = false;
  for (int i = 0; i < 300 && !(peakMoved && gainMoved); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    peak->OnIdle();
    gain->OnIdle();
    peakMoved = peakMoved || peak->GetLeftPosition() > 0;
    gainMoved = gainMoved || gain->GetMinPosition() < 500;
  }
  document.Stop();
  EXPECT_TRUE(peakMoved);
  EXPECT_TRUE(gainMoved);
}

}  // namespace
