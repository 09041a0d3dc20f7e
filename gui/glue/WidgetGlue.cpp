/*
 * Builds the library's widgets from float rectangles, strings or dialog controls, and reads,
 * changes and measures them afterwards. A creation function fills a zeroed state record, hands it
 * to the one process-wide root object, and wraps the answer in a shared pointer that releases the
 * widget. The variants for dialog controls only work out frame, title, size and font, then call
 * the plain ones. The root must be installed before a widget is created or measured, and result
 * codes are turned into exceptions by CheckLumControlsResult.
 */
#include "gui/glue/WidgetGlue.h"

#include "foundation/vorlith/Vorlith.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace NSLumControlsUtils {

using namespace NSLumControls;

namespace {

// The root object, null until installed and again after closing. This pointer stands for a
// reference that CloseLumControls gives up.
ILumControls* gControls = nullptr;

// Zeroed on the heap: some records are far too large for the stack.
template <class TState>
std::unique_ptr<TState> NewRecord() {
  // The memset clears the full object representation, padding included, and would also wipe
  // default member values, so TState has to be a plain data record.
  auto state = std::make_unique<TState>();
  std::memset(static_cast<void*>(state.get()), 0, sizeof(TState));
  return state;
}

// Truncates toward zero: 10.9 gives 10 and -10.9 gives -10. What lies outside the range ends at
// plus or minus 2147483520.
std::int32_t ToInt(float value) {
  // NaN has to go first: clamp would hand it through unchanged, and converting it to an integer is
  // undefined.
  if (std::isnan(value)) return 0;
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  return static_cast<std::int32_t>(std::clamp(value, -kLimit, kLimit));
}

// Shifts a copy of the control's bounds by the origin, which takes them from the dialog's
// coordinates to the parent view's; the control itself is not changed.
NSCorvane::TRect Moved(const NSCorvane::TDialogControl& control, const NSCorvane::TPoint& origin) {
  NSCorvane::TRect bounds = control.GetBounds();
  bounds.Offset(origin.x, origin.y);
  return bounds;
}

// Last step of the creation functions: takes over the reference the library returned and decides
// whether the creation counts as a success. The result belongs to the caller, and the last copy of
// the pointer releases the widget.
template <class TView>
std::shared_ptr<TView> Adopt(TView* view, TResult result) {
  // Wrapped before the result is tested, so a refused widget is still released.
  std::shared_ptr<TView> handle(view, [](TView* v) {
    // A shared pointer built from a null pointer with a deleter still runs that deleter, so the
    // test is needed when the library returned no widget.
    if (v) v->Release();
  });
  CheckLumControlsResult(result);
  // Success without a widget is treated as a failure too, so callers need not test the pointer
  // they get.
  if (!handle) CheckLumControlsResult(NSLumShell::kLogicError);
  return handle;
}

// A count equal to the capacity passes. Callers check before they fill fixed arrays or narrow the
// count, because both steps would go wrong with a larger one.
void CheckCapacity(std::size_t count, std::size_t capacity) {
  if (count > capacity) CheckLumControlsResult(NSLumShell::kInvalidArgument);
}

// Returns the record by value, for records of moderate size. It is zeroed before the library fills
// it, so a field the library leaves alone reads as zero.
template <class TState, class TView>
TState Read(TView& view) {
  TState state{};
  CheckLumControlsResult(view.GetState(&state));
  return state;
}

// The same read into a heap record, for states that hold whole arrays of entries and for the
// changes made by Modify.
template <class TState, class TView>
std::unique_ptr<TState> ReadLarge(TView& view) {
  auto state = NewRecord<TState>();
  CheckLumControlsResult(view.GetState(state.get()));
  return state;
}

}  // namespace

// The one place where library codes become exceptions. Any code other than kLumControlsSuccess is
// raised, so code after a call to this function may rely on the library call having worked.
void CheckLumControlsResult(std::int32_t result) {
  if (result != kLumControlsSuccess) ThrowLumControlsError(result, NSVorlith::TExceptionBody());
}

// The field must have room for limit + 1 units, as the terminator may land at index limit. With a
// limit of 5, "abcdefg" is stored as "abcde" and a zero at index 5; the cut is silent. Units
// behind the terminator keep their old content, which matters only to code that reads past it.
void CopyText(char16_t* field, std::size_t limit, const TUTF16String& text) {
  const std::size_t units = std::min(limit, text.size());
  if (units) std::memcpy(field, text.data(), units * sizeof(char16_t));
  field[units] = 0;
}

// Each edge is truncated by itself, so the integer width can differ from the float width: edges
// 10.9 and 21.0 are 10.1 apart, but become 10 and 21, which are 11 apart.
TFrame ToFrame(const NSCorvane::TRect& rect) {
  return TFrame{ToInt(rect.left), ToInt(rect.top), ToInt(rect.right), ToInt(rect.bottom)};
}

// Exact for coordinates up to 16777216 in magnitude; beyond that a float no longer holds every
// integer and the edge is rounded.
NSCorvane::TRect ToRect(const TFrame& frame) {
  return NSCorvane::TRect(static_cast<float>(frame.left), static_cast<float>(frame.top),
                          static_cast<float>(frame.right), static_cast<float>(frame.bottom));
}

namespace NSLumControlsDetails {
// Overwrites the pointer without releasing an earlier root or adding a reference to the new one,
// so the caller hands its own reference over and closes a previous root first.
void InstallLumControlsRoot(ILumControls* controls) noexcept { gControls = controls; }
}  // namespace NSLumControlsDetails

// Clearing the pointer makes a second call do nothing and lets IsLumControlsOpen report the closed
// state. From then on creating and measuring raise an exception until a root is installed again.
void CloseLumControls() {
  if (gControls) gControls->Release();
  gControls = nullptr;
}

// Raises XIllegalCallSequence while no root is installed. The functions here ask for the root at
// each use and do not keep the reference, which would outlive CloseLumControls.
ILumControls& GetLumControls() {
  if (!gControls) NSVorlith::RaiseWithMessage<NSVorlith::XIllegalCallSequence>("");
  return *gControls;
}

