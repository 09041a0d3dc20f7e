/*
 * Reads and writes the preferences file, an IFF container with a head chunk, a chunk of general
 * settings and a chunk for the audio driver, in that order. On reading, the head is checked first,
 * the general settings are decoded and validated as a whole before they reach the preferences, and
 * the audio payload then goes to a restorer that selects the device. On writing, the same chunks
 * are built from the live preferences and the current driver, and the file is committed last. The
 * two functions that read and write the file on disk turn failures into alerts.
 */
#include "app/PreferencesFile.h"

#include <memory>
#include <new>
#include <string>

#include "app/ApplicationResourceIDs.h"
#include "document/preferences/Preferences.h"
#include "engine/audio/AudioCardManager.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSSnipora {
namespace {

using NSCorvane::CMedia;
using NSCorvane::TVersion;

// The file stores the ruler choice as one of two bytes, 24 for value 0 and 23 for value 1, so the
// order is reversed. The reader refuses any other byte.
constexpr std::uint8_t kRulerByteUnits0 = 24;
constexpr std::uint8_t kRulerByteUnits1 = 23;
// Added to the mix type on writing and taken off on reading: 0, 1 and 2 are stored as 12, 13 and
// 14.
constexpr std::uint8_t kMixTypeByteBase = 12;
// Counted in UTF-16 units after decoding, not in the bytes of the file.
constexpr std::size_t kMaxExtensionUnits = 10;
constexpr std::int32_t kLowestSampleRate = 11025;
constexpr std::int32_t kHighestSampleRate = 96000;
constexpr std::uint8_t kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

const TVersion kHeadVersion(2, 0);
const TVersion kDriverSpecVersion(1, 0, 0);

std::int64_t Remaining(CMedia& media) { return media.GetSize() - media.GetPosition(); }

void Skip(CMedia& media, std::int64_t count) { media.SetPosition(media.GetPosition() + count); }

bool IsSampleRate(std::int32_t rate) { return rate >= kLowestSampleRate && rate <= kHighestSampleRate; }
bool IsBitDepth(std::int32_t depth) { return depth == 16 || depth == 24; }

std::int32_t ReadInt32(CMedia& media) { return static_cast<std::int32_t>(media.ReadBigEndian32()); }
void WriteInt32(CMedia& media, std::int32_t value) {
  media.WriteBigEndian32(static_cast<std::uint32_t>(value));
}

// A length field: checked against what the payload still holds before
// anything is allocated from it.
std::uint32_t ReadLength(CMedia& media, const char* what) {
  const std::uint32_t length = media.ReadBigEndian32();
  // The unsigned length is widened to 64 bits before the comparison, so 0xFFFFFFFF stays a large
  // number instead of becoming -1 and passing. A length equal to the rest is accepted: with 4
  // bytes left, 4 passes and 5 is refused.
  if (static_cast<std::int64_t>(length) > Remaining(media)) throw NSVorlith::XFormatViolation(what);
  return length;
}

TUTF16String DecodeExtension(const std::vector<std::uint8_t>& bytes) {
  std::size_t start = 0;
  // The size is tested first, so a text shorter than three bytes is not indexed past its end. Only
  // one mark at the very start is dropped.
  if (bytes.size() >= 3 && bytes[0] == kByteOrderMark[0] && bytes[1] == kByteOrderMark[1] &&
      bytes[2] == kByteOrderMark[2])
    start = 3;
  try {
    return NSTextPackageUtils::UTF8ToUTF16(std::string(bytes.begin() + start, bytes.end()));
  } catch (...) {
    // Bytes that are not UTF-8 make a damaged file, not a lack of memory.
    throw NSVorlith::XFormatViolation("bad prefs file extension text");
  }
}

void ShowApplicationAlert(std::uint16_t number) {
  NSLumShellUtils::ShowAlert(GetApplicationAlertID(number), 0);
}

NSLumStoreSupport::TDirSpecRef GetPreferencesFolder() {
  return NSLumStoreSupport::GetConfigurationFolder(GetMakerName(), GetApplicationName());
}

// Rethrows the exception being handled to sort it by type, so it must be called from inside a
// catch block; without a current exception the bare throw would end the process. A failing alert
// raises out of here, which is why the caller wraps the call in a try of its own.
void ShowWriteFailure() {
  try {
    throw;
  } catch (const NSVorlith::XOutOfSpace& e) {
    // The object named by the exception decides: a disk gives 1107, anything else 1106.
    ShowApplicationAlert(NSVorlith::CExceptionBodyRef(e).HasTargetObjectType("disk") ? 1107 : 1106);
  } catch (const NSVorlith::XCreate&) {
    ShowApplicationAlert(1108);
  } catch (const NSVorlith::XWrite&) {
    ShowApplicationAlert(1106);
  } catch (const std::bad_alloc&) {
    // Has to stand before the std::exception handler, from which bad_alloc derives, or a lack of
    // memory would show 1106 instead of 2302.
    ShowApplicationAlert(2302);
  } catch (const std::exception&) {
    ShowApplicationAlert(1106);
  } catch (...) {
    ShowApplicationAlert(2300);
  }
}

// Works like ShowWriteFailure and has the same precondition. XFormatViolation and
// XUnsupportedFormat share alert 1102, so a new check of the file's contents has to raise one of
// them to be reported in the same way.
void ShowReadFailure() {
  try {
    throw;
  } catch (const NSVorlith::XFormatViolation&) {
    ShowApplicationAlert(1102);
  } catch (const NSVorlith::XUnsupportedFormat&) {
    ShowApplicationAlert(1102);
  } catch (const NSVorlith::XCreate&) {
    ShowApplicationAlert(1103);
  } catch (const NSVorlith::XLocked&) {
    ShowApplicationAlert(1103);
  } catch (const NSVorlith::XNotReady&) {
    ShowApplicationAlert(1103);
  } catch (const NSVorlith::XRead&) {
    ShowApplicationAlert(1101);
  } catch (const NSVorlith::XNotFound&) {
    ShowApplicationAlert(1101);
  } catch (const std::bad_alloc&) {
    ShowApplicationAlert(2302);
  } catch (const std::exception&) {
    ShowApplicationAlert(1101);
  } catch (...) {
    ShowApplicationAlert(2300);
  }
}

// The ordered list of the drivers that are there now.
NSLumAudioPortUtils::TDriverSpecList GetOrderedDrivers() {
  NSLumAudioPortUtils::TDriverSpecList drivers = NSLumAudioPortUtils::GetAvailableDriverSpecs();
  NSLumAudioPortUtils::SortDriverSpecs(drivers);
  return drivers;
}

// Tries the drivers in sorted order and stops at the first that can be selected and then has
// active output. When the list cannot be read or no driver runs it ends quietly, so a caller that
// must know the outcome has to ask the manager.
void SelectFirstRunningDriver() {
  CAudioCardManager& manager = GetAudioCardManager();
  NSLumAudioPortUtils::TDriverSpecList drivers;
  try {
    drivers = GetOrderedDrivers();
  } catch (...) {
    return;
  }
  for (const auto& driver : drivers) {
    try {
      if (manager.SelectDriver(driver) && manager.IsAudioOutputActive()) return;
    } catch (...) {
      // A driver that fails to start counts as one that does not run.
    }
  }
}

}  // namespace

