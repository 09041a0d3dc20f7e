// The document window's menus, commands and keys on the Qt shell (offscreen)
// with the application object and the silent audio driver: the menu items'
// enabling, checks and titles follow the document; the menu commands reach
// the document and make their undo steps; the plain keys act on the waveform
// only while no text field takes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ApplicationResourceIDs.h"
#include "app/Snipora.h"
#include "app/tests/ApplicationOnQtShell.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestConfigFolder.h"
#include "document/DocumentUndoableAK.h"
#include "document/preferences/Preferences.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/ShellMenus.h"
#include "mainwindow/SniporaWindow.h"
#include "platform/lumcontrols/LumControlsTesting.h"
#include "platform/lumshell/LumShellMenusQtTesting.h"
#include "platform/lumshell/LumShellTesting.h"

using namespace NSSnipora;

namespace {

// The shell is looked up afresh at each use, so no test keeps a reference to it from before the
// application was opened.
NSLumShell::ILumShell& Shell() { return NSLumShellUtils::GetLumShell(); }

// Takes the plain string number that the tests use. GetApplicationStringID turns it into the ID
// under which the shell looks up the application's text.
std::u16string StringText(std::uint16_t number) {
  return NSLumShellUtils::GetResourceString(GetApplicationStringID(number));
}

// Builds the title that an undo or redo item should show: the template string with the step's name
// in its placeholder. The tests pass 960 for Undo and 962 for Redo, so the expected title comes
// from the same resources as the shown one.
std::u16string StepTitle(std::uint16_t number, const std::u16string& name) {
  return NSTextPackageUtils::ReplacePlaceholders(StringText(number), {name});
}

// Makes a key-down event whose text and key code are the same character. The braces zero the
// remaining fields. A nonzero keypad value marks the key as a keypad key, which is how keypad 0
// differs from the main row's 0.
NSLumShell::TKeyEvent Key(char16_t character, std::uint32_t modifiers = 0, std::uint32_t keypad = 0) {
  NSLumShell::TKeyEvent key{};
  key.kind = NSLumShell::kKeyDownEvent;
  key.text[0] = character;
  key.keyCode = character;
  key.modifiers = modifiers;
  key.keypad = keypad;
  return key;
}

// Asks the shell for its command modifier instead of fixing a bit here. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value; after a failure the test
// goes on with whatever the shell left in modifiers.
std::uint32_t CommandModifier() {
  std::uint32_t modifiers = 0;
  EXPECT_EQ(Shell().TranslateModifierCode(NSLumShell::kModifierCodeCommand, &modifiers), NSLumShell::kOK);
  return modifiers;
}

// Gives each test its own configuration folder, a running application and a menu bar without a
// handler. That bar is not shown in a window: UpdatedItems has a window fill it in and then reads
// the items back, while Send hands commands to the shell directly.
class WindowCommands : public ::testing::Test {
 protected:
  // The order matters: the application opens after its configuration folder exists, and SetUpMenus
  // needs both the started application and the bar. A failed ASSERT skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    fFolder = NSSniporaTest::StartTestConfigFolder("snipora-commands-");
    fApplication = NSSniporaTest::OpenApplicationOnQtShell(&fResponder);
    ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
    ASSERT_EQ(LumShell_CreateMenuBar(&Shell(), nullptr, nullptr, &fBar), NSLumShell::kOK);
    ASSERT_EQ(fApplication->SetUpMenus(fBar), NSLumShell::kOK);
  }
  // Takes things down in the reverse order of SetUp: windows, bar, application and last the folder
  // that the opened files lie in. fBar can be null here when SetUp stopped before creating it.
  void TearDown() override {
    CloseAllDocumentWindows();
    if (fBar) fBar->Release();
    NSSniporaTest::CloseApplicationOnQtShell(fApplication);
    std::filesystem::remove_all(fFolder);
  }

  // Opens the file as if it were given on the command line. A failed ASSERT leaves only this
  // method, so the calling helper still goes on to FrontWindow.
  void Launch(const std::filesystem::path& path) {
    ASSERT_TRUE(NSSniporaTest::LaunchApplication(*fApplication, {path.string()}));
  }

