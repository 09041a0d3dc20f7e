/*
 * Builds a modal window from a nib dialog and steers its cancel keys, close requests and button
 * clicks into two overridable answers, which by default just close it. The flag fClosed is checked
 * before either answer runs, so input that arrives after closing is dropped. The free functions
 * serve popups: they format numbers as item texts, choose the index to preselect and turn the
 * selected index back into a number. Text and number share only their index, so items must come
 * from the same list, in the same order, that is read later.
 */
#include "app/dialogs/SniporaDialog.h"

#include "app/ApplicationResourceIDs.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WidgetEditing.h"
#include "gui/glue/WidgetGlue.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace NSSnipora {

namespace {
std::int32_t Width(const NSCorvane::TResourceID& id) { return NSCorvane::GetDialogSize(id).fWidth; }
std::int32_t Height(const NSCorvane::TResourceID& id) { return NSCorvane::GetDialogSize(id).fHeight; }
}  // namespace

CSniporaModalDialog::CSniporaModalDialog(NSLumShell::IModalDialog* dialog,
                                         const NSCorvane::TResourceID& nibDialog)
    : CABCModalDialog(dialog, Width(nibDialog), Height(nibDialog), NSCorvane::GetDialogTitle(nibDialog)),
      fDescription(NSCorvane::GetDialogResource(nibDialog)) {
  const NSCorvane::TRect bounds = GetRootView().GetBounds();
  fOrigin = NSCorvane::TPoint(bounds.left, bounds.top);
}

NSCorvane::TDialogControl CSniporaModalDialog::GetControl(std::int32_t controlID) const {
  return fDescription.GetControl(controlID);
}

void CSniporaModalDialog::Close() {
  if (fClosed) return;
  // Set before the base closes, so a call that comes back into this object meanwhile finds it
  // closed and does nothing.
  fClosed = true;
  CABCModalDialog::Close();
}

bool CSniporaModalDialog::KeyDown(const NSLumShell::TKeyEvent& event) {
  // A cancel key counts as handled even when the dialog is already closed; other keys are left to
  // the caller.
  if (!NSLumShellUtils::IsCancelKeyEvent(event)) return false;
  if (!fClosed) CancelByUser();
  return true;
}

void CSniporaModalDialog::CloseRequested(std::int32_t) {
  if (!fClosed) CancelByUser();
}

NSLumShell::TResult CSniporaModalDialog::AnswerButtonClick(const NSLumControls::IPushButtonView* view,
                                                           const NSLumControls::IPushButtonView* ok,
                                                           const NSLumControls::IPushButtonView* cancel) {
  return NSLumControlsUtils::AnswerWidgetCallback([&] {
    // With view known to be non-null, a null ok or cancel can match nothing.
    if (fClosed || view == nullptr) return;
    if (view == ok)
      OKByUser();
    else if (view == cancel)
      CancelByUser();
  });
}

NSLumShell::TResult AnswerTrackAsClick(std::int32_t* outTrack) noexcept {
  if (outTrack) *outTrack = NSLumControls::kTrackClick;
  return NSLumShell::kOK;
}

TUTF16String FormatSampleRateItem(std::int32_t rate) {
  return NSTextPackageUtils::ReplacePlaceholders(
      NSLumShellUtils::GetResourceString(GetApplicationStringID(954)),
      {NSTextPackageUtils::FormatLocalizedInt64(rate, NSTextPackageUtils::kUseGroupingSeparators)});
}

std::vector<TUTF16String> FormatIntegerItems(const std::vector<std::int32_t>& values) {
  std::vector<TUTF16String> items;
  items.reserve(values.size());
  for (std::int32_t value : values)
    items.push_back(
        NSTextPackageUtils::FormatLocalizedInt64(value, NSTextPackageUtils::kUseGroupingSeparators));
  return items;
}

std::vector<TUTF16String> FormatSampleRateItems(const std::vector<std::int32_t>& rates) {
  std::vector<TUTF16String> items;
  items.reserve(rates.size());
  for (std::int32_t rate : rates) items.push_back(FormatSampleRateItem(rate));
  return items;
}

namespace {
std::int16_t ToIndex(std::size_t index) {
  // 32767 is the last index that fits; 32768 would turn negative in the cast.
  if (index > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
    throw std::out_of_range("list too long for a popup");
  return static_cast<std::int16_t>(index);
}
}  // namespace

std::int16_t FindEntryOr(const std::vector<std::int32_t>& list, std::int32_t value, std::int16_t fallback) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == value) return ToIndex(i);
  // A fallback outside the list is replaced by 0 and not raised: for {16, 24}, a fallback of 5
  // gives 0.
  if (fallback < 0 || static_cast<std::size_t>(fallback) >= list.size()) return 0;
  return fallback;
}

std::int16_t FindNearestEntry(const std::vector<std::int32_t>& list, std::int32_t value) {
  std::size_t best = 0;
  std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::int64_t distance = std::llabs(static_cast<std::int64_t>(list[i]) - value);
    // Strictly smaller keeps the earlier entry on a tie: for 20 in {16, 24} both are 4 away, and
    // index 0 stays.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return ToIndex(best);
}

std::int32_t GetSelectedEntry(NSLumControls::IPopupButtonView& popup, const std::vector<std::int32_t>& list) {
  const std::int16_t index = NSLumControlsUtils::GetPopupButtonViewState(popup).selected;
  // A negative index is caught before the cast; one past the end is left to at(), which raises the
  // same type.
  if (index < 0) throw std::out_of_range("no entry selected");
  return list.at(static_cast<std::size_t>(index));
}

}  // namespace NSSnipora
