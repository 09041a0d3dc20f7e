// The export from the document window on the Qt shell (offscreen) with the
// application object: the export command's save-as answer, the slice limit
// of the kind, message 1234 (delivered here as the shell's loop would), the
// settings dialog driven by clicks, and the files on disk read by sox,
// sndfile-info, a MIDI reader and fluidsynth.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Snipora.h"
#include "app/dialogs/NoLengthSpecifiedDialog.h"
#include "app/tests/ApplicationOnQtShell.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestConfigFolder.h"
#include "document/actions/DocumentActions.h"
#include "document/soundfiles/tests/SoundTestSupport.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/lengthy/LengthyOperation.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/ProgressWindow.h"
#include "gui/glue/WidgetGlue.h"
#include "mainwindow/SniporaWindow.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumcontrols/LumControlsTesting.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShellClipboardTesting.h"
#include "platform/lumshell/LumShellTesting.h"

using namespace NSSnipora;
namespace Silent = NSLumAudioPort2::NSSilentDriver;
namespace T = NSLumControlsTesting;
using NSSoundTest::Quote;
using NSSoundTest::RunTool;

namespace {

// The kind goes into the save-as answer as a plain index through ChooseFile, so these numbers have
// to agree with the order in which the export command lists its file kinds.
enum : int { kMIDI = 0, kAIFF = 1, kWAVE = 2, kSoundFont = 3, kAKP = 4 };

// Stands for the person: alerts are answered with one button and their
// texts kept; the no-length dialog gets its number typed.
class CPerson final : public NSLumShell::IScriptedResponder, public NSLumShell::ISaveAsResponder {
 public:
  // Each alert is kept before it is answered, and the same button is pressed whatever the attempt:
  // 0 is the first button, 1 the second. A test sets fAlertButton before the step that raises the
  // alert.
  NSLumShell::TScriptStep AnswerAlert(const NSLumShell::TAlertRequest& request, int) override {
    fAlerts.push_back(std::u16string(request.title) + u": " + std::u16string(request.body));
    NSLumShell::TScriptStep step;
    step.action = NSLumShell::TScriptStep::kPressButton;
    step.buttonIndex = fAlertButton;
    return step;
  }
  // Only the no-length dialog is worked from in here, since it comes up while BeginExport is still
  // running. Other titles are just kept, which leaves the settings dialog open for the test to
  // click in later.
  NSLumShell::TScriptStep AnswerDialog(const std::u16string& title) override {
    fDialogs.push_back(title);
    if (title == u"No Length Specified") {
      T::TypeText("fBarsTextEdit", fBars);
      T::ClickWidget("fOK");
    }
    return {};
  }
  // The file name the window suggests is kept so that a test can look at its extension. The answer
  // itself is whatever ChooseFile stored in fSave beforehand.
  NSLumShell::TSaveAsAnswer AnswerSaveAs(const std::u16string&, const std::u16string& defaultName,
                                         const std::vector<std::u16string>&) override {
    fDefaultNames.push_back(defaultName);
    return fSave;
  }
  std::vector<std::u16string> fAlerts, fDialogs, fDefaultNames;
  int fAlertButton = 0;
  std::u16string fBars = u"2";
  NSLumShell::TSaveAsAnswer fSave;
};

// A clock on which every look takes a second, so that the export's progress
// window (shown after three seconds) opens in a short export too.
std::int64_t SlowClock() {
  // The count is in milliseconds and is never set back: the looks return 1000, 2000, 3000, 4000,
  // so the fourth look is already three seconds after the first.
  static std::int64_t now = 0;
  return now += 1000;
}

bool Mentions(const std::u16string& text, const std::u16string& part) {
  return text.find(part) != std::u16string::npos;
}

class ExportFlow : public ::testing::Test {
 protected:
  // The person is in place before OnStart, so that an alert or dialog during the start would meet
  // an answer. If the last check fails, the test body is skipped but TearDown still runs.
  void SetUp() override {
    fFolder = NSSniporaTest::StartTestConfigFolder("snipora-export-");
    NSLumShellLaunch::ResetLaunch();
    NSLumShellUtils::OpenLumShell();
    NSLumControlsUtils::OpenLumControls(NSLumShellUtils::GetLumShell());
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &fPerson);
    NSLumShell::SetSaveAsResponder(&fPerson);
    NSCorvane::InstallSimpleLengthyOperationWindow();
    InstallNoLengthSpecifiedDialog();
    fApplication = new CSnipora();
    NSLumShell::SetRunBehaviorForTests(&NSLumShellUtils::GetLumShell(), fApplication);
    ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
  }
  // Takes things down roughly in the reverse order of SetUp. The windows close first, while shell,
  // controls and application are still there, and the events this leaves behind are handled before
  // the application goes.
  void TearDown() override {
    CloseAllDocumentWindows();
    NSLumShellUtils::GetLumShell().ProcessEvents();
    // The shell has to let go of the application before it is deleted, or the ProcessEvents after
    // the delete could reach a dead object.
    NSLumShell::SetRunBehaviorForTests(&NSLumShellUtils::GetLumShell(), nullptr);
    delete fApplication;
    NSLumShellUtils::GetLumShell().ProcessEvents();
    SetNoLengthSpecifiedDialogRunner(nullptr);
    // The clock is taken out here too, because a failed ASSERT in a test leaves at once and can
    // skip the line that would have put the normal clock back.
    NSCorvane::SetLengthyOperationClock(nullptr);
    NSCorvane::SetSimpleProgressWindowOpener(nullptr);
    // Both responder pointers lead to fPerson, a member of this fixture that dies with it, so they
    // must not outlive the test.
    NSLumShell::SetSaveAsResponder(nullptr);
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), nullptr);
    NSLumControlsUtils::CloseLumControls();
    NSLumAudioPortUtils::ReleaseAudioPortLibrary();
    NSLumStoreSupport::ReleaseLumStore();
    NSLumShellUtils::CloseLumShell();
    NSLumShellLaunch::ResetLaunch();
    Silent::Reset();
    std::filesystem::remove_all(fFolder);
  }

  // Opens the loop as a launch argument and returns its window. It throws when there is not
  // exactly one, since a reference needs a window and ASSERT cannot be used in a function that
  // returns a value.
  CSniporaWindow& Open(const std::filesystem::path& loop) {
    EXPECT_TRUE(NSSniporaTest::LaunchApplication(*fApplication, {loop.string()}));
    const std::vector<CSniporaWindow*> windows = GetSniporaWindows();
    if (windows.size() != 1u) throw std::logic_error("no single window");
    // Alerts from the start and the opening are dropped, so the counts in the tests cover the
    // export alone.
    fPerson.fAlerts.clear();
    return *windows[0];
  }

  // The events are handled first, so that a dialog which is just opening or closing is counted as
  // it ends up.
  static int OpenDialogs() {
    NSLumShellUtils::GetLumShell().ProcessEvents();
    return static_cast<int>(NSLumShellGlue::GetModalDialogsZ().size());
  }

  // The export command's work up to the save-as answer, then the message the
  // window posted, as the shell's loop delivers it.
  void ChooseFile(CSniporaWindow& window, int kind, const std::filesystem::path& target) {
    // The answer must be stored before BeginExport, which asks for it through AnswerSaveAs before
    // it returns. When the slice limit alert is turned down, BeginExport throws and the exception
    // passes through here to the test.
    fPerson.fSave = {true, target.string(), kind, {}};
    NSDocumentAK::BeginExport(window.GetDocument());
  }
  void DeliverExportMessage(CSniporaWindow& window) {
    // The message's pointer argument carries the document number itself and no address, hence the
    // cast by way of uintptr_t. A failed check here ends only this helper, and the test goes on.
    const auto number = static_cast<std::uintptr_t>(window.GetDocumentNumber());
    ASSERT_EQ(fApplication->OnMessage(NSLumShell::kMessageExportDocument, reinterpret_cast<void*>(number)),
              NSLumShell::kOK);
  }
  // The extension is compared with its dot and in exact case. The folder "out" must exist, or the
  // iterator throws. A directory is listed in no fixed order, so sorting makes front() the same
  // file on each run.
  std::vector<std::filesystem::path> FilesWithExtension(const std::string& extension) const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(fFolder / "out"))
      if (entry.path().extension() == extension) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }
  // Takes the text between the first colon after the name and the end of that line, without
  // leading spaces: "Sample Rate    : 22050" gives "22050". A missing name gives an empty string,
  // which then fails the comparison in the test.
  static std::string Field(const std::string& soxi, const std::string& name) {
    const std::size_t at = soxi.find(name);
    if (at == std::string::npos) return {};
    const std::size_t colon = soxi.find(':', at);
    const std::size_t end = soxi.find('\n', colon);
    std::string value = soxi.substr(colon + 1, end - colon - 1);
    value.erase(0, value.find_first_not_of(' '));
    return value;
  }

  std::filesystem::path fFolder;
  CPerson fPerson;
  CSnipora* fApplication = nullptr;
};

