/*
 * Exercises the widget glue by creating views inside an open test dialog and reading back the
 * state records they hold. Clicks and drags are played through the testing hooks and arrive as
 * callbacks at one recorder, which writes new state into a view when its confirm flag is set. Edit
 * commands are sent to the recorder directly. The tests that need a view share a fixture that
 * opens the shell, then the controls library, then the dialog, and takes them down in reverse. The
 * two tests of plain editing helpers run without any shell.
 */
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/ShellMenus.h"
#include "platform/lumcontrols/LumControlsTesting.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

using namespace NSLumControlsUtils;
using namespace NSWidgetTests;
using NSCorvane::TDialogControl;
using NSCorvane::TPoint;
using NSCorvane::TRect;

namespace {

// Views created in a test body are locals, so they are destroyed before TearDown closes the dialog
// they live in.
struct WidgetGlue : ::testing::Test {
  void SetUp() override {
    NSLumShellUtils::OpenLumShell();
    // The controls library is handed the open shell, so this call has to follow OpenLumShell, and
    // the dialog comes last because it needs the shell too.
    OpenLumControls(NSLumShellUtils::GetLumShell());
    fHost = TDialogHost::Open(400, 300, u"Widgets");
  }
  void TearDown() override {
    // The glue's reference to the root view is given up while the dialog still exists; deleting
    // the host afterwards frees the struct but does not close anything by itself.
    fHost->fRoot.reset();
    fHost->fDialog->Close();
    delete fHost;
    // Close can leave work queued in the shell, so events are processed once more while both the
    // controls library and the shell are still open.
    NSLumShellUtils::GetLumShell().ProcessEvents();
    CloseLumControls();
    NSLumShellUtils::CloseLumShell();
  }
  NSLumShellGlue::CABCView& Root() { return *fHost->fRoot; }
  TDialogHost* fHost = nullptr;
  // Views are given this object's address as their handler. As a fixture member it outlives every
  // view that a test body holds.
  CRecorder fRecorder;
};

// Builds a dialog control with the two arguments these tests do not vary set to 0. Font 0 and size
// 0, the defaults, give the normal size and the system font.
TDialogControl Control(std::int32_t id, std::int32_t kind, TRect bounds, std::u16string title = {},
                       std::int32_t font = 0, std::int32_t size = 0) {
  return TDialogControl(id, kind, bounds, title, font, 0, size, 0);
}

TEST_F(WidgetGlue, CreationFillsTheRecordsAsTheCallerAsked) {
  // Empty title and tooltip must come back as zero-terminated empty strings, while 5 is the user
  // value that has to survive unchanged.
  auto button = CreatePushButtonView(Root(), TRect(10, 10, 90, 30), &fRecorder, u"", 5, u"", kRoleOK,
                                     kSizeNormal, 96, 0, 96, "fEmpty");
  TPushButtonState pushed = GetPushButtonViewState(*button);
  EXPECT_EQ(pushed.frame.left, 10);
  EXPECT_EQ(pushed.title[0], 0);
  EXPECT_EQ(pushed.tooltip[0], 0);
  EXPECT_EQ(pushed.userValue, 5u);
  EXPECT_EQ(pushed.enabled, 1);
  // 300 units do not fit the title in the record: the first 255 are kept and the rest is cut
  // without an error.
  const std::u16string longTitle(300, u'a');
  auto longButton = CreatePushButtonView(Root(), TRect(10.9f, 40, 90, 60), &fRecorder, longTitle, 0, u"tip",
                                         kRoleButton, kSizeNormal, 96, 0, 96, "fLong");
  pushed = GetPushButtonViewState(*longButton);
  EXPECT_EQ(std::u16string(pushed.title), longTitle.substr(0, 255));
  EXPECT_EQ(pushed.frame.left, 10);  // truncated

  // With no items there is nothing to select, so the requested index 3 is replaced by -1.
  auto popup = CreatePopupButtonView(Root(), TRect(10, 70, 150, 90), &fRecorder, u"", {}, 3, kSizeNormal, 318,
                                     0, 318, "fNoItems");
  EXPECT_EQ(GetPopupButtonViewState(*popup).selected, -1);
  // A maximum of 0 would leave no range to move in. The record then gets maximum 1, position 0
  // instead of the requested 7, and the slider is disabled.
  auto slider =
      CreateSliderView(Root(), TRect(10, 100, 150, 120), &fRecorder, u"", 0, 7, kSizeNormal, 0, "fFlat");
  const TSliderState flat = GetSliderViewState(*slider);
  EXPECT_EQ(flat.maximum, 1);
  EXPECT_EQ(flat.position, 0);
  EXPECT_EQ(flat.enabled, 0);
  // Frames beyond the 32-bit range are clamped, never undefined.
  auto far =
      CreateStaticTextView(Root(), TRect(0, 0, 1e12f, 20), u"far", kAlignLeft, kFontSystem, u"", 0, "fFar");
  // 2147483520 is 2^31 - 128, the largest float that still fits a signed 32-bit integer; the next
  // float up is 2^31 itself, which would overflow.
  EXPECT_EQ(GetStaticTextViewState(*far).frame.right, 2147483520);
}

TEST_F(WidgetGlue, CapacitiesAreCheckedWhereTheListsComeIn) {
  // 65 is one more than the group accepts. The excess is refused with an exception rather than
  // cut, unlike a title that is too long; after pop_back the remaining 64 fit exactly.
  std::vector<TDialogControl> radios(65, Control(3, TDialogControl::kRadioButton, TRect(0, 0, 50, 18), u"r"));
  EXPECT_THROW(
      CreateRadioButtonGroupViewFromControls(Root(), TPoint(0, 0), radios, &fRecorder, 0, 0, "fRadios"),
      std::invalid_argument);
  radios.pop_back();
  auto group =
      CreateRadioButtonGroupViewFromControls(Root(), TPoint(5, 7), radios, &fRecorder, 2, 0, "fRadios");
  auto state = GetRadioButtonGroupViewState(*group);
  EXPECT_EQ(state->count, 64);
  // The controls sit at (0, 0), so the last entry's frame shows the offset point (5, 7) being
  // added to the bounds.
  EXPECT_EQ(state->entries[63].frame.left, 5);
  EXPECT_EQ(state->entries[63].frame.top, 7);
  EXPECT_EQ(state->selected, 2);

  // Thirteen commands are refused before the other lists matter, which is why those can stay empty
  // here.
  const std::vector<std::int32_t> commands(13, 1);
  EXPECT_THROW(CreateToolbarButtonGroupView(Root(), TPoint(0, 0), &fRecorder, commands, {}, {}, {}, {}, 0, 0,
                                            0, 0, "fButtons"),
               std::invalid_argument);
  NSLumShell::IIcon* icon = nullptr;
  ASSERT_EQ(NSLumShellUtils::GetLumShell().GetStandardIcon(NSLumShell::kStandardIconNote, &icon),
            NSLumShell::kOK);
  // Releases the icon when the test ends, even after an exception. The button group is declared
  // later, so it is destroyed first and does not outlive the icon it shows.
  const std::unique_ptr<NSLumShell::IIcon, void (*)(NSLumShell::IIcon*)> heldIcon(
      icon, [](NSLumShell::IIcon* i) { i->Release(); });
  // The command list sets the number of buttons. The other lists may be shorter: with one title
  // and one icon for two commands, the second button gets an empty title and a null icon.
  auto buttons = CreateToolbarButtonGroupView(Root(), TPoint(3, 4), &fRecorder, {700, 701}, {u"On"}, {icon},
                                              {}, {false, true}, 0, 0, 0, 0, "fButtons");
  auto buttonState = GetButtonGroupViewState(*buttons);
  EXPECT_EQ(buttonState->count, 2);
  EXPECT_EQ(std::u16string(buttonState->entries[0].title), u"On");
  EXPECT_EQ(buttonState->entries[1].title[0], 0);
  EXPECT_EQ(buttonState->entries[1].on, 1);
  EXPECT_EQ(buttonState->entries[1].commandID, 701);
  // The record stores the icon as an integer, so the pointer is converted before it is compared.
  EXPECT_EQ(buttonState->entries[0].icon, reinterpret_cast<std::uintptr_t>(icon));
  EXPECT_EQ(buttonState->entries[1].icon, 0u);
}

TEST_F(WidgetGlue, NibControlsGiveCodesAndFrames) {
  // Each row gives a control's font and size and the three codes derived from them. A nonzero size
  // decides all three in these rows. With size 0 the font leaves the general size code normal but
  // still changes the text field size and the static font: font 4 gives a mini text field and
  // small bold static text.
  struct TCase {
    std::int32_t font, size, sizeCode, textFieldSizeCode, staticFont;
  } cases[] = {
      {0, 0, kSizeNormal, kSizeNormal, kFontSystem}, {0, 2, kSizeSmall, kSizeSmall, kFontSmallBold},
      {0, 3, kSizeMini, kSizeMini, kFontSmallBold},  {0, 1, kSizeNormal, kSizeNormal, kFontSmallSystem},
      {1, 0, kSizeNormal, kSizeNormal, kFontSystem}, {2, 0, kSizeNormal, kSizeSmall, kFontSmallBold},
      {3, 0, kSizeNormal, kSizeSmall, kFontMini},    {4, 0, kSizeNormal, kSizeMini, kFontSmallBold},
  };
  for (const TCase& c : cases) {
    // Makes a failing row easy to find: font 4 with size 0 is reported as 40, font 0 with size 3
    // as 3.
    SCOPED_TRACE(c.font * 10 + c.size);
    const TDialogControl control =
        Control(1, TDialogControl::kButton, TRect(0, 0, 10, 10), u"", c.font, c.size);
    EXPECT_EQ(GetSizeCode(control), c.sizeCode);
    EXPECT_EQ(GetTextFieldSizeCode(control), c.textFieldSizeCode);
    EXPECT_EQ(GetStaticTextFont(control), c.staticFont);
  }
  // A line of the system font measures 22 pixels here: a grown frame of 26
  // is one line, 27 is not.
  const TDialogControl oneLine = Control(9, TDialogControl::kEditText, TRect(20, 10, 120, 30));
  // One pixel taller than the control above: 21 pixels grow to 27 and miss the single-line limit,
  // where 20 grow to 26 and meet it.
  const TDialogControl taller = Control(9, TDialogControl::kEditText, TRect(20, 10, 120, 31));
  auto field = CreateTextFieldViewFromControl(Root(), TPoint(100, 0), oneLine, &fRecorder, 0, u"",
                                              kFontSystem, "fOneLine");
  const TTextFieldState state = GetTextFieldViewState(*field);
  EXPECT_EQ(state.lineMode, 1);
  // The frame is moved by the offset and then grown by 3 on each side: left is 20 + 100 - 3 = 117
  // and bottom is 30 + 3 = 33.
  EXPECT_EQ(state.frame.left, 117);
  EXPECT_EQ(state.frame.bottom, 33);
  auto tall =
      CreateTextFieldViewFromControl(Root(), TPoint(0, 0), taller, &fRecorder, 0, u"", kFontSystem, "fTall");
  EXPECT_EQ(GetTextFieldViewState(*tall).lineMode, 0);
}

TEST_F(WidgetGlue, SettingTextKeepsTheSelectionInside) {
  auto field = CreateTextFieldView(Root(), TRect(10, 10, 200, 30), &fRecorder, u"abcdefgh", 0, true, u"",
                                   kSizeNormal, kFontSystem, "fText");
  // The end is cut to the new length. A start beyond the new text goes to 0 if a range was
  // selected, so 3 to 5 over "12" becomes 0 to 2, but a caret stays a caret: 5 to 5 becomes 2 to
  // 2.
  struct TCase {
    std::int32_t start, end;
    std::u16string text;
    std::int32_t newStart, newEnd;
  } cases[] = {
      {5, 5, u"12", 2, 2}, {3, 5, u"12", 0, 2}, {1, 5, u"12", 1, 2}, {0, 1, u"12", 0, 1}, {3, 5, u"", 0, 0},
  };
  for (const TCase& c : cases) {
    // The field is shared by all rows, so text and selection are put back first; otherwise a row
    // would start from what the previous one left.
    TTextFieldState state = GetTextFieldViewState(*field);
    CopyText(state.text, kTextUnits, u"abcdefgh");
    state.selectionStart = c.start;
    state.selectionEnd = c.end;
    SetTextFieldViewState(*field, state, false);
    SetTextFieldText(*field, c.text, false);
    state = GetTextFieldViewState(*field);
    EXPECT_EQ(GetTextFieldText(*field), c.text);
    EXPECT_EQ(state.selectionStart, c.newStart);
    EXPECT_EQ(state.selectionEnd, c.newEnd);
  }
  // The text is cut to 1023 units. The event carries id -1 because this field was not registered
  // with the recorder.
  SetTextFieldText(*field, std::u16string(1500, u'z'), true);
  EXPECT_EQ(GetTextFieldText(*field).size(), 1023u);
  EXPECT_EQ(fRecorder.Last(), "TextNotify -1 0");

  // The filter works in place and moves the selection with the text. Both units before the caret
  // are dropped, so the caret goes from 2 to 0.
  char16_t text[8] = u"ab1";
  std::int32_t start = 2, end = 2;
  FilterTextToCharacterSet(u"0123456789", text, &start, &end);
  EXPECT_EQ(std::u16string(text), u"1");
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
  char16_t mixed[8] = u"1a2b3";
  // Each end moves back by the number of units removed before it. Before position 1 nothing goes,
  // before position 4 both letters go, so the selection 1 to 4 becomes 1 to 2.
  start = 1, end = 4;
  FilterTextToCharacterSet(u"0123456789", mixed, &start, &end);
  EXPECT_EQ(std::u16string(mixed), u"123");
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 2);
}

