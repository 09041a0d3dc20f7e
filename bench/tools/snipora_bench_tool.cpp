// The program's side of the whole-process benchmarks (see peer_bench.cpp):
// writes the generated drum loop as WAVE, AIFF or QLP2, and reads a file the
// way the program opens one, keeping the result in memory:
//   snipora_bench_tool make-wave|make-aiff|make-qlp2 SECONDS BITS OUT
//   snipora_bench_tool read FILE      a WAVE or AIFF file into a wave sample
//   snipora_bench_tool analyze FILE   that, then the transient analysis
//   snipora_bench_tool slices FILE    the same, printing each slice found
//   snipora_bench_tool decode FILE    a QLP2 file's VELQ data into a sample
//   snipora_bench_tool checksum FILE  a hash of every frame read from a file
//   snipora_bench_tool checksum-loop SECONDS BITS
//                                     the same hash of the generated loop, so
//                                     that reads and decodes can be checked
//                                     against what was written
//   snipora_bench_tool export FILE N FOLDER
//                                     a WAVE loop cut into N equal slices,
//                                     each exported as a 16-bit WAVE file
//                                     into FOLDER (emptied of them first)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/tools/DrumLoop.h"
#include "bench/tools/NoProgressWindow.h"
#include "document/export/ExportFramework.h"
#include "document/soundfiles/FileKinds.h"
#include "document/soundfiles/SoundFileReader.h"
#include "engine/AnalysisProgress.h"
#include "engine/Exporter.h"
#include "engine/SliceSequence.h"
#include "engine/WaveSample.h"
#include "engine/slicefiles/SniporaFile.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/startup/ExceptionStartUp.h"

namespace {

using TBytes = std::vector<uint8_t>;

void Put(TBytes& b, uint32_t v, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * (bigEndian ? bytes - 1 - i : i))));
}
void PutId(TBytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

TBytes WaveBytes(const std::vector<int32_t>& samples, int bits) {
  const uint32_t bytesPerSample = uint32_t(bits / 8);
  const uint32_t data = uint32_t(samples.size()) * bytesPerSample;
  TBytes b;
  PutId(b, "RIFF");
  Put(b, 36 + data, 4, false);
  PutId(b, "WAVE");
  PutId(b, "fmt ");
  Put(b, 16, 4, false);
  Put(b, 1, 2, false);
  Put(b, 2, 2, false);
  Put(b, NSBenchLoop::kRate, 4, false);
  Put(b, NSBenchLoop::kRate * 2 * bytesPerSample, 4, false);
  Put(b, 2 * bytesPerSample, 2, false);
  Put(b, uint32_t(bits), 2, false);
  PutId(b, "data");
  Put(b, data, 4, false);
  for (int32_t s : samples) Put(b, uint32_t(s), int(bytesPerSample), false);
  return b;
}

TBytes AiffBytes(const std::vector<int32_t>& samples, int bits) {
  const uint32_t bytesPerSample = uint32_t(bits / 8);
  const uint32_t data = uint32_t(samples.size()) * bytesPerSample;
  TBytes b;
  PutId(b, "FORM");
  Put(b, 4 + 26 + 16 + data, 4, true);
  PutId(b, "AIFF");
  PutId(b, "COMM");
  Put(b, 18, 4, true);
  Put(b, 2, 2, true);
  Put(b, uint32_t(samples.size() / 2), 4, true);
  Put(b, uint32_t(bits), 2, true);
  const TBytes rate = NSSliceFileWriters::Extended(NSBenchLoop::kRate);
  b.insert(b.end(), rate.begin(), rate.end());
  PutId(b, "SSND");
  Put(b, 8 + data, 4, true);
  Put(b, 0, 4, true);
  Put(b, 0, 4, true);
  for (int32_t s : samples) Put(b, uint32_t(s), int(bytesPerSample), true);
  return b;
}

TBytes Qlp2Bytes(const std::vector<int32_t>& samples, int bits) {
  NSSliceFileWriters::TQLP2File file;
  file.channels = 2;
  file.depthCode = bits == 24 ? 5 : 3;
  file.rate = NSBenchLoop::kRate;
  file.samples = samples;
  const uint32_t frames = uint32_t(samples.size() / 2);
  for (uint32_t at = 0; at < frames; at += NSBenchLoop::kRate / 2)
    file.slices.push_back({at, std::min<uint32_t>(NSBenchLoop::kRate / 2, frames - at), 20000, 0});
  file.bars = std::min<uint32_t>(999, frames / (2 * NSBenchLoop::kRate));
  return file.Bytes();
}

class CSilentProgress final : public IAnalysisProgress {
 public:
  void Begin() override {}
  void SetProgress(int32_t) override {}
  bool IsStopRequested() override { return false; }
  void ShowStoppedAlert() override {}
  void Finish() override {}
  void Close() override {}
};

std::unique_ptr<CABCWaveSample> ReadSoundFile(const std::string& path) {
  const NSLumStoreSupport::TFileSpecRef file =
      NSLumStoreSupport::CreateFileSpecFromPath(std::filesystem::absolute(path).string());
  NSSnipora::CSoundFileReader reader(*file);
  return std::unique_ptr<CABCWaveSample>(reader.ReadWaveSample(nullptr));
}

// FNV-1a over the values shifted down by shift bits (to the file's own
// units).
uint64_t Hash(const std::vector<int32_t>& values, int shift) {
  uint64_t h = 14695981039346656037ull;
  for (int32_t v : values) {
    const uint32_t u = static_cast<uint32_t>(v >> shift);
    for (int b = 0; b < 4; ++b) h = (h ^ ((u >> (8 * b)) & 0xFF)) * 1099511628211ull;
  }
  return h;
}

// The loop is taken as bars of 4/4 at 120 bpm, so that every slice plays at
// its own speed and comes out as long as it is.
int ExportSlices(const std::string& path, int32_t count, const std::string& folder) {
  NSLumShellUtils::OpenLumShell();
  NSCorvane::SetSimpleProgressWindowOpener(&NSBenchProgress::OpenNoWindow);
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".wav") std::filesystem::remove(entry.path());
  int files = 0;
  {
    std::unique_ptr<CABCWaveSample> sample = ReadSoundFile(path);
    const int32_t frames = sample->GetFrameCount();
    sample->SetLoop(2, 0, static_cast<uint32_t>(frames));
    CSliceSequence slices(sample.get());
    for (int32_t i = 0; i < count; ++i)
      slices.AddSlice(CSlice(static_cast<int32_t>(int64_t{frames} * i / count), 1, CSlice::kStateLocked));
    slices.Recalculate();
    CSniporaSequencer sequencer(sample.get());
    sequencer.SetWaveSampleAndSlices(sample.get(), &slices);
    sequencer.SetBars(std::max<int32_t>(1, frames / (2 * int32_t(sample->GetSampleRate()))));
    sequencer.SetTempo(120000);
    CExporter exporter(sequencer, true, true);
    exporter.SetOutputSampleRate(int32_t(sample->GetSampleRate()));
    const std::string target = (std::filesystem::absolute(folder) / "Slice.wav").string();
    NSSnipora::CFileExporter(exporter).Export(NSLumStoreSupport::TFileLocation(target),
                                              NSSnipora::GetWAVEFileType(), int32_t(sample->GetSampleRate()),
                                              16, false);
    files = exporter.GetSampleCount();
  }
  NSCorvane::SetSimpleProgressWindowOpener(nullptr);
  NSLumShellUtils::CloseLumShell();
  return files == count ? 0 : 1;
}

