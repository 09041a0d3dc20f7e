// The widget library: standard controls placed in shell views. Opened with
// LumControls_Create over an open shell; every operation answers a result
// code, 12000 on success. State records are read and written whole, and a
// widget never changes its own state on a click: it tells its handler, and
// only a state the handler writes is shown.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <cstddef>
#include <cstdint>

namespace NSLumControls {

using NSLumShell::TResult;

// Size codes, button roles, static-text alignment and font codes.
constexpr std::int32_t kSizeNormal = 87;
// The Qt library turns these codes into a share of the application font: 0.85 for small, 0.75 for
// mini. Any other code, kSizeNormal included, keeps the full size, so a wrong code shows as large
// text and not as an error.
constexpr std::int32_t kSizeSmall = 88;
constexpr std::int32_t kSizeMini = 89;
// The number 97 also stands in the style field of TStaticTextState. Codes are not unique across
// the library, so a number has a meaning just for the parameter or field it belongs to.
constexpr std::int32_t kRoleButton = 97;
constexpr std::int32_t kRoleOK = 98;
constexpr std::int32_t kRoleCancel = 99;
constexpr std::int32_t kAlignLeft = 7;
constexpr std::int32_t kAlignRight = 8;
constexpr std::int32_t kAlignCenter = 9;
// A font code replaces the size code and does not add to it. With an application font of 10
// points, kSizeMini with kFontSmallSystem gives 8.5 points, and kSizeMini with kFontSystem gives
// the full 10.
constexpr std::int32_t kFontSmallSystem = 334;
constexpr std::int32_t kFontSmallBold = 335;
constexpr std::int32_t kFontMini = 336;
constexpr std::int32_t kFontSystem = 337;
// Answer of QueryTrack: track the press as an ordinary click.
constexpr std::int32_t kTrackClick = 77;
// Slider parts: a step down or up, a page down or up, the thumb dragged to a value.
constexpr std::int32_t kSliderStepDown = 214;
constexpr std::int32_t kSliderStepUp = 215;
constexpr std::int32_t kSliderPageDown = 216;
constexpr std::int32_t kSliderPageUp = 217;
constexpr std::int32_t kSliderThumb = 218;
// Scroll-bar parts: a page back or on (the value is the page count), a step
// back or on (the step count), the thumb dragged to a value.
constexpr std::int32_t kScrollPageUp = 314;
constexpr std::int32_t kScrollPageDown = 315;
constexpr std::int32_t kScrollStepUp = 316;
constexpr std::int32_t kScrollStepDown = 317;
constexpr std::int32_t kScrollThumb = 318;
// Separator orientations; any other value lets the frame decide.
constexpr std::int32_t kSeparatorVertical = 423;
constexpr std::int32_t kSeparatorHorizontal = 424;
// Button-group style of tool-bar strips.
constexpr std::int32_t kButtonGroupToolbarStyle = 19;

// Capacities of the records.
constexpr std::size_t kTitleUnits = 255;
// Both text limits leave out the closing zero: the arrays hold 256 and 1024 units. They count
// UTF-16 units, and a character outside the Basic Multilingual Plane takes two, so a title has
// room for 127 of those.
constexpr std::size_t kTextUnits = 1023;
constexpr std::size_t kRadioGroupCapacity = 64;
// The capacities are part of the fixed record sizes. Raising this one to 13 would add an entry of
// 2584 bytes and stop the build at the size check of TButtonGroupState.
constexpr std::size_t kButtonGroupCapacity = 12;
constexpr std::size_t kToolbarRowCapacity = 16;
// The limit of one row, not of a window: with 16 rows, a manager record has room for 2048 items.
constexpr std::size_t kToolbarItemCapacity = 128;

// Holds edges, not a size, so moving a widget sideways means changing left and right together. Its
// 16 bytes open most state records, which is why the next field there starts at offset 16.
struct TFrame {
  std::int32_t left, top, right, bottom;
};

// To change one field, read the record, edit it and write it back. A record started from zeros has
// enabled 0, so a new widget stays disabled unless the field is set.
struct TPushButtonState {
  TFrame frame;
  char16_t title[256];
  std::uint64_t userValue;
  std::int32_t enabled;
  std::int32_t reserved;
  char16_t tooltip[1024];
};
// The checks pin the layout because records are exchanged whole. Here 544 bytes before the tooltip
// and 2048 of tooltip make 2592. A field that is added or moved stops the build and does not
// silently shift the fields after it.
static_assert(sizeof(TPushButtonState) == 2592);
static_assert(offsetof(TPushButtonState, userValue) == 528);
static_assert(offsetof(TPushButtonState, enabled) == 536);
static_assert(offsetof(TPushButtonState, tooltip) == 544);

struct TCheckButtonState {
  TFrame frame;
  char16_t title[256];
  std::int32_t reserved[4];
  std::int32_t enabled;
  // A handler that flips this with 1 - checkState turns 0 into 1 and 1 into 0, but 2 into -1, so
  // mixed needs a case of its own.
  std::int32_t checkState;  // 0 off, 1 on, 2 mixed
  std::int32_t reserved2;
  char16_t tooltip[1024];
  std::int32_t reserved3;
};
// The tooltip is not the last field in this record: it runs from 556 to 2604, and reserved3 brings
// the size to 2608.
static_assert(sizeof(TCheckButtonState) == 2608);
static_assert(offsetof(TCheckButtonState, enabled) == 544);
static_assert(offsetof(TCheckButtonState, checkState) == 548);
static_assert(offsetof(TCheckButtonState, tooltip) == 556);

// Has a frame of its own, so the position of each button is set by the entry, but no enabled
// field: the one in the group record covers the group as a whole.
struct TRadioButtonEntry {
  TFrame frame;
  char16_t title[256];
  char16_t reserved[1024];
};
static_assert(sizeof(TRadioButtonEntry) == 2576);

// Takes 164876 bytes whatever count says, because the 64 entries are stored in place. A local copy
// is a large piece of stack, above all in a handler that is called from inside another call.
struct TRadioButtonGroupState {
  // Entries are used from index 0. The count has to stay within 0 to 64, since the array has a
  // fixed length and a larger count would lead a loop past its end.
  std::int16_t count;
  std::int16_t reserved;
  TRadioButtonEntry entries[kRadioGroupCapacity];
  std::int16_t selected;
  std::int16_t reserved2;
  std::int32_t enabled;
};
static_assert(sizeof(TRadioButtonGroupState) == 164876);
static_assert(offsetof(TRadioButtonGroupState, entries) == 4);
// Follows from the entries: 4 + 64 * 2576 = 164868.
static_assert(offsetof(TRadioButtonGroupState, selected) == 164868);

struct TPopupButtonState {
  TFrame frame;
  std::int32_t enabled;
  // A zeroed record names the first item here, not an empty choice, so the record of an empty
  // popup needs -1 written explicitly.
  std::int16_t selected;  // -1 when there are no items
  char16_t tooltip[1024];
};
// The tooltip ends at 2070, and two bytes of padding round the size up to a multiple of four. A
// two-byte field added at the end would fit into that padding and leave the size unchanged.
static_assert(sizeof(TPopupButtonState) == 2072);
static_assert(offsetof(TPopupButtonState, tooltip) == 22);

// One title of a popup's item list.
struct TPopupItemTitle {
  // Titles travel apart from TPopupButtonState, so the selected index in the state makes sense
  // just together with the list that was set last.
  char16_t text[256];
};

struct TMenuButtonState {
  TFrame frame;
  // Four times as long as the other titles, so its limit is kTextUnits and not kTitleUnits;
  // MeasureMenuButton reads its title with the same limit.
  char16_t title[1024];
  std::uint64_t reserved;
  std::int32_t enabled;
  std::int32_t reserved2;
  char16_t tooltip[1024];
};
static_assert(sizeof(TMenuButtonState) == 4128);
static_assert(offsetof(TMenuButtonState, enabled) == 2072);

// Holds no number. The value that the arrows step is kept by the program, which learns the
// direction from Stepped.
struct TUpDownButtonState {
  TFrame frame;
  std::int32_t enabled;
};

struct TScrollBarState {
  TFrame frame;
  // With range 100 and page 10, the values run from 0 to 99, and a first visible value of 90 shows
  // 90 to 99. A larger one would leave part of the page beyond the end, so range - page is the
  // last useful value.
  std::int32_t range;  // values 0 to range - 1
  std::int32_t page;   // values visible at once
  std::int32_t value;  // the first visible value
  std::int32_t enabled;
};
static_assert(sizeof(TScrollBarState) == 32);

struct TSliderState {
  TFrame frame;
  // The largest position itself, while the range of a scroll bar is one more than its largest
  // value: a maximum of 100 allows position 100, a range of 100 ends at 99.
  std::int32_t maximum;
  std::int32_t position;
  std::int32_t enabled;
  char16_t tooltip[1024];
};
static_assert(sizeof(TSliderState) == 2076);

struct TProgressState {
  TFrame frame;
  // So 1000 is full and 250 a quarter. Multiply before dividing when working it out in integers: 3
  // steps of 8 give 3 * 1000 / 8 = 375, while 3 / 8 * 1000 gives 0.
  std::int32_t value;  // per mille
  std::int32_t enabled;
  char16_t tooltip[1024];
};
static_assert(sizeof(TProgressState) == 2072);

struct TStaticTextState {
  TFrame frame;
  char16_t text[1024];
  std::int32_t alignment;
  std::int32_t font;
  std::int32_t style;  // 97
  std::int32_t enabled;
  char16_t tooltip[1024];
};
static_assert(sizeof(TStaticTextState) == 4128);
static_assert(offsetof(TStaticTextState, alignment) == 2064);
static_assert(offsetof(TStaticTextState, tooltip) == 2080);

struct TTextFieldState {
  TFrame frame;
  char16_t text[1024];
  // The selection is written along with the text, so a change that shortens the text has to bring
  // both ends back inside it.
  std::int32_t selectionStart;
  std::int32_t selectionEnd;
  std::int32_t lineMode;  // 1: one line, Return ends the edit
  std::int32_t enabled;
  char16_t tooltip[1024];
};
// The records of menu buttons and static texts also take 4128 bytes, so the size cannot tell the
// three apart; the offset checks hold the fields in place.
static_assert(sizeof(TTextFieldState) == 4128);
static_assert(offsetof(TTextFieldState, selectionStart) == 2064);
static_assert(offsetof(TTextFieldState, tooltip) == 2080);

struct TStaticIconState {
  TFrame frame;
  std::uint64_t icon;  // the shell's icon, or 0
  std::int32_t reserved;
  std::int32_t flag;
  std::int32_t enabled;
  char16_t tooltip[1024];
};
// The fields end at 36 + 2048 = 2084. The 64-bit icon gives the record an alignment of eight,
// which pads the size to 2088.
static_assert(sizeof(TStaticIconState) == 2088);
static_assert(offsetof(TStaticIconState, tooltip) == 36);

struct TGroupBoxState {
  TFrame frame;
  char16_t title[256];
  std::int32_t value;
  std::int32_t enabled;
};
static_assert(sizeof(TGroupBoxState) == 536);

struct TPagedViewState {
  TFrame frame;
  // CreatePagedView takes no handler, so the program learns the current page by reading this field
  // and changes it by writing it.
  std::int16_t selectedPage;
  std::int16_t reserved;
  std::int32_t enabled;
};
static_assert(sizeof(TPagedViewState) == 24);

struct TSeparatorLineState {
  TFrame frame;
  std::int32_t enabled;
};

struct TToolbarViewState {
  TFrame frame;
  std::int32_t enabled;
};

struct TButtonGroupEntry {
  char16_t title[256];
  // Comes back in ButtonToggled beside the index, so a handler can act on the command and need not
  // depend on the order of the buttons.
  std::int32_t commandID;
  std::int32_t reserved;
  char16_t tooltip[1024];
  std::int32_t on;
  std::int32_t reserved2;
  // The shell's icon, or 0. The widget takes its picture when it changes;
  // a template icon is tinted by the button's state (on, off, disabled).
  std::uint64_t icon;
};
static_assert(sizeof(TButtonGroupEntry) == 2584);
static_assert(offsetof(TButtonGroupEntry, tooltip) == 520);
static_assert(offsetof(TButtonGroupEntry, on) == 2568);

// Has an origin but no frame: width and height are not part of the record. A caller that needs the
// extent asks the widget's ILayoutable for its preferred size.
struct TButtonGroupState {
  std::int32_t originX;
  std::int32_t originY;
  std::int32_t enabled;
  std::int32_t reserved;
  TButtonGroupEntry entries[kButtonGroupCapacity];
  // Stands behind the full array, at 16 + 12 * 2584 = 31024, however few entries are used. It has
  // to stay within 0 to 12.
  std::int32_t count;
  std::int32_t reserved2;
};
static_assert(sizeof(TButtonGroupState) == 31032);
static_assert(offsetof(TButtonGroupState, count) == 31024);

// Layout information of a layoutable item: its preferred width and height,
// four reserved words, its spacing and a flag (1).
struct TLayoutInfo {
  std::int32_t width;
  std::int32_t height;
  std::int32_t reserved[4];
  std::int32_t spacing;
  std::int32_t flag;
};

// An item that a layout places: widgets, the program's own views, spacers.
class ILayoutable {
 public:
  // The first half of a layout: the item states its preferred size here, and the layout answers
  // with SetFrame, which may give it a different one.
  virtual TResult GetLayoutInfo(TLayoutInfo* outInfo) = 0;
  // The frame in the coordinates of the window's content.
  virtual TResult SetFrame(const TFrame& frame) = 0;

