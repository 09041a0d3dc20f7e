// What the document and its operations ask of the application: the general
// preferences that shape a newly opened loop and its exports, and the dialog
// that asks for a loop length when a command needs one. The application owns
// the one preferences object and installs the dialog at start-up; until it
// has done so the preferences keep their defaults and the dialog answers as
// if the user had cancelled.
#pragma once

#include <cstdint>

#include "foundation/corvane/TextPackage.h"

namespace NSSnipora {

class CPreferences {
 public:
  CPreferences() = default;
  virtual ~CPreferences() = default;
  CPreferences(const CPreferences&) = default;
  CPreferences& operator=(const CPreferences&) = default;

  // A newly opened loop gets a length of one bar.
  bool GetDefaultBarsToOne() const { return fDefaultBarsToOne; }
  void SetDefaultBarsToOne(bool on) { fDefaultBarsToOne = on; }
  // An export or copy of the loop as one sample holds only the loop range.
  bool GetCropToLoopWhenTransmitAsOneSample() const { return fCropToLoopWhenTransmitAsOneSample; }
  void SetCropToLoopWhenTransmitAsOneSample(bool on) { fCropToLoopWhenTransmitAsOneSample = on; }
  // Appended to the base of the document's name for a MIDI export.
  TUTF16String GetMIDIFileExtension() const { return fMIDIFileExtension; }
  void SetMIDIFileExtension(const TUTF16String& extension) { fMIDIFileExtension = extension; }

 private:
  bool fDefaultBarsToOne = false;
  bool fCropToLoopWhenTransmitAsOneSample = true;
  TUTF16String fMIDIFileExtension = u".mid";
};

// The application's preferences; exists for the whole process.
CPreferences& GetPreferences();

// Runs the no-length-specified dialog application-modally with *bars as the
// preset count: true when the user confirmed (the count is then in *bars),
// false when the user cancelled.
bool RunNoLengthSpecifiedDialog(std::int32_t* bars);

// The application installs the dialog's runner; null uninstalls it.
using TNoLengthSpecifiedDialogRunner = bool (*)(std::int32_t* bars);
void SetNoLengthSpecifiedDialogRunner(TNoLengthSpecifiedDialogRunner runner);

}  // namespace NSSnipora
