// What the Qt shell's neighbours (menus, toolbars, widgets) reach of it.
#include "platform/lumshell/QtShellInternal.h"

using namespace NSLumShellQtBackend;

namespace NSLumShellQt {

QWidget* GetViewWidget(IView* view) { return view ? static_cast<CQtView*>(view)->fWidget.data() : nullptr; }

std::uint32_t ToModifierWord(Qt::KeyboardModifiers modifiers) {
  return NSLumShellQtBackend::ToModifierWord(modifiers);
}

QIcon GetIconImage(IIcon* icon) { return icon ? IconOf(icon) : QIcon(); }

QPoint GetViewContentOrigin(IView* view) {
  return view ? static_cast<CQtView*>(view)->ContentOrigin() : QPoint(0, 0);
}

// Subtracts the parent's origin: with the parent at (20, 50), a frame at (30, 70) becomes (10, 20)
// with its size unchanged.
QRect ContentToParentRect(IView* parent, const QRect& contentRect) {
  return contentRect.translated(-GetViewContentOrigin(parent));
}

QWidget* GetWindowWidget(IWindow* window) { return window ? ToQtWindow(window)->Widget() : nullptr; }

void UpdateWindowFrameBars(IWindow* window) {
  CQtWindow* qtWindow = window ? ToQtWindow(window) : nullptr;
  QWidget* top = qtWindow ? qtWindow->Widget() : nullptr;
  if (top == nullptr) return;
  const int inset = LayOutFrameBars(top);
  // Only the change in bar height moves the window: an inset going from 24 to 60 gives 36, so a
  // window 400 high becomes 436. With no change nothing is touched.
  const int delta = inset - qtWindow->fTopInset;
  if (delta == 0) return;
  qtWindow->fTopInset = inset;
  // The content keeps its size and its views their place in it.
  if (qtWindow->fRoot)
    for (CShellView* child : qtWindow->fRoot->fChildren) static_cast<CQtView*>(child)->Apply();
  // The limits move before the resize, because Qt holds a resize within them; a window of fixed
  // height could not grow otherwise. A maximum of QWIDGETSIZE_MAX means no limit and is left
  // alone.
  top->setMinimumHeight(std::max(0, top->minimumHeight() + delta));
  if (top->maximumHeight() < QWIDGETSIZE_MAX) top->setMaximumHeight(top->maximumHeight() + delta);
  top->resize(top->width(), top->height() + delta);
}

int GetWindowTopInset(IWindow* window) { return window ? ToQtWindow(window)->fTopInset : 0; }

TResult DispatchMenuCommand(std::int32_t commandId, std::int64_t value) {
  return gShell ? gShell->DispatchCommand(commandId, value) : kIllegalCallSequence;
}

// Run makes a bar of its own only when this one is null as OnStart returns.
void SetMenuBar(IMenuBar* menuBar) {
  if (gShell) gShell->fMenuBar = menuBar;
}

}  // namespace NSLumShellQt