int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if ((command == "make-wave" || command == "make-aiff" || command == "make-qlp2") && argc == 5) {
    const int bits = std::atoi(argv[3]);
    const std::vector<int32_t> loop = NSBenchLoop::MakeDrumLoop(std::atoi(argv[2]), bits);
    const TBytes bytes = command == "make-wave"   ? WaveBytes(loop, bits)
                         : command == "make-aiff" ? AiffBytes(loop, bits)
                                                  : Qlp2Bytes(loop, bits);
    std::ofstream(argv[4], std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return 0;
  }
  if (command == "read" && argc == 3) {
    const std::unique_ptr<CABCWaveSample> sample = ReadSoundFile(argv[2]);
    return sample->GetFrameCount() > 0 ? 0 : 1;
  }
  if ((command == "analyze" || command == "slices") && argc == 3) {
    const std::unique_ptr<CABCWaveSample> sample = ReadSoundFile(argv[2]);
    CSliceSequence slices(sample.get());
    CSilentProgress progress;
    slices.AnalyzeAndRecalculate(progress);
    if (command == "slices")
      for (auto it = slices.Begin(); it != slices.End(); ++it)
        std::printf("%d %d\n", it->GetPosition(), it->GetStrength());
    return slices.GetSliceCount() > 0 ? 0 : 1;
  }
  if (command == "decode" && argc == 3) {
    const NSLumStoreSupport::TFileSpecRef file =
        NSLumStoreSupport::CreateFileSpecFromPath(std::filesystem::absolute(argv[2]).string());
    NSLumStoreSupport::COpenReadFileBridge media(NSLumStoreSupport::OpenFileForReading(*file));
    CSniporaFile loop(media);
    const std::unique_ptr<CABCWaveSample> sample(loop.ReadSampleData(nullptr));
    return sample->GetFrameCount() > 0 ? 0 : 1;
  }
  if (command == "checksum" && argc == 3) {
    const std::unique_ptr<CABCWaveSample> sample = ReadSoundFile(argv[2]);
    const int32_t frames = sample->GetFrameCount();
    std::vector<int32_t> values(2 * static_cast<size_t>(frames));
    sample->Get24BitStereoFrames(0, frames, values.data());
    std::printf("%d %016llx\n", frames,
                static_cast<unsigned long long>(Hash(values, sample->GetBitDepth() == 16 ? 8 : 0)));
    return 0;
  }
  if (command == "checksum-loop" && argc == 4) {
    const int bits = std::atoi(argv[3]);
    std::vector<int32_t> loop = NSBenchLoop::MakeDrumLoop(std::atoi(argv[2]), bits);
    std::printf("%d %016llx\n", static_cast<int>(loop.size() / 2),
                static_cast<unsigned long long>(Hash(loop, 0)));
    return 0;
  }
  if (command == "export" && argc == 5) return ExportSlices(argv[2], std::atoi(argv[3]), argv[4]);
  std::fprintf(stderr,
               "usage: %s make-wave|make-aiff|make-qlp2 SECONDS BITS OUT | read|analyze|decode FILE | export "
               "FILE SLICES FOLDER\n",
               argv[0]);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  NSSnipora::CExceptionStartUp startUp;
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
}
