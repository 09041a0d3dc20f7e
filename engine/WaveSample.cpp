/*
 * Stores audio frames as 16-bit or 24-bit integers, one array per channel, and converts them on
 * every read and write to and from 16-bit, 24-bit, unit-range float and float that carries 24-bit
 * values. The per-depth rules sit in one small format template; scalar converters build on it, and
 * SSE2 routines take the leading frames of a block while the scalar loops finish the rest, so both
 * paths must give identical results. The multi-frame calls do not check positions or counts, and
 * the stereo calls need a right channel. The preview of extremes is built through the 16-bit reads
 * and cached by the sample that owns it. The creation functions at the end choose the storage
 * depth and hand ownership to the caller.
 */
#include "engine/WaveSample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Left undefined on purpose of the two specializations below: any other bit depth fails to compile
// instead of converting wrongly.
template <int Bits>
struct TFormat;

// Widening to 24 bits multiplies by 256 and narrowing shifts right by 8, so a 16-bit value
// survives the round trip through 24 bits unchanged.
template <>
struct TFormat<16> {
  using TValue = int16_t;
  static constexpr double kWriteScale = 32767.0;
  static constexpr int32_t kMin = -32768;
  static constexpr int32_t kMax = 32767;
  // This is 1/32768, so -32768 reads as exactly -1.0 and 32767 as just under 1.0.
  static constexpr float kReadScale = 3.0517578125e-05f;
  static constexpr int32_t kQuiet = 1022;
  static int16_t To16(TValue v) { return v; }
  static TValue From16(int16_t v) { return v; }
  static int32_t To24(TValue v) { return static_cast<int32_t>(v) * 256; }
  // The shift rounds toward minus infinity, not toward zero: 255 becomes 0 but -1 stays -1. The
  // input is not clamped, so it has to be within the 24-bit range already.
  static TValue From24(int32_t v) { return static_cast<TValue>(v >> 8); }
};

// A 24-bit value is held sign-extended in the low bits of an int32_t. Integers passed to From24
// are stored as they come, with no check against kMin and kMax.
template <>
struct TFormat<24> {
  using TValue = int32_t;
  static constexpr double kWriteScale = 8388607.0;
  static constexpr int32_t kMin = -8388608;
  static constexpr int32_t kMax = 8388607;
  static constexpr float kReadScale = 1.1920928955078125e-07f;
  // This is 262142, a little wider than the 16-bit limit times 256 (261632): the 16-bit value 1023
  // becomes 261888 here and counts as quiet, while in 16-bit storage it does not.
  static constexpr int32_t kQuiet = 0x3fffe;
  static int16_t To16(TValue v) { return static_cast<int16_t>(v >> 8); }
  static TValue From16(int16_t v) { return static_cast<int32_t>(v) * 256; }
  static int32_t To24(TValue v) { return v; }
  static TValue From24(int32_t v) { return v; }
};

// Rounds to the nearest integer, halves away from zero, by adding a signed half and truncating. In
// 16 bits 0.5 gives 16383.5 + 0.5 = 16384, which reads back as exactly 0.5.
template <int Bits>
typename TFormat<Bits>::TValue FromFloat(float x) {
  using F = TFormat<Bits>;
  // NaN fails both limit comparisons below and would reach the integer cast, where it has no
  // defined result.
  if (std::isnan(x)) return 0;
  // The write scale is one below full scale, so +1.0 and -1.0 land on
  // values of equal magnitude; reading then gives slightly less than 1.0.
  double y = static_cast<double>(x) * F::kWriteScale;
  y += x >= 0.0f ? 0.5 : -0.5;
  // The limits are tested while the value is still a double, so infinities and large inputs never
  // reach the cast.
  if (y >= F::kMax) return static_cast<typename F::TValue>(F::kMax);
  if (y <= F::kMin) return static_cast<typename F::TValue>(F::kMin);
  return static_cast<typename F::TValue>(static_cast<int32_t>(y));
}