 protected:
  // Protected and not virtual, so an item cannot be deleted through this side. The interface has
  // no Release either: a layout borrows its items, and whoever made them ends them.
  ~ILayoutable() = default;
};

// What all widgets share: the shell view that shows them (usable as a parent
// of further views), their layoutable side and their release.
class IWidgetView {
 public:
  // Pass this view as the parent to a Create call to place another widget inside this one.
  virtual TResult GetIView(NSLumShell::IView** outView) = 0;
  virtual TResult GetLayoutable(ILayoutable** outLayoutable) = 0;
  // The way to end a widget from outside. A delete through the interface does not compile, because
  // the destructor is protected.
  virtual TResult Release() = 0;

 protected:
  ~IWidgetView() = default;
};

// TState ties reading and writing to one record type, so passing the record of another widget
// fails to compile. SetState replaces the frame and the enabled flag along with the rest, so start
// from GetState and not from a blank record.
template <class TState>
class IStatefulView : public IWidgetView {
 public:
  virtual TResult GetState(TState* outState) = 0;
  virtual TResult SetState(const TState& state) = 0;

 protected:
  ~IStatefulView() = default;
};

// Adds no operation. It exists as a type of its own so that the handler and the Create call of
// push buttons accept no other kind of widget; the other empty interfaces below do the same for
// theirs.
class IPushButtonView : public IStatefulView<TPushButtonState> {
 protected:
  ~IPushButtonView() = default;
};
class ICheckButtonView : public IStatefulView<TCheckButtonState> {
 protected:
  ~ICheckButtonView() = default;
};
class IRadioButtonGroupView : public IStatefulView<TRadioButtonGroupState> {
 protected:
  ~IRadioButtonGroupView() = default;
};
class IPopupButtonView : public IStatefulView<TPopupButtonState> {
 public:
  // titles may be null when count is 0.
  virtual TResult SetItems(std::int16_t count, const TPopupItemTitle* titles) = 0;
  // Use it to check an index before writing it into the state: valid ones run from 0 to the count
  // minus one.
  virtual TResult GetItemCount(std::int16_t* outCount) = 0;

