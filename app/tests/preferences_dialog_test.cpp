// The preferences dialog, its channel selection and the about box on the Qt
// shell (offscreen) with the application object, the widget library and the
// silent audio driver, driven by real clicks and keys: the General switches
// reach the preferences and the file written on close, the Audio page sets
// the device up and shows what it does, the channel list scrolls and pairs
// channels, and the about box is one box whose credits scroll.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ApplicationResourceIDs.h"
#include "app/PreferencesFile.h"
#include "app/Snipora.h"
#include "app/dialogs/AboutBox.h"
#include "app/dialogs/PreferencesDialog.h"
#include "app/dialogs/SelectActiveChannelDialog.h"
#include "app/tests/ApplicationOnQtShell.h"
#include "app/tests/TestConfigFolder.h"
#include "document/preferences/Preferences.h"
#include "engine/audio/AudioCardManager.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/lengthy/IdleManager.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/DialogMenuIDs.h"
#include "gui/glue/WidgetGlue.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumcontrols/LumControlsTesting.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/LumShellToolbarTesting.h"

using namespace NSSnipora;
namespace Silent = NSLumAudioPort2::NSSilentDriver;
using NSLumControlsTesting::ClickWidget;

namespace {

// The numbers are passed to OnCommand through Command(), so they must match the ones the
// application handles. A wrong one would show only as a missing dialog or about box, since
// Command() does not look at the handled flag.
constexpr std::int32_t kCommandAbout = 50002;
constexpr std::int32_t kCommandPreferences = 50016;

// Answers every modal dialog by pressing the titled button; alerts by their first.
class CResponder final : public NSLumShell::IScriptedResponder {
 public:
  NSLumShell::TScriptStep AnswerAlert(const NSLumShell::TAlertRequest&, int) override {
    NSLumShell::TScriptStep step;
    step.action = NSLumShell::TScriptStep::kPressButton;
    return step;
  }
  // The title is recorded before the answer is given, so a test can tell how many modal dialogs
  // ran and which ones. The text "Escape" stands for the key, while other texts are passed on as a
  // button title. An empty text leaves the dialog open, which OpenList() relies on.
  NSLumShell::TScriptStep AnswerDialog(const std::u16string& title) override {
    fDialogTitles.push_back(title);
    NSLumShell::TScriptStep step;
    step.action =
        fButton == u"Escape" ? NSLumShell::TScriptStep::kPressEscape : NSLumShell::TScriptStep::kPressTitled;
    step.buttonTitle = fButton;
    return step;
  }
  // Read anew for each dialog, so a test can change the answer between two runs.
  std::u16string fButton = u"Cancel";
  std::vector<std::u16string> fDialogTitles;
};

// Keeps the two notifications apart, so a test can check that a switch raised the right one and
// not the other. The counts only grow, so callers compare differences.
class CPreferencesCounter final : public IPreferencesListener {
 public:
  void DisplayPreferencesChanged() override { ++fDisplay; }
  void PreferencesChanged() override { ++fOther; }
  int fDisplay = 0, fOther = 0;
};

// Builds a key-down event with no matching key-up. The character goes into both the text and the
// key code, which suits a letter as well as Escape (27). The value initialisation leaves the other
// fields zero.
NSLumShell::TKeyEvent Key(char16_t character, std::uint32_t modifiers) {
  NSLumShell::TKeyEvent key{};
  key.kind = NSLumShell::kKeyDownEvent;
  key.text[0] = character;
  key.keyCode = character;
  key.modifiers = modifiers;
  return key;
}

// Reads the settings from the client on each call and returns them by value, so a copy taken
// before an action can be compared with a new one afterwards.
NSLumAudioPortUtils::TDriverSettings Settings() { return GetAudioCardManager().GetClient().ReadSettings(); }

class PreferencesDialog : public ::testing::Test {
 protected:
  // OnStart is left to the tests, because several of them must first tell the silent driver which
  // clocks, devices or channels to offer.
  void SetUp() override {
    fFolder = NSSniporaTest::StartTestConfigFolder("snipora-prefs-");
    fApplication = NSSniporaTest::OpenApplicationOnQtShell(&fResponder);
  }
  // A failed ASSERT leaves a test early, perhaps with a box still open, so both are closed here
  // while the application still exists. The folder goes last, because closing the preferences
  // dialog writes the preferences file.
  void TearDown() override {
    if (CSniporaPreferencesDialog* dialog = GetOpenPreferencesDialog()) dialog->Close();
    if (CAboutDialog* about = GetOpenAboutBox()) about->Close();
    NSSniporaTest::CloseApplicationOnQtShell(fApplication);
    std::filesystem::remove_all(fFolder);
  }

  static NSLumShell::ILumShell& Shell() { return NSLumShellUtils::GetLumShell(); }

