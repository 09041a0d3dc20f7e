/*
 * Turns compact lists of numbers and picture names into resource ids while the process's statics
 * are initialised, and answers lookups from them afterwards. The alert and string ranges are
 * expanded to number lists, and each list then fills a map from number to id; the skin names
 * become a list of ids that runs parallel to them. The order of the definitions matters, since the
 * later tables are built from the earlier ones.
 */
#include "app/ApplicationResourceIDs.h"

#include <cstring>
#include <map>
#include <string>

#include "foundation/vorlith/Vorlith.h"

namespace NSSnipora {
namespace {

// Both ends are included: {6, 11} stands for the six numbers 6 to 11. A range whose first is above
// its last would add nothing.
struct TRange {
  std::uint16_t first, last;
};

std::vector<std::uint16_t> Expand(std::initializer_list<TRange> ranges) {
  std::vector<std::uint16_t> numbers;
  // The counter is wider than the 16-bit ends, so a range ending at 65535 would still finish; a
  // 16-bit counter would wrap to 0 and never pass it.
  for (const TRange& r : ranges)
    for (std::uint32_t n = r.first; n <= r.last; ++n) numbers.push_back(static_cast<std::uint16_t>(n));
  return numbers;
}

// Ranges in table order; a single number is a range of one.
const std::vector<std::uint16_t> kAlertNumbers = Expand({
    {0, 0},       {1, 1},       {3, 3},       {6, 11},      {13, 14},     {20, 20},     {22, 22},
    {500, 500},   {1000, 1000}, {1101, 1103}, {1106, 1108}, {1110, 1114}, {1120, 1121}, {1905, 1905},
    {1953, 1953}, {2000, 2002}, {2004, 2010}, {2017, 2017}, {2012, 2012}, {2015, 2015}, {2100, 2103},
    {2110, 2113}, {2120, 2123}, {2140, 2143}, {2150, 2153}, {2200, 2202}, {2205, 2205}, {2203, 2203},
    {2204, 2204}, {2210, 2211}, {2300, 2300}, {2302, 2303}, {2306, 2306}, {2402, 2402}, {2600, 2600},
    {2610, 2613}, {2800, 2802},
});

// The ranges are not sorted: 10010 comes before 1, and 4063 before 4053.
// GetApplicationStringNumbers hands the list out in this order, so sorting it would change what
// callers see, while lookups go through the map and do not depend on it.
const std::vector<std::uint16_t> kStringNumbers = Expand({
    {10010, 10015}, {10020, 10020}, {10023, 10023}, {10100, 10100}, {11000, 11002}, {1, 2},
    {4, 13},        {20, 23},       {34, 34},       {36, 37},       {71, 74},       {76, 76},
    {140, 144},     {151, 155},     {161, 162},     {166, 167},     {200, 200},     {311, 311},
    {402, 425},     {440, 452},     {460, 464},     {500, 500},     {510, 511},     {600, 605},
    {900, 906},     {910, 913},     {920, 920},     {950, 955},     {960, 966},     {1000, 1001},
    {1010, 1011},   {1020, 1021},   {1030, 1030},   {1040, 1040},   {1050, 1050},   {3500, 3501},
    {4000, 4004},   {4012, 4014},   {4020, 4024},   {4026, 4052},   {4063, 4063},   {4053, 4062},
    {4064, 4072},   {5001, 5004},   {5006, 5010},   {5508, 5519},   {6000, 6005},   {6500, 6510},
    {7000, 7002},   {7100, 7119},   {7502, 7504},   {7552, 7554},   {8000, 8007},   {8100, 8119},
    {8502, 8509},   {8552, 8559},   {9000, 9003},   {9100, 9119},   {9502, 9505},   {9552, 9556},
    {20204, 20205}, {20602, 20602}, {21000, 21017}, {22000, 22001}, {22003, 22007}, {22009, 22010},
});

using TIDTable = std::map<std::uint16_t, NSCorvane::TResourceID>;

// The function passed in decides the kind of id. Number 1000 is in both lists and gets one id from
// each maker, kept in separate tables.
TIDTable BuildTable(const std::vector<std::uint16_t>& numbers,
                    NSCorvane::TResourceID (*make)(std::int16_t, std::uint16_t)) {
  TIDTable table;
  for (std::uint16_t n : numbers) table.emplace(n, make(kApplicationTextGroup, n));
  return table;
}

// Must stay below the number lists: statics of one source file are initialised from top to bottom,
// and a table placed above its list would read a vector not yet constructed.
const TIDTable gAlertIDs = BuildTable(kAlertNumbers, &NSCorvane::MakeAlertResourceID);
const TIDTable gStringIDs = BuildTable(kStringNumbers, &NSCorvane::MakeStringResourceID);

const std::vector<const char*> kSkinBitmapNames = {
    "About_Background",
    "About_Credits",
    "SliceEnabled",
    "SliceMuted",
    "SliceLocked",
    "SliceEnabledSelected",
    "SliceMutedSelected",
    "SliceLockedSelected",
    "CheckOK",
    "CheckNotOK",
    "EffectKnob",
    "EffectKnobDisabled",
    "LabelEQ",
    "LabelTransientShaper",
    "LabelEnvelope",
    "CompressorMeter",
    "PeakMeterMono",
    "PeakMeterStereo",
    "ZoomInSymbol",
    "ZoomOutSymbol",
    "ScrollLeftSymbol",
    "ScrollRightSymbol",
    "WaveformLoopLeftMarkerBig",
    "WaveformLoopLeftMarkerSmall",
    "WaveformLoopRightMarkerBig",
    "WaveformLoopRightMarkerSmall",
    "WaveformPlayPositionMarkerBig",
    "WaveformPlayPositionMarkerSmall",
};

std::vector<NSCorvane::TBitmapID> BuildSkinBitmaps() {
  std::vector<NSCorvane::TBitmapID> ids;
  for (const char* name : kSkinBitmapNames) ids.push_back(NSCorvane::MakePNGBitmapID(std::string(name)));
  return ids;
}

// Entry i belongs to kSkinBitmapNames[i]; GetSkinBitmapID relies on the two having the same order
// and length.
const std::vector<NSCorvane::TBitmapID> gSkinBitmapIDs = BuildSkinBitmaps();

// The values follow the member order of TMarkerHotSpots: the first group fills fSlice, then {0, 2}
// is fLoopLeftBig and {14, 2} is fLoopRightBig. Reordering the members would silently move them.
const TMarkerHotSpots gMarkerHotSpots = {
    {{6, 11}, {6, 11}, {6, 11}}, {0, 2}, {0, 0}, {14, 2}, {5, 0}, {7, 6}, {2, 2},
};

[[noreturn]] void RaiseUnknown(const char* what) { NSVorlith::RaiseWithMessage<NSVorlith::XNotFound>(what); }

// Returns a reference into the table, which does not change after it is built, so callers may keep
// it while the program runs.
const NSCorvane::TResourceID& Find(const TIDTable& table, std::uint16_t number, const char* what) {
  const auto found = table.find(number);
  if (found == table.end()) RaiseUnknown(what);
  return found->second;
}

}  // namespace

const TUTF16String& GetMakerName() {
  static const TUTF16String name = u"Quenlark Software";
  return name;
}

const TUTF16String& GetApplicationName() {
  static const TUTF16String name = u"Snipora";
  return name;
}

const TUTF16String& GetApplicationIdentifier() {
  static const TUTF16String identifier = u"com.quenlark.snipora";
  return identifier;
}

const NSCorvane::TResourceID& GetApplicationAlertID(std::uint16_t number) {
  return Find(gAlertIDs, number, "unknown application alert");
}

const NSCorvane::TResourceID& GetApplicationStringID(std::uint16_t number) {
  return Find(gStringIDs, number, "unknown application string");
}

const std::vector<std::uint16_t>& GetApplicationAlertNumbers() { return kAlertNumbers; }
const std::vector<std::uint16_t>& GetApplicationStringNumbers() { return kStringNumbers; }

const NSCorvane::TBitmapID& GetSkinBitmapID(const char* name) {
  for (std::size_t i = 0; i < kSkinBitmapNames.size(); ++i)
    if (std::strcmp(kSkinBitmapNames[i], name) == 0) return gSkinBitmapIDs[i];
  RaiseUnknown("unknown skin bitmap");
}

const std::vector<const char*>& GetSkinBitmapNames() { return kSkinBitmapNames; }

const TMarkerHotSpots& GetMarkerHotSpots() { return gMarkerHotSpots; }

}  // namespace NSSnipora
