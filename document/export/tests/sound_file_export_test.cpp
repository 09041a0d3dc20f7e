// The AIFF and WAVE exports judged by outside tools: sndfile-info and soxi
// read each file's format, loop, root key and tempo chunk, and sox decodes
// each file to exactly the samples the offline renderer produced.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/export/ExportFramework.h"
#include "document/export/SoundFileExport.h"
#include "document/export/tests/ExportTestSupport.h"
#include "foundation/corvane/sound/LumWaveUtils.h"

namespace {

using namespace NSSnipora;
using NSExportTest::ExportFixture;
using NSExportTest::FilesIn;
using NSExportTest::IsAlert;
using NSExportTest::TLoop;
using NSSoundTest::Quote;
using NSSoundTest::RunTool;

// Exports slices and whole loops as sound files, then compares what command-line tools report with
// a fresh rendering from the same exporter. Field pulls single values out of the tools' text, and
// ExpectRenderedFrames compares the decoded audio sample by sample. For the full disk case,
// CreateFullLibrary wraps the real WAVE library in CFullLibrary, whose writers are wrapped in
// CFullWriter and stop accepting data. That wrapper has to be installed before the export and
// taken out again after it, since the library is shared by the whole process.
std::string Field(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  // The marker text carries the label, so a failed comparison shows which field was absent.
  if (at == std::string::npos) return "(no " + label + ")";
  const std::size_t colon = text.find(':', at);
  const std::size_t end = text.find('\n', colon);
  // Takes the rest of the line after the colon. On a last line without a newline, end is npos and
  // substr simply runs to the end of the text. "Sample Rate : 48000" gives 48000 once the leading
  // space is gone.
  std::string value = text.substr(colon + 1, end - colon - 1);
  value.erase(0, value.find_first_not_of(' '));
  return value;
}

// Every frame of the file as sox decodes it is the rendered frame.
void ExpectRenderedFrames(const std::string& path, const CABCWaveSample& rendered) {
  const std::vector<double> decoded = NSSoundTest::DecodeWithSox(path);
  const int channels = rendered.IsStereo() ? 2 : 1;
  // A wrong length has to end the comparison here, because the loop below indexes decoded by the
  // rendered frame count.
  ASSERT_EQ(decoded.size(), static_cast<std::size_t>(rendered.GetFrameCount()) * channels);
  // Mismatches are counted so that a bad file gives one failure and not thousands. Channels count
  // from 1 and decoded is interleaved: channel 2 of stereo frame 10 is at 10 * 2 + 2 - 1 = 21.
  int mismatches = 0;
  for (std::int32_t i = 0; i < rendered.GetFrameCount(); ++i)
    for (int c = 1; c <= channels; ++c)
      mismatches += rendered.Get24BitFrame(i, c) != decoded[static_cast<std::size_t>(i * channels + c - 1)];
  EXPECT_EQ(mismatches, 0);
}

struct SoundFileExport : ExportFixture {};

TEST_F(SoundFileExport, PerSliceWaveFilesAsTheToolsReadThem) {
  TLoop loop(88200, NSExportTest::EvenSlices(88200, 3));
  loop.AllEffectsOn();
  CExporter exporter(*loop.sequencer, true, false);
  CFileExporter(exporter).Export(Target("Beat.wav"), GetWAVEFileType(), 48000, 24, false);
  EXPECT_TRUE(Alerts().empty());
  ASSERT_EQ(FilesIn(folder.Path()),
            (std::vector<std::string>{"Beat 001.wav", "Beat 002.wav", "Beat 003.wav"}));
  for (std::int32_t i = 0; i < 3; ++i) {
    const std::string path = folder / ("Beat 00" + std::to_string(i + 1) + ".wav");
    SCOPED_TRACE(path);
    // RenderSample takes just an index, so the rate and depth are those the export left in the
    // exporter. An exact match also needs the rendering to repeat itself with the effects on. The
    // caller owns the sample.
    const std::unique_ptr<CABCWaveSample> rendered(exporter.RenderSample(i));
    const std::string info = RunTool("sndfile-info " + Quote(path));
    EXPECT_EQ(Field(info, "Sample Rate"), "48000");
    EXPECT_EQ(Field(info, "Channels"), "2");
    EXPECT_EQ(Field(info, "Bit Width"), "24");
    EXPECT_EQ(Field(info, "Frames"), std::to_string(rendered->GetFrameCount()));
    EXPECT_EQ(Field(info, "Midi Note"), "60");
    EXPECT_NE(info.find("QNTp"), std::string::npos) << info;
    // A slice does not loop.
    EXPECT_EQ(Field(info, "Loop Count"), "0");
    EXPECT_EQ(Field(RunTool("soxi " + Quote(path)), "Precision"), "24-bit");
    ExpectRenderedFrames(path, *rendered);
  }
}

TEST_F(SoundFileExport, WholeLoopAiffMarksItsLoop) {
  TLoop loop(88200, NSExportTest::EvenSlices(88200, 4));
  // With the flags false and true the exporter yields a single sample for the whole loop, at index
  // 0. Its file still gets the number 001 and keeps the .aiff ending as typed.
  CExporter exporter(*loop.sequencer, false, true);
  CFileExporter(exporter).Export(Target("Loop.aiff"), GetAIFFFileType(), 44100, 24, false);
  EXPECT_TRUE(Alerts().empty());
  ASSERT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"Loop 001.aiff"}));
  const std::string path = folder / "Loop 001.aiff";
  const std::unique_ptr<CABCWaveSample> rendered(exporter.RenderSample(0));
  const std::string info = RunTool("sndfile-info " + Quote(path));
  EXPECT_EQ(Field(info, "Sample Rate"), "44100");
  EXPECT_EQ(Field(info, "Channels"), "2");
  EXPECT_EQ(Field(info, "Sample Size"), "24");
  EXPECT_EQ(Field(info, "Frames"), std::to_string(rendered->GetFrameCount()));
  EXPECT_EQ(Field(info, "Base Note"), "60");
  EXPECT_NE(info.find("QNTp"), std::string::npos) << info;
  // The sustain loop runs forward between the markers at the rendered loop points.
  EXPECT_EQ(Field(info, "mode"), "801 => forward") << info;
  // Position and name are searched as one string across the line break, which ties the position to
  // the right marker. The spacing has to match the output of sndfile-info exactly.
  EXPECT_NE(info.find("Position : " + std::to_string(rendered->GetLoopStart()) + "\n   Name     : beg loop"),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("Position : " + std::to_string(rendered->GetLoopEnd()) + "\n   Name     : end loop"),
            std::string::npos)
      << info;
  ExpectRenderedFrames(path, *rendered);
}

