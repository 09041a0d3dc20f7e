// Menu bars and context menus over QMenuBar and QMenu.
#include "platform/lumshell/LumShellMenusQtTesting.h"
#include "platform/lumshell/MenuCommon.h"
#include "platform/lumshell/QtMenuAccess.h"
#include "platform/lumshell/QtShellAccess.h"
#include "platform/lumshell/ShellCommon.h"
#include "platform/lumshell/ShellCore.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <memory>
#include <vector>

using namespace NSLumShell;
using NSLumShellCommon::CMenuModel;

namespace {

QString ToQString(const char16_t* text, std::size_t limit) {
  const std::u16string copy = NSLumShellCommon::CopyText(text, limit);
  return QString::fromUtf16(copy.data(), static_cast<qsizetype>(copy.size()));
}

// Gives the top-level widget around the window's root view, or null if any step on the way fails.
// Callers pass the null on to ShowIn, which refuses it.
QWidget* WindowWidget(IWindow* window) {
  IView* root = nullptr;
  if (!window || window->GetRootView(&root) != kOK || !root) return nullptr;
  QWidget* widget = NSLumShellQt::GetViewWidget(root);
  return widget ? widget->window() : nullptr;
}

QString ItemText(const TMenuItem& item) {
  QString text = ToQString(item.title, 255);
  // Menu titles are plain text: a "&" shows as itself, not as a mnemonic.
  text.replace(QLatin1Char('&'), QLatin1String("&&"));
  const QKeySequence keys = NSLumShellQt::ToKeySequence(item.shortcut);
  // QMenu shows what follows a tab in its shortcut column. The text is for display only: the keys
  // themselves work through the QShortcut objects that Build creates.
  if (!keys.isEmpty()) text += QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
  return text;
}

void ApplyItem(QAction* action, const TMenuItem& item) {
  action->setText(ItemText(item));
  action->setEnabled((item.flags & kMenuItemEnabled) != 0);
  // Once checkable, an action stays so, and an unchecked item can be checked again later. This
  // must come before setChecked, which has no effect on an action that is not checkable.
  action->setCheckable((item.flags & kMenuItemChecked) != 0 || action->isCheckable());
  action->setChecked((item.flags & kMenuItemChecked) != 0);
}

// A menu bar whose truth is the model; the Qt menus are a view of it and can appear in several
// windows. Actions carry a key of menu index and position rather than a record, so a click or a
// refresh looks up the current item. A change of texts or flags is applied to the existing
// actions, while a change of structure queues a rebuild. Queued and connected lambdas share fAlive
// and test it before they touch this object.
class CQtMenuBar final : public IMenuBar {
 public:
  explicit CQtMenuBar(IMenuHandler* handler) : fHandler(handler) {}
  // The flag goes down first, because timers and connections may outlive this object. A bar made
  // here is deleted, while a main window's own bar is only emptied. Windows may already have taken
  // their bars and shortcuts with them, which the QPointers show as null.
  ~CQtMenuBar() {
    *fAlive = false;
    for (auto& shown : fShown) {
      if (shown.ownBar && shown.bar)
        delete shown.bar.data();
      else if (shown.bar)
        shown.bar->clear();
      for (auto& shortcut : shown.shortcuts)
        if (shortcut) delete shortcut.data();
    }
  }

