/*
 * Checks that resource ids compare consistently and carry the right field values, and that bitmap
 * ids get stable indexes. One table of id pairs feeds two tests: the first checks the relation
 * written beside each pair, the second throws all the ids together and checks the laws of the
 * order. A further test uses distinct ids as map keys, since that is where a fault in the order
 * would lose entries. Resource ids are plain values and share nothing between tests, but making a
 * bitmap id can add to process-wide lists, so the expected indexes depend on the sequence of
 * calls.
 */
#include "foundation/resources/ResourceID.h"

#include "foundation/vorlith/Vorlith.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace NSCorvane;

namespace {

// For ASCII only: where char is signed, a byte such as 0xE9 would widen to 0xFFE9. The table row
// that needs the unit 0xE9 therefore builds its string directly.
TUTF16String T(const char* ascii) {
  TUTF16String text;
  for (; *ascii != '\0'; ++ascii) text.push_back(static_cast<char16_t>(*ascii));
  return text;
}

constexpr std::uint32_t kTXT = 0x54585420;   // 'TXT '
// Read as a signed number this would be negative and sort before kTXT, so the rows using it fail
// if the comparison loses its unsignedness.
constexpr std::uint32_t kHigh = 0xF0000000;  // above every ASCII code, as unsigned

// The four types isolate one difference each from kText: letter case, a longer list that has
// ".txt" as a proper prefix, and the code.
const TFileType kText(T("TXT "), kTXT, T(".txt"));
const TFileType kTextUpper(T("TXT "), kTXT, T(".TXT"));
const TFileType kTextTwo(T("TXT "), kTXT, T(".txt;.text"));
const TFileType kHighType(T("HIGH"), kHigh, T(".txt"));

// How a stands to b, not the other way round.
enum TRelation { kLess, kEqual, kGreater };

struct TCase {
  const char* what;
  TResourceID a;
  TResourceID b;
  TRelation relation;
};

std::vector<TCase> Cases() {
  // Several rows set a later field against the deciding one, so that a changed comparison order
  // shows. The numbered id in "numbered before named" has the higher file type code, yet its kind
  // class wins. In "type and group before its numbers" the kind-80 id holds number 666 against 0,
  // so it comes first only because kind is compared before number; the named file and the window
  // of its container differ in the same way.
  return {
      {"empty ids are equal", TResourceID(), TResourceID(), kEqual},
      {"empty before numbered", TResourceID(), TResourceID(kText, -666), kLess},
      {"empty before named", TResourceID(), TResourceID(kText, T("a"), T("")), kLess},
      {"numbered before named", TResourceID(kHighType, 5, 1), TResourceID(kText, T("a"), T("")), kLess},
      {"numbered equal", MakeAlertResourceID(129, 5), MakeAlertResourceID(129, 5), kEqual},
      {"alert and string of one number differ", MakeAlertResourceID(129, 5), MakeStringResourceID(129, 5),
       kLess},
      {"code compared unsigned", TResourceID(kText, 1, 1), TResourceID(kHighType, 1, 1), kLess},
      {"codes equal, extensions differ in case", TResourceID(kText, 1, 1), TResourceID(kTextUpper, 1, 1),
       kGreater},
      {"extension list prefix first", TResourceID(kText, 1, 1), TResourceID(kTextTwo, 1, 1), kLess},
      {"group signed", TResourceID(kText, -5, 1), TResourceID(kText, 3, 1), kLess},
      {"group before number", TResourceID(kText, 1, 900), TResourceID(kText, 2, 1), kLess},
      {"number unsigned", TResourceID(kText, 1, 2), TResourceID(kText, 1, 65535), kLess},
      {"type and group before its numbers", TResourceID(kText, 1), TResourceID(kText, 1, 0), kLess},
      {"type and group equal", TResourceID(kText, 1), TResourceID(kText, 1), kEqual},
      {"container prefix first", TResourceID(kText, T("ab"), T("")), TResourceID(kText, T("abc"), T("")),
       kLess},
      {"container units unsigned", TResourceID(kText, T("z"), T("")),
       TResourceID(kText, TUTF16String(1, char16_t(0xE9)), T("")), kLess},
      {"named files differing in the second name", TResourceID(kText, T("a"), T("x")),
       TResourceID(kText, T("a"), T("y")), kLess},
      {"named files equal", TResourceID(kText, T("a"), T("x")), TResourceID(kText, T("a"), T("x")), kEqual},
      {"container before item", TResourceID(kText, T("a"), T("z"), T("")),
       TResourceID(kText, T("b"), T("a"), T("")), kLess},
      {"nib windows by item", MakeDialogResourceID(T("Snipora dialogs"), T("About")),
       MakeDialogResourceID(T("Snipora dialogs"), T("Export")), kLess},
      {"nib windows equal", MakeDialogResourceID(T("SMacCorvane"), T("Progress")),
       MakeDialogResourceID(T("SMacCorvane"), T("Progress")), kEqual},
      {"same window in another nib", MakeDialogResourceID(T("A"), T("Progress")),
       MakeDialogResourceID(T("B"), T("Progress")), kLess},
      {"named file before a window of its container", TResourceID(kText, T("a"), T("")),
       TResourceID(kText, T("a"), T(""), T("")), kLess},
      {"nib windows differing in the second name", TResourceID(kText, T("n"), T("w"), T("1")),
       TResourceID(kText, T("n"), T("w"), T("2")), kLess},
  };
}

}  // namespace

