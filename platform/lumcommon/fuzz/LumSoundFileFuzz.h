// The fuzz harness of the WAVE and AIFF libraries: any byte string given to
// the reader must answer a result code and, when it opens, deliver every
// frame it announces, without touching memory outside the input. The seeds
// are files of the library's own writer.
//
// TLib names the library: IByteReader, IByteWriter, ISoundReader,
// ISoundWriter, TFormatRecord, TChunkLocator, TTempoChunk, TResult; Create()
// for the root object; Tempo(data, size) for a tempo chunk record; kSuccess,
// kInvalidArgument, kFormatViolation, kLoopNone, kLoopForward, kLoopRegion,
// kDirectionForward, kDirectionAlternating, kMaxReadFrames, kMaxWriteFrames.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/lumcommon/fuzz/FuzzSeeds.h"

namespace NSLumSoundFileFuzz {

template <class TLib>
class CFuzzBytes final : public TLib::IByteReader {
 public:
  CFuzzBytes(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
  typename TLib::TResult Read(int64_t offset, int64_t length, void* destination) override {
    if (offset < 0 || length < 0 || !destination) return TLib::kInvalidArgument;
    if (offset > int64_t(fSize) || length > int64_t(fSize) - offset) return TLib::kFormatViolation;
    if (length) std::memcpy(destination, fData + offset, size_t(length));
    return TLib::kSuccess;
  }

 private:
  const uint8_t* fData;
  size_t fSize;
};

template <class TLib>
class CSeedBytes final : public TLib::IByteWriter {
 public:
  typename TLib::TResult Write(int64_t offset, int64_t length, const void* source) override {
    if (offset < 0 || length < 0 || !source || offset > int64_t(fBytes.size())) return TLib::kInvalidArgument;
    if (offset + length > int64_t(fBytes.size())) fBytes.resize(size_t(offset + length));
    std::memcpy(fBytes.data() + offset, source, size_t(length));
    return TLib::kSuccess;
  }
  typename TLib::TResult GetSize(int64_t* size) override {
    *size = int64_t(fBytes.size());
    return TLib::kSuccess;
  }
  NSFuzzSeeds::TSeed fBytes;
};

template <class TLib>
typename TLib::TFormatRecord SeedFormat(int32_t channels, int32_t bits, int32_t rate) {
  typename TLib::TFormatRecord f{};
  f.channels = channels;
  f.bitsPerSample = bits;
  f.sampleRate = rate;
  f.loopKind = TLib::kLoopNone;
  f.loopDirection = TLib::kDirectionForward;
  f.rootKey = 60;
  f.highKey = 127;
  return f;
}

// One file of the library's writer: frames of a sine, with the tempo chunk
// when tempo is set.
template <class TLib>
NSFuzzSeeds::TSeed WriteSeed(typename TLib::TRoot* root, const typename TLib::TFormatRecord& format,
                             int32_t frames, bool tempo) {
  // A tempo-map blob of 90 BPM.
  static uint8_t blob[] = {'T', 'E', 'M', 'P', 'O', 'M', 'A', 'P', 0, 1, 0, 0, 0,    0,
                           0,   0,   0,   0,   0,   1,   0,   0,   0, 0, 0, 1, 0x5F, 0x90};
  CSeedBytes<TLib> bytes;
  typename TLib::TTempoChunk chunk = TLib::Tempo(blob, tempo ? int64_t(sizeof blob) : 0);
  typename TLib::TResult result = 0;
  typename TLib::ISoundWriter* writer = root->OpenWriter(&bytes, &format, &chunk, &result);
  if (!writer) return {};
  std::vector<float> block(size_t(format.channels) * size_t(TLib::kMaxWriteFrames));
  for (int32_t at = 0; at < frames; at += TLib::kMaxWriteFrames) {
    const int32_t n = std::min(TLib::kMaxWriteFrames, frames - at);
    for (int32_t i = 0; i < n * format.channels; ++i)
      block[size_t(i)] =
          std::floor(float(std::sin(0.05 * (at * format.channels + i)) * 8388607.0) / 256.0f) * 256.0f;
    writer->WriteFrames(n, block.data());
  }
  writer->Finish();
  writer->Release();
  return bytes.fBytes;
}

// Mono and stereo, both widths, a loop with instrument data and a region.
template <class TLib>
void WriteSeedsIntoEmptyCorpora(int argc, char** argv) {
  typename TLib::TRoot* root = TLib::Create();
  auto mono = SeedFormat<TLib>(1, 16, 44100);
  auto stereo = SeedFormat<TLib>(2, 24, 48000);
  auto looped = SeedFormat<TLib>(1, 24, 22050);
  looped.loopKind = TLib::kLoopForward;
  looped.loopStartFrame = 40;
  looped.loopEndFrame = 200;
  looped.instrumentPresent = 1;
  looped.rootKey = 48;
  looped.detuneCents = -12;
  looped.lowKey = 36;
  looped.highKey = 72;
  auto region = SeedFormat<TLib>(2, 16, 96000);
  region.loopKind = TLib::kLoopRegion;
  region.loopDirection = TLib::kDirectionAlternating;
  region.loopStartFrame = 10;
  region.loopEndFrame = 90;
  NSFuzzSeeds::WriteSeedsIntoEmptyCorpora(
      argc, argv,
      {WriteSeed<TLib>(root, mono, 300, false), WriteSeed<TLib>(root, stereo, 120, true),
       WriteSeed<TLib>(root, looped, 250, false), WriteSeed<TLib>(root, region, 100, true)});
  root->SetOption(0);
  root->Release();
}

template <class TLib>
void ReadWholeFile(const uint8_t* data, size_t size) {
  static typename TLib::TRoot* root = TLib::Create();
  CFuzzBytes<TLib> bytes(data, size);
  typename TLib::TFormatRecord format;
  typename TLib::TChunkLocator tempo;
  typename TLib::TResult result = TLib::kSuccess;
  typename TLib::ISoundReader* reader = root->OpenReader(&bytes, int64_t(size), &format, &tempo, &result);
  if (!reader) return;
  if (tempo.length && uint64_t(tempo.offset) + tempo.length > size) __builtin_trap();
  if (format.channels < 1 || format.frameCount < 0) __builtin_trap();
  // Exactly one block, left unset: the reader fills what it delivers, and a
  // write past the block is caught.
  const int64_t block = std::max<int64_t>(1, std::min<int64_t>(TLib::kMaxReadFrames, format.frameCount));
  std::unique_ptr<float[]> frames(new float[size_t(format.channels) * size_t(block)]);
  for (int64_t at = 0; at < format.frameCount; at += TLib::kMaxReadFrames) {
    const int32_t n = int32_t(std::min<int64_t>(TLib::kMaxReadFrames, format.frameCount - at));
    if (reader->ReadFrames(at, frames.get(), n) != TLib::kSuccess) __builtin_trap();
    for (int32_t i = 0; i < n * format.channels; ++i)
      if (!(frames[size_t(i)] >= -8388608.0f && frames[size_t(i)] <= 8388607.0f)) __builtin_trap();
  }
  reader->Release();
}

}  // namespace NSLumSoundFileFuzz
