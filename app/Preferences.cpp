/*
 * Holds the one preferences object, made on first use, and a replaceable dialog function; without
 * a runner, or without a place for the bars, the dialog call answers false.
 */
#include "app/Preferences.h"

namespace NSSnipora {

namespace {
TNoLengthSpecifiedDialogRunner gNoLengthRunner = nullptr;
}  // namespace

CPreferences& GetPreferences() {
  static CPreferences preferences;
  return preferences;
}

bool RunNoLengthSpecifiedDialog(std::int32_t* bars) {
  if (bars == nullptr || gNoLengthRunner == nullptr) return false;
  return gNoLengthRunner(bars);
}

void SetNoLengthSpecifiedDialogRunner(TNoLengthSpecifiedDialogRunner runner) { gNoLengthRunner = runner; }

}  // namespace NSSnipora