  TResult GetAttributes(std::int32_t* outWords, std::int32_t wordCount) override {
    return fModel.GetAttributes(outWords, wordCount);
  }
  TResult SetAttributes(const std::int32_t* words, std::int32_t wordCount) override {
    return fModel.SetAttributes(words, wordCount);
  }
  TResult GetItemCount(std::int32_t menuIndex, std::int32_t* outCount) override {
    return fModel.GetItemCount(menuIndex, outCount);
  }
  TResult GetItems(std::int32_t menuIndex, TMenuItem* outItems, std::size_t byteSize) override {
    return fModel.GetItems(menuIndex, outItems, byteSize);
  }
  TResult SetItems(std::int32_t menuIndex, const TMenuItem* items, std::size_t byteSize) override {
    std::int32_t before = 0;
    fModel.GetItemCount(menuIndex, &before);
    // The old records are copied out first, since the model replaces its list and the comparison
    // below needs both.
    std::vector<TMenuItem> old;
    if (before) {
      old.resize(static_cast<std::size_t>(before));
      fModel.GetItems(menuIndex, old.data(), old.size() * sizeof(TMenuItem));
    }
    const TResult result = fModel.SetItems(menuIndex, items, byteSize);
    if (result != kOK) return result;
    // The lookup with at() cannot fail here, because a successful SetItems has created the entry.
    if (SameShape(old, fModel.GetMenus().at(menuIndex)))
      Refresh();
    else
      RebuildSoon();
    return kOK;
  }
  TResult AddMenu(std::int32_t menuIndex, const char16_t* title) override {
    const TResult result = fModel.AddMenu(menuIndex, title);
    // Even a title change needs a rebuild, since Refresh touches only the items inside the menus.
    // A menu without items shows nothing yet: Build creates a title only when there is something
    // to put under it.
    if (result == kOK) RebuildSoon();
    return result;
  }
  TResult Release() override {
    delete this;
    return kOK;
  }

  TResult ShowIn(QWidget* window) {
    if (!window) return kInvalidArgument;
    // Showing the bar twice in the same window is harmless and succeeds.
    for (auto& shown : fShown)
      if (shown.window == window) return kOK;
    TShown shown;
    shown.window = window;
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
      shown.bar = main->menuBar();
    } else {
      shown.bar = new QMenuBar(window);
      shown.ownBar = true;
      shown.bar->setGeometry(0, 0, window->width(), shown.bar->sizeHint().height());
      shown.bar->show();
    }
    fShown.push_back(shown);
    // Works on the stored element, not the local copy, because Build records the shortcuts in it.
    Build(fShown.back());
    return kOK;
  }

  // Asks the program for the current enabling, then acts on an item.
  void Dispatch(std::int32_t menuIndex, std::size_t position) {
    // The handler may change items here, so the record is looked up afterwards. A shortcut can
    // fire without its menu ever having opened, which makes this the only update it gets.
    UpdateStatus();
    const auto found = fModel.GetMenus().find(menuIndex);
    if (found == fModel.GetMenus().end() || position >= found->second.size()) return;
    // A copy, because the command may replace the list while it runs.
    const TMenuItem item = found->second[position];
    if (!(item.flags & kMenuItemEnabled)) return;
    // Without a handler of its own the command takes the shell's way: the
    // focused view and its parents, the active window, the application.
    if (!fHandler) {
      NSLumShellQt::DispatchMenuCommand(item.commandID, static_cast<std::int64_t>(item.userValue));
      return;
    }
    TCommandEvent event = MakeCommandEvent(item.commandID, item.userValue);
    std::int32_t handled = 0;
    NSLumShellQt::CCallbackScope callback;
    fHandler->MenuCommand(event, &handled);
  }

  void UpdateStatus() {
    // Stops a handler that triggers another update from within UpdateMenus from recursing. Without
    // a handler there is nobody to ask.
    if (fUpdating || !fHandler) return;
    fUpdating = true;
    {
      NSLumShellQt::CCallbackScope callback;
      fHandler->UpdateMenus(this);
    }
    fUpdating = false;
    // The flag is down again by now, and the actions take on what the handler left in the model.
    Refresh();
  }

 private:
  // Guarded pointers throughout, since Qt may destroy the window, and its children with it, before
  // the menu bar is released.
  struct TShown {
    QPointer<QWidget> window;
    QPointer<QMenuBar> bar;
    bool ownBar = false;
    std::vector<QPointer<QShortcut>> shortcuts;
  };