const TUTF16String& GetPreferencesFileName() {
  static const TUTF16String name = u"Snipora Preferences File";
  return name;
}

// ---- HEAD

CPreferencesHeadChunk::CPreferencesHeadChunk(CMedia& media) {
  // Checked before the version, so that the bytes of a foreign file are not taken for a version
  // number.
  if (media.ReadBigEndian32() != kMagic) throw NSVorlith::XFormatViolation("bad prefs file magic");
  const TVersion version(media);
  // The whole version has to match; unlike the driver specification, the head accepts no other
  // minor version.
  if (!(version == kHeadVersion))
    throw NSVorlith::XUnsupportedFormat("unsupported prefs file head chunk version");
}

void CPreferencesHeadChunk::WriteTo(CMedia& media) const {
  media.WriteBigEndian32(kMagic);
  kHeadVersion.WriteTo(media);
}

// ---- GNRL

CPreferencesGeneralChunk::CPreferencesGeneralChunk(const CPreferences& p)
    : fHorizontalRulerUnits(p.GetHorizontalRulerUnits()),
      fViewStereoFilesAsSumOfLR(p.GetViewStereoFilesAsSumOfLR()),
      fFollowPlaybackPosition(p.GetFollowPlaybackPosition()),
      fReservedGeneralFlag(p.GetReservedGeneralFlag()),
      fDefaultBarsToOne(p.GetDefaultBarsToOne()),
      fAlwaysMoveLeftLocatorToFirstSlice(p.GetAlwaysMoveLeftLocatorToFirstSlice()),
      fCropToLoopWhenTransmitAsOneSample(p.GetCropToLoopWhenTransmitAsOneSample()),
      fReminderCount{p.GetReminderCount1(), p.GetReminderCount2(), p.GetReminderCount3(),
                     p.GetReminderCount4()},
      fLastExportExtension(p.GetLastExportExtension()),
      fExportSampleRate(p.GetExportSampleRate()),
      fExportBitDepth(p.GetExportBitDepth()),
      fExportMIDIFileWithSameName(p.GetExportMIDIFileWithSameName()),
      fConvertToMonoMixType(p.GetConvertToMonoMixType()),
      fConvertSampleRate(p.GetConvertSampleRate()),
      fConvertBitDepth(p.GetConvertBitDepth()) {}

