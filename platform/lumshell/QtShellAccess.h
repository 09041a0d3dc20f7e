// Bridge from shell views to the Qt widgets behind them, for the widget
// library.
// Backend-private: nothing outside platform/ includes this.
#pragma once

#include "platform/lumshell/LumShell.h"
#include "platform/lumshell/ShellCore.h"

#include <QIcon>
#include <QPoint>
#include <QWidget>

namespace NSLumShellQt {

// The widget that holds the view's children, or null once it is gone.
QWidget* GetViewWidget(NSLumShell::IView* view);
// The view's top-left corner in the coordinates of its window's content.
QPoint GetViewContentOrigin(NSLumShell::IView* view);
// Makes a widget's frame, given in window-content coordinates, relative to the
// parent view's widget.
QRect ContentToParentRect(NSLumShell::IView* parent, const QRect& contentRect);

// The shell's modifier word of Qt's modifiers (Alt and Super give the zoom
// modifier), for every part of the platform that hands events on.
std::uint32_t ToModifierWord(Qt::KeyboardModifiers modifiers);
// The icon behind a shell icon.
QIcon GetIconImage(NSLumShell::IIcon* icon);

// The top-level widget of a window.
QWidget* GetWindowWidget(NSLumShell::IWindow* window);

// A menu command chosen by the user: offered to the focused view and its
// parents, then to the active window, then to the application.
NSLumShell::TResult DispatchMenuCommand(std::int32_t commandId, std::int64_t value);
// The menu bar that Run hands to the application's SetUpMenus; none skips it.
void SetMenuBar(NSLumShell::IMenuBar* menuBar);

// Bars of a window's frame: the menu bar and the toolbar, children of the
// window's top-level widget above its content.
// Places the bars one under the other from the widget's top edge, each as
// wide as the widget; answers their height.
int LayOutFrameBars(QWidget* top);
// Lays the bars out again after one came or went; the content keeps its size
// (the window grows or shrinks by the difference).
void UpdateWindowFrameBars(NSLumShell::IWindow* window);
int GetWindowTopInset(NSLumShell::IWindow* window);

// Held while a widget calls the program back: closed dialogs and destroyed
// views wait until no such call is running.
using CCallbackScope = NSLumShellCore::CCallbackScope;

}  // namespace NSLumShellQt