  // Compares what only a rebuild can change: the number, placement and kind of items, their
  // commands and their shortcut keys. Titles and flags are left out because ApplyItem updates them
  // in place, and the user value because Dispatch reads it from the model. The key texts are read
  // up to their zero, which the model guarantees.
  static bool SameShape(const std::vector<TMenuItem>& a, const std::vector<TMenuItem>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].menuIndex != b[i].menuIndex || a[i].commandID != b[i].commandID ||
          NSLumShellCommon::IsMenuHeader(a[i]) != NSLumShellCommon::IsMenuHeader(b[i]) ||
          NSLumShellCommon::IsMenuSeparator(a[i]) != NSLumShellCommon::IsMenuSeparator(b[i]) ||
          std::u16string_view(a[i].shortcut.keyText) != std::u16string_view(b[i].shortcut.keyText) ||
          a[i].shortcut.modifiers != b[i].shortcut.modifiers)
        return false;
    return true;
  }

  // Never inside a callback of a menu that would go with the rebuild.
  void RebuildSoon() {
    // Several changes in a row share one rebuild: three AddMenu calls and three SetItems calls
    // before the event loop runs again build each window once.
    if (fRebuildPending) return;
    fRebuildPending = true;
    std::shared_ptr<bool> alive = fAlive;
    QTimer::singleShot(0, [this, alive] {
      // Must come before any member is touched: the bar may have been released since the timer was
      // set.
      if (!*alive) return;
      fRebuildPending = false;
      for (auto& shown : fShown) Build(shown);
    });
  }

  // Throws away the bar's content and builds it anew from the model. In each list, headers become
  // menus of the bar, and the items are placed under them or in one shared menu.
  void Build(TShown& shown) {
    if (!shown.bar) return;
    shown.bar->clear();
    // The shortcuts belong to the window, not to the bar, so clearing the bar does not remove
    // them. Left alone, they would clash with the new ones on the same keys.
    for (auto& shortcut : shown.shortcuts)
      if (shortcut) delete shortcut.data();
    shown.shortcuts.clear();
    for (const auto& [index, items] : fModel.GetMenus()) {
      // An item's menuIndex is the position of its header in this same list. Slots fill as the
      // loop advances, so a header must precede its items: with a header at 0, an item naming 0
      // goes under it, while an item at 1 that names a header at 3 goes to the shared menu.
      std::vector<QMenu*> headers(items.size(), nullptr);
      QMenu* loose = nullptr;
      for (std::size_t i = 0; i < items.size(); ++i) {
        const TMenuItem& item = items[i];
        if (NSLumShellCommon::IsMenuHeader(item)) {
          headers[i] = AddMenu(shown.bar, ToQString(item.title, 255));
          continue;
        }
        QMenu* target = nullptr;
        if (item.menuIndex >= 0 && static_cast<std::size_t>(item.menuIndex) < items.size())
          target = headers[static_cast<std::size_t>(item.menuIndex)];
        if (!target) {
          // Created on first need, so a list in which every item has a header adds no extra title
          // to the bar.
          if (!loose) {
            QString title = QString::fromStdU16String(fModel.GetMenuTitle(index));
            if (title.isEmpty()) title = QApplication::applicationDisplayName();
            loose = AddMenu(shown.bar, title);
          }
          target = loose;
        }
        if (NSLumShellCommon::IsMenuSeparator(item)) {
          target->addSeparator();
          continue;
        }
        QAction* action = target->addAction(QString());
        action->setData(QVariant::fromValue(Key(index, i)));
        ApplyItem(action, item);
        // A structured binding cannot be captured by a lambda before C++20, so the index gets a
        // variable of its own.
        const std::int32_t menu = index;
        std::shared_ptr<bool> alive = fAlive;
        QObject::connect(action, &QAction::triggered, [this, alive, menu, i] {
          // Passes the position, not the record, so flags or values changed since the build count
          // at the moment of the click.
          if (*alive) Dispatch(menu, i);
        });
        const QKeySequence keys = NSLumShellQt::ToKeySequence(item.shortcut);
        if (!keys.isEmpty() && shown.window) {
          // Works throughout the window while the menu is closed. It is not disabled along with
          // its item; Dispatch drops the command of a disabled one.
          auto* shortcut = new QShortcut(keys, shown.window);
          shortcut->setContext(Qt::WindowShortcut);
          QObject::connect(shortcut, &QShortcut::activated, [this, alive, menu, i] {
            if (*alive) Dispatch(menu, i);
          });
          shown.shortcuts.push_back(shortcut);
        }
      }
    }
  }

  QMenu* AddMenu(QMenuBar* bar, const QString& title) {
    // The title is copied because replace works in place. Doubling the "&" keeps it visible
    // instead of making it a mnemonic.
    QMenu* menu = bar->addMenu(QString(title).replace(QLatin1Char('&'), QLatin1String("&&")));
    std::shared_ptr<bool> alive = fAlive;
    // Each opening asks the program for the current state, so the items are up to date before they
    // are seen.
    QObject::connect(menu, &QMenu::aboutToShow, [this, alive] {
      if (*alive) UpdateStatus();
    });
    return menu;
  }

  static qulonglong Key(std::int32_t menu, std::size_t position) {
    // Menu index in the upper 32 bits, position in the lower: menu 2, position 5 gives
    // 0x200000005. ItemOf takes it apart again.
    return (static_cast<qulonglong>(static_cast<std::uint32_t>(menu)) << 32) | position;
  }

  // The item an action of a built menu stands for, with its menu's index;
  // null for actions of no item (separators, submenus) or of an item since gone.
  const TMenuItem* ItemOf(const QAction* action, std::int32_t* outMenu) const {
    if (!action->data().isValid()) return nullptr;
    const qulonglong key = action->data().toULongLong();
    const auto menu = static_cast<std::int32_t>(key >> 32);
    const auto position = static_cast<std::size_t>(key & 0xffffffffu);
    const auto found = fModel.GetMenus().find(menu);
    // Between a change of structure and its queued rebuild, an old action can name a position that
    // no longer exists.
    if (found == fModel.GetMenus().end() || position >= found->second.size()) return nullptr;
    if (outMenu) *outMenu = menu;
    // Points into the model's list and is valid only until that menu's items are set again.
    return &found->second[position];
  }

 public:
  // Test hooks: the menu of a shown bar that holds the command, or of the
  // index, as it opens on a click on its title.
  QMenu* OpenMenu(QWidget* window, std::int32_t commandID, std::int32_t menuIndex, QAction** outAction) {
    for (auto& shown : fShown) {
      if (shown.window != window || !shown.bar) continue;
      for (QAction* top : shown.bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        for (QAction* action : menu->actions()) {
          std::int32_t index = 0;
          const TMenuItem* item = ItemOf(action, &index);
          if (!item) continue;
          // A nonzero command decides alone; the menu index counts only when the command is 0.
          const bool wanted = commandID != 0 ? item->commandID == commandID : index == menuIndex;
          if (!wanted) continue;
          // Runs UpdateStatus through the connected signal, as a real opening does. A rebuild it
          // asks for is only queued, so the menu and action returned here still exist when the
          // caller uses them.
          emit menu->aboutToShow();
          if (outAction) *outAction = action;
          return menu;
        }
      }
    }
    return nullptr;
  }

 private:
  // Copies texts and flags from the model to the existing actions. One level is enough, because
  // Build never nests a menu inside another.
  void Refresh() {
    for (auto& shown : fShown) {
      if (!shown.bar) continue;
      for (QAction* top : shown.bar->actions()) {
        if (!top->menu()) continue;
        for (QAction* action : top->menu()->actions())
          if (const TMenuItem* item = ItemOf(action, nullptr)) ApplyItem(action, *item);
      }
    }
  }

  CMenuModel fModel;
  IMenuHandler* fHandler;
  std::vector<TShown> fShown;
  std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
  bool fUpdating = false;
  bool fRebuildPending = false;
};

}  // namespace

