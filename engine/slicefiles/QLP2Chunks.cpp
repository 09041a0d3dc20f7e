/*
 * Turns the chunks of a slice file into checked objects. The reading constructors take big-endian
 * fields off the medium strictly in stored order, since nothing here seeks, then raise a format or
 * version failure when a value breaks its range. An object built from a medium has therefore
 * passed its checks. The sample info chunk can also be built from plain values and written back.
 * The sample data chunk comes last in the flow: it needs a sample that already knows its channels,
 * bit depth and frame count, and fills it block by block while asking the callback whether to go
 * on.
 */
#include "engine/slicefiles/QLP2Chunks.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/WaveSample.h"
#include "engine/slicefiles/VELQDecoder.h"
#include "foundation/corvane/files/MediaString.h"

using NSCorvane::CMedia;
using NSCorvane::TVersion;
using NSVorlith::XFormatViolation;

namespace {

// Reinterprets the unsigned 16 bits as two's complement, so stored 0xF6A0 (63136) becomes -2400,
// the lowest pitch the general info chunk accepts.
int16_t ReadInt16(CMedia& media) { return static_cast<int16_t>(media.ReadBigEndian16()); }

// Both ends are inclusive. Callers with 16-bit fields name T explicitly, because the int literals
// would otherwise make its deduction ambiguous.
template <typename T>
bool Within(T value, T low, T high) {
  return value >= low && value <= high;
}

}  // namespace

CQLP2HeadChunk::CQLP2HeadChunk(CMedia& media) {
  // Like every chunk but the grid byte of SNIP, the header is read whole
  // before any check: a bad magic before a damaged version fails as the
  // version does.
  const uint32_t magic = media.ReadBigEndian32();
  fVersion = TVersion(media);
  uint8_t identifier[16];
  media.Read(sizeof(identifier), identifier);
  fText = NSCorvane::ReadMediaString(media);
  if (magic != kQLP2HeaderMagic) RaiseQlpFailure<XFormatViolation>("bad magic number in header chunk");
  if (std::any_of(std::begin(identifier), std::end(identifier), [](uint8_t b) { return b != 0; }))
    RaiseQlpFailure<XFormatViolation>("non-zero uuid in header");
  // Versions from 1.0 up to any 3.x pass; the bug-fix number plays no part at the upper end.
  if (!(fVersion >= TVersion(1, 0)) || fVersion.GetMajor() > 3)
    RaiseQlpFailure<NSVorlith::XVersionTooNew>("old head chunk");
}

CQLP2GeneralInfoChunk::CQLP2GeneralInfoChunk(CMedia& media) {
  fSliceCount = media.ReadBigEndian32();
  fBars = media.ReadBigEndian16();
  fBeats = media.ReadByte();
  fNumerator = media.ReadByte();
  fDenominator = media.ReadByte();
  fSensitivity = media.ReadByte();
  fGate = media.ReadBigEndian16();
  fGain = media.ReadBigEndian16();
  fPitchCents = ReadInt16(media);
  fTempoMilliBpm = media.ReadBigEndian32();
  fTransmitAsSlices = media.ReadByte() != 0;
  fSilenceSelected = media.ReadByte() != 0;
  // Seen as signed, a tempo of 2^31 or more turns negative and fails the lower bound. The range
  // 20000 to 450000 stands for 20 to 450 BPM.
  const int32_t tempo = static_cast<int32_t>(fTempoMilliBpm);
  // Bars and beats may not both be zero, so a loop of 0 bars and 3 beats passes while an empty one
  // is refused.
  const bool valid = fBars <= 999 && fBeats <= 7 && (fBars != 0 || fBeats != 0) && fNumerator <= 15 &&
                     fDenominator <= 15 && fSensitivity <= 99 && fGate <= 999 && fGain <= 7943 &&
                     Within<int16_t>(fPitchCents, -2400, 2400) && Within(tempo, 20000, 450000);
  if (!valid) RaiseQlpFailure<XFormatViolation>("invalid data in general info chunk");
}

CQLP2SniporaInfoChunk::CQLP2SniporaInfoChunk(CMedia& media) {
  fVersion = TVersion(media);
  fPreviewEnabled = media.ReadByte() != 0;
  // Stored codes 1 and 12 both mean bars. An unknown code raises at once, leaving the two values
  // after it unread.
  switch (media.ReadByte()) {
    case 10: fUnitCode = kUnitTime; break;
    case 11: fUnitCode = kUnitSamples; break;
    case 1:
    case 12: fUnitCode = kUnitBars; break;
    case 0: fUnitCode = kUnitNone; break;
    default: RaiseQlpFailure<XFormatViolation>("invalid grid/unit byte snipora info chunk");
  }
  fExportedSize = media.ReadBigEndian32();
  fFurtherValue = media.ReadBigEndian32();
  // An all-zero version is accepted beside 2.0 and later; anything between, such as 1.5, is
  // refused. The further value must stay below 2^31, so it also fits a signed 32-bit number.
  const bool zeroVersion = fVersion.GetMajor() == 0 && fVersion.GetMinor() == 0 && fVersion.GetBugFix() == 0;
  if (!(zeroVersion || fVersion >= TVersion(2, 0)) || fFurtherValue >= 0x80000000u)
    RaiseQlpFailure<XFormatViolation>("invalid data in snipora info chunk");
}

