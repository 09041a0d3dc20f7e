// The export framework: the names of the files an export makes, the kind
// queries, the replace question, Stop, and failures that end in alerts
// without harming any file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "document/export/ExportFramework.h"
#include "document/export/SoundFileExport.h"
#include "document/export/tests/ExportTestSupport.h"
#include "platform/system/LocaleNumbers.h"

namespace {

using namespace NSSnipora;
using NSExportTest::ExportFixture;
using NSExportTest::FilesIn;
using NSExportTest::IsAlert;
using NSExportTest::TLoop;
using NSSoundTest::ReadFileBytes;
using NSSoundTest::WriteFileBytes;

// Pins down how an export names its files, what it leaves on disk and which alerts it shows when a
// run is cancelled, stopped or fails. The name tests call the naming functions directly. The run
// tests push a small loop through CExporter and CFileExporter into the fixture's folder, then read
// back that folder and the recorded alerts. The button script in answers has to be set before an
// export starts, because the questions take their replies while it runs. Files holding the three
// bytes of "old" serve as markers that show whether an existing file was replaced.
std::string Narrow(const TUTF16String& text) { return NSTextPackageUtils::UTF16ToASCII(text, '?'); }

// The expected names hold grouped numbers such as 1,000, so the locale is fixed here instead of
// coming from the machine. The base fixture is set up first and torn down last.
struct ExportNames : ExportFixture {
  void SetUp() override {
    ExportFixture::SetUp();
    NSLumSystem::SetUserLocale("en_US");
  }
  void TearDown() override {
    NSLumSystem::SetUserLocale("");
    ExportFixture::TearDown();
  }
};

TEST_F(ExportNames, SliceFileAndMidiFileNames) {
  struct TCase {
    const char* target;
    const NSLumShell::TFileTypeSpec& exportKind;
    const NSLumShell::TFileTypeSpec& fileKind;
    // index counts from zero and the name shows index + 1, so 11 becomes 012. maxLength covers the
    // base with its number but not the extension.
    std::int32_t index, maxLength;
    bool addExtension;
    const char* expected;
  };
  // An extension that belongs to exportKind comes off before numbering, whatever its case; a
  // foreign one such as .take stays in the base. Without addExtension the target's own extension
  // returns as typed, and with it the extension of fileKind is added. Numbers stop at 99,999, so
  // index 123456 gives the same name as 99998. In the last row 27 base characters and the four of
  // " 005" make 31, and .wav comes on top.
  const TCase cases[] = {
      {"Loop.AIF", GetAIFFFileType(), GetAIFFFileType(), 0, 1023, false, "Loop 001.AIF"},
      {"Loop.AIF", GetAIFFFileType(), GetAIFFFileType(), 1, 1023, false, "Loop 002.AIF"},
      {"Loop", GetAIFFFileType(), GetAIFFFileType(), 0, 1023, false, "Loop 001"},
      {"Loop.take", GetWAVEFileType(), GetWAVEFileType(), 0, 1023, false, "Loop.take 001"},
      {"Loop.take", GetWAVEFileType(), GetWAVEFileType(), 1, 1023, false, "Loop.take 002"},
      {"Beat.wav", GetWAVEFileType(), GetWAVEFileType(), 11, 1023, false, "Beat 012.wav"},
      {"Kit.akp", GetAKPFileType(), GetWAVEFileType(), 0, 31, true, "Kit 001.wav"},
      {"Kit", GetAKPFileType(), GetWAVEFileType(), 0, 31, true, "Kit 001.wav"},
      {"Kit.take", GetAKPFileType(), GetWAVEFileType(), 0, 31, true, "Kit.take 001.wav"},
      {"Loop.wav", GetWAVEFileType(), GetWAVEFileType(), 999, 1023, false, "Loop 1,000.wav"},
      {"Loop.wav", GetWAVEFileType(), GetWAVEFileType(), 99998, 1023, false, "Loop 99,999.wav"},
      {"Loop.wav", GetWAVEFileType(), GetWAVEFileType(), 123456, 1023, false, "Loop 99,999.wav"},
      // Cut so the name with its number has at most 31 characters.
      {"A very long program name for the kit.akp", GetAKPFileType(), GetWAVEFileType(), 4, 31, true,
       "A very long program name fo 005.wav"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.target);
    const auto location = MakeSliceFileLocation(Target(c.target), c.exportKind, c.index, c.fileKind,
                                                c.maxLength, c.addExtension);
    EXPECT_EQ(Narrow(location.GetName()), c.expected);
  }
  struct TMidiCase {
    const char* target;
    const NSLumShell::TFileTypeSpec& kind;
    const char* expected;
  };
  // An extension that belongs to the kind gives way to .mid, while a foreign one is kept and .mid
  // follows it.
  const TMidiCase midi[] = {
      {"Loop.aif", GetAIFFFileType(), "Loop.mid"},
      {"Loop.take", GetAIFFFileType(), "Loop.take.mid"},
      {"Loop", GetWAVEFileType(), "Loop.mid"},
      {"Kit.SF2", GetSoundFontFileType(), "Kit.mid"},
  };
  for (const TMidiCase& c : midi)
    EXPECT_EQ(Narrow(MakeMidiFileLocation(Target(c.target), c.kind).GetName()), c.expected) << c.target;
}

TEST_F(ExportNames, NumberedNamesWithinTheirLength) {
  struct TCase {
    const char* base;
    std::int32_t index, maxLength;
    const char* expected;
  };
  // The base is treated as plain text here, so Kit.sf2 keeps its extension in front of the number.
  // For LoopLonger and a length of 8, " 001" would take 4, which is half, so the space goes and
  // five base characters stay beside 001. With a length of 3 the number alone fills the name.
  const TCase cases[] = {
      {"Loop", 0, 1023, "Loop 001"},
      {"Loop", 41, 1023, "Loop 042"},
      {"Loop", 999, 1023, "Loop 1,000"},
      {"Loop", 99998, 1023, "Loop 99,999"},
      {"Loop", 200000, 1023, "Loop 99,999"},
      // m = 20 and a suffix of 4: the base keeps at most 16 characters.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 20, "ABCDEFGHIJKLMNOP 001"},
      {"Kit.sf2", 0, 18, "Kit.sf2 001"},
      // The suffix takes half the length or more: no space.
      {"LoopLonger", 0, 8, "LoopL001"},
      {"Loop", 999, 10, "Loop1,000"},
      {"Loop", 0, 3, "001"},
      {"", 0, 1023, " 001"},
  };
  for (const TCase& c : cases) {
    // Widens the literal one char at a time, which is enough because the bases are plain ASCII.
    const TUTF16String base(c.base, c.base + std::char_traits<char>::length(c.base));
    EXPECT_EQ(Narrow(MakeNumberedName(base, c.index, c.maxLength)), c.expected)
        << c.base << " " << c.maxLength;
  }
}

TEST(ExportKinds, Queries) {
  using V = std::vector<std::int32_t>;
  // 92 is the number of keys from 36 to 127, with one key for each slice.
  EXPECT_EQ(GetMaxSliceCountForExportKind(GetSoundFontFileType()), 92);
  EXPECT_EQ(GetMaxSliceCountForExportKind(GetAKPFileType()), 92);
  EXPECT_EQ(GetMaxSliceCountForExportKind(GetWAVEFileType()), 0);
  // The 0 does not let a long loop through without a word: a MIDI export of more than 92 slices
  // asks its own question, as MoreSlicesThanNotesAsksFirst shows.
  EXPECT_EQ(GetMaxSliceCountForExportKind(GetMIDIFileType()), 0);
  EXPECT_FALSE(ExportKindNeedsSettings(GetMIDIFileType()));
  EXPECT_TRUE(ExportKindNeedsSettings(GetAIFFFileType()));
  EXPECT_EQ(GetBitDepthsForExportKind(GetAIFFFileType()), (V{16, 24}));
  EXPECT_EQ(GetBitDepthsForExportKind(GetSoundFontFileType()), (V{16}));
  EXPECT_EQ(GetBitDepthsForExportKind(GetAKPFileType()), (V{16}));
  EXPECT_EQ(GetSampleRatesForExportKind(GetWAVEFileType()),
            (V{11025, 22050, 32000, 44100, 48000, 88200, 96000}));
  EXPECT_EQ(GetSampleRatesForExportKind(GetAKPFileType()), (V{11025, 22050, 32000, 44100, 48000}));
  CWAVFileFormat wave;
  EXPECT_EQ(wave.GetSampleRate(), 11025);
  EXPECT_EQ(wave.GetBitDepth(), 16);
  EXPECT_FALSE(wave.HasNoteRange());
}

// Four slices of a quarter second, so each file takes several blocks.
struct ExportRuns : ExportFixture {
  TLoop loop{44100, NSExportTest::EvenSlices(44100, 4)};
  // Plants the marker content that IsOld looks for; a real sound file cannot match these three
  // bytes.
  std::string Existing(const std::string& name) {
    const std::string path = folder / name;
    WriteFileBytes(path, {'o', 'l', 'd'});
    return path;
  }
  // The flags true and false ask for one file per slice rather than one for the whole loop. The
  // exporter is built anew for each call, so successive runs in one test share the loop but no
  // exporter state.
  void Export(const char* target, const NSLumShell::TFileTypeSpec& kind = GetWAVEFileType()) {
    CExporter exporter(*loop.sequencer, true, false);
    CFileExporter(exporter).Export(Target(target), kind, 44100, 24, false);
  }
  bool IsOld(const std::string& name) {
    return ReadFileBytes(folder / name) == std::vector<std::uint8_t>{'o', 'l', 'd'};
  }
};

TEST_F(ExportRuns, WritesEveryFileAndTheMidiFileBeside) {
  {
    CExporter exporter(*loop.sequencer, true, false);
    CFileExporter(exporter).Export(Target("Beat.wav"), GetWAVEFileType(), 44100, 16, true);
  }
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"Beat 001.wav", "Beat 002.wav", "Beat 003.wav",
                                                              "Beat 004.wav", "Beat.mid"}));
}

