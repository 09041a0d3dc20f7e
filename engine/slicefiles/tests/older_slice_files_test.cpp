/*
 * Builds small slice files in memory, opens them through the reading code and compares what comes
 * back with values worked out by hand. A QLP or SNP record is serialised into the application
 * chunk of an AIFF, the AIFF into bytes, and the bytes into media that either CSniporaFile or one
 * of the free reading functions takes. Tables of cases damage one property at a time, and Outcome
 * turns the exception into a "kind: message" string, so the tests fix both the failure's kind and
 * its text. A record edited after its AIFF was made has to be serialised into aiff.record again,
 * or the file keeps the old bytes.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/SliceSequence.h"
#include "engine/SniporaSequencer.h"
#include "engine/WaveSample.h"
#include "engine/slicefiles/OlderSliceFiles.h"
#include "engine/slicefiles/SniporaFile.h"
#include "engine/slicefiles/tests/SliceFileTestSupport.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"

using namespace NSSliceFileWriters;
using NSSliceFileBytes::Media;
using NSSliceFileTest::CFakeOperation;
using NSSliceFileTest::Outcome;

namespace {

// Everything a test needs from one well-formed file: the reader, its sample, and the slice
// sequence and sequencer that the reader's settings are later poured into. The constructor leaves
// those two unfilled; a test calls ReadSlices or ReadSequencerSettings itself, so it can put other
// values in first.
struct TOpened {
  explicit TOpened(const TBytes& bytes) : media(Media(bytes)), file(media) {
    // Null means no operation to report progress to. The returned sample belongs to the caller,
    // and it has to exist before the next two lines, which hand its address to the sequence and
    // the sequencer.
    sample.reset(file.ReadSampleData(nullptr));
    slices = std::make_unique<CSliceSequence>(sample.get());
    sequencer = std::make_unique<CSniporaSequencer>(sample.get());
  }
  // The order of the members matters: they are initialised from the top, so the media exists when
  // the file is opened on it, and destroyed from the bottom, so the sequence and the sequencer go
  // before the sample they were given.
  NSCorvane::COwnedMemoryMedia media;
  CSniporaFile file;
  std::unique_ptr<CABCWaveSample> sample;
  std::unique_ptr<CSliceSequence> slices;
  std::unique_ptr<CSniporaSequencer> sequencer;
};

// Keeps the order of the sequence instead of sorting, so a comparison with the result also checks
// that the slices come out in the expected order.
std::vector<int32_t> SlicePositions(const CSliceSequence& slices) {
  std::vector<int32_t> out;
  for (auto it = slices.Begin(); it != slices.End(); ++it) out.push_back(it->GetPosition());
  return out;
}

// ---------------------------------------------------------------- QLP

TEST(QlpFile, ThreeSlicesOfOneBar) {
  // The record's three sounds are 22050, 22050 and 11025 frames long and stand at ticks 0, 960 and
  // 1920 of a loop of 3840 ticks.
  TQlpRecord record;
  record.tempo = 500000;
  TAiffFile aiff = MakeQlpFile(record);
  // The first two sounds fill their 960 ticks exactly, which gives 22050 / 960 = 22.96875 frames
  // per tick. The whole loop is then 3840 * 22.96875 = 88200 frames, the count expected below.
  EXPECT_DOUBLE_EQ(ComputeQlpFramesPerTick(ReadQlpApplicationRecord(
                       *std::make_unique<NSCorvane::COwnedMemoryMedia>(Media(aiff.Bytes())))),
                   22050.0 / 960.0);
  TOpened opened(aiff.Bytes());
  EXPECT_EQ(opened.file.GetFileType(), kSliceFileQLP);
  const TSoundFormatInfo format = opened.file.GetSoundFormat();
  EXPECT_EQ(format.fFrameCount, 88200);
  EXPECT_EQ(format.fInstrument.fLoopMode, kSoundLoopForward);
  EXPECT_EQ(format.fInstrument.fLoopStart, 0);
  EXPECT_EQ(format.fInstrument.fLoopEnd, 88200);

  CABCWaveSample& sample = *opened.sample;
  EXPECT_EQ(sample.GetFrameCount(), 88200);
  EXPECT_FALSE(sample.IsStereo());
  EXPECT_EQ(sample.GetBitDepth(), 16u);
  EXPECT_EQ(sample.GetLoopMode(), 2u);
  EXPECT_EQ(sample.GetLoopEnd(), 88200u);
  // Each sound at its place; the space behind the last one stays silent.
  for (int32_t f : {0, 100, 22049}) EXPECT_EQ(sample.Get16BitFrame(f, 1), QlpSoundValue(0, f)) << f;
  // The second sound starts at tick 960, which is frame 960 * 22.96875 = 22050.
  for (int32_t f : {0, 7, 22049}) EXPECT_EQ(sample.Get16BitFrame(22050 + f, 1), QlpSoundValue(1, f)) << f;
  for (int32_t f : {0, 11024}) EXPECT_EQ(sample.Get16BitFrame(44100 + f, 1), QlpSoundValue(2, f)) << f;
  // The third sound has frames 0 to 11024, so this is the first frame behind it, and the next
  // check looks at the last frame of the loop.
  EXPECT_EQ(sample.Get16BitFrame(44100 + 11025, 1), 0);
  EXPECT_EQ(sample.Get16BitFrame(88199, 1), 0);

  opened.file.ReadSlices(*opened.slices);
  EXPECT_EQ(SlicePositions(*opened.slices), (std::vector<int32_t>{0, 22050, 44100}));
  EXPECT_EQ(opened.slices->GetSensitivity(), 99);
  // A first slice already at frame 0 is used as it is; compare the next test, where a slice has to
  // be added there and arrives selected.
  EXPECT_FALSE(opened.slices->Begin()->IsSelected());

  CSniporaSequencer& s = *opened.sequencer;
  // Switched on beforehand, so the check for a disabled envelope further down proves that the
  // reading turned it off and not just that it began that way.
  s.SetEnvelopeEnabled(true);
  opened.file.ReadSequencerSettings(s);
  int32_t numerator = 0, denominator = 0;
  s.GetTimeSignature(numerator, denominator);
  EXPECT_EQ(numerator, 4);
  EXPECT_EQ(denominator, 4);
  EXPECT_EQ(s.GetBars(), 1);
  EXPECT_EQ(s.GetBeats(), 0);
  EXPECT_FALSE(s.IsEnvelopeEnabled());
  EXPECT_TRUE(s.IsSilenceSelected());
  // The record holds 500000, yet 450000 arrives: the tempo is cut to an upper limit on its way
  // into the sequencer.
  EXPECT_EQ(s.GetTempo(), 450000);
  EXPECT_TRUE(s.IsPreviewEnabled());

  TSliceFileDocumentSettings settings;
  // Both fields get recognisable values first. A QLP file has to leave them alone, so the same 12
  // and false are expected after the call.
  settings.fRulerUnitCode = 12;
  settings.fTransmitAsSlices = false;
  opened.file.ReadDocumentSettings(settings);
  EXPECT_EQ(settings.fRulerUnitCode, 12);
  EXPECT_FALSE(settings.fTransmitAsSlices);
}

TEST(QlpFile, ALateFirstSliceGetsASelectedSliceAtTheStart) {
  TQlpRecord record;
  TAiffFile aiff = MakeQlpFile(record);
  // Moves the first sound to tick 480, so no slice of the record starts the loop. The reading has
  // to add one at frame 0, which makes four out of three.
  record.slices[0].position = 480;
  aiff.record = record.Bytes();
  TOpened opened(aiff.Bytes());
  opened.file.ReadSlices(*opened.slices);
  const std::vector<int32_t> positions = SlicePositions(*opened.slices);
  // An assertion that ends the test, because the lines below index into the vector.
  ASSERT_EQ(positions.size(), 4u);
  EXPECT_EQ(positions[0], 0);
  EXPECT_TRUE(opened.slices->Begin()->IsSelected());
  EXPECT_GT(positions[1], 0);
}

TEST(QlpFile, SoundsAreReadFromTheirOwnStart) {
  TQlpRecord record;
  TAiffFile aiff = MakeQlpFile(record);
  // The second sound starts inside the first one's.
  // (1237 is no multiple of the sounds' 500-frame ramp, so a read from any
  // other start shows.)
  record.slices[1].dataStart = 1237;
  // The AIFF carries the record as bytes written earlier, so the changed start reaches the file
  // only through this second serialisation.
  aiff.record = record.Bytes();
  TOpened opened(aiff.Bytes());
  CABCWaveSample& sample = *opened.sample;
  EXPECT_EQ(sample.Get16BitFrame(22050, 1), QlpSoundValue(0, 1237));
  // The sounds lie end to end in the sound data. Reading 22050 frames from 1237 takes the first
  // sound's remaining 22050 - 1237 = 20813 frames, of which this is the last (1237 + 20812 =
  // 22049), and then runs on into the second sound from its frame 0.
  EXPECT_EQ(sample.Get16BitFrame(22050 + 20812, 1), QlpSoundValue(0, 22049));
  EXPECT_EQ(sample.Get16BitFrame(22050 + 20813, 1), QlpSoundValue(1, 0));
  // The third sound keeps its own start and must not shift because the second one was read from
  // elsewhere.
  EXPECT_EQ(sample.Get16BitFrame(44100, 1), QlpSoundValue(2, 0));
  EXPECT_EQ(sample.Get16BitFrame(44100 + 11024, 1), QlpSoundValue(2, 11024));
}

// A sound the sound data do not hold, by its start or its length, is a
// damaged file rather than a slice left silent.
TEST(QlpFile, ASoundPastTheSoundDataIsAFormatViolation) {
  // The sound data hold 55125 frames and the third sound needs 11025. From 55025 only 100 are
  // left, so its length runs over; 55126 is already past the end, so the start itself is wrong.
  for (uint32_t start : {55125u - 100u, 55125u + 1u}) {
    TQlpRecord record;
    TAiffFile aiff = MakeQlpFile(record);
    record.slices[2].dataStart = start;
    aiff.record = record.Bytes();
    NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
    CSniporaFile file(media);
    // The delete matters only if the reading wrongly succeeds: the sample is then freed and the
    // comparison fails. When the reading throws, there is nothing to free.
    EXPECT_EQ(Outcome([&] { delete file.ReadSampleData(nullptr); }), "format: ") << start;
  }
}

// 1,294 bytes claiming a loop of 2^30 - 1 frames (2 GB of sample) for a
// sound of 100 frames: refused before any of that memory is taken.
TEST(QlpFile, AHostileLoopLengthIsRefusedBeforeTheSampleIsMade) {
  TQlpRecord record;
  TAiffFile aiff = MakeQlpFile(record);
  // With one tick in the loop and a single slice at tick 0, the scale is 2^30 - 1 frames per tick,
  // and the loop comes to the same number of frames.
  record.loopTicks = 1;
  record.slices = {{0, (1u << 30) - 1, 0}};
  aiff.record = record.Bytes();
  // Leaves 100 frames of sound, so the claimed loop is far above what HeaderFailures shows to be
  // allowed: the sounds' frames plus 48 s, here 100 + 2116800 at 44.1 kHz.
  aiff.samples.resize(100);
  const TBytes bytes = aiff.Bytes();
  // Pins the size named above the test, so a change to the writer that makes the file bigger is
  // noticed here.
  ASSERT_EQ(bytes.size(), 1294u);
  NSCorvane::COwnedMemoryMedia media = Media(bytes);
  EXPECT_EQ(Outcome([&] { CSniporaFile file(media); }), "format: wrong fExportedSize in file info [qlp]");
  CQLP2DecompressCallback quiet;
  // The free function gets the same media without an opened CSniporaFile, so it has to make the
  // size check on its own.
  EXPECT_EQ(Outcome([&] { delete ReadQlpSampleData(media, quiet); }),
            "format: wrong fExportedSize in file info [qlp]");
}

TEST(QlpFile, ALoopOfNoTicksReportsProgressWithoutDividing) {
  TQlpRecord record;
  TAiffFile aiff = MakeQlpFile(record);
  // The slice's distance to the loop end is now 0 ticks. It counts as 1 when the scale is
  // computed, giving 100 frames per tick, and 100 * 0 ticks makes a loop of 0 frames.
  record.loopTicks = 0;
  record.slices = {{0, 100, 0}};
  aiff.record = record.Bytes();
  NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
  CSniporaFile file(media);
  EXPECT_EQ(file.GetSoundFormat().fFrameCount, 0);
  CFakeOperation operation;
  std::unique_ptr<CABCWaveSample> sample(file.ReadSampleData(&operation));
  // The format reports 0 frames, but the sample is made with one. The reading still ends normally
  // and tells the operation once that it has finished.
  EXPECT_EQ(sample->GetFrameCount(), 1);
  EXPECT_EQ(operation.fFinished, 1);
}

TEST(QlpFile, TheUserMayStopTheReading) {
  TQlpRecord record;
  TAiffFile aiff = MakeQlpFile(record);
  NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
  CSniporaFile file(media);
  CFakeOperation operation;
  // Lets the reading get under way before the stop, so the test covers leaving it in the middle. A
  // stopped reading ends as an abort and must not report a finish.
  operation.fStopAfter = 3;
  EXPECT_EQ(Outcome([&] { delete file.ReadSampleData(&operation); }), "abort: callback cancelled");
  EXPECT_EQ(operation.fFinished, 0);
}

TEST(QlpFile, Failures) {
  // Each change gets the record and the AIFF, as a fault may lie in either one. It runs on a fresh
  // pair, so the cases do not affect each other.
  struct Case {
    const char* name;
    std::function<void(TQlpRecord&, TAiffFile&)> change;
    std::string expected;
  } cases[] = {
      {"no application chunk", [](TQlpRecord&, TAiffFile& a) { a.hasApplication = false; },
       "format: can't read app specific chunk [qlp]"},
      {"other signature", [](TQlpRecord&, TAiffFile& a) { a.signature = "QLPX"; },
       "format: bad app signature for app-specific chunk [qlp]"},
      {"bad magic", [](TQlpRecord& r, TAiffFile&) { r.magic = 0xD1D1D1DB; },
       "format: bad magic number in app specific chunk [qlp]"},
      {"version 2", [](TQlpRecord& r, TAiffFile&) { r.major = 2; },
       "format: incompatible version in app specific chunk [qlp]"},
      {"no slices", [](TQlpRecord& r, TAiffFile&) { r.sliceCount = 0; },
       "format: zero or negativ slice count in app specific chunk [qlp]"},
      {"more slices counted than stored", [](TQlpRecord& r, TAiffFile&) { r.sliceCount = 4; }, "format: "},
      {"more slices than the chunk is read for",
       [](TQlpRecord& r, TAiffFile&) {
         // Fills the three slices up to 1001. The added ones are valid in themselves, one frame
         // long at tick 3839 just before the loop end, so their number is the only thing wrong.
         r.slices.resize(1001, TQlpSlice{0, 1, 3839});
       },
       "format: "},
      {"record cut in its fields", [](TQlpRecord& r, TAiffFile&) { r.slices.clear(), r.cut = 1010; },
       "format: "},
      {"chunk shorter than its signature", [](TQlpRecord&, TAiffFile& a) { a.signature = "QL"; }, "format: "},
  };
  for (const Case& c : cases) {
    TQlpRecord record;
    TAiffFile aiff = MakeQlpFile(record);
    c.change(record, aiff);
    // The case with a two-letter signature needs an empty record as well: bytes of a record behind
    // the signature would make the chunk long enough again.
    if (aiff.signature != "QL")
      aiff.record = record.Bytes();
    else
      aiff.record.clear();
    NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
    // Calls the record reader directly, so the messages are its own and no check made while
    // opening a CSniporaFile can come first.
    EXPECT_EQ(Outcome([&] { ReadQlpApplicationRecord(media); }), c.expected) << c.name;
  }
}

// Here the record can be read, and it is the opening of the file that refuses the sample format or
// the loop length computed from the record.
TEST(QlpFile, HeaderFailures) {
  struct Case {
    const char* name;
    std::function<void(TQlpRecord&, TAiffFile&)> change;
    std::string expected;
  } cases[] = {
      {"stereo", [](TQlpRecord&, TAiffFile& a) { a.channels = 2; },
       "format: qlp file that isn't 16-bit mono [qlp]"},
      {"24-bit", [](TQlpRecord&, TAiffFile& a) { a.bits = 24; },
       "format: qlp file that isn't 16-bit mono [qlp]"},
      {"a loop of 2^30 frames",
       [](TQlpRecord& r, TAiffFile&) {
         // One slice from tick 0 to the loop end makes the loop exactly as long as the slice,
         // whatever the number of ticks, so this asks for 2^30 frames.
         r.slices = {{0, 1u << 30, 0}};
       },
       "format: wrong fExportedSize in file info [qlp]"},
      {"a loop of 2^30 - 1 frames",
       [](TQlpRecord& r, TAiffFile&) {
         r.slices = {{0, (1u << 30) - 1, 0}};
       },
       "format: wrong fExportedSize in file info [qlp]"},
      // The sounds' 55125 frames and 48 s of silence at 44.1 kHz: 2171925
      // frames, 94560 ticks of 22050 / 960 frames.
      {"the longest loop the sounds allow", [](TQlpRecord& r, TAiffFile&) { r.loopTicks = 94560; }, ""},
      {"one tick longer", [](TQlpRecord& r, TAiffFile&) { r.loopTicks = 94561; },
       "format: wrong fExportedSize in file info [qlp]"},
      {"a product past 32 bits",
       [](TQlpRecord& r, TAiffFile&) {
         r.slices = {{0, 0xFFFFFFFF, 0}}, r.loopTicks = 0xFFFFFFFF;
       },
       "format: wrong fExportedSize in file info [qlp]"},
  };
  for (const Case& c : cases) {
    TQlpRecord record;
    TAiffFile aiff = MakeQlpFile(record);
    c.change(record, aiff);
    aiff.record = record.Bytes();
    NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
    EXPECT_EQ(Outcome([&] { CSniporaFile file(media); }), c.expected) << c.name;
  }
}

// A slice's distance runs to the next slice's position, or to the loop end for the last one, and a
// distance that is not positive counts as 1. With positions 1000 and 500 the first distance is
// -500, so the scale is 50 / 1 = 50, well above the second slice's 40 / 3340. In the run, the
// first slice is passed over because the next has the same position; otherwise its 9999 would win.
TEST(QlpFile, ScaleIsTheLargestLengthPerDistance) {
  struct Case {
    const char* name;
    std::vector<TQlpSliceRecord> slices;
    double scale;
  } cases[] = {
      // The last of a run of equal positions counts, up to the next position.
      {"run", {{0, 9999, 0}, {0, 960, 0}, {0, 100, 960}}, 960.0 / 960.0},
      {"last slice to the loop end", {{0, 10, 0}, {0, 5760, 1920}}, 5760.0 / 1920.0},
      {"positions out of order", {{0, 50, 1000}, {0, 40, 500}}, 50.0},
      {"a slice at the loop end", {{0, 7, 3840}}, 7.0},
  };
  for (const Case& c : cases) {
    TQlpApplicationRecord record;
    // The expected values depend on this loop end: a last slice at tick 1920 has 3840 - 1920 =
    // 1920 ticks, so 5760 frames give a scale of 3.
    record.fLoopTicks = 3840;
    record.fSlices = c.slices;
    EXPECT_DOUBLE_EQ(ComputeQlpFramesPerTick(record), c.scale) << c.name;
  }
}

// ---------------------------------------------------------------- SNP

TEST(SnpFile, OpensWithLoopSlicesAndSettings) {
  // MakeSnpFile makes 16000 frames unless told otherwise, with the loop taken from the markers at
  // 1000 and 15000 and not from the record.
  TSnpRecord record;
  record.transmitAsSlices = 1;
  TAiffFile aiff = MakeSnpFile(record);
  TOpened opened(aiff.Bytes());
  EXPECT_EQ(opened.file.GetFileType(), kSliceFileSNP);
  const TSoundFormatInfo format = opened.file.GetSoundFormat();
  EXPECT_EQ(format.fFrameCount, 16000);
  EXPECT_EQ(format.fInstrument.fLoopMode, kSoundLoopForward);
  EXPECT_EQ(format.fInstrument.fLoopStart, 1000);
  EXPECT_EQ(format.fInstrument.fLoopEnd, 15000);

  CABCWaveSample& sample = *opened.sample;
  EXPECT_EQ(sample.GetFrameCount(), 16000);
  EXPECT_EQ(sample.GetLoopMode(), 2u);
  EXPECT_EQ(sample.GetLoopStart(), 1000u);
  EXPECT_EQ(sample.GetLoopEnd(), 15000u);
  for (int32_t f : {0, 1, 157, 1023, 1024, 15999})
    EXPECT_EQ(sample.Get16BitFrame(f, 1), aiff.samples[f]) << f;

  opened.file.ReadSlices(*opened.slices);
  EXPECT_EQ(SlicePositions(*opened.slices), (std::vector<int32_t>{0, 2000, 4000, 6000}));
  EXPECT_EQ(opened.slices->GetSensitivity(), 45);
  // Indexing from the address of the first slice relies on the sequence keeping its slices side by
  // side in memory. The positions checked above show that there are four.
  const CSlice* s = &*opened.slices->Begin();
  EXPECT_EQ(s[0].GetState(), CSlice::kStateAutomatic);
  // Hidden and selected are independent of each other: the second slice has to carry both.
  EXPECT_EQ(s[1].GetState(), CSlice::kStateHidden);
  EXPECT_TRUE(s[1].IsSelected());
  EXPECT_EQ(s[2].GetState(), CSlice::kStateLocked);
  EXPECT_EQ(s[3].GetState(), CSlice::kStateAutomatic);
  EXPECT_EQ(s[2].GetStrength(), 10000);

  CSniporaSequencer& q = *opened.sequencer;
  opened.file.ReadSequencerSettings(q);
  EXPECT_EQ(q.GetBars(), 0);
  EXPECT_EQ(q.GetBeats(), 1);
  EXPECT_TRUE(q.IsSilenceSelected());
  EXPECT_TRUE(q.IsPreviewEnabled());
  // No tempo is given in the record, so it follows from the loop: one beat in 15000 - 1000 = 14000
  // frames at 44100 Hz is 60 * 44100 / 14000 = 189 beats per minute, held in thousandths.
  EXPECT_EQ(q.GetTempo(), 189000);
  EXPECT_EQ(q.GetTempo(), q.ComputeLoopTempo());
  EXPECT_TRUE(q.IsEnvelopeEnabled());
  EXPECT_EQ(q.GetEnvelopeAttack(), 0);
  EXPECT_EQ(q.GetEnvelopeDecay(), 1023);
  EXPECT_EQ(q.GetEnvelopeStretch(), 40);

  TSliceFileDocumentSettings settings;
  // Set to the opposite of the record's flag, so the value found afterwards must have come from
  // the file.
  settings.fTransmitAsSlices = false;
  opened.file.ReadDocumentSettings(settings);
  EXPECT_TRUE(settings.fTransmitAsSlices);
  EXPECT_EQ(settings.fRulerUnitCode, 10);
}

TEST(SnpFile, StretchTable) {
  // The steps are 5 percent up to 30 and 10 percent from there to 100. Index 13 is the last valid
  // one; a record with 14 is refused, as the Failures test below checks.
  const int32_t expected[14] = {0, 5, 10, 15, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100};
  for (int32_t i = 0; i < 14; ++i) EXPECT_EQ(GetSnpStretchPercent(i), expected[i]) << i;
}

TEST(SnpFile, TempoPitchAndAnEmptyLength) {
  TSnpRecord record;
  TAiffFile aiff = MakeSnpFile(record);
  {
    TOpened opened(aiff.Bytes());
    opened.file.ReadSequencerSettings(*opened.sequencer);
    const int32_t loopTempo = opened.sequencer->ComputeLoopTempo();
    record.tempoGiven = 1;
    // Twice the loop's own tempo means playing at double speed, which is one octave up, or 1200
    // cents. With the loop tempo of 189000 the record asks for 378000. The tempo has to be learnt
    // from a first opening before the record can be changed.
    record.tempo = 2 * static_cast<uint32_t>(loopTempo);
  }
  aiff.record = record.Bytes();
  {
    TOpened opened(aiff.Bytes());
    opened.file.ReadSequencerSettings(*opened.sequencer);
    EXPECT_EQ(opened.sequencer->GetTempo(), static_cast<int32_t>(record.tempo));
    EXPECT_EQ(opened.sequencer->GetPitch(), 1200);
  }
  // With neither bars nor beats no tempo can be computed from the loop. The reading then uses
  // 130000 and turns the preview off, although the record still says that a tempo is given and
  // holds 378000.
  record.bars = 0;
  record.beats = 0;
  record.stretchIndex = 0;
  aiff.record = record.Bytes();
  {
    TOpened opened(aiff.Bytes());
    opened.file.ReadSequencerSettings(*opened.sequencer);
    EXPECT_EQ(opened.sequencer->GetTempo(), 130000);
    EXPECT_FALSE(opened.sequencer->IsPreviewEnabled());
    EXPECT_EQ(opened.sequencer->GetEnvelopeStretch(), 0);
    TSliceFileDocumentSettings settings;
    // The 12 has to be overwritten: an SNP file sets the ruler unit even when it has no length,
    // and the code is then 0 instead of 10.
    settings.fRulerUnitCode = 12;
    opened.file.ReadDocumentSettings(settings);
    EXPECT_EQ(settings.fRulerUnitCode, 0);
  }
  // Bars above 255 use the high byte.
  record.bars = 300;
  // 300 is 1 * 256 + 44, so a reader that took the low byte alone would report 44 bars.
  aiff.record = record.Bytes();
  TOpened opened(aiff.Bytes());
  opened.file.ReadSequencerSettings(*opened.sequencer);
  EXPECT_EQ(opened.sequencer->GetBars(), 300);
}

TEST(SnpFile, Failures) {
  struct Case {
    const char* name;
    std::function<void(TSnpRecord&, TAiffFile&)> change;
    std::string expected;
  } cases[] = {
      {"8-bit", [](TSnpRecord&, TAiffFile& a) { a.bits = 8; },
       "format: SNP file that isn't 16-bit mono [qlp]"},
      {"stereo", [](TSnpRecord&, TAiffFile& a) { a.channels = 2; },
       "format: SNP file that isn't 16-bit mono [qlp]"},
      {"no instrument", [](TSnpRecord&, TAiffFile& a) { a.hasInstrument = false; },
       "format: invalid loop mode [qlp]"},
      {"sustain play mode 3", [](TSnpRecord&, TAiffFile& a) { a.sustainMode = 3; },
       "format: invalid loop mode [qlp]"},
      {"instrument chunk of 19 bytes", [](TSnpRecord&, TAiffFile& a) { a.instSize = 19; },
       "format: invalid loop mode [qlp]"},
      {"marker chunk cut short", [](TSnpRecord&, TAiffFile& a) { a.markCut = 3; },
       "format: invalid loop mode [qlp]"},
      {"a marker missing", [](TSnpRecord&, TAiffFile& a) { a.sustainEnd = 3; },
       "format: invalid loop mode [qlp]"},
      {"end marker before the start", [](TSnpRecord&, TAiffFile& a) { a.sustainBegin = 2, a.sustainEnd = 1; },
       "format: invalid loop mode [qlp]"},
      {"no application chunk", [](TSnpRecord&, TAiffFile& a) { a.hasApplication = false; },
       "unsupported: invalid file type [qlp]"},
      {"version 2", [](TSnpRecord& r, TAiffFile&) { r.major = 2; }, "unsupported: bad Snipora chunk version"},
      {"stretch index 14", [](TSnpRecord& r, TAiffFile&) { r.stretchIndex = 14; }, "format: "},
      {"more slices than stored", [](TSnpRecord& r, TAiffFile&) { r.sliceCount = 5; }, "format: "},
      {"more slices than the chunk is read for",
       [](TSnpRecord& r, TAiffFile&) {
         // Brings the record to 1001 slices, one of the cases in which the slices' number and not
         // their content is refused.
         r.slices.resize(1001, TSnpSlice{0, 10, 1});
       },
       "format: "},
      {"record cut in its fields", [](TSnpRecord& r, TAiffFile&) { r.slices.clear(), r.cut = 150; },
       "format: "},
      {"sound data short of the frames", [](TSnpRecord&, TAiffFile& a) { a.soundBytesCut = 2; }, "format: "},
      {"sound data behind an offset", [](TSnpRecord&, TAiffFile& a) { a.soundOffset = 6; }, ""},
  };
  for (const Case& c : cases) {
    TSnpRecord record;
    TAiffFile aiff = MakeSnpFile(record);
    c.change(record, aiff);
    aiff.record = record.Bytes();
    NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
    // Opening and sample reading share one outcome, so a case passes whichever of the two finds
    // the damage, as long as the kind and the text agree.
    EXPECT_EQ(Outcome([&] {
                CSniporaFile file(media);
                delete file.ReadSampleData(nullptr);
              }),
              c.expected)
        << c.name;
  }
}

// Opening a file settles its kind first, so a missing application chunk shows up there as an
// unsupported file type. Calling the record reader directly brings out its own messages for the
// same damage.
TEST(SnpFile, RecordFailuresTheKindTestHidesAndLoopPoints) {
  struct Case {
    const char* name;
    std::function<void(TSnpRecord&, TAiffFile&)> change;
    std::string expected;
  } cases[] = {
      {"no application chunk", [](TSnpRecord&, TAiffFile& a) { a.hasApplication = false; },
       "format: couldn't read Snipora chunk"},
      {"other signature", [](TSnpRecord&, TAiffFile& a) { a.signature = "Snap"; },
       "format: bad Snipora chunk signature"},
      {"bad magic", [](TSnpRecord& r, TAiffFile&) { r.magic = 1; }, "format: bad Snipora chunk magic"},
  };
  for (const Case& c : cases) {
    TSnpRecord record;
    TAiffFile aiff = MakeSnpFile(record);
    c.change(record, aiff);
    aiff.record = record.Bytes();
    NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
    EXPECT_EQ(Outcome([&] { ReadSnpApplicationRecord(media); }), c.expected) << c.name;
  }
  // A loop end past the frames is clamped to them by the instrument reading;
  // a loop of no length is none.
  TSnpRecord record;
  TAiffFile aiff = MakeSnpFile(record);
  // Marker 1 is the loop end. The sound has 16000 frames, so 19000 lies outside it.
  aiff.markers[1].position = 19000;
  {
    NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
    CSniporaFile file(media);
    EXPECT_EQ(file.GetSoundFormat().fInstrument.fLoopEnd, 16000);
  }
  // The start marker is at 1000 too, so the loop is empty. An SNP file needs a loop, hence the
  // failure on opening.
  aiff.markers[1].position = 1000;
  NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
  EXPECT_EQ(Outcome([&] { CSniporaFile file(media); }), "format: invalid loop mode [qlp]");
}

TEST(SnpFile, SampleReadingReportsAndMayBeStopped) {
  TSnpRecord record;
  // 3000 frames take three blocks, of 1024, 1024 and 952 frames. Progress is in thousandths,
  // rounded down: 1024 * 1000 / 3000 gives 341 and 2048 * 1000 / 3000 gives 682.
  TAiffFile aiff = MakeSnpFile(record, 3000);
  NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
  CSniporaFile file(media);
  {
    CFakeOperation operation;
    std::unique_ptr<CABCWaveSample> sample(file.ReadSampleData(&operation));
    // Before each block of 1024 frames, once at the end, then the finish.
    EXPECT_EQ(operation.fProgress, (std::vector<int32_t>{0, 341, 682, 1000}));
    EXPECT_EQ(operation.fFinished, 1);
  }
  CFakeOperation operation;
  operation.fStopAfter = 1;
  EXPECT_EQ(Outcome([&] { delete file.ReadSampleData(&operation); }), "abort: callback cancelled");
  EXPECT_EQ(operation.fFinished, 0);
  // The sample reading checks the format on its own as well.
  aiff.channels = 2;
  // Twice the samples for two channels keeps the frame count at 3000, so the channel count is the
  // only thing that differs.
  aiff.samples.resize(6000);
  NSCorvane::COwnedMemoryMedia stereo = Media(aiff.Bytes());
  CQLP2DecompressCallback quiet;
  // The lower-case "snp" tells this check from the one made on opening a file, which writes "SNP"
  // in an otherwise equal message.
  EXPECT_EQ(Outcome([&] { delete ReadSnpSampleData(stereo, quiet); }),
            "format: snp file that isn't 16-bit mono [qlp]");
}

// Any operation with the three calls drives the reading, as the program's
// lengthy operation does.
TEST(SnpFile, AnyOperationWithTheThreeCallsCanShowTheReading) {
  // Shares no base class with the program's operations. The adapter is a template and needs only
  // these three names with fitting signatures.
  struct TOperation {
    void SetProgress(int32_t perMille) { last = perMille; }
    bool IsStopRequested() { return false; }
    void Finish() { finished = true; }
    // Starts outside the range of 0 to 1000, so an operation that was not called cannot be
    // mistaken for one that was told 0.
    int32_t last = -1;
    bool finished = false;
  } operation;
  TSampleReadProgressAdapter<TOperation> adapter(operation);
  TSnpRecord record;
  TAiffFile aiff = MakeSnpFile(record, 3000);
  NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
  CSniporaFile file(media);
  delete file.ReadSampleData(&adapter);
  EXPECT_EQ(operation.last, 1000);
  EXPECT_TRUE(operation.finished);
}

// ---------------------------------------------------------------- AIFF

TEST(AiffSoundFormat, CommonChunkChecks) {
  // The common chunk has 18 bytes in its plain form and at least 22 in the long one, which adds a
  // four-letter compression type. Sizes of 19 to 21 fit neither form and are damage, while a
  // well-formed chunk with a compression or bit depth that is not handled is "unsupported"
  // instead.
  struct Case {
    const char* name;
    std::function<void(TAiffFile&)> change;
    std::string expected;
  } cases[] = {
      {"plain", [](TAiffFile&) {}, ""},
      {"long form", [](TAiffFile& a) { a.longComm = true; }, ""},
      {"17 bytes", [](TAiffFile& a) { a.commSize = 17; }, "format: "},
      {"19 bytes", [](TAiffFile& a) { a.commSize = 19; }, "format: "},
      {"20 bytes", [](TAiffFile& a) { a.commSize = 20; }, "format: "},
      {"21 bytes", [](TAiffFile& a) { a.commSize = 21; }, "format: "},
      {"no channels", [](TAiffFile& a) { a.channels = 0; }, "format: "},
      {"rate 0", [](TAiffFile& a) { a.rate = 0; }, "format: "},
      {"negative frame count", [](TAiffFile& a) { a.frames = 0x80000000u; }, "format: "},
      {"little-endian samples", [](TAiffFile& a) { a.longComm = true, a.compression = "sowt"; },
       "unsupported: "},
      {"compressed", [](TAiffFile& a) { a.longComm = true, a.compression = "ima4"; }, "unsupported: "},
      {"12-bit", [](TAiffFile& a) { a.bits = 12; }, "unsupported: "},
  };
  for (const Case& c : cases) {
    TAiffFile aiff;
    aiff.samples = {1, 2, 3, 4};
    c.change(aiff);
    NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
    EXPECT_EQ(Outcome([&] { ReadAiffSoundFormat(media); }), c.expected) << c.name;
  }
  TAiffFile aiff;
  // Six samples in two channels are three frames; the reader must report frames, not samples.
  aiff.samples = {1, 2, 3, 4, 5, 6};
  aiff.channels = 2;
  aiff.rate = 22050;
  aiff.bits = 24;
  NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
  const TSoundFormatInfo format = ReadAiffSoundFormat(media);
  EXPECT_EQ(format.fChannels, 2);
  EXPECT_EQ(format.fFrameCount, 3);
  EXPECT_EQ(format.fBitsPerSample, 24);
  EXPECT_EQ(format.fSampleRate, 22050);
  EXPECT_EQ(format.fInstrument.fLoopMode, kSoundLoopNone);
}

TEST(AiffSoundFormat, InstrumentLoops) {
  struct Case {
    const char* name;
    std::function<void(TAiffFile&)> change;
    int32_t mode, start, end, alternating;
    // Tells whether the base note and detune survive. A marker that cannot be found costs only the
    // loop in some cases, while a damaged chunk or an invalid play mode drops the instrument data
    // as a whole.
    bool notes;
  } cases[] = {
      {"forward", [](TAiffFile&) {}, kSoundLoopForward, 10, 90, 0, true},
      {"forward/backward", [](TAiffFile& a) { a.sustainMode = 2; }, kSoundLoopForward, 10, 90, 1, true},
      {"marked region", [](TAiffFile& a) { a.sustainMode = 0; }, kSoundLoopMarkedRegion, 10, 90, 0, true},
      {"marked region without markers", [](TAiffFile& a) { a.sustainMode = 0, a.hasMarkers = false; },
       kSoundLoopNone, 0, 0, 0, true},
      {"negative marker id", [](TAiffFile& a) { a.sustainBegin = -1; }, kSoundLoopNone, 0, 0, 0, true},
      {"marker id 0 not found", [](TAiffFile& a) { a.sustainBegin = 0; }, kSoundLoopNone, 0, 0, 0, true},
      {"no markers with an id 0", [](TAiffFile& a) { a.sustainBegin = 0, a.hasMarkers = false; },
       kSoundLoopNone, 0, 0, 0, true},
      {"no markers", [](TAiffFile& a) { a.hasMarkers = false; }, kSoundLoopNone, 0, 0, 0, false},
      {"release play mode 3", [](TAiffFile& a) { a.releaseMode = 3; }, kSoundLoopNone, 0, 0, 0, false},
      {"negative base note", [](TAiffFile& a) { a.baseNote = -3; }, kSoundLoopNone, 0, 0, 0, false},
      {"instrument of 19 bytes", [](TAiffFile& a) { a.instSize = 19; }, kSoundLoopNone, 0, 0, 0, false},
      {"marker beyond the sound", [](TAiffFile& a) { a.markers[1].position = 5000; }, kSoundLoopForward, 10,
       100, 0, true},
      {"marker name past the chunk", [](TAiffFile& a) { a.markCut = 1; }, kSoundLoopNone, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    TAiffFile aiff;
    aiff.samples.assign(100, 7);
    aiff.hasInstrument = true;
    // Outside the -50 to 50 cents that AIFF allows, so the reader has to limit it; -50 is expected
    // wherever the instrument data are kept.
    aiff.detune = -70;
    aiff.hasMarkers = true;
    // Marker 1 starts the loop at frame 10 and marker 2 ends it at 90, inside a sound of 100
    // frames. The case with an end at 5000 therefore comes back as 100.
    aiff.markers = {{1, 10, "a"}, {2, 90, "loop end"}};
    c.change(aiff);
    NSCorvane::COwnedMemoryMedia media = Media(aiff.Bytes());
    const TSoundInstrumentInfo info = ReadAiffSoundFormat(media).fInstrument;
    EXPECT_EQ(info.fLoopMode, c.mode) << c.name;
    EXPECT_EQ(info.fLoopStart, c.start) << c.name;
    EXPECT_EQ(info.fLoopEnd, c.end) << c.name;
    EXPECT_EQ(info.fAlternating, c.alternating) << c.name;
    EXPECT_EQ(info.fBaseNotePresent, c.notes) << c.name;
    EXPECT_EQ(info.fDetune, c.notes ? -50 : 0) << c.name;
  }
}

// Samples of each width are scaled to the 24-bit range: 8-bit ones by 65536 and 16-bit ones by
// 256. The byte 0x80 is -128 and becomes -8388608, the same as the 24-bit 0x800000.
TEST(AiffSoundFormat, SampleFramesInTwentyFourBitUnits) {
  const TBytes bytes = {0x80, 0x7F, 0x12, 0x34, 0xFF, 0xFE, 0x80, 0x00, 0x00, 0x7F, 0xFF, 0xFF};
  struct Case {
    int32_t bits;
    int32_t count;
    std::vector<float> expected;
  } cases[] = {
      {8, 3, {-128.0f * 65536, 127.0f * 65536, 0x12 * 65536.0f}},
      {16, 2, {static_cast<float>(static_cast<int16_t>(0x807F)) * 256, 0x1234 * 256.0f}},
      {24,
       4,
       {static_cast<float>(0x807F12 - 0x1000000), static_cast<float>(0x34FFFE), -8388608.0f, 8388607.0f}},
  };
  for (const Case& c : cases) {
    // New media for each case, so each width is read from the first byte of the same twelve.
    NSCorvane::COwnedMemoryMedia media = Media(bytes);
    std::vector<float> out(c.count);
    ReadAiffSampleFrames(media, c.count, 1, c.bits, out.data());
    // Comparing floats exactly is fine here, as a float holds each 24-bit integer without
    // rounding.
    EXPECT_EQ(out, c.expected) << c.bits;
  }
  NSCorvane::COwnedMemoryMedia media = Media(bytes);
  float out[4];
  // Called directly, the frame reader has to refuse 12 bits itself; through ReadAiffSoundFormat
  // the same depth is already turned down as unsupported.
  EXPECT_EQ(Outcome([&] { ReadAiffSampleFrames(media, 1, 1, 12, out); }), "format: bad bytes/frame [qlp]");
}

// The test writer's AIFF is judged by an outside reader, so a mistake shared
// by the writer and the reader still shows.
TEST(AiffSoundFormat, TheTestWriterMakesAiffFilesOthersRead) {
  // The shell's command -v fails when the tool is not on the path. The test is then skipped, so it
  // does not fail on machines without it.
  if (std::system("command -v sndfile-info >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "sndfile-info is not installed";
  TSnpRecord record;
  TAiffFile aiff = MakeSnpFile(record, 4410);
  const TBytes bytes = aiff.Bytes();
  // The process id keeps test runs at the same time from writing into, or removing, each other's
  // directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("snipora_snp_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / "loop.snp.aiff";
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before the tool opens the file.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string command = "sndfile-info '" + path.string() + "' 2>&1";
  std::string output;
  // If the pipe cannot be opened, the output stays empty and the searches below fail, so the
  // problem is not passed over in silence.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  // Cleaned up before the checks, so a failed one leaves nothing behind.
  std::filesystem::remove_all(dir);
  // The text has to match the tool's own column spacing, blanks before the colon included. On a
  // mismatch the whole output is printed with the failure.
  EXPECT_NE(output.find("Frames      : 4410"), std::string::npos) << output;
  EXPECT_NE(output.find("Sample Rate : 44100"), std::string::npos) << output;
  EXPECT_NE(output.find("Channels    : 1"), std::string::npos) << output;
}

}  // namespace