// Truncation toward zero without undefined behaviour for huge or NaN values
// (NaN gives 0, the ends of the range their nearest value). Without
// branches, so that the loops over whole blocks become vector code.
inline int32_t TruncateToInt(float x) {
  // Only NaN differs from itself.
  const bool number = x == x;
  // The constant is not representable as a float and rounds to 2^31, so this is true exactly for
  // the values too large for an int32_t.
  const bool high = x >= 2147483647.0f;
  // The largest float below 2^31, and -2^31.
  const float held = std::min(std::max(number ? x : 0.0f, -2147483648.0f), 2147483520.0f);
  const int32_t v = static_cast<int32_t>(held);
  // The cast of the held value stops at 2147483520, so the true maximum has to be put in
  // afterwards.
  return high ? 2147483647 : v;
}

#if defined(__SSE2__)
// TruncateToInt of four floats.
inline __m128i TruncateToInt4(__m128 x) {
  // The conversion instruction gives 0x80000000 for NaN and for anything out of range. The ordered
  // comparison turns the NaN lanes to 0; for values below -2^31 that pattern is already the wanted
  // minimum.
  const __m128i t = _mm_and_si128(_mm_cvttps_epi32(x), _mm_castps_si128(_mm_cmpord_ps(x, x)));
  // Lanes that are too high also hold 0x80000000, which would read as the most negative number, so
  // they are replaced by the largest positive one.
  const __m128i high = _mm_castps_si128(_mm_cmpge_ps(x, _mm_set1_ps(2147483648.0f)));
  return _mm_or_si128(_mm_andnot_si128(high, t), _mm_and_si128(high, _mm_set1_epi32(0x7FFFFFFF)));
}

// The 16-bit values of From24Float<16> of four floats, in the low 16 bits
// of each lane, sign-extended, so that packing them cannot saturate.
inline __m128i From24Float16x4(__m128 x) {
  // The shift pair repeats the scalar cast to int16_t, which keeps the low 16 bits: 8388608.0
  // gives 32768 and then -32768 on both paths, where a saturating pack alone would give 32767.
  const __m128i v = _mm_srai_epi32(TruncateToInt4(x), 8);
  return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}
#endif

// The number of leading frames (a multiple of four) that the vector code
// converted; the scalar loops do the rest.
template <int Bits>
int32_t From24FloatRun(const float* src, int32_t count, typename TFormat<Bits>::TValue* dest) {
  int32_t i = 0;
#if defined(__SSE2__)
  // Takes eight frames a round because two groups of four fill one register of 16-bit values. A
  // count of 10 converts 8 and leaves 2.
  for (; i + 8 <= count; i += 8) {
    const __m128 a = _mm_loadu_ps(src + i);
    const __m128 b = _mm_loadu_ps(src + i + 4);
    if constexpr (Bits == 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i),
                       _mm_packs_epi32(From24Float16x4(a), From24Float16x4(b)));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), TruncateToInt4(a));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i + 4), TruncateToInt4(b));
    }
  }
#endif
  // Still 0 when SSE2 is not available, so the caller's scalar loop then converts everything.
  return i;
}

// Converts and separates the leading (left, right) pairs. The result counts frames, not floats, so
// the caller has to advance the source by twice as much as the channels.
template <int Bits>
int32_t From24FloatPairs(const float* src, int32_t count, typename TFormat<Bits>::TValue* left,
                         typename TFormat<Bits>::TValue* right) {
  int32_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4) {
    const __m128 a = _mm_loadu_ps(src + 2 * i);      // l0 r0 l1 r1
    const __m128 b = _mm_loadu_ps(src + 2 * i + 4);  // l2 r2 l3 r3
    if constexpr (Bits == 16) {
      __m128i v = _mm_packs_epi32(From24Float16x4(a), From24Float16x4(b));  // l0 r0 l1 r1 l2 r2 l3 r3
      // Each half goes from l r l r to l l r r; the 32-bit shuffle after them then swaps the two
      // middle pairs, which gathers all lefts in the low half and all rights in the high half.
      v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
      v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
      v = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));  // l0 l1 l2 l3 r0 r1 r2 r3
      // Stores just eight bytes, four frames, so nothing past the converted frames of the channel
      // is touched.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(left + i), v);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(right + i), _mm_srli_si128(v, 8));
    } else {
      // The casts change no bits. They only give access to the float shuffle, which can pick lanes
      // from two registers at once: lanes 0 and 2 are lefts, 1 and 3 are rights.
      const __m128 ta = _mm_castsi128_ps(TruncateToInt4(a));
      const __m128 tb = _mm_castsi128_ps(TruncateToInt4(b));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(left + i),
                       _mm_castps_si128(_mm_shuffle_ps(ta, tb, _MM_SHUFFLE(2, 0, 2, 0))));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(right + i),
                       _mm_castps_si128(_mm_shuffle_ps(ta, tb, _MM_SHUFFLE(3, 1, 3, 1))));
    }
  }
