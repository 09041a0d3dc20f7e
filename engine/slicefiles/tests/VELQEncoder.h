// Test-only encoder of the VELQ code, written from the format's description:
// it keeps the same channel states as the decoder, so it picks the same
// predictor and step for every sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace NSVELQTest {

class CBitWriter {
 public:
  void Bit(uint32_t b) {
    fCurrent = (fCurrent << 1) | (b & 1);
    if (++fCount == 32) Flush();
  }
  void Bits(uint32_t value, int k) {
    for (int i = k - 1; i >= 0; --i) Bit((value >> i) & 1);
  }
  // Also accepts strings like "1 00100 1" for the worked examples.
  void Pattern(const std::string& bits) {
    for (char ch : bits)
      if (ch == '0' || ch == '1') Bit(ch == '1');
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = fBytes;
    if (fCount > 0) {
      uint32_t word = fCurrent << (32 - fCount);
      for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
    }
    return out;
  }

 private:
  void Flush() {
    for (int i = 3; i >= 0; --i) fBytes.push_back(static_cast<uint8_t>(fCurrent >> (8 * i)));
    fCurrent = 0;
    fCount = 0;
  }
  std::vector<uint8_t> fBytes;
  uint32_t fCurrent = 0;
  int fCount = 0;
};

struct TState {
  int32_t v[5] = {0, 0, 0, 0, 0};
  uint32_t e[5] = {2560, 2560, 2560, 2560, 2560};
};

inline void EncodeSample(CBitWriter& out, TState& s, int32_t x) {
  int order = 0;
  for (int i = 1; i < 5; ++i)
    if (s.e[i] < s.e[order]) order = i;
  // The new values of the true sample, then the residual of the chosen order.
  int32_t n[5];
  n[0] = x;
  for (int i = 1; i < 5; ++i)
    n[i] = static_cast<int32_t>(static_cast<uint32_t>(n[i - 1]) - static_cast<uint32_t>(s.v[i - 1]));
  const int32_t r = n[order];
  const uint32_t z = r >= 0 ? 2u * static_cast<uint32_t>(r) : 2u * (0u - static_cast<uint32_t>(r)) - 1u;

  uint32_t w = (3u * s.e[order] + 36u) >> 7;
  uint32_t sum = 0;
  int counter = 7;
  while (z - sum >= w) {
    out.Bit(0);
    sum += w;
    if (--counter == 0) {
      w *= 4;
      counter = 7;
    }
  }
  out.Bit(1);
  const uint32_t rem = z - sum;
  int k = 31 - __builtin_clz(w);
  const uint32_t threshold = static_cast<uint32_t>((uint64_t{1} << (k + 1)) - w);
  if (rem < threshold) {
    out.Bits(rem, k);
  } else {
    const uint32_t value = rem + threshold;
    out.Bits(value >> 1, k);
    out.Bit(value & 1);
  }
  for (int i = 0; i < 5; ++i) {
    s.v[i] = n[i];
    const uint32_t a =
        n[i] >= 0 ? 2u * static_cast<uint32_t>(n[i]) : 2u * (0u - static_cast<uint32_t>(n[i])) - 1u;
    s.e[i] = s.e[i] + a - (s.e[i] >> 5);
  }
}

// Interleaved samples of one or two channels; the second channel is coded
// as right - left.
inline std::vector<uint8_t> Encode(const std::vector<int32_t>& samples, int channels) {
  CBitWriter out;
  TState left, difference;
  for (size_t i = 0; i < samples.size(); i += channels) {
    EncodeSample(out, left, samples[i]);
    if (channels == 2)
      EncodeSample(
          out, difference,
          static_cast<int32_t>(static_cast<uint32_t>(samples[i + 1]) - static_cast<uint32_t>(samples[i])));
  }
  return out.Bytes();
}

}  // namespace NSVELQTest