TEST_F(ExportRuns, TheReplaceQuestionAnsweredEachWay) {
  // Cancel: nothing is written, no further alert.
  Existing("Loop 002.wav");
  answers.buttons = {0};
  Export("Loop.wav");
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_TRUE(IsAlert(Alerts()[0], 2200, {u"Loop 002.wav"}));
  EXPECT_TRUE(IsOld("Loop 002.wav"));
  // The question comes when the export reaches the file, not before the run. Loop 001.wav was
  // free, so it is already written when 002 raises the question, and Cancel leaves it there while
  // 003 and 004 are not started.
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"Loop 001.wav", "Loop 002.wav"}));

  // Replace all: asked once, every file replaced.
  NSLumShellFake::GetRecord().alerts.clear();
  // Loop 002.wav still holds the marker from the cancelled run, so three of the four names are now
  // taken and the first question is about 001.
  Existing("Loop 001.wav");
  Existing("Loop 003.wav");
  answers.buttons = {1};
  answers.used = 0;
  Export("Loop.wav");
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_TRUE(IsAlert(Alerts()[0], 2200, {u"Loop 001.wav"}));
  for (const char* name : {"Loop 001.wav", "Loop 002.wav", "Loop 003.wav", "Loop 004.wav"})
    EXPECT_FALSE(IsOld(name)) << name;

  // Replace this one: asked for every file that exists.
  NSLumShellFake::GetRecord().alerts.clear();
  // The run before left all four files in place, so four questions follow. Alert 1 is about 002
  // and alert 3 about 004, the two that carry the marker again.
  Existing("Loop 002.wav");
  Existing("Loop 004.wav");
  answers.buttons = {2};
  answers.used = 0;
  Export("Loop.wav");
  ASSERT_EQ(Alerts().size(), 4u);
  EXPECT_TRUE(IsAlert(Alerts()[1], 2200, {u"Loop 002.wav"}));
  EXPECT_TRUE(IsAlert(Alerts()[3], 2200, {u"Loop 004.wav"}));
  EXPECT_FALSE(IsOld("Loop 004.wav"));
}