TEST(ResourceID, OrderAndEqualityTable) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a == c.b, c.relation == kEqual);
    // Both directions are tried, so an operator that depends on the side of its operands fails;
    // for an equal pair both uses of < must be false.
    EXPECT_EQ(c.b == c.a, c.relation == kEqual);
    EXPECT_EQ(c.a < c.b, c.relation == kLess);
    EXPECT_EQ(c.b < c.a, c.relation == kGreater);
  }
}

// Every pair of the ids above: the order is irreflexive, transitive, and
// calls two ids equivalent exactly when they are equal.
TEST(ResourceID, OrderIsStrictTotalAndAgreesWithEquality) {
  // Equal rows put separate objects with the same value in the list, so equivalence is also tested
  // between distinct objects.
  std::vector<TResourceID> ids;
  for (const TCase& c : Cases()) {
    ids.push_back(c.a);
    ids.push_back(c.b);
  }
  for (const auto& a : ids) {
    EXPECT_FALSE(a < a);
    for (const auto& b : ids) {
      // This is how std::map decides that two keys are the same; it never calls ==.
      const bool equivalent = !(a < b) && !(b < a);
      EXPECT_EQ(equivalent, a == b);
      // Transitivity says something only about chains, so the inner loop runs just for a < b and
      // then looks for each c above b.
      if (!(a < b)) continue;
      for (const auto& c : ids) {
        if (b < c) {
          EXPECT_TRUE(a < c);
        }
      }
    }
  }
}

TEST(ResourceID, MapKeyedByIdFindsEveryKind) {
  const std::vector<TResourceID> keys = {
      TResourceID(),
      TResourceID(kText, 129),
      MakeAlertResourceID(129, 5),
      MakeStringResourceID(129, 5),
      MakeMenuResourceID(128, 1),
      TResourceID(kText, T("icon"), T("")),
      TResourceID(kText, T("icon"), T("@2x")),
      MakeDialogResourceID(T("Snipora dialogs"), T("About")),
      MakeDialogResourceID(T("Snipora dialogs"), T("")),
  };
  std::map<TResourceID, std::size_t> map;
  // emplace keeps the first entry when an equivalent key is already present, so a collision shows
  // up as a smaller map.
  for (std::size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], i);
  // No two distinct ids fall on one key (a kind-80 id once swallowed the
  // kind-81 ids of its group, a named file its other second names).
  EXPECT_EQ(map.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    const TResourceID copy = keys[i];
    auto found = map.find(copy);
    ASSERT_NE(found, map.end());
    EXPECT_EQ(found->second, i);
  }
}

TEST(ResourceID, KindsAndFields) {
  const TResourceID empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.IsNumbered());
  EXPECT_FALSE(empty.IsNamed());
  EXPECT_EQ(empty.GetGroup(), -666);
  EXPECT_EQ(empty.GetNumber(), 666);
  EXPECT_EQ(empty.GetFileType(), TFileType());

  const TResourceID alert = MakeAlertResourceID(129, 2012);
  // Kinds are written as numbers here, so renumbering a constant fails. The values matter: IsNamed
  // tests a range of them and the order compares them.
  EXPECT_EQ(alert.GetKind(), 81u);
  EXPECT_TRUE(alert.IsNumbered());
  // The first letter lands in the highest byte: 'S' 0x53, 'A' 0x41, 'L' 0x4C, 'R' 0x52.
  EXPECT_EQ(alert.GetFileType().GetCode(), 0x53414C52u);  // 'SALR'
  EXPECT_EQ(alert.GetFileType().GetExtensions(), T(".txt"));
  EXPECT_EQ(alert.GetGroup(), 129);
  EXPECT_EQ(alert.GetNumber(), 2012);
  EXPECT_EQ(MakeStringResourceID(1997, 1).GetFileType().GetCode(), 0x53535452u);  // 'SSTR'
  EXPECT_EQ(MakeMenuResourceID(128, 1).GetFileType().GetCode(), 0x534D4E55u);     // 'SMNU'

  const TResourceID group(kText, 7);
  EXPECT_EQ(group.GetKind(), 80u);
  EXPECT_TRUE(group.IsNumbered());
  EXPECT_EQ(group.GetNumber(), 666);

  const TResourceID dialog = MakeDialogResourceID(T("SMacCorvane"), T("Progress"));
  EXPECT_EQ(dialog.GetKind(), 84u);
  EXPECT_TRUE(dialog.IsNamed());
  EXPECT_TRUE(dialog.IsNibWindow());
  EXPECT_EQ(dialog.GetFileType().GetCode(), 0x444C4F47u);  // 'DLOG'
  EXPECT_EQ(dialog.GetFileType().GetExtensions(), T(".nib"));
  EXPECT_EQ(dialog.GetContainerName(), T("SMacCorvane"));
  EXPECT_EQ(dialog.GetItemName(), T("Progress"));
  EXPECT_TRUE(dialog.GetSecondName().empty());
  // A window holds 0 where a named file holds the filler 666.
  EXPECT_EQ(dialog.GetNumber(), 0);
  EXPECT_EQ(dialog.GetGroup(), -666);

  const TFileType png = GetPNGFileType();
  EXPECT_EQ(png.GetCode(), 0x504E4720u);  // 'PNG ' with its blank
  EXPECT_EQ(png.GetExtensions(), T(".png"));

  // Two strings after the type select the named-file constructor; a third string would make a nib
  // window.
  const TResourceID file(png, T("knob"), T("2"));
  EXPECT_EQ(file.GetKind(), 82u);
  EXPECT_TRUE(file.IsNamed());
  EXPECT_FALSE(file.IsNibWindow());
  EXPECT_EQ(file.GetSecondName(), T("2"));
}