 protected:
  ~IPopupButtonView() = default;
};
class IMenuButtonView : public IStatefulView<TMenuButtonState> {
 public:
  // Takes the items first and the count second, the reverse of the popup's SetItems.
  virtual TResult SetItems(const NSLumShell::TMenuItem* items, std::int32_t count) = 0;

 protected:
  ~IMenuButtonView() = default;
};
class IUpDownButtonView : public IStatefulView<TUpDownButtonState> {
 protected:
  ~IUpDownButtonView() = default;
};
class IScrollBarView : public IStatefulView<TScrollBarState> {
 protected:
  ~IScrollBarView() = default;
};
class ISliderView : public IStatefulView<TSliderState> {
 protected:
  ~ISliderView() = default;
};
class IProgressView : public IStatefulView<TProgressState> {
 protected:
  ~IProgressView() = default;
};
class IStaticTextView : public IStatefulView<TStaticTextState> {
 protected:
  ~IStaticTextView() = default;
};
class ITextFieldView : public IStatefulView<TTextFieldState> {
 public:
  // notify 1 tells the handler (Notify) that the text was set.
  virtual TResult SetStateNotify(const TTextFieldState& state, std::int32_t notify) = 0;
  virtual TResult CanPaste(std::int32_t* outCanPaste) = 0;
  virtual TResult Cut() = 0;
  virtual TResult Copy() = 0;
  virtual TResult Paste() = 0;
  virtual TResult Clear() = 0;
  virtual TResult SetFocus() = 0;
  // Selects the whole text.
  virtual TResult SelectAll() = 0;

