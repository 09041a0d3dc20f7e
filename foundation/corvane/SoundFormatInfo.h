// The shape of sound data that every reader of samples reports before it
// reads them: channels, bit depth, rate, length, and the loop and keys of an
// instrument chunk.
#pragma once

#include <cstdint>

// Loop modes of TSoundInstrumentInfo.
inline constexpr std::int32_t kSoundLoopNone = 13;
inline constexpr std::int32_t kSoundLoopMarkedRegion = 14;  // a region that does not loop
inline constexpr std::int32_t kSoundLoopForward = 15;

struct TSoundInstrumentInfo {
  std::int32_t fLoopMode = kSoundLoopNone;
  std::int32_t fAlternating = 0;  // 1 forward/backward, 0 forward
  std::int32_t fLoopStart = 0;    // first frame of the loop
  std::int32_t fLoopEnd = 0;      // frame where the loop ends
  bool fBaseNotePresent = false;
  std::int8_t fBaseNote = 60;  // MIDI key of the unshifted sample
  std::int8_t fDetune = 0;     // -50 ... 50
  bool fKeyRangePresent = false;
  std::int8_t fLowNote = 0;
  std::int8_t fHighNote = 127;
};

struct TSoundFormatInfo {
  std::int32_t fChannels = 0;
  std::int32_t fBitsPerSample = 0;  // 8, 16, 20, 22 or 24
  std::int32_t fSampleRate = 0;     // Hz
  std::int32_t fFrameCount = 0;
  TSoundInstrumentInfo fInstrument;

  // Channels times 1, 2 or 3 bytes; another bit depth raises XFormatViolation.
  std::int64_t GetBytesPerFrame() const;
};
