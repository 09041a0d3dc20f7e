// The application's resource-id tables, and the texts of the ids that the
// application itself shows.
#include "app/ApplicationResourceIDs.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/corvane/chunks/IFF.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/vorlith/Vorlith.h"

using namespace NSSnipora;

namespace {

// Checks the numbers, ids and texts by which the application finds its resources: tables without
// repeats, ids made from a number, skin bitmaps found by name, and alerts whose markup can be
// parsed. The first two tests ask the lookups directly, without a shell. The last one opens the
// shell, because the texts are read through it, and closes it again at its end.
TEST(ApplicationResourceIDs, TablesHoldEachNumberOnce) {
  const auto& alerts = GetApplicationAlertNumbers();
  const auto& strings = GetApplicationStringNumbers();
  // A set drops repeats, so a number listed twice would make it smaller than its table.
  EXPECT_EQ(std::set<std::uint16_t>(alerts.begin(), alerts.end()).size(), alerts.size());
  EXPECT_EQ(std::set<std::uint16_t>(strings.begin(), strings.end()).size(), strings.size());
  EXPECT_EQ(alerts.size(), 84u);
  EXPECT_EQ(strings.size(), 373u);
  EXPECT_EQ(GetApplicationAlertID(2300), NSCorvane::MakeAlertResourceID(129, 2300));
  EXPECT_EQ(GetApplicationStringID(10011), NSCorvane::MakeStringResourceID(129, 10011));
  // A number that is not in its table throws, so a mistyped one cannot pass as an id.
  EXPECT_THROW(GetApplicationAlertID(2301), NSVorlith::XNotFound);
  EXPECT_THROW(GetApplicationStringID(3), NSVorlith::XNotFound);
}

TEST(ApplicationResourceIDs, SkinBitmapsAndIdentity) {
  std::set<std::int32_t> indexes;
  for (const char* name : GetSkinBitmapNames()) indexes.insert(GetSkinBitmapID(name).GetIndex());
  // Different indexes are counted, so two names that led to one bitmap would lower the number.
  EXPECT_EQ(indexes.size(), 28u);
  EXPECT_EQ(GetSkinBitmapID("CheckOK").GetIndex(),
            NSCorvane::MakePNGBitmapID(std::string("CheckOK")).GetIndex());
  EXPECT_THROW(GetSkinBitmapID("NoSuchPicture"), NSVorlith::XNotFound);
  EXPECT_EQ(GetMarkerHotSpots().fLoopRightBig, NSCorvane::TSize(14, 2));
  EXPECT_EQ(GetMakerName(), u"Quenlark Software");
  EXPECT_EQ(GetApplicationName(), u"Snipora");
  EXPECT_EQ(kApplicationSignature, NSCorvane::MakeFourCharCode("Snip"));
}

// Every alert and string that the application shows or opens has a text.
TEST(ApplicationResourceIDs, TheApplicationsTextsAreThere) {
  NSLumShellUtils::OpenLumShell();
  for (std::uint16_t n :
       {0,    1,    3,    6,    7,    8,    9,    10,   13,   14,   20,   22,   1000, 1101,
        1102, 1103, 1106, 1107, 1108, 1110, 1111, 1112, 1113, 1114, 1953, 2300, 2302, 2306}) {
    SCOPED_TRACE(n);
    TUTF16String kind, title, body;
    std::vector<TUTF16String> buttons;
    // The parse itself is the check: the four outputs are not looked at.
    EXPECT_NO_THROW(NSLumShellUtils::ParseAlertMarkup(
        NSLumShellUtils::GetAlertString(GetApplicationAlertID(n)), kind, title, body, buttons));
  }
  for (std::uint16_t n : {500, 600, 601, 602, 603, 604})
    EXPECT_FALSE(NSLumShellUtils::GetResourceString(GetApplicationStringID(n)).empty()) << n;
  for (std::uint16_t n : {10, 11, 12, 13, 20})
    EXPECT_FALSE(NSLumShellUtils::GetResourceString(NSCorvane::MakeMenuResourceID(128, n)).empty()) << n;
  NSLumShellUtils::CloseLumShell();
}

}  // namespace
