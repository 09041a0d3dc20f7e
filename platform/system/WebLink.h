// Opening a web link with the desktop's default handler (the help links of
// the application). The link is handed to `xdg-open` (else to `gio open`) as
// one argument, never through a shell, so no character of it can become a
// command.
#pragma once

#include <string>

namespace NSLumSystem {

// A link handed to the desktop's opener, which runs on its own: nothing
// waits for it or for a browser it starts. Its owner polls, on its own
// thread, to learn how the opener ended.
class CWebLinkOpening {
 public:
  enum class EState { kRunning, kOpened, kFailed };

  // Starts the opener. kFailed at once when the text is not an absolute link
  // (a scheme, ':', and no spaces or control characters), when no opener is
  // installed, or when it could not be started.
  explicit CWebLinkOpening(const std::string& url);
  // An opener still running is left to finish on its own.
  ~CWebLinkOpening();
  CWebLinkOpening(const CWebLinkOpening&) = delete;
  CWebLinkOpening& operator=(const CWebLinkOpening&) = delete;

  // Never blocks: kOpened once the opener ended with status 0, kFailed once
  // it ended otherwise (xdg-open without a browser), else kRunning.
  EState Poll();

 private:
  int fProcess = -1;
  EState fState = EState::kFailed;
};

// The syntax check applied before anything is started.
bool IsOpenableLink(const std::string& url);

}  // namespace NSLumSystem
