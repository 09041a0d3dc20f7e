// Reading and writing a 60-second stereo WAVE and AIFF file of 16 and of 24
// bits through our libraries and through libsndfile, all in memory so that
// only the container and sample work is timed, both sides with whole
// numbers: ours in the units the program keeps (16-bit values for a 16-bit
// file, 24-bit ones for a 24-bit file), libsndfile's short and int calls. The benchmarks run repeatedly in
// random interleaving (unless the command line says otherwise); at the end each pair's medians and quartiles
// are printed with the speed ratio, libsndfile's median time over ours (above 1 means ours is faster).
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/lumaiff/LumAiff.h"
#include "platform/lumwave/LumWave.h"

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kChannels = 2;
// 2,646,000 frames, or 5,292,000 samples over both channels. Widening kRate first makes the
// product a 64-bit one.
constexpr int64_t kFrames = int64_t(kRate) * 60;

// The program's own sample blocks: whole numbers in 24-bit units, and the
// same over 256 for the 16-bit files.
const std::vector<int32_t>& Signal() {
  static const std::vector<int32_t> s = [] {
    std::vector<int32_t> v(size_t(kFrames * kChannels));
    for (int64_t i = 0; i < kFrames; ++i) {
      // Both amplitudes stay below 2^23 = 8,388,608, so each value fits a signed 24-bit sample.
      // Left goes to even indexes and right to odd ones, the interleaved order that all read and
      // write calls here use.
      v[size_t(2 * i)] = int32_t(std::floor(std::sin(0.01 * double(i)) * 8000000.0));
      v[size_t(2 * i + 1)] = int32_t(std::floor(std::cos(0.0173 * double(i)) * 7000000.0));
    }
    return v;
  }();
  return s;
}
const std::vector<int16_t>& Signal16() {
  static const std::vector<int16_t> s = [] {
    std::vector<int16_t> v(Signal().size());
    // The shift drops the low 8 bits and rounds down: 8,000,000 becomes 31,250, and -300 becomes
    // -2. The 24-bit range lands within int16_t, so the cast loses nothing.
    for (size_t i = 0; i < v.size(); ++i) v[i] = int16_t(Signal()[i] >> 8);
    return v;
  }();
  return s;
}

// One in-memory file that both the callbacks of our libraries and the
// virtual I/O of libsndfile read and write.
struct TMemoryFile {
  std::vector<uint8_t> bytes;
  // Only the libsndfile callbacks use this; our libraries pass an explicit offset with each call.
  int64_t position = 0;

  int64_t Read(int64_t offset, int64_t length, void* destination) {
    // All or nothing: with 100 bytes, a read of 20 at offset 90 gives -1, not 10. Comparing length
    // with what remains after offset, once offset is known to be within the file, avoids a sum
    // that could overflow.
    if (offset < 0 || length < 0 || offset > int64_t(bytes.size()) || length > int64_t(bytes.size()) - offset)
      return -1;
    std::memcpy(destination, bytes.data() + offset, size_t(length));
    return length;
  }
  int64_t Write(int64_t offset, int64_t length, const void* source) {
    // A write may start at the end at most, so the file never gets a gap. It grows only by what
    // passes the end: 20 bytes at offset 90 of 100 make 110, while rewriting a header leaves the
    // size alone.
    if (offset < 0 || length < 0 || offset > int64_t(bytes.size())) return -1;
    if (offset + length > int64_t(bytes.size())) bytes.resize(size_t(offset + length));
    std::memcpy(bytes.data() + offset, source, size_t(length));
    return length;
  }
};

// Declared without a body, so using a format record that has no specialization fails to compile.
template <class Ns>
struct TCallbacks;

// The two libraries declare interfaces of the same shape in separate namespaces, so the adapters
// are generated once for each and found by format record type. A transfer counts as done only when
// its full length went through; 991 is the result that the callers below accept. Both adapters
// refer to the memory file and must not outlive it.
#define SNIPORA_BENCH_CALLBACKS(NS)                                                    \
  template <>                                                                          \
  struct TCallbacks<NS::TFormatRecord> {                                               \
    struct CReader final : NS::IByteReader {                                           \
      explicit CReader(TMemoryFile& f) : file(f) {}                                    \
      NS::TResult Read(int64_t offset, int64_t length, void* destination) override {   \
        return file.Read(offset, length, destination) == length ? 991 : 999;           \
      }                                                                                \
      TMemoryFile& file;                                                               \
    };                                                                                 \
    struct CWriter final : NS::IByteWriter {                                           \
      explicit CWriter(TMemoryFile& f) : file(f) {}                                    \
      NS::TResult Write(int64_t offset, int64_t length, const void* source) override { \
        return file.Write(offset, length, source) == length ? 991 : 998;               \
      }                                                                                \
      NS::TResult GetSize(int64_t* size) override {                                    \
        *size = int64_t(file.bytes.size());                                            \
        return 991;                                                                    \
      }                                                                                \
      TMemoryFile& file;                                                               \
    };                                                                                 \
  };
