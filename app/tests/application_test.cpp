// The application object through its run behaviour, on the Qt shell
// (offscreen) with the widget library and the silent audio driver: start and
// shut-down, the answers of every operation, the menus and their keys, the
// first-run driver choice, the exception responder, bitmaps, messages and the
// files of the launch.
#include "app/Snipora.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "app/ApplicationResourceIDs.h"
#include "app/PreferencesFile.h"
#include "app/dialogs/AboutBox.h"
#include "app/tests/ApplicationOnQtShell.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestConfigFolder.h"
#include "document/preferences/Preferences.h"
#include "engine/audio/AudioCardManager.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/ShellMenus.h"
#include "gui/glue/WidgetGlue.h"
#include "gui/glue/WindowGlue.h"
#include "gui/graphics/DrawContext.h"
#include "gui/graphics/Offscreen.h"
#include "mainwindow/SniporaWindow.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShellMenusQtTesting.h"
#include "platform/lumshell/LumShellTesting.h"

using namespace NSSnipora;
namespace Silent = NSLumAudioPort2::NSSilentDriver;

namespace {

// Drives one application object through the calls the shell would make, with alerts caught by a
// recording responder and the audio driver silent. The fixture prepares an empty folder, the
// shell, the widget library and the application, but leaves OnStart to the test, since some cases
// are about the time before it. Files go in through Launch or the open command and show up as
// document windows; failures show up as recorded alerts, which a test takes by title or by body. A
// second fixture, for the help links, puts its own opener on the search path.
class Application : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, as it points XDG_CONFIG_HOME at the folder and resets the silent driver; the
    // pump mode is set after that reset.
    fFolder = NSSniporaTest::StartTestConfigFolder("snipora-app-");
    Silent::SetPumpMode(true);
    NSLumShellLaunch::ResetLaunch();
    NSLumShellUtils::OpenLumShell();
    // Installed before the application is made, so that even an alert from its constructor would
    // be recorded.
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &fPress);
    NSLumControlsUtils::OpenLumControls(NSLumShellUtils::GetLumShell());
    fApplication = new CSnipora();
  }
  // Takes things down in the reverse order of SetUp: the application before the widget library,
  // and that before the shell.
  void TearDown() override {
    delete fApplication;
    // Runs what is still queued while the shell and the widget library are both open.
    NSLumShellUtils::GetLumShell().ProcessEvents();
    NSLumControlsUtils::CloseLumControls();
    NSLumAudioPortUtils::ReleaseAudioPortLibrary();
    NSLumStoreSupport::ReleaseLumStore();
    NSLumShellUtils::CloseLumShell();
    NSLumShellLaunch::ResetLaunch();
    Silent::Reset();
    std::filesystem::remove_all(fFolder);
  }

  // Gives the titles in the order shown and empties the record. TakeAlertBodies empties the same
  // record, so a test can take an alert by title or by body, not both.
  std::vector<std::u16string> TakeAlertTitles() {
    std::vector<std::u16string> titles;
    for (const auto& alert : fPress.fAsked) titles.push_back(alert.title);
    fPress.fAsked.clear();
    return titles;
  }
  // Reads the title from the alert's own markup, so the tests compare by alert number and hold no
  // wording of their own.
  static std::u16string AlertTitle(std::uint16_t number) {
    TUTF16String kind, title, body;
    std::vector<TUTF16String> buttons;
    NSLumShellUtils::ParseAlertMarkup(NSLumShellUtils::GetAlertString(GetApplicationAlertID(number)), kind,
                                      title, body, buttons);
    return title;
  }
  // Lies below the test's own folder, which stands for the user's configuration folder through
  // XDG_CONFIG_HOME.
  std::filesystem::path PreferencesFilePath() const {
    return fFolder / "Quenlark Software" / "Snipora" / "Snipora Preferences File";
  }
  // The bodies of the alerts shown since the last take.
  std::vector<std::u16string> TakeAlertBodies() {
    std::vector<std::u16string> bodies;
    for (const auto& alert : fPress.fAsked) bodies.push_back(alert.body);
    fPress.fAsked.clear();
    return bodies;
  }
  // Asks the shell, where a quit stays pending until CancelQuit; a test that goes on after a quit
  // has to cancel it first.
  static bool IsQuitting() {
    std::int32_t quitting = 0;
    NSLumShellUtils::GetLumShell().IsQuitting(&quitting);
    return quitting != 0;
  }
  // The desktop's launch of the program with these arguments, answered at
  // the first idle tick.
  void Launch(const std::vector<std::string>& arguments) {
    EXPECT_TRUE(NSSniporaTest::LaunchApplication(*fApplication, arguments));
  }

  std::filesystem::path fFolder;
  NSLumShell::CRecordingResponder fPress;
  // Owned by the fixture. A test that restarts the program deletes it and puts a new one here,
  // which TearDown then deletes.
  CSnipora* fApplication = nullptr;
};

