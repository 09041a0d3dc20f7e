// The document as the application's start and its Open command meet it, until
// the document itself exists: the sound-file reader's recognition of a sound
// file, and a document that has a name and a process-unique number.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/TextPackage.h"

namespace NSSnipora {

// What a reader hands to the document; the real one holds the samples.
class CStandInWaveSample {
 public:
  explicit CStandInWaveSample(std::uint32_t kind) : fKind(kind) {}
  std::uint32_t GetKind() const { return fKind; }

 private:
  std::uint32_t fKind;
};

class CSoundFileReader {
 public:
  explicit CSoundFileReader(NSCorvane::CMedia& media) : fMedia(media) {}
  // A media that is neither a WAVE nor an AIFF file raises XUnsupportedFormat.
  std::unique_ptr<CStandInWaveSample> ReadWaveSample(void* progressOrNone);

 private:
  NSCorvane::CMedia& fMedia;
};

class CSniporaDocument {
 public:
  // Takes the sample; every document gets the next number of the process.
  CSniporaDocument(std::unique_ptr<CStandInWaveSample>& sampleOwner, const TUTF16String& path,
                   NSCorvane::CMedia& media);
  TUTF16String GetName() const { return fName; }
  // Messages about a document carry this number, never its address: the
  // number of a closed document finds nothing.
  std::uint64_t GetDocumentNumber() const { return fNumber; }

 private:
  std::unique_ptr<CStandInWaveSample> fSample;
  TUTF16String fName;
  std::uint64_t fNumber;
};

}  // namespace NSSnipora