TEST_F(WidgetGlue, EditCommandsAreEnabledByTheFieldsState) {
  IMenuBar* bar = nullptr;
  ASSERT_EQ(LumShell_CreateMenuBar(&NSLumShellUtils::GetLumShell(), nullptr, nullptr, &bar), kOK);
  // The first entry is the menu's own title. It has command 0, which keeps it out of the answer
  // string built below.
  const std::vector<TMenuItem> edit = {TMenuItem(-1, u"Edit", 2, 0),
                                       TMenuItem(0, u"Cut", 2, kCommandCut),
                                       TMenuItem(0, u"Copy", 2, kCommandCopy),
                                       TMenuItem(0, u"Paste", 2, kCommandPaste),
                                       TMenuItem(0, u"Clear", 2, kCommandClear),
                                       TMenuItem(0, u"Select All", 2, kCommandSelectAll)};
  auto field = CreateTextFieldView(Root(), TRect(10, 10, 200, 30), &fRecorder, u"", 0, true, u"", kSizeNormal,
                                   kFontSystem, "fText");
  // Puts the field and the clipboard into a given state, runs the update and returns one sign per
  // command in menu order, plus for enabled.
  const auto flags = [&](std::u16string text, std::int32_t start, std::int32_t end,
                         std::u16string clipboard) {
    // The menu is rebuilt on each call so that flags changed by an earlier call cannot leak into
    // this answer.
    NSLumShellUtils::SetMenuItems(*bar, 1, edit);
    TTextFieldState state = GetTextFieldViewState(*field);
    CopyText(state.text, kTextUnits, text);
    state.selectionStart = start;
    state.selectionEnd = end;
    SetTextFieldViewState(*field, state, false);
    NSLumControlsTesting::SetClipboardText(clipboard);
    EXPECT_EQ(fRecorder.UpdateEditCommands(field.get(), bar), kOK);
    std::string answer;
    for (const TMenuItem& item : NSLumShellUtils::GetMenuItems(*bar, 1))
      if (item.commandID) answer += item.flags ? '+' : '-';
    return answer;
  };
  // Cut, Copy, Paste, Clear (left alone), Select All.
  EXPECT_EQ(flags(u"", 0, 0, u""), "---+-");
  // Select All is off although there is text, because 0 to 3 already covers all of it. In the next
  // case a bare caret turns it on and leaves nothing to cut or copy.
  EXPECT_EQ(flags(u"abc", 0, 3, u"x"), "++++-");
  EXPECT_EQ(flags(u"abc", 1, 1, u""), "---++");
  EXPECT_EQ(flags(u"abc", 1, 2, u""), "++-++");

  // The commands themselves.
  NSLumControlsTesting::SetClipboardText(u"");
  SetTextFieldText(*field, u"hello", false);
  std::int32_t handled = 0;
  ASSERT_EQ(fRecorder.EditCommand(field.get(), MakeCommandEvent(kCommandSelectAll, 0), &handled), kOK);
  EXPECT_EQ(handled, 1);
  TTextFieldState state = GetTextFieldViewState(*field);
  EXPECT_EQ(state.selectionStart, 0);
  EXPECT_EQ(state.selectionEnd, 5);
  fRecorder.EditCommand(field.get(), MakeCommandEvent(kCommandCut, 0), &handled);
  EXPECT_EQ(GetTextFieldText(*field), u"");
  EXPECT_EQ(NSLumControlsTesting::GetClipboardText(), u"hello");
  fRecorder.EditCommand(field.get(), MakeCommandEvent(kCommandPaste, 0), &handled);
  // The second paste adds to the first instead of replacing it, which shows that pasted text is
  // not left selected.
  fRecorder.EditCommand(field.get(), MakeCommandEvent(kCommandPaste, 0), &handled);
  EXPECT_EQ(GetTextFieldText(*field), u"hellohello");
  // A command the field does not handle must also write the flag, since it still holds the value
  // of the previous call.
  fRecorder.EditCommand(field.get(), MakeCommandEvent(50004, 0), &handled);
  EXPECT_EQ(handled, 0);
  bar->Release();
}

