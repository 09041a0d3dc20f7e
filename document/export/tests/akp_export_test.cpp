// The AKP export against a program file typed by hand from the format's
// tables, and its WAVE files as sndfile-info reads them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "document/export/AKPExport.h"
#include "document/export/ExportFramework.h"
#include "document/export/tests/ExportTestSupport.h"

namespace {

using namespace NSSnipora;
using NSExportTest::ExportFixture;
using NSExportTest::FilesIn;
using NSExportTest::IsAlert;
using NSExportTest::TLoop;
using NSSoundTest::Quote;

// Turns hex text into bytes. Anything after # on a line is a comment, and characters that are not
// hex digits are skipped. Digits pair up within a line, so a single one left over is dropped. A
// missing file gives no bytes, which the size check in the test catches.
std::vector<std::uint8_t> ReadHexFile(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::uint8_t> bytes;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::string digits;
    for (char c : line)
      if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
      bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The root key that sndfile-info prints for a WAVE file, as text. The + 2 steps over the colon and
// the space after it.
std::string MidiNote(const std::string& wave) {
  const std::string info = NSSoundTest::RunTool("sndfile-info " + Quote(wave));
  const std::size_t at = info.find("Midi Note");
  if (at == std::string::npos) return "(none)";
  const std::size_t colon = info.find(':', at);
  return info.substr(colon + 2, info.find('\n', colon) - colon - 2);
}

struct AKPExport : ExportFixture {};

TEST_F(AKPExport, OneSliceAsTheHandWrittenFile) {
  TLoop loop(22050, {0});
  CExporter exporter(*loop.sequencer, true, false);
  ASSERT_EQ(exporter.GetSampleCount(), 1);
  // The last argument asks for the MIDI file beside the export; it is false here, so the folder
  // holds just the sample and the program.
  CFileExporter(exporter).Export(Target("Kit.akp"), GetAKPFileType(), 44100, 24, false);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"Kit 001.wav", "Kit.akp"}));
  const std::vector<std::uint8_t> golden = ReadHexFile(std::string(std::getenv("SNIPORA_TEST_SOURCE_DIR")) +
                                                       "/document/export/tests/golden/kit-one-slice.akp.hex");
  // The program is 162 bytes before the keygroups and 344 for each of them, so one slice makes
  // 506. The size is asserted first because the offsets in the other tests build on it.
  ASSERT_EQ(golden.size(), 506u);
  EXPECT_EQ(NSSoundTest::ReadFileBytes(folder / "Kit.akp"), golden);
  // The sample is 16-bit whatever depth the settings held, on the keygroup's key.
  const std::string info = NSSoundTest::RunTool("sndfile-info " + Quote(folder / "Kit 001.wav"));
  EXPECT_NE(info.find("Bit Width     : 16"), std::string::npos) << info;
  EXPECT_EQ(MidiNote(folder / "Kit 001.wav"), "36");
}

