// The program's side of the whole-process benchmarks (see peer_bench.cpp):
// writes the generated drum loop as WAVE, AIFF or QLP2, and reads a file the
// way the program opens one, keeping the result in memory:
//   snipora_bench_tool make-wave|make-aiff|make-qlp2 SECONDS BITS OUT
//   snipora_bench_tool read FILE      a WAVE or AIFF file into a wave sample
//   snipora_bench_tool analyze FILE   that, then the transient analysis
//   snipora_bench_tool slices FILE    the same, printing each slice found
//   snipora_bench_tool decode FILE    a QLP2 file's VELQ data into a sample
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ExceptionStartUp.h"
#include "bench/tools/DrumLoop.h"
#include "document/soundfiles/SoundFileReader.h"
#include "engine/AnalysisProgress.h"
#include "engine/SliceSequence.h"
#include "engine/WaveSample.h"
#include "engine/slicefiles/SniporaFile.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"
#include "foundation/corvane/files/LumStoreSupport.h"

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
  std::fprintf(stderr,
               "usage: %s make-wave|make-aiff|make-qlp2 SECONDS BITS OUT | read|analyze|decode FILE\n",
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