// A popup without a shell that logs the order of calls in one list: a state change adds its
// selected index, a new item list adds 100 plus its count.
class CRecordingPopup final : public IPopupButtonView {
 public:
  TResult GetState(TPopupButtonState* out) override {
    *out = fState;
    return kOK;
  }
  TResult SetState(const TPopupButtonState& s) override {
    fState = s;
    fShown.push_back(s.selected);
    return kOK;
  }
  TResult SetItems(std::int16_t count, const TPopupItemTitle* titles) override {
    fCount = count;
    // Titles are not kept; what matters is whether an array or null was passed.
    fTitlesGiven = titles != nullptr;
    fShown.push_back(100 + count);
    return kOK;
  }
  TResult GetItemCount(std::int16_t* out) override {
    *out = fCount;
    return kOK;
  }
  TResult GetIView(IView**) override { return kUnsupported; }
  TResult GetLayoutable(ILayoutable**) override { return kUnsupported; }
  // The popup lives on the stack of its test, so releasing it must not delete it.
  TResult Release() override { return kOK; }
  TPopupButtonState fState{};
  std::int16_t fCount = 0;
  bool fTitlesGiven = false;
  std::vector<int> fShown;
};

TEST(WidgetEditing, PopupItemsReplacedNeverPointPastTheList) {
  CRecordingPopup popup;
  popup.fState.selected = 4;
  SetPopupButtonItems(popup, {u"a", u"b", u"c"}, 1);
  // The selection is cleared before the list is replaced and set again afterwards. Old index 4
  // would otherwise point past the three new items for a moment.
  EXPECT_EQ(popup.fShown, (std::vector<int>{-1, 103, 1}));
  popup.fShown.clear();
  SetPopupButtonItems(popup, {}, -1);
  EXPECT_EQ(popup.fShown, (std::vector<int>{-1, 100, -1}));
  // An empty list is passed on as count 0 with a null pointer, not as a pointer to no elements.
  EXPECT_FALSE(popup.fTitlesGiven);
}

