// The program's side of the widget library: opening it, one creation
// function per widget kind, the same from the controls of dialog
// descriptions (so that every dialog is laid out as its nib describes), the
// state records read and written whole, and measuring. Handles release their
// widget when the last reference goes. Every library failure is raised.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/TextPackage.h"
#include "gui/glue/DialogResource.h"
#include "gui/glue/ViewGlue.h"
#include "platform/lumcontrols/LumControls.h"

#include <memory>
#include <vector>

namespace NSLumShell {
// The functions below pass icons as pointers, so this declaration is enough here; code that calls
// an icon's methods needs the full definition.
class IIcon;
}

namespace NSLumControlsUtils {

using TPushButtonViewRef = std::shared_ptr<NSLumControls::IPushButtonView>;
using TCheckButtonViewRef = std::shared_ptr<NSLumControls::ICheckButtonView>;
using TRadioButtonGroupViewRef = std::shared_ptr<NSLumControls::IRadioButtonGroupView>;
using TPopupButtonViewRef = std::shared_ptr<NSLumControls::IPopupButtonView>;
using TMenuButtonViewRef = std::shared_ptr<NSLumControls::IMenuButtonView>;
using TUpDownButtonViewRef = std::shared_ptr<NSLumControls::IUpDownButtonView>;
using TScrollBarViewRef = std::shared_ptr<NSLumControls::IScrollBarView>;
using TSliderViewRef = std::shared_ptr<NSLumControls::ISliderView>;
using TProgressViewRef = std::shared_ptr<NSLumControls::IProgressView>;
using TStaticTextViewRef = std::shared_ptr<NSLumControls::IStaticTextView>;
using TTextFieldViewRef = std::shared_ptr<NSLumControls::ITextFieldView>;
using TStaticIconViewRef = std::shared_ptr<NSLumControls::IStaticIconView>;
using TGroupBoxViewRef = std::shared_ptr<NSLumControls::IGroupBoxView>;
using TSeparatorLineViewRef = std::shared_ptr<NSLumControls::ISeparatorLineView>;
using TPagedViewRef = std::shared_ptr<NSLumControls::IPagedView>;
using TToolbarViewRef = std::shared_ptr<NSLumControls::IToolbarView>;
using TButtonGroupViewRef = std::shared_ptr<NSLumControls::IButtonGroupView>;

// A failure shows the fatal alert once per process and raises XSilentAbort.
void OpenLumControls(NSLumShell::ILumShell& shell);
void CloseLumControls();
// Returns a reference, so the caller gets no null to test. Where the library may not be open, ask
// IsLumControlsOpen first.
NSLumControls::ILumControls& GetLumControls();
// Cannot raise, so it can be asked in destructors and cleanup code before anything there touches
// the library.
bool IsLumControlsOpen() noexcept;
namespace NSLumControlsDetails {
// Takes a bare pointer and cannot raise, so neither a transfer of ownership nor a failure can be
// read from a call.
void InstallLumControlsRoot(NSLumControls::ILumControls* controls) noexcept;
}

// Raises a widget-library result other than 12000.
void CheckLumControlsResult(std::int32_t result);

// Codes the widget glue derives from a dialog control.
std::int32_t GetSizeCode(const NSCorvane::TDialogControl& control);
// A number of the kind CreateStaticTextView takes as its alignment; the pair of this and
// GetStaticTextFont covers what a text control says about its look.
std::int32_t GetStaticTextAlignment(const NSCorvane::TDialogControl& control);
std::int32_t GetStaticTextFont(const NSCorvane::TDialogControl& control);
// Text fields have their own size code function, so GetSizeCode is not to be used in its place
// when a field is built by hand from a control.
std::int32_t GetTextFieldSizeCode(const NSCorvane::TDialogControl& control);
// How much a text field's frame grows on every side beyond its nib bounds.
constexpr float kTextFieldFrameGrowth = 3;

// Copies at most limit units and a terminating 0 into a field of limit + 1 units.
void CopyText(char16_t* field, std::size_t limit, const TUTF16String& text);
// The frame as the records hold it: truncated, within the 32-bit range.
NSLumControls::TFrame ToFrame(const NSCorvane::TRect& rect);
// The record's frame as a rectangle.
NSCorvane::TRect ToRect(const NSLumControls::TFrame& frame);

// ---- creation ----
TPushButtonViewRef CreatePushButtonView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                        NSLumControls::IPushButtonViewHandler* handler,
                                        const TUTF16String& title, std::uint64_t userValue,
                                        const TUTF16String& tooltip, std::int32_t role, std::int32_t sizeCode,
                                        std::int32_t layout1, std::int32_t layout2, std::int32_t layout3,
                                        const char* name);
