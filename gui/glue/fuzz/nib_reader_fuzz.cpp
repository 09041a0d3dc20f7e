// Any bytes as an objects.xib: the reader answers a description or one of its
// failures, never more.
#include "foundation/startup/ExceptionStartUp.h"
#include "gui/glue/DialogResource.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NSSnipora::CExceptionStartUp startUp;
  const char* first = reinterpret_cast<const char*>(data);
  try {
    NSCorvane::TXMLElementList window;
    NSCorvane::ParseNibWindowElements(first, first + size, u"W", window);
    NSCorvane::ParseDialogResource(window);
  } catch (const std::exception&) {
  }
  return 0;
}
