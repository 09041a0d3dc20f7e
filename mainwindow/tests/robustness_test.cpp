// A document window on the Qt shell (offscreen) under a stream of seeded
// random input: clicks, drags and the wheel anywhere in the window with any
// modifiers, keys, menu commands, the window toolbar's controls, and every
// alert and dialog answered at random (exports go to a temporary folder).
// After each event that recorded undo steps, undoing them must give back
// the document as it was before the event and redoing them the document as
// it was after (frames, slices, parameters). The seed is printed so that a
// failure can be replayed: SNIPORA_ROBUSTNESS_SEED=<seed>, and
// SNIPORA_ROBUSTNESS_EVENTS=<count> for a longer or shorter run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/Snipora.h"
#include "app/dialogs/NoLengthSpecifiedDialog.h"
#include "app/tests/ApplicationOnQtShell.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestConfigFolder.h"
#include "foundation/corvane/Time.h"
#include "foundation/corvane/lengthy/IdleManager.h"
#include "foundation/corvane/lengthy/LengthyOperation.h"
#include "gui/glue/ProgressWindow.h"
#include "gui/glue/WidgetGlue.h"
#include "mainwindow/SniporaWindow.h"
#include "platform/lumcontrols/LumControlsTesting.h"
#include "platform/lumshell/LumShellClipboardTesting.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/LumShellToolbarTesting.h"

using namespace NSSnipora;
using NSLumShell::EMouseAction;

namespace {

using TRandom = std::mt19937;

// Gives 0 to count - 1, so 3 gives 0, 1 or 2. The count must not be 0, because count - 1 would
// wrap to the largest number. The distribution's method differs between standard libraries, so a
// seed replays only with the same one.
std::uint32_t Below(TRandom& random, std::uint32_t count) {
  return std::uniform_int_distribution<std::uint32_t>(0, count - 1)(random);
}

// Stereo 16-bit at 22050 Hz, half a second: six tone bursts of different
// strengths, so that the analysis finds slices of several sensitivities.
void WriteBurstLoop(const std::filesystem::path& path) {
  constexpr std::uint32_t kRate = 22050, kFrames = 11025;
  std::vector<std::int16_t> samples;
  for (std::uint32_t i = 0; i < kFrames; ++i) {
    // A burst is 11025 / 6 = 1837 frames long. Six of them cover 11022 frames, and the last 3 get
    // burst number 6, which is over before its sine has risen far.
    const std::uint32_t burst = i / (kFrames / 6), t = i % (kFrames / 6);
    // The strengths go from 0.3 to 0.9 in steps of 0.12, which keeps the products below within 16
    // bits. After 1837 frames the decay is down to about a hundredth, so each burst starts out of
    // near silence.
    const double level = (0.3 + 0.12 * burst) * std::exp(-static_cast<double>(t) / 400.0);
    const double v = level * std::sin(2.0 * 3.14159265358979 * 330.0 * t / kRate);
    samples.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
    // The second channel is upside down and weaker, so a mix-up of the channels would show in the
    // hash of the frames.
    samples.push_back(static_cast<std::int16_t>(std::lround(v * -20000)));
  }
  NSProgramRun::WritePCM16WaveFile(path, kRate, 2, samples);
}

// What an undo step must give back.
struct TSnapshot {
  std::int32_t frameCount = 0;
  std::uint32_t rate = 0, bits = 0, loopStart = 0, loopEnd = 0;
  bool stereo = false;
  // Stands in for the samples themselves, so a snapshot stays small. Two snapshots with the same
  // hash are taken to have the same frames.
  std::uint64_t framesHash = 0;
  std::int32_t sensitivity = 0, gate = 0;
  std::vector<CSlice> slices;
  TDocumentParameters parameters;
  TDocumentEffectParameters effects;

