// Random-access byte sources and sinks of the base library: the WAVE and AIFF
// bridges and the text streams read and write through them. Failures are
// exceptions of the NSVorlith family.
#pragma once

#include <cstdint>

namespace NSVorlith {

class IByteReader {
 public:
  // Copies length bytes that start at offset into destination.
  virtual void Read(std::uint64_t offset, std::uint64_t length, void* destination) = 0;
  virtual ~IByteReader() = default;
};

class IByteWriter {
 public:
  // Stores length bytes at offset; the sink grows as needed.
  virtual void Write(std::uint64_t offset, std::uint64_t length, const void* source) = 0;
  virtual std::uint64_t GetSize() = 0;
  virtual ~IByteWriter() = default;
};

}  // namespace NSVorlith
