// The document window on the Qt shell (offscreen) with the application
// object, the widget library and the silent audio driver: a loop named on
// the command line opens in its window, the open dialog's answer opens a
// slice-loop file, a damaged file gives the error alert and no window,
// closing the window ends its document, the menus come from their texts and
// each kind of window-toolbar control reaches the document by its command id.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ApplicationResourceIDs.h"
#include "app/RecentlyUsedDocuments.h"
#include "app/Snipora.h"
#include "app/tests/ApplicationOnQtShell.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestConfigFolder.h"
#include "engine/audio/AudioCardManager.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/ShellMenus.h"
#include "gui/glue/WidgetGlue.h"
#include "mainwindow/SniporaWindow.h"
#include "mainwindow/toolbars/Toolbar.h"
#include "mainwindow/waveform/WaveformDisplayGroupView.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/LumShellToolbarTesting.h"

using namespace NSSnipora;
namespace Silent = NSLumAudioPort2::NSSilentDriver;

namespace {

// Presses the first button of every alert and keeps their titles.
class CAlertRecorder final : public NSLumShell::IScriptedResponder {
 public:
  NSLumShell::TScriptStep AnswerAlert(const NSLumShell::TAlertRequest& request, int) override {
    fTitles.emplace_back(request.title);
    NSLumShell::TScriptStep step;
    step.action = NSLumShell::TScriptStep::kPressButton;
    return step;
  }
  NSLumShell::TScriptStep AnswerDialog(const std::u16string&) override { return {}; }
  std::vector<std::u16string> fTitles;
};

std::u16string AlertTitle(std::uint16_t number) {
  TUTF16String kind, title, body;
  std::vector<TUTF16String> buttons;
  NSLumShellUtils::ParseAlertMarkup(NSLumShellUtils::GetAlertString(GetApplicationAlertID(number)), kind,
                                    title, body, buttons);
  return title;
}

std::u16string Title(CSniporaWindow& window) { return window.GetWindowProperties().title; }

class DocumentWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    fFolder = NSSniporaTest::StartTestConfigFolder("snipora-window-");
    fApplication = NSSniporaTest::OpenApplicationOnQtShell(&fAlerts);
    ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
    fAlerts.fTitles.clear();
  }
  void TearDown() override {
    CloseAllDocumentWindows();
    NSSniporaTest::CloseApplicationOnQtShell(fApplication);
    std::filesystem::remove_all(fFolder);
  }

  // The launch of the program with these paths on its command line.
  void Launch(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> files;
    for (const auto& path : paths) files.push_back(path.string());
    ASSERT_TRUE(NSSniporaTest::LaunchApplication(*fApplication, files));
  }

  CSniporaWindow& OnlyWindow() {
    const std::vector<CSniporaWindow*> windows = GetSniporaWindows();
    EXPECT_EQ(windows.size(), 1u);
    if (windows.size() != 1u) throw std::logic_error("no single window");
    return *windows[0];
  }

  std::filesystem::path fFolder;
  CAlertRecorder fAlerts;
  CSnipora* fApplication = nullptr;
};

TEST_F(DocumentWindow, ALoopOnTheCommandLineOpensInItsWindow) {
  const std::filesystem::path loop = fFolder / "Drum Loop.wav";
  NSProgramRun::WriteWaveFile(loop, 44100);
  Launch({loop});
  CSniporaWindow& window = OnlyWindow();
  EXPECT_EQ(Title(window), window.GetDocument().GetName());
  EXPECT_EQ(window.GetDocument().GetName().substr(0, 9), u"Drum Loop");
  // The reminder that a plain sound file has no loop length yet.
  EXPECT_EQ(fAlerts.fTitles, std::vector<std::u16string>{AlertTitle(2017)});

  // The content keeps its default size under the window toolbar; the rows
  // are at its top and the waveform fills the rest.
  // The default width, or the screen's work area less 2 pixels on each side.
  NSLumShell::TScreenList screens{};
  ASSERT_EQ(NSLumShellUtils::GetLumShell().GetScreens(&screens), NSLumShell::kOK);
  const NSLumShell::TIntRect work = screens.screens[screens.mainIndex].workArea;
  const NSLumShell::TIntRect content = window.FrameToContentRect(window.GetWindowRect());
  EXPECT_EQ(content.right - content.left, std::min(1065, work.right - work.left - 4));
  EXPECT_EQ(content.left, work.left + 2);
  EXPECT_GE(content.bottom - content.top, 445);
  const NSCorvane::TRect waveform = window.GetWaveformDisplayGroup().GetBounds();
  EXPECT_EQ(waveform.top, window.GetToolbarContainer().GetHeight());
  EXPECT_EQ(waveform.right, static_cast<float>(content.right - content.left));
  EXPECT_EQ(waveform.bottom, static_cast<float>(content.bottom - content.top));

  NSLumShell::RenderWindow(&NSLumShellUtils::GetLumShell(), window.GetIWindow());
  EXPECT_TRUE(
      NSLumShell::SaveWindowImage(window.GetIWindow(), SNIPORA_SCREENSHOT_DIR "/document_window.png"));
}