  // Copies everything out of the document, since the snapshot has to stay as it is while the
  // event, the undo and the redo change the document.
  static TSnapshot Of(const CSniporaDocument& document) {
    TSnapshot s;
    const CABCWaveSample& sample = document.GetWaveSample();
    s.frameCount = sample.GetFrameCount();
    s.rate = sample.GetSampleRate();
    s.bits = sample.GetBitDepth();
    s.stereo = sample.IsStereo();
    s.loopStart = sample.GetLoopStart();
    s.loopEnd = sample.GetLoopEnd();
    // One buffer serves both channels in turn. With no frames it is empty, nothing is read, and
    // the hash keeps its start value.
    std::vector<std::int32_t> values(static_cast<std::size_t>(s.frameCount));
    std::uint64_t hash = 1469598103934665603ull;
    for (std::int32_t channel = 0; channel < (s.stereo ? 2 : 1); ++channel) {
      if (s.frameCount > 0) sample.Get24BitFrames(0, s.frameCount, values.data(), channel);
      // The position of a value counts, because each one is mixed in before the next
      // multiplication. The cast to 32 bits keeps a negative value from filling the upper half
      // with ones, and the multiplication wraps by the rules for unsigned numbers.
      for (const std::int32_t v : values) hash = (hash ^ static_cast<std::uint32_t>(v)) * 1099511628211ull;
    }
    s.framesHash = hash;
    const CSliceSequence& sequence = document.GetSliceSequence();
    s.sensitivity = sequence.GetSensitivity();
    s.gate = sequence.GetGate();
    s.slices.assign(sequence.Begin(), sequence.End());
    s.parameters.ReadFromDocument(document);
    s.effects.ReadFromDocument(document);
    return s;
  }

