/*
 * Changes the library's widgets by reading the whole state record, altering fields in the copy and
 * writing it back, so fields left alone keep the values just read. Library results pass through
 * CheckLumControlsResult, so a refusal leaves as an exception. AnswerWidgetCallback is the
 * opposite edge: it runs a handler's work and turns whatever was thrown back into a code.
 */
#include "gui/glue/WidgetEditing.h"

#include "foundation/vorlith/Vorlith.h"
#include "gui/glue/ShellMenus.h"
#include "gui/glue/WidgetGlue.h"

#include <algorithm>

namespace NSLumControlsUtils {

using namespace NSLumControls;

namespace {
// Stops at the limit as well as at the terminator, so a completely filled field is not read beyond
// it.
std::int32_t TextLength(const char16_t* text, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && text[n]) ++n;
  return static_cast<std::int32_t>(n);
}
}  // namespace

// The selection is fitted to the new text. With "abc" (length 3), a caret at 5..5 goes to 3..3, a
// selection 5..8 becomes 0..3, and 1..8 becomes 1..3. The length is capped like the copied text.
void SetTextFieldText(ITextFieldView& field, const TUTF16String& text, bool notify) {
  TTextFieldState state = GetTextFieldViewState(field);
  if (!text.empty()) {
    CopyText(state.text, kTextUnits, text);
    const auto length = static_cast<std::int32_t>(std::min(text.size(), kTextUnits));
    if (state.selectionStart >= length) {
      // The caret test needs the old selectionEnd, so the start must be settled before the end is
      // overwritten.
      state.selectionStart = state.selectionStart == state.selectionEnd ? length : 0;
      state.selectionEnd = length;
    } else if (state.selectionEnd > length) {
      state.selectionEnd = length;
    }
  } else {
    state.text[0] = 0;
    state.selectionStart = 0;
    state.selectionEnd = 0;
  }
  SetTextFieldViewState(field, state, notify);
}

TUTF16String GetTextFieldText(ITextFieldView& field) {
  const TTextFieldState state = GetTextFieldViewState(field);
  return TUTF16String(state.text, static_cast<std::size_t>(TextLength(state.text, kTextUnits)));
}

// Positions are compared with the original selection, since the caller's values shrink on the way.
// Keeping only digits of "1a2b" with selection 2..4 gives "12" and 1..2: the "a" lies before both
// ends, the "b" only before the second.
void FilterTextToCharacterSet(const TUTF16String& allowed, char16_t* text, std::int32_t* selectionStart,
                              std::int32_t* selectionEnd) {
  const std::int32_t start = *selectionStart, end = *selectionEnd;
  std::int32_t kept = 0;
  for (std::int32_t i = 0; text[i]; ++i) {
    if (allowed.find(text[i]) != TUTF16String::npos) {
      text[kept++] = text[i];
      continue;
    }
    if (i < start) --*selectionStart;
    if (i < end) --*selectionEnd;
  }
  text[kept] = 0;
}

void UpdateTextFieldEditCommands(ITextFieldView& field, NSLumShell::IMenuBar& menuStatus) {
  const TTextFieldState state = GetTextFieldViewState(field);
  std::int32_t canPaste = 0;
  CheckLumControlsResult(field.CanPaste(&canPaste));
  std::vector<NSLumShell::TMenuItem> items = NSLumShellUtils::GetMenuItems(menuStatus, 1);
  const bool selection = state.selectionStart != state.selectionEnd;
  const std::int32_t length = TextLength(state.text, kTextUnits);
  const bool allSelected = state.selectionStart == 0 && state.selectionEnd == length;
  const auto set = [&items](std::int32_t command, bool enabled) {
    const int position = NSLumShellUtils::FindMenuItem(items, command);
    // A menu without the command is left as it is. A found item has its flags replaced as a whole.
    if (position >= 0)
      items[static_cast<std::size_t>(position)].flags = enabled ? NSLumShell::kMenuItemEnabled : 0;
  };
  set(kCommandCut, selection);
  set(kCommandCopy, selection);
  set(kCommandPaste, canPaste != 0);
  set(kCommandSelectAll, length > 0 && !allSelected);
  NSLumShellUtils::SetMenuItems(menuStatus, 1, items);
}

// A failing edit throws, so true means it was carried out; false leaves the command to the caller.
bool HandleTextFieldEditCommand(ITextFieldView& field, const NSLumShell::TCommandEvent& event) {
  switch (event.commandID) {
    case kCommandCut: CheckLumControlsResult(field.Cut()); return true;
    case kCommandCopy: CheckLumControlsResult(field.Copy()); return true;
    case kCommandPaste: CheckLumControlsResult(field.Paste()); return true;
    case kCommandClear: CheckLumControlsResult(field.Clear()); return true;
    case kCommandSelectAll: {
      TTextFieldState state = GetTextFieldViewState(field);
      state.selectionStart = 0;
      state.selectionEnd = TextLength(state.text, kTextUnits);
      SetTextFieldViewState(field, state, true);
      return true;
    }
    default: return false;
  }
}

void SetPopupButtonItems(IPopupButtonView& popup, const std::vector<TUTF16String>& titles,
                         std::int16_t index) {
  // The count goes to the library as a 16-bit number, and the comparison below casts it the same
  // way.
  if (titles.size() > 32767) CheckLumControlsResult(NSLumShell::kInvalidArgument);
  TPopupButtonState state = GetPopupButtonViewState(popup);
  if (state.selected >= static_cast<std::int16_t>(titles.size())) {
    // Never shown pointing past the new items, not even for a moment.
    state.selected = -1;
    SetPopupButtonViewState(popup, state);
  }
  std::vector<TPopupItemTitle> items(titles.size());
  for (std::size_t i = 0; i < titles.size(); ++i) CopyText(items[i].text, kTitleUnits, titles[i]);
  CheckLumControlsResult(
      popup.SetItems(static_cast<std::int16_t>(items.size()), items.empty() ? nullptr : items.data()));
  state.selected = index;
  SetPopupButtonViewState(popup, state);
}

// Any other mode leaves its axis alone. With edges 10 and 50 and a change of 20, growing gives 10
// and 70, moving gives 30 and 70.
void AdjustRectForSizeChange(NSCorvane::TRect& rect, std::int32_t horizontalMode, std::int32_t verticalMode,
                             float dx, float dy) {
  if (horizontalMode == kGrowWithSize) {
    rect.right += dx;
  } else if (horizontalMode == kMoveWithSize) {
    rect.left += dx;
    rect.right += dx;
  }
  if (verticalMode == kGrowWithSize) {
    rect.bottom += dy;
  } else if (verticalMode == kMoveWithSize) {
    rect.top += dy;
    rect.bottom += dy;
  }
}

// Nothing may leave this noexcept function, or the program would terminate. An empty function
// object throws too, and is answered with a code like other failures.
std::int32_t AnswerWidgetCallback(const std::function<void()>& work) noexcept {
  try {
    work();
    return kLumControlsSuccess;
  } catch (...) {
    return TranslateExceptionToLumControlsCode(NSVorlith::TExceptionBody());
  }
}

}  // namespace NSLumControlsUtils
