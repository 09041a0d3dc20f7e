// Records and lists of the SoundFont writer, and a bank that a synthesizer
// loads and plays.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/corvane/chunks/MIDIFileWriter.h"
#include "foundation/corvane/chunks/SoundFontFileWriter.h"
#include "foundation/corvane/chunks/tests/ChunkTestSupport.h"

using namespace NSCorvane;
using NSChunkTest::Bytes;
using NSChunkTest::MediaBytes;

namespace {

// Assembling the value byte by byte gives the same result on any host byte order, and widening
// first keeps the top byte out of a sign bit.
uint32_t Little32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Little16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// The data of the first chunk with the id inside a RIFF image: the writer's
// ids do not occur inside its own data in these tests.
Bytes ChunkData(const Bytes& image, const char* id) {
  // The scan tries every byte offset instead of walking the chunk tree, so it finds chunks at any
  // depth. Writing the bound as i + 8 avoids an unsigned underflow for images shorter than a
  // header.
  for (size_t i = 0; i + 8 <= image.size(); ++i) {
    if (std::memcmp(&image[i], id, 4) == 0) {
      const uint32_t size = Little32(&image[i + 4]);
      if (i + 8 + size <= image.size())
        return Bytes(image.begin() + long(i + 8), image.begin() + long(i + 8 + size));
    }
  }
  // The failure is recorded but the test goes on with empty data, so callers should assert a size
  // before they index into the result.
  ADD_FAILURE() << "no chunk " << id;
  return {};
}

std::string RecordName(const uint8_t* record) {
  // The length is limited to the 20-byte field, so a name without a terminator cannot run on into
  // the next fields.
  return std::string(reinterpret_cast<const char*>(record),
                     strnlen(reinterpret_cast<const char*>(record), 20));
}

Bytes InfoTextChunk(const std::string& text) {
  COwnedMemoryMedia media(0);
  CRIFFWriter2 writer(media);
  CSoundFontFileWriter::WriteInfoText(writer, kSoundFontCommentChunkID, text);
  return MediaBytes(media);
}

// An empty text writes no chunk at all. "abc" and its zero make 4 bytes; "abcd" and its zero make
// 5, so a second zero is added and the size says 6. Unlike a pad byte, that second zero is
// counted. A text of 300 characters is cut to 255 plus the zero.
TEST(SoundFontFileWriter, InfoTextsAreZeroTerminatedAndEven) {
  EXPECT_TRUE(InfoTextChunk("").empty());
  EXPECT_EQ(InfoTextChunk("abc"), Bytes({'I', 'C', 'M', 'T', 4, 0, 0, 0, 'a', 'b', 'c', 0}));
  EXPECT_EQ(InfoTextChunk("abcd"), Bytes({'I', 'C', 'M', 'T', 6, 0, 0, 0, 'a', 'b', 'c', 'd', 0, 0}));
  const Bytes longText = InfoTextChunk(std::string(300, 'x'));
  ASSERT_EQ(longText.size(), 8u + 256u);
  EXPECT_EQ(Little32(&longText[4]), 256u);
  EXPECT_EQ(longText[8 + 254], 'x');
  EXPECT_EQ(longText[8 + 255], 0);
}

TEST(SoundFontFileWriter, InfoList) {
  COwnedMemoryMedia media(0);
  CSoundFontFileWriter writer(media);
  // The four empty texts leave no chunks. The size is 4 for INFO, then 12, 16, 12 and 18 for the
  // four chunks including their headers, in all 62.
  writer.WriteInfoList("Kit", "", "", "", "", "Made here");
  const Bytes bytes = MediaBytes(media);
  const Bytes expected = {'L', 'I', 'S', 'T', 62,  0,   0,   0,   'I', 'N', 'F', 'O', 'i', 'f',
                          'i', 'l', 4,   0,   0,   0,   2,   0,   0,   0,   'i', 's', 'n', 'g',
                          8,   0,   0,   0,   'E', 'M', 'U', '8', '0', '0', '0', 0,   'I', 'N',
                          'A', 'M', 4,   0,   0,   0,   'K', 'i', 't', 0,   'I', 'C', 'M', 'T',
                          10,  0,   0,   0,   'M', 'a', 'd', 'e', ' ', 'h', 'e', 'r', 'e', 0};
  EXPECT_EQ(bytes, expected);
}

Bytes PresetData(const std::string& name, const CSoundFontSampleParamList& zones) {
  COwnedMemoryMedia media(0);
  CSoundFontFileWriter writer(media);
  writer.WritePresetData(name, zones);
  return MediaBytes(media);
}

// Start and end count sample points, not bytes. The same key serves as root and upper key, so each
// zone belongs to one key.
CSoundFontSampleParams Zone(const std::string& name, int32_t start, int32_t end, uint8_t key, int32_t type) {
  CSoundFontSampleParams zone;
  zone.fName = name;
  zone.fStart = start;
  zone.fEnd = end;
  zone.fSampleRate = 44100;
  zone.fRootKey = key;
  zone.fHighKey = key;
  zone.fSampleType = type;
  return zone;
}

TEST(SoundFontFileWriter, PresetDataWithOneMonoZone) {
  CSoundFontSampleParamList zones;
  zones.Add(Zone("Kit 001", 0, 1000, 36, kSoundFontMonoSample));
  const Bytes image = PresetData("Kit", zones);
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), Bytes({'L', 'I', 'S', 'T'}));
  EXPECT_EQ(Little32(&image[4]), image.size() - 8);

  // Each record list ends with a terminal record, so one preset makes two records of 38 bytes. The
  // terminal one matters to readers: its index, at offset 24, marks where the zones of the last
  // real preset stop.
  const Bytes phdr = ChunkData(image, "phdr");
  ASSERT_EQ(phdr.size(), 76u);
  EXPECT_EQ(RecordName(&phdr[0]), "Kit");
  EXPECT_EQ(RecordName(&phdr[38]), "EOP");
  EXPECT_EQ(Little16(&phdr[38 + 24]), 1);
  EXPECT_EQ(ChunkData(image, "pbag"), Bytes({0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(ChunkData(image, "pmod"), Bytes(10, 0));
  EXPECT_EQ(ChunkData(image, "pgen"), Bytes({41, 0, 0, 0, 0, 0, 0, 0}));
  const Bytes inst = ChunkData(image, "inst");
  ASSERT_EQ(inst.size(), 44u);
  EXPECT_EQ(RecordName(&inst[22]), "EOI");
  EXPECT_EQ(Little16(&inst[22 + 20]), 1);
  // The single zone owns generators 0 to 2, and the terminal entry holds 3, the index just past
  // them.
  EXPECT_EQ(ChunkData(image, "ibag"), Bytes({0, 0, 0, 0, 3, 0, 0, 0}));
  EXPECT_EQ(ChunkData(image, "imod"), Bytes(10, 0));
  // Each generator is a 16-bit number and a 16-bit amount: the key range 36 to 36, the pan 0 and
  // the sample id 0, then the all-zero terminal. The key range comes first and the sample id last,
  // an order the SoundFont format demands.
  EXPECT_EQ(ChunkData(image, "igen"), Bytes({43, 0, 36, 36, 17, 0, 0, 0, 53, 0, 0, 0, 0, 0, 0, 0}));

  const Bytes shdr = ChunkData(image, "shdr");
  ASSERT_EQ(shdr.size(), 92u);
  EXPECT_EQ(RecordName(&shdr[0]), "Kit 001");
  // Offsets within a 46-byte sample header: start 20, end 24, loop start 28, loop end 32, rate 36,
  // root key 40, linked sample 42, type 44. The loop here spans the whole sample.
  EXPECT_EQ(Little32(&shdr[20]), 0u);
  EXPECT_EQ(Little32(&shdr[24]), 1000u);
  EXPECT_EQ(Little32(&shdr[28]), 0u);
  EXPECT_EQ(Little32(&shdr[32]), 1000u);
  EXPECT_EQ(Little32(&shdr[36]), 44100u);
  EXPECT_EQ(shdr[40], 36);
  EXPECT_EQ(Little16(&shdr[42]), 0);
  EXPECT_EQ(Little16(&shdr[44]), 1);
  EXPECT_EQ(RecordName(&shdr[46]), "EOS");
  EXPECT_EQ(Bytes(shdr.begin() + 46 + 20, shdr.end()), Bytes(26, 0));
}

TEST(SoundFontFileWriter, StereoPairIsPannedAndLinked) {
  CSoundFontSampleParamList zones;
  zones.Add(Zone("Kit 001 L", 0, 100, 36, kSoundFontLeftSample));
  zones.Add(Zone("Kit 001 R", 146, 246, 36, kSoundFontRightSample));
  const Bytes image = PresetData("Kit", zones);
  const Bytes igen = ChunkData(image, "igen");
  ASSERT_EQ(igen.size(), 28u);
  // Three generators of 4 bytes make 12 per zone, so the pan amounts lie at 4 + 2 and 12 + 4 + 2.
  // The amounts are tenths of a percent: -500 is fully left and 500 fully right.
  EXPECT_EQ(int16_t(Little16(&igen[4 + 2])), -500);
  EXPECT_EQ(int16_t(Little16(&igen[16 + 2])), 500);
  EXPECT_EQ(Little16(&igen[20 + 2]), 1);  // sample id of the second zone
  EXPECT_EQ(ChunkData(image, "ibag"), Bytes({0, 0, 0, 0, 3, 0, 0, 0, 6, 0, 0, 0}));
  const Bytes shdr = ChunkData(image, "shdr");
  ASSERT_EQ(shdr.size(), 138u);
  // The two headers point at each other: the left sample, type 4, links to index 1, and the right
  // one, type 2, links to index 0.
  EXPECT_EQ(Little16(&shdr[42]), 1);
  EXPECT_EQ(Little16(&shdr[44]), 4);
  EXPECT_EQ(Little32(&shdr[46 + 20]), 146u);
  EXPECT_EQ(Little16(&shdr[46 + 42]), 0);
  EXPECT_EQ(Little16(&shdr[46 + 44]), 2);
}

TEST(SoundFontFileWriter, NamesKeepAtMostNineteenCharactersAndATerminator) {
  const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
  CSoundFontSampleParamList zones;
  zones.Add(Zone(longName, 0, 10, 60, kSoundFontMonoSample));
  const Bytes image = PresetData(longName, zones);
  // The name field has 20 bytes, and the last stays zero so that readers that expect a terminated
  // string do not run on.
  const std::string cut = longName.substr(0, 19);
  for (const char* id : {"phdr", "inst", "shdr"}) {
    SCOPED_TRACE(id);
    const Bytes data = ChunkData(image, id);
    ASSERT_GE(data.size(), 20u);
    EXPECT_EQ(RecordName(&data[0]), cut);
    EXPECT_EQ(data[19], 0);
  }
}

TEST(SoundFontFileWriter, EmptyZoneList) {
  const Bytes image = PresetData("Kit", CSoundFontSampleParamList());
  // Even without zones the lists keep their terminal records. All indexes are then 0, so the
  // instrument covers an empty range of zones.
  EXPECT_EQ(ChunkData(image, "ibag"), Bytes({0, 0, 0, 0}));
  EXPECT_EQ(ChunkData(image, "igen"), Bytes({0, 0, 0, 0}));
  const Bytes shdr = ChunkData(image, "shdr");
  ASSERT_EQ(shdr.size(), 46u);
  EXPECT_EQ(RecordName(&shdr[0]), "EOS");
  EXPECT_EQ(Little16(&ChunkData(image, "inst")[22 + 20]), 0);
}

// A whole bank as the export writes it: one mono zone per sample, each
// sample's points followed by 46 zero points.
Bytes Bank(const std::vector<std::vector<int16_t>>& samples, uint8_t firstKey) {
  // The levels nest as RIFF, sample data list and sample chunk. Each inner scope closes before its
  // parent calls EndChunk, so the child writer or window is gone when the outer size is computed.
  COwnedMemoryMedia media(0);
  CSoundFontFileWriter top(media);
  const TIFFChunkInfo riff = top.OpenRIFF(kSoundFontBankType);
  CSoundFontSampleParamList zones;
  {
    CSoundFontFileWriter bank(top, riff);
    bank.WriteInfoList("Test bank", "", "", "", "", "Created by a test");
    const TIFFChunkInfo sdta = bank.BeginList(kSoundFontSampleDataListType);
    {
      CIFFWriter2 sampleData(bank, sdta);
      const TIFFChunkInfo smpl = sampleData.BeginChunk(kSoundFontSampleChunkID);
      {
        std::unique_ptr<CPartialMedia> window = sampleData.CreateChunkMedia(smpl);
        int32_t start = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
          for (int16_t point : samples[i]) {
            // Points are stored low byte first whatever the host: -2 becomes 0xFE 0xFF.
            const uint8_t bytes[2] = {uint8_t(point), uint8_t(uint16_t(point) >> 8)};
            window->Write(2, bytes);
          }
          // 92 bytes are 46 points of 2 bytes. They separate neighbouring samples and must agree
          // with the 46 added to the start below.
          const uint8_t silence[92] = {};
          window->Write(sizeof silence, silence);
          const int32_t end = start + int32_t(samples[i].size());
          zones.Add(Zone("Sample " + std::to_string(i + 1), start, end, uint8_t(firstKey + i),
                         kSoundFontMonoSample));
          // The silence belongs to no sample: after a first sample from 0 to 1000 the second
          // starts at 1046.
          start = end + 46;
        }
      }
      // Positions are relative to the medium of the writer that began the chunk. A plain chunk
      // takes off its 8-byte header.
      sampleData.EndChunk(smpl, sampleData.GetMedia().GetSize() - smpl.GetStartPosition() - 8);
    }
    // A list takes off 12, because EndChunk expects the length after the type. The same holds for
    // the RIFF below, which starts at 0.
    bank.EndChunk(sdta, bank.GetMedia().GetSize() - sdta.GetStartPosition() - 12);
    bank.WritePresetData("Test bank", zones);
  }
  top.EndChunk(riff, media.GetSize() - 12);
  return MediaBytes(media);
}

// The rate of 44100 must match the one Zone sets, or the pitch would be off when played. The
// amplitude must stay within 16 bits.
std::vector<int16_t> Sine(int frames, double frequency, double amplitude) {
  std::vector<int16_t> points(size_t(frames), 0);
  for (int i = 0; i < frames; ++i)
    points[size_t(i)] = int16_t(std::lround(amplitude * std::sin(2.0 * M_PI * frequency * i / 44100.0)));
  return points;
}

TEST(SoundFontFileWriter, BankLayout) {
  const Bytes image = Bank({Sine(1000, 440, 1000), Sine(500, 220, 1000)}, 36);
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), Bytes({'R', 'I', 'F', 'F'}));
  EXPECT_EQ(Little32(&image[4]), image.size() - 8);
  // (1000 + 46 + 500 + 46) points of 2 bytes are 3184 bytes, so the silence after the last sample
  // is present too.
  EXPECT_EQ(ChunkData(image, "smpl").size(), size_t(1000 + 46 + 500 + 46) * 2);
  const Bytes shdr = ChunkData(image, "shdr");
  ASSERT_EQ(shdr.size(), 3u * 46u);
  EXPECT_EQ(Little32(&shdr[46 + 20]), 1046u);
  EXPECT_EQ(Little32(&shdr[46 + 24]), 1546u);
}

