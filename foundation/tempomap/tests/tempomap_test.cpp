// Conversions of the tempo map and the checks of its blob.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/tempomap/TempoMap.h"
#include "foundation/vorlith/Vorlith.h"

using namespace NSTempoMap;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(TempoMap, ConstantMap) {
  const CTempoMap map(120000, 44100);
  EXPECT_TRUE(map.IsConstant());
  EXPECT_EQ(map.GetSourcePoints(), nullptr);
  // At 44100 per second, 22050 is half a second, which is one beat at 120 BPM.
  EXPECT_DOUBLE_EQ(map.GetPositionAtTime(22050), 15360.0);
  for (int32_t position : {-5, 0, 15360, 2147483647}) EXPECT_EQ(map.GetTempoAtPosition(position), 120000);
  ASSERT_EQ(map.GetSegmentCount(), 3u);
  EXPECT_DOUBLE_EQ(map.GetSegmentPoint(2).fAccumulatedTime,
                   44100.0 * 1000.0 * 2147483647.0 / (120000.0 * 256.0));
  // Before position 0 the line through 0 continues.
  const double before = map.GetPositionAtTime(-1);
  EXPECT_LT(before, 0.0);
  EXPECT_NEAR(before, -256.0 * 120000.0 / 44100000.0, 1e-9);
}

TEST(TempoMap, ConstantMapBlob) {
  const Bytes blob = WriteTempoMapBlob(CTempoMap(120000, 44100), 0);
  // After the magic come version 1, two zero bytes, the extra value 0, the count 1, position 0 and
  // the tempo 0x0001D4C0, which is 120000.
  EXPECT_EQ(blob, Bytes({'T', 'E', 'M', 'P', 'O', 'M', 'A', 'P', 0, 1, 0, 0,    0,    0,
                         0,   0,   0,   0,   0,   1,   0,   0,   0, 0, 0, 0x01, 0xD4, 0xC0}));
  const auto read = ReadTempoMapBlob(blob.data(), blob.size(), 44100);
  EXPECT_EQ(read->second, 0);
  // The map read back is built from a point, yet it must still report one tempo.
  EXPECT_TRUE(read->first.IsConstant());
  EXPECT_DOUBLE_EQ(read->first.GetPositionAtTime(22050), 15360.0);
}

TEST(TempoMap, PointsOnTheLineAreDropped) {
  const CTempoMap map({{0, 100000}, {15360, 110000}, {30720, 120000}}, 44100);
  ASSERT_NE(map.GetSourcePoints(), nullptr);
  EXPECT_EQ(*map.GetSourcePoints(), std::vector<TTempoPoint>({{0, 100000}, {30720, 120000}}));
  EXPECT_FALSE(map.IsConstant());
  // The point at 15360 is gone from the map, so its tempo has to come out of the interpolation
  // between the two that remain.
  EXPECT_EQ(map.GetTempoAtPosition(15360), 110000);
  EXPECT_EQ(map.GetTempoAtPosition(40000), 120000);

  // 100 BPM rising linearly to 120 over two beats: beat b is reached after
  // 6 ln((100 + 10 b) / 100) seconds; then 120 BPM holds.
  EXPECT_NEAR(map.FindPositionAtTime(44100.0 * 6.0 * std::log(1.1)), 15360.0, 1e-6);
  const double twoBeats = 44100.0 * 6.0 * std::log(1.2);
  EXPECT_NEAR(map.FindPositionAtTime(twoBeats), 30720.0, 1e-6);
  // Another half second at the held 120 BPM adds one beat: 30720 + 15360.
  EXPECT_NEAR(map.FindPositionAtTime(twoBeats + 22050.0), 46080.0, 1e-6);
  // Entries 0 and 1 are the two that open the table, so entry 2 is the point at 30720.
  EXPECT_NEAR(map.GetSegmentPoint(2).fAccumulatedTime, twoBeats, 1e-6);
}

TEST(TempoMap, TempoStepAtOnePosition) {
  const CTempoMap map({{0, 120000}, {0, 140000}}, 48000);
  EXPECT_EQ(map.GetSourcePoints()->size(), 2u);
  // Position 0 already belongs to the later tempo of the step, while positions below 0 keep the
  // earlier one.
  EXPECT_EQ(map.GetTempoAtPosition(0), 140000);
  EXPECT_EQ(map.GetTempoAtPosition(-1), 120000);
  EXPECT_FALSE(map.IsConstant());
}

