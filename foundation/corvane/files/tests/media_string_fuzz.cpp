// Reads media strings and versions from arbitrary bytes: every outcome must
// be a text or an exception of the family, never a read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/files/MediaString.h"
#include "foundation/corvane/files/Version.h"
#include "foundation/startup/ExceptionStartUp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NSSnipora::CExceptionStartUp startUp;
  NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(size), data);
  try {
    while (media.GetPosition() < media.GetSize()) NSCorvane::ReadMediaString(media);
  } catch (const std::exception&) {
  }
  media.SetPosition(0);
  try {
    NSCorvane::TVersion version(media);
    std::uint8_t packed[NSCorvane::TVersion::kMaxPackedSize];
    version.Pack(packed);
  } catch (const std::exception&) {
  }
  return 0;
}