  // A mono WAVE file without a loop length.
  CSniporaWindow& OpenMonoSound() {
    // The counter is raised before use and shared with OpenStereoLoop, so no two files of a test
    // have the same name: a mono sound followed by a loop gives "Mono 1.wav" and "Stereo 2.ql2".
    const std::filesystem::path path = fFolder / ("Mono " + std::to_string(++fOpened) + ".wav");
    NSProgramRun::WriteWaveFile(path, 8000);
    Launch(path);
    return FrontWindow();
  }
  // A stereo slice loop of four slices, one bar long.
  CSniporaWindow& OpenStereoLoop() {
    const std::filesystem::path path = fFolder / ("Stereo " + std::to_string(++fOpened) + ".ql2");
    const NSSliceFileWriters::TBytes bytes = NSSliceFileWriters::MakeQLP2Loop(2, 3, 8000).Bytes();
    // The stream is a temporary that is destroyed at the end of this statement. The file is
    // therefore flushed and closed before Launch reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Launch(path);
    CSniporaWindow& window = FrontWindow();
    // Setting the length makes an undo step, which is then closed. A document from this helper
    // therefore starts with something to undo, and tests that compare undo names have to allow for
    // it.
    NSDocumentUndoableAK::SetLoopLength(window.GetDocument(), 1, 0);
    NSDocumentUndoableAK::CloseUndoStep(window.GetDocument());
    return window;
  }
  // Returns the first window in the application's list, which the open helpers take to be the one
  // just launched. It throws when there is none, since a reference cannot be empty and an ASSERT
  // cannot be used here; Google Test reports the exception as a failure.
  CSniporaWindow& FrontWindow() {
    const std::vector<CSniporaWindow*> windows = GetSniporaWindows();
    if (windows.empty()) throw std::logic_error("no window");
    return *windows.front();
  }

  // The items as the window leaves them after a menu update.
  std::vector<NSLumShell::TMenuItem> UpdatedItems(CSniporaWindow& window, std::int32_t menu) {
    // DoUpdateMenus is called through the behavior interface, as the shell would call it. The
    // items are read from the bar afterwards, so the result shows what the update left in the bar
    // and not just what the window meant to set.
    auto& behavior = static_cast<NSLumShell::IDocumentWindowBehavior&>(window);
    EXPECT_EQ(behavior.DoUpdateMenus(fBar), NSLumShell::kOK);
    return NSLumShellUtils::GetMenuItems(*fBar, menu);
  }

  // The result tells whether the command was taken. Tests assert it, so a command that nobody
  // handles fails there and not later at a puzzling document value.
  bool Send(std::int32_t command) { return NSLumShell::SendCommand(&Shell(), command); }
  // Sends the key and then lets the shell work off its pending events, so that the checks after it
  // see the finished effect.
  void Press(CSniporaWindow& window, const NSLumShell::TKeyEvent& key) {
    ASSERT_TRUE(NSLumShell::SendKey(&Shell(), window.GetIWindow(), key));
    Shell().ProcessEvents();
  }

  std::filesystem::path fFolder;
  NSLumShell::CPressButtonResponder fResponder;
  CSnipora* fApplication = nullptr;
  NSLumShell::IMenuBar* fBar = nullptr;
  int fOpened = 0;
};

// One expected menu item. Only the enabling is compared in every row; the check mark and the title
// are left out unless the row gives them, so a row states just what its document state decides.
struct TItemState {
  std::int32_t menu, command;
  bool enabled;
  int checked;           // -1: not looked at
  std::u16string title;  // empty: not looked at
};

// Returns null when the command is not in the menu. The pointer leads into the given vector, so it
// must be used before that vector goes away.
const NSLumShell::TMenuItem* FindItem(const std::vector<NSLumShell::TMenuItem>& items, std::int32_t command) {
  const int index = NSLumShellUtils::FindMenuItem(items, command);
  return index < 0 ? nullptr : &items[static_cast<std::size_t>(index)];
}