  // Starts the application: it chooses the silent output, as set up before.
  void Start() { ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK); }

  // An ASSERT that fails in here ends only this helper, not the test that called it.
  void Command(std::int32_t command) {
    std::int32_t handled = 0;
    ASSERT_EQ(fApplication->OnCommand(NSLumShell::MakeCommandEvent(command, 0), &handled), NSLumShell::kOK);
  }

  // Returns the dialog that is already open, if there is one. It throws instead of using ASSERT,
  // which needs a void function, and Google Test reports the exception as a failure. The reference
  // must not be used once the dialog is closed and the shell has processed its events.
  CSniporaPreferencesDialog& Open() {
    Command(kCommandPreferences);
    CSniporaPreferencesDialog* dialog = GetOpenPreferencesDialog();
    if (!dialog) throw std::logic_error("no preferences dialog");
    return *dialog;
  }

  // Lets the card manager hear what the driver reports.
  void Idle() {
    // Shell events run before the card manager in each round, and the repeated rounds let work
    // that one round starts be finished by the next.
    for (int i = 0; i < 3; ++i) {
      Shell().ProcessEvents();
      GetAudioCardManager().OnIdle();
    }
  }

  // Draws the window first, so the picture shows its present state. No test compares the picture,
  // and a failed save is reported without ending the test. The macro must be a string literal, as
  // it is joined to "/" by the compiler.
  void Screenshot(NSLumShell::IWindow* window, const char* name) {
    NSLumShell::RenderWindow(&Shell(), window);
    EXPECT_TRUE(
        NSLumShell::SaveWindowImage(window, (std::string(SNIPORA_SCREENSHOT_DIR "/") + name).c_str()));
  }

  std::filesystem::path fFolder;
  // Its address is handed over in SetUp, so it has to outlive the application. TearDown closes the
  // application before the fixture's members are destroyed.
  CResponder fResponder;
  CSnipora* fApplication = nullptr;
};

// ---- The dialog, its pages and the General switches

TEST_F(PreferencesDialog, OneDialogThatClosesByKeyOrCommandAndOpensAgainAtOnce) {
  Start();
  CSniporaPreferencesDialog& first = Open();
  EXPECT_EQ(&Open(), &first);
  std::uint32_t command = 0;
  // The shell translates the modifier code into the bit it expects in a key event, so the test
  // does not fix a platform's own key.
  ASSERT_EQ(Shell().TranslateModifierCode(NSLumShell::kModifierCodeCommand, &command), NSLumShell::kOK);
  struct TCase {
    const char* what;
    std::function<void(CSniporaPreferencesDialog&)> close;
  };
  const std::vector<TCase> cases = {
      {"Ctrl+W",
       [&](CSniporaPreferencesDialog& d) {
         NSLumShell::SendKey(&Shell(), d.GetIWindow(), Key(u'w', command));
       }},
      {"Escape",
       [&](CSniporaPreferencesDialog& d) { NSLumShell::SendKey(&Shell(), d.GetIWindow(), Key(27, 0)); }},
      {"the Close command",
       [&](CSniporaPreferencesDialog& d) {
         // The command goes in through the behaviour interface, and the handled flag must come
         // back as 1, so the dialog itself has to take the command.
         std::int32_t handled = 0;
         static_cast<NSLumShell::IModelessDialogBehavior&>(d).DoCommand(
             NSLumShell::MakeCommandEvent(50005, 0), &handled);
         EXPECT_EQ(handled, 1);
       }},
  };
  // The first case closes the dialog opened above, because Open() returns it again. Later cases
  // get a new one, since each round ends with its dialog closed and the events processed.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    CSniporaPreferencesDialog& dialog = Open();
    c.close(dialog);
    // Closed, not yet deleted by the shell: the command opens a new one.
    EXPECT_EQ(GetOpenPreferencesDialog(), nullptr);
    // No events have been processed since the close, so the old dialog may still exist here. The
    // new one must not be held up by it.
    CSniporaPreferencesDialog& again = Open();
    EXPECT_NE(GetOpenPreferencesDialog(), nullptr);
    again.Close();
    Shell().ProcessEvents();
  }
}