 protected:
  ~ITextFieldView() = default;
};
class IStaticIconView : public IStatefulView<TStaticIconState> {
 protected:
  ~IStaticIconView() = default;
};
class IGroupBoxView : public IStatefulView<TGroupBoxState> {
 protected:
  ~IGroupBoxView() = default;
};
class ISeparatorLineView : public IStatefulView<TSeparatorLineState> {
 protected:
  ~ISeparatorLineView() = default;
};
class IPagedView : public IStatefulView<TPagedViewState> {
 public:
  // Widgets of a page take this view as their parent and not the one from GetIView, so that they
  // belong to that page. The page's rectangle is in the same coordinates as ILayoutable::SetFrame,
  // so their frames can be worked out from it without conversion.
  virtual TResult GetPageContentView(std::int16_t page, NSLumShell::IView** outView) = 0;
  // In the coordinates of the window's content.
  virtual TResult GetPageContentRect(std::int16_t page, TFrame* outRect) = 0;

 protected:
  ~IPagedView() = default;
};
class IToolbarView : public IStatefulView<TToolbarViewState> {
 protected:
  ~IToolbarView() = default;
};
class IButtonGroupView : public IStatefulView<TButtonGroupState> {
 public:
  virtual TResult SetStateNotify(const TButtonGroupState& state, std::int32_t notify) = 0;

