// What both widget libraries answer alike: built once over the Qt shell and
// widgets (offscreen) and once over the headless ones.
#include "platform/lumcontrols/LumControls.h"
#include "platform/lumshell/LumShellTestDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

using namespace NSLumShell;
using namespace NSLumControls;

namespace {

// A namespace-scope initialiser runs before any test creates a shell, so the platform is chosen in
// time. The last argument 0 keeps a value already set in the environment.
const bool kOffscreen = (setenv("QT_QPA_PLATFORM", "offscreen", 0), true);

// Each test gets its own shell, controls library and dialog. Widgets a test creates sit under
// fRoot, and the test releases their handles itself.
class ControlsContract : public ::testing::Test {
 protected:
  // The order follows the dependencies: the controls and the dialog both need the shell. A failed
  // ASSERT returns at once and leaves the later pointers null, which is why TearDown tests each
  // one.
  void SetUp() override {
    TResult result = 0;
    fShell = LumShell_Create("ILumShell", &result);
    ASSERT_EQ(result, kOK);
    fControls = LumControls_Create("ILumControls", fShell, &result);
    ASSERT_EQ(result, kOK);
    fBox = CTestDialog::Open(*fShell, 400, 200);
    ASSERT_NE(fBox, nullptr);
    fRoot = fBox->fRoot;
  }
  // The dialog closes first and the events are processed while both libraries are still open, so
  // work the close has put off can finish. The shell goes last because the controls were created
  // on it.
  void TearDown() override {
    if (fBox) fBox->fDialog->Close();
    if (fShell) fShell->ProcessEvents();
    if (fControls) fControls->Release();
    if (fShell) fShell->Release();
  }

  // The button has no handler, so it suits tests that only look at state and layout. The result is
  // checked with EXPECT because ASSERT cannot be used in a function that returns a value. The
  // caller releases the button.
  IPushButtonView* MakeButton(const TFrame& frame, const char* name) {
    TPushButtonState state{};
    state.frame = frame;
    state.enabled = 1;
    TResult result = 0;
    IPushButtonView* button = fControls->CreatePushButtonView(fRoot, nullptr, state, kRoleButton, kSizeNormal,
                                                              0, 0, 0, name, &result);
    EXPECT_EQ(result, kOK);
    return button;
  }
  // An empty one-line field that takes input; *outState is what it was made with.
  ITextFieldView* MakeTextField(ITextFieldViewHandler* handler, TTextFieldState* outState) {
    *outState = {};
    // Frames are left, top, right, bottom, so this field is 190 wide and 20 high. Setting right
    // below 10 is enough to make the frame unordered.
    outState->frame = {10, 10, 200, 30};
    outState->lineMode = 1;
    outState->enabled = 1;
    TResult result = 0;
    ITextFieldView* field =
        fControls->CreateTextFieldView(fRoot, handler, *outState, kSizeNormal, 0, 0, "field", &result);
    EXPECT_EQ(result, kOK);
    return field;
  }

