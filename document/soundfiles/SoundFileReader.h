// Turns an opened sound file into a new wave sample: AIFF and WAVE files
// through their libraries, slice-loop files (QLP2, QLP, SNP) through the
// slice-file reader. The kind comes from the file's first bytes; a reader
// opened from a file specification also joins a split-stereo pair, a mono
// file whose name ends in ".L" or ".R" with its mono partner of the other
// side. Main thread only, inside the opening command's lengthy operation.
#pragma once

#include <memory>

#include "document/soundfiles/FileKinds.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/SoundFormatInfo.h"
#include "foundation/corvane/files/LumStoreSupport.h"

class CABCWaveSample;

namespace NSSnipora {

class CSniporaLengthyOperation;

class CSoundFileReader {
 public:
  // The medium stays the caller's and must outlive the reader.
  // XFormatViolation when the content is none of the kinds.
  explicit CSoundFileReader(NSCorvane::CMedia& media);
  // Opens the file itself; when its content is not recognised, an AIFF or
  // WAVE file type still decides the kind (so an AIFF-C file named ".aif"
  // opens).
  explicit CSoundFileReader(NSLumStore::IFileSpec& file);
  virtual ~CSoundFileReader();
  CSoundFileReader(const CSoundFileReader&) = delete;
  CSoundFileReader& operator=(const CSoundFileReader&) = delete;

  const NSLumShell::TFileTypeSpec& GetFileKind() const { return fKind; }
  TSoundFormatInfo GetSoundFormat();
  // A new sample owned by the caller; the operation, when given, shows the
  // progress and may stop the reading (XAbort "user pressed stop").
  CABCWaveSample* ReadWaveSample(CSniporaLengthyOperation* operation);

  // The mono partner of the other side of a split-stereo pair, or none.
  NSLumStoreSupport::TFileSpecRef FindSplitStereoPartner();

 private:
  bool IsWave() const;
  bool IsAiff() const;
  CABCWaveSample* ReadSampleData(CSniporaLengthyOperation* operation);

  NSLumShell::TFileTypeSpec fKind;
  NSLumStoreSupport::TFileSpecRef fFileSpec;
  std::unique_ptr<NSCorvane::CMedia> fOwnedMedia;
  NSCorvane::CMedia* fMedia = nullptr;
};

}  // namespace NSSnipora
