/*
 * Holds the single settings model and tells its listeners about changes. Setters that notify first
 * compare with the stored value, then store, then call the listeners, who therefore read the new
 * value from the model. Display settings and the other notifying settings go to separate
 * callbacks. The dialog runner is a plain function pointer kept outside the model, so replacing or
 * destroying the model leaves it installed.
 */
#include "document/preferences/Preferences.h"

#include <algorithm>
#include <memory>

#include "document/soundfiles/FileKinds.h"
#include "foundation/corvane/files/LumStoreSupport.h"

namespace NSSnipora {
namespace {
std::unique_ptr<CPreferences> gPreferences;
TNoLengthSpecifiedDialogRunner gNoLengthRunner = nullptr;
}  // namespace

// The default follows the extension list of the MIDI file type, so a change to that list changes
// it too.
CPreferences::CPreferences()
    : fLastExportExtension(NSLumStoreSupport::GetFirstExtension(GetMIDIFileType())) {}

void CPreferences::NotifyChanged() {
  // A listener may remove itself while it is told; the copy keeps the walk safe.
  const std::vector<IPreferencesListener*> listeners = fListeners;
  // A listener removed during the walk is still called from the copy, so it must stay alive until
  // the walk ends; one added meanwhile hears only the next change.
  for (IPreferencesListener* listener : listeners) {
    try {
      listener->PreferencesChanged();
    } catch (...) {
      // One listener's failure must not keep the others uninformed.
    }
  }
}

void CPreferences::NotifyDisplayChanged() {
  const std::vector<IPreferencesListener*> listeners = fListeners;
  for (IPreferencesListener* listener : listeners) {
    try {
      listener->DisplayPreferencesChanged();
    } catch (...) {
    }
  }
}

void CPreferences::SetHorizontalRulerUnits(std::int32_t units) {
  // Storing an equal value tells nobody, which also ends the recursion if a listener sets the same
  // value again.
  if (units == fHorizontalRulerUnits) return;
  fHorizontalRulerUnits = units;
  NotifyDisplayChanged();
}

void CPreferences::SetViewStereoFilesAsSumOfLR(bool value) {
  if (value == fViewStereoFilesAsSumOfLR) return;
  fViewStereoFilesAsSumOfLR = value;
  NotifyDisplayChanged();
}

void CPreferences::SetDefaultBarsToOne(bool value) {
  if (value == fDefaultBarsToOne) return;
  fDefaultBarsToOne = value;
  NotifyChanged();
}

void CPreferences::SetAlwaysMoveLeftLocatorToFirstSlice(bool value) {
  if (value == fAlwaysMoveLeftLocatorToFirstSlice) return;
  fAlwaysMoveLeftLocatorToFirstSlice = value;
  NotifyChanged();
}

void CPreferences::SetCropToLoopWhenTransmitAsOneSample(bool value) {
  if (value == fCropToLoopWhenTransmitAsOneSample) return;
  fCropToLoopWhenTransmitAsOneSample = value;
  NotifyChanged();
}

void CPreferences::SetFollowPlaybackPosition(bool value) {
  if (value == fFollowPlaybackPosition) return;
  fFollowPlaybackPosition = value;
  NotifyChanged();
}

void CPreferences::SetReservedGeneralFlag(bool value) { fReservedGeneralFlag = value; }
void CPreferences::SetConvertSampleRate(std::int32_t rate) { fConvertSampleRate = rate; }
void CPreferences::SetConvertBitDepth(std::int32_t depth) { fConvertBitDepth = depth; }

// With the initial count of 5, five calls return true and the sixth returns false; the count is
// never taken below 0 here.
bool CPreferences::ConsumeNoLoopLengthReminder() {
  if (fReminderCount[2] <= 0) return false;
  --fReminderCount[2];
  return true;
}

// Only the pointer is kept, so a listener must remove itself before it is destroyed.
void CPreferences::AddListener(IPreferencesListener* listener) { fListeners.push_back(listener); }

void CPreferences::RemoveListener(IPreferencesListener* listener) {
  const auto found = std::find(fListeners.begin(), fListeners.end(), listener);
  if (found != fListeners.end()) fListeners.erase(found);
}

void CreatePreferences() { gPreferences = std::make_unique<CPreferences>(); }

CPreferences& GetPreferences() {
  // Also applies after DestroyPreferences: a late call builds a new model with defaults and no
  // listeners. Use HasPreferences to test without creating one.
  if (!gPreferences) CreatePreferences();
  return *gPreferences;
}

bool HasPreferences() noexcept { return gPreferences != nullptr; }

void DestroyPreferences() noexcept { gPreferences.reset(); }

void ToggleFollowPlaybackPreference() {
  CPreferences& preferences = GetPreferences();
  preferences.SetFollowPlaybackPosition(!preferences.GetFollowPlaybackPosition());
}

bool RunNoLengthSpecifiedDialog(std::int32_t* bars) {
  // With no runner installed the caller gets the same answer as for a cancelled dialog, and *bars
  // stays untouched.
  if (bars == nullptr || gNoLengthRunner == nullptr) return false;
  return gNoLengthRunner(bars);
}

void SetNoLengthSpecifiedDialogRunner(TNoLengthSpecifiedDialogRunner runner) { gNoLengthRunner = runner; }

}  // namespace NSSnipora
