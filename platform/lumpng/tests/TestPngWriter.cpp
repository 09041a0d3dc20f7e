/*
 * Builds a complete PNG file in memory from a TPicture. WritePng lays down the signature and
 * header, then sends the picture's rows through PutRow into one raw buffer. ZlibStored wraps that
 * buffer as a zlib stream, and PutChunk frames the result with its length and CRC. The chunk order
 * follows the format: palette before transparency, both before the pixel data. Nothing is
 * validated, so samples must hold width * height * channels values.
 */
#include "platform/lumpng/tests/TestPngWriter.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace NSTestPng {

namespace {

// Most significant byte first, the order PNG uses for lengths, sizes and checksums.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  // The length counts the data alone, while the CRC below covers the four type bytes and the data.
  Put32(out, std::uint32_t(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Put32(out, Crc32(body.data(), body.size()));
}

// One unfiltered scan line of the pixels (x0 + i * dx, y) for i < count.
void PutRow(std::vector<std::uint8_t>& out, const TPicture& p, std::uint32_t y, std::uint32_t x0,
            std::uint32_t dx, std::uint32_t count) {
  out.push_back(0);  // filter: none
  const int channels = ChannelsOf(p.colorType);
  std::uint32_t bitBuffer = 0;
  int bits = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = (std::size_t(y) * p.width + x0 + i * dx) * channels;
    for (int c = 0; c < channels; ++c) {
      const std::uint16_t v = p.samples[at + c];
      if (p.bitDepth == 16) {
        out.push_back(std::uint8_t(v >> 8));
        out.push_back(std::uint8_t(v));
      } else if (p.bitDepth == 8) {
        out.push_back(std::uint8_t(v));
      } else {
        // Earlier pixels end up in the higher bits: 2-bit samples 1, 2, 3, 0 pack to binary
        // 01101100. Depths 1, 2 and 4 divide 8, so the count reaches exactly 8 and no sample
        // straddles two bytes.
        bitBuffer = (bitBuffer << p.bitDepth) | (v & ((1u << p.bitDepth) - 1));
        bits += p.bitDepth;
        if (bits == 8) {
          out.push_back(std::uint8_t(bitBuffer));
          bitBuffer = 0;
          bits = 0;
        }
      }
    }
  }
  // Rows start on a byte boundary, so a partial byte is padded with low zero bits: five 1-bit
  // samples are shifted left by 3.
  if (bits > 0) out.push_back(std::uint8_t(bitBuffer << (8 - bits)));
}

std::vector<std::uint8_t> ZlibStored(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> z{0x78, 0x01};
  std::size_t at = 0;
  // The body runs at least once, so empty input still yields the final block that a deflate stream
  // must have.
  do {
    // A stored block carries a 16-bit length followed by its complement, hence the cut at 65535
    // bytes.
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(std::uint8_t(n));
    z.push_back(std::uint8_t(n >> 8));
    z.push_back(std::uint8_t(~n));
    z.push_back(std::uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);
  return z;
}

}  // namespace

int ChannelsOf(int colorType) {
  switch (colorType) {
    case kGrey: return 1;
    case kRGB: return 3;
    case kPalette: return 1;
    case kGreyAlpha: return 2;
    default: return 4;
  }
}

// Inverting on entry and on exit lets a caller pass the previous result as crc to continue over
// further bytes.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc) {
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    // The subtraction gives an all-ones mask when the low bit is set and zero otherwise, so the
    // polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::vector<std::uint8_t> WritePng(const TPicture& p) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  Put32(header, p.width);
  Put32(header, p.height);
  header.push_back(std::uint8_t(p.bitDepth));
  header.push_back(std::uint8_t(p.colorType));
  header.push_back(0);
  header.push_back(0);
  header.push_back(p.interlaced ? 1 : 0);
  PutChunk(out, "IHDR", header);
  if (!p.palette.empty()) PutChunk(out, "PLTE", p.palette);
  if (!p.transparency.empty()) PutChunk(out, "tRNS", p.transparency);
  std::vector<std::uint8_t> raw;
  if (!p.interlaced) {
    for (std::uint32_t y = 0; y < p.height; ++y) PutRow(raw, p, y, 0, 1, p.width);
  } else {
    // Per pass: first x, first y, x step, y step.
    static const std::uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& pass : kPasses) {
      // A pass without pixels must add no bytes at all, not even filter bytes. At 5 x 3 the third
      // pass starts at y = 4 and is skipped.
      if (pass[0] >= p.width || pass[1] >= p.height) continue;
      // Rounds up: width 5, start 0 and step 2 give (5 + 1) / 2 = 3 pixels, at x = 0, 2 and 4.
      const std::uint32_t count = (p.width - pass[0] + pass[2] - 1) / pass[2];
      for (std::uint32_t y = pass[1]; y < p.height; y += pass[3]) PutRow(raw, p, y, pass[0], pass[2], count);
    }
  }
  PutChunk(out, "IDAT", ZlibStored(raw));
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace NSTestPng
