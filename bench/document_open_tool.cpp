// Opens one loop the way the application's open command does, without the
// window, and exits: the file through the file bridge, the sound-file reader
// on it, and the document built from the sample (peak preview, transient
// analysis, slices). The peer benchmark runs it as a whole process beside a
// peer detector. Prints the number of active slices.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "document/SniporaDocument.h"
#include "document/soundfiles/SoundFileReader.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/startup/ExceptionStartUp.h"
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
      const NSLumStoreSupport::TFileSpecRef file =
          NSLumStoreSupport::CreateFileSpecFromPath(std::filesystem::absolute(argv[1]).string());
      NSLumStoreSupport::COpenFile media(*file);
      NSSnipora::CSoundFileReader reader(media);
      std::unique_ptr<CABCWaveSample> sample(reader.ReadWaveSample(nullptr));
      media.SetPosition(0);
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
