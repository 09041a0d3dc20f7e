// The alert that ends a start-up that cannot go on (a library that does not
// open, an unexpected failure before the shell runs). It always goes to
// standard error; a GUI layer may add a presenter that also shows it in a
// blocking message box when a display can be opened.
#pragma once

#include <functional>
#include <string>

namespace NSLumSystem {

struct TFatalAlert {
  std::string fTitle;       // UTF-8; window title where the presenter has one
  std::string fHeader;      // UTF-8; the alert's main line
  std::string fMessage;     // UTF-8; the explanation under it
  bool fHasMessage = true;  // false: there is no explanation, not even an empty one
  std::string fButton = "Quit";
};

// Shows the alert and blocks until the presenter returns. Never throws.
void ShowFatalAlert(const TFatalAlert& alert);

// The presenter runs after the text went to standard error. It must block
// until the user dismisses the box. Install an empty function to remove it.
// Exceptions that it throws are dropped.
using TFatalAlertPresenter = std::function<void(const TFatalAlert&)>;
void SetFatalAlertPresenter(TFatalAlertPresenter presenter);

}  // namespace NSLumSystem
