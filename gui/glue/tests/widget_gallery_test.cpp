// Every widget kind made from a dialog description in the real Qt library,
// driven with real clicks and keys.
#include "gui/glue/ShellMenus.h"
#include "platform/lumcontrols/LumControlsTesting.h"
#include "platform/lumshell/LumShellTesting.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace NSLumControlsUtils;
using namespace NSWidgetTests;
using NSCorvane::TPoint;
using NSCorvane::TRect;
namespace T = NSLumControlsTesting;

namespace {

// The shell and the widget library are opened once for the whole suite, while each test gets its
// own dialog, widgets and recorder. State written by one test therefore does not reach the next
// through them.
struct WidgetGallery : ::testing::Test {
  static void SetUpTestSuite() {
    NSLumShellUtils::OpenLumShell();
    // The library is opened on top of a running shell, so the shell comes first here and goes last
    // in TearDownTestSuite.
    OpenLumControls(NSLumShellUtils::GetLumShell());
  }
  static void TearDownTestSuite() {
    CloseLumControls();
    NSLumShellUtils::CloseLumShell();
  }
  void SetUp() override {
    // Read before the window is opened, since the description supplies its size and title, and
    // kept as a member because Control() looks up every widget's entry in it during Build().
    fDescription = std::make_unique<NSCorvane::CDialogResource>(
        NSCorvane::ReadDialogResource(SNIPORA_GALLERY_NIB, u"Widget Gallery"));
    const NSCorvane::TSize size = fDescription->GetWindowSize();
    fHost = TDialogHost::Open(static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height),
                              fDescription->GetTitle());
    Build();
  }
  // Works from the inside out: widgets, then the page view that parents one of them, then the root
  // view, and only then the dialog and its host. The last call lets the shell deal with what
  // closing has queued.
  void TearDown() override {
    fWidgets.clear();
    fPage.reset();
    fHost->fRoot.reset();
    fHost->fDialog->Close();
    delete fHost;
    NSLumShellUtils::GetLumShell().ProcessEvents();
  }
  NSCorvane::TDialogControl Control(std::int32_t id) { return fDescription->GetControl(id); }
  // Registers the widget with the recorder under the id that its events will carry, as in "Clicked
  // 1 0", and holds a reference until TearDown. Callers that drop the result, such as those for
  // the static texts, rely on that reference to keep the widget alive.
  template <class TRef>
  TRef Keep(TRef widget, int id) {
    fRecorder.Add(widget.get(), id);
    fWidgets.push_back(widget);
    return widget;
  }