#endif
  return i;
}

// FromFloat of the leading frames, four at a time in doubles as the scalar
// code computes them (NaN to 0, the half added away from zero, the ends
// clamped, truncation); the number converted, a multiple of four.
template <int Bits>
int32_t FromFloatRun(const float* src, int32_t count, typename TFormat<Bits>::TValue* dest) {
  int32_t i = 0;
#if defined(__SSE2__)
  using F = TFormat<Bits>;
  // Float arithmetic would round the product before the half is added, and the last bit could then
  // differ from the scalar result.
  const __m128d scale = _mm_set1_pd(F::kWriteScale);
  const __m128d up = _mm_set1_pd(0.5);
  const __m128d down = _mm_set1_pd(-0.5);
  const __m128d high = _mm_set1_pd(static_cast<double>(F::kMax));
  const __m128d low = _mm_set1_pd(static_cast<double>(F::kMin));
  // The low two lanes of x into the low two 32-bit lanes.
  auto two = [&](__m128 x) {
    const __m128d d = _mm_cvtps_pd(x);
    const __m128d nonNegative = _mm_cmpge_pd(d, _mm_setzero_pd());
    __m128d y = _mm_mul_pd(d, scale);
    // Chooses +0.5 or -0.5 for each lane by its sign. Zero counts as non-negative, as in the
    // scalar code, and truncates back to 0.
    y = _mm_add_pd(y, _mm_or_pd(_mm_and_pd(nonNegative, up), _mm_andnot_pd(nonNegative, down)));
    // NaN leaves the clamps as the high end and is masked to 0 below.
    y = _mm_max_pd(_mm_min_pd(y, high), low);
    // The comparison makes 64-bit masks, but the converted integers are 32 bits wide in the low
    // two lanes. The shuffle takes one half of each mask to line up with them.
    const __m128i number = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpord_pd(d, d)), _MM_SHUFFLE(3, 3, 2, 0));
    return _mm_and_si128(_mm_cvttpd_epi32(y), number);
  };
  for (; i + 4 <= count; i += 4) {
    const __m128 x = _mm_loadu_ps(src + i);
    // The second call gets the upper two floats moved down, since the helper reads only the low
    // two lanes.
    const __m128i v = _mm_unpacklo_epi64(two(x), two(_mm_movehl_ps(x, x)));
    // Packing cannot saturate here, as the values are already clamped to the 16-bit range.
    if constexpr (Bits == 16)
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dest + i), _mm_packs_epi32(v, v));
    else
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), v);
  }
#endif
  return i;
}

// Takes a float on the 24-bit integer scale, drops the fraction and does no clamping to 24 bits,
// unlike FromFloat. In 16-bit storage 25855.9 becomes 25855 and then 100.
template <int Bits>
typename TFormat<Bits>::TValue From24Float(float x) {
  const int32_t v = TruncateToInt(x);
  if constexpr (Bits == 16)
    return static_cast<int16_t>(v >> 8);
  else
    return v;
}

// Exact for values in the 24-bit range, because a float represents every integer of that size. A
// stored 16-bit 1 reads as 256.0.
template <int Bits>
float To24Float(typename TFormat<Bits>::TValue v) {
  return static_cast<float>(TFormat<Bits>::To24(v));
}

