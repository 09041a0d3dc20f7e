/*
 * Holds the one open shell and wraps calls to it, turning result codes into exceptions and, where
 * the shell calls back, exceptions into result codes. Resource texts are found by a path built
 * from the resource ID. The busy cursor depends on two counters, one of living busy cursors and
 * one of living suspenders: it is due while the first is above zero and the second is zero. Except
 * for opening, closing and the open check, shell access goes through GetLumShell, which raises
 * when none is open.
 */
#include "foundation/corvane/shell/LumShellUtils.h"

#include "foundation/resources/ResourceID.h"

#include <string>

namespace NSCorvane {

// The code's bytes from the highest down; a zero byte ends a shorter code.
static std::string FourCharacters(std::uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char unit = static_cast<char>((code >> shift) & 0xFF);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// Joins type, group and, for numbered IDs only, the number: type ABCD, group 7 and number 3 give
// ABCD/7/3. An empty ID gives an empty text.
std::string GetResourcePathText(const TResourceID& id) {
  if (id.IsEmpty()) return std::string();
  std::string path = FourCharacters(id.GetFileType().GetCode()) + "/" + std::to_string(id.GetGroup());
  if (id.GetKind() == TResourceID::kNumbered) path += "/" + std::to_string(id.GetNumber());
  return path;
}

}  // namespace NSCorvane

namespace NSLumShellUtils {

using namespace NSLumShell;

namespace {

// The reference held here is released by CloseLumShell.
ILumShell* gShell = nullptr;
int gBusyLevel = 0;
int gBusySuspensions = 0;
// Follows the last cursor change that succeeded, so it can differ from what the counters ask for.
bool gBusyShown = false;

class CTextGetter final : public ITextGetter {
 public:
  // Called by the shell, so no exception may leave it: a failed copy is answered with a result
  // code. A null text counts as empty.
  TResult SetText(const char16_t* text) override {
    try {
      fText = text ? TUTF16String(text) : TUTF16String();
      return kOK;
    } catch (...) {
      return TranslateExceptionToLumShellCode();
    }
  }
  TUTF16String fText;
};

void SetBusyCursor(bool on) {
  ILumShell& shell = GetLumShell();
  if (on) {
    ICursor* cursor = nullptr;
    CheckLumShellResult(shell.GetCursor(kCursorBusy, &cursor));
    const TResult result = shell.SetCursor(cursor);
    // Released before the result is checked, so that a failed SetCursor does not leak the cursor.
    if (cursor) cursor->Release();
    CheckLumShellResult(result);
    gBusyShown = true;
  } else {
    CheckLumShellResult(shell.SetCursor(nullptr));
    gBusyShown = false;
  }
}

}  // namespace

const NSVorlith::TResultCodeRange& GetLumShellResultRange() {
  static const NSVorlith::TResultCodeRange range{100000u, 0xFFFFFFFFu};
  return range;
}

const NSVorlith::TResultCodeEntry* GetLumShellResultTable() {
  // Code 21 has three entries, two of them told apart by a text. The table is static because
  // callers get only a pointer to it.
  static const NSVorlith::TResultCodeEntry table[] = {{16, 12001},
                                                      {11, 12002},
                                                      {15, 12008},
                                                      {14, 12003},
                                                      {9, 12004},
                                                      {22, 12005},
                                                      {21, "interface", 12009},
                                                      {21, "api", 12010},
                                                      {21, 12006},
                                                      {17, 12007},
                                                      {44, 12000}};
  return table;
}

void ThrowLumShellError(std::int32_t resultCode, const NSVorlith::TExceptionBody& body) {
  NSVorlith::ThrowResultCodeError(resultCode, GetLumShellResultRange(), GetLumShellResultTable(), body);
}

// Meant for use inside a catch block: it throws the current exception again to learn its type.
// With none in flight, with one not derived from std::exception, or when the translation itself
// throws, the answer is kLumShellUnknownException, so every path returns a code.
std::int32_t TranslateExceptionToLumShellCode(const NSVorlith::TExceptionBody& body) {
  if (!std::current_exception()) return kLumShellUnknownException;
  try {
    throw;
  } catch (const std::exception& exception) {
    try {
      return NSVorlith::TranslateExceptionToResultCode(exception, GetLumShellResultRange(),
                                                       GetLumShellResultTable(), body);
    } catch (...) {
      return kLumShellUnknownException;
    }
  } catch (...) {
    return kLumShellUnknownException;
  }
}

namespace NSLumShellDetails {
void InstallLumShellRoot(ILumShell* shell) noexcept { gShell = shell; }
}  // namespace NSLumShellDetails

// The busy counters stay as they are, because living cursor objects still have to count them down.
// Their destructors then find no shell, and the failure is swallowed there.
void CloseLumShell() {
  if (gShell) gShell->Release();
  gShell = nullptr;
  gBusyShown = false;
}

// The reference is borrowed and ends with CloseLumShell, so it should not be kept.
ILumShell& GetLumShell() {
  if (!gShell) NSVorlith::RaiseWithMessage<NSVorlith::XIllegalCallSequence>("");
  return *gShell;
}

bool IsLumShellOpen() noexcept { return gShell != nullptr; }

TUTF16String GetResourceTextAtPath(const std::string& path) {
  CTextGetter getter;
  CheckLumShellResult(GetLumShell().GetResourceText(path.c_str(), &getter));
  return getter.fText;
}

TUTF16String GetResourceString(const NSCorvane::TResourceID& id) {
  return GetResourceTextAtPath(NSCorvane::GetResourcePathText(id));
}

TUTF16String GetAlertString(const NSCorvane::TResourceID& id) { return GetResourceString(id); }

void PlayAlertSound() { CheckLumShellResult(GetLumShell().PlayAlertSound()); }
void InvalidateCommandStatus() { CheckLumShellResult(GetLumShell().InvalidateCommandStatus()); }
void UpdateCursor() { CheckLumShellResult(GetLumShell().UpdateCursor()); }

bool IsKeyPressEvent(const TKeyEvent& event, char16_t key, std::uint32_t modifiers) {
  // Zeroed first, so the key text ends after its single unit.
  TShortcut shortcut{};
  shortcut.keyText[0] = key;
  shortcut.modifiers = modifiers;
  shortcut.form = 0;
  std::int32_t matches = 0;
  CheckLumShellResult(GetLumShell().EventMatchesShortcut(event, shortcut, &matches));
  return matches != 0;
}

// Accepts the period with the command modifier, whose bits the shell supplies, or the escape
// character, 27, with any even modifier value from 0 to 30. These are the 16 combinations of bits
// 1 to 4, each of which is asked of the shell.
bool IsCancelKeyEvent(const TKeyEvent& event) {
  std::uint32_t command = 0;
  CheckLumShellResult(GetLumShell().TranslateModifierCode(kModifierCodeCommand, &command));
  if (IsKeyPressEvent(event, u'.', command)) return true;
  for (std::uint32_t modifiers = 0; modifiers <= 30; modifiers += 2)
    if (IsKeyPressEvent(event, char16_t(27), modifiers)) return true;
  return false;
}

CBusyCursor::CBusyCursor() noexcept {
  // Only the outermost cursor, outside any suspension, changes what is shown. One created during a
  // suspension is just counted and appears when the last suspender ends.
  if (gBusySuspensions == 0 && gBusyLevel == 0) {
    try {
      SetBusyCursor(true);
    } catch (...) {
    }
  }
  // Counted even if showing failed, since the destructor counts down in any case.
  ++gBusyLevel;
}

CBusyCursor::~CBusyCursor() {
  --gBusyLevel;
  if (gBusyLevel == 0 && gBusySuspensions == 0) {
    try {
      SetBusyCursor(false);
      UpdateCursor();
    } catch (...) {
    }
  }
}

CBusyCursorSuspender::CBusyCursorSuspender() {
  // Comes before the count: if hiding raises, the object was never built, its destructor does not
  // run, and the counter is still right.
  if (gBusySuspensions == 0 && gBusyLevel > 0) SetBusyCursor(false);
  ++gBusySuspensions;
}

CBusyCursorSuspender::~CBusyCursorSuspender() {
  --gBusySuspensions;
  if (gBusySuspensions == 0 && gBusyLevel > 0) {
    try {
      // The level is read anew, so the cursor returns only if a busy cursor is still alive at this
      // point.
      SetBusyCursor(true);
    } catch (...) {
    }
  }
}

bool IsBusyCursorShown() noexcept { return gBusyShown; }

}  // namespace NSLumShellUtils