CQLP2SniporaExtraInfoChunk::CQLP2SniporaExtraInfoChunk(CMedia& media) {
  fVersion = TVersion(media);
  fEditTool = media.ReadBigEndian32();
  // These three bytes are read and dropped to keep the medium aligned; without them the width
  // would start three bytes early.
  media.ReadByte();
  media.ReadByte();
  media.ReadByte();
  fWindowWidth = media.ReadBigEndian32();
  fWindowHeight = media.ReadBigEndian32();
  fWindowState = media.ReadByte() != 0;
  if (fVersion.GetMajor() != 1) RaiseQlpFailure<NSVorlith::XVersionTooNew>("old extra info chunk");
}

CQLP2TransientShaperDeviceChunk::CQLP2TransientShaperDeviceChunk(CMedia& media) {
  fEnabled = media.ReadByte() != 0;
  fAttack = media.ReadBigEndian16();
  fDecay = media.ReadBigEndian16();
  fStretchPercent = media.ReadBigEndian16();
  // The fields are unsigned, so upper bounds suffice and zero is valid for all three.
  if (fAttack > 1023 || fDecay > 1023 || fStretchPercent > 100)
    RaiseQlpFailure<XFormatViolation>("invalid data in transient shaper chunk");
}

CQLP2EqualizerDeviceChunk::CQLP2EqualizerDeviceChunk(CMedia& media) {
  fEnabled = media.ReadByte() != 0;
  fLowCutHz = media.ReadBigEndian16();
  fLowFrequencyHz = media.ReadBigEndian16();
  fLowGainMilliDb = ReadInt16(media);
  fLowQMilli = media.ReadBigEndian16();
  fHighFrequencyHz = media.ReadBigEndian16();
  fHighGainMilliDb = ReadInt16(media);
  fHighQMilli = media.ReadBigEndian16();
  fHighCutHz = media.ReadBigEndian16();
  // Gains are in thousandths of a dB and Q in thousandths, so the limits are -18 to 18 dB and 0.5
  // to 10. A disabled equalizer must meet them too, as fEnabled is not consulted.
  const bool valid =
      Within<uint16_t>(fLowCutHz, 15, 12000) && Within<uint16_t>(fLowFrequencyHz, 20, 3000) &&
      Within<int16_t>(fLowGainMilliDb, -18000, 18000) && Within<uint16_t>(fLowQMilli, 500, 10000) &&
      Within<uint16_t>(fHighFrequencyHz, 1500, 16000) && Within<int16_t>(fHighGainMilliDb, -18000, 18000) &&
      Within<uint16_t>(fHighQMilli, 500, 10000) && Within<uint16_t>(fHighCutHz, 100, 20000);
  if (!valid) RaiseQlpFailure<XFormatViolation>("invalid data in equalizer chunk");
}

CQLP2CompressorDeviceChunk::CQLP2CompressorDeviceChunk(CMedia& media) {
  fEnabled = media.ReadByte() != 0;
  fThreshold = media.ReadBigEndian16();
  fRatio = media.ReadBigEndian16();
  fAttack = media.ReadBigEndian16();
  fRelease = media.ReadBigEndian16();
  if (fThreshold > 127 || fRatio > 127 || fAttack > 1023 || fRelease > 1023)
    RaiseQlpFailure<XFormatViolation>("invalid data in compressor chunk");
}

CQLP2SliceChunk::CQLP2SliceChunk(CMedia& media) {
  fPosition = media.ReadBigEndian32();
  fLength = media.ReadBigEndian32();
  fStrength = ReadInt16(media);
  fFlags = media.ReadByte();
  // The mask leaves only the low three bits free: 0x07 gets past this test, 0x08 does not.
  if (fFlags & 0xF8) RaiseQlpFailure<XFormatViolation>("bad flags in slice chunk");
  // Strength is read as signed, so stored values from 0x8000 up arrive negative and are refused. A
  // slice may be hidden or locked, but not both.
  if (fStrength < 0 || (fFlags & (kHidden | kLocked)) == (kHidden | kLocked))
    RaiseQlpFailure<XFormatViolation>("invalid data in slice chunk");
}

namespace {

// The codes follow twice the byte count less one: 24 bits is 3 bytes, giving 5. An unknown code
// yields 0, which the sample info check then refuses.
uint32_t DepthFromCode(uint8_t code) {
  switch (code) {
    case 1: return 8;
    case 3: return 16;
    case 5: return 24;
    case 7: return 32;
    default: return 0;
  }
}

// Inverse of DepthFromCode; a depth without a code is written as 0, which does not read back as a
// valid chunk.
uint8_t CodeFromDepth(uint32_t depth) {
  switch (depth) {
    case 8: return 1;
    case 16: return 3;
    case 24: return 5;
    case 32: return 7;
    default: return 0;
  }
}

}  // namespace