template <int Bits>
float ToFloat(typename TFormat<Bits>::TValue v) {
  return static_cast<float>(v) * TFormat<Bits>::kReadScale;
}

// The loops behind every multi-frame access: one conversion applied to a run
// of one channel, or to a run of interleaved (left, right) pairs.
template <typename TFrom, typename TTo, typename TConvert>
void ConvertRun(const TFrom* src, int32_t count, TTo* dest, TConvert convert) {
  for (int32_t i = 0; i < count; ++i) dest[i] = convert(src[i]);
}

// The count is in frames, so dest needs room for twice as many values.
template <typename TValue, typename TOut, typename TConvert>
void InterleavePairs(const TValue* left, const TValue* right, int32_t count, TOut* dest, TConvert convert) {
  for (int32_t i = 0; i < count; ++i) {
    dest[2 * i] = convert(left[i]);
    dest[2 * i + 1] = convert(right[i]);
  }
}

template <typename TIn, typename TValue, typename TConvert>
void SplitPairs(const TIn* src, int32_t count, TValue* left, TValue* right, TConvert convert) {
  for (int32_t i = 0; i < count; ++i) {
    left[i] = convert(src[2 * i]);
    right[i] = convert(src[2 * i + 1]);
  }
}

}  // namespace

// Stores a minimum and a maximum for every 64 frames, at 2k and 2k + 1, each taken over a window
// three blocks long. The caller owns the result; until the release at the end, a failed allocation
// frees the partly built preview.
CWaveSamplePreview* CWaveSamplePreview::Build(const CABCWaveSample& sample) {
  auto preview = std::make_unique<CWaveSamplePreview>();
  const int32_t frames = sample.GetFrameCount();
  // Rounded down, while the block count below is rounded up. With 200 frames there are 3 pairs but
  // 4 blocks, so the last 8 frames get no pair of their own and still enter the windows of pairs 1
  // and 2.
  const int32_t pairs = frames / kFramesPerPair;
  preview->fPairCount = pairs;
  preview->fStereo = sample.IsStereo();
  preview->fLeftPairs.assign(static_cast<size_t>(pairs) * 2, 0);
  if (preview->fStereo) preview->fRightPairs.assign(static_cast<size_t>(pairs) * 2, 0);
  // Each frame is converted once: the extremes of every 64-frame block,
  // then three neighbouring blocks make one pair's 192-frame window. The
  // frames come a run of blocks at a time, and each block's extremes in a
  // loop the compiler turns into vector minimums and maximums.
  const int32_t blocks = (frames + kFramesPerPair - 1) / kFramesPerPair;
  std::vector<int16_t> blockLow(static_cast<size_t>(blocks)), blockHigh(static_cast<size_t>(blocks));
  constexpr int32_t kRunBlocks = 256;
  std::vector<int16_t> run(static_cast<size_t>(kRunBlocks) * kFramesPerPair);
  constexpr int32_t kBlocksPerWindow = kWindowFrames / kFramesPerPair;
  for (int32_t channel = 1; channel <= (preview->fStereo ? 2 : 1); ++channel) {
    for (int32_t runStart = 0; runStart < blocks; runStart += kRunBlocks) {
      const int32_t first = runStart * kFramesPerPair;
      // Only the last run can be shorter. Every run starts on a block boundary, so no block is
      // split between two reads.
      const int32_t runFrames = std::min(kRunBlocks * kFramesPerPair, frames - first);
      sample.Get16BitFrames(first, runFrames, run.data(), channel);
      for (int32_t at = 0, b = runStart; at < runFrames; at += kFramesPerPair, ++b) {
        const int16_t* block = run.data() + at;
        const int32_t count = std::min(kFramesPerPair, runFrames - at);
        // Starting from a real frame instead of 0 keeps a block that lies wholly above or below
        // zero from reporting a false extreme.
        int16_t lo = block[0];
        int16_t hi = block[0];
        for (int32_t i = 1; i < count; ++i) {
          lo = std::min(lo, block[i]);
          hi = std::max(hi, block[i]);
        }
        blockLow[size_t(b)] = lo;
        blockHigh[size_t(b)] = hi;
      }
    }
    std::vector<int16_t>& dest = channel == 1 ? preview->fLeftPairs : preview->fRightPairs;
    for (int32_t k = 0; k < pairs; ++k) {
      // The window looks forward from block k and is cut off at the end. There are never more
      // pairs than blocks, so it holds at least one block and the extremes can be dereferenced.
      const int32_t end = std::min(k + kBlocksPerWindow, blocks);
      dest[2 * size_t(k)] = *std::min_element(blockLow.begin() + k, blockLow.begin() + end);
      dest[2 * size_t(k) + 1] = *std::max_element(blockHigh.begin() + k, blockHigh.begin() + end);
    }
  }
  return preview.release();
}

