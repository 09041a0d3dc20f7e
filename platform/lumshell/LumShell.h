// The GUI shell: event loop, windows, modal dialogs, views, alerts, cursors and
// resource texts. Program code reaches it only through these interfaces; the
// Qt implementation (lum_shell) and the headless one (lum_shell_fake) both
// answer LumShell_Create. Every operation answers a result code, 12000 on success.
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
constexpr std::int32_t kCursorGrip = 1505;

// Modifier codes that TranslateModifierCode turns into modifier words.
constexpr std::int32_t kModifierCodeNone = 4000;
constexpr std::int32_t kModifierCodeCommand = 4001;
constexpr std::int32_t kModifierCodeShift = 4002;
constexpr std::int32_t kModifierCodeOption = 4003;
constexpr std::int32_t kModifierCodeCommandShift = 4004;
// Bits of the modifier word.
constexpr std::uint32_t kModifierShift = 2;
constexpr std::uint32_t kModifierCommand = 4;   // the Control key on this platform
constexpr std::uint32_t kModifierOption = 8;    // Alt
constexpr std::uint32_t kModifierControl = 16;  // Meta

// A key press as the shell hands it to views and dialogs.
struct TKeyEvent {
  std::int32_t kind;        // 50 key down
  char16_t text[16];        // the character typed, zero-terminated
  std::uint32_t keyCode;    // 27 Escape, 13 Return, else the character
  std::uint32_t modifiers;  // modifier word
};

struct TShortcut {
  char16_t keyText[16];
  std::uint32_t modifiers;
  std::uint32_t reserved;
  std::uint32_t form;  // 0 character, 1 key code
};
static_assert(sizeof(TShortcut) == 44);

// Per-view record: flags, frame in the coordinates of the window's content,
// two words for the shell, draw mode.
struct TViewRecord {
  std::uint32_t flags;  // 1 enabled, 2 takes focus, 4 hover tracking
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
  std::int32_t word5;
  std::int32_t word6;
  std::int32_t drawMode;
};

// Property record of modal dialogs (2100 bytes).
struct TModalDialogProperties {
  std::int32_t minWidth, minHeight, maxWidth, maxHeight;
  std::int32_t width, height;
  std::int32_t flag6;
  char16_t title[1024];
  std::int32_t flag519;
  std::int32_t windowKind;  // 2200 or 2201
  std::int32_t frameLeft, frameTop, frameRight, frameBottom;
};
static_assert(sizeof(TModalDialogProperties) == 2100);

struct TIntRect {
  std::int32_t left, top, right, bottom;
};

class ITextGetter {
 public:
  virtual TResult SetText(const char16_t* text) = 0;

 protected:
  ~ITextGetter() = default;
};

class IAlertListener {
 public:
  virtual TResult SetResult(std::int32_t answer) = 0;
  virtual ~IAlertListener() = default;
};

class ICursor {
 public:
  virtual TResult Release() = 0;

 protected:
  ~ICursor() = default;
};

class IWindow;
class IView;

class IViewBehavior {
 public:
  virtual TResult DoDraw(void* drawTools) = 0;
  virtual TResult DoKeyDown(const TKeyEvent& event, std::int32_t* outHandled) = 0;
  // The shell deletes a behaviour through this destructor after the view is gone.
  virtual ~IViewBehavior() = default;
};

class IViewCreator {
 public:
  virtual TResult CreateBehavior(IView* view, IViewBehavior** outBehavior) = 0;

 protected:
  ~IViewCreator() = default;
};

class IView {
 public:
  virtual TResult GetViewRecord(TViewRecord* outRecord) = 0;
  virtual TResult SetViewRecord(const TViewRecord& record) = 0;
  virtual TResult MoveBy(std::int32_t dx, std::int32_t dy) = 0;
  virtual TResult SetHelpText(const char16_t* text) = 0;
  virtual TResult GetWindow(IWindow** outWindow) = 0;
  virtual TResult IsWindowActive(std::int32_t* outActive) = 0;
  // Cuts the view from its behaviour: no callbacks after this.
  virtual TResult Detach() = 0;
  // Removes the view; the handle stays safe to release but answers failures.
  virtual TResult Destroy() = 0;

 protected:
  ~IView() = default;
};

class IWindow {
 public:
  virtual TResult GetRootView(IView** outView) = 0;
  virtual TResult IsActive(std::int32_t* outActive) = 0;
  virtual TResult ContentToFrameRect(const TIntRect& content, TIntRect* outFrame) = 0;
  virtual TResult FrameToContentRect(const TIntRect& frame, TIntRect* outContent) = 0;

