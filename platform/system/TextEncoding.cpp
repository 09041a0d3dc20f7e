/*
 * Names the application's narrow encoding, the same whatever the user's locale.
 */
#include "platform/system/TextEncoding.h"

namespace NSLumSystem {

TTextEncoding GetApplicationTextEncoding() { return TTextEncoding::kWindowsLatin1; }

}  // namespace NSLumSystem
