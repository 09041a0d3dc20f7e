// The program's side of the WAVE library: byte callbacks over a medium, the
// process-wide library object, a file's format as TSoundFormatInfo, and the
// tempo-map chunk that exported files carry. The sound-file reader reads
// through it; the exports and the clipboard write through it. Main thread
// only.
#pragma once

#include <cstdint>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/SoundFormatInfo.h"
#include "foundation/tempomap/TempoMap.h"
#include "platform/lumwave/LumWave.h"

namespace NSLumWaveUtils {

// The library reads the medium through this. It does not own the medium and
// must outlive the library's sound reader.
class CCMediaByteReader final : public NSLumWave::IByteReader {
 public:
  explicit CCMediaByteReader(NSCorvane::CMedia* media) : fMedia(media) {}
  CCMediaByteReader(const CCMediaByteReader&) = delete;
  CCMediaByteReader& operator=(const CCMediaByteReader&) = delete;

  // 994 without a medium; 993 for a negative offset or length or a null
  // destination; 999 for a read past the end of a file-system file; any
  // other failure as its translated code. Never throws.
  NSLumWave::TResult Read(std::int64_t offset, std::int64_t length, void* destination) override;
  ~CCMediaByteReader() override = default;

  // 0 without a medium.
  std::int64_t GetMediaSize() const;

 private:
  NSCorvane::CMedia* fMedia;
};

// The library writes the medium through this: it may rewrite and append but
// not leave a gap (993). It does not own the medium.
class CCMediaByteWriter final : public NSLumWave::IByteWriter {
 public:
  explicit CCMediaByteWriter(NSCorvane::CMedia* media) : fMedia(media) {}
  CCMediaByteWriter(const CCMediaByteWriter&) = delete;
  CCMediaByteWriter& operator=(const CCMediaByteWriter&) = delete;

  NSLumWave::TResult Write(std::int64_t offset, std::int64_t length, const void* source) override;
  NSLumWave::TResult GetSize(std::int64_t* size) override;
  ~CCMediaByteWriter() override = default;

  std::int64_t GetWrittenEnd() const { return fWrittenEnd; }

 private:
  NSCorvane::CMedia* fMedia;
  std::int64_t fWrittenEnd = 0;
};

// Made on first use; a failed creation raises and is tried again next time.
NSLumWave::ILumWave& GetLumWave();
// At exit.
void ReleaseLumWave();

// Lets tests stand in for the library's entry; null restores it.
using TLumWaveCreator = NSLumWave::ILumWave* (*)(const char*, NSLumWave::TResult*);
void SetLumWaveCreator(TLumWaveCreator creator);

// The library's format record and tempo-chunk locator of the file.
void ReadWaveFileInfo(NSCorvane::CMedia& media, NSLumWave::TFormatRecord& format,
                      NSLumWave::TChunkLocator& locator);
// The same as TSoundFormatInfo; XUnsupportedFormat for a bit depth the
// program cannot hold. Loop points are clamped into the file, and an empty
// or reversed loop is dropped.
void GetWaveFileInfo(NSCorvane::CMedia& media, TSoundFormatInfo& info);

// The "TEMPOMAP" blob of the map in a buffer that the record owns until
// FreeTempoChunk. The record must be empty.
void CreateTempoChunk(const NSTempoMap::CTempoMap& map, std::uint32_t extraValue,
                      NSLumWave::TTempoChunk& record);
void FreeTempoChunk(NSLumWave::TTempoChunk& record);

}  // namespace NSLumWaveUtils