TEST_F(DocumentWindow, TheOpenDialogsAnswerOpensASliceLoopFile) {
  const std::filesystem::path loop = fFolder / "Break.ql2";
  const NSSliceFileWriters::TBytes bytes = NSSliceFileWriters::MakeQLP2Loop(2, 3, 8000).Bytes();
  std::ofstream(loop, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  int asked = 0;
  NSLumShellLaunch::SetOpenFileDialog([&](std::vector<std::string>* outPaths) {
    ++asked;
    outPaths->push_back(loop.string());
    return true;
  });
  std::int32_t handled = 0;
  ASSERT_EQ(fApplication->OnCommand(NSLumShell::MakeCommandEvent(50004, 0), &handled), NSLumShell::kOK);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(asked, 1);
  CSniporaWindow& window = OnlyWindow();
  EXPECT_EQ(Title(window), window.GetDocument().GetName());
  EXPECT_EQ(window.GetDocument().GetSliceSequence().GetSliceCount(), 4);
  // A slice loop has its own format: no reminder.
  EXPECT_TRUE(fAlerts.fTitles.empty());
}

TEST_F(DocumentWindow, ADamagedFileGivesTheErrorAlertAndNoWindow) {
  const std::filesystem::path damaged = fFolder / "Damaged.wav";
  std::ofstream(damaged, std::ios::binary) << "RIFF\x10\0\0\0WAVEfmt \xff\xff\xff\x7f";
  Launch({damaged});
  EXPECT_TRUE(GetSniporaWindows().empty());
  EXPECT_EQ(fAlerts.fTitles, std::vector<std::u16string>{AlertTitle(2001)});
}

TEST_F(DocumentWindow, ClosingTheWindowEndsItsDocument) {
  const std::filesystem::path first = fFolder / "One.wav", second = fFolder / "Two.wav";
  NSProgramRun::WriteWaveFile(first, 8000);
  NSProgramRun::WriteWaveFile(second, 8000);
  Launch({first, second});
  std::vector<CSniporaWindow*> windows = GetSniporaWindows();
  ASSERT_EQ(windows.size(), 2u);
  // The second window would be placed 30 pixels right of and below the
  // first; where that passes the screen's right edge it starts again at the
  // top-left corner.
  NSLumShell::TScreenList screens{};
  ASSERT_EQ(NSLumShellUtils::GetLumShell().GetScreens(&screens), NSLumShell::kOK);
  const NSLumShell::TIntRect work = screens.screens[screens.mainIndex].workArea;
  const NSLumShell::TIntRect front = windows[0]->GetWindowRect(), back = windows[1]->GetWindowRect();
  if (back.right + 30 > work.right) {
    EXPECT_EQ(front.left, work.left + 2);
  } else {
    EXPECT_EQ(front.left - back.left, 30);
    EXPECT_EQ(front.top - back.top, 30);
  }
  // The close box: the shell deletes the window, and with it the document
  // (AddressSanitizer reports a document left behind).
  NSLumShell::TScriptStep close;
  close.action = NSLumShell::TScriptStep::kCloseWindow;
  ASSERT_TRUE(NSLumShell::PerformStep(&NSLumShellUtils::GetLumShell(), windows[0]->GetIWindow(), close));
  NSLumShellUtils::GetLumShell().ProcessEvents();
  windows = GetSniporaWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0]->GetDocument().GetName().substr(0, 3), u"One");
  // The closed document's file joined the recent documents.
  const auto& recent = GetRecentlyUsedDocuments().GetEntries();
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(std::filesystem::path(recent[0].fPath), second);
  EXPECT_EQ(recent[0].fDisplayName, u"Two.wav");
}