// Takes the push button's arguments without the user value and the role. Title and tooltip have
// the same type, and the size code and three layout values are plain numbers in a row, so the
// compiler accepts swapped ones. Frames go into the library's records as whole numbers, as ToFrame
// describes: an edge at 10.9 becomes 10 and one at -1.5 becomes -1.
TCheckButtonViewRef CreateCheckButtonView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                          NSLumControls::ICheckButtonViewHandler* handler,
                                          const TUTF16String& title, const TUTF16String& tooltip,
                                          std::int32_t sizeCode, std::int32_t layout1, std::int32_t layout2,
                                          std::int32_t layout3, const char* name);
// At most 64 controls; more raise std::invalid_argument.
TRadioButtonGroupViewRef CreateRadioButtonGroupViewFromControls(
    NSLumShellGlue::CABCView& parent, const NSCorvane::TPoint& origin,
    const std::vector<NSCorvane::TDialogControl>& controls,
    NSLumControls::IRadioButtonGroupViewHandler* handler, std::int16_t selectedIndex, std::int32_t value,
    const char* name);
// The tooltip comes before the titles here, while the check button takes its title first. The
// selected index is a 16-bit number, so convert a vector position to it knowingly instead of
// letting the call narrow it.
TPopupButtonViewRef CreatePopupButtonView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                          NSLumControls::IPopupButtonViewHandler* handler,
                                          const TUTF16String& tooltip,
                                          const std::vector<TUTF16String>& titles, std::int16_t selectedIndex,
                                          std::int32_t sizeCode, std::int32_t layout1, std::int32_t layout2,
                                          std::int32_t layout3, const char* name);
// The entries are the shell's menu item records, not bare titles as for the popup button.
// MeasureMenuButton takes the same four values, so keep them at hand to measure the button as it
// will be created.
TMenuButtonViewRef CreateMenuButtonView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                        NSLumControls::IMenuButtonViewHandler* handler,
                                        const TUTF16String& title, const TUTF16String& tooltip,
                                        const std::vector<NSLumShell::TMenuItem>& items, std::int32_t value1,
                                        std::int32_t value2, std::int32_t value3, std::int32_t value4,
                                        const char* name);
// Has neither title nor tooltip; the size code and the value are adjacent numbers of one type, so
// their order needs a second look at each call.
TUpDownButtonViewRef CreateUpDownButtonView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                            NSLumControls::IUpDownButtonViewHandler* handler,
                                            std::int32_t sizeCode, std::int32_t value, const char* name);
// Five numbers of the same type follow the handler, and the compiler cannot tell them apart. The
// current value comes last, after range and page, unlike the slider, whose position directly
// follows its maximum.
TScrollBarViewRef CreateScrollBarView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                      NSLumControls::IScrollBarViewHandler* handler, std::int32_t code1,
                                      std::int32_t code2, std::int32_t range, std::int32_t page,
                                      std::int32_t value, const char* name);
// The maximum comes before the position, and there is no parameter for a minimum. The last number,
// value, is separate from the position: passing the position there compiles but leaves the
// position argument to be filled by something else.
TSliderViewRef CreateSliderView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                NSLumControls::ISliderViewHandler* handler, const TUTF16String& tooltip,
                                std::int32_t maximum, std::int32_t position, std::int32_t sizeCode,
                                std::int32_t value, const char* name);
// Takes no handler, as is also true of static texts, static icons, group boxes, separator lines,
// paged views and toolbars. The program changes such a widget through its handle and gets no
// callback set up by the creation call.
TProgressViewRef CreateProgressView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                    const TUTF16String& tooltip, std::int32_t sizeCode, std::int32_t value,
                                    const char* name);