// Lets code ask first, where GetLumControls would throw.
bool IsLumControlsOpen() noexcept { return gControls != nullptr; }

// Control sizes other than 2 and 3, among them 0 and 1, count as normal.
std::int32_t GetSizeCode(const NSCorvane::TDialogControl& control) {
  switch (control.GetControlSize()) {
    case 2: return kSizeSmall;
    case 3: return kSizeMini;
    default: return kSizeNormal;
  }
}

// Values other than 1 and 2 fall back to left alignment.
std::int32_t GetStaticTextAlignment(const NSCorvane::TDialogControl& control) {
  switch (control.GetJustification()) {
    case 1: return kAlignCenter;
    case 2: return kAlignRight;
    default: return kAlignLeft;
  }
}

// The font style decides first and the control size is consulted only for style 0. So style 3
// gives kFontMini whatever the size, while style 0 with size 2 gives kFontSmallBold.
std::int32_t GetStaticTextFont(const NSCorvane::TDialogControl& control) {
  switch (control.GetFontStyle()) {
    case 1: return kFontSystem;
    case 2:
    case 4: return kFontSmallBold;
    case 3: return kFontMini;
    // Without a style the size chooses: 0 takes the system font, 2 and 3 the small bold one, and
    // the rest, such as 1, the small system font.
    case 0: {
      const std::int32_t size = control.GetControlSize();
      if (size == 0) return kFontSystem;
      if (size == 2 || size == 3) return kFontSmallBold;
      return kFontSmallSystem;
    }
    default: return kFontSmallSystem;
  }
}

// Here the order is reversed: an explicit control size of 2 or 3 wins, and the font style counts
// only for other sizes. A control of size 3 with font style 2 is therefore kSizeMini.
std::int32_t GetTextFieldSizeCode(const NSCorvane::TDialogControl& control) {
  if (control.GetControlSize() == 2) return kSizeSmall;
  if (control.GetControlSize() == 3) return kSizeMini;
  switch (control.GetFontStyle()) {
    case 2:
    case 3: return kSizeSmall;
    case 4: return kSizeMini;
    default: return kSizeNormal;
  }
}

// ---- creation ----

TPushButtonViewRef CreatePushButtonView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                        IPushButtonViewHandler* handler, const TUTF16String& title,
                                        std::uint64_t userValue, const TUTF16String& tooltip,
                                        std::int32_t role, std::int32_t sizeCode, std::int32_t layout1,
                                        std::int32_t layout2, std::int32_t layout3, const char* name) {
  // The pattern of the creation functions starts here: a zeroed record, so that fields not set
  // below go out as 0, then frame and texts, then the call. The title is cut at kTitleUnits and
  // the tooltip at the longer kTextUnits or whatever that constant allows.
  auto state = NewRecord<TPushButtonState>();
  state->frame = ToFrame(frame);
  CopyText(state->title, kTitleUnits, title);
  state->userValue = userValue;
  state->enabled = 1;
  CopyText(state->tooltip, kTextUnits, tooltip);
  // Preset to an error, so a library call that returns without writing a result is not mistaken
  // for a success by Adopt.
  TResult result = NSLumShell::kLogicError;
  IPushButtonView* view = GetLumControls().CreatePushButtonView(
      parent.GetIView(), handler, *state, role, sizeCode, layout1, layout2, layout3, name, &result);
  return Adopt(view, result);
}

// The button starts enabled and with check state 0. A caller that needs another state sets it
// afterwards with SetCheckButtonValue.
TCheckButtonViewRef CreateCheckButtonView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                          ICheckButtonViewHandler* handler, const TUTF16String& title,
                                          const TUTF16String& tooltip, std::int32_t sizeCode,
                                          std::int32_t layout1, std::int32_t layout2, std::int32_t layout3,
                                          const char* name) {
  auto state = NewRecord<TCheckButtonState>();
  state->frame = ToFrame(frame);
  CopyText(state->title, kTitleUnits, title);
  state->enabled = 1;
  state->checkState = 0;
  CopyText(state->tooltip, kTextUnits, tooltip);
  TResult result = NSLumShell::kLogicError;
  ICheckButtonView* view = GetLumControls().CreateCheckButtonView(
      parent.GetIView(), handler, *state, sizeCode, layout1, layout2, layout3, name, &result);
  return Adopt(view, result);
}

// One widget is made from a list of dialog controls: each control gives its frame and title to the
// entry with the same index, and selectedIndex refers to that order. The index is passed on
// without a range check.
TRadioButtonGroupViewRef CreateRadioButtonGroupViewFromControls(
    NSLumShellGlue::CABCView& parent, const NSCorvane::TPoint& origin,
    const std::vector<NSCorvane::TDialogControl>& controls, IRadioButtonGroupViewHandler* handler,
    std::int16_t selectedIndex, std::int32_t value, const char* name) {
  // The entries are a fixed array inside the record, so the count is checked before the loop
  // writes to them.
  CheckCapacity(controls.size(), kRadioGroupCapacity);
  auto state = NewRecord<TRadioButtonGroupState>();
  state->count = static_cast<std::int16_t>(controls.size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    state->entries[i].frame = ToFrame(Moved(controls[i], origin));
    CopyText(state->entries[i].title, kTitleUnits, controls[i].GetTitle());
  }
  state->selected = selectedIndex;
  state->enabled = 1;
  // The library takes one size for the whole group, so the first control speaks for all. An empty
  // list has no first control and gets the normal size.
  const std::int32_t sizeCode = controls.empty() ? kSizeNormal : GetSizeCode(controls.front());
  TResult result = NSLumShell::kLogicError;
  IRadioButtonGroupView* view = GetLumControls().CreateRadioButtonGroupView(
      parent.GetIView(), handler, *state, sizeCode, value, name, &result);
  return Adopt(view, result);
}

