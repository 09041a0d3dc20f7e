// Code shared by both shell implementations: resource texts from files, key
// matching and modifier codes.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <string>

namespace NSLumShellCommon {

// Reads "<folder>/texts/<path>.txt". Paths are made of letters, digits, blanks
// and single "/" separators; anything else (".." above all) is refused so
// that a resource path can never leave the resource folder.
NSLumShell::TResult ReadResourceText(const std::string& folder, const char* path, std::u16string* outText);

bool DecodeUTF8(const std::string& bytes, std::u16string* outText);

NSLumShell::TResult TranslateModifierCode(std::int32_t code, std::uint32_t* outModifiers);
bool KeyMatches(const NSLumShell::TKeyEvent& event, const NSLumShell::TShortcut& shortcut);

std::u16string CopyText(const char16_t* text, std::size_t limit);

// The buttons an alert request form shows; 0 for a form that is none.
int GetAlertButtonCount(std::int32_t requestForm);
// LumShell_Create answers only under this name.
bool IsShellInterfaceName(const char* interfaceName);

}  // namespace NSLumShellCommon
