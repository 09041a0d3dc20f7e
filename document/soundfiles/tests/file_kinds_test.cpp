/*
 * Checks the file-type records, the table built from them and the fixed-size form the save dialog
 * takes. The records are compared with literal extensions and four-character codes. The table is
 * followed through its build count, which shows when it is reused and when a release makes it
 * build again. The last test feeds in texts longer than the dialog's fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/soundfiles/FileKinds.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/LumShellUtils.h"

namespace {

using namespace NSSnipora;

// The table is released after each test, while the shell is still open, so the next test starts
// without one and can count its builds.
struct FileKinds : ::testing::Test {
  void SetUp() override { NSLumShellUtils::OpenLumShell(); }
  void TearDown() override {
    ReleaseFileKindTable();
    NSLumShellUtils::CloseLumShell();
  }
};

// Makes a string of the units up to the closing 0, so that comparisons look at the text and not at
// addresses.
std::u16string Text(const char16_t* units) { return units; }

TEST_F(FileKinds, TheRecords) {
  struct TCase {
    const NSLumShell::TFileTypeSpec& type;
    const char16_t* extensions;
    const char* code;
  };
  const TCase cases[] = {
      {GetAIFFFileType(), u".aif;.aiff", "AIFF"}, {GetWAVEFileType(), u".wav;.wave", "WAVE"},
      {GetMIDIFileType(), u".mid;.midi", "Midi"}, {GetQLP2FileType(), u".ql2", "QLP2"},
      {GetQLPFileType(), u".qlp", "QLP "},        {GetSNPFileType(), u".snp", "SNSO"},
      {GetSoundFontFileType(), u".sf2", "SFnt"},  {GetAKPFileType(), u".akp", "S56P"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Text(c.type.extensions), c.extensions);
    // The first character lands in the highest byte: "AIFF" gives 0x41494646. The fourth counts
    // even when it is a space, as in "QLP ".
    const std::uint32_t code = (std::uint32_t(std::uint8_t(c.code[0])) << 24) |
                               (std::uint32_t(std::uint8_t(c.code[1])) << 16) |
                               (std::uint32_t(std::uint8_t(c.code[2])) << 8) | std::uint8_t(c.code[3]);
    EXPECT_EQ(c.type.macFileType, code);
  }
}

TEST_F(FileKinds, TheTableAndTheExportKinds) {
  // Other tests may have built the table before, so only the difference from this count is
  // checked.
  const int builds = GetFileKindTableBuildCount();
  const auto first = GetExportFileKinds();
  const auto second = GetExportFileKinds();
  EXPECT_EQ(GetFileKindTableBuildCount(), builds + 1);
  EXPECT_EQ(first, second);
  ASSERT_EQ(first.size(), 5u);
  const char16_t* names[] = {u"MIDI file", u"AIFF file", u"WAVE file", u"SoundFont 2 bank",
                             u"AKP sampler program"};
  const char16_t* extensions[] = {u".mid;.midi", u".aif;.aiff", u".wav;.wave", u".sf2", u".akp"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Text(first[i].fDisplayName), names[i]);
    EXPECT_EQ(Text(first[i].fExtensions), extensions[i]);
  }
  const CFileKindTable& table = GetFileKindTable();
  ASSERT_EQ(table.GetCount(), 9u);
  EXPECT_TRUE(NSLumStoreSupport::FileTypesMatch(table.GetEntry(kFileKindBinaryData).fFileType,
                                                NSLumStoreSupport::GetBinaryDataFileType()));
  EXPECT_EQ(table.GetEntry(kFileKindQLP2).fDisplayName, u"QLP2 slice loop");
  // Released and built again on the next use.
  ReleaseFileKindTable();
  GetFileKindTable();
  EXPECT_EQ(GetFileKindTableBuildCount(), builds + 2);
}

// The name keeps 255 units of its 256, leaving room for the closing 0; the extensions keep 1024 of
// 1026.
TEST_F(FileKinds, LongTextsAreCutToTheirFields) {
  TFileKindEntry entry{std::u16string(300, u'n'),
                       NSLumStoreSupport::MakeFileTypeRecord(std::u16string(1100, u'e'), 7)};
  const TExportFileKind kind = MakeExportFileKind(entry);
  EXPECT_EQ(Text(kind.fDisplayName), std::u16string(255, u'n'));
  EXPECT_EQ(Text(kind.fExtensions), std::u16string(1024, u'e'));
  EXPECT_EQ(kind.fMacFileType, 7);
}

}  // namespace