  void Build() {
    auto& root = *fHost->fRoot;
    // A zero origin means that the description's coordinates are used unshifted, which is what
    // lets the layout test compare frames with fixed numbers.
    const TPoint origin(0, 0);
    fGroupBox = Keep(CreateGroupBoxViewFromControl(root, origin, Control(14), 0, 0, "c14"), 14);
    fOK =
        Keep(CreatePushButtonViewFromControl(root, origin, Control(1), &fRecorder, u"", kRoleOK, 0, "c1"), 1);
    fCancel = Keep(
        CreatePushButtonViewFromControl(root, origin, Control(2), &fRecorder, u"", kRoleCancel, 0, "c2"), 2);
    fCheck = Keep(CreateCheckButtonViewFromControl(root, origin, Control(3), &fRecorder,
                                                   u"Applied after import", 0, "c3"),
                  3);
    // Three controls become one widget, registered under the first id only. A click on the third
    // button is thus reported as "Selected 4 2", not under id 6.
    fRadios = Keep(CreateRadioButtonGroupViewFromControls(root, origin, {Control(4), Control(5), Control(6)},
                                                          &fRecorder, 0, 0, "c4"),
                   4);
    fPopup = Keep(CreatePopupButtonViewFromControl(root, origin, Control(7), &fRecorder, u"",
                                                   {u"44100 Hz", u"48000 Hz", u"96000 Hz"}, 0, 0, "c7"),
                  7);
    Keep(CreateStaticTextViewFromControl(root, origin, Control(8), u"", 0, "c8"), 8);
    Keep(CreateStaticTextViewFromControl(root, origin, Control(18), u"", 0, "c18"), 18);
    Keep(CreateStaticTextViewFromControl(root, origin, Control(19), u"", 0, "c19"), 19);
    fField = Keep(
        CreateTextFieldViewFromControl(root, origin, Control(9), &fRecorder, 0, u"", kFontSystem, "c9"), 9);
    // Runs to 100 and starts at 30; the drag test counts on that 30 as the place to which an
    // unconfirmed drag falls back.
    fSlider =
        Keep(CreateSliderViewFromControl(root, origin, Control(10), &fRecorder, u"", 100, 30, 0, "c10"), 10);
    Keep(CreateUpDownButtonViewFromControl(root, origin, Control(11), &fRecorder, 0, "c11"), 11);
    auto progress = Keep(CreateProgressViewFromControl(root, origin, Control(12), u"", 0, "c12"), 12);
    // Reads the whole state, changes one value and writes it back, so the other fields keep what
    // the creation call gave them.
    TProgressState p = GetProgressViewState(*progress);
    p.value = 400;
    SetProgressViewState(*progress, p);
    Keep(CreateSeparatorLineView(root, Control(13).GetBounds(), kSeparatorHorizontal, kSizeNormal, "c13"),
         13);
    fPaged = Keep(CreatePagedViewFromControl(root, origin, Control(17), 2, "c17"), 17);
    // Keeps the described right edge and pulls the left one in to the platform's bar thickness.
    // With a right edge of 400 and a thickness of 16, for example, the bar would start at 384.
    TRect scrollFrame = Control(15).GetBounds();
    scrollFrame.left = scrollFrame.right - static_cast<float>(GetDefaultScrollBarThickness());
    fScroll = Keep(CreateScrollBarView(root, scrollFrame, &fRecorder, 87, 87, 20, 5, 0, "c15"), 15);
    Keep(CreateStaticIconViewFromControl(root, origin, Control(16), nullptr, u"", 0, "c16"), 16);
    // A page's view parents widgets of its own.
    fPage = NSLumShellGlue::AdoptIView(GetPageContentView(*fPaged, 0));
    // The text is placed inside the page's content rectangle: 8 in from the left and top, 24 from
    // the right, and 52 high, as top + 8 runs to top + 60.
    const TRect page = GetPageContentRect(*fPaged, 0);
    Keep(CreateStaticTextView(*fPage, TRect(page.left + 8, page.top + 8, page.right - 24, page.top + 60),
                              u"This text lives on the first page of the paged view.", kAlignLeft,
                              kFontSmallSystem, u"", 0, "cPageText"),
         30);
    std::vector<TMenuItem> presets = {TMenuItem(-1, u"Gentle", 2, 0), TMenuItem(-1, u"Punchy", 2, 0)};
    // The button is measured first and its frame built from the result. The four style numbers
    // must be the same in both calls, or the size would belong to a different button.
    const NSCorvane::TSize menuSize = MeasureMenuButton(u"Presets", 88, 323, 87, 319);
    fMenu = Keep(CreateMenuButtonView(root, TRect(270, 184, 270 + menuSize.width, 184 + menuSize.height),
                                      &fRecorder, u"Presets", u"", presets, 88, 323, 87, 319, "c20"),
                 20);
    // The numbers 700 and 701 are the ids of the two buttons. A click is addressed by index but
    // reported by id, so index 1 yields "Button 21 701".
    fButtons =
        Keep(CreateToolbarButtonGroupView(root, TPoint(270, 226), &fRecorder, {700, 701}, {u"Mute", u"Solo"},
                                          {}, {u"", u""}, {false, false}, 0, 0, 0, 0, "c21"),
             21);
  }

  std::unique_ptr<NSCorvane::CDialogResource> fDescription;
  TDialogHost* fHost = nullptr;
  // Declared ahead of the widget references. Members are destroyed in reverse order, so the
  // handler whose address the widgets were given outlives those references.
  CRecorder fRecorder;
  // Holds widgets of unrelated types in one list; a shared_ptr<void> still destroys each through
  // its real type.
  std::vector<std::shared_ptr<void>> fWidgets;
  NSLumShellGlue::TViewRef fPage;
  TPushButtonViewRef fOK, fCancel;
  TCheckButtonViewRef fCheck;
  TRadioButtonGroupViewRef fRadios;
  TPopupButtonViewRef fPopup;
  TTextFieldViewRef fField;
  TSliderViewRef fSlider;
  TScrollBarViewRef fScroll;
  TPagedViewRef fPaged;
  TMenuButtonViewRef fMenu;
  TButtonGroupViewRef fButtons;
  TGroupBoxViewRef fGroupBox;
};