  ILumShell* fShell = nullptr;
  ILumControls* fControls = nullptr;
  CTestDialog* fBox = nullptr;
  IView* fRoot = nullptr;
};

// Both Notify overloads raise the same counter, so one handler can serve a button group and a text
// field and the count runs on across them. The other callbacks accept the call and leave the
// counter alone.
class CNotifyCounter final : public ITextFieldViewHandler, public IButtonGroupViewHandler {
 public:
  TResult Notify(ITextFieldView*, std::int32_t) override { return ++fNotified, kOK; }
  TResult ReturnPressed(ITextFieldView*, std::int32_t*) override { return kOK; }
  TResult KeyFilter(ITextFieldView*, const TKeyEvent&, std::int32_t*) override { return kOK; }
  TResult FilterText(ITextFieldView*, char16_t*, std::int32_t*, std::int32_t*) override { return kOK; }
  TResult TextChanged(ITextFieldView*) override { return kOK; }
  TResult EditingEnded(ITextFieldView*) override { return kOK; }
  TResult UpdateEditCommands(ITextFieldView*, IMenuBar*) override { return kOK; }
  TResult EditCommand(ITextFieldView*, const TCommandEvent&, std::int32_t*) override { return kOK; }
  TResult Notify(IButtonGroupView*, std::int32_t) override { return ++fNotified, kOK; }
  TResult QueryTrack(IButtonGroupView*, std::int32_t* out) override {
    *out = kTrackClick;
    return kOK;
  }
  TResult ButtonToggled(IButtonGroupView*, std::int32_t, std::int32_t) override { return kOK; }
  int fNotified = 0;
};

// SetUp already holds the library open, so the second request under the right name is refused as
// out of sequence. The wrong name gets its own answer even then, which shows that the name is
// judged before the open library is.
TEST_F(ControlsContract, TheLibraryOpensOnceAndOnlyForItsOwnInterface) {
  TResult result = 0;
  EXPECT_EQ(LumControls_Create("IOther", fShell, &result), nullptr);
  EXPECT_EQ(result, kUnsupported);
  EXPECT_EQ(LumControls_Create("ILumControls", fShell, &result), nullptr);
  EXPECT_EQ(result, kIllegalCallSequence);
  // Releasing makes room for a new open. The pointer is cleared so that TearDown cannot release
  // the old handle again.
  fControls->Release();
  fControls = nullptr;
  // A null shell is refused as well, and the refused attempt does not count as an open: the next
  // call succeeds. Its handle goes back into fControls for TearDown.
  EXPECT_EQ(LumControls_Create("ILumControls", nullptr, &result), nullptr);
  EXPECT_EQ(result, kIllegalCallSequence);
  fControls = LumControls_Create("ILumControls", fShell, &result);
  EXPECT_EQ(result, kOK);
}

TEST_F(ControlsContract, AStateIsCheckedBeforeItIsTakenAndAFrameMovesTheWidget) {
  IPushButtonView* button = MakeButton({10, 10, 90, 30}, "button");
  TPushButtonState state{};
  ASSERT_EQ(button->GetState(&state), kOK);
  TPushButtonState unordered = state;
  // Left 90 lies beyond right 10. SetState must refuse this, just as SetFrame refuses {5, 5, 0, 0}
  // below.
  unordered.frame = {90, 10, 10, 30};
  EXPECT_EQ(button->SetState(unordered), kInvalidArgument);
  EXPECT_EQ(button->GetState(nullptr), kInvalidArgument);
  ILayoutable* layoutable = nullptr;
  ASSERT_EQ(button->GetLayoutable(&layoutable), kOK);
  EXPECT_EQ(layoutable->SetFrame({5, 5, 0, 0}), kInvalidArgument);
  // The frame is set through the layout interface and read back through the button's state, so
  // both must work on the same frame.
  ASSERT_EQ(layoutable->SetFrame({20, 40, 120, 64}), kOK);
  ASSERT_EQ(button->GetState(&state), kOK);
  EXPECT_EQ(state.frame.left, 20);
  EXPECT_EQ(state.frame.top, 40);
  EXPECT_EQ(state.frame.right, 120);
  EXPECT_EQ(state.frame.bottom, 64);
  button->Release();

  // A radio group's frame is that of its entries: moving it moves them all.
  auto radios = std::make_unique<TRadioButtonGroupState>();
  radios->count = 2;
  radios->entries[0].frame = {10, 10, 110, 30};
  radios->entries[1].frame = {10, 30, 110, 50};
  radios->enabled = 1;
  TResult result = 0;
  IRadioButtonGroupView* group =
      fControls->CreateRadioButtonGroupView(fRoot, nullptr, *radios, kSizeNormal, 0, "radios", &result);
  ASSERT_EQ(result, kOK);
  ASSERT_EQ(group->GetLayoutable(&layoutable), kOK);
  // The entries together cover {10, 10, 110, 50}. The new frame has the same 100 by 40 size, so
  // every entry shifts by 40 across and 90 down: the second one goes from top 30 to 120 and from
  // bottom 50 to 140.
  ASSERT_EQ(layoutable->SetFrame({50, 100, 150, 140}), kOK);
  ASSERT_EQ(group->GetState(radios.get()), kOK);
  EXPECT_EQ(radios->entries[0].frame.left, 50);
  EXPECT_EQ(radios->entries[0].frame.top, 100);
  EXPECT_EQ(radios->entries[1].frame.top, 120);
  EXPECT_EQ(radios->entries[1].frame.bottom, 140);
  // One entry more than the array holds. The count has to be refused before anything walks the
  // entries by it.
  radios->count = static_cast<std::int16_t>(kRadioGroupCapacity + 1);
  EXPECT_EQ(group->SetState(*radios), kInvalidArgument);
  group->Release();
}

TEST_F(ControlsContract, AButtonGroupMovesByItsOriginAndNotifiesOnlyWhenAsked) {
  auto buttons = std::make_unique<TButtonGroupState>();
  buttons->count = 1;
  buttons->entries[0].title[0] = u'A';
  buttons->enabled = 1;
  CNotifyCounter handler;
  TResult result = 0;
  IButtonGroupView* group =
      fControls->CreateButtonGroupView(fRoot, &handler, *buttons, 0, 0, 0, 0, 0, "buttons", &result);
  ASSERT_EQ(result, kOK);
  ILayoutable* layoutable = nullptr;
  ASSERT_EQ(group->GetLayoutable(&layoutable), kOK);
  // The group's state has an origin and no frame, so only left and top can be read back from it.
  ASSERT_EQ(layoutable->SetFrame({30, 60, 200, 90}), kOK);
  ASSERT_EQ(group->GetState(buttons.get()), kOK);
  EXPECT_EQ(buttons->originX, 30);
  EXPECT_EQ(buttons->originY, 60);

  // The last argument asks for the notification. With 0 the state is taken silently; with 1 the
  // handler hears of it once.
  EXPECT_EQ(group->SetStateNotify(*buttons, 0), kOK);
  EXPECT_EQ(handler.fNotified, 0);
  EXPECT_EQ(group->SetStateNotify(*buttons, 1), kOK);
  EXPECT_EQ(handler.fNotified, 1);
  // A refused state must not notify even when asked to, so the counter stays at 1.
  buttons->count = static_cast<std::int32_t>(kButtonGroupCapacity + 1);
  EXPECT_EQ(group->SetStateNotify(*buttons, 1), kInvalidArgument);
  EXPECT_EQ(handler.fNotified, 1);
  group->Release();

  TTextFieldState text;
  // The field shares the group's handler, so its first notification brings the count from 1 to 2.
  ITextFieldView* field = MakeTextField(&handler, &text);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->SetStateNotify(text, 1), kOK);
  EXPECT_EQ(handler.fNotified, 2);
  text.frame.right = 0;
  EXPECT_EQ(field->SetStateNotify(text, 1), kInvalidArgument);
  EXPECT_EQ(handler.fNotified, 2);
  field->Release();
}

