/*
 * Stores menus as flat lists of fixed-size item records, keyed by menu index, and copies them in
 * and out by byte size. Each index and size is checked before anything is written, so a refused
 * call leaves the stored lists and the caller's buffers as they were. Headers and separators have
 * no type field: they are recognised from what a record contains. A pop-up choice, which can come
 * from a responder held in one process-wide pointer, passes through a single check before it
 * reaches the caller.
 */
#include "platform/lumshell/MenuCommon.h"

#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/ShellCommon.h"

#include <algorithm>
#include <cstring>

using namespace NSLumShell;

NSLumShell::TMenuItem::TMenuItem() noexcept {
  // Clears the whole record, padding included, because GetItems later copies records out as raw
  // bytes.
  std::memset(static_cast<void*>(this), 0, sizeof(TMenuItem));
  menuIndex = -1;
}

NSLumShell::TMenuItem::TMenuItem(std::int32_t index, const char16_t* titleText, std::uint32_t itemFlags,
                                 std::int32_t command) noexcept
    : TMenuItem(index, titleText, itemFlags, command, nullptr, 0) {}

NSLumShell::TMenuItem::TMenuItem(std::int32_t index, const char16_t* titleText, std::uint32_t itemFlags,
                                 std::int32_t command, const TShortcut* shortcutOrNull,
                                 std::uint64_t value) noexcept {
  std::memset(static_cast<void*>(this), 0, sizeof(TMenuItem));
  menuIndex = index;
  // Stops at 255 units, so the zero left by the memset still ends the text: a title of 300 units
  // keeps its first 255. A null title leaves the field empty.
  for (std::size_t i = 0; titleText && i < 255 && titleText[i]; ++i) title[i] = titleText[i];
  flags = itemFlags;
  if (shortcutOrNull) shortcut = *shortcutOrNull;
  commandID = command;
  userValue = value;
}

namespace NSLumShellCommon {

TResult CMenuModel::GetAttributes(std::int32_t* outWords, std::int32_t wordCount) const {
  if (!outWords || wordCount < 0 || wordCount > kAttributeWords) return kInvalidArgument;
  std::copy_n(fAttributes, wordCount, outWords);
  return kOK;
}

TResult CMenuModel::SetAttributes(const std::int32_t* words, std::int32_t wordCount) {
  // A short count replaces only the leading words: with 3, words 3 to 7 keep their earlier values.
  if (!words || wordCount < 0 || wordCount > kAttributeWords) return kInvalidArgument;
  std::copy_n(words, wordCount, fAttributes);
  return kOK;
}

TResult CMenuModel::GetItemCount(std::int32_t menuIndex, std::int32_t* outCount) const {
  if (!outCount || menuIndex < 0 || menuIndex >= kMenuCapacity) return kInvalidArgument;
  // A valid index without a menu counts as 0 items and succeeds, just like an empty menu.
  const auto found = fMenus.find(menuIndex);
  *outCount = found == fMenus.end() ? 0 : static_cast<std::int32_t>(found->second.size());
  return kOK;
}

TResult CMenuModel::GetItems(std::int32_t menuIndex, TMenuItem* outItems, std::size_t byteSize) const {
  if (menuIndex < 0 || menuIndex >= kMenuCapacity || byteSize % sizeof(TMenuItem) != 0)
    return kInvalidArgument;
  const std::size_t wanted = byteSize / sizeof(TMenuItem);
  if (wanted && !outItems) return kInvalidArgument;
  const auto found = fMenus.find(menuIndex);
  const std::size_t have = found == fMenus.end() ? 0 : found->second.size();
  // Asking for less than is stored is fine: of 5 items, a buffer for 2 gets the first 2, while one
  // for 6 is refused. Past this check a nonzero request also proves that the menu was found, which
  // the copy below relies on.
  if (wanted > have) return kInvalidArgument;
  if (wanted) std::memcpy(static_cast<void*>(outItems), found->second.data(), byteSize);
  return kOK;
}

TResult CMenuModel::SetItems(std::int32_t menuIndex, const TMenuItem* items, std::size_t byteSize) {
  if (menuIndex < 0 || menuIndex >= kMenuCapacity || byteSize % sizeof(TMenuItem) != 0)
    return kInvalidArgument;
  const std::size_t count = byteSize / sizeof(TMenuItem);
  if (count && !items) return kInvalidArgument;
  std::vector<TMenuItem> copy(items, items + count);
  // The records come from outside: their texts end inside their fields.
  for (TMenuItem& item : copy) {
    item.title[255] = 0;
    item.shortcut.keyText[15] = 0;
  }
  // Replaces the whole list, and creates the menu if AddMenu was never called for this index; its
  // title then reads as empty.
  fMenus[menuIndex] = std::move(copy);
  return kOK;
}

TResult CMenuModel::AddMenu(std::int32_t menuIndex, const char16_t* title) {
  if (menuIndex < 0 || menuIndex >= kMenuCapacity) return kInvalidArgument;
  fTitles[menuIndex] = CopyText(title ? title : u"", 255);
  // The bare subscript creates an empty list for a new index and leaves an existing one alone, so
  // a second AddMenu changes only the title.
  fMenus[menuIndex];
  return kOK;
}

std::u16string CMenuModel::GetMenuTitle(std::int32_t menuIndex) const {
  const auto found = fTitles.find(menuIndex);
  return found == fTitles.end() ? std::u16string() : found->second;
}

bool CMenuModel::FindCommand(std::int32_t commandID, std::int32_t* outMenu, std::size_t* outPosition) const {
  // The lowest menu index wins, then the lowest position. The outputs stay untouched when nothing
  // matches.
  for (const auto& [index, items] : fMenus)
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].commandID == commandID && !IsMenuHeader(items[i])) {
        *outMenu = index;
        *outPosition = i;
        return true;
      }
  return false;
}