// One long test on purpose of its checks: each export starts from the settings the one before has
// stored, so the order WAVE, AIFF, MIDI, SoundFont, AKP matters.
TEST_F(ExportFlow, ALoopIsExportedInEveryKindWithItsSettings) {
  const std::filesystem::path loop = fFolder / "Beat.wav";
  NSProgramRun::WriteWaveFile(loop, 44100);
  // Exports go to a folder of their own. The source is called Beat.wav as well and would otherwise
  // be overwritten or counted among the results.
  std::filesystem::create_directory(fFolder / "out");
  CSniporaWindow& window = Open(loop);

  // WAVE: the loop has no bars yet, so they are asked for first.
  ChooseFile(window, kWAVE, fFolder / "out" / "Beat.wav");
  // The whole list is compared, which also shows that the settings dialog has not come up yet. The
  // 2 bars below are the "2" typed by fPerson.
  EXPECT_EQ(fPerson.fDialogs, std::vector<std::u16string>{u"No Length Specified"});
  EXPECT_EQ(window.GetDocument().GetBars(), 2);
  ASSERT_NE(window.GetPendingExportTarget(), nullptr);
  EXPECT_EQ(OpenDialogs(), 0);  // the settings wait for the message
  DeliverExportMessage(window);
  ASSERT_EQ(OpenDialogs(), 1);
  EXPECT_EQ(T::GetShownPopupIndex("fSampleRatePopup"), 3);  // 44100 by default
  // Entry 1 of the rates is 22050 and entry 1 of the depths is 24 bits, as the soxi fields below
  // confirm.
  ASSERT_TRUE(T::ClickWidget("fSampleRatePopup", 1));
  ASSERT_TRUE(T::ClickWidget("fBitDepthPopup", 1));
  ASSERT_TRUE(T::ClickWidget("fExportMIDIFileWithSameNameCheckBox"));
  // The slow clock runs only around the click on OK, so that nothing but the export sees time rush
  // by.
  NSCorvane::SetLengthyOperationClock(&SlowClock);
  ASSERT_TRUE(T::ClickWidget("fOK"));
  NSCorvane::SetLengthyOperationClock(nullptr);
  EXPECT_EQ(OpenDialogs(), 0);
  EXPECT_EQ(window.GetPendingExportTarget(), nullptr);
  EXPECT_TRUE(fPerson.fAlerts.empty());
  // The settings, then the export's progress window.
  ASSERT_GE(fPerson.fDialogs.size(), 3u);
  EXPECT_EQ(fPerson.fDialogs[1], u"Export Settings");
  const std::vector<std::filesystem::path> waves = FilesWithExtension(".wav");
  // Without this check the loop below would pass on an empty list.
  ASSERT_FALSE(waves.empty());
  for (const auto& wave : waves) {
    const std::string soxi = RunTool("soxi " + Quote(wave.string()));
    EXPECT_EQ(Field(soxi, "Sample Rate"), "22050") << wave;
    EXPECT_EQ(Field(soxi, "Precision"), "24-bit") << wave;
  }
  const std::string midiReader =
      std::string(std::getenv("SNIPORA_TEST_SOURCE_DIR")) + "/document/export/tests/read_slice_midi.py";
  ASSERT_TRUE(std::filesystem::exists(fFolder / "out" / "Beat.mid"));
  EXPECT_NE(
      RunTool("/usr/bin/python3 " + Quote(midiReader) + " " + Quote((fFolder / "out" / "Beat.mid").string()))
          .find("type "),
      std::string::npos);

  // AIFF: the next export suggests the WAVE kind's extension and preselects
  // the last answer.
  ChooseFile(window, kAIFF, fFolder / "out" / "Beat.aif");
  EXPECT_TRUE(fPerson.fDefaultNames.back().ends_with(u".wav"));
  DeliverExportMessage(window);
  EXPECT_EQ(T::GetShownPopupIndex("fSampleRatePopup"), 1);
  EXPECT_EQ(T::GetShownPopupIndex("fBitDepthPopup"), 1);
  EXPECT_EQ(T::GetShownChecked("fExportMIDIFileWithSameNameCheckBox"), 1);
  // The box was shown ticked, so this click clears it and the AIFF export goes without a MIDI
  // file.
  ASSERT_TRUE(T::ClickWidget("fExportMIDIFileWithSameNameCheckBox"));
  ASSERT_TRUE(T::ClickWidget("fOK"));
  const std::vector<std::filesystem::path> aiffs = FilesWithExtension(".aif");
  ASSERT_FALSE(aiffs.empty());
  EXPECT_EQ(Field(RunTool("soxi " + Quote(aiffs.front().string())), "Sample Rate"), "22050");
  EXPECT_NE(RunTool("sndfile-info " + Quote(aiffs.front().string())).find("AIFF"), std::string::npos);

  // MIDI: written at once, no settings.
  std::filesystem::remove(fFolder / "out" / "Beat.mid");
  ChooseFile(window, kMIDI, fFolder / "out" / "Beat.mid");
  EXPECT_EQ(window.GetPendingExportTarget(), nullptr);
  EXPECT_EQ(OpenDialogs(), 0);
  const std::string midi =
      RunTool("/usr/bin/python3 " + Quote(midiReader) + " " + Quote((fFolder / "out" / "Beat.mid").string()));
  EXPECT_NE(midi.find("note "), std::string::npos);

  // SoundFont: 16 bits only, whatever was stored; fluidsynth loads the bank.
  ChooseFile(window, kSoundFont, fFolder / "out" / "Beat.sf2");
  DeliverExportMessage(window);
  // The stored depth is still entry 1 from the exports before, yet the popup shows entry 0, the 16
  // bits.
  EXPECT_EQ(T::GetShownPopupIndex("fBitDepthPopup"), 0);
  ASSERT_TRUE(T::ClickWidget("fOK"));
  ASSERT_TRUE(std::filesystem::exists(fFolder / "out" / "Beat.sf2"));
  // The bank plays the MIDI file; its one complaint is about the drums
  // channel, which has no bank 128.
  std::string output;
  const std::filesystem::path rendered = fFolder / "out" / "played.wav";
  EXPECT_EQ(NSSoundTest::RunCommand(
                "fluidsynth -n -i -q -o synth.reverb.active=0 -o synth.chorus.active=0 -F " +
                    Quote(rendered.string()) + " " + Quote((fFolder / "out" / "Beat.sf2").string()) + " " +
                    Quote((fFolder / "out" / "Beat.mid").string()) + " < /dev/null",
                output),
            0)
      << output;
  // The search leaves out the first letter to match both "Error" and "error".
  EXPECT_EQ(output.find("rror"), std::string::npos) << output;
  EXPECT_GT(std::filesystem::file_size(rendered), 1000u);
  std::filesystem::remove(rendered);

  // AKP: rates up to 48000; the stored 22050 stays.
  ChooseFile(window, kAKP, fFolder / "out" / "Kit.akp");
  DeliverExportMessage(window);
  EXPECT_EQ(T::GetShownPopupIndex("fSampleRatePopup"), 1);
  // Entry 4 is 48000. The check below reads it from Kit 001.wav, a sample file the export writes
  // beside the program file.
  ASSERT_TRUE(T::ClickWidget("fSampleRatePopup", 4));
  ASSERT_TRUE(T::ClickWidget("fOK"));
  ASSERT_TRUE(std::filesystem::exists(fFolder / "out" / "Kit.akp"));
  EXPECT_NE(RunTool("sndfile-info " + Quote((fFolder / "out" / "Kit 001.wav").string())).find("48000"),
            std::string::npos);
  EXPECT_TRUE(fPerson.fAlerts.empty());
}

