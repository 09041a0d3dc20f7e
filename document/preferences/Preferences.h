// The application's settings in memory: the options of the preferences
// dialog's General page, the last choices of the export-settings,
// convert-to-mono and convert-sample-format dialogs, a few counters, and the
// objects that want to hear about changes. One model exists while the
// application runs; the preferences file fills it at start and stores it at
// shut-down. The audio device's settings are kept by the card manager.
// The document reads its options here too, and asks through
// RunNoLengthSpecifiedDialog for a loop length. Shell thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/corvane/TextPackage.h"

namespace NSSnipora {

class IPreferencesListener {
 public:
  // A setting that changes only how things are shown.
  virtual void DisplayPreferencesChanged() = 0;
  // Any other setting.
  virtual void PreferencesChanged() = 0;

 protected:
  ~IPreferencesListener() = default;
};

class CPreferences {
 public:
  CPreferences();
  // A copy takes the listeners too (tests put a fresh model in place).
  CPreferences(const CPreferences&) = default;
  CPreferences& operator=(const CPreferences&) = default;

  // Display notification.
  std::int32_t GetHorizontalRulerUnits() const { return fHorizontalRulerUnits; }
  void SetHorizontalRulerUnits(std::int32_t units);
  bool GetViewStereoFilesAsSumOfLR() const { return fViewStereoFilesAsSumOfLR; }
  void SetViewStereoFilesAsSumOfLR(bool value);

  // Notification.
  bool GetDefaultBarsToOne() const { return fDefaultBarsToOne; }
  void SetDefaultBarsToOne(bool value);
  bool GetAlwaysMoveLeftLocatorToFirstSlice() const { return fAlwaysMoveLeftLocatorToFirstSlice; }
  void SetAlwaysMoveLeftLocatorToFirstSlice(bool value);
  bool GetCropToLoopWhenTransmitAsOneSample() const { return fCropToLoopWhenTransmitAsOneSample; }
  void SetCropToLoopWhenTransmitAsOneSample(bool value);
  bool GetFollowPlaybackPosition() const { return fFollowPlaybackPosition; }
  void SetFollowPlaybackPosition(bool value);

  // No notification.
  bool GetReservedGeneralFlag() const { return fReservedGeneralFlag; }
  void SetReservedGeneralFlag(bool value);
  const TUTF16String& GetLastExportExtension() const { return fLastExportExtension; }
  void SetLastExportExtension(const TUTF16String& extension) { fLastExportExtension = extension; }
  // The extension the export proposes; the same text as the last export
  // extension.
  TUTF16String GetMIDIFileExtension() const { return fLastExportExtension; }
  void SetMIDIFileExtension(const TUTF16String& extension) { fLastExportExtension = extension; }
  std::int32_t GetExportSampleRate() const { return fExportSampleRate; }
  void SetExportSampleRate(std::int32_t rate) { fExportSampleRate = rate; }
  std::int32_t GetExportBitDepth() const { return fExportBitDepth; }
  void SetExportBitDepth(std::int32_t depth) { fExportBitDepth = depth; }
  bool GetExportMIDIFileWithSameName() const { return fExportMIDIFileWithSameName; }
  void SetExportMIDIFileWithSameName(bool value) { fExportMIDIFileWithSameName = value; }
  std::int32_t GetReminderCount1() const { return fReminderCount[0]; }
  void SetReminderCount1(std::int32_t count) { fReminderCount[0] = count; }
  std::int32_t GetReminderCount2() const { return fReminderCount[1]; }
  void SetReminderCount2(std::int32_t count) { fReminderCount[1] = count; }
  std::int32_t GetReminderCount3() const { return fReminderCount[2]; }
  void SetReminderCount3(std::int32_t count) { fReminderCount[2] = count; }
  std::int32_t GetReminderCount4() const { return fReminderCount[3]; }
  void SetReminderCount4(std::int32_t count) { fReminderCount[3] = count; }
  std::int32_t GetConvertToMonoMixType() const { return fConvertToMonoMixType; }
  void SetConvertToMonoMixType(std::int32_t mixType) { fConvertToMonoMixType = mixType; }
  std::int32_t GetConvertSampleRate() const { return fConvertSampleRate; }
  void SetConvertSampleRate(std::int32_t rate);
  std::int32_t GetConvertBitDepth() const { return fConvertBitDepth; }
  void SetConvertBitDepth(std::int32_t depth);

  // True while reminder count 3 was above 0, which it then counts down.
  bool ConsumeNoLoopLengthReminder();

  // No duplicate check: a listener added twice is told twice.
  void AddListener(IPreferencesListener* listener);
  // Removes the first entry of the listener; an absent one is ignored.
  void RemoveListener(IPreferencesListener* listener);

 private:
  void NotifyChanged();
  void NotifyDisplayChanged();

  std::int32_t fHorizontalRulerUnits = 0;
  bool fViewStereoFilesAsSumOfLR = false;
  bool fDefaultBarsToOne = false;
  bool fAlwaysMoveLeftLocatorToFirstSlice = false;
  bool fCropToLoopWhenTransmitAsOneSample = false;
  bool fFollowPlaybackPosition = true;
  bool fReservedGeneralFlag = true;
  TUTF16String fLastExportExtension;
  std::int32_t fExportSampleRate = 44100;
  std::int32_t fExportBitDepth = 16;
  bool fExportMIDIFileWithSameName = false;
  std::int32_t fReminderCount[4] = {5, 5, 5, 5};
  std::int32_t fConvertToMonoMixType = 2;
  std::int32_t fConvertSampleRate = 44100;
  std::int32_t fConvertBitDepth = 16;
  std::vector<IPreferencesListener*> fListeners;
};

// The one model: created once at start with the defaults, destroyed at
// shut-down (listeners are not told).
void CreatePreferences();
// The model; code that runs without the application (the document's tests)
// finds one with the defaults, made on first use.
CPreferences& GetPreferences();
bool HasPreferences() noexcept;
void DestroyPreferences() noexcept;

// Flips the follow-playback option; listeners hear PreferencesChanged.
void ToggleFollowPlaybackPreference();

// Runs the no-length-specified dialog application-modally with *bars as the
// preset count: true when the user confirmed (the count is then in *bars),
// false when the user cancelled.
bool RunNoLengthSpecifiedDialog(std::int32_t* bars);

// The application installs the dialog's runner; null uninstalls it.
using TNoLengthSpecifiedDialogRunner = bool (*)(std::int32_t* bars);
void SetNoLengthSpecifiedDialogRunner(TNoLengthSpecifiedDialogRunner runner);

}  // namespace NSSnipora
