// The application object through its run behaviour, with the headless shell
// and the silent audio driver: start and shut-down, the answers of every
// operation, the first-run driver choice, the exception responder, bitmaps,
// messages and the files of the launch.
#include "app/Snipora.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "app/ApplicationResourceIDs.h"
#include "app/Preferences.h"
#include "app/PreferencesFile.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestConfigFolder.h"
#include "engine/audio/AudioCardManager.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/Offscreen.h"
#include "mainwindow/SniporaWindow.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShellFake.h"
#include "platform/lumshell/LumShellTesting.h"

using namespace NSSnipora;
namespace Silent = NSLumAudioPort2::NSSilentDriver;

namespace {

class Application : public ::testing::Test {
 protected:
  void SetUp() override {
    fFolder = NSSniporaTest::StartTestConfigFolder("snipora-app-");
    Silent::SetPumpMode(true);
    NSLumShellLaunch::ResetLaunch();
    NSLumShellUtils::OpenLumShell();
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &fPress);
    NSLumShellFake::GetRecord().alerts.clear();
    fApplication = new CSnipora();
  }
  void TearDown() override {
    delete fApplication;
    NSLumAudioPortUtils::ReleaseAudioPortLibrary();
    NSLumStoreSupport::ReleaseLumStore();
    NSLumShellUtils::CloseLumShell();
    NSLumShellLaunch::ResetLaunch();
    Silent::Reset();
    std::filesystem::remove_all(fFolder);
  }

  std::vector<std::u16string> TakeAlertTitles() {
    std::vector<std::u16string> titles;
    for (const auto& alert : NSLumShellFake::GetRecord().alerts) titles.push_back(alert.title);
    NSLumShellFake::GetRecord().alerts.clear();
    return titles;
  }
  static std::u16string AlertTitle(std::uint16_t number) {
    TUTF16String kind, title, body;
    std::vector<TUTF16String> buttons;
    NSLumShellUtils::ParseAlertMarkup(NSLumShellUtils::GetAlertString(GetApplicationAlertID(number)), kind,
                                      title, body, buttons);
    return title;
  }
  std::filesystem::path PreferencesFilePath() const {
    return fFolder / "Quenlark Software" / "Snipora" / "Snipora Preferences File";
  }

  std::filesystem::path fFolder;
  NSLumShell::CPressButtonResponder fPress;
  CSnipora* fApplication = nullptr;
};

TEST_F(Application, StartChoosesTheFirstDriverThatRunsAndShutDownWritesThePreferences) {
  EXPECT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  EXPECT_TRUE(CSnipora::IsStarted());
  EXPECT_TRUE(HasPreferences());
  EXPECT_TRUE(GetAudioCardManager().IsAudioOutputActive());
  EXPECT_TRUE(TakeAlertTitles().empty());
  GetPreferences().SetExportSampleRate(32000);
  EXPECT_EQ(fApplication->OnShutdown(), NSLumShell::kOK);
  EXPECT_FALSE(HasPreferences());
  EXPECT_FALSE(HasAudioCardManager());
  ASSERT_TRUE(std::filesystem::exists(PreferencesFilePath()));

  // The next start reads the file instead of choosing a driver.
  delete fApplication;
  fApplication = new CSnipora();
  EXPECT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  EXPECT_EQ(GetPreferences().GetExportSampleRate(), 32000);
  EXPECT_TRUE(GetAudioCardManager().IsAudioOutputActive());
  EXPECT_TRUE(TakeAlertTitles().empty());
}

TEST_F(Application, NoDriverThatRunsShowsAlert1000) {
  for (Silent::EFault fault : {Silent::EFault::kRefuseSelect}) {
    delete fApplication;
    fApplication = new CSnipora();
    Silent::SetFault(fault);
    EXPECT_EQ(fApplication->OnStart(), NSLumShell::kOK);
    const auto titles = TakeAlertTitles();
    ASSERT_FALSE(titles.empty()) << int(fault);
    EXPECT_EQ(titles.back(), AlertTitle(1000));
    EXPECT_FALSE(GetAudioCardManager().IsAudioOutputActive());
    EXPECT_EQ(fApplication->OnShutdown(), NSLumShell::kOK);
  }
}

TEST_F(Application, ADamagedPreferencesFileIsShownAndTheDriverIsChosen) {
  std::filesystem::create_directories(PreferencesFilePath().parent_path());
  std::ofstream(PreferencesFilePath()) << "not a preferences file";
  EXPECT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  EXPECT_EQ(TakeAlertTitles(), std::vector<std::u16string>{AlertTitle(1102)});
  EXPECT_TRUE(GetAudioCardManager().IsAudioOutputActive());
  EXPECT_EQ(GetPreferences().GetExportSampleRate(), 44100);
}

