// The sound-file reader against files that sox writes (and decodes for the
// expected frames), split-stereo pairs, loops, and damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/lengthy/SniporaLengthyOperation.h"
#include "document/soundfiles/SoundFileReader.h"
#include "document/soundfiles/tests/SoundTestSupport.h"
#include "engine/WaveSample.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/lengthy/LengthyOperation.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "platform/lumshell/LumShellFake.h"

namespace {

using NSSnipora::CSoundFileReader;
using NSSoundTest::CTempFolder;
using NSSoundTest::Quote;
using NSSoundTest::RaisedMessage;
using NSSoundTest::RunTool;

// The folder is a member, so each test writes into a fresh one, which is deleted with the fixture
// after TearDown.
struct SoundFileReader : ::testing::Test {
  void SetUp() override { NSLumShellUtils::OpenLumShell(); }
  void TearDown() override { NSLumShellUtils::CloseLumShell(); }
  CTempFolder folder;
};

// Opens through a file specification, so the fallback on the file type and the search for a
// partner both take part. The reader is gone on return, and only the sample lives on.
std::unique_ptr<CABCWaveSample> ReadPath(const std::string& path,
                                         NSSnipora::CSniporaLengthyOperation* operation = nullptr) {
  const auto spec = NSLumStoreSupport::CreateFileSpecFromPath(path);
  CSoundFileReader reader(*spec);
  return std::unique_ptr<CABCWaveSample>(reader.ReadWaveSample(operation));
}

// Every frame of every channel is what sox decodes, rounded to 24-bit units.
void ExpectFramesAsSoxDecodes(const CABCWaveSample& sample, const std::string& path,
                              const std::string& typeOption = "") {
  const std::vector<double> expected = NSSoundTest::DecodeWithSox(path, typeOption);
  const int channels = sample.IsStereo() ? 2 : 1;
  // The loop below indexes the expected values by the sample's own frame count, so a different
  // length must end the check here. The assertion leaves only this helper, not the test that
  // called it.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(sample.GetFrameCount()) * channels);
  // Mismatches are counted and reported once, since a wrong file could otherwise print thousands
  // of failures.
  int mismatches = 0;
  // Channels count from 1 and the expected values are interleaved: frame 3, channel 2 of a stereo
  // file is value 3 * 2 + 2 - 1 = 7. The half unit of tolerance allows for float files, whose
  // values may lie between two units.
  for (std::int32_t frame = 0; frame < sample.GetFrameCount(); ++frame)
    for (int channel = 1; channel <= channels; ++channel)
      if (std::abs(sample.Get24BitFrame(frame, channel) -
                   expected[static_cast<std::size_t>(frame * channels + channel - 1)]) > 0.5)
        ++mismatches;
  EXPECT_EQ(mismatches, 0);
}

struct TSoxInput {
  const char* name;
  const char* options;  // sox output options
  // The depth is the one expected of the sample, not of the file: an 8-bit file is expected to
  // give 16, and a 32-bit float file 24.
  int channels, rate, depth;
};

TEST_F(SoundFileReader, OpensWhatSoxWritesWithTheFramesSoxDecodes) {
  const TSoxInput inputs[] = {
      {"mono8.wav", "-c 1 -r 44100 -b 8 -e unsigned-integer", 1, 44100, 16},
      {"stereo8.wav", "-c 2 -r 44100 -b 8 -e unsigned-integer", 2, 44100, 16},
      {"mono16.wav", "-c 1 -r 44100 -b 16", 1, 44100, 16},
      {"stereo16.wav", "-c 2 -r 44100 -b 16", 2, 44100, 16},
      {"mono24.wav", "-c 1 -r 44100 -b 24", 1, 44100, 24},
      {"stereo24.wav", "-c 2 -r 44100 -b 24", 2, 44100, 24},
      {"float.wav", "-c 2 -r 44100 -b 32 -e floating-point", 2, 44100, 24},
      {"mono16.aif", "-c 1 -r 44100 -b 16", 1, 44100, 16},
      {"stereo24.aiff", "-c 2 -r 44100 -b 24", 2, 44100, 24},
      {"low.wav", "-c 1 -r 22050 -b 16", 1, 22050, 16},
      {"high.aif", "-c 2 -r 48000 -b 24", 2, 48000, 24},
      {"higher.wav", "-c 2 -r 96000 -b 24", 2, 96000, 24},
  };
  // Each file takes more than one block: 0.11 seconds are 4851 frames at 44100, read as 2048, 2048
  // and 755, and about 2425 at 22050, which still needs two.
  for (const TSoxInput& input : inputs) {
    SCOPED_TRACE(input.name);
    const std::string path = folder / input.name;
    // Two tones a fifth apart, one per channel, with noise, longer than one
    // reading block.
    RunTool(std::string("sox -n ") + input.options + " " + Quote(path) +
            " synth 0.11 sine 440 sine 660 synth 0.11 pinknoise amod 0.2 0.5 gain -4");
    auto sample = ReadPath(path);
    EXPECT_EQ(sample->IsStereo(), input.channels == 2);
    EXPECT_EQ(sample->GetSampleRate(), static_cast<std::uint32_t>(input.rate));
    EXPECT_EQ(sample->GetBitDepth(), static_cast<std::uint32_t>(input.depth));
    // These files are written without a loop, so the sample must carry the one over all its
    // frames.
    EXPECT_EQ(sample->GetLoopStart(), 0u);
    EXPECT_EQ(sample->GetLoopEnd(), static_cast<std::uint32_t>(sample->GetFrameCount()));
    ExpectFramesAsSoxDecodes(*sample, path);
  }
}

TEST_F(SoundFileReader, AnAiffcFileOpensByItsName) {
  const std::string aifc = folder / "c.aifc";
  RunTool("sox -n -c 2 -r 44100 -b 16 -t aifc " + Quote(aifc) + " synth 0.06 sine 300 sine 500");
  const std::string named = folder / "Loop.aif";
  // The bytes stay the same and only the name changes, so the different outcomes below come from
  // the file type alone.
  RunTool("cp " + Quote(aifc) + " " + Quote(named));
  // Its content alone is no kind the reader knows.
  NSCorvane::COwnedMemoryMedia media(
      NSCorvane::COwnedMemoryMedia(static_cast<std::int64_t>(NSSoundTest::ReadFileBytes(aifc).size()),
                                   NSSoundTest::ReadFileBytes(aifc).data()));
  // Messages are compared letter for letter, so the text in the reader and the text here must
  // change together.
  EXPECT_EQ(RaisedMessage([&] { CSoundFileReader reader(media); }), "unkown main chunk types");
  auto sample = ReadPath(named);
  EXPECT_TRUE(sample->IsStereo());
  ExpectFramesAsSoxDecodes(*sample, named);
  // With another name the file stays unknown.
  EXPECT_EQ(RaisedMessage([&] { ReadPath(aifc); }), "unkown main chunk types");
}

TEST_F(SoundFileReader, ShortAndUnknownMedia) {
  // The literal holds 4 + 4 + 3 = 11 bytes before its own closing 0, one short of what the
  // recogniser needs.
  const char eleven[] = "FORM\0\0\0\0AIF";
  NSCorvane::COwnedMemoryMedia shortMedia(11, eleven);
  EXPECT_EQ(RaisedMessage([&] { CSoundFileReader reader(shortMedia); }), "sound file media too short");
  // Exactly 12 bytes, the shortest medium that can be recognised. It has a form header but no
  // chunks after it, so the constructor accepts it and the reading must fail.
  const char twelve[] = "FORM\0\0\0\4AIFF";
  NSCorvane::COwnedMemoryMedia aiffHead(12, twelve);
  CSoundFileReader reader(aiffHead);
  EXPECT_TRUE(NSLumStoreSupport::FileTypesMatch(reader.GetFileKind(), NSSnipora::GetAIFFFileType()));
  // The message is left open, because the failure may come from the library. The smart pointer
  // would free the sample if one were returned after all.
  EXPECT_NE(RaisedMessage([&] { std::unique_ptr<CABCWaveSample>(reader.ReadWaveSample(nullptr)); }),
            "(nothing raised)");
  // The first word fits a WAVE file but the third does not, which shows that both are compared.
  NSCorvane::COwnedMemoryMedia other(12, "RIFF\0\0\0\4AVI ");
  EXPECT_EQ(RaisedMessage([&] { CSoundFileReader r(other); }), "unkown main chunk types");
}

TEST_F(SoundFileReader, SliceLoopFilesReadThroughTheSliceFileReader) {
  const auto loop = NSSliceFileWriters::MakeQLP2Loop(2, 3, 5000);
  const auto bytes = loop.Bytes();
  NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(bytes.size()), bytes.data());
  CSoundFileReader reader(media);
  EXPECT_TRUE(NSLumStoreSupport::FileTypesMatch(reader.GetFileKind(), NSSnipora::GetQLP2FileType()));
  // The format is asked for before the samples on the same reader, so this also shows that the
  // query does not disturb the reading after it.
  EXPECT_EQ(reader.GetSoundFormat().fFrameCount, 5000);
  std::unique_ptr<CABCWaveSample> sample(reader.ReadWaveSample(nullptr));
  ASSERT_TRUE(sample->IsStereo());
  EXPECT_EQ(sample->GetFrameCount(), 5000);
  // The written samples are interleaved, so frame 123 has its two channels at positions 246 and
  // 247.
  EXPECT_EQ(sample->Get16BitFrame(123, 1), loop.samples[2 * 123]);
  EXPECT_EQ(sample->Get16BitFrame(123, 2), loop.samples[2 * 123 + 1]);
}

