/*
 * Checks the VELQ decoder against bit strings worked out by hand and against streams from a test
 * encoder. Encode turns samples, interleaved for stereo, into bytes; a decoder reads them from a
 * medium and fills either a 16-bit or a 32-bit buffer, the other pointer being null. The decoder
 * keeps its bit cursor and channel state between calls, so several tests split one stream into
 * calls and expect the same samples. The rest covers streams that end early, a missing source and
 * a step width of 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/slicefiles/VELQDecoder.h"
#include "engine/slicefiles/tests/SliceFileBytes.h"
#include "engine/slicefiles/tests/VELQEncoder.h"
#include "foundation/vorlith/Vorlith.h"

using NSVELQTest::CBitWriter;
using NSVELQTest::Encode;

namespace {

// A new decoder starts from the fresh state in each call. A failure passes to the caller and takes
// the samples decoded so far with it.
std::vector<int32_t> DecodeMono(const std::vector<uint8_t>& bytes, int32_t frames) {
  NSCorvane::COwnedMemoryMedia media = NSSliceFileBytes::Media(bytes);
  COptimizedVELQDecompressorFromMedia decoder(media);
  std::vector<int32_t> out(frames);
  decoder.DecompressMono(frames, nullptr, out.data());
  return out;
}

// The worked bit strings, checked against the decoder and the test encoder
// alike, so that a mistake both share still shows.
TEST(VELQ, WorkedBitStringsOfAFreshStream) {
  // A 0 bit adds the step, 60 at first, and a 1 bit ends the run; a remainder follows. Remainders
  // 0 to 3 take five bits, larger ones six with 4 added: 001001 is 9, so 5. Even sums are halved
  // and odd ones turn negative: 60 gives 30, 3 gives -2, 5 gives -3. Eight 0 bits make 7 x 60 +
  // 240 = 660, so 330.
  struct Case {
    const char* bits;
    int32_t sample;
  } cases[] = {
      {"1 00000", 0},
      {"1 00011", -2},
      {"1 00100 1", -3},
      {"0 1 00000", 30},
      {"00000000 1 0000000", 330},
      // Fourteen 0 bits grow the step twice: sum 7 x 60 + 7 x 240, step 960.
      {"00000000000000 1 000000000", 1050},
  };
  for (const Case& c : cases) {
    CBitWriter bits;
    bits.Pattern(c.bits);
    EXPECT_EQ(DecodeMono(bits.Bytes(), 1), std::vector<int32_t>{c.sample}) << c.bits;

    CBitWriter expected;
    expected.Pattern(c.bits);
    std::vector<uint8_t> encoded = Encode({c.sample}, 1);
    EXPECT_EQ(encoded, expected.Bytes()) << c.bits;
  }
}

// The count is in values, not frames. Full scale flips between the extremes every seven values,
// and as seven is odd, the two channels of a stereo frame sometimes take opposite extremes.
// Otherwise a sine at 80 % gets noise of at most 1/64 of the range, which keeps the sum within the
// bit depth.
std::vector<int32_t> RandomSamples(std::mt19937& rng, size_t count, int bits, bool fullScale) {
  const int32_t high = (1 << (bits - 1)) - 1;
  const int32_t low = -(1 << (bits - 1));
  std::uniform_int_distribution<int32_t> any(low, high);
  std::vector<int32_t> out(count);
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    if (fullScale) {
      out[i] = (i / 7) % 2 ? high : low;  // square wave at full scale
    } else {
      phase += 0.01 + 0.001 * (i % 13);
      out[i] = static_cast<int32_t>(std::sin(phase) * high * 0.8) + any(rng) / 64;
    }
  }
  return out;
}

TEST(VELQ, RoundTripsInCallsOfAnySize) {
  std::mt19937 rng(7);
  for (int bits : {16, 24}) {
    for (int channels : {1, 2}) {
      for (bool fullScale : {false, true}) {
        const int32_t frames = 5000;
        std::vector<int32_t> samples = RandomSamples(rng, frames * channels, bits, fullScale);
        std::vector<uint8_t> bytes = Encode(samples, channels);
        NSCorvane::COwnedMemoryMedia media = NSSliceFileBytes::Media(bytes);
        COptimizedVELQDecompressorFromMedia decoder(media);
        std::vector<int32_t> out32(samples.size());
        std::vector<int16_t> out16(samples.size());
        int32_t done = 0;
        // The first four calls take 1 + 3 + 64 + 1000 = 1068 frames; the last is cut to the
        // remaining 3932. Stereo output advances by two values per frame.
        for (int32_t step : {1, 3, 64, 1000, 100000}) {
          const int32_t n = std::min(step, frames - done);
          if (bits == 16) {
            channels == 2 ? decoder.DecompressStereo(n, out16.data() + 2 * done, nullptr)
                          : decoder.DecompressMono(n, out16.data() + done, nullptr);
          } else {
            channels == 2 ? decoder.DecompressStereo(n, nullptr, out32.data() + 2 * done)
                          : decoder.DecompressMono(n, nullptr, out32.data() + done);
          }
          done += n;
        }
        ASSERT_EQ(done, frames);
        for (size_t i = 0; i < samples.size(); ++i) {
          const int32_t got = bits == 16 ? out16[i] : out32[i];
          ASSERT_EQ(got, samples[i]) << bits << " bits, " << channels << " channels, index " << i;
        }
      }
    }
  }
}

TEST(VELQ, SixteenBitOutputKeepsTheLowBitsAndSilentDifferenceCopiesLeft) {
  // Left equals right in each frame, so the difference channel is silent. The 16-bit output keeps
  // the low bits: 70000 - 65536 = 4464, and 65536 becomes 0.
  std::vector<int32_t> samples{70000, 70000, -5, -5, 65536, 65536};
  std::vector<uint8_t> bytes = Encode(samples, 2);
  NSCorvane::COwnedMemoryMedia media = NSSliceFileBytes::Media(bytes);
  COptimizedVELQDecompressorFromMedia decoder(media);
  std::vector<int16_t> out(6);
  decoder.DecompressStereo(3, out.data(), nullptr);
  EXPECT_EQ(out, (std::vector<int16_t>{4464, 4464, -5, -5, 0, 0}));
}

TEST(VELQ, EndOfStreamAndTrailingBytes) {
  std::vector<uint8_t> bytes = Encode({1, 2, 3, 4}, 1);
  bytes.push_back(0xAA);  // 1 to 3 bytes beyond the last word are ignored
  bytes.push_back(0xBB);
  EXPECT_EQ(DecodeMono(bytes, 4), (std::vector<int32_t>{1, 2, 3, 4}));

  std::vector<uint8_t> tooShort = Encode({1, 2}, 1);
  try {
    DecodeMono(tooShort, 200);
    FAIL() << "decoded past the stream";
  } catch (const std::domain_error& e) {
    EXPECT_STREQ(e.what(), "bad format");
  }
}

// Bytes that make no whole word are never read: the stream ends where they
// start, the samples before are the same, and the medium is left there.
TEST(VELQ, OneToThreeTrailingBytesAreNeverRead) {
  const std::vector<uint8_t> words = Encode({1, 2, 3, 4}, 1);
  std::vector<int32_t> withoutTrailing;
  for (size_t trailing : {0u, 1u, 2u, 3u}) {
    std::vector<uint8_t> bytes = words;
    // The filler consists of 1 bits, which would decode into further samples if it were read.
    bytes.insert(bytes.end(), trailing, 0xFF);
    NSCorvane::COwnedMemoryMedia media = NSSliceFileBytes::Media(bytes);
    COptimizedVELQDecompressorFromMedia decoder(media);
    std::vector<int32_t> decoded;
    std::string failure;
    // Frames are taken one at a time because the padding of the last word may decode into extra
    // samples, and those before the failure have to be kept. The bound of 100 ends the loop if no
    // failure comes.
    for (int i = 0; i < 100 && failure.empty(); ++i) {
      int32_t out = 0;
      try {
        decoder.DecompressMono(1, nullptr, &out);
        decoded.push_back(out);
      } catch (const std::domain_error& e) {
        failure = e.what();
      }
    }
    EXPECT_EQ(failure, "bad format") << trailing;
    EXPECT_EQ(media.GetPosition(), static_cast<int64_t>(words.size())) << trailing;
    // The pass without trailing bytes supplies the reference for the others, so 0 has to stay
    // first in the list.
    if (trailing == 0) {
      withoutTrailing = decoded;
      EXPECT_EQ(std::vector<int32_t>(decoded.begin(), decoded.begin() + 4),
                (std::vector<int32_t>{1, 2, 3, 4}));
    } else {
      EXPECT_EQ(decoded, withoutTrailing) << trailing;
    }
  }
}

TEST(VELQ, ZeroWidthIsAFormatViolationNotAHang) {
  // Long runs of zero bits grow the step fourfold every seven bits until it
  // wraps to 0; the decoder must refuse instead of looping.
  std::vector<uint8_t> zeros(64, 0);
  // 60 is 15 x 4, so fifteen fourfold growths reach 15 x 2^32, which is 0 in 32 bits. That takes
  // 105 zero bits, and the 512 here suffice, so the step fails before the stream runs out.
  try {
    DecodeMono(zeros, 1);
    FAIL() << "no failure";
  } catch (const NSVorlith::XFormatViolation& e) {
    EXPECT_STREQ(e.what(), "bad format");
    EXPECT_TRUE(NSVorlith::CExceptionBodyRef(e).HasTargetObjectType("qlp_file"));
  }
}

TEST(VELQ, DecoderWithoutSourceUnderflows) {
  struct CNoSource : COptimizedVELQDecompressor {};
  CNoSource decoder;
  int32_t out = 0;
  // The base class has no source to refill from. The call is repeated below to read the message,
  // so the failure has to come again on the same decoder.
  EXPECT_THROW(decoder.DecompressMono(1, nullptr, &out), NSVorlith::XOutOfItems);
  try {
    decoder.DecompressMono(1, nullptr, &out);
  } catch (const NSVorlith::XOutOfItems& e) {
    EXPECT_STREQ(e.what(), "VELQ decompressor underflow");
  }
}

// Splitting a stream into calls changes nothing: the samples and the state
// left behind are those of one call.
TEST(VELQ, StateCarriesAcrossCalls) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> any(-(1 << 23), (1 << 23) - 1);
  for (int channels : {1, 2}) {
    std::vector<int32_t> samples(11 * channels);
    // The random shift of 0 to 19 bits mixes loud and quiet values, which makes the step grow and
    // shrink along the stream.
    for (int32_t& v : samples) v = any(rng) >> (rng() % 20);
    const std::vector<uint8_t> bytes = Encode(samples, channels);
    auto decode = [&](std::initializer_list<int32_t> calls, COptimizedVELQDecompressor& decoder) {
      std::vector<int32_t> out(samples.size());
      int32_t done = 0;
      for (int32_t n : calls) {
        channels == 2 ? decoder.DecompressStereo(n, nullptr, out.data() + 2 * done)
                      : decoder.DecompressMono(n, nullptr, out.data() + done);
        done += n;
      }
      return out;
    };
    NSCorvane::COwnedMemoryMedia wholeMedia = NSSliceFileBytes::Media(bytes);
    NSCorvane::COwnedMemoryMedia splitMedia = NSSliceFileBytes::Media(bytes);
    COptimizedVELQDecompressorFromMedia whole(wholeMedia);
    COptimizedVELQDecompressorFromMedia split(splitMedia);
    // Calls for 0 and -1 frames must neither write nor move the state. The -1 also lowers the
    // running offset, so it has to come last. The split decoder reaches the same ten frames as 3 +
    // 3 + 4.
    const std::vector<int32_t> once = decode({10, 0, -1}, whole);
    const std::vector<int32_t> parts = decode({3, 3, 4}, split);
    EXPECT_EQ(once, parts) << channels;
    for (int c = 0; c < channels; ++c) {
      const auto& a = whole.GetChannelState(c);
      const auto& b = split.GetChannelState(c);
      EXPECT_TRUE(std::equal(std::begin(a.values), std::end(a.values), std::begin(b.values))) << channels;
      EXPECT_TRUE(std::equal(std::begin(a.energies), std::end(a.energies), std::begin(b.energies)))
          << channels;
    }
    // The bit cursor carried over too: the eleventh frame comes out right.
    std::vector<int32_t> last(channels);
    channels == 2 ? split.DecompressStereo(1, nullptr, last.data())
                  : split.DecompressMono(1, nullptr, last.data());
    EXPECT_EQ(last, std::vector<int32_t>(samples.end() - channels, samples.end())) << channels;
    EXPECT_EQ(std::vector<int32_t>(once.begin(), once.begin() + 10 * channels),
              std::vector<int32_t>(samples.begin(), samples.begin() + 10 * channels));
  }
}

// Energies that wrapped (full-scale content near the Nyquist frequency) can
// give a step of 0 before any bit is read; such a stream fails cleanly, on
// either channel.
TEST(VELQ, WrappedEnergiesGiveAZeroWidthFormatViolation) {
  // A decoder whose chosen channel starts with the given energies and whose input is an endless
  // run of 1 bits, so neither the end of the data nor a long zero run can cause the failure.
  struct CEndlessOnes : COptimizedVELQDecompressor {
    CEndlessOnes(int channel, uint32_t energy) {
      std::fill(std::begin(fChannels[channel].energies), std::end(fChannels[channel].energies), energy);
      std::fill(std::begin(fWords), std::end(fWords), 0xFFFFFFFFu);
    }
    void FillBuffer() override {
      // A decoder that never stops would end here instead of hanging.
      if (++fFills > 1000) throw std::runtime_error("endless");
      // The same four words are handed out at each refill, with the end pointer just past the last
      // one.
      fRead = fWords;
      fEnd = fWords + 4;
    }
    uint32_t fWords[4];
    int fFills = 0;
  };
  // 3 x 20 + 36 = 96 and 3 x 30 + 36 = 126 both stay below 128, so the shift gives 0. The large
  // energies wrap: 3 x 0x55555556 is 2 in 32 bits, and 2 + 36 = 38.
  struct Case {
    int channel;
    uint32_t energy;  // (3E + 36) >> 7 is 0, by size or by wrap
  } cases[] = {{0, 20}, {0, 30}, {0, 0x55555556u}, {0, 0xAAAAAAABu}, {1, 0x55555560u}};
  for (const Case& c : cases) {
    CEndlessOnes decoder(c.channel, c.energy);
    int32_t out[2] = {};
    try {
      // The case for channel 1 has to decode stereo, since mono decoding would not reach that
      // channel's energies.
      c.channel == 1 ? decoder.DecompressStereo(1, nullptr, out) : decoder.DecompressMono(1, nullptr, out);
      ADD_FAILURE() << c.energy << ": decoded";
    } catch (const NSVorlith::XFormatViolation& e) {
      EXPECT_STREQ(e.what(), "bad format") << c.energy;
      EXPECT_TRUE(NSVorlith::CExceptionBodyRef(e).HasTargetObjectType("qlp_file")) << c.energy;
    }
  }
}

}  // namespace