TEST_F(AKPExport, AtMostNinetyTwoKeygroupsAndTheirSamples) {
  // One second at 44100 with a slice every 441 frames gives 100 samples, 8 more than the keys from
  // 36 to 127 can hold.
  TLoop loop(100 * 441, NSExportTest::EvenSlices(100 * 441, 100), false, 16);
  CExporter exporter(*loop.sequencer, true, false);
  ASSERT_EQ(exporter.GetSampleCount(), 100);
  // An existing program is replaced without a question; existing samples ask.
  NSSoundTest::WriteFileBytes(folder / "Kit.akp", {'o', 'l', 'd'});
  NSSoundTest::WriteFileBytes(folder / "Kit 005.wav", {'o', 'l', 'd'});
  // The answer to the question about the existing sample; the root key read from that file further
  // down shows that it was replaced.
  answers.buttons = {1};
  CFileExporter(exporter).Export(Target("Kit.akp"), GetAKPFileType(), 22050, 16, true);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_TRUE(IsAlert(Alerts()[0], 2200, {u"Kit 005.wav"}));
  const std::vector<std::uint8_t> program = NSSoundTest::ReadFileBytes(folder / "Kit.akp");
  // 162 + 344 * 92 is 31810 bytes: the 8 samples beyond the limit leave no keygroup.
  ASSERT_EQ(program.size(), 162u + 344u * 92u);
  EXPECT_EQ(program[12 + 8 + 2], 92);
  // The last keygroup's keys are 127; its zone names "Kit 092".
  const std::size_t last = 162 + 344 * 91;
  EXPECT_EQ(program[last + 8 + 8 + 4], 127);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&program[last + 8 + 24 + 78 + 18 + 8 + 2]), 7),
            "Kit 092");
  const std::vector<std::string> files = FilesIn(folder.Path());
  ASSERT_EQ(files.size(), 92u + 2u);  // the samples, the program and the MIDI file
  EXPECT_EQ(files[91], "Kit 092.wav");
  // File numbers start at 1 and keys at 36, so file 005 has key 36 + 4 = 40 and file 092 has 36 +
  // 91 = 127.
  EXPECT_EQ(MidiNote(folder / "Kit 005.wav"), "40");
  EXPECT_EQ(MidiNote(folder / "Kit 092.wav"), "127");
  EXPECT_NE(NSSoundTest::RunTool("soxi -r " + Quote(folder / "Kit 092.wav")).find("22050"),
            std::string::npos);
}

TEST_F(AKPExport, LongNamesAreCutToThirtyOneCharacters) {
  TLoop loop(22050, {0});
  CExporter exporter(*loop.sequencer, true, false);
  CFileExporter(exporter).Export(Target("A drum kit with a much longer name.akp"), GetAKPFileType(), 44100,
                                 16, false);
  EXPECT_TRUE(Alerts().empty());
  const std::vector<std::uint8_t> program =
      NSSoundTest::ReadFileBytes(folder / "A drum kit with a much longer name.akp");
  ASSERT_EQ(program.size(), 506u);
  // The name field of the first keygroup's zone, at byte 298: one byte further is the length, then
  // come the characters.
  const std::size_t zone = 162 + 8 + 24 + 78 + 18 + 8;
  EXPECT_EQ(program[zone + 1], 31);
  // The string is read up to its first zero byte, so this also checks that the name ends after 31
  // characters: 27 of the base and 4 for the space and number.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&program[zone + 2])),
            "A drum kit with a much long 001");
  // The sample's file carries the same cut name as the zone, as the program finds it by that name,
  // while the program file keeps its full one.
  EXPECT_EQ(FilesIn(folder.Path())[0], "A drum kit with a much long 001.wav");
}

TEST_F(AKPExport, ANameCutInsideACharacterStillMakesItsFiles) {
  // Cut to 27 units for the number, the base would end in half of its ninth
  // drum, a name no file can have.
  std::string drums;
  // One drum is four bytes in UTF-8 and two units in UTF-16.
  for (int i = 0; i < 10; ++i) drums += "\xF0\x9F\xA5\x81";
  TLoop loop(22050, {0});
  CExporter exporter(*loop.sequencer, true, false);
  CFileExporter(exporter).Export(Target("Drum kit: " + drums + ".akp"), GetAKPFileType(), 44100, 16, false);
  EXPECT_TRUE(Alerts().empty());
  // The text before the drums takes 10 of the 27 units, which leaves 17: eight whole drums and
  // half of a ninth. The half is dropped, so the sample's name keeps 8 * 4 bytes of drums, and the
  // program's name keeps all ten.
  EXPECT_EQ(FilesIn(folder.Path()),
            (std::vector<std::string>{"Drum kit: " + drums.substr(0, 8 * 4) + " 001.wav",
                                      "Drum kit: " + drums + ".akp"}));
}

}  // namespace