// The cases cover an empty text, a caret at the end, a caret in the middle, a partial selection
// and a selection that is already complete. One field serves them all, so each case also starts
// from what the previous one left.
TEST_F(ControlsContract, SelectAllSelectsTheWholeTextAndChangesNothingElse) {
  CNotifyCounter handler;
  TTextFieldState text;
  ITextFieldView* field = MakeTextField(&handler, &text);
  ASSERT_NE(field, nullptr);
  const struct {
    std::u16string text;
    std::int32_t start, end;
  } cases[] = {{u"", 0, 0}, {u"7", 1, 1}, {u"12345", 2, 2}, {u"12345", 1, 4}, {u"99", 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text.size() << " units, selected " << c.start << "-" << c.end);
    // The copy below writes no terminator, so the zeros supply it. Without them a shorter text
    // would keep the tail of the one before: "99" after "12345" would read "99345".
    std::fill(std::begin(text.text), std::end(text.text), u'\0');
    std::copy(c.text.begin(), c.text.end(), text.text);
    text.selectionStart = c.start;
    text.selectionEnd = c.end;
    ASSERT_EQ(field->SetState(text), kOK);
    ASSERT_EQ(field->SelectAll(), kOK);
    TTextFieldState after{};
    ASSERT_EQ(field->GetState(&after), kOK);
    EXPECT_EQ(std::u16string(after.text), c.text);
    EXPECT_EQ(after.selectionStart, 0);
    EXPECT_EQ(after.selectionEnd, static_cast<std::int32_t>(c.text.size()));
    EXPECT_EQ(after.frame.right, text.frame.right);
    EXPECT_EQ(after.enabled, 1);
  }
  // Neither SetState nor SelectAll notifies, so the count is still zero after all the cases.
  EXPECT_EQ(handler.fNotified, 0);
  field->Release();
}