namespace NSLumShellQt {

TResult ShowMenuBarIn(IMenuBar* menuBar, QWidget* window) {
  if (!menuBar) return kInvalidArgument;
  // The cast is unchecked: the bar must be one that LumShell_CreateMenuBar made.
  return static_cast<CQtMenuBar*>(menuBar)->ShowIn(window);
}

QKeySequence ToKeySequence(const TShortcut& shortcut) {
  const char16_t key = shortcut.keyText[0];
  if (key == 0) return QKeySequence();
  int code = 0;
  // In form 1 the key is a character code, and the control codes listed here map to Qt's named
  // keys; other codes pass unchanged. In any other form a letter is raised to upper case, as Qt's
  // key codes for letters are the capitals: "s" with the command modifier becomes Ctrl+S.
  if (shortcut.form == 1) {
    switch (key) {
      case 27: code = Qt::Key_Escape; break;
      case 13: code = Qt::Key_Return; break;
      case 8: code = Qt::Key_Backspace; break;
      case 127: code = Qt::Key_Delete; break;
      case 9: code = Qt::Key_Tab; break;
      default: code = key;
    }
  } else {
    code = QChar(key).toUpper().unicode();
  }
  int modifiers = 0;
  if (shortcut.modifiers & kModifierShift) modifiers |= Qt::SHIFT;
  // Qt's CTRL is the Command key on macOS and Ctrl elsewhere, and META is the Control key on
  // macOS.
  if (shortcut.modifiers & kModifierCommand) modifiers |= Qt::CTRL;
  if (shortcut.modifiers & kModifierOption) modifiers |= Qt::ALT;
  if (shortcut.modifiers & kModifierControl) modifiers |= Qt::META;
  return QKeySequence(code | modifiers);
}

}  // namespace NSLumShellQt