  // Empty when equal, else what differs.
  std::string Difference(const TSnapshot& o) const {
    // Each part that differs adds its name, so a failure lists all of them at once. The comparison
    // is exact, without tolerance.
    std::string d;
    if (frameCount != o.frameCount || rate != o.rate || bits != o.bits || stereo != o.stereo)
      d += " sample format;";
    if (loopStart != o.loopStart || loopEnd != o.loopEnd) d += " loop range;";
    if (framesHash != o.framesHash) d += " frames;";
    if (sensitivity != o.sensitivity || gate != o.gate) d += " sensitivity or gate;";
    bool slicesEqual = slices.size() == o.slices.size();
    // The sizes are compared first, so that o.slices[i] exists for each i, and the loop ends at
    // the first slice that differs.
    for (std::size_t i = 0; slicesEqual && i < slices.size(); ++i) {
      const CSlice &a = slices[i], &b = o.slices[i];
      slicesEqual = a.fPosition == b.fPosition && a.fLength == b.fLength && a.fStrength == b.fStrength &&
                    a.fState == b.fState;
    }
    if (!slicesEqual) d += " slices;";
    if (!(parameters == o.parameters)) d += " parameters;";
    if (!(effects == o.effects)) d += " effect parameters;";
    return d;
  }
};

// Stands for a person pressing anything: alerts get a random button, dialogs
// Return (their default button) or Escape, the no-length dialog sometimes a
// number of bars, the save dialog a file in the folder or Cancel, context
// menus any item or none.
class CRandomPerson final : public NSLumShell::IScriptedResponder,
                            public NSLumShell::ISaveAsResponder,
                            public NSLumShell::IPopupMenuResponder {
 public:
  // Keeps references only. The answers draw from the same generator as the events, so one seed
  // replays both, and the folder may get its path after this object is made.
  CRandomPerson(TRandom& random, const std::filesystem::path& folder) : fRandom(random), fFolder(folder) {}

  NSLumShell::TScriptStep AnswerAlert(const NSLumShell::TAlertRequest&, int attempt) override {
    NSLumShell::TScriptStep step;
    step.action = NSLumShell::TScriptStep::kPressButton;
    // The first try presses button 0, 1 or 2 without looking at how many the alert has. A further
    // try at the same alert presses the first button, so that it does not go on at random.
    step.buttonIndex = attempt > 0 ? 0 : static_cast<int>(Below(fRandom, 3));
    return step;
  }
  NSLumShell::TScriptStep AnswerDialog(const std::u16string& title) override {
    ++fDialogs;
    NSLumShell::TScriptStep step;
    step.action = NSLumShell::TScriptStep::kPressKey;
    const bool accept = Below(fRandom, 2) == 0;
    // Its field starts empty, and OK keeps it open until it holds a number.
    if (accept && title == u"No Length Specified") {
      // Types one digit from 1 to 4. The widgets are worked directly here, so no key is left to
      // send and an empty step goes back.
      NSLumControlsTesting::TypeText("fBarsTextEdit",
                                     std::u16string(1, static_cast<char16_t>(u'1' + Below(fRandom, 4))));
      NSLumControlsTesting::ClickWidget("fOK");
      return {};
    }
    step.key.kind = 50;
    step.key.keyCode = accept ? NSLumShell::kKeyReturn : NSLumShell::kKeyEscape;
    step.key.text[0] = static_cast<char16_t>(step.key.keyCode);
    return step;
  }
  // Saves in two cases out of three. The number in the name grows with each question, cancelled or
  // not, so no export gets the name of an earlier one.
  NSLumShell::TSaveAsAnswer AnswerSaveAs(const std::u16string&, const std::u16string&,
                                         const std::vector<std::u16string>& filters) override {
    NSLumShell::TSaveAsAnswer answer;
    answer.save = Below(fRandom, 3) != 0;
    answer.path = (fFolder / ("export-" + std::to_string(fExports++))).string();
    // An empty filter list is caught first, because Below cannot take a count of 0.
    answer.kindIndex =
        filters.empty() ? 0 : static_cast<int>(Below(fRandom, static_cast<std::uint32_t>(filters.size())));
    return answer;
  }

  std::int32_t AnswerPopupMenu(const NSLumShell::TMenuItem*, std::int32_t count) override {
    // With 3 items this gives -1, 0, 1 or 2, where -1 chooses none. An empty menu can give only
    // -1.
    return static_cast<std::int32_t>(Below(fRandom, static_cast<std::uint32_t>(count) + 1)) - 1;
  }

  int fDialogs = 0;

 private:
  TRandom& fRandom;
  const std::filesystem::path& fFolder;
  int fExports = 0;
};

// The window's menu commands but Close, Quit, Open, the preferences, the
// about box and the help links (which would start a browser).
constexpr std::int32_t kMenuCommands[] = {
    20106, 20108, 50009, 50010, 50012, 50014, 50015, 20208, 20250, 20251, 20252, 20253, 20254, 20255, 20270,
    20304, 20305, 20306, 20308, 20310, 20401, 20402, 20403, 20404, 20405, 20406, 20407, 20408, 20409};

constexpr std::uint32_t kKeys[] = {NSLumShell::kKeyHome,
                                   NSLumShell::kKeyEnd,
                                   NSLumShell::kKeyBackspace,
                                   NSLumShell::kKeyTab,
                                   NSLumShell::kKeyReturn,
                                   NSLumShell::kKeyEscape,
                                   NSLumShell::kKeyDelete,
                                   NSLumShell::kKeyUp,
                                   NSLumShell::kKeyLeft,
                                   NSLumShell::kKeyDown,
                                   NSLumShell::kKeyRight,
                                   u' ',
                                   u'1',
                                   u'5',
                                   u'a',
                                   u'z',
                                   u'+',
                                   u'-',
                                   u'.',
                                   u','};

class Robustness : public ::testing::Test {
 protected:
  // Folder, seed and responders are ready before OnStart. The order matters for a replay too,
  // since an answer given during the start would already draw from the generator.
  void SetUp() override {
    fFolder = NSSniporaTest::StartTestConfigFolder("snipora-robustness-");
    fExports = fFolder / "exports";
    std::filesystem::create_directories(fExports);
    if (const char* seed = std::getenv("SNIPORA_ROBUSTNESS_SEED")) fSeed = std::strtoul(seed, nullptr, 10);
    // A count of 0, or a text that is no number, runs no event at all, and the test then fails on
    // its last check, which wants at least one undo step.
    if (const char* events = std::getenv("SNIPORA_ROBUSTNESS_EVENTS")) fEvents = std::atoi(events);
    std::printf("robustness seed %lu, %d events (SNIPORA_ROBUSTNESS_SEED=%lu replays it)\n", fSeed, fEvents,
                fSeed);
    fRandom.seed(static_cast<std::uint32_t>(fSeed));
    fApplication = NSSniporaTest::OpenApplicationOnQtShell(&fPerson);
    NSLumShell::SetSaveAsResponder(&fPerson);
    NSLumShell::SetPopupMenuResponder(&fPerson);
    NSCorvane::InstallSimpleLengthyOperationWindow();
    InstallNoLengthSpecifiedDialog();
    ASSERT_EQ(fApplication->OnStart(), NSLumShell::kOK);
    const std::filesystem::path loop = fFolder / "Bursts.wav";
    WriteBurstLoop(loop);
    std::vector<std::string> arguments = {"snipora", loop.string()};
    // These pointers lead into the strings of arguments, so that vector must stay unchanged while
    // they are in use. The closing null is not counted in the 2 passed on.
    std::vector<char*> argv = {arguments[0].data(), arguments[1].data(), nullptr};
    NSLumShellLaunch::SetLaunchArguments(2, argv.data());
    // The shell hands the launch on at the start of its run.
    if (NSLumShellLaunch::TakeLaunchEvent()) {
      ASSERT_EQ(fApplication->OnEvent(NSLumShell::kEventOpenFile, 0, 0), NSLumShell::kOK);
    }
    std::int64_t next = 0;
    ASSERT_EQ(fApplication->OnIdle(&next), NSLumShell::kOK);
    ASSERT_EQ(GetSniporaWindows().size(), 1u);
    // The pointer is kept for the whole test. The loop there checks before and after each event
    // that the window still exists.
    fWindow = GetSniporaWindows()[0];
  }
  // The responders stay until the windows are closed, so a question raised by the closing would
  // still be answered. They are taken out before fPerson dies with the fixture.
  void TearDown() override {
    CloseAllDocumentWindows();
    NSLumShellUtils::GetLumShell().ProcessEvents();
    SetNoLengthSpecifiedDialogRunner(nullptr);
    NSCorvane::SetSimpleProgressWindowOpener(nullptr);
    NSLumShell::SetSaveAsResponder(nullptr);
    NSLumShell::SetPopupMenuResponder(nullptr);
    NSSniporaTest::CloseApplicationOnQtShell(fApplication);
    std::filesystem::remove_all(fFolder);
  }