bool IsMenuHeader(const TMenuItem& item) noexcept {
  return item.menuIndex == -1 && item.commandID == 0 && item.title[0] != 0;
}

// The menu index is not looked at, so a separator can still name the header it belongs under.
bool IsMenuSeparator(const TMenuItem& item) noexcept { return item.commandID == 0 && item.title[0] == 0; }

void ReportPopupChoice(const TMenuItem* items, std::int32_t count, std::int32_t choice,
                       std::int32_t* outIndex, std::int32_t* outChosen) {
  *outChosen = 0;
  // The range test must come first, since the later tests read items[choice]. A refused choice
  // leaves outIndex as it was.
  if (choice < 0 || choice >= count || !(items[choice].flags & kMenuItemEnabled) ||
      IsMenuSeparator(items[choice]))
    return;
  if (outIndex) *outIndex = choice;
  *outChosen = 1;
}

namespace {
// Borrowed, not owned: a responder must stay alive until it is replaced or set to null.
NSLumShell::IPopupMenuResponder* gPopupMenuResponder = nullptr;
}  // namespace

bool AnswerPopupMenuForTest(const NSLumShell::TMenuItem* items, std::int32_t count, std::int32_t* outIndex,
                            std::int32_t* outChosen) {
  if (gPopupMenuResponder == nullptr) return false;
  // The true returned below means that the responder was asked, even if its choice was refused and
  // outChosen is 0.
  ReportPopupChoice(items, count, gPopupMenuResponder->AnswerPopupMenu(items, count), outIndex, outChosen);
  return true;
}

}  // namespace NSLumShellCommon

void NSLumShell::SetPopupMenuResponder(IPopupMenuResponder* responder) {
  // Stored before the backend is told, so that the backend already finds the new responder in
  // place.
  NSLumShellCommon::gPopupMenuResponder = responder;
  NSLumShellCommon::PopupMenuResponderChanged(responder != nullptr);
}