// Text and tooltip have the same type and stand on either side of the alignment and font codes,
// which keeps them from being swapped without a compile error.
TStaticTextViewRef CreateStaticTextView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                        const TUTF16String& text, std::int32_t alignment,
                                        std::int32_t fontCode, const TUTF16String& tooltip,
                                        std::int32_t value, const char* name);
// A number and a bool convert to each other silently, so swapping value and lineMode compiles: a
// value of 5 would arrive as lineMode true, and a lineMode of true as value 1. The font code is
// separate from the size code and comes after it.
TTextFieldViewRef CreateTextFieldView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                      NSLumControls::ITextFieldViewHandler* handler, const TUTF16String& text,
                                      std::int32_t value, bool lineMode, const TUTF16String& tooltip,
                                      std::int32_t sizeCode, std::int32_t fontCode, const char* name);
// The icon is a bare pointer, so the signature holds no reference to it. The promise that the
// picture is taken at once is given for button groups; do not carry it over to this call.
TStaticIconViewRef CreateStaticIconView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                        NSLumShell::IIcon* icon, const TUTF16String& tooltip,
                                        std::int32_t flag, std::int32_t value, const char* name);
// The two numbers after the title have the same type and no default, so both must be given in this
// order.
TGroupBoxViewRef CreateGroupBoxView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                    const TUTF16String& title, std::int32_t value, std::int32_t value2,
                                    const char* name);
// GetSeparatorLineSize takes the same orientation and size code. Ask it with the same pair before
// building the frame, so that the frame fits the line that is created.
TSeparatorLineViewRef CreateSeparatorLineView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                              std::int32_t orientation, std::int32_t sizeCode,
                                              const char* name);
// The count is a 16-bit number, at most 32767, like the page argument of GetPageContentView and
// GetPageContentRect. Through those two calls the caller finds where the contents of a page go.
TPagedViewRef CreatePagedView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                              std::int16_t pageCount, const char* name);
// Takes no buttons: the groups come from CreateToolbarButtonGroupView, which has a parent view and
// an origin of its own.
TToolbarViewRef CreateToolbarView(NSLumShellGlue::CABCView& parent, const NSCorvane::TRect& frame,
                                  std::int32_t value1, std::int32_t value2, const char* name);
// At most 12 buttons; more raise std::invalid_argument. Titles, icons and
// tooltips missing for a command are empty, on bits missing are off. A
// button shows its icon's picture (taken at once: the caller may release the
// icon afterwards) and its title beside it when it has both.
TButtonGroupViewRef CreateButtonGroupView(
    NSLumShellGlue::CABCView& parent, const NSCorvane::TPoint& origin,
    NSLumControls::IButtonGroupViewHandler* handler, const std::vector<std::int32_t>& commandIDs,
    const std::vector<TUTF16String>& titles, const std::vector<NSLumShell::IIcon*>& icons,
    const std::vector<TUTF16String>& tooltips, const std::vector<bool>& onBits, std::int32_t style,
    std::int32_t value1, std::int32_t value2, std::int32_t value3, std::int32_t value4, const char* name);
// Takes the arguments of CreateButtonGroupView except the style. A call changed from one function
// to the other must therefore drop or add the number right after the on bits; with the wrong count
// it does not compile.
TButtonGroupViewRef CreateToolbarButtonGroupView(
    NSLumShellGlue::CABCView& parent, const NSCorvane::TPoint& origin,
    NSLumControls::IButtonGroupViewHandler* handler, const std::vector<std::int32_t>& commandIDs,
    const std::vector<TUTF16String>& titles, const std::vector<NSLumShell::IIcon*>& icons,
    const std::vector<TUTF16String>& tooltips, const std::vector<bool>& onBits, std::int32_t value1,
    std::int32_t value2, std::int32_t value3, std::int32_t value4, const char* name);
// Takes a point where CreateStaticTextView takes a frame, so the caller supplies no size, just the
// extra width. Use the other function where the text has to keep to a given rectangle.
TStaticTextViewRef CreateFittedStaticTextView(NSLumShellGlue::CABCView& parent,
                                              const NSCorvane::TPoint& point, const TUTF16String& text,
                                              std::int32_t alignment, std::int32_t fontCode, float extraWidth,
                                              const TUTF16String& tooltip, std::int32_t value,
                                              const char* name);