// Reads the fields by position, without tags, so order and widths must mirror WriteTo. Seventeen
// single bytes come first, then four 32-bit counts, which puts the text length at offset 33 of the
// payload. Everything lands in this object's own fields, so a failure part way leaves the live
// preferences untouched.
CPreferencesGeneralChunk::CPreferencesGeneralChunk(CMedia& media) {
  Skip(media, 1);
  const std::uint8_t ruler = media.ReadByte();
  if (ruler != kRulerByteUnits0 && ruler != kRulerByteUnits1)
    throw NSVorlith::XFormatViolation("bad prefs file ESavedUnitsOnHorizontalRuler");
  fHorizontalRulerUnits = ruler == kRulerByteUnits0 ? 0 : 1;
  Skip(media, 4);
  // Any byte other than 0 reads as true, here and for the other flags.
  fViewStereoFilesAsSumOfLR = media.ReadByte() != 0;
  fFollowPlaybackPosition = media.ReadByte() != 0;
  fReservedGeneralFlag = media.ReadByte() != 0;
  fDefaultBarsToOne = media.ReadByte() != 0;
  Skip(media, 1);
  fAlwaysMoveLeftLocatorToFirstSlice = media.ReadByte() != 0;
  fCropToLoopWhenTransmitAsOneSample = media.ReadByte() != 0;
  Skip(media, 4);
  for (std::int32_t& count : fReminderCount) count = ReadInt32(media);
  const std::uint32_t textLength = ReadLength(media, "bad prefs file extension length");
  std::vector<std::uint8_t> text(textLength);
  if (textLength > 0) media.Read(textLength, text.data());
  fLastExportExtension = DecodeExtension(text);
  fExportSampleRate = ReadInt32(media);
  fExportBitDepth = ReadInt32(media);
  fExportMIDIFileWithSameName = media.ReadByte() != 0;
  const std::uint8_t mix = media.ReadByte();
  // Tested before the subtraction, since a byte below 12 would give a negative mix type; 13 passes
  // and becomes 1.
  if (mix < kMixTypeByteBase || mix > kMixTypeByteBase + 2)
    throw NSVorlith::XFormatViolation("bad prefs file ESavedConvertToMonoSelection");
  fConvertToMonoMixType = mix - kMixTypeByteBase;
  fConvertSampleRate = ReadInt32(media);
  fConvertBitDepth = ReadInt32(media);
  // The extension's length, the sample rates and the bit depths are checked only here, once the
  // last field is in; the reminder counts are taken as they come.
  if (!IsValid()) throw NSVorlith::XFormatViolation("ValidateData returned false for prefs file");
}

// Any rate from 11025 to 96000 passes, both ends included, not just the common ones: 12345 is
// accepted, 8000 is not. A bit depth must be exactly 16 or 24.
bool CPreferencesGeneralChunk::IsValid() const {
  return fHorizontalRulerUnits >= 0 && fHorizontalRulerUnits <= 1 &&
         fLastExportExtension.size() <= kMaxExtensionUnits && IsSampleRate(fExportSampleRate) &&
         IsBitDepth(fExportBitDepth) && fConvertToMonoMixType >= 0 && fConvertToMonoMixType <= 2 &&
         IsSampleRate(fConvertSampleRate) && IsBitDepth(fConvertBitDepth);
}