 protected:
  ~IButtonGroupView() = default;
};

// Handlers: the program's side. Every operation answers 12000 or an error
// code; QueryTrack answers 77 to have a press tracked as a click.
class IPushButtonViewHandler {
 public:
  virtual TResult Notify(IPushButtonView* view, std::int32_t what) = 0;
  // Two answers are given here: the return value is the result code, 12000 on success, and the
  // tracking answer 77 goes into outTrack. Returning 77 would be read as an error code.
  virtual TResult QueryTrack(IPushButtonView* view, std::int32_t* outTrack) = 0;
  // A push button has no on or off state, so there is nothing to write back after a click, unlike
  // with the handlers below.
  virtual TResult Clicked(IPushButtonView* view) = 0;

 protected:
  ~IPushButtonViewHandler() = default;
};

class ICheckButtonViewHandler {
 public:
  virtual TResult Notify(ICheckButtonView* view, std::int32_t what) = 0;
  virtual TResult QueryTrack(ICheckButtonView* view, std::int32_t* outTrack) = 0;
  // The box still shows its old mark during this call. The handler reads the state, sets
  // checkState, for example from 0 to 1, and writes it back; without that the click has no visible
  // effect.
  virtual TResult Toggled(ICheckButtonView* view) = 0;

 protected:
  ~ICheckButtonViewHandler() = default;
};

class IRadioButtonGroupViewHandler {
 public:
  virtual TResult Notify(IRadioButtonGroupView* view, std::int32_t what) = 0;
  virtual TResult QueryTrack(IRadioButtonGroupView* view, std::int32_t* outTrack) = 0;
  // The index is the entry that was clicked, while the state's selected field still names the old
  // one. Writing the index there moves the mark; leaving it refuses the choice.
  virtual TResult SelectionChanged(IRadioButtonGroupView* view, std::int16_t index) = 0;

 protected:
  ~IRadioButtonGroupViewHandler() = default;
};

class IPopupButtonViewHandler {
 public:
  virtual TResult Notify(IPopupButtonView* view, std::int32_t what) = 0;
  virtual TResult QueryTrack(IPopupButtonView* view, std::int32_t* outTrack) = 0;
  // index: the item the user chose; the popup still shows its state's item.
  virtual TResult SelectionChanged(IPopupButtonView* view, std::int16_t index) = 0;

 protected:
  ~IPopupButtonViewHandler() = default;
};

class IButtonGroupViewHandler {
 public:
  virtual TResult Notify(IButtonGroupView* view, std::int32_t what) = 0;
  virtual TResult QueryTrack(IButtonGroupView* view, std::int32_t* outTrack) = 0;
  // Index counts within the state's entries and commandID is that entry's own field. To show the
  // button pressed, the handler changes the entry's on field and writes the whole group back.
  virtual TResult ButtonToggled(IButtonGroupView* view, std::int32_t index, std::int32_t commandID) = 0;

 protected:
  ~IButtonGroupViewHandler() = default;
};

class IMenuButtonViewHandler {
 public:
  virtual TResult Notify(IMenuButtonView* view, std::int32_t what) = 0;
  virtual TResult QueryTrack(IMenuButtonView* view, std::int32_t* outTrack) = 0;
  // The menu button's record has no selected field, so a choice is an event to act on and leaves
  // no state to update.
  virtual TResult ItemChosen(IMenuButtonView* view, std::int32_t index) = 0;

