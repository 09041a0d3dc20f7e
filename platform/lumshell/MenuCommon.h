// The item store behind both shells' menu bars: menus by index, each a list
// of 576-byte item records, and the attribute words.
// Backend-private: nothing outside platform/ includes this.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <map>
#include <string>
#include <vector>

namespace NSLumShellCommon {

class CMenuModel {
 public:
  NSLumShell::TResult GetAttributes(std::int32_t* outWords, std::int32_t wordCount) const;
  NSLumShell::TResult SetAttributes(const std::int32_t* words, std::int32_t wordCount);
  NSLumShell::TResult GetItemCount(std::int32_t menuIndex, std::int32_t* outCount) const;
  NSLumShell::TResult GetItems(std::int32_t menuIndex, NSLumShell::TMenuItem* outItems,
                               std::size_t byteSize) const;
  NSLumShell::TResult SetItems(std::int32_t menuIndex, const NSLumShell::TMenuItem* items,
                               std::size_t byteSize);
  NSLumShell::TResult AddMenu(std::int32_t menuIndex, const char16_t* title);

  const std::map<std::int32_t, std::vector<NSLumShell::TMenuItem>>& GetMenus() const noexcept {
    return fMenus;
  }
  // The title AddMenu gave, or empty.
  std::u16string GetMenuTitle(std::int32_t menuIndex) const;
  // The bar menu and position of the first item with that command, or false.
  bool FindCommand(std::int32_t commandID, std::int32_t* outMenu, std::size_t* outPosition) const;

 private:
  static constexpr std::int32_t kAttributeWords = 8;
  static constexpr std::int32_t kMenuCapacity = 64;
  std::int32_t fAttributes[kAttributeWords] = {};
  std::map<std::int32_t, std::vector<NSLumShell::TMenuItem>> fMenus;
  std::map<std::int32_t, std::u16string> fTitles;
};

// A header item opens a submenu: no menu of its own, enabled, no command, a title.
bool IsMenuHeader(const NSLumShell::TMenuItem& item) noexcept;
bool IsMenuSeparator(const NSLumShell::TMenuItem& item) noexcept;
// A context menu's answer to a choice: outChosen 1 and the choice in
// outIndex (when given) for an enabled item that is no separator, else 0.
void ReportPopupChoice(const NSLumShell::TMenuItem* items, std::int32_t count, std::int32_t choice,
                       std::int32_t* outIndex, std::int32_t* outChosen);

// The test's answer to a context menu, when a popup-menu responder is set:
// true then, with the choice in the outputs.
bool AnswerPopupMenuForTest(const NSLumShell::TMenuItem* items, std::int32_t count, std::int32_t* outIndex,
                            std::int32_t* outChosen);
// Each backend's own part of setting the responder (the Qt shell answers
// the widgets' pop-up lists too).
void PopupMenuResponderChanged(bool set);

}  // namespace NSLumShellCommon
