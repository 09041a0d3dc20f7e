// Fuzzed preferences files, seeded with a file of the standard settings: the
// head, the general payload and the audio payload are read as at start,
// without a driver being switched.
#include <cstdint>
#include <exception>

#include "app/PreferencesFile.h"
#include "document/preferences/Preferences.h"
#include "foundation/corvane/Media.h"
#include "foundation/startup/ExceptionStartUp.h"
#include "platform/lumcommon/fuzz/FuzzSeeds.h"

namespace {
NSSnipora::CExceptionStartUp& StartUp() {
  static NSSnipora::CExceptionStartUp startUp;
  return startUp;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartUp();
  NSSnipora::CPreferences preferences;
  NSSnipora::TPreferencesAudioPayload audio;
  audio.fDriverSpec = {1, 2, 3, 4, 5};
  audio.fSettings.SetActiveOutputChannels({true, true});
  NSCorvane::COwnedMemoryMedia media;
  NSSnipora::WritePreferencesToMedia(media, preferences, audio);
  NSFuzzSeeds::WriteSeedsIntoEmptyCorpora(
      *argc, *argv, {NSFuzzSeeds::TSeed(media.GetData(), media.GetData() + media.GetSize())});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartUp();
  NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(size), data);
  NSSnipora::CPreferences preferences;
  try {
    NSSnipora::LoadPreferencesFromMedia(media, preferences, [](NSCorvane::CMedia& payload) {
      try {
        NSSnipora::ReadPreferencesAudioPayload(payload);
      } catch (const std::exception&) {
      }
    });
  } catch (const std::exception&) {
  }
  return 0;
}