SNIPORA_BENCH_CALLBACKS(NSLumWave)
SNIPORA_BENCH_CALLBACKS(NSLumAiff)

template <class TRoot, class TFormat, class TTempo>
TMemoryFile WriteOurs(TRoot* root, TTempo tempo, int bits) {
  using TCb = TCallbacks<TFormat>;
  TMemoryFile file;
  // Room for the larger case, 2 channels of 3 bytes, or 15,876,000 bytes plus 4096 for the chunks
  // around them. Growth then needs no reallocation that would be timed; WriteSndfile reserves the
  // same amount, so neither side gains by it.
  file.bytes.reserve(size_t(kFrames * 6 + 4096));
  typename TCb::CWriter writer(file);
  TFormat f{};
  f.channels = kChannels;
  f.bitsPerSample = bits;
  f.sampleRate = kRate;
  f.loopKind = 44;
  f.loopDirection = 99;
  f.loopStartFrame = 0;
  f.loopEndFrame = int32_t(kFrames);
  f.instrumentPresent = 1;
  f.rootKey = 60;
  f.highKey = 127;
  int32_t r = 991;
  auto* sound = root->OpenWriter(&writer, &f, &tempo, &r);
  // Every failure ends the process, so a broken run can't pass for a fast one.
  if (!sound) std::abort();
  // Blocks of 1024 frames; the last of the 2584 blocks holds 1008. The offset counts frames, so it
  // is multiplied by the channels to index samples: frame 1024 starts at sample 2048.
  for (int64_t at = 0; at < kFrames; at += 1024) {
    const int32_t n = int32_t(std::min<int64_t>(1024, kFrames - at));
    const int32_t result = bits == 16 ? sound->WriteFrames16(n, Signal16().data() + at * kChannels)
                                      : sound->WriteFrames24(n, Signal().data() + at * kChannels);
    if (result != 991) std::abort();
  }
  // The sound is finished and released before the return, while the writer and the file it refers
  // to are still in place.
  if (sound->Finish() != 991) std::abort();
  sound->Release();
  return file;
}

template <class TRoot, class TFormat, class TLocator>
double ReadOurs(TRoot* root, TMemoryFile& file) {
  using TCb = TCallbacks<TFormat>;
  typename TCb::CReader reader(file);
  TFormat f{};
  TLocator locator{};
  int32_t r = 991;
  // The record goes in zeroed; the frame count and bit depth that steer the loop below are read
  // back from it after opening.
  auto* sound = root->OpenReader(&reader, int64_t(file.bytes.size()), &f, &locator, &r);
  if (!sound) std::abort();
  // Allocated once, ahead of the loop, with room for 2048 interleaved stereo frames.
  std::vector<int16_t> block16(2048 * kChannels);
  std::vector<int32_t> block24(2048 * kChannels);
  double sum = 0;
  for (int64_t at = 0; at < f.frameCount; at += 2048) {
    const int32_t n = int32_t(std::min<int64_t>(2048, f.frameCount - at));
    if (f.bitsPerSample == 16) {
      if (sound->ReadFrames16(at, block16.data(), n) != 991) std::abort();
      // One sample of each block goes into the returned sum, which gives the reads a visible
      // result at almost no cost.
      sum += block16[0];
    } else {
      if (sound->ReadFrames24(at, block24.data(), n) != 991) std::abort();
      sum += block24[0];
    }
  }
  sound->Release();
  return sum;
}

NSLumWave::ILumWave* Wave() {
  // Made on the first call and kept for the rest of the process, so all later runs share one root
  // object.
  static NSLumWave::ILumWave* root = LumWave_Create("ILumWave", nullptr);
  return root;
}
NSLumAiff::ILumAiff* Aiff() {
  static NSLumAiff::ILumAiff* root = LumAiff_Create("ILumAiff", nullptr);
  return root;
}

// Both callers pass the length 28 as a literal, so it has to change together with this array.
uint8_t gTempo[28] = {'T', 'E', 'M', 'P', 'O', 'M', 'A', 'P', 0, 1, 0, 0, 0,    0,
                      0,   0,   0,   0,   0,   1,   0,   0,   0, 0, 0, 1, 0xD4, 0xC0};

TMemoryFile OurWave(int bits) {
  return WriteOurs<NSLumWave::ILumWave, NSLumWave::TFormatRecord>(Wave(), NSLumWave::TTempoChunk{gTempo, 28},
                                                                  bits);
}
TMemoryFile OurAiff(int bits) {
  return WriteOurs<NSLumAiff::ILumAiff, NSLumAiff::TFormatRecord>(
      Aiff(), NSLumAiff::TTempoChunk{NSLumAiff::kTempoChunkId, gTempo, 28}, bits);
}

