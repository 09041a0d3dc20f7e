/*
 * Feeds nib archive text through ParseNibWindowElements, which picks out the elements of one
 * window, and ParseDialogResource, which turns them into a CDialogResource whose size, title and
 * controls are compared. The parsing tests start from a working TNib, replace some of its
 * fragments and pass the joined text through Parse, so a case differs from a good archive just in
 * what it replaces. Other tests cover rectangle text, the way resource IDs become nib and window
 * names, reading from disk, and repeated lookups through GetDialogResource. The last one needs a
 * writable temporary folder and the application's own SMacCorvane nib.
 */
#include "foundation/resources/ResourceID.h"
#include "foundation/vorlith/Vorlith.h"
#include "gui/glue/DialogResource.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

using namespace NSCorvane;

namespace {

// A nib archive with one window "W" (id 5) whose parts a test replaces.
struct TNib {
  std::string framework = R"(<string name="targetFramework">IBCarbonFramework</string>)";
  // Names and values alternate: the string W is followed by the object it stands for. Its idRef 5
  // must match the id that Text() gives the window, or the window isn't found.
  std::string nameTable =
      R"(<dictionary name="nameTable"><string>W</string><object idRef="5"/></dictionary>)";
  // The order is top, left, bottom, right, so 20 30 220 430 gives a width of 430 - 30 = 400 and a
  // height of 220 - 20 = 200.
  std::string windowRect = R"(<string name="windowRect">20 30 220 430</string>)";
  std::string title = R"(<string name="title">Hello</string>)";
  std::string subviews =
      R"(<array name="subviews">)"
      R"(<object class="IBCarbonButton" id="9"><int name="controlID">1</int>)"
      R"(<string name="bounds">10 20 30 120</string><string name="title">OK</string></object>)"
      R"(</array>)";
  // Setting this replaces the whole root element, and the subviews fragment is then ignored.
  std::string rootControl;  // empty: built from subviews
  std::string extraObjects;

