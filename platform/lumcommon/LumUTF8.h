// Strict UTF-8: the one decoder of a byte sequence that the text package, the
// file library's name mapping and the audio library's device names share.
// Overlong forms, encoded surrogates and values past U+10FFFF are refused, so
// every text has exactly one byte form. Header-only.
#pragma once

#include <cstddef>

namespace NSLumUTF8 {

// The length of the valid sequence at the start of bytes (available bytes
// there) with its code point, or 0 when it is not valid UTF-8.
inline std::size_t DecodeSequence(const unsigned char* bytes, std::size_t available, char32_t& codePoint) {
  if (available == 0) return 0;
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (length > available) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = bytes[k];
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return length;
}

// Appends a code point as one or two UTF-16 units.
template <typename TString>
void AppendUTF16(TString& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

}  // namespace NSLumUTF8
