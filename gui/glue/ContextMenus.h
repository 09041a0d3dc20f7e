// Context menus of program views: the items pop up at a point of the view's
// window and the chosen one is answered. Shell failures are raised.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "platform/lumshell/LumShell.h"

#include <vector>

namespace NSLumShellGlue {

// The menu opens at the point (window-content coordinates) when atPoint is
// set, else with its checked item over the point. Shortcuts are not shown.
// True with the item's position in outIndex when an item was chosen.
bool TrackPopupMenu(NSLumShell::IView& view, const NSCorvane::TPoint& point, bool atPoint,
                    const std::vector<NSLumShell::TMenuItem>& items, std::int32_t& outIndex);

}  // namespace NSLumShellGlue