TEST_F(ExportRuns, StopDuringTheThirdFileKeepsTwoFilesAndHarmsNone) {
  Existing("Take 003.wav");
  Existing("Take 004.wav");
  answers.buttons = {1};  // replace all
  // Each file's progress runs from 0 up; midway through the third file's
  // blocks the person presses Stop.
  int files = 0;
  int last = -1;
  NSExportTest::UpdateHook() = [&](const NSCorvane::CSimpleProgressInfo& info,
                                   NSExportTest::CTestWindow& window) {
    // A drop in progress marks the start of a new file, and the starting value of -1 makes the
    // first update count as one. Progress of 0, 400, 900, 0 takes files through 1, 1, 1, 2.
    if (info.fProgress < last || last < 0) ++files;
    last = info.fProgress;
    // Waiting until progress is past 300 puts the Stop inside the third file's work rather than at
    // its start.
    if (files == 3 && info.fProgress > 300) window.RequestStop();
  };
  {
    CExporter exporter(*loop.sequencer, true, false);
    CFileExporter(exporter).Export(Target("Take.wav"), GetWAVEFileType(), 44100, 24, true);
  }
  // The replace question only; Stop ends the export quietly, without the
  // MIDI file beside it.
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(FilesIn(folder.Path()),
            (std::vector<std::string>{"Take 001.wav", "Take 002.wav", "Take 003.wav", "Take 004.wav"}));
  // Work on the third file had begun, yet the marker survives: new contents must not reach an
  // existing name until the file is complete.
  EXPECT_TRUE(IsOld("Take 003.wav"));
  EXPECT_TRUE(IsOld("Take 004.wav"));
  std::string info;
  // The file finished just before the Stop has to be whole, so soxi must be able to open it.
  EXPECT_EQ(NSSoundTest::RunCommand("soxi -s " + NSSoundTest::Quote(folder / "Take 002.wav"), info), 0)
      << info;
}

