// WAVE files made here and read back as the open path reads a plain sound
// file before it makes a document; shared by the document's tests and
// benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "document/soundfiles/SoundFileReader.h"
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

// The sample of a plain sound file as the open path hands it to a new
// document: read by the sound-file reader, held at 24 bits.
inline std::unique_ptr<CABCWaveSample> ReadPlainSoundFile(NSCorvane::CMedia& media) {
  NSSnipora::CSoundFileReader reader(media);
  std::unique_ptr<CABCWaveSample> sample(reader.ReadWaveSample(nullptr));
  if (sample->GetBitDepth() == 24) return sample;
  const int32_t frames = sample->GetFrameCount();
  std::unique_ptr<CABCWaveSample> wide(
      CreateWaveSample(sample->GetSampleRate(), frames, sample->IsStereo(), 24));
  std::vector<int32_t> channel(static_cast<size_t>(frames));
  for (int32_t c = 1; c <= (sample->IsStereo() ? 2 : 1); ++c) {
    sample->Get24BitFrames(0, frames, channel.data(), c);
    wide->Set24BitFrames(0, frames, channel.data(), c);
  }
  wide->SetLoop(sample->GetLoopMode(), sample->GetLoopStart(), sample->GetLoopEnd());
  return wide;
}

}  // namespace NSDocumentTesting