TResult LumShell_CreateMenuBar(ILumShell* shell, IWindow* windowOrNull, IMenuHandler* handler,
                               IMenuBar** outMenuBar) {
  if (!shell || !outMenuBar) return kInvalidArgument;
  auto* bar = new CQtMenuBar(handler);
  if (windowOrNull) {
    const TResult result = bar->ShowIn(WindowWidget(windowOrNull));
    // A window without a widget ends here: the new bar is deleted and outMenuBar is not written.
    if (result != kOK) {
      delete bar;
      return result;
    }
  }
  *outMenuBar = bar;
  return kOK;
}

TResult LumShell_ShowMenuBarInWindow(IMenuBar* menuBar, IWindow* window) {
  return NSLumShellQt::ShowMenuBarIn(menuBar, WindowWidget(window));
}

namespace {

// While a test answers context menus, the widgets' own pop-up lists are
// answered as well: a menu by the keys a person presses to choose the item
// (Return on it), any other pop-up by closing it.
class CPopupAnswerFilter final : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->windowType() != Qt::Popup) return false;
    QPointer<QWidget> target = widget;
    // Waits for the event loop, since the pop-up is only being shown at this point. The guard
    // covers a pop-up that is gone by then, and the false below lets the show event go on as
    // usual.
    QTimer::singleShot(0, widget, [target] {
      if (target) Answer(target);
    });
    return false;
  }

 private:
  static void Answer(QWidget* widget) {
    auto* menu = qobject_cast<QMenu*>(widget);
    if (menu == nullptr) {
      widget->close();
      return;
    }
    const QList<QAction*> actions = menu->actions();
    std::vector<TMenuItem> items(static_cast<std::size_t>(actions.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
      QAction* action = actions[static_cast<qsizetype>(i)];
      // Every action gets a record, separators included, so that the responder's index is also the
      // index into the action list. A separator is never marked enabled, so choosing it is
      // refused.
      const std::u16string title = action->isSeparator() ? u"-" : action->text().left(255).toStdU16String();
      items[i] = TMenuItem(-1, title.c_str(),
                           action->isEnabled() && !action->isSeparator() ? kMenuItemEnabled : 0, 0);
    }
    std::int32_t index = -1, chosen = 0;
    NSLumShellCommon::AnswerPopupMenuForTest(items.data(), static_cast<std::int32_t>(items.size()), &index,
                                             &chosen);
    // Also reached when the responder was removed in the meantime, so the pop-up does not stay
    // open.
    if (!chosen) {
      menu->close();
      return;
    }
    menu->setActiveAction(actions[index]);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &press);
  }
};

