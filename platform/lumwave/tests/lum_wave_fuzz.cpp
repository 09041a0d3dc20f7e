// Any byte string given to the WAVE reader, seeded with files of our WAVE writer.
#include "platform/lumcommon/fuzz/LumSoundFileFuzz.h"
#include "platform/lumwave/LumWave.h"

namespace {

// Binds the shared fuzz templates to this library: they take the types, codes and limits they need
// from here at compile time, so a renamed or missing member breaks the build, not the run.
struct TLib {
  using TRoot = NSLumWave::ILumWave;
  using TResult = NSLumWave::TResult;
  using TFormatRecord = NSLumWave::TFormatRecord;
  using TChunkLocator = NSLumWave::TChunkLocator;
  using TTempoChunk = NSLumWave::TTempoChunk;
  using IByteReader = NSLumWave::IByteReader;
  using IByteWriter = NSLumWave::IByteWriter;
  using ISoundReader = NSLumWave::ISoundReader;
  using ISoundWriter = NSLumWave::ISoundWriter;
  // No result code is asked for, so a failed creation shows only as a null pointer.
  static TRoot* Create() { return LumWave_Create("ILumWave", nullptr); }
  static TTempoChunk Tempo(uint8_t* data, int64_t size) { return NSLumWave::TTempoChunk{data, size}; }
  static constexpr TResult kSuccess = NSLumWave::kResultSuccess;
  static constexpr TResult kInvalidArgument = NSLumWave::kResultInvalidArgument;
  static constexpr TResult kFormatViolation = NSLumWave::kResultFormatViolation;
  static constexpr int32_t kLoopNone = NSLumWave::kLoopNone;
  static constexpr int32_t kLoopForward = NSLumWave::kLoopForward;
  static constexpr int32_t kLoopRegion = NSLumWave::kLoopRegion;
  static constexpr int32_t kDirectionForward = NSLumWave::kDirectionForward;
  static constexpr int32_t kDirectionAlternating = NSLumWave::kDirectionAlternating;
  static constexpr int32_t kMaxReadFrames = NSLumWave::kMaxReadFrames;
  static constexpr int32_t kMaxWriteFrames = NSLumWave::kMaxWriteFrames;
};

}  // namespace

// libFuzzer calls this once before the first input, so seeds written here can be picked up when
// the corpus is loaded.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  NSLumSoundFileFuzz::WriteSeedsIntoEmptyCorpora<TLib>(*argc, *argv);
  return 0;
}

// Runs once for each input. The bytes belong to libFuzzer and are valid only during the call, and
// zero is returned however the reader judged them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NSLumSoundFileFuzz::ReadWholeFile<TLib>(data, size);
  return 0;
}
