// The document and its undoable operations, on a loop opened from a
// slice-loop file and on one opened from a WAVE file.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "document/DocumentChanges.h"
#include "document/DocumentUndoableAK.h"
#include "document/SampleOperations.h"
#include "document/tests/DocumentTestSupport.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/resources/ResourceID.h"

using namespace NSSnipora;
using namespace NSSnipora::NSDocumentUndoableAK;
using namespace NSDocumentTesting;

namespace {

// Returns a copy, so the slice stays usable after an edit installs another sequence. Begin() is
// dereferenced without a check, so the document must hold at least one slice.
CSlice FirstSlice(const CSniporaDocument& d) { return *d.GetSliceSequence().Begin(); }

// Walks the slices in sequence order and returns a copy of the first one that is above the
// threshold and has the wanted selection state. When none matches it falls back to the first slice
// of all, which may be hidden or in the other selection state, so a caller that depends on the
// match has to make sure of it beforehand.
CSlice FirstVisibleSlice(const CSniporaDocument& d, bool selected) {
  const CSliceSequence& s = d.GetSliceSequence();
  for (auto it = s.Begin(); it != s.End(); ++it)
    if (s.IsSliceAboveThreshold(*it) && it->IsSelected() == selected) return *it;
  return FirstSlice(d);
}

// What an operation names: the values it must change, read from a document.
using TValues = std::vector<int64_t>;
using TProbe = std::function<TValues(const CSniporaDocument&)>;

// One row of the table that EveryOperation runs. The order is prepare, a first probe, run, then a
// second probe that must differ from the first. The step number is looked up in string list 129
// and compared with the document's undo name. A row that needs no setup leaves prepare out and
// gets the empty default.
struct TOperation {
  const char* name;
  std::function<void(CSniporaDocument&)> run;
  uint16_t step;  // the string of the step name it records
  TProbe probe;
  // What the operation needs first, as steps of their own.
  std::function<void(CSniporaDocument&)> prepare = [](CSniporaDocument&) {};
};

// Builds a probe from a list of getters. The member pointers are captured by value, so the probe
// can stay in the table long after this call has returned. Flags become 0 or 1. When a document
// reports 2 bars and 1 beat, Read(&D::GetBars, &D::GetBeats) yields {2, 1}.
template <class... TGetters>
TProbe Read(TGetters... getters) {
  // The braces matter: they list the elements. With parentheses, a single getter that returned
  // 40000 would give a vector of 40000 zeros instead of one holding 40000.
  return [=](const CSniporaDocument& d) { return TValues{int64_t((d.*getters)())...}; };
}

// Collects one value per slice in sequence order, hidden slices included. An inserted or deleted
// slice therefore changes the length of the result, and comparing two results notices it even if
// the remaining values are equal.
TValues Slices(const CSniporaDocument& d, const std::function<int64_t(const CSlice&)>& field) {
  TValues values;
  const CSliceSequence& s = d.GetSliceSequence();
  for (auto it = s.Begin(); it != s.End(); ++it) values.push_back(field(*it));
  return values;
}
TValues SlicePositions(const CSniporaDocument& d) {
  return Slices(d, [](const CSlice& s) { return s.GetPosition(); });
}
// Serves the muting and locking rows, and the insertion row as well, since one more slice makes
// the list longer.
TValues SliceStates(const CSniporaDocument& d) {
  return Slices(d, [](const CSlice& s) { return s.GetState(); });
}
// Selection is read through its own getter and not through the state value, so the selecting rows
// need this probe rather than SliceStates.
TValues SliceSelection(const CSniporaDocument& d) {
  return Slices(d, [](const CSlice& s) { return s.IsSelected() ? 1 : 0; });
}
// Describes the format and length of the sample but not its contents. That is enough for cropping
// and converting: a stereo loop made mono turns the third value from 2 into 1, and a crop shortens
// the fourth.
TValues SampleShape(const CSniporaDocument& d) {
  const CABCWaveSample& w = d.GetWaveSample();
  return {w.GetSampleRate(), w.GetBitDepth(), w.IsStereo() ? 2 : 1, w.GetFrameCount()};
}
// Reads each 97th frame of the first channel at 16 bits, so 44100 frames give 455 values. That
// suffices to see that an operation altered the sound as a whole, but a change between the chosen
// frames or below one 16-bit unit goes unnoticed. The exact comparison of all frames is left to
// TSnapshot.
TValues SampleFrames(const CSniporaDocument& d) {
  const CABCWaveSample& w = d.GetWaveSample();
  TValues frames;
  for (int32_t i = 0; i < w.GetFrameCount(); i += 97) frames.push_back(w.Get16BitFrame(i, 1));
  return frames;
}

// The effect switches act only on an active preview.
void WithPreview(CSniporaDocument& d) {
  // The check is needed because the call is a toggle: on a loop whose preview is active already it
  // would switch it off. On a WAVE loop without a length the toggle first asks for one, so an
  // answer must have been set or it throws.
  if (!d.IsPreviewActive()) TogglePreview(d);
}

// The list is built on the first call and then kept, so the size used to register the tests and
// the index used inside a running test refer to the same rows.
const std::vector<TOperation>& Operations() {
  using D = CSniporaDocument;
  // Each row must set a value different from the one that either kind of loop has after prepare,
  // or the second probe equals the first and the test fails. The names become parts of test names,
  // so they have to be unique and made of letters, digits or underscores; that is why the three
  // ConvertSampleFormat rows carry suffixes although they record the same step.
  static const std::vector<TOperation> operations = {
      {"SetLoopRange", [](auto& d) { SetLoopRange(d, 1000, 40000); }, 4014,
       Read(&D::GetLoopStart, &D::GetLoopEnd)},
      {"SetLoopEnd", [](auto& d) { SetLoopEnd(d, 40000); }, 4013, Read(&D::GetLoopEnd)},
      {"SetLoopStart", [](auto& d) { SetLoopStart(d, 1000); }, 4012, Read(&D::GetLoopStart)},
      {"SetLoopLength", [](auto& d) { SetLoopLength(d, 2, 1); }, 4024, Read(&D::GetBars, &D::GetBeats)},
      {"SetTimeSignature", [](auto& d) { SetTimeSignature(d, 3, 4); }, 4023,
       [](const D& d) {
         // The time signature comes back through two reference arguments, so Read, which needs
         // getters that return their value, can't build this probe.
         int32_t n = 0, m = 0;
         d.GetTimeSignature(n, m);
         return TValues{n, m};
       }},
      {"SetPitch", [](auto& d) { SetPitch(d, 300); }, 4026, Read(&D::GetPitch)},
      {"SetPreviewTempo", [](auto& d) { SetPreviewTempo(d, 95000); }, 4027, Read(&D::GetPreviewTempo)},
      {"ToggleSilenceSelected", [](auto& d) { ToggleSilenceSelected(d); }, 4021,
       Read(&D::IsSilenceSelectedOn)},
      {"ToggleTransmitAsSlices", [](auto& d) { ToggleTransmitAsSlices(d); }, 4020,
       Read(&D::GetTransmitAsSlices)},
      {"TogglePreview", [](auto& d) { TogglePreview(d); }, 4022, Read(&D::IsPreviewOn)},
      {"SetEnvelopeOn", [](auto& d) { SetEnvelopeOn(d); }, 4028, Read(&D::IsEnvelopeOn), WithPreview},
      {"SetEnvelopeAttack", [](auto& d) { SetEnvelopeAttack(d, 77); }, 4030, Read(&D::GetEnvelopeAttack)},
      {"SetEnvelopeDecay", [](auto& d) { SetEnvelopeDecay(d, 88); }, 4031, Read(&D::GetEnvelopeDecay)},
      {"SetEnvelopeStretch", [](auto& d) { SetEnvelopeStretch(d, 9); }, 4032, Read(&D::GetEnvelopeStretch)},
      {"SetEnvelopeAll", [](auto& d) { SetEnvelopeAll(d, 10, 20, 30); }, 4029,
       Read(&D::GetEnvelopeAttack, &D::GetEnvelopeDecay, &D::GetEnvelopeStretch)},
      {"SetProcessingGain", [](auto& d) { SetProcessingGain(d, 500); }, 4033, Read(&D::GetProcessingGain)},
      {"SetCompressorOn", [](auto& d) { SetCompressorOn(d); }, 4034, Read(&D::IsCompressorOn), WithPreview},
      {"SetCompressorThreshold", [](auto& d) { SetCompressorThreshold(d, 11); }, 4036,
       Read(&D::GetCompressorThreshold)},
      {"SetCompressorRatio", [](auto& d) { SetCompressorRatio(d, 12); }, 4037, Read(&D::GetCompressorRatio)},
      {"SetCompressorAttack", [](auto& d) { SetCompressorAttack(d, 13); }, 4038,
       Read(&D::GetCompressorAttack)},
      {"SetCompressorRelease", [](auto& d) { SetCompressorRelease(d, 14); }, 4039,
       Read(&D::GetCompressorRelease)},
      {"SetCompressorAll", [](auto& d) { SetCompressorAll(d, 1, 2, 3, 4); }, 4035,
       Read(&D::GetCompressorThreshold, &D::GetCompressorRatio, &D::GetCompressorAttack,
            &D::GetCompressorRelease)},
      {"SetEqOn", [](auto& d) { SetEqOn(d); }, 4040, Read(&D::IsEqOn), WithPreview},
      {"SetEqAll", [](auto& d) { SetEqAll(d, 40, 300, 900, -200, 6000, 1100, 300, 16000); }, 4041,
       Read(&D::GetEqLowCut, &D::GetEqLowFrequency, &D::GetEqLowQ, &D::GetEqLowGain, &D::GetEqHighFrequency,
            &D::GetEqHighQ, &D::GetEqHighGain, &D::GetEqHighCut)},
      {"SetEqLowCut", [](auto& d) { SetEqLowCut(d, 45); }, 4042, Read(&D::GetEqLowCut)},
      {"SetEqLowFrequency", [](auto& d) { SetEqLowFrequency(d, 250); }, 4043, Read(&D::GetEqLowFrequency)},
      {"SetEqLowQ", [](auto& d) { SetEqLowQ(d, 700); }, 4044, Read(&D::GetEqLowQ)},
      {"SetEqLowGain", [](auto& d) { SetEqLowGain(d, -100); }, 4045, Read(&D::GetEqLowGain)},
      {"SetEqHighFrequency", [](auto& d) { SetEqHighFrequency(d, 7000); }, 4046,
       Read(&D::GetEqHighFrequency)},
      {"SetEqHighQ", [](auto& d) { SetEqHighQ(d, 1500); }, 4047, Read(&D::GetEqHighQ)},
      {"SetEqHighGain", [](auto& d) { SetEqHighGain(d, 100); }, 4048, Read(&D::GetEqHighGain)},
      {"SetEqHighCut", [](auto& d) { SetEqHighCut(d, 15000); }, 4049, Read(&D::GetEqHighCut)},
      {"SetSensitivity", [](auto& d) { SetSensitivity(d, 90); }, 4061, Read(&D::GetSensitivity)},
      {"SetGate", [](auto& d) { SetGate(d, 500); }, 4062, Read(&D::GetGate)},
      {"InsertLockedSlice", [](auto& d) { InsertLockedSlice(d, 5000); }, 4055, SliceStates},
      {"ToggleSliceMuted", [](auto& d) { ToggleSliceMuted(d, FirstVisibleSlice(d, false)); }, 4056,
       SliceStates},
      {"ToggleSliceLocked", [](auto& d) { ToggleSliceLocked(d, FirstVisibleSlice(d, false)); }, 4057,
       SliceStates},
      {"SetSelectedSlicesMuted", [](auto& d) { SetSelectedSlicesMuted(d, true); }, 4069, SliceStates,
       [](auto& d) { SelectAllSlices(d); }},
      {"SetSelectedSlicesLocked", [](auto& d) { SetSelectedSlicesLocked(d, true); }, 4065, SliceStates,
       [](auto& d) { SelectAllSlices(d); }},
      {"DeleteSelectedSlices", [](auto& d) { DeleteSelectedSlices(d); }, 4058, SlicePositions,
       [](auto& d) { SelectSlice(d, FirstVisibleSlice(d, false), true); }},
      {"SelectSlice", [](auto& d) { SelectSlice(d, FirstVisibleSlice(d, false), false); }, 4050,
       SliceSelection},
      {"DeselectSlice", [](auto& d) { DeselectSlice(d, FirstVisibleSlice(d, true)); }, 4064, SliceSelection,
       [](auto& d) { SelectSlice(d, FirstVisibleSlice(d, false), false); }},
      {"MoveSlice",
       [](auto& d) {
         SelectSliceBeforeMove(d, FirstVisibleSlice(d, false));
         // The slice is looked up again because the copy handed to the selecting call was taken
         // while it was still unselected.
         CSlice s = FirstVisibleSlice(d, true);
         MoveSlice(d, s, s.GetPosition() + 300);
       },
       4054, SlicePositions},
      {"SelectAllSlices", [](auto& d) { SelectAllSlices(d); }, 4052, SliceSelection},
      {"InvertSliceSelection", [](auto& d) { InvertSliceSelection(d); }, 4053, SliceSelection},
      {"RubberBand",
       [](auto& d) {
         // The result of starting the band has to be passed on to the range selection that
         // follows. In the slice-loop file the range from 0 to 20000 takes in the slices at 2000
         // and 13000 and leaves those at 24000 and 35000 outside.
         const auto kept = BeginSliceRangeSelection(d, false);
         SelectSlicesInRange(d, 0, 20000, kept);
       },
       4051, SliceSelection},
      // A transient whose slice was deleted is found again.
      {"ReanalyzeAndMergeSlices", [](auto& d) { ReanalyzeAndMergeSlices(d); }, 4059, SlicePositions,
       [](auto& d) {
         SelectSlice(d, FirstVisibleSlice(d, false), false);
         // Closes the selection's step so that the deletion becomes a step of its own. The
         // deletion's step is closed by the test, right after prepare returns.
         CloseUndoStep(d);
         DeleteSelectedSlices(d);
       }},
      {"AddSlicesAtGrid", [](auto& d) { AddSlicesAtGrid(d); }, 4060, SlicePositions},
      {"RemoveDC", [](auto& d) { RemoveDC(d); }, 4004, SampleFrames},
      {"CropLoop", [](auto& d) { CropLoop(d); }, 4003, SampleShape,
       [](auto& d) { SetLoopRange(d, 1500, 30000); }},
      {"ConvertSampleFormatDown", [](auto& d) { ConvertSampleFormat(d, 22050, 16); }, 4002, SampleShape},
      {"ConvertSampleFormatUp", [](auto& d) { ConvertSampleFormat(d, 48000, 24); }, 4002, SampleShape},
      {"ConvertSampleFormatDepth", [](auto& d) { ConvertSampleFormat(d, 44100, 16); }, 4002, SampleShape},
      {"ConvertToMono", [](auto& d) { ConvertToMono(d, kMonoAverage); }, 4001, SampleShape},
      {"Normalize", [](auto& d) { Normalize(d); }, 4000, SampleFrames},
  };
  return operations;
}

// The parameter is a loop kind and an index into Operations(). The test body and the name
// generator both look the row up by that index.
class EveryOperation : public DocumentTest,
                       public ::testing::WithParamInterface<std::tuple<ELoopKind, size_t>> {};

// Each operation changes the values it names and records its own step name;
// undo back to where the operation started restores every parameter, slice
// and sample frame, and redo restores the result.
TEST_P(EveryOperation, ChangesItsValueAsItsStepAndUndoAndRedoRestoreTheStates) {
  // Has to come before prepare and run. A WAVE loop starts without a length, and operations such
  // as TogglePreview and AddSlicesAtGrid ask for one; left unanswered, the question counts as
  // cancelled and the operation would do nothing or throw.
  fApplication.SetNoLengthAnswer(1);
  auto document = Open(std::get<0>(GetParam()));
  const TOperation& operation = Operations()[std::get<1>(GetParam())];
  operation.prepare(*document);
  // Without this the operation could merge into the last step that prepare left open, and undoing
  // it would also take back the preparation.
  CloseUndoStep(*document);
  const TSnapshot before(*document);
  const TValues named = operation.probe(*document);
  // Taken after prepare, so the undo loop below stops at the prepared state and not at the freshly
  // opened document.
  const uint64_t start = document->GetUndoHistory().GetPosition();
  operation.run(*document);
  CloseUndoStep(*document);
  const TSnapshot after(*document);
  const uint64_t end = document->GetUndoHistory().GetPosition();
  // An operation may record more than one step, so the test asks for progress and not for exactly
  // one. AddSlicesAtGrid on a WAVE loop, for instance, records the loop length and then the grid,
  // and both loops below then run twice.
  EXPECT_GT(end, start);
  EXPECT_NE(operation.probe(*document), named);
  // Undo names the latest step, so where several were recorded this checks the operation's own
  // step and not the loop length recorded ahead of it.
  EXPECT_EQ(document->GetUndoName(),
            NSLumShellUtils::GetResourceString(NSCorvane::MakeStringResourceID(129, operation.step)));
  while (document->GetUndoHistory().GetPosition() > start) document->Undo();
  // A new snapshot is compared whole, which also catches an undo that restores the probed value
  // but leaves something else altered, such as a slice or the right channel.
  EXPECT_EQ(TSnapshot(*document), before);
  EXPECT_EQ(operation.probe(*document), named);
  while (document->GetUndoHistory().GetPosition() < end) document->Redo();
  EXPECT_EQ(TSnapshot(*document), after);
}

// Combine pairs both kinds of loop with each index, so a row added to the table gets its two tests
// without any change here.
INSTANTIATE_TEST_SUITE_P(BothLoops, EveryOperation,
                         ::testing::Combine(::testing::Values(ELoopKind::kSliceLoopFile, ELoopKind::kWave),
                                            ::testing::Range(size_t(0), Operations().size())),
                         [](const auto& info) {
                           // Googletest requires these names to be unique. The pitch row, for
                           // example, appears as SliceLoopFile_SetPitch and as Wave_SetPitch.
                           return std::string(LoopKindName(std::get<0>(info.param))) + "_" +
                                  Operations()[std::get<1>(info.param)].name;
                         });

// ---------------------------------------------------------------- notifications

TEST_F(DocumentTest, ListenersHearWhatEachKindOfChangeTouches) {
  auto document = OpenSliceLoopFile();
  CRecordingListener listener;
  document->AddListener(&listener);
  // A listener that was just added has heard nothing yet, so the first call delivers all seven
  // notifications in a fixed order. The second call finds nothing new and stays silent.
  document->NotifyListeners();
  EXPECT_EQ(listener.Take(), "PSWVUNB");
  document->NotifyListeners();
  EXPECT_EQ(listener.Take(), "");

  // The cases share one document and depend on their order: Undo takes back the SelectAllSlices
  // before it, Redo brings it back, and the first Stop needs the PlayLoop ahead of it. The letters
  // are compared in the order of the calls. N appears in none of them; a newly opened document
  // reports itself as modified from the start.
  const std::vector<std::pair<std::string, std::function<void(CSniporaDocument&)>>> cases = {
      {"PU", [](auto& d) { SetPitch(d, 100); }},
      {"PU", [](auto& d) { SetProcessingGain(d, 900); }},
      {"PVU", [](auto& d) { SetLoopLength(d, 2, 0); }},
      {"PVU", [](auto& d) { SetTimeSignature(d, 3, 4); }},
      {"PSVUB", [](auto& d) { SetLoopStart(d, 1000); }},
      {"PSVU", [](auto& d) { SetLoopEnd(d, 40000); }},
      {"PSU", [](auto& d) { ToggleSilenceSelected(d); }},
      {"PSU", [](auto& d) { SetSensitivity(d, 70); }},
      {"SU", [](auto& d) { SelectAllSlices(d); }},
      {"SU", [](auto& d) { d.Undo(); }},
      {"SU", [](auto& d) { d.Redo(); }},
      {"B", [](auto& d) { d.SetPlayPosition(5000); }},
      {"BB", [](auto& d) { d.PlayLoop(); }},
      {"B", [](auto& d) { d.Stop(); }},
      // Stopped already, Stop rewinds the cursor: no playback ends, but the
      // cursor moved.
      {"B", [](auto& d) { d.Stop(); }},
      {"V",
       [](auto& d) {
         // View attributes are read as a whole, altered in one place and put back through a
         // change. Applying the transaction without undo is what keeps U out of the expected
         // letters.
         TDocumentViewAndEditAttributes a = d.GetViewAndEditAttributes();
         a.SetEditTool(687);
         NSUndoPackage::VTransaction transaction;
         transaction.Execute(new CDocumentViewAndEditAttributesChange(d, a));
         d.ApplyChangesWithoutUndo(transaction);
       }},
  };
  for (const auto& [expected, change] : cases) {
    change(*document);
    EXPECT_EQ(listener.Take(), expected);
  }
  EXPECT_EQ(document->GetEditTool(), 687);
  // The listener is declared after the document and is therefore destroyed first. Removing it here
  // keeps the document from holding a pointer to a listener that is gone.
  document->RemoveListener(&listener);
}

TEST_F(DocumentTest, ConstructionTakesTheFilesSettingsAndName) {
  auto document = OpenSliceLoopFile();
  // The document was made with the name Loop.ql2; the extension is dropped.
  EXPECT_EQ(document->GetName(), u"Loop");
  EXPECT_EQ(document->GetSensitivity(), 50);
  EXPECT_EQ(document->GetBars(), 1);
  EXPECT_TRUE(document->IsPreviewOn());
  // The count covers the whole sequence, so the hidden slice among the four written to the file is
  // included.
  EXPECT_EQ(document->GetSliceSequence().GetSliceCount(), 4);
  EXPECT_TRUE(document->HasPlayableSlices());
  EXPECT_FALSE(document->CanUndo());
  // A new document counts as modified although construction recorded no undo step, so the two
  // answers must not be derived from each other.
  EXPECT_TRUE(document->IsModified());
  EXPECT_NE(document->GetWaveSample().GetPreview(), nullptr);
}

TEST_F(DocumentTest, ExportFiguresComeFromAnExporterOfTheLoop) {
  auto document = OpenSliceLoopFile();
  std::optional<CExporter> exporter;
  document->ConstructExporter(exporter);
  ASSERT_TRUE(exporter.has_value());
  const int32_t count = document->GetExportSliceCount();
  EXPECT_EQ(count, exporter->GetSampleCount());
  EXPECT_GT(count, 0);
  // Read after GetExportSliceCount on purpose: the cached figure is expected to agree once the
  // count has been worked out.
  EXPECT_EQ(document->GetCachedExportSliceCount(), count);
  EXPECT_EQ(document->GetExportDataSize(), 2 * exporter->GetTotalFrameCount());
  ToggleTransmitAsSlices(*document);
  // With slice transmission toggled, the same loop goes out as a single piece, so the count has to
  // be worked out anew after the edit.
  EXPECT_EQ(document->GetExportSliceCount(), 1);
}

// ---------------------------------------------------------------- undo steps

TEST_F(DocumentTest, AKnobGestureIsOneUndoStep) {
  auto document = OpenSliceLoopFile();
  const int32_t original = document->GetPitch();
  // Fifty calls, from 10 to 500, stand for one turn of the knob. They merge because nothing closes
  // the step between them.
  for (int32_t cents = 10; cents <= 500; cents += 10) SetPitch(*document, cents);
  CloseUndoStep(*document);
  EXPECT_EQ(document->GetUndoHistory().GetStepCount(), 1u);
  // The step was closed, so this second turn of thirty calls, from 490 down to 200, starts a new
  // step instead of extending the first.
  for (int32_t cents = 490; cents >= 200; cents -= 10) SetPitch(*document, cents);
  CloseUndoStep(*document);
  EXPECT_EQ(document->GetUndoHistory().GetStepCount(), 2u);
  EXPECT_EQ(document->GetUndoName(), u"Pitch");
  document->Undo();
  // A merged step returns to the value from before its first call: 500, where the second turn
  // began, and not 210, the value just before the last call.
  EXPECT_EQ(document->GetPitch(), 500);
  document->Undo();
  EXPECT_EQ(document->GetPitch(), original);
  EXPECT_EQ(document->GetRedoName(), u"Pitch");
}

TEST_F(DocumentTest, SelectingAndDraggingASliceIsOneStep) {
  auto document = OpenSliceLoopFile();
  const TSnapshot before(*document);
  const CSlice grabbed = FirstVisibleSlice(*document, false);
  SelectSliceBeforeMove(*document, grabbed);
  for (int32_t offset = 100; offset <= 500; offset += 100) {
    // Each move changes the slice's position, so the copy from the previous round no longer
    // describes it. It is found again as the visible slice that is selected.
    const CSlice current = FirstVisibleSlice(*document, true);
    // Offsets count from where the slice was grabbed, so the drag ends 500 frames away. Adding
    // them to the current position would add up to 1500.
    MoveSlice(*document, current, grabbed.GetPosition() + offset);
  }
  CloseUndoStep(*document);
  // The selection made before the drag and the five moves share one step, so a single Undo also
  // brings back the earlier selection.
  EXPECT_EQ(document->GetUndoHistory().GetStepCount(), 1u);
  document->Undo();
  EXPECT_EQ(TSnapshot(*document), before);
}

// Operations that would change nothing record nothing and keep the redo part.
TEST_F(DocumentTest, NothingChangesNothingIsRecorded) {
  auto document = OpenSliceLoopFile();
  // Leaves a visible selected slice for the cases below that select one again, while others must
  // stay unselected for the case that deselects.
  SelectSlice(*document, FirstVisibleSlice(*document, false), true);
  CloseUndoStep(*document);
  // The pitch change is made to be undone at once, which leaves something to redo. Recording a new
  // step would discard it, so CanRedo shows after each case whether anything was recorded.
  SetPitch(*document, 100);
  document->Undo();
  ASSERT_TRUE(document->CanRedo());
  const int32_t frames = document->GetWaveSample().GetFrameCount();
  const CSlice locked = [&] {
    for (auto it = document->GetSliceSequence().Begin(); it != document->GetSliceSequence().End(); ++it)
      if (it->IsLocked()) return *it;
    return FirstSlice(*document);
  }();
  ASSERT_TRUE(locked.IsLocked());
  int32_t n = 0, d = 0;
  document->GetTimeSignature(n, d);
  CRecordingListener listener;
  document->AddListener(&listener);
  document->NotifyListeners();
  // Throws away the full set of notifications that a new listener gets, so each case starts from
  // an empty record.
  listener.Take();
  const TSnapshot before(*document);
  // Two kinds of call are covered: those that set what is there already, and those that
  // SetLoopStart or SetLoopEnd refuses. An end of frames + 1 is ignored here and not clamped,
  // unlike in SetLoopRange. The cases run one after another against the same snapshot, which works
  // because none of them may change anything.
  const std::vector<std::pair<const char*, std::function<void(CSniporaDocument&)>>> cases = {
      {"SetPitch same", [](auto& doc) { SetPitch(doc, doc.GetPitch()); }},
      {"SetLoopEnd beyond", [&](auto& doc) { SetLoopEnd(doc, frames + 1); }},
      {"SetLoopEnd at start", [](auto& doc) { SetLoopEnd(doc, doc.GetLoopStart()); }},
      {"SetLoopEnd same", [](auto& doc) { SetLoopEnd(doc, doc.GetLoopEnd()); }},
      {"SetLoopStart -1", [](auto& doc) { SetLoopStart(doc, -1); }},
      {"SetLoopStart at end", [](auto& doc) { SetLoopStart(doc, doc.GetLoopEnd()); }},
      {"SetLoopRange same", [](auto& doc) { SetLoopRange(doc, doc.GetLoopStart(), doc.GetLoopEnd()); }},
      {"SetLoopLength same", [](auto& doc) { SetLoopLength(doc, doc.GetBars(), doc.GetBeats()); }},
      {"SetTimeSignature same", [&](auto& doc) { SetTimeSignature(doc, n, d); }},
      {"SetPreviewTempo same", [](auto& doc) { SetPreviewTempo(doc, doc.GetPreviewTempo()); }},
      {"SetEnvelopeAttack same", [](auto& doc) { SetEnvelopeAttack(doc, doc.GetEnvelopeAttack()); }},
      {"SetEnvelopeAll same",
       [](auto& doc) {
         SetEnvelopeAll(doc, doc.GetEnvelopeAttack(), doc.GetEnvelopeDecay(), doc.GetEnvelopeStretch());
       }},
      {"SetProcessingGain same", [](auto& doc) { SetProcessingGain(doc, doc.GetProcessingGain()); }},
      {"SetEqHighCut same", [](auto& doc) { SetEqHighCut(doc, doc.GetEqHighCut()); }},
      {"SetSensitivity same", [](auto& doc) { SetSensitivity(doc, doc.GetSensitivity()); }},
      {"SetGate same", [](auto& doc) { SetGate(doc, doc.GetGate()); }},
      {"InsertLockedSlice on a locked one", [&](auto& doc) { InsertLockedSlice(doc, locked.GetPosition()); }},
      {"SelectSlice selected", [](auto& doc) { SelectSlice(doc, FirstVisibleSlice(doc, true), false); }},
      {"DeselectSlice unselected", [](auto& doc) { DeselectSlice(doc, FirstVisibleSlice(doc, false)); }},
      {"MoveSlice to itself",
       [](auto& doc) { MoveSlice(doc, FirstSlice(doc), FirstSlice(doc).GetPosition()); }},
      {"Band of no width", [](auto& doc) { SelectSlicesInRange(doc, 100, 100, {}); }},
      {"Keeping band start", [](auto& doc) { BeginSliceRangeSelection(doc, true); }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    change(*document);
    EXPECT_TRUE(document->CanRedo());
    EXPECT_EQ(listener.Take(), "");
    EXPECT_EQ(TSnapshot(*document), before);
  }
  // The loop end is exclusive, so the frame count itself is the largest end accepted, one less
  // than the value refused above.
  SetLoopEnd(*document, frames);
  EXPECT_EQ(document->GetLoopEnd(), frames);
  document->RemoveListener(&listener);
}

TEST_F(DocumentTest, LoopRangesAndSlicesStayInsideTheSample) {
  auto document = OpenSliceLoopFile();
  const int32_t frames = document->GetWaveSample().GetFrameCount();
  // Both ends are clamped to the sample first and then put in order. For 300 and -20 the second
  // becomes 0, and the pair is swapped to give 0 to 300.
  const struct {
    int32_t start, end;
    int32_t expectedStart, expectedEnd;
  } ranges[] = {
      {0, frames + 200000, 0, frames},
      {-50, 100, 0, 100},
      {300, -20, 0, 300},
      {frames - 10, frames * 2, frames - 10, frames},
  };
  for (const auto& r : ranges) {
    SCOPED_TRACE(std::to_string(r.start) + ".." + std::to_string(r.end));
    NSDocumentUndoableAK::SetLoopRange(*document, r.start, r.end);
    EXPECT_EQ(document->GetLoopStart(), r.expectedStart);
    EXPECT_EQ(document->GetLoopEnd(), r.expectedEnd);
  }
  // What clamps to the range there is no step.
  CloseUndoStep(*document);
  const uint64_t position = document->GetUndoHistory().GetPosition();
  // The last row left the loop at frames - 10 to frames. An end of frames + 1 clamps to exactly
  // that range, so the position in the history must not move.
  SetLoopRange(*document, frames - 10, frames + 1);
  EXPECT_EQ(document->GetUndoHistory().GetPosition(), position);

  // A slice dragged past either end stops at the sample's first or last frame.
  const CSlice first = FirstSlice(*document);
  const int32_t count = document->GetSliceSequence().GetSliceCount();
  // Moving the first slice past the others makes it the last in the sequence. The count is checked
  // afterwards because the move must not swallow another slice on its way.
  MoveSlice(*document, first, frames + 5000);
  EXPECT_EQ(document->GetSliceSequence().GetSliceCount(), count);
  // Each change installs a new sequence: read it afresh.
  const auto last = [&document] { return *(document->GetSliceSequence().End() - 1); };
  // A slice has to sit on an existing frame, so its limit is frames - 1, while a loop end may
  // equal frames.
  EXPECT_EQ(last().GetPosition(), frames - 1);
  MoveSlice(*document, last(), -5);
  EXPECT_EQ(FirstSlice(*document).GetPosition(), 0);
  EXPECT_EQ(document->GetSliceSequence().GetSliceCount(), count);

  // A locked slice outside the sample lands on its edge, as one step.
  CloseUndoStep(*document);
  const uint64_t before = document->GetUndoHistory().GetPosition();
  InsertLockedSlice(*document, frames + 70);
  // The slice dragged back to 0 has left the last frame free, so the insertion does add something,
  // and clamping the position must not cost a second step.
  EXPECT_EQ(document->GetUndoHistory().GetPosition(), before + 1);
  EXPECT_TRUE(last().IsLocked());
  EXPECT_EQ(last().GetPosition(), frames - 1);
  // There again: nothing changes, nothing is recorded.
  CloseUndoStep(*document);
  // 90 frames past the end clamps to the same last frame as 70 did, where a locked slice now
  // stands.
  InsertLockedSlice(*document, frames + 90);
  EXPECT_EQ(document->GetUndoHistory().GetPosition(), before + 1);
}

TEST_F(DocumentTest, SwitchesDoNothingWhileThePreviewIsInactive) {
  auto document = OpenWave();
  ASSERT_FALSE(document->IsPreviewActive());
  // A WAVE loop opens without a length and its preview is inactive. The switches are ignored then,
  // without an error and without an empty step in the history.
  SetEnvelopeOn(*document);
  SetCompressorOn(*document);
  SetEqOn(*document);
  EXPECT_FALSE(document->CanUndo());
}

TEST_F(DocumentTest, DeletingNeedsAVisibleSelectionAndTakesHiddenOnesToo) {
  auto document = OpenSliceLoopFile();
  DeleteSelectedSlices(*document);
  EXPECT_FALSE(document->CanUndo());
  SelectAllSlices(*document);
  int32_t selected = 0;
  for (auto it = document->GetSliceSequence().Begin(); it != document->GetSliceSequence().End(); ++it)
    selected += it->IsSelected() ? 1 : 0;
  // At least two are needed for the test to mean something: with the sensitivity at 0 one slice
  // stays visible, so another of the selected ones is hidden when the deletion runs.
  ASSERT_GE(selected, 2);
  SetSensitivity(*document, 0);  // only the locked slice stays visible
  CloseUndoStep(*document);
  const int32_t count = document->GetSliceSequence().GetSliceCount();
  DeleteSelectedSlices(*document);
  // Hiding a slice doesn't deselect it. Once a visible slice is selected, the deletion takes the
  // hidden selected ones along, so the count falls by the full number.
  EXPECT_EQ(document->GetSliceSequence().GetSliceCount(), count - selected);
}

TEST_F(DocumentTest, MutingNamesTheStepByHowManySlicesItTouches) {
  auto document = OpenSliceLoopFile();
  // The file brings one selected slice, which gives the singular name. The plural below needs the
  // selection to be widened first.
  SetSelectedSlicesMuted(*document, true);
  EXPECT_EQ(document->GetUndoName(), u"Mute Slice");
  CloseUndoStep(*document);
  SelectAllSlices(*document);
  CloseUndoStep(*document);
  SetSelectedSlicesMuted(*document, true);
  EXPECT_EQ(document->GetUndoName(), u"Mute Slices");
}

// A change that fails while its transaction runs leaves the document as it
// was: the transaction undoes what it had executed.
TEST_F(DocumentTest, AFailingChangeLeavesTheDocumentAsItWas) {
  // Throws before it has done anything, so it has nothing to take back and its undo is empty.
  struct CFailingChange final : NSUndoPackage::CABCChange {
    void ExecuteDo() override { throw std::runtime_error("injected"); }
    void ExecuteUndo() override {}
  };
  auto document = OpenSliceLoopFile();
  const TSnapshot before(*document);
  CRecordingListener listener;
  document->AddListener(&listener);
  document->NotifyListeners();
  listener.Take();
  // Parameters, sample and slices are changed one after another before the fourth change throws,
  // so the rollback has to cover all three kinds. RecordUndoStep is never reached. The transaction
  // lives inside the block and is gone by the time the snapshot below is taken.
  EXPECT_THROW(
      {
        NSUndoPackage::VTransaction transaction;
        TDocumentParameters p = before.parameters;
        p.SetPitch(700);
        p.SetLoopStart(3000);
        transaction.Execute(new CDocumentParametersChange(*document, p));
        std::unique_ptr<CABCWaveSample> silence(CreateWaveSample(22050, 100, false, 24));
        silence->SetLoop(1, 0, 100);
        transaction.Execute(new CWaveSampleChange(*document, silence));
        auto slices = std::make_unique<CSliceSequence>(document->GetSliceSequence());
        slices->SetSensitivity(99);
        transaction.Execute(new CSliceSequenceChange(*document, slices));
        transaction.Execute(new CFailingChange);
        document->RecordUndoStep(transaction, u"never", u"");
      },
      std::runtime_error);
  EXPECT_EQ(TSnapshot(*document), before);
  EXPECT_FALSE(document->CanUndo());
  document->RemoveListener(&listener);
}

TEST_F(DocumentTest, SampleChangesInstallCopiesAndTheirDataComesBack) {
  auto document = OpenSliceLoopFile();
  const TSnapshot before(*document);
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(44100, 1000, false, 24));
  // A ramp gives each frame its own value, up to 99900, which fits in 24 bits. Frames that came
  // back shifted or exchanged would show in the comparison after Redo.
  for (int32_t i = 0; i < 1000; ++i) sample->Set24BitFrame(i, i * 100, 1);
  sample->SetLoop(1, 0, 1000);
  CommitWaveSampleChange(*document, sample, u"Replace");
  // The commit takes the sample over and leaves the caller's pointer empty, so the caller must not
  // use it afterwards.
  EXPECT_EQ(sample, nullptr);
  const TSnapshot after(*document);
  EXPECT_EQ(after.left.size(), 1000u);
  document->Undo();
  EXPECT_EQ(TSnapshot(*document), before);
  document->Redo();
  EXPECT_EQ(TSnapshot(*document), after);
  // The sequence refers to the sample by address. After samples have been exchanged by undo and
  // redo it must point at the one now installed.
  EXPECT_EQ(document->GetSliceSequence().GetWaveSample(), &document->GetWaveSample());
}

// ---------------------------------------------------------------- loop length

TEST_F(DocumentTest, EnsureLoopLengthRecordsLengthAndTempoAsOneStep) {
  auto document = OpenWave();
  fApplication.SetNoLengthAnswer(NSSniporaTesting::CApplicationServicesFake::kCancel);
  EXPECT_FALSE(EnsureLoopLength(*document));
  // Cancelling reaches the two callers differently: EnsureLoopLength returns false, while an
  // operation that can't go on without a length ends with a silent abort.
  EXPECT_THROW(TogglePreview(*document), NSVorlith::XSilentAbort);
  EXPECT_FALSE(document->CanUndo());
  fApplication.SetNoLengthAnswer(2);
  EXPECT_TRUE(EnsureLoopLength(*document));
  EXPECT_EQ(document->GetBars(), 2);
  EXPECT_EQ(document->GetUndoHistory().GetStepCount(), 1u);
  // The loop's original tempo is limited to 20000 to 450000 before it becomes the preview tempo.
  // Both values belong to the single step counted above.
  EXPECT_EQ(document->GetPreviewTempo(), std::clamp(document->GetOriginalTempo(), 20000, 450000));
  // The three questions are the cancelled EnsureLoopLength, the aborted TogglePreview and the
  // answered call. Once the length is set, the next call returns true without asking.
  EXPECT_EQ(fApplication.GetNoLengthDialogCount(), 3);
  EXPECT_TRUE(EnsureLoopLength(*document));
  EXPECT_EQ(fApplication.GetNoLengthDialogCount(), 3);
}

// The switch itself, without asking for a loop length.
void TurnPreviewOn(CSniporaDocument& d) {
  // Parameters are committed as a whole, so they are first filled from the document. Otherwise
  // switching the preview on would reset the rest to defaults.
  TDocumentParameters p;
  p.ReadFromDocument(d);
  p.SetPreview(true);
  CommitParametersChange(d, p, u"Preview");
}

TEST_F(DocumentTest, FirstLoopLengthWithPreviewOnStartsAtTheLoopsOwnTempo) {
  auto document = OpenWave();
  TurnPreviewOn(*document);
  EXPECT_EQ(document->GetPreviewTempo(), 130000);
  SetLoopLength(*document, 1, 0);
  // Read after SetLoopLength, because the original tempo follows from the length.
  const int32_t own = std::clamp(document->GetOriginalTempo(), 20000, 450000);
  EXPECT_EQ(document->GetPreviewTempo(), own);
  // Undo takes the tempo back with the length; redo gives the loop's own
  // tempo again, as the edit did.
  document->Undo();
  EXPECT_EQ(document->GetPreviewTempo(), 130000);
  document->Redo();
  EXPECT_EQ(document->GetPreviewTempo(), own);
  // A later length leaves the preview tempo alone; it is the step from no length to a first one
  // that sets it.
  SetLoopLength(*document, 2, 0);
  EXPECT_EQ(document->GetPreviewTempo(), own);
}

// The slice events the loop plays: a preview that is effective cuts each
// slice to its own length.
std::vector<std::pair<int32_t, int32_t>> SliceEvents(const CSniporaDocument& d) {
  std::vector<std::pair<int32_t, int32_t>> events;
  const CSniporaSequencer& s = d.GetSequencer();
  for (int32_t i = 0; i < s.GetSliceEventCount(); ++i)
    events.emplace_back(s.GetSliceEvent(i).fStart, s.GetSliceEvent(i).fEnd);
  return events;
}

TEST_F(DocumentTest, ThePreviewGoingOutWithTheLoopLengthPlaysTheWholeSlicesAgain) {
  auto document = OpenWave();
  TurnPreviewOn(*document);
  SetGate(*document, 900);
  // Closes the gate's step so that the Undo below takes back the loop length alone.
  CloseUndoStep(*document);
  // The switch is on, but without a loop length the preview has no effect yet. Setting the length
  // below is what makes it active.
  ASSERT_FALSE(document->IsPreviewActive());
  const auto whole = SliceEvents(*document);
  SetLoopLength(*document, 1, 0);
  ASSERT_TRUE(document->IsPreviewActive());
  const auto cut = SliceEvents(*document);
  // If cut and whole events were equal, the comparisons that follow would pass without proving
  // anything.
  ASSERT_NE(cut, whole);
  document->Undo();
  EXPECT_EQ(SliceEvents(*document), whole);
  document->Redo();
  EXPECT_EQ(SliceEvents(*document), cut);
  // Reaches the inactive state by an edit this time, not by undo, and the events must follow in
  // the same way.
  SetLoopLength(*document, 0, 0);
  EXPECT_EQ(SliceEvents(*document), whole);
}

// ---------------------------------------------------------------- grid

TEST_F(DocumentTest, GridOfAOneBarLoopAddsSixteenLockedSlices) {
  auto document = OpenSliceLoopFile();
  const int32_t before = document->GetSliceSequence().GetSliceCount();
  AddSlicesAtGrid(*document);
  // One bar of four beats with four grid points each gives 16. None of them falls on a slice from
  // the file, so the count grows by the full number.
  EXPECT_EQ(document->GetSliceSequence().GetSliceCount(), before + 16);
  const double step = document->GetFramesPerBeat() / 4;
  const CSlice* at = nullptr;
  // For 44100 frames over four beats the step is 11025 / 4 = 2756.25. The last point lies at 15 *
  // 2756.25 = 41343.75 and is cut down to frame 41343; a rounded position would miss the slice.
  EXPECT_TRUE(document->GetSliceSequence().FindSliceAt(static_cast<int32_t>(15 * step), at));
  ASSERT_NE(at, nullptr);
  EXPECT_TRUE(at->IsLocked());
  // Every grid point holds a locked slice now.
  AddSlicesAtGrid(*document);
  // SetUp empties the alert record, so a size of one also shows that the first, successful call
  // raised no alert.
  ASSERT_EQ(NSLumShellFake::GetRecord().alerts.size(), 1u);
  EXPECT_EQ(NSLumShellFake::GetRecord().alerts[0].title, u"No new slices");
}

TEST_F(DocumentTest, GridWithoutALoopLengthAsksForOne) {
  auto document = OpenWave();
  const TSnapshot before(*document);
  AddSlicesAtGrid(*document);  // the person cancels
  EXPECT_EQ(fApplication.GetNoLengthDialogCount(), 1);
  EXPECT_EQ(TSnapshot(*document), before);
  EXPECT_FALSE(document->CanUndo());
  fApplication.SetNoLengthAnswer(1);
  AddSlicesAtGrid(*document);
  EXPECT_EQ(document->GetBars(), 1);
  EXPECT_EQ(document->GetUndoHistory().GetStepCount(), 2u);  // the length, the grid
}

TEST_F(DocumentTest, GridOfADenominatorOfZeroAddsNothing) {
  auto document = OpenSliceLoopFile();
  // A denominator of zero is accepted and recorded as a step, so the grid code has to cope with
  // it. The count of 1 at the end is this step alone.
  SetTimeSignature(*document, 4, 0);
  CloseUndoStep(*document);
  const TSnapshot before(*document);
  AddSlicesAtGrid(*document);
  EXPECT_EQ(TSnapshot(*document), before);
  EXPECT_EQ(document->GetUndoHistory().GetStepCount(), 1u);
}

TEST_F(DocumentTest, ManyGridSlicesAskFirst) {
  auto document = OpenSliceLoopFile();
  // At 16 grid points for a bar of four beats, 100 bars would mean 1600 slices, enough to bring up
  // the question.
  SetLoopLength(*document, 100, 0);
  CloseUndoStep(*document);
  fAnswer.fButton = 1;  // Cancel
  AddSlicesAtGrid(*document);
  // The one step is the loop length set above; cancelling adds none for the grid.
  EXPECT_EQ(document->GetUndoHistory().GetStepCount(), 1u);
  ASSERT_EQ(NSLumShellFake::GetRecord().alerts.size(), 1u);
  EXPECT_EQ(NSLumShellFake::GetRecord().alerts[0].title, u"Many slices");
}

// ---------------------------------------------------------------- plain sound files

// A WAVE loop has no slices of its own: the document analyses it once, with
// a sensitivity that leaves the onsets active, and records no step for it.
TEST_F(DocumentTest, AWaveLoopGetsItsTransientsAnalysed) {
  auto document = OpenWave();
  EXPECT_EQ(document->GetName(), u"Beat");
  EXPECT_EQ(document->GetSensitivity(), 50);
  EXPECT_EQ(document->GetBars(), 0);
  EXPECT_EQ(document->GetRulerUnit(), kRulerUnitTime);
  EXPECT_EQ(document->GetEditTool(), kEditToolFirst);
  EXPECT_TRUE(document->GetTransmitAsSlices());
  EXPECT_FALSE(document->CanUndo());
  const CSliceSequence& slices = document->GetSliceSequence();
  // The clicks were written exactly at these frames, but the analysis may place a slice a little
  // off. 256 frames are allowed, about 5.8 milliseconds at 44100 frames a second. Asking for the
  // nearest active slice also checks that the starting sensitivity doesn't hide it.
  for (int32_t onset : kOnsets) {
    const CSlice* nearest = nullptr;
    ASSERT_TRUE(slices.FindNearestActiveSlice(onset, nearest)) << onset;
    EXPECT_NEAR(nearest->GetPosition(), onset, 256) << onset;
  }
  EXPECT_TRUE(document->HasPlayableSlices());
  EXPECT_GT(document->GetExportSliceCount(), 0);
}

TEST_F(DocumentTest, OneBarPreferenceGivesANewLoopItsLength) {
  // Must be set before the document is opened, since the length is given during construction.
  fApplication.Preferences().SetDefaultBarsToOne(true);
  auto document = OpenWave();
  EXPECT_EQ(document->GetBars(), 1);
  // With a length from the start the preview is active at once, unlike in a WAVE loop opened
  // without this preference.
  EXPECT_TRUE(document->IsPreviewActive());
  EXPECT_EQ(document->GetPreviewTempo(), std::clamp(document->GetOriginalTempo(), 20000, 450000));
}

// ---------------------------------------------------------------- playback

TEST_F(DocumentTest, DestroyingADocumentDetachesThePlayerOnlyFromItsOwnSequencer) {
  auto playing = OpenSliceLoopFile();
  auto other = OpenWave();
  playing->PlayLoop();
  EXPECT_TRUE(playing->IsPlayingLoop());
  // Both documents share one player. Destroying the idle one must leave the playback of the other
  // running, so the player is asked which sequencer it is playing.
  other.reset();
  EXPECT_TRUE(GetWavePlayer().IsPlaying(&playing->GetSequencer()));
  EXPECT_TRUE(playing->IsPlaying());
  // The player works on the sequencer inside this document. It has to be detached before the
  // document goes, or it would keep playing from destroyed memory.
  playing.reset();
  EXPECT_FALSE(GetWavePlayer().IsBusy());
}

TEST_F(DocumentTest, AnotherDocumentsPlaybackStopsTheFirst) {
  auto first = OpenSliceLoopFile();
  auto second = OpenSliceLoopFile();
  first->PlayLoop();
  second->PlaySliceAt(13000);
  // The shared player serves one document at a time, so the second one's playback takes it over
  // without the first being stopped explicitly. Frame 13000 is the start of a slice in the file.
  EXPECT_FALSE(first->IsPlaying());
  EXPECT_TRUE(second->IsPlayingCurrentSlice());
  second->Stop();
  EXPECT_FALSE(second->IsPlaying());
}

}  // namespace