// libsndfile over the same memory.
struct TVirtual {
  // libsndfile hands this back as the user pointer of each callback, so it has to stay alive until
  // sf_close.
  TMemoryFile* file;
};
sf_count_t VLength(void* u) { return sf_count_t(static_cast<TVirtual*>(u)->file->bytes.size()); }
sf_count_t VSeek(sf_count_t offset, int whence, void* u) {
  TMemoryFile& f = *static_cast<TVirtual*>(u)->file;
  // Whatever is neither SEEK_SET nor SEEK_CUR counts from the end: offset -10 in a file of 1000
  // bytes gives 990. The result may lie past the end, which VRead allows for.
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.position : int64_t(f.bytes.size());
  f.position = base + offset;
  return f.position;
}
sf_count_t VRead(void* ptr, sf_count_t count, void* u) {
  TMemoryFile& f = *static_cast<TVirtual*>(u)->file;
  // Unlike TMemoryFile::Read, this shortens a read at the end: 20 bytes wanted at position 90 of
  // 100 give 10. From position 120 the remainder is -20, which the outer max turns into 0.
  const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, int64_t(f.bytes.size()) - f.position));
  if (n > 0) std::memcpy(ptr, f.bytes.data() + f.position, size_t(n));
  f.position += n;
  return n;
}
sf_count_t VWrite(const void* ptr, sf_count_t count, void* u) {
  TMemoryFile& f = *static_cast<TVirtual*>(u)->file;
  f.Write(f.position, count, ptr);
  f.position += count;
  return count;
}
sf_count_t VTell(void* u) { return static_cast<TVirtual*>(u)->file->position; }
// The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO gVirtual = {VLength, VSeek, VRead, VWrite, VTell};

double ReadSndfile(TMemoryFile& file) {
  // The same file is read in every iteration, and the pass before has moved the position.
  file.position = 0;
  TVirtual v{&file};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&gVirtual, SFM_READ, &info, &v);
  if (!sf) std::abort();
  double sum = 0;
  sf_count_t n;
  // The file's own sample format picks the call, so 16-bit data is read as short and the rest as
  // int. Both calls count frames and return 0 at the end, which stops the loop.
  if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
    std::vector<short> block(2048 * kChannels);
    while ((n = sf_readf_short(sf, block.data(), 2048)) > 0) sum += block[0];
  } else {
    std::vector<int> block(2048 * kChannels);
    while ((n = sf_readf_int(sf, block.data(), 2048)) > 0) sum += block[0];
  }
  sf_close(sf);
  return sum;
}

TMemoryFile WriteSndfile(int format, int bits) {
  TMemoryFile file;
  file.bytes.reserve(size_t(kFrames * 6 + 4096));
  TVirtual v{&file};
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = kChannels;
  info.format = format | (bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
  SNDFILE* sf = sf_open_virtual(&gVirtual, SFM_WRITE, &info, &v);
  if (!sf) std::abort();
  // libsndfile's int calls take full-scale 32-bit values: the 24-bit units
  // shifted up, made once outside the timing.
  static const std::vector<int> full = [] {
    std::vector<int> n(Signal().size());
    // 8,000,000 becomes 2,048,000,000, still below 2^31. Shifting as unsigned keeps negative
    // values well defined: -1 turns into 0xFFFFFF00, which is -256.
    for (size_t i = 0; i < n.size(); ++i) n[i] = int(uint32_t(Signal()[i]) << 8);
    return n;
  }();
  // The same block size as in WriteOurs, so both sides make equally many calls.
  for (int64_t at = 0; at < kFrames; at += 1024) {
    const sf_count_t n = std::min<int64_t>(1024, kFrames - at);
    if (bits == 16)
      sf_writef_short(sf, Signal16().data() + at * kChannels, n);
    else
      sf_writef_int(sf, full.data() + at * kChannels, n);
  }
  // Closing completes the header through the callbacks, so it has to come before the file is
  // returned.
  sf_close(sf);
  return file;
}

TMemoryFile OurFile(bool aiff, int bits) { return aiff ? OurAiff(bits) : OurWave(bits); }

void OursRead(benchmark::State& state, bool aiff, int bits) {
  TMemoryFile file = OurFile(aiff, bits);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        aiff ? ReadOurs<NSLumAiff::ILumAiff, NSLumAiff::TFormatRecord, NSLumAiff::TChunkLocator>(Aiff(), file)
             : ReadOurs<NSLumWave::ILumWave, NSLumWave::TFormatRecord, NSLumWave::TChunkLocator>(Wave(),
                                                                                                 file));
}
void SndfileRead(benchmark::State& state, bool aiff, int bits) {
  // Our writer makes the input here too, so both readers are timed on identical bytes.
  TMemoryFile file = OurFile(aiff, bits);
  for (auto _ : state) benchmark::DoNotOptimize(ReadSndfile(file));
}
void OursWrite(benchmark::State& state, bool aiff, int bits) {
  // Builds the 16-bit signal, and through it the 24-bit one, before the timing starts.
  Signal16();
  for (auto _ : state) benchmark::DoNotOptimize(OurFile(aiff, bits).bytes.size());
}
void SndfileWrite(benchmark::State& state, bool aiff, int bits) {
  const int format = aiff ? SF_FORMAT_AIFF : SF_FORMAT_WAV;
  // An untimed first write, which fills the static sample tables that the timed ones use.
  WriteSndfile(format, bits);
  for (auto _ : state) benchmark::DoNotOptimize(WriteSndfile(format, bits).bytes.size());
}