 protected:
  ~IMenuButtonViewHandler() = default;
};

// The parts differ in what GetState answers during SliderAction. If the position is 40 and the
// thumb is dragged to 70, part 218 arrives with value 70 while the state still says 40, and the
// handler writes 70 to keep it. After a step, the state has the new position already.
class ISliderViewHandler {
 public:
  virtual TResult Notify(ISliderView* view, std::int32_t what) = 0;
  virtual TResult QueryTrack(ISliderView* view, std::int32_t* outTrack) = 0;
  virtual TResult TrackingStarted(ISliderView* view) = 0;
  virtual TResult TrackingEnded(ISliderView* view) = 0;
  // Steps and pages (214 to 217) are in the state's position already; the
  // thumb (218) passes the position it was dragged to.
  virtual TResult SliderAction(ISliderView* view, std::int32_t part, std::int32_t value) = 0;

 protected:
  ~ISliderViewHandler() = default;
};

class IUpDownButtonViewHandler {
 public:
  virtual TResult Notify(IUpDownButtonView* view, std::int32_t what) = 0;
  virtual TResult QueryTrack(IUpDownButtonView* view, std::int32_t* outTrack) = 0;
  virtual TResult TrackingStarted(IUpDownButtonView* view) = 0;
  virtual TResult TrackingEnded(IUpDownButtonView* view) = 0;
  // direction: 1 up, -1 down.
  virtual TResult Stepped(IUpDownButtonView* view, std::int32_t direction) = 0;

 protected:
  ~IUpDownButtonViewHandler() = default;
};

// Has no Notify, unlike the handlers above. The meaning of ScrollAction's value depends on the
// part: with page 10 and a first value of 40, kScrollPageDown with value 2 asks for 40 + 2 * 10 =
// 60, while kScrollThumb with value 60 names 60 directly.
class IScrollBarViewHandler {
 public:
  virtual TResult QueryTrack(IScrollBarView* view, std::int32_t* outTrack) = 0;
  virtual TResult TrackingStarted(IScrollBarView* view) = 0;
  virtual TResult TrackingEnded(IScrollBarView* view) = 0;
  virtual TResult ScrollAction(IScrollBarView* view, std::int32_t part, std::int32_t value) = 0;

 protected:
  ~IScrollBarViewHandler() = default;
};

class ITextFieldViewHandler {
 public:
  virtual TResult Notify(ITextFieldView* view, std::int32_t what) = 0;
  // Whether the key was used goes into outHandled; the return value remains the result code of the
  // call.
  virtual TResult ReturnPressed(ITextFieldView* view, std::int32_t* outHandled) = 0;
  virtual TResult KeyFilter(ITextFieldView* view, const NSLumShell::TKeyEvent& key,
                            std::int32_t* outHandled) = 0;
  // Called on every edit before the text is taken: the buffer holds 1024
  // units, zero-terminated; the handler may shorten it and move the selection.
  virtual TResult FilterText(ITextFieldView* view, char16_t* text, std::int32_t* selectionStart,
                             std::int32_t* selectionEnd) = 0;
  // Passes no text: the handler reads it with GetState. An edit is altered in FilterText, which
  // gets the buffer before the text is taken.
  virtual TResult TextChanged(ITextFieldView* view) = 0;
  virtual TResult EditingEnded(ITextFieldView* view) = 0;
  virtual TResult UpdateEditCommands(ITextFieldView* view, NSLumShell::IMenuBar* menuStatus) = 0;
  virtual TResult EditCommand(ITextFieldView* view, const NSLumShell::TCommandEvent& event,
                              std::int32_t* outHandled) = 0;

