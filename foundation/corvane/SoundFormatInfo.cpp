/*
 * Derives the byte size of one frame from channel count and bit depth; depths of 20 and 22 occupy
 * 3 bytes.
 */
#include "foundation/corvane/SoundFormatInfo.h"

#include "foundation/vorlith/Vorlith.h"

std::int64_t TSoundFormatInfo::GetBytesPerFrame() const {
  std::int64_t bytesPerSample;
  switch (fBitsPerSample) {
    case 8: bytesPerSample = 1; break;
    case 16: bytesPerSample = 2; break;
    case 20:
    case 22:
    case 24: bytesPerSample = 3; break;
    default: NSVorlith::RaiseWithMessage<NSVorlith::XFormatViolation>("");
  }
  // Two channels of 24 bits give 6.
  return static_cast<std::int64_t>(fChannels) * bytesPerSample;
}
