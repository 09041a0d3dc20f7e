/*
 * Checks the default values of TSoundFormatInfo and its computation of bytes per frame, including
 * the bit depths it refuses with XFormatViolation.
 */
#include "foundation/corvane/SoundFormatInfo.h"

#include <gtest/gtest.h>

#include "foundation/vorlith/Vorlith.h"

namespace {

TEST(SoundFormatInfoTest, DefaultsDescribeNoLoopAndTheFullKeyboard) {
  const TSoundFormatInfo info;
  EXPECT_EQ(info.fChannels, 0);
  EXPECT_EQ(info.fBitsPerSample, 0);
  EXPECT_EQ(info.fSampleRate, 0);
  EXPECT_EQ(info.fFrameCount, 0);
  EXPECT_EQ(info.fInstrument.fLoopMode, kSoundLoopNone);
  // The numeric value is pinned besides the name, so renumbering the constant fails here.
  EXPECT_EQ(info.fInstrument.fLoopMode, 13);
  EXPECT_EQ(info.fInstrument.fAlternating, 0);
  EXPECT_EQ(info.fInstrument.fLoopStart, 0);
  EXPECT_EQ(info.fInstrument.fLoopEnd, 0);
  EXPECT_FALSE(info.fInstrument.fBaseNotePresent);
  EXPECT_EQ(info.fInstrument.fBaseNote, 60);
  EXPECT_EQ(info.fInstrument.fDetune, 0);
  EXPECT_FALSE(info.fInstrument.fKeyRangePresent);
  EXPECT_EQ(info.fInstrument.fLowNote, 0);
  EXPECT_EQ(info.fInstrument.fHighNote, 127);
}

TEST(SoundFormatInfoTest, BytesPerFrameFollowTheBitDepth) {
  // Each sample is rounded up to whole bytes before the channels multiply it: 20 and 22 bits take
  // 3 bytes, and 2 channels of 24 bits take 6.
  const struct {
    int channels;
    int bits;
    std::int64_t bytes;
  } cases[] = {{2, 24, 6}, {1, 20, 3}, {2, 8, 2}, {2, 16, 4}, {1, 22, 3}, {0, 16, 0}};
  for (const auto& c : cases) {
    TSoundFormatInfo info;
    info.fChannels = c.channels;
    info.fBitsPerSample = c.bits;
    EXPECT_EQ(info.GetBytesPerFrame(), c.bytes) << c.channels << "x" << c.bits;
  }
  // Rounding does not apply to every depth: 12 bits is refused, although 20 is accepted.
  for (const int bits : {12, 0, 32, -8}) {
    TSoundFormatInfo info;
    info.fChannels = 2;
    info.fBitsPerSample = bits;
    try {
      info.GetBytesPerFrame();
      ADD_FAILURE() << bits;
    } catch (const NSVorlith::XFormatViolation& e) {
      EXPECT_STREQ(e.what(), "");
    }
  }
}

}  // namespace
