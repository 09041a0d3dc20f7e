// Byte-level helpers shared by the WAVE and AIFF libraries: endian loads and
// stores, a bounds-checked cursor over a chunk's bytes, the 80-bit extended
// float of AIFF sample rates, and the sample kernels that turn stored samples
// into 24-bit units (32-bit floats or whole numbers) or 16-bit ones and back.
// Header-only, so both libraries stay free of any link dependency on each
// other.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace NSLumSampleCodec {

inline uint16_t LoadLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint16_t LoadBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t LoadBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void StoreLE16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void StoreBE16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void StoreBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

constexpr uint32_t FourCC(const char (&id)[5]) {
  return (uint32_t(uint8_t(id[0])) << 24) | (uint32_t(uint8_t(id[1])) << 16) |
         (uint32_t(uint8_t(id[2])) << 8) | uint32_t(uint8_t(id[3]));
}

// Reads fields out of a chunk that is already in memory. Reading past the end
// never touches memory: it yields zeros and marks the cursor failed, so a
// parser checks Ok() once after a group of fields.
class CByteCursor {
 public:
  CByteCursor(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

  bool Ok() const { return fOk; }
  size_t Position() const { return fPos; }
  size_t Remaining() const { return fSize - fPos; }

  bool Skip(size_t count) {
    if (count > Remaining()) {
      fOk = false;
      fPos = fSize;
      return false;
    }
    fPos += count;
    return true;
  }
  uint8_t U8() {
    const uint8_t* p = Take(1);
    return p ? p[0] : 0;
  }
  uint16_t LE16() {
    const uint8_t* p = Take(2);
    return p ? LoadLE16(p) : 0;
  }
  uint32_t LE32() {
    const uint8_t* p = Take(4);
    return p ? LoadLE32(p) : 0;
  }
  uint16_t BE16() {
    const uint8_t* p = Take(2);
    return p ? LoadBE16(p) : 0;
  }
  uint32_t BE32() {
    const uint8_t* p = Take(4);
    return p ? LoadBE32(p) : 0;
  }
  const uint8_t* Bytes(size_t count) { return Take(count); }

 private:
  const uint8_t* Take(size_t count) {
    if (!fOk || count > Remaining()) {
      fOk = false;
      fPos = fSize;
      return nullptr;
    }
    const uint8_t* p = fData + fPos;
    fPos += count;
    return p;
  }

  const uint8_t* fData;
  size_t fSize;
  size_t fPos = 0;
  bool fOk = true;
};

// The 80-bit big-endian IEEE 754 extended float (sign, 15-bit exponent with
// bias 16383, 64-bit mantissa with an explicit integer bit). Infinity and NaN
// come back as such; the caller rejects them.
inline double ExtendedToDouble(const uint8_t* p) {
  const int sign = (p[0] & 0x80) ? -1 : 1;
  const int exponent = ((p[0] & 0x7F) << 8) | p[1];
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa = (mantissa << 8) | p[2 + i];
  if (exponent == 0 && mantissa == 0) return 0.0 * sign;
  if (exponent == 0x7FFF) {
    return mantissa << 1 ? std::numeric_limits<double>::quiet_NaN()
                         : sign * std::numeric_limits<double>::infinity();
  }
  return sign * std::ldexp(double(mantissa), exponent - 16383 - 63);
}

// Only whole positive rates reach this (the writers take an int32 rate), so
// the mantissa is the integer shifted up to put its top bit in bit 63.
inline void DoubleToExtended(double value, uint8_t* p) {
  std::memset(p, 0, 10);
  if (!(value > 0) || !std::isfinite(value)) return;
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent
  // fraction is below 1 by at least 2^-53, so this stays below 2^64.
  const uint64_t mantissa = uint64_t(std::ldexp(fraction, 64));
  const int biased = exponent - 1 + 16383;
  p[0] = uint8_t((biased >> 8) & 0x7F);
  p[1] = uint8_t(biased);
  for (int i = 0; i < 8; ++i) p[2 + i] = uint8_t(mantissa >> (56 - 8 * i));
}

// How one stored sample looks: its container width in bytes, byte order,
// and whether it is unsigned integer (8-bit WAVE) or IEEE float.
enum class EEncoding { kSignedInt, kUnsignedInt, kFloat };

struct TSampleLayout {
  int bytesPerSample = 2;
  bool bigEndian = false;
  EEncoding encoding = EEncoding::kSignedInt;
};

constexpr float kMax24 = 8388607.0f;
constexpr float kMin24 = -8388608.0f;

// A float sample (full scale ±1) in 24-bit units, rounded to the nearest
// whole step. NaN becomes silence, and everything is clamped while it is
// still a float, so no out-of-range value ever meets an integer conversion.
inline float FloatSampleTo24(float value) {
  if (!(value == value)) return 0.0f;
  const float scaled = value * 8388608.0f;
  if (scaled >= kMax24) return kMax24;
  if (scaled <= kMin24) return kMin24;
  return std::nearbyint(scaled);
}

// Decodes count samples into 24-bit units, as floats or as whole numbers
// (the same values): integers (at most three bytes wide) are shifted up to
// 24 bits (a 16-bit v becomes v × 256, an 8-bit one v × 65536), floats are
// scaled and clamped.
template <typename TOut>
inline void DecodeSamplesAs(const TSampleLayout& layout, const uint8_t* src, size_t count, TOut* dst) {
  const int width = layout.bytesPerSample;
  if (layout.encoding == EEncoding::kSignedInt && width == 2) {
    if (layout.bigEndian) {
      for (size_t i = 0; i < count; ++i) dst[i] = TOut(int16_t((src[2 * i] << 8) | src[2 * i + 1]) * 256);
    } else {
      for (size_t i = 0; i < count; ++i) dst[i] = TOut(int16_t((src[2 * i + 1] << 8) | src[2 * i]) * 256);
    }
    return;
  }
  if (layout.encoding == EEncoding::kSignedInt && width == 3) {
    // The sample goes to the top of a 32-bit word; the arithmetic shift
    // brings the sign down with it. Every sample but the last is loaded as
    // four bytes (its three and the next one's first), which stays inside
    // the samples.
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      if (layout.bigEndian) {
        for (; i + 1 < count; ++i) {
          uint32_t word;
          std::memcpy(&word, src + 3 * i, 4);
          dst[i] = TOut(int32_t(__builtin_bswap32(word)) >> 8);
        }
      } else {
        for (; i + 1 < count; ++i) {
          uint32_t word;
          std::memcpy(&word, src + 3 * i, 4);
          dst[i] = TOut(int32_t(word << 8) >> 8);
        }
      }
    }
    for (; i < count; ++i) {
      const uint8_t* p = src + 3 * i;
      dst[i] =
          layout.bigEndian
              ? TOut(int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8)) >> 8)
              : TOut(int32_t((uint32_t(p[2]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[0]) << 8)) >> 8);
    }
    return;
  }
  for (size_t i = 0; i < count; ++i, src += width) {
    if (layout.encoding == EEncoding::kFloat) {
      const uint32_t bits = layout.bigEndian ? LoadBE32(src) : LoadLE32(src);
      float value;
      std::memcpy(&value, &bits, 4);
      dst[i] = TOut(FloatSampleTo24(value));
      continue;
    }
    // Gather the sample left-justified in 32 bits, then shift down to 24.
    uint32_t word = 0;
    for (int b = 0; b < width; ++b) {
      const uint8_t byte = layout.bigEndian ? src[b] : src[width - 1 - b];
      word |= uint32_t(byte) << (24 - 8 * b);
    }
    if (layout.encoding == EEncoding::kUnsignedInt) word ^= 0x80000000u;
    dst[i] = TOut(int32_t(word) >> 8);
  }
}

