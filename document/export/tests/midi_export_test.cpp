// The MIDI export read back by an independent MIDI reader: format, timing,
// one note per slice from key 36, the note offs, the end of the track at the
// loop's length and a file as long in seconds as the loop, in every time
// signature.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "document/export/ExportFramework.h"
#include "document/export/MIDIExport.h"
#include "document/export/tests/ExportTestSupport.h"

namespace {

using namespace NSSnipora;
using NSExportTest::ExportFixture;
using NSExportTest::FilesIn;
using NSExportTest::IsAlert;
using NSExportTest::TLoop;
using NSSoundTest::Quote;

// Checks exported MIDI files through a separate Python script, so that a mistake in the writer
// cannot hide behind the same mistake in a reader of its own. ReadMidi runs the script and returns
// its output as lines, and Starting picks out the lines of one kind. The tests compare these with
// values worked out from the exporter's own slice placements. The remaining tests cover the
// questions asked when there are too many slices or when the MIDI file already exists.
std::vector<std::string> ReadMidi(const std::string& path) {
  // The environment variable has to be set, because a std::string cannot be built from the null
  // pointer getenv returns otherwise.
  const std::string script =
      std::string(std::getenv("SNIPORA_TEST_SOURCE_DIR")) + "/document/export/tests/read_slice_midi.py";
  const std::string output = NSSoundTest::RunTool("/usr/bin/python3 " + Quote(script) + " " + Quote(path));
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// rfind with position 0 can match only at the start of the line, which makes it a prefix test. The
// lines keep the order of the script's output.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

// The tempo comes in thousandths of a beat per minute, and the beat is the signature's
// denominator. At 120 beats in eighths a beat lasts 500,000 microseconds and a quarter note holds
// two, hence 1,000,000. At 90 beats in halves a quarter note is half of 666,667, hence 333,333. A
// tempo of 0 gives 0 instead of a division by zero.
TEST(MidiTempo, PerQuarterNoteInEverySignature) {
  EXPECT_EQ(GetMidiTempo(120000, 4), 500000);
  EXPECT_EQ(GetMidiTempo(120000, 8), 1000000);
  EXPECT_EQ(GetMidiTempo(90000, 2), 333333);
  EXPECT_EQ(GetMidiTempo(0, 4), 0);
}

struct MidiExport : ExportFixture {};

TEST_F(MidiExport, TheReaderSeesTheLoopInEverySignature) {
  struct TCase {
    std::int32_t numerator, denominator;
  };
  for (const TCase c : {TCase{4, 4}, TCase{3, 4}, TCase{6, 8}, TCase{7, 8}}) {
    const std::string label = std::to_string(c.numerator) + "-" + std::to_string(c.denominator);
    SCOPED_TRACE(label);
    TLoop loop(66150, NSExportTest::EvenSlices(66150, 6));
    loop.sequencer->SetTimeSignature(c.numerator, c.denominator);
    loop.sequencer->SetBars(1);
    loop.sequencer->SetTempo(132000);
    CExporter exporter(*loop.sequencer, true, false);
    const std::string name = "Loop " + label + ".mid";
    // Rate and bit depth are 0 because the MIDI kind needs no settings.
    CFileExporter(exporter).Export(Target(name), GetMIDIFileType(), 0, 0, false);
    EXPECT_TRUE(Alerts().empty());

    const std::vector<std::string> facts = ReadMidi(folder / name);
    ASSERT_GE(facts.size(), 4u);
    EXPECT_EQ(facts[0], "type 1");
    EXPECT_EQ(facts[1], "ticks 960");
    EXPECT_EQ(facts[2], "tracks 2");
    // The file lasts as long as the loop: its beats at the preview tempo.
    const double seconds = c.numerator * 60.0 / 132.0;
    // The first seven characters are the line's label; the number of seconds follows. For 4/4 it
    // should be 4 * 60 / 132, about 1.818.
    EXPECT_NEAR(std::stod(facts[3].substr(7)), seconds, 1e-3);
    EXPECT_EQ(Starting(facts, "time_signature"),
              (std::vector<std::string>{"time_signature 0 " + std::to_string(c.numerator) + " " +
                                        std::to_string(c.denominator)}));
    EXPECT_EQ(Starting(facts, "tempo"),
              (std::vector<std::string>{"tempo 0 " + std::to_string(GetMidiTempo(132000, c.denominator))}));
    EXPECT_EQ(Starting(facts, "name"), (std::vector<std::string>{"name 0 " + name}));
    // The exporter counts 16 ticks for each tick of the file, so a quarter note is 15,360 there
    // and 960 here. One bar of 6/8 is three quarter notes, or 2,880 file ticks.
    const std::int32_t loopTicks = exporter.GetLoopLengthTicks() / 16;
    EXPECT_EQ(Starting(facts, "end 1"), (std::vector<std::string>{"end 1 " + std::to_string(loopTicks)}));
    std::vector<std::string> notes;
    const std::int32_t count = exporter.GetSampleCount();
    ASSERT_EQ(count, 6);
    for (std::int32_t i = 0; i < count; ++i) {
      const auto placement = exporter.GetSamplePlacement(i);
      std::int32_t end = placement.fEndTicks;
      // A note is cut at the next slice's start and at the loop's end, so notes do not overlap. An
      // end at 10,300 before a start at 10,240 becomes 10,240, which is file tick 640.
      if (i + 1 < count) end = std::min(end, exporter.GetSamplePlacement(i + 1).fStartTicks);
      end = std::min(end, exporter.GetLoopLengthTicks());
      notes.push_back("note " + std::to_string(placement.fStartTicks / 16) + " 0 " + std::to_string(36 + i) +
                      " 127");
      // A note off appears as a note with velocity 0. It is listed before the next slice's note
      // on, also when both fall on the same tick.
      notes.push_back("note " + std::to_string(end / 16) + " 0 " + std::to_string(36 + i) + " 0");
    }
    EXPECT_EQ(Starting(facts, "note"), notes);
  }
}

TEST_F(MidiExport, MoreSlicesThanNotesAsksFirst) {
  TLoop loop(100 * 882, NSExportTest::EvenSlices(100 * 882, 100), false, 16);
  CExporter exporter(*loop.sequencer, true, false);
  ASSERT_EQ(exporter.GetSampleCount(), 100);
  // Cancel: no file.
  answers.buttons = {1};
  CFileExporter(exporter).Export(Target("Many.mid"), GetMIDIFileType(), 0, 0, false);
  ASSERT_EQ(Alerts().size(), 1u);
  // The texts are the slice count and then the limit of 92 twice. The buttons run the other way
  // round from the replace question: here 1 cancels and 0 goes on.
  EXPECT_TRUE(IsAlert(Alerts()[0], 2205, {u"100", u"92", u"92"}));
  EXPECT_TRUE(FilesIn(folder.Path()).empty());
  // Go on: the first 92 slices on keys 36 to 127.
  answers.buttons = {0};
  answers.used = 0;
  CFileExporter(exporter).Export(Target("Many.mid"), GetMIDIFileType(), 0, 0, false);
  const std::vector<std::string> notes = Starting(ReadMidi(folder / "Many.mid"), "note");
  // There are two lines per slice, on and off. The last slice is number 91 from zero, so its key
  // is 36 + 91 = 127.
  ASSERT_EQ(notes.size(), 2u * 92u);
  EXPECT_EQ(notes.front().substr(notes.front().size() - 7), " 36 127");
  EXPECT_EQ(notes.back().substr(notes.back().size() - 8), " 0 127 0");
}

TEST_F(MidiExport, NamesOutsideAsciiAndTheFileBesideAnAudioExport) {
  TLoop loop(44100, NSExportTest::EvenSlices(44100, 2));
  CExporter exporter(*loop.sequencer, true, false);
  // The two escaped bytes are one character in UTF-8. The file name keeps it, while the track name
  // inside gets a single underscore for it.
  CFileExporter(exporter).Export(Target("D\xc3\xbcr.mid"), GetMIDIFileType(), 0, 0, false);
  EXPECT_EQ(Starting(ReadMidi(folder / "D\xc3\xbcr.mid"), "name"),
            (std::vector<std::string>{"name 0 D_r.mid"}));

  // The MIDI file beside an audio export exists: the first button skips it.
  NSSoundTest::WriteFileBytes(folder / "Pair.mid", {'o', 'l', 'd'});
  answers.buttons = {0};
  CFileExporter(exporter).Export(Target("Pair.wav"), GetWAVEFileType(), 44100, 16, true);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_TRUE(IsAlert(Alerts()[0], 2201, {u"Pair.mid"}));
  EXPECT_EQ(NSSoundTest::ReadFileBytes(folder / "Pair.mid"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  // The second replaces it.
  answers.buttons = {1};
  answers.used = 0;
  // Button 1 also suits the question about existing audio files, where it means replace all, so
  // this run goes through whichever question comes up.
  CFileExporter(exporter).Export(Target("Pair.wav"), GetWAVEFileType(), 44100, 16, true);
  // Two slices with an on and an off each make four lines, which the old three bytes could not
  // give.
  EXPECT_EQ(Starting(ReadMidi(folder / "Pair.mid"), "note").size(), 4u);
}

}  // namespace
