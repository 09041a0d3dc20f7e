// Any bytes as a PNG picture through the codec glue into a bitmap: a bitmap or
// one of the mapped failures, never more. Bytes that do not start with the
// PNG signature are also tried behind one, so that the fuzzer reaches the
// chunks without first having to find the signature.
#include "foundation/corvane/Media.h"
#include "foundation/startup/ExceptionStartUp.h"
#include "gui/graphics/ImageLib.h"
#include "gui/graphics/LumPngGlue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

namespace {
// The raster library draws without a display here.
const int gHeadless = setenv("QT_QPA_PLATFORM", "offscreen", 0);

void DecodeOnce(const std::uint8_t* data, std::size_t size) {
  try {
    NSCorvane::COwnedMemoryMedia medium(static_cast<std::int64_t>(size), data);
    NSCorvane::TPixelFormat format;
    format.depth = 16;
    std::unique_ptr<NSCorvane::CVRAMBitmap> bitmap =
        NSCorvane::CImageLib::DecodeBitmap(NSCorvane::GetPNGImageLib(), format, medium);
    if (bitmap) (void)bitmap->GetSize();
  } catch (const std::exception&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NSSnipora::CExceptionStartUp startUp;
  (void)gHeadless;
  DecodeOnce(data, size);
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
    std::vector<std::uint8_t> signed_(kSignature, kSignature + 8);
    signed_.insert(signed_.end(), data, data + size);
    DecodeOnce(signed_.data(), signed_.size());
  }
  return 0;
}
