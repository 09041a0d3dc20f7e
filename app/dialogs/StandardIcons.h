// The shell's own icons, held while a widget is made from them.
#pragma once

#include "platform/lumshell/LumShell.h"

#include <cstdint>

namespace NSSnipora {

class TStandardIcon {
 public:
  // Raises the shell's error when the shell has no such icon.
  explicit TStandardIcon(std::int32_t iconID);
  ~TStandardIcon();
  TStandardIcon(const TStandardIcon&) = delete;
  TStandardIcon& operator=(const TStandardIcon&) = delete;

  NSLumShell::IIcon* Get() const noexcept { return fIcon; }

 private:
  NSLumShell::IIcon* fIcon = nullptr;
};

}  // namespace NSSnipora
