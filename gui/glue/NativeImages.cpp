#include "gui/glue/NativeImages.h"

namespace NSCorvane {

// Until the shell offers its native image service the icon stays as it is:
// the toolbar shows it in its own colours.
NSLumShellUtils::TIconRef MakeTemplateImage(const NSLumShellUtils::TIconRef& icon) { return icon; }

}  // namespace NSCorvane
