// Strict UTF-8: the one decoder of a byte sequence that the text package, the
// file library's name mapping and the audio library's device names share, and
// the one encoder of a code point that the text package, the XML reader and
// the file library's names share.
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

// Writes a Unicode scalar value as one to four bytes (room for four) and
// answers how many.
inline std::size_t EncodeSequence(char32_t c, char* bytes) {
  if (c < 0x80) {
    bytes[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (c >> 6));
    bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (c >> 12));
    bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<char>(0xF0 | (c >> 18));
  bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Appends a Unicode scalar value as UTF-8.
template <typename TString>
void AppendUTF8(TString& out, char32_t c) {
  char bytes[4];
  out.append(bytes, EncodeSequence(c, bytes));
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