TEST_F(SoundFileExport, SixteenBitMonoAtAnotherRate) {
  TLoop loop(44100, NSExportTest::EvenSlices(44100, 2), false, 16);
  CExporter exporter(*loop.sequencer, true, false);
  CFileExporter(exporter).Export(Target("Mono.aif"), GetAIFFFileType(), 22050, 16, false);
  EXPECT_TRUE(Alerts().empty());
  // Looks at the second slice's file, so the chosen rate and depth must hold beyond the first one.
  const std::string soxi = RunTool("soxi " + Quote(folder / "Mono 002.aif"));
  EXPECT_EQ(Field(soxi, "Channels"), "1");
  EXPECT_EQ(Field(soxi, "Sample Rate"), "22050");
  EXPECT_EQ(Field(soxi, "Precision"), "16-bit");
}

// The WAVE library reports the medium full after a few blocks.
class CFullWriter final : public NSLumWave::ISoundWriter {
 public:
  // Takes over the inner writer, which Release gives back.
  explicit CFullWriter(NSLumWave::ISoundWriter* inner) : fInner(inner) {}
  NSLumWave::TResult WriteFrames(std::int32_t count, const float* source) override {
    // The count goes up before the test, so blocks one to three reach the real writer and the
    // fourth and later ones are refused. The export must therefore write at least four blocks for
    // the failure to occur.
    if (++fBlocks > 3) return NSLumWave::kResultOutOfSpace;
    return fInner->WriteFrames(count, source);
  }
  NSLumWave::TResult Finish() override { return fInner->Finish(); }
  // Releases the inner writer first and then the wrapper itself, so the object must come from new
  // and must not be touched afterwards.
  void Release() override {
    fInner->Release();
    delete this;
  }

 private:
  NSLumWave::ISoundWriter* fInner;
  int fBlocks = 0;
};

// Passes its calls on to the real library and changes nothing but the writer that OpenWriter
// returns.
class CFullLibrary final : public NSLumWave::ILumWave {
 public:
  explicit CFullLibrary(NSLumWave::ILumWave* inner) : fInner(inner) {}
  void Release() override {
    fInner->Release();
    delete this;
  }
  NSLumWave::TResult SetOption(std::int32_t option) override { return fInner->SetOption(option); }
  NSLumWave::ISoundReader* OpenReader(NSLumWave::IByteReader* bytes, std::int64_t count,
                                      NSLumWave::TFormatRecord* format, NSLumWave::TChunkLocator* chunk,
                                      NSLumWave::TResult* result) override {
    return fInner->OpenReader(bytes, count, format, chunk, result);
  }
  NSLumWave::ISoundWriter* OpenWriter(NSLumWave::IByteWriter* bytes, const NSLumWave::TFormatRecord* format,
                                      const NSLumWave::TTempoChunk* chunk,
                                      NSLumWave::TResult* result) override {
    NSLumWave::ISoundWriter* writer = fInner->OpenWriter(bytes, format, chunk, result);
    // When the real library gives no writer, null goes back unwrapped, with the result the inner
    // call reported.
    return writer != nullptr ? new CFullWriter(writer) : nullptr;
  }

 private:
  NSLumWave::ILumWave* fInner;
};

NSLumWave::ILumWave* CreateFullLibrary(const char* name, NSLumWave::TResult* result) {
  NSLumWave::ILumWave* inner = LumWave_Create(name, result);
  return inner != nullptr ? new CFullLibrary(inner) : nullptr;
}

TEST_F(SoundFileExport, AFullDiskNamesTheFileAndLeavesNoFile) {
  // The library in use is released first so that the next request goes through the new creator.
  NSLumWaveUtils::ReleaseLumWave();
  NSLumWaveUtils::SetLumWaveCreator(&CreateFullLibrary);
  TLoop loop(44100, NSExportTest::EvenSlices(44100, 2));
  {
    CExporter exporter(*loop.sequencer, true, false);
    CFileExporter(exporter).Export(Target("Full.wav"), GetWAVEFileType(), 44100, 16, false);
  }
  // The exporter is gone by now, so the wrapped library can be released and the creator reset for
  // later tests. This stands before the ASSERT, which could leave the test early.
  NSLumWaveUtils::ReleaseLumWave();
  NSLumWaveUtils::SetLumWaveCreator(nullptr);
  ASSERT_EQ(Alerts().size(), 1u);
  // The library's out-of-space result must end as 2141, the disk-full alert of the 2140 family,
  // with the slice's file name and not the target's.
  EXPECT_TRUE(IsAlert(Alerts()[0], 2141, {u"Full 001.wav"}));
  EXPECT_TRUE(FilesIn(folder.Path()).empty());
}

}  // namespace
