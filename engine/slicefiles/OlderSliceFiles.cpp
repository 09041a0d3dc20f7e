/*
 * Reads QLP and SNP loops, two AIFF-based formats whose slices and musical settings sit in an
 * application chunk. Each entry point parses what it needs from the media again, so calls share
 * nothing but the media and its position. A QLP record places separate sounds at tick positions: a
 * frames-per-tick scale is derived from them, and the loop is assembled sound by sound. An SNP
 * record gives positions directly in frames, and its sound data is one continuous loop. Damaged or
 * unsupported input ends in an exception, except for the optional instrument data, which is then
 * treated as absent.
 */
#include "engine/slicefiles/OlderSliceFiles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "engine/SliceSequence.h"
#include "engine/SniporaSequencer.h"
#include "engine/WaveSample.h"
#include "engine/slicefiles/QLP2Chunks.h"
#include "engine/slicefiles/SniporaFile.h"
#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/chunks/ChunkFailures.h"
#include "foundation/vorlith/Vorlith.h"

using NSCorvane::CIFFReader;
using NSCorvane::CMedia;
using NSCorvane::MakeFourCharCode;
using NSCorvane::NSChunkDetails::RaiseFormatViolation;
using NSVorlith::XFormatViolation;
using NSVorlith::XUnsupportedFormat;

