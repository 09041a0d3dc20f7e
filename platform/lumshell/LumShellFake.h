// The headless shell: the LumShell interfaces without Qt or a display, for
// tests of code that shows alerts, progress or busy cursors. Alerts and
// dialogs are answered by the scripted responder (LumShellTesting.h); the
// record below tells a test what the code asked of the shell.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <functional>
#include <string>
#include <vector>

namespace NSLumShellFake {

struct TShownAlert {
  std::int32_t form;
  std::int32_t kind;
  std::u16string title, body, button1, button2, button3;
  std::int32_t answer;
};

struct TFakeRecord {
  int wakeUps = 0;
  int processEvents = 0;
  int alertSounds = 0;
  int commandStatusInvalidations = 0;
  int cursorSets = 0;    // SetCursor with a cursor
  int cursorClears = 0;  // SetCursor with none
  bool busyCursorShown = false;
  int dialogsRun = 0;
  int dialogsOpen = 0;
  int windowsOpened = 0;
  std::vector<std::uint8_t> iconCanvas;  // the last canvas made an icon
  std::vector<std::string> iconResourceNames;
  int iconsReleased = 0;
  int idleTicks = 0;
  int postedMessages = 0;
  int quits = 0;
  int quitRequests = 0;
  int cursorUpdates = 0;
  int viewsCreated = 0;
  int viewsDestroyed = 0;
  int viewRecordWrites = 0;
  int viewMoves = 0;
  int invalidations = 0;
  NSLumShell::TIntRect lastInvalidRect{};
  int paints = 0;
  std::int32_t viewCursor = 0;  // the id of the cursor a view last answered, 0 none
  std::vector<TShownAlert> alerts;
  std::vector<std::string> textPaths;
};

// The record of the shell that LumShell_Create answered (only one exists).
TFakeRecord& GetRecord();

// Result codes the fake answers instead of 12000 for the next call of that
// operation (then success again); 0 means none.
struct TFailures {
  NSLumShell::TResult wakeUp = 0;
  NSLumShell::TResult processEvents = 0;
  NSLumShell::TResult runModalDialog = 0;
  NSLumShell::TResult showAlert = 0;
  NSLumShell::TResult setCursor = 0;
  NSLumShell::TResult createView = 0;
  NSLumShell::TResult beginMouseCapture = 0;
};
TFailures& GetFailures();

// What GetInputState and FillEventState report.
struct TInput {
  std::uint32_t modifiers = 0;
  std::int32_t textInput = 0;
};
TInput& GetInput();

// The screens the fake reports: one 1440 x 900 screen with a 24-pixel menu
// bar unless a test sets others; reset by LumShell_Create.
NSLumShell::TScreenList& GetScreens();
NSLumShell::TScreenList DefaultScreens();

// Runs inside every ProcessEvents call, as a person's clicks would.
void SetEventHook(std::function<void()> hook);

// The open modal dialogs, oldest first; their windows take script steps.
std::vector<NSLumShell::IModalDialog*> GetOpenDialogs();

}  // namespace NSLumShellFake
