// The tests' stand-in of the application's services moved below the
// document, to document/preferences/testing; this name stays for tests
// written against the old place.
#pragma once

#include "document/preferences/testing/ApplicationServicesFake.h"