// Names are Side/What/Bits, e.g. Ours/WaveRead/16.
void RegisterAll() {
  for (const int bits : {16, 24}) {
    for (const bool aiff : {false, true}) {
      const std::string kind = aiff ? "Aiff" : "Wave";
      // Appended, not summed: gcc 12 warns falsely about the sum's copy.
      std::string b("/");
      b += std::to_string(bits);
      // PrintRatios looks these names up as literal strings, so a change of name has to be made
      // there as well.
      benchmark::RegisterBenchmark(("Ours/" + kind + "Read" + b).c_str(), OursRead, aiff, bits)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Sndfile/" + kind + "Read" + b).c_str(), SndfileRead, aiff, bits)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Ours/" + kind + "Write" + b).c_str(), OursWrite, aiff, bits)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Sndfile/" + kind + "Write" + b).c_str(), SndfileWrite, aiff, bits)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// Prints as usual and keeps each run's time per iteration for the ratios.
class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colour only when standard output is a terminal, so redirected output stays plain text.
  CRatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Aggregates such as mean and median arrive here as runs too; letting them in would distort
    // the quartiles. The times are in each run's own unit, milliseconds as registered above.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        fTimes[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
  }
  void PrintRatios() const {
    std::printf("\nmedian ms [quartiles], speed ratio libsndfile / ours (real time):\n");
    for (const char* what : {"WaveRead/16", "AiffRead/16", "WaveWrite/16", "AiffWrite/16", "WaveRead/24",
                             "AiffRead/24", "WaveWrite/24", "AiffWrite/24"}) {
      const auto ours = fTimes.find(std::string("Ours/") + what);
      const auto theirs = fTimes.find(std::string("Sndfile/") + what);
      // A command-line filter can leave out one side; such a pair has no ratio and is skipped.
      if (ours == fTimes.end() || theirs == fTimes.end()) continue;
      const double a = Quantile(ours->second, 0.5);
      const double b = Quantile(theirs->second, 0.5);
      std::printf("  %-12s ours %6.2f [%6.2f-%6.2f]  libsndfile %6.2f [%6.2f-%6.2f]  ratio %.2fx\n", what, a,
                  Quantile(ours->second, 0.25), Quantile(ours->second, 0.75), b,
                  Quantile(theirs->second, 0.25), Quantile(theirs->second, 0.75), b / a);
    }
  }

 private:
  static double Quantile(std::vector<double> v, double q) {
    // Sorts its own copy, so the stored times keep their order. The list is never empty, since an
    // entry of fTimes only comes into being with its first time.
    std::sort(v.begin(), v.end());
    // Interpolates between neighbours: for 15 times and q = 0.25 the place is 3.5, halfway between
    // the sorted values 3 and 4, counted from 0. With a single time, hi is held at 0.
    const double at = q * double(v.size() - 1);
    const size_t lo = size_t(at);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
  }

  std::map<std::string, std::vector<double>> fTimes;
};

}  // namespace

int main(int argc, char** argv) {
  // Repeated and interleaved by default, so that both sides meet the same
  // machine load.
  std::vector<char*> args(argv, argv + argc);
  bool repetitions = false;
  // 23 is the length of the option's name, so it matches with any value. Giving it turns off both
  // defaults below, the interleaving as well.
  for (char* a : args) repetitions = repetitions || std::strncmp(a, "--benchmark_repetitions", 23) == 0;
  // Writable and static, because the argument list holds plain char pointers that must stay valid.
  static char kRepetitions[] = "--benchmark_repetitions=15";
  static char kInterleaving[] = "--benchmark_enable_random_interleaving=true";
  if (!repetitions) {
    args.push_back(kRepetitions);
    args.push_back(kInterleaving);
  }
  // From here argv points into args, so nothing more may be added to the vector.
  argc = static_cast<int>(args.size());
  argv = args.data();
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
