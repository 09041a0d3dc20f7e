// The application's own target-object type names (group 2 of the packed
// failure codes), in the order the packed codes index them.
#pragma once

#include "foundation/vorlith/ExceptionBodies.h"

// The table's first entry and its count (12); the table lives for the whole
// process.
NSVorlith::TTargetTypeNameTable GetApplicationTargetNames() noexcept;