  static NSLumShell::ILumShell& Shell() { return NSLumShellUtils::GetLumShell(); }
  NSLumShell::IWindow* Window() const { return fWindow->GetIWindow(); }

  // A point inside the content area, from 0 to fWidth - 1. The test must have measured the window
  // first, since Below does not work with a width of 0.
  std::int32_t X() { return static_cast<std::int32_t>(Below(fRandom, static_cast<std::uint32_t>(fWidth))); }
  std::int32_t Y() { return static_cast<std::int32_t>(Below(fRandom, static_cast<std::uint32_t>(fHeight))); }
  // Any of Shift, Command, Option and Control, mostly none.
  std::uint32_t Modifiers() { return Below(fRandom, 3) == 0 ? (Below(fRandom, 16) << 1) : 0; }

  static void Idle() {
    // Idle work gets a clock of its own, which starts at the real time and moves on by a tenth of
    // a second with each call. Work that is due after a while comes up without the test having to
    // wait.
    static NSCorvane::TAbsoluteTime now = NSCorvane::GetAbsoluteTime();
    now += NSCorvane::MicrosecondsToAbsolute(100000);
    NSCorvane::CIdleManager::GetInstance().RunIdle(now);
  }

  // One random event; its name for the trace.
  std::string Event() {
    NSLumShell::ILumShell& shell = Shell();
    // Drawn for each event, even for commands and the toolbar, which do not use it. An added,
    // dropped or moved draw shifts all later ones, and an old seed then no longer replays the same
    // run.
    const std::uint32_t modifiers = Modifiers();
    // Clicks and drags get two of the eight numbers each, while the wheel, keys, commands and the
    // toolbar get one each.
    switch (Below(fRandom, 8)) {
      case 0:
      case 1: {
        // Drawing into variables fixes the order, x before y. As arguments of one call the two
        // could be drawn in either order, depending on the compiler.
        const std::int32_t x = X(), y = Y();
        // The release is queued first: a view may wait for it inside the press.
        NSLumShell::PostMouse(&shell, Window(), EMouseAction::kRelease, x, y, modifiers);
        NSLumShell::SendMouse(&shell, Window(), EMouseAction::kPress, x, y, modifiers,
                              Below(fRandom, 6) == 0 ? 1 : 0);
        return "click " + std::to_string(x) + "," + std::to_string(y) + " mod " + std::to_string(modifiers);
      }
      case 2:
      case 3: {
        const std::int32_t x1 = X(), y1 = Y(), x2 = X(), y2 = Y();
        // The moves go to a third, two thirds and the end of the way: from 10 to 110 they are 43,
        // 76 and 110. Moves and release are queued before the press is sent, so a view that tracks
        // the mouse inside the press finds them waiting.
        for (int step = 1; step <= 3; ++step)
          NSLumShell::PostMouse(&shell, Window(), EMouseAction::kMove, x1 + (x2 - x1) * step / 3,
                                y1 + (y2 - y1) * step / 3, modifiers);
        NSLumShell::PostMouse(&shell, Window(), EMouseAction::kRelease, x2, y2, modifiers);
        NSLumShell::SendMouse(&shell, Window(), EMouseAction::kPress, x1, y1, modifiers);
        return "drag " + std::to_string(x1) + "," + std::to_string(y1) + " to " + std::to_string(x2) + "," +
               std::to_string(y2) + " mod " + std::to_string(modifiers);
      }
      case 4: {
        const std::int32_t x = X(), y = Y();
        // Gives -4 to 4, with 0 among them. The cast to int comes before the subtraction, which
        // would wrap below zero in unsigned numbers. In pixels both directions move at once: 2
        // steps become 14 and -10.
        const float steps = static_cast<float>(static_cast<int>(Below(fRandom, 9)) - 4);
        if (Below(fRandom, 2) == 0)
          NSLumShell::SendWheel(&shell, Window(), x, y, steps, modifiers);
        else
          NSLumShell::SendWheelPixels(&shell, Window(), x, y, steps * 7, -steps * 5, modifiers);
        return "wheel " + std::to_string(x) + "," + std::to_string(y) + " mod " + std::to_string(modifiers);
      }
      case 5: {
        NSLumShell::TKeyEvent key{};
        key.kind = 50;
        key.keyCode = kKeys[Below(fRandom, std::size(kKeys))];
        // Codes from 0xE000 up, where Unicode has its private use area, are keys without a
        // character and send no text. The others are their own character.
        key.text[0] = key.keyCode < 0xE000 ? static_cast<char16_t>(key.keyCode) : u'\0';
        key.modifiers = modifiers;
        // Only a digit can come from the keypad, and does so in half the cases. For other keys the
        // last draw is not made at all.
        key.keypad = key.keyCode >= u'0' && key.keyCode <= u'9' && Below(fRandom, 2) == 0 ? 1 : 0;
        NSLumShell::SendKey(&shell, Window(), key);
        return "key " + std::to_string(key.keyCode) + " mod " + std::to_string(modifiers);
      }
      case 6: {
        const std::int32_t command = kMenuCommands[Below(fRandom, std::size(kMenuCommands))];
        NSLumShell::SendCommand(&shell, command);
        return "command " + std::to_string(command);
      }
      default: {
        NSLumShell::IWindowToolbar* toolbar = fWindow->GetWindowToolbar().GetShellToolbar();
        // Item and entry are picked without regard to what the toolbar has at that place, so a
        // digit may also be typed at an item that is no field.
        const std::int32_t item = static_cast<std::int32_t>(Below(fRandom, 13));
        if (Below(fRandom, 4) == 0) {
          const std::u16string text = std::u16string(1, static_cast<char16_t>(u'0' + Below(fRandom, 5)));
          NSLumShell::TypeIntoToolbarField(toolbar, item, text.c_str());
          return "toolbar field " + std::to_string(item);
        }
        const std::int32_t entry = static_cast<std::int32_t>(Below(fRandom, 8));
        NSLumShell::ClickToolbarItem(toolbar, item, entry);
        return "toolbar " + std::to_string(item) + " entry " + std::to_string(entry);
      }
    }
  }