TEST_F(Application, StartChoosesTheFirstDriverThatRunsAndShutDownWritesThePreferences) {
  EXPECT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  EXPECT_TRUE(CSnipora::IsStarted());
  EXPECT_TRUE(HasPreferences());
  EXPECT_TRUE(GetAudioCardManager().IsAudioOutputActive());
  EXPECT_TRUE(TakeAlertTitles().empty());
  // Differs from the standard 44100, so the second start can only have 32000 from the file.
  GetPreferences().SetExportSampleRate(32000);
  EXPECT_EQ(fApplication->OnShutdown(), NSLumShell::kOK);
  // Preferences and card manager end with the shut-down, so the second start finds nothing left of
  // them in memory.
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
    // Set before OnStart, because the driver is chosen there.
    Silent::SetFault(fault);
    // A start without sound is still a start: the call answers kOK, and the failure shows only as
    // an alert.
    EXPECT_EQ(fApplication->OnStart(), NSLumShell::kOK);
    const auto titles = TakeAlertTitles();
    ASSERT_FALSE(titles.empty()) << int(fault);
    // Only the last title is compared, as other alerts may come before it.
    EXPECT_EQ(titles.back(), AlertTitle(1000));
    EXPECT_FALSE(GetAudioCardManager().IsAudioOutputActive());
    EXPECT_EQ(fApplication->OnShutdown(), NSLumShell::kOK);
  }
}

