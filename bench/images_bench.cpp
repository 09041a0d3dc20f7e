// Decoding PNG pictures into bitmaps of the display's depth: 50 generated
// 64 x 64 RGBA icons and one 1024 x 1024 RGBA picture, through our glue
// (lum_png, the scan-line writers, raster bitmaps) and through QImage, from
// the same bytes in memory in the same run. At the end the times are printed
// as ratios (ours / QImage; below 1 means ours is faster).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/corvane/Media.h"
#include "foundation/startup/ExceptionStartUp.h"
#include "gui/graphics/ImageLib.h"
#include "gui/graphics/LumPngGlue.h"
#include "platform/lumraster/QtImagePeer.h"

namespace {

// Gradients with some noise and a varying alpha, so that the files compress
// like artwork rather than like flat colour.
using TBytes = std::vector<std::uint8_t>;

std::uint32_t Argb(int r, int g, int b, int a) {
  return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

TBytes MakePng(int width, int height, unsigned seed) {
  std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = pixels.data() + std::size_t(y) * std::size_t(width);
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int noise = int((seed >> 16) & 15);
      const double d = std::hypot(x - width / 2.0, y - height / 2.0) / (width / 2.0);
      const int alpha = d >= 1 ? 0 : int(255 * (1 - d * d));
      row[x] = Argb((x * 255 / width + noise) & 255, (y * 255 / height + noise) & 255, (x + y + noise) & 255,
                    alpha);
    }
  }
  return NSLumRasterPeer::EncodePngWithQt(width, height, pixels);
}

struct TFiles {
  std::vector<TBytes> icons;
  TBytes picture;
};

const TFiles& Files() {
  static const TFiles files = [] {
    TFiles f;
    for (unsigned i = 0; i < 50; ++i) f.icons.push_back(MakePng(64, 64, 17 + i));
    f.picture = MakePng(1024, 1024, 5);
    return f;
  }();
  return files;
}

std::int64_t DecodeOurs(const TBytes& bytes) {
  NSCorvane::COwnedMemoryMedia medium(bytes.size(), bytes.data());
  NSCorvane::TPixelFormat format;  // a 32-bit display
  std::unique_ptr<NSCorvane::CVRAMBitmap> bitmap =
      NSCorvane::CImageLib::DecodeBitmap(NSCorvane::GetPNGImageLib(), format, medium);
  return bitmap ? bitmap->GetInfo().width : 0;
}

std::int64_t DecodeQt(const TBytes& bytes) { return NSLumRasterPeer::DecodePngWithQt(bytes); }

void OursIcons(benchmark::State& state) {
  for (auto _ : state)
    for (const TBytes& icon : Files().icons) benchmark::DoNotOptimize(DecodeOurs(icon));
}
void QImageIcons(benchmark::State& state) {
  for (auto _ : state)
    for (const TBytes& icon : Files().icons) benchmark::DoNotOptimize(DecodeQt(icon));
}
void OursPicture(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodeOurs(Files().picture));
}
void QImagePicture(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodeQt(Files().picture));
}

BENCHMARK(OursIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(QImageIcons)->Unit(benchmark::kMillisecond);
BENCHMARK(OursPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(QImagePicture)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each run's time per iteration for the ratios.
class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  CRatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) fTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void PrintRatios() const {
    std::printf("\nours / QImage (real time):\n");
    for (const char* what : {"Icons", "Picture"}) {
      const auto ours = fTimes.find(std::string("Ours") + what);
      const auto theirs = fTimes.find(std::string("QImage") + what);
      if (ours != fTimes.end() && theirs != fTimes.end() && theirs->second > 0)
        std::printf("  %-8s %.2f\n", what, ours->second / theirs->second);
    }
  }

 private:
  std::map<std::string, double> fTimes;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  NSSnipora::CExceptionStartUp startUp;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The raster library makes the application object both sides need.
  DecodeOurs(Files().icons.front());
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
