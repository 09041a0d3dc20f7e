// Byte encodings of narrow text that the text layer converts to and from.
// The application's own 8-bit encoding is fixed: exports cut its bytes into
// fixed-width fields, so it must be one byte per character.
#pragma once

#include <cstdint>

namespace NSLumSystem {

enum class TTextEncoding : int32_t {
  kASCII,
  kUTF8,
  kWindowsLatin1,  // Windows-1252
  kISOLatin1,      // ISO 8859-1
  kUTF16,          // byte-order mark decides, big-endian without one
  kUTF16BE,
  kUTF16LE
};

TTextEncoding GetApplicationTextEncoding();

}  // namespace NSLumSystem
