// Qt's own PNG coding, for benchmarks that hold our picture glue against it:
// plain bytes and pixels in and out, so that the benchmark sees no Qt type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace NSLumRasterPeer {

// The PNG file Qt writes for 32-bit pixels (rows top first, 0xAARRGGBB with
// straight alpha); empty when Qt wrote nothing.
std::vector<std::uint8_t> EncodePngWithQt(std::int32_t width, std::int32_t height,
                                          const std::vector<std::uint32_t>& pixels);
// Qt reads the PNG file into 32-bit straight-alpha pixels, the display's form
// our bitmaps hold too; answers the picture's width, 0 when it read nothing.
std::int64_t DecodePngWithQt(const std::vector<std::uint8_t>& bytes);

}  // namespace NSLumRasterPeer
