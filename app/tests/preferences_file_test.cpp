// The preferences file: its bytes for a known model, the round trip, damaged
// and foreign files, the audio part, and a failed write that keeps the file.
#include "app/PreferencesFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/ApplicationResourceIDs.h"
#include "app/tests/TestConfigFolder.h"
#include "document/preferences/Preferences.h"
#include "engine/audio/AudioCardManager.h"
#include "engine/audio/WavePlayer.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LumShellFake.h"
#include "platform/lumshell/LumShellTesting.h"

using namespace NSSnipora;
namespace Silent = NSLumAudioPort2::NSSilentDriver;
using TBytes = std::vector<std::uint8_t>;

namespace {

// The file of the model below, written from the layout by hand.
const TBytes kGoldenFile = {
    'C', 'A', 'T', ' ', 0, 0, 0, 146, 'P', 'R', 'E', 'F',
    // HEAD: magic, version 2.0, pad
    'H', 'E', 'A', 'D', 0, 0, 0, 9, 0x76, 0x0B, 0x1E, 0xED, 0xBC, 2, 0, 0, 0, 0,
    // GNRL
    'G', 'N', 'R', 'L', 0, 0, 0, 62, 31, 23, 0, 0, 0, 100,  // filler, ruler units 1, fillers
    1, 0, 1, 1, 1, 0, 1,  // stereo sum, follow, reserved, bars, filler, locator, crop
    0, 1, 1, 1,           // fillers
    0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 2,    // reminder counts
    0, 0, 0, 7, 0xEF, 0xBB, 0xBF, '.', 'w', 'a', 'v',  // last export extension
    0, 0, 0xBB, 0x80, 0, 0, 0, 24, 1,                  // export 48000 Hz, 24 bits, MIDI too
    13,                                                // mix type 1
    0, 0, 0x56, 0x22, 0, 0, 0, 16,                     // convert 22050 Hz, 16 bits
    // AUDI: version 1.0.0, description, settings, pad
    'A', 'U', 'D', 'I', 0, 0, 0, 45, 0xBC, 1, 0, 0, 0, 0, 0, 0, 3, 0xAA, 0xBB, 0xCC, 0xBC, 1, 0, 0, 0, 0, 0,
    2, 0, 0, 0, 0, 1, 0, 0, 0xBB, 0x80, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0};

// Each value set here differs from the default of a new model, so a field that is not written or
// not read back shows up in a comparison. What is left alone also reaches the hand-written bytes:
// reminder 1 stays 5, the reserved flag stays on and the convert depth stays 16.
void SetUpKnownModel(CPreferences& p) {
  p.SetHorizontalRulerUnits(1);
  p.SetViewStereoFilesAsSumOfLR(true);
  p.SetFollowPlaybackPosition(false);
  p.SetDefaultBarsToOne(true);
  p.SetCropToLoopWhenTransmitAsOneSample(true);
  p.SetReminderCount2(4);
  p.SetReminderCount3(3);
  p.SetReminderCount4(2);
  p.SetLastExportExtension(u".wav");
  p.SetExportSampleRate(48000);
  p.SetExportBitDepth(24);
  p.SetExportMIDIFileWithSameName(true);
  p.SetConvertToMonoMixType(1);
  p.SetConvertSampleRate(22050);
}

// Gives the audio part that matches the end of the golden bytes. The driver description is three
// arbitrary bytes, which is enough where the payload is only stored and read back and no driver is
// started from it. The buffer size 512 appears in the file as 0, 0, 2, 0.
TPreferencesAudioPayload KnownAudio() {
  TPreferencesAudioPayload audio;
  audio.fDriverSpec = {0xAA, 0xBB, 0xCC};
  audio.fSettings.SetBufferSize(512);
  audio.fSettings.SetClockSourceIndex(1);
  audio.fSettings.SetSampleRate(48000);
  audio.fSettings.SetActiveOutputChannels({true, false});
  return audio;
}

// Copies the bytes out, so the result stays valid after the media is gone.
TBytes ToBytes(NSCorvane::COwnedMemoryMedia& media) {
  return TBytes(media.GetData(), media.GetData() + media.GetSize());
}

// Writes a whole file in memory, without the disk, the shell or an audio driver, so the byte tests
// need no fixture.
TBytes WriteFile(const CPreferences& p, const TPreferencesAudioPayload& audio) {
  NSCorvane::COwnedMemoryMedia media;
  WritePreferencesToMedia(media, p, audio);
  return ToBytes(media);
}

// Overwrites four bytes in place, highest byte first, through shifts of 24, 16, 8 and 0. For
// 22050, which is 0x5622, it stores 0, 0, 0x56, 0x22. The vector is not grown, so at + 3 must
// already lie inside it.
void PutBigEndian32(TBytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Offsets in the golden file.
constexpr std::size_t kGeneral = 12 + 18 + 8;
// Both offsets point at the first payload byte, after the 8 bytes of chunk name and size. The
// group header takes 12 bytes and the HEAD chunk 18 with its pad, so the general payload starts at
// 38. The 70 is the general chunk, 8 + 62, which puts the audio payload at 108. A chunk's size
// field is therefore at its offset minus 4 and its name at minus 8.
constexpr std::size_t kAudio = 12 + 18 + 70 + 8;

// A file with the general payload's text replaced; the sizes follow.
TBytes WithExtensionBytes(const TBytes& text) {
  // The file is written by the real writer and then taken apart, so everything except the text and
  // the sizes that depend on it is as the writer makes it.
  CPreferences p;
  SetUpKnownModel(p);
  TBytes general = WriteFile(p, KnownAudio());
  // The cut points are payload offsets: the text length is at 33, the text at 37, and the 7 bytes
  // of the known text (a 3-byte mark and ".wav") end at 44. A different extension in the known
  // model would move the last cut and break this split.
  TBytes head(general.begin(), general.begin() + kGeneral + 33);
  const TBytes rest(general.begin() + kGeneral + 37 + 7, general.begin() + kGeneral + 62);
  const TBytes audio(general.begin() + kGeneral + 62, general.end());
  TBytes file = head;
  // Makes room for the length field, which PutBigEndian32 can only overwrite.
  file.resize(head.size() + 4);
  PutBigEndian32(file, head.size(), static_cast<std::uint32_t>(text.size()));
  file.insert(file.end(), text.begin(), text.end());
  file.insert(file.end(), rest.begin(), rest.end());
  // The payload without its text is 55 bytes. A text of 14 bytes gives 69, which is odd and gets a
  // pad byte; one of 13 bytes gives 68 and gets none. The size written to the chunk below leaves
  // the pad out, while the group size counts it.
  const std::size_t generalSize = 62 - 7 + text.size();
  if (generalSize % 2) file.push_back(0);  // the pad of an odd payload
  file.insert(file.end(), audio.begin(), audio.end());
  PutBigEndian32(file, kGeneral - 4, static_cast<std::uint32_t>(generalSize));
  // This has to come last, because the group size covers everything after the first 8 bytes and is
  // known only when the file is complete.
  PutBigEndian32(file, 4, static_cast<std::uint32_t>(file.size() - 8));
  return file;
}

// Puts the UTF-8 mark in front, as the writer does, so ".mid" becomes 7 bytes. It is meant for
// ASCII text, where one char is one unit of the loaded extension.
TBytes TextBytes(const std::string& text) {
  TBytes bytes = {0xEF, 0xBB, 0xBF};
  for (char c : text) bytes.push_back(static_cast<std::uint8_t>(c));
  return bytes;
}

// Loads from memory and lets the load's exceptions through to the caller. The default restorer
// does nothing, so a test of the general values needs no audio driver.
void Load(
    const TBytes& file, CPreferences& p, const TAudioRestorer& audio = [](NSCorvane::CMedia&) {}) {
  NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(file.size()), file.data());
  LoadPreferencesFromMedia(media, p, audio);
}

// Pins the layout itself. A round trip alone would still pass if reader and writer changed
// together, and existing files would then no longer load.
TEST(PreferencesFileBytes, AKnownModelGivesTheHandWrittenFile) {
  CPreferences p;
  SetUpKnownModel(p);
  EXPECT_EQ(WriteFile(p, KnownAudio()), kGoldenFile);
}

TEST(PreferencesFileBytes, TheHandWrittenFileLoadsTheModel) {
  CPreferences p;
  TBytes audioPayload;
  // The checks inside the restorer run only if it is called. The copy in audioPayload covers that:
  // without a call it stays empty, and the last comparison of the test fails.
  Load(kGoldenFile, p, [&](NSCorvane::CMedia& media) {
    const TPreferencesAudioPayload audio = ReadPreferencesAudioPayload(media);
    audioPayload = audio.fDriverSpec;
    EXPECT_EQ(audio.fSettings.GetBufferSize(), 512u);
    EXPECT_EQ(audio.fSettings.GetSampleRate(), 48000u);
    EXPECT_EQ(audio.fSettings.GetActiveOutputChannels(), (std::vector<bool>{true, false}));
  });
  CPreferences expected;
  SetUpKnownModel(expected);
  NSCorvane::COwnedMemoryMedia a, b;
  // Both models are compared through the bytes of their general chunk, so every field the chunk
  // stores takes part without being named here.
  CPreferencesGeneralChunk(p).WriteTo(a);
  CPreferencesGeneralChunk(expected).WriteTo(b);
  EXPECT_EQ(ToBytes(a), ToBytes(b));
  EXPECT_EQ(audioPayload, (TBytes{0xAA, 0xBB, 0xCC}));
}

// Uses the other side of several values in the known model: the locator flag on, the reserved flag
// off, mix type 0 and both ends of the rate range. The count of -7 shows that a stored count keeps
// its sign.
TEST(PreferencesFileBytes, RoundTripOfOtherValues) {
  CPreferences p;
  p.SetAlwaysMoveLeftLocatorToFirstSlice(true);
  p.SetReservedGeneralFlag(false);
  p.SetReminderCount1(-7);
  p.SetLastExportExtension(u".sf2");
  p.SetConvertToMonoMixType(0);
  p.SetConvertSampleRate(96000);
  p.SetConvertBitDepth(24);
  p.SetExportSampleRate(11025);
  const TBytes file = WriteFile(p, KnownAudio());
  CPreferences loaded;
  Load(file, loaded);
  // The same audio part is passed to both writes, so a difference can only come from the general
  // values that were loaded.
  EXPECT_EQ(WriteFile(loaded, KnownAudio()), file);
  EXPECT_EQ(loaded.GetLastExportExtension(), u".sf2");
  EXPECT_EQ(loaded.GetReminderCount1(), -7);
}

// Damaged and foreign files: each fails with its exception before the model
// changes; the same files read from disk show their alert.
struct TDamagedFile {
  const char* name;
  // Builds the bytes anew on each call, so the damage of one case cannot reach another.
  std::function<TBytes()> make;
  // The number of the alert that the disk tests expect; the byte tests do not look at it.
  std::uint16_t alert;
  bool formatViolation;  // else unsupported format or a read failure
};

// One table serves both the load from memory and the load from disk, so a case added here is run
// by both tests. It is built on the first call and kept.
const std::vector<TDamagedFile>& DamagedFiles() {
  static const std::vector<TDamagedFile> files = {
      {"wrong magic",
       [] {
         TBytes f = kGoldenFile;
         // The HEAD payload starts at 12 + 8 = 20, so this changes the first of the four magic
         // bytes from 0x76 to 0x77.
         f[20] = 0x77;
         return f;
       },
       1102, true},
      {"head version 2.1",
       [] {
         TBytes f = kGoldenFile;
         // The version follows the magic: a marker byte at 24, the major number at 25 and the
         // minor at 26. Changing the minor number alone already makes the file unsupported instead
         // of malformed.
         f[26] = 1;
         return f;
       },
       1102, false},
      {"text length of 4 GiB",
       [] {
         TBytes f = kGoldenFile;
         // A reader that trusted this length would try to take 4 GiB, so it has to be compared
         // with what is left of the payload before it is used.
         PutBigEndian32(f, kGeneral + 33, 0xFFFFFFFFu);
         return f;
       },
       1102, true},
      {"text length one past the payload",
       [] {
         TBytes f = kGoldenFile;
         // After the length field 62 - 37 = 25 bytes are left in the payload, so 26 is the
         // smallest length that does not fit. The file itself has enough bytes, as the audio chunk
         // follows; only the chunk's own limit can refuse it.
         PutBigEndian32(f, kGeneral + 33, 62 - 37 + 1);
         return f;
       },
       1102, true},
      {"extension of 11 units", [] { return WithExtensionBytes(TextBytes(".abcdefghij")); }, 1102, true},
      {"extension not UTF-8",
       [] {
         // After the mark, 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte.
         return WithExtensionBytes({0xEF, 0xBB, 0xBF, 0xC3, 0x28});
       },
       1102, true},
      {"ruler byte 25",
       [] {
         TBytes f = kGoldenFile;
         // The known model stores ruler units 1 as the byte 23, so the stored byte is not the
         // plain value and needs its own range check.
         f[kGeneral + 1] = 25;
         return f;
       },
       1102, true},
      {"mix byte 15",
       [] {
         TBytes f = kGoldenFile;
         // Mix type 1 is stored as 13, again not as the plain value; 15 has to be refused.
         f[kGeneral + 53] = 15;
         return f;
       },
       1102, true},
      {"export rate 11024",
       [] {
         TBytes f = kGoldenFile;
         // One below 11025, the lowest rate that LimitsThatAreAccepted loads.
         PutBigEndian32(f, kGeneral + 44, 11024);
         return f;
       },
       1102, true},
      {"convert rate 96001",
       [] {
         TBytes f = kGoldenFile;
         // One above 96000, the highest accepted rate. This field lies behind the extension and
         // the export rate, so a reader that stored values while reading would already have
         // changed the model here.
         PutBigEndian32(f, kGeneral + 54, 96001);
         return f;
       },
       1102, true},
      {"export depth 20",
       [] {
         TBytes f = kGoldenFile;
         PutBigEndian32(f, kGeneral + 48, 20);
         return f;
       },
       1102, true},
      {"no general chunk",
       [] {
         TBytes f = kGoldenFile;
         // Turns GNRL into XNRL, which leaves all sizes valid: the chunk can still be stepped
         // over, but the required one is not found.
         f[kGeneral - 8] = 'X';
         return f;
       },
       1102, true},
      {"a FORM, not a CAT",
       [] {
         TBytes f = kGoldenFile;
         // The name of the group is the only change; its size and its chunks stay well formed.
         f[0] = 'F', f[1] = 'O', f[2] = 'R', f[3] = 'M';
         return f;
       },
       1102, true},
      {"plain text",
       [] {
         std::string t = "[General]\nfollow=1\n";
         return TBytes(t.begin(), t.end());
       },
       1102, true},
      {"group claims 4 GiB",
       [] {
         TBytes f = kGoldenFile;
         // The group size at offset 4 is 146 in the intact file; here it runs far beyond the 154
         // bytes that exist.
         PutBigEndian32(f, 4, 0xFFFFFFF0u);
         return f;
       },
       1102, true},
      {"general chunk claims more than the file",
       [] {
         TBytes f = kGoldenFile;
         PutBigEndian32(f, kGeneral - 4, 0x7FFFFFF0u);
         return f;
       },
       1102, true},
      {"cut inside the general payload", [] { return TBytes(kGoldenFile.begin(), kGoldenFile.begin() + 60); },
       1102, true},
  };
  return files;
}

// Runs a case's load and answers which family of failure it raised.
std::string LoadFailure(const TBytes& file, CPreferences& p) {
  try {
    Load(file, p);
  } catch (const NSVorlith::XFormatViolation&) {
    return "format";
  } catch (const NSVorlith::XUnsupportedFormat&) {
    return "unsupported";
  } catch (const NSVorlith::XRead&) {
    return "read";
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  }
  return "none";
}

TEST(PreferencesFileBytes, DamagedFilesFailBeforeTheModelChanges) {
  for (const TDamagedFile& damaged : DamagedFiles()) {
    SCOPED_TRACE(damaged.name);
    CPreferences p;
    const std::string failure = LoadFailure(damaged.make(), p);
    // A damaged size or a cut file may run out of bytes before a rule of the format is broken, so
    // a read failure counts as well. An unsupported version must be reported as exactly that.
    if (damaged.formatViolation)
      EXPECT_TRUE(failure == "format" || failure == "read") << failure;
    else
      EXPECT_EQ(failure, "unsupported");
    // These are the defaults of a new model. The golden bytes hold 48000 and ".wav", so a partly
    // applied load would show.
    EXPECT_EQ(p.GetExportSampleRate(), 44100);
    EXPECT_EQ(p.GetLastExportExtension(), u".mid");
  }
}

TEST(PreferencesFileBytes, LimitsThatAreAccepted) {
  // Ten units including the dot are the longest extension, one less than the refused case. A text
  // of zero bytes, without even the mark, also loads. The three payloads are 68, 55 and 62 bytes
  // long, so the middle one covers the pad after an odd general chunk as well.
  for (const TBytes& file : {WithExtensionBytes(TextBytes(".abcdefghi")), WithExtensionBytes({}),
                             WithExtensionBytes(TextBytes(".mid"))}) {
    CPreferences p;
    EXPECT_EQ(LoadFailure(file, p), "none");
  }
  CPreferences p;
  Load(WithExtensionBytes(TextBytes(".abcdefghi")), p);
  EXPECT_EQ(p.GetLastExportExtension(), u".abcdefghi");
  // Both ends of the rate range are included, for the export and the convert rate alike.
  for (std::uint32_t rate : {11025u, 96000u}) {
    TBytes f = kGoldenFile;
    PutBigEndian32(f, kGeneral + 44, rate);
    PutBigEndian32(f, kGeneral + 54, rate);
    CPreferences q;
    Load(f, q);
    EXPECT_EQ(q.GetExportSampleRate(), static_cast<std::int32_t>(rate));
    EXPECT_EQ(q.GetConvertSampleRate(), static_cast<std::int32_t>(rate));
  }
}

TEST(PreferencesFileBytes, AFileWithoutAudioChunkRestoresNoDriver) {
  // Cuts at byte 100, just before the name of the audio chunk. The group size must shrink to 92
  // with it, or the file would count as damaged rather than as one without audio.
  TBytes f(kGoldenFile.begin(), kGoldenFile.begin() + kAudio - 8);
  PutBigEndian32(f, 4, static_cast<std::uint32_t>(f.size() - 8));
  CPreferences p;
  bool restored = false;
  Load(f, p, [&](NSCorvane::CMedia&) { restored = true; });
  EXPECT_FALSE(restored);
  EXPECT_EQ(p.GetExportSampleRate(), 48000);
}

TEST(PreferencesFileBytes, AudioPayloadLengthsAreCheckedAgainstThePayload) {
  // The description length is at offset 5, behind the five version bytes. The first two values
  // would turn negative in a signed 32-bit number, and 46 is one more than the whole 45-byte
  // payload.
  for (std::uint32_t length : {0xFFFFFFFFu, 0x80000000u, 46u}) {
    TBytes f = kGoldenFile;
    PutBigEndian32(f, kAudio + 5, length);
    NSCorvane::COwnedMemoryMedia media(45, f.data() + kAudio);
    EXPECT_THROW(ReadPreferencesAudioPayload(media), NSVorlith::XFormatViolation) << length;
  }
  TBytes f = kGoldenFile;
  f[kAudio + 1] = 2;  // version 2.0.0
  NSCorvane::COwnedMemoryMedia media(45, f.data() + kAudio);
  EXPECT_THROW(ReadPreferencesAudioPayload(media), NSVorlith::XUnsupportedFormat);
}

// ---- The file on disk, with the shell's alerts and the audio card manager.

class PreferencesFile : public ::testing::Test {
 protected:
  // The folder comes first, since the preferences file is looked for beneath it. The scripted
  // responder presses a button on each alert, so no test waits for a user. The alert record is
  // shared by the process and is cleared so that only this test's alerts count.
  void SetUp() override {
    fFolder = NSSniporaTest::StartTestConfigFolder("snipora-prefs-");
    Silent::SetPumpMode(true);
    NSLumShellUtils::OpenLumShell();
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &fPress);
    NSLumShellFake::GetRecord().alerts.clear();
    CreatePreferences();
  }
  // Takes things down from the users to the libraries: the audio engine goes before the port
  // library. Resetting the creator undoes what the full-disk test installs, so the next test does
  // not inherit the failing library. The folder is removed last, when nothing uses it any more.
  void TearDown() override {
    DestroyPreferences();
    DestroyWavePlayer();
    DestroyAudioEngine();
    NSLumAudioPortUtils::ReleaseAudioPortLibrary();
    NSLumStoreSupport::SetLumStoreCreator(nullptr);
    NSLumStoreSupport::ReleaseLumStore();
    NSLumShellUtils::CloseLumShell();
    Silent::Reset();
    std::filesystem::remove_all(fFolder);
  }