TEST_F(DocumentWindow, TheMenuBarHoldsTheApplicationsMenus) {
  NSLumShell::IMenuBar* bar = nullptr;
  ASSERT_EQ(LumShell_CreateMenuBar(&NSLumShellUtils::GetLumShell(), nullptr, nullptr, &bar), NSLumShell::kOK);
  ASSERT_EQ(fApplication->SetUpMenus(bar), NSLumShell::kOK);
  const auto commands = [bar](std::int32_t menu) {
    std::vector<std::int32_t> ids;
    for (const NSLumShell::TMenuItem& item : NSLumShellUtils::GetMenuItems(*bar, menu))
      ids.push_back(item.commandID);
    return ids;
  };
  const auto has = [](const std::vector<std::int32_t>& ids, std::int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  for (std::int32_t menu : {0, 1, 2, 3, 9}) {
    EXPECT_FALSE(commands(menu).empty()) << "menu " << menu;
  }
  EXPECT_TRUE(has(commands(0), 50004));
  EXPECT_TRUE(has(commands(9), 20502));
  for (const NSLumShell::TMenuItem& item : NSLumShellUtils::GetMenuItems(*bar, 0)) {
    if (item.commandID == 50004) {
      EXPECT_NE(item.flags & NSLumShell::kMenuItemEnabled, 0u);
    }
  }
  bar->Release();
}

TEST_F(DocumentWindow, EachToolbarControlKindReachesTheDocument) {
  const std::filesystem::path loop = fFolder / "Loop.wav";
  NSProgramRun::WriteWaveFile(loop, 44100);
  Launch({loop});
  CSniporaWindow& window = OnlyWindow();
  CSniporaDocument& document = window.GetDocument();
  NSLumShell::IWindowToolbar* bar = window.GetWindowToolbar().GetShellToolbar();
  // Items: 0 tools, 2 preview, 3 silence, 4 ruler, 6 transport, 8 bars, 9 beats, 11 signature.
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 0, 3));  // the pen
  EXPECT_EQ(document.GetEditTool(), kEditToolLast);
  EXPECT_TRUE(window.GetWindowToolbar().IsSegmentSelected(kToolbarToolPen));
  EXPECT_FALSE(window.GetWindowToolbar().IsSegmentSelected(kToolbarToolArrow));
  // Preview needs a loop length: refused, the button shows off again.
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 2, 0));
  EXPECT_FALSE(document.IsPreviewOn());
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 4, 1));  // samples
  EXPECT_EQ(document.GetRulerUnit(), kRulerUnitSamples);
  // The bars field: typing, then a click on the beats pop-up commits it first.
  ASSERT_TRUE(NSLumShell::TypeIntoToolbarField(bar, 8, u"2"));
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 9, 1));
  EXPECT_EQ(document.GetBars(), 2);
  EXPECT_EQ(document.GetBeats(), 1);
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 11, 4));  // 6/8
  std::int32_t numerator = 0, denominator = 0;
  document.GetTimeSignature(numerator, denominator);
  EXPECT_EQ(numerator * 100 + denominator, 608);
  // With a length, preview goes on.
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 2, 0));
  EXPECT_TRUE(document.IsPreviewOn());
  // An entry that is no number gives way to the bars.
  ASSERT_TRUE(NSLumShell::TypeIntoToolbarField(bar, 8, u"abc"));
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 6, 0));  // stop
  EXPECT_EQ(window.GetWindowToolbar().GetTextFieldText(kToolbarBars), u"2");
  EXPECT_TRUE(window.GetWindowToolbar().IsSegmentSelected(kToolbarStop));
  NSLumShell::RenderWindow(&NSLumShellUtils::GetLumShell(), window.GetIWindow());
  EXPECT_TRUE(
      NSLumShell::SaveWindowImage(window.GetIWindow(), SNIPORA_SCREENSHOT_DIR "/document_window_edited.png"));
}

}  // namespace
