// The chunks of a QLP2 slice-loop file, one class per chunk. Each is built
// from the medium of its chunk's data, reads its fields big-endian in file
// order and checks them; afterwards it only holds the values.
#pragma once

#include <cstdint>

#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/chunks/ABCFormat.h"
#include "foundation/corvane/files/Version.h"
#include "foundation/vorlith/Vorlith.h"

class CABCWaveSample;

// Failures of the slice-loop readers carry this target-object type.
inline constexpr const char* kQlpFileTargetType = "qlp_file";

constexpr uint32_t kQLP2HeaderMagic = 0x490CF18D;

class CQLP2HeadChunk final : public NSCorvane::CABCFormat {
 public:
  explicit CQLP2HeadChunk(NSCorvane::CMedia& media);
  void WriteTo(NSCorvane::CMedia&) const override {}
  const NSCorvane::TVersion& GetFileVersion() const { return fVersion; }
  const TUTF16String& GetText() const { return fText; }

 private:
  NSCorvane::TVersion fVersion;
  TUTF16String fText;
};

class CQLP2GeneralInfoChunk final : public NSCorvane::CABCFormat {
 public:
  explicit CQLP2GeneralInfoChunk(NSCorvane::CMedia& media);
  void WriteTo(NSCorvane::CMedia&) const override {}

  uint32_t fSliceCount = 0;
  uint16_t fBars = 0;
  uint8_t fBeats = 0;
  uint8_t fNumerator = 0;
  uint8_t fDenominator = 0;
  uint8_t fSensitivity = 0;
  uint16_t fGate = 0;
  uint16_t fGain = 0;
  int16_t fPitchCents = 0;
  uint32_t fTempoMilliBpm = 0;
  bool fTransmitAsSlices = false;
  bool fSilenceSelected = false;
};

class CQLP2SniporaInfoChunk final : public NSCorvane::CABCFormat {
 public:
  // Internal codes of the grid/unit byte.
  static constexpr int32_t kUnitTime = 93;
  static constexpr int32_t kUnitSamples = 94;
  static constexpr int32_t kUnitBars = 95;
  static constexpr int32_t kUnitNone = 96;

  explicit CQLP2SniporaInfoChunk(NSCorvane::CMedia& media);
  void WriteTo(NSCorvane::CMedia&) const override {}

  NSCorvane::TVersion fVersion;
  bool fPreviewEnabled = false;
  int32_t fUnitCode = kUnitNone;
  uint32_t fExportedSize = 0;
  uint32_t fFurtherValue = 0;
};

class CQLP2SniporaExtraInfoChunk final : public NSCorvane::CABCFormat {
 public:
  explicit CQLP2SniporaExtraInfoChunk(NSCorvane::CMedia& media);
  void WriteTo(NSCorvane::CMedia&) const override {}

  NSCorvane::TVersion fVersion;
  uint32_t fEditTool = 0;
  uint32_t fWindowWidth = 0;
  uint32_t fWindowHeight = 0;
  bool fWindowState = false;
};

class CQLP2TransientShaperDeviceChunk final : public NSCorvane::CABCFormat {
 public:
  explicit CQLP2TransientShaperDeviceChunk(NSCorvane::CMedia& media);
  void WriteTo(NSCorvane::CMedia&) const override {}

  bool fEnabled = false;
  uint16_t fAttack = 0;
  uint16_t fDecay = 0;
  uint16_t fStretchPercent = 0;
};

class CQLP2EqualizerDeviceChunk final : public NSCorvane::CABCFormat {
 public:
  explicit CQLP2EqualizerDeviceChunk(NSCorvane::CMedia& media);
  void WriteTo(NSCorvane::CMedia&) const override {}

  bool fEnabled = false;
  uint16_t fLowCutHz = 0;
  uint16_t fLowFrequencyHz = 0;
  int16_t fLowGainMilliDb = 0;
  uint16_t fLowQMilli = 0;
  uint16_t fHighFrequencyHz = 0;
  int16_t fHighGainMilliDb = 0;
  uint16_t fHighQMilli = 0;
  uint16_t fHighCutHz = 0;
};

class CQLP2CompressorDeviceChunk final : public NSCorvane::CABCFormat {
 public:
  explicit CQLP2CompressorDeviceChunk(NSCorvane::CMedia& media);
  void WriteTo(NSCorvane::CMedia&) const override {}

  bool fEnabled = false;
  uint16_t fThreshold = 0;
  uint16_t fRatio = 0;
  uint16_t fAttack = 0;
  uint16_t fRelease = 0;
};

class CQLP2SliceChunk final : public NSCorvane::CABCFormat {
 public:
  static constexpr uint8_t kHidden = 0x01;
  static constexpr uint8_t kLocked = 0x02;
  static constexpr uint8_t kSelected = 0x04;

  explicit CQLP2SliceChunk(NSCorvane::CMedia& media);
  void WriteTo(NSCorvane::CMedia&) const override {}

  uint32_t fPosition = 0;
  uint32_t fLength = 0;
  int16_t fStrength = 0;
  uint8_t fFlags = 0;
};

class CQLP2SampleInfoChunk final : public NSCorvane::CABCFormat {
 public:
  CQLP2SampleInfoChunk(uint32_t channels, uint32_t bitDepth, uint32_t sampleRateHz, uint32_t frameCount,
                       uint32_t loopStart, uint32_t loopEnd);
  explicit CQLP2SampleInfoChunk(NSCorvane::CMedia& media);
  // The 18 bytes of the chunk.
  void WriteTo(NSCorvane::CMedia& media) const override;

  uint32_t fChannels = 0;
  uint32_t fBitDepth = 0;  // 0 for a depth code that names none
  uint32_t fSampleRateHz = 0;
  uint32_t fFrameCount = 0;
  uint32_t fLoopStart = 0;
  uint32_t fLoopEnd = 0;
};

// Reports decoding progress; answers true to stop. The base never stops.
class CQLP2DecompressCallback {
 public:
  virtual ~CQLP2DecompressCallback() = default;
  virtual bool ReportProgress(uint32_t framesDone);
};

class CQLP2SampleDataChunk {
 public:
  static constexpr int32_t kBlockFrames = 1048576;

  // Decodes the chunk's VELQ stream into the sample, which already has the
  // frame count, channels and bit depth of the file's sample information.
  CQLP2SampleDataChunk(NSCorvane::CMedia& media, CABCWaveSample& sample, CQLP2DecompressCallback& callback);
};

// Raises the given class with a message and the "qlp_file" target type.
template <typename TException>
[[noreturn]] void RaiseQlpFailure(const char* message) {
  NSVorlith::RaiseException(NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody())
                                .SetException(TException(message))
                                .SetTargetObjectType(kQlpFileTargetType));
}