TEST_F(SoundFileReader, TruncatedAndDamagedFilesFailWithoutHarm) {
  const std::string good = folder / "good.wav";
  RunTool("sox -n -c 2 -r 44100 -b 16 " + Quote(good) + " synth 0.2 sine 440");
  const std::vector<std::uint8_t> bytes = NSSoundTest::ReadFileBytes(good);
  struct TCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Each damaged copy keeps its first 12 bytes, so it is still recognised as WAVE and the failure
  // has to come from the reading itself.
  std::vector<std::uint8_t> noFormat = bytes;
  noFormat[12] = 'x';  // the format chunk's id
  std::vector<std::uint8_t> badChannels = bytes;
  // The low byte of the channel count in the format chunk, changed from 2 to 7.
  badChannels[22] = 7;
  std::vector<std::uint8_t> badBits = bytes;
  // The low byte of the bits per sample, changed from 16 to 40.
  badBits[34] = 40;
  // The first copy has a whole header that promises twice the data that is there. The second stops
  // at byte 30, after 10 of the format chunk's 16 bytes.
  const TCase cases[] = {
      {"truncated.wav", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2)},
      {"header.wav", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 30)},
      {"noformat.wav", noFormat},
      {"channels.wav", badChannels},
      {"bits.wav", badBits},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / c.name;
    NSSoundTest::WriteFileBytes(path, c.bytes);
    EXPECT_NE(RaisedMessage([&] { ReadPath(path); }), "(nothing raised)");
  }
}

