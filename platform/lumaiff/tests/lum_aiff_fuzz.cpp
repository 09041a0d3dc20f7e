// Any byte string given to the AIFF reader, seeded with files of our AIFF writer.
#include "platform/lumaiff/LumAiff.h"
#include "platform/lumcommon/fuzz/LumSoundFileFuzz.h"

namespace {

// Hands the AIFF library's types, result codes and limits to the shared fuzzing templates.
struct TLib {
  using TRoot = NSLumAiff::ILumAiff;
  using TResult = NSLumAiff::TResult;
  using TFormatRecord = NSLumAiff::TFormatRecord;
  using TChunkLocator = NSLumAiff::TChunkLocator;
  using TTempoChunk = NSLumAiff::TTempoChunk;
  using IByteReader = NSLumAiff::IByteReader;
  using IByteWriter = NSLumAiff::IByteWriter;
  using ISoundReader = NSLumAiff::ISoundReader;
  using ISoundWriter = NSLumAiff::ISoundWriter;
  // No result code is asked for, so a failure shows only as a null root.
  static TRoot* Create() { return LumAiff_Create("ILumAiff", nullptr); }
  static TTempoChunk Tempo(uint8_t* data, int64_t size) {
    return NSLumAiff::TTempoChunk{NSLumAiff::kTempoChunkId, data, size};
  }
  static constexpr TResult kSuccess = NSLumAiff::kResultSuccess;
  static constexpr TResult kInvalidArgument = NSLumAiff::kResultInvalidArgument;
  static constexpr TResult kFormatViolation = NSLumAiff::kResultFormatViolation;
  static constexpr int32_t kLoopNone = NSLumAiff::kLoopNone;
  static constexpr int32_t kLoopForward = NSLumAiff::kLoopForward;
  static constexpr int32_t kLoopRegion = NSLumAiff::kLoopRegion;
  static constexpr int32_t kDirectionForward = NSLumAiff::kDirectionForward;
  static constexpr int32_t kDirectionAlternating = NSLumAiff::kDirectionAlternating;
  static constexpr int32_t kMaxReadFrames = NSLumAiff::kMaxReadFrames;
  static constexpr int32_t kMaxWriteFrames = NSLumAiff::kMaxWriteFrames;
};

}  // namespace

// libFuzzer calls this once before the first input. Purely random bytes would seldom get past the
// FORM and COMM checks, so the seeds give it whole files to start from.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  NSLumSoundFileFuzz::WriteSeedsIntoEmptyCorpora<TLib>(*argc, *argv);
  return 0;
}

// Takes each input as a complete file. Refusing it is a normal outcome, so the return value is 0
// whatever the reader says.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NSLumSoundFileFuzz::ReadWholeFile<TLib>(data, size);
  return 0;
}
