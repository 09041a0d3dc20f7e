// Tests' stand-in for the application's services: preferences set per test
// and a scripted answer of the no-length-specified dialog. Restores the
// defaults when it goes.
#pragma once

#include <cstdint>

#include "document/preferences/Preferences.h"

namespace NSSniporaTesting {

class CApplicationServicesFake {
 public:
  CApplicationServicesFake() {
    NSSnipora::GetPreferences() = NSSnipora::CPreferences();
    Answer() = kCancel;
    Asked() = 0;
    NSSnipora::SetNoLengthSpecifiedDialogRunner(&Run);
  }
  ~CApplicationServicesFake() {
    NSSnipora::SetNoLengthSpecifiedDialogRunner(nullptr);
    NSSnipora::GetPreferences() = NSSnipora::CPreferences();
  }
  CApplicationServicesFake(const CApplicationServicesFake&) = delete;
  CApplicationServicesFake& operator=(const CApplicationServicesFake&) = delete;

  static constexpr std::int32_t kCancel = -1;

  NSSnipora::CPreferences& Preferences() { return NSSnipora::GetPreferences(); }
  // The bar count the person enters, or kCancel.
  void SetNoLengthAnswer(std::int32_t bars) { Answer() = bars; }
  int GetNoLengthDialogCount() const { return Asked(); }

 private:
  static std::int32_t& Answer() {
    static std::int32_t answer = kCancel;
    return answer;
  }
  static int& Asked() {
    static int asked = 0;
    return asked;
  }
  static bool Run(std::int32_t* bars) {
    ++Asked();
    if (Answer() == kCancel) return false;
    *bars = Answer();
    return true;
  }
};

}  // namespace NSSniporaTesting
