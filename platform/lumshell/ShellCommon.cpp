/*
 * Does the shell's work that needs no widgets: reading text resources, matching keys to shortcuts,
 * carrying wheel fractions and telling modifier listeners. A resource path is checked, its file
 * read as bytes, and those bytes pass through DecodeUTF8 to become UTF-16. Decoding and code
 * translation write their output only on success. What lasts between calls is the listener list
 * and the wheel remainder, which the caller keeps.
 */
#include "platform/lumshell/ShellCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>

namespace NSLumShellCommon {

using namespace NSLumShell;

// Accepts names of letters, digits, spaces, hyphens and underscores, joined by single slashes. A
// dot is refused, so a path cannot climb out with "..": "menus/file" passes, while "../file",
// "/file" and "menus//file" do not.
static bool IsSafeResourcePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  char previous = '/';
  for (char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == ' ' || c == '-' || c == '_';
    if (!plain && c != '/') return false;
    if (c == '/' && previous == '/') return false;
    previous = c;
  }
  return true;
}

// Strict decoding: one bad sequence refuses the whole text. Empty input gives an empty text.
bool DecodeUTF8(const std::string& bytes, std::u16string* outText) {
  std::u16string text;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    std::uint32_t cp = 0;
    std::size_t extra = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      extra = 3;
    } else
      return false;
    // The last byte of the sequence must exist. With 6 bytes, a three-byte sequence starting at 4
    // would need index 6 and is refused.
    if (i + extra >= bytes.size() && extra > 0) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // The least value for each length turns away overlong forms: C0 80 decodes to 0, below the
    // 0x80 that two bytes must reach.
    static const std::uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits 0x3D give D83D and
      // whose lower bits 0x200 give DE00.
      cp -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  *outText = std::move(text);
  return true;
}

// A refused path and a file that cannot be opened both answer kInvalidArgument; text that is not
// valid UTF-8 answers kFormatViolation.
TResult ReadResourceText(const std::string& folder, const char* path, std::u16string* outText) {
  if (path == nullptr || folder.empty()) return kInvalidArgument;
  const std::string relative(path);
  if (!IsSafeResourcePath(relative)) return kInvalidArgument;
  std::ifstream file(folder + "/texts/" + relative + ".txt", std::ios::binary);
  if (!file) return kInvalidArgument;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Editors like to end text files with a line feed; it is no part of the text.
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
  if (!DecodeUTF8(bytes, outText)) return kFormatViolation;
  return kOK;
}

TResult TranslateModifierCode(std::int32_t code, std::uint32_t* outModifiers) {
  if (outModifiers == nullptr) return kInvalidArgument;
  switch (code) {
    case kModifierCodeNone: *outModifiers = 0; return kOK;
    case kModifierCodeCommand: *outModifiers = kModifierCommand; return kOK;
    case kModifierCodeCommandShift:
    case kModifierCodeCommandShiftAlternate: *outModifiers = kModifierCommand | kModifierShift; return kOK;
    case kModifierCodeCommandOption: *outModifiers = kModifierCommand | kModifierOption; return kOK;
    default: return kInvalidArgument;
  }
}

// Form 1 compares the key code, other forms the typed text. Modifiers must be equal in both, so an
// extra Shift prevents a match.
bool KeyMatches(const TKeyEvent& event, const TShortcut& shortcut) {
  if (shortcut.form == 1)
    return event.keyCode == shortcut.keyText[0] && event.modifiers == shortcut.modifiers &&
           (event.keypad != 0 || event.text[0] == 0 || IsKeyCharacter(event.text[0]));
  if (event.modifiers != shortcut.modifiers) return false;
  if (shortcut.keyText[0] == 0) return false;
  // Escape and Return arrive as key codes with no text of their own.
  if (event.text[0] == 0) return shortcut.keyText[1] == 0 && event.keyCode == shortcut.keyText[0];
  // The terminator is compared too, so a shortcut that merely begins with the typed text fails.
  // Sixteen equal units match without one.
  for (std::size_t i = 0; i < 16; ++i) {
    if (event.text[i] != shortcut.keyText[i]) return false;
    if (event.text[i] == 0) return true;
  }
  return true;
}

// Stops at the terminator or the limit, so an unterminated buffer is not read past its end if the
// limit fits it.
std::u16string CopyText(const char16_t* text, std::size_t limit) {
  std::u16string result;
  if (text == nullptr) return result;
  for (std::size_t i = 0; i < limit && text[i] != 0; ++i) result.push_back(text[i]);
  return result;
}

std::uint32_t CharacterModifiers(char16_t character, std::uint32_t modifiers) {
  const bool letter = (character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z') ||
                      (character >= 0xC0 && character != 0xD7 && character != 0xF7);
  // For a sign such as '+', Shift may only have served to type it, so it is dropped: Command and
  // Shift with '+' becomes Command. Letters, spaces, control characters and key characters keep
  // it.
  if (character > 32 && !letter && !IsKeyCharacter(character)) modifiers &= ~kModifierShift;
  return modifiers;
}

// Hands out whole pixels and keeps the fraction for the next call: 0.5 kept plus 0.75 gives 1 and
// keeps 0.25. Truncation goes towards zero, so scrolling back works alike.
float CWheelPixelCarry::Take(double& rest, double pixels) {
  const double total = rest + pixels;
  const double whole = std::trunc(total);
  rest = total - whole;
  return static_cast<float>(whole);
}

// Listeners are not owned, and adding one twice is refused.
TResult CModifierListeners::Add(IModifierKeyListener* listener) {
  if (listener == nullptr) return kInvalidArgument;
  if (std::find(fListeners.begin(), fListeners.end(), listener) != fListeners.end())
    return kIllegalCallSequence;
  fListeners.push_back(listener);
  return kOK;
}

TResult CModifierListeners::Remove(IModifierKeyListener* listener) {
  const auto found = std::find(fListeners.begin(), fListeners.end(), listener);
  if (found == fListeners.end()) return kInvalidArgument;
  fListeners.erase(found);
  return kOK;
}

// Walks a copy, because a listener may add or remove others while it is called. One removed
// meanwhile is skipped, and one added waits for the next round. A failure stops nobody; the first
// is returned.
TResult CModifierListeners::Notify() {
  const std::vector<IModifierKeyListener*> told = fListeners;
  TResult first = kOK;
  for (IModifierKeyListener* listener : told) {
    if (std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end()) continue;
    const TResult result = listener->OnModifiersChanged();
    if (first == kOK) first = result;
  }
  return first;
}

// An unknown form gives 0, which no valid form does.
int GetAlertButtonCount(std::int32_t requestForm) {
  switch (requestForm) {
    case kAlertOneButton: return 1;
    case kAlertTwoButtons:
    case kAlertTwoButtonsSecondForm: return 2;
    case kAlertThreeButtons:
    case kAlertThreeButtonsSecondForm: return 3;
    default: return 0;
  }
}

bool IsShellInterfaceName(const char* interfaceName) {
  return interfaceName != nullptr && std::string(interfaceName) == "ILumShell";
}

}  // namespace NSLumShellCommon

// Failure throws std::bad_alloc instead of returning null. The memory goes back through
// LumShell_Delete, its counterpart.
void* LumShell_New(std::size_t size) { return ::operator new(size); }
void LumShell_Delete(void* memory) noexcept { ::operator delete(memory); }
