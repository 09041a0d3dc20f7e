// The application: its run behaviour and the shell itself.
#pragma once

#include "platform/lumshell/LumShellWindows.h"

namespace NSLumShell {

// Declared with the clipboard and the menus.
struct TClipboardFlavour;
class IClipBoardDataGetter;
struct TSaveAsFileKind;
class ISaveAsDialogListener;
struct TMenuItem;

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
  virtual TResult EventMatchesShortcut(const TKeyEvent& event, const TShortcut& shortcut,
                                       std::int32_t* outMatches) = 0;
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

  // ---- The clipboard, the save-as dialog and context menus.
  // Puts the flavours on the system clipboard with the supplier behind them;
  // the shell owns the supplier from this call on, also when it fails. The
  // flavours "MIDI" and "WAVE" are offered to other programs as audio/midi and
  // audio/wav (also audio/x-wav).
  virtual TResult SetClipboard(const TClipboardFlavour* flavours, std::int32_t count,
                               IClipBoardDataGetter* supplier) = 0;
  // Runs the save-as dialog over the window (or none) with one filter per file
  // kind, the default name and the prompt; the listener hears the answer
  // before the call returns. key, code and flag are kept for the listener's
  // owner and change nothing here.
  virtual TResult RunSaveAsDialog(ISaveAsDialogListener* listener, std::int32_t key, std::uint32_t code,
                                  IWindow* parentOrNull, std::int32_t flag, const char16_t* defaultName,
                                  const TSaveAsFileKind* kinds, std::int32_t count,
                                  const char16_t* prompt) = 0;
  // A context menu at a point of the window's content; outChosen 1 and the
  // item's position in outIndex when an enabled item was chosen.
  virtual TResult TrackPopupMenu(const TMenuItem* items, std::int32_t count, IWindow* window, std::int32_t x,
                                 std::int32_t y, std::int32_t style, std::int32_t* outIndex,
                                 std::int32_t* outChosen) = 0;

 protected:
  ~ILumShell() = default;
};

}  // namespace NSLumShell

// Opens the shell; interfaceName must be "ILumShell".
NSLumShell::ILumShell* LumShell_Create(const char* interfaceName, NSLumShell::TResult* outResult);
// Memory for objects that the shell deletes (behaviours, dialogs).
void* LumShell_New(std::size_t size);
void LumShell_Delete(void* memory) noexcept;
