#include "engine/slicefiles/VELQDecoder.h"

#include <algorithm>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "engine/slicefiles/QLP2Chunks.h"
#include "foundation/corvane/Media.h"
#include "foundation/vorlith/Vorlith.h"

namespace {

constexpr uint32_t kStartEnergy = 2560;

// One channel's predictor values and energies as plain scalars, so that a
// decode call keeps them in registers.
struct TState {
  uint32_t x0, d1, d2, d3, d4;
  uint32_t e0, e1, e2, e3, e4;
};

TState Load(const COptimizedVELQDecompressor::TChannelState& s) {
  const int32_t* v = s.values;
  const uint32_t* e = s.energies;
  return {uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2]), uint32_t(v[3]), uint32_t(v[4]),
          e[0],           e[1],           e[2],           e[3],           e[4]};
}

void Store(const TState& t, COptimizedVELQDecompressor::TChannelState& s) {
  const uint32_t values[5] = {t.x0, t.d1, t.d2, t.d3, t.d4};
  const uint32_t energies[5] = {t.e0, t.e1, t.e2, t.e3, t.e4};
  for (int i = 0; i < 5; ++i) {
    s.values[i] = static_cast<int32_t>(values[i]);
    s.energies[i] = energies[i];
  }
}

[[noreturn]] void BadFormat() {
  // A width of 0 has no code; such bits come from a damaged stream (or
  // content whose energies wrapped), and decoding them could never end.
  RaiseQlpFailure<NSVorlith::XFormatViolation>("bad format");
}

// 2v for v >= 0, -2v - 1 below, folded into the running energy.
inline uint32_t Energy(uint32_t e, uint32_t v) { return e + ((v << 1) ^ (0u - (v >> 31))) - (e >> 5); }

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
  if (out16)
    Dispatch<false>(count, out16);
  else
    Dispatch<false>(count, out32);
}

void COptimizedVELQDecompressor::DecompressStereo(int32_t count, int16_t* out16, int32_t* out32) {
  if (out16)
    Dispatch<true>(count, out16);
  else
    Dispatch<true>(count, out32);
}

