/*
 * Connects the AIFF library to the program's media by filling in the shared sound bridge with AIFF
 * types, codes and error translation. Reads and writes go from the library through the byte
 * callbacks to the medium, and failures travel back as result codes. File information goes the
 * other way: the bridge has the library parse the medium, then the format record is converted for
 * the program. Tempo chunks are built and freed here without the library.
 */
#include "foundation/corvane/sound/LumAiffUtils.h"

#include "foundation/corvane/sound/SoundLibraryBridge.h"

namespace NSLumAiffUtils {
namespace {

// The compile-time settings the bridge is instantiated with. Codes here must match the AIFF
// library's own, since they are returned to it through the callbacks.
struct TAiffTraits {
  using TRoot = NSLumAiff::ILumAiff;
  using TCreator = TLumAiffCreator;
  using TFormat = NSLumAiff::TFormatRecord;
  using TLocator = NSLumAiff::TChunkLocator;
  using TByteReader = CCMediaByteReader;
  using TSoundReader = NSLumAiff::ISoundReader;
  static constexpr const char* kInterfaceName = "ILumAiff";
  static constexpr TCreator kCreate = &LumAiff_Create;
  static constexpr std::int32_t kNoObject = 996;
  // A second code for 16-bit data, which the conversion counts as a depth of 16.
  static constexpr std::int32_t kAlternate16BitCode = 0x2A63824;
  static void ThrowIfError(std::int32_t result) { ThrowIfLumAiffError(result); }
  static std::int32_t TranslateException(const std::exception& e) {
    return TranslateExceptionToLumAiffCode(e);
  }
};

namespace Bridge = NSSoundLibraryBridge;

}  // namespace

NSLumAiff::TResult CCMediaByteReader::Read(std::int64_t offset, std::int64_t length, void* destination) {
  return Bridge::ReadMedia<TAiffTraits>(fMedia, offset, length, destination);
}

std::int64_t CCMediaByteReader::GetMediaSize() const { return fMedia ? fMedia->GetSize() : 0; }

// The end of the written data is kept per writer and shared with GetSize. With the end at 100, a
// write at 40 rewrites, one at 100 appends, and one at 101 would leave a gap and gives 993.
NSLumAiff::TResult CCMediaByteWriter::Write(std::int64_t offset, std::int64_t length, const void* source) {
  return Bridge::WriteMedia<TAiffTraits>(fMedia, fWrittenEnd, offset, length, source);
}

NSLumAiff::TResult CCMediaByteWriter::GetSize(std::int64_t* size) {
  return Bridge::GetWrittenMediaSize<TAiffTraits>(fMedia, fWrittenEnd, size);
}

NSLumAiff::ILumAiff& GetLumAiff() { return Bridge::GetLibrary<TAiffTraits>(); }
void ReleaseLumAiff() { Bridge::ReleaseLibrary<TAiffTraits>(); }
// Only stores the entry; an object that already exists is not replaced here.
void SetLumAiffCreator(TLumAiffCreator creator) { Bridge::TLibrarySlot<TAiffTraits>::creator = creator; }

void ReadAiffFileInfo(NSCorvane::CMedia& media, NSLumAiff::TFormatRecord& format,
                      NSLumAiff::TChunkLocator& locator) {
  Bridge::ReadFileInfo<TAiffTraits>(media, format, locator);
}

// The result is assigned last, so info keeps its old value when reading or conversion raises. The
// locator is needed for the call but not passed on.
void GetAiffFileInfo(NSCorvane::CMedia& media, TSoundFormatInfo& info) {
  NSLumAiff::TFormatRecord format{};
  NSLumAiff::TChunkLocator locator{};
  ReadAiffFileInfo(media, format, locator);
  info = Bridge::ConvertFormatRecord<TAiffTraits>(format);
}

void CreateTempoChunk(const NSTempoMap::CTempoMap& map, std::uint32_t extraValue,
                      NSLumAiff::TTempoChunk& record) {
  const auto [data, size] = Bridge::CopyBlob(NSTempoMap::WriteTempoMapBlob(map, extraValue));
  // Overwrites the record without freeing it, so a buffer it still held would leak.
  record = NSLumAiff::TTempoChunk{NSLumAiff::kTempoChunkId, data, size};
}

// Takes only buffers allocated with new[]. Clearing the pointer makes a second call delete null,
// which does nothing.
void FreeTempoChunk(NSLumAiff::TTempoChunk& record) {
  delete[] record.data;
  record.data = nullptr;
  record.size = 0;
  record.chunkId = 0;
}

}  // namespace NSLumAiffUtils