// A negative frame count is treated as 0, and the loop end starts out at the end of the sample.
CABCWaveSample::CABCWaveSample(uint32_t sampleRateHz, int32_t frameCount, uint32_t bitDepth, bool stereo)
    : fSampleRate(sampleRateHz),
      fFrameCount(std::max<int32_t>(0, frameCount)),
      fBitDepth(bitDepth),
      fStereo(stereo),
      fLoopEnd(static_cast<uint32_t>(std::max<int32_t>(0, frameCount))) {}

// An owned preview is duplicated, so that each sample deletes its own. One that the other sample
// merely points to is not taken over.
CABCWaveSample::CABCWaveSample(const CABCWaveSample& other)
    : fSampleRate(other.fSampleRate),
      fFrameCount(other.fFrameCount),
      fBitDepth(other.fBitDepth),
      fStereo(other.fStereo),
      fLoopSet(other.fLoopSet),
      fLoopMode(other.fLoopMode),
      fLoopStart(other.GetLoopStart()),
      fLoopEnd(other.GetLoopEnd()) {
  if (other.fOwnsPreview && other.fPreview) {
    fPreview = new CWaveSamplePreview(*other.fPreview);
    fOwnsPreview = true;
  }
}

CABCWaveSample::~CABCWaveSample() {
  if (fOwnsPreview) delete fPreview;
}

void CABCWaveSample::SetLoop(uint32_t mode, uint32_t start, uint32_t end) {
  fLoopMode = mode;
  SetLoopStart(start);
  SetLoopEnd(end);
  fLoopSet = true;
}

// The new preview is built before the old one is deleted, so an exception leaves the old one in
// place. The returned pointer belongs to the sample and becomes invalid with the next call or the
// sample's destruction.
const CWaveSamplePreview* CABCWaveSample::CreatePreview() {
  CWaveSamplePreview* preview = CWaveSamplePreview::Build(*this);
  if (fOwnsPreview) delete fPreview;
  fPreview = preview;
  fOwnsPreview = true;
  return preview;
}

