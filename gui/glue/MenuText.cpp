/*
 * Turns a menu resource's compact text into a flat list of shell menu items and a title. Tokens
 * are separated by semicolons: the first is the title, and the rest carry a label, an optional
 * submenu, a shortcut after "#" and a command id after "=". Submenus are expressed by index, each
 * child naming its header's place in the list. Parsed results are cached per resource id.
 */
#include "gui/glue/MenuText.h"

#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/ShellMenus.h"

#include <cstring>
#include <limits>
#include <map>

namespace NSLumShellUtils {

using NSLumShell::TMenuItem;

namespace {

std::map<NSCorvane::TResourceID, TMenuDescription>& MenuCache() {
  // Built on first use and kept for the whole run; no entry is removed here.
  static std::map<NSCorvane::TResourceID, TMenuDescription> cache;
  return cache;
}

TUTF16String CutBefore(const TUTF16String& text, const char16_t* stops) {
  const std::size_t at = text.find_first_of(stops);
  return at == TUTF16String::npos ? text : text.substr(0, at);
}

// Reads the number after the first "=", so "Open#O=12" gives 12. No "=", an unreadable number or
// one outside 32 bits gives 0.
std::int32_t CommandOf(const TUTF16String& token) {
  const std::size_t equals = token.find(u'=');
  if (equals == TUTF16String::npos) return 0;
  std::int64_t value = 0;
  if (!NSTextPackageUtils::ParseInt64(token.substr(equals + 1), value)) return 0;
  // An id the record cannot hold reads as none.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return 0;
  return static_cast<std::int32_t>(value);
}

// False when the token names no shortcut key.
bool ShortcutOf(const TUTF16String& token, NSLumShell::TShortcut& shortcut) {
  const std::size_t j = token.find(u'#');
  if (j == TUTF16String::npos) return false;
  const std::size_t equals = token.find(u'=');
  const std::size_t end = equals == TUTF16String::npos ? token.size() : equals;
  std::int32_t modifier = NSLumShell::kModifierCodeCommand;
  char16_t key = 0;
  // More than one character between "#" and "=" means a modifier digit comes first: "Save#2S=5" is
  // Command-Shift with S, while "Save#S=5" is plain Command with S. Unlisted digits also leave
  // Command.
  if (end > j + 2) {
    switch (token[j + 1]) {
      case u'0': modifier = NSLumShell::kModifierCodeNone; break;
      case u'2': modifier = NSLumShell::kModifierCodeCommandShift; break;
      case u'3': modifier = NSLumShell::kModifierCodeCommandOption; break;
      case u'4': modifier = NSLumShell::kModifierCodeCommandShiftAlternate; break;
      default: break;
    }
    key = token[j + 2];
  } else if (j + 1 < token.size()) {
    key = token[j + 1];
  } else {
    // A "#" that ends the token has no key after it.
    return false;
  }
  shortcut = MakeShortcut(GetLumShell(), key, modifier);
  return true;
}

}  // namespace

TUTF16String NextMenuToken(const TUTF16String& text, std::size_t& position) {
  if (position >= text.size()) {
    position = text.size();
    return {};
  }
  const std::size_t semicolon = text.find(u';', position);
  const std::size_t end = semicolon == TUTF16String::npos ? text.size() : semicolon;
  TUTF16String token = text.substr(position, end - position);
  // Moves past the semicolon, so a trailing one ends the caller's loop without an extra item. An
  // empty token between two semicolons still yields an item.
  position = semicolon == TUTF16String::npos ? text.size() : semicolon + 1;
  const std::size_t first = token.find_first_not_of(u" \t\r\n");
  return first == TUTF16String::npos ? TUTF16String() : token.substr(first);
}

// "Main;+File+Open#O=3;+File+-;About=4" gives the title "Main" and four items: File at the top
// level, Open and a separator under index 0, then About at the top level.
std::vector<TMenuItem> ParseMenuText(const TUTF16String& text, TUTF16String& outTitle) {
  std::vector<TMenuItem> items;
  std::size_t position = 0;
  outTitle = CutBefore(NextMenuToken(text, position), u"?~");
  std::int32_t currentMenu = -1;
  TUTF16String currentName;
  while (position < text.size()) {
    const TUTF16String token = NextMenuToken(text, position);
    TUTF16String label = CutBefore(token, u"#=?~");
    if (!label.empty() && label[0] == u'+') {
      label.erase(0, 1);
      TUTF16String name = label;
      const std::size_t plus = label.find(u'+');
      if (plus != TUTF16String::npos) {
        name = label.substr(0, plus);
        label = label.substr(plus + 1);
      }
      // Consecutive tokens with the same submenu name share one header. A token without "+" resets
      // the name, so using it again later starts a new header.
      if (name != currentName) {
        items.emplace_back(-1, name.c_str(), NSLumShell::kMenuItemEnabled, 0);
        currentMenu = static_cast<std::int32_t>(items.size() - 1);
        currentName = name;
      }
    } else {
      currentMenu = -1;
      currentName.clear();
    }
    if (label == u"-") {
      TMenuItem separator;
      // Clears every field, so the separator has no text or command. The menu index must be set
      // afterwards, since 0 would place it under the first item.
      std::memset(static_cast<void*>(&separator), 0, sizeof(TMenuItem));
      separator.menuIndex = currentMenu;
      items.push_back(separator);
      continue;
    }
    NSLumShell::TShortcut shortcut{};
    const bool hasShortcut = ShortcutOf(token, shortcut);
    items.emplace_back(currentMenu, label.c_str(), 0, CommandOf(token), hasShortcut ? &shortcut : nullptr, 0);
  }
  return items;
}

std::vector<TMenuItem> LoadMenusFromResource(const NSCorvane::TResourceID& id, TUTF16String& outTitle) {
  auto& cache = MenuCache();
  auto found = cache.find(id);
  // The entry is added only after parsing succeeds, so a failed load is tried again next time.
  // Callers get copies of the title and items, and changing them leaves the cache intact.
  if (found == cache.end()) {
    TMenuDescription description;
    const TUTF16String text = GetResourceString(id);
    description.fItems = ParseMenuText(text, description.fTitle);
    found = cache.emplace(id, std::move(description)).first;
  }
  outTitle = found->second.fTitle;
  return found->second.fItems;
}

std::vector<TMenuItem> LoadMenus(const NSCorvane::TResourceID& id) {
  TUTF16String title;
  return LoadMenusFromResource(id, title);
}

}  // namespace NSLumShellUtils