void CPreferencesGeneralChunk::WriteTo(CMedia& media) const {
  // The constant bytes here and below stand where the reader skips without looking. They still
  // have to be written, because leaving one out would shift every field after it.
  media.WriteByte(31);
  media.WriteByte(fHorizontalRulerUnits == 1 ? kRulerByteUnits1 : kRulerByteUnits0);
  for (std::uint8_t filler : {0, 0, 0, 100}) media.WriteByte(filler);
  media.WriteByte(fViewStereoFilesAsSumOfLR);
  media.WriteByte(fFollowPlaybackPosition);
  media.WriteByte(fReservedGeneralFlag);
  media.WriteByte(fDefaultBarsToOne);
  media.WriteByte(1);
  media.WriteByte(fAlwaysMoveLeftLocatorToFirstSlice);
  media.WriteByte(fCropToLoopWhenTransmitAsOneSample);
  for (std::uint8_t filler : {0, 1, 1, 1}) media.WriteByte(filler);
  for (std::int32_t count : fReminderCount) WriteInt32(media, count);
  const std::string text = NSTextPackageUtils::UTF16ToUTF8(fLastExportExtension, true);
  // The length counts UTF-8 bytes, not UTF-16 units, because the reader takes that many bytes from
  // the payload before it decodes them.
  media.WriteBigEndian32(static_cast<std::uint32_t>(text.size()));
  media.Write(static_cast<std::int64_t>(text.size()), text.data());
  WriteInt32(media, fExportSampleRate);
  WriteInt32(media, fExportBitDepth);
  media.WriteByte(fExportMIDIFileWithSameName);
  media.WriteByte(static_cast<std::uint8_t>(kMixTypeByteBase + fConvertToMonoMixType));
  WriteInt32(media, fConvertSampleRate);
  WriteInt32(media, fConvertBitDepth);
}

// The counterpart of the constructor that takes the preferences. A new setting has to be added to
// both, and to the reading constructor and WriteTo at the same position, or it is lost between two
// runs.
void CPreferencesGeneralChunk::StoreIn(CPreferences& p) const {
  p.SetHorizontalRulerUnits(fHorizontalRulerUnits);
  p.SetViewStereoFilesAsSumOfLR(fViewStereoFilesAsSumOfLR);
  p.SetFollowPlaybackPosition(fFollowPlaybackPosition);
  p.SetReservedGeneralFlag(fReservedGeneralFlag);
  p.SetDefaultBarsToOne(fDefaultBarsToOne);
  p.SetAlwaysMoveLeftLocatorToFirstSlice(fAlwaysMoveLeftLocatorToFirstSlice);
  p.SetCropToLoopWhenTransmitAsOneSample(fCropToLoopWhenTransmitAsOneSample);
  p.SetLastExportExtension(fLastExportExtension);
  p.SetExportSampleRate(fExportSampleRate);
  p.SetExportBitDepth(fExportBitDepth);
  p.SetExportMIDIFileWithSameName(fExportMIDIFileWithSameName);
  p.SetReminderCount1(fReminderCount[0]);
  p.SetReminderCount2(fReminderCount[1]);
  p.SetReminderCount3(fReminderCount[2]);
  p.SetReminderCount4(fReminderCount[3]);
  p.SetConvertToMonoMixType(fConvertToMonoMixType);
  p.SetConvertSampleRate(fConvertSampleRate);
  p.SetConvertBitDepth(fConvertBitDepth);
}

// ---- AUDI

TPreferencesAudioPayload ReadPreferencesAudioPayload(CMedia& media) {
  const TVersion version(media);
  if (!version.HasSameMajor(kDriverSpecVersion))
    throw NSVorlith::XUnsupportedFormat("incompatible driver spec version");
  TPreferencesAudioPayload payload;
  const std::uint32_t length = ReadLength(media, "bad prefs file driver spec length");
  // The length has already been compared with the rest of the payload, so a damaged field cannot
  // ask for more memory than the payload has bytes.
  payload.fDriverSpec.resize(length);
  if (length > 0) media.Read(length, payload.fDriverSpec.data());
  // The settings are read from where the driver bytes end, so those must have been consumed in
  // full.
  payload.fSettings = NSLumAudioPortUtils::TDriverSettings(media);
  return payload;
}

void WritePreferencesAudioPayload(const TPreferencesAudioPayload& payload, CMedia& media) {
  kDriverSpecVersion.WriteTo(media);
  media.WriteBigEndian32(static_cast<std::uint32_t>(payload.fDriverSpec.size()));
  media.Write(static_cast<std::int64_t>(payload.fDriverSpec.size()), payload.fDriverSpec.data());
  NSLumAudioPortUtils::WriteDriverSettings(payload.fSettings, media);
}

