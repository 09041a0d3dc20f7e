// The PNG codec: decodes a PNG read through the caller's byte reader and
// hands the picture to the caller's pixel writer, one finished row at a
// time, as 8-bit RGB or RGBA whatever the file's colour type and depth
// (grey is widened, a palette is looked up, a transparency chunk becomes
// alpha, 16-bit channels are scaled down). Interlaced pictures are combined
// first, so every row still arrives once, complete. Built over libpng.
#pragma once

#include <cstdint>

namespace NSLumPng {

using TResult = std::int32_t;

enum : TResult {
  kResultSuccess = 730,
  kResultOutOfMemory = 731,
  kResultFormatViolation = 732,
  kResultUnsupportedFormat = 733,
  kResultReadFailed = 734,
  kResultWriteFailed = 735,
  kResultInvalidArgument = 736,
  kResultInvariantCorrupt = 737,
  kResultIllegalCallSequence = 738,
  kResultLogicError = 739,
  kResultRuntimeError = 740,
};

// Pixel formats announced to the writer.
enum : std::int32_t {
  kPixelFormatRGB = 654,   // 3 bytes red, green, blue
  kPixelFormatRGBA = 655,  // 4 bytes red, green, blue, alpha (straight)
};

// Pictures wider or higher than this are refused as unsupported.
constexpr std::uint32_t kMaxSide = 16384;

class IByteReader {
 public:
  // Exactly length bytes at the offset from the start of the PNG.
  virtual TResult Read(std::int64_t offset, std::int64_t length, void* destination) = 0;

 protected:
  ~IByteReader() = default;
};

class IPixelWriter {
 public:
  virtual TResult BeginImage(std::int32_t width, std::int32_t height, std::int32_t pixelFormat) = 0;
  // Rows come in order, each once; the bytes are valid during the call.
  virtual TResult WriteScanLine(std::int32_t row, const std::uint8_t* bytes) = 0;

 protected:
  ~IPixelWriter() = default;
};

class ILumPng {
 public:
  virtual void Release() = 0;
  // The first result other than kResultSuccess of a callback ends the
  // decode and is answered; a damaged or truncated file answers
  // kResultFormatViolation, after rows may already have been written.
  virtual TResult Decode(IByteReader* reader, std::int64_t byteCount, IPixelWriter* writer) = 0;

 protected:
  ~ILumPng() = default;
};

}  // namespace NSLumPng

// Opens the codec for the interface name "ILumPng"; any other name gives null
// and kResultInvalidArgument.
NSLumPng::ILumPng* LumPng_Create(const char* interfaceName, NSLumPng::TResult* outResult);
