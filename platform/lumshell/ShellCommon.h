// Code shared by both shell implementations: resource texts from files, key
// matching and modifier codes.
// Backend-private: nothing outside platform/ includes this.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace NSLumShellCommon {

// Reads "<folder>/texts/<path>.txt". Paths are made of letters, digits, blanks
// and single "/" separators; anything else (".." above all) is refused so
// that a resource path can never leave the resource folder.
NSLumShell::TResult ReadResourceText(const std::string& folder, const char* path, std::u16string* outText);

bool DecodeUTF8(const std::string& bytes, std::u16string* outText);

NSLumShell::TResult TranslateModifierCode(std::int32_t code, std::uint32_t* outModifiers);
bool KeyMatches(const NSLumShell::TKeyEvent& event, const NSLumShell::TShortcut& shortcut);

std::u16string CopyText(const char16_t* text, std::size_t limit);

// The arrow keys' characters and the others of the range a font has no
// glyph for: keys of their own, not text.
inline bool IsKeyCharacter(char16_t unit) { return unit >= 0xE000 && unit <= 0xF8FF; }

// Shift is no modifier of a character that is not a letter: the character
// already says the key was shifted ('+', '!').
std::uint32_t CharacterModifiers(char16_t character, std::uint32_t modifiers);

// Turns fractional wheel pixels into whole ones, keeping the rest of each
// axis for the next event of that axis.
class CWheelPixelCarry {
 public:
  float TakeX(double pixels) { return Take(fRestX, pixels); }
  float TakeY(double pixels) { return Take(fRestY, pixels); }

 private:
  static float Take(double& rest, double pixels);
  double fRestX = 0.0, fRestY = 0.0;
};

// The listeners of modifier changes. A listener removed while the others are
// told is not told any more.
class CModifierListeners {
 public:
  NSLumShell::TResult Add(NSLumShell::IModifierKeyListener* listener);
  NSLumShell::TResult Remove(NSLumShell::IModifierKeyListener* listener);
  // Tells every listener; answers the first failure.
  NSLumShell::TResult Notify();
  bool IsEmpty() const { return fListeners.empty(); }

 private:
  std::vector<NSLumShell::IModifierKeyListener*> fListeners;
};

// The buttons an alert request form shows; 0 for a form that is none.
int GetAlertButtonCount(std::int32_t requestForm);
// LumShell_Create answers only under this name.
bool IsShellInterfaceName(const char* interfaceName);

// View records hold any 32-bit edges: moves saturate instead of overflowing.
inline std::int32_t SaturatingAdd(std::int32_t value, std::int64_t delta) {
  const std::int64_t sum = std::int64_t{value} + delta;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(sum);
}
inline void ShiftRecord(NSLumShell::TViewRecord& record, std::int64_t dx, std::int64_t dy) {
  record.left = SaturatingAdd(record.left, dx);
  record.right = SaturatingAdd(record.right, dx);
  record.top = SaturatingAdd(record.top, dy);
  record.bottom = SaturatingAdd(record.bottom, dy);
}

// A window property record the shell accepts: sizes not negative, the
// content size both 0 or both set and within minimum and maximum (0: none),
// the flags 0 or 1, a terminated title and a known window kind.
template <class TProperties>
bool IsValidProperties(const TProperties& p) {
  const std::int32_t sizes[6] = {p.minWidth, p.minHeight, p.maxWidth, p.maxHeight, p.width, p.height};
  for (std::int32_t size : sizes)
    if (size < 0) return false;
  if ((p.width == 0) != (p.height == 0)) return false;
  if (p.maxWidth > 0 && p.minWidth > p.maxWidth) return false;
  if (p.maxHeight > 0 && p.minHeight > p.maxHeight) return false;
  if (p.width > 0) {
    if (p.width < p.minWidth || p.height < p.minHeight) return false;
    if ((p.maxWidth > 0 && p.width > p.maxWidth) || (p.maxHeight > 0 && p.height > p.maxHeight)) return false;
  }
  if (static_cast<std::uint32_t>(p.modified) > 1 || static_cast<std::uint32_t>(p.unused519) > 1) return false;
  if constexpr (requires { p.storedStateFlag; })
    if (static_cast<std::uint32_t>(p.storedStateFlag) > 1) return false;
  bool terminated = false;
  for (char16_t unit : p.title)
    if (unit == 0) {
      terminated = true;
      break;
    }
  return terminated &&
         (p.windowKind == NSLumShell::kWindowKindPlain || p.windowKind == NSLumShell::kWindowKindDialog);
}

}  // namespace NSLumShellCommon