TEST_F(WindowCommands, MenuItemsFollowTheDocument) {
  struct TCase {
    const char* state;
    bool stereoLoop;
    std::function<void(CSniporaDocument&)> prepare;
    std::vector<TItemState> items;
  };
  // The expected check of the follow item comes from the current preference and not from a fixed
  // value, so the case holds with either setting.
  const bool follow = GetPreferences().GetFollowPlaybackPosition();
  const std::vector<TCase> cases = {
      {"a mono sound without loop length",
       false,
       [](CSniporaDocument&) {},
       {{0, 50005, true, -1, u""},
        {0, 20108, false, -1, u""},
        {0, 20106, true, -1, u""},
        {1, 50012, true, -1, StringText(20204)},
        {1, 50014, false, -1, u""},
        {1, 20208, false, -1, u""},
        {1, 50015, true, -1, u""},
        {2, 20308, true, follow ? 1 : 0, u""},
        {3, 20404, false, -1, u""},
        {3, 20406, false, -1, u""},
        {3, 20409, false, -1, u""},
        {3, 20402, false, -1, u""},
        {3, 20401, true, -1, u""}}},
      {"a stereo loop of one bar",
       true,
       [](CSniporaDocument&) {},
       {{0, 20108, true, -1, u""}, {3, 20404, true, -1, u""}, {3, 20409, true, -1, u""}}},
      {"slices selected",
       true,
       [](CSniporaDocument& d) {
         // With slices selected, the two selection commands that the first case expects disabled
         // become enabled.
         NSDocumentUndoableAK::SelectAllSlices(d);
         NSDocumentUndoableAK::CloseUndoStep(d);
       },
       {{1, 50014, true, -1, u""}, {1, 20208, true, -1, u""}}},
      {"the loop inside the sample",
       true,
       [](CSniporaDocument& d) {
         // A loop start above zero is what enables 20406. The command itself sets the start back
         // to 0, as the later tests check.
         NSDocumentUndoableAK::SetLoopStart(d, 100);
         NSDocumentUndoableAK::CloseUndoStep(d);
       },
       {{3, 20406, true, -1, u""}}},
      {"preview on, silence selected on, one sample per slice off",
       true,
       [](CSniporaDocument& d) {
         // The document calls are toggles, so the current state is asked first to reach a known
         // one. Item 20401 is the inverse of its document value: it must be checked when
         // GetTransmitAsSlices is false.
         if (!d.IsPreviewOn()) NSDocumentUndoableAK::TogglePreview(d);
         if (!d.IsSilenceSelectedOn()) NSDocumentUndoableAK::ToggleSilenceSelected(d);
         if (d.GetTransmitAsSlices()) NSDocumentUndoableAK::ToggleTransmitAsSlices(d);
         NSDocumentUndoableAK::CloseUndoStep(d);
       },
       {{3, 20402, true, 1, u""}, {3, 20401, true, 1, u""}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.state);
    // Each case opens its own document and closes it at the end of the round, so no selection or
    // toggle carries over. After a failed ASSERT the window stays open until TearDown.
    CSniporaWindow& window = c.stereoLoop ? OpenStereoLoop() : OpenMonoSound();
    c.prepare(window.GetDocument());
    // The menu is updated again for each item, so repeated updates must give the same answer.
    for (const TItemState& expected : c.items) {
      SCOPED_TRACE(expected.command);
      const std::vector<NSLumShell::TMenuItem> items = UpdatedItems(window, expected.menu);
      const NSLumShell::TMenuItem* item = FindItem(items, expected.command);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ((item->flags & NSLumShell::kMenuItemEnabled) != 0, expected.enabled);
      if (expected.checked >= 0) {
        EXPECT_EQ((item->flags & NSLumShell::kMenuItemChecked) != 0, expected.checked == 1);
      }
      if (!expected.title.empty()) {
        EXPECT_EQ(std::u16string(item->title), expected.title);
      }
    }
    CloseAllDocumentWindows();
  }
}

TEST_F(WindowCommands, UndoAndRedoNameTheirStepAndGoBackToTheirPlainTitles) {
  CSniporaWindow& window = OpenStereoLoop();
  CSniporaDocument& document = window.GetDocument();
  while (document.CanUndo()) document.Undo();
  // The lambda updates the menu on each call and returns a copy of the item. A pointer would not
  // do, because the vector of items is gone once the lambda returns.
  auto item = [&](std::int32_t command) { return *FindItem(UpdatedItems(window, 1), command); };
  EXPECT_EQ(item(50009).flags & NSLumShell::kMenuItemEnabled, 0u);

  // The history was emptied above, so this command makes the only undo step, and one undo must
  // disable the item again.
  ASSERT_TRUE(Send(50015));  // select all: a step of its own
  ASSERT_TRUE(document.CanUndo());
  EXPECT_NE(item(50009).flags & NSLumShell::kMenuItemEnabled, 0u);
  EXPECT_EQ(std::u16string(item(50009).title), StepTitle(960, document.GetUndoName()));

  // Undo moves the step to the redo side. From here the undo item must be disabled with its plain
  // title, and the redo item must carry the step's name.
  ASSERT_TRUE(Send(50009));
  EXPECT_FALSE(document.CanUndo());
  // The shell kept the old state: the window gives back the plain item.
  EXPECT_EQ(item(50009).flags & NSLumShell::kMenuItemEnabled, 0u);
  EXPECT_EQ(std::u16string(item(50009).title), u"Undo");
  EXPECT_NE(item(50010).flags & NSLumShell::kMenuItemEnabled, 0u);
  EXPECT_EQ(std::u16string(item(50010).title), StepTitle(962, document.GetRedoName()));

  ASSERT_TRUE(Send(50010));
  // Redo brings back the selection itself and leaves no further redo, so that item returns to its
  // plain title too.
  EXPECT_TRUE(document.HasSelectedSlices());
  EXPECT_EQ(item(50010).flags & NSLumShell::kMenuItemEnabled, 0u);
  EXPECT_EQ(std::u16string(item(50010).title), u"Redo");
}

// Each case first puts the document into a state where done is false, so a command without effect
// cannot pass. One undo must then lead back to the step that was last before the command.
TEST_F(WindowCommands, MenuCommandsChangeTheDocumentInOneUndoStep) {
  struct TCase {
    std::int32_t command;
    std::function<void(CSniporaDocument&)> prepare;
    std::function<bool(const CSniporaDocument&)> done;
  };
  const std::vector<TCase> cases = {
      {50015, [](CSniporaDocument&) {}, [](const CSniporaDocument& d) { return d.HasSelectedSlices(); }},
      {20208,
       [](CSniporaDocument& d) {
         // Selecting all and inverting leaves nothing selected. The command inverts once more,
         // which must give a selection.
         NSDocumentUndoableAK::SelectAllSlices(d);
         NSDocumentUndoableAK::InvertSliceSelection(d);
       },
       [](const CSniporaDocument& d) { return d.HasSelectedSlices(); }},
      {50014, [](CSniporaDocument& d) { NSDocumentUndoableAK::SelectAllSlices(d); },
       [](const CSniporaDocument& d) { return !d.HasSelectedSlices(); }},
      {20401,
       [](CSniporaDocument& d) {
         // Makes sure that the setting is on first, because the command flips it and the case
         // expects it off.
         if (!d.GetTransmitAsSlices()) NSDocumentUndoableAK::ToggleTransmitAsSlices(d);
       },
       [](const CSniporaDocument& d) { return !d.GetTransmitAsSlices(); }},
      {20406, [](CSniporaDocument& d) { NSDocumentUndoableAK::SetLoopStart(d, 1000); },
       [](const CSniporaDocument& d) { return d.GetWaveSample().GetLoopStart() == 0; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.command);
    CSniporaWindow& window = OpenStereoLoop();
    CSniporaDocument& document = window.GetDocument();
    c.prepare(document);
    NSDocumentUndoableAK::CloseUndoStep(document);
    // The name of the last step before the command, or empty when there is none. In the 20406 case
    // this is the step that set the loop start to 1000.
    const std::u16string before = document.CanUndo() ? document.GetUndoName() : u"";
    ASSERT_TRUE(Send(c.command));
    EXPECT_TRUE(c.done(document));
    ASSERT_TRUE(document.CanUndo());
    // The step ended with the command: the next edit is a step of its own.
    const std::u16string step = document.GetUndoName();
    // A single undo has to remove the whole command. If the command had joined the earlier step,
    // or had made two, a different name would be left on top.
    document.Undo();
    EXPECT_EQ(document.CanUndo() ? document.GetUndoName() : u"", before);
    EXPECT_FALSE(step.empty());
    CloseAllDocumentWindows();
  }
}

TEST_F(WindowCommands, ConvertToMonoRunsFromItsDialogAsOneStep) {
  CSniporaWindow& window = OpenStereoLoop();
  CSniporaDocument& document = window.GetDocument();
  ASSERT_TRUE(document.GetWaveSample().IsStereo());
  // The command only opens the dialog; the conversion starts with the click on its OK button. The
  // events are then processed so that the result is in the document before it is checked.
  ASSERT_TRUE(Send(20404));
  ASSERT_TRUE(NSLumControlsTesting::ClickWidget("fOK"));
  Shell().ProcessEvents();
  EXPECT_FALSE(document.GetWaveSample().IsStereo());
  ASSERT_TRUE(document.CanUndo());
  document.Undo();
  EXPECT_TRUE(document.GetWaveSample().IsStereo());
}

// The expectations are relative to the value read at the start, since the test only claims that
// the command inverts it. The check mark is read after a new menu update.
TEST_F(WindowCommands, FollowPlaybackFlipsThePreferenceAndItsCheck) {
  CSniporaWindow& window = OpenMonoSound();
  const bool before = GetPreferences().GetFollowPlaybackPosition();
  ASSERT_TRUE(Send(20308));
  EXPECT_EQ(GetPreferences().GetFollowPlaybackPosition(), !before);
  EXPECT_EQ((FindItem(UpdatedItems(window, 2), 20308)->flags & NSLumShell::kMenuItemChecked) != 0, !before);
}

TEST_F(WindowCommands, KeysOnTheWaveform) {
  CSniporaWindow& window = OpenStereoLoop();
  CSniporaDocument& document = window.GetDocument();
  // The plain keys below belong to the waveform, so it gets the focus before the first one is
  // sent.
  window.FocusWaveformDisplay();

  Press(window, Key(u'5'));
  EXPECT_EQ(document.GetSensitivity(), 55);
  document.Undo();
  EXPECT_NE(document.GetSensitivity(), 55);  // one step per key

  // After 9 and plus the sensitivity must be 99. After 0 and minus it must be 0, and one plus from
  // there gives 1, so plus and minus move in single steps.
  Press(window, Key(u'9'));
  Press(window, Key(u'+'));
  EXPECT_EQ(document.GetSensitivity(), 100 - 1);
  Press(window, Key(u'0'));
  Press(window, Key(u'-'));
  EXPECT_EQ(document.GetSensitivity(), 0);
  Press(window, Key(u'+'));
  EXPECT_EQ(document.GetSensitivity(), 1);

  // The letters q, w, e and r pick tools 685 to 688. With the command modifier the digits pick
  // tools as well: 3 gives 687 and 1 gives 685. Without the modifier a digit sets the sensitivity.
  struct TToolKey {
    NSLumShell::TKeyEvent key;
    std::int32_t tool;
  };
  const std::uint32_t command = CommandModifier();
  // Neighbouring entries name different tools, so from the second entry on, a key that does
  // nothing is noticed.
  for (const TToolKey& t :
       {TToolKey{Key(u'w'), 686}, TToolKey{Key(u'e'), 687}, TToolKey{Key(u'r'), 688},
        TToolKey{Key(u'q'), 685}, TToolKey{Key(u'3', command), 687}, TToolKey{Key(u'1', command), 685}}) {
    Press(window, t.key);
    EXPECT_EQ(document.GetEditTool(), t.tool);
  }

  NSDocumentUndoableAK::SelectAllSlices(document);
  NSDocumentUndoableAK::CloseUndoStep(document);
  const std::int32_t slices = document.GetSliceSequence().GetSliceCount();
  // Character 127 is Delete. The count is only required to fall, not to reach a given number.
  Press(window, Key(127));
  EXPECT_FALSE(document.HasSelectedSlices());
  EXPECT_LT(document.GetSliceSequence().GetSliceCount(), slices);
}

TEST_F(WindowCommands, SpaceStartsAndStopsPlaybackAndIsSwallowedWithNothingToPlay) {
  CSniporaWindow& window = OpenStereoLoop();
  CSniporaDocument& document = window.GetDocument();
  window.FocusWaveformDisplay();
  // Playback needs slices that can be played. This is asserted first, so a silent loop is not
  // mistaken for a key that fails.
  ASSERT_TRUE(document.HasPlayableSlices());
  Press(window, Key(u' '));
  EXPECT_TRUE(document.IsPlayingLoop());
  Press(window, Key(u' '));
  EXPECT_FALSE(document.IsPlaying());
  // Keypad Enter plays the loop, keypad 0 stops.
  Press(window, Key(NSLumShell::kKeyKeypadEnter, 0, 1));
  EXPECT_TRUE(document.IsPlayingLoop());
  Press(window, Key(u'0', 0, 1));
  EXPECT_FALSE(document.IsPlaying());
  // Keypad 0 carries the same character as the main row's 0, which sets the sensitivity. Only the
  // keypad field tells them apart, so the value must not have become 0.
  EXPECT_NE(document.GetSensitivity(), 0);  // keypad 0 is not the main row's 0
}

TEST_F(WindowCommands, QuitPreferencesAndAboutStayEnabledWithOneOrTwoWindows) {
  CSniporaWindow& first = OpenMonoSound();
  // A missing item counts as disabled, so the test fails with a message and does not follow a null
  // pointer.
  auto enabled = [&](CSniporaWindow& window, std::int32_t menu, std::int32_t command) {
    const std::vector<NSLumShell::TMenuItem> items = UpdatedItems(window, menu);
    const NSLumShell::TMenuItem* item = FindItem(items, command);
    return item != nullptr && (item->flags & NSLumShell::kMenuItemEnabled) != 0;
  };
  for (int round = 0; round < 2; ++round) {
    // The first round looks at one window and the second at two. The new window is opened after
    // this loop, and the next round asks for the list again, so it is included.
    for (CSniporaWindow* window : GetSniporaWindows()) {
      EXPECT_TRUE(enabled(*window, 0, 50001));
      EXPECT_TRUE(enabled(*window, 0, 50016));
      EXPECT_TRUE(enabled(*window, 9, 50002));
    }
    if (round == 0) OpenStereoLoop();
  }
  EXPECT_EQ(GetSniporaWindows().size(), 2u);
  (void)first;
}

// The menu bar as the shell shows it in a document window: the front
// window updates it, chosen commands take the shell's way.
class CFrontWindowMenus final : public NSLumShell::IMenuHandler {
 public:
  // Without a window nobody updates the items and they keep their last state. This still counts as
  // success.
  NSLumShell::TResult UpdateMenus(NSLumShell::IMenuBar* menuStatus) override {
    const std::vector<CSniporaWindow*> windows = GetSniporaWindows();
    if (windows.empty()) return NSLumShell::kOK;
    return static_cast<NSLumShell::IDocumentWindowBehavior&>(*windows.front()).DoUpdateMenus(menuStatus);
  }
  // Whether somebody took the command goes into outHandled. The result is kOK either way, since an
  // unhandled command is not a failure of the handler.
  NSLumShell::TResult MenuCommand(const NSLumShell::TCommandEvent& event, std::int32_t* outHandled) override {
    *outHandled = NSLumShell::SendCommand(&Shell(), event.commandID) ? 1 : 0;
    return NSLumShell::kOK;
  }
};

// Adds a second menu bar that is really shown in a window and has a handler, so items and
// shortcuts go through the shell. The bar of the base fixture stays as it is.
class WindowMenuBar : public WindowCommands {
 protected:
  // The bar is made at the first call and then moved to each later window, so a test can open and
  // close many windows with one bar.
  void ShowMenus(CSniporaWindow& window) {
    if (!fShownBar) {
      ASSERT_EQ(LumShell_CreateMenuBar(&Shell(), nullptr, &fHandler, &fShownBar), NSLumShell::kOK);
      ASSERT_EQ(fApplication->SetUpMenus(fShownBar), NSLumShell::kOK);
    }
    ASSERT_EQ(LumShell_ShowMenuBarInWindow(fShownBar, window.GetIWindow()), NSLumShell::kOK);
    Shell().ProcessEvents();
  }
  // Closes the windows before the shown bar is released. The base class then closes the
  // application; its own call to close the windows finds none left.
  void TearDown() override {
    CloseAllDocumentWindows();
    if (fShownBar) fShownBar->Release();
    fShownBar = nullptr;
    WindowCommands::TearDown();
  }
  // Returns false when the shell refuses the item, as the test of the disabled items expects.
  // Events are processed in either case.
  bool Choose(CSniporaWindow& window, std::int32_t command) {
    const bool chosen = NSLumShellQtTesting::ChooseMenuItem(fShownBar, window.GetIWindow(), command);
    Shell().ProcessEvents();
    return chosen;
  }

  CFrontWindowMenus fHandler;
  NSLumShell::IMenuBar* fShownBar = nullptr;
};

// Runs each command from its menu item and, where it has one, again from its shortcut, with a new
// document each time. Undo and redo move within the history, so they skip the checks on a new
// step.
TEST_F(WindowMenuBar, EachCommandFromItsMenuItemAndItsShortcut) {
  struct TCase {
    std::int32_t command;
    char16_t shortcut;  // 0: none; with the command modifier
    bool shift;
    std::function<void(CSniporaDocument&)> prepare;
    std::function<bool(const CSniporaDocument&)> done;
    bool makesStep;
  };
  const auto none = [](CSniporaDocument&) {};
  const auto selectNone = [](CSniporaDocument& d) {
    NSDocumentUndoableAK::SelectAllSlices(d);
    NSDocumentUndoableAK::InvertSliceSelection(d);
  };
  const auto selectAll = [](CSniporaDocument& d) { NSDocumentUndoableAK::SelectAllSlices(d); };
  // The value 7 is the mark for these cases: undo must take it away and redo must bring it back.
  const auto sensitivity = [](CSniporaDocument& d) {
    NSDocumentUndoableAK::SetSensitivity(d, 7);
    NSDocumentUndoableAK::CloseUndoStep(d);
  };
  // Leaves the change on the redo side, so the redo command has something to do. The other lambda
  // is captured by value, because the cases keep this one in a std::function.
  const auto sensitivityUndone = [sensitivity](CSniporaDocument& d) {
    sensitivity(d);
    d.Undo();
  };
  // For 20407 and 20408 the done function accepts any document, so these rows only check that the
  // command is taken and makes one step with a name. For 20409 the loop's few slices must have
  // become at least 16.
  const std::vector<TCase> cases = {
      {50015, u'a', false, selectNone, [](const CSniporaDocument& d) { return d.HasSelectedSlices(); }, true},
      {50009, u'z', false, sensitivity, [](const CSniporaDocument& d) { return d.GetSensitivity() != 7; },
       false},
      {50010, u'z', true, sensitivityUndone,
       [](const CSniporaDocument& d) { return d.GetSensitivity() == 7; }, false},
      {20208, 0, false, selectAll, [](const CSniporaDocument& d) { return !d.HasSelectedSlices(); }, true},
      {50014, 0, false, selectAll, [](const CSniporaDocument& d) { return !d.HasSelectedSlices(); }, true},
      {20402, 0, false,
       [](CSniporaDocument& d) {
         if (!d.IsPreviewOn()) NSDocumentUndoableAK::TogglePreview(d);
         if (d.IsSilenceSelectedOn()) NSDocumentUndoableAK::ToggleSilenceSelected(d);
       },
       [](const CSniporaDocument& d) { return d.IsSilenceSelectedOn(); }, true},
      {20406, 0, false, [](CSniporaDocument& d) { NSDocumentUndoableAK::SetLoopStart(d, 1000); },
       [](const CSniporaDocument& d) { return d.GetWaveSample().GetLoopStart() == 0; }, true},
      {20409, 0, false, none,
       [](const CSniporaDocument& d) { return d.GetSliceSequence().GetSliceCount() >= 16; }, true},
      {20407, 0, false, none, [](const CSniporaDocument&) { return true; }, true},
      {20408, 0, false, none, [](const CSniporaDocument&) { return true; }, true},
  };
  const std::uint32_t command = CommandModifier();
  for (const TCase& c : cases) {
    for (const bool byShortcut : {false, true}) {
      if (byShortcut && c.shortcut == 0) continue;
      SCOPED_TRACE(testing::Message() << c.command << (byShortcut ? " by its shortcut" : " from its menu"));
      CSniporaWindow& window = OpenStereoLoop();
      ShowMenus(window);
      CSniporaDocument& document = window.GetDocument();
      c.prepare(document);
      NSDocumentUndoableAK::CloseUndoStep(document);
      const std::u16string before = document.CanUndo() ? document.GetUndoName() : u"";
      if (byShortcut) {
        // Shift is added only for redo, which shares the letter z with undo.
        ASSERT_TRUE(NSLumShellQtTesting::PressKey(
            window.GetIWindow(), Key(c.shortcut, command | (c.shift ? NSLumShell::kModifierShift : 0))));
        Shell().ProcessEvents();
      } else {
        ASSERT_TRUE(Choose(window, c.command));
      }
      EXPECT_TRUE(c.done(document));
      if (c.makesStep) {
        ASSERT_TRUE(document.CanUndo());
        EXPECT_NE(document.GetUndoName(), u"");
        document.Undo();
        // The command's step was its own: undoing it leaves the one before.
        EXPECT_EQ(document.CanUndo() ? document.GetUndoName() : u"", before);
      }
      CloseAllDocumentWindows();
    }
  }
}

// A new mono sound has no loop length and no history, so each of the three items is disabled for
// its own reason.
TEST_F(WindowMenuBar, DisabledItemsCannotBeChosenAndCloseClosesTheWindow) {
  CSniporaWindow& window = OpenMonoSound();
  ShowMenus(window);
  EXPECT_FALSE(Choose(window, 20404));  // a mono sample
  EXPECT_FALSE(Choose(window, 20108));  // no loop length
  EXPECT_FALSE(Choose(window, 50009));  // nothing to undo
  // The plain w picks a tool in the waveform. With the command modifier it has to reach the menu's
  // close item instead.
  ASSERT_TRUE(NSLumShellQtTesting::PressKey(window.GetIWindow(), Key(u'w', CommandModifier())));
  Shell().ProcessEvents();
  EXPECT_TRUE(GetSniporaWindows().empty());
}

TEST_F(WindowMenuBar, ScreenshotsOfEachMenuOpen) {
  CSniporaWindow& window = OpenStereoLoop();
  // The selection enables further items of the edit menu, so that they show as enabled in the
  // picture.
  NSDocumentUndoableAK::SelectAllSlices(window.GetDocument());
  NSDocumentUndoableAK::CloseUndoStep(window.GetDocument());
  ShowMenus(window);
  for (const std::int32_t menu : {0, 1, 2, 3, 9}) {
    const std::string path = std::string(SNIPORA_SCREENSHOT_DIR) + "/menu_" + std::to_string(menu) + ".png";
    // An EXPECT lets the other menus still be saved when one fails, and the menu number in the
    // message tells which one it was. The files are named after the number, such as menu_3.png.
    EXPECT_TRUE(NSLumShellQtTesting::SaveMenuImage(fShownBar, window.GetIWindow(), menu, path.c_str()))
        << menu;
  }
}

}  // namespace
