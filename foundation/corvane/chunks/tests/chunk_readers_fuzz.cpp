// Walks arbitrary bytes with every chunk reader: each outcome must be data or
// an exception of the family, never a read outside the bytes or a hang.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/chunks/IFF.h"
#include "foundation/startup/ExceptionStartUp.h"

using namespace NSCorvane;

namespace {

void Walk(CIFFReader2& reader, int depth) {
  TIFFChunkInfo chunk;
  bool more = reader.FindFirstChunk(chunk);
  while (more) {
    if (chunk.GetKind() == kIFFPlainChunk) {
      std::vector<uint8_t> data(size_t(chunk.GetDataSize()));
      reader.ReadChunkData(chunk, data.data());
    } else if (depth < 64) {
      CIFFReader2 child(reader, chunk);
      Walk(child, depth + 1);
    }
    more = reader.FindNextChunk(chunk, chunk);
  }
  reader.CountChunks();
}

template <class F>
void Try(F f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NSSnipora::CExceptionStartUp startUp;
  for (int order : {kIFFBigEndianSizes, kIFFLittleEndianSizes}) {
    Try([&] {
      COwnedMemoryMedia media(std::int64_t(size), data);
      CIFFReader2 reader(media, order);
      Walk(reader, 0);
    });
    Try([&] {
      COwnedMemoryMedia media(std::int64_t(size), data);
      CIFFFileReader reader(media, order);
      if (reader.EnterFirstChunk()) {
        do {
          reader.GetChunkDataSize();
          reader.CountChunks();
        } while (reader.EnterNextChunk());
      }
    });
  }
  for (uint32_t group : {kIFFFormID, kIFFCatID}) {
    Try([&] {
      COwnedMemoryMedia media(std::int64_t(size), data);
      CIFFReader reader(media, group);
      uint8_t buffer[64];
      // A missing chunk fails alike for every code, and each throw costs
      // more than the rest of a run: one missing code is read, not four.
      bool missingRead = false;
      for (uint32_t code : {MakeFourCharCode("COMM"), MakeFourCharCode("SSND"), MakeFourCharCode("APPL"),
                            MakeFourCharCode("MARK")}) {
        uint32_t chunkSize = 0;
        const bool found = reader.FindChunk(code, chunkSize);
        if (found) reader.ReadChunkAt(code, buffer, chunkSize > 8 ? 4 : 0, chunkSize > 8 ? 4 : chunkSize);
        if (!found && missingRead) continue;
        missingRead = missingRead || !found;
        Try([&] { reader.ReadChunk(code, buffer, sizeof buffer); });
      }
    });
  }
  return 0;
}
