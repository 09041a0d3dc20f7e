// Byte images of the MIDI file writer, and a read-back by an independent
// MIDI reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/corvane/chunks/MIDIFileWriter.h"
#include "foundation/corvane/chunks/tests/ChunkTestSupport.h"
#include "foundation/vorlith/Vorlith.h"

using namespace NSCorvane;
using NSChunkTest::Bytes;
using NSChunkTest::MediaBytes;

namespace {

// The events of one track: the bytes after the 8-byte track header.
Bytes TrackEvents(COwnedMemoryMedia& media) {
  // The tests that use this look at a track before EndTrack, so they skip the header whose size
  // field is not final.
  const Bytes bytes = MediaBytes(media);
  return Bytes(bytes.begin() + 8, bytes.end());
}

TEST(MIDIFileWriter, Header) {
  COwnedMemoryMedia media(0);
  CMIDIFileWriter writer(media, false);
  // 480 ticks per quarter note are 0x01E0, stored high byte first like the other header fields.
  writer.WriteHeader(TMIDIFileHeader(1, 2, 480));
  EXPECT_EQ(MediaBytes(media), Bytes({0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0}));

  COwnedMemoryMedia smpte(0);
  CMIDIFileWriter smpteWriter(smpte, false);
  TMIDIFileHeader header(0, 1, 0);
  // SMPTE timing replaces the ticks per quarter note: the high byte is the negated frame rate, -25
  // = 0xE7, and the low byte the ticks per frame.
  header.fTimingKind = kMIDITimingSMPTE;
  header.fSMPTEFramesPerSecond = 25;
  header.fTicksPerFrame = 40;
  smpteWriter.WriteHeader(header);
  EXPECT_EQ(MediaBytes(smpte), Bytes({0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0xE7, 40}));
}

// Each byte carries seven bits, highest group first, and all but the last have the top bit set.
// 128 is 1 * 128 + 0, hence 0x81 0x00. The cases sit on both sides of each change in length.
TEST(MIDIFileWriter, VariableLengthQuantities) {
  const struct {
    uint32_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {100, {0x64}},
      {127, {0x7F}},
      {128, {0x81, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
      {0x10000000, {0x81, 0x80, 0x80, 0x80, 0x00}},
      {0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A 32-bit value needs up to five groups of seven bits, so a caller's buffer must have 5
    // bytes.
    uint8_t buffer[5] = {};
    const int count = EncodeMIDIVariableLength(buffer, c.value);
    EXPECT_EQ(Bytes(buffer, buffer + count), c.bytes);
    COwnedMemoryMedia media(0);
    WriteMIDIVariableLength(media, c.value);
    EXPECT_EQ(MediaBytes(media), c.bytes);
  }
}

TEST(MIDIFileWriter, RunningStatusIsDroppedOnlyBetweenChannelEvents) {
  COwnedMemoryMedia on(0);
  CMIDIFileWriter running(on, true);
  running.BeginTrack();
  running.WriteChannelEvent(0, 0x90, 60, 100);
  running.WriteChannelEvent(10, 0x90, 62, 101);
  // A meta event ends running status. The note after it must carry 0x90 again although the status
  // has not changed, while the second note, directly after the first, may drop it.
  running.WriteTempo(10, 500000);
  running.WriteChannelEvent(20, 0x90, 64, 102);
  EXPECT_EQ(TrackEvents(on), Bytes({0x00, 0x90, 60, 100, 0x0A, 62, 101, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1,
                                    0x20, 0x0A, 0x90, 64, 102}));

  COwnedMemoryMedia off(0);
  CMIDIFileWriter plain(off, false);
  plain.BeginTrack();
  plain.WriteChannelEvent(0, 0x90, 60, 100);
  plain.WriteChannelEvent(10, 0x90, 62, 101);
  EXPECT_EQ(TrackEvents(off), Bytes({0x00, 0x90, 60, 100, 0x0A, 0x90, 62, 101}));
}

TEST(MIDIFileWriter, MetaEvents) {
  COwnedMemoryMedia media(0);
  CMIDIFileWriter writer(media, false);
  writer.BeginTrack();
  writer.WriteTimeSignature(0, TMIDITimeSignature(6, 8));
  writer.WriteTextEvent(0, 0x03, "Kit");
  // The gap of 200 ticks takes two bytes, 1 * 128 + 72, so 0x81 0x48. With length 0 the null data
  // pointer is allowed and only the length byte is written.
  writer.WriteMetaEvent(200, 0x7F, nullptr, 0);
  EXPECT_EQ(TrackEvents(media), Bytes({0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08, 0x00, 0xFF,
                                       0x03, 0x03, 'K',  'i',  't',  0x81, 0x48, 0xFF, 0x7F, 0x00}));

  // The power is the exponent of two, so 8 gives 3. Both 32 and 3 give power 0, the same as a
  // denominator of 1.
  const struct {
    int denominator;
    uint8_t power;
  } powers[] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 0}, {3, 0}};
  for (const auto& p : powers) {
    SCOPED_TRACE(p.denominator);
    const TMIDITimeSignature signature(3, p.denominator);
    EXPECT_EQ(signature.GetNumerator(), 3);
    EXPECT_EQ(signature.GetDenominatorPower(), p.power);
  }
}

TEST(MIDIFileWriter, EndTrackAddsOneEndOfTrackAndNoPad) {
  COwnedMemoryMedia implicit(0);
  CMIDIFileWriter writer(implicit, false);
  writer.BeginTrack();
  writer.WriteChannelEvent(5, 0x90, 60, 100);
  // The end-of-track event is added with a gap of 0 and counts in the size: 4 + 4 = 8.
  writer.EndTrack();
  EXPECT_EQ(MediaBytes(implicit),
            Bytes({'M', 'T', 'r', 'k', 0, 0, 0, 8, 0x05, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00}));

  COwnedMemoryMedia explicitEnd(0);
  CMIDIFileWriter second(explicitEnd, true);
  second.BeginTrack();
  second.WriteChannelEvent(0, 0x90, 60, 100);
  second.WriteChannelEvent(1, 0x90, 61, 100);
  // The explicit end stands at tick 9, 8 after the last note. EndTrack sees that the track is
  // already ended and adds no second one.
  second.WriteEndOfTrack(9);
  second.EndTrack();
  // 11 event bytes: the track stays odd.
  EXPECT_EQ(MediaBytes(explicitEnd), Bytes({'M', 'T', 'r', 'k', 0, 0, 0, 11, 0x00, 0x90, 60, 100, 0x01, 61,
                                            100, 0x08, 0xFF, 0x2F, 0x00}));
}

TEST(MIDIFileWriter, DecreasingTickTimeIsAnIllegalCallSequence) {
  COwnedMemoryMedia media(0);
  CMIDIFileWriter writer(media, false);
  writer.BeginTrack();
  writer.WriteChannelEvent(100, 0x90, 60, 100);
  const int64_t size = media.GetSize();
  // A refused event must leave no bytes behind, or the track would hold a gap without an event;
  // the size is compared for that reason.
  EXPECT_THROW(writer.WriteChannelEvent(99, 0x80, 60, 0), NSVorlith::XIllegalCallSequence);
  EXPECT_THROW(writer.WriteTempo(50, 500000), NSVorlith::XIllegalCallSequence);
  EXPECT_EQ(media.GetSize(), size);
  // An event at the same tick as the last one is legal, and the two refused calls have not spoiled
  // the track.
  writer.WriteChannelEvent(100, 0x80, 60, 0);
  writer.EndTrack();
}

TEST(MIDIFileWriter, EndTrackWithoutATrackIsAnIllegalCallSequence) {
  COwnedMemoryMedia media(0);
  CMIDIFileWriter writer(media, false);
  // No track was begun, so there is no size field to fill in.
  EXPECT_THROW(writer.EndTrack(), NSVorlith::XIllegalCallSequence);
}

// A two-track file as the program exports slices: a tempo track, then a track
// with one note per slice.
Bytes SliceMidiFile() {
  COwnedMemoryMedia media(0);
  CMIDIFileWriter writer(media, false);
  writer.WriteHeader(TMIDIFileHeader(1, 2, 960));
  // Tick times start again from 0 in each track, which is why the second track can begin at 0
  // after the first.
  writer.BeginTrack();
  writer.WriteTimeSignature(0, TMIDITimeSignature(3, 4));
  writer.WriteTempo(0, 500000);
  writer.EndTrack();
  writer.BeginTrack();
  writer.WriteTextEvent(0, 0x03, "Loop");
  // Slice i sounds from i * 480 to i * 480 + 240 on key 36 + i; the last one starts at 1440 and
  // ends at 1680 on key 39. Writing start and end in turn keeps the tick times from decreasing.
  for (int i = 0; i < 4; ++i) {
    writer.WriteChannelEvent(i * 480, 0x90, 36 + i, 100);
    writer.WriteChannelEvent(i * 480 + 240, 0x80, 36 + i, 0);
  }
  writer.EndTrack();
  return MediaBytes(media);
}

TEST(MIDIFileWriter, IndependentReaderReadsTheFileBack) {
  const std::string folder = NSChunkTest::MakeTemporaryFolder();
  const std::string path = folder + "/slices.mid";
  NSChunkTest::WriteFile(path, SliceMidiFile());
  const char* sourceDir = std::getenv("SNIPORA_TEST_SOURCE_DIR");
  // This must stop the test, since a std::string cannot be built from a null pointer.
  ASSERT_NE(sourceDir, nullptr);
  const std::string script = std::string(sourceDir) + "/foundation/corvane/chunks/tests/read_midi.py";

  std::string output;
  // The quotes keep paths with spaces together as single arguments of the shell.
  const int status = NSChunkTest::RunCommand("/usr/bin/python3 '" + script + "' '" + path + "'", output);
  ASSERT_EQ(status, 0) << output;
  // Times are absolute ticks summed by the reader, so a wrong gap would shift all later notes of
  // that track. A note's end appears with velocity 0.
  const std::string expected =
      "type 1\n"
      "ticks 960\n"
      "tracks 2\n"
      "track 0 end_of_track 1 last end_of_track\n"
      "time_signature 0 3 4\n"
      "tempo 0 500000\n"
      "track 1 end_of_track 1 last end_of_track\n"
      "name 0 Loop\n"
      "note 0 0 36 100\n"
      "note 240 0 36 0\n"
      "note 480 0 37 100\n"
      "note 720 0 37 0\n"
      "note 960 0 38 100\n"
      "note 1200 0 38 0\n"
      "note 1440 0 39 100\n"
      "note 1680 0 39 0\n";
  EXPECT_EQ(output, expected);
  // The file goes first, because a folder that still has contents cannot be removed.
  std::remove(path.c_str());
  std::remove(folder.c_str());
}

}  // namespace
