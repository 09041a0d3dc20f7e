// Mouse, wheel, key and command events of the shell, and the input state.
#pragma once

#include "platform/lumshell/LumShellTypes.h"

namespace NSLumShell {

// ---------------------------------------------------------------------------
// Events. Positions are in the coordinates of the window's content, the same
// space in which view records place views.

// Event kinds.
constexpr std::int32_t kEventCommand = 6;
constexpr std::int32_t kMousePress = 44;         // primary button
constexpr std::int32_t kMouseOtherPress = 45;    // middle button
constexpr std::int32_t kMouseContextPress = 46;  // secondary button, or primary with the control modifier
constexpr std::int32_t kMouseMove = 47;          // no button held
constexpr std::int32_t kMouseDrag = 48;          // a button held
constexpr std::int32_t kMouseWheelEvent = 49;
constexpr std::int32_t kKeyDownEvent = 50;

// A mouse press, drag or release. A release carries the kind and click count
// of its press.
struct TMouseEvent {
  std::int32_t kind;
  std::int32_t x, y;
  std::uint32_t modifiers;
  std::int32_t clickCount;
  std::int32_t button;  // 0 primary, 1 secondary, 2 middle
  std::int32_t reserved6, reserved7;
  std::int64_t timeMs;
  std::int32_t reserved[12];
};
static_assert(sizeof(TMouseEvent) == 88);

// Hover code handed with MouseMoved and GetCursor.
constexpr std::int32_t kHoverCode = 8000;

// Wheel event kinds: a mouse wheel's notches (one notch is a delta of 1), or
// the pixels of a touchpad or a fine-grained wheel (whole pixels; what is left
// of a pixel is carried to the next event).
constexpr std::int32_t kWheelNotches = 777;
constexpr std::int32_t kWheelPixels = 778;

struct TWheelEvent {
  std::int32_t kind;  // kWheelNotches or kWheelPixels
  std::int32_t x, y;
  std::uint32_t modifiers;
  float deltaX, deltaY;  // horizontal and vertical, positive to the right / away from the user
  std::int64_t timeMs;
};

// Key codes of keys without a character of their own.
constexpr std::uint32_t kKeyHome = 1;
constexpr std::uint32_t kKeyEnd = 4;
constexpr std::uint32_t kKeyBackspace = 8;
constexpr std::uint32_t kKeyTab = 9;
constexpr std::uint32_t kKeyPageUp = 11;
constexpr std::uint32_t kKeyPageDown = 12;
constexpr std::uint32_t kKeyReturn = 13;
constexpr std::uint32_t kKeyEscape = 27;
constexpr std::uint32_t kKeyDelete = 127;
// The keypad's Enter key (keypad keys come with their character as code).
constexpr std::uint32_t kKeyKeypadEnter = 10;
// The arrow keys are characters of their own (text and code).
constexpr std::uint32_t kKeyUp = 0xE016;
constexpr std::uint32_t kKeyLeft = 0xE017;
constexpr std::uint32_t kKeyDown = 0xE018;
constexpr std::uint32_t kKeyRight = 0xE019;

// A key press as the shell hands it to views and dialogs. A shortcut in key
// code form matches keypad keys and keys without a character of their own,
// never the main row: its '8' is not the keypad's 8. Shift is left out of the
// modifier word when the character typed is no letter ('+' needs Shift on
// most keyboards, and is '+' all the same).
struct TKeyEvent {
  std::int32_t kind;        // 50 key down
  char16_t text[16];        // the character typed, zero-terminated
  std::uint32_t keyCode;    // the codes above, else the character
  std::uint32_t modifiers;  // modifier word
  std::uint32_t keypad;     // 1 for a key of the numeric keypad
};

struct TShortcut {
  char16_t keyText[16];
  std::uint32_t modifiers;
  std::uint32_t reserved;
  std::uint32_t form;  // 0 character, 1 key code
};
static_assert(sizeof(TShortcut) == 44);

// A key watched for its release.
struct TKeyEntry {
  std::uint32_t keyCode;
  std::uint32_t modifiers;
  std::uint32_t form;
  std::uint32_t reserved;
};
static_assert(sizeof(TKeyEntry) == 16);

// A menu command or a command sent by the program. FillEventState fills the
// fields after the value.
struct TCommandEvent {
  std::int32_t kind;  // 6
  std::int32_t commandID;
  std::uint64_t userValue;
  std::uint32_t modifiers;
  std::int32_t reserved;
  std::int64_t timeMs;
};
inline TCommandEvent MakeCommandEvent(std::int32_t commandID, std::uint64_t userValue) noexcept {
  TCommandEvent event{};
  event.kind = kEventCommand;
  event.commandID = commandID;
  event.userValue = userValue;
  return event;
}

// The input state of a window (or of the application for no window), zeroed
// by the caller.
struct TInputState {
  std::int32_t textInput;  // 1 while a text field has the keyboard focus: plain keys are its
  std::int32_t x, y;       // pointer position
  std::uint32_t modifiers;
  std::uint32_t buttons;  // bit 1 primary, 2 secondary, 4 middle
  std::int32_t reserved[5];
};
static_assert(sizeof(TInputState) == 40);

}  // namespace NSLumShell