// The largest absolute sample of a 16-bit WAVE file.
int PeakOfWave(const Bytes& wave) {
  // The first 12 bytes are the RIFF header with its type; chunks start after it.
  size_t i = 12;
  while (i + 8 <= wave.size()) {
    const uint32_t size = Little32(&wave[i + 4]);
    if (std::memcmp(&wave[i], "data", 4) == 0) {
      // The loop stops at the end of the data chunk or of the file, whichever comes first. Samples
      // are widened to int before abs, so -32768 gives 32768.
      int peak = 0;
      for (size_t j = i + 8; j + 1 < wave.size() && j < i + 8 + size; j += 2)
        peak = std::max(peak, std::abs(int(int16_t(Little16(&wave[j])))));
      return peak;
    }
    // Chunks of odd size are followed by a pad byte that their size leaves out.
    i += 8 + size + (size & 1);
  }
  // A file without a data chunk, or an empty one, gives -1, which fails any test for a minimum
  // peak.
  return -1;
}

// What the synthesizer said about the bank: every line it printed, less those
// about audio or MIDI drivers, about pinning memory, and the missing drum
// preset that a one-preset bank has by design. Not every complaint about a
// bank carries the word "error" or "warning", so none of them is required.
std::vector<std::string> BankComplaints(const std::string& output) {
  std::vector<std::string> complaints;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::string lower;
    // The cast is needed because tolower is undefined for negative char values.
    for (char c : line) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    bool ignored = lower.find_first_not_of(" \t\r") == std::string::npos ||
                   lower.find("no preset found on channel 9") != std::string::npos ||
                   lower.find("pin the sample data") != std::string::npos;
    // The words match anywhere in a line, so each word added here also hides a complaint about the
    // bank that happens to contain it.
    for (const char* word : {"audio", "driver", "jack", "pulse", "alsa", "sdl", "lash"})
      ignored = ignored || lower.find(word) != std::string::npos;
    if (!ignored) complaints.push_back(line);
  }
  return complaints;
}

