// The real program under the offscreen platform: started with a loop on its
// command line it opens the loop at its first idle tick, SIGTERM ends it with
// exit code 0, and its preferences are written on the way out.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/PreferencesFile.h"
#include "app/tests/ProgramRun.h"
#include "document/preferences/Preferences.h"
#include "foundation/corvane/Media.h"

namespace {

using namespace std::chrono_literals;

TEST(Program, OpensTheLoopOfItsCommandLineAndQuitsOnSIGTERM) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("snipora-program-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path loop = folder / "drum loop.wav";
  NSProgramRun::WriteWaveFile(loop);

  NSProgramRun::CProgramRun run(SNIPORA_PROGRAM_PATH, folder, loop);
  ASSERT_TRUE(run.Started());
  EXPECT_TRUE(run.WaitForOpen(5000ms));
  EXPECT_EQ(run.Terminate(5000ms), 0);

  const std::filesystem::path file = folder / "Quenlark Software" / "Snipora" / "Snipora Preferences File";
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(bytes.size()), bytes.data());
  NSSnipora::CPreferences preferences;
  bool audio = false;
  EXPECT_NO_THROW(NSSnipora::LoadPreferencesFromMedia(media, preferences, [&](NSCorvane::CMedia& payload) {
    NSSnipora::ReadPreferencesAudioPayload(payload);
    audio = true;
  }));
  EXPECT_TRUE(audio);
  std::filesystem::remove_all(folder);
}

}  // namespace
