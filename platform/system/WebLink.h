// Opening a web link with the desktop's default handler (the help links of
// the application). The link is handed to `xdg-open` (else to `gio open`) as
// one argument, never through a shell, so no character of it can become a
// command.
#pragma once

#include <string>

namespace NSLumSystem {

// True when the link was handed to the desktop's opener. False when the text
// is not an absolute link (a scheme, ':', and no spaces or control
// characters), when no opener is installed, or when it could not be started.
// Does not wait for the opener or the browser.
bool OpenWebLink(const std::string& url);

// The syntax check that OpenWebLink applies before anything is started.
bool IsOpenableLink(const std::string& url);

}  // namespace NSLumSystem