// A little-endian 16-bit mono WAVE with a sampler chunk of one forward loop
// (its end frame inclusive, as the format has it).
std::vector<std::uint8_t> WaveWithLoop(std::int32_t frames, std::uint32_t loopStart, std::uint32_t loopEnd) {
  std::vector<std::uint8_t> out;
  // Writes the lowest byte first, as RIFF files store numbers: 44100, which is 0xAC44, becomes 44
  // AC 00 00 in hexadecimal.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto id = [&](const char* s) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(s[i]));
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames) * 2;
  id("RIFF");
  // The size counts everything after this field: the form type, the format chunk with its header,
  // the data header and data, and the sampler chunk with its header. For 3000 frames that is 4 +
  // 24 + 8 + 6000 + 8 + 60 = 6104.
  u32(4 + 24 + 8 + dataBytes + 8 + 60);
  id("WAVE");
  id("fmt ");
  u32(16);
  // PCM, one channel, 44100 frames a second, 88200 bytes a second, 2 bytes a frame, 16 bits. The
  // rates and sizes must agree with each other: 44100 * 2 = 88200.
  u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16);
  id("data");
  u32(dataBytes);
  for (std::int32_t i = 0; i < frames; ++i) u16(static_cast<std::uint32_t>(i * 7) & 0xFFFF);
  id("smpl");
  // Nine fields of four bytes, then one loop of six such fields: 36 + 24 = 60. A second loop would
  // add 24 here and to the RIFF size.
  u32(60);
  for (int i = 0; i < 7; ++i) u32(i == 3 ? 60 : 0);  // maker, product, period, unity note, ...
  u32(1), u32(0);                                    // one loop, no sampler data
  // The loop's fields are its identifier, type (0 is forward), start, end, fraction and play count
  // (0 is endless).
  u32(0), u32(0), u32(loopStart), u32(loopEnd), u32(0), u32(0);
  return out;
}

