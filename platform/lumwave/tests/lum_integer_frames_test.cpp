// The whole-number frame reads and writes of both sound-file libraries must
// give exactly what the float ones give: the same values from every stored
// layout, the same bytes for every value (rounding ties, clamping at both
// ends), and the same refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/lumaiff/LumAiff.h"
#include "platform/lumcommon/LumSampleCodec.h"
#include "platform/lumcommon/tests/LumTestSupport.h"
#include "platform/lumwave/LumWave.h"

namespace {

using NSLumSampleCodec::EEncoding;
using NSLumSampleCodec::TSampleLayout;

// Bytes that reach every bit pattern's neighbourhood: each width's extremes
// and zero, then a fixed pseudo-random run.
std::vector<uint8_t> SampleBytes(int width, size_t count) {
  std::vector<uint8_t> bytes;
  // Each edge byte fills a whole sample, so width 2 starts with 0x0000, 0x7F7F, 0x8080 and 0xFFFF,
  // which read the same in either byte order. They come on top of nothing else: for 777 samples of
  // width 3 they take 12 of the 2331 bytes.
  for (const uint8_t edge : {0x00, 0x7F, 0x80, 0xFF})
    for (int b = 0; b < width; ++b) bytes.push_back(edge);
  uint32_t seed = 12345;
  while (bytes.size() < count * size_t(width)) {
    // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same bytes on every run,
    // so a failing sample index can be reproduced.
    seed = seed * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    bytes.push_back(uint8_t(seed >> 24));
  }
  return bytes;
}

TEST(IntegerFrames, DecodeGivesTheFloatValuesForEveryLayout) {
  // Each entry gives width, big-endian flag and encoding. The four-byte integer layout is tested
  // through the kernel directly, since ParseFmt refuses PCM above 24 bits.
  const TSampleLayout layouts[] = {
      {1, false, EEncoding::kUnsignedInt}, {1, true, EEncoding::kSignedInt},
      {2, false, EEncoding::kSignedInt},   {2, true, EEncoding::kSignedInt},
      {3, false, EEncoding::kSignedInt},   {3, true, EEncoding::kSignedInt},
      {4, false, EEncoding::kSignedInt},   {4, false, EEncoding::kFloat},
      {4, true, EEncoding::kFloat},
  };
  // An odd count leaves a remainder for any kernel that works through samples in even-sized
  // groups.
  constexpr size_t kCount = 777;
  for (const TSampleLayout& layout : layouts) {
    SCOPED_TRACE(testing::Message() << "width " << layout.bytesPerSample << " big " << layout.bigEndian
                                    << " encoding " << int(layout.encoding));
    const std::vector<uint8_t> bytes = SampleBytes(layout.bytesPerSample, kCount);
    std::vector<float> floats(kCount);
    std::vector<int32_t> whole(kCount);
    // The destination pointer's type selects the overload; the bytes and the layout stay the same
    // for all of them.
    NSLumSampleCodec::DecodeSamples(layout, bytes.data(), kCount, floats.data());
    NSLumSampleCodec::DecodeSamples(layout, bytes.data(), kCount, whole.data());
    // Whole numbers up to 2^24 in magnitude convert to float exactly, so plain equality is enough.
    // In the float layouts the edge sample 0xFFFFFFFF is a NaN, which equals nothing, so this
    // passes only if the decoder turns it into a number.
    for (size_t i = 0; i < kCount; ++i) ASSERT_EQ(float(whole[i]), floats[i]) << "sample " << i;
    const bool sixteen = layout.encoding != EEncoding::kFloat && layout.bytesPerSample <= 2;
    EXPECT_EQ(NSLumSampleCodec::HasSixteenBitValues(layout), sixteen);
    if (!sixteen) continue;
    std::vector<int16_t> halves(kCount);
    NSLumSampleCodec::DecodeSamples(layout, bytes.data(), kCount, halves.data());
    // One 16-bit unit is 256 of the 24-bit ones: the stored sample 0x7F7F is 32639 here and
    // 8355584 as a float.
    for (size_t i = 0; i < kCount; ++i) ASSERT_EQ(float(halves[i]) * 256.0f, floats[i]) << "sample " << i;
  }
}

// For width 2 a value is divided by 256, so 128 is the tie 0.5 and 384 the tie 1.5. At 8388480 the
// quotient is 32767.5, where rounding meets the upper limit of 32767; 8388479 lies just below that
// tie.
TEST(IntegerFrames, EncodeWritesTheFloatBytesForEveryValue) {
  // Ties both ways around even and odd quotients, the ends of both widths,
  // values beyond 24 bits, and a pseudo-random run.
  std::vector<int32_t> values = {0,
                                 128,
                                 -128,
                                 384,
                                 -384,
                                 127,
                                 129,
                                 255,
                                 256,
                                 -255,
                                 -256,
                                 8388607,
                                 8388608,
                                 -8388608,
                                 -8388609,
                                 8388480,
                                 8388479,
                                 8388352,
                                 -8388480,
                                 16777216,
                                 -16777216,
                                 std::numeric_limits<int32_t>::max(),
                                 std::numeric_limits<int32_t>::min()};
  uint32_t seed = 99;
  while (values.size() < 1000) {
    seed = seed * 1664525u + 1013904223u;
    // The shift keeps the sign and leaves values from -2^24 to 2^24 - 1, twice the 24-bit range,
    // so the run exercises clamping as well as rounding, and each value still fits a float
    // exactly.
    values.push_back(int32_t(seed) >> 7);
  }
  // The largest int32_t rounds up to 2^31 as a float; it lies far beyond both widths, so clamping
  // still has to give the same bytes.
  std::vector<float> asFloats(values.begin(), values.end());
  std::vector<int16_t> halves;
  // The product wraps at 32 bits and its upper half becomes the sample: i = 1 gives 40503, which
  // is -25033 as int16_t.
  for (uint32_t i = 0; i < 1000; ++i) halves.push_back(int16_t(i * 2654435761u >> 16));
  std::vector<float> halvesAsFloats;
  for (const int16_t h : halves) halvesAsFloats.push_back(float(h) * 256.0f);
  for (const int width : {2, 3}) {
    for (const bool bigEndian : {false, true}) {
      SCOPED_TRACE(testing::Message() << "width " << width << " big " << bigEndian);
      std::vector<uint8_t> expected(values.size() * size_t(width)), actual(expected.size());
      NSLumSampleCodec::EncodeSamples(width, bigEndian, asFloats.data(), values.size(), expected.data());
      NSLumSampleCodec::EncodeSamples(width, bigEndian, values.data(), values.size(), actual.data());
      // Comparing byte by byte lets a failure name the input value, which comparing whole vectors
      // would not.
      for (size_t i = 0; i < values.size(); ++i)
        for (int b = 0; b < width; ++b)
          ASSERT_EQ(actual[i * size_t(width) + size_t(b)], expected[i * size_t(width) + size_t(b)])
              << "value " << values[i];
      expected.assign(halves.size() * size_t(width), 0);
      actual.assign(expected.size(), 0);
      NSLumSampleCodec::EncodeSamples(width, bigEndian, halvesAsFloats.data(), halves.size(),
                                      expected.data());
      NSLumSampleCodec::EncodeSamples(width, bigEndian, halves.data(), halves.size(), actual.data());
      EXPECT_EQ(actual, expected);
    }
  }
}

// The libraries' readers and writers around the kernels, the same for both.
template <class TNs>
struct TLibraryOf;
// The primary template has no definition, so CheckLibrary for a root type without a specialization
// does not compile.
template <>
struct TLibraryOf<NSLumWave::ILumWave> {
  static NSLumWave::ILumWave* Create() { return LumWave_Create("ILumWave", nullptr); }
};
template <>
struct TLibraryOf<NSLumAiff::ILumAiff> {
  static NSLumAiff::ILumAiff* Create() { return LumAiff_Create("ILumAiff", nullptr); }
};

// No template argument can be deduced from the one parameter, so callers spell out all five. The
// result codes below are plain numbers, which both libraries must share: 991 success, 993 invalid
// argument, 995 illegal call sequence, 1001 unsupported format. A failed ASSERT leaves only this
// function, so the caller still goes on to the next library.
template <class TRoot, class TFormat, class TLocator, class TReaderBytes, class TWriterBytes>
void CheckLibrary(int32_t loopKindNone) {
  TRoot* root = TLibraryOf<TRoot>::Create();
  ASSERT_NE(root, nullptr);
  const int32_t frames = 3000;  // more than one block of either call
  const std::vector<float> signal = NSLumTestSupport::Signal(frames, 2, false);
  std::vector<int32_t> whole(signal.begin(), signal.end());
  for (const int bits : {16, 24}) {
    SCOPED_TRACE(testing::Message() << bits << " bits");
    // Zeroing leaves frameCount at 0, as OpenWriter expects, and instrumentPresent at 0, so the
    // WAVE header has neither "smpl" nor "inst".
    TFormat format{};
    format.channels = 2;
    format.bitsPerSample = bits;
    format.sampleRate = 44100;
    format.loopKind = loopKindNone;
    format.rootKey = 60;
    format.highKey = 127;
    // A file of 3000 frames written in blocks of 1000 by write(writer, at).
    const auto writeFile = [&](auto write) {
      TWriterBytes bytes;
      int32_t r = 0;
      auto* writer = root->OpenWriter(&bytes, &format, nullptr, &r);
      EXPECT_NE(writer, nullptr);
      // The lambda returns a value, which rules out ASSERT, so a missing writer needs this
      // explicit way out.
      if (!writer) return std::vector<uint8_t>();
      // Blocks of 1000 stay within the 1024-frame write limit and divide 3000 evenly.
      for (int32_t at = 0; at < frames; at += 1000) EXPECT_EQ(write(*writer, at), 991);
      EXPECT_EQ(writer->Finish(), 991);
      EXPECT_EQ(writer->WriteFrames24(1, whole.data()), 995);  // nothing after Finish
      // The writer goes before the byte store it writes to, which must outlive it.
      writer->Release();
      return bytes.fBytes;
    };
    // The same frames written as floats and as whole numbers: 24-bit units,
    // and 16-bit ones (copied straight for a file in the machine's byte
    // order) of a signal that 16 bits carry exactly.
    std::vector<uint8_t> files[2];
    // Samples are interleaved in two channels, so frame at begins at index 2 * at.
    files[0] = writeFile([&](auto& w, int32_t at) { return w.WriteFrames(1000, signal.data() + 2 * at); });
    files[1] = writeFile([&](auto& w, int32_t at) { return w.WriteFrames24(1000, whole.data() + 2 * at); });
    EXPECT_EQ(files[1], files[0]);
    const std::vector<float> quantized = NSLumTestSupport::Signal(frames, 2, true);
    std::vector<int16_t> exact;
    // The quantized signal holds multiples of 256, so the division loses nothing.
    for (const float v : quantized) exact.push_back(int16_t(int32_t(v) / 256));
    EXPECT_EQ(writeFile([&](auto& w, int32_t at) { return w.WriteFrames16(1000, exact.data() + 2 * at); }),
              writeFile([&](auto& w, int32_t at) { return w.WriteFrames(1000, quantized.data() + 2 * at); }));

    TReaderBytes bytes(files[0]);
    TFormat read{};
    TLocator locator{};
    int32_t r = 0;
    auto* reader = root->OpenReader(&bytes, bytes.Size(), &read, &locator, &r);
    ASSERT_NE(reader, nullptr);
    // 4096 values hold one full read: 2048 frames of two channels.
    std::vector<float> floats(4096);
    std::vector<int32_t> values(4096);
    std::vector<int16_t> halves(4096);
    for (int32_t at = 0; at < frames; at += 2048) {
      // The reads cover 2048 and then 952 frames, so a short last block is tested too.
      const int32_t n = std::min(2048, frames - at);
      ASSERT_EQ(reader->ReadFrames(at, floats.data(), n), 991);
      ASSERT_EQ(reader->ReadFrames24(at, values.data(), n), 991);
      for (int32_t i = 0; i < 2 * n; ++i) ASSERT_EQ(float(values[size_t(i)]), floats[size_t(i)]);
      if (bits == 16) {
        ASSERT_EQ(reader->ReadFrames16(at, halves.data(), n), 991);
        for (int32_t i = 0; i < 2 * n; ++i) ASSERT_EQ(float(halves[size_t(i)]) * 256.0f, floats[size_t(i)]);
      }
    }
    // The float calls' refusals hold for the whole-number ones.
    EXPECT_EQ(reader->ReadFrames24(frames - 1, values.data(), 2), 993);
    // The file has enough frames for 2049, so only the block limit can cause this refusal.
    EXPECT_EQ(reader->ReadFrames24(0, values.data(), 2049), 993);
    EXPECT_EQ(reader->ReadFrames24(0, nullptr, 1), 993);
    EXPECT_EQ(reader->ReadFrames16(0, halves.data(), 1), bits == 16 ? 991 : 1001);
    reader->Release();
  }
  // Option 0 has to come before Release, after which root must not be used.
  root->SetOption(0);
  root->Release();
}

TEST(IntegerFrames, BothLibrariesReadAndWriteWholeNumbersAsFloats) {
  // Each library has its own types and its own "no loop" constant, so both are passed in.
  CheckLibrary<NSLumWave::ILumWave, NSLumWave::TFormatRecord, NSLumWave::TChunkLocator,
               NSLumTestSupport::CMemoryReader<NSLumWave::IByteReader, NSLumWave::TResult>,
               NSLumTestSupport::CMemoryWriter<NSLumWave::IByteWriter, NSLumWave::TResult>>(
      NSLumWave::kLoopNone);
  CheckLibrary<NSLumAiff::ILumAiff, NSLumAiff::TFormatRecord, NSLumAiff::TChunkLocator,
               NSLumTestSupport::CMemoryReader<NSLumAiff::IByteReader, NSLumAiff::TResult>,
               NSLumTestSupport::CMemoryWriter<NSLumAiff::IByteWriter, NSLumAiff::TResult>>(
      NSLumAiff::kLoopNone);
}

}  // namespace
