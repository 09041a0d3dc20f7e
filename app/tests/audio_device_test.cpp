// The first start's choice of an audio device where the list holds a sound
// device: the test's own ALSA configuration makes the null device the
// default one, which PortAudio lists as a device that plays. The probe of the
// sound libraries prints nothing, and the device wins over the silent output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/Snipora.h"
#include "app/tests/TestConfigFolder.h"
#include "engine/audio/AudioCardManager.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LaunchFiles.h"
#include "platform/lumshell/LumShellTesting.h"

using namespace NSSnipora;
namespace Silent = NSLumAudioPort2::NSSilentDriver;

namespace {

// What the process writes to standard error while it lives.
class CStandardErrorCapture {
 public:
  explicit CStandardErrorCapture(const std::filesystem::path& file) : fFile(file) {
    std::fflush(stderr);
    fSaved = ::dup(STDERR_FILENO);
    const int to = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(to, STDERR_FILENO);
    ::close(to);
  }
  std::string Take() {
    std::fflush(stderr);
    ::dup2(fSaved, STDERR_FILENO);
    ::close(fSaved);
    std::ifstream in(fFile);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path fFile;
  int fSaved = -1;
};

std::u16string TypeOf(const NSLumAudioPortUtils::TDriverSpecRef& driver) {
  return NSLumAudioPortUtils::GetDriverSpecInfo(driver).type;
}

TEST(AudioDevices, ASoundDeviceComesFirstAndTheProbeIsQuiet) {
  const std::filesystem::path folder = NSSniporaTest::StartTestConfigFolder("snipora-audio-");
  std::ofstream(folder / ".asoundrc") << "pcm.!default {\n  type null\n}\n";
  ::setenv("HOME", folder.c_str(), 1);
  // No JACK server and no sound card here: the libraries look for them.
  CStandardErrorCapture capture(folder / "stderr.txt");
  Silent::SetHardwareDriversEnabled(true);
  const NSLumAudioPortUtils::TDriverSpecList drivers = NSLumAudioPortUtils::GetAvailableDriverSpecs();
  EXPECT_EQ(capture.Take(), "");
  ASSERT_GE(drivers.size(), 2u);
  EXPECT_NE(TypeOf(drivers.front()), Silent::kDriverType);
  EXPECT_EQ(TypeOf(drivers.back()), Silent::kDriverType);

  NSLumShellLaunch::ResetLaunch();
  NSLumShellUtils::OpenLumShell();
  NSLumShell::CRecordingResponder alerts;
  NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &alerts);
  auto* application = new CSnipora();
  EXPECT_EQ(application->OnStart(), NSLumShell::kOK);
  EXPECT_TRUE(GetAudioCardManager().IsAudioOutputActive());
  EXPECT_NE(TypeOf(GetAudioCardManager().GetClient().GetCurrentDriverSpec()), Silent::kDriverType);
  EXPECT_TRUE(alerts.fAsked.empty());
  EXPECT_EQ(application->OnShutdown(), NSLumShell::kOK);
  delete application;
  Silent::SetHardwareDriversEnabled(false);
  NSLumAudioPortUtils::ReleaseAudioPortLibrary();
  NSLumStoreSupport::ReleaseLumStore();
  NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), nullptr);
  NSLumShellUtils::CloseLumShell();
  Silent::Reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
