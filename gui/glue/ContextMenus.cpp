/*
 * Shows a context menu through the shell: it clears the shortcuts in a copy of the items, looks up
 * the view's window, converts the point to whole numbers and reports whether an item was chosen.
 */
#include "gui/glue/ContextMenus.h"

#include "foundation/corvane/shell/LumShellUtils.h"

#include <algorithm>
#include <cmath>

namespace NSLumShellGlue {

namespace {
// Casting NaN or a float beyond the int32 range is undefined, so NaN gives 0 and the rest is
// clamped: 3e9 becomes 2147483520.
std::int32_t ToInt(float value) {
  if (std::isnan(value)) return 0;
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  return static_cast<std::int32_t>(std::clamp(value, -kLimit, kLimit));
}
}  // namespace

bool TrackPopupMenu(NSLumShell::IView& view, const NSCorvane::TPoint& point, bool atPoint,
                    const std::vector<NSLumShell::TMenuItem>& items, std::int32_t& outIndex) {
  std::vector<NSLumShell::TMenuItem> shown = items;
  for (NSLumShell::TMenuItem& item : shown) item.shortcut = NSLumShell::TShortcut{};
  NSLumShell::IWindow* window = nullptr;
  NSLumShellUtils::CheckLumShellResult(view.GetWindow(&window));
  std::int32_t chosen = 0;
  NSLumShellUtils::CheckLumShellResult(NSLumShellUtils::GetLumShell().TrackPopupMenu(
      shown.empty() ? nullptr : shown.data(), static_cast<std::int32_t>(shown.size()), window, ToInt(point.x),
      ToInt(point.y), atPoint ? NSLumShell::kPopupMenuAtPoint : NSLumShell::kPopupMenuOverItem, &outIndex,
      &chosen));
  return chosen == 1;
}

}  // namespace NSLumShellGlue
