// The SoundFont export loaded by fluidsynth, and the exported MIDI file
// rendered through the exported bank: sound inside every note's span.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/export/ExportFramework.h"
#include "document/export/MIDIExport.h"
#include "document/export/SoundFontExport.h"
#include "document/export/tests/ExportTestSupport.h"
#include "document/lengthy/SniporaLengthyOperation.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/chunks/MIDIFileWriter.h"

namespace {

using namespace NSSnipora;
using NSExportTest::ExportFixture;
using NSExportTest::FilesIn;
using NSExportTest::IsAlert;
using NSExportTest::TLoop;
using NSSoundTest::Quote;

// What fluidsynth says about a bank it loads, and its status. This
// fluidsynth has no setting that turns the drums channel off; the notes are
// on channel 1, and its one complaint about the drums channel's missing
// bank 128 is not about the bank. Reverb and chorus stay off so that the
// sound stays within the notes.
int LoadWithFluidsynth(const std::string& bank, const std::string& midi, const std::string& rendered,
                       std::string& output) {
  std::string command = "fluidsynth -n -i -q -o synth.reverb.active=0 -o synth.chorus.active=0 -r 44100";
  command += " -F " + Quote(rendered);
  command += " " + Quote(bank);
  if (!midi.empty()) command += " " + Quote(midi);
  return NSSoundTest::RunCommand(command + " < /dev/null", output);
}

bool SaysSomethingIsWrong(std::string output) {
  const std::string drums = "fluidsynth: warning: No preset found on channel 9 [bank=128 prog=0]\n";
  for (std::size_t at; (at = output.find(drums)) != std::string::npos;) output.erase(at, drums.size());
  std::transform(output.begin(), output.end(), output.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return output.find("error") != std::string::npos || output.find("warning") != std::string::npos ||
         output.find("invalid") != std::string::npos;
}

// The sample headers of a bank: name, start and end of each, without the
// terminal record.
struct TSampleHeader {
  std::string name;
  std::uint32_t start, end, rate;
  std::uint8_t key;
  std::uint16_t type;
};
std::vector<TSampleHeader> SampleHeaders(const std::vector<std::uint8_t>& bank) {
  const std::uint8_t id[4] = {'s', 'h', 'd', 'r'};
  const auto at = std::search(bank.begin(), bank.end(), id, id + 4);
  if (at == bank.end()) return {};
  const std::size_t offset = static_cast<std::size_t>(at - bank.begin());
  const auto u32 = [&](std::size_t p) {
    return std::uint32_t(bank[p]) | std::uint32_t(bank[p + 1]) << 8 | std::uint32_t(bank[p + 2]) << 16 |
           std::uint32_t(bank[p + 3]) << 24;
  };
  const std::uint32_t size = u32(offset + 4);
  std::vector<TSampleHeader> headers;
  for (std::size_t p = offset + 8; p + 46 <= offset + 8 + size - 46; p += 46) {
    TSampleHeader h;
    h.name = std::string(reinterpret_cast<const char*>(&bank[p]),
                         strnlen(reinterpret_cast<const char*>(&bank[p]), 20));
    h.start = u32(p + 20);
    h.end = u32(p + 24);
    h.rate = u32(p + 36);
    h.key = bank[p + 40];
    h.type = static_cast<std::uint16_t>(bank[p + 44] | bank[p + 45] << 8);
    headers.push_back(h);
  }
  return headers;
}

struct SoundFontExport : ExportFixture {};

TEST_F(SoundFontExport, FluidsynthLoadsTheBankAndPlaysTheMidiFileThroughIt) {
  TLoop loop(88200, NSExportTest::EvenSlices(88200, 4));
  CExporter exporter(*loop.sequencer, true, false);
  CFileExporter(exporter).Export(Target("Kit.sf2"), GetSoundFontFileType(), 44100, 16, true);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"Kit.mid", "Kit.sf2"}));

  const auto headers = SampleHeaders(NSSoundTest::ReadFileBytes(folder / "Kit.sf2"));
  ASSERT_EQ(headers.size(), 8u);
  EXPECT_EQ(headers[0].name, "Kit.sf2 001 L");
  EXPECT_EQ(headers[1].name, "Kit.sf2 001 R");
  EXPECT_EQ(headers[7].name, "Kit.sf2 004 R");
  EXPECT_EQ(headers[0].type, 4);
  EXPECT_EQ(headers[1].type, 2);
  EXPECT_EQ(headers[1].start, headers[0].end + 46);
  EXPECT_EQ(headers[6].key, 39);
  EXPECT_EQ(headers[6].rate, 44100u);

  std::string output;
  const std::string rendered = folder / "rendered.wav";
  ASSERT_EQ(LoadWithFluidsynth(folder / "Kit.sf2", folder / "Kit.mid", rendered, output), 0) << output;
  EXPECT_FALSE(SaysSomethingIsWrong(output)) << output;
  // Sound within each note's span: the notes follow each other at the
  // slices' positions, half a second apart at 120 beats per minute.
  const std::vector<double> frames = NSSoundTest::DecodeWithSox(rendered, "");
  for (int note = 0; note < 4; ++note) {
    double peak = 0;
    for (std::size_t i = static_cast<std::size_t>(note * 22050 + 1000) * 2;
         i < static_cast<std::size_t>(note * 22050 + 20000) * 2 && i < frames.size(); ++i)
      peak = std::max(peak, std::abs(frames[i]));
    EXPECT_GT(peak, 8388608.0 / 1000) << "note " << note;
  }
}

