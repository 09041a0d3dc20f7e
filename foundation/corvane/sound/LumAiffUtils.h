// The program's side of the AIFF library: byte callbacks over a medium, the
// process-wide library object, a file's format as TSoundFormatInfo, and the
// tempo-map chunk that exported files carry. The sound-file reader reads
// through it; the exports and the clipboard write through it. Main thread
// only.
#pragma once

#include <cstdint>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/SoundFormatInfo.h"
#include "foundation/tempomap/TempoMap.h"
#include "platform/lumaiff/LumAiff.h"

namespace NSLumAiffUtils {

// The library reads the medium through this. It does not own the medium and
// must outlive the library's sound reader.
class CCMediaByteReader final : public NSLumAiff::IByteReader {
 public:
  explicit CCMediaByteReader(NSCorvane::CMedia* media) : fMedia(media) {}
  CCMediaByteReader(const CCMediaByteReader&) = delete;
  CCMediaByteReader& operator=(const CCMediaByteReader&) = delete;

  // 996 without a medium; 993 for a negative offset or length or a null
  // destination; 999 for a read past the end of a file-system file; any
  // other failure as its translated code. Never throws.
  NSLumAiff::TResult Read(std::int64_t offset, std::int64_t length, void* destination) override;
  ~CCMediaByteReader() override = default;

  // 0 without a medium.
  std::int64_t GetMediaSize() const;

 private:
  NSCorvane::CMedia* fMedia;
};

// The library writes the medium through this: it may rewrite and append but
// not leave a gap (993). It does not own the medium.
class CCMediaByteWriter final : public NSLumAiff::IByteWriter {
 public:
  explicit CCMediaByteWriter(NSCorvane::CMedia* media) : fMedia(media) {}
  CCMediaByteWriter(const CCMediaByteWriter&) = delete;
  CCMediaByteWriter& operator=(const CCMediaByteWriter&) = delete;

  NSLumAiff::TResult Write(std::int64_t offset, std::int64_t length, const void* source) override;
  NSLumAiff::TResult GetSize(std::int64_t* size) override;
  ~CCMediaByteWriter() override = default;

  std::int64_t GetWrittenEnd() const { return fWrittenEnd; }

 private:
  NSCorvane::CMedia* fMedia;
  std::int64_t fWrittenEnd = 0;
};

// Made on first use; a failed creation raises and is tried again next time.
NSLumAiff::ILumAiff& GetLumAiff();
// At exit.
void ReleaseLumAiff();

// Lets tests stand in for the library's entry; null restores it.
using TLumAiffCreator = NSLumAiff::ILumAiff* (*)(const char*, NSLumAiff::TResult*);
void SetLumAiffCreator(TLumAiffCreator creator);

// The library's format record and tempo-chunk locator of the file.
void ReadAiffFileInfo(NSCorvane::CMedia& media, NSLumAiff::TFormatRecord& format,
                      NSLumAiff::TChunkLocator& locator);
// The same as TSoundFormatInfo (the library's other code for 16-bit data,
// 0x2A63824, counts as 16); XUnsupportedFormat for a bit depth the
// program cannot hold. Loop points are clamped into the file, and an empty
// or reversed loop is dropped.
void GetAiffFileInfo(NSCorvane::CMedia& media, TSoundFormatInfo& info);

// The "TEMPOMAP" blob of the map, under the chunk id "QNTp", in a buffer
// that the record owns until FreeTempoChunk. The record must be empty.
void CreateTempoChunk(const NSTempoMap::CTempoMap& map, std::uint32_t extraValue,
                      NSLumAiff::TTempoChunk& record);
void FreeTempoChunk(NSLumAiff::TTempoChunk& record);

}  // namespace NSLumAiffUtils