// The bits are read through a 64-bit window whose unread bits sit at the top
// (zeros below them). Words still in the buffer are taken ahead whenever the
// window has room for one, so that a code rarely waits for a word; the buffer
// is refilled only when a bit of the new words is needed, and a word taken
// ahead but not begun goes back when the call ends, so the state that stays
// in the object is one word as the bit reader defines it.
template <bool Stereo, typename TOut>
__attribute__((always_inline)) inline void COptimizedVELQDecompressor::Decompress(int32_t count, TOut* out) {
  if (count <= 0) return;
  const uint32_t* read = fRead;
  const uint32_t* end = fEnd;
  uint64_t window = uint64_t{fWord} << 32;
  int32_t bits = fBitsLeft;
  TState left = Load(fChannels[0]);
  TState difference = Stereo ? Load(fChannels[1]) : TState{};
  // Everything goes back into the object when the call ends, also by an
  // exception.
  struct TStoreBack {
    COptimizedVELQDecompressor& self;
    const uint32_t*& read;
    const uint32_t*& end;
    uint64_t& window;
    int32_t& bits;
    TState& left;
    TState& difference;
    ~TStoreBack() {
      if (bits > 32) {
        --read;
        bits -= 32;
      }
      // Only the unread bits, zeros below them.
      const uint64_t unread = bits == 0 ? 0 : window & (~uint64_t{0} << (64 - bits));
      self.fRead = read;
      self.fEnd = end;
      self.fWord = static_cast<uint32_t>(unread >> 32);
      self.fBitsLeft = bits;
      Store(left, self.fChannels[0]);
      if (Stereo) Store(difference, self.fChannels[1]);
    }
  } storeBack{*this, read, end, window, bits, left, difference};

  // Appends the next word below the unread bits (at most 32 of them).
  auto fetch = [&]() __attribute__((always_inline)) {
    if (read == end) {
      FillBuffer();
      read = fRead;
      end = fEnd;
    }
    window |= uint64_t{*read++} << (32 - bits);
    bits += 32;
  };

  auto decode = [&](TState & s) __attribute__((always_inline))->uint32_t {
    if (bits <= 32 && read != end) {
      window |= uint64_t{*read++} << (32 - bits);
      bits += 32;
    }
    // The order is the smallest energy's, the lower one on a tie.
    uint32_t emin = s.e0;
    uint32_t base = 0;
    const uint32_t s2 = s.x0 + s.d1;
    const uint32_t s3 = s2 + s.d2;
    const uint32_t s4 = s3 + s.d3;
    if (s.e1 < emin) emin = s.e1, base = s.x0;
    if (s.e2 < emin) emin = s.e2, base = s2;
    if (s.e3 < emin) emin = s.e3, base = s3;
    if (s.e4 < emin) emin = s.e4, base = s4;
    uint32_t w = (3u * emin + 36u) >> 7;
    if (w == 0) BadFormat();

    // Unary part: a run of zero bits is counted in one step; every seventh
    // zero still adds the old step and then quadruples it.
    uint32_t sum = 0;
    uint32_t counter = 7;
    for (;;) {
      if (bits == 0) fetch();
      const uint32_t zeros = window == 0 ? uint32_t(bits) : uint32_t(__builtin_clzll(window));
      uint32_t run = zeros;
      while (run >= counter) {
        sum += counter * w;
        run -= counter;
        w *= 4;
        counter = 7;
        if (w == 0) BadFormat();
      }
      sum += run * w;
      counter -= run;
      if (window != 0) {
        // The run and its terminating 1 bit.
        window = (window << zeros) << 1;
        bits -= int32_t(zeros) + 1;
        break;
      }
      bits = 0;
    }

    // Truncated binary remainder of k or k + 1 bits; without a branch on
    // which, when the window holds k + 1 bits.
    const int32_t k = 31 - __builtin_clz(w);
    const uint32_t threshold = static_cast<uint32_t>((uint64_t{1} << (k + 1)) - w);
    uint32_t remainder = 0;
    if (bits > k) {
      const uint64_t peek = window >> (63 - k);
      const uint32_t b = static_cast<uint32_t>(peek >> 1);
      // Which of the two is as likely as not, so it is taken with a mask:
      // a branch on it would be mispredicted half the time.
      const uint32_t longer = b >= threshold ? 1u : 0u;
      remainder = b + ((0u - longer) & (b - threshold + static_cast<uint32_t>(peek & 1)));
      const int32_t used = k + static_cast<int32_t>(longer);
      window <<= used;
      bits -= used;
    } else {
      if (k > 0) {
        if (bits < k) fetch();
        remainder = static_cast<uint32_t>(window >> (64 - k));
        window <<= k;
        bits -= k;
      }
      if (remainder >= threshold) {
        if (bits == 0) fetch();
        remainder = 2 * remainder - threshold + static_cast<uint32_t>(window >> 63);
        window <<= 1;
        bits -= 1;
      }
    }
    const uint32_t z = sum + remainder;
    const uint32_t r = (z & 1) ? ~(z >> 1) : z >> 1;

    // Whatever the order, the new sample is the sum of the old sample and
    // the old differences below the order, plus the residual; the new
    // differences follow from it.
    const uint32_t n0 = base + r;
    const uint32_t n1 = n0 - s.x0;
    const uint32_t n2 = n1 - s.d1;
    const uint32_t n3 = n2 - s.d2;
    const uint32_t n4 = n3 - s.d3;
    s.x0 = n0, s.d1 = n1, s.d2 = n2, s.d3 = n3, s.d4 = n4;
    s.e0 = Energy(s.e0, n0);
    s.e1 = Energy(s.e1, n1);
    s.e2 = Energy(s.e2, n2);
    s.e3 = Energy(s.e3, n3);
    s.e4 = Energy(s.e4, n4);
    return n0;
  };

  for (int32_t f = 0; f < count; ++f) {
    const uint32_t l = decode(left);
    if constexpr (Stereo) {
      const uint32_t d = decode(difference);
      out[2 * f] = static_cast<TOut>(static_cast<int32_t>(l));
      out[2 * f + 1] = static_cast<TOut>(static_cast<int32_t>(l + d));
    } else {
      out[f] = static_cast<TOut>(static_cast<int32_t>(l));
    }
  }
}

// The decoder's time goes into counting leading zeros and shifting by
// variable amounts, one instruction each with lzcnt and BMI2 (the baseline
// x86-64 has a bit scan and a fixup, and shifts through cl).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace {
bool HasBitOps() {
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0x80000001u, &a, &b, &c, &d) || !(c & (1u << 5))) return false;  // lzcnt
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & (1u << 3)) != 0 && (b & (1u << 8)) != 0;  // BMI1, BMI2
  }();
  return has;
}
}  // namespace

template <bool Stereo, typename TOut>
__attribute__((target("lzcnt,bmi,bmi2"))) void COptimizedVELQDecompressor::DecompressWithBitOps(int32_t count,
                                                                                                TOut* out) {
  Decompress<Stereo>(count, out);
}

template <bool Stereo, typename TOut>
void COptimizedVELQDecompressor::Dispatch(int32_t count, TOut* out) {
  if (HasBitOps())
    DecompressWithBitOps<Stereo>(count, out);
  else
    Decompress<Stereo>(count, out);
}
#else
template <bool Stereo, typename TOut>
void COptimizedVELQDecompressor::Dispatch(int32_t count, TOut* out) {
  Decompress<Stereo>(count, out);
}
#endif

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
