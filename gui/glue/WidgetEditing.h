// Text editing, popup items and resizing shared by the program's widget
// handlers, and the answers every handler gives to the library's routine
// questions.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/TextPackage.h"
#include "platform/lumcontrols/LumControls.h"

#include <functional>
#include <vector>

namespace NSLumControlsUtils {

// Edit command ids of text fields, dialogs and windows.
inline constexpr std::int32_t kCommandCut = 50011;
inline constexpr std::int32_t kCommandCopy = 50012;
inline constexpr std::int32_t kCommandPaste = 50013;
inline constexpr std::int32_t kCommandClear = 50014;
inline constexpr std::int32_t kCommandSelectAll = 50015;

// Resize modes of AdjustRectForSizeChange.
inline constexpr std::int32_t kGrowWithSize = 4564;
inline constexpr std::int32_t kMoveWithSize = 4565;

void SetTextFieldText(NSLumControls::ITextFieldView& field, const TUTF16String& text, bool notify);
TUTF16String GetTextFieldText(NSLumControls::ITextFieldView& field);
// In place on a zero-terminated buffer; the selection moves left over what goes.
void FilterTextToCharacterSet(const TUTF16String& allowed, char16_t* text, std::int32_t* selectionStart,
                              std::int32_t* selectionEnd);
void UpdateTextFieldEditCommands(NSLumControls::ITextFieldView& field, NSLumShell::IMenuBar& menuStatus);
// True when the command was an edit command (and was carried out).
bool HandleTextFieldEditCommand(NSLumControls::ITextFieldView& field, const NSLumShell::TCommandEvent& event);
void SetPopupButtonItems(NSLumControls::IPopupButtonView& popup, const std::vector<TUTF16String>& titles,
                         std::int16_t index);
void AdjustRectForSizeChange(NSCorvane::TRect& rect, std::int32_t horizontalMode, std::int32_t verticalMode,
                             float dx, float dy);

// Runs a handler's work: an exception becomes the library's code for it.
std::int32_t AnswerWidgetCallback(const std::function<void()>& work) noexcept;

}  // namespace NSLumControlsUtils