 protected:
  ~ITextFieldViewHandler() = default;
};

// The stack of tool-bar strips of a window: rows of items, laid out left to right.
struct TToolbarLayoutItem {
  // Points to the layoutable side and not to a widget, so a row can mix widgets with spacers and
  // views of the program.
  ILayoutable* item;
  std::int32_t width;
  std::int32_t height;
  std::int32_t flag;
  std::int32_t reserved;
};
static_assert(sizeof(TToolbarLayoutItem) == 24);

struct TToolbarLayoutEntry {
  IToolbarView* toolbar;
  std::int32_t height;
  std::int32_t flag;
  TToolbarLayoutItem items[kToolbarItemCapacity];
  // Items in use, 0 to 128, counted from index 0.
  std::int32_t count;
  std::int32_t reserved;
};
static_assert(sizeof(TToolbarLayoutEntry) == 3096);

// Describes the complete stack of rows. The program makes a tool-bar view for each row under the
// manager's own view, enters it with its items here and passes the record to SetToolbars. To
// change one row, start from GetToolbars, since the record is taken whole.
struct TToolbarManagerRecord {
  std::int32_t left;
  std::int32_t top;
  std::int32_t width;
  std::int32_t flag;
  TToolbarLayoutEntry entries[kToolbarRowCapacity];
  std::int32_t count;
  std::int32_t reserved;
};
// The sum is 16 + 16 * 3096 + 8 = 49560, and it holds for pointers of eight bytes; a 32-bit build
// would fail this check and the two before it.
static_assert(sizeof(TToolbarManagerRecord) == 49560);

class IToolbarManager {
 public:
  // The parent view of the rows.
  virtual TResult GetIView(NSLumShell::IView** outView) = 0;
  virtual TResult GetToolbars(TToolbarManagerRecord* outRecord) = 0;
  // Places the rows one under the other and their items in them.
  virtual TResult SetToolbars(const TToolbarManagerRecord& record) = 0;
  virtual TResult GetHeight(std::int32_t* outHeight) = 0;
  virtual TResult Release() = 0;

 protected:
  ~IToolbarManager() = default;
};

// A preferred size.
struct TMeasuredSize {
  std::int32_t width;
  std::int32_t height;
};

// The Create calls return the widget and report the result code through outResult, while the other
// operations return the code itself. Kinds that the user cannot operate, such as progress bars and
// static texts, take no handler. The name is what the test helpers look a widget up by, so
// renaming one breaks the tests that use it. A new operation here has to be added to the headless
// library as well as to the Qt one.
class ILumControls {
 public:
  virtual IPushButtonView* CreatePushButtonView(NSLumShell::IView* parent, IPushButtonViewHandler* handler,
                                                const TPushButtonState& state, std::int32_t role,
                                                std::int32_t sizeCode, std::int32_t layout1,
                                                std::int32_t layout2, std::int32_t layout3, const char* name,
                                                TResult* outResult) = 0;
  virtual ICheckButtonView* CreateCheckButtonView(NSLumShell::IView* parent, ICheckButtonViewHandler* handler,
                                                  const TCheckButtonState& state, std::int32_t sizeCode,
                                                  std::int32_t layout1, std::int32_t layout2,
                                                  std::int32_t layout3, const char* name,
                                                  TResult* outResult) = 0;
  virtual IRadioButtonGroupView* CreateRadioButtonGroupView(NSLumShell::IView* parent,
                                                            IRadioButtonGroupViewHandler* handler,
                                                            const TRadioButtonGroupState& state,
                                                            std::int32_t sizeCode, std::int32_t value,
                                                            const char* name, TResult* outResult) = 0;
  virtual IPopupButtonView* CreatePopupButtonView(NSLumShell::IView* parent, IPopupButtonViewHandler* handler,
                                                  const TPopupButtonState& state, std::int16_t itemCount,
                                                  const TPopupItemTitle* titles, std::int32_t sizeCode,
                                                  std::int32_t layout1, std::int32_t layout2,
                                                  std::int32_t layout3, const char* name,
                                                  TResult* outResult) = 0;
  virtual IMenuButtonView* CreateMenuButtonView(NSLumShell::IView* parent, IMenuButtonViewHandler* handler,
                                                const TMenuButtonState& state,
                                                const NSLumShell::TMenuItem* items, std::int32_t count,
                                                std::int32_t value1, std::int32_t value2, std::int32_t value3,
                                                std::int32_t value4, const char* name,
                                                TResult* outResult) = 0;
  virtual IUpDownButtonView* CreateUpDownButtonView(NSLumShell::IView* parent,
                                                    IUpDownButtonViewHandler* handler,
                                                    const TUpDownButtonState& state, std::int32_t sizeCode,
                                                    std::int32_t value, const char* name,
                                                    TResult* outResult) = 0;
  virtual IScrollBarView* CreateScrollBarView(NSLumShell::IView* parent, IScrollBarViewHandler* handler,
                                              const TScrollBarState& state, std::int32_t code1,
                                              std::int32_t code2, const char* name, TResult* outResult) = 0;
  virtual ISliderView* CreateSliderView(NSLumShell::IView* parent, ISliderViewHandler* handler,
                                        const TSliderState& state, std::int32_t sizeCode, std::int32_t value,
                                        const char* name, TResult* outResult) = 0;
  virtual IProgressView* CreateProgressView(NSLumShell::IView* parent, const TProgressState& state,
                                            std::int32_t sizeCode, std::int32_t value, const char* name,
                                            TResult* outResult) = 0;
  virtual IStaticTextView* CreateStaticTextView(NSLumShell::IView* parent, const TStaticTextState& state,
                                                std::int32_t value, const char* name, TResult* outResult) = 0;
  virtual ITextFieldView* CreateTextFieldView(NSLumShell::IView* parent, ITextFieldViewHandler* handler,
                                              const TTextFieldState& state, std::int32_t sizeCode,
                                              std::int32_t fontCode, std::int32_t value, const char* name,
                                              TResult* outResult) = 0;
  virtual IStaticIconView* CreateStaticIconView(NSLumShell::IView* parent, const TStaticIconState& state,
                                                std::int32_t value, const char* name, TResult* outResult) = 0;
  virtual IGroupBoxView* CreateGroupBoxView(NSLumShell::IView* parent, const TGroupBoxState& state,
                                            std::int32_t value, const char* name, TResult* outResult) = 0;
  virtual ISeparatorLineView* CreateSeparatorLineView(NSLumShell::IView* parent,
                                                      const TSeparatorLineState& state,
                                                      std::int32_t orientation, std::int32_t sizeCode,
                                                      const char* name, TResult* outResult) = 0;
  // The number of pages is given once: IPagedView has no operation to change it.
  virtual IPagedView* CreatePagedView(NSLumShell::IView* parent, std::int16_t pageCount,
                                      const TPagedViewState& state, const char* name, TResult* outResult) = 0;
  virtual IToolbarView* CreateToolbarView(NSLumShell::IView* parent, const TToolbarViewState& state,
                                          std::int32_t value1, std::int32_t value2, const char* name,
                                          TResult* outResult) = 0;
  virtual IButtonGroupView* CreateButtonGroupView(NSLumShell::IView* parent, IButtonGroupViewHandler* handler,
                                                  const TButtonGroupState& state, std::int32_t style,
                                                  std::int32_t value1, std::int32_t value2,
                                                  std::int32_t value3, std::int32_t value4, const char* name,
                                                  TResult* outResult) = 0;
  virtual IToolbarManager* CreateToolbarManager(NSLumShell::IView* root, std::int32_t value,
                                                TResult* outResult) = 0;

