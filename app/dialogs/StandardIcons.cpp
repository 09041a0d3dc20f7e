// Until the shell offers its standard icons, the widget shows none.
#include "app/dialogs/StandardIcons.h"

namespace NSSnipora {

TStandardIcon::TStandardIcon(std::int32_t) {}

TStandardIcon::~TStandardIcon() {
  if (fIcon) fIcon->Release();
}

}  // namespace NSSnipora
