// The headless shell's menu bars and context menus.
#include "platform/lumshell/LumShellMenusFake.h"
#include "platform/lumshell/MenuCommon.h"
#include "platform/lumshell/ShellCommon.h"
#include "platform/lumshell/ShellCore.h"

using namespace NSLumShell;

namespace {

// The item the next popup picks, or -1 for none. It is set ahead of the call, as TrackPopupMenu
// returns without waiting for anyone.
std::int32_t gPopupChoice = -1;
std::vector<TMenuItem> gLastPopup;

// Passes the menu calls on to the model and adds Act, through which the test hooks choose an item.
// The handler is borrowed, may be null, and isn't deleted with the bar.
class CFakeMenuBar final : public IMenuBar {
 public:
  explicit CFakeMenuBar(IMenuHandler* handler) : fHandler(handler) {}
  TResult GetAttributes(std::int32_t* w, std::int32_t n) override { return fModel.GetAttributes(w, n); }
  TResult SetAttributes(const std::int32_t* w, std::int32_t n) override { return fModel.SetAttributes(w, n); }
  TResult GetItemCount(std::int32_t m, std::int32_t* c) override { return fModel.GetItemCount(m, c); }
  TResult GetItems(std::int32_t m, TMenuItem* i, std::size_t s) override { return fModel.GetItems(m, i, s); }
  TResult SetItems(std::int32_t m, const TMenuItem* i, std::size_t s) override {
    return fModel.SetItems(m, i, s);
  }
  TResult AddMenu(std::int32_t m, const char16_t* t) override { return fModel.AddMenu(m, t); }
  TResult Release() override {
    delete this;
    return kOK;
  }

  // Does what a user's choice would: lets the handler update the menus, then looks the item up and
  // sends its command. True means the command was sent, whether or not the handler took it.
  bool Act(std::int32_t menu, std::size_t position) {
    if (!fHandler) return false;
    // Comes before the lookup, since the update may change items or their enabled flag.
    fHandler->UpdateMenus(this);
    const auto found = fModel.GetMenus().find(menu);
    if (found == fModel.GetMenus().end() || position >= found->second.size()) return false;
    // A copy, as the command may rebuild the menus and with them the vector this item lies in.
    const TMenuItem item = found->second[position];
    if (!(item.flags & kMenuItemEnabled)) return false;
    std::int32_t handled = 0;
    fHandler->MenuCommand(MakeCommandEvent(item.commandID, item.userValue), &handled);
    return true;
  }

  NSLumShellCommon::CMenuModel fModel;
  IMenuHandler* fHandler;
};

}  // namespace

TResult LumShell_CreateMenuBar(ILumShell* shell, IWindow*, IMenuHandler* handler, IMenuBar** outMenuBar) {
  if (!shell || !outMenuBar) return kInvalidArgument;
  *outMenuBar = new CFakeMenuBar(handler);
  return kOK;
}

TResult LumShell_ShowMenuBarInWindow(IMenuBar* menuBar, IWindow* window) {
  return menuBar && window ? kOK : kInvalidArgument;
}

TResult NSLumShellCore::CShellCore::TrackPopupMenu(const TMenuItem* items, std::int32_t count,
                                                   IWindow* window, std::int32_t, std::int32_t, std::int32_t,
                                                   std::int32_t* outIndex, std::int32_t* outChosen) {
  if (!window || count < 0 || (count && !items) || !outChosen) return kInvalidArgument;
  // Kept as a copy for the tests, also when nothing is chosen; the caller's array need not outlive
  // the call.
  gLastPopup.assign(items, items + count);
  *outChosen = 0;
  if (NSLumShellCommon::AnswerPopupMenuForTest(items, count, outIndex, outChosen)) return kOK;
  // Reached only if no test responder answered, so a choice set beforehand stays waiting when one
  // did.
  const std::int32_t choice = gPopupChoice;
  // Cleared at once, so a choice serves one popup and the next one gets -1 again.
  gPopupChoice = -1;
  NSLumShellCommon::ReportPopupChoice(items, count, choice, outIndex, outChosen);
  return kOK;
}

// The headless widgets have no pop-up lists of their own.
void NSLumShellCommon::PopupMenuResponderChanged(bool) {}

namespace NSLumShellFake {

bool ChooseMenuCommand(IMenuBar* menuBar, std::int32_t commandID) {
  auto* bar = static_cast<CFakeMenuBar*>(menuBar);
  std::int32_t menu = 0;
  std::size_t position = 0;
  // The cast above needs a bar made by this shell; a null one is refused here, before use.
  if (!bar || !bar->fModel.FindCommand(commandID, &menu, &position)) return false;
  return bar->Act(menu, position);
}

bool PressMenuShortcut(IMenuBar* menuBar, const TKeyEvent& key) {
  auto* bar = static_cast<CFakeMenuBar*>(menuBar);
  if (!bar) return false;
  // The first item with a matching shortcut decides, even if it is disabled and Act returns false.
  // Returning straight from the loop matters, as Act may change the menus being walked.
  for (const auto& [index, items] : bar->fModel.GetMenus())
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].shortcut.keyText[0] && NSLumShellCommon::KeyMatches(key, items[i].shortcut))
        return bar->Act(index, i);
  return false;
}

void SetPopupMenuChoice(std::int32_t index) { gPopupChoice = index; }
const std::vector<TMenuItem>& GetLastPopupMenu() { return gLastPopup; }

}  // namespace NSLumShellFake