  std::filesystem::path FilePath() const {
    return fFolder / "Quenlark Software" / "Snipora" / "Snipora Preferences File";
  }
  void PutFile(const TBytes& bytes) {
    // The folder may not exist yet, as a test can place a file before the application has written
    // one. The stream closes when the method returns, so the bytes are on disk for the next step.
    std::filesystem::create_directories(FilePath().parent_path());
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // An absent file reads as an empty vector, like an empty one.
  TBytes GetFile() const {
    std::ifstream in(FilePath(), std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The titles of the alerts shown since the last call.
  std::vector<std::u16string> TakeAlertTitles() {
    std::vector<std::u16string> titles;
    // An alert without a title still adds an empty string, so it can be told from no alert at all.
    for (const auto& alert : NSLumShellFake::GetRecord().alerts) titles.push_back(alert.title);
    NSLumShellFake::GetRecord().alerts.clear();
    return titles;
  }
  // Takes the title from the same alert text that the application uses, so rewording an alert does
  // not break the tests.
  static std::u16string AlertTitle(std::uint16_t number) {
    TUTF16String kind, title, body;
    std::vector<TUTF16String> buttons;
    NSLumShellUtils::ParseAlertMarkup(NSLumShellUtils::GetAlertString(GetApplicationAlertID(number)), kind,
                                      title, body, buttons);
    return title;
  }
  // Answers null if no available driver has exactly this name, so a device must be added before it
  // is asked for.
  NSLumAudioPortUtils::TDriverSpecRef SilentSpec(const std::u16string& name) {
    for (const auto& spec : NSLumAudioPortUtils::GetAvailableDriverSpecs())
      if (NSLumAudioPortUtils::GetDriverSpecName(spec) == name) return spec;
    return nullptr;
  }
  // A file of the known model that stores this driver with these settings.
  TBytes FileStoring(const NSLumAudioPortUtils::TDriverSpecRef& spec, std::uint32_t bufferSize) {
    // The settings are read from the running client and only the buffer size is changed, which
    // keeps the other settings at values the client itself reported.
    CPreferences p;
    SetUpKnownModel(p);
    TPreferencesAudioPayload audio;
    audio.fDriverSpec = NSLumAudioPortUtils::SerializeDriverSpec(spec);
    audio.fSettings = GetAudioCardManager().GetClient().ReadSettings();
    audio.fSettings.SetBufferSize(bufferSize);
    return WriteFile(p, audio);
  }

  std::filesystem::path fFolder;
  NSLumShell::CPressButtonResponder fPress;
};

// A file of zero bytes counts as absent, not as damaged.
TEST_F(PreferencesFile, AbsentAndEmptyFilesDoNotExist) {
  EXPECT_FALSE(PreferencesFileExists());
  PutFile({});
  EXPECT_FALSE(PreferencesFileExists());
  PutFile(kGoldenFile);
  EXPECT_TRUE(PreferencesFileExists());
}

TEST_F(PreferencesFile, WriteThenReadRestoresModelAndDriver) {
  GetAudioCardManager().SelectDriver(SilentSpec(Silent::kDefaultDeviceName));
  SetUpKnownModel(GetPreferences());
  WritePreferencesFile();
  EXPECT_TRUE(TakeAlertTitles().empty());
  const TBytes written = GetFile();
  ASSERT_GT(written.size(), 100u);
  // Up to the stored driver, whose description and settings are the library's.
  EXPECT_EQ(TBytes(written.begin() + 8, written.begin() + kAudio - 4),
            TBytes(kGoldenFile.begin() + 8, kGoldenFile.begin() + kAudio - 4));

  // Model and engine are thrown away, so the values and the running driver checked below can only
  // come from the file.
  DestroyPreferences();
  DestroyAudioEngine();
  CreatePreferences();
  ASSERT_TRUE(ReadPreferencesFile());
  EXPECT_TRUE(TakeAlertTitles().empty());
  EXPECT_EQ(GetPreferences().GetExportSampleRate(), 48000);
  EXPECT_TRUE(GetAudioCardManager().GetClient().IsDriverRunning());
  EXPECT_EQ(NSLumAudioPortUtils::GetDriverSpecName(GetAudioCardManager().GetClient().GetCurrentDriverSpec()),
            Silent::kDefaultDeviceName);
}

TEST_F(PreferencesFile, DamagedFilesShowTheirAlertAndKeepTheDefaults) {
  for (const TDamagedFile& damaged : DamagedFiles()) {
    SCOPED_TRACE(damaged.name);
    PutFile(damaged.make());
    EXPECT_FALSE(ReadPreferencesFile());
    // Comparing the whole list also proves that exactly one alert was shown. The model is shared
    // by all cases, so a value leaking from one of them would still be seen in the next.
    EXPECT_EQ(TakeAlertTitles(), std::vector<std::u16string>{AlertTitle(damaged.alert)});
    EXPECT_EQ(GetPreferences().GetExportSampleRate(), 44100);
  }
}

TEST_F(PreferencesFile, AStoredDriverThatIsGoneIsReplacedByTheFirstOne) {
  Silent::AddDevice(u"Second Output", 2);
  // The file must be made while the device exists, because its description is taken from the live
  // driver. Removing the device afterwards leaves a description that names nothing present.
  const TBytes file = FileStoring(SilentSpec(u"Second Output"), 256);
  Silent::RemoveDevice(u"Second Output");
  PutFile(file);
  ASSERT_TRUE(ReadPreferencesFile());
  const auto alerts = NSLumShellFake::GetRecord().alerts;
  ASSERT_EQ(alerts.size(), 1u);
  // The body has to name both the missing driver and the one that took its place. Reading still
  // answers true, since a replaced driver does not make the general values invalid.
  EXPECT_EQ(alerts[0].title, AlertTitle(1114));
  EXPECT_NE(alerts[0].body.find(u"Second Output"), std::u16string::npos);
  EXPECT_NE(alerts[0].body.find(Silent::kDefaultDeviceName), std::u16string::npos);
  EXPECT_EQ(GetPreferences().GetExportSampleRate(), 48000);
}

TEST_F(PreferencesFile, ADamagedAudioPartKeepsTheGeneralValuesAndTakesARunningDriver) {
  for (auto damage : std::vector<std::function<void(TBytes&)>>{
           [](TBytes& f) { PutBigEndian32(f, kAudio + 5, 0xFFFFFFF0u); },  // description of 4 GiB
           [](TBytes& f) { f[kAudio + 1] = 2; },                           // version 2.0.0
           [](TBytes&) {},  // a description that no driver recreates
       }) {
    TBytes f = kGoldenFile;
    damage(f);
    PutFile(f);
    // Without this, a driver left running by the previous round would satisfy the check for active
    // output.
    DestroyAudioEngine();
    ASSERT_TRUE(ReadPreferencesFile());
    EXPECT_EQ(TakeAlertTitles(), std::vector<std::u16string>{u""});  // the ready text has no title
    EXPECT_EQ(GetPreferences().GetExportSampleRate(), 48000);
    EXPECT_TRUE(GetAudioCardManager().IsAudioOutputActive());
  }
}

// A file library whose files being written fail as a full disk does; all
// else is the real library's.
class CFullDiskStore final : public NSLumStore::ILumStore {
 public:
  CFullDiskStore() {
    NSLumStore::TResult result = 0;
    // Asks the library's own factory directly, not through the creator that the test replaces,
    // since that creator is what makes this object.
    fReal = LumStore_Create("ILumStore", &result);
  }
  // Owns the real library and deletes itself, so it has to be created with new and must not be
  // used after this call.
  void Release() override {
    fReal->Release();
    delete this;
  }
  NSLumStore::IDirSpec* SplitPath(const char* p, char16_t* n, NSLumStore::TResult* r) override {
    return fReal->SplitPath(p, n, r);
  }
  NSLumStore::TResult GetPath(NSLumStore::IFileSpec* f, char* b) override { return fReal->GetPath(f, b); }
  NSLumStore::TResult IsFileOfType(const NSLumStore::TFileTypeRecord* t, NSLumStore::IFileSpec* f,
                                   int* flag) override {
    return fReal->IsFileOfType(t, f, flag);
  }
  NSLumStore::IOpenReadFile* OpenFileForReading(NSLumStore::IFileSpec* f, NSLumStore::TResult* r) override {
    return fReal->OpenFileForReading(f, r);
  }
  NSLumStore::IWriteFile* CreateFileForWriting(NSLumStore::IDirSpec* d, const char16_t* n, std::uint32_t c,
                                               std::uint32_t t, NSLumStore::TResult* r) override {
    NSLumStore::IWriteFile* real = fReal->CreateFileForWriting(d, n, c, t, r);
    // If the real library could not create the file, its null and its result code go to the caller
    // unchanged. Otherwise the wrapper takes over the real file and releases it with itself.
    return real ? new CFullDiskFile(real) : nullptr;
  }
  NSLumStore::TResult RemoveExtension(char16_t* n) override { return fReal->RemoveExtension(n); }
  NSLumStore::TResult SplitFileName(const char16_t* n, char16_t* b, char16_t* e) override {
    return fReal->SplitFileName(n, b, e);
  }
  NSLumStore::TResult FileExists(NSLumStore::IDirSpec* d, const char16_t* n, int* f) override {
    return fReal->FileExists(d, n, f);
  }
  NSLumStore::TResult DirectoryExists(NSLumStore::IDirSpec* d, const char16_t* n, int* f) override {
    return fReal->DirectoryExists(d, n, f);
  }
  NSLumStore::IFileSpec* GetFileSpec(NSLumStore::IDirSpec* d, const char16_t* n,
                                     NSLumStore::TResult* r) override {
    return fReal->GetFileSpec(d, n, r);
  }
  NSLumStore::IDirSpec* GetSubDirSpec(NSLumStore::IDirSpec* d, const char16_t* n,
                                      NSLumStore::TResult* r) override {
    return fReal->GetSubDirSpec(d, n, r);
  }
  NSLumStore::TResult GetFileSize(NSLumStore::IFileSpec* f, std::int64_t* s) override {
    return fReal->GetFileSize(f, s);
  }
  NSLumStore::IDirSpec* GetParentDirectory(NSLumStore::IFileSpec* f, NSLumStore::TResult* r) override {
    return fReal->GetParentDirectory(f, r);
  }
  NSLumStore::IDirSpec* GetFolder(const char16_t* a, const char16_t* b, NSLumStore::TResult* r) override {
    return fReal->GetFolder(a, b, r);
  }
  NSLumStore::IPathConverter* GetPathConverter() override { return fReal->GetPathConverter(); }

 private:
  // Serves as both the file and its stream: GetWriteStream answers this object, which is how each
  // write passes through the limit in WriteAt.
  class CFullDiskFile final : public NSLumStore::IWriteFile, public NSLumStore::IWriteStream {
   public:
    explicit CFullDiskFile(NSLumStore::IWriteFile* real) : fReal(real) {}
    void Release() override {
      fReal->Release();
      delete this;
    }
    NSLumStore::IReadStream* GetReadStream() override { return fReal->GetReadStream(); }
    NSLumStore::IWriteStream* GetWriteStream() override { return this; }
    NSLumStore::TResult Commit() override { return fReal->Commit(); }
    NSLumStore::TResult WriteAt(std::int64_t offset, std::int64_t length, const void* source) override {
      // Refuses a write that would end past byte 40 and stores none of it. Four bytes at offset 36
      // end at 40 and pass; the same four at 38 would end at 42 and fail. A preferences file is
      // longer than that, so writing starts well and then fails.
      if (offset + length > 40) return NSLumStore::kLumStoreDiskFull;
      return fReal->GetWriteStream()->WriteAt(offset, length, source);
    }
    NSLumStore::TResult GetSize(std::int64_t* size) override {
      return fReal->GetWriteStream()->GetSize(size);
    }

   private:
    NSLumStore::IWriteFile* fReal;
  };

  NSLumStore::ILumStore* fReal;
};

TEST_F(PreferencesFile, AFullDiskShowsItsAlertAndKeepsThePreviousFile) {
  PutFile(kGoldenFile);
  // The library already in use is let go first, so that the next request goes to the new creator.
  // PutFile above writes through the standard library and is not affected by the limit.
  NSLumStoreSupport::ReleaseLumStore();
  NSLumStoreSupport::SetLumStoreCreator(
      [](const char*, NSLumStore::TResult* result) -> NSLumStore::ILumStore* {
        *result = NSLumStore::kLumStoreSuccess;
        return new CFullDiskStore();
      });
  // The model now differs from the file on disk, so finding the old bytes afterwards shows that
  // they were really kept.
  GetPreferences().SetExportSampleRate(22050);
  WritePreferencesFile();
  EXPECT_EQ(TakeAlertTitles(), std::vector<std::u16string>{AlertTitle(1107)});
  EXPECT_EQ(GetFile(), kGoldenFile);
  // The folder must hold the preferences file and nothing else, so a failed write may not leave a
  // partly written file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FilePath().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