// Runs in three steps: clicks flip each switch and are checked at once, closing writes the file,
// then the values in memory are reversed and the file is read back.
TEST_F(PreferencesDialog, GeneralSwitchesReachThePreferencesAndTheFileOnClose) {
  Start();
  CPreferencesCounter counter;
  GetPreferences().AddListener(&counter);
  CSniporaPreferencesDialog& dialog = Open();
  struct TCase {
    const char* name;
    // A pointer to the getter lets one loop check all the switches. The display flag says which of
    // the two listener calls the switch must raise.
    bool (CPreferences::*get)() const;
    bool display;
  };
  const std::vector<TCase> cases = {
      {"fAlwaysMoveLeftLocatorToFirstSliceCheckBox", &CPreferences::GetAlwaysMoveLeftLocatorToFirstSlice,
       false},
      {"fDefaultBarsToOneCheckBox", &CPreferences::GetDefaultBarsToOne, false},
      {"fCropToLoopWhenTransmitAsOneSample", &CPreferences::GetCropToLoopWhenTransmitAsOneSample, false},
      {"fViewStereoFilesAsSumOfLRCheckBox", &CPreferences::GetViewStereoFilesAsSumOfLR, true},
  };
  std::vector<bool> chosen;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken from the preferences instead of assuming a default, so the test holds whichever way a
    // switch starts.
    const bool before = (GetPreferences().*c.get)();
    const int display = counter.fDisplay, other = counter.fOther;
    ASSERT_TRUE(ClickWidget(c.name));
    EXPECT_EQ((GetPreferences().*c.get)(), !before);
    // One click must raise exactly one notification of the right kind. For the stereo view switch
    // the differences are 1 and 0, for the others 0 and 1.
    EXPECT_EQ(counter.fDisplay - display, c.display ? 1 : 0);
    EXPECT_EQ(counter.fOther - other, c.display ? 0 : 1);
    EXPECT_EQ(NSLumControlsTesting::GetShownChecked(c.name), before ? 0 : 1);
    // Kept in the order of the cases, because the last loop matches the two lists by index.
    chosen.push_back(!before);
  }
  Screenshot(dialog.GetIWindow(), "preferences_general.png");
  // Nothing reaches the disk until the dialog closes.
  EXPECT_FALSE(PreferencesFileExists());
  dialog.Close();
  // The counter is a local object, so it must leave the listener list before this function ends.
  GetPreferences().RemoveListener(&counter);
  ASSERT_TRUE(PreferencesFileExists());
  for (const TCase& c : cases) {
    const bool value = (GetPreferences().*c.get)();
    // Finds the setter that belongs to the getter and stores the opposite of the chosen value.
    // Without this the last check would pass even if reading the file changed nothing.
    if (c.get == &CPreferences::GetViewStereoFilesAsSumOfLR)
      GetPreferences().SetViewStereoFilesAsSumOfLR(!value);
    else if (c.get == &CPreferences::GetDefaultBarsToOne)
      GetPreferences().SetDefaultBarsToOne(!value);
    else if (c.get == &CPreferences::GetCropToLoopWhenTransmitAsOneSample)
      GetPreferences().SetCropToLoopWhenTransmitAsOneSample(!value);
    else
      GetPreferences().SetAlwaysMoveLeftLocatorToFirstSlice(!value);
  }
  ASSERT_TRUE(ReadPreferencesFile());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ((GetPreferences().*cases[i].get)(), chosen[i]);
}

TEST_F(PreferencesDialog, TheToolbarSwitchesPagesTitleAndSize) {
  Start();
  CSniporaPreferencesDialog& dialog = Open();
  EXPECT_EQ(dialog.GetWindowToolbar().GetItemSpecs().size(), 2u);
  // Measures the content area anew on each call. The page sizes describe the content, not the
  // window with its frame and toolbar.
  const auto content = [&] { return dialog.FrameToContentRect(dialog.GetWindowRect()); };
  const NSLumShell::TIntRect start = content();
  struct TCase {
    std::int32_t item;
    std::u16string title;
    NSCorvane::TResourceID page;
  };
  // Goes to Audio, back to General and to Audio again, so both directions are covered. The last
  // row also leaves page 1 selected, which the checks after the loop expect.
  for (const TCase& c : std::vector<TCase>{{1, u"Audio", kPreferencesAudioPageID},
                                           {0, u"General", kPreferencesGeneralPageID},
                                           {1, u"Audio", kPreferencesAudioPageID}}) {
    ASSERT_TRUE(NSLumShell::ClickToolbarItem(dialog.GetWindowToolbar().GetShellToolbar(), c.item, 0));
    Shell().ProcessEvents();
    EXPECT_EQ(dialog.GetPageIndex(), c.item);
    EXPECT_EQ(std::u16string(dialog.GetWindowProperties().title), c.title);
    // The expected size comes from the page's own dialog resource, so a changed layout needs no
    // new numbers here. Only the size may change: the top left corner of the content must stay
    // where it was at the start.
    const NSCorvane::TIntSize size = NSCorvane::GetDialogSize(c.page);
    const NSLumShell::TIntRect now = content();
    EXPECT_EQ(now.right - now.left, size.fWidth);
    EXPECT_EQ(now.bottom - now.top, size.fHeight);
    EXPECT_EQ(now.left, start.left);
    EXPECT_EQ(now.top, start.top);
    // The pages follow the window.
    const NSLumControls::TPagedViewState pages =
        NSLumControlsUtils::GetPagedViewState(dialog.GetPageHolder());
    EXPECT_EQ(pages.selectedPage, c.item);
    EXPECT_EQ(pages.frame.right - pages.frame.left, size.fWidth);
    EXPECT_EQ(pages.frame.bottom - pages.frame.top, size.fHeight);
  }
  // No such page: nothing changes.
  dialog.SelectPage(2);
  // With two pages the valid indices are 0 and 1, so 2 and -1 are the nearest ones outside at
  // either end.
  dialog.SelectPage(-1);
  EXPECT_EQ(dialog.GetPageIndex(), 1);
  EXPECT_EQ(std::u16string(dialog.GetWindowProperties().title), u"Audio");
}

