// The program's side of the GUI shell: the process-wide shell root, the
// translation of the shell's result codes, resource texts, the busy cursor,
// the alert sound and the cancel key. Foundation, engine and document code
// reach the shell through these; tests link the headless shell.
#pragma once

#include "foundation/corvane/TextPackage.h"
#include "foundation/vorlith/Vorlith.h"
#include "platform/lumshell/LumShell.h"

#include <cstdint>
#include <string>

namespace NSCorvane {
class TResourceID;
// The path by which the shell finds a resource text: for a numbered id the
// file type's four characters, "/", the group and, with a number, "/" and
// the number; for an id of file type and group, a nib window or a named file
// the four characters, "/" and the group; empty for the empty id.
std::string GetResourcePathText(const TResourceID& id);
}  // namespace NSCorvane

namespace NSLumShellUtils {

inline constexpr std::int32_t kLumShellSuccess = 12000;
inline constexpr std::int32_t kLumShellUnknownException = 12007;

const NSVorlith::TResultCodeRange& GetLumShellResultRange();
const NSVorlith::TResultCodeEntry* GetLumShellResultTable();
// Callers compare with 12000 first.
[[noreturn]] void ThrowLumShellError(std::int32_t resultCode,
                                     const NSVorlith::TExceptionBody& body = NSVorlith::TExceptionBody());
// Only inside a catch handler: the shell's code for the exception being handled.
std::int32_t TranslateExceptionToLumShellCode(
    const NSVorlith::TExceptionBody& body = NSVorlith::TExceptionBody());
// Raises a result other than 12000.
inline void CheckLumShellResult(std::int32_t resultCode) {
  if (resultCode != kLumShellSuccess) ThrowLumShellError(resultCode);
}

// Opens the shell and points it at the main bundle's resources. A failure
// shows the fatal alert (once per process) and raises XOpen "Failed to open
// GUI support library" with the target "dll".
void OpenLumShell();
void CloseLumShell();
// The open shell; XIllegalCallSequence when it is not open.
NSLumShell::ILumShell& GetLumShell();
bool IsLumShellOpen() noexcept;
namespace NSLumShellDetails {
void InstallLumShellRoot(NSLumShell::ILumShell* shell) noexcept;
}

// The resource text of an id (alerts and strings alike).
TUTF16String GetResourceString(const NSCorvane::TResourceID& id);
TUTF16String GetAlertString(const NSCorvane::TResourceID& id);
TUTF16String GetResourceTextAtPath(const std::string& path);

void PlayAlertSound();
void InvalidateCommandStatus();
void UpdateCursor();
// Escape with any modifiers, or "." with the command modifier.
bool IsCancelKeyEvent(const NSLumShell::TKeyEvent& event);
bool IsKeyPressEvent(const NSLumShell::TKeyEvent& event, char16_t key, std::uint32_t modifiers);

// Shows the busy cursor while at least one lives and no suspender does;
// never raises.
class CBusyCursor {
 public:
  CBusyCursor() noexcept;
  ~CBusyCursor();
  CBusyCursor(const CBusyCursor&) = delete;
  CBusyCursor& operator=(const CBusyCursor&) = delete;
};

// Hides the busy cursor for its lifetime (around alerts and modal dialogs).
class CBusyCursorSuspender {
 public:
  CBusyCursorSuspender();
  ~CBusyCursorSuspender();
  CBusyCursorSuspender(const CBusyCursorSuspender&) = delete;
  CBusyCursorSuspender& operator=(const CBusyCursorSuspender&) = delete;
};

bool IsBusyCursorShown() noexcept;

}  // namespace NSLumShellUtils
