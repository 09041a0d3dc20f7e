// Services of the desktop that the foundation offers beside its timing: the
// blocking alert that can end a start-up before the GUI shell is loaded,
// opening a web link with the default handler (the help links), and the
// target-type name that failures of the audio-device library carry.
#pragma once

#include <memory>
#include <string>

#include "foundation/corvane/TextPackage.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSCorvane {

// Blocking alert with the single button "Quit"; returns when it was
// dismissed. The title is not part of the alert's text. Texts are UTF-8.
// An empty message is no message at all. Reports nothing.
void DisplayFatalAlert(const std::string& title, const std::string& header, const std::string& message);
// The same, except that an empty message is passed on as an empty text.
void ShowFatalAlert(const std::string& title, const std::string& header, const std::string& message);
void ShowFatalAlert(const TUTF16String& title, const TUTF16String& header, const TUTF16String& message);

// A link handed to the desktop's opener with the default handler. The
// opener runs on its own; its owner polls on its own thread to learn how it
// ended, so that nothing waits for a browser. Raises nothing.
class COpenURL {
 public:
  enum class EState { kRunning, kOpened, kFailed };
  // kFailed at once for a link that cannot be opened.
  explicit COpenURL(const TUTF16String& url);
  ~COpenURL();
  COpenURL(const COpenURL&) = delete;
  COpenURL& operator=(const COpenURL&) = delete;
  // Never blocks.
  EState Poll() noexcept;

 private:
  struct TOpening;
  std::unique_ptr<TOpening> fOpening;
};

// Fills the name with "audio_driver".
void CopyAudioDriverTargetName(NSVorlith::TTargetTypeName& name);

}  // namespace NSCorvane