// ---- The Audio page against the silent driver

TEST_F(PreferencesDialog, AudioControlsSetTheDeviceUp) {
  // Set before Start(), so the device already has three clock sources when it first starts.
  Silent::SetClockSources({u"Internal", u"Word Clock", u"Optical"});
  Silent::SetPumpMode(true);
  Start();
  CSniporaPreferencesDialog& dialog = Open();
  dialog.SelectPage(CSniporaPreferencesDialog::kAudioPage);
  ASSERT_TRUE(GetAudioCardManager().GetClient().IsDriverRunning());
  EXPECT_EQ(Settings().GetSampleRate(), 44100u);
  EXPECT_EQ(Settings().GetBufferSize(), 512u);
  Screenshot(dialog.GetIWindow(), "preferences_audio.png");

  // The rows build on each other: rate, size and clock are the whole state expected after the
  // action, not just the value it changes. Moving or removing a row therefore alters what the
  // later rows must expect.
  struct TCase {
    const char* what;
    std::function<bool()> act;
    std::uint32_t rate, size, clock;
    bool restarts;
  };
  // Choosing the same rate again must not restart the device. Part 0 of the up-down control steps
  // from 512 to 1024 and part 1 steps back. Dragging the fader to 1.0 picks the largest size,
  // 4096, which the clock row then keeps. Clock index 2 is the third source set above, "Optical".
  const std::vector<TCase> cases = {
      {"a sample rate", [] { return ClickWidget("fSampleRatePopup", 3); }, 48000, 512, 0, true},
      {"the same rate again", [] { return ClickWidget("fSampleRatePopup", 3); }, 48000, 512, 0, false},
      {"the next buffer size", [] { return ClickWidget("fBufferSizeUpDown", 0); }, 48000, 1024, 0, true},
      {"the one before", [] { return ClickWidget("fBufferSizeUpDown", 1); }, 48000, 512, 0, true},
      {"the fader's end", [] { return NSLumControlsTesting::DragThumb("fBufferSizeFader", 1.0, [] {}); },
       48000, 4096, 0, true},
      {"a clock source", [] { return ClickWidget("fClockSourcePopup", 2); }, 48000, 4096, 2, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Compared with the count after the action. Only a growth is asked for, so a change that
    // starts the device more than once also passes.
    const std::uint32_t starts = Silent::GetStartCount();
    ASSERT_TRUE(c.act());
    Idle();
    const NSLumAudioPortUtils::TDriverSettings settings = Settings();
    EXPECT_EQ(settings.GetSampleRate(), c.rate);
    EXPECT_EQ(settings.GetBufferSize(), c.size);
    EXPECT_EQ(settings.GetClockSourceIndex(), c.clock);
    EXPECT_EQ(Silent::GetStartCount() > starts, c.restarts);
    // The page shows the device's state.
    EXPECT_EQ(NSLumControlsTesting::GetShownPopupIndex("fClockSourcePopup"), static_cast<int>(c.clock));
    EXPECT_EQ(dialog.GetShownText(9), NSTextPackageUtils::FormatLocalizedInt64(c.size, 7481));
  }
  EXPECT_EQ(NSLumControlsTesting::GetShownPopupIndex("fSampleRatePopup"), 3);
  // The fader's position is a step and not a size in samples: 9 goes with 4096 here.
  EXPECT_EQ(NSLumControlsTesting::GetShownPosition("fBufferSizeFader"), 9);
}

TEST_F(PreferencesDialog, TheAudioPageShowsWhatTheDriverOffers) {
  // The first fields are what the silent driver is told to offer, the rest what the page must then
  // show or enable.
  struct TCase {
    const char* what;
    std::vector<std::uint32_t> rates, sizes;
    std::vector<std::u16string> clocks;
    std::int64_t latency;
    std::u16string latencyText;
    bool rateEnabled, faderEnabled, clockEnabled;
  };
  // The latency is given in microseconds and shown in whole milliseconds, rounded down: 5900
  // becomes "5 ms", and 800 becomes "< 1 ms" instead of zero. A single buffer size disables the
  // fader, because there is nothing to slide between, but a single rate or clock leaves its popup
  // enabled.
  const std::vector<TCase> cases = {
      {"the usual", {44100, 48000}, {256, 512, 1024}, {u"Internal"}, 5900, u"5 ms", true, true, true},
      {"under a millisecond", {44100}, {64, 512}, {u"Internal"}, 800, u"< 1 ms", true, true, true},
      {"one buffer size", {44100}, {512}, {u"Internal"}, 11000, u"11 ms", true, false, true},
      {"no rates, sizes or clocks", {}, {}, {}, 2000, u"2 ms", false, false, false},
  };
  Start();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Silent::SetSampleRates(c.rates);
    Silent::SetBufferSizes(c.sizes);
    Silent::SetClockSources(c.clocks);
    Silent::SetLatencyMicroseconds(c.latency);
    // A fresh start of the device picks the offer up.
    ASSERT_TRUE(GetAudioCardManager().SelectDriver(GetAudioCardManager().GetClient().GetCurrentDriverSpec()));
    Idle();
    CSniporaPreferencesDialog& dialog = Open();
    EXPECT_EQ(dialog.GetShownText(12), c.latencyText);
    EXPECT_EQ(dialog.IsControlEnabled(6), c.rateEnabled);
    EXPECT_EQ(dialog.IsControlEnabled(8), c.faderEnabled);
    EXPECT_EQ(dialog.IsControlEnabled(10), c.faderEnabled);
    EXPECT_EQ(dialog.IsControlEnabled(18), c.clockEnabled);
    EXPECT_TRUE(dialog.IsControlEnabled(12));
    // PortAudio and the silent output offer no control panel.
    EXPECT_FALSE(dialog.IsControlEnabled(16));
    // Choosing from an empty list changes nothing and raises nothing.
    const NSLumAudioPortUtils::TDriverSettings before = Settings();
    // The handlers are called directly, so they run even where the control is disabled and a click
    // could not reach them.
    EXPECT_EQ(dialog.SelectionChanged(&dialog.GetPopup(6), 0), NSLumShell::kOK);
    // Index 7 lies past the end of the clock list in every case, and is still answered with kOK.
    // The driver list differs: there the same index is an error.
    EXPECT_EQ(dialog.SelectionChanged(&dialog.GetPopup(18), 7), NSLumShell::kOK);
    EXPECT_EQ(dialog.SliderAction(&dialog.GetBufferSizeFader(), NSLumControls::kSliderThumb, 3),
              NSLumShell::kOK);
    EXPECT_EQ(Settings().GetSampleRate(), before.GetSampleRate());
    EXPECT_EQ(Settings().GetClockSourceIndex(), 0u);
    // With two or more sizes the slider call above may rightly choose another one, so the size is
    // compared only where there is no choice.
    if (c.sizes.size() < 2) {
      EXPECT_EQ(Settings().GetBufferSize(), before.GetBufferSize());
    }
    // Closed and cleared away in each round, so the next Open() builds a dialog that reads the new
    // offer.
    dialog.Close();
    Shell().ProcessEvents();
  }
}