namespace {
// The library takes the number of items as a 16-bit value, so more than 32767 titles are refused
// before the cast. Each title is cut to kTitleUnits.
std::vector<TPopupItemTitle> ToItemTitles(const std::vector<TUTF16String>& titles) {
  CheckCapacity(titles.size(), static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()));
  std::vector<TPopupItemTitle> items(titles.size());
  for (std::size_t i = 0; i < titles.size(); ++i) CopyText(items[i].text, kTitleUnits, titles[i]);
  return items;
}
}  // namespace

// The titles travel beside the record, not in it: they are copied into an array that lives only
// until this function returns.
TPopupButtonViewRef CreatePopupButtonView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                          IPopupButtonViewHandler* handler, const TUTF16String& tooltip,
                                          const std::vector<TUTF16String>& titles, std::int16_t selectedIndex,
                                          std::int32_t sizeCode, std::int32_t layout1, std::int32_t layout2,
                                          std::int32_t layout3, const char* name) {
  const std::vector<TPopupItemTitle> items = ToItemTitles(titles);
  auto state = NewRecord<TPopupButtonState>();
  state->frame = ToFrame(frame);
  state->enabled = 1;
  // With no items there is nothing to select, and -1 stands for that, as in SetPopupButtonItems.
  // Otherwise the caller's index goes through unchecked.
  state->selected = items.empty() ? std::int16_t{-1} : selectedIndex;
  CopyText(state->tooltip, kTextUnits, tooltip);
  TResult result = NSLumShell::kLogicError;
  IPopupButtonView* view = GetLumControls().CreatePopupButtonView(
      parent.GetIView(), handler, *state, static_cast<std::int16_t>(items.size()),
      items.empty() ? nullptr : items.data(), sizeCode, layout1, layout2, layout3, name, &result);
  return Adopt(view, result);
}

// The title is cut at kTextUnits here, not at kTitleUnits as for the push button.
// MeasureMenuButton uses the same limit, so the text measured is the text shown.
TMenuButtonViewRef CreateMenuButtonView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                        IMenuButtonViewHandler* handler, const TUTF16String& title,
                                        const TUTF16String& tooltip,
                                        const std::vector<NSLumShell::TMenuItem>& items, std::int32_t value1,
                                        std::int32_t value2, std::int32_t value3, std::int32_t value4,
                                        const char* name) {
  CheckCapacity(items.size(), static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));
  auto state = NewRecord<TMenuButtonState>();
  state->frame = ToFrame(frame);
  CopyText(state->title, kTextUnits, title);
  state->enabled = 1;
  CopyText(state->tooltip, kTextUnits, tooltip);
  TResult result = NSLumShell::kLogicError;
  // An empty list is passed as a null pointer with a count of 0, because data() of an empty vector
  // need not be null.
  IMenuButtonView* view = GetLumControls().CreateMenuButtonView(
      parent.GetIView(), handler, *state, items.empty() ? nullptr : items.data(),
      static_cast<std::int32_t>(items.size()), value1, value2, value3, value4, name, &result);
  return Adopt(view, result);
}

// The record is small enough for the stack; the empty braces zero it as NewRecord does for the
// larger ones.
TUpDownButtonViewRef CreateUpDownButtonView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                            IUpDownButtonViewHandler* handler, std::int32_t sizeCode,
                                            std::int32_t value, const char* name) {
  TUpDownButtonState state{};
  state.frame = ToFrame(frame);
  state.enabled = 1;
  TResult result = NSLumShell::kLogicError;
  IUpDownButtonView* view = GetLumControls().CreateUpDownButtonView(parent.GetIView(), handler, state,
                                                                    sizeCode, value, name, &result);
  return Adopt(view, result);
}

// Range, page and value are copied into the record as given; no check here ties the value to the
// range. The two codes and the name go to the library beside the record.
TScrollBarViewRef CreateScrollBarView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                      IScrollBarViewHandler* handler, std::int32_t code1, std::int32_t code2,
                                      std::int32_t range, std::int32_t page, std::int32_t value,
                                      const char* name) {
  TScrollBarState state{};
  state.frame = ToFrame(frame);
  state.range = range;
  state.page = page;
  state.value = value;
  state.enabled = 1;
  TResult result = NSLumShell::kLogicError;
  IScrollBarView* view =
      GetLumControls().CreateScrollBarView(parent.GetIView(), handler, state, code1, code2, name, &result);
  return Adopt(view, result);
}

// The value parameter is not the slider's position: it goes to the library call, while position
// and maximum go into the record.
TSliderViewRef CreateSliderView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                ISliderViewHandler* handler, const TUTF16String& tooltip,
                                std::int32_t maximum, std::int32_t position, std::int32_t sizeCode,
                                std::int32_t value, const char* name) {
  auto state = NewRecord<TSliderState>();
  state->frame = ToFrame(frame);
  state->maximum = maximum;
  state->position = position;
  state->enabled = 1;
  // Asked for maximum 0 and position 7, the record gets maximum 1, position 0 and enabled 0. Only
  // an exact 0 is treated this way. A later SetSliderEnabled with true would enable the slider
  // with that maximum of 1.
  if (maximum == 0) {
    // A slider of nothing stays usable by the library and cannot be moved.
    state->maximum = 1;
    state->position = 0;
    state->enabled = 0;
  }
  CopyText(state->tooltip, kTextUnits, tooltip);
  TResult result = NSLumShell::kLogicError;
  ISliderView* view =
      GetLumControls().CreateSliderView(parent.GetIView(), handler, *state, sizeCode, value, name, &result);
  return Adopt(view, result);
}

// Takes no handler, since the library call has no place for one. The bar starts at 0; the value
// parameter is an argument of the library call and not the progress, which is changed later
// through SetProgressViewState.
TProgressViewRef CreateProgressView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                    const TUTF16String& tooltip, std::int32_t sizeCode, std::int32_t value,
                                    const char* name) {
  auto state = NewRecord<TProgressState>();
  state->frame = ToFrame(frame);
  state->value = 0;
  state->enabled = 1;
  CopyText(state->tooltip, kTextUnits, tooltip);
  TResult result = NSLumShell::kLogicError;
  IProgressView* view =
      GetLumControls().CreateProgressView(parent.GetIView(), *state, sizeCode, value, name, &result);
  return Adopt(view, result);
}