TEST_F(ControlsContract, ToolbarRowsStackFromTheTopAndCentreTheirItems) {
  TResult result = 0;
  IToolbarManager* manager = fControls->CreateToolbarManager(fRoot, 0, &result);
  ASSERT_EQ(result, kOK);
  TToolbarViewState bar{};
  // The rows and buttons start with small placeholder frames. SetToolbars has to replace them, so
  // the positions checked below can only come from the layout.
  bar.frame = {0, 0, 10, 10};
  bar.enabled = 1;
  IToolbarView* rows[2] = {fControls->CreateToolbarView(fRoot, bar, 0, 0, "row0", &result),
                           fControls->CreateToolbarView(fRoot, bar, 0, 0, "row1", &result)};
  ASSERT_EQ(result, kOK);
  IPushButtonView* first = MakeButton({0, 0, 10, 10}, "first");
  IPushButtonView* second = MakeButton({0, 0, 10, 10}, "second");

  auto record = std::make_unique<TToolbarManagerRecord>();
  record->left = 10;
  record->top = 5;
  record->width = 300;
  record->count = 2;
  // The second value is the row's height, 30 here and 40 below. This row holds no items, yet it
  // still takes up its height.
  record->entries[0] = {rows[0], 30, 0, {}, 0, 0};
  record->entries[1] = {rows[1], 40, 0, {}, 0, 0};
  ILayoutable* item = nullptr;
  ASSERT_EQ(first->GetLayoutable(&item), kOK);
  record->entries[1].items[0] = {item, 60, 20, 0, 0};
  ASSERT_EQ(second->GetLayoutable(&item), kOK);
  record->entries[1].items[1] = {item, 50, 24, 0, 0};
  record->entries[1].count = 2;
  ASSERT_EQ(manager->SetToolbars(*record), kOK);

  std::int32_t height = 0;
  ASSERT_EQ(manager->GetHeight(&height), kOK);
  // The height is the sum of the rows, 30 + 40, and leaves out the record's top of 5.
  EXPECT_EQ(height, 70);
  TToolbarViewState placed{};
  ASSERT_EQ(rows[1]->GetState(&placed), kOK);
  EXPECT_EQ(placed.frame.left, 10);
  // The second row starts below the first at 5 + 30 = 35 and ends at 35 + 40 = 75. It runs from
  // the record's left of 10 across its width of 300 to 310.
  EXPECT_EQ(placed.frame.top, 35);
  EXPECT_EQ(placed.frame.right, 310);
  EXPECT_EQ(placed.frame.bottom, 75);
  TPushButtonState button{};
  ASSERT_EQ(first->GetState(&button), kOK);
  // Items start 4 in from the row's left, 10 + 4 = 14, and are centred in its height: 35 + (40 -
  // 20) / 2 = 45. The second item follows without a gap at 14 + 60 = 74, with its top at 35 + (40
  // - 24) / 2 = 43.
  EXPECT_EQ(button.frame.left, 14);
  EXPECT_EQ(button.frame.top, 45);
  EXPECT_EQ(button.frame.right, 74);
  ASSERT_EQ(second->GetState(&button), kOK);
  EXPECT_EQ(button.frame.left, 74);
  EXPECT_EQ(button.frame.top, 43);
  EXPECT_EQ(button.frame.bottom, 67);

  // A record beyond the capacities is refused and leaves the one in place.
  auto tooMany = std::make_unique<TToolbarManagerRecord>(*record);
  tooMany->count = static_cast<std::int32_t>(kToolbarRowCapacity + 1);
  EXPECT_EQ(manager->SetToolbars(*tooMany), kInvalidArgument);
  // Reading into the refused record overwrites its count, so a 2 here must come from the record
  // the manager kept.
  ASSERT_EQ(manager->GetToolbars(tooMany.get()), kOK);
  EXPECT_EQ(tooMany->count, 2);

  first->Release();
  second->Release();
  rows[0]->Release();
  rows[1]->Release();
  manager->Release();
}

TEST_F(ControlsContract, APagedViewAnswersForItsOwnPagesOnly) {
  TPagedViewState state{};
  state.frame = {10, 20, 310, 180};
  state.enabled = 1;
  TResult result = 0;
  // A negative page count yields no view at all, only the failure code.
  EXPECT_EQ(fControls->CreatePagedView(fRoot, -1, state, "none", &result), nullptr);
  EXPECT_EQ(result, kInvalidArgument);
  IPagedView* paged = fControls->CreatePagedView(fRoot, 3, state, "pages", &result);
  ASSERT_EQ(result, kOK);
  IView* page = nullptr;
  for (std::int16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(paged->GetPageContentView(i, &page), kOK);
    EXPECT_NE(page, nullptr);
  }
  // Three pages are numbered 0 to 2, so these are the nearest indexes outside on either side.
  for (std::int16_t outside : {std::int16_t{-1}, std::int16_t{3}})
    EXPECT_EQ(paged->GetPageContentView(outside, &page), kInvalidArgument) << outside;
  TFrame rect{};
  ASSERT_EQ(paged->GetPageContentRect(2, &rect), kOK);
  // The content rectangle is in the coordinates of the view's own frame: left is 10, not 0 as it
  // would be if measured from the page.
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.bottom, 180);
  EXPECT_EQ(paged->GetPageContentRect(3, &rect), kInvalidArgument);
  paged->Release();
}

}  // namespace