TEST_F(PreferencesDialog, ADriverThatStopsOrRefusesShowsIt) {
  // Added before the start, so the driver list has exactly two entries and 1 - shown below is
  // always the other one.
  Silent::AddDevice(u"Second Output", 2);
  Start();
  CSniporaPreferencesDialog& dialog = Open();
  dialog.SelectPage(CSniporaPreferencesDialog::kAudioPage);
  const NSCorvane::TResourceID ok = GetSkinBitmapID("CheckOK").GetResourceID();
  const NSCorvane::TResourceID notOK = GetSkinBitmapID("CheckNotOK").GetResourceID();
  EXPECT_TRUE(dialog.GetDriverStateView().GetBitmapID().GetResourceID() == ok);
  ASSERT_EQ(dialog.GetDriverList().size(), 2u);
  const int shown = NSLumControlsTesting::GetShownPopupIndex("fAudioCardDriverPopup");

  // Choosing a driver that refuses to start leaves the popup on the one in use.
  Silent::SetFault(Silent::EFault::kRefuseSelect);
  ASSERT_TRUE(ClickWidget("fAudioCardDriverPopup", 1 - shown));
  Idle();
  // The expected index is looked up from the driver in use, not taken from the earlier one. The
  // rule checked is that the popup and the card manager agree after the refusal.
  EXPECT_EQ(NSLumControlsTesting::GetShownPopupIndex("fAudioCardDriverPopup"),
            NSLumAudioPortUtils::FindDriverSpec(GetAudioCardManager().GetClient().GetCurrentDriverSpec(),
                                                dialog.GetDriverList()));
  Silent::SetFault(Silent::EFault::kNone);

  // A device that stops: the mark turns and the settings are disabled.
  Silent::FailRunningDriver();
  Idle();
  // Makes the dialog read the driver's state again, so the checks below do not depend on whether
  // the idle rounds have already done so.
  dialog.Refresh();
  EXPECT_FALSE(GetAudioCardManager().GetClient().IsDriverRunning());
  EXPECT_TRUE(dialog.GetDriverStateView().GetBitmapID().GetResourceID() == notOK);
  for (std::int32_t id : {5, 6, 8, 10, 12, 15, 18, 16}) EXPECT_FALSE(dialog.IsControlEnabled(id)) << id;
  // Item 2 must stay enabled while the settings are off, so a stopped device still leaves the user
  // something to act on.
  EXPECT_TRUE(dialog.IsControlEnabled(2));
  Screenshot(dialog.GetIWindow(), "preferences_audio_stopped.png");

  // A bad index from the library is an error answer, not a crash.
  EXPECT_NE(dialog.SelectionChanged(&dialog.GetPopup(2), 7), NSLumShell::kOK);
}