// ---- from dialog controls ----
TPushButtonViewRef CreatePushButtonViewFromControl(NSLumShellGlue::CABCView& parent,
                                                   const NSCorvane::TPoint& origin,
                                                   const NSCorvane::TDialogControl& control,
                                                   NSLumControls::IPushButtonViewHandler* handler,
                                                   const TUTF16String& tooltip, std::int32_t role,
                                                   std::int32_t layoutValue, const char* name);
// Here an origin and a control stand in for the frame, title and size code of
// CreateCheckButtonView, and a single layout value for its three. What the control carries is thus
// not passed a second time, which keeps the widget in step with the nib.
TCheckButtonViewRef CreateCheckButtonViewFromControl(NSLumShellGlue::CABCView& parent,
                                                     const NSCorvane::TPoint& origin,
                                                     const NSCorvane::TDialogControl& control,
                                                     NSLumControls::ICheckButtonViewHandler* handler,
                                                     const TUTF16String& tooltip, std::int32_t layoutValue,
                                                     const char* name);
// The titles and the selected index still come from the caller, so entries known at run time can
// be filled in; the frame and size code are no longer arguments.
TPopupButtonViewRef CreatePopupButtonViewFromControl(
    NSLumShellGlue::CABCView& parent, const NSCorvane::TPoint& origin,
    const NSCorvane::TDialogControl& control, NSLumControls::IPopupButtonViewHandler* handler,
    const TUTF16String& tooltip, const std::vector<TUTF16String>& titles, std::int16_t selectedIndex,
    std::int32_t layoutValue, const char* name);
// The control replaces the frame and the size code. Maximum and position remain arguments, so the
// caller decides both the span and the starting point.
TSliderViewRef CreateSliderViewFromControl(NSLumShellGlue::CABCView& parent, const NSCorvane::TPoint& origin,
                                           const NSCorvane::TDialogControl& control,
                                           NSLumControls::ISliderViewHandler* handler,
                                           const TUTF16String& tooltip, std::int32_t maximum,
                                           std::int32_t position, std::int32_t value, const char* name);
// The size code of CreateUpDownButtonView is gone from the arguments, so the number before the
// name is the value alone.
TUpDownButtonViewRef CreateUpDownButtonViewFromControl(NSLumShellGlue::CABCView& parent,
                                                       const NSCorvane::TPoint& origin,
                                                       const NSCorvane::TDialogControl& control,
                                                       NSLumControls::IUpDownButtonViewHandler* handler,
                                                       std::int32_t value, const char* name);
// The control takes the place of frame and size code; tooltip and value keep their order from
// CreateProgressView.
TProgressViewRef CreateProgressViewFromControl(NSLumShellGlue::CABCView& parent,
                                               const NSCorvane::TPoint& origin,
                                               const NSCorvane::TDialogControl& control,
                                               const TUTF16String& tooltip, std::int32_t value,
                                               const char* name);
// Text, alignment and font code are not arguments here. GetStaticTextAlignment and
// GetStaticTextFont derive the two codes from a control, so a caller needing another font has to
// use CreateStaticTextView.
TStaticTextViewRef CreateStaticTextViewFromControl(NSLumShellGlue::CABCView& parent,
                                                   const NSCorvane::TPoint& origin,
                                                   const NSCorvane::TDialogControl& control,
                                                   const TUTF16String& tooltip, std::int32_t value,
                                                   const char* name);
// The font code stays with the caller, unlike for static text. A field's frame is larger than its
// nib bounds by kTextFieldFrameGrowth on every side: bounds of 100 by 20 give 106 by 26, with the
// left and top edges 3 further out. Allow for that when placing something right beside a field.
TTextFieldViewRef CreateTextFieldViewFromControl(NSLumShellGlue::CABCView& parent,
                                                 const NSCorvane::TPoint& origin,
                                                 const NSCorvane::TDialogControl& control,
                                                 NSLumControls::ITextFieldViewHandler* handler,
                                                 std::int32_t value, const TUTF16String& tooltip,
                                                 std::int32_t fontCode, const char* name);
// The flag of CreateStaticIconView is not an argument here; a caller that has to choose it needs
// that function. The icon still comes from the caller.
TStaticIconViewRef CreateStaticIconViewFromControl(NSLumShellGlue::CABCView& parent,
                                                   const NSCorvane::TPoint& origin,
                                                   const NSCorvane::TDialogControl& control,
                                                   NSLumShell::IIcon* icon, const TUTF16String& tooltip,
                                                   std::int32_t value, const char* name);