namespace {
// Shared by creating and measuring, so that CreateFittedStaticTextView measures with the same
// text, font, alignment and style that the widget is then made with. Changing a field here changes
// both.
std::unique_ptr<TStaticTextState> StaticTextRecord(const NSCorvane::TRect& frame, const TUTF16String& text,
                                                   std::int32_t alignment, std::int32_t fontCode,
                                                   const TUTF16String& tooltip) {
  auto state = NewRecord<TStaticTextState>();
  state->frame = ToFrame(frame);
  CopyText(state->text, kTextUnits, text);
  state->alignment = alignment;
  state->font = fontCode;
  state->style = 97;
  state->enabled = 1;
  CopyText(state->tooltip, kTextUnits, tooltip);
  return state;
}
}  // namespace

// Fills the record through the shared helper and passes value beside it. To get a size that fits,
// the same value has to be given to MeasureStaticText.
TStaticTextViewRef CreateStaticTextView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                        const TUTF16String& text, std::int32_t alignment,
                                        std::int32_t fontCode, const TUTF16String& tooltip,
                                        std::int32_t value, const char* name) {
  auto state = StaticTextRecord(frame, text, alignment, fontCode, tooltip);
  TResult result = NSLumShell::kLogicError;
  IStaticTextView* view =
      GetLumControls().CreateStaticTextView(parent.GetIView(), *state, value, name, &result);
  return Adopt(view, result);
}

// The field opens with the caret before the first unit and nothing selected, even when there is
// text. SetTextFieldText later keeps the user's selection where it can.
TTextFieldViewRef CreateTextFieldView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                      ITextFieldViewHandler* handler, const TUTF16String& text,
                                      std::int32_t value, bool lineMode, const TUTF16String& tooltip,
                                      std::int32_t sizeCode, std::int32_t fontCode, const char* name) {
  auto state = NewRecord<TTextFieldState>();
  state->frame = ToFrame(frame);
  CopyText(state->text, kTextUnits, text);
  state->selectionStart = 0;
  state->selectionEnd = 0;
  // The record holds a number, so the flag is spelled out as 1 or 0.
  state->lineMode = lineMode ? 1 : 0;
  state->enabled = 1;
  CopyText(state->tooltip, kTextUnits, tooltip);
  TResult result = NSLumShell::kLogicError;
  ITextFieldView* view = GetLumControls().CreateTextFieldView(parent.GetIView(), handler, *state, sizeCode,
                                                              fontCode, value, name, &result);
  return Adopt(view, result);
}

// The flag and the tooltip sit in the record, value goes beside it. A null icon is not refused
// here and ends up as 0 in the record.
TStaticIconViewRef CreateStaticIconView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                        NSLumShell::IIcon* icon, const TUTF16String& tooltip,
                                        std::int32_t flag, std::int32_t value, const char* name) {
  auto state = NewRecord<TStaticIconState>();
  state->frame = ToFrame(frame);
  // The record carries the icon as a plain 64-bit number. Storing it adds no reference, so this
  // function does nothing to keep the icon alive.
  state->icon = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(icon));
  state->flag = flag;
  state->enabled = 1;
  CopyText(state->tooltip, kTextUnits, tooltip);
  TResult result = NSLumShell::kLogicError;
  IStaticIconView* view =
      GetLumControls().CreateStaticIconView(parent.GetIView(), *state, value, name, &result);
  return Adopt(view, result);
}

// Two numbers with different routes: value is stored in the record and can be seen in the state,
// value2 is only an argument of the creation call. Swapping them compiles without a warning.
TGroupBoxViewRef CreateGroupBoxView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                    const TUTF16String& title, std::int32_t value, std::int32_t value2,
                                    const char* name) {
  TGroupBoxState state{};
  state.frame = ToFrame(frame);
  CopyText(state.title, kTitleUnits, title);
  state.value = value;
  state.enabled = 1;
  TResult result = NSLumShell::kLogicError;
  IGroupBoxView* view = GetLumControls().CreateGroupBoxView(parent.GetIView(), state, value2, name, &result);
  return Adopt(view, result);
}

// The record has just the frame and the enabled flag; orientation and size are fixed by the
// creation call. GetSeparatorLineSize takes the same pair, so the frame can be sized beforehand.
TSeparatorLineViewRef CreateSeparatorLineView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                              std::int32_t orientation, std::int32_t sizeCode,
                                              const char* name) {
  TSeparatorLineState state{};
  state.frame = ToFrame(frame);
  state.enabled = 1;
  TResult result = NSLumShell::kLogicError;
  ISeparatorLineView* view = GetLumControls().CreateSeparatorLineView(parent.GetIView(), state, orientation,
                                                                      sizeCode, name, &result);
  return Adopt(view, result);
}

// Opens on page 0. The page count is an argument of the creation call and not part of the state,
// so SetPagedViewState can change the selected page but not the number of pages.
TPagedViewRef CreatePagedView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                              std::int16_t pageCount, const char* name) {
  TPagedViewState state{};
  state.frame = ToFrame(frame);
  state.selectedPage = 0;
  state.enabled = 1;
  TResult result = NSLumShell::kLogicError;
  IPagedView* view = GetLumControls().CreatePagedView(parent.GetIView(), pageCount, state, name, &result);
  return Adopt(view, result);
}

// Only frame and enabled flag go into the record; both values are passed on as they are.
TToolbarViewRef CreateToolbarView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                  std::int32_t value1, std::int32_t value2, const char* name) {
  TToolbarViewState state{};
  state.frame = ToFrame(frame);
  state.enabled = 1;
  TResult result = NSLumShell::kLogicError;
  IToolbarView* view =
      GetLumControls().CreateToolbarView(parent.GetIView(), state, value1, value2, name, &result);
  return Adopt(view, result);
}

