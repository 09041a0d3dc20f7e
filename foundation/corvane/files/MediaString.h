// The length-prefixed text of the slice-loop files: an old form of
// Windows-1252 bytes, and a new form of UTF-8 bytes behind a version of its
// own. Only read; nothing writes this form.
#pragma once

#include "foundation/corvane/TextPackage.h"

namespace NSCorvane {

class CMedia;

// Reads at the media's position, which ends after the text. A length past
// the media's end raises XFormatViolation; a new form whose version is not
// 1.x raises XUnsupportedFormat.
TUTF16String ReadMediaString(CMedia& media);

}  // namespace NSCorvane