TEST_F(SoundFileReader, LoopsAreTakenInsideTheFramesOnly) {
  struct TCase {
    const char* name;
    std::uint32_t start, lastFrame;  // as in the file
    std::uint32_t expectStart, expectEnd;
  };
  // The file names the last frame inside the loop and the sample the first one after it, so 499
  // becomes 500. Past the data, 9999 becomes 10000 and is cut to 3000. A loop that is empty or
  // reversed afterwards gives way to the whole range, 0 to 3000.
  const TCase cases[] = {
      {"inside", 100, 499, 100, 500},
      {"reversed", 1000, 499, 0, 3000},
      {"past the data", 2000, 9999, 2000, 3000},
      {"all past the data", 5000, 9999, 0, 3000},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / "loop.wav";
    NSSoundTest::WriteFileBytes(path, WaveWithLoop(3000, c.start, c.lastFrame));
    auto sample = ReadPath(path);
    EXPECT_EQ(sample->GetLoopMode(), 2u);
    EXPECT_EQ(sample->GetLoopStart(), c.expectStart);
    EXPECT_EQ(sample->GetLoopEnd(), c.expectEnd);
  }
}

TEST_F(SoundFileReader, SplitStereoPairsJoin) {
  // These names have no sound extension, so the reader must know the files by their content, and
  // sox has to be told the type.
  const std::string left = folder / "Drums.L";
  const std::string right = folder / "Drums.R";
  RunTool("sox -n -c 1 -r 44100 -b 16 -t wav " + Quote(left) + " synth 0.1 sine 300");
  // A different wave at a different level, so that swapped or doubled channels would show up as
  // mismatches.
  RunTool("sox -n -c 1 -r 44100 -b 16 -t wav " + Quote(right) + " synth 0.1 square 500 gain -6");
  const auto leftFrames = NSSoundTest::DecodeWithSox(left, "-t wav");
  const auto rightFrames = NSSoundTest::DecodeWithSox(right, "-t wav");
  // Whichever half is opened, the left file must end up in channel 1 and the right one in channel
  // 2.
  for (const std::string& opened : {left, right}) {
    SCOPED_TRACE(opened);
    auto sample = ReadPath(opened);
    ASSERT_TRUE(sample->IsStereo());
    ASSERT_EQ(static_cast<std::size_t>(sample->GetFrameCount()), leftFrames.size());
    int mismatches = 0;
    // No tolerance is needed here: 16-bit values are whole multiples of 256 in 24-bit units, which
    // a float holds exactly.
    for (std::int32_t i = 0; i < sample->GetFrameCount(); ++i)
      mismatches += sample->Get24BitFrame(i, 1) != leftFrames[static_cast<std::size_t>(i)] ||
                    sample->Get24BitFrame(i, 2) != rightFrames[static_cast<std::size_t>(i)];
    EXPECT_EQ(mismatches, 0);
  }
  // A lower-case side finds the other side in capitals.
  const std::string lower = folder / "Hats.l";
  RunTool("cp " + Quote(left) + " " + Quote(lower));
  RunTool("cp " + Quote(right) + " " + Quote(folder / "Hats.R"));
  EXPECT_TRUE(ReadPath(lower)->IsStereo());
}