// The list of command ids decides how many entries there are; the other lists are matched by
// index. With three ids and one title, the second and third entries keep the empty title of the
// zeroed record. Surplus elements in the other lists are ignored. Only an origin is given, no
// frame, so the size is not set here.
TButtonGroupViewRef CreateButtonGroupView(
    NSLumShellGlue::CABCView& parent, const NSCorvane::TPoint& origin, IButtonGroupViewHandler* handler,
    const std::vector<std::int32_t>& commandIDs, const std::vector<TUTF16String>& titles,
    const std::vector<NSLumShell::IIcon*>& icons, const std::vector<TUTF16String>& tooltips,
    const std::vector<bool>& onBits, std::int32_t style, std::int32_t value1, std::int32_t value2,
    std::int32_t value3, std::int32_t value4, const char* name) {
  // Must come before the loop, which indexes the record's fixed entry array by command. Too many
  // ids raise kInvalidArgument and no widget is made.
  CheckCapacity(commandIDs.size(), kButtonGroupCapacity);
  auto state = NewRecord<TButtonGroupState>();
  state->originX = ToInt(origin.x);
  state->originY = ToInt(origin.y);
  state->enabled = 1;
  for (std::size_t i = 0; i < commandIDs.size(); ++i) {
    TButtonGroupEntry& entry = state->entries[i];
    if (i < titles.size()) CopyText(entry.title, kTitleUnits, titles[i]);
    entry.commandID = commandIDs[i];
    if (i < icons.size()) entry.icon = reinterpret_cast<std::uintptr_t>(icons[i]);
    if (i < tooltips.size()) CopyText(entry.tooltip, kTextUnits, tooltips[i]);
    // The length test guards the access, so an id without a bit of its own starts switched off.
    entry.on = i < onBits.size() && onBits[i] ? 1 : 0;
  }
  state->count = static_cast<std::int32_t>(commandIDs.size());
  TResult result = NSLumShell::kLogicError;
  IButtonGroupView* view = GetLumControls().CreateButtonGroupView(
      parent.GetIView(), handler, *state, style, value1, value2, value3, value4, name, &result);
  return Adopt(view, result);
}

// Same rules for the lists as CreateButtonGroupView; only the style is fixed.
TButtonGroupViewRef CreateToolbarButtonGroupView(
    NSLumShellGlue::CABCView& parent, const NSCorvane::TPoint& origin, IButtonGroupViewHandler* handler,
    const std::vector<std::int32_t>& commandIDs, const std::vector<TUTF16String>& titles,
    const std::vector<NSLumShell::IIcon*>& icons, const std::vector<TUTF16String>& tooltips,
    const std::vector<bool>& onBits, std::int32_t value1, std::int32_t value2, std::int32_t value3,
    std::int32_t value4, const char* name) {
  return CreateButtonGroupView(parent, origin, handler, commandIDs, titles, icons, tooltips, onBits,
                               kButtonGroupToolbarStyle, value1, value2, value3, value4, name);
}

// Works in two passes: a record with an empty frame at the point is measured, then the widget is
// made with a frame of that size. At point (10, 20) with a measured 80 by 14 and an extra width of
// 4, the frame is 10, 20, 94, 34.
TStaticTextViewRef CreateFittedStaticTextView(NSLumShellGlue::CABCView& parent,
                                              const NSCorvane::TPoint& point, const TUTF16String& text,
                                              std::int32_t alignment, std::int32_t fontCode, float extraWidth,
                                              const TUTF16String& tooltip, std::int32_t value,
                                              const char* name) {
  auto state = StaticTextRecord(NSCorvane::TRect(point.x, point.y, point.x, point.y), text, alignment,
                                fontCode, tooltip);
  // The value given here must be the one used for the creation below, or the size could belong to
  // a different layout.
  const NSCorvane::TSize size = MeasureStaticText(*state, value);
  NSCorvane::TRect frame(point.x, point.y, point.x + size.width + extraWidth, point.y + size.height);
  return CreateStaticTextView(parent, frame, text, alignment, fontCode, tooltip, value, name);
}

// ---- from dialog controls ----

TPushButtonViewRef CreatePushButtonViewFromControl(NSLumShellGlue::CABCView& parent,
                                                   const NSCorvane::TPoint& origin,
                                                   const NSCorvane::TDialogControl& control,
                                                   IPushButtonViewHandler* handler,
                                                   const TUTF16String& tooltip, std::int32_t role,
                                                   std::int32_t layoutValue, const char* name) {
  // Only the middle one of the three layout values comes from the caller; the outer two are fixed
  // at 96. The user value is 0, so a caller that needs one sets it through the state.
  return CreatePushButtonView(parent, Moved(control, origin), handler, control.GetTitle(), 0, tooltip, role,
                              GetSizeCode(control), 96, layoutValue, 96, name);
}

// Takes title, frame and size from the control and fixes the outer layout values as the push
// button does. A check state the control may have is not carried over.
TCheckButtonViewRef CreateCheckButtonViewFromControl(NSLumShellGlue::CABCView& parent,
                                                     const NSCorvane::TPoint& origin,
                                                     const NSCorvane::TDialogControl& control,
                                                     ICheckButtonViewHandler* handler,
                                                     const TUTF16String& tooltip, std::int32_t layoutValue,
                                                     const char* name) {
  return CreateCheckButtonView(parent, Moved(control, origin), handler, control.GetTitle(), tooltip,
                               GetSizeCode(control), 96, layoutValue, 96, name);
}

// The titles come from the caller, not from the control, which gives only frame and size. The
// outer layout values are 318 here, unlike the 96 of the buttons.
TPopupButtonViewRef CreatePopupButtonViewFromControl(
    NSLumShellGlue::CABCView& parent, const NSCorvane::TPoint& origin,
    const NSCorvane::TDialogControl& control, IPopupButtonViewHandler* handler, const TUTF16String& tooltip,
    const std::vector<TUTF16String>& titles, std::int16_t selectedIndex, std::int32_t layoutValue,
    const char* name) {
  return CreatePopupButtonView(parent, Moved(control, origin), handler, tooltip, titles, selectedIndex,
                               GetSizeCode(control), 318, layoutValue, 318, name);
}