  // The window and extraObjects go into the allObjects array; the name table and the framework
  // follow as its siblings. A cleared fragment simply vanishes from the text, which is how a test
  // removes an element.
  std::string Text() const {
    const std::string root =
        rootControl.empty()
            ? R"(<object name="rootControl" class="IBCarbonRootControl" id="6">)" + subviews + "</object>"
            : rootControl;
    // The explicit std::string is needed because two string literals can't be joined with +.
    return R"(<?xml version="1.0"?><object class="NSIBObjectData">)" +
           std::string(R"(<array name="allObjects"><object class="IBCarbonWindow" id="5">)") + windowRect +
           title + root + "</object>" + extraObjects + "</array>" + nameTable + framework + "</object>";
  }
};

// Runs both stages, so a failure of either one reaches the caller. The text goes in as begin and
// end pointers, so its length comes from the string.
CDialogResource Parse(const std::string& text, const TUTF16String& window = u"W") {
  TXMLElementList elements;
  ParseNibWindowElements(text.data(), text.data() + text.size(), window, elements);
  return ParseDialogResource(elements);
}

// Wraps one control in a subviews array. It always writes controlID and bounds, since a control
// without either is refused, and inner adds what the case is about.
std::string Control(const std::string& cls, const std::string& inner) {
  return R"(<array name="subviews"><object class=")" + cls + R"(" id="9"><int name="controlID">7</int>)" +
         R"(<string name="bounds">1 2 3 4</string>)" + inner + "</object></array>";
}

TEST(NibReader, WindowAndControls) {
  const CDialogResource dialog = Parse(TNib().Text());
  EXPECT_EQ(dialog.GetWindowSize().width, 400.f);
  EXPECT_EQ(dialog.GetWindowSize().height, 200.f);
  EXPECT_EQ(dialog.GetTitle(), u"Hello");
  ASSERT_EQ(dialog.GetControls().size(), 1u);
  // The argument is the controlID from the archive, not a position: the single control sits at
  // index 0, is found as 1, and asking for 2 throws.
  const TDialogControl button = dialog.GetControl(1);
  EXPECT_EQ(button.GetKind(), TDialogControl::kButton);
  // The archive's 10 20 30 120 is top, left, bottom, right, while TRect takes left, top, right,
  // bottom, hence 20, 10, 120, 30.
  EXPECT_EQ(button.GetBounds(), TRect(20, 10, 120, 30));
  EXPECT_EQ(button.GetTitle(), u"OK");
  EXPECT_EQ(button.GetControlSize(), 1);  // absent controlSize counts as 0
  EXPECT_EQ(button.GetFontStyle(), 0);    // absent fontStyle
  EXPECT_THROW(dialog.GetControl(2), NSVorlith::XNotFound);
}

TEST(NibReader, ControlKindsAndStyleCodes) {
  struct TCase {
    std::string cls, inner;
    std::function<void(const TDialogControl&)> check;
  };
  // For the bevel button just the exact text TRUE gives variant 1; lower-case true counts the same
  // as a missing element and gives 2.
  const TCase cases[] = {
      {"IBCarbonBevelButton", R"(<boolean name="rounded">TRUE</boolean>)",
       [](const TDialogControl& c) { EXPECT_EQ(c.GetVariant(), 1); }},
      {"IBCarbonBevelButton", R"(<boolean name="rounded">true</boolean>)",
       [](const TDialogControl& c) { EXPECT_EQ(c.GetVariant(), 2); }},
      {"IBCarbonBevelButton", "", [](const TDialogControl& c) { EXPECT_EQ(c.GetVariant(), 2); }},
      {"IBCarbonRoundButton", R"(<int name="iconType">1751477360</int>)",
       [](const TDialogControl& c) { EXPECT_EQ(c.GetVariant(), 4); }},
      {"IBCarbonRoundButton", R"(<int name="iconType">5</int>)",
       [](const TDialogControl& c) {
         // An iconType of 5 gives variant 3, where the number in the case before gives 4.
         EXPECT_EQ(c.GetKind(), 1);
         EXPECT_EQ(c.GetVariant(), 3);
       }},
      {"IBCarbonMystery", "", [](const TDialogControl& c) { EXPECT_EQ(c.GetKind(), 0); }},
      {"IBCarbonHIView", "", [](const TDialogControl& c) { EXPECT_EQ(c.GetKind(), 17); }},
      {"IBCarbonImageView", "", [](const TDialogControl& c) { EXPECT_EQ(c.GetKind(), 13); }},
      {"IBCarbonStaticText", R"(<int name="controlSize">2</int><int name="fontStyle">-3</int>)",
       [](const TDialogControl& c) {
         // Size codes are renumbered on the way in: 2 becomes 0, 1 becomes 2, 3 stays 3, and the
         // unlisted 9 becomes 4.
         EXPECT_EQ(c.GetControlSize(), 0);
         // Font styles are mapped too: -3 becomes 3 and 109 becomes 4.
         EXPECT_EQ(c.GetFontStyle(), 3);
       }},
      {"IBCarbonStaticText", R"(<int name="controlSize">1</int><int name="fontStyle">109</int>)",
       [](const TDialogControl& c) {
         EXPECT_EQ(c.GetControlSize(), 2);
         EXPECT_EQ(c.GetFontStyle(), 4);
       }},
      {"IBCarbonStaticText", R"(<int name="controlSize">3</int><int name="justification">-1</int>)",
       [](const TDialogControl& c) {
         EXPECT_EQ(c.GetControlSize(), 3);
         // A justification of -1 becomes 2, while 1 stays 1.
         EXPECT_EQ(c.GetJustification(), 2);
       }},
      {"IBCarbonStaticText", R"(<int name="controlSize">9</int><int name="justification">1</int>)",
       [](const TDialogControl& c) {
         EXPECT_EQ(c.GetControlSize(), 4);
         EXPECT_EQ(c.GetJustification(), 1);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.cls + " " + c.inner);
    TNib nib;
    nib.subviews = Control(c.cls, c.inner);
    const CDialogResource dialog = Parse(nib.Text());
    // Must hold before element 0 is read below. A failure here ends the whole test, not just this
    // case.
    ASSERT_EQ(dialog.GetControls().size(), 1u);
    c.check(dialog.GetControls()[0]);
  }
  // A root control without a subviews array is valid and yields an empty list, not an error.
  TNib noSubviews;
  noSubviews.subviews = "";
  EXPECT_TRUE(Parse(noSubviews.Text()).GetControls().empty());
}

TEST(NibReader, MalformedArchivesRaiseTheirFailures) {
  // The first two stand for the Vorlith exceptions, the third for std::out_of_range, so a case
  // also pins down which failure is raised.
  enum EExpected { kUnsupported, kNotFound, kOutOfRange };
  struct TCase {
    const char* name;
    std::function<void(TNib&)> damage;
    EExpected expected;
  };
  const TCase cases[] = {
      {"too few top-level children",
       [](TNib& n) {
         // With both gone, the allObjects array is the only child left under the root object.
         n.framework.clear();
         n.nameTable.clear();
       },
       kUnsupported},
      {"no targetFramework", [](TNib& n) { n.framework = "<string>x</string>"; }, kUnsupported},
      {"wrong targetFramework",
       [](TNib& n) { n.framework = R"(<string name="targetFramework">IBCocoaFramework</string>)"; },
       kUnsupported},
      {"no name table", [](TNib& n) { n.nameTable = "<string>filler</string>"; }, kUnsupported},
      {"window not named",
       [](TNib& n) {
         // The table is well formed but holds X, while Parse asks for W.
         n.nameTable = R"(<dictionary name="nameTable"><string>X</string><object idRef="5"/></dictionary>)";
       },
       kNotFound},
      {"name without value",
       [](TNib& n) { n.nameTable = R"(<dictionary name="nameTable"><string>W</string></dictionary>)"; },
       kOutOfRange},
      {"value without attributes",
       [](TNib& n) {
         n.nameTable = R"(<dictionary name="nameTable"><string>W</string><object/></dictionary>)";
       },
       kOutOfRange},
      {"window object missing",
       [](TNib& n) {
         // The name is found, but no object in the archive has the id 77.
         n.nameTable = R"(<dictionary name="nameTable"><string>W</string><object idRef="77"/></dictionary>)";
       },
       kNotFound},
      {"no window rect", [](TNib& n) { n.windowRect.clear(); }, kUnsupported},
      {"window rect of three numbers",
       [](TNib& n) { n.windowRect = R"(<string name="windowRect">20 30 220</string>)"; }, kUnsupported},
      {"bounds of one number",
       [](TNib& n) {
         n.subviews =
             R"(<array name="subviews"><object class="IBCarbonButton"><int name="controlID">1</int><string name="bounds">10</string></object></array>)";
       },
       kUnsupported},
      {"bounds with a word",
       [](TNib& n) {
         // One unreadable number refuses the whole dialog; the control isn't skipped.
         n.subviews =
             R"(<array name="subviews"><object class="IBCarbonButton"><int name="controlID">1</int><string name="bounds">1 2 x 4</string></object></array>)";
       },
       kUnsupported},
      {"no root control", [](TNib& n) { n.rootControl = "<string>none</string>"; }, kUnsupported},
      {"control without id",
       [](TNib& n) {
         n.subviews =
             R"(<array name="subviews"><object class="IBCarbonButton"><string name="bounds">1 2 3 4</string></object></array>)";
       },
       kUnsupported},
      {"control without bounds",
       [](TNib& n) {
         n.subviews =
             R"(<array name="subviews"><object class="IBCarbonButton"><int name="controlID">1</int></object></array>)";
       },
       kUnsupported},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TNib nib;
    // Puts a second object beside the window, so the lookup by id has more than one to choose
    // from.
    nib.extraObjects = R"(<object class="NSCustomResource" id="8"/>)";
    c.damage(nib);
    // Built outside the EXPECT_THROW lines, so that just the parsing can satisfy them.
    const std::string text = nib.Text();
    switch (c.expected) {
      case kUnsupported: EXPECT_THROW(Parse(text), NSVorlith::XUnsupportedFormat); break;
      case kNotFound: EXPECT_THROW(Parse(text), NSVorlith::XNotFound); break;
      case kOutOfRange: EXPECT_THROW(Parse(text), std::out_of_range); break;
    }
  }
  // There is no root element at all here, and the test asks for no particular exception type.
  const std::string empty = R"(<?xml version="1.0"?>)";
  EXPECT_THROW(Parse(empty), std::exception);
}

TEST(NibReader, RectanglesAndNames) {
  EXPECT_EQ(ParseNibRect(u"10 20 30 120"), TRect(20, 10, 120, 30));
  EXPECT_EQ(ParseNibRect(u"-5 -6 7 8"), TRect(-6, -5, 8, 7));
  // Exactly four numbers with one space between them are accepted, so a double space, a fifth
  // number or a trailing space is refused.
  for (const TUTF16String& bad : {TUTF16String(u""), TUTF16String(u"1 2 3"), TUTF16String(u"1  2 3 4"),
                                  TUTF16String(u"1 2 3 4 5"), TUTF16String(u"1 2 3 ")})
    EXPECT_THROW(ParseNibRect(bad), NSVorlith::XUnsupportedFormat);

  TUTF16String nib, window;
  // The first number becomes the window name in the nib main; the 3 appears in neither name.
  GetNibAndWindowName(MakeStringResourceID(1500, 3), nib, window);
  EXPECT_EQ(nib, u"main");
  EXPECT_EQ(window, u"1500");
  GetNibAndWindowName(MakeDialogResourceID(u"Snipora dialogs", u"Loop Information"), nib, window);
  EXPECT_EQ(nib, u"Snipora dialogs");
  EXPECT_EQ(window, u"Loop Information");
  GetNibAndWindowName(TResourceID(GetPNGFileType(), u"knob", u""), nib, window);
  EXPECT_EQ(nib, u"main");
  EXPECT_EQ(window, u"knob");
}

TEST(NibReader, ReadsFilesAndCachesDescriptions) {
  // The process id keeps test runs that overlap from sharing a folder.
  const auto folder = std::filesystem::temp_directory_path() / ("snipora_nib_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "T.nib");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read.
  std::ofstream(folder / "T.nib/objects.xib") << TNib().Text();
  EXPECT_EQ(ReadDialogResource((folder / "T.nib").string(), u"W").GetTitle(), u"Hello");
  EXPECT_THROW(ReadDialogResource((folder / "None.nib").string(), u"W"), std::exception);
  std::filesystem::remove_all(folder);

  // The progress dialog of the application's own resources.
  CDialogResource first = GetDialogResource(MakeDialogResourceID(u"SMacCorvane", u"Progress"));
  const CDialogResource second = GetDialogResource(MakeDialogResourceID(u"SMacCorvane", u"Progress"));
  EXPECT_EQ(first.GetTitle(), u"Progress");
  // Overwriting one returned description must reach neither the other copy nor what later lookups
  // return, which still has its three controls.
  first = CDialogResource(TSize(1, 1), u"changed", {});
  EXPECT_EQ(second.GetTitle(), u"Progress");
  EXPECT_EQ(GetDialogResource(MakeDialogResourceID(u"SMacCorvane", u"Progress")).GetControls().size(), 3u);
  const TIntSize size = GetDialogSize(MakeDialogResourceID(u"SMacCorvane", u"Progress"));
  EXPECT_EQ(size.fWidth, 440);
  EXPECT_EQ(size.fHeight, 100);

  // A missing nib caches nothing and fails again.
  EXPECT_THROW(GetDialogResource(MakeDialogResourceID(u"Nowhere", u"W")), NSVorlith::XNotFound);
  EXPECT_THROW(GetDialogResource(MakeDialogResourceID(u"Nowhere", u"W")), NSVorlith::XNotFound);
}

}  // namespace
