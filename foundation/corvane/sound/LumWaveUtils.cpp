/*
 * Connects the WAVE library to the program's media through the same bridge templates that serve
 * AIFF, instantiated with WAVE types and codes. The library calls the reader and writer objects
 * for bytes, and these pass the medium and, for writing, the end reached so far to the bridge.
 * Format queries run through the process-wide library object and end in a converted record. Tempo
 * chunks are plain heap buffers that the caller must hand back.
 */
#include "foundation/corvane/sound/LumWaveUtils.h"

#include "foundation/corvane/sound/SoundLibraryBridge.h"

namespace NSLumWaveUtils {
namespace {

// Each traits type selects its own library slot in the bridge, so the WAVE object and creator are
// separate from the AIFF ones.
struct TWaveTraits {
  using TRoot = NSLumWave::ILumWave;
  using TCreator = TLumWaveCreator;
  using TFormat = NSLumWave::TFormatRecord;
  using TLocator = NSLumWave::TChunkLocator;
  using TByteReader = CCMediaByteReader;
  using TSoundReader = NSLumWave::ISoundReader;
  static constexpr const char* kInterfaceName = "ILumWave";
  static constexpr TCreator kCreate = &LumWave_Create;
  // Differs from the AIFF value, 996; callers that check for a missing medium must use the code of
  // the right library.
  static constexpr std::int32_t kNoObject = 994;
  static constexpr std::int32_t kAlternate16BitCode = 0;
  static void ThrowIfError(std::int32_t result) { ThrowIfLumWaveError(result); }
  static std::int32_t TranslateException(const std::exception& e) {
    return TranslateExceptionToLumWaveCode(e);
  }
};

namespace Bridge = NSSoundLibraryBridge;

}  // namespace

NSLumWave::TResult CCMediaByteReader::Read(std::int64_t offset, std::int64_t length, void* destination) {
  return Bridge::ReadMedia<TWaveTraits>(fMedia, offset, length, destination);
}

// A missing medium counts as empty here, whereas Read reports it as 994.
std::int64_t CCMediaByteReader::GetMediaSize() const { return fMedia ? fMedia->GetSize() : 0; }

// fWrittenEnd starts at 0, so the first write has to begin at offset 0; a later start would leave
// a gap.
NSLumWave::TResult CCMediaByteWriter::Write(std::int64_t offset, std::int64_t length, const void* source) {
  return Bridge::WriteMedia<TWaveTraits>(fMedia, fWrittenEnd, offset, length, source);
}

NSLumWave::TResult CCMediaByteWriter::GetSize(std::int64_t* size) {
  return Bridge::GetWrittenMediaSize<TWaveTraits>(fMedia, fWrittenEnd, size);
}

NSLumWave::ILumWave& GetLumWave() { return Bridge::GetLibrary<TWaveTraits>(); }
// References obtained from GetLumWave must not be used after this.
void ReleaseLumWave() { Bridge::ReleaseLibrary<TWaveTraits>(); }
void SetLumWaveCreator(TLumWaveCreator creator) { Bridge::TLibrarySlot<TWaveTraits>::creator = creator; }

void ReadWaveFileInfo(NSCorvane::CMedia& media, NSLumWave::TFormatRecord& format,
                      NSLumWave::TChunkLocator& locator) {
  Bridge::ReadFileInfo<TWaveTraits>(media, format, locator);
}

// Both records start zeroed, and info is touched only once reading and conversion have succeeded.
void GetWaveFileInfo(NSCorvane::CMedia& media, TSoundFormatInfo& info) {
  NSLumWave::TFormatRecord format{};
  NSLumWave::TChunkLocator locator{};
  ReadWaveFileInfo(media, format, locator);
  info = Bridge::ConvertFormatRecord<TWaveTraits>(format);
}

// The blob is copied into a buffer of its own because the record outlives the temporary blob. This
// record has no chunk id, unlike the AIFF one.
void CreateTempoChunk(const NSTempoMap::CTempoMap& map, std::uint32_t extraValue,
                      NSLumWave::TTempoChunk& record) {
  const auto [data, size] = Bridge::CopyBlob(NSTempoMap::WriteTempoMapBlob(map, extraValue));
  record = NSLumWave::TTempoChunk{data, size};
}

// Pairs with CreateTempoChunk; the record is empty afterwards and can be filled again.
void FreeTempoChunk(NSLumWave::TTempoChunk& record) {
  delete[] record.data;
  record.data = nullptr;
  record.size = 0;
}

}  // namespace NSLumWaveUtils