TEST_F(PreferencesDialog, ActiveOutputsArePairsOfChannels) {
  Silent::SetDefaultDeviceChannels(8);
  Start();
  CSniporaPreferencesDialog& dialog = Open();
  dialog.SelectPage(CSniporaPreferencesDialog::kAudioPage);
  // The driver starts with the first pair; the counts are channel counts.
  EXPECT_EQ(dialog.GetShownText(14), u"2 of 8 channels");
  EXPECT_TRUE(dialog.IsControlEnabled(15));

  // Cancelled: the list goes back unchanged and the device does not restart.
  const std::uint32_t starts = Silent::GetStartCount();
  fResponder.fButton = u"Cancel";
  ASSERT_TRUE(ClickWidget("fActiveChannelsButton"));
  ASSERT_EQ(fResponder.fDialogTitles.size(), 1u);
  EXPECT_EQ(fResponder.fDialogTitles[0], NSCorvane::GetDialogTitle(kChannelSelectDialogID));
  EXPECT_EQ(Silent::GetStartCount(), starts);
  // The list has one entry for each channel, not for each pair, so the first pair is the first two
  // values.
  EXPECT_EQ(Settings().GetActiveOutputChannels(),
            (std::vector<bool>{true, true, false, false, false, false, false, false}));

  // Chosen through the list: the new pair plays.
  NSLumAudioPortUtils::TDriverSettings settings = Settings();
  // Applied straight to the card manager, so the open page has to follow a change it did not make
  // itself. Six of the eight flags are true, which gives the "6 of 8" checked below.
  settings.SetActiveOutputChannels({true, true, false, false, true, true, true, true});
  GetAudioCardManager().ApplySettings(settings);
  Idle();
  EXPECT_EQ(dialog.GetShownText(14), u"6 of 8 channels");
  EXPECT_GT(Silent::GetStartCount(), starts);

  // A stereo device has nothing to choose.
  Silent::SetDefaultDeviceChannels(2);
  // Selecting the current driver again restarts it, and only then does the page see two channels.
  // They form a single pair, so the button is disabled.
  ASSERT_TRUE(GetAudioCardManager().SelectDriver(GetAudioCardManager().GetClient().GetCurrentDriverSpec()));
  Idle();
  EXPECT_FALSE(dialog.IsControlEnabled(15));
  EXPECT_EQ(dialog.GetShownText(14), u"2 of 2 channels");
}

// ---- The channel list

class ChannelDialog : public PreferencesDialog {
 protected:
  // Opens the list without waiting for an answer, with the first pair active. The dialog gets
  // pointers to fWorking and fAnswer and changes them in place, so an earlier dialog must be
  // closed before this is called again.
  CSelectActiveChannelDialog& OpenList(std::size_t channels) {
    fNames.clear();
    for (std::size_t c = 0; c < channels; ++c) {
      const std::string name = "Out " + std::to_string(c + 1);
      fNames.emplace_back(name.begin(), name.end());
    }
    fWorking.assign(channels, false);
    if (channels > 0) fWorking[0] = true;
    if (channels > 1) fWorking[1] = true;
    fAnswer = false;
    CSelectActiveChannelDialogData data;
    data.fActiveOutputs = &fWorking;
    data.fChannelNames = fNames;
    data.fAnswer = &fAnswer;
    fResponder.fButton.clear();  // left open
    auto* dialog = NSLumShellGlue::RunModalDialog<CSelectActiveChannelDialog>(
        nullptr, NSLumShell::kModalReturnAtOnce, 0, data);
    if (!dialog) throw std::logic_error("no channel dialog");
    return *dialog;
  }
  // Tells whether a row is in view: the list places rows outside the visible part at 10000.
  static float Top(NSLumControls::ICheckButtonView& box) {
    return static_cast<float>(NSLumControlsUtils::GetCheckButtonViewState(box).frame.top);
  }
  std::vector<TUTF16String> fNames;
  std::vector<bool> fWorking;
  // Stays false unless the dialog is confirmed with OK.
  bool fAnswer = false;
};