TEST_F(Application, ADamagedPreferencesFileIsShownAndTheDriverIsChosen) {
  std::filesystem::create_directories(PreferencesFilePath().parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // OnStart reads it.
  std::ofstream(PreferencesFilePath()) << "not a preferences file";
  EXPECT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  // The whole list is compared: one alert for the file, and none from the choice of the driver
  // that follows.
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
  // Start values that tell a write from no write: 99 has to become 0, so GetOption wrote its
  // output, while 7 has to stay, so the unknown command left its output alone.
  std::int64_t option = 99;
  std::int32_t handled = 7;
  NSLumShell::TCommandEvent unknown{};
  unknown.commandID = 12345;
  NSLumShell::TCommandEvent about{};
  about.commandID = 50002;
  // The calls are wrapped so that each runs inside the loop and a failure carries its name. 12345
  // is a command the application does not know, and 999999 a document number that no window has.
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
  // The same variable goes from 7 to 1, so this command did report itself as handled.
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(TakeAlertTitles().empty());
  // The about box keeps the program running while it is open, and goes with
  // its close box.
  ASSERT_NE(GetOpenAboutBox(), nullptr);
  std::int64_t next = -1;
  EXPECT_EQ(fApplication->OnIdle(&next), NSLumShell::kOK);
  EXPECT_FALSE(IsQuitting());
  GetOpenAboutBox()->Close();
  // Lets the close run to its end before the next tick looks at what is open.
  NSLumShellUtils::GetLumShell().ProcessEvents();

  // Set back to -1, so the range checked below proves that this tick wrote the value.
  next = -1;
  EXPECT_EQ(fApplication->OnIdle(&next), NSLumShell::kOK);
  EXPECT_GT(next, 0);
  EXPECT_LE(next, 60000);

  // The drawing bracket binds the paint's draw tools; an offscreen's stand
  // in for a view's here.
  const std::unique_ptr<NSCorvane::CVRAMBitmap> bitmap = NSCorvane::CreateBitmap32WithAlpha(4, 4);
  NSCorvane::COffscreen offscreen(bitmap.get(), NSCorvane::TPoint(0, 0));
  NSCorvane::COffscreenDrawTools tools(&offscreen, NSCorvane::CRegion(NSCorvane::TRect(0, 0, 4, 4)));
  EXPECT_EQ(fApplication->BeginDrawing(&tools, 0), NSLumShell::kOK);
  // The depth counts the open brackets: 1 between BeginDrawing and EndDrawing, 0 again afterwards.
  EXPECT_EQ(NSCorvane::GetDrawContextDepth(), 1u);
  EXPECT_EQ(fApplication->EndDrawing(&tools), NSLumShell::kOK);
  EXPECT_EQ(NSCorvane::GetDrawContextDepth(), 0u);
  // A refused begin must not open a bracket, since no EndDrawing follows it; the depth has to stay
  // 0.
  EXPECT_NE(fApplication->BeginDrawing(nullptr, 0), NSLumShell::kOK);
  EXPECT_EQ(NSCorvane::GetDrawContextDepth(), 0u);
}

TEST_F(Application, ActivationMovesTheDeviceOnlyOnceStarted) {
  fApplication->ApplicationDeactivated();  // before the start: nothing, not even a manager
  EXPECT_FALSE(HasAudioCardManager());
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  // The value 0 lacks the activated flag and so counts as a deactivation, which blocks playback.
  EXPECT_EQ(fApplication->OnActivate(0), NSLumShell::kOK);
  EXPECT_TRUE(GetAudioCardManager().IsPlaybackBlocked());
  EXPECT_EQ(fApplication->OnActivate(NSLumShell::kApplicationActivated), NSLumShell::kOK);
  EXPECT_FALSE(GetAudioCardManager().IsPlaybackBlocked());
}

TEST_F(Application, TheResponderShowsTheAlertOfEachFailure) {
  // Makes a raiser that names a target object along with the exception, because the target can
  // change the alert: XOpen alone shows 2300, with "audio_driver" 1110 and with "help_window" 22.
  auto withTarget = [](const std::exception& e, const char* target) -> std::function<void()> {
    return [&e, target] {
      NSVorlith::RaiseException(NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody())
                                    .SetException(e)
                                    .SetTargetObjectType(target));
    };
  };
  // These are named objects because withTarget keeps only a reference; a temporary would be gone
  // before the loop below raises it.
  const NSVorlith::XNotFound notFound("");
  const NSVorlith::XOpen open("");
  const NSVorlith::XOutOfSpace full("");
  const NSVorlith::NSVorlithDetails::XStdRuntimeError runtime("");
  struct TCase {
    const char* name;
    std::function<void()> raise;
    int alert;  // -1: none
  };
  // Alert 2300 answers several kinds that have no alert of their own here, even a thrown int,
  // which carries no exception object to read. The two aborts have to stay silent.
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
      // Has to be called inside the handler, as it works on the exception being handled at that
      // moment.
      NSVorlith::RespondToCurrentException();
    }
    const auto titles = TakeAlertTitles();
    // Without an alert number the record must be empty; otherwise it must hold exactly this alert,
    // so a second one fails the case as well.
    if (c.alert < 0)
      EXPECT_TRUE(titles.empty());
    else
      EXPECT_EQ(titles, std::vector<std::u16string>{AlertTitle(static_cast<std::uint16_t>(c.alert))});
  }
}