// Looks for the stored driver among the available ones and selects it with its settings. If it is
// gone, the first driver of the sorted list takes its place and an alert says so. If the payload
// cannot be used, or something else escapes, a fixed text is shown and SelectFirstRunningDriver
// searches for a driver that runs.
void RestoreAudioDevice(CMedia& audioPayload) {
  try {
    const TPreferencesAudioPayload payload = ReadPreferencesAudioPayload(audioPayload);
    const NSLumAudioPortUtils::TDriverSpecRef stored =
        NSLumAudioPortUtils::CreateDriverSpecFromBytes(payload.fDriverSpec);
    // Leads straight to the last handler, past the search and the switch, since there is no driver
    // to compare or name.
    if (!stored) throw NSVorlith::XNotFound("couldn't recreate driver from blob");
    CAudioCardManager& manager = GetAudioCardManager();
    NSLumAudioPortUtils::TDriverSpecList available = NSLumAudioPortUtils::GetAvailableDriverSpecs();
    for (const auto& driver : available) {
      if (!NSLumAudioPortUtils::IsSameDriverSpec(driver, stored)) continue;
      try {
        manager.SelectDriverWithSettings(stored, payload.fSettings);
      } catch (...) {
        NSLumShellUtils::ShowAlertWithParameter(GetApplicationAlertID(1110),
                                                NSLumAudioPortUtils::GetDriverSpecName(stored), 0);
      }
      // The search ends at the matching driver even when selecting it failed: once alert 1110 has
      // named it, no other driver is tried in its place.
      return;
    }
    // Name and null state are fetched ahead of the switch because the messages for success and for
    // failure both need them.
    const TUTF16String storedName = NSLumAudioPortUtils::GetDriverSpecName(stored);
    const bool storedWasNull = NSLumAudioPortUtils::IsNullDriverSpec(stored);
    bool switched = false;
    try {
      NSLumAudioPortUtils::SortDriverSpecs(available);
      if (!available.empty()) {
        manager.SelectDriver(available.front());
        const TUTF16String name = NSLumAudioPortUtils::GetDriverSpecName(available.front());
        // Set before the alert, so that an alert that fails is not followed by a second one saying
        // no driver was found.
        switched = true;
        // For a stored null driver only the new driver is named; otherwise the message names the
        // old one and then the new one.
        if (storedWasNull)
          NSLumShellUtils::ShowAlertWithParameter(GetApplicationAlertID(1113), name, 0);
        else
          NSLumShellUtils::ShowAlertWithParameters(GetApplicationAlertID(1114), {storedName, name}, 0);
      }
    } catch (...) {
      // Counts as having found no driver to switch to.
    }
    if (!switched) {
      if (storedWasNull)
        ShowApplicationAlert(1111);
      else
        NSLumShellUtils::ShowAlertWithParameter(GetApplicationAlertID(1112), storedName, 0);
    }
  } catch (...) {
    // Has its own try so that a failing alert does not keep the search for a running driver from
    // starting.
    try {
      NSLumShellUtils::DoAlert(u"[STOP]Your driver settings could not be restored.[OK]", 0);
    } catch (...) {
    }
    SelectFirstRunningDriver();
  }
}

// ---- The file

void LoadPreferencesFromMedia(CMedia& media, CPreferences& preferences, const TAudioRestorer& restoreAudio) {
  NSCorvane::CIFFFileReader reader(media, NSCorvane::kIFFBigEndianSizes);
  reader.EnterCatOrThrow(kPreferencesGroupType);
  reader.EnterChunkOrThrow(kPreferencesHeadChunkID);
  // Built only for the checks in its constructor; the object itself is not used afterwards.
  const CPreferencesHeadChunk head(reader.GetMedia());
  reader.LeaveChunk();
  reader.EnterChunkOrThrow(kPreferencesGeneralChunkID);
  const CPreferencesGeneralChunk general(reader.GetMedia());
  reader.LeaveChunk();
  // Comes after the whole chunk has been accepted and before the audio chunk is entered. A bad
  // head or general chunk therefore changes nothing, and the general settings stay in force even
  // if restoring the device raises.
  general.StoreIn(preferences);
  // This chunk is optional: without it the load still succeeds and the restorer is not called.
  if (reader.EnterChunk(kPreferencesAudioChunkID)) {
    restoreAudio(reader.GetMedia());
    reader.LeaveChunk();
  }
}