TEST_F(SoundFontExport, SamplesOfOneFrameArePaddedForThePlayer) {
  // Mono samples of 1, 1000 and 500 frames, as the renderer would hand them.
  const std::vector<std::int32_t> lengths = {1, 1000, 500};
  NSCorvane::COwnedMemoryMedia bank(0);
  CSniporaLengthyOperation operation(u"Export", true);
  WriteSoundFontBank(
      bank, "Short.sf2", 3,
      [&](std::int32_t i) {
        CABCWaveSample* sample = CreateWaveSample(44100, lengths[static_cast<std::size_t>(i)], false, 16);
        for (std::int32_t k = 0; k < sample->GetFrameCount(); ++k) sample->Set16BitFrame(k, 9000, 1);
        return sample;
      },
      operation);
  const std::vector<std::uint8_t> bytes(bank.GetData(), bank.GetData() + bank.GetSize());
  const auto headers = SampleHeaders(bytes);
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0].start, 0u);
  EXPECT_EQ(headers[0].end, 2u);
  EXPECT_EQ(headers[1].start, 48u);
  EXPECT_EQ(headers[1].end, 1048u);
  EXPECT_EQ(headers[2].start, 1094u);
  EXPECT_EQ(headers[2].end, 1594u);
  EXPECT_EQ(headers[2].name, "Short.sf2 003");
  const std::string path = folder / "Short.sf2";
  NSSoundTest::WriteFileBytes(path, bytes);
  // A file that plays the three keys in turn.
  NSCorvane::COwnedMemoryMedia notes(0);
  {
    NSCorvane::CMIDIFileWriter writer(notes, false);
    writer.WriteHeader(NSCorvane::TMIDIFileHeader(0, 1, 960));
    writer.BeginTrack();
    for (int key = 36; key < 39; ++key) {
      writer.WriteChannelEvent((key - 36) * 960, 0x90, key, 127);
      writer.WriteChannelEvent((key - 36) * 960 + 480, 0x90, key, 0);
    }
    writer.WriteEndOfTrack(3 * 960);
    writer.EndTrack();
  }
  NSSoundTest::WriteFileBytes(folder / "short.mid",
                              std::vector<std::uint8_t>(notes.GetData(), notes.GetData() + notes.GetSize()));
  std::string output;
  ASSERT_EQ(LoadWithFluidsynth(path, folder / "short.mid", folder / "short.wav", output), 0) << output;
  EXPECT_FALSE(SaysSomethingIsWrong(output)) << output;
}

TEST_F(SoundFontExport, LongNamesKeepTheirNumberAndTheirSide) {
  // The bank's name fields hold 19 bytes and a terminator: the numbered name
  // is cut before the number, never the number or the side.
  for (const bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "mono");
    NSCorvane::COwnedMemoryMedia bank(0);
    CSniporaLengthyOperation operation(u"Export", true);
    WriteSoundFontBank(
        bank, "A long kit name.sf2", 2,
        [&](std::int32_t) { return CreateWaveSample(44100, 100, stereo, 16); }, operation);
    const auto headers =
        SampleHeaders(std::vector<std::uint8_t>(bank.GetData(), bank.GetData() + bank.GetSize()));
    const std::vector<std::string> expected =
        stereo ? std::vector<std::string>{"A long kit na 001 L", "A long kit na 001 R", "A long kit na 002 L",
                                          "A long kit na 002 R"}
               : std::vector<std::string>{"A long kit name 001", "A long kit name 002"};
    std::vector<std::string> names;
    for (const TSampleHeader& header : headers) names.push_back(header.name);
    EXPECT_EQ(names, expected);
  }
}

TEST_F(SoundFontExport, NothingToWriteWritesNoFile) {
  // The gate ends each slice before the loop starts: no slice plays inside it.
  TLoop loop(88200, {0, 10000});
  loop.sample->SetLoop(2, 20000, 30000);
  loop.slices->Begin()->SetLength(5000);
  (loop.slices->Begin() + 1)->SetLength(5000);
  CExporter exporter(*loop.sequencer, true, false);
  ASSERT_EQ(exporter.GetSampleCount(), 0);
  CFileExporter(exporter).Export(Target("Empty.sf2"), GetSoundFontFileType(), 44100, 16, true);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_TRUE(IsAlert(Alerts()[0], 2110, {u"Empty.sf2"}));
  EXPECT_TRUE(FilesIn(folder.Path()).empty());
}

}  // namespace
