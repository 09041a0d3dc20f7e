// The document actions on the headless shell: Copy Loop's two flavours and
// their bytes, Stop, the supplier's answers (also when its medium fails),
// and the view attributes.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/DocumentUndoableAK.h"
#include "document/actions/DocumentActions.h"
#include "document/soundfiles/tests/SoundTestSupport.h"
#include "document/tests/DocumentTestSupport.h"
#include "platform/lumshell/LumShellClipboardTesting.h"

namespace {

using namespace NSSnipora;
using NSDocumentTesting::DocumentTest;
using NSSoundTest::Quote;

// Counts notes through an external script that prints one fact per line, so the MIDI bytes are
// judged by a reader separate from the writer. SNIPORA_TEST_SOURCE_DIR must be set, as a string
// cannot be built from a null pointer.
int CountNotes(const std::string& midiBytes, NSSoundTest::CTempFolder& folder) {
  const std::string path = folder / "copy.mid";
  NSSoundTest::WriteFileBytes(path, std::vector<std::uint8_t>(midiBytes.begin(), midiBytes.end()));
  const std::string script =
      std::string(std::getenv("SNIPORA_TEST_SOURCE_DIR")) + "/document/export/tests/read_slice_midi.py";
  std::istringstream facts(NSSoundTest::RunTool("/usr/bin/python3 " + Quote(script) + " " + Quote(path)));
  int notes = 0;
  // Counts lines that begin with "note " and whose last field isn't 0: "note 36 100" counts and
  // "note 36 0" does not. The prefix test comes first and guarantees at least five characters, so
  // taking the last two cannot go out of range.
  for (std::string line; std::getline(facts, line);)
    if (line.rfind("note ", 0) == 0 && line.substr(line.size() - 2) != " 0") ++notes;
  return notes;
}

// Adds a scratch folder to the document fixture, for clipboard bytes that outside tools have to
// read as files.
struct DocumentActions : DocumentTest {
  NSSoundTest::CTempFolder folder;
};

TEST_F(DocumentActions, CopyLoopOffersMidiAndWaveData) {
  auto document = OpenSliceLoopFile();
  NSDocumentAK::CopyLoop(*document);
  EXPECT_TRUE(NSLumShellFake::GetRecord().alerts.empty());
  EXPECT_EQ(NSLumShell::GetClipboardTypesForTesting(),
            (std::vector<std::string>{"audio/midi", "audio/wav", "audio/x-wav"}));
  std::string midi, wave;
  ASSERT_TRUE(NSLumShell::ReadClipboardForTesting("audio/midi", midi));
  ASSERT_TRUE(NSLumShell::ReadClipboardForTesting("audio/wav", wave));
  // One note for each exported slice; this equality holds as long as the file has no more than
  // kCopyLoopMaxNotes slices.
  EXPECT_EQ(CountNotes(midi, folder), document->GetExportSliceCount());
  // The WAVE data holds the loop's frames exactly.
  const std::string path = folder / "copy.wav";
  NSSoundTest::WriteFileBytes(path, std::vector<std::uint8_t>(wave.begin(), wave.end()));
  const std::vector<double> decoded = NSSoundTest::DecodeWithSox(path);
  const CABCWaveSample& sample = document->GetWaveSample();
  const std::int32_t start = document->GetLoopStart();
  const std::int32_t frames = document->GetLoopEnd() - start;
  // The size is asserted before the loop below, which would otherwise index past the end of a
  // short decode.
  ASSERT_EQ(decoded.size(), static_cast<std::size_t>(frames) * 2);
  int mismatches = 0;
  for (std::int32_t i = 0; i < frames; ++i)
    for (int c = 1; c <= 2; ++c)
      mismatches += sample.Get24BitFrame(start + i, c) != decoded[static_cast<std::size_t>(2 * i + c - 1)];
  EXPECT_EQ(mismatches, 0);
}

TEST_F(DocumentActions, ALoopRangePastTheSampleCopiesOnlyTheSample) {
  auto document = OpenSliceLoopFile();
  const std::int32_t frames = document->GetWaveSample().GetFrameCount();
  // Asks for a loop end 200000 frames past the sample. WriteLoopWave uses the document's loop end
  // as it finds it, so the limit has to be in force before the copy starts.
  NSDocumentUndoableAK::SetLoopRange(*document, 0, frames + 200000);
  NSDocumentAK::CopyLoop(*document);
  std::string wave;
  ASSERT_TRUE(NSLumShell::ReadClipboardForTesting("audio/wav", wave));
  const std::string path = folder / "copy.wav";
  NSSoundTest::WriteFileBytes(path, std::vector<std::uint8_t>(wave.begin(), wave.end()));
  EXPECT_EQ(NSSoundTest::DecodeWithSox(path).size(), static_cast<std::size_t>(frames) * 2);
}

TEST_F(DocumentActions, ManySlicesGiveNinetyTwoNotes) {
  NSSliceFileWriters::TQLP2File file = NSSliceFileWriters::MakeQLP2Loop(1, 3, 120 * 400);
  file.slices.clear();
  // Replaces the helper's slices with 120 that lie end to end, 400 frames each: the last starts at
  // 47600 and ends at 48000, the length given above.
  for (std::uint32_t i = 0; i < 120; ++i) file.slices.push_back({i * 400, 400, 20000, 0x04});
  const NSSliceFileWriters::TBytes bytes = file.Bytes();
  NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(bytes.size()), bytes.data());
  CSniporaFile reader(media);
  std::unique_ptr<CABCWaveSample> sample(reader.ReadSampleData(nullptr));
  CSniporaDocument document(sample, u"Many.ql2", media);
  // Makes sure that all 120 slices would be exported, so the 92 below can come from nothing but
  // the cap.
  ASSERT_EQ(document.GetExportSliceCount(), 120);
  NSDocumentAK::CopyLoop(document);
  std::string midi;
  ASSERT_TRUE(NSLumShell::ReadClipboardForTesting("audio/midi", midi));
  EXPECT_EQ(CountNotes(midi, folder), 92);
}

