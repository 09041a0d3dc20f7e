/*
 * Asks the shell for a standard icon, raises on a failed result, and releases the icon on
 * destruction.
 */
#include "app/dialogs/StandardIcons.h"

#include "foundation/corvane/shell/LumShellUtils.h"

namespace NSSnipora {

TStandardIcon::TStandardIcon(std::int32_t iconID) {
  NSLumShellUtils::CheckLumShellResult(NSLumShellUtils::GetLumShell().GetStandardIcon(iconID, &fIcon));
}

TStandardIcon::~TStandardIcon() {
  if (fIcon) fIcon->Release();
}

}  // namespace NSSnipora