// A maximum of 0 is handled by CreateSliderView, so callers may pass the count of an empty list
// straight on.
TSliderViewRef CreateSliderViewFromControl(NSLumShellGlue::CABCView& parent, const NSCorvane::TPoint& origin,
                                           const NSCorvane::TDialogControl& control,
                                           ISliderViewHandler* handler, const TUTF16String& tooltip,
                                           std::int32_t maximum, std::int32_t position, std::int32_t value,
                                           const char* name) {
  return CreateSliderView(parent, Moved(control, origin), handler, tooltip, maximum, position,
                          GetSizeCode(control), value, name);
}

// Takes just the frame and the size from the control; its title is not used.
TUpDownButtonViewRef CreateUpDownButtonViewFromControl(NSLumShellGlue::CABCView& parent,
                                                       const NSCorvane::TPoint& origin,
                                                       const NSCorvane::TDialogControl& control,
                                                       IUpDownButtonViewHandler* handler, std::int32_t value,
                                                       const char* name) {
  return CreateUpDownButtonView(parent, Moved(control, origin), handler, GetSizeCode(control), value, name);
}

// Like the plain version, the bar starts at 0 whatever value is passed.
TProgressViewRef CreateProgressViewFromControl(NSLumShellGlue::CABCView& parent,
                                               const NSCorvane::TPoint& origin,
                                               const NSCorvane::TDialogControl& control,
                                               const TUTF16String& tooltip, std::int32_t value,
                                               const char* name) {
  return CreateProgressView(parent, Moved(control, origin), tooltip, GetSizeCode(control), value, name);
}

// Alignment and font are derived separately, from the justification and from the font style with
// the size as fallback, so a control can change one without the other.
TStaticTextViewRef CreateStaticTextViewFromControl(NSLumShellGlue::CABCView& parent,
                                                   const NSCorvane::TPoint& origin,
                                                   const NSCorvane::TDialogControl& control,
                                                   const TUTF16String& tooltip, std::int32_t value,
                                                   const char* name) {
  return CreateStaticTextView(parent, Moved(control, origin), control.GetTitle(),
                              GetStaticTextAlignment(control), GetStaticTextFont(control), tooltip, value,
                              name);
}

// Differs from the other variants in two ways: the frame is enlarged beyond the control's bounds,
// and whether the field is in line mode is decided from its height.
TTextFieldViewRef CreateTextFieldViewFromControl(NSLumShellGlue::CABCView& parent,
                                                 const NSCorvane::TPoint& origin,
                                                 const NSCorvane::TDialogControl& control,
                                                 ITextFieldViewHandler* handler, std::int32_t value,
                                                 const TUTF16String& tooltip, std::int32_t fontCode,
                                                 const char* name) {
  NSCorvane::TRect frame = Moved(control, origin);
  // All four sides move outward, so width and height each grow by twice kTextFieldFrameGrowth and
  // the centre stays in place.
  frame.left -= kTextFieldFrameGrowth;
  frame.top -= kTextFieldFrameGrowth;
  frame.right += kTextFieldFrameGrowth;
  frame.bottom += kTextFieldFrameGrowth;
  const std::int32_t sizeCode = GetTextFieldSizeCode(control);
  // Compares the enlarged height with one measured line plus 4. If a line measures 16, a frame up
  // to 20 high gets line mode and one of 21 does not. Size and font must be those passed to the
  // creation below, as the threshold depends on them.
  const bool lineMode = frame.GetHeight() <= MeasureTextLines(sizeCode, fontCode, 1) + 4;
  return CreateTextFieldView(parent, frame, handler, control.GetTitle(), value, lineMode, tooltip, sizeCode,
                             fontCode, name);
}

// The record's flag is fixed at 1 here; use CreateStaticIconView directly for another one.
TStaticIconViewRef CreateStaticIconViewFromControl(NSLumShellGlue::CABCView& parent,
                                                   const NSCorvane::TPoint& origin,
                                                   const NSCorvane::TDialogControl& control,
                                                   NSLumShell::IIcon* icon, const TUTF16String& tooltip,
                                                   std::int32_t value, const char* name) {
  return CreateStaticIconView(parent, Moved(control, origin), icon, tooltip, 1, value, name);
}

// The title is taken from the control; value and value2 keep their separate routes into the record
// and the creation call.
TGroupBoxViewRef CreateGroupBoxViewFromControl(NSLumShellGlue::CABCView& parent,
                                               const NSCorvane::TPoint& origin,
                                               const NSCorvane::TDialogControl& control, std::int32_t value,
                                               std::int32_t value2, const char* name) {
  return CreateGroupBoxView(parent, Moved(control, origin), control.GetTitle(), value, value2, name);
}

// The control supplies nothing but the frame; the number of pages has to come from the caller.
TPagedViewRef CreatePagedViewFromControl(NSLumShellGlue::CABCView& parent, const NSCorvane::TPoint& origin,
                                         const NSCorvane::TDialogControl& control, std::int16_t pageCount,
                                         const char* name) {
  return CreatePagedView(parent, Moved(control, origin), pageCount, name);
}

// ---- state ----