TEST_F(DocumentActions, StopKeepsTheClipboardAndShowsNothing) {
  auto document = OpenSliceLoopFile();
  // The text is a marker: if it is still the sole type afterwards, the copy did not reach the
  // clipboard.
  NSLumShell::SetClipboardTextForTesting("before");
  PressStopAtOnce();
  // Returns normally, because CopyLoop absorbs the stop; an exception here would fail the test.
  NSDocumentAK::CopyLoop(*document);
  EXPECT_TRUE(NSLumShellFake::GetRecord().alerts.empty());
  EXPECT_EQ(NSLumShell::GetClipboardTypesForTesting(), (std::vector<std::string>{"text/plain"}));
}

TEST_F(DocumentActions, WithoutALoopLengthNothingIsCopied) {
  // Opens a plain sound file, so the length question comes up; the answer set below cancels it.
  auto document = OpenWave();
  NSLumShell::SetClipboardTextForTesting("before");
  fApplication.SetNoLengthAnswer(NSSniporaTesting::CApplicationServicesFake::kCancel);
  // A plain sound file has no length of its own.
  ASSERT_EQ(document->GetBars(), 0);
  ASSERT_EQ(document->GetBeats(), 0);
  // The cancelled question reaches the caller as XSilentAbort, before anything is rendered or put
  // on the clipboard.
  EXPECT_THROW(NSDocumentAK::CopyLoop(*document), NSVorlith::XSilentAbort);
  EXPECT_EQ(NSLumShell::GetClipboardTypesForTesting(), (std::vector<std::string>{"text/plain"}));
  // Bars and beats need a length as well; cancelled, the unit stays.
  const std::int32_t unit = document->GetRulerUnit();
  // This relies on the current unit being a different one; otherwise SetRulerUnit would return
  // before asking for a length.
  EXPECT_THROW(NSDocumentAK::SetRulerUnit(*document, kRulerUnitBarsAndBeats), NSVorlith::XSilentAbort);
  EXPECT_EQ(document->GetRulerUnit(), unit);
  // Given a length, the copy goes on.
  fApplication.SetNoLengthAnswer(2);
  NSDocumentAK::CopyLoop(*document);
  // One MIDI type and two WAVE types, in place of the single text type.
  EXPECT_EQ(NSLumShell::GetClipboardTypesForTesting().size(), 3u);
}

// A medium whose reads fail.
class CFailingMedia final : public NSCorvane::COwnedMemoryMedia {
 public:
  // Holds four bytes, so its size can be told and is not zero; the failure comes with the reading
  // itself.
  CFailingMedia() : COwnedMemoryMedia(std::int64_t(4), "RIFF") {}
  void DoReadAt(std::int64_t, std::int64_t, void*) override { throw NSVorlith::XRead("disk gone"); }
};

