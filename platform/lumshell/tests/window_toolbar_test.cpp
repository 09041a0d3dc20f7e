// Window toolbars, the same contract on the Qt shell (offscreen) and on the
// headless one: every control kind reports on a click, a momentary segmented
// control reports the segment that was clicked, a press on another control
// first commits a text field's edit, and the bar lies in the window's frame
// so that the content keeps its size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/LumShellToolbarTesting.h"

using namespace NSLumShell;

namespace {

// The initializer runs before main, so the variable is set before Shell() first creates the shell.
// The last argument of setenv is 0, which keeps a value already in the environment, so a run can
// still pick another platform.
const bool kOffscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 0), true);

// The shell is created on the first call and shared by all tests in the process. The creation
// result is dropped here; SetUp checks the pointer for null instead.
ILumShell* Shell() {
  static ILumShell* shell = [] {
    TResult result = 0;
    return LumShell_Create("ILumShell", &result);
  }();
  return shell;
}

class CWindowBehavior final : public IDocumentWindowBehavior {
 public:
  TResult DoSizeChanged(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return kOK; }
  TResult WindowChange(std::int64_t, std::int64_t) override { return kOK; }
  TResult WindowFlag(std::int32_t) override { return kOK; }
  TResult DoKeyDown(const TKeyEvent&, std::int32_t* outHandled) override {
    *outHandled = 0;
    return kOK;
  }
  TResult WindowState(std::int32_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t) override {
    return kOK;
  }
  TResult DoUpdateMenus(IMenuBar*) override { return kOK; }
  TResult DoCommand(const TCommandEvent&, std::int32_t* outHandled) override {
    *outHandled = 0;
    return kOK;
  }
  TResult QueryWindowFlag(std::int32_t* outAnswer) override {
    *outAnswer = 0;
    return kOK;
  }
  // A close request is answered by closing the window itself, through the pointer that
  // CCreator::Create stored, so Create must have run before a request arrives.
  TResult DoCloseRequested(std::int32_t) override { return fWindow->Close(); }
  IDocumentWindow* fWindow = nullptr;
};

// CreateDocumentWindow returns only a result, so the fixture gets at the new window through the
// pointer that Create records here.
class CCreator final : public IDocumentWindowCreator {
 public:
  IDocumentWindowBehavior* Create(IDocumentWindow* window, TResult* outResult) override {
    auto* behavior = new CWindowBehavior;
    behavior->fWindow = window;
    fWindow = window;
    *outResult = kOK;
    return behavior;
  }
  IDocumentWindow* fWindow = nullptr;
};

// One listener call as a value. Activations leave text empty and finished edits leave value 0, so
// that whole sequences of reports can be compared with ==.
struct TReport {
  std::string what;
  std::int32_t item;
  std::int32_t value;
  std::u16string text;
  bool operator==(const TReport&) const = default;
};

class CListener final : public IWindowToolbarListener {
 public:
  TResult ItemActivated(std::int32_t item, std::int32_t value) override {
    fReports.push_back({"activated", item, value, {}});
    return kOK;
  }
  TResult TextEditingEnded(std::int32_t item, const char16_t* text) override {
    fReports.push_back({"edited", item, 0, text});
    return kOK;
  }
  TResult TextFieldFocused(std::int32_t item) override {
    // Focus goes into a list of its own, so it never appears among the reports that Take returns.
    fFocused.push_back(item);
    return kOK;
  }
  // Swapping with an empty vector hands over the reports and clears the list at once, so a second
  // Take in the same test sees only what came after the first.
  std::vector<TReport> Take() {
    std::vector<TReport> reports;
    reports.swap(fReports);
    return reports;
  }
  std::vector<TReport> fReports;
  std::vector<std::int32_t> fFocused;
};

// The items: 0 button (on/off), 1 momentary segments, 2 any-on segments,
// 3 one-on segments, 4 pop-up, 5 space, 6 text field, 7 plain image button.
enum { kButton, kMomentary, kAnyOn, kOneOn, kPopup, kSpace, kField, kPlainButton, kItemCount };

class WindowToolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Shell(), nullptr);
    ASSERT_EQ(Shell()->CreateDocumentWindow(&fCreator, kDocumentWindowFlags, 1), kOK);
    // Create has filled fCreator.fWindow by now, during the call above. The asserts stop SetUp at
    // the first failure, before a null pointer could be used.
    ASSERT_EQ(fCreator.fWindow->GetWindow(&fWindow), kOK);
    TWindowProperties properties{};
    // The current properties are read first, so that the fields not assigned below go back
    // unchanged.
    ASSERT_EQ(fCreator.fWindow->GetProperties(&properties), kOK);
    properties.windowKind = kWindowKindPlain;
    properties.frameLeft = 40;
    properties.frameTop = 40;
    properties.frameRight = 40 + 600;
    properties.frameBottom = 40 + 300;
    std::u16string title = u"Toolbar";
    std::copy(title.begin(), title.end(), properties.title);
    ASSERT_EQ(fCreator.fWindow->SetProperties(properties), kOK);
  }
  void TearDown() override {
    // The toolbar stays null in a test that never calls Build. It is released while its window is
    // still open, and the events are processed after the close.
    if (fToolbar) fToolbar->Release();
    fCreator.fWindow->Close();
    Shell()->ProcessEvents();
  }

  // The content rectangle is worked out from the frame the window has now, so calling this before
  // and after Build shows what the bar did to the content's size.
  TIntRect Content() {
    TIntRect frame{}, content{};
    EXPECT_EQ(fWindow->GetWindowRect(&frame), kOK);
    EXPECT_EQ(fWindow->FrameToContentRect(frame, &content), kOK);
    return content;
  }

  void Build() {
    // The arrays are static, so the pointers in the item specs stay valid after Build returns.
    // There are four tooltips because the largest item, the momentary control, has four segments.
    static const char16_t* const tooltips[] = {u"Stop playback", u"Loop the slices", u"Previous slice",
                                               u"Current slice"};
    static const char16_t* const entries[] = {u"Time", u"Samples", u"Bars & Beats"};
    static const TToolbarImage none[4] = {};
    std::vector<TToolbarItemSpec> items(kItemCount);
    // Fills one spec with the texts all items share. What style means depends on the kind: for a
    // segmented control it is the selection rule, for the two buttons it is 1 for on/off and 0 for
    // plain.
    const auto item = [&](std::int32_t index, std::int32_t kind, std::int32_t style, std::int32_t count) {
      items[index] = TToolbarItemSpec{kind, style, count, none, tooltips, u"Label", u"", entries, 0, 0};
    };
    item(kButton, kToolbarItemButton, 1, 1);
    item(kMomentary, kToolbarItemSegmented, kSegmentsMomentary, 4);
    item(kAnyOn, kToolbarItemSegmented, kSegmentsSelectAny, 3);
    item(kOneOn, kToolbarItemSegmented, kSegmentsSelectOne, 3);
    item(kPopup, kToolbarItemPopup, 3, 1);
    // Must match the number of strings in entries; the valid choices are then 0 to 2.
    items[kPopup].menuCount = 3;
    item(kSpace, kToolbarItemSpace, 3, 0);
    item(kField, kToolbarItemTextField, 3, 1);
    items[kField].text = u"9,999";
    item(kPlainButton, kToolbarItemButton, 0, 1);
    ASSERT_EQ(LumShell_CreateWindowToolbar(fWindow, kToolbarKindPlain, kToolbarSizeRegular, 1, items.data(),
                                           kItemCount, u"test.toolbar", &fListener, &fToolbar),
              kOK);
  }

  std::int32_t On(std::int32_t item, std::int32_t segment) {
    // Starting at -1 makes an answer that was never written differ from both 0 and 1, so the
    // comparisons in the tests fail.
    std::int32_t on = -1;
    EXPECT_EQ(fToolbar->IsSegmentSelected(item, segment, &on), kOK);
    return on;
  }

  CCreator fCreator;
  IWindow* fWindow = nullptr;
  IWindowToolbar* fToolbar = nullptr;
  CListener fListener;
};

