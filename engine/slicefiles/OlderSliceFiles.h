// The older slice files: AIFF files whose application chunk holds the
// program's data. A QLP file stores the slices' sounds one after another with
// their musical positions; an SNP file the whole loop with its slice points
// and the loop of its instrument chunk. Both are 16-bit mono. Nothing writes
// them any more.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/corvane/SoundFormatInfo.h"
#include "foundation/corvane/chunks/IFF.h"

class CABCWaveSample;
class CQLP2DecompressCallback;
class CSliceSequence;
class CSniporaSequencer;
struct TSliceFileDocumentSettings;

constexpr uint32_t kAiffFormType = NSCorvane::MakeFourCharCode("AIFF");
constexpr uint32_t kAiffApplicationChunkID = NSCorvane::MakeFourCharCode("APPL");
constexpr uint32_t kQlpSignature = NSCorvane::MakeFourCharCode("QLP ");
constexpr uint32_t kSnpSignature = NSCorvane::MakeFourCharCode("Snip");
constexpr uint32_t kQlpMagic = 0xD1D1D1DA;
constexpr uint32_t kSnpMagic = 0xD1DADED0;
// Bytes read after the signature: room for 1000 slices in either record.
constexpr int64_t kQlpRecordLimit = 13016;
constexpr int64_t kSnpRecordLimit = 8160;
constexpr int32_t kQlpTicksPerBeat = 960;

struct TQlpSliceRecord {
  uint32_t fDataStart = 0;  // first frame of the sound in the sound data
  uint32_t fLength = 0;     // frames
  uint32_t fPosition = 0;   // ticks
};

struct TQlpApplicationRecord {
  uint8_t fMajorVersion = 0;
  uint8_t fMinorVersion = 0;
  uint32_t fLoopTicks = 0;
  uint32_t fTempoMilliBpm = 0;
  std::vector<TQlpSliceRecord> fSlices;
};

struct TSnpSliceEntry {
  bool fSelected = false;
  uint8_t fState = 0;  // 0 automatic, 1 hidden, 2 locked
  uint32_t fPosition = 0;
  int16_t fStrength = 0;
};

struct TSnpApplicationRecord {
  uint8_t fMajorVersion = 0;
  uint8_t fMinorVersion = 0;
  uint8_t fNumerator = 0;
  uint8_t fDenominator = 0;
  uint16_t fBars = 0;
  uint8_t fBeats = 0;
  uint32_t fTempoMilliBpm = 0;
  bool fTransmitAsSlices = false;
  bool fSilenceSelected = false;
  bool fTempoGiven = false;
  uint16_t fStretchIndex = 0;  // 0 ... 13
  uint16_t fSensitivityTimes10 = 0;
  std::vector<TSnpSliceEntry> fSlices;
};

// Envelope stretch in percent of an SNP stretch index (0 ... 13).
int32_t GetSnpStretchPercent(int32_t index);

// ---- The AIFF reader both kinds share.

// Channels, bits, rate, frame count, and the loop of the instrument chunk.
TSoundFormatInfo ReadAiffSoundFormat(NSCorvane::CMedia& media);
// Positions the reader's medium at the first sample of the sound data and
// answers the whole frames it holds there (at least the format's count).
int64_t OpenAiffSoundData(NSCorvane::CIFFReader& reader, const TSoundFormatInfo& format);
// frameCount frames at the medium's position, as floats in 24-bit units.
void ReadAiffSampleFrames(NSCorvane::CMedia& media, int32_t frameCount, int32_t channels, int32_t bits,
                          float* destination);
// The application chunk's signature and at most limit bytes after it; false
// when the file has none.
bool ReadAiffApplicationChunk(NSCorvane::CIFFReader& reader, int64_t limit, uint32_t& signature,
                              std::vector<uint8_t>& data);

TQlpApplicationRecord ReadQlpApplicationRecord(NSCorvane::CMedia& media);
TSnpApplicationRecord ReadSnpApplicationRecord(NSCorvane::CMedia& media);
// Frames per tick of a QLP loop.
double ComputeQlpFramesPerTick(const TQlpApplicationRecord& record);

// ---- The QLP and SNP branches of the slice-loop file reader.

TSoundFormatInfo ReadQlpHeader(NSCorvane::CMedia& media);
void ReadQlpSlices(NSCorvane::CMedia& media, CSliceSequence& slices);
void ReadQlpSequencerSettings(NSCorvane::CMedia& media, CSniporaSequencer& sequencer);
CABCWaveSample* ReadQlpSampleData(NSCorvane::CMedia& media, CQLP2DecompressCallback& callback);

TSoundFormatInfo ReadSnpHeader(NSCorvane::CMedia& media);
void ReadSnpSlices(NSCorvane::CMedia& media, CSliceSequence& slices);
void ReadSnpSequencerSettings(NSCorvane::CMedia& media, CSniporaSequencer& sequencer);
void ReadSnpDocumentSettings(NSCorvane::CMedia& media, TSliceFileDocumentSettings& settings);
CABCWaveSample* ReadSnpSampleData(NSCorvane::CMedia& media, CQLP2DecompressCallback& callback);