void WritePreferencesToMedia(CMedia& media, const CPreferences& preferences,
                             const TPreferencesAudioPayload& audio) {
  NSCorvane::CIFFFileWriter writer(media, NSCorvane::kIFFBigEndianSizes);
  writer.EnterCat(kPreferencesGroupType);
  writer.EnterChunk(kPreferencesHeadChunkID);
  CPreferencesHeadChunk().WriteTo(writer.GetMedia());
  writer.LeaveChunk();
  writer.EnterChunk(kPreferencesGeneralChunkID);
  CPreferencesGeneralChunk(preferences).WriteTo(writer.GetMedia());
  writer.LeaveChunk();
  writer.EnterChunk(kPreferencesAudioChunkID);
  WritePreferencesAudioPayload(audio, writer.GetMedia());
  writer.LeaveChunk();
  // Closes the group opened by EnterCat; the leave before it closed the audio chunk.
  writer.LeaveChunk();
}

// A file of zero bytes counts as not existing, just like a missing one. Store errors other than
// not found are raised to the caller.
bool PreferencesFileExists() {
  const NSLumStoreSupport::TDirSpecRef folder = GetPreferencesFolder();
  NSLumStore::TResult result = NSLumStore::kLumStoreSuccess;
  NSLumStore::ILumStore& store = NSLumStoreSupport::GetLumStore();
  const NSLumStoreSupport::TFileSpecRef file = NSLumStoreSupport::AdoptFileSpec(
      store.GetFileSpec(folder.get(), GetPreferencesFileName().c_str(), &result));
  // Not found is an ordinary answer here, so it is taken out before the general error check and
  // before the file is dereferenced.
  if (result == NSLumStore::kLumStoreNotFound) return false;
  NSLumStoreSupport::ThrowIfLumStoreError(result, NSVorlith::TExceptionBody());
  return NSLumStoreSupport::GetFileSpecSize(*file) > 0;
}

// True means that the general settings were read and stored, not that the saved audio device is
// running: RestoreAudioDevice reports driver trouble through its own alerts.
bool ReadPreferencesFile() {
  NSVorlith::CExceptionBodyScope scope;
  try {
    const NSLumStoreSupport::TDirSpecRef folder = GetPreferencesFolder();
    const NSLumStoreSupport::TFileSpecRef file =
        NSLumStoreSupport::CreateFileSpecInDir(*folder, GetPreferencesFileName());
    NSLumStoreSupport::COpenReadFileBridge media(NSLumStoreSupport::OpenFileForReading(*file));
    LoadPreferencesFromMedia(media, GetPreferences(), &RestoreAudioDevice);
    return true;
  } catch (...) {
    try {
      ShowReadFailure();
    } catch (...) {
      // The alert itself failed; the start goes on without the file.
    }
    return false;
  }
}

// The caller gets no result; a failure is visible only through the alert.
void WritePreferencesFile() {
  NSVorlith::CExceptionBodyScope scope;
  try {
    const NSLumStoreSupport::TDirSpecRef folder = GetPreferencesFolder();
    const NSLumStoreSupport::TWriteFileRef file = NSLumStoreSupport::CreateFileForWriting(
        *folder, GetPreferencesFileName(), kApplicationSignature, kPreferencesFileType);
    {
      // The inner block ends the bridge's life before the commit, so the file is not committed
      // while the bridge still refers to its streams.
      NSLumStoreSupport::CMediaBridge media(*file->GetReadStream(), *file->GetWriteStream());
      NSLumAudioPortUtils::CClient& client = GetAudioCardManager().GetClient();
      TPreferencesAudioPayload audio;
      audio.fDriverSpec = NSLumAudioPortUtils::SerializeDriverSpec(client.GetCurrentDriverSpec());
      audio.fSettings = client.ReadSettings();
      WritePreferencesToMedia(media, GetPreferences(), audio);
    }
    // Reached only when all chunks have been written; an exception on the way skips the commit.
    NSLumStoreSupport::CommitFile(*file);
  } catch (...) {
    try {
      ShowWriteFailure();
    } catch (...) {
    }
  }
}

}  // namespace NSSnipora
