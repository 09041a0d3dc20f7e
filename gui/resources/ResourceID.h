// The resource ids moved below their users, to foundation/resources; this
// name stays for code written against the old place.
#pragma once

#include "foundation/resources/ResourceID.h"
