// Reading a slice-loop file of any of the three kinds the program knows: the
// chunked QLP2 file and the older QLP and SNP files, which are AIFF files with
// the program's data in an application chunk. A CSniporaFile recognises the
// kind, checks the header, and fills the loop engine's objects on request;
// every reading operation reads the medium anew and may be called in any
// order and more than once.
#pragma once

#include <cstdint>

#include "engine/slicefiles/QLP2Chunks.h"
#include "foundation/corvane/SoundFormatInfo.h"
#include "foundation/corvane/chunks/IFF.h"

namespace NSCorvane {
class CMedia;
}
class CABCWaveSample;
class CSliceSequence;
class CSniporaSequencer;

// File kinds; 0 only as a result of the kind test.
inline constexpr int32_t kSliceFileNone = 0;
inline constexpr int32_t kSliceFileSNP = 17;
inline constexpr int32_t kSliceFileQLP = 18;
inline constexpr int32_t kSliceFileQLP2 = 19;

constexpr uint32_t kQLP2CatType = NSCorvane::MakeFourCharCode("QLP2");
constexpr uint32_t kQLP2DeviceCatType = NSCorvane::MakeFourCharCode("DEVL");
constexpr uint32_t kQLP2SliceCatIFFType = NSCorvane::MakeFourCharCode("SLCL");

// The kind of slice-loop file the medium holds, or kSliceFileNone. The
// medium's position is kept; no failure leaves the test.
int32_t GetSliceFileKind(NSCorvane::CMedia& media);
bool IsSliceLoopFile(NSCorvane::CMedia& media);

// The view settings a slice-loop file may hold; the caller builds the record
// with its defaults, reading overwrites what the file holds.
struct TSliceFileDocumentSettings {
  int32_t fRulerUnitCode = 10;  // 0 or 10 time, 11 samples, 12 bars and beats
  int32_t fEditToolCode = 0;    // 0 ... 3
  int32_t fWindowWidth = 0;     // 0: default size
  int32_t fWindowHeight = 0;
  bool fWindowState = false;
  bool fTransmitAsSlices = true;  // exports give one sample per slice
};

// What reading sample data needs of the lengthy operation that shows it: the
// document side hands in the program's lengthy operation through
// TSampleReadProgressAdapter, tests a fake.
class ISampleReadProgress {
 public:
  virtual ~ISampleReadProgress() = default;
  virtual void SetProgress(int32_t perMille) = 0;
  virtual bool IsStopRequested() = 0;
  // Progress 1000 and the final report.
  virtual void Finish() = 0;
};

// Any operation with SetProgress, IsStopRequested and Finish.
template <typename TOperation>
class TSampleReadProgressAdapter final : public ISampleReadProgress {
 public:
  explicit TSampleReadProgressAdapter(TOperation& operation) : fOperation(operation) {}
  void SetProgress(int32_t perMille) override { fOperation.SetProgress(perMille); }
  bool IsStopRequested() override { return fOperation.IsStopRequested(); }
  void Finish() override { fOperation.Finish(); }

 private:
  TOperation& fOperation;
};

// Reports decoded frames as per-mille progress of the file's frame count and
// answers the user's stop request.
class CLOPDecompressCallback final : public CQLP2DecompressCallback {
 public:
  CLOPDecompressCallback(ISampleReadProgress& operation, int32_t totalFrames)
      : fOperation(operation), fTotal(totalFrames) {}
  bool ReportProgress(uint32_t framesDone) override;

 private:
  ISampleReadProgress& fOperation;
  int32_t fTotal;
};

// An envelope or compressor time of the oldest files (0 ... 127) as the
// index (0 ... 1023) of the nearest time of the envelope table of the rate.
int32_t ConvertOldEnvelopeTime(int32_t value, bool decay, uint32_t outputSampleRateHz);

class CSniporaFile {
 public:
  // XUnsupportedFormat "invalid file type" when the medium holds no
  // slice-loop file; the header's own checks raise their failures. The
  // medium must outlive the object.
  explicit CSniporaFile(NSCorvane::CMedia& media);
  virtual ~CSniporaFile() = default;
  CSniporaFile(const CSniporaFile&) = delete;
  CSniporaFile& operator=(const CSniporaFile&) = delete;

  int32_t GetFileType() const { return fKind; }
  TSoundFormatInfo GetSoundFormat() const { return fFormat; }

  // Adds the file's slices (the sequence knows its wave sample) and sets the
  // sensitivity and gate the file holds.
  void ReadSlices(CSliceSequence& slices);
  void ReadSequencerSettings(CSniporaSequencer& sequencer);
  void ReadDocumentSettings(TSliceFileDocumentSettings& settings);
  // A new sample owned by the caller; the operation, when given, shows the
  // progress, may stop the reading and is finished afterwards.
  CABCWaveSample* ReadSampleData(ISampleReadProgress* operation);

 private:
  [[noreturn]] static void RaiseUnknownKind();

  TSoundFormatInfo fFormat;
  int32_t fKind = kSliceFileNone;
  NSCorvane::CMedia& fMedia;
};
