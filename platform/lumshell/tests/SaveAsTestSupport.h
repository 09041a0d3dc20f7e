// The pieces the clipboard and save-as dialog tests share: the shell they run
// on (the Qt one offscreen, or the headless one), a file kind made from its
// name and extension list, and a listener that keeps what the dialog answered.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/lumshell/LumShell.h"

namespace NSSaveAsTestSupport {

inline NSLumShell::ILumShell* Shell() {
  static NSLumShell::ILumShell* shell = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    NSLumShell::TResult result = 0;
    return LumShell_Create("ILumShell", &result);
  }();
  return shell;
}

inline NSLumShell::TSaveAsFileKind Kind(const char16_t* name, const char16_t* extensions) {
  NSLumShell::TSaveAsFileKind kind{};
  std::memcpy(kind.displayName, name, std::char_traits<char16_t>::length(name) * 2);
  std::memcpy(kind.extensions, extensions, std::char_traits<char16_t>::length(extensions) * 2);
  return kind;
}

class CListener final : public NSLumShell::ISaveAsDialogListener {
 public:
  NSLumShell::TResult OnSave(const char* path, const NSLumShell::TSaveAsFileKind& kind) override {
    saved = path;
    kindName = kind.displayName;
    return NSLumShell::kOK;
  }
  NSLumShell::TResult OnCancel() override {
    ++cancels;
    return NSLumShell::kOK;
  }
  std::string saved;
  std::u16string kindName;
  int cancels = 0;
};

}  // namespace NSSaveAsTestSupport
