// The window toolbar's controller on the Qt shell: ids resolve to the
// first spec that carries them, unknown ids raise "bad command id", item
// identifiers, and clicks reach the handler by command id; a momentary
// segmented control reports the segment that was clicked.
#include "gui/glue/MacWindowToolbar.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/LumShellToolbarTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NSLumShellGlue;

namespace {

// Empty: RunModalDialog hands a data argument to the dialog's constructor, and this dialog needs
// none.
struct TData {};

// Plays both roles the toolbar needs, as the window that carries it and as the handler of its
// events, which is why the tests pass it twice. Calls are kept as text such as "popup 21 1", so
// one comparison checks kind, id, value and order.
class CToolbarDialog final : public CABCModalDialog, public IMacWindowToolbarHandler {
 public:
  CToolbarDialog(NSLumShell::IModalDialog* dialog, const TData&)
      : CABCModalDialog(dialog, 400, 200, u"Bar") {}
  void ToolbarCommand(std::int32_t id) override { fCalls.push_back("command " + std::to_string(id)); }
  void ToolbarPopupSelected(std::int32_t id, std::int64_t index) override {
    fCalls.push_back("popup " + std::to_string(id) + " " + std::to_string(index));
  }
  void ToolbarTextChanged(std::int32_t id, const TUTF16String& text) override {
    fCalls.push_back("text " + std::to_string(id) + " " + NSTextPackageUtils::UTF16ToUTF8(text));
  }
  void ToolbarTextFieldAction(std::int32_t id) override { fCalls.push_back("action " + std::to_string(id)); }
  std::vector<std::string> fCalls;
};

using TSpec = TMacWindowToolbarItemSpec;

// Positions matter to the tests: 0 is the segmented control, 1 the space, 2 to 4 the button, popup
// and text field. The button at 5 repeats id 16, which the middle segment already carries.
std::vector<TSpec> Specs() {
  return {TSpec::CreateSegmented({15, 16, 17}, {nullptr, nullptr, nullptr}, {u"a", u"b", u"c"}, u"Tools", 0),
          TSpec::CreateSpace(),
          TSpec::CreateButton(19, nullptr, u"Preview", u"Preview", 1),
          TSpec::CreatePopup(21, {u"one", u"two"}, 0, u"Ruler", u"Ruler"),
          TSpec::CreateTextField(27, u"9,999", u"Bars", u"Bars"),
          TSpec::CreateButton(16, nullptr, u"again", u"Again", 0)};
}

struct WindowToolbarGlue : ::testing::Test {
  void SetUp() override {
    NSLumShellUtils::OpenLumShell();
    fDialog = RunModalDialog<CToolbarDialog>(nullptr, NSLumShell::kModalReturnAtOnce, 0, TData{});
    ASSERT_NE(fDialog, nullptr);
  }
  // The toolbars are locals of the test bodies, so they are destroyed before the dialog they were
  // built on is closed.
  void TearDown() override {
    fDialog->Close();
    NSLumShellUtils::CloseLumShell();
  }
  CToolbarDialog* fDialog = nullptr;
};

TEST_F(WindowToolbarGlue, IdsResolveToTheFirstSpecAndUnknownIdsRaise) {
  CMacWindowToolbar toolbar(*fDialog, CMacWindowToolbar::kPlainToolbar, CMacWindowToolbar::kRegularSize, true,
                            Specs(), u"com.test.mainwindow", *fDialog);
  // An id inside a segmented control resolves to the position of the whole control, not of the
  // segment.
  EXPECT_EQ(toolbar.FindItemIndex(15), 0u);
  EXPECT_EQ(toolbar.FindItemIndex(16), 0u);  // also carried by the last button
  EXPECT_EQ(toolbar.FindItemIndex(27), 4u);
  // Written out with try and catch because the message is checked too, which EXPECT_THROW does not
  // do.
  try {
    toolbar.EnableItem(99, true);
    FAIL() << "no exception";
  } catch (const NSVorlith::XNotFound& e) {
    EXPECT_STREQ(e.what(), "bad command id");
  }
  EXPECT_THROW(toolbar.SetButtonState(-1, true), NSVorlith::XNotFound);
  // The third id of a segmented control is its third segment.
  toolbar.SelectSegment(17);
  EXPECT_FALSE(toolbar.IsSegmentSelected(17));  // momentary segments are never on
  toolbar.SetTextFieldText(27, u"12");
  EXPECT_EQ(toolbar.GetTextFieldText(27), u"12");
  toolbar.SelectPopupItem(21, 1);
  // Choices count from zero, so 1 is "two".
  EXPECT_EQ(toolbar.GetSelectedPopupIndex(21), 1);
}

TEST_F(WindowToolbarGlue, IdentifiersOfItemsSpacesAndSelections) {
  CMacWindowToolbar plain(*fDialog, CMacWindowToolbar::kPlainToolbar, CMacWindowToolbar::kRegularSize, true,
                          Specs(), u"com.test.mainwindow", *fDialog);
  EXPECT_EQ(plain.MakeItemIdentifier(4), u"com.test.mainwindow.item.4");
  // Parsing reads the number without comparing it with the six items present, so 11 is accepted.
  EXPECT_EQ(plain.ParseItemIndex(u"com.test.mainwindow.item.11"), 11);
  // Malformed text yields 0, which is also the first item's index, so a result of 0 does not prove
  // that the identifier was valid.
  EXPECT_EQ(plain.ParseItemIndex(u"com.test.mainwindow.item.x"), 0);
  EXPECT_EQ(plain.ParseItemIndex(u"short"), 0);
  const std::vector<TUTF16String> all = plain.GetItemIdentifiers(true);
  ASSERT_EQ(all.size(), 6u);
  // The space goes by the system's own identifier and not by the toolbar's prefix and index.
  EXPECT_EQ(all[1], u"NSToolbarSpaceItem");
  // One fewer than above, which matches the specs without the space.
  EXPECT_EQ(plain.GetItemIdentifiers(false).size(), 5u);
  EXPECT_TRUE(plain.GetSelectableItemIdentifiers().empty());
}

// The shell is addressed by item position and part, while the handler hears command ids.
TEST_F(WindowToolbarGlue, AClickReachesTheHandlerByCommandID) {
  CMacWindowToolbar toolbar(*fDialog, CMacWindowToolbar::kPlainToolbar, CMacWindowToolbar::kRegularSize, true,
                            Specs(), u"com.test.mainwindow", *fDialog);
  NSLumShell::IWindowToolbar* bar = toolbar.GetShellToolbar();
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 0, 2));  // momentary: the clicked segment's id
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 0, 0));
  // For a plain button the last argument plays no part in the expected call; for the popup below
  // it is the choice.
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 2, 0));
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 3, 1));
  ASSERT_TRUE(NSLumShell::TypeIntoToolbarField(bar, 4, u"7"));
  // Reports 16 although looking up 16 finds the segmented control, because a click goes from item
  // to id and not the other way. The typed "7" is reported just before it.
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 5, 0));  // commits the field first
  ASSERT_TRUE(NSLumShell::ClickToolbarItem(bar, 4, 0));
  EXPECT_EQ(fDialog->fCalls, (std::vector<std::string>{"command 17", "command 15", "command 19", "popup 21 1",
                                                       "text 27 7", "command 16", "action 27"}));
}

// Ids and positions coincide here, both being 0 and 1. In contrast to the plain toolbar, both
// items are selectable.
TEST_F(WindowToolbarGlue, ASelectableBarStartsOnTheFirstPage) {
  std::vector<TSpec> pages = {TSpec::CreateButton(0, nullptr, u"General", u"General", 0),
                              TSpec::CreateButton(1, nullptr, u"Audio", u"Audio", 0)};
  CMacWindowToolbar toolbar(*fDialog, CMacWindowToolbar::kSelectableToolbar, CMacWindowToolbar::kRegularSize,
                            true, pages, u"com.test.preferenceswindow.toolbar", *fDialog);
  // Starts at a value that is no item, so a call that succeeds without writing a result would be
  // noticed.
  std::int32_t selected = -1;
  ASSERT_EQ(toolbar.GetShellToolbar()->GetSelectedItem(&selected), NSLumShell::kOK);
  EXPECT_EQ(selected, 0);
  toolbar.SelectItem(1);
  ASSERT_EQ(toolbar.GetShellToolbar()->GetSelectedItem(&selected), NSLumShell::kOK);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(toolbar.GetSelectableItemIdentifiers().size(), 2u);
}

}  // namespace