// The title is not an argument here, unlike in CreateGroupBoxView; the two numbers keep their
// order.
TGroupBoxViewRef CreateGroupBoxViewFromControl(NSLumShellGlue::CABCView& parent,
                                               const NSCorvane::TPoint& origin,
                                               const NSCorvane::TDialogControl& control, std::int32_t value,
                                               std::int32_t value2, const char* name);
// The control describes one rectangle for the whole view, so the number of pages still has to be
// passed.
TPagedViewRef CreatePagedViewFromControl(NSLumShellGlue::CABCView& parent, const NSCorvane::TPoint& origin,
                                         const NSCorvane::TDialogControl& control, std::int16_t pageCount,
                                         const char* name);

// ---- state ----
NSLumControls::TPushButtonState GetPushButtonViewState(NSLumControls::IPushButtonView& view);
// Writes the whole record. To change one field, start from the record GetPushButtonViewState
// returns, alter it and pass it back; a record filled from nothing would overwrite the other
// fields too.
void SetPushButtonViewState(NSLumControls::IPushButtonView& view,
                            const NSLumControls::TPushButtonState& state);
// The record is returned by value, a snapshot: changing it does nothing to the widget until it
// goes through SetCheckButtonViewState, and later changes in the widget do not show in it.
NSLumControls::TCheckButtonState GetCheckButtonViewState(NSLumControls::ICheckButtonView& view);
void SetCheckButtonViewState(NSLumControls::ICheckButtonView& view,
                             const NSLumControls::TCheckButtonState& state);
// Large records (the radio group's is 161 KiB) live on the heap.
std::unique_ptr<NSLumControls::TRadioButtonGroupState> GetRadioButtonGroupViewState(
    NSLumControls::IRadioButtonGroupView& view);
// Pass the record by dereferencing the pointer GetRadioButtonGroupViewState returned, and do not
// copy it into a local variable. At 161 KiB, 164,864 bytes, three copies already take 483 KiB,
// nearly all of a 512 KiB thread stack.
void SetRadioButtonGroupViewState(NSLumControls::IRadioButtonGroupView& view,
                                  const NSLumControls::TRadioButtonGroupState& state);
// Returned by value, unlike the record of a radio group, so the caller has no pointer to own or
// test.
NSLumControls::TPopupButtonState GetPopupButtonViewState(NSLumControls::IPopupButtonView& view);
void SetPopupButtonViewState(NSLumControls::IPopupButtonView& view,
                             const NSLumControls::TPopupButtonState& state);
// Read this right before altering it. A record kept for long and then written back would also
// restore its old values in fields that have changed since.
NSLumControls::TMenuButtonState GetMenuButtonViewState(NSLumControls::IMenuButtonView& view);
void SetMenuButtonViewState(NSLumControls::IMenuButtonView& view,
                            const NSLumControls::TMenuButtonState& state);
// Pairs with the setter below for a read, alter and write back sequence; just to enable or disable
// the button, SetUpDownButtonEnabled is shorter.
NSLumControls::TUpDownButtonState GetUpDownButtonViewState(NSLumControls::IUpDownButtonView& view);
void SetUpDownButtonViewState(NSLumControls::IUpDownButtonView& view,
                              const NSLumControls::TUpDownButtonState& state);
NSLumControls::TScrollBarState GetScrollBarViewState(NSLumControls::IScrollBarView& view);
// Scroll bars have no single-property shortcut below, so even a change of the value alone goes
// through the record.
void SetScrollBarViewState(NSLumControls::IScrollBarView& view, const NSLumControls::TScrollBarState& state);
NSLumControls::TSliderState GetSliderViewState(NSLumControls::ISliderView& view);
// A slider's position has no shortcut of its own; SetSliderEnabled covers the enabled state, and
// the rest goes through this record.
void SetSliderViewState(NSLumControls::ISliderView& view, const NSLumControls::TSliderState& state);
NSLumControls::TProgressState GetProgressViewState(NSLumControls::IProgressView& view);
// Progress is advanced by writing a record, as there is no shorter call for it. Keep the last
// record between steps or read it again with GetProgressViewState.
void SetProgressViewState(NSLumControls::IProgressView& view, const NSLumControls::TProgressState& state);
NSLumControls::TStaticTextState GetStaticTextViewState(NSLumControls::IStaticTextView& view);
// For the text or the enabled state alone, SetStaticTextViewText and SetStaticTextEnabled spare
// the caller the record.
void SetStaticTextViewState(NSLumControls::IStaticTextView& view,
                            const NSLumControls::TStaticTextState& state);