// Renders one note of key 60 from the bank into a WAVE file.
std::string Render(const std::string& bankPath, const std::string& notePath, const std::string& wavePath) {
  std::string output;
  const int status = NSChunkTest::RunCommand("fluidsynth -n -i -q -a file -g 1.0 -F '" + wavePath +
                                                 "' -T wav -r 44100 '" + bankPath + "' '" + notePath + "'",
                                             output);
  // The status is expected to be 0 for damaged banks as well; those are told apart by the printed
  // lines alone. A failure is recorded, and the output is still returned for the caller's own
  // checks.
  EXPECT_EQ(status, 0) << output;
  return output;
}

// The bank with one field of a sample header replaced.
Bytes WithSampleHeaderField(Bytes bank, size_t offset, uint32_t value, size_t width) {
  // The first sample header starts 8 bytes after the id. If the id is missing, the checked access
  // below throws instead of writing outside the bytes.
  size_t shdr = 0;
  while (shdr + 4 <= bank.size() && std::memcmp(&bank[shdr], "shdr", 4) != 0) ++shdr;
  // The value goes in low byte first: 10000000 is 0x989680 and becomes 0x80 0x96 0x98 0x00.
  for (size_t i = 0; i < width; ++i) bank.at(shdr + 8 + offset + i) = uint8_t(value >> (8 * i));
  return bank;
}