inline void DecodeSamples(const TSampleLayout& layout, const uint8_t* src, size_t count, float* dst) {
  DecodeSamplesAs(layout, src, count, dst);
}
inline void DecodeSamples(const TSampleLayout& layout, const uint8_t* src, size_t count, int32_t* dst) {
  DecodeSamplesAs(layout, src, count, dst);
}

// Whether samples of the layout decode into 16-bit units without loss: signed
// 16-bit and 8-bit ones of either sign.
inline bool HasSixteenBitValues(const TSampleLayout& layout) {
  return layout.encoding != EEncoding::kFloat &&
         (layout.bytesPerSample == 1 ||
          (layout.bytesPerSample == 2 && layout.encoding == EEncoding::kSignedInt));
}

// Decodes count samples of such a layout into 16-bit units, the 24-bit values
// over 256 (an 8-bit v becomes v × 256).
inline void DecodeSamples(const TSampleLayout& layout, const uint8_t* src, size_t count, int16_t* dst) {
  if (layout.bytesPerSample == 1) {
    const uint32_t flip = layout.encoding == EEncoding::kUnsignedInt ? 0x80u : 0u;
    for (size_t i = 0; i < count; ++i) dst[i] = int16_t(uint16_t((src[i] ^ flip) << 8));
  } else if (layout.bigEndian) {
    for (size_t i = 0; i < count; ++i) dst[i] = int16_t(LoadBE16(src + 2 * i));
  } else if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(dst, src, 2 * count);
  } else {
    for (size_t i = 0; i < count; ++i) dst[i] = int16_t(LoadLE16(src + 2 * i));
  }
}

// The reverse for the writers, which store 16 or 24 bits. The value is
// clamped while it is still a float (NaN becomes 0), so the conversion to an
// integer always has a value in range.
inline int32_t ClampToInt(float value, float low, float high) {
  float v = value == value ? value : 0.0f;
  v = std::min(std::max(v, low), high);
  return int32_t(std::nearbyint(v));  // to nearest, ties to even
}