TEST(WidgetEditing, RectanglesFollowSizeChanges) {
  // The width changes by 10 and the height by 5. Growing moves just the far edge, so right goes
  // from 30 to 40; moving shifts both edges, so left goes from 10 to 20 as well. Codes 1 and 2
  // leave the rectangle as it is.
  struct TCase {
    std::int32_t h, v;
    TRect expected;
  } cases[] = {
      {kGrowWithSize, 0, TRect(10, 20, 40, 60)},
      {kMoveWithSize, 0, TRect(20, 20, 40, 60)},
      {0, kGrowWithSize, TRect(10, 20, 30, 65)},
      {kMoveWithSize, kMoveWithSize, TRect(20, 25, 40, 65)},
      {1, 2, TRect(10, 20, 30, 60)},
  };
  for (const TCase& c : cases) {
    // The helper changes its argument in place, so every row needs a fresh rectangle.
    TRect rect(10, 20, 30, 60);
    AdjustRectForSizeChange(rect, c.h, c.v, 10, 5);
    EXPECT_EQ(rect, c.expected);
  }
}

TEST_F(WidgetGlue, ClicksChangeNothingUntilTheHandlerWritesIt) {
  const TDialogControl check = Control(3, TDialogControl::kCheckBox, TRect(10, 10, 200, 30), u"Loop");
  auto box = CreateCheckButtonViewFromControl(Root(), TPoint(0, 0), check, &fRecorder, u"", 0, "fCheck");
  fRecorder.Add(box.get(), 3);
  ASSERT_TRUE(NSLumControlsTesting::ClickWidget("fCheck"));
  // The trailing 0 is the recorder's default value, not the state of the check box.
  EXPECT_EQ(fRecorder.Last(), "Toggled 3 0");
  EXPECT_EQ(GetCheckButtonViewState(*box).checkState, 0);
  fRecorder.fConfirm = true;
  NSLumControlsTesting::ClickWidget("fCheck");
  EXPECT_EQ(GetCheckButtonViewState(*box).checkState, 1);

  // A drag reports as it goes and ends where the handler left the slider.
  fRecorder.fConfirm = false;
  auto slider =
      CreateSliderView(Root(), TRect(10, 40, 200, 60), &fRecorder, u"", 100, 30, kSizeNormal, 0, "fSlider");
  fRecorder.Add(slider.get(), 10);
  // Both stops are reported while the thumb moves, yet the position is back at 30 afterwards
  // because the handler did not write either value.
  NSLumControlsTesting::DragThumbThrough("fSlider", {40, 55});
  EXPECT_TRUE(fRecorder.Saw("Thumb 10 40"));
  EXPECT_TRUE(fRecorder.Saw("Thumb 10 55"));
  EXPECT_EQ(GetSliderViewState(*slider).position, 30);
  SetSliderEnabled(*slider, false);
  // A disabled slider refuses the drag, and the hook says so by returning false.
  EXPECT_FALSE(NSLumControlsTesting::DragThumbThrough("fSlider", {50}));

  // A handler's failure reaches the library as its code, never as an exception.
  EXPECT_EQ(AnswerWidgetCallback([] { throw std::bad_alloc(); }), 12001);
  EXPECT_EQ(AnswerWidgetCallback([] { throw std::invalid_argument("x"); }), 12002);
  EXPECT_EQ(AnswerWidgetCallback([] {}), 12000);
}

