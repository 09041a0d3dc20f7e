// The preferences file: the preferences model and the chosen audio device
// with its settings, kept between runs. An IFF "CAT " group of type PREF with
// three chunks: HEAD (magic and format version), GNRL (the model, in a byte
// layout of its own with fixed filler bytes) and AUDI (the driver's stored
// description and settings, as the audio-device client gives them).
//
// The file is "Snipora Preferences File" in the user's configuration folder of
// the maker and the application. It is written to a temporary file that
// replaces the previous one only when complete, so a failed write keeps the
// old file.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/audio/AudioDeviceClient.h"
#include "foundation/corvane/chunks/ABCFormat.h"
#include "foundation/corvane/chunks/IFF.h"
#include "foundation/corvane/files/Version.h"

namespace NSSnipora {

class CPreferences;

inline constexpr std::uint32_t kPreferencesFileType = NSCorvane::MakeFourCharCode("SNPP");
inline constexpr std::uint32_t kPreferencesGroupType = NSCorvane::MakeFourCharCode("PREF");
inline constexpr std::uint32_t kPreferencesHeadChunkID = NSCorvane::MakeFourCharCode("HEAD");
inline constexpr std::uint32_t kPreferencesGeneralChunkID = NSCorvane::MakeFourCharCode("GNRL");
inline constexpr std::uint32_t kPreferencesAudioChunkID = NSCorvane::MakeFourCharCode("AUDI");

const TUTF16String& GetPreferencesFileName();

class CPreferencesHeadChunk final : public NSCorvane::CABCFormat {
 public:
  static constexpr std::uint32_t kMagic = 0x760B1EED;

  // The current head: the magic and version 2.0.
  CPreferencesHeadChunk() = default;
  // Reads a head; a wrong magic raises XFormatViolation, a version other than
  // 2.0 XUnsupportedFormat.
  explicit CPreferencesHeadChunk(NSCorvane::CMedia& media);

  void WriteTo(NSCorvane::CMedia& media) const override;
};

class CPreferencesGeneralChunk final : public NSCorvane::CABCFormat {
 public:
  explicit CPreferencesGeneralChunk(const CPreferences& preferences);
  // Reads and validates the whole payload; anything out of place raises
  // XFormatViolation, and nothing is allocated from a length that the
  // payload cannot hold.
  explicit CPreferencesGeneralChunk(NSCorvane::CMedia& media);

  void WriteTo(NSCorvane::CMedia& media) const override;
  // Stores every value through the model's setters.
  void StoreIn(CPreferences& preferences) const;

  std::int32_t fHorizontalRulerUnits = 0;
  bool fViewStereoFilesAsSumOfLR = false;
  bool fFollowPlaybackPosition = true;
  bool fReservedGeneralFlag = true;
  bool fDefaultBarsToOne = false;
  bool fAlwaysMoveLeftLocatorToFirstSlice = false;
  bool fCropToLoopWhenTransmitAsOneSample = false;
  std::int32_t fReminderCount[4] = {5, 5, 5, 5};
  TUTF16String fLastExportExtension;
  std::int32_t fExportSampleRate = 44100;
  std::int32_t fExportBitDepth = 16;
  bool fExportMIDIFileWithSameName = false;
  std::int32_t fConvertToMonoMixType = 2;
  std::int32_t fConvertSampleRate = 44100;
  std::int32_t fConvertBitDepth = 16;

 private:
  bool IsValid() const;
};

// The AUDI payload: the driver-description version (1.0.0), the length and
// bytes of the stored description, the settings record.
struct TPreferencesAudioPayload {
  std::vector<std::uint8_t> fDriverSpec;
  NSLumAudioPortUtils::TDriverSettings fSettings;
};
// Another major version raises XUnsupportedFormat; a description longer than
// the rest of the payload XFormatViolation.
TPreferencesAudioPayload ReadPreferencesAudioPayload(NSCorvane::CMedia& media);
void WritePreferencesAudioPayload(const TPreferencesAudioPayload& payload, NSCorvane::CMedia& media);

// True when the file is there and not empty.
bool PreferencesFileExists();
// Loads the file into the model and restores the audio device; false after a
// failure, which was shown.
bool ReadPreferencesFile();
// Writes and commits the file; failures are shown, nothing is raised.
void WritePreferencesFile();

// What reading does once the file is open: the head and the general payload
// are read and checked, then stored in the model; when an AUDI chunk is
// there, restoreAudio gets its payload. Raises what reading raises.
using TAudioRestorer = std::function<void(NSCorvane::CMedia& audioPayload)>;
void LoadPreferencesFromMedia(NSCorvane::CMedia& media, CPreferences& preferences,
                              const TAudioRestorer& restoreAudio);
// The whole file for the model and the audio payload (tests write files
// with it; the writing above uses it too).
void WritePreferencesToMedia(NSCorvane::CMedia& media, const CPreferences& preferences,
                             const TPreferencesAudioPayload& audio);
// Restores the stored driver of an AUDI payload through the audio card
// manager, with its alerts; what it cannot handle itself it shows as the
// driver-settings alert, then the first driver that runs is taken.
void RestoreAudioDevice(NSCorvane::CMedia& audioPayload);

}  // namespace NSSnipora