TEST_F(ExportRuns, AWriteThatFailsMidwayLeavesTheOldFile) {
  Existing("Full 001.aif");
  // The first button answers the replace question with replace all, the second closes the failure
  // alert.
  answers.buttons = {1, 0};
  struct sigaction ignore {};
  struct sigaction previous {};
  // Writing past the file size limit raises SIGXFSZ, which by default ends the process. With the
  // signal ignored the write returns an error instead, and that error is what the export has to
  // handle.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, since a process without privileges could not raise the hard
  // limit again. A quarter-second slice of 11,025 stereo 24-bit frames takes about 66,150 bytes,
  // so 20,000 stops the write partway. Limit and signal action are both put back before the first
  // ASSERT, which may leave the test early.
  small.rlim_cur = 20000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  Export("Full.aif", GetAIFFFileType());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  ASSERT_EQ(Alerts().size(), 2u);
  // Hitting the size limit gives the family's plain alert 2140, not 2141 for a full disk.
  EXPECT_TRUE(IsAlert(Alerts()[1], 2140, {u"Full 001.aif"}));
  EXPECT_TRUE(IsOld("Full 001.aif"));
  // No partial file stays behind, and the failure ends the run before the second slice gets a
  // file.
  EXPECT_EQ(FilesIn(folder.Path()), (std::vector<std::string>{"Full 001.aif"}));
}

// Which alert each failure of each family gets, with the file's name.
TEST_F(ExportRuns, FailuresAndTheirAlerts) {
  const auto raise = [](int which) {
    using namespace NSVorlith;
    const auto body = [] { return CExceptionBuilder(TExceptionBody()); };
    switch (which) {
      case 0: RaiseException(body().SetException(XAbort("user pressed stop")));
      // The target type "disk" is what separates this from the next case: with it the alert is
      // 2111, without it the plain 2110.
      case 1: RaiseException(body().SetException(XOutOfSpace("")).SetTargetObjectType("disk"));
      case 2: RaiseException(body().SetException(XOutOfSpace("")));
      case 3: RaiseException(body().SetException(XNotReady("")));
      case 4: RaiseException(body().SetException(XCreate("")));
      case 5: throw std::bad_alloc();
      case 6: throw std::runtime_error("other");
      default: throw 5;
    }
  };
  struct TCase {
    std::uint16_t family;
    // Decides the alert for failures that are not tied to a file. When true, bad_alloc gives 2302
    // and the thrown int gives 2300; when false both fall back to the family number.
    bool general;
    int expected[8];  // alert per failure above, 0 for none
  };
  const TCase cases[] = {
      {2110, false, {0, 2111, 2110, 2112, 2113, 2110, 2110, 2110}},
      {2110, true, {0, 2111, 2110, 2112, 2113, 2302, 2110, 2300}},
      {2120, true, {0, 2121, 2120, 2122, 2123, 2302, 2120, 2300}},
      {2140, true, {0, 2141, 2140, 2142, 2143, 2302, 2140, 2300}},
  };
  for (const TCase& c : cases) {
    for (int which = 0; which < 8; ++which) {
      SCOPED_TRACE(std::to_string(c.family) + " " + std::to_string(which));
      NSLumShellFake::GetRecord().alerts.clear();
      try {
        raise(which);
      } catch (...) {
        // The exception is not passed as an argument, so the call has to stay inside the handler,
        // where it is still the current one.
        ShowExportFailure(c.family, u"Take 001.wav", c.general);
      }
      if (c.expected[which] == 0) {
        EXPECT_TRUE(Alerts().empty());
        continue;
      }
      ASSERT_EQ(Alerts().size(), 1u);
      // Alerts from 2300 up are shared by the families and carry no file name.
      const bool named = c.expected[which] < 2300;
      EXPECT_TRUE(IsAlert(Alerts()[0], static_cast<std::uint16_t>(c.expected[which]),
                          named ? std::vector<TUTF16String>{u"Take 001.wav"} : std::vector<TUTF16String>{}));
    }
  }
}

TEST_F(ExportRuns, AnUnknownKindWritesNothing) {
  Export("Loop.xyz", NSLumStoreSupport::MakeFileTypeRecord(u".xyz", 0x58595A20));
  ASSERT_EQ(Alerts().size(), 1u);
  // The alert names the target itself and not a numbered file, and no slice file has been made.
  EXPECT_TRUE(IsAlert(Alerts()[0], 2110, {u"Loop.xyz"}));
  EXPECT_TRUE(FilesIn(folder.Path()).empty());
}

}  // namespace