TEST_F(Application, TheSimpleOperationsAnswerAsOneTable) {
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  struct TCase {
    const char* name;
    std::function<NSLumShell::TResult()> call;
  };
  std::int64_t option = 99;
  std::int32_t handled = 7;
  NSLumShell::TCommandEvent unknown{};
  unknown.commandID = 12345;
  NSLumShell::TCommandEvent about{};
  about.commandID = 50002;
  const TCase cases[] = {
      {"Reserved5", [&] { return fApplication->Reserved5(); }},
      {"Reserved14", [&] { return fApplication->Reserved14(); }},
      {"Reserved15", [&] { return fApplication->Reserved15(); }},
      {"GetOption", [&] { return fApplication->GetOption(3, &option); }},
      {"unknown command", [&] { return fApplication->OnCommand(unknown, &handled); }},
      {"other message", [&] { return fApplication->OnMessage(77, nullptr); }},
      {"export message of a closed document", [&] { return fApplication->OnMessage(1234, (void*)999999); }},
      {"widget event", [&] { return fApplication->OnWidgetEvent(1, 2); }},
      {"activate", [&] { return fApplication->OnActivate(NSLumShell::kApplicationActivated); }},
      {"other event", [&] { return fApplication->OnEvent(4711, 0, 0); }},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.call(), NSLumShell::kOK) << c.name;
  EXPECT_EQ(option, 0);
  EXPECT_EQ(handled, 7);  // an unknown command is offered elsewhere
  EXPECT_EQ(fApplication->OnCommand(about, &handled), NSLumShell::kOK);
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(TakeAlertTitles().empty());

  std::int64_t next = -1;
  EXPECT_EQ(fApplication->OnIdle(&next), NSLumShell::kOK);
  EXPECT_GT(next, 0);
  EXPECT_LE(next, 60000);

  // The drawing bracket binds the paint's draw tools; an offscreen's stand
  // in for a view's here.
  const std::unique_ptr<NSCorvane::CVRAMBitmap> bitmap = NSCorvane::CreateBitmap32WithAlpha(4, 4);
  NSCorvane::COffscreen offscreen(bitmap.get(), NSCorvane::TPoint(0, 0));
  NSCorvane::COffscreenDrawTools tools(&offscreen, NSCorvane::CRegion(NSCorvane::TRect(0, 0, 4, 4)));
  EXPECT_EQ(fApplication->BeginDrawing(&tools, 0), NSLumShell::kOK);
  EXPECT_EQ(NSCorvane::GetDrawContextDepth(), 1u);
  EXPECT_EQ(fApplication->EndDrawing(&tools), NSLumShell::kOK);
  EXPECT_EQ(NSCorvane::GetDrawContextDepth(), 0u);
  EXPECT_NE(fApplication->BeginDrawing(nullptr, 0), NSLumShell::kOK);
  EXPECT_EQ(NSCorvane::GetDrawContextDepth(), 0u);
}

TEST_F(Application, ActivationMovesTheDeviceOnlyOnceStarted) {
  fApplication->ApplicationDeactivated();  // before the start: nothing, not even a manager
  EXPECT_FALSE(HasAudioCardManager());
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  EXPECT_EQ(fApplication->OnActivate(0), NSLumShell::kOK);
  EXPECT_TRUE(GetAudioCardManager().IsPlaybackBlocked());
  EXPECT_EQ(fApplication->OnActivate(NSLumShell::kApplicationActivated), NSLumShell::kOK);
  EXPECT_FALSE(GetAudioCardManager().IsPlaybackBlocked());
}

TEST_F(Application, TheResponderShowsTheAlertOfEachFailure) {
  auto withTarget = [](const std::exception& e, const char* target) -> std::function<void()> {
    return [&e, target] {
      NSVorlith::RaiseException(NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody())
                                    .SetException(e)
                                    .SetTargetObjectType(target));
    };
  };
  const NSVorlith::XNotFound notFound("");
  const NSVorlith::XOpen open("");
  const NSVorlith::XOutOfSpace full("");
  const NSVorlith::NSVorlithDetails::XStdRuntimeError runtime("");
  struct TCase {
    const char* name;
    std::function<void()> raise;
    int alert;  // -1: none
  };
  const TCase cases[] = {
      {"abort", [] { throw NSVorlith::XAbort(""); }, -1},
      {"silent abort", [] { throw NSVorlith::XSilentAbort(""); }, -1},
      {"version too new", [] { throw NSVorlith::XVersionTooNew(""); }, 7},
      {"not found", [] { throw NSVorlith::XNotFound(""); }, 20},
      {"driver not found", withTarget(notFound, "audio_driver"), 1110},
      {"resolve", [] { throw NSVorlith::XResolve(""); }, 14},
      {"locked", [] { throw NSVorlith::XLocked(""); }, 13},
      {"not ready", [] { throw NSVorlith::XNotReady(""); }, 2300},
      {"create", [] { throw NSVorlith::XCreate(""); }, 10},
      {"open", [] { throw NSVorlith::XOpen(""); }, 2300},
      {"driver open", withTarget(open, "audio_driver"), 1110},
      {"help open", withTarget(open, "help_window"), 22},
      {"format", [] { throw NSVorlith::XFormatViolation(""); }, 6},
      {"write", [] { throw NSVorlith::XWrite(""); }, 9},
      {"read", [] { throw NSVorlith::XRead(""); }, 8},
      {"disk full", withTarget(full, "disk"), 3},
      {"out of space", [] { throw NSVorlith::XOutOfSpace(""); }, 2300},
      {"unsupported", [] { throw NSVorlith::XUnsupportedFormat(""); }, 7},
      {"call sequence", [] { throw NSVorlith::XIllegalCallSequence(""); }, 2300},
      {"undo step", withTarget(runtime, "undo_step"), 2306},
      {"runtime", [] { throw std::runtime_error("x"); }, 2300},
      {"memory", [] { throw std::bad_alloc(); }, 0},
      {"logic", [] { throw std::logic_error("x"); }, 2300},
      {"not standard", [] { throw 42; }, 2300},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.raise();
    } catch (...) {
      NSVorlith::RespondToCurrentException();
    }
    const auto titles = TakeAlertTitles();
    if (c.alert < 0)
      EXPECT_TRUE(titles.empty());
    else
      EXPECT_EQ(titles, std::vector<std::u16string>{AlertTitle(static_cast<std::uint16_t>(c.alert))});
  }
}

