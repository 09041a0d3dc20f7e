// The WAVE file library: reads RIFF WAVE files (PCM 8, 16, 24 bit, 32-bit
// float, and their WAVE_FORMAT_EXTENSIBLE forms) and writes 16- and 24-bit
// PCM, with sampler loop, instrument data and the tempo-map chunk. It sees
// bytes only through the caller's byte-reader and byte-writer callbacks.
// Sample frames travel as 32-bit floats in 24-bit units, interleaved, or as
// whole numbers in 24- or 16-bit units.
#pragma once

#include <cstdint>

namespace NSLumWave {

using TResult = int32_t;

// Result codes; each has a fixed meaning for the caller's translation table.
enum : TResult {
  kResultSuccess = 991,
  kResultOutOfMemory = 992,
  kResultInvalidArgument = 993,
  kResultNoObject = 994,
  kResultIllegalCallSequence = 995,
  kResultLogicError = 996,
  kResultReadFailed = 997,
  kResultWriteFailed = 998,
  kResultFormatViolation = 999,
  kResultOutOfSpace = 1000,
  kResultUnsupportedFormat = 1001,
  kResultRuntimeError = 1002,
};

enum : int32_t {
  kLoopNone = 42,
  kLoopRegion = 43,  // a marked region that is not looped
  kLoopForward = 44,
};
enum : int32_t {
  kDirectionForward = 99,
  kDirectionAlternating = 100,
};

// Filled by OpenReader, taken by OpenWriter (with frameCount 0).
struct TFormatRecord {
  int32_t channels;
  int32_t bitsPerSample;  // 8, 16, 20, 22 or 24 (32-bit float reads as 24)
  int32_t sampleRate;
  int32_t frameCount;
  int32_t loopKind;
  int32_t loopDirection;
  int32_t loopStartFrame;
  int32_t loopEndFrame;  // exclusive
  int32_t instrumentPresent;
  int32_t rootKey;
  int32_t detuneCents;
  int32_t lowKey;
  int32_t highKey;
};

// Where the file's tempo-map chunk payload lies; length 0 when there is none.
struct TChunkLocator {
  uint32_t offset;
  uint32_t length;
};

// The tempo-map chunk payload to put into a new file; size 0 for none.
struct TTempoChunk {
  uint8_t* data;
  int64_t size;
};

// Block limits of ISoundReader::ReadFrames and ISoundWriter::WriteFrames.
constexpr int32_t kMaxReadFrames = 2048;
constexpr int32_t kMaxWriteFrames = 1024;

class IByteReader {
 public:
  virtual TResult Read(int64_t offset, int64_t length, void* destination) = 0;
  virtual ~IByteReader() = default;
};

// The library may rewrite bytes it wrote before and append, never leave a gap.
class IByteWriter {
 public:
  virtual TResult Write(int64_t offset, int64_t length, const void* source) = 0;
  virtual TResult GetSize(int64_t* size) = 0;
  virtual ~IByteWriter() = default;
};

class ISoundReader {
 public:
  // count frames from firstFrame on; the range must lie inside the file and
  // count is at most kMaxReadFrames, else kResultInvalidArgument.
  virtual TResult ReadFrames(int64_t firstFrame, float* destination, int32_t count) = 0;
  // The same frames as whole numbers in 24-bit units, the very values
  // ReadFrames gives, without a float between the file and them.
  // kResultUnsupportedFormat from a reader that has no such reads.
  virtual TResult ReadFrames24(int64_t, int32_t*, int32_t) { return kResultUnsupportedFormat; }
  // The same in 16-bit units (ReadFrames' values over 256), for a file of
  // 8- or 16-bit integer samples only; any other file gives
  // kResultUnsupportedFormat.
  virtual TResult ReadFrames16(int64_t, int16_t*, int32_t) { return kResultUnsupportedFormat; }
  virtual void Release() = 0;

 protected:
  virtual ~ISoundReader() = default;
};

class ISoundWriter {
 public:
  // Appends count frames (at most kMaxWriteFrames).
  virtual TResult WriteFrames(int32_t count, const float* source) = 0;
  // The same from whole numbers in 24-bit units, or in 16-bit units; the
  // bytes are those that WriteFrames writes for the same values as floats.
  // kResultUnsupportedFormat from a writer that has no such writes.
  virtual TResult WriteFrames24(int32_t, const int32_t*) { return kResultUnsupportedFormat; }
  virtual TResult WriteFrames16(int32_t, const int16_t*) { return kResultUnsupportedFormat; }
  // Completes the header; no frames can follow.
  virtual TResult Finish() = 0;
  virtual void Release() = 0;

 protected:
  virtual ~ISoundWriter() = default;
};

class ILumWave {
 public:
  virtual void Release() = 0;
  // Option 0 comes once before Release and has nothing left to do; other
  // options are refused (kResultInvalidArgument).
  virtual TResult SetOption(int32_t option) = 0;
  // The reader keeps the byte reader, which must outlive it. Null on failure,
  // with the reason in *result.
  virtual ISoundReader* OpenReader(IByteReader* bytes, int64_t byteCount, TFormatRecord* format,
                                   TChunkLocator* tempoChunk, TResult* result) = 0;
  // Writes the header at once; the byte writer must outlive the writer.
  virtual ISoundWriter* OpenWriter(IByteWriter* bytes, const TFormatRecord* format,
                                   const TTempoChunk* tempoChunk, TResult* result) = 0;

 protected:
  virtual ~ILumWave() = default;
};

}  // namespace NSLumWave

// Creates the root object for the interface name "ILumWave"; any other name
// gives null and kResultInvalidArgument.
NSLumWave::ILumWave* LumWave_Create(const char* interfaceName, NSLumWave::TResult* result);