TEST_F(ChannelDialog, RowsPairChannelsAndScroll) {
  Start();
  struct TCase {
    std::size_t channels, rows;
    bool scrolls;
  };
  // Two channels share a row and an odd one rounds up: 64 channels give 32 rows, 5 give 3. At
  // least eight rows are visible, so 16 channels fit without scrolling.
  for (const TCase& c : std::vector<TCase>{{2, 1, false}, {16, 8, false}, {64, 32, true}, {5, 3, false}}) {
    SCOPED_TRACE(c.channels);
    CSelectActiveChannelDialog& dialog = OpenList(c.channels);
    ASSERT_EQ(dialog.GetRowCount(), c.rows);
    EXPECT_GE(dialog.GetVisibleRows(), 8);
    const NSLumControls::TScrollBarState bar =
        NSLumControlsUtils::GetScrollBarViewState(dialog.GetScrollBar());
    EXPECT_EQ(bar.enabled != 0, c.scrolls);
    EXPECT_EQ(bar.range, static_cast<std::int32_t>(c.rows));
    const float firstTop = Top(dialog.GetCheckBox(0));
    // The last row has a real position exactly when the whole list fits.
    EXPECT_EQ(Top(dialog.GetCheckBox(c.rows - 1)) < 10000, !c.scrolls);
    EXPECT_EQ(std::u16string(NSLumControlsUtils::GetCheckButtonViewState(dialog.GetCheckBox(0)).title),
              c.channels > 1 ? u"Out 1 and Out 2" : u"Out 1");
    if (c.channels == 5) {
      // The odd last channel is a row of its own.
      EXPECT_EQ(std::u16string(NSLumControlsUtils::GetCheckButtonViewState(dialog.GetCheckBox(2)).title),
                u"Out 5");
    }
    if (c.channels == 16) Screenshot(dialog.GetIWindow(), "channel_dialog.png");
    if (c.scrolls) {
      struct TScroll {
        std::int32_t part, amount, first;
      };
      // Each row starts from where the one before ended. One page moves 0 to 5, one step gives 6,
      // and two steps up give 4. The thumb's amount is a position, and 100 is held to the last
      // row, 31. A hundred pages up stop at 0.
      for (const TScroll& s : std::vector<TScroll>{{NSLumControls::kScrollPageDown, 1, 5},
                                                   {NSLumControls::kScrollStepDown, 1, 6},
                                                   {NSLumControls::kScrollStepUp, 2, 4},
                                                   {NSLumControls::kScrollThumb, 100, 31},
                                                   {NSLumControls::kScrollPageUp, 100, 0}}) {
        EXPECT_EQ(dialog.ScrollAction(&dialog.GetScrollBar(), s.part, s.amount), NSLumShell::kOK);
        EXPECT_EQ(NSLumControlsUtils::GetScrollBarViewState(dialog.GetScrollBar()).value, s.first);
        // The first visible row must take the place row 0 had before scrolling, and the row just
        // above it must be out of view.
        EXPECT_EQ(Top(dialog.GetCheckBox(static_cast<std::size_t>(s.first))), firstTop);
        if (s.first > 0) {
          EXPECT_EQ(Top(dialog.GetCheckBox(static_cast<std::size_t>(s.first - 1))), 10000);
        }
      }
      // The real scroll bar: a click on its track pages on.
      ASSERT_TRUE(NSLumControlsTesting::ClickTrack("fScrollBar", true));
      // The scroll cases ended at 0, so a larger value can come only from this click.
      EXPECT_GT(NSLumControlsUtils::GetScrollBarViewState(dialog.GetScrollBar()).value, 0);
      Screenshot(dialog.GetIWindow(), "channel_dialog_scrolled.png");
    }
    dialog.Close();
    Shell().ProcessEvents();
  }
}

