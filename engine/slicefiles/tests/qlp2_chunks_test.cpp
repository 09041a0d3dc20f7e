/*
 * Feeds small hand-built chunk bodies to the QLP2 chunk readers and checks which are accepted and
 * how the others are refused. Builders write the fields in stored order and leave the field under
 * test open; Outcome wraps the bytes in a memory medium, constructs the chunk type from it and
 * turns the result into a short string to compare. Many checks sit on both sides of a limit. The
 * sample info test also writes a chunk and compares the bytes with those of its builder.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/slicefiles/QLP2Chunks.h"
#include "engine/slicefiles/tests/SliceFileBytes.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"

using namespace NSSliceFileBytes;

namespace {

// Runs the reader and answers the message of the format failure it raised,
// "" when it read the data, or "other" for any other failure.
template <typename TChunk>
std::string Outcome(const TBytes& bytes) {
  NSCorvane::COwnedMemoryMedia media = Media(bytes);
  try {
    TChunk chunk(media);
    return "";
  } catch (const NSVorlith::XFormatViolation& e) {
    // Besides its message, a format failure has to name the QLP file as its target object.
    // Checking it here covers the refused cases that go through Outcome without a separate line in
    // the tests.
    EXPECT_TRUE(NSVorlith::CExceptionBodyRef(e).HasTargetObjectType(kQlpFileTargetType));
    return e.what();
  } catch (const NSVorlith::XVersionTooNew& e) {
    return std::string("too new: ") + e.what();
  } catch (const NSVorlith::XRead&) {
    return "read";
  } catch (...) {
    return "other";
  }
}

using NSSliceFileWriters::TQLP2File;

// The changes are made to otherwise valid defaults, so a refusal can be laid to the changed field.
// Neighbouring values fix the limits: a tempo of 19999 is refused and 20000 read, 450000 read and
// 450001 refused. Zero bars pass once there is one beat, so the two are judged together. The last
// tempo has its top bit set and would be negative as a signed number.
TEST(QLP2Chunks, GeneralInfoLimits) {
  const std::string bad = "invalid data in general info chunk";
  struct Case {
    std::function<void(TQLP2File&)> change;
    std::string expected;
  } cases[] = {
      {[](TQLP2File&) {}, ""},
      {[](TQLP2File& g) { g.bars = 0; }, bad},
      {[](TQLP2File& g) { g.bars = 0, g.beats = 1; }, ""},
      {[](TQLP2File& g) { g.beats = 8; }, bad},
      {[](TQLP2File& g) { g.bars = 1000; }, bad},
      {[](TQLP2File& g) { g.numerator = 0, g.denominator = 0; }, ""},
      {[](TQLP2File& g) { g.numerator = 16; }, bad},
      {[](TQLP2File& g) { g.sensitivity = 100; }, bad},
      {[](TQLP2File& g) { g.gate = 1000; }, bad},
      {[](TQLP2File& g) { g.gain = 7944; }, bad},
      {[](TQLP2File& g) { g.pitch = -2401; }, bad},
      {[](TQLP2File& g) { g.pitch = 2400; }, ""},
      {[](TQLP2File& g) { g.tempo = 19999; }, bad},
      {[](TQLP2File& g) { g.tempo = 20000; }, ""},
      {[](TQLP2File& g) { g.tempo = 450000; }, ""},
      {[](TQLP2File& g) { g.tempo = 450001; }, bad},
      {[](TQLP2File& g) { g.tempo = 0x80000000u; }, bad},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TQLP2File glob;
    cases[i].change(glob);
    EXPECT_EQ(Outcome<CQLP2GeneralInfoChunk>(glob.Glob()), cases[i].expected) << "case " << i;
  }
  // A body one byte short must fail as a read, not as invalid data.
  TBytes shortChunk = TQLP2File().Glob();
  shortChunk.pop_back();
  EXPECT_EQ(Outcome<CQLP2GeneralInfoChunk>(shortChunk), "read");
}

TEST(QLP2Chunks, SliceFlagsAndStrength) {
  auto slice = [](int16_t strength, uint8_t flags) {
    TBytes b;
    U32(b, 100);
    U32(b, 50);
    U16(b, static_cast<uint16_t>(strength));
    U8(b, flags);
    return b;
  };
  // 0x07 & ~0x01 is 0x06, so bits 1 and 2 may stand together, while bits 0 and 1 (0x03) may not.
  // 0x0B holds that same pair plus bit 3, and the flags message it gets shows that bit 3 is judged
  // first.
  EXPECT_EQ(Outcome<CQLP2SliceChunk>(slice(10, 0x07 & ~0x01)), "");
  EXPECT_EQ(Outcome<CQLP2SliceChunk>(slice(10, 0x03)), "invalid data in slice chunk");
  EXPECT_EQ(Outcome<CQLP2SliceChunk>(slice(10, 0x0B)), "bad flags in slice chunk");
  EXPECT_EQ(Outcome<CQLP2SliceChunk>(slice(-1, 0)), "invalid data in slice chunk");
}

TBytes Snip(const TBytes& version, uint8_t unit, uint32_t further = 0) {
  TBytes b = version;
  U8(b, 1);
  U8(b, unit);
  U32(b, 0);
  U32(b, further);
  return b;
}

TEST(QLP2Chunks, SniporaInfoVersionsAndUnits) {
  EXPECT_EQ(Outcome<CQLP2SniporaInfoChunk>(Snip(Version(2, 0), 0)), "");
  EXPECT_EQ(Outcome<CQLP2SniporaInfoChunk>(Snip(Version(0, 0), 0)), "");
  EXPECT_EQ(Outcome<CQLP2SniporaInfoChunk>(Snip(Version(1, 5), 0)), "invalid data in snipora info chunk");
  EXPECT_EQ(Outcome<CQLP2SniporaInfoChunk>(Snip(Version(2, 0), 0, 0x80000000u)),
            "invalid data in snipora info chunk");
  EXPECT_EQ(Outcome<CQLP2SniporaInfoChunk>(Snip(Version(2, 0), 2)),
            "invalid grid/unit byte snipora info chunk");
  // An invalid unit byte stops the reading before the version rule is judged.
  EXPECT_EQ(Outcome<CQLP2SniporaInfoChunk>(Snip(Version(1, 5), 13)),
            "invalid grid/unit byte snipora info chunk");

  // Unit bytes are compared by the code they decode to: 1 and 12 give the same one, which a
  // comparison of raw bytes would miss.
  auto unit = [](uint8_t byte) {
    NSCorvane::COwnedMemoryMedia media = Media(Snip(Version(2, 0), byte));
    return CQLP2SniporaInfoChunk(media).fUnitCode;
  };
  EXPECT_EQ(unit(1), unit(12));
  EXPECT_EQ(unit(10), CQLP2SniporaInfoChunk::kUnitTime);
  EXPECT_EQ(unit(11), CQLP2SniporaInfoChunk::kUnitSamples);
  EXPECT_EQ(unit(0), CQLP2SniporaInfoChunk::kUnitNone);
}

// The body takes 1 + 1 + 4 x 4 = 18 bytes. Depth code 3 means 16 bits and 5 means 24.
TBytes Sinf(uint8_t channels, uint8_t depthCode, uint32_t rate, uint32_t frames, uint32_t start,
            uint32_t end) {
  TBytes b;
  U8(b, channels);
  U8(b, depthCode);
  U32(b, rate);
  U32(b, frames);
  U32(b, start);
  U32(b, end);
  return b;
}

TEST(QLP2Chunks, SampleInfoRulesAndItsWrittenForm) {
  const std::string bad = "invalid data in sample info chunk";
  // The loop end may equal the frame count, as here (1000 of 1000), but not pass it: 1001 is
  // refused below. The loop start has to stay under the count.
  EXPECT_EQ(Outcome<CQLP2SampleInfoChunk>(Sinf(2, 3, 44100, 1000, 0, 1000)), "");
  EXPECT_EQ(Outcome<CQLP2SampleInfoChunk>(Sinf(1, 5, 1000, 1000, 10, 999)), "");
  EXPECT_EQ(Outcome<CQLP2SampleInfoChunk>(Sinf(1, 1, 44100, 1000, 0, 1000)), bad);
  EXPECT_EQ(Outcome<CQLP2SampleInfoChunk>(Sinf(1, 7, 44100, 1000, 0, 1000)), bad);
  EXPECT_EQ(Outcome<CQLP2SampleInfoChunk>(Sinf(3, 3, 44100, 1000, 0, 1000)), bad);
  EXPECT_EQ(Outcome<CQLP2SampleInfoChunk>(Sinf(1, 3, 999, 1000, 0, 1000)), bad);
  EXPECT_EQ(Outcome<CQLP2SampleInfoChunk>(Sinf(1, 3, 44100, 1000, 1000, 1000)), bad);
  EXPECT_EQ(Outcome<CQLP2SampleInfoChunk>(Sinf(1, 3, 44100, 1000, 10, 5)), bad);
  EXPECT_EQ(Outcome<CQLP2SampleInfoChunk>(Sinf(1, 3, 44100, 1000, 0, 1001)), bad);
  // Sizes of 2^31 and more would turn negative in the sample: refused.
  EXPECT_EQ(Outcome<CQLP2SampleInfoChunk>(Sinf(1, 3, 44100, 0x80000010u, 0x80000000u, 0x80000008u)), bad);

  NSCorvane::COwnedMemoryMedia out;
  CQLP2SampleInfoChunk(2, 24, 48000, 500, 10, 400).WriteTo(out);
  // A wrong size ends the test here, because the read below relies on 18 bytes being there.
  ASSERT_EQ(out.GetSize(), 18);
  TBytes written(18);
  out.SetPosition(0);
  out.Read(18, written.data());
  // The constructor was given a depth of 24 bits; the stored byte has to be its code, 5.
  EXPECT_EQ(written, Sinf(2, 5, 48000, 500, 10, 400));
}

TEST(QLP2Chunks, DeviceChunkLimits) {
  auto trsh = [](uint32_t attack, uint32_t decay, uint32_t stretch) {
    TBytes b;
    U8(b, 1);
    U16(b, attack);
    U16(b, decay);
    U16(b, stretch);
    return b;
  };
  EXPECT_EQ(Outcome<CQLP2TransientShaperDeviceChunk>(trsh(1023, 1023, 100)), "");
  EXPECT_EQ(Outcome<CQLP2TransientShaperDeviceChunk>(trsh(1024, 0, 0)),
            "invalid data in transient shaper chunk");
  EXPECT_EQ(Outcome<CQLP2TransientShaperDeviceChunk>(trsh(0, 0, 101)),
            "invalid data in transient shaper chunk");

  auto comp = [](uint32_t threshold, uint32_t ratio, uint32_t attack, uint32_t release) {
    TBytes b;
    U8(b, 1);
    U16(b, threshold);
    U16(b, ratio);
    U16(b, attack);
    U16(b, release);
    return b;
  };
  EXPECT_EQ(Outcome<CQLP2CompressorDeviceChunk>(comp(127, 127, 1023, 1023)), "");
  EXPECT_EQ(Outcome<CQLP2CompressorDeviceChunk>(comp(128, 0, 0, 0)), "invalid data in compressor chunk");

  // Negative gains are stored in two's complement: -18000 goes out as 47536 and fits the range
  // only when it is read as signed.
  auto eq = [](int32_t lowGain, uint32_t highCut) {
    TBytes b;
    U8(b, 1);
    U16(b, 15);
    U16(b, 20);
    U16(b, static_cast<uint16_t>(lowGain));
    U16(b, 500);
    U16(b, 1500);
    U16(b, static_cast<uint16_t>(-18000));
    U16(b, 10000);
    U16(b, highCut);
    return b;
  };
  EXPECT_EQ(Outcome<CQLP2EqualizerDeviceChunk>(eq(18000, 20000)), "");
  EXPECT_EQ(Outcome<CQLP2EqualizerDeviceChunk>(eq(-18001, 20000)), "invalid data in equalizer chunk");
  EXPECT_EQ(Outcome<CQLP2EqualizerDeviceChunk>(eq(0, 99)), "invalid data in equalizer chunk");
}

TEST(QLP2Chunks, HeadAndExtraInfo) {
  // The id byte that varies sits at index 7, so a check of the first byte alone would not find it.
  auto head = [](uint32_t magic, const TBytes& version, uint8_t idByte) {
    TBytes b;
    U32(b, magic);
    Append(b, version);
    for (int i = 0; i < 16; ++i) U8(b, i == 7 ? idByte : 0);
    U32(b, 0);  // empty text, old form
    return b;
  };
  EXPECT_EQ(Outcome<CQLP2HeadChunk>(head(kQLP2HeaderMagic, Version(2, 1), 0)), "");
  EXPECT_EQ(Outcome<CQLP2HeadChunk>(head(0x12345678, Version(2, 1), 0)), "bad magic number in header chunk");
  EXPECT_EQ(Outcome<CQLP2HeadChunk>(head(kQLP2HeaderMagic, Version(2, 1), 1)), "non-zero uuid in header");
  // A version below the accepted ones, 0.9, fails with the same "too new" words as one above them,
  // 4.0.
  EXPECT_EQ(Outcome<CQLP2HeadChunk>(head(kQLP2HeaderMagic, Version(4, 0), 0)), "too new: old head chunk");
  EXPECT_EQ(Outcome<CQLP2HeadChunk>(head(kQLP2HeaderMagic, Version(0, 9), 0)), "too new: old head chunk");
  // The magic is checked first of all checks, but only once every field is
  // read: a damaged version behind a bad magic fails as that version, with
  // no message and no target.
  EXPECT_EQ(Outcome<CQLP2HeadChunk>(head(0x12345678, Version(0, 9), 1)), "bad magic number in header chunk");
  struct TDamaged {
    const char* name;
    TBytes bytes;
  } damaged[] = {
      {"bad version marker", head(0x12345678, {0xBD, 2, 1, 0, 0}, 0)},
      {"version cut off", {0x12, 0x34, 0x56, 0x78, 0xBC, 0x02}},
  };
  // Outcome cannot serve here: it expects the QLP target on a format failure, and these two must
  // come without one. An exception of another kind leaves the loop and fails the test.
  for (const TDamaged& d : damaged) {
    NSCorvane::COwnedMemoryMedia media = Media(d.bytes);
    try {
      CQLP2HeadChunk chunk(media);
      ADD_FAILURE() << d.name << ": read";
    } catch (const NSVorlith::XFormatViolation& e) {
      EXPECT_STREQ(e.what(), "") << d.name;
      EXPECT_FALSE(NSVorlith::CExceptionBodyRef(e).HasTargetObjectType(kQlpFileTargetType)) << d.name;
    }
  }

  auto snpx = [](const TBytes& version) {
    TBytes b = version;
    U32(b, 2);
    U8(b, 0);
    U8(b, 0);
    U8(b, 0);
    U32(b, 800);
    U32(b, 600);
    U8(b, 1);
    return b;
  };
  // This chunk refuses version 2.0, which the snipora info chunk accepts, so a version rule
  // belongs to its chunk and not to the whole file.
  EXPECT_EQ(Outcome<CQLP2SniporaExtraInfoChunk>(snpx(Version(1, 3))), "");
  EXPECT_EQ(Outcome<CQLP2SniporaExtraInfoChunk>(snpx(Version(2, 0))), "too new: old extra info chunk");
}

}  // namespace
