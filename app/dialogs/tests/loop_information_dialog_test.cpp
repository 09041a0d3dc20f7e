/*
 * Checks the length and size figures on their own, then opens the loop information dialog on
 * documents built in memory and looks for such figures in its texts. A slice-loop file is written
 * to bytes, read back as a sample and made into a document that the fixture owns while the dialog
 * shows it. Expected figures come from the program's own formatters and are searched for inside
 * the shown text, so the wording around them may change without failing a test.
 */
#include "app/ValueFormatters.h"
#include "app/dialogs/LoopInformationDialog.h"
#include "app/dialogs/tests/DialogTest.h"
#include "document/SniporaDocument.h"
#include "engine/audio/AudioCardManager.h"
#include "engine/audio/WavePlayer.h"
#include "engine/slicefiles/SniporaFile.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"
#include "foundation/corvane/Media.h"
#include "platform/lumaudioport/SilentDriverControl.h"

#include <memory>
#include <string>
#include <vector>

using namespace NSSnipora;
using namespace NSDialogTests;

namespace {

TEST(LoopInformationFigures, DurationCountsFramesAndSizeCountsBytesOfTheShownDepth) {
  // A stereo second at 44100 holds 88200 sample values.
  EXPECT_EQ(GetExportDurationMilliseconds(88200, 2, 44100), 1000);
  // The same values in one channel make twice as many frames, so two seconds.
  EXPECT_EQ(GetExportDurationMilliseconds(88200, 1, 44100), 2000);
  // 999.98 milliseconds, cut down and not rounded.
  EXPECT_EQ(GetExportDurationMilliseconds(44099, 1, 44100), 999);
  EXPECT_EQ(GetExportDurationMilliseconds(100, 1, 0), 0);
  EXPECT_EQ(GetExportByteSize(88200, 16), 176400);
  EXPECT_EQ(GetExportByteSize(88200, 24), 264600);
  EXPECT_EQ(GetExportByteSize(-5, 24), 0);
}

struct LoopInformationDialog : DialogTest {
  void SetUp() override {
    DialogTest::SetUp();
    NSLumAudioPort2::NSSilentDriver::Reset();
    NSLumAudioPort2::NSSilentDriver::SetHardwareDriversEnabled(false);
  }
  void TearDown() override {
    // The document is destroyed before the wave player and the audio engine; keep that order when
    // adding teardown steps.
    fDocument.reset();
    DestroyWavePlayer();
    DestroyAudioEngine();
    NSLumAudioPort2::NSSilentDriver::Reset();
    DialogTest::TearDown();
  }
  // A slice-loop file of one second with the given slices.
  CSniporaDocument& Open(std::uint32_t channels, std::uint32_t depthCode, int slices) {
    NSSliceFileWriters::TQLP2File file = NSSliceFileWriters::MakeQLP2Loop(channels, depthCode, 44100);
    file.slices.clear();
    // Starts are spread evenly over 44100 frames: four slices give 0, 11025, 22050 and 33075.
    for (int i = 0; i < slices; ++i)
      file.slices.push_back({static_cast<std::uint32_t>(i * 44100 / slices), 400, 10000, 0x02});
    const NSSliceFileWriters::TBytes bytes = file.Bytes();
    NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(bytes.size()), bytes.data());
    CSniporaFile reader(media);
    std::unique_ptr<CABCWaveSample> sample(reader.ReadSampleData(nullptr));
    // The fixture keeps ownership, so the returned reference lasts until the next Open or
    // TearDown.
    fDocument = std::make_unique<CSniporaDocument>(sample, u"Groove.ql2", media);
    return *fDocument;
  }
  static std::u16string Shown(const char* name) { return T::GetShownStaticText(name); }
  std::unique_ptr<CSniporaDocument> fDocument;
};

TEST_F(LoopInformationDialog, AMonoAndAStereoLoopShowTheirFormatLengthAndSize) {
  struct TCase {
    std::uint32_t channels, depthCode;
    int slices;
    std::u16string format, count;
    std::uint32_t bits;
  };
  // Depth code 3 goes with 16 bits and 5 with 24. Rows one and three differ only in channels,
  // which the last check relies on.
  const TCase cases[] = {
      {1, 3, 1, u"Mono", u"1 slice", 16},
      {2, 5, 4, u"Stereo", u"4 slices", 24},
      {2, 3, 1, u"Stereo", u"1 slice", 16},
  };
  std::vector<std::u16string> durations;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.format.begin(), c.format.end()));
    CSniporaDocument& document = Open(c.channels, c.depthCode, c.slices);
    RunLoopInformationDialog(nullptr, document);
    ASSERT_EQ(OpenDialogs(), 1);
    EXPECT_EQ(Shown("fHeadingStaticText"), document.GetName());
    const std::u16string format = Shown("fSampleFormatStaticText");
    EXPECT_NE(format.find(c.format), std::u16string::npos) << std::string(format.begin(), format.end());
    EXPECT_NE(format.find(FormatSampleRate(44100)), std::u16string::npos);
    EXPECT_NE(format.find(FormatSampleWidth(c.bits)), std::u16string::npos);
    const std::u16string length = Shown("fLoopLengthStaticText");
    EXPECT_NE(length.find(c.count), std::u16string::npos) << std::string(length.begin(), length.end());
    // This counts values over all channels, so the duration divides by channels first: 88200
    // stereo values are 44100 frames and 1000 ms. The size keeps them all, at bits / 8 bytes each.
    const std::int64_t values = document.GetExportDataSize();
    durations.push_back(
        FormatMillisecondValue(static_cast<std::int32_t>(values / c.channels * 1000 / 44100)));
    EXPECT_NE(length.find(durations.back()), std::u16string::npos);
    EXPECT_NE(length.find(FormatByteSize(values * c.bits / 8)), std::u16string::npos);
    if (c.channels == 2) Screenshot("loop_information_dialog");
    ASSERT_TRUE(T::PressKey("fOKButton", kKeyReturn));
    EXPECT_EQ(OpenDialogs(), 0);
  }
  // The same slices last as long in one channel as in two.
  EXPECT_EQ(durations[0], durations[2]);
}

}  // namespace
