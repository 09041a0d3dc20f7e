// Feeds arbitrary bytes to the text decoders, the media reads and the 80-bit
// float conversion: every outcome must be a value or one of the family's
// exceptions, never an out-of-bounds access.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/vorlith/Vorlith.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static CThreadSafeExceptionBodyStorage* storage = CThreadSafeExceptionBodyStorage::Create();
  NSVorlith::SetExceptionBodyStorage(storage);
  return 0;
}

namespace {

std::int64_t TakeInt(const std::uint8_t*& data, size_t& size) {
  std::int64_t value = 0;
  const size_t n = size < sizeof(value) ? size : sizeof(value);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

void FuzzText(const std::string& bytes) {
  using namespace NSTextPackageUtils;
  try {
    const TUTF16String text = UTF8ToUTF16(bytes);
    // Valid UTF-8 comes back byte for byte up to its first zero byte.
    if (UTF16ToUTF8(text) != bytes.substr(0, bytes.find('\0'))) {
      std::abort();
    }
    std::int64_t value = 0;
    ParseInt64(text, value);
    ReplacePlaceholders(text, {u"a", u"b"});
  } catch (const std::bad_alloc&) {
  }
  // Every byte but zero has a character once the undefined five are replaced.
  const TUTF16String latin = WindowsLatin1ToUTF16(bytes);
  UTF16ToApplicationEncoding(latin, '?');
}

void FuzzMedia(const std::uint8_t* data, size_t size) {
  using namespace NSCorvane;
  // Small offsets mostly, so that reads land inside; any value now and then.
  std::int64_t offset = TakeInt(data, size);
  if ((offset & 0xF) != 0) {
    offset &= 0xFFFF;
  }
  const std::int64_t length = TakeInt(data, size);
  COwnedMemoryMedia media(static_cast<std::int64_t>(size), data);
  CPartialMedia window(media, static_cast<std::uint64_t>(offset), length);
  CPartialMedia open(media, static_cast<std::uint64_t>(offset));
  std::uint8_t buffer[64];
  for (CMedia* m :
       {static_cast<CMedia*>(&media), static_cast<CMedia*>(&window), static_cast<CMedia*>(&open)}) {
    // Throwing and unwinding is most of a run's time: once a medium has
    // failed a read and read again after it, it has shown what failing does.
    int failures = 0;
    for (size_t i = 0; i + 9 <= size && failures < 2; i += 9) {
      std::int64_t position;
      std::memcpy(&position, data + i, sizeof(position));
      m->SetPosition(position % 4096);
      try {
        switch (data[i + 8] % 4) {
          case 0: m->ReadBigEndian32(); break;
          case 1: m->ReadBigEndian16(); break;
          case 2: m->ReadByte(); break;
          default: m->Read(data[i + 8] % 64, buffer); break;
        }
      } catch (const NSVorlith::XRead&) {
        ++failures;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  FuzzText(std::string(reinterpret_cast<const char*>(data), size));
  if (size >= 10) {
    try {
      NSCorvane::ExtendedToInt32(data);
    } catch (const NSVorlith::XFormatViolation&) {
    }
  }
  FuzzMedia(data, size);
  return 0;
}
