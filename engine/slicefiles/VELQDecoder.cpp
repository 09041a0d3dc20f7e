#include "engine/slicefiles/VELQDecoder.h"

#include <algorithm>

#include "engine/slicefiles/QLP2Chunks.h"
#include "foundation/corvane/Media.h"
#include "foundation/vorlith/Vorlith.h"

namespace {

constexpr uint32_t kStartEnergy = 2560;

// The bit reader's state, kept in locals for a whole decode call.
struct TBitCursor {
  const uint32_t* read;
  const uint32_t* end;
  int32_t left;
  uint32_t word;
};

}  // namespace

COptimizedVELQDecompressor::COptimizedVELQDecompressor() {
  for (TChannelState& state : fChannels) {
    std::fill(std::begin(state.values), std::end(state.values), 0);
    std::fill(std::begin(state.energies), std::end(state.energies), kStartEnergy);
  }
}

void COptimizedVELQDecompressor::FillBuffer() {
  NSVorlith::RaiseWithMessage<NSVorlith::XOutOfItems>("VELQ decompressor underflow");
}

void COptimizedVELQDecompressor::DecompressMono(int32_t count, int16_t* out16, int32_t* out32) {
  Decompress<false>(count, out16, out32);
}

void COptimizedVELQDecompressor::DecompressStereo(int32_t count, int16_t* out16, int32_t* out32) {
  Decompress<true>(count, out16, out32);
}