TEST_F(DocumentActions, TheSupplierAnswersAndNeverThrows) {
  auto midi = std::make_shared<NSCorvane::COwnedMemoryMedia>(std::int64_t(4), "MThd");
  std::shared_ptr<NSCorvane::COwnedMemoryMedia> wave = std::make_shared<CFailingMedia>();
  // The supplier lives on the stack because it isn't handed to the shell here. The test takes the
  // shell's part and owns the readers it gets back.
  NSDocumentAK::CLoopDataSupplier supplier(midi, wave, nullptr);
  NSLumShell::TResult result = 0;
  EXPECT_EQ(supplier.GetData(u"AIFF", &result), nullptr);
  // 12004 is what GetData reports as kLogicError for a name it doesn't know, and 12000 below is
  // kOK.
  EXPECT_EQ(result, 12004);
  std::unique_ptr<NSLumShell::IData> reader(supplier.GetData(u"MIDI", &result));
  ASSERT_EQ(result, 12000);
  ASSERT_TRUE(reader->HasData());
  char bytes[4] = {};
  EXPECT_EQ(reader->ReadBytes(0, 4, bytes), 12000);
  EXPECT_EQ(std::string(bytes, 4), "MThd");
  // The third flavour is never filled.
  std::unique_ptr<NSLumShell::IData> third(supplier.GetData(u"QLP2", &result));
  // A null medium isn't an error for GetData: the reader exists and says it has no data, and an
  // attempt to read from it gives an error code.
  EXPECT_EQ(result, 12000);
  EXPECT_FALSE(third->HasData());
  EXPECT_NE(third->ReadBytes(0, 1, bytes), 12000);
  // A medium that fails answers a code, never an exception.
  std::unique_ptr<NSLumShell::IData> failing(supplier.GetData(u"WAVE", &result));
  // Starts out as the success code, so the check below passes only if ReadBytes returned something
  // else.
  NSLumShell::TResult read = 12000;
  EXPECT_NO_THROW(read = failing->ReadBytes(0, 4, bytes));
  EXPECT_NE(read, 12000);
}

TEST_F(DocumentActions, TheSameEditToolTellsNobody) {
  auto document = OpenSliceLoopFile();
  NSDocumentTesting::CRecordingListener listener;
  document->AddListener(&listener);
  // Setting the current tool again returns before any change is made, hence the empty record.
  NSDocumentAK::SetEditTool(*document, document->GetEditTool());
  EXPECT_EQ(listener.Take(), "");
  // The initial tool must not be kEditToolLast, or this call would return early as well and the
  // listener would hear nothing.
  NSDocumentAK::SetEditTool(*document, kEditToolLast);
  EXPECT_EQ(document->GetEditTool(), kEditToolLast);
  EXPECT_NE(listener.Take().find('V'), std::string::npos);
  // The tool has changed, yet there is nothing to undo, because the attributes are applied outside
  // the undo history.
  EXPECT_FALSE(document->CanUndo());
  // The listener is declared after the document and so is destroyed first; it has to be removed
  // while it still exists.
  document->RemoveListener(&listener);
}

// The main window as the save-as dialog's listener.
class CWindowStandIn final : public NSLumShell::ISaveAsDialogListener {
 public:
  // Copies the path and the kind's name into strings, so the test can compare them after the
  // dialog call has ended.
  NSLumShell::TResult OnSave(const char* path, const NSLumShell::TSaveAsFileKind& kind) override {
    saved = path;
    kindName = kind.displayName;
    return 12000;
  }
  NSLumShell::TResult OnCancel() override {
    ++cancels;
    return 12000;
  }
  std::string saved;
  std::u16string kindName;
  int cancels = 0;
};
// The finder is a plain function pointer and can't carry state, so the test hands it the window
// and the shown document through these globals.
CWindowStandIn* gWindow = nullptr;
const CSniporaDocument* gShown = nullptr;
// Recognises the document by its address and leaves the dialog parent null, which
// FindWindowOfDocument accepts.
bool FindStandIn(const CSniporaDocument& document, NSDocumentAK::TDocumentWindowRef& window) {
  if (&document != gShown) return false;
  window.fSaveAsListener = gWindow;
  return true;
}

// Plays the user in the save-as dialog: it records what the dialog offered and returns the answer
// prepared by the test.
class CSaveAs final : public NSLumShell::ISaveAsResponder {
 public:
  NSLumShell::TSaveAsAnswer AnswerSaveAs(const std::u16string& p, const std::u16string& n,
                                         const std::vector<std::u16string>& f) override {
    prompt = p;
    name = n;
    filters = f;
    return answer;
  }
  NSLumShell::TSaveAsAnswer answer;
  std::u16string prompt, name;
  std::vector<std::u16string> filters;
};

