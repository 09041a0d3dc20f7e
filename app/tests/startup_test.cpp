// The program's run from entry to exit on the Qt shell (offscreen) and the
// widget library: the order of start-up and shut-down, what a normal end
// leaves, and the alerts of a start that fails.
#include "app/StartUp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ApplicationCommands.h"
#include "app/Skin.h"
#include "app/tests/TestConfigFolder.h"
#include "foundation/corvane/lengthy/IdleManager.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WidgetGlue.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/system/FatalAlert.h"

using namespace NSSnipora;
namespace Silent = NSLumAudioPort2::NSSilentDriver;

namespace {

// Quits the application at its first idle tick, as the Quit command would.
class CQuitAtFirstTick final : public NSCorvane::IIdleable {
 public:
  // The idle manager is given this object's address, so the object must outlive the run: tests
  // build it before RunApplication, and the destructor takes the address back.
  CQuitAtFirstTick() { NSCorvane::CIdleManager::GetInstance().Register(this, 22); }
  ~CQuitAtFirstTick() { NSCorvane::CIdleManager::GetInstance().Unregister(this); }
  void OnIdle() override {
    // More ticks may arrive before the loop has ended. The flag is set before the call, so a tick
    // from inside QuitApplication would also stop here.
    if (fQuit) return;
    fQuit = true;
    QuitApplication();
  }
  bool fQuit = false;
};

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    fFolder = NSSniporaTest::StartTestConfigFolder("snipora-startup-");
    NSLumShellLaunch::ResetLaunch();
    // The presenter captures this fixture, so TearDown must replace it before the fixture is
    // destroyed. An alert without a message is recorded as its header, a bar and a dash.
    NSLumSystem::SetFatalAlertPresenter([this](const NSLumSystem::TFatalAlert& alert) {
      fAlerts.push_back(alert.fHeader + "|" + (alert.fHasMessage ? alert.fMessage : "-"));
    });
  }
  void TearDown() override {
    NSLumSystem::SetFatalAlertPresenter({});
    Silent::Reset();
    // remove_all also takes a plain file, which the failing-start test leaves at this path.
    std::filesystem::remove_all(fFolder);
  }

  std::filesystem::path fFolder;
  std::vector<std::string> fAlerts;
};

TEST_F(StartUp, TheRunStartsAndEndsInItsOrder) {
  // Must exist before the run starts: nothing else in this test asks the application to end.
  CQuitAtFirstTick quit;
  std::vector<std::string> steps;
  bool shellOpenAtRun = false, widgetsOpenAtRun = false;
  RunApplication([&](const std::string& step) {
    steps.push_back(step);
    // Sampled inside the step callback, because shell and widgets are both closed again once
    // RunApplication returns.
    if (step == "run") {
      shellOpenAtRun = NSLumShellUtils::IsLumShellOpen();
      widgetsOpenAtRun = NSLumControlsUtils::IsLumControlsOpen();
    }
  });
  // The whole list is compared, so a missing, repeated or swapped step fails. The end is no mirror
  // of the start: the shell opens before the widgets and also closes before them.
  const std::vector<std::string> expected = {
      "exception start-up",
      "early start-up hook",
      "open shell",
      "application target",
      "create skin",
      "open widgets",
      "run",
      "release AIFF library",
      "release audio library",
      "release file library",
      "release file kinds",
      "destroy skin",
      "close shell",
      "close raster library",
      "close widgets",
      "shut-down hook",
      "release WAVE library",
      "exception shut-down",
  };
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(quit.fQuit);
  EXPECT_TRUE(shellOpenAtRun);
  EXPECT_TRUE(widgetsOpenAtRun);
  EXPECT_TRUE(fAlerts.empty());
  // What the run leaves: the preferences written, nothing open.
  EXPECT_TRUE(
      std::filesystem::exists(fFolder / "Quenlark Software" / "Snipora" / "Snipora Preferences File"));
  EXPECT_FALSE(NSLumShellUtils::IsLumShellOpen());
  EXPECT_FALSE(NSLumControlsUtils::IsLumControlsOpen());
  EXPECT_FALSE(NSSniporaSkin::HasSkin());
  EXPECT_EQ(NSCorvane::CABCCodeModule::GetMainModule(), nullptr);
}

TEST_F(StartUp, AStartThatFailsShowsTheUnexpectedErrorAndStillReleasesAll) {
  // The configuration folder cannot be made: the start fails.
  std::filesystem::remove_all(fFolder);
  // With a plain file at this path no folder can be made beneath it, whatever the user's rights.
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // run.
  std::ofstream(fFolder) << "a file where the folder should be";
  std::vector<std::string> steps;
  RunApplication([&](const std::string& step) { steps.push_back(step); });
  EXPECT_EQ(fAlerts, std::vector<std::string>{"Snipora cannot run because of an unexpected error.|-"});
  // Stops the test here on an empty list, where back() would be undefined.
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), "exception shut-down");
  EXPECT_FALSE(NSLumShellUtils::IsLumShellOpen());
  EXPECT_FALSE(NSSniporaSkin::HasSkin());
}

TEST(StartUpPieces, RunParameterTextsAreCutTo255Units) {
  char16_t slot[256];
  // Filled with a non-zero unit so that the terminator can only come from the copy: 255 units of
  // text plus one zero fill the slot exactly.
  std::fill(std::begin(slot), std::end(slot), u'x');
  CopyRunParameterText(slot, TUTF16String(300, u'a'));
  EXPECT_EQ(TUTF16String(slot), TUTF16String(255, u'a'));
  // The slot still holds 255 letters, so this passes only if a zero is written right behind the
  // seven new units.
  CopyRunParameterText(slot, u"Snipora");
  EXPECT_EQ(TUTF16String(slot), u"Snipora");
}

TEST(StartUpPieces, TheRunningApplicationIsDescribedByItsBundle) {
  const NSCorvane::TCodeModuleInfo info = DescribeRunningApplication();
  ASSERT_NE(info.parentFolder, nullptr);
  EXPECT_EQ(info.bundleFileName, u"resources");
  EXPECT_EQ(info.moduleName, u"Snipora");
}

}  // namespace
