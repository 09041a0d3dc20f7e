// Menus described by resource texts: tokens separated by ";", the first the
// menu text's title; "+Menu+Label" puts an item in a menu, "-" is a
// separator, "#" introduces the shortcut (an optional modifier digit, then
// the key) and "=" the command id. Parsed menus are kept per resource id
// until the program ends.
#pragma once

#include "foundation/corvane/TextPackage.h"
#include "foundation/resources/ResourceID.h"
#include "platform/lumshell/LumShell.h"

#include <cstddef>
#include <vector>

namespace NSLumShellUtils {

struct TMenuDescription {
  std::vector<NSLumShell::TMenuItem> fItems;
  TUTF16String fTitle;
};

// The next token from position on (up to ";" or the end) without its leading
// blanks, tabs and line breaks; the position moves past the ";".
TUTF16String NextMenuToken(const TUTF16String& text, std::size_t& position);
// Shortcuts are made through the open shell.
std::vector<NSLumShell::TMenuItem> ParseMenuText(const TUTF16String& text, TUTF16String& outTitle);
std::vector<NSLumShell::TMenuItem> LoadMenusFromResource(const NSCorvane::TResourceID& id,
                                                         TUTF16String& outTitle);
std::vector<NSLumShell::TMenuItem> LoadMenus(const NSCorvane::TResourceID& id);

}  // namespace NSLumShellUtils