TEST(TempoMap, SinglePointIsConstant) {
  const CTempoMap map(std::vector<TTempoPoint>{{0, 90000}}, 44100);
  EXPECT_EQ(map.GetSegmentCount(), 3u);
  EXPECT_TRUE(map.IsConstant());
  // A single point at 0 and a constant map of the same tempo must be indistinguishable once
  // written.
  EXPECT_EQ(WriteTempoMapBlob(map, 7), WriteTempoMapBlob(CTempoMap(90000, 44100), 7));
  EXPECT_THROW(CTempoMap(std::vector<TTempoPoint>(), 44100), NSVorlith::XIllegalCallSequence);
}

TEST(TempoMap, TempoBetweenNeighboursRoundsHalfUpWithinTheirRange) {
  // The tempo rises by 0.1 per position, so 4 gives 100000.4 and rounds down, while 5 gives
  // 100000.5 and rounds up. On the falling side only the range is checked.
  const CTempoMap map({{0, 100000}, {10, 100001}, {20, 100000}}, 44100);
  const std::vector<int32_t> expected = {100000, 100000, 100000, 100000, 100000, 100001,
                                         100001, 100001, 100001, 100001, 100001};
  for (int32_t position = 0; position <= 10; ++position) {
    SCOPED_TRACE(position);
    EXPECT_EQ(map.GetTempoAtPosition(position), expected[size_t(position)]);
  }
  for (int32_t position = 10; position <= 20; ++position) {
    const int32_t tempo = map.GetTempoAtPosition(position);
    EXPECT_GE(tempo, 100000);
    EXPECT_LE(tempo, 100001);
  }
}

TEST(TempoMap, BlobOfAPointMapRoundTrips) {
  // No point here lies on a line between its neighbours and the step is kept, so the blob holds
  // all three points and can be compared with the map's own.
  const CTempoMap map({{0, 100000}, {15360, 130000}, {15360, 90000}}, 44100);
  const Bytes blob = WriteTempoMapBlob(map, 5);
  ASSERT_EQ(blob.size(), 20u + 3u * 8u);
  const auto parsed = ParseTempoMapBlob(blob.data(), blob.size());
  EXPECT_EQ(parsed.first, *map.GetSourcePoints());
  EXPECT_EQ(parsed.second, 5);
}

// Assembles the bytes by hand instead of through WriteTempoMapBlob, so that tests can give the
// parser versions, extra values and points that the writer would not produce.
Bytes Blob(const std::vector<TTempoPoint>& points, uint16_t version = 1, int32_t extra = 0) {
  Bytes bytes = {'T', 'E', 'M', 'P', 'O', 'M', 'A', 'P', uint8_t(version >> 8), uint8_t(version), 0, 0};
  auto put = [&](uint32_t v) {
    // Shifts of 24, 16, 8 and 0 put the highest byte first, as the parser expects.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(v >> shift));
  };
  put(uint32_t(extra));
  put(uint32_t(points.size()));
  for (const TTempoPoint& p : points) {
    put(uint32_t(p.fPosition));
    put(uint32_t(p.fTempo));
  }
  return bytes;
}

Bytes WithCount(Bytes bytes, uint32_t count) {
  // The count sits at offset 16, after the magic, version, two zero bytes and extra value. The
  // points themselves stay as they were, so count and contents can disagree.
  for (int i = 0; i < 4; ++i) bytes[16 + size_t(i)] = uint8_t(count >> (24 - 8 * i));
  return bytes;
}