TPushButtonState GetPushButtonViewState(IPushButtonView& view) { return Read<TPushButtonState>(view); }
// The state setters replace the whole record. To change one field, read the state first, as Modify
// does; a record built from nothing would also reset frame, texts and the enabled flag.
void SetPushButtonViewState(IPushButtonView& view, const TPushButtonState& state) {
  CheckLumControlsResult(view.SetState(state));
}
TCheckButtonState GetCheckButtonViewState(ICheckButtonView& view) { return Read<TCheckButtonState>(view); }
void SetCheckButtonViewState(ICheckButtonView& view, const TCheckButtonState& state) {
  CheckLumControlsResult(view.SetState(state));
}
// This record holds an entry with its title for each possible button, so it is returned on the
// heap and owned by the caller.
std::unique_ptr<TRadioButtonGroupState> GetRadioButtonGroupViewState(IRadioButtonGroupView& view) {
  return ReadLarge<TRadioButtonGroupState>(view);
}
void SetRadioButtonGroupViewState(IRadioButtonGroupView& view, const TRadioButtonGroupState& state) {
  CheckLumControlsResult(view.SetState(state));
}
TPopupButtonState GetPopupButtonViewState(IPopupButtonView& view) { return Read<TPopupButtonState>(view); }
void SetPopupButtonViewState(IPopupButtonView& view, const TPopupButtonState& state) {
  CheckLumControlsResult(view.SetState(state));
}
TMenuButtonState GetMenuButtonViewState(IMenuButtonView& view) { return Read<TMenuButtonState>(view); }
void SetMenuButtonViewState(IMenuButtonView& view, const TMenuButtonState& state) {
  CheckLumControlsResult(view.SetState(state));
}
TUpDownButtonState GetUpDownButtonViewState(IUpDownButtonView& view) {
  return Read<TUpDownButtonState>(view);
}
void SetUpDownButtonViewState(IUpDownButtonView& view, const TUpDownButtonState& state) {
  CheckLumControlsResult(view.SetState(state));
}
TScrollBarState GetScrollBarViewState(IScrollBarView& view) { return Read<TScrollBarState>(view); }
void SetScrollBarViewState(IScrollBarView& view, const TScrollBarState& state) {
  CheckLumControlsResult(view.SetState(state));
}
TSliderState GetSliderViewState(ISliderView& view) { return Read<TSliderState>(view); }
void SetSliderViewState(ISliderView& view, const TSliderState& state) {
  CheckLumControlsResult(view.SetState(state));
}
TProgressState GetProgressViewState(IProgressView& view) { return Read<TProgressState>(view); }
void SetProgressViewState(IProgressView& view, const TProgressState& state) {
  CheckLumControlsResult(view.SetState(state));
}
TStaticTextState GetStaticTextViewState(IStaticTextView& view) { return Read<TStaticTextState>(view); }
void SetStaticTextViewState(IStaticTextView& view, const TStaticTextState& state) {
  CheckLumControlsResult(view.SetState(state));
}
TTextFieldState GetTextFieldViewState(ITextFieldView& view) { return Read<TTextFieldState>(view); }
// The flag reaches the library as 1 or 0. SetTextFieldText leaves the choice to its caller, and
// the select-all command passes true.
void SetTextFieldViewState(ITextFieldView& view, const TTextFieldState& state, bool notify) {
  CheckLumControlsResult(view.SetStateNotify(state, notify ? 1 : 0));
}
TStaticIconState GetStaticIconViewState(IStaticIconView& view) { return Read<TStaticIconState>(view); }
void SetStaticIconViewState(IStaticIconView& view, const TStaticIconState& state) {
  CheckLumControlsResult(view.SetState(state));
}
TPagedViewState GetPagedViewState(IPagedView& view) { return Read<TPagedViewState>(view); }
void SetPagedViewState(IPagedView& view, const TPagedViewState& state) {
  CheckLumControlsResult(view.SetState(state));
}
// On the heap like the radio group's state, because every entry holds a title and a tooltip.
std::unique_ptr<TButtonGroupState> GetButtonGroupViewState(IButtonGroupView& view) {
  return ReadLarge<TButtonGroupState>(view);
}
// Has the same notify choice as the text field. All entries are written, so a caller that switches
// one button must start from the state just read.
void SetButtonGroupViewState(IButtonGroupView& view, const TButtonGroupState& state, bool notify) {
  CheckLumControlsResult(view.SetStateNotify(state, notify ? 1 : 0));
}

namespace {
// Reads the current record, lets change edit it and writes it back. If the read fails or change
// throws, nothing is written. What the widget changes between the read and the write is
// overwritten, so change should be short and leave the widget alone.
template <class TState, class TView, class TChange>
void Modify(TView& view, TChange change) {
  auto state = ReadLarge<TState>(view);
  change(*state);
  CheckLumControlsResult(view.SetState(*state));
}
}  // namespace

void SetPushButtonEnabled(IPushButtonView& view, bool enabled) {
  Modify<TPushButtonState>(view, [&](TPushButtonState& s) { s.enabled = enabled ? 1 : 0; });
}
// The number is stored as given, without a check for known states.
void SetCheckButtonValue(ICheckButtonView& view, std::int32_t checkState) {
  Modify<TCheckButtonState>(view, [&](TCheckButtonState& s) { s.checkState = checkState; });
}
// Written out rather than built on Modify, which calls SetState: here the write goes through
// SetStateNotify with 0, so no notification is asked for when the field is enabled or disabled.
void SetTextFieldEnabled(ITextFieldView& view, bool enabled) {
  auto state = ReadLarge<TTextFieldState>(view);
  state->enabled = enabled ? 1 : 0;
  CheckLumControlsResult(view.SetStateNotify(*state, 0));
}
void SetStaticTextEnabled(IStaticTextView& view, bool enabled) {
  Modify<TStaticTextState>(view, [&](TStaticTextState& s) { s.enabled = enabled ? 1 : 0; });
}
void SetSliderEnabled(ISliderView& view, bool enabled) {
  Modify<TSliderState>(view, [&](TSliderState& s) { s.enabled = enabled ? 1 : 0; });
}
void SetUpDownButtonEnabled(IUpDownButtonView& view, bool enabled) {
  Modify<TUpDownButtonState>(view, [&](TUpDownButtonState& s) { s.enabled = enabled ? 1 : 0; });
}
void SetMenuButtonEnabled(IMenuButtonView& view, bool enabled) {
  Modify<TMenuButtonState>(view, [&](TMenuButtonState& s) { s.enabled = enabled ? 1 : 0; });
}
void SetPopupButtonEnabled(IPopupButtonView& view, bool enabled) {
  Modify<TPopupButtonState>(view, [&](TPopupButtonState& s) { s.enabled = enabled ? 1 : 0; });
}
// Expects an index into the items already set, or -1 for none; there is no range check. When the
// items change too, use SetPopupButtonItems, which orders the two steps.
void SetPopupButtonSelectedIndex(IPopupButtonView& view, std::int16_t index) {
  Modify<TPopupButtonState>(view, [&](TPopupButtonState& s) { s.selected = index; });
}
// Replaces the text only. The frame stays as it was, so a widget made by
// CreateFittedStaticTextView is not fitted again to a longer text.
void SetStaticTextViewText(IStaticTextView& view, const TUTF16String& text) {
  Modify<TStaticTextState>(view, [&](TStaticTextState& s) { CopyText(s.text, kTextUnits, text); });
}

