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

// ---------------------------------------------------------------------------
// Drawing. Every paint of a view runs inside the run behaviour's BeginDrawing
// and EndDrawing callbacks, which get the draw tools of that paint; the
// view's Draw and DrawOverlay get the same tools.

// The update region of a paint: rectangles in window-content coordinates.
struct TUpdateRegion {
  std::int32_t count;
  const TIntRect* rects;
  std::int32_t left, top, right, bottom;  // bounds of all rectangles
};

// First word: the platform drawing context. On this platform it is a
// QPainter* on the view's widget, translated so that window-content
// coordinates address the view, clipped to the update region.
struct TCanvasDrawingRecord {
  void* context;
  std::int32_t originX, originY;  // window-content position of the painted area's first pixel
  std::int32_t width, height;
};

struct TPlatformDrawingRecord {
  std::int32_t originX, originY;
  std::int32_t width, height;
  std::int64_t rowBytes;
  std::uint16_t* pixels16;
  std::uint32_t* pixels32;
};

class IDrawTools {
 public:
  virtual TResult GetUpdateRegion(TUpdateRegion* outRegion) = 0;
  virtual TResult BeginCanvasDrawing(TCanvasDrawingRecord* outRecord) = 0;
  virtual TResult EndCanvasDrawing() = 0;
  // Direct pixels; screen tools answer 12006, offscreen tools a pixel lock.
  virtual TResult BeginPlatformDrawing(TPlatformDrawingRecord* outRecord) = 0;
  virtual TResult EndPlatformDrawing() = 0;

 protected:
  ~IDrawTools() = default;
};

// Draw modes of the view record.
constexpr std::int32_t kDrawModeContainer = 4700;
constexpr std::int32_t kDrawModeSelf = 4701;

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
class IMenuBar;
class INativeImageService;

// An application icon made by the shell.
class IIcon {
 public:
  virtual TResult Release() = 0;

 protected:
  ~IIcon() = default;
};

// The canvas CreateIconFromImages takes: 181 x 130 pixels of R, G, B, A.
constexpr std::int32_t kIconCanvasWidth = 181;
constexpr std::int32_t kIconCanvasHeight = 130;
constexpr std::size_t kIconCanvasBytes = 94120;
static_assert(kIconCanvasBytes == std::size_t{kIconCanvasWidth} * kIconCanvasHeight * 4);

// ---------------------------------------------------------------------------
// Views. A view is made by CreateView, which asks the creator for the view's
// behaviour before it returns; the shell calls the behaviour until Detach or
// Destroy, and deletes it once no callback of the program runs any more.

class IRectCollector {
 public:
  virtual TResult SetRects(const TIntRect* rects, std::int32_t count) = 0;

 protected:
  ~IRectCollector() = default;
};