TEST_F(Application, OnErrorShowsTheFailureOfAShellCode) {
  fApplication->OnError(NSLumShell::kOK);
  EXPECT_TRUE(TakeAlertTitles().empty());
  // A shell code ends in the same alert as the matching exception in the test above: 12005 shows 6
  // as a format violation does, and 12001 shows 0 as std::bad_alloc does. A code of kOK shows
  // nothing.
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
  // Release answers 1 while the id is in the cache and 0 once it is gone, which proves that the
  // empty answer had been kept.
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

TEST_F(Application, TheLaunchOpensEveryFileItCanAndNamesEachOneThatFails) {
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  NSProgramRun::WriteWaveFile(fFolder / "loop.wav", 100);
  NSProgramRun::WriteWaveFile(fFolder / "second.wav", 100);
  std::ofstream(fFolder / "notes.txt") << "no sound";
  // A folder with the ending of a sound file, so its name alone does not give the failure away.
  std::filesystem::create_directories(fFolder / "folder.wav");
  // Paths relative to the working directory, as a terminal passes them.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(fFolder);
  // The two good files stand first and last, with three bad ones between them, so the second
  // window shows that a failure does not end the launch.
  Launch({"loop.wav", "missing.wav", "folder.wav", "notes.txt", "./second.wav"});
  std::filesystem::current_path(before);
  ASSERT_EQ(GetDocumentWindows().size(), 2u);
  // The alerts are searched for the full path, although the arguments were relative.
  const std::u16string folder = NSTextPackageUtils::UTF8ToUTF16(fFolder.string());
  const std::vector<std::u16string> bodies = TakeAlertBodies();
  // Each failure names its file; the reminder that a loop has no length may
  // come between them.
  std::vector<std::u16string> named;
  for (const std::u16string& body : bodies)
    if (body.find(folder) != std::u16string::npos) named.push_back(body);
  ASSERT_EQ(named.size(), 3u);
  EXPECT_NE(named[0].find(u"/missing.wav"), std::u16string::npos);
  EXPECT_NE(named[1].find(u"/folder.wav"), std::u16string::npos);
  EXPECT_NE(named[2].find(u"/notes.txt"), std::u16string::npos);
  // Only the first tick is the launch's.
  std::int64_t next = 0;
  // A further tick must not open the files again: there are still two windows, and they keep the
  // program running.
  EXPECT_EQ(fApplication->OnIdle(&next), NSLumShell::kOK);
  EXPECT_EQ(GetDocumentWindows().size(), 2u);
  EXPECT_FALSE(IsQuitting());
}

TEST_F(Application, TheExportMessageFindsTheWindowOfItsDocument) {
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  const std::filesystem::path loop = fFolder / "loop.wav";
  NSProgramRun::WriteWaveFile(loop, 100);
  Launch({loop.string()});
  ASSERT_EQ(GetDocumentWindows().size(), 1u);
  // The document is named after its file, without the ending.
  EXPECT_EQ(GetDocumentWindows()[0]->GetDocument().GetName(), u"loop");

  CSniporaWindow& window = *GetDocumentWindows()[0];
  // The message's pointer argument carries the document number itself, not an address.
  const auto number = static_cast<std::uintptr_t>(window.GetDocumentNumber());
  EXPECT_EQ(fApplication->OnMessage(1234, reinterpret_cast<void*>(number)), NSLumShell::kOK);
  EXPECT_EQ(window.GetExportSettingsRequests(), 1);
  // The next number belongs to no open window: the call still answers kOK, and the count of
  // requests stays at 1.
  EXPECT_EQ(fApplication->OnMessage(1234, reinterpret_cast<void*>(number + 1)), NSLumShell::kOK);
  EXPECT_EQ(window.GetExportSettingsRequests(), 1);
}

TEST_F(Application, TheHalfOfASplitStereoPairOpensThePair) {
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  NSProgramRun::WriteWaveFile(fFolder / "Drums.L", 400);
  NSProgramRun::WriteWaveFile(fFolder / "Drums.R", 400);
  // Only the left half is passed; the right half has to be found beside it by its name.
  Launch({(fFolder / "Drums.L").string()});
  ASSERT_EQ(GetDocumentWindows().size(), 1u);
  const CSniporaDocument& document = GetDocumentWindows()[0]->GetDocument();
  EXPECT_TRUE(document.GetWaveSample().IsStereo());
  // The halves become two channels of one sample, so the length stays 400 frames and does not grow
  // to 800.
  EXPECT_EQ(document.GetWaveSample().GetFrameCount(), 400);
}

// A menu bar whose commands reach the application object as the shell's
// dispatch would; it counts them, so that a key is known to have been a
// shortcut.
class CApplicationMenuHandler final : public NSLumShell::IMenuHandler {
 public:
  explicit CApplicationMenuHandler(CSnipora* application) : fApplication(application) {}
  // Leaves the items as SetUpMenus made them.
  NSLumShell::TResult UpdateMenus(NSLumShell::IMenuBar*) override { return NSLumShell::kOK; }
  NSLumShell::TResult MenuCommand(const NSLumShell::TCommandEvent& event, std::int32_t* outHandled) override {
    // Counted before the application sees the command, so one that it does not handle counts too.
    ++fCommands;
    return fApplication->OnCommand(event, outHandled);
  }
  int fCommands = 0;

 private:
  // Borrowed from the fixture, not owned.
  CSnipora* fApplication;
};

// A bare window showing that menu bar, where the keys are typed.
class CMenuWindow final : public NSLumShellGlue::CABCDocumentWindow {
 public:
  // The int takes the argument given to CreateDocumentWindow, a 0 in the test below, and is not
  // used.
  CMenuWindow(NSLumShell::IDocumentWindow* window, const int&)
      : CABCDocumentWindow(window, 320, 200, u"Menus") {}
};

TEST_F(Application, TheMenusEnableWhatTheApplicationAnswersAndQuitWorksFromMenuAndKey) {
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  CApplicationMenuHandler handler(fApplication);
  CMenuWindow* window = NSLumShellGlue::CreateDocumentWindow<CMenuWindow>(0);
  ASSERT_NE(window, nullptr);
  NSLumShell::IMenuBar* bar = nullptr;
  ASSERT_EQ(LumShell_CreateMenuBar(&NSLumShellUtils::GetLumShell(), window->GetIWindow(), &handler, &bar),
            NSLumShell::kOK);
  // The menus are filled before the bar is shown in the window.
  ASSERT_EQ(fApplication->SetUpMenus(bar), NSLumShell::kOK);
  ASSERT_EQ(LumShell_ShowMenuBarInWindow(bar, window->GetIWindow()), NSLumShell::kOK);
  // A key typed into the window: whether a menu item took it.
  const auto pressShortcut = [&](const NSLumShell::TKeyEvent& typed) {
    // PressKey is expected to answer true for a plain key as well, so only the count of commands
    // tells whether the key was a shortcut.
    const int before = handler.fCommands;
    EXPECT_TRUE(NSLumShellQtTesting::PressKey(window->GetIWindow(), typed));
    return handler.fCommands > before;
  };
  // Searches the menus 0, 1, 2, 3 and 9 and returns a copy of the item. A miss gives an empty
  // item, which the comparison of the command id then reports.
  const auto find = [bar](std::int32_t command) {
    for (std::int32_t menu : {0, 1, 2, 3, 9})
      for (const NSLumShell::TMenuItem& item : NSLumShellUtils::GetMenuItems(*bar, menu))
        if (item.commandID == command) return item;
    return NSLumShell::TMenuItem{};
  };
  for (std::int32_t command : {50001, 50002, 50004, 50016, 20502, 20503, 20504, 20505, 20506}) {
    const NSLumShell::TMenuItem item = find(command);
    EXPECT_EQ(item.commandID, command);
    EXPECT_NE(item.flags & NSLumShell::kMenuItemEnabled, 0u) << command;
  }
  // Shortcuts always hold the Control key: Redo is Ctrl+Shift+Z, and a
  // capital Z typed alone is no shortcut.
  using NSLumShell::kModifierCommand;
  using NSLumShell::kModifierShift;
  EXPECT_EQ(find(50009).shortcut.modifiers, kModifierCommand);
  EXPECT_EQ(find(50010).shortcut.modifiers, kModifierCommand | kModifierShift);
  EXPECT_EQ(find(50010).shortcut.keyText[0], u'Z');
  NSLumShell::TKeyEvent key{};
  key.text[0] = u'Z';
  key.keyCode = u'Z';
  // Only Shift is held, so the key lacks one modifier of Redo's shortcut and must not become a
  // command.
  key.modifiers = kModifierShift;
  EXPECT_FALSE(pressShortcut(key));

  EXPECT_TRUE(NSLumShellQtTesting::ChooseMenuItem(bar, window->GetIWindow(), 50001));
  EXPECT_TRUE(IsQuitting());
  // Takes the menu's quit back, so that the key typed next has to bring about a quit of its own.
  NSLumShellUtils::GetLumShell().CancelQuit();
  key.text[0] = u'Q';
  key.keyCode = u'Q';
  key.modifiers = kModifierCommand;
  EXPECT_TRUE(pressShortcut(key));
  EXPECT_TRUE(IsQuitting());
  NSLumShellUtils::GetLumShell().CancelQuit();
  window->Close();
  NSLumShellUtils::GetLumShell().ProcessEvents();
  // Gives back the bar got from LumShell_CreateMenuBar, after the window that shows it has closed.
  bar->Release();
}

TEST_F(Application, WithNothingLeftOpenTheProgramQuits) {
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  // The launch's open dialog cancelled.
  int asked = 0;
  // The comma expression counts the call and then returns false, which stands for a cancelled
  // dialog.
  NSLumShellLaunch::SetOpenFileDialog([&asked](std::vector<std::string>*) { return ++asked, false; });
  // A launch without files asks for one through the dialog; as none is chosen and no window is
  // open, the program quits.
  Launch({});
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(IsQuitting());
  NSLumShellUtils::GetLumShell().CancelQuit();

  // A window keeps the program; its close ends it at the next tick.
  NSProgramRun::WriteWaveFile(fFolder / "loop.wav", 100);
  // Replaces the first dialog, which refers to the local counter, with one that picks the loop.
  NSLumShellLaunch::SetOpenFileDialog([this](std::vector<std::string>* outPaths) {
    outPaths->push_back((fFolder / "loop.wav").string());
    return true;
  });
  std::int32_t handled = 0;
  // The open command goes through the same dialog as the launch, so the file picked above becomes
  // a window.
  ASSERT_EQ(fApplication->OnCommand(NSLumShell::MakeCommandEvent(50004, 0), &handled), NSLumShell::kOK);
  ASSERT_EQ(GetDocumentWindows().size(), 1u);
  std::int64_t next = 0;
  EXPECT_EQ(fApplication->OnIdle(&next), NSLumShell::kOK);
  EXPECT_FALSE(IsQuitting());
  GetDocumentWindows()[0]->Close();
  EXPECT_EQ(fApplication->OnIdle(&next), NSLumShell::kOK);
  EXPECT_TRUE(IsQuitting());
  // The dialog holds a pointer to this test object and must not stay installed after it.
  NSLumShellLaunch::SetOpenFileDialog(nullptr);
}

TEST_F(Application, AQuitDuringTheLaunchDropsTheFilesNotOpenedYet) {
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  NSProgramRun::WriteWaveFile(fFolder / "one.wav", 100);
  NSProgramRun::WriteWaveFile(fFolder / "two.wav", 100);
  // The quit comes while the first loop's reminder is up (a signal).
  class CQuitAtAlert final : public NSLumShell::IScriptedResponder {
   public:
    explicit CQuitAtAlert(NSLumShell::CRecordingResponder& recorder) : fRecorder(recorder) {}
    NSLumShell::TScriptStep AnswerAlert(const NSLumShell::TAlertRequest& request, int attempt) override {
      // Quits before the alert is answered, so the quit is already pending when the launch goes on
      // after the first file.
      NSLumShellUtils::GetLumShell().Quit();
      // Passes the alert on to the fixture's recorder, which keeps it for TakeAlertTitles.
      return fRecorder.AnswerAlert(request, attempt);
    }
    NSLumShell::TScriptStep AnswerDialog(const std::u16string&) override { return {}; }
    NSLumShell::CRecordingResponder& fRecorder;
  } quitAtAlert(fPress);
  NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &quitAtAlert);
  Launch(
      {(fFolder / "one.wav").string(), (fFolder / "two.wav").string(), (fFolder / "missing.wav").string()});
  // The local responder ends with the test body, while the shell is used until TearDown, so the
  // fixture's own is put back.
  NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &fPress);
  EXPECT_EQ(GetDocumentWindows().size(), 1u);
  // The reminder is the only alert: missing.wav would have brought one of its own if the launch
  // had still tried it.
  EXPECT_EQ(TakeAlertTitles(), std::vector<std::u16string>{AlertTitle(2017)});
}