NSLumControls::TTextFieldState GetTextFieldViewState(NSLumControls::ITextFieldView& view);
// Of the record setters, just this one and the button group's take notify. It has no default, so
// the caller has to decide at each call.
void SetTextFieldViewState(NSLumControls::ITextFieldView& view, const NSLumControls::TTextFieldState& state,
                           bool notify);
NSLumControls::TStaticIconState GetStaticIconViewState(NSLumControls::IStaticIconView& view);
// Takes the record of GetStaticIconViewState; this is the way to change a static icon after
// creation, as it has no shortcut below.
void SetStaticIconViewState(NSLumControls::IStaticIconView& view,
                            const NSLumControls::TStaticIconState& state);
NSLumControls::TPagedViewState GetPagedViewState(NSLumControls::IPagedView& view);
// Writes the record as a whole, so start from GetPagedViewState to keep the fields that are not
// meant to change.
void SetPagedViewState(NSLumControls::IPagedView& view, const NSLumControls::TPagedViewState& state);
// The caller owns the record, and it is freed with the returned pointer. Changing it leaves the
// widget as it is until SetButtonGroupViewState.
std::unique_ptr<NSLumControls::TButtonGroupState> GetButtonGroupViewState(
    NSLumControls::IButtonGroupView& view);
// Takes the record by reference, so a record on the heap is passed without a copy on the stack.
// The notify choice has no default, as with text fields.
void SetButtonGroupViewState(NSLumControls::IButtonGroupView& view,
                             const NSLumControls::TButtonGroupState& state, bool notify);

// These shortcuts deal with a single property, so the caller need not read and write a state
// record. They return nothing; a failure of the library arrives as an exception.
void SetPushButtonEnabled(NSLumControls::IPushButtonView& view, bool enabled);
// The state is a number, not a bool, which leaves room for more than two states. A bool argument
// still compiles and arrives as 0 or 1.
void SetCheckButtonValue(NSLumControls::ICheckButtonView& view, std::int32_t checkState);
void SetTextFieldEnabled(NSLumControls::ITextFieldView& view, bool enabled);
void SetStaticTextEnabled(NSLumControls::IStaticTextView& view, bool enabled);
void SetSliderEnabled(NSLumControls::ISliderView& view, bool enabled);
void SetUpDownButtonEnabled(NSLumControls::IUpDownButtonView& view, bool enabled);
void SetMenuButtonEnabled(NSLumControls::IMenuButtonView& view, bool enabled);
void SetPopupButtonEnabled(NSLumControls::IPopupButtonView& view, bool enabled);
// An int argument is narrowed to 16 bits without an error: 40000 would arrive as -25536. Check the
// range before converting a vector position.
void SetPopupButtonSelectedIndex(NSLumControls::IPopupButtonView& view, std::int16_t index);
// Has no notify argument, unlike the record setter of a text field. The frame is not an argument
// either, so a longer text may call for measuring and a new frame.
void SetStaticTextViewText(NSLumControls::IStaticTextView& view, const TUTF16String& text);