  // Preferred sizes.
  virtual TResult MeasureTextField(const char16_t* text, std::int32_t widthLimit, std::int32_t sizeCode,
                                   std::int32_t fontCode, TMeasuredSize* outSize) = 0;
  virtual TResult MeasureStaticText(const TStaticTextState& state, std::int32_t value,
                                    TMeasuredSize* outSize) = 0;
  virtual TResult MeasureCheckButton(const char16_t* title, const TFrame& frame, std::int32_t sizeCode,
                                     TMeasuredSize* outSize) = 0;
  virtual TResult MeasureMenuButton(const char16_t* title, std::int32_t value1, std::int32_t value2,
                                    std::int32_t value3, std::int32_t value4, TMeasuredSize* outSize) = 0;
  // Answers one number, the thickness: the width of a vertical slider or the height of a
  // horizontal one. The length is the caller's choice.
  virtual TResult GetSliderSize(std::int32_t orientation, std::int32_t sizeCode, std::int32_t* outSize) = 0;
  virtual TResult GetSeparatorLineSize(std::int32_t orientation, std::int32_t sizeCode,
                                       std::int32_t* outSize) = 0;
  virtual TResult GetScrollBarWidth(std::int32_t code1, std::int32_t code2, std::int32_t* outWidth) = 0;
  virtual TResult GetToolbarMetric(std::int32_t value, std::int32_t* outMetric) = 0;

  virtual TResult HandleApplicationEvent(const void* event) = 0;
  virtual TResult Release() = 0;

 protected:
  ~ILumControls() = default;
};

}  // namespace NSLumControls

// interfaceName must be "ILumControls"; the shell must be open.
NSLumControls::ILumControls* LumControls_Create(const char* interfaceName, NSLumShell::ILumShell* shell,
                                                NSLumShell::TResult* outResult);
