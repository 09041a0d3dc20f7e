// The preferences model moved below the document, to document/preferences;
// this name stays for code written against the old place.
#pragma once

#include "document/preferences/Preferences.h"