// The stored values of n floats in 24-bit units, four at a time where the
// processor has SSE2, with the same result as ClampToInt (NaN to 0, clamp,
// round to nearest even).
template <int kBytes>
inline void StoredValues(const float* src, size_t n, int32_t* values) {
  const float scale = kBytes == 3 ? 1.0f : 1.0f / 256.0f;
  const float low = kBytes == 3 ? kMin24 : -32768.0f;
  const float high = kBytes == 3 ? kMax24 : 32767.0f;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128 vScale = _mm_set1_ps(scale);
  const __m128 vLow = _mm_set1_ps(low);
  const __m128 vHigh = _mm_set1_ps(high);
  for (; i + 4 <= n; i += 4) {
    __m128 x = _mm_mul_ps(_mm_loadu_ps(src + i), vScale);
    x = _mm_and_ps(x, _mm_cmpord_ps(x, x));
    x = _mm_min_ps(_mm_max_ps(x, vLow), vHigh);
    _mm_store_si128(reinterpret_cast<__m128i*>(values + i), _mm_cvtps_epi32(x));
  }
#endif
  for (; i < n; ++i) values[i] = ClampToInt(src[i] * scale, low, high);
}

// The same for whole numbers in 24-bit units, exactly as their floats would
// give: clamped to 24 bits, or over 256 rounded to the nearest, ties to even,
// and clamped to 16.
template <int kBytes>
inline void StoredValues(const int32_t* src, size_t n, int32_t* values) {
  for (size_t i = 0; i < n; ++i) {
    if constexpr (kBytes == 3) {
      values[i] = std::clamp(src[i], int32_t(kMin24), int32_t(kMax24));
    } else {
      const int32_t v = src[i];
      const int32_t low = v & 0xFF;
      const int32_t q = (v >> 8) + ((low > 0x80 || (low == 0x80 && ((v >> 8) & 1))) ? 1 : 0);
      values[i] = std::clamp(q, -32768, 32767);
    }
  }
}

// And for 16-bit units: as they are, or shifted up to 24 bits.
template <int kBytes>
inline void StoredValues(const int16_t* src, size_t n, int32_t* values) {
  for (size_t i = 0; i < n; ++i) values[i] = kBytes == 3 ? int32_t(src[i]) * 256 : int32_t(src[i]);
}

// Converts in two passes, numbers first and bytes after; 16-bit values into
// 16-bit samples are only copied, or their bytes swapped.
template <int kBytes, bool kBigEndian, typename TIn>
inline void EncodeSamplesAs(const TIn* src, size_t count, uint8_t* dst) {
  if constexpr (kBytes == 2 && std::is_same_v<TIn, int16_t>) {
    if constexpr (kBigEndian == (std::endian::native == std::endian::big)) {
      std::memcpy(dst, src, 2 * count);
    } else {
      for (size_t i = 0; i < count; ++i) {
        if constexpr (kBigEndian)
          StoreBE16(dst + 2 * i, uint16_t(src[i]));
        else
          StoreLE16(dst + 2 * i, uint16_t(src[i]));
      }
    }
    return;
  }
  constexpr size_t kStep = 256;
  alignas(16) int32_t values[kStep];
  for (size_t at = 0; at < count; at += kStep) {
    const size_t n = std::min(kStep, count - at);
    StoredValues<kBytes>(src + at, n, values);
    size_t i = 0;
    if constexpr (kBytes == 3) {
      // Four-byte stores that overlap by one: each writes its three bytes and
      // one that the next store overwrites, so the last sample is left to the
      // loop below.
      for (; i + 1 < n; ++i, dst += 3) {
        uint32_t v = uint32_t(values[i]);
        if constexpr (kBigEndian) v = __builtin_bswap32(v) >> 8;
        if constexpr (std::endian::native == std::endian::little) {
          std::memcpy(dst, &v, 4);
        } else {
          StoreLE32(dst, v);
        }
      }
    }
    for (; i < n; ++i, dst += kBytes) {
      const uint32_t v = uint32_t(values[i]);
      if constexpr (kBytes == 3) {
        dst[kBigEndian ? 0 : 2] = uint8_t(v >> 16);
        dst[1] = uint8_t(v >> 8);
        dst[kBigEndian ? 2 : 0] = uint8_t(v);
      } else {
        dst[kBigEndian ? 0 : 1] = uint8_t(v >> 8);
        dst[kBigEndian ? 1 : 0] = uint8_t(v);
      }
    }
  }
}

template <typename TIn>
inline void EncodeSamples(int bytesPerSample, bool bigEndian, const TIn* src, size_t count, uint8_t* dst) {
  if (bytesPerSample == 3) {
    bigEndian ? EncodeSamplesAs<3, true>(src, count, dst) : EncodeSamplesAs<3, false>(src, count, dst);
  } else {
    bigEndian ? EncodeSamplesAs<2, true>(src, count, dst) : EncodeSamplesAs<2, false>(src, count, dst);
  }
}

}  // namespace NSLumSampleCodec
