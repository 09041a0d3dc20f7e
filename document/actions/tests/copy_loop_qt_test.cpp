// Copy Loop under the Qt shell on the offscreen platform: both MIME types
// reach the system clipboard, and the audio/wav bytes, fetched on request as
// a pasting program fetches them, decode with sox to the loop's frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/SniporaDocument.h"
#include "document/actions/DocumentActions.h"
#include "document/preferences/testing/ApplicationServicesFake.h"
#include "document/soundfiles/tests/SoundTestSupport.h"
#include "engine/audio/AudioCardManager.h"
#include "engine/audio/WavePlayer.h"
#include "engine/slicefiles/SniporaFile.h"
#include "engine/slicefiles/tests/SliceFileWriters.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LumShellClipboardTesting.h"

namespace {

TEST(CopyLoopOnTheDesktop, BothTypesAndTheWaveBytes) {
  NSLumAudioPort2::NSSilentDriver::Reset();
  NSLumAudioPort2::NSSilentDriver::SetHardwareDriversEnabled(false);
  NSLumShellUtils::OpenLumShell();
  NSSniporaTesting::CApplicationServicesFake application;
  {
    NSSliceFileWriters::TQLP2File file = NSSliceFileWriters::MakeQLP2Loop(2, 5, 44100);
    // The loop starts away from frame 0, so a copy that ignored the loop start would show up as
    // wrong samples. It spans 40000 - 4410 = 35590 frames.
    file.loopStart = 4410;
    file.loopEnd = 40000;
    const NSSliceFileWriters::TBytes bytes = file.Bytes();
    NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(bytes.size()), bytes.data());
    CSniporaFile reader(media);
    std::unique_ptr<CABCWaveSample> sample(reader.ReadSampleData(nullptr));
    // The document takes the sample out of the pointer and is declared after the medium, so it is
    // destroyed before it.
    NSSnipora::CSniporaDocument document(sample, u"Loop.ql2", media);
    NSSnipora::NSDocumentAK::CopyLoop(document);

    const std::vector<std::string> types = NSLumShell::GetClipboardTypesForTesting();
    // Two flavours appear as three types, because the WAVE data is offered under both of its
    // common MIME names.
    EXPECT_EQ(types, (std::vector<std::string>{"audio/midi", "audio/wav", "audio/x-wav"}));
    std::string midi, wave;
    ASSERT_TRUE(NSLumShell::ReadClipboardForTesting("audio/midi", midi));
    // "MThd" is the chunk name that opens a Standard MIDI File.
    EXPECT_EQ(midi.substr(0, 4), "MThd");
    ASSERT_TRUE(NSLumShell::ReadClipboardForTesting("audio/wav", wave));
    NSSoundTest::CTempFolder folder;
    const std::string path = folder / "pasted.wav";
    NSSoundTest::WriteFileBytes(path, std::vector<std::uint8_t>(wave.begin(), wave.end()));
    const std::vector<double> decoded = NSSoundTest::DecodeWithSox(path);
    const CABCWaveSample& loop = document.GetWaveSample();
    const std::int32_t start = document.GetLoopStart();
    const std::int32_t frames = document.GetLoopEnd() - start;
    ASSERT_EQ(start, 4410);
    // Two channels for each frame: 35590 frames decode to 71180 values.
    ASSERT_EQ(decoded.size(), static_cast<std::size_t>(frames) * 2);
    // Mismatches are counted and checked once, so a bad copy gives one failure instead of
    // thousands. The comparison is exact, with no tolerance. Decoded values are interleaved and
    // channels count from 1, so frame 10, channel 2 is value 21.
    int mismatches = 0;
    for (std::int32_t i = 0; i < frames; ++i)
      for (int c = 1; c <= 2; ++c)
        mismatches += loop.Get24BitFrame(start + i, c) != decoded[static_cast<std::size_t>(2 * i + c - 1)];
    EXPECT_EQ(mismatches, 0);
  }
  // The block above has already ended the document, so the player, the engine and finally the
  // shell go down with no document left that uses them.
  NSSnipora::DestroyWavePlayer();
  NSSnipora::DestroyAudioEngine();
  NSLumShellUtils::CloseLumShell();
}

}  // namespace