CPopupAnswerFilter* gPopupAnswerFilter = nullptr;

}  // namespace

void NSLumShellCommon::PopupMenuResponderChanged(bool set) {
  // One filter serves all responders: replacing one with another keeps it, and only null removes
  // it. Without an application there is nothing to filter.
  if (set && gPopupAnswerFilter == nullptr && qApp != nullptr) {
    gPopupAnswerFilter = new CPopupAnswerFilter();
    qApp->installEventFilter(gPopupAnswerFilter);
  } else if (!set && gPopupAnswerFilter != nullptr) {
    if (qApp != nullptr) qApp->removeEventFilter(gPopupAnswerFilter);
    delete gPopupAnswerFilter;
    gPopupAnswerFilter = nullptr;
  }
}

TResult NSLumShellCore::CShellCore::TrackPopupMenu(const TMenuItem* items, std::int32_t count,
                                                   IWindow* window, std::int32_t x, std::int32_t y,
                                                   std::int32_t style, std::int32_t* outIndex,
                                                   std::int32_t* outChosen) {
  if (count < 0 || (count && !items) || !outChosen) return kInvalidArgument;
  *outChosen = 0;
  IView* root = nullptr;
  if (!window || window->GetRootView(&root) != kOK) return kInvalidArgument;
  // Asked before any widget is needed, so a test gets its answer even where the window has no
  // content widget.
  if (NSLumShellCommon::AnswerPopupMenuForTest(items, count, outIndex, outChosen)) return kOK;
  QWidget* content = NSLumShellQt::GetViewWidget(root);
  if (!content) return kIllegalCallSequence;
  QMenu menu(content);
  QAction* over = nullptr;
  for (std::int32_t i = 0; i < count; ++i) {
    const TMenuItem& item = items[i];
    if (NSLumShellCommon::IsMenuSeparator(item)) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString());
    ApplyItem(action, item);
    // The index counts separators too: in Cut, separator, Paste, choosing Paste reports 2, the
    // position in the caller's array.
    action->setData(i);
    // The first checked item wins; in the over-item style the menu opens with that item at the
    // given point.
    if (!over && (item.flags & kMenuItemChecked)) over = action;
  }
  const QPoint at = content->mapToGlobal(QPoint(x, y + NSLumShellQt::GetWindowTopInset(window)));
  // Blocks until the menu closes. Dismissing it gives null, which leaves outChosen at 0 and still
  // counts as success.
  QAction* chosen = menu.exec(at, style == kPopupMenuOverItem ? over : nullptr);
  if (chosen && chosen->data().isValid()) {
    if (outIndex) *outIndex = chosen->data().toInt();
    *outChosen = 1;
  }
  return kOK;
}

namespace NSLumShellQtTesting {

bool ChooseMenuItem(IMenuBar* menuBar, IWindow* window, std::int32_t commandID) {
  if (!menuBar || !window || commandID == 0) return false;
  QAction* action = nullptr;
  if (!static_cast<CQtMenuBar*>(menuBar)->OpenMenu(WindowWidget(window), commandID, 0, &action) || !action)
    return false;
  // Read after OpenMenu, whose update may have just enabled or disabled the item.
  if (!action->isEnabled()) return false;
  action->trigger();
  return true;
}

bool SaveMenuImage(IMenuBar* menuBar, IWindow* window, std::int32_t menuIndex, const char* pngPath) {
  if (!menuBar || !window || !pngPath) return false;
  // Command 0 makes the search go by menu index. Where a list has several headers, the first menu
  // with an item from it is taken.
  QMenu* menu = static_cast<CQtMenuBar*>(menuBar)->OpenMenu(WindowWidget(window), 0, menuIndex, nullptr);
  if (!menu) return false;
  // The menu has never been on screen, so it needs its size before it is drawn into the image.
  menu->adjustSize();
  return menu->grab().save(QString::fromUtf8(pngPath), "PNG");
}

}  // namespace NSLumShellQtTesting