TEST_F(DocumentActions, BeginExportAsksWhereWithTheExportKinds) {
  auto document = OpenSliceLoopFile();
  CWindowStandIn window;
  gWindow = &window;
  gShown = document.get();
  NSDocumentAK::SetDocumentWindowFinder(&FindStandIn);
  CSaveAs saveAs;
  // The kind index counts from 0, so 1 picks the second filter, AIFF, although the proposed name
  // ends in ".mid".
  saveAs.answer = {true, folder / "Loop.aif", 1, ""};
  NSLumShell::SetSaveAsResponder(&saveAs);
  NSDocumentAK::BeginExport(*document);
  EXPECT_EQ(saveAs.prompt, u"Export the loop as:");
  // The document's own extension has given way to the MIDI extension from the preferences.
  EXPECT_EQ(saveAs.name, u"Loop.mid");
  // One filter for each export kind, in the order in which BeginExport passes them.
  EXPECT_EQ(saveAs.filters,
            (std::vector<std::u16string>{u"MIDI file (*.mid *.midi)", u"AIFF file (*.aif *.aiff)",
                                         u"WAVE file (*.wav *.wave)", u"SoundFont 2 bank (*.sf2)",
                                         u"AKP sampler program (*.akp)"}));
  EXPECT_EQ(window.saved, folder / "Loop.aif");
  EXPECT_EQ(window.kindName, u"AIFF file");
  // The same dialog, now cancelled: BeginExport returns normally and the window hears OnCancel.
  saveAs.answer.save = false;
  NSDocumentAK::BeginExport(*document);
  EXPECT_EQ(window.cancels, 1);
  // A document no window shows has nobody to hear the answer.
  gShown = nullptr;
  // With no window found, the exception comes before the dialog is run.
  EXPECT_THROW(NSDocumentAK::BeginExport(*document), NSVorlith::XIllegalCallSequence);
  // The responder and the finder outlast this test, while the objects they lead to are locals, so
  // both are cleared.
  NSLumShell::SetSaveAsResponder(nullptr);
  NSDocumentAK::SetDocumentWindowFinder(nullptr);
}

TEST_F(DocumentActions, NothingToExportSaysSo) {
  // Two slices before the loop, which the full gate ends before the loop starts.
  NSSliceFileWriters::TQLP2File file = NSSliceFileWriters::MakeQLP2Loop(1, 3, 40000);
  // The slices cover frames 0 to 2000, far ahead of the loop start at 30000.
  file.slices = {{0, 1000, 20000, 0x04}, {1000, 1000, 20000, 0x04}};
  file.loopStart = 30000;
  file.loopEnd = 40000;
  const NSSliceFileWriters::TBytes bytes = file.Bytes();
  NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(bytes.size()), bytes.data());
  CSniporaFile reader(media);
  std::unique_ptr<CABCWaveSample> sample(reader.ReadSampleData(nullptr));
  CSniporaDocument document(sample, u"Quiet.ql2", media);
  NSDocumentUndoableAK::SetGate(document, 999);
  // Confirms the precondition: the file does have slices, but none is left to export from the
  // loop.
  ASSERT_EQ(document.GetExportSliceCount(), 0);
  EXPECT_THROW(NSDocumentAK::BeginExport(document), NSVorlith::XSilentAbort);
  // The single alert comes from BeginExport, which shows it before raising XSilentAbort.
  ASSERT_EQ(NSLumShellFake::GetRecord().alerts.size(), 1u);
  EXPECT_EQ(NSLumShellFake::GetRecord().alerts[0].title, u"Nothing to export");
  // Copy Loop of such a loop: an empty MIDI flavour and the full WAVE data.
  NSDocumentAK::CopyLoop(document);
  std::string midi, wave;
  ASSERT_TRUE(NSLumShell::ReadClipboardForTesting("audio/midi", midi));
  // The MIDI type is still readable, just without bytes, because CopyLoop skips the MIDI writer
  // when no slice is exported.
  EXPECT_TRUE(midi.empty());
  ASSERT_TRUE(NSLumShell::ReadClipboardForTesting("audio/wav", wave));
  // The loop has 40000 - 30000 = 10000 frames of two bytes, 20000 bytes in all; the WAVE header
  // makes the file larger than that.
  EXPECT_GT(wave.size(), 10000u * 2);  // the loop's frames, 16-bit mono
}

}  // namespace