// Takes the values as given. For a written chunk to be readable again, they must meet the rules of
// the reading constructor below.
CQLP2SampleInfoChunk::CQLP2SampleInfoChunk(uint32_t channels, uint32_t bitDepth, uint32_t sampleRateHz,
                                           uint32_t frameCount, uint32_t loopStart, uint32_t loopEnd)
    : fChannels(channels),
      fBitDepth(bitDepth),
      fSampleRateHz(sampleRateHz),
      fFrameCount(frameCount),
      fLoopStart(loopStart),
      fLoopEnd(loopEnd) {}

CQLP2SampleInfoChunk::CQLP2SampleInfoChunk(CMedia& media) {
  fChannels = media.ReadByte();
  fBitDepth = DepthFromCode(media.ReadByte());
  fSampleRateHz = media.ReadBigEndian32();
  fFrameCount = media.ReadBigEndian32();
  fLoopStart = media.ReadBigEndian32();
  fLoopEnd = media.ReadBigEndian32();
  // Sizes of 2^31 and more are refused: the sample keeps its sizes as signed
  // 32-bit numbers, where they would turn negative.
  const auto frames = static_cast<int32_t>(fFrameCount);
  const auto start = static_cast<int32_t>(fLoopStart);
  const auto end = static_cast<int32_t>(fLoopEnd);
  // Depths of 8 and 32 bits have codes but are not accepted here. The loop start must lie inside
  // the sound, while the end may equal the frame count: with 1000 frames, 999 to 1000 passes and a
  // start of 1000 fails. An empty sound always fails, since no start is below 0.
  const bool valid = (fChannels == 1 || fChannels == 2) && (fBitDepth == 16 || fBitDepth == 24) &&
                     Within<uint32_t>(fSampleRateHz, 1000, 1000000) && frames >= 0 && start >= 0 &&
                     end >= 0 && start <= end && start < frames && end <= frames;
  if (!valid) RaiseQlpFailure<XFormatViolation>("invalid data in sample info chunk");
}

// Must keep the order and widths of the reading constructor: two single bytes, then four 32-bit
// values, 18 bytes in all.
void CQLP2SampleInfoChunk::WriteTo(CMedia& media) const {
  media.WriteByte(static_cast<uint8_t>(fChannels));
  media.WriteByte(CodeFromDepth(fBitDepth));
  media.WriteBigEndian32(fSampleRateHz);
  media.WriteBigEndian32(fFrameCount);
  media.WriteBigEndian32(fLoopStart);
  media.WriteBigEndian32(fLoopEnd);
}

// The default lets decoding run on; an override returns true to stop it.
bool CQLP2DecompressCallback::ReportProgress(uint32_t) { return false; }

CQLP2SampleDataChunk::CQLP2SampleDataChunk(CMedia& media, CABCWaveSample& sample,
                                           CQLP2DecompressCallback& callback) {
  // One decoder serves the whole sound. Its calls carry no position, so blocks have to be taken in
  // order from the start.
  COptimizedVELQDecompressorFromMedia decoder(media);
  const bool stereo = sample.IsStereo();
  const bool wide = sample.GetBitDepth() == 24;
  // A short loop needs no more than its own frames of the block buffer.
  const size_t blockValues = 2 * static_cast<size_t>(std::clamp(sample.GetFrameCount(), 1, kBlockFrames));
  // Only the buffer matching the sample's depth is allocated; the other pointer reaches the
  // decoder as null. Two values per frame leave room for stereo, and mono uses the same size.
  std::unique_ptr<int32_t[]> out32;
  std::unique_ptr<int16_t[]> out16;
  if (wide) {
    out32.reset(new int32_t[blockValues]);
  } else {
    out16.reset(new int16_t[blockValues]);
  }
  int32_t remaining = sample.GetFrameCount();
  int32_t done = 0;
  while (remaining > 0) {
    // Asked before every block with the frames finished so far. Stopping raises XAbort, and the
    // sample then holds only those first frames.
    if (callback.ReportProgress(static_cast<uint32_t>(done)))
      NSVorlith::RaiseWithMessage<NSVorlith::XAbort>("stopped by callback");
    // The last block is cut to what is left, so the writes end exactly at the frame count.
    const int32_t n = std::min(kBlockFrames, remaining);
    if (stereo) {
      decoder.DecompressStereo(n, out16.get(), out32.get());
      if (wide) {
        sample.Set24BitStereoFrames(done, n, out32.get());
      } else {
        sample.Set16BitStereoFrames(done, n, out16.get());
      }
    } else {
      decoder.DecompressMono(n, out16.get(), out32.get());
      if (wide) {
        sample.Set24BitFrames(done, n, out32.get(), 1);
      } else {
        sample.Set16BitFrames(done, n, out16.get(), 1);
      }
    }
    remaining -= n;
    done += n;
  }
  // Reports the full count once everything is stored. The answer is ignored because nothing
  // remains to stop; for an empty sample this is the only call.
  callback.ReportProgress(static_cast<uint32_t>(done));
}