  std::filesystem::path fFolder, fExports;
  // The fixed default makes an ordinary run repeat the same events each time.
  unsigned long fSeed = 20261219;
  int fEvents = 20000;
  TRandom fRandom;
  // Must stay below fRandom and fExports, to which it holds references. fExports is still empty at
  // this point, and SetUp gives it its path later.
  CRandomPerson fPerson{fRandom, fExports};
  CSnipora* fApplication = nullptr;
  CSniporaWindow* fWindow = nullptr;
  std::int32_t fWidth = 0, fHeight = 0;
};

TEST_F(Robustness, RandomInputKeepsTheDocumentWholeAndEveryStepUndoable) {
  const NSLumShell::TIntRect content = fWindow->FrameToContentRect(fWindow->GetWindowRect());
  fWidth = content.right - content.left;
  fHeight = content.bottom - content.top;
  ASSERT_GT(fWidth, 0);
  ASSERT_GT(fHeight, 0);
  int checkedSteps = 0;
  for (int index = 0; index < fEvents; ++index) {
    // Checked before fWindow is used, because the pointer would be dead if something had closed
    // the window.
    ASSERT_EQ(GetSniporaWindows().size(), 1u) << "seed " << fSeed << ", event " << index;
    CSniporaDocument& document = fWindow->GetDocument();
    const TSnapshot before = TSnapshot::Of(document);
    const std::uint64_t position = document.GetUndoHistory().GetPosition();
    const std::string event = Event();
    // Handles what the event left in the queue, so that steps recorded by it are in before the
    // position is read again.
    Shell().ProcessEvents();
    if (index % 16 == 0) Idle();
    if (index % 500 == 0) NSLumShell::RenderWindow(&Shell(), Window());
    ASSERT_EQ(GetSniporaWindows().size(), 1u) << "seed " << fSeed << ", event " << index << ": " << event;
    const std::uint64_t now = document.GetUndoHistory().GetPosition();
    // Only an event that moved the history forward can be checked. From position 5, staying at 5
    // or going back to 4 by an Undo command is passed over, while reaching 7 means two steps to
    // undo and redo.
    if (now <= position) continue;
    // Undo and redo as the menu does, straight on the document.
    const TSnapshot after = TSnapshot::Of(document);
    for (std::uint64_t i = position; i < now; ++i) document.Undo();
    const std::string undone = TSnapshot::Of(document).Difference(before);
    ASSERT_EQ(undone, "") << "seed " << fSeed << ", event " << index << " (" << event << "): undo left";
    // Redoing the same number of steps also puts the document back where the event left it, so the
    // next event goes on from there.
    for (std::uint64_t i = position; i < now; ++i) document.Redo();
    const std::string redone = TSnapshot::Of(document).Difference(after);
    ASSERT_EQ(redone, "") << "seed " << fSeed << ", event " << index << " (" << event << "): redo left";
    // Counts events and not single steps: an event that recorded two steps adds one.
    ++checkedSteps;
  }
  NSLumShell::RenderWindow(&Shell(), Window());
  EXPECT_TRUE(NSLumShell::SaveWindowImage(Window(), SNIPORA_SCREENSHOT_DIR "/robustness_end.png"));
  // Whatever the random input opened, no modeless dialog may be left at the end.
  EXPECT_EQ(NSLumShellGlue::CABCModelessDialog::GetOpenModelessDialogCount(), 0);
  std::printf("robustness: %d undo steps checked, %d dialogs answered\n", checkedSteps, fPerson.fDialogs);
  // Guards against a run in which no event recorded a step, since the undo checks would then have
  // passed without testing anything.
  EXPECT_GT(checkedSteps, 0);
}

}  // namespace
