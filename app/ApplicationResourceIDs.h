// The application's identity and the resource ids that several parts of the
// program share: the alert texts and string texts of group 129 and the skin
// pictures. The tables are built by static initialisation, before main runs,
// and live until the process ends.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/resources/ResourceID.h"

namespace NSSnipora {

inline constexpr std::int16_t kApplicationTextGroup = 129;
inline constexpr std::int16_t kApplicationMenuGroup = 128;

// Identity.
const TUTF16String& GetMakerName();        // "Quenlark Software"
const TUTF16String& GetApplicationName();  // "Snipora"
// The reverse-domain identifier that window toolbars are named after.
const TUTF16String& GetApplicationIdentifier();                     // "com.quenlark.snipora"
inline constexpr std::uint32_t kApplicationSignature = 0x536E6970;  // 'Snip'
inline constexpr std::uint32_t kExportSaveDialogCode = 0x58444C47;  // 'XDLG'

// The alert of that number in group 129; a number outside the table raises
// XNotFound, so a mistyped number fails where it is used.
const NSCorvane::TResourceID& GetApplicationAlertID(std::uint16_t number);
// The string of that number in group 129; the same rule.
const NSCorvane::TResourceID& GetApplicationStringID(std::uint16_t number);
// Every number of the tables, in table order.
const std::vector<std::uint16_t>& GetApplicationAlertNumbers();
const std::vector<std::uint16_t>& GetApplicationStringNumbers();

// Skin pictures, by name ("About_Background"), and the hot spots of the
// markers. An unknown name raises XNotFound.
const NSCorvane::TBitmapID& GetSkinBitmapID(const char* name);
const std::vector<const char*>& GetSkinBitmapNames();

struct TMarkerHotSpots {
  NSCorvane::TSize fSlice[3];
  NSCorvane::TSize fLoopLeftBig, fLoopLeftSmall, fLoopRightBig, fLoopRightSmall;
  NSCorvane::TSize fPlayPositionBig, fPlayPositionSmall;
};
const TMarkerHotSpots& GetMarkerHotSpots();

}  // namespace NSSnipora