class IViewBehavior {
 public:
  virtual TResult DoDraw(IDrawTools* tools) = 0;
  virtual TResult DoDrawOverlay(IDrawTools* tools) = 0;
  virtual TResult DoMoved(std::int32_t dx, std::int32_t dy) = 0;
  virtual TResult DoActivationChanged(std::int32_t active) = 0;
  virtual TResult DoFocusChanged(std::int32_t focused) = 0;
  virtual TResult DoMouseDown(const TMouseEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult DoGetOpaqueRects(IRectCollector* collector) = 0;
  virtual TResult DoMouseWheel(const TWheelEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult DoMouseMoved(const TMouseEvent& event, std::int32_t code, std::int32_t* outHandled) = 0;
  virtual TResult DoMouseInsideChanged(std::int32_t inside) = 0;
  // A cursor answered here belongs to the shell afterwards.
  virtual TResult DoGetCursor(const TMouseEvent& event, std::int32_t code, std::int32_t* outHandled,
                              ICursor** outCursor) = 0;
  virtual TResult DoKeyDown(const TKeyEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult DoShellEvent(std::int64_t value) = 0;
  virtual TResult DoHandleCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult DoGetShellObject(void** outObject) = 0;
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
  // Null for a window's root view.
  virtual TResult GetParent(IView** outParent) = 0;
  // Cuts the view from its behaviour: no callbacks after this.
  virtual TResult Detach() = 0;
  // Removes the view and frees this handle; its children lose their parent
  // and answer failures from then on until they are destroyed too.
  virtual TResult Destroy() = 0;

 protected:
  ~IView() = default;
};

// Calls of a mouse capture: the shell sends the mouse, wheel and key events of
// the application to it until the capture ends (button released, or
// EndMouseCapture), then deletes it.
class IMouseCapture {
 public:
  virtual TResult OnMouseDown(const TMouseEvent& event) = 0;
  virtual TResult OnMouseUp(const TMouseEvent& event) = 0;
  virtual TResult OnMouseDragged(const TMouseEvent& event) = 0;
  // The pointer moved with no button held, or a modifier key went down or up
  // (position in window content, the modifier word now).
  virtual TResult OnCaptureLost(const TMouseEvent& event) = 0;
  virtual TResult OnMouseWheel(const TWheelEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult OnKeyDown(const TKeyEvent& event, std::int32_t* outStatus) = 0;  // 868 consumed, 870 not
  virtual ICursor* GetCursor(const TMouseEvent& event, TResult* outResult) = 0;
  virtual ~IMouseCapture() = default;
};
constexpr std::int32_t kKeyConsumed = 868;
constexpr std::int32_t kKeyNotConsumed = 870;

// Told when a modifier key goes down or up while the pointer is over a view
// of the shell; the new word is in the input state (GetInputState).
class IModifierKeyListener {
 public:
  virtual TResult OnModifiersChanged() = 0;

 protected:
  ~IModifierKeyListener() = default;
};

class IKeyUpCallback {
 public:
  virtual TResult OnKeyUp(const TKeyEvent& event, std::int64_t value) = 0;

 protected:
  ~IKeyUpCallback() = default;
};

// Answers of WaitForDragOrClick.
constexpr std::int32_t kDragStarted = 90;
constexpr std::int32_t kDragAfterHold = 91;
constexpr std::int32_t kClicked = 92;
constexpr std::int32_t kNeitherDragNorClick = 93;

// ---------------------------------------------------------------------------
// Windows and dialogs. Frames and positions of windows are in screen
// coordinates; content sizes exclude the frame.

// Property record of modal dialogs (2100 bytes).
struct TModalDialogProperties {
  std::int32_t minWidth, minHeight, maxWidth, maxHeight;  // 0: none
  std::int32_t width, height;                             // content size; both 0 or both set
  std::int32_t modified;                                  // 1: the window's content has unsaved changes
  char16_t title[1024];
  std::int32_t unused519;   // 0; kept for the record's size
  std::int32_t windowKind;  // 2200 or 2201
  std::int32_t frameLeft, frameTop, frameRight, frameBottom;
};
static_assert(sizeof(TModalDialogProperties) == 2100);

// Property record of modeless dialogs and document windows (2104 bytes).
struct TWindowProperties {
  std::int32_t minWidth, minHeight, maxWidth, maxHeight;
  std::int32_t width, height;
  std::int32_t modified;  // 1: the window's content has unsaved changes
  char16_t title[1024];
  std::int32_t unused519;        // 0; kept for the record's size
  std::int32_t storedStateFlag;  // the document's stored window-state flag, kept for it
  std::int32_t windowKind;
  std::int32_t frameLeft, frameTop, frameRight, frameBottom;
};
static_assert(sizeof(TWindowProperties) == 2104);

constexpr std::int32_t kWindowKindPlain = 2200;
constexpr std::int32_t kWindowKindDialog = 2201;

// The screens: the whole area and the area windows are placed in (without
// panels and docks) of each, and which one is the main screen.
struct TScreenRecord {
  TIntRect bounds;
  TIntRect workArea;
  std::int32_t depth;
};
static_assert(sizeof(TScreenRecord) == 36);
struct TScreenList {
  std::int32_t count;
  TScreenRecord screens[32];
  std::int32_t mainIndex;
};

class IWindow {
 public:
  virtual TResult GetRootView(IView** outView) = 0;
  virtual TResult IsActive(std::int32_t* outActive) = 0;
  virtual TResult ContentToFrameRect(const TIntRect& content, TIntRect* outFrame) = 0;
  virtual TResult FrameToContentRect(const TIntRect& frame, TIntRect* outContent) = 0;
  // Null when no view of the window has the keyboard focus.
  virtual TResult GetFocusedView(IView** outView) = 0;
  virtual TResult SetFocusedView(IView* viewOrNull) = 0;
  // The order in which Tab moves the focus.
  virtual TResult SetFocusChain(IView* const* views, std::int32_t count) = 0;
  // The platform's window (a QWidget* here).
  virtual TResult GetNativeWindow(void** outWindow) = 0;
  // The frame in screen coordinates.
  virtual TResult GetWindowRect(TIntRect* outFrame) = 0;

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
  virtual TResult DoUpdateMenus(IMenuBar* menuStatus) = 0;
  virtual TResult DoCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;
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

class IModelessDialog {
 public:
  virtual TResult GetWindow(IWindow** outWindow) = 0;
  virtual TResult GetProperties(TWindowProperties* outProperties) = 0;
  virtual TResult SetProperties(const TWindowProperties& properties) = 0;
  virtual TResult Close() = 0;
  virtual TResult BringToFront() = 0;

 protected:
  ~IModelessDialog() = default;
};

// The calls of the three window kinds come in the same order; a document
// window's state change carries four values more.
class IModelessDialogBehavior {
 public:
  virtual TResult DoSizeChanged(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                                std::int32_t newHeight) = 0;
  virtual TResult DoWindowChange(std::int64_t a, std::int64_t b) = 0;
  virtual TResult DoWindowFlag(std::int32_t flag) = 0;
  virtual TResult DoKeyDown(const TKeyEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult DoWindowState(std::int32_t state) = 0;
  virtual TResult DoUpdateMenus(IMenuBar* menuStatus) = 0;
  virtual TResult DoCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult DoQueryWindowFlag(std::int32_t* outAnswer) = 0;
  // Reason 1: the application is quitting.
  virtual TResult DoCloseRequested(std::int32_t reason) = 0;
  virtual ~IModelessDialogBehavior() = default;
};

class IModelessDialogCreator {
 public:
  virtual IModelessDialogBehavior* Create(IModelessDialog* dialog, TResult* outResult) = 0;

 protected:
  ~IModelessDialogCreator() = default;
};

class IDocumentWindow {
 public:
  virtual TResult GetWindow(IWindow** outWindow) = 0;
  virtual TResult GetProperties(TWindowProperties* outProperties) = 0;
  virtual TResult SetProperties(const TWindowProperties& properties) = 0;
  virtual TResult Close() = 0;

 protected:
  ~IDocumentWindow() = default;
};

class IDocumentWindowBehavior {
 public:
  virtual TResult DoSizeChanged(std::int32_t oldWidth, std::int32_t oldHeight, std::int32_t newWidth,
                                std::int32_t newHeight) = 0;
  virtual TResult DoWindowChange(std::int64_t a, std::int64_t b) = 0;
  virtual TResult DoWindowFlag(std::int32_t flag) = 0;
  virtual TResult DoKeyDown(const TKeyEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult DoWindowState(std::int32_t state, std::int64_t a, std::int64_t b, std::int64_t c,
                                std::int64_t d) = 0;
  virtual TResult DoUpdateMenus(IMenuBar* menuStatus) = 0;
  virtual TResult DoCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult DoQueryWindowFlag(std::int32_t* outAnswer) = 0;
  virtual TResult DoCloseRequested(std::int32_t reason) = 0;
  virtual ~IDocumentWindowBehavior() = default;
};

class IDocumentWindowCreator {
 public:
  virtual IDocumentWindowBehavior* Create(IDocumentWindow* window, TResult* outResult) = 0;

 protected:
  ~IDocumentWindowCreator() = default;
};

// Window lists, front to back, possibly in several calls.
class IModalDialogGetter {
 public:
  virtual TResult AddDialog(IModalDialog* const* dialogs, std::int32_t count) = 0;

 protected:
  ~IModalDialogGetter() = default;
};
class IDocumentWindowGetter {
 public:
  virtual TResult AddWindow(IDocumentWindow* const* windows, std::int32_t count) = 0;

 protected:
  ~IDocumentWindowGetter() = default;
};

// Flags of OpenModelessDialog and CreateDocumentWindow.
constexpr std::int32_t kModelessDialogFlags = 0x800000;
constexpr std::int32_t kDocumentWindowFlags = 0xf00000;

// Dialog run modes of RunModalDialog.
constexpr std::int32_t kModalReturnAtOnce = 0;    // shown, the call returns while it stays open
constexpr std::int32_t kModalRunUntilClosed = 1;  // the call returns after the dialog closed

// ---------------------------------------------------------------------------
// The application: Run calls its run behaviour for the whole run.

// Run parameters (13840 bytes, zeroed): three zero-terminated texts.
struct TRunParameters {
  char16_t makerName[256];
  char16_t applicationName[256];
  char16_t applicationTitle[256];
  std::uint8_t reserved[13840 - 3 * 512];
};
static_assert(sizeof(TRunParameters) == 13840);

// Message codes of PostMessage.
constexpr std::int32_t kMessageExportDocument = 1234;
// Application event codes of OnEvent.
constexpr std::int32_t kEventOpenFile = 5003;
// States of OnActivate.
constexpr std::int32_t kApplicationActivated = 1;
constexpr std::int32_t kApplicationDeactivated = 0;

class ILumShellRunBehavior {
 public:
  // Before the first event; another answer than 12000 ends Run with it.
  virtual TResult OnStart() = 0;
  // After the last event, once quitting went through.
  virtual TResult OnShutdown() = 0;
  // Someone outside the program asks it to quit (SIGINT, SIGTERM, the
  // window system): the application decides, as its Quit command does.
  virtual TResult OnQuitRequest() = 0;
  virtual TResult OnEvent(std::int32_t eventCode, std::int64_t a, std::int64_t b) = 0;
  virtual TResult OnReopen() = 0;
  virtual TResult Reserved5() = 0;
  virtual TResult SetUpMenus(IMenuBar* menuBar) = 0;
  // A command that no view and no window handled.
  virtual TResult OnCommand(const TCommandEvent& event, std::int32_t* outHandled) = 0;
  virtual TResult GetOption(std::int32_t option, std::int64_t* outValue) = 0;
  // Runs idle work and answers how many milliseconds the shell may wait before
  // the next tick.
  virtual TResult OnIdle(std::int64_t* outNextIntervalMs) = 0;
  // Brackets every paint; views draw only between them.
  virtual TResult BeginDrawing(IDrawTools* tools, std::int64_t reserved) = 0;
  virtual TResult EndDrawing(IDrawTools* tools) = 0;
  virtual TResult OnActivate(std::int32_t state) = 0;
  virtual TResult OnWidgetEvent(std::int64_t a, std::int64_t b) = 0;
  virtual TResult Reserved14() = 0;
  virtual TResult Reserved15() = 0;
  virtual TResult OnMessage(std::int32_t code, void* data) = 0;
  // A failure the shell met while running (a callback's answer).
  virtual void OnError(TResult code) = 0;
  // A run that ended with 12000 deletes its behaviour through this.
  virtual ~ILumShellRunBehavior() = default;
};

class ILumShell {
 public:
  virtual TResult Release() = 0;

  // ---- Event loop and quitting.
  // Returns 12000 when the application ended (the behaviour is then
  // deleted), or OnStart's failure (the behaviour stays the caller's).
  virtual TResult Run(ILumShellRunBehavior* behavior, const TRunParameters& parameters) = 0;
  virtual TResult GetRunBehavior(ILumShellRunBehavior** outBehavior) = 0;
  // Delivered to OnMessage after the event being handled, in posting order.
  virtual TResult PostMessage(std::int32_t code, void* data) = 0;
  // Starts quitting: once the running event is over, every document window and
  // modeless dialog is asked to close (CloseRequested with reason 1); unless
  // one of them calls CancelQuit, the run then ends.
  virtual TResult Quit() = 0;
  virtual TResult IsQuitting(std::int32_t* outQuitting) = 0;
  virtual TResult CancelQuit() = 0;
  // Whatever a running callback of the program closed or destroyed is still
  // deleted only after that callback has returned, also when its work calls this.
  virtual TResult ProcessEvents() = 0;
  // Makes the loop ask the run behaviour for its idle interval again soon.
  virtual TResult WakeUp() = 0;

  // ---- Texts, alerts, sound, cursors, commands. Resource texts are UTF-8
  // files "<folder>/texts/<path>.txt" under the folder given here.
  virtual TResult SetResourceFolder(const char* utf8Path) = 0;
  virtual TResult GetResourceText(const char* path, ITextGetter* getter) = 0;
  virtual TResult ShowAlert(std::int32_t a, std::int32_t b, const TAlertRequest& request,
                            IAlertListener* listener) = 0;
  virtual TResult PlayAlertSound() = 0;
  virtual TResult GetCursor(std::int32_t cursorId, ICursor** outCursor) = 0;
  // An override for the whole application (the busy cursor); none restores
  // the cursors of the views.
  virtual TResult SetCursor(ICursor* cursorOrNull) = 0;
  // An icon of the areas of the canvas (kIconCanvasBytes), or of a named
  // application icon resource.
  virtual TResult CreateIconFromImages(const std::uint8_t* canvas, IIcon** outIcon) = 0;
  virtual TResult CreateIconFromResource(const char* name, IIcon** outIcon) = 0;
  // One of the platform's own icons (kStandardIconNote); 12002 for others.
  virtual TResult GetStandardIcon(std::int32_t iconId, IIcon** outIcon) = 0;
  // The shell's service between its icons and toolbar images; it belongs to
  // the shell and is not released.
  virtual TResult GetNativeImageService(INativeImageService** outService) = 0;
  // Asks the view under the pointer for its cursor again.
  virtual TResult UpdateCursor() = 0;
  virtual TResult InvalidateCommandStatus() = 0;
  virtual TResult TranslateModifierCode(std::int32_t code, std::uint32_t* outModifiers) = 0;
  virtual TResult KeyMatches(const TKeyEvent& event, const TShortcut& shortcut, std::int32_t* outMatches) = 0;
  // The window's input state, or the application's for no window.
  virtual TResult GetInputState(IWindow* windowOrNull, TInputState* outState) = 0;
  // Fills modifiers and time of a command event from the current input state.
  virtual TResult FillEventState(TCommandEvent* event) = 0;

  // ---- Views.
  virtual TResult CreateView(IViewCreator* creator, IView* parent, const char* name, IView** outView) = 0;
  // The rectangle in window-content coordinates is painted again later.
  virtual TResult InvalidateRect(IView* view, std::int32_t left, std::int32_t top, std::int32_t right,
                                 std::int32_t bottom) = 0;
  virtual TResult BeginMouseCapture(IMouseCapture* capture, IWindow* window, IView* view) = 0;
  // Ends the running capture (OnMouseUp is not called) and deletes it.
  virtual TResult EndMouseCapture(const TMouseEvent& event) = 0;
  // After a press: waits until the pointer moved far enough (a drag) or the
  // button was released (a click).
  virtual TResult WaitForDragOrClick(IWindow* window, const TMouseEvent& press, std::int32_t* outAnswer) = 0;
  virtual TResult KeyUpMatches(const TKeyEvent& event, const TKeyEntry& entry, std::int32_t* outMatches) = 0;
  virtual TResult RemoveKeyUpCallback(const TKeyEntry& entry, IKeyUpCallback* callback) = 0;
  // A listener is told of modifier changes until it is removed; adding one
  // twice is 12003.
  virtual TResult AddModifierKeyListener(IModifierKeyListener* listener) = 0;
  virtual TResult RemoveModifierKeyListener(IModifierKeyListener* listener) = 0;

  // ---- Windows and dialogs. Each calls its creator back before it returns;
  // the shell owns the answered behaviour and deletes it after Close, once no
  // callback of the program runs any more.
  virtual TResult RunModalDialog(IModalDialogCreator* creator, IWindow* parentOrNull, std::int32_t flag,
                                 std::int32_t dialogKind) = 0;
  virtual TResult OpenModelessDialog(IModelessDialogCreator* creator, std::int32_t flags,
                                     std::int32_t kind) = 0;
  // 12004 when the creator refused.
  virtual TResult CreateDocumentWindow(IDocumentWindowCreator* creator, std::int32_t flags,
                                       std::int32_t flag) = 0;
  virtual TResult EnumerateModalDialogs(IModalDialogGetter* getter) = 0;
  virtual TResult EnumerateDocumentWindows(IDocumentWindowGetter* getter) = 0;
  virtual TResult GetScreens(TScreenList* outScreens) = 0;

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
// yet); the handler is asked before each menu opens and receives the
// commands. Without a handler, commands go to the focused view, its parents,
// the active window and the application, as the shell offers them.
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

// ---------------------------------------------------------------------------
// The clipboard and the save-as dialog. The program offers data in named
// flavours ("MIDI", "WAVE") and hands the shell a supplier, which is asked
// for a flavour's bytes only when a program pastes them. The save-as dialog
// lists file kinds and tells a listener what the user chose.
// ---------------------------------------------------------------------------
namespace NSLumShell {

constexpr std::size_t kClipboardFlavourUnits = 256;

// A flavour name, zero-padded UTF-16.
struct TClipboardFlavour {
  char16_t name[kClipboardFlavourUnits];
};
static_assert(sizeof(TClipboardFlavour) == 512);

// The bytes of one flavour; made for one request and deleted by the shell
// (allocated with LumShell_New).
class IData {
 public:
  virtual bool HasData() = 0;
  virtual TResult GetSize(std::int64_t* outSize) = 0;
  virtual TResult ReadBytes(std::int64_t offset, std::int64_t length, void* destination) = 0;
  virtual ~IData() = default;
};

// Owned by the shell from SetClipboard until the clipboard holds something
// else (allocated with LumShell_New).
class IClipBoardDataGetter {
 public:
  // Null and a result other than 12000 for a flavour it cannot give.
  virtual IData* GetData(const char16_t* flavourName, TResult* outResult) = 0;
  virtual ~IClipBoardDataGetter() = default;
};

// One entry of the save-as dialog's list of file kinds: display name,
// ";"-separated extensions (".wav;.wave"), Mac file type; zero-filled.
struct TSaveAsFileKind {
  char16_t displayName[256];
  char16_t extensions[1026];
  std::int32_t macFileType;
};
static_assert(sizeof(TSaveAsFileKind) == 2568);

class ISaveAsDialogListener {
 public:
  // The chosen file as an absolute UTF-8 path, and the kind chosen.
  virtual TResult OnSave(const char* utf8Path, const TSaveAsFileKind& kind) = 0;
  virtual TResult OnCancel() = 0;

 protected:
  ~ISaveAsDialogListener() = default;
};

}  // namespace NSLumShell

// Puts the flavours on the system clipboard with the supplier behind them;
// the shell owns the supplier from this call on, also when it fails. The
// flavours "MIDI" and "WAVE" are offered to other programs as audio/midi and
// audio/wav (also audio/x-wav).
NSLumShell::TResult LumShell_SetClipboard(NSLumShell::ILumShell* shell,
                                          const NSLumShell::TClipboardFlavour* flavours, std::int32_t count,
                                          NSLumShell::IClipBoardDataGetter* supplier);
// Runs the save-as dialog over the window (or none) with one filter per file
// kind, the default name and the prompt; the listener hears the answer
// before the call returns. key, code and flag are kept for the listener's
// owner and change nothing here.
NSLumShell::TResult LumShell_RunSaveAsDialog(NSLumShell::ILumShell* shell,
                                             NSLumShell::ISaveAsDialogListener* listener, std::int32_t key,
                                             std::uint32_t code, NSLumShell::IWindow* parentOrNull,
                                             std::int32_t flag, const char16_t* defaultName,
                                             const NSLumShell::TSaveAsFileKind* kinds, std::int32_t count,
                                             const char16_t* prompt);

// ---------------------------------------------------------------------------
// Window toolbars: one bar of controls across the top of a document window or
// modeless dialog. The bar belongs to the window's frame: the content keeps
// its size below it, and the window's conversions between content and frame
// rectangles count the bar's height. Items are addressed by their index in
// the list given at creation.
// ---------------------------------------------------------------------------
namespace NSLumShell {

constexpr std::int32_t kToolbarItemButton = 9862;
constexpr std::int32_t kToolbarItemSegmented = 9863;
constexpr std::int32_t kToolbarItemPopup = 9864;
constexpr std::int32_t kToolbarItemTextField = 9865;
constexpr std::int32_t kToolbarItemSpace = 9866;

// Styles: a button of style 0 is a plain image item, any other an on/off
// button. Segmented controls: 0 momentary, 1 any number on, 2 exactly one on
// (the first at the start).
constexpr std::int32_t kSegmentsMomentary = 0;
constexpr std::int32_t kSegmentsSelectAny = 1;
constexpr std::int32_t kSegmentsSelectOne = 2;

constexpr std::int32_t kToolbarKindSelectable = 8572;  // one item shown selected at a time
constexpr std::int32_t kToolbarKindPlain = 8573;
constexpr std::int32_t kToolbarSizeRegular = 234;
constexpr std::int32_t kToolbarSizeSmall = 235;

// 32-bit pixels, the bytes blue, green, red, alpha in memory order; an image
// without pixels leaves the control its text.
struct TToolbarImage {
  std::int32_t width, height;
  const std::uint32_t* pixels;
};

// Texts are zero-terminated UTF-16; arrays hold count entries (the segments of
// a segmented control, one for the other kinds, none for a space). A control
// without an image shows the first word of its tooltip.
struct TToolbarItemSpec {
  std::int32_t kind;
  std::int32_t style;
  std::int32_t count;
  const TToolbarImage* images;
  const char16_t* const* tooltips;
  const char16_t* label;
  const char16_t* text;  // a text field's text; the field is sized to it
  const char16_t* const* menuTexts;
  std::int32_t menuCount;
  std::int64_t selectedIndex;
};

// A platform image made of a shell icon (its largest size), for toolbars.
class INativeImage {
 public:
  // The pixels, valid while the image lives and is not changed.
  virtual TResult GetToolbarImage(TToolbarImage* outImage) = 0;
  // A template image is drawn in the colour of the text around it, its own
  // colours only giving the shape (their alpha).
  virtual TResult SetTemplate(std::int32_t on) = 0;
  virtual TResult Release() = 0;

 protected:
  ~INativeImage() = default;
};

class INativeImageService {
 public:
  virtual TResult CreateNativeImage(IIcon* icon, INativeImage** outImage) = 0;
  virtual TResult CreateImageFromNative(INativeImage* image, IIcon** outIcon) = 0;
  // Told when a toolbar's text field takes the keyboard focus (a record of
  // one word: the field); nothing here needs to follow it.
  virtual TResult ToolbarOperation(const void* record, std::size_t byteSize) = 0;

 protected:
  ~INativeImageService() = default;
};

class IWindowToolbarListener {
 public:
  // A button, or the segment that was clicked (its new state is already
  // shown), or the entry chosen in a pop-up, or Return in a text field.
  virtual TResult ItemActivated(std::int32_t item, std::int32_t value) = 0;
  // A text field's editing ended, or is committed by a press on another item
  // of the bar (before that item's activation).
  virtual TResult TextEditingEnded(std::int32_t item, const char16_t* text) = 0;
  // A text field got the keyboard focus.
  virtual TResult TextFieldFocused(std::int32_t item) = 0;

 protected:
  ~IWindowToolbarListener() = default;
};

class IWindowToolbar {
 public:
  virtual TResult EnableItem(std::int32_t item, std::int32_t enabled) = 0;
  virtual TResult SetButtonState(std::int32_t item, std::int32_t on) = 0;
  // Exactly-one controls turn the others off.
  virtual TResult SetSegmentSelected(std::int32_t item, std::int32_t segment, std::int32_t on) = 0;
  virtual TResult IsSegmentSelected(std::int32_t item, std::int32_t segment, std::int32_t* outOn) = 0;
  virtual TResult SelectPopupItem(std::int32_t item, std::int64_t index) = 0;
  virtual TResult GetSelectedPopupIndex(std::int32_t item, std::int64_t* outIndex) = 0;
  virtual TResult SetText(std::int32_t item, const char16_t* text) = 0;
  virtual TResult GetText(std::int32_t item, ITextGetter* getter) = 0;
  // The item shown selected (selectable bars); -1 none.
  virtual TResult SelectItem(std::int32_t item) = 0;
  virtual TResult GetSelectedItem(std::int32_t* outItem) = 0;
  virtual TResult IsTextFieldEditing(std::int32_t* outEditing) = 0;
  // The platform's control of the item (a QWidget* here), null for spaces.
  virtual TResult GetItemControl(std::int32_t item, void** outControl) = 0;
  virtual TResult GetHeight(std::int32_t* outHeight) = 0;
  // Takes the bar off the window; no call of the listener after this.
  virtual TResult Release() = 0;

 protected:
  ~IWindowToolbar() = default;
};

}  // namespace NSLumShell

// The window keeps its content size; the frame grows by the bar.
NSLumShell::TResult LumShell_CreateWindowToolbar(NSLumShell::IWindow* window, std::int32_t kind,
                                                 std::int32_t sizeCode, std::int32_t showLabels,
                                                 const NSLumShell::TToolbarItemSpec* items,
                                                 std::int32_t count, const char16_t* identifier,
                                                 NSLumShell::IWindowToolbarListener* listener,
                                                 NSLumShell::IWindowToolbar** outToolbar);
// The file a window shows (its path, UTF-8), or none.
NSLumShell::TResult LumShell_SetWindowRepresentedFile(NSLumShell::IWindow* window,
                                                      const char* utf8PathOrNull);
NSLumShell::TResult LumShell_GetWindowRepresentedFile(NSLumShell::IWindow* window,
                                                      NSLumShell::ITextGetter* getter);
