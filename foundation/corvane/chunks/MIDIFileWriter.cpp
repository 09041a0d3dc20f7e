/*
 * Turns absolute tick times into a stream of delta-timed events inside chunks that the base writer
 * begins and ends. The last tick, the last status byte and the end-of-track flag are state of the
 * current track, so beginning a track resets them and each event updates what the next one is
 * measured against. The header goes first, then each track is begun, filled in time order and
 * ended before the next.
 */
#include "foundation/corvane/chunks/MIDIFileWriter.h"

#include <cstring>

#include "foundation/corvane/chunks/ChunkFailures.h"

namespace NSCorvane {

namespace {
constexpr uint8_t kMetaEventStatus = 0xFF;
constexpr int kMetaTempo = 0x51;
constexpr int kMetaTimeSignature = 0x58;
constexpr int kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMIDIClocksPerClick = 24;
constexpr uint8_t kThirtySecondsPerQuarter = 8;
}  // namespace

TMIDITimeSignature::TMIDITimeSignature(int numerator, int denominator) : fNumerator(uint8_t(numerator)) {
  switch (denominator) {
    case 2: fDenominatorPower = 1; break;
    case 4: fDenominatorPower = 2; break;
    case 8: fDenominatorPower = 3; break;
    case 16: fDenominatorPower = 4; break;
    default: fDenominatorPower = 0; break;
  }
}

// Stores seven bits per byte, highest group first, with the top bit set on all but the last byte.
// 200 needs two groups, 1 and 0x48, and becomes 81 48; zero still takes one byte. Stopping at five
// keeps the largest shift at 28, within the 32-bit value.
int EncodeMIDIVariableLength(uint8_t* buffer, uint32_t value) {
  int count = 1;
  while (count < 5 && (value >> (7 * count)) != 0) ++count;
  for (int i = 0; i < count; ++i) {
    const uint8_t group = uint8_t((value >> (7 * (count - 1 - i))) & 0x7F);
    buffer[i] = i + 1 < count ? uint8_t(group | 0x80) : group;
  }
  return count;
}

void WriteMIDIVariableLength(CMedia& media, uint32_t value) {
  uint8_t buffer[5];
  const int count = EncodeMIDIVariableLength(buffer, value);
  media.Write(count, buffer);
}

CMIDIFileWriter::CMIDIFileWriter(CMedia& media, bool runningStatus)
    : CIFFWriter(media), fRunningStatus(runningStatus) {
  // MIDI chunks follow each other without the zero byte that IFF puts after odd data.
  DisablePadding();
}

void CMIDIFileWriter::WriteHeader(const TMIDIFileHeader& header) {
  uint16_t division = uint16_t(header.fTicksPerQuarterNote);
  // SMPTE timing stores the negated frame rate in the high byte, whose set top bit tells it from
  // ticks per quarter note: 25 frames of 40 ticks give 0xE728.
  if (header.fTimingKind == kMIDITimingSMPTE)
    division = uint16_t((uint8_t(-header.fSMPTEFramesPerSecond) << 8) | uint8_t(header.fTicksPerFrame));
  const uint8_t body[6] = {uint8_t(header.fFormat >> 8),     uint8_t(header.fFormat),
                           uint8_t(header.fTrackCount >> 8), uint8_t(header.fTrackCount),
                           uint8_t(division >> 8),           uint8_t(division)};
  WriteChunk(kMIDIHeaderChunkID, body, sizeof body);
}

void CMIDIFileWriter::BeginTrack() {
  BeginChunk(kMIDITrackChunkID);
  fLastTickTime = 0;
  fLastStatus = 0;
  fEndOfTrackWritten = false;
}

void CMIDIFileWriter::WriteDeltaTime(int32_t tickTime) {
  // A backwards step would become a 5-byte delta that no reader accepts.
  if (tickTime < fLastTickTime) NSChunkDetails::RaiseIllegalCallSequence();
  WriteMIDIVariableLength(GetMedia(), uint32_t(tickTime) - uint32_t(fLastTickTime));
}

void CMIDIFileWriter::WriteChannelEvent(int32_t tickTime, int status, int data1, int data2) {
  WriteDeltaTime(tickTime);
  CMedia& media = GetMedia();
  const int32_t statusByte = status & 0xFF;
  // With running status, a repeated status byte is left out and the data bytes follow the delta
  // directly. The zero set by BeginTrack matches no real status, so a track's first event carries
  // its own.
  if (statusByte != fLastStatus || !fRunningStatus) {
    media.WriteByte(uint8_t(statusByte));
    fLastStatus = statusByte;
  }
  media.WriteByte(uint8_t(data1));
  media.WriteByte(uint8_t(data2));
  fLastTickTime = tickTime;
}

void CMIDIFileWriter::WriteMetaEvent(int32_t tickTime, int type, const void* data, uint32_t length) {
  WriteDeltaTime(tickTime);
  CMedia& media = GetMedia();
  media.WriteByte(kMetaEventStatus);
  media.WriteByte(uint8_t(type));
  WriteMIDIVariableLength(media, length);
  if (length > 0) media.Write(int64_t(length), data);
  fLastTickTime = tickTime;
  // A meta event cancels running status, so the next channel event must write its status byte
  // again.
  fLastStatus = 0;
}

void CMIDIFileWriter::WriteTextEvent(int32_t tickTime, int metaType, const char* text) {
  WriteMetaEvent(tickTime, metaType, text, uint32_t(std::strlen(text)));
}

void CMIDIFileWriter::WriteTempo(int32_t tickTime, int32_t microsecondsPerQuarterNote) {
  // The tempo is a 24-bit big-endian number: 500000 becomes 07 A1 20.
  const uint8_t data[3] = {uint8_t(microsecondsPerQuarterNote >> 16),
                           uint8_t(microsecondsPerQuarterNote >> 8), uint8_t(microsecondsPerQuarterNote)};
  WriteMetaEvent(tickTime, kMetaTempo, data, sizeof data);
}

void CMIDIFileWriter::WriteTimeSignature(int32_t tickTime, const TMIDITimeSignature& signature) {
  const uint8_t data[4] = {signature.GetNumerator(), signature.GetDenominatorPower(), kMIDIClocksPerClick,
                           kThirtySecondsPerQuarter};
  WriteMetaEvent(tickTime, kMetaTimeSignature, data, sizeof data);
}

void CMIDIFileWriter::WriteEndOfTrack(int32_t tickTime) {
  WriteMetaEvent(tickTime, kMetaEndOfTrack, nullptr, 0);
  fEndOfTrackWritten = true;
}

void CMIDIFileWriter::EndTrack() {
  // The fallback end event takes the last event's time, giving a delta of zero. It has to precede
  // EndChunk, which fixes the chunk's size.
  if (!fEndOfTrackWritten) WriteEndOfTrack(fLastTickTime);
  EndChunk();
}

}  // namespace NSCorvane