 protected:
  ~IWindow() = default;
};

class IModalDialog {
 public:
  virtual TResult GetWindow(IWindow** outWindow) = 0;
  virtual TResult GetProperties(TModalDialogProperties* outProperties) = 0;
  virtual TResult SetProperties(const TModalDialogProperties& properties) = 0;
  // Ends the dialog; the shell deletes its behaviour once control is back in
  // the event loop, never inside the caller's stack.
  virtual TResult Close() = 0;

 protected:
  ~IModalDialog() = default;
};

class IModalDialogBehavior {
 public:
  virtual TResult DoSizeChanged(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                                std::int32_t newHeight) = 0;
  virtual TResult DoWindowChange(std::int64_t a, std::int64_t b) = 0;
  virtual TResult DoWindowFlag(std::int32_t flag) = 0;
  virtual TResult DoKeyDown(const TKeyEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult DoWindowState(std::int32_t state) = 0;
  virtual TResult DoUpdateMenus(void* menuStatus) = 0;
  virtual TResult DoCommand(const void* commandEvent, std::int32_t* outHandled) = 0;
  virtual TResult DoQueryWindowFlag(std::int32_t* outAnswer) = 0;
  virtual TResult DoCloseRequested(std::int32_t reason) = 0;
  virtual ~IModalDialogBehavior() = default;
};

class IModalDialogCreator {
 public:
  virtual IModalDialogBehavior* Create(IModalDialog* dialog, TResult* outResult) = 0;

 protected:
  ~IModalDialogCreator() = default;
};

// Dialog run modes of RunModalDialog.
constexpr std::int32_t kModalReturnAtOnce = 0;    // shown, the call returns while it stays open
constexpr std::int32_t kModalRunUntilClosed = 1;  // the call returns after the dialog closed

class ILumShellRunBehavior {
 public:
  virtual TResult OnStart() = 0;
  // Runs idle work and answers how many milliseconds the shell may wait before
  // the next tick.
  virtual TResult OnIdle(std::int64_t* outNextIntervalMs) = 0;
  virtual TResult OnShutdown() = 0;

 protected:
  ~ILumShellRunBehavior() = default;
};

class ILumShell {
 public:
  virtual TResult Release() = 0;

  // Event loop.
  virtual TResult Run(ILumShellRunBehavior* behavior) = 0;
  virtual TResult Quit() = 0;
  // Whatever a running callback of the program closed or destroyed is still
  // deleted only after that callback has returned, also when its work calls this.
  virtual TResult ProcessEvents() = 0;
  // Makes the loop ask the run behaviour for its idle interval again soon.
  virtual TResult WakeUp() = 0;

  // Texts, alerts, sound, cursors, commands. Resource texts are UTF-8 files
  // "<folder>/texts/<path>.txt" under the folder given here.
  virtual TResult SetResourceFolder(const char* utf8Path) = 0;
  virtual TResult GetResourceText(const char* path, ITextGetter* getter) = 0;
  virtual TResult ShowAlert(std::int32_t a, std::int32_t b, const TAlertRequest& request,
                            IAlertListener* listener) = 0;
  virtual TResult PlayAlertSound() = 0;
  virtual TResult GetCursor(std::int32_t cursorId, ICursor** outCursor) = 0;
  virtual TResult SetCursor(ICursor* cursorOrNull) = 0;
  virtual TResult UpdateCursor() = 0;
  virtual TResult InvalidateCommandStatus() = 0;
  virtual TResult TranslateModifierCode(std::int32_t code, std::uint32_t* outModifiers) = 0;
  virtual TResult KeyMatches(const TKeyEvent& event, const TShortcut& shortcut, std::int32_t* outMatches) = 0;

  // Views and dialogs.
  virtual TResult CreateView(IViewCreator* creator, IView* parent, const char* name, IView** outView) = 0;
  virtual TResult RunModalDialog(IModalDialogCreator* creator, IWindow* parentOrNull, std::int32_t flag,
                                 std::int32_t dialogKind) = 0;

 protected:
  ~ILumShell() = default;
};

}  // namespace NSLumShell

// Opens the shell; interfaceName must be "ILumShell".
NSLumShell::ILumShell* LumShell_Create(const char* interfaceName, NSLumShell::TResult* outResult);
// Memory for objects that the shell deletes (behaviours, dialogs).
void* LumShell_New(std::size_t size);
void LumShell_Delete(void* memory) noexcept;