// The bare pointer keeps nothing alive by its C++ type. Hold the widget's handle for as long as
// the view is in use, since the widget is released with its last handle.
NSLumShell::IView* GetWidgetIView(NSLumControls::IWidgetView& view);
// The typed forms add no behaviour: the widget's interface converts to IWidgetView and the result
// comes back unchanged, failures included. They let the call name the widget kind, and the
// compiler refuses another kind.
inline NSLumShell::IView* GetTextFieldIView(NSLumControls::ITextFieldView& v) { return GetWidgetIView(v); }
inline NSLumShell::IView* GetStaticTextIView(NSLumControls::IStaticTextView& v) { return GetWidgetIView(v); }
inline NSLumShell::IView* GetSliderIView(NSLumControls::ISliderView& v) { return GetWidgetIView(v); }
inline NSLumShell::IView* GetMenuButtonIView(NSLumControls::IMenuButtonView& v) { return GetWidgetIView(v); }
inline NSLumShell::IView* GetButtonGroupIView(NSLumControls::IButtonGroupView& v) {
  return GetWidgetIView(v);
}
// Works for a line as for the other widgets, through the conversion to IWidgetView; a widget kind
// with no typed form can be passed to GetWidgetIView directly.
inline NSLumShell::IView* GetSeparatorLineIView(NSLumControls::ISeparatorLineView& v) {
  return GetWidgetIView(v);
}
// Gives the view that belongs to one page, while GetWidgetIView gives that of the paged widget
// itself. Contents meant for a single page need this one.
NSLumShell::IView* GetPageContentView(NSLumControls::IPagedView& view, std::int16_t page);
// Takes the same page number as GetPageContentView; use both with one number so that view and
// rectangle belong together.
NSCorvane::TRect GetPageContentRect(NSLumControls::IPagedView& view, std::int16_t page);
// The side of a widget that toolbar layouts place.
NSLumControls::ILayoutable* GetWidgetLayoutable(NSLumControls::IWidgetView& view);

// A fixed spacer of toolbar layouts.
class CPadLayoutable final : public NSLumControls::ILayoutable {
 public:
  // Stores both numbers as given, without a range check, so a negative size or pad is kept as it
  // is. The two have the same type and can be swapped unnoticed.
  CPadLayoutable(std::int32_t size, std::int32_t pad) noexcept : fSize(size), fPad(pad) {}
  // Reports through the result code and the record behind outInfo, as the library's interface
  // demands, instead of raising. The caller provides the record.
  NSLumShell::TResult GetLayoutInfo(NSLumControls::TLayoutInfo* outInfo) override;
  // A spacer has nothing to move or draw, so the frame is ignored. It still answers kOK, because a
  // layout treats it like a widget and would take another result for a failure.
  NSLumShell::TResult SetFrame(const NSLumControls::TFrame&) override { return NSLumShell::kOK; }

 private:
  // Both numbers are set in the constructor and have no setter; a different spacing calls for
  // another object.
  std::int32_t fSize;
  std::int32_t fPad;
};

// ---- measuring ----
NSCorvane::TSize MeasureTextField(const TUTF16String& text, std::int32_t widthLimit, std::int32_t sizeCode,
                                  std::int32_t fontCode);
// Takes a whole state record, so an existing widget can be measured by passing what
// GetStaticTextViewState returns, or a text not yet on screen by filling a record first.
NSCorvane::TSize MeasureStaticText(const NSLumControls::TStaticTextState& state, std::int32_t value);
// Takes a frame besides the title and size code; give the one meant for CreateCheckButtonView,
// with the same size code, so that the result applies to that button.
NSCorvane::TSize MeasureCheckButton(const TUTF16String& title, const NSCorvane::TRect& frame,
                                    std::int32_t sizeCode);
// The four values have the same names and order as in CreateMenuButtonView. Pass the same ones to
// both, or the measured size may belong to a differently set up button.
NSCorvane::TSize MeasureMenuButton(const TUTF16String& title, std::int32_t value1, std::int32_t value2,
                                   std::int32_t value3, std::int32_t value4);
// The height may have a fraction, which a frame record drops. Three lines of 13.5 make 40.5 and
// would be stored as 40, so round up before building a frame from it.
float MeasureTextLines(std::int32_t sizeCode, std::int32_t fontCode, std::int32_t lineCount);
// Returns a single number, not a size: the length of the line is the caller's choice and comes
// from the frame.
std::int32_t GetSeparatorLineSize(std::int32_t orientation, std::int32_t sizeCode);
// Asks for an orientation, although CreateSliderView has no such parameter; pass here the
// direction in which the slider's frame will run.
std::int32_t GetSliderSize(std::int32_t orientation, std::int32_t sizeCode);
// Takes no size code, so it answers for the default scroll bar alone. Use it for the narrow side
// of the frame given to CreateScrollBarView.
std::int32_t GetDefaultScrollBarThickness();

}  // namespace NSLumControlsUtils
