#include "platform/system/FatalAlert.h"

#include <cstdio>
#include <mutex>

namespace NSLumSystem {
namespace {

std::mutex gPresenterMutex;
TFatalAlertPresenter gPresenter;

}  // namespace

void SetFatalAlertPresenter(TFatalAlertPresenter presenter) {
  std::lock_guard<std::mutex> lock(gPresenterMutex);
  gPresenter = std::move(presenter);
}

void ShowFatalAlert(const TFatalAlert& alert) {
  std::string text = alert.fHeader + "\n";
  if (alert.fHasMessage && !alert.fMessage.empty()) {
    text += alert.fMessage + "\n";
  }
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);

  TFatalAlertPresenter presenter;
  {
    std::lock_guard<std::mutex> lock(gPresenterMutex);
    presenter = gPresenter;
  }
  if (presenter) {
    try {
      presenter(alert);
    } catch (...) {
      // The alert is the last word of a failing start; it has nobody to report to.
    }
  }
}

}  // namespace NSLumSystem
