/*
 * Turns a wave sample into the two buffers used for drawing: float values interleaved by frame,
 * and a minimum and maximum per block of frames. BuildSampleValues followed by BuildPeakTable does
 * it in two steps, BuildSampleValuesAndPeaks in one read. Both ways store channel c of a block at
 * block * channels + c, and no state is kept between calls.
 */
#include "mainwindow/waveform/WaveformData.h"

#include <algorithm>

namespace NSSnipora {

void BuildSampleValues(const CABCWaveSample& sample, TSampleValues& outValues) {
  const std::int32_t frames = std::max(0, sample.GetFrameCount());
  if (!sample.IsStereo()) {
    outValues.assign(static_cast<std::size_t>(frames), 0.0f);
    if (frames > 0) sample.GetFloatFrames(0, frames, outValues.data(), 1);
    return;
  }
  outValues.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
  // Block by block through two small buffers, so that no second copy of
  // the whole sample is ever made.
  constexpr std::int32_t kBlock = 4096;
  float left[kBlock], right[kBlock];
  for (std::int32_t first = 0; first < frames; first += kBlock) {
    const std::int32_t count = std::min(kBlock, frames - first);
    sample.GetFloatFrames(first, count, left, 1);
    sample.GetFloatFrames(first, count, right, 2);
    // Each frame takes two floats, so the frames from 4096 on are written from index 8192.
    float* out = outValues.data() + static_cast<std::size_t>(first) * 2;
    for (std::int32_t i = 0; i < count; ++i) {
      out[2 * i] = left[i];
      out[2 * i + 1] = right[i];
    }
  }
}

void BuildPeakTable(const TSampleValues& values, bool stereo, TPeakTable& outTable) {
  const std::size_t channels = stereo ? 2 : 1;
  const std::size_t frames = values.size() / channels;
  // Rounded up so that a short last block gets its own entry: 600 frames give (600 + 255) / 256 =
  // 3 blocks, the last holding 88 frames. No frames give no blocks.
  const std::size_t blocks = (frames + kPeakBlockFrames - 1) / kPeakBlockFrames;
  outTable.assign(blocks * channels, {1.0f, -1.0f});
  const float* v = values.data();
  for (std::size_t block = 0; block < blocks; ++block) {
    const std::size_t begin = block * kPeakBlockFrames;
    const std::size_t end = std::min(frames, begin + kPeakBlockFrames);
    for (std::size_t c = 0; c < channels; ++c) {
      // The limits start crossed over, so the first value within -1 to 1 replaces both.
      float low = 1.0f, high = -1.0f;
      for (std::size_t f = begin; f < end; ++f) {
        const float x = v[f * channels + c];
        low = std::min(low, x);
        high = std::max(high, x);
      }
      outTable[block * channels + c] = {low, high};
    }
  }
}

namespace {

// Minimum and maximum of count values from `from`, stepping by `stride`.
std::pair<float, float> Extremes(const float* from, std::size_t count, std::size_t stride) {
  float low = 1.0f, high = -1.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const float x = from[i * stride];
    low = x < low ? x : low;
    high = x > high ? x : high;
  }
  return {low, high};
}

}  // namespace

void BuildSampleValuesAndPeaks(const CABCWaveSample& sample, TSampleValues& outValues, TPeakTable& outTable) {
  const std::int32_t frames = std::max(0, sample.GetFrameCount());
  const bool stereo = sample.IsStereo();
  const std::size_t channels = stereo ? 2 : 1;
  const std::size_t blocks = (static_cast<std::size_t>(frames) + kPeakBlockFrames - 1) / kPeakBlockFrames;
  // No clearing is needed first, because the loops below assign every element of both buffers.
  outValues.resize(static_cast<std::size_t>(frames) * channels);
  outTable.resize(blocks * channels);
  // A whole number of peak blocks per read, so that each block's extremes
  // come from the buffers just read.
  constexpr std::int32_t kRead = 16 * kPeakBlockFrames;
  // Two arrays of 4096 floats, together 32 KB of stack.
  float left[kRead], right[kRead];
  for (std::int32_t first = 0; first < frames; first += kRead) {
    const std::int32_t count = std::min(kRead, frames - first);
    sample.GetFloatFrames(first, count, left, 1);
    if (stereo) sample.GetFloatFrames(first, count, right, 2);
    float* out = outValues.data() + static_cast<std::size_t>(first) * channels;
    if (stereo) {
      for (std::int32_t i = 0; i < count; ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
      }
    } else {
      std::copy(left, left + count, out);
    }
    for (std::int32_t start = 0; start < count; start += kPeakBlockFrames) {
      const auto n = static_cast<std::size_t>(std::min(kPeakBlockFrames, count - start));
      // Reads start at multiples of 4096 frames, so first + start is a multiple of 256: 4096 + 512
      // gives block 18 exactly.
      const std::size_t block = static_cast<std::size_t>(first + start) / kPeakBlockFrames;
      outTable[block * channels] = Extremes(left + start, n, 1);
      if (stereo) outTable[block * channels + 1] = Extremes(right + start, n, 1);
    }
  }
}

}  // namespace NSSnipora