TEST_F(WindowToolbar, TheBarIsPartOfTheFrameAndTheContentKeepsItsSize) {
  const TIntRect before = Content();
  Build();
  std::int32_t height = 0;
  ASSERT_EQ(fToolbar->GetHeight(&height), kOK);
  EXPECT_GT(height, 0);
  const TIntRect after = Content();
  // Only width and height are compared, since the content may move when the bar is added.
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  // A content rectangle of 100 by 200 goes to a frame and back. Both conversions must count the
  // bar by the same height, or top would not return to 20 and bottom to 220.
  TIntRect frame{}, content{10, 20, 110, 220};
  ASSERT_EQ(fWindow->ContentToFrameRect(content, &frame), kOK);
  ASSERT_EQ(fWindow->FrameToContentRect(frame, &content), kOK);
  EXPECT_EQ(content.top, 20);
  EXPECT_EQ(content.bottom, 220);
  // The picture is for looking at; no expectation depends on it.
  SaveWindowImage(fWindow, SNIPORA_SCREENSHOT_DIR "/window_toolbar.png");
}

TEST_F(WindowToolbar, EachControlKindReportsItsClick) {
  Build();
  ASSERT_TRUE(ClickToolbarItem(fToolbar, kButton, 0));
  ASSERT_TRUE(ClickToolbarItem(fToolbar, kPlainButton, 0));
  ASSERT_TRUE(ClickToolbarItem(fToolbar, kAnyOn, 1));
  ASSERT_TRUE(ClickToolbarItem(fToolbar, kOneOn, 2));
  ASSERT_TRUE(ClickToolbarItem(fToolbar, kPopup, 2));
  ASSERT_TRUE(ClickToolbarItem(fToolbar, kField, 0));
  // The value is the segment or entry index for the segmented controls and the pop-up, and 0 for
  // the buttons and the field. The order is that of the clicks above.
  const std::vector<TReport> expected = {{"activated", kButton, 0, {}}, {"activated", kPlainButton, 0, {}},
                                         {"activated", kAnyOn, 1, {}},  {"activated", kOneOn, 2, {}},
                                         {"activated", kPopup, 2, {}},  {"activated", kField, 0, {}}};
  std::vector<TReport> reports = fListener.Take();
  // Return may also end the edit; only the activations are compared here.
  std::erase_if(reports, [](const TReport& r) { return r.what != "activated"; });
  EXPECT_EQ(reports, expected);
  // A space has nothing to click, so the helper has to answer false.
  EXPECT_FALSE(ClickToolbarItem(fToolbar, kSpace, 0));
  std::int64_t chosen = -1;
  ASSERT_EQ(fToolbar->GetSelectedPopupIndex(kPopup, &chosen), kOK);
  EXPECT_EQ(chosen, 2);
}

TEST_F(WindowToolbar, AMomentaryControlReportsTheClickedSegmentAndKeepsNoneOn) {
  Build();
  // The segments are clicked out of order, so a control that reported a running count or always
  // the same segment would fail.
  for (std::int32_t segment : {3, 0, 2}) ASSERT_TRUE(ClickToolbarItem(fToolbar, kMomentary, segment));
  EXPECT_EQ(fListener.Take(), (std::vector<TReport>{{"activated", kMomentary, 3, {}},
                                                    {"activated", kMomentary, 0, {}},
                                                    {"activated", kMomentary, 2, {}}}));
  // Segment 2 was clicked last and must read 0 like the others.
  for (std::int32_t segment = 0; segment < 4; ++segment) EXPECT_EQ(On(kMomentary, segment), 0);
}