TEST_F(Application, OnErrorShowsTheFailureOfAShellCode) {
  fApplication->OnError(NSLumShell::kOK);
  EXPECT_TRUE(TakeAlertTitles().empty());
  fApplication->OnError(12005);
  EXPECT_EQ(TakeAlertTitles(), std::vector<std::u16string>{AlertTitle(6)});
  fApplication->OnError(12001);
  EXPECT_EQ(TakeAlertTitles(), std::vector<std::u16string>{AlertTitle(0)});
}

TEST_F(Application, BitmapsAreFetchedByKind) {
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  const NSCorvane::TPixelFormat format;
  EXPECT_THROW(fApplication->FetchBitmap(format, NSCorvane::MakeNumberedBitmapID(5)), NSVorlith::XNotFound);
  // A resource that is no picture is answered as none and kept as none.
  const NSCorvane::TBitmapID text(NSCorvane::MakeStringResourceID(129, 500));
  EXPECT_EQ(fApplication->FetchBitmap(format, text), nullptr);
  EXPECT_EQ(fApplication->ReleaseBitmap(text), 1);
  EXPECT_EQ(fApplication->ReleaseBitmap(text), 0);
  // A picture that cannot be read passes the failure on and caches nothing.
  const NSCorvane::TBitmapID missing = NSCorvane::MakePNGBitmapID("NoSuchPicture");
  EXPECT_ANY_THROW(fApplication->FetchBitmap(format, missing));
  EXPECT_EQ(fApplication->ReleaseBitmap(missing), 0);
  // A skin picture is decoded once and kept.
  const NSCorvane::TBitmapID& picture = GetSkinBitmapID("CheckOK");
  const NSCorvane::TImageRef image = fApplication->FetchBitmap(format, picture);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetSize(), (NSCorvane::TPixelSize{16, 16}));
  EXPECT_EQ(fApplication->FetchBitmap(format, picture), image);
  EXPECT_EQ(fApplication->ReleaseBitmap(picture), 1);
}

TEST_F(Application, TheLaunchOpensItsFilesAndTheExportMessageFindsTheirWindow) {
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  const std::filesystem::path loop = fFolder / "loop.wav";
  const std::filesystem::path text = fFolder / "notes.txt";
  NSProgramRun::WriteWaveFile(loop, 100);
  std::ofstream(text) << "no sound";
  std::string loopPath = loop.string(), textPath = text.string(), name = "snipora";
  char* argv[] = {name.data(), loopPath.data(), textPath.data(), nullptr};
  NSLumShellLaunch::SetLaunchArguments(3, argv);
  std::int64_t next = 0;
  EXPECT_EQ(fApplication->OnIdle(&next), NSLumShell::kOK);
  ASSERT_EQ(GetDocumentWindows().size(), 1u);
  EXPECT_EQ(GetDocumentWindows()[0]->GetDocument().GetName(), u"loop");
  // The reminder that the loop has no length yet, then the text file's failure.
  EXPECT_EQ(TakeAlertTitles(), (std::vector<std::u16string>{AlertTitle(2017), AlertTitle(2300)}));
  // Only the first tick is the launch's.
  EXPECT_EQ(fApplication->OnIdle(&next), NSLumShell::kOK);
  EXPECT_EQ(GetDocumentWindows().size(), 1u);

  CSniporaWindow& window = *GetDocumentWindows()[0];
  const auto number = static_cast<std::uintptr_t>(window.GetDocumentNumber());
  EXPECT_EQ(fApplication->OnMessage(1234, reinterpret_cast<void*>(number)), NSLumShell::kOK);
  EXPECT_EQ(window.GetExportSettingsRequests(), 1);
  EXPECT_EQ(fApplication->OnMessage(1234, reinterpret_cast<void*>(number + 1)), NSLumShell::kOK);
  EXPECT_EQ(window.GetExportSettingsRequests(), 1);
}

}  // namespace