TEST_F(WidgetGallery, LaidOutAsTheDescriptionSays) {
  const TCheckButtonState check = GetCheckButtonViewState(*fCheck);
  // These numbers must agree with the dialog description that SetUp loads; moving a control there
  // means changing them here.
  EXPECT_EQ(check.frame.left, 270);
  EXPECT_EQ(check.frame.top, 14);
  EXPECT_EQ(std::u16string(check.title), u"Normalize after import");
  EXPECT_EQ(GetRadioButtonGroupViewState(*fRadios)->count, 3);
  EXPECT_EQ(GetTextFieldViewState(*fField).lineMode, 1);
  EXPECT_EQ(GetTextFieldViewState(*fField).frame.left, 368);
  EXPECT_EQ(T::GetShownText("c9"), u"120.000");
  EXPECT_EQ(T::GetShownPopupIndex("c7"), 0);
  // The path is joined from adjacent literals, so the directory macro has to expand to a string
  // literal.
  const std::string png = SNIPORA_SCREENSHOT_DIR "/widget_gallery.png";
  ASSERT_TRUE(NSLumShell::SaveWindowImage(fHost->fWindow, png.c_str()));
  // A saved file can still be nearly empty, so its size is checked too. The picture's content is
  // not compared.
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

TEST_F(WidgetGallery, ClicksReachTheHandlerAndChangeOnlyWhatItWrites) {
  // index selects the part of the widget to click: a radio button, a menu item or a toolbar
  // button. For the stepper c11 it selects the direction, 0 reporting a step of 1 and 1 a step of
  // -1.
  struct TCase {
    const char* name;
    int index;
    std::string event;
  } cases[] = {
      {"c1", 0, "Clicked 1 0"},    {"c2", 0, "Clicked 2 0"},   {"c3", 0, "Toggled 3 0"},
      {"c4", 2, "Selected 4 2"},   {"c7", 2, "Chosen 7 2"},    {"c20", 1, "Item 20 1"},
      {"c21", 1, "Button 21 701"}, {"c11", 0, "Stepped 11 1"}, {"c11", 1, "Stepped 11 -1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case so that Saw() cannot be satisfied by an earlier click.
    fRecorder.fEvents.clear();
    ASSERT_TRUE(T::ClickWidget(c.name, c.index));
    EXPECT_TRUE(fRecorder.Saw(c.event)) << fRecorder.Last();
  }
  // None of them was confirmed: every widget shows its state as it was.
  EXPECT_EQ(T::GetShownChecked("c3"), 0);
  EXPECT_EQ(GetCheckButtonViewState(*fCheck).checkState, 0);
  EXPECT_EQ(T::GetShownChecked("c4", 0), 1);
  EXPECT_EQ(T::GetShownChecked("c4", 2), 0);
  EXPECT_EQ(T::GetShownPopupIndex("c7"), 0);
  EXPECT_EQ(T::GetShownChecked("c21", 1), 0);

  // From here on the recorder writes the new state back from its handler. The same kinds of click
  // now stick, both in what is shown and in the stored state, which shows that the handler and not
  // the click changes the widget.
  fRecorder.fConfirm = true;
  T::ClickWidget("c3");
  T::ClickWidget("c4", 2);
  T::ClickWidget("c7", 1);
  T::ClickWidget("c21", 1);
  EXPECT_EQ(T::GetShownChecked("c3"), 1);
  EXPECT_EQ(GetCheckButtonViewState(*fCheck).checkState, 1);
  EXPECT_EQ(T::GetShownChecked("c4", 0), 0);
  EXPECT_EQ(T::GetShownChecked("c4", 2), 1);
  EXPECT_EQ(T::GetShownPopupIndex("c7"), 1);
  EXPECT_EQ(T::GetShownChecked("c21", 1), 1);

  // A disabled button takes no click, which ClickWidget reports as false.
  SetPushButtonEnabled(*fOK, false);
  EXPECT_FALSE(T::ClickWidget("c1"));
}

TEST_F(WidgetGallery, DragsFollowThePointerAndEndWhereTheHandlerLeavesThem) {
  int shownWhileHeld = -1;
  // The function runs while the thumb is still held, before the handler's answer can pull it back.
  // Dragging to 0.8 of the track must then show more than 50, well away from the starting 30.
  ASSERT_TRUE(T::DragThumb("c10", 0.8, [&] { shownWhileHeld = T::GetShownPosition("c10"); }));
  EXPECT_GT(shownWhileHeld, 50);
  EXPECT_TRUE(fRecorder.Saw("Thumb 10 " + std::to_string(fRecorder.fLastSliderValue)));
  // Nothing was confirmed, so on release both the shown and the stored position return to 30.
  EXPECT_EQ(T::GetShownPosition("c10"), 30);
  EXPECT_EQ(GetSliderViewState(*fSlider).position, 30);

  fRecorder.fConfirm = true;
  T::DragThumb("c10", 0.5, nullptr);
  // Compared with the value the recorder last saw and not with a flat 50, because the pixel a drag
  // ends on decides the exact position.
  EXPECT_EQ(T::GetShownPosition("c10"), fRecorder.fLastSliderValue);
  EXPECT_EQ(GetSliderViewState(*fSlider).position, fRecorder.fLastSliderValue);

  fRecorder.fEvents.clear();
  T::ClickTrack("c10", true);
  EXPECT_TRUE(fRecorder.Saw("SliderPart 10 217")) << fRecorder.Last();
  fRecorder.fEvents.clear();
  T::ClickTrack("c15", true);
  EXPECT_EQ(fRecorder.Last(), "Scroll 15 315");
  // fConfirm is still on at this point, yet the scroll bar is expected to stay at 0 after the
  // track click as well as after the thumb drag.
  EXPECT_EQ(T::GetShownPosition("c15"), 0);
  T::DragThumb("c15", 0.6, nullptr);
  EXPECT_TRUE(fRecorder.Saw("Scroll 15 318"));
  EXPECT_EQ(T::GetShownPosition("c15"), 0);
}

TEST_F(WidgetGallery, TextFieldsEditWithTheEditCommands) {
  // Sends one edit command to the field by way of the recorder and returns the handled flag. The
  // call must succeed with kOK even for a command that is not handled.
  const auto command = [&](std::int32_t id) {
    std::int32_t handled = 0;
    EXPECT_EQ(fRecorder.EditCommand(fField.get(), MakeCommandEvent(id, 0), &handled), kOK);
    return handled;
  };
  EXPECT_EQ(command(kCommandSelectAll), 1);
  TTextFieldState state = GetTextFieldViewState(*fField);
  EXPECT_EQ(state.selectionStart, 0);
  // The field holds "120.000", seven characters, so a full selection runs from 0 to 7.
  EXPECT_EQ(state.selectionEnd, 7);
  // Typing replaces the selection; the handler keeps digits and the point.
  fRecorder.fAllowed = u"0123456789.";
  // The x is filtered out as it is not in fAllowed, so "9x8" leaves "98" in place of the selected
  // text.
  ASSERT_TRUE(T::TypeText("c9", u"9x8"));
  EXPECT_EQ(T::GetShownText("c9"), u"98");
  EXPECT_EQ(GetTextFieldText(*fField), u"98");
  EXPECT_TRUE(fRecorder.Saw("TextChanged 9 0"));

  command(kCommandSelectAll);
  command(kCommandCopy);
  EXPECT_EQ(T::GetClipboardText(), u"98");
  // Cutting empties the field and leaves "98" on the clipboard, so two pastes in a row give
  // "9898".
  command(kCommandCut);
  EXPECT_EQ(T::GetShownText("c9"), u"");
  command(kCommandPaste);
  command(kCommandPaste);
  EXPECT_EQ(T::GetShownText("c9"), u"9898");
  SetTextFieldText(*fField, u"12.5", true);
  // Read again after the text was replaced, so that writing the state back does not bring in the
  // old one. Selecting 1 to 3 in "12.5" covers "2.", and clearing it leaves "15".
  state = GetTextFieldViewState(*fField);
  state.selectionStart = 1;
  state.selectionEnd = 3;
  SetTextFieldViewState(*fField, state, false);
  command(kCommandClear);
  EXPECT_EQ(T::GetShownText("c9"), u"15");
  // An id that is not an edit command is left for others, with handled at 0.
  EXPECT_EQ(command(50004), 0);

  // The menu status follows the field.
  IMenuBar* bar = nullptr;
  ASSERT_EQ(LumShell_CreateMenuBar(&NSLumShellUtils::GetLumShell(), nullptr, nullptr, &bar), kOK);
  const std::vector<TMenuItem> edit = {
      TMenuItem(0, u"Cut", 0, kCommandCut), TMenuItem(0, u"Copy", 0, kCommandCopy),
      TMenuItem(0, u"Paste", 0, kCommandPaste), TMenuItem(0, u"Select All", 0, kCommandSelectAll)};
  // The length is passed in bytes, not as a number of items.
  bar->SetItems(1, edit.data(), edit.size() * sizeof(TMenuItem));
  EXPECT_EQ(fRecorder.UpdateEditCommands(fField.get(), bar), kOK);
  std::string flags;
  for (const TMenuItem& item : NSLumShellUtils::GetMenuItems(*bar, 1)) flags += item.flags ? '+' : '-';
  // One sign per item in the order listed above. After the clear nothing is selected, so Cut and
  // Copy are off; the clipboard still holds "98" and the field "15", so Paste and Select All are
  // on.
  EXPECT_EQ(flags, "--++");
  bar->Release();

  fRecorder.fEvents.clear();
  // One key press must produce both events: Return itself and the end of editing.
  T::PressKey("c9", NSLumShell::kKeyReturn);
  EXPECT_TRUE(fRecorder.Saw("Return 9 0"));
  EXPECT_TRUE(fRecorder.Saw("EditingEnded 9 0"));
}

}  // namespace

namespace {

TEST_F(WidgetGallery, MeasuresAreQtsPreferredSizes) {
  // Sizes depend on the platform's fonts and style, so the checks compare measures with each other
  // or with loose lower bounds instead of exact pixels.
  EXPECT_GT(MeasureTextLines(kSizeNormal, kFontSystem, 2), MeasureTextLines(kSizeNormal, kFontSystem, 1));
  EXPECT_GT(MeasureTextLines(kSizeNormal, kFontSystem, 1), MeasureTextLines(kSizeMini, kFontMini, 1));
  const NSCorvane::TSize shortBox = MeasureCheckButton(u"On", TRect(), kSizeNormal);
  const NSCorvane::TSize longBox = MeasureCheckButton(u"Normalize after import", TRect(), kSizeNormal);
  EXPECT_GT(longBox.width, shortBox.width + 50);
  // A longer title may only widen the box; both titles take a single line, so the height must not
  // change.
  EXPECT_EQ(longBox.height, shortBox.height);
  EXPECT_GT(GetSliderSize(kSeparatorHorizontal, kSizeNormal), 0);
  EXPECT_GT(GetSeparatorLineSize(kSeparatorVertical, kSizeNormal), 0);
  EXPECT_GT(GetDefaultScrollBarThickness(), 5);
  const NSCorvane::TSize text = MeasureTextField(u"120.000", 0, kSizeNormal, kFontSystem);
  EXPECT_GT(text.width, 30);
}

// Two rows of a toolbar laid out by the manager in a real window.
TEST_F(WidgetGallery, ToolbarRowsInAWindow) {
  // A second window of its own, opened beside the fixture's gallery, so this test also has to take
  // it down itself at the end.
  TDialogHost* host = TDialogHost::Open(520, 120, u"Toolbars");
  TResult result = 0;
  IToolbarManager* manager = GetLumControls().CreateToolbarManager(host->fRoot->GetIView(), 87, &result);
  ASSERT_EQ(result, kOK);
  IView* rowsView = nullptr;
  manager->GetIView(&rowsView);
  auto rows = NSLumShellGlue::AdoptIView(rowsView);
  std::int32_t metric = 0;
  GetLumControls().GetToolbarMetric(87, &metric);
  const std::int32_t rowHeight = metric + 8;
  // Both toolbars start with empty rectangles, because SetToolbars gives them and their contents
  // their places.
  auto first = CreateToolbarView(*rows, TRect(), 87, 19, "tRow1");
  auto second = CreateToolbarView(*rows, TRect(), 87, 19, "tRow2");
  auto firstRow = NSLumShellGlue::AdoptIView(GetWidgetIView(*first));
  auto secondRow = NSLumShellGlue::AdoptIView(GetWidgetIView(*second));
  const float separatorWidth =
      static_cast<float>(GetSeparatorLineSize(kSeparatorVertical, kSeparatorVertical));
  auto label = CreateFittedStaticTextView(*firstRow, TPoint(0, 0), u"Sensitivity", kAlignLeft,
                                          kFontSmallSystem, 0, u"", 0, "tLabel");
  auto slider =
      CreateSliderView(*firstRow, TRect(0, 0, 160, 20), nullptr, u"", 99, 40, kSizeSmall, 0, "tSlider");
  auto separator =
      CreateSeparatorLineView(*firstRow, TRect(0, 0, separatorWidth, static_cast<float>(rowHeight)),
                              kSeparatorVertical, kSeparatorVertical, "tSeparator");
  auto onOff = CreateToolbarButtonGroupView(*secondRow, TPoint(0, 0), nullptr, {1, 2}, {u"EQ", u"Comp"}, {},
                                            {}, {true}, 0, 0, 0, 0, "tButtons");
  std::vector<TMenuItem> presets = {TMenuItem(-1, u"Flat", 2, 0)};
  const NSCorvane::TSize menuSize = MeasureMenuButton(u"Presets", 88, 323, 87, 319);
  auto menu = CreateMenuButtonView(*secondRow, TRect(0, 0, menuSize.width, menuSize.height), nullptr,
                                   u"Presets", u"", presets, 88, 323, 87, 319, "tPresets");
  // A spacer 12 wide, used for every gap in both rows. The record refers to it by address, so it
  // must live until the manager is released.
  CPadLayoutable pad(12, 0);

  auto record = std::make_unique<TToolbarManagerRecord>();
  *record = TToolbarManagerRecord{};
  record->width = 10000;
  record->flag = 1;
  record->count = 2;
  // Fills an entry with the size the widget itself asks for. The slider and the separator skip
  // this helper and state their sizes directly.
  const auto item = [](ILayoutable* layoutable) {
    TLayoutInfo info{};
    layoutable->GetLayoutInfo(&info);
    return TToolbarLayoutItem{layoutable, info.width, info.height, 1, 0};
  };
  TToolbarLayoutEntry& top = record->entries[0];
  top.toolbar = first.get();
  top.height = rowHeight;
  top.flag = 1;
  top.items[0] = item(GetWidgetLayoutable(*label));
  top.items[1] = item(&pad);
  top.items[2] = TToolbarLayoutItem{GetWidgetLayoutable(*slider), 160, 20, 1, 0};
  top.items[3] = item(&pad);
  top.items[4] = TToolbarLayoutItem{GetWidgetLayoutable(*separator),
                                    static_cast<std::int32_t>(separatorWidth), rowHeight, 1, 0};
  // Must match the number of slots filled above; the items are laid out from left to right in slot
  // order.
  top.count = 5;
  TToolbarLayoutEntry& bottom = record->entries[1];
  bottom.toolbar = second.get();
  bottom.height = rowHeight;
  bottom.flag = 1;
  bottom.items[0] = item(GetWidgetLayoutable(*onOff));
  bottom.items[1] = item(&pad);
  bottom.items[2] = item(GetWidgetLayoutable(*menu));
  bottom.count = 3;
  ASSERT_EQ(manager->SetToolbars(*record), kOK);
  std::int32_t height = 0;
  manager->GetHeight(&height);
  // Two rows of equal height with nothing between them, so the total is exactly twice rowHeight.
  EXPECT_EQ(height, 2 * rowHeight);
  const TSliderState placed = GetSliderViewState(*slider);
  EXPECT_GT(placed.frame.left, 16);
  // The slider is 20 high and centred in its row: a row height of 38, for example, would put its
  // top at 9.
  EXPECT_EQ(placed.frame.top, (rowHeight - 20) / 2);
  // Frames are measured from the top of both rows together, so a widget in the second row starts
  // no higher than rowHeight.
  EXPECT_GE(GetButtonGroupViewState(*onOff)->originY, rowHeight);
  // A group of several buttons is laid out at the size its buttons take.
  EXPECT_GT(GetMenuButtonViewState(*menu).frame.left, GetButtonGroupViewState(*onOff)->originX + 12 + 40);

  const std::string png = SNIPORA_SCREENSHOT_DIR "/widget_toolbars.png";
  ASSERT_TRUE(NSLumShell::SaveWindowImage(host->fWindow, png.c_str()));
  // Widgets go first, then the row views and toolbars that parent them, then the view around the
  // rows, and after that the manager. The window is closed only once nothing in it is held any
  // more.
  label.reset();
  slider.reset();
  separator.reset();
  onOff.reset();
  menu.reset();
  firstRow.reset();
  secondRow.reset();
  first.reset();
  second.reset();
  rows.reset();
  manager->Release();
  host->fRoot.reset();
  host->fDialog->Close();
  delete host;
}

}  // namespace