TEST_F(WindowToolbar, SegmentStatesFollowTheirStyles) {
  Build();
  // Exactly one on: the first at the start, a click or a selection moves it.
  EXPECT_EQ(On(kOneOn, 0), 1);
  ASSERT_TRUE(ClickToolbarItem(fToolbar, kOneOn, 2));
  EXPECT_EQ(On(kOneOn, 0), 0);
  EXPECT_EQ(On(kOneOn, 2), 1);
  // A selection made by the program must also switch off segment 2, which the click had left on.
  ASSERT_EQ(fToolbar->SetSegmentSelected(kOneOn, 1, 1), kOK);
  EXPECT_EQ(On(kOneOn, 1), 1);
  EXPECT_EQ(On(kOneOn, 2), 0);
  // Any number on.
  ASSERT_EQ(fToolbar->SetSegmentSelected(kAnyOn, 0, 1), kOK);
  ASSERT_EQ(fToolbar->SetSegmentSelected(kAnyOn, 2, 1), kOK);
  // The sum counts the segments that are on: 1 + 0 + 1 = 2. Switching on segment 2 must therefore
  // leave segment 0 on.
  EXPECT_EQ(On(kAnyOn, 0) + On(kAnyOn, 1) + On(kAnyOn, 2), 2);
  ASSERT_EQ(fToolbar->SetSegmentSelected(kAnyOn, 0, 0), kOK);
  EXPECT_EQ(On(kAnyOn, 0), 0);
  // Out of range.
  EXPECT_EQ(fToolbar->SetSegmentSelected(kAnyOn, 3, 1), kInvalidArgument);
  // A button has no segments, so even index 0 is refused.
  EXPECT_EQ(fToolbar->SetSegmentSelected(kButton, 0, 1), kInvalidArgument);
  EXPECT_EQ(fToolbar->EnableItem(kItemCount, 1), kInvalidArgument);
}

TEST_F(WindowToolbar, APressElsewhereCommitsTheFieldsEditFirst) {
  Build();
  ASSERT_TRUE(TypeIntoToolbarField(fToolbar, kField, u"12"));
  std::u16string shown;
  class CGet final : public ITextGetter {
   public:
    explicit CGet(std::u16string& text) : fText(text) {}
    TResult SetText(const char16_t* text) override {
      fText = text;
      return kOK;
    }
    std::u16string& fText;
  } getter(shown);
  ASSERT_EQ(fToolbar->GetText(kField, &getter), kOK);
  // The text being typed is already visible here, in place of the "9,999" that Build gave the
  // field.
  EXPECT_EQ(shown, u"12");
  ASSERT_TRUE(ClickToolbarItem(fToolbar, kButton, 0));
  const std::vector<TReport> reports = fListener.Take();
  // An assert and not an expectation, because the two lines below index into the vector.
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports[0], (TReport{"edited", kField, 0, u"12"}));
  EXPECT_EQ(reports[1], (TReport{"activated", kButton, 0, {}}));
  // The committed edit is told once: Return in the field now only activates it.
  ASSERT_TRUE(ClickToolbarItem(fToolbar, kField, 0));
  EXPECT_EQ(fListener.Take(), (std::vector<TReport>{{"activated", kField, 0, {}}}));
}

TEST_F(WindowToolbar, TheRepresentedFileIsKept) {
  ASSERT_EQ(LumShell_SetWindowRepresentedFile(fWindow, "/tmp/loop.wav"), kOK);
  std::u16string path;
  class CGet final : public ITextGetter {
   public:
    explicit CGet(std::u16string& text) : fText(text) {}
    TResult SetText(const char16_t* text) override {
      fText = text;
      return kOK;
    }
    std::u16string& fText;
  } getter(path);
  ASSERT_EQ(LumShell_GetWindowRepresentedFile(fWindow, &getter), kOK);
  EXPECT_EQ(path, u"/tmp/loop.wav");
  // A null path clears the file. path still holds the old text at this point, so it can only
  // become empty if the getter is called with an empty string.
  ASSERT_EQ(LumShell_SetWindowRepresentedFile(fWindow, nullptr), kOK);
  ASSERT_EQ(LumShell_GetWindowRepresentedFile(fWindow, &getter), kOK);
  EXPECT_EQ(path, u"");
}

}  // namespace