TEST(SoundFontFileWriter, SynthesizerLoadsTheBankAndPlaysANote) {
  const std::string folder = NSChunkTest::MakeTemporaryFolder();
  const std::string bankPath = folder + "/bank.sf2";
  const std::string notePath = folder + "/note.mid";
  const std::string wavePath = folder + "/note.wav";
  // Each sample lasts half a second, and the first lies on key 60, the key of the note below.
  const Bytes bank = Bank({Sine(22050, 440, 12000), Sine(22050, 660, 12000)}, 60);
  NSChunkTest::WriteFile(bankPath, bank);

  COwnedMemoryMedia midi(0);
  CMIDIFileWriter writer(midi, false);
  writer.WriteHeader(TMIDIFileHeader(0, 1, 480));
  writer.BeginTrack();
  writer.WriteChannelEvent(0, 0x90, 60, 110);
  // At the default tempo 480 ticks are half a second, so the note is held for about the length of
  // its sample.
  writer.WriteChannelEvent(480, 0x80, 60, 0);
  writer.EndTrack();
  NSChunkTest::WriteFile(notePath, MediaBytes(midi));

  const std::string output = Render(bankPath, notePath, wavePath);
  EXPECT_EQ(BankComplaints(output), std::vector<std::string>()) << output;
  // A bank can load without complaint and still be silent, so the rendered peak is checked too.
  // The sine has amplitude 12000, which leaves a wide margin above 1000.
  EXPECT_GT(PeakOfWave(NSChunkTest::ReadFile(wavePath)), 1000) << output;

  // The judge is not deaf: damaged banks draw complaints, also those that
  // the synthesizer words without "error" or "warning".
  const struct {
    const char* name;
    Bytes bank;
  } damaged[] = {
      {"truncated", Bytes(bank.begin(), bank.begin() + 300)},
      {"sample type 3", WithSampleHeaderField(bank, 44, 3, 2)},
      {"sample end past the data", WithSampleHeaderField(bank, 24, 10000000, 4)},
  };
  const std::string brokenPath = folder + "/broken.sf2";
  const std::string brokenWavePath = folder + "/broken.wav";
  // The cut at byte 300 falls within the sample points, so no preset data is left. The other two
  // keep the bank's length and change one field of the first sample header: the type at offset 44
  // or the end at 24.
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    NSChunkTest::WriteFile(brokenPath, d.bank);
    EXPECT_FALSE(BankComplaints(Render(brokenPath, notePath, brokenWavePath)).empty());
  }

  // The folder stands last in the list, since it can be removed only when it is empty.
  for (const std::string& path : {wavePath, brokenWavePath, notePath, brokenPath, bankPath, folder})
    std::remove(path.c_str());
}

}  // namespace