// Returns a bare pointer and adds no reference here. It is null if the library reports success
// without setting one, so this case is left to the caller.
NSLumShell::IView* GetWidgetIView(IWidgetView& view) {
  NSLumShell::IView* shellView = nullptr;
  CheckLumControlsResult(view.GetIView(&shellView));
  return shellView;
}

// The page goes to the library unchecked, and a refusal comes back as an exception. The view is
// one the shell side made; AdoptIView is the way to use it as a program view without destroying
// it.
NSLumShell::IView* GetPageContentView(IPagedView& view, std::int16_t page) {
  NSLumShell::IView* shellView = nullptr;
  CheckLumControlsResult(view.GetPageContentView(page, &shellView));
  return shellView;
}

// The library's integer frame is converted to floats, the form in which the creation functions
// expect their frames.
NSCorvane::TRect GetPageContentRect(IPagedView& view, std::int16_t page) {
  TFrame frame{};
  CheckLumControlsResult(view.GetPageContentRect(page, &frame));
  return ToRect(frame);
}

// Hands on the library's pointer without taking a reference; only a failing call throws, a null
// answer does not.
ILayoutable* GetWidgetLayoutable(IWidgetView& view) {
  ILayoutable* layoutable = nullptr;
  CheckLumControlsResult(view.GetLayoutable(&layoutable));
  return layoutable;
}

// Answers with a result code instead of throwing, unlike the functions around it. A null target is
// refused before anything is written; otherwise the whole record is replaced, including its zero
// and constant parts.
TResult CPadLayoutable::GetLayoutInfo(TLayoutInfo* outInfo) {
  if (!outInfo) return NSLumShell::kInvalidArgument;
  *outInfo = TLayoutInfo{fSize, fPad, {0, 0, 0, 0}, fPad / 2, 1};
  return NSLumShell::kOK;
}

// ---- measuring ----

namespace {
NSCorvane::TSize ToSize(const TMeasuredSize& size) {
  return NSCorvane::TSize(static_cast<float>(size.width), static_cast<float>(size.height));
}
}  // namespace

// Cuts the text at the same limit as CreateTextFieldView, so the size belongs to the text the
// field would really hold. The buffer is on the heap and has one unit more for the terminator.
NSCorvane::TSize MeasureTextField(const TUTF16String& text, std::int32_t widthLimit, std::int32_t sizeCode,
                                  std::int32_t fontCode) {
  std::vector<char16_t> field(kTextUnits + 1);
  CopyText(field.data(), kTextUnits, text);
  TMeasuredSize size{};
  CheckLumControlsResult(
      GetLumControls().MeasureTextField(field.data(), widthLimit, sizeCode, fontCode, &size));
  return ToSize(size);
}

// Takes a full record because font, alignment and style may all count for the size. Use the value
// that will be passed at creation.
NSCorvane::TSize MeasureStaticText(const TStaticTextState& state, std::int32_t value) {
  TMeasuredSize size{};
  CheckLumControlsResult(GetLumControls().MeasureStaticText(state, value, &size));
  return ToSize(size);
}

// A title is short enough for a buffer on the stack, while the longer texts around it go to the
// heap. The frame is truncated to integers just as at creation.
NSCorvane::TSize MeasureCheckButton(const TUTF16String& title, const NSCorvane::TRect& frame,
                                    std::int32_t sizeCode) {
  char16_t field[kTitleUnits + 1];
  CopyText(field, kTitleUnits, title);
  TMeasuredSize size{};
  CheckLumControlsResult(GetLumControls().MeasureCheckButton(field, ToFrame(frame), sizeCode, &size));
  return ToSize(size);
}

// The four values should be those later given to CreateMenuButtonView, whose title is cut at the
// same limit.
NSCorvane::TSize MeasureMenuButton(const TUTF16String& title, std::int32_t value1, std::int32_t value2,
                                   std::int32_t value3, std::int32_t value4) {
  std::vector<char16_t> field(kTextUnits + 1);
  CopyText(field.data(), kTextUnits, title);
  TMeasuredSize size{};
  CheckLumControlsResult(
      GetLumControls().MeasureMenuButton(field.data(), value1, value2, value3, value4, &size));
  return ToSize(size);
}

// Measures sample text with the wanted number of lines: 3 gives "word", "word", "word" joined by
// two line breaks, 14 units in all. A count of 0 or less measures an empty text. The sample is cut
// at kTextUnits, so beyond that many units further lines add no height.
float MeasureTextLines(std::int32_t sizeCode, std::int32_t fontCode, std::int32_t lineCount) {
  TUTF16String text;
  for (std::int32_t i = 0; i < lineCount; ++i) text += i == 0 ? u"word" : u"\nword";
  return MeasureTextField(text, 0, sizeCode, fontCode).height;
}

// Returns one extent in the library's integer units, for laying out a line before it is created.
std::int32_t GetSeparatorLineSize(std::int32_t orientation, std::int32_t sizeCode) {
  std::int32_t size = 0;
  CheckLumControlsResult(GetLumControls().GetSeparatorLineSize(orientation, sizeCode, &size));
  return size;
}

// Needs no widget, only an installed root, so space for a slider can be reserved before creating
// it.
std::int32_t GetSliderSize(std::int32_t orientation, std::int32_t sizeCode) {
  std::int32_t size = 0;
  CheckLumControlsResult(GetLumControls().GetSliderSize(orientation, sizeCode, &size));
  return size;
}

// Asks with the normal code for both arguments; a scroll bar created with other codes may need a
// different thickness.
std::int32_t GetDefaultScrollBarThickness() {
  std::int32_t width = 0;
  CheckLumControlsResult(GetLumControls().GetScrollBarWidth(kSizeNormal, kSizeNormal, &width));
  return width;
}

}  // namespace NSLumControlsUtils
