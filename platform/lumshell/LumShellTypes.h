// Result codes, alert requests, cursor and icon ids, modifier words: the
// words every block of the shell uses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace NSLumShell {

using TResult = std::int32_t;

constexpr TResult kOK = 12000;
constexpr TResult kOutOfMemory = 12001;
constexpr TResult kInvalidArgument = 12002;
constexpr TResult kIllegalCallSequence = 12003;
constexpr TResult kLogicError = 12004;
constexpr TResult kFormatViolation = 12005;
constexpr TResult kUnsupported = 12006;
constexpr TResult kRuntimeError = 12007;
constexpr TResult kInvariantCorrupt = 12008;

// Alert request forms, kinds and the answers the listener receives.
constexpr std::int32_t kAlertOneButton = 14000;
constexpr std::int32_t kAlertTwoButtons = 14001;
constexpr std::int32_t kAlertTwoButtonsSecondForm = 14002;
constexpr std::int32_t kAlertThreeButtons = 14003;
constexpr std::int32_t kAlertThreeButtonsSecondForm = 14004;
constexpr std::int32_t kAlertKindNone = 23;
constexpr std::int32_t kAlertKindStop = 24;
constexpr std::int32_t kAlertKindNote = 25;
constexpr std::int32_t kAlertKindWarn = 26;
constexpr std::int32_t kAlertAnswerFirst = 564;
constexpr std::int32_t kAlertAnswerSecond = 565;
constexpr std::int32_t kAlertAnswerThird = 566;

constexpr std::size_t kAlertTextUnits = 1024;

// Zeroed by the caller, then filled; texts are zero-terminated UTF-16.
struct TAlertRequest {
  std::int32_t form;
  std::int32_t kind;
  char16_t title[kAlertTextUnits];
  char16_t body[kAlertTextUnits];
  char16_t button1[kAlertTextUnits];
  char16_t button2[kAlertTextUnits];
  char16_t button3[kAlertTextUnits];
};
static_assert(sizeof(TAlertRequest) == 10248);

// Cursor ids.
constexpr std::int32_t kCursorBusy = 1400;
constexpr std::int32_t kCursorRubberBand = 1401;
constexpr std::int32_t kCursorOpenHand = 1404;
constexpr std::int32_t kCursorClosedHand = 1405;
constexpr std::int32_t kCursorZoomIn = 1500;
constexpr std::int32_t kCursorZoomOut = 1501;
constexpr std::int32_t kCursorNotAllowed = 1503;
constexpr std::int32_t kCursorResizeVertical = 1504;
constexpr std::int32_t kCursorResizeHorizontal = 1505;
constexpr std::int32_t kCursorGrip = kCursorResizeHorizontal;
constexpr std::int32_t kCursorPen = 1700;
constexpr std::int32_t kCursorPointAt = 1701;
constexpr std::int32_t kCursorMuteSlice = 1709;
constexpr std::int32_t kCursorLockSlice = 1710;

// Standard icons of GetStandardIcon.
constexpr std::int32_t kStandardIconNote = 3015;

// Modifier codes that TranslateModifierCode turns into modifier words. A
// menu shortcut always has the Command key, and its code adds to it (4000
// alone has none); 4004 is the menu grammar's second spelling of Command+Shift.
constexpr std::int32_t kModifierCodeNone = 4000;
constexpr std::int32_t kModifierCodeCommand = 4001;
constexpr std::int32_t kModifierCodeCommandShift = 4002;
constexpr std::int32_t kModifierCodeCommandOption = 4003;
constexpr std::int32_t kModifierCodeCommandShiftAlternate = 4004;
// Bits of the modifier word. The keys: Shift gives 2 (fine moves, adding to
// a selection); Ctrl gives 4, the Command key of shortcuts (snapping off,
// zooming out); Alt and Super both give 16 (the zoom and reset modifier), as
// desktops take one of the two for dragging windows. Option (8) has no key
// of its own: shortcuts made with it are typed with Ctrl+Alt.
constexpr std::uint32_t kModifierShift = 2;
constexpr std::uint32_t kModifierCommand = 4;
constexpr std::uint32_t kModifierOption = 8;
constexpr std::uint32_t kModifierControl = 16;

struct TIntRect {
  std::int32_t left, top, right, bottom;
};

}  // namespace NSLumShell