// ---------------------------------------------------------------------------
// Menus: the menu bar, the menu status the program sets before a menu opens,
// and context menus. Items travel as 576-byte records.
// ---------------------------------------------------------------------------
namespace NSLumShell {

constexpr std::uint32_t kMenuItemChecked = 1;
constexpr std::uint32_t kMenuItemEnabled = 2;

struct TMenuItem {
  std::int32_t menuIndex;  // -1 for none (items of popup menus)
  char16_t title[256];
  std::uint32_t flags;
  TShortcut shortcut;
  std::int32_t commandID;
  std::uint64_t userValue;

  TMenuItem() noexcept;
  // At most 255 units of the title are kept; no shortcut, user value 0.
  TMenuItem(std::int32_t index, const char16_t* titleText, std::uint32_t itemFlags,
            std::int32_t command) noexcept;
  // shortcutOrNull null: no shortcut.
  TMenuItem(std::int32_t index, const char16_t* titleText, std::uint32_t itemFlags, std::int32_t command,
            const TShortcut* shortcutOrNull, std::uint64_t value) noexcept;
};
static_assert(sizeof(TMenuItem) == 576);
static_assert(offsetof(TMenuItem, flags) == 516);
static_assert(offsetof(TMenuItem, shortcut) == 520);
static_assert(offsetof(TMenuItem, commandID) == 564);
static_assert(offsetof(TMenuItem, userValue) == 568);

// A menu command or a command sent by the program.
struct TCommandEvent {
  std::int32_t kind;  // 6
  std::int32_t commandID;
  std::uint64_t userValue;
  std::uint32_t modifiers;
  std::int32_t reserved;
  std::int64_t timeMs;
};

// The menu bar, and also the menu status handed to the program before a menu
// opens: the program reads a menu's items, changes their flags and titles and
// writes them back. Sizes are in bytes (count x 576).
class IMenuBar {
 public:
  virtual TResult GetAttributes(std::int32_t* outWords, std::int32_t wordCount) = 0;
  virtual TResult SetAttributes(const std::int32_t* words, std::int32_t wordCount) = 0;
  virtual TResult GetItemCount(std::int32_t menuIndex, std::int32_t* outCount) = 0;
  virtual TResult GetItems(std::int32_t menuIndex, TMenuItem* outItems, std::size_t byteSize) = 0;
  virtual TResult SetItems(std::int32_t menuIndex, const TMenuItem* items, std::size_t byteSize) = 0;
  // Shows a menu whose items were set; the menus are shown in index order.
  virtual TResult AddMenu(std::int32_t menuIndex, const char16_t* title) = 0;
  virtual TResult Release() = 0;

 protected:
  ~IMenuBar() = default;
};

// The program's side of a menu bar.
class IMenuHandler {
 public:
  // Before a menu opens or a shortcut acts: set enabling, checks and titles.
  virtual TResult UpdateMenus(IMenuBar* menuStatus) = 0;
  virtual TResult MenuCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;

 protected:
  ~IMenuHandler() = default;
};

constexpr std::int32_t kPopupMenuAtPoint = 1;   // the menu opens at the point
constexpr std::int32_t kPopupMenuOverItem = 2;  // the chosen item opens over the point

}  // namespace NSLumShell

// A menu bar whose menus open in the window (null: a menu bar of no window
// yet); the handler is asked before each menu opens and receives the commands.
NSLumShell::TResult LumShell_CreateMenuBar(NSLumShell::ILumShell* shell, NSLumShell::IWindow* windowOrNull,
                                           NSLumShell::IMenuHandler* handler,
                                           NSLumShell::IMenuBar** outMenuBar);
// Shows the menu bar's menus in the window too.
NSLumShell::TResult LumShell_ShowMenuBarInWindow(NSLumShell::IMenuBar* menuBar, NSLumShell::IWindow* window);
// A context menu at a point of the window's content; outChosen 1 and the
// item's position in outIndex when an enabled item was chosen.
NSLumShell::TResult LumShell_TrackPopupMenu(NSLumShell::ILumShell* shell, const NSLumShell::TMenuItem* items,
                                            std::int32_t count, NSLumShell::IWindow* window, std::int32_t x,
                                            std::int32_t y, std::int32_t style, std::int32_t* outIndex,
                                            std::int32_t* outChosen);
