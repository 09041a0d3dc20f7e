// Any byte string given to the WAVE reader: it must answer a result code and,
// when it opens, deliver every frame it announces, without touching memory
// outside the input.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/lumwave/LumWave.h"

namespace {

class CFuzzBytes final : public NSLumWave::IByteReader {
 public:
  CFuzzBytes(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
  NSLumWave::TResult Read(int64_t offset, int64_t length, void* destination) override {
    if (offset < 0 || length < 0 || !destination) return NSLumWave::kResultInvalidArgument;
    if (offset > int64_t(fSize) || length > int64_t(fSize) - offset) return NSLumWave::kResultFormatViolation;
    if (length) std::memcpy(destination, fData + offset, size_t(length));
    return NSLumWave::kResultSuccess;
  }

 private:
  const uint8_t* fData;
  size_t fSize;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NSLumWave::ILumWave* root = LumWave_Create("ILumWave", nullptr);
  CFuzzBytes bytes(data, size);
  NSLumWave::TFormatRecord format;
  NSLumWave::TChunkLocator tempo;
  NSLumWave::TResult result = NSLumWave::kResultSuccess;
  NSLumWave::ISoundReader* reader = root->OpenReader(&bytes, int64_t(size), &format, &tempo, &result);
  if (!reader) return 0;
  if (tempo.length && uint64_t(tempo.offset) + tempo.length > size) __builtin_trap();
  std::vector<float> frames(size_t(format.channels) * NSLumWave::kMaxReadFrames);
  for (int64_t at = 0; at < format.frameCount; at += NSLumWave::kMaxReadFrames) {
    const int32_t n = int32_t(std::min<int64_t>(NSLumWave::kMaxReadFrames, format.frameCount - at));
    if (reader->ReadFrames(at, frames.data(), n) != NSLumWave::kResultSuccess) __builtin_trap();
    for (int32_t i = 0; i < n * format.channels; ++i)
      if (!(frames[size_t(i)] >= -8388608.0f && frames[size_t(i)] <= 8388607.0f)) __builtin_trap();
  }
  reader->Release();
  return 0;
}