TEST_F(WidgetGlue, ToolbarRowsStackAndPlaceTheirItems) {
  IToolbarManager* manager = nullptr;
  TResult result = 0;
  manager = GetLumControls().CreateToolbarManager(Root().GetIView(), 87, &result);
  ASSERT_EQ(result, kOK);
  // The manager hands out its view through an out parameter; the glue adopts it so that rows and
  // text can be created as its children.
  NSLumShellGlue::TViewRef rows = NSLumShellGlue::AdoptIView([&] {
    IView* view = nullptr;
    manager->GetIView(&view);
    return view;
  }());
  auto first = CreateToolbarView(*rows, TRect(), 87, 19, "fRow1");
  auto second = CreateToolbarView(*rows, TRect(), 87, 19, "fRow2");
  auto text = CreateStaticTextView(*rows, TRect(), u"Gain", kAlignLeft, kFontSmallSystem, u"", 0, "fGain");
  // The pad is a stack object that the record refers to by address, so it has to live until the
  // manager has been released.
  CPadLayoutable pad(4, 0);
  TLayoutInfo info{};
  pad.GetLayoutInfo(&info);
  EXPECT_EQ(info.width, 4);
  EXPECT_EQ(info.flag, 1);
  auto record = std::make_unique<TToolbarManagerRecord>();
  *record = TToolbarManagerRecord{};
  record->left = 0;
  record->top = 10;
  record->width = 10000;
  record->flag = 1;
  record->count = 2;
  record->entries[0] = TToolbarLayoutEntry{first.get(), 32, 1, {}, 0, 0};
  record->entries[1] = TToolbarLayoutEntry{second.get(), 30, 1, {}, 0, 0};
  record->entries[1].items[0] = TToolbarLayoutItem{&pad, 4, 0, 1, 0};
  record->entries[1].items[1] = TToolbarLayoutItem{GetWidgetLayoutable(*text), 40, 16, 1, 0};
  record->entries[1].count = 2;
  ASSERT_EQ(manager->SetToolbars(*record), kOK);
  std::int32_t height = 0;
  manager->GetHeight(&height);
  // The height is the sum of the two rows, 32 + 30, and leaves out the top offset of 10. The
  // second row therefore starts at 10 + 32 = 42 and ends at 72.
  EXPECT_EQ(height, 62);
  TToolbarViewState row{};
  second->GetState(&row);
  EXPECT_EQ(row.frame.top, 42);
  EXPECT_EQ(row.frame.bottom, 72);
  const TStaticTextState placed = GetStaticTextViewState(*text);
  // The text follows the 4 pixel pad with 4 more pixels of spacing. Its height of 16 is centred in
  // the row of 30: 42 + (30 - 16) / 2 = 49.
  EXPECT_EQ(placed.frame.left, 8);
  EXPECT_EQ(placed.frame.top, 49);
  // Too many rows are reported as a result code here, since this call goes straight to the library
  // and not through the glue.
  record->count = 17;
  EXPECT_EQ(manager->SetToolbars(*record), kInvalidArgument);
  // The children go before the view that holds them, and the manager is released last.
  text.reset();
  first.reset();
  second.reset();
  rows.reset();
  manager->Release();
}

}  // namespace