namespace {

// A channel of a long sample asks for huge pages before anything touches it:
// filling ten minutes of audio then takes a few hundred page faults rather
// than tens of thousands. Short ones stay as they are.
template <typename TValue>
TValue* NewFrames(int32_t count, bool cleared) {
  // Without clearing, the frames hold indeterminate values. A count of 0 is allowed and still
  // yields a pointer that can be deleted.
  const size_t bytes = sizeof(TValue) * static_cast<size_t>(count);
  TValue* frames = new TValue[static_cast<size_t>(count)];
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr size_t kHugePage = size_t{2} << 20;
  // Any stretch of two huge pages, 4 MiB, contains at least one aligned huge page wherever it
  // begins.
  if (bytes >= 2 * kHugePage) {
    // The start is rounded up and the end down, so the advice covers only memory inside the array.
    // An array from 3 MiB to 9 MiB is advised from 4 MiB to 8 MiB. The advice is a hint, and its
    // result does not matter to correctness.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(frames) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(frames) + bytes) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  }
#endif
  // Clearing is the first touch of the memory, so it has to follow the advice.
  if (cleared) std::memset(static_cast<void*>(frames), 0, bytes);
  return frames;
}

}  // namespace

// The arrays are sized from fFrameCount, which the base class has already raised to at least 0,
// and not from the raw argument. A null fRight is what marks a mono sample in this class.
template <int Bits>
CIntegerWaveSample<Bits>::CIntegerWaveSample(uint32_t sampleRateHz, int32_t frameCount, bool stereo,
                                             bool cleared)
    : CABCWaveSample(sampleRateHz, frameCount, Bits, stereo),
      fLeft(NewFrames<TValue>(fFrameCount, cleared)),
      fRight(stereo ? NewFrames<TValue>(fFrameCount, cleared) : nullptr) {}

// Clearing is skipped because the copies below overwrite every frame.
template <int Bits>
CIntegerWaveSample<Bits>::CIntegerWaveSample(const CIntegerWaveSample& other)
    : CABCWaveSample(other),
      fLeft(NewFrames<TValue>(fFrameCount, false)),
      fRight(other.fRight ? NewFrames<TValue>(fFrameCount, false) : nullptr) {
  std::memcpy(fLeft.get(), other.fLeft.get(), sizeof(TValue) * static_cast<size_t>(fFrameCount));
  if (fRight)
    std::memcpy(fRight.get(), other.fRight.get(), sizeof(TValue) * static_cast<size_t>(fFrameCount));
}

// Adds the left channel of the other sample. For channel 2 it becomes the right channel; otherwise
// it becomes the left and the present left moves to the right. A previous right channel is
// discarded either way.
template <int Bits>
void CIntegerWaveSample<Bits>::AddChannelFrom(const CABCWaveSample& other, int32_t channel) {
  // The cast to a reference throws std::bad_cast if the other sample has a different depth. All
  // checks and the allocation come before the first change, so a failure leaves this sample as it
  // was.
  const auto& source = dynamic_cast<const CIntegerWaveSample<Bits>&>(other);
  // A longer source is accepted and its extra frames are ignored.
  if (source.fFrameCount < fFrameCount) throw std::length_error("AddChannelFrom: source too short");
  std::unique_ptr<TValue[]> copy(new TValue[static_cast<size_t>(fFrameCount)]);
  std::memcpy(copy.get(), source.fLeft.get(), sizeof(TValue) * static_cast<size_t>(fFrameCount));
  if (channel == 2)
    fRight = std::move(copy);
  else {
    // The present left has to be moved away first, or the next assignment would free it.
    fRight = std::move(fLeft);
    fLeft = std::move(copy);
  }
  fStereo = true;
}

template <int Bits>
float CIntegerWaveSample<Bits>::GetFloatFrame(int32_t frame, int32_t channel) const {
  return ToFloat<Bits>(Channel(channel)[frame]);
}

template <int Bits>
void CIntegerWaveSample<Bits>::SetFloatFrame(int32_t frame, float value, int32_t channel) {
  Channel(channel)[frame] = FromFloat<Bits>(value);
}

template <int Bits>
void CIntegerWaveSample<Bits>::GetFloatFrames(int32_t first, int32_t count, float* dest,
                                              int32_t channel) const {
  ConvertRun(Channel(channel) + first, count, dest, ToFloat<Bits>);
}

template <int Bits>
void CIntegerWaveSample<Bits>::SetFloatFrames(int32_t first, int32_t count, const float* src,
                                              int32_t channel) {
  TValue* dest = Channel(channel) + first;
  // Returns how many frames are finished, and the scalar loop goes on from there: of 10 frames the
  // vector code does 8 and the loop 2.
  const int32_t done = FromFloatRun<Bits>(src, count, dest);
  ConvertRun(src + done, count - done, dest + done, FromFloat<Bits>);
}

// 24-bit storage loses its low 8 bits here. A stored 1000 reads as 3, and writing that 3 back with
// Set16BitFrame stores 768.
template <int Bits>
int16_t CIntegerWaveSample<Bits>::Get16BitFrame(int32_t frame, int32_t channel) const {
  return TFormat<Bits>::To16(Channel(channel)[frame]);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Set16BitFrame(int32_t frame, int16_t value, int32_t channel) {
  Channel(channel)[frame] = TFormat<Bits>::From16(value);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Get16BitFrames(int32_t first, int32_t count, int16_t* dest,
                                              int32_t channel) const {
  ConvertRun(Channel(channel) + first, count, dest, TFormat<Bits>::To16);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Set16BitFrames(int32_t first, int32_t count, const int16_t* src,
                                              int32_t channel) {
  ConvertRun(src, count, Channel(channel) + first, TFormat<Bits>::From16);
}

template <int Bits>
float CIntegerWaveSample<Bits>::Get24BitFloatFrame(int32_t frame, int32_t channel) const {
  return To24Float<Bits>(Channel(channel)[frame]);
}

// The value is on the 24-bit scale, not in -1.0 to 1.0: writing 1.0 to 24-bit storage stores 1,
// and to 16-bit storage 0.
template <int Bits>
void CIntegerWaveSample<Bits>::Set24BitFloatFrame(int32_t frame, float value, int32_t channel) {
  Channel(channel)[frame] = From24Float<Bits>(value);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Get24BitFloatFrames(int32_t first, int32_t count, float* dest,
                                                   int32_t channel) const {
  ConvertRun(Channel(channel) + first, count, dest, To24Float<Bits>);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Set24BitFloatFrames(int32_t first, int32_t count, const float* src,
                                                   int32_t channel) {
  TValue* dest = Channel(channel) + first;
  const int32_t done = From24FloatRun<Bits>(src, count, dest);
  ConvertRun(src + done, count - done, dest + done, From24Float<Bits>);
}

// Both channels are read without a test, so the sample must be stereo. The same holds for the
// other interleaved calls below.
template <int Bits>
void CIntegerWaveSample<Bits>::Get16BitStereoFrames(int32_t first, int32_t count, int16_t* dest) const {
  InterleavePairs(fLeft.get() + first, fRight.get() + first, count, dest, TFormat<Bits>::To16);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Set16BitStereoFrames(int32_t first, int32_t count, const int16_t* src) {
  SplitPairs(src, count, fLeft.get() + first, fRight.get() + first, TFormat<Bits>::From16);
}

template <int Bits>
int32_t CIntegerWaveSample<Bits>::Get24BitFrame(int32_t frame, int32_t channel) const {
  return TFormat<Bits>::To24(Channel(channel)[frame]);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Set24BitFrame(int32_t frame, int32_t value, int32_t channel) {
  Channel(channel)[frame] = TFormat<Bits>::From24(value);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Get24BitFrames(int32_t first, int32_t count, int32_t* dest,
                                              int32_t channel) const {
  ConvertRun(Channel(channel) + first, count, dest, TFormat<Bits>::To24);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Set24BitFrames(int32_t first, int32_t count, const int32_t* src,
                                              int32_t channel) {
  ConvertRun(src, count, Channel(channel) + first, TFormat<Bits>::From24);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Get24BitStereoFrames(int32_t first, int32_t count, int32_t* dest) const {
  InterleavePairs(fLeft.get() + first, fRight.get() + first, count, dest, TFormat<Bits>::To24);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Set24BitStereoFrames(int32_t first, int32_t count, const int32_t* src) {
  SplitPairs(src, count, fLeft.get() + first, fRight.get() + first, TFormat<Bits>::From24);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Get24BitFloatStereoFrames(int32_t first, int32_t count, float* dest) const {
  InterleavePairs(fLeft.get() + first, fRight.get() + first, count, dest, To24Float<Bits>);
}

template <int Bits>
void CIntegerWaveSample<Bits>::Set24BitFloatStereoFrames(int32_t first, int32_t count, const float* src) {
  const int32_t done = From24FloatPairs<Bits>(src, count, fLeft.get() + first, fRight.get() + first);
  // The source moves two floats per frame and the channels one: with 6 frames 4 are done, so
  // reading goes on at float 8 and writing at frame 4.
  SplitPairs(src + 2 * done, count - done, fLeft.get() + first + done, fRight.get() + first + done,
             From24Float<Bits>);
}

// Steps outward from the frame, forward and backward in turn, and returns the first quiet frame or
// zero crossing. Whichever side reaches its limit first ends the search and returns that limit,
// even if it is not quiet. An empty sample gives 0.
template <int Bits>
int32_t CIntegerWaveSample<Bits>::FindQuietPointNear(int32_t frame) const {
  if (fFrameCount <= 0) return 0;
  constexpr int32_t kReach = 25000;
  const int32_t p = std::clamp(frame, 0, fFrameCount - 1);
  // The sum is formed in 64 bits, since a position near the top of the int32_t range would
  // overflow when the reach is added.
  const int32_t hi = std::min<int64_t>(fFrameCount - 1, static_cast<int64_t>(p) + kReach);
  const int32_t lo = std::max<int64_t>(0, static_cast<int64_t>(p) - kReach);
  // One quiet channel is enough, and likewise a crossing in one channel is enough below.
  auto quiet = [this](int32_t at) {
    if (std::abs(static_cast<int32_t>(fLeft[at])) <= TFormat<Bits>::kQuiet) return true;
    return fRight && std::abs(static_cast<int32_t>(fRight[at])) <= TFormat<Bits>::kQuiet;
  };
  // A value of exactly 0 never counts as a crossing, and need not, because the quiet test already
  // accepts it.
  auto crosses = [](int32_t a, int32_t b) { return (a > 0 && b < 0) || (a < 0 && b > 0); };
  auto crossesAt = [&](int32_t a, int32_t b) {
    if (crosses(fLeft[a], fLeft[b])) return true;
    return fRight && crosses(fRight[a], fRight[b]);
  };
  int32_t f = p;
  int32_t b = p;
  for (;;) {
    if (quiet(f)) return f;
    if (f >= hi) return hi;
    ++f;
    if (crossesAt(f - 1, f)) return f;
    if (quiet(b)) return b;
    if (b <= lo) return lo;
    --b;
    // Both directions return the frame after the sign change. With 5000 at frame 10 and -4000 at
    // frame 11, the answer is 11 from either side.
    if (crossesAt(b, b + 1)) return b + 1;
  }
}

// The member templates are defined in this source file, so these two lines generate the code that
// other translation units link to.
template class CIntegerWaveSample<16>;
template class CIntegerWaveSample<24>;

// 8-bit material is kept in 16-bit storage, and any depth other than 8 or 16 gets 24-bit storage,
// 32 included.
CABCWaveSample* CreateWaveSample(uint32_t sampleRateHz, int32_t frameCount, bool stereo, uint32_t bitDepth) {
  if (bitDepth == 8 || bitDepth == 16) return new C16BitWaveSample(sampleRateHz, frameCount, stereo);
  return new C24BitWaveSample(sampleRateHz, frameCount, stereo);
}

// Chooses storage as CreateWaveSample does but leaves the frames uncleared, so the caller has to
// write every frame before reading any.
CABCWaveSample* CreateWaveSampleToFill(uint32_t sampleRateHz, int32_t frameCount, bool stereo,
                                       uint32_t bitDepth) {
  if (bitDepth == 8 || bitDepth == 16) return new C16BitWaveSample(sampleRateHz, frameCount, stereo, false);
  return new C24BitWaveSample(sampleRateHz, frameCount, stereo, false);
}

// The copy is made through the concrete type, because the base class alone does not know the
// channel arrays. A null pointer fails both casts and gives null, as does a sample of another
// kind.
CABCWaveSample* CloneWaveSample(const CABCWaveSample* sample) {
  if (const auto* s16 = dynamic_cast<const C16BitWaveSample*>(sample)) return new C16BitWaveSample(*s16);
  if (const auto* s24 = dynamic_cast<const C24BitWaveSample*>(sample)) return new C24BitWaveSample(*s24);
  return nullptr;
}
