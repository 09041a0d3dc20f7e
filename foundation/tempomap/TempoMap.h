// Converts between musical positions and time for a tempo that is constant or
// changes linearly between points, and reads and writes the "TEMPOMAP" blob
// that every exported AIFF or WAVE file carries, so that another program can
// line the exported files up again.
//
// Units: tempo in thousandths of a beat per minute; positions in 1/15360 of a
// beat; times in units of the map's time base per second (sample frames when
// the time base is the sample rate).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace NSTempoMap {

struct TTempoPoint {
  int32_t fPosition;
  int32_t fTempo;

  friend bool operator==(const TTempoPoint&, const TTempoPoint&) = default;
};

class CTempoMap {
 public:
  // A map of one tempo (tempoMilliBpm above 0).
  CTempoMap(int32_t tempoMilliBpm, uint32_t timeBase);
  // A map through the points (at least one, ordered by position); points that
  // lie on the straight line between their neighbours are dropped.
  CTempoMap(const std::vector<TTempoPoint>& points, uint32_t timeBase);

  // True when the map has one tempo throughout.
  bool IsConstant() const;
  // The points that survived simplification; null for a constant map.
  const std::vector<TTempoPoint>* GetSourcePoints() const { return fKeptPoints ? &*fKeptPoints : nullptr; }

  int32_t GetTempoAtPosition(int32_t position) const;
  double GetPositionAtTime(int64_t time) const { return FindPositionAtTime(double(time)); }
  double FindPositionAtTime(double time) const;

  uint32_t GetTimeBase() const { return fTimeBase; }

  struct TSegmentPoint {
    int32_t fPosition;
    int32_t fTempo;
    double fAccumulatedTime;
  };

  size_t GetSegmentCount() const { return fConstant ? fInlineSegments.size() : fSegments.size(); }
  const TSegmentPoint& GetSegmentPoint(size_t index) const { return Segments()[index]; }

 private:
  const TSegmentPoint* Segments() const { return fConstant ? fInlineSegments.data() : fSegments.data(); }
  size_t FindSegment(double position) const;
  double GetPositionInSegment(size_t index, double time) const;

  bool fConstant;
  uint32_t fTimeBase;
  std::optional<std::vector<TTempoPoint>> fSourcePoints;
  std::optional<std::vector<TTempoPoint>> fKeptPoints;
  std::vector<TSegmentPoint> fSegments;
  std::array<TSegmentPoint, 3> fInlineSegments{};
};

// The blob of the map: "TEMPOMAP", version 1, the extra value and the points.
std::vector<uint8_t> WriteTempoMapBlob(const CTempoMap& map, uint32_t extraValue);

// Checks a blob and returns its points and extra value. XUnsupportedFormat
// when it is no tempo-map blob, XVersionTooNew for a later version,
// XFormatViolation for anything malformed.
std::pair<std::vector<TTempoPoint>, int32_t> ParseTempoMapBlob(const uint8_t* bytes, size_t length);

std::shared_ptr<std::pair<CTempoMap, int32_t>> ReadTempoMapBlob(const uint8_t* bytes, size_t length,
                                                                uint32_t timeBase);

}  // namespace NSTempoMap