TEST_F(SoundFileReader, PartnersThatDoNotMatchLeaveTheSampleMono) {
  // Each pair differs in one respect: A in length (4410 frames against 8820), B in channels, C in
  // depth. D has no partner at all, and "L" has no dot before its letter.
  RunTool("sox -n -c 1 -r 44100 -b 16 -t wav " + Quote(folder / "A.L") + " synth 0.1 sine 300");
  RunTool("sox -n -c 1 -r 44100 -b 16 -t wav " + Quote(folder / "A.R") + " synth 0.2 sine 300");
  RunTool("sox -n -c 1 -r 44100 -b 16 -t wav " + Quote(folder / "B.L") + " synth 0.1 sine 300");
  RunTool("sox -n -c 2 -r 44100 -b 16 -t wav " + Quote(folder / "B.R") + " synth 0.1 sine 300");
  RunTool("sox -n -c 1 -r 44100 -b 16 -t wav " + Quote(folder / "C.L") + " synth 0.1 sine 300");
  RunTool("sox -n -c 1 -r 44100 -b 24 -t wav " + Quote(folder / "C.R") + " synth 0.1 sine 300");
  RunTool("sox -n -c 1 -r 44100 -b 16 -t wav " + Quote(folder / "D.L") + " synth 0.1 sine 300");
  RunTool("sox -n -c 1 -r 44100 -b 16 -t wav " + Quote(folder / "L") + " synth 0.1 sine 300");
  // B.R is not in the list because it is stereo by itself.
  for (const char* name : {"A.L", "A.R", "B.L", "C.L", "C.R", "D.L", "L"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ReadPath(folder / name)->IsStereo());
  }
}

// Each reading of the clock is a second later, so the progress window opens
// from the second report on and the shell's events run.
std::int64_t gNow = 0;
std::int64_t SteppingClock() { return gNow += 1000; }

class CTestWindow final : public NSCorvane::CABCLengthyOperationWindow {
 public:
  bool IsModal() override { return true; }
  void Update(const NSCorvane::CABCProgressInfo*) override {}
  void Close() override {}
};
// Owns the windows beyond the operation's life, since the opener hands out bare pointers and the
// event hook reaches for the last window.
std::vector<std::unique_ptr<CTestWindow>> gWindows;
NSCorvane::CABCLengthyOperationWindow* OpenTestWindow(const NSCorvane::CSimpleLengthyOperationWindowData&) {
  gWindows.push_back(std::make_unique<CTestWindow>());
  return gWindows.back().get();
}

TEST_F(SoundFileReader, StopDuringThePartnerEndsTheReading) {
  NSCorvane::SetLengthyOperationClock(&SteppingClock);
  NSCorvane::SetSimpleProgressWindowOpener(&OpenTestWindow);
  // Half a second is 22050 frames, or 11 blocks, so the partner's reading has many reports at
  // which a stop can be noticed.
  RunTool("sox -n -c 1 -r 44100 -b 16 -t wav " + Quote(folder / "S.L") + " synth 0.5 sine 300");
  RunTool("sox -n -c 1 -r 44100 -b 16 -t wav " + Quote(folder / "S.R") + " synth 0.5 sine 300");
  std::string message;
  std::vector<int> stopsAt;
  {
    NSSnipora::CSniporaLengthyOperation operation(u"Open", true);
    // The person presses Stop once the other channel is being read.
    NSLumShellFake::SetEventHook([&] {
      // The message is empty while the first file is read and is set only when a partner follows,
      // so it tells the hook which file is in progress.
      if (!operation.GetProgressInfo().fMessage.empty() && !gWindows.empty()) {
        stopsAt.push_back(operation.GetProgressInfo().fProgress);
        gWindows.back()->RequestStop();
      }
    });
    message = RaisedMessage([&] { ReadPath(folder / "S.L", &operation); });
    EXPECT_EQ(operation.GetProgressInfo().fMessage, u"Reading the other channel");
  }
  // The hook refers to variables of this test, and all three settings would outlast it, so they
  // are taken back before an assertion can leave the test early.
  NSLumShellFake::SetEventHook(nullptr);
  NSCorvane::SetLengthyOperationClock(nullptr);
  NSCorvane::SetSimpleProgressWindowOpener(nullptr);
  EXPECT_EQ(message, "user pressed stop");
  // The first file was read whole before the other channel began.
  ASSERT_FALSE(stopsAt.empty());
  // The partner's reading starts its own count at 0, so a first recorded value of 1000 is the one
  // the finished first file left behind.
  EXPECT_EQ(stopsAt.front(), 1000);
}

}  // namespace
