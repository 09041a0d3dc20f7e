// Writes a Standard MIDI File into a medium: the header chunk, then track
// chunks of delta-timed events. The MIDI export drives it; the writer knows
// nothing of slices or tempos in beats per minute.
#pragma once

#include <cstdint>

#include "foundation/corvane/chunks/IFF.h"

namespace NSCorvane {

constexpr uint32_t kMIDIHeaderChunkID = MakeFourCharCode("MThd");
constexpr uint32_t kMIDITrackChunkID = MakeFourCharCode("MTrk");

// Timing kinds of TMIDIFileHeader.
constexpr int32_t kMIDITimingSMPTE = 10;
constexpr int32_t kMIDITimingTicksPerQuarterNote = 11;

struct TMIDIFileHeader {
  TMIDIFileHeader(int32_t format, int32_t trackCount, int16_t ticksPerQuarterNote)
      : fFormat(format), fTrackCount(trackCount), fTicksPerQuarterNote(ticksPerQuarterNote) {}

  int32_t fFormat;
  int32_t fTrackCount;
  int32_t fTimingKind = kMIDITimingTicksPerQuarterNote;
  int16_t fTicksPerQuarterNote;
  int8_t fSMPTEFramesPerSecond = 0;
  int8_t fTicksPerFrame = 0;
};

// A time signature as MIDI stores it: the denominator as a power of two.
class TMIDITimeSignature {
 public:
  // Denominators other than 2, 4, 8 and 16 are stored as power 0.
  TMIDITimeSignature(int numerator, int denominator);
  uint8_t GetNumerator() const { return fNumerator; }
  uint8_t GetDenominatorPower() const { return fDenominatorPower; }

 private:
  uint8_t fNumerator;
  uint8_t fDenominatorPower;
};

// Writes value as a variable-length quantity (1 to 5 bytes) into buffer and
// returns the byte count.
int EncodeMIDIVariableLength(uint8_t* buffer, uint32_t value);
void WriteMIDIVariableLength(CMedia& media, uint32_t value);

class CMIDIFileWriter : private CIFFWriter {
 public:
  CMIDIFileWriter(CMedia& media, bool runningStatus);
  ~CMIDIFileWriter() override = default;

  using CIFFWriter::GetMedia;

  void WriteHeader(const TMIDIFileHeader& header);
  void BeginTrack();
  // Tick times are absolute within the track and must not decrease: a
  // decreasing time raises XIllegalCallSequence and writes nothing.
  void WriteChannelEvent(int32_t tickTime, int status, int data1, int data2);
  void WriteMetaEvent(int32_t tickTime, int type, const void* data, uint32_t length);
  void WriteTextEvent(int32_t tickTime, int metaType, const char* text);
  void WriteTempo(int32_t tickTime, int32_t microsecondsPerQuarterNote);
  void WriteTimeSignature(int32_t tickTime, const TMIDITimeSignature& signature);
  void WriteEndOfTrack(int32_t tickTime);
  void EndTrack();

 private:
  void WriteDeltaTime(int32_t tickTime);

  int32_t fLastTickTime = 0;
  int32_t fLastStatus = 0;
  bool fRunningStatus;
  bool fEndOfTrackWritten = false;
};

}  // namespace NSCorvane
