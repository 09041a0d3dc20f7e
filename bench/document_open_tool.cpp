// Opens one plain WAVE loop the way the application does and exits: reads
// the file, makes the 24-bit sample, and builds the document (peak preview,
// transient analysis, slices). The document benchmark runs it as a whole
// process beside a peer detector. Prints the number of active slices.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/ExceptionStartUp.h"
#include "document/SniporaDocument.h"
#include "document/tests/PlainSoundFile.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "platform/lumaudioport/SilentDriverControl.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s loop.wav\n", argv[0]);
    return 2;
  }
  try {
    NSSnipora::CExceptionStartUp startUp;
    NSLumAudioPort2::NSSilentDriver::SetHardwareDriversEnabled(false);
    NSLumShellUtils::OpenLumShell();
    int active = 0;
    {
      std::vector<char> bytes;
      if (std::FILE* file = std::fopen(argv[1], "rb")) {
        std::fseek(file, 0, SEEK_END);
        bytes.resize(static_cast<size_t>(std::max(std::ftell(file), 0L)));
        std::fseek(file, 0, SEEK_SET);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
      }
      NSCorvane::COwnedMemoryMedia media(static_cast<int64_t>(bytes.size()), bytes.data());
      std::unique_ptr<CABCWaveSample> sample = NSDocumentTesting::ReadPlainSoundFile(media);
      NSSnipora::CSniporaDocument document(sample, u"Loop.wav", media);
      const CSliceSequence& slices = document.GetSliceSequence();
      for (auto it = slices.Begin(); it != slices.End(); ++it) active += slices.IsSliceActive(*it) ? 1 : 0;
    }
    NSSnipora::DestroyWavePlayer();
    NSSnipora::DestroyAudioEngine();
    NSLumShellUtils::CloseLumShell();
    std::printf("%d\n", active);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
