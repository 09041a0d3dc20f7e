/*
 * Lets the user turn output channels on and off in pairs, working on a copy until the dialog
 * closes. RunSelectActiveChannelDialog makes the copy and hands the dialog pointers to it and to
 * an answer flag; the flag decides whether the copy or the original list is returned. The
 * constructor creates a check box for each pair, and LayOutRows places them by the scroll bar's
 * value, sets their check states and enables OK. It therefore has to run after each change to the
 * flags or the scroll value, as Toggled and ScrollAction make sure.
 */
#include "app/dialogs/SelectActiveChannelDialog.h"

#include <algorithm>
#include <cmath>

#include "gui/glue/DialogMenuIDs.h"
#include "gui/glue/WidgetEditing.h"

namespace NSSnipora {

using namespace NSLumControlsUtils;
using NSLumShell::kOK;
using NSLumShell::TResult;

namespace {

// Rows outside the visible range are moved down here instead of being destroyed, so a row keeps
// its index in fCheckBoxes.
constexpr float kHiddenRowTop = 10000;

// Names count from 1, so row 0 becomes "Channel checkbox 1". The number is formatted for the
// locale, and a grouping separator outside ASCII, such as a no-break space, turns into a question
// mark.
std::string RowName(std::size_t row) {
  const TUTF16String number = NSTextPackageUtils::FormatLocalizedInt64(
      static_cast<std::int64_t>(row) + 1, NSTextPackageUtils::kUseGroupingSeparators);
  std::string name = "Channel checkbox ";
  for (char16_t unit : number) name.push_back(unit < 128 ? static_cast<char>(unit) : '?');
  return name;
}

NSCorvane::TRect Moved(const NSCorvane::TDialogControl& control, const NSCorvane::TPoint& origin) {
  NSCorvane::TRect rect = control.GetBounds();
  rect.Offset(origin.x, origin.y);
  return rect;
}

}  // namespace

// The names are copied, but fActiveOutputs and fAnswer stay pointers to the caller's data, which
// has to outlive the dialog.
CSelectActiveChannelDialog::CSelectActiveChannelDialog(NSLumShell::IModalDialog* dialog,
                                                       const CSelectActiveChannelDialogData& data)
    : CSniporaModalDialog(dialog, kChannelSelectDialogID),
      fActiveOutputs(data.fActiveOutputs),
      fAnswer(data.fAnswer),
      fChannelNames(data.fChannelNames) {
  NSLumShellGlue::CABCView& root = GetRootView();
  const NSCorvane::TPoint& origin = GetControlOrigin();
  fOK = CreatePushButtonViewFromControl(root, origin, GetControl(1), this, TUTF16String(),
                                        NSLumControls::kRoleOK, 0, "fOK");
  fCancel = CreatePushButtonViewFromControl(root, origin, GetControl(2), this, TUTF16String(),
                                            NSLumControls::kRoleCancel, 0, "fCancel");
  const NSCorvane::TDialogControl list = GetControl(3);
  const NSCorvane::TRect listFrame = Moved(list, origin);
  fListBoxFrameView =
      NSLumShellGlue::MakeSharedView(new CListBoxFrameView(root, listFrame, "fListBoxFrameView"));

  // A measured height of 0 would make every row the same place and no row fit.
  fRowHeight = std::max(
      1.0f, MeasureCheckButton(u"Random title!", NSCorvane::TRect(), NSLumControls::kSizeNormal).height);
  // The cast drops the fraction, so a row that fits only in part is not counted: a height of 100
  // with rows of 18 gives 5.
  fVisibleRows = static_cast<std::int32_t>(list.GetBounds().GetHeight() / fRowHeight);
  fFirstRowTop = listFrame.top;

  const std::size_t channels = fActiveOutputs ? fActiveOutputs->size() : 0;
  // Rounds up so an odd last channel gets its own row: 5 channels give 3 rows, the third for
  // channel index 4 alone.
  const std::size_t rows = (channels + 1) / 2;
  // A channel without an entry in the name list gets an empty name instead of reading past its
  // end.
  const auto name = [&](std::size_t channel) {
    return channel < fChannelNames.size() ? fChannelNames[channel] : TUTF16String();
  };
  for (std::size_t row = 0; row < rows; ++row) {
    // The list control's title is the pattern for a pair of names; a single last channel shows its
    // name alone.
    const TUTF16String title =
        2 * row + 1 < channels
            ? NSTextPackageUtils::ReplacePlaceholders(list.GetTitle(), {name(2 * row), name(2 * row + 1)})
            : name(2 * row);
    const float top = fFirstRowTop + static_cast<float>(row) * fRowHeight;
    const NSCorvane::TRect frame(listFrame.left, top, listFrame.right, top + fRowHeight);
    fCheckBoxes.push_back(CreateCheckButtonView(*fListBoxFrameView, frame, this, title, TUTF16String(),
                                                NSLumControls::kSizeNormal, 96, 0, 96, RowName(row).c_str()));
  }

  NSCorvane::TRect barFrame = Moved(GetControl(4), origin);
  // The width comes from the default scroll bar thickness, not from the control in the resource.
  barFrame.right = barFrame.left + static_cast<float>(GetDefaultScrollBarThickness());
  const auto rowCount = static_cast<std::int32_t>(rows);
  fScrollBar = CreateScrollBarView(root, barFrame, this, NSLumControls::kSizeNormal, 0, rowCount,
                                   std::min(rowCount, fVisibleRows), 0, "fScrollBar");
  // When all rows fit there is nothing to scroll, so the bar is disabled.
  if (fVisibleRows >= rowCount) {
    NSLumControls::TScrollBarState state = GetScrollBarViewState(*fScrollBar);
    state.enabled = 0;
    SetScrollBarViewState(*fScrollBar, state);
  }
  // Has to come last, since it reads the scroll bar and updates the check boxes and the OK button.
  LayOutRows();
}

std::int32_t CSelectActiveChannelDialog::GetRowState(std::size_t row) const {
  const std::vector<bool>& active = *fActiveOutputs;
  const bool first = active[2 * row];
  // A single last channel counts as its own partner, so its row is 1 or 0 and never the mixed
  // state 2.
  const bool second = 2 * row + 1 < active.size() ? static_cast<bool>(active[2 * row + 1]) : first;
  return first && second ? 1 : (first || second ? 2 : 0);
}

void CSelectActiveChannelDialog::LayOutRows() {
  const std::int32_t first = std::max(0, GetScrollBarViewState(*fScrollBar).value);
  for (std::size_t row = 0; row < fCheckBoxes.size(); ++row) {
    const auto index = static_cast<std::int32_t>(row);
    // With first at 2 and 5 visible rows, rows 2 to 6 are shown and row 2 sits at fFirstRowTop.
    const bool visible = index >= first && index < first + fVisibleRows;
    const float top = visible ? fFirstRowTop + static_cast<float>(index - first) * fRowHeight : kHiddenRowTop;
    NSLumControls::TCheckButtonState state = GetCheckButtonViewState(*fCheckBoxes[row]);
    // Both edges move by the same whole number, which keeps the row's height; the cast drops any
    // fraction.
    const auto shift = static_cast<std::int32_t>(top - static_cast<float>(state.frame.top));
    state.frame.top += shift;
    state.frame.bottom += shift;
    state.checkState = GetRowState(row);
    SetCheckButtonViewState(*fCheckBoxes[row], state);
  }
  // OK is enabled only while at least one channel is on, so an empty selection cannot be confirmed
  // with the button.
  const bool any = std::find(fActiveOutputs->begin(), fActiveOutputs->end(), true) != fActiveOutputs->end();
  SetPushButtonEnabled(*fOK, any);
}

TResult CSelectActiveChannelDialog::QueryTrack(NSLumControls::IPushButtonView*, std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
TResult CSelectActiveChannelDialog::QueryTrack(NSLumControls::ICheckButtonView*, std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
TResult CSelectActiveChannelDialog::QueryTrack(NSLumControls::IScrollBarView*, std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}

// The answer is stored before Close, so it is in place when closing begins.
void CSelectActiveChannelDialog::Answer(bool ok) {
  if (fAnswer) *fAnswer = ok;
  Close();
}

TResult CSelectActiveChannelDialog::Clicked(NSLumControls::IPushButtonView* view) {
  return AnswerButtonClick(view, fOK.get(), fCancel.get());
}

// The new value comes from the stored flags, not from the check box. A mixed pair has state 2, so
// a click turns both channels off; the next click turns both on. LayOutRows then writes the
// resulting state back to the widget.
TResult CSelectActiveChannelDialog::Toggled(NSLumControls::ICheckButtonView* view) {
  return AnswerWidgetCallback([&] {
    for (std::size_t row = 0; row < fCheckBoxes.size(); ++row) {
      if (fCheckBoxes[row].get() != view) continue;
      // Checking a pair turns both its channels on, unchecking both off.
      const bool on = GetRowState(row) == 0;
      (*fActiveOutputs)[2 * row] = on;
      if (2 * row + 1 < fActiveOutputs->size()) (*fActiveOutputs)[2 * row + 1] = on;
      LayOutRows();
      return;
    }
  });
}

TResult CSelectActiveChannelDialog::ScrollAction(NSLumControls::IScrollBarView* view, std::int32_t part,
                                                 std::int32_t amount) {
  return AnswerWidgetCallback([&] {
    if (view != fScrollBar.get()) return;
    NSLumControls::TScrollBarState state = GetScrollBarViewState(*fScrollBar);
    // Worked out in 64 bits, because five times a 32-bit amount, added to the old value, could
    // overflow 32 bits.
    std::int64_t value = state.value;
    switch (part) {
      case NSLumControls::kScrollPageUp: value -= 5 * static_cast<std::int64_t>(amount); break;
      case NSLumControls::kScrollPageDown: value += 5 * static_cast<std::int64_t>(amount); break;
      case NSLumControls::kScrollStepUp: value -= amount; break;
      case NSLumControls::kScrollStepDown: value += amount; break;
      case NSLumControls::kScrollThumb: value = amount; break;
      default: value = 0; break;
    }
    // The upper limit is applied first and zero last. With a range of 8, a value of 12 becomes 7;
    // with no rows the limit is -1, which the next line raises to 0.
    value = std::min<std::int64_t>(value, static_cast<std::int64_t>(state.range) - 1);
    state.value = static_cast<std::int32_t>(std::max<std::int64_t>(value, 0));
    // The bar must hold the new value before LayOutRows runs, because that is where it reads the
    // first row from.
    SetScrollBarViewState(*fScrollBar, state);
    LayOutRows();
  });
}

std::vector<bool> RunSelectActiveChannelDialog(const std::vector<bool>& activeOutputs,
                                               const std::vector<TUTF16String>& channelNames) {
  std::vector<bool> working = activeOutputs;
  // Starts as false, so a run that never reaches Answer counts as cancelled.
  bool answer = false;
  CSelectActiveChannelDialogData data;
  data.fActiveOutputs = &working;
  data.fChannelNames = channelNames;
  data.fAnswer = &answer;
  // The data record points at local variables, which works because the modal run ends before this
  // function returns.
  NSLumShellGlue::RunModalDialog<CSelectActiveChannelDialog>(nullptr, NSLumShell::kModalRunUntilClosed, 0,
                                                             data);
  return answer ? working : activeOutputs;
}

}  // namespace NSSnipora