// Runs the help links with a stand-in opener first on the search path; it
// ends with the status given, as xdg-open does without a browser.
class HelpLinks : public Application {
 protected:
  void SetUp() override {
    // Runs first, as it creates the folder that the lines below build on.
    Application::SetUp();
    const char* path = std::getenv("PATH");
    // A PATH that is not set is kept as an empty text, and TearDown sets it as such.
    fSavedPath = path ? path : "";
    std::filesystem::create_directories(fFolder / "bin");
    setenv("PATH", (fFolder / "bin").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", fSavedPath.c_str(), 1);
    Application::TearDown();
  }
  // Writes a script that leaves a mark file and then ends with this status.
  void InstallOpener(int status) {
    const std::filesystem::path script = fFolder / "bin" / "xdg-open";
    // The stream closes at the end of the statement, so the script is complete before it can be
    // run.
    std::ofstream(script) << "#!/bin/sh\n: > '" << Ran().string() << "'\nexit " << status << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Removes the mark of an earlier opener, so a mark found later comes from this one.
    std::filesystem::remove(Ran());
  }
  std::filesystem::path Ran() const { return fFolder / "ran"; }
  // Idle ticks for a while, as the shell runs them; the alert bodies shown.
  std::vector<std::u16string> TickFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    std::vector<std::u16string> bodies;
    // Stops at the first alert. A test that expects none waits the whole time, while for one that
    // expects an alert the time is only an upper limit.
    while (std::chrono::steady_clock::now() < end && bodies.empty()) {
      std::int64_t next = 0;
      EXPECT_EQ(fApplication->OnIdle(&next), NSLumShell::kOK);
      bodies = TakeAlertBodies();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return bodies;
  }
  std::string fSavedPath;
};

TEST_F(HelpLinks, AnOpenerThatFailsIsToldFromTheIdleTickWithoutBlockingTheCommand) {
  ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  // A window keeps the program running meanwhile.
  NSProgramRun::WriteWaveFile(fFolder / "loop.wav", 100);
  Launch({(fFolder / "loop.wav").string()});
  // Drops what the launch itself has shown, such as the reminder about the loop's length, which
  // TickFor would otherwise return as the opener's failure.
  TakeAlertBodies();
  const std::u16string url = NSLumShellUtils::GetResourceString(GetApplicationStringID(601));
  std::int32_t handled = 0;

  InstallOpener(0);
  // The command answers kOK and counts as handled before the opener's status is known.
  EXPECT_EQ(fApplication->OnCommand(NSLumShell::MakeCommandEvent(20502, 0), &handled), NSLumShell::kOK);
  EXPECT_EQ(handled, 1);
  // A status of 0 brings no alert, however many ticks follow; the mark checked next shows that the
  // opener did run.
  EXPECT_TRUE(TickFor(std::chrono::milliseconds(1500)).empty());
  EXPECT_TRUE(std::filesystem::exists(Ran()));

  InstallOpener(3);
  EXPECT_EQ(fApplication->OnCommand(NSLumShell::MakeCommandEvent(20502, 0), &handled), NSLumShell::kOK);
  // The status of 3 is noticed by a later idle tick, so the alert has to be waited for.
  const std::vector<std::u16string> bodies = TickFor(std::chrono::milliseconds(5000));
  ASSERT_EQ(bodies.size(), 1u);
  // The alert has to name the link that did not open.
  EXPECT_NE(bodies[0].find(url), std::u16string::npos);
  EXPECT_TRUE(std::filesystem::exists(Ran()));

  // No opener at all: told at once.
  std::filesystem::remove(fFolder / "bin" / "xdg-open");
  EXPECT_EQ(fApplication->OnCommand(NSLumShell::MakeCommandEvent(20502, 0), &handled), NSLumShell::kOK);
  // Taken without a tick in between: when the opener cannot be started, the alert comes from the
  // command itself, which still answers kOK.
  EXPECT_EQ(TakeAlertBodies().size(), 1u);
}

}  // namespace
