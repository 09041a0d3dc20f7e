/*
 * Hands out a pointer and count into one function-local static array, so every call returns the
 * same entries.
 */
#include "foundation/startup/ApplicationTargetNames.h"

namespace {
constexpr std::size_t kApplicationTargetNameCount = 12;
}

NSVorlith::TTargetTypeNameTable GetApplicationTargetNames() noexcept {
  // A name's index goes into packed codes, so reordering changes existing codes.
  static const NSVorlith::TTargetTypeName names[kApplicationTargetNameCount] = {
      "xml_format",  "command",      "sound_font_file_format", "dll_dependants",    "shell_item",
      "help_window", "sealed_media", "sealed_media_sig",       "sealed_media_data", "audio_driver",
      "qlp_file",    "undo_step"};
  return {names, kApplicationTargetNameCount};
}
