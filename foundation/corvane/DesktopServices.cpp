#include "foundation/corvane/DesktopServices.h"

#include "platform/system/FatalAlert.h"
#include "platform/system/WebLink.h"

namespace NSCorvane {
namespace {

void ShowAlert(const std::string& title, const std::string& header, const std::string& message,
               bool hasMessage) {
  NSLumSystem::TFatalAlert alert;
  alert.fTitle = title;
  alert.fHeader = header;
  alert.fMessage = message;
  alert.fHasMessage = hasMessage;
  alert.fButton = "Quit";
  NSLumSystem::ShowFatalAlert(alert);
}

}  // namespace

void DisplayFatalAlert(const std::string& title, const std::string& header, const std::string& message) {
  ShowAlert(title, header, message, !message.empty());
}

void ShowFatalAlert(const std::string& title, const std::string& header, const std::string& message) {
  ShowAlert(title, header, message, true);
}

void ShowFatalAlert(const TUTF16String& title, const TUTF16String& header, const TUTF16String& message) {
  using NSTextPackageUtils::UTF16ToUTF8;
  ShowAlert(UTF16ToUTF8(title), UTF16ToUTF8(header), UTF16ToUTF8(message), true);
}

struct COpenURL::TOpening {
  explicit TOpening(const std::string& url) : fOpening(url) {}
  NSLumSystem::CWebLinkOpening fOpening;
};

COpenURL::COpenURL(const TUTF16String& url) {
  try {
    // A link is ASCII text. Every other unit becomes DEL, which no link may
    // hold, so that a unit with no UTF-8 form (a lone surrogate) cannot turn
    // into a '?' and open a link other than the one asked for.
    fOpening = std::make_unique<TOpening>(NSTextPackageUtils::UTF16ToASCII(url, '\x7F'));
  } catch (...) {
    fOpening.reset();  // no memory: not opened
  }
}

COpenURL::~COpenURL() = default;

COpenURL::EState COpenURL::Poll() noexcept {
  if (!fOpening) return EState::kFailed;
  switch (fOpening->fOpening.Poll()) {
    case NSLumSystem::CWebLinkOpening::EState::kRunning: return EState::kRunning;
    case NSLumSystem::CWebLinkOpening::EState::kOpened: return EState::kOpened;
    default: return EState::kFailed;
  }
}

void CopyAudioDriverTargetName(NSVorlith::TTargetTypeName& name) {
  name = NSVorlith::TTargetTypeName("audio_driver");
}

}  // namespace NSCorvane
