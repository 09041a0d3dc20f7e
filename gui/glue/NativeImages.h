// Shell icons as the native toolbar draws them: a template image is drawn by
// the system in the theme's text colour through the icon's alpha, so it
// follows the theme and the disabled state.
#pragma once

#include "gui/glue/ShellUtilities.h"

namespace NSCorvane {

// A new icon: the icon made a template image through the shell's native
// image service. A step the shell refuses raises its exception.
NSLumShellUtils::TIconRef MakeTemplateImage(const NSLumShellUtils::TIconRef& icon);

}  // namespace NSCorvane
