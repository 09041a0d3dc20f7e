// Parses arbitrary bytes as a tempo-map blob: a blob is refused with an
// exception of the family or gives a map whose conversions stay in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "foundation/startup/ExceptionStartUp.h"
#include "foundation/tempomap/TempoMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NSSnipora::CExceptionStartUp startUp;
  try {
    const auto map = NSTempoMap::ReadTempoMapBlob(data, size, 44100);
    for (int32_t position : {-1, 0, 15360, 1 << 20, 2147483647}) {
      const int32_t tempo = map->first.GetTempoAtPosition(position);
      if (tempo < 1000 || tempo > 999999) std::abort();
    }
    for (double time : {-1.0, 0.0, 44100.0, 1e12}) map->first.FindPositionAtTime(time);
    NSTempoMap::WriteTempoMapBlob(map->first, uint32_t(map->second));
  } catch (const std::exception&) {
  }
  return 0;
}
