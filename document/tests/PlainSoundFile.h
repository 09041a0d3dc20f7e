// WAVE files made here and read back as the open path reads a plain sound
// file before it makes a document; shared by the document's tests and
// benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/WaveSample.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/sound/LumWaveUtils.h"

namespace NSDocumentTesting {

// A WAVE file of interleaved frames in 24-bit units.
inline std::unique_ptr<NSCorvane::COwnedMemoryMedia> MakeWaveFile(const std::vector<float>& interleaved,
                                                                  int32_t channels, int32_t bits = 16,
                                                                  int32_t rate = 44100) {
  auto media = std::make_unique<NSCorvane::COwnedMemoryMedia>();
  NSLumWave::TFormatRecord format{};
  format.channels = channels;
  format.bitsPerSample = bits;
  format.sampleRate = rate;
  format.loopKind = NSLumWave::kLoopNone;
  format.loopDirection = NSLumWave::kDirectionForward;
  NSLumWave::TTempoChunk tempo{};
  NSLumWaveUtils::CCMediaByteWriter bytes(media.get());
  NSLumWave::TResult result = NSLumWave::kResultSuccess;
  NSLumWave::ISoundWriter* writer = NSLumWaveUtils::GetLumWave().OpenWriter(&bytes, &format, &tempo, &result);
  if (result != NSLumWave::kResultSuccess || writer == nullptr) throw std::runtime_error("cannot write WAVE");
  const auto frames = static_cast<int32_t>(interleaved.size()) / channels;
  for (int32_t at = 0; at < frames; at += NSLumWave::kMaxWriteFrames) {
    const int32_t n = std::min(NSLumWave::kMaxWriteFrames, frames - at);
    writer->WriteFrames(n, interleaved.data() + static_cast<size_t>(at) * channels);
  }
  writer->Finish();
  writer->Release();
  return media;
}

// The sample of a plain sound file, as the open path reads it before it makes
// the document.
inline std::unique_ptr<CABCWaveSample> ReadPlainSoundFile(NSCorvane::CMedia& media) {
  NSLumWave::TFormatRecord format{};
  NSLumWave::TChunkLocator locator{};
  NSLumWaveUtils::CCMediaByteReader bytes(&media);
  NSLumWave::TResult result = NSLumWave::kResultSuccess;
  NSLumWave::ISoundReader* reader =
      NSLumWaveUtils::GetLumWave().OpenReader(&bytes, media.GetSize(), &format, &locator, &result);
  if (result != NSLumWave::kResultSuccess || reader == nullptr) throw std::runtime_error("cannot read WAVE");
  const bool stereo = format.channels == 2;
  std::unique_ptr<CABCWaveSample> sample(
      CreateWaveSample(static_cast<uint32_t>(format.sampleRate), format.frameCount, stereo, 24));
  std::vector<float> block(static_cast<size_t>(NSLumWave::kMaxReadFrames) * format.channels);
  std::vector<int32_t> left(NSLumWave::kMaxReadFrames), right(NSLumWave::kMaxReadFrames);
  for (int32_t at = 0; at < format.frameCount; at += NSLumWave::kMaxReadFrames) {
    const int32_t n = std::min(NSLumWave::kMaxReadFrames, format.frameCount - at);
    reader->ReadFrames(at, block.data(), n);
    // The library hands whole 24-bit units as floats; rounding keeps them.
    auto whole = [](float v) { return static_cast<int32_t>(v + (v >= 0.0f ? 0.5f : -0.5f)); };
    for (int32_t i = 0; i < n; ++i) {
      left[size_t(i)] = whole(block[size_t(i) * format.channels]);
      if (stereo) right[size_t(i)] = whole(block[size_t(i) * 2 + 1]);
    }
    sample->Set24BitFrames(at, n, left.data(), 1);
    if (stereo) sample->Set24BitFrames(at, n, right.data(), 2);
  }
  reader->Release();
  sample->SetLoop(1, 0, static_cast<uint32_t>(format.frameCount));
  return sample;
}

}  // namespace NSDocumentTesting