template <bool Stereo>
void COptimizedVELQDecompressor::Decompress(int32_t count, int16_t* out16, int32_t* out32) {
  if (count <= 0) return;
  TBitCursor c{fRead, fEnd, fBitsLeft, fWord};
  // The channel states live in locals for the call, out of reach of the
  // output pointers, so their stores cannot alias them.
  TChannelState states[2] = {fChannels[0], fChannels[1]};
  // Cursor and states go back into the object when the call ends, also by
  // an exception.
  struct TStoreBack {
    COptimizedVELQDecompressor& self;
    TBitCursor& c;
    TChannelState* states;
    ~TStoreBack() {
      self.fRead = c.read;
      self.fEnd = c.end;
      self.fBitsLeft = c.left;
      self.fWord = c.word;
      self.fChannels[0] = states[0];
      if (Stereo) self.fChannels[1] = states[1];
    }
  } storeBack{*this, c, states};

  auto nextWord = [&]() -> uint32_t {
    if (c.read == c.end) {
      FillBuffer();
      c.read = fRead;
      c.end = fEnd;
    }
    return *c.read++;
  };
  auto readBit = [&]() -> uint32_t {
    if (--c.left < 0) {
      c.word = nextWord();
      c.left = 31;
    }
    uint32_t bit = c.word >> 31;
    c.word <<= 1;
    return bit;
  };
  // 1 <= k <= 31.
  auto readBits = [&](int32_t k) -> uint32_t {
    if (k <= c.left) {
      uint32_t v = c.word >> (32 - k);
      c.word <<= k;
      c.left -= k;
      return v;
    }
    const int32_t have = c.left;
    uint32_t v = have > 0 ? c.word >> (32 - have) : 0;
    const int32_t need = k - have;
    uint32_t next = nextWord();
    v = (v << need) | (next >> (32 - need));
    c.word = next << need;
    c.left = 32 - need;
    return v;
  };
  auto badFormat = []() {
    // A width of 0 has no code; such bits come from a damaged stream (or
    // content whose energies wrapped), and decoding them could never end.
    RaiseQlpFailure<NSVorlith::XFormatViolation>("bad format");
  };

  auto decodeSample = [&](TChannelState& s) -> int32_t {
    uint32_t emin = s.energies[0];
    int order = 0;
    for (int i = 1; i < 5; ++i) {
      if (s.energies[i] < emin) {
        emin = s.energies[i];
        order = i;
      }
    }
    uint32_t w = (3u * emin + 36u) >> 7;
    if (w == 0) badFormat();
    uint32_t sum = 0;
    int counter = 7;
    // Unary part: whole runs of zero bits are counted at once.
    for (;;) {
      if (c.left == 0) {
        c.word = nextWord();
        c.left = 32;
      }
      int zeros = c.word == 0 ? c.left : std::min<int>(__builtin_clz(c.word), c.left);
      for (int i = 0; i < zeros; ++i) {
        sum += w;
        if (--counter == 0) {
          w *= 4;
          counter = 7;
          if (w == 0) badFormat();
        }
      }
      c.left -= zeros;
      c.word = zeros == 32 ? 0 : c.word << zeros;
      if (c.left > 0) {
        // The terminating 1 bit.
        c.word <<= 1;
        --c.left;
        break;
      }
    }
    int32_t k = 31 - __builtin_clz(w);
    const uint64_t u = uint64_t{1} << (k + 1);
    const uint32_t threshold = static_cast<uint32_t>(u - w);
    uint32_t remainder = k > 0 ? readBits(k) : 0;
    if (remainder >= threshold) remainder = 2 * remainder - threshold + readBit();
    const uint32_t z = sum + remainder;
    const int32_t r = (z & 1) ? static_cast<int32_t>(~(z >> 1)) : static_cast<int32_t>(z >> 1);

    // Whatever the order, the new sample is the sum of the old sample and
    // the old differences below the order, plus the residual (order 0: the
    // residual alone); the new differences follow from it. Straight-line, so
    // the order costs no branches.
    int32_t* v = s.values;
    auto add = [](uint32_t a, uint32_t b) { return a + b; };
    const uint32_t x0 = static_cast<uint32_t>(v[0]);
    const uint32_t d1 = static_cast<uint32_t>(v[1]);
    const uint32_t d2 = static_cast<uint32_t>(v[2]);
    const uint32_t d3 = static_cast<uint32_t>(v[3]);
    const uint32_t base[5] = {0u, x0, add(x0, d1), add(add(x0, d1), d2), add(add(add(x0, d1), d2), d3)};
    uint32_t n[5];
    n[0] = base[order] + static_cast<uint32_t>(r);
    n[1] = n[0] - x0;
    n[2] = n[1] - d1;
    n[3] = n[2] - d2;
    n[4] = n[3] - d3;
    for (int i = 0; i < 5; ++i) {
      v[i] = static_cast<int32_t>(n[i]);
      // 2v for v >= 0, -2v - 1 below.
      const uint32_t a = (n[i] << 1) ^ (0u - (n[i] >> 31));
      s.energies[i] = s.energies[i] + a - (s.energies[i] >> 5);
    }
    return v[0];
  };

  for (int32_t f = 0; f < count; ++f) {
    const int32_t left = decodeSample(states[0]);
    if constexpr (Stereo) {
      const int32_t difference = decodeSample(states[1]);
      const int32_t right =
          static_cast<int32_t>(static_cast<uint32_t>(left) + static_cast<uint32_t>(difference));
      if (out16) {
        out16[2 * f] = static_cast<int16_t>(left);
        out16[2 * f + 1] = static_cast<int16_t>(right);
      } else {
        out32[2 * f] = left;
        out32[2 * f + 1] = right;
      }
    } else {
      if (out16) {
        out16[f] = static_cast<int16_t>(left);
      } else {
        out32[f] = left;
      }
    }
  }
}

COptimizedVELQDecompressorFromMedia::COptimizedVELQDecompressorFromMedia(NSCorvane::CMedia& media)
    : fMedia(media), fBuffer(new uint32_t[kBufferWords]) {}

void COptimizedVELQDecompressorFromMedia::FillBuffer() {
  const int64_t remaining = fMedia.GetSize() - fMedia.GetPosition();
  const int64_t words = std::min<int64_t>(remaining / 4, kBufferWords);
  if (words <= 0) NSVorlith::RaiseWithMessage<NSVorlith::NSVorlithDetails::XStdDomainError>("bad format");
  auto* bytes = reinterpret_cast<uint8_t*>(fBuffer.get());
  fMedia.Read(words * 4, bytes);
  for (int64_t i = 0; i < words; ++i) {
    const uint8_t* b = bytes + 4 * i;
    fBuffer[i] = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  }
  fRead = fBuffer.get();
  fEnd = fBuffer.get() + words;
  fBitsLeft = 0;
  fWord = 0;
}
