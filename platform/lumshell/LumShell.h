// The GUI shell: event loop, windows, modal dialogs, views, alerts, cursors and
// resource texts. Program code reaches it only through these interfaces; the
// Qt implementation (lum_shell) and the headless one (lum_shell_fake) both
// answer LumShell_Create. Every operation answers a result code, 12000 on success.
//
// One header per block; callers include this one.
#pragma once

#include "platform/lumshell/LumShellApplication.h"
#include "platform/lumshell/LumShellClipboard.h"
#include "platform/lumshell/LumShellDrawing.h"
#include "platform/lumshell/LumShellEvents.h"
#include "platform/lumshell/LumShellMenus.h"
#include "platform/lumshell/LumShellToolbars.h"
#include "platform/lumshell/LumShellTypes.h"
#include "platform/lumshell/LumShellViews.h"
#include "platform/lumshell/LumShellWindows.h"
