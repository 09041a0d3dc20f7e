// Any bytes as a VELQ stream: the decoder answers samples or "bad format",
// never hangs and never reads past its input. The first byte picks the
// channels, the output width and the split into calls.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <random>
#include <vector>

#include "engine/slicefiles/VELQDecoder.h"
#include "engine/slicefiles/tests/VELQEncoder.h"
#include "foundation/corvane/Media.h"
#include "foundation/startup/ExceptionStartUp.h"
#include "platform/lumcommon/fuzz/FuzzSeeds.h"

namespace {

NSFuzzSeeds::TSeed Seed(std::uint8_t mode, int channels, int bits, int frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<std::int32_t> any(-(1 << (bits - 1)), (1 << (bits - 1)) - 1);
  std::vector<std::int32_t> samples;
  for (int i = 0; i < frames * channels; ++i) samples.push_back(i % 3 ? any(rng) / 64 : any(rng));
  NSFuzzSeeds::TSeed out{mode};
  const std::vector<std::uint8_t> code = NSVELQTest::Encode(samples, channels);
  out.insert(out.end(), code.begin(), code.end());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  NSFuzzSeeds::WriteSeedsIntoEmptyCorpora(*argc, *argv,
                                          {Seed(0x00, 1, 16, 300, 1), Seed(0x01, 2, 16, 200, 2),
                                           Seed(0x02, 1, 24, 300, 3), Seed(0x53, 2, 24, 250, 4)});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NSSnipora::CExceptionStartUp startUp;
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  const bool stereo = mode & 1;
  const bool wide = mode & 2;
  const std::int32_t step = 1 + (mode >> 2);
  NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(size - 1), data + 1);
  // Every sample takes at least one bit: more frames than bits only end in
  // "bad format" at the end of the input.
  const std::int32_t frames = static_cast<std::int32_t>(8 * (size - 1) / (stereo ? 2 : 1) + 64);
  const std::size_t values = static_cast<std::size_t>(frames) * (stereo ? 2 : 1);
  // Left unset: the decoder writes every value it delivers, and clearing
  // eight frames per input byte was most of each run's time.
  std::unique_ptr<std::int16_t[]> out16(wide ? nullptr : new std::int16_t[values]);
  std::unique_ptr<std::int32_t[]> out32(wide ? new std::int32_t[values] : nullptr);
  COptimizedVELQDecompressorFromMedia decoder(media);
  try {
    for (std::int32_t done = 0; done < frames; done += step) {
      const std::int32_t n = std::min(step, frames - done);
      const std::size_t at = static_cast<std::size_t>(done) * (stereo ? 2 : 1);
      std::int16_t* o16 = wide ? nullptr : out16.get() + at;
      std::int32_t* o32 = wide ? out32.get() + at : nullptr;
      if (stereo) {
        decoder.DecompressStereo(n, o16, o32);
      } else {
        decoder.DecompressMono(n, o16, o32);
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
