// Any bytes: the reader answers a tree or one of its failures, never more.
#include "foundation/corvane/xml/XMLReader.h"
#include "foundation/startup/ExceptionStartUp.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NSSnipora::CExceptionStartUp startUp;
  const char* first = reinterpret_cast<const char*>(data);
  try {
    NSCorvane::ParseXML(first, first + size);
  } catch (const std::exception&) {
  }
  return 0;
}