namespace {

constexpr uint32_t kCommID = MakeFourCharCode("COMM");
constexpr uint32_t kSsndID = MakeFourCharCode("SSND");
constexpr uint32_t kInstID = MakeFourCharCode("INST");
constexpr uint32_t kMarkID = MakeFourCharCode("MARK");
constexpr uint32_t kNoneCompression = MakeFourCharCode("NONE");
constexpr int32_t kQlpTicksPerBar = 4 * kQlpTicksPerBeat;
// Twice a loop's frame count must stay a signed 32-bit number.
constexpr int64_t kQlpMaxLoopFrames = int64_t{1} << 30;

uint16_t BigEndian16(const uint8_t* b) { return static_cast<uint16_t>((b[0] << 8) | b[1]); }
// The bytes are widened to unsigned before shifting, so a first byte of 0x80 or more does not
// shift into the sign bit of an int.
uint32_t BigEndian32(const uint8_t* b) {
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// Big-endian fields of an application record; a field past the bytes that
// were read is a format violation, so no count in a record reaches past it.
class CRecordReader {
 public:
  // Keeps a reference, so the vector must outlive the reader and must not be resized while it is
  // in use.
  explicit CRecordReader(const std::vector<uint8_t>& data) : fData(data) {}
  void Seek(size_t offset) { fPosition = offset; }
  uint8_t U8() { return *Take(1); }
  uint16_t U16() { return BigEndian16(Take(2)); }
  uint32_t U32() { return BigEndian32(Take(4)); }
  // Seek does not check its offset. A position past the end counts as zero bytes remaining instead
  // of wrapping around, and the next read then raises.
  size_t Remaining() const { return fPosition < fData.size() ? fData.size() - fPosition : 0; }

 private:
  // Checks before it moves, so a failed read leaves the position unchanged. The returned pointer
  // refers to the record's own bytes.
  const uint8_t* Take(size_t count) {
    if (Remaining() < count) RaiseFormatViolation();
    const uint8_t* p = fData.data() + fPosition;
    fPosition += count;
    return p;
  }
  const std::vector<uint8_t>& fData;
  size_t fPosition = 0;
};

struct TMarker {
  int16_t fID;
  uint32_t fPosition;
};

// False when the marker chunk cannot be read or is shorter than its markers.
bool ReadMarkers(CIFFReader& reader, uint32_t size, std::vector<TMarker>& markers) {
  CMedia& media = reader.GetMedia();
  // The claimed size is compared with what the media still holds before anything is allocated, and
  // two bytes are needed for the marker count.
  if (int64_t{size} > media.GetSize() - media.GetPosition() || size < 2) return false;
  std::vector<uint8_t> data(size);
  media.Read(size, data.data());
  const size_t count = BigEndian16(data.data());
  size_t at = 2;
  for (size_t i = 0; i < count; ++i) {
    // A marker takes at least 7 bytes: 2 for the ID, 4 for the position and 1 for the name length.
    // As the checks keep at from passing size, the unsigned subtraction cannot wrap.
    if (size - at < 7) return false;
    const uint8_t* m = data.data() + at;
    size_t length = 7 + m[6];
    // Markers are padded to an even length: a 4-character name gives 7 + 4 = 11, rounded up to 12,
    // and an empty name gives 8.
    length += length & 1;
    if (size - at < length) return false;
    markers.push_back({static_cast<int16_t>(BigEndian16(m)), BigEndian32(m + 2)});
    at += length;
  }
  return true;
}

// With duplicate IDs the first marker wins. The pointer leads into the vector and holds until that
// changes; null means no such marker.
const TMarker* FindMarker(const std::vector<TMarker>& markers, int16_t id) {
  for (const TMarker& m : markers)
    if (m.fID == id) return &m;
  return nullptr;
}

// The loop and keys of the instrument chunk; an instrument part that cannot
// be read or fails its checks counts as absent.
TSoundInstrumentInfo ReadAiffInstrument(CIFFReader& reader, int32_t frameCount) {
  const TSoundInstrumentInfo absent;
  uint32_t size = 0;
  if (!reader.FindChunk(kInstID, size) || size < 20) return absent;
  uint8_t b[20];
  {
    CMedia& media = reader.GetMedia();
    if (media.GetSize() - media.GetPosition() < 20) return absent;
    media.Read(20, b);
  }
  TSoundInstrumentInfo info;
  // Notes and velocities are read as signed bytes, so values of 128 and above turn negative and
  // fail the check below.
  const auto baseNote = static_cast<int8_t>(b[0]);
  // The byte is given its sign before clamping: 0xC0 is -64 and becomes -50.
  const auto detune = static_cast<int8_t>(std::clamp<int>(static_cast<int8_t>(b[1]), -50, 50));
  const auto lowNote = static_cast<int8_t>(b[2]);
  const auto highNote = static_cast<int8_t>(b[3]);
  const auto lowVelocity = static_cast<int8_t>(b[4]);
  const auto highVelocity = static_cast<int8_t>(b[5]);
  const uint16_t sustainMode = BigEndian16(b + 8);
  const auto sustainBegin = static_cast<int16_t>(BigEndian16(b + 10));
  const auto sustainEnd = static_cast<int16_t>(BigEndian16(b + 12));
  const uint16_t releaseMode = BigEndian16(b + 14);
  // A bad field here discards the whole instrument, including its keys. The release mode is
  // checked but not kept.
  if (sustainMode >= 3 || releaseMode > 2 || baseNote < 0 || lowNote < 0 || highNote < 0 || lowVelocity < 0 ||
      highVelocity < 0)
    return absent;
  info.fBaseNote = baseNote;
  info.fDetune = detune;
  info.fLowNote = lowNote;
  info.fHighNote = highNote;
  info.fBaseNotePresent = true;
  info.fKeyRangePresent = true;

  int64_t start = 0;
  int64_t end = 0;
  // A negative marker ID means no loop is looked up. Start and end then stay 0, and the range
  // check at the end sets the mode to none while keeping the keys.
  if (sustainBegin >= 0 && sustainEnd >= 0) {
    std::vector<TMarker> markers;
    uint32_t markSize = 0;
    const bool hasMarks = reader.FindChunk(kMarkID, markSize);
    if (sustainMode == 1 || sustainMode == 2) {
      if (!hasMarks) {
        // Without a marker chunk, two positive IDs point at nothing and the instrument is dropped.
        // If either ID is 0, the keys survive without a loop.
        if (sustainBegin > 0 && sustainEnd > 0) return absent;
      } else {
        if (!ReadMarkers(reader, markSize, markers)) return absent;
        const TMarker* begin = FindMarker(markers, sustainBegin);
        const TMarker* finish = FindMarker(markers, sustainEnd);
        // A positive ID must be found. An ID of 0 may be missing, which merely leaves the
        // instrument without a loop.
        if ((!begin && sustainBegin > 0) || (!finish && sustainEnd > 0)) return absent;
        if (begin && finish) {
          info.fLoopMode = kSoundLoopForward;
          info.fAlternating = sustainMode == 2 ? 1 : 0;
          start = begin->fPosition;
          end = finish->fPosition;
        }
      }
    } else if (hasMarks && ReadMarkers(reader, markSize, markers)) {
      // With sustain mode 0 the markers describe a region, not a playing loop. It is optional, so
      // unreadable or missing markers do not cost the instrument its keys.
      const TMarker* begin = FindMarker(markers, sustainBegin);
      const TMarker* finish = FindMarker(markers, sustainEnd);
      if (begin && finish) {
        info.fLoopMode = kSoundLoopMarkedRegion;
        start = begin->fPosition;
        end = finish->fPosition;
      }
    }
  }
  // Markers past the sound are pulled to its end. With 1000 frames, a loop of 1200 to 1500 becomes
  // 1000 to 1000, which is empty and so counts as no loop.
  start = std::clamp<int64_t>(start, 0, frameCount);
  end = std::clamp<int64_t>(end, 0, frameCount);
  if (start >= end) {
    info.fLoopMode = kSoundLoopNone;
    info.fAlternating = 0;
    start = end = 0;
  }
  info.fLoopStart = static_cast<int32_t>(start);
  info.fLoopEnd = static_cast<int32_t>(end);
  return info;
}

// Frames of a tick position, truncated, held far below any overflow.
int64_t TicksToFrames(uint32_t ticks, double scale) {
  const double frames = static_cast<double>(ticks) * scale;
  // The negated comparison also catches NaN. The replacement value leaves callers room to add
  // lengths to it in 64 bits.
  if (!(frames < 4.0e18)) return std::numeric_limits<int64_t>::max() / 4;
  return static_cast<int64_t>(frames);
}

// The longest loop a file may claim, so that the memory it makes the reader
// take stays bounded by what it holds: the sounds its records place (each no
// longer than the file could hold as 16-bit frames) plus 48 seconds of
// silence after them (four bars at 20 BPM, the slowest tempo) at the file's
// rate, held to 192 kHz.
int64_t QlpLoopFrameLimit(const TQlpApplicationRecord& record, const TSoundFormatInfo& format,
                          int64_t fileBytes) {
  constexpr int64_t kSilenceSeconds = 48;
  constexpr int64_t kHighestRate = 192000;
  const int64_t soundLimit = std::max<int64_t>(0, fileBytes / 2);
  const std::vector<TQlpSliceRecord>& slices = record.fSlices;
  int64_t sounds = 0;
  // Of several records at one position only the last counts, the same choice ReadQlpSampleData
  // makes when it places the sounds. In a file of 100000 bytes a sound counts for at most 50000
  // frames, so lengths of 30000 and 80000 add up to 80000.
  for (size_t i = 0; i < slices.size(); ++i)
    if (i + 1 == slices.size() || slices[i + 1].fPosition != slices[i].fPosition)
      sounds += std::min<int64_t>(slices[i].fLength, soundLimit);
  // The clamp keeps a huge claimed rate from raising the limit: the silence adds at most 48 *
  // 192000 = 9216000 frames.
  return sounds + kSilenceSeconds * std::clamp<int64_t>(format.fSampleRate, 0, kHighestRate);
}

int32_t QlpLoopFrames(const TQlpApplicationRecord& record, double scale, const TSoundFormatInfo& format,
                      int64_t fileBytes) {
  // Both limits are checked in 64 bits, which makes the narrowing at the end lossless. The result
  // can be 0, for instance when the record claims no ticks.
  const int64_t frames = TicksToFrames(record.fLoopTicks, scale);
  if (frames >= kQlpMaxLoopFrames || frames > QlpLoopFrameLimit(record, format, fileBytes))
    RaiseQlpFailure<XFormatViolation>("wrong fExportedSize in file info");
  return static_cast<int32_t>(frames);
}

int32_t ToFramePosition(int64_t frames) {
  // Positions too large for 32 bits stop at the maximum instead of wrapping to negative ones.
  return static_cast<int32_t>(std::min<int64_t>(frames, std::numeric_limits<int32_t>::max()));
}

// Later code relies on this: it seeks two bytes per frame and reads a single channel.
void RequireSixteenBitMono(const TSoundFormatInfo& format, const char* message) {
  if (format.fBitsPerSample != 16 || format.fChannels != 1) RaiseQlpFailure<XFormatViolation>(message);
}

// The SNP loop: it must exist and lie inside the sound.
void CheckSnpLoop(TSoundFormatInfo& format) {
  // Changes its argument: any loop that is present, even a marked region, becomes a forward loop.
  // The end is exclusive, so it may equal the frame count.
  TSoundInstrumentInfo& loop = format.fInstrument;
  if (loop.fLoopMode == kSoundLoopNone) RaiseQlpFailure<XFormatViolation>("invalid loop mode");
  loop.fLoopMode = kSoundLoopForward;
  if (loop.fLoopStart < 0 || loop.fLoopStart >= loop.fLoopEnd || loop.fLoopEnd > format.fFrameCount)
    RaiseQlpFailure<XFormatViolation>("invalid loop points");
}

void ReportOrStop(CQLP2DecompressCallback& callback, int64_t frames) {
  const auto done =
      static_cast<uint32_t>(std::clamp<int64_t>(frames, 0, std::numeric_limits<int32_t>::max()));
  // A true answer from the callback means cancel and is turned into an exception, which unwinds
  // through the readers and frees a half-filled sample.
  if (callback.ReportProgress(done)) NSVorlith::RaiseWithMessage<NSVorlith::XAbort>("callback cancelled");
}

}  // namespace

int32_t GetSnpStretchPercent(int32_t index) {
  static constexpr int32_t kFactors[14] = {1000, 1050, 1100, 1150, 1200, 1250, 1300,
                                           1400, 1500, 1600, 1700, 1800, 1900, 2000};
  // Out-of-range indices take the nearest table entry. The factor is in thousandths: index 1 gives
  // (1050 - 1000 + 9) / 10 = 5 percent, index 0 gives 0 and index 13 gives 100.
  const int32_t factor = kFactors[std::clamp(index, 0, 13)];
  return std::clamp((factor - 1000 + 9) / 10, 0, 100);
}

TSoundFormatInfo ReadAiffSoundFormat(CMedia& media) {
  CIFFReader reader(media, NSCorvane::kIFFFormID);
  uint32_t size = 0;
  // The short form of the chunk needs 18 bytes: channels, frame count, sample width and a ten-byte
  // extended sample rate.
  if (!reader.FindChunk(kCommID, size) || size <= 17) RaiseFormatViolation();
  // The long form carries a compression type; a chunk too short for it (19
  // to 21 bytes) fails the bounded read instead of reading the next chunk.
  uint8_t comm[22];
  const int64_t length = size > 18 ? 22 : 18;
  reader.ReadChunk(kCommID, comm, length);

  TSoundFormatInfo format;
  format.fChannels = static_cast<int16_t>(BigEndian16(comm));
  // A count of 2^31 or more turns negative in this cast and is refused by the check below.
  format.fFrameCount = static_cast<int32_t>(BigEndian32(comm + 2));
  format.fBitsPerSample = static_cast<int16_t>(BigEndian16(comm + 6));
  format.fSampleRate = NSCorvane::ExtendedToInt32(comm + 8);
  if (format.fChannels < 1 || format.fFrameCount < 0 || format.fSampleRate < 1) RaiseFormatViolation();
  // The short form names no compression and is taken as plain PCM; the long form must say so
  // explicitly.
  if (length == 22 && BigEndian32(comm + 18) != kNoneCompression)
    NSCorvane::NSChunkDetails::RaiseEmpty<XUnsupportedFormat>();
  // Keep this list in step with ReadAiffSampleFrames, which must know how many bytes each width
  // takes.
  switch (format.fBitsPerSample) {
    case 8:
    case 16:
    case 20:
    case 22:
    case 24: break;
    default: NSCorvane::NSChunkDetails::RaiseEmpty<XUnsupportedFormat>();
  }
  format.fInstrument = ReadAiffInstrument(reader, format.fFrameCount);
  return format;
}

// Leaves the media at the first sample frame and returns how many whole frames the chunk really
// holds, which may be more than the header's count.
int64_t OpenAiffSoundData(CIFFReader& reader, const TSoundFormatInfo& format) {
  uint32_t size = 0;
  if (!reader.FindChunk(kSsndID, size)) RaiseFormatViolation();
  CMedia& media = reader.GetMedia();
  const int64_t chunkData = media.GetPosition();
  // A chunk that claims more than the file holds holds only what is there.
  const int64_t available = std::min<int64_t>(size, media.GetSize() - chunkData);
  if (available < 8) RaiseFormatViolation();
  const uint32_t offset = media.ReadBigEndian32();
  media.ReadBigEndian32();  // block size
  // An offset larger than the chunk makes this negative, and the comparison below then fails even
  // for a sound of zero frames. For example, 108 available bytes and offset 0 leave 100 bytes, or
  // 50 frames of 16-bit mono.
  const int64_t soundBytes = available - 8 - int64_t{offset};
  const int64_t bytesPerFrame = format.GetBytesPerFrame();
  if (soundBytes < bytesPerFrame * format.fFrameCount) RaiseFormatViolation();
  media.SetPosition(chunkData + 8 + offset);
  return soundBytes / bytesPerFrame;
}

// Reads from the current media position and writes interleaved values on the 24-bit integer scale,
// not -1 to 1: the 16-bit value -32768 becomes -8388608. The destination must have room for
// frameCount * channels floats.
void ReadAiffSampleFrames(CMedia& media, int32_t frameCount, int32_t channels, int32_t bits,
                          float* destination) {
  int bytesPerValue = 0;
  switch (bits) {
    case 8: bytesPerValue = 1; break;
    case 16: bytesPerValue = 2; break;
    // Widths of 20 and 22 bits are stored in three bytes and read as 24-bit values.
    case 20:
    case 22:
    case 24: bytesPerValue = 3; break;
    default: RaiseQlpFailure<XFormatViolation>("bad bytes/frame");
  }
  constexpr int64_t kBlockValues = 2048;
  // Sized for the widest case, three bytes per value, so a full block fits whatever the sample
  // width.
  uint8_t buffer[kBlockValues * 3];
  int64_t remaining = int64_t{frameCount} * channels;
  while (remaining > 0) {
    const int64_t n = std::min(remaining, kBlockValues);
    media.Read(n * bytesPerValue, buffer);
    const uint8_t* b = buffer;
    for (int64_t i = 0; i < n; ++i, b += bytesPerValue) {
      int32_t value;
      if (bytesPerValue == 1) {
        value = static_cast<int8_t>(b[0]) * 65536;
      } else if (bytesPerValue == 2) {
        value = static_cast<int16_t>(BigEndian16(b)) * 256;
      } else {
        // Only the top byte carries the sign; the lower two are added as unsigned. The bytes FF FF
        // FF give -65536 + 65280 + 255 = -1.
        value = static_cast<int8_t>(b[0]) * 65536 + (b[1] << 8) + b[2];
      }
      *destination++ = static_cast<float>(value);
    }
    remaining -= n;
  }
}

// Returns false when there is no such chunk and raises when it is cut short. A record longer than
// the limit is read only up to it, so data holds at most limit bytes, without the signature.
bool ReadAiffApplicationChunk(CIFFReader& reader, int64_t limit, uint32_t& signature,
                              std::vector<uint8_t>& data) {
  uint32_t size = 0;
  if (!reader.FindChunk(kAiffApplicationChunkID, size)) return false;
  if (size < 4) RaiseFormatViolation();
  CMedia& media = reader.GetMedia();
  const int64_t length = std::min<int64_t>(int64_t{size} - 4, limit);
  // Checked before the resize, so a claimed length cannot allocate more than the media still
  // holds.
  if (media.GetSize() - media.GetPosition() < 4 + length) RaiseFormatViolation();
  signature = media.ReadBigEndian32();
  data.resize(static_cast<size_t>(length));
  if (length > 0) media.Read(length, data.data());
  return true;
}

TQlpApplicationRecord ReadQlpApplicationRecord(CMedia& media) {
  CIFFReader reader(media, NSCorvane::kIFFFormID);
  uint32_t signature = 0;
  std::vector<uint8_t> data;
  if (!ReadAiffApplicationChunk(reader, kQlpRecordLimit, signature, data))
    RaiseQlpFailure<XFormatViolation>("can't read app specific chunk");
  if (signature != kQlpSignature)
    RaiseQlpFailure<XFormatViolation>("bad app signature for app-specific chunk");
  CRecordReader r(data);
  TQlpApplicationRecord record;
  if (r.U32() != kQlpMagic) RaiseQlpFailure<XFormatViolation>("bad magic number in app specific chunk");
  record.fMajorVersion = r.U8();
  record.fMinorVersion = r.U8();
  if (record.fMajorVersion != 1)
    RaiseQlpFailure<XFormatViolation>("incompatible version in app specific chunk");
  record.fLoopTicks = r.U32();
  const uint16_t count = r.U16();
  record.fTempoMilliBpm = r.U32();
  // At least one slice is guaranteed from here on; ReadQlpSlices takes the first one without
  // asking.
  if (count == 0) RaiseQlpFailure<XFormatViolation>("zero or negativ slice count in app specific chunk");
  // The fields above end at byte 16 and the slice table starts at 1016, both counted after the
  // signature. A record too short for the table fails at the first slice read.
  r.Seek(1016);
  // The count may promise more slices than the record holds: grow only as far
  // as its bytes reach, the reads refuse the rest.
  record.fSlices.reserve(std::min<size_t>(count, r.Remaining() / 12));
  for (uint16_t i = 0; i < count; ++i) {
    TQlpSliceRecord& slice = record.fSlices.emplace_back();
    slice.fDataStart = r.U32();
    slice.fLength = r.U32();
    slice.fPosition = r.U32();
  }
  return record;
}

TSnpApplicationRecord ReadSnpApplicationRecord(CMedia& media) {
  CIFFReader reader(media, NSCorvane::kIFFFormID);
  uint32_t signature = 0;
  std::vector<uint8_t> data;
  if (!ReadAiffApplicationChunk(reader, kSnpRecordLimit, signature, data))
    NSVorlith::RaiseWithMessage<XFormatViolation>("couldn't read Snipora chunk");
  if (signature != kSnpSignature)
    NSVorlith::RaiseWithMessage<XFormatViolation>("bad Snipora chunk signature");
  CRecordReader r(data);
  TSnpApplicationRecord record;
  if (r.U32() != kSnpMagic) NSVorlith::RaiseWithMessage<XFormatViolation>("bad Snipora chunk magic");
  record.fMajorVersion = r.U8();
  record.fMinorVersion = r.U8();
  if (record.fMajorVersion != 1) NSVorlith::RaiseWithMessage<XUnsupportedFormat>("bad Snipora chunk version");
  record.fNumerator = r.U8();
  record.fDenominator = r.U8();
  // The low byte of the bar count sits here and the high byte comes after the sensitivity, so the
  // two are joined further down: low 0x2C and high 0x01 give 300 bars.
  const uint8_t barsLow = r.U8();
  record.fBeats = r.U8();
  record.fTempoMilliBpm = r.U32();
  // Bytes whose values are not kept must still be read, since the fields that follow are found by
  // position alone.
  r.U8();
  record.fTransmitAsSlices = r.U8() != 0;
  record.fSilenceSelected = r.U8() != 0;
  record.fTempoGiven = r.U8() != 0;
  record.fStretchIndex = r.U16();
  record.fSensitivityTimes10 = r.U16();
  record.fBars = static_cast<uint16_t>((r.U8() << 8) | barsLow);
  // An index past the stretch table names no stretch.
  if (record.fStretchIndex > 13) RaiseFormatViolation();
  r.Seek(158);
  const uint16_t count = r.U16();
  record.fSlices.reserve(std::min<size_t>(count, r.Remaining() / 9));
  for (uint16_t i = 0; i < count; ++i) {
    TSnpSliceEntry& slice = record.fSlices.emplace_back();
    // The top bit is the selection and the lower seven are the state: 0x82 is a selected slice
    // with state 2, which ReadSnpSlices turns into a locked one.
    const uint8_t flags = r.U8();
    slice.fSelected = (flags & 0x80) != 0;
    slice.fState = flags & 0x7F;
    slice.fPosition = r.U32();
    r.U8();
    slice.fStrength = static_cast<int16_t>(r.U16());
  }
  return record;
}

// Finds the smallest scale at which no sound runs into the next position: the largest ratio of
// sound length to tick distance. Sounds of 4800 and 6000 frames, each with 240 ticks of room, give
// 20 and 25, so the scale is 25. If all lengths are 0 the scale is 0 and every position falls on
// frame 0.
double ComputeQlpFramesPerTick(const TQlpApplicationRecord& record) {
  const std::vector<TQlpSliceRecord>& slices = record.fSlices;
  double scale = 0.0;
  for (size_t i = 0; i < slices.size();) {
    size_t last = i;
    while (last + 1 < slices.size() && slices[last + 1].fPosition == slices[i].fPosition) ++last;
    // The last group has its room up to the end of the loop.
    const int64_t next = last + 1 < slices.size() ? slices[last + 1].fPosition : record.fLoopTicks;
    int64_t distance = next - int64_t{slices[i].fPosition};
    // Positions that run backwards, or a last sound at or past the loop end, would give a zero or
    // negative distance; one tick keeps the ratio finite and positive.
    if (distance <= 0) distance = 1;
    scale = std::max(scale, static_cast<double>(slices[last].fLength) / static_cast<double>(distance));
    i = last + 1;
  }
  return scale;
}

// ---- QLP

TSoundFormatInfo ReadQlpHeader(CMedia& media) {
  TSoundFormatInfo format = ReadAiffSoundFormat(media);
  RequireSixteenBitMono(format, "qlp file that isn't 16-bit mono");
  const TQlpApplicationRecord record = ReadQlpApplicationRecord(media);
  // The AIFF frame count covers the stored sounds, not the loop, so it is replaced by the loop
  // length derived from the ticks. The loop then spans all of it.
  const int32_t frames = QlpLoopFrames(record, ComputeQlpFramesPerTick(record), format, media.GetSize());
  format.fFrameCount = frames;
  format.fInstrument.fLoopMode = kSoundLoopForward;
  format.fInstrument.fLoopStart = 0;
  format.fInstrument.fLoopEnd = frames;
  return format;
}

void ReadQlpSlices(CMedia& media, CSliceSequence& slices) {
  const TQlpApplicationRecord record = ReadQlpApplicationRecord(media);
  const double scale = ComputeQlpFramesPerTick(record);
  // When the first sound starts later than frame 0, a selected slice is added at 0 so that the
  // stretch before it belongs to a slice too.
  if (TicksToFrames(record.fSlices.front().fPosition, scale) > 0) {
    CSlice lead(0, 0x7FFF, CSlice::kStateAutomatic);
    lead.SetSelected(true);
    slices.AddSlice(lead);
  }
  for (const TQlpSliceRecord& r : record.fSlices)
    slices.AddSlice(
        CSlice(ToFramePosition(TicksToFrames(r.fPosition, scale)), 0x7FFF, CSlice::kStateAutomatic));
  slices.Recalculate();
  slices.SetSensitivity(99);
}

void ReadQlpSequencerSettings(CMedia& media, CSniporaSequencer& sequencer) {
  const TQlpApplicationRecord record = ReadQlpApplicationRecord(media);
  const int64_t ticks = record.fLoopTicks;
  // Bars are held to the range every other kind of file keeps.
  const auto bars = static_cast<int32_t>(std::min<int64_t>(ticks / kQlpTicksPerBar, 999));
  // What is left after whole bars, in beats of a 4/4 bar: a loop of nine beats gives two bars and
  // one beat.
  const auto beats = static_cast<int32_t>((ticks / kQlpTicksPerBeat) % 4);
  sequencer.SetTimeSignature(4, 4);
  sequencer.SetBars(bars);
  sequencer.SetBeats(beats);
  sequencer.SetEnvelopeEnabled(false);
  sequencer.SetSilenceSelected(true);
  // Tempo is in thousandths of a BPM, so the range is 20 to 450 BPM. A stored value of 2^31 or
  // more turns negative in the cast and ends at the lower bound.
  sequencer.SetTempo(NSCorvane::Clamp(static_cast<int32_t>(record.fTempoMilliBpm), 20000, 450000));
  // A loop shorter than one beat has no musical length here, so preview stays off.
  sequencer.SetPreviewEnabled(bars != 0 || beats != 0);
}

CABCWaveSample* ReadQlpSampleData(CMedia& media, CQLP2DecompressCallback& callback) {
  const TQlpApplicationRecord record = ReadQlpApplicationRecord(media);
  const TSoundFormatInfo format = ReadAiffSoundFormat(media);
  RequireSixteenBitMono(format, "qlp file that isn't 16-bit mono");
  const double scale = ComputeQlpFramesPerTick(record);
  // The loop may come out as 0 frames, but the sample is made with at least one.
  const int32_t frames = std::max(1, QlpLoopFrames(record, scale, format, media.GetSize()));
  // Held by a smart pointer until the end, so a cancel or a damaged sound frees it. On success the
  // caller takes ownership.
  std::unique_ptr<CABCWaveSample> sample(
      CreateWaveSample(static_cast<uint32_t>(format.fSampleRate), frames, false, 16));
  sample->SetLoop(2, 0, static_cast<uint32_t>(frames));

  if (format.fFrameCount > 0) {
    CIFFReader reader(media, NSCorvane::kIFFFormID);
    const int64_t soundFrames = OpenAiffSoundData(reader, format);
    CMedia& sound = reader.GetMedia();
    const int64_t soundStart = sound.GetPosition();
    constexpr int64_t kBlockFrames = 2048;
    std::unique_ptr<float[]> buffer(new float[kBlockFrames]);
    const std::vector<TQlpSliceRecord>& slices = record.fSlices;
    for (size_t i = 0; i < slices.size();) {
      size_t last = i;
      while (last + 1 < slices.size() && slices[last + 1].fPosition == slices[i].fPosition) ++last;
      // Among records at one position the last one is heard, matching the one whose length set the
      // scale.
      const TQlpSliceRecord& slice = slices[last];
      i = last + 1;
      const int64_t target = TicksToFrames(slice.fPosition, scale);
      ReportOrStop(callback, target);
      // Each sound is read from its own start, however the sounds overlap,
      // and held inside the sample; a sound the sound data do not hold is a
      // damaged file.
      const int64_t start = slice.fDataStart;
      // A sound is cut where the loop ends: with 10000 frames, a 1500-frame sound placed at 9000
      // keeps 1000. One placed at or past the end has no length left and is skipped.
      const int64_t length = std::min<int64_t>(slice.fLength, std::max<int64_t>(0, frames - target));
      if (length <= 0) continue;
      // Tests the shortened length, so a sound whose cut-off tail is missing from the file is
      // still accepted.
      if (start + length > soundFrames) RaiseFormatViolation();
      sound.SetPosition(soundStart + 2 * start);
      for (int64_t done = 0; done < length;) {
        // Asked again for each block, so a long sound can be cancelled midway; the reported
        // position stays at the start of the sound.
        ReportOrStop(callback, target);
        const int64_t n = std::min(kBlockFrames, length - done);
        ReadAiffSampleFrames(sound, static_cast<int32_t>(n), 1, 16, buffer.get());
        sample->Set24BitFloatFrames(static_cast<int32_t>(target + done), static_cast<int32_t>(n),
                                    buffer.get(), 1);
        done += n;
      }
    }
  }
  // The answer is ignored, since nothing is left to cancel.
  callback.ReportProgress(static_cast<uint32_t>(frames));
  return sample.release();
}

// ---- SNP

TSoundFormatInfo ReadSnpHeader(CMedia& media) {
  TSoundFormatInfo format = ReadAiffSoundFormat(media);
  RequireSixteenBitMono(format, "SNP file that isn't 16-bit mono");
  CheckSnpLoop(format);
  // The record is parsed for its checks alone, so a file with a damaged record is already refused
  // at its header.
  ReadSnpApplicationRecord(media);
  return format;
}

void ReadSnpSlices(CMedia& media, CSliceSequence& slices) {
  const TSnpApplicationRecord record = ReadSnpApplicationRecord(media);
  for (const TSnpSliceEntry& entry : record.fSlices) {
    // States other than 1 and 2 fall back to automatic.
    int32_t state = CSlice::kStateAutomatic;
    if (entry.fState == 1) state = CSlice::kStateHidden;
    if (entry.fState == 2) state = CSlice::kStateLocked;
    CSlice slice(ToFramePosition(entry.fPosition), entry.fStrength, state);
    slice.SetSelected(entry.fSelected);
    slices.AddSlice(slice);
  }
  slices.Recalculate();
  // Sensitivity beyond the fader's range would wrap the slice threshold.
  slices.SetSensitivity(std::min(record.fSensitivityTimes10 / 10, 99));
}

void ReadSnpSequencerSettings(CMedia& media, CSniporaSequencer& sequencer) {
  const TSnpApplicationRecord record = ReadSnpApplicationRecord(media);
  sequencer.SetTimeSignature(NSCorvane::Clamp(record.fNumerator, 1, 15),
                             NSCorvane::Clamp(record.fDenominator, 1, 15));
  sequencer.SetBars(NSCorvane::Clamp(record.fBars, 0, 999));
  sequencer.SetBeats(NSCorvane::Clamp(record.fBeats, 0, 7));
  sequencer.SetSilenceSelected(record.fSilenceSelected);
  // Without bars or beats there is no length to derive a tempo from, so a fixed 130 BPM is set and
  // preview is off.
  if (sequencer.GetBars() == 0 && sequencer.GetBeats() == 0) {
    sequencer.SetTempo(130000);
    sequencer.SetPreviewEnabled(false);
  } else {
    // The tempo comes from the sequencer itself, so the signature, bars and beats must be set
    // before this call.
    sequencer.SetTempo(NSCorvane::Clamp(sequencer.ComputeLoopTempo(), 20000, 450000));
    sequencer.SetPreviewEnabled(true);
    if (record.fTempoGiven) {
      sequencer.SetTempo(NSCorvane::Clamp(static_cast<int32_t>(record.fTempoMilliBpm), 20000, 450000));
      // A given tempo that differs from the loop's own is matched by pitch, 12 semitones per
      // doubling: 120 BPM against a loop tempo of 60 gives 12 semitones, or 1200 cents.
      const double loopTempo = sequencer.ComputeLoopTempo();
      const double tempo = sequencer.GetTempo();
      double semitones;
      // The two guards keep the division and the logarithm away from zero, negative and NaN values
      // and use the ends of the pitch range instead.
      if (!(loopTempo > 0)) {
        semitones = 24;
      } else if (!(tempo / loopTempo > 0)) {
        semitones = -24;
      } else {
        semitones = 12.0 * std::log(tempo / loopTempo) / std::log(2.0);
      }
      const auto cents = static_cast<int16_t>(static_cast<int32_t>(semitones * 100.0));
      sequencer.SetPitch(static_cast<int16_t>(NSCorvane::Clamp(cents, -2400, 2400)));
    }
  }
  sequencer.SetEnvelopeEnabled(true);
  sequencer.SetEnvelopeAttack(0);
  sequencer.SetEnvelopeDecay(1023);
  sequencer.SetEnvelopeStretch(static_cast<int16_t>(GetSnpStretchPercent(record.fStretchIndex)));
}

void ReadSnpDocumentSettings(CMedia& media, TSliceFileDocumentSettings& settings) {
  const TSnpApplicationRecord record = ReadSnpApplicationRecord(media);
  settings.fTransmitAsSlices = record.fTransmitAsSlices;
  // Ruler unit 12 is given up when the file has neither bars nor beats; other units stay as they
  // are.
  if (record.fBars == 0 && record.fBeats == 0 && settings.fRulerUnitCode == 12) settings.fRulerUnitCode = 0;
}

CABCWaveSample* ReadSnpSampleData(CMedia& media, CQLP2DecompressCallback& callback) {
  TSoundFormatInfo format = ReadAiffSoundFormat(media);
  RequireSixteenBitMono(format, "snp file that isn't 16-bit mono");
  CheckSnpLoop(format);
  const int32_t frames = format.fFrameCount;
  if (frames < 1) RaiseQlpFailure<XUnsupportedFormat>("zero or negative # of frames");
  // The sound data is checked before the sample is made, so a header never
  // makes the program allocate what the file does not hold.
  CIFFReader reader(media, NSCorvane::kIFFFormID);
  // The returned count is not needed: the call raises if the chunk holds fewer frames than the
  // header says. It also leaves the media at the first frame, from where the blocks below are read
  // one after another.
  OpenAiffSoundData(reader, format);
  CMedia& sound = reader.GetMedia();
  std::unique_ptr<CABCWaveSample> sample(
      CreateWaveSample(static_cast<uint32_t>(format.fSampleRate), frames, false, 16));
  constexpr int32_t kBlockFrames = 1024;
  float buffer[kBlockFrames];
  for (int32_t done = 0; done < frames;) {
    ReportOrStop(callback, done);
    const int32_t n = std::min(kBlockFrames, frames - done);
    ReadAiffSampleFrames(sound, n, 1, 16, buffer);
    sample->Set24BitFloatFrames(done, n, buffer, 1);
    done += n;
  }
  callback.ReportProgress(static_cast<uint32_t>(frames));
  sample->SetLoop(2, static_cast<uint32_t>(format.fInstrument.fLoopStart),
                  static_cast<uint32_t>(format.fInstrument.fLoopEnd));
  return sample.release();
}