Bytes Truncated(Bytes bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

TEST(TempoMapBlob, TempoStepAtTheLastPositionTakesTheLaterTempo) {
  // The step is tried downwards and upwards, so an answer that merely took the smaller or the
  // larger tempo would fail one of the cases.
  const struct { int32_t before, after; } cases[] = {{100000, 50000}, {50000, 100000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    const Bytes blob = Blob({{0, c.before}, {2147483647, c.before}, {2147483647, c.after}});
    ASSERT_EQ(blob.size(), 44u);
    const auto read = ReadTempoMapBlob(blob.data(), blob.size(), 44100);
    const CTempoMap& map = read->first;
    // The table ends with two entries at 2147483647, and the search lands in the zero-width
    // segment between them.
    EXPECT_EQ(map.GetTempoAtPosition(2147483647), c.after);
    for (int32_t position : {0, 1 << 30, 2147483646}) EXPECT_EQ(map.GetTempoAtPosition(position), c.before);
    // A time far past the end lands in that same segment and must stay at its position, with no
    // division by its width.
    EXPECT_DOUBLE_EQ(map.FindPositionAtTime(1e300), 2147483647.0);
  }
}

// Several rows sit just outside a limit: 27 bytes where 28 are needed, version 2 above 1, and
// tempos 999 and 1000000 on either side of the accepted range. The kind matters as much as the
// refusal, since callers can tell the three exceptions apart.
TEST(TempoMapBlob, Rejected) {
  enum TKind { kUnsupported, kTooNew, kViolation };
  Bytes notATempoMap = Blob({{0, 100000}});
  notATempoMap[0] = 'X';
  const struct {
    const char* name;
    Bytes blob;
    TKind kind;
  } cases[] = {
      {"first byte not T", notATempoMap, kUnsupported},
      {"shorter than the magic", Bytes({'T', 'E', 'M'}), kUnsupported},
      {"header only", Truncated(Blob({{0, 100000}}), 27), kViolation},
      {"version 2", Blob({{0, 100000}}, 2), kTooNew},
      {"negative extra value", Blob({{0, 100000}}, 1, -1), kViolation},
      {"count 0", WithCount(Blob({{0, 100000}}), 0), kViolation},
      {"count beyond the points", WithCount(Blob({{0, 100000}}), 2), kViolation},
      // 8 × 0x20000000 wraps a 32-bit length check to 0.
      {"count that wraps the length", WithCount(Blob({{0, 100000}}), 0x20000000), kViolation},
      {"count that wraps to the real length", WithCount(Blob({{0, 100000}}), 0x20000001), kViolation},
      {"largest count", WithCount(Blob({{0, 100000}}), 0xFFFFFFFF), kViolation},
      {"tempo 999", Blob({{0, 999}}), kViolation},
      {"tempo 1000000", Blob({{0, 1000000}}), kViolation},
      {"negative position", Blob({{-1, 100000}}), kViolation},
      {"decreasing position", Blob({{100, 100000}, {50, 110000}}), kViolation},
      {"three points at one position", Blob({{0, 100000}, {0, 110000}, {0, 120000}}), kViolation},
      {"three equal tempos", Blob({{0, 100000}, {10, 100000}, {20, 100000}}), kViolation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT_THROW needs its exception type at compile time, so the kind stored in the row is
    // turned into a type here.
    switch (c.kind) {
      case kUnsupported:
        EXPECT_THROW(ParseTempoMapBlob(c.blob.data(), c.blob.size()), NSVorlith::XUnsupportedFormat);
        break;
      case kTooNew:
        EXPECT_THROW(ParseTempoMapBlob(c.blob.data(), c.blob.size()), NSVorlith::XVersionTooNew);
        break;
      case kViolation:
        EXPECT_THROW(ParseTempoMapBlob(c.blob.data(), c.blob.size()), NSVorlith::XFormatViolation);
        break;
    }
  }
}

// These stay just inside the limits: two points at one position, two equal tempos in a row, and
// the lowest and highest tempo side by side.
TEST(TempoMapBlob, Accepted) {
  const std::vector<std::vector<TTempoPoint>> cases = {
      {{0, 100000}, {0, 110000}, {100, 120000}},
      {{0, 100000}, {10, 100000}, {20, 120000}},
      {{0, 1000}, {5, 999999}},
  };
  for (const auto& points : cases) {
    // Version 0 is used to show that an earlier version is read like version 1.
    const Bytes blob = Blob(points, 0, 3);
    const auto parsed = ParseTempoMapBlob(blob.data(), blob.size());
    EXPECT_EQ(parsed.first, points);
    EXPECT_EQ(parsed.second, 3);
    // Parsing alone does not build a map, so the constructor is run over the same points as well.
    EXPECT_NO_THROW(ReadTempoMapBlob(blob.data(), blob.size(), 44100));
  }
}

}  // namespace
