/*
 * Probes the medium's kind once, at construction, then routes each reading request by that stored
 * kind, either to the QLP2 readers here or to their counterparts for the older kinds. Each QLP2
 * reader opens its own chunk reader at the top group, so no reading state passes from one request
 * to the next. Within a request, chunks of the top group are opened before a nested group is
 * entered. Chunk values then go, mostly through clamps, into the sequencer, slice sequence or
 * settings record; times from version 1.0 files are first converted with the DSP tables of the
 * output rate.
 */
#include "engine/slicefiles/SniporaFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/DSPTables.h"
#include "engine/SliceSequence.h"
#include "engine/SniporaSequencer.h"
#include "engine/WaveSample.h"
#include "engine/slicefiles/OlderSliceFiles.h"
#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/chunks/ChunkFailures.h"
#include "foundation/corvane/chunks/IFF.h"

using NSCorvane::CIFFFileReader;
using NSCorvane::Clamp;
using NSCorvane::CMedia;
using NSCorvane::CPartialMedia;
using NSCorvane::MakeFourCharCode;
using NSCorvane::TVersion;
using NSVorlith::XFormatViolation;
using NSVorlith::XUnsupportedFormat;

namespace {

constexpr uint32_t kHeadID = MakeFourCharCode("HEAD");
constexpr uint32_t kGlobID = MakeFourCharCode("GLOB");
constexpr uint32_t kSnipID = MakeFourCharCode("SNIP");
constexpr uint32_t kSnpxID = MakeFourCharCode("SNPX");
constexpr uint32_t kTrshID = MakeFourCharCode("TRSH");
// Chunk IDs have four characters, so the two trailing spaces belong to the ID.
constexpr uint32_t kEqID = MakeFourCharCode("EQ  ");
constexpr uint32_t kCompID = MakeFourCharCode("COMP");
constexpr uint32_t kSlceID = MakeFourCharCode("SLCE");
constexpr uint32_t kSinfID = MakeFourCharCode("SINF");
constexpr uint32_t kSdatID = MakeFourCharCode("SDAT");

// Builds the word by shifting, so the result does not depend on the host's byte order: bytes 00 00
// 01 02 give 258.
uint32_t WordAt(CMedia& media, int64_t offset) {
  uint8_t b[4];
  media.ReadAt(offset, 4, b);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

int32_t DetectKind(CMedia& media) {
  const int64_t size = media.GetSize();
  // The word at 20 ends at byte 23, hence at least 24 bytes. The fixed offsets also demand that
  // HEAD is the first chunk of the group, with its ID at 12, its size at 16 and its data beginning
  // with the magic at 20.
  if (size > 23 && WordAt(media, 0) == NSCorvane::kIFFCatID && WordAt(media, 8) == kQLP2CatType &&
      WordAt(media, 12) == kHeadID && WordAt(media, 20) == kQLP2HeaderMagic)
    return kSliceFileQLP2;
  if (size > 11 && WordAt(media, 0) == NSCorvane::kIFFFormID && WordAt(media, 8) == kAiffFormType) {
    NSCorvane::CIFFReader reader(media, NSCorvane::kIFFFormID);
    uint32_t chunkSize = 0;
    if (reader.FindChunk(kAiffApplicationChunkID, chunkSize) && chunkSize >= 8) {
      uint8_t b[8];
      if (reader.ReadChunk(kAiffApplicationChunkID, b, 8)) {
        const uint32_t signature =
            (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
        const uint32_t magic = (uint32_t{b[4]} << 24) | (uint32_t{b[5]} << 16) | (uint32_t{b[6]} << 8) | b[7];
        // Signature and magic must belong to the same kind; the signature of one with the magic of
        // the other falls through to kSliceFileNone.
        if (signature == kQlpSignature && magic == kQlpMagic) return kSliceFileQLP;
        if (signature == kSnpSignature && magic == kSnpMagic) return kSliceFileSNP;
      }
    }
  }
  return kSliceFileNone;
}

// Makes a chunk mandatory: a null medium becomes a format violation, so callers dereference the
// result without a test. An optional chunk goes through OpenChunkMedia directly, as SNPX does.
std::unique_ptr<CPartialMedia> OpenChunkOrThrow(CIFFFileReader& reader, uint32_t id) {
  std::unique_ptr<CPartialMedia> media = reader.OpenChunkMedia(id);
  if (!media) NSCorvane::NSChunkDetails::RaiseFormatViolation();
  return media;
}

// The top group of a QLP2 file, entered.
struct TQLP2Reader {
  explicit TQLP2Reader(CMedia& media) : fReader(media, NSCorvane::kIFFBigEndianSizes) {
    fReader.EnterCatOrThrow(kQLP2CatType);
  }
  CIFFFileReader fReader;
};

// The test for 1023 has to come first, because that index is kept as a special value while the
// others are held to 58 ... 749: 20 gives 58, 1022 gives 749, but 1023 stays.
int32_t ApplyDecayRule(int32_t decay) {
  if (decay == 1023) return 1023;
  if (decay <= 57) return 58;
  if (decay > 749) return 749;
  return decay;
}

// Holds the tables of one rate for the length of a lookup.
class CTablesScope {
 public:
  // Acquire and Release are paired through the object's lifetime, so an early return or an
  // exception in the lookup still releases the tables. A copy would release them twice, which is
  // why copying is deleted.
  explicit CTablesScope(uint32_t rate) : fRate(rate) { GetDSPTablesCache().Acquire(rate); }
  ~CTablesScope() { GetDSPTablesCache().Release(fRate); }
  CTablesScope(const CTablesScope&) = delete;
  CTablesScope& operator=(const CTablesScope&) = delete;
  const CDSPTables& Tables() const { return *GetDSPTablesCache().Find(fRate); }

 private:
  uint32_t fRate;
};

TSoundFormatInfo ReadQLP2Header(CMedia& media) {
  TQLP2Reader top(media);
  CIFFFileReader& reader = top.fReader;
  // The partial medium is a temporary that dies at the end of this declaration, so a chunk object
  // has to take all it needs in its constructor.
  CQLP2HeadChunk head(*OpenChunkOrThrow(reader, kHeadID));
  // This chunk and the next are built only for the checks in their constructors; none of their
  // values enter the format.
  CQLP2GeneralInfoChunk general(*OpenChunkOrThrow(reader, kGlobID));
  CQLP2SniporaInfoChunk info(*OpenChunkOrThrow(reader, kSnipID));
  CQLP2SampleInfoChunk sample(*OpenChunkOrThrow(reader, kSinfID));
  // Only the presence of the sample data is tested here; decoding waits for ReadQLP2SampleData.
  OpenChunkOrThrow(reader, kSdatID);
  TSoundFormatInfo format;
  format.fChannels = static_cast<int32_t>(sample.fChannels);
  format.fBitsPerSample = static_cast<int32_t>(sample.fBitDepth);
  format.fSampleRate = static_cast<int32_t>(sample.fSampleRateHz);
  format.fFrameCount = static_cast<int32_t>(sample.fFrameCount);
  format.fInstrument.fLoopMode = kSoundLoopForward;
  format.fInstrument.fLoopStart = static_cast<int32_t>(sample.fLoopStart);
  format.fInstrument.fLoopEnd = static_cast<int32_t>(sample.fLoopEnd);
  return format;
}

void ReadQLP2Slices(CMedia& media, CSliceSequence& slices) {
  TQLP2Reader top(media);
  CIFFFileReader& reader = top.fReader;
  CQLP2SniporaInfoChunk info(*OpenChunkOrThrow(reader, kSnipID));
  CQLP2GeneralInfoChunk general(*OpenChunkOrThrow(reader, kGlobID));
  slices.SetSensitivity(general.fSensitivity);
  slices.SetGate(general.fGate);
  // Entering the slice group moves the reader away from the top group, so SNIP and GLOB are read
  // before this.
  reader.EnterCatOrThrow(kQLP2SliceCatIFFType);
  // Checked before the first slice is added, so a wrong count leaves the sequence without slices
  // from this file, though sensitivity and gate are already set.
  if (reader.CountChunks() != int64_t{general.fSliceCount})
    RaiseQlpFailure<XFormatViolation>("wrong # of chunks in kQLP2SliceCatIFFType cat");
  for (bool more = reader.EnterFirstChunk(); more; more = reader.EnterNextChunk()) {
    const NSCorvane::TIFFChunkInfo& chunk = reader.GetCurrentChunk();
    if (chunk.GetKind() != NSCorvane::kIFFPlainChunk || !chunk.HasID(kSlceID))
      RaiseQlpFailure<XFormatViolation>("wrong chunks header kind in kQLP2SliceCatIFFType cat");
    // All chunks in this group share one ID, so a lookup by ID could not tell them apart; the
    // slice is read from the reader's medium while the loop steps through them.
    CQLP2SliceChunk data(reader.GetMedia());
    int32_t state = CSlice::kStateAutomatic;
    // Locked wins over hidden: flags 0x03 give a locked slice. Selection is independent of both,
    // so 0x05 gives an automatic slice's hidden counterpart only if 0x01 is set, as it is here,
    // and selects it too.
    if (data.fFlags & CQLP2SliceChunk::kLocked) {
      state = CSlice::kStateLocked;
    } else if (data.fFlags & CQLP2SliceChunk::kHidden) {
      state = CSlice::kStateHidden;
    }
    CSlice slice(static_cast<int32_t>(data.fPosition), data.fStrength, state);
    slice.SetSelected((data.fFlags & CQLP2SliceChunk::kSelected) != 0);
    slices.AddSlice(slice);
  }
  // Runs once, after the last slice is in, so it works on the complete sequence.
  slices.Recalculate();
}

void ReadQLP2SequencerSettings(CMedia& media, CSniporaSequencer& sequencer) {
  TQLP2Reader top(media);
  CIFFFileReader& reader = top.fReader;
  CQLP2HeadChunk head(*OpenChunkOrThrow(reader, kHeadID));
  CQLP2GeneralInfoChunk general(*OpenChunkOrThrow(reader, kGlobID));
  sequencer.SetBars(Clamp(general.fBars, 0, 999));
  sequencer.SetBeats(Clamp(general.fBeats, 0, 7));
  sequencer.SetTimeSignature(Clamp(general.fNumerator, 1, 15), Clamp(general.fDenominator, 1, 15));
  // The cast comes before the clamp, so a stored value of 0x80000000 or more turns negative and
  // ends at 20000, not at 450000.
  sequencer.SetTempo(Clamp(static_cast<int32_t>(general.fTempoMilliBpm), 20000, 450000));
  sequencer.SetSilenceSelected(general.fSilenceSelected);
  sequencer.SetGain(static_cast<int16_t>(Clamp(general.fGain, 0, 7943)));
  sequencer.SetPitch(static_cast<int16_t>(Clamp(general.fPitchCents, -2400, 2400)));
  CQLP2SniporaInfoChunk info(*OpenChunkOrThrow(reader, kSnipID));
  sequencer.SetPreviewEnabled(info.fPreviewEnabled);

  const TVersion& version = head.GetFileVersion();
  // Version 1.0 stores times on the old 0 ... 127 scale, 2.0 and later as table indices. For a
  // version matching neither test, the envelope and compressor times of the sequencer are left as
  // they were.
  const bool oldScale = version == TVersion(1, 0);
  const bool currentScale = version >= TVersion(2, 0);
  // Old times become indices into the table of this rate, so the sequencer needs its output rate
  // before the settings are read.
  const auto rate = static_cast<uint32_t>(sequencer.GetOutputSampleRate());
  reader.EnterCatOrThrow(kQLP2DeviceCatType);

  CQLP2TransientShaperDeviceChunk envelope(*OpenChunkOrThrow(reader, kTrshID));
  sequencer.SetEnvelopeEnabled(envelope.fEnabled);
  sequencer.SetEnvelopeStretch(static_cast<int16_t>(Clamp(envelope.fStretchPercent, 0, 100)));
  if (oldScale) {
    // Zero is kept apart because the conversion would make it 4 ms, not necessarily index 0. Other
    // values are halved first: 100 is converted as 50, about 166 ms, and the index found is capped
    // at 520.
    const int32_t attack =
        envelope.fAttack == 0 ? 0 : Clamp(ConvertOldEnvelopeTime(envelope.fAttack / 2, false, rate), 0, 520);
    sequencer.SetEnvelopeAttack(static_cast<int16_t>(attack));
    sequencer.SetEnvelopeDecay(
        static_cast<int16_t>(ApplyDecayRule(ConvertOldEnvelopeTime(envelope.fDecay, true, rate))));
  } else if (currentScale) {
    sequencer.SetEnvelopeAttack(static_cast<int16_t>(Clamp(envelope.fAttack, 0, 520)));
    sequencer.SetEnvelopeDecay(static_cast<int16_t>(ApplyDecayRule(envelope.fDecay)));
  }

  CQLP2EqualizerDeviceChunk eq(*OpenChunkOrThrow(reader, kEqID));
  sequencer.SetEqEnabled(eq.fEnabled);
  // The equalizer bounds all fit int16_t, so clamping has to precede the cast: a low cut of 40000
  // becomes 12000, while casting first would make it negative and yield 15.
  sequencer.SetEqLowCut(static_cast<int16_t>(Clamp(eq.fLowCutHz, 15, 12000)));
  sequencer.SetEqLowFrequency(static_cast<int16_t>(Clamp(eq.fLowFrequencyHz, 20, 3000)));
  sequencer.SetEqLowGain(static_cast<int16_t>(Clamp(eq.fLowGainMilliDb, -18000, 18000)));
  sequencer.SetEqLowQ(static_cast<int16_t>(Clamp(eq.fLowQMilli, 500, 10000)));
  sequencer.SetEqHighFrequency(static_cast<int16_t>(Clamp(eq.fHighFrequencyHz, 1500, 16000)));
  sequencer.SetEqHighGain(static_cast<int16_t>(Clamp(eq.fHighGainMilliDb, -18000, 18000)));
  sequencer.SetEqHighQ(static_cast<int16_t>(Clamp(eq.fHighQMilli, 500, 10000)));
  sequencer.SetEqHighCut(static_cast<int16_t>(Clamp(eq.fHighCutHz, 100, 20000)));

  CQLP2CompressorDeviceChunk compressor(*OpenChunkOrThrow(reader, kCompID));
  sequencer.SetCompressorEnabled(compressor.fEnabled);
  sequencer.SetCompressorThreshold(static_cast<int16_t>(Clamp(compressor.fThreshold, 0, 127)));
  sequencer.SetCompressorRatio(static_cast<int16_t>(Clamp(compressor.fRatio, 0, 127)));
  if (oldScale) {
    const int32_t attack = compressor.fAttack == 0
                               ? 0
                               : Clamp(ConvertOldEnvelopeTime(compressor.fAttack / 3, false, rate), 0, 520);
    sequencer.SetCompressorAttack(static_cast<int16_t>(attack));
    // Old releases of 0 ... 127 are converted as 16 ... 79, so they do not reach the special decay
    // value 127; the index is then held to 134 ... 666.
    sequencer.SetCompressorRelease(static_cast<int16_t>(
        Clamp(ConvertOldEnvelopeTime(compressor.fRelease / 2 + 16, true, rate), 134, 666)));
  } else if (currentScale) {
    sequencer.SetCompressorAttack(static_cast<int16_t>(Clamp(compressor.fAttack, 0, 520)));
    sequencer.SetCompressorRelease(static_cast<int16_t>(Clamp(compressor.fRelease, 134, 666)));
  }
}

void ReadQLP2DocumentSettings(CMedia& media, TSliceFileDocumentSettings& settings) {
  TQLP2Reader top(media);
  CIFFFileReader& reader = top.fReader;
  CQLP2GeneralInfoChunk general(*OpenChunkOrThrow(reader, kGlobID));
  settings.fTransmitAsSlices = general.fTransmitAsSlices;
  CQLP2SniporaInfoChunk info(*OpenChunkOrThrow(reader, kSnipID));
  switch (info.fUnitCode) {
    case CQLP2SniporaInfoChunk::kUnitTime: settings.fRulerUnitCode = 10; break;
    case CQLP2SniporaInfoChunk::kUnitSamples: settings.fRulerUnitCode = 11; break;
    case CQLP2SniporaInfoChunk::kUnitBars: settings.fRulerUnitCode = 12; break;
    // An unknown unit overwrites the caller's default with 0, which the record also takes as time.
    default: settings.fRulerUnitCode = 0; break;
  }
  // This chunk is optional; without it the tool and window fields keep the caller's values. An
  // edit tool above 3 is likewise passed over.
  if (std::unique_ptr<CPartialMedia> extraMedia = reader.OpenChunkMedia(kSnpxID)) {
    CQLP2SniporaExtraInfoChunk extra(*extraMedia);
    if (extra.fEditTool <= 3) settings.fEditToolCode = static_cast<int32_t>(extra.fEditTool);
    settings.fWindowWidth = static_cast<int32_t>(extra.fWindowWidth);
    settings.fWindowHeight = static_cast<int32_t>(extra.fWindowHeight);
    settings.fWindowState = extra.fWindowState;
  }
}

CABCWaveSample* ReadQLP2SampleData(CMedia& media, CQLP2DecompressCallback& callback) {
  TQLP2Reader top(media);
  CIFFFileReader& reader = top.fReader;
  CQLP2SampleInfoChunk info(*OpenChunkOrThrow(reader, kSinfID));
  // A depth code that names none arrives here as 0 and is refused before anything is allocated.
  if (info.fBitDepth != 16 && info.fBitDepth != 24) RaiseQlpFailure<XUnsupportedFormat>("unknown bit depth");
  std::unique_ptr<CPartialMedia> data = OpenChunkOrThrow(reader, kSdatID);
  // Every sample's code ends in a 1 bit, so a stream holds at most 32 samples
  // per word: a longer sample could only run out of data. Refusing it here
  // keeps a damaged header from allocating what the file cannot fill.
  const int64_t samples = int64_t{info.fFrameCount} * info.fChannels;
  // Whole words only, as the decoder reads them: 4000 bytes are 1000 words, at most 32000 samples
  // or 16000 stereo frames. The product is formed in 64 bits so that a huge frame count cannot
  // wrap below the limit.
  if (samples > data->GetSize() / 4 * 32)
    NSVorlith::RaiseWithMessage<NSVorlith::NSVorlithDetails::XStdDomainError>("bad format");
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSampleToFill(
      info.fSampleRateHz, static_cast<int32_t>(info.fFrameCount), info.fChannels == 2, info.fBitDepth));
  sample->SetLoop(2, info.fLoopStart, info.fLoopEnd);
  // Constructing this object does the decoding. The sample stays in its unique_ptr until that is
  // done, so a failure in the stream frees it.
  CQLP2SampleDataChunk decode(*data, *sample, callback);
  return sample.release();
}

}  // namespace

bool CLOPDecompressCallback::ReportProgress(uint32_t framesDone) {
  // Held to the int32_t maximum so that the cast cannot go negative; 11025 frames of 44100 then
  // report 250.
  const auto done = static_cast<int32_t>(std::min<uint32_t>(framesDone, std::numeric_limits<int32_t>::max()));
  // A loop of no frames has nothing to report but its start.
  const int32_t progress = fTotal > 0 ? NSCorvane::MulDivSaturated(done, 1000, fTotal) : 0;
  fOperation.SetProgress(progress);
  return fOperation.IsStopRequested();
}

// Undoes the old time law, 4 ms times 1.1 to the power value * 100 / 128, then searches the table
// for the nearest time: 0 means 4 ms, 64 about 470 ms.
int32_t ConvertOldEnvelopeTime(int32_t value, bool decay, uint32_t outputSampleRateHz) {
  if (decay && value == 127) return 1023;
  const auto f = static_cast<float>(value * 0.0078125);
  const auto t = static_cast<float>(std::pow(1.1, static_cast<double>(f) * 100.0) * 4.0);
  CTablesScope scope(outputSampleRateHz);
  const CDSPTables& tables = scope.Tables();
  // Besides answering short times, this makes sure that entry k - 1 exists and lies below t in the
  // search that follows.
  if (t <= tables.GetEnvelopeTimeMs(0)) return 0;
  // The search relies on rising table times and stops at the last index without comparing it, so a
  // time beyond the table gets that index.
  int32_t k = 1;
  while (k < CDSPTables::kTableSize - 1 && !(t <= tables.GetEnvelopeTimeMs(k))) ++k;
  const float above = tables.GetEnvelopeTimeMs(k) - t;
  const float below = t - tables.GetEnvelopeTimeMs(k - 1);
  // With neighbours at 10 and 14 ms, 11 ms takes the lower index; 12 ms is a tie and takes the
  // higher.
  return above > below ? k - 1 : k;
}

int32_t GetSliceFileKind(CMedia& media) {
  const int64_t position = media.GetPosition();
  int32_t kind = kSliceFileNone;
  try {
    kind = DetectKind(media);
  } catch (...) {
    kind = kSliceFileNone;
  }
  // The catch falls through to here, so the position is restored after a failed test too.
  media.SetPosition(position);
  return kind;
}

bool IsSliceLoopFile(CMedia& media) { return GetSliceFileKind(media) != kSliceFileNone; }

// The kind is found from the parameter, not from fMedia: members are initialised in declaration
// order, and fMedia comes after fKind, so it is not yet bound.
CSniporaFile::CSniporaFile(CMedia& media) : fKind(GetSliceFileKind(media)), fMedia(media) {
  switch (fKind) {
    case kSliceFileQLP2: fFormat = ReadQLP2Header(fMedia); break;
    case kSliceFileQLP: fFormat = ReadQlpHeader(fMedia); break;
    case kSliceFileSNP: fFormat = ReadSnpHeader(fMedia); break;
    default: RaiseQlpFailure<XUnsupportedFormat>("invalid file type");
  }
}

// The constructor lets only the three known kinds through, so this guards a kind added there
// without a branch in the readers. Being noreturn, it also spares the lambda in ReadSampleData a
// return value.
void CSniporaFile::RaiseUnknownKind() { RaiseQlpFailure<XUnsupportedFormat>("unknown file type"); }

void CSniporaFile::ReadSlices(CSliceSequence& slices) {
  switch (fKind) {
    case kSliceFileQLP2: ReadQLP2Slices(fMedia, slices); break;
    case kSliceFileQLP: ReadQlpSlices(fMedia, slices); break;
    case kSliceFileSNP: ReadSnpSlices(fMedia, slices); break;
    default: RaiseUnknownKind();
  }
}

void CSniporaFile::ReadSequencerSettings(CSniporaSequencer& sequencer) {
  switch (fKind) {
    case kSliceFileQLP2: ReadQLP2SequencerSettings(fMedia, sequencer); break;
    case kSliceFileQLP: ReadQlpSequencerSettings(fMedia, sequencer); break;
    case kSliceFileSNP: ReadSnpSequencerSettings(fMedia, sequencer); break;
    default: RaiseUnknownKind();
  }
}

void CSniporaFile::ReadDocumentSettings(TSliceFileDocumentSettings& settings) {
  switch (fKind) {
    case kSliceFileQLP2: ReadQLP2DocumentSettings(fMedia, settings); break;
    // Nothing is read for this kind, so the record keeps the caller's defaults.
    case kSliceFileQLP: break;
    case kSliceFileSNP: ReadSnpDocumentSettings(fMedia, settings); break;
    default: RaiseUnknownKind();
  }
}

CABCWaveSample* CSniporaFile::ReadSampleData(ISampleReadProgress* operation) {
  auto read = [this](CQLP2DecompressCallback& callback) -> CABCWaveSample* {
    switch (fKind) {
      case kSliceFileQLP2: return ReadQLP2SampleData(fMedia, callback);
      case kSliceFileQLP: return ReadQlpSampleData(fMedia, callback);
      case kSliceFileSNP: return ReadSnpSampleData(fMedia, callback);
      default: RaiseUnknownKind();
    }
  };
  // Without an operation the base callback is used, which never asks the decoder to stop.
  if (!operation) {
    CQLP2DecompressCallback quiet;
    return read(quiet);
  }
  CLOPDecompressCallback callback(*operation, fFormat.fFrameCount);
  // The sample is owned here while Finish runs, so an exception from Finish frees it. If the read
  // itself throws, Finish is not called.
  std::unique_ptr<CABCWaveSample> sample(read(callback));
  operation->Finish();
  return sample.release();
}
