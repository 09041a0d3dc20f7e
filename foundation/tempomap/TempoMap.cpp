/*
 * Turns tempo points into a table of entries, each with a position, a tempo and the running time
 * up to it, and answers queries by binary search over that table. The constructors fill the table
 * and the queries only read it: they choose a segment by position or by time, then solve its
 * linear or exponential formula. Positions and times in the table must not decrease, or the
 * searches fail. A blob has its points checked one by one before they reach the constructor, which
 * itself refuses only an empty list.
 */
#include "foundation/tempomap/TempoMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/corvane/Media.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSTempoMap {

namespace {

constexpr int32_t kMaxPosition = 2147483647;
constexpr int32_t kMinPosition = -2147483647;
constexpr char kBlobMagic[8] = {'T', 'E', 'M', 'P', 'O', 'M', 'A', 'P'};
constexpr size_t kBlobHeaderSize = 20;
constexpr size_t kBlobPointSize = 8;
// The header and one point: 20 + 8.
constexpr size_t kBlobMinimumSize = 28;
constexpr uint16_t kBlobVersion = 1;
constexpr int32_t kMinTempo = 1000;
constexpr int32_t kMaxTempo = 999999;

template <class X>
[[noreturn]] void RaiseEmpty() {
  NSVorlith::RaiseWithMessage<X>(std::string());
}

// The time from a.position to a.position + dx inside the segment a -> b.
double IntegrateSegment(const TTempoPoint& a, const TTempoPoint& b, uint32_t timeBase, double dx) {
  // A tempo step takes no time. Without this exit the logarithm below would be given 0 / 0.
  if (a.fPosition == b.fPosition) return 0.0;
  // The factor 1000 / 256 is 60000 / 15360, milliseconds per minute over positions per beat. One
  // beat of 15360 at tempo 120000 and time base 44100 gives 22050.
  if (a.fTempo == b.fTempo) return double(timeBase) * 1000.0 * dx / (double(a.fTempo) * 256.0);
  const double d = double(b.fPosition) - double(a.fPosition);
  const double dT = double(b.fTempo) - double(a.fTempo);
  const double t0 = double(a.fTempo);
  // With a linear tempo the time is the integral of 1 / tempo, hence the logarithm. From 100000 to
  // 110000 over 15360 positions at 44100 this is 44100 × 6 × ln 1.1, about 25219.
  return d * std::log((dx * dT + t0 * d) / (t0 * d)) * 1000.0 * (double(timeBase) / 256.0) / dT;
}

// Multiplied out instead of divided, so that equality can be tested exactly: with tempos up to
// 999999 the products and sums are whole numbers below 2^53, which a double holds without
// rounding.
bool LiesOnLine(const TTempoPoint& l, const TTempoPoint& p, const TTempoPoint& q) {
  const double span = double(q.fPosition) - double(l.fPosition);
  return double(l.fTempo) * span +
             (double(p.fPosition) - double(l.fPosition)) * (double(q.fTempo) - double(l.fTempo)) ==
         double(p.fTempo) * span;
}

uint32_t ReadBigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

CTempoMap::CTempoMap(int32_t tempoMilliBpm, uint32_t timeBase) : fConstant(true), fTimeBase(timeBase) {
  const double endTime = double(timeBase) * 1000.0 * double(kMaxPosition) / (double(tempoMilliBpm) * 256.0);
  // The first entry only bounds the searches. Its time of 0 is not the time at kMinPosition, which
  // is why GetPositionInSegment treats index 0 separately.
  fInlineSegments = {TSegmentPoint{kMinPosition, tempoMilliBpm, 0.0}, TSegmentPoint{0, tempoMilliBpm, 0.0},
                     TSegmentPoint{kMaxPosition, tempoMilliBpm, endTime}};
}

CTempoMap::CTempoMap(const std::vector<TTempoPoint>& points, uint32_t timeBase)
    : fConstant(false), fTimeBase(timeBase) {
  if (points.empty()) RaiseEmpty<NSVorlith::XIllegalCallSequence>();
  std::vector<TTempoPoint> kept;
  std::vector<TSegmentPoint> segments;
  const TTempoPoint& first = points.front();
  segments.push_back({kMinPosition, first.fTempo, 0.0});
  segments.push_back({0, first.fTempo, 0.0});
  kept.push_back(first);
  double accumulated = 0.0;
  for (size_t i = 1; i < points.size(); ++i) {
    const TTempoPoint& p = points[i];
    // This refers into kept, so it must not be used after the push_back at the end of the loop
    // body.
    const TTempoPoint& last = kept.back();
    if (i + 1 < points.size()) {
      const TTempoPoint& q = points[i + 1];
      // Both points of a tempo step are kept, since a step shares its position with a neighbour.
      // With 100000 at 0, 110000 at 15360 and 120000 at 30720 the middle point is skipped, and its
      // time is covered by the longer segment. The final point never gets here.
      if (p.fPosition != last.fPosition && p.fPosition != q.fPosition && LiesOnLine(last, p, q)) continue;
    }
    accumulated += IntegrateSegment(last, p, timeBase, double(p.fPosition) - double(last.fPosition));
    segments.push_back({p.fPosition, p.fTempo, accumulated});
    kept.push_back(p);
  }
  const TTempoPoint& last = kept.back();
  // The last tempo holds up to kMaxPosition; a point already there needs no closing entry.
  if (last.fPosition != kMaxPosition) {
    const TTempoPoint end{kMaxPosition, last.fTempo};
    segments.push_back(
        {kMaxPosition, last.fTempo,
         accumulated + IntegrateSegment(last, end, timeBase, double(kMaxPosition) - double(last.fPosition))});
  }
  fSourcePoints = points;
  fKeptPoints = std::move(kept);
  fSegments = std::move(segments);
}

bool CTempoMap::IsConstant() const {
  // A map made from a single point at 0 has fConstant false but the same three entries, so the
  // table is asked, not the flag. The tempos are compared because points at 0 and kMaxPosition
  // also leave three entries.
  return GetSegmentCount() == 3 && Segments()[1].fTempo == Segments()[2].fTempo;
}

size_t CTempoMap::FindSegment(double position) const {
  const TSegmentPoint* begin = Segments();
  const TSegmentPoint* end = begin + GetSegmentCount();
  const double x = std::floor(position);
  // Finds the first entry beyond the position; the one before it starts the segment. Of two
  // entries at one position the later is taken, so a step counts from its own position on. At the
  // very end the index is held at the last segment, because callers read the entry after it.
  const TSegmentPoint* upper = std::upper_bound(
      begin, end, x, [](double value, const TSegmentPoint& s) { return value < double(s.fPosition); });
  if (upper == end) return GetSegmentCount() - 2;
  if (upper == begin) return 0;
  return size_t(upper - begin) - 1;
}

int32_t CTempoMap::GetTempoAtPosition(int32_t position) const {
  const TSegmentPoint* s = Segments();
  if (fConstant || position < 0) return s[1].fTempo;
  const size_t i = FindSegment(double(position));
  const int32_t t0 = s[i].fTempo;
  const int32_t t1 = s[i + 1].fTempo;
  if (t0 == t1) return t0;
  // A step at the last position is the only zero-width segment the search can
  // land in; like a step anywhere else it answers the later point's tempo.
  if (s[i].fPosition == s[i + 1].fPosition) return t1;
  const double slope = (double(t1) - double(t0)) / (double(s[i + 1].fPosition) - double(s[i].fPosition));
  // Adding 0.5 before floor rounds halves up: between 100000 at 0 and 100001 at 10, position 4
  // gives 100000 and position 5 gives 100001. The value is brought into range before the cast, as
  // converting an out-of-range double is undefined.
  const double t = std::floor((double(position) - double(s[i].fPosition)) * slope + double(t0) + 0.5);
  const int32_t tempo = int32_t(std::clamp(t, -2147483648.0, 2147483647.0));
  return std::clamp(tempo, std::min(t0, t1), std::max(t0, t1));
}

double CTempoMap::GetPositionInSegment(size_t index, double time) const {
  const TSegmentPoint* s = Segments();
  double position;
  if (index == 0) {
    // Times before 0 continue the straight line through position 0 at the first tempo.
    position = time * 256.0 * double(s[1].fTempo) / (double(fTimeBase) * 1000.0);
  } else {
    const TSegmentPoint& a = s[index];
    const TSegmentPoint& b = s[index + 1];
    // Reached for times past the end of a table that closes with a step; the general formula would
    // divide by d, which is 0 here.
    if (a.fPosition == b.fPosition) {
      position = double(a.fPosition);
    } else if (a.fTempo == b.fTempo) {
      position = double(a.fPosition) +
                 (time - a.fAccumulatedTime) * 256.0 * double(a.fTempo) / (double(fTimeBase) * 1000.0);
    } else {
      const double d = double(b.fPosition) - double(a.fPosition);
      const double dT = double(b.fTempo) - double(a.fTempo);
      // Inverts the logarithm of IntegrateSegment. From 100000 to 120000 over 30720 positions, a
      // time of 44100 × 6 × ln 1.1 gives e = 1.1 and so position 15360.
      const double e =
          std::exp((time - a.fAccumulatedTime) * (dT * 256.0 / (d * 1000.0)) / double(fTimeBase));
      position = double(a.fPosition) + (double(a.fTempo) * d * e - double(a.fTempo) * d) / dT;
    }
  }
  return std::clamp(position, double(kMinPosition), double(kMaxPosition));
}

double CTempoMap::FindPositionAtTime(double time) const {
  size_t index = 0;
  if (fConstant) {
    index = time >= 0.0 ? 1 : 0;
  } else if (!(time < 0.0)) {
    const TSegmentPoint* begin = Segments();
    const TSegmentPoint* end = begin + GetSegmentCount();
    // Entries 0 and 1 both have time 0, and the search takes the later, so time 0 falls in the
    // segment that starts at position 0.
    const TSegmentPoint* upper = std::upper_bound(
        begin, end, time, [](double value, const TSegmentPoint& s) { return value < s.fAccumulatedTime; });
    if (upper == end)
      index = GetSegmentCount() - 2;
    else
      index = upper == begin ? 0 : size_t(upper - begin) - 1;
  }
  return GetPositionInSegment(index, time);
}

std::vector<uint8_t> WriteTempoMapBlob(const CTempoMap& map, uint32_t extraValue) {
  std::vector<TTempoPoint> points;
  // A map of one tempo has no points to hand out, so its tempo is written as a single point at
  // position 0.
  if (const std::vector<TTempoPoint>* kept = map.GetSourcePoints())
    points = *kept;
  else
    points.push_back({0, map.GetTempoAtPosition(0)});

  NSCorvane::COwnedMemoryMedia media(int64_t(kBlobPointSize * points.size() + kBlobHeaderSize));
  media.Write(sizeof kBlobMagic, kBlobMagic);
  media.WriteBigEndian16(kBlobVersion);
  media.WriteBigEndian16(0);
  media.WriteBigEndian32(extraValue);
  media.WriteBigEndian32(uint32_t(points.size()));
  for (const TTempoPoint& p : points) {
    media.WriteBigEndian32(uint32_t(p.fPosition));
    media.WriteBigEndian32(uint32_t(p.fTempo));
  }
  const uint8_t* data = media.GetData();
  return std::vector<uint8_t>(data, data + media.GetSize());
}

std::pair<std::vector<TTempoPoint>, int32_t> ParseTempoMapBlob(const uint8_t* bytes, size_t length) {
  // The magic comes first, so that input too short to hold it counts as another format, not as a
  // damaged blob.
  if (length < sizeof kBlobMagic || std::memcmp(bytes, kBlobMagic, sizeof kBlobMagic) != 0)
    RaiseEmpty<NSVorlith::XUnsupportedFormat>();
  if (length < kBlobMinimumSize) RaiseEmpty<NSVorlith::XFormatViolation>();
  const uint16_t version = uint16_t((bytes[8] << 8) | bytes[9]);
  // Only later versions are refused; version 0 passes. Bytes 10 and 11 are not looked at.
  if (version > kBlobVersion) RaiseEmpty<NSVorlith::XVersionTooNew>();
  const int32_t extra = int32_t(ReadBigEndian32(bytes + 12));
  if (extra < 0) RaiseEmpty<NSVorlith::XFormatViolation>();
  const uint32_t count = ReadBigEndian32(bytes + 16);
  // Compared by division, so that no count can wrap the needed length past
  // the bytes that are there.
  if (count == 0 || count > (length - kBlobHeaderSize) / kBlobPointSize)
    RaiseEmpty<NSVorlith::XFormatViolation>();

  std::vector<TTempoPoint> points;
  // The count has been checked against the length by now, so a small blob cannot ask for a huge
  // allocation.
  points.reserve(count);
  const uint8_t* p = bytes + kBlobHeaderSize;
  for (uint32_t i = 0; i < count; ++i, p += kBlobPointSize) {
    const TTempoPoint point{int32_t(ReadBigEndian32(p)), int32_t(ReadBigEndian32(p + 4))};
    if (point.fPosition < 0) RaiseEmpty<NSVorlith::XFormatViolation>();
    if (i >= 1 && point.fPosition < points[i - 1].fPosition) RaiseEmpty<NSVorlith::XFormatViolation>();
    // Positions do not decrease, so comparing with the point two back is enough to limit a
    // position to two points, the two sides of a step.
    if (i >= 2 && point.fPosition == points[i - 2].fPosition) RaiseEmpty<NSVorlith::XFormatViolation>();
    // A tempo above 0 keeps the divisions and logarithms of the map defined.
    if (point.fTempo < kMinTempo || point.fTempo > kMaxTempo) RaiseEmpty<NSVorlith::XFormatViolation>();
    if (i >= 2 && point.fTempo == points[i - 1].fTempo && point.fTempo == points[i - 2].fTempo)
      RaiseEmpty<NSVorlith::XFormatViolation>();
    points.push_back(point);
  }
  return {std::move(points), extra};
}

std::shared_ptr<std::pair<CTempoMap, int32_t>> ReadTempoMapBlob(const uint8_t* bytes, size_t length,
                                                                uint32_t timeBase) {
  std::pair<std::vector<TTempoPoint>, int32_t> parsed = ParseTempoMapBlob(bytes, length);
  // Even one point goes through the point constructor, so GetSourcePoints is not null for a map
  // that was read.
  return std::make_shared<std::pair<CTempoMap, int32_t>>(CTempoMap(parsed.first, timeBase), parsed.second);
}

}  // namespace NSTempoMap