TEST_F(ChannelDialog, CheckingAPairSetsBothChannelsAndOKNeedsOne) {
  Start();
  CSelectActiveChannelDialog& dialog = OpenList(8);
  // The checkbox names count from 1, so number 3 is the third pair, entries 4 and 5 of the list.
  // The working list changes at the click, before OK is pressed.
  ASSERT_TRUE(ClickWidget("Channel checkbox 3"));
  EXPECT_EQ(fWorking, (std::vector<bool>{true, true, false, false, true, true, false, false}));
  EXPECT_EQ(NSLumControlsTesting::GetShownChecked("Channel checkbox 3"), 1);
  ASSERT_TRUE(ClickWidget("Channel checkbox 1"));
  ASSERT_TRUE(ClickWidget("Channel checkbox 3"));
  // Nothing plays: only Cancel is left.
  EXPECT_EQ(fWorking, std::vector<bool>(8, false));
  EXPECT_EQ(NSLumControlsUtils::GetPushButtonViewState(dialog.GetOKButton()).enabled, 0);
  ASSERT_TRUE(ClickWidget("Channel checkbox 4"));
  // The button must come back as soon as one pair is checked, not only stay off while none is.
  EXPECT_EQ(NSLumControlsUtils::GetPushButtonViewState(dialog.GetOKButton()).enabled, 1);
  ASSERT_TRUE(ClickWidget("fOK"));
  EXPECT_TRUE(fAnswer);
  EXPECT_EQ(fWorking, (std::vector<bool>{false, false, false, false, false, false, true, true}));
}

TEST_F(ChannelDialog, RunningItAnswersTheChosenOrTheGivenList) {
  Start();
  // Each pair here has one channel on and one off. OK without a click must return the list as
  // given, so merely opening the dialog may not even out such a pair.
  const std::vector<bool> given = {true, false, false, true};
  const std::vector<TUTF16String> names = {u"A", u"B", u"C", u"D"};
  fResponder.fButton = u"Cancel";
  EXPECT_EQ(RunSelectActiveChannelDialog(given, names), given);
  fResponder.fButton = u"Escape";
  EXPECT_EQ(RunSelectActiveChannelDialog(given, names), given);
  fResponder.fButton = u"OK";
  EXPECT_EQ(RunSelectActiveChannelDialog(given, names), given);
  // All three answers give the same list, so the recorded titles are what prove that the dialog
  // really ran each time.
  EXPECT_EQ(fResponder.fDialogTitles.size(), 3u);
}

// ---- The about box

TEST_F(PreferencesDialog, TheAboutBoxIsOneBoxWhoseCreditsScroll) {
  Start();
  Command(kCommandAbout);
  CAboutDialog* about = GetOpenAboutBox();
  ASSERT_NE(about, nullptr);
  Command(kCommandAbout);
  EXPECT_EQ(GetOpenAboutBox(), about);

  // Belongs to this box, so it must not be used after the box is closed below.
  CAboutContents& contents = about->GetContents();
  // The contents fill the box, which has the background picture's size.
  const NSLumShell::TIntRect box = about->FrameToContentRect(about->GetWindowRect());
  EXPECT_EQ(contents.GetBounds().GetWidth(), static_cast<float>(box.right - box.left));
  EXPECT_EQ(contents.GetBounds().GetHeight(), static_cast<float>(box.bottom - box.top));
  EXPECT_GT(box.right - box.left, 200);
  // The first tick only takes the time.
  contents.OnIdle();
  EXPECT_EQ(contents.GetScrollPosition(), 0.0f);
  // The credits move by elapsed time, so the test waits on the real clock. Events go on meanwhile
  // and may tick the contents too, and the OnIdle call after the loop makes sure of at least one
  // tick after the wait.
  const std::int64_t start = NSCorvane::GetMillisecondCount();
  while (NSCorvane::GetMillisecondCount() - start < 120) Shell().ProcessEvents();
  contents.OnIdle();
  EXPECT_GT(contents.GetScrollPosition(), 0.0f);
  EXPECT_LE(contents.GetScrollPosition(), contents.GetWrapLength());
  // The skin's credits picture: 187 + 187 rows of window and entry around it.
  const float credits = static_cast<float>(NSCorvane::GetBitmapSize(GetSkinBitmapID("About_Credits")).height);
  // The result is cut to a whole number, so an exact comparison works. A picture 1000 rows high
  // would give 1000 + 374 - 243.1 = 1130.9, and so 1130.
  EXPECT_EQ(contents.GetWrapLength(), std::floor(credits + 187 + 187 - 243.1f));
  // Past the end the credits start again where a steady clock would have them.
  contents.SetScrollPosition(contents.GetWrapLength() - 1);
  // One row before the end, this tick may carry the credits over it. Wherever they land, the
  // position must not lie beyond the wrap length.
  contents.OnIdle();
  EXPECT_LE(contents.GetScrollPosition(), contents.GetWrapLength());
  contents.SetScrollPosition(300);
  Screenshot(about->GetIWindow(), "about_box.png");

  // Closed, it opens again at once as a new box.
  about->Close();
  // The box counts as closed at once, before the shell has processed any events, so the next
  // command must not find the old one.
  EXPECT_EQ(GetOpenAboutBox(), nullptr);
  Command(kCommandAbout);
  EXPECT_NE(GetOpenAboutBox(), nullptr);
}

}  // namespace