TEST(ResourceID, FileTypeEquality) {
  // Equal despite the other type name, because the constructor drops it.
  EXPECT_EQ(kText, TFileType(T("other name"), kTXT, T(".txt")));
  EXPECT_NE(kText, kTextUpper);
  EXPECT_NE(kText, kTextTwo);
  EXPECT_NE(kText, TFileType(T("TXT "), kTXT + 1, T(".txt")));
  EXPECT_TRUE(kText < kHighType);
  EXPECT_TRUE(kTextUpper < kText);  // '.' 'T' < '.' 't'
  EXPECT_FALSE(kText < kText);
}

// The registry is process-wide and only grows, so everything that touches
// it stays in this one test.
TEST(BitmapID, Registry) {
  const TBitmapID empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetIndex(), -1);
  EXPECT_EQ(empty.GetNumber(), 666);
  EXPECT_EQ(empty.GetWord(), 666);

  const TBitmapID first = MakePNGBitmapID("knob");
  EXPECT_TRUE(first.IsResourceBased());
  // Holds only while nothing earlier in the process has made a resource-based bitmap id. The empty
  // id above takes no position.
  EXPECT_EQ(first.GetIndex(), 0);
  EXPECT_EQ(first.GetResourceID(), TResourceID(GetPNGFileType(), T("knob"), T("")));
  EXPECT_EQ(MakePNGBitmapID(T("fader"), T("")).GetIndex(), 1);
  EXPECT_EQ(MakePNGBitmapID("knob").GetIndex(), 0);
  // Same name, another second name: another resource, another index.
  EXPECT_EQ(MakePNGBitmapID(T("knob"), T("pressed")).GetIndex(), 2);

  try {
    // The literal is split because a hex escape takes every hex digit that follows, and 'b' is
    // one.
    MakePNGBitmapID(
        std::string("kn\xE9"
                    "b"));
    FAIL() << "a non-ASCII name must fail";
  } catch (const NSVorlith::XFormatViolation& e) {
    EXPECT_TRUE(NSVorlith::CExceptionBodyRef(e).HasTargetObjectType("unicode"));
  }
  // The name is converted before any bitmap id is constructed, so the failure uses up no position;
  // otherwise this would be 4.
  EXPECT_EQ(MakePNGBitmapID("meter").GetIndex(), 3);  // nothing was registered

  const TBitmapID numbered = MakeNumberedBitmapID(42);
  EXPECT_EQ(numbered.GetKind(), 81u);
  EXPECT_FALSE(numbered.IsResourceBased());
  // Numbers have their own list, so 42 gets position 0 although four resource ids are registered:
  // 0 | 0x80000000 is 2147483648. The index is signed and negative here, hence the cast.
  EXPECT_EQ(static_cast<std::uint32_t>(numbered.GetIndex()), 2147483648u);
  EXPECT_EQ(static_cast<std::uint32_t>(MakeNumberedBitmapID(7).GetIndex()), 2147483649u);
  EXPECT_EQ(MakeNumberedBitmapID(42).GetIndex(), numbered.GetIndex());

  // Copying carries the index over without asking the registry again.
  const TBitmapID copy(first);
  EXPECT_EQ(copy.GetIndex(), first.GetIndex());
  EXPECT_EQ(copy.GetResourceID(), first.GetResourceID());
  EXPECT_EQ(copy.GetKind(), first.GetKind());
}
