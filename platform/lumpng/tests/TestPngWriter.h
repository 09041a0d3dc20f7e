// A small PNG writer for tests, apart from libpng and from the codec under
// test: stored (uncompressed) deflate blocks, its own CRC and Adler sums,
// every colour type and bit depth, a palette with transparency and Adam7
// interlacing, so that tests decode files whose bytes they can reason about.
#pragma once

#include <cstdint>
#include <vector>

namespace NSTestPng {

enum : int { kGrey = 0, kRGB = 2, kPalette = 3, kGreyAlpha = 4, kRGBA = 6 };

struct TPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bitDepth = 8;
  int colorType = kRGBA;
  bool interlaced = false;
  // Channel values per pixel, row by row (a palette index for kPalette).
  std::vector<std::uint16_t> samples;
  std::vector<std::uint8_t> palette;       // red, green, blue per entry
  std::vector<std::uint8_t> transparency;  // the tRNS payload; empty for none
};

int ChannelsOf(int colorType);
std::vector<std::uint8_t> WritePng(const TPicture& picture);
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count, std::uint32_t crc = 0);

}  // namespace NSTestPng