TEST_F(ExportFlow, TheSliceLimitOfTheKindIsAskedAbout) {
  NSSliceFileWriters::TQLP2File file = NSSliceFileWriters::MakeQLP2Loop(1, 3, 100000);
  file.slices.clear();
  // Slice i starts at i * 1000 and is 1000 long, so the last one runs from 99000 to 100000 and the
  // slices fill the loop's 100000 without a gap.
  for (std::uint32_t i = 0; i < 100; ++i) file.slices.push_back({i * 1000, 1000, 10000, 0x02});
  const std::filesystem::path loop = fFolder / "Many.ql2";
  const NSSliceFileWriters::TBytes bytes = file.Bytes();
  std::ofstream(loop, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::filesystem::create_directory(fFolder / "out");
  CSniporaWindow& window = Open(loop);
  ASSERT_EQ(window.GetDocument().GetExportSliceCount(), 100);

  // The second button: nothing waits, nothing is stored.
  GetPreferences().SetLastExportExtension(u".x");
  fPerson.fAlertButton = 1;
  // The export command ends with the abort, which it shows as nothing.
  EXPECT_ANY_THROW(ChooseFile(window, kSoundFont, fFolder / "out" / "Many.sf2"));
  ASSERT_EQ(fPerson.fAlerts.size(), 1u);
  // The alert has to name both numbers, the 100 slices of the loop and the 92 that the SoundFont
  // kind can take.
  EXPECT_TRUE(Mentions(fPerson.fAlerts[0], u"100"));
  EXPECT_TRUE(Mentions(fPerson.fAlerts[0], u"92"));
  EXPECT_EQ(window.GetPendingExportTarget(), nullptr);
  EXPECT_EQ(GetPreferences().GetLastExportExtension(), u".x");

  // The first goes on to the settings.
  fPerson.fAlertButton = 0;
  ChooseFile(window, kAKP, fFolder / "out" / "Many.akp");
  // The list still holds the SoundFont alert, so 2 means one new alert for AKP.
  EXPECT_EQ(fPerson.fAlerts.size(), 2u);
  EXPECT_NE(window.GetPendingExportTarget(), nullptr);
  DeliverExportMessage(window);
  EXPECT_EQ(OpenDialogs(), 1);
  ASSERT_TRUE(T::ClickWidget("fCancel"));
  EXPECT_EQ(window.GetPendingExportTarget(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(fFolder / "out" / "Many.akp"));

  // WAVE has no limit: no alert.
  ChooseFile(window, kWAVE, fFolder / "out" / "Many.wav");
  EXPECT_EQ(fPerson.fAlerts.size(), 2u);
}

TEST_F(ExportFlow, ASecondMessageFindsNoWaitingChoiceAndDoesNothing) {
  const std::filesystem::path loop = fFolder / "Twice.wav";
  NSProgramRun::WriteWaveFile(loop, 22050);
  std::filesystem::create_directory(fFolder / "out");
  CSniporaWindow& window = Open(loop);
  ChooseFile(window, kWAVE, fFolder / "out" / "First.wav");
  ChooseFile(window, kWAVE, fFolder / "out" / "Second.wav");  // replaces the first choice
  DeliverExportMessage(window);
  ASSERT_EQ(OpenDialogs(), 1);
  ASSERT_TRUE(T::ClickWidget("fOK"));
  // OK has used up the waiting choice, so this message opens nothing. DeliverExportMessage also
  // checks that OnMessage still returns kOK, which makes a late message no error.
  DeliverExportMessage(window);
  EXPECT_EQ(OpenDialogs(), 0);
  EXPECT_FALSE(FilesWithExtension(".wav").empty());
  // rfind with start 0 tests the beginning of the name: "Second.wav" or "Second 001.wav" passes,
  // "First.wav" does not.
  for (const auto& file : FilesWithExtension(".wav"))
    EXPECT_EQ(file.filename().string().rfind("Second", 0), 0u) << file;
}

TEST_F(ExportFlow, AnAnswerAfterTheWindowClosedExportsNothing) {
  const std::filesystem::path loop = fFolder / "Gone.wav";
  NSProgramRun::WriteWaveFile(loop, 22050);
  std::filesystem::create_directory(fFolder / "out");
  CSniporaWindow& window = Open(loop);
  ChooseFile(window, kWAVE, fFolder / "out" / "Gone.wav");
  DeliverExportMessage(window);
  ASSERT_EQ(OpenDialogs(), 1);
  // The window goes while its settings dialog is open. From here on the reference window is dead
  // and must not be used.
  CloseAllDocumentWindows();
  NSLumShellUtils::GetLumShell().ProcessEvents();
  ASSERT_TRUE(GetSniporaWindows().empty());
  // The dialog outlives the window and its button still works, but the click must not write a
  // file. The source loop lies outside "out" and does not disturb the last check.
  ASSERT_TRUE(T::ClickWidget("fOK"));
  EXPECT_EQ(OpenDialogs(), 0);
  EXPECT_TRUE(FilesWithExtension(".wav").empty());
}

}  // namespace
