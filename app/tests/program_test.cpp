// The real program under the offscreen platform: started with a loop on its
// command line it opens the loop at its first idle tick, SIGTERM ends it with
// exit code 0, and its preferences are written on the way out. A signal ends
// it in every state, also while a dialog or an alert waits for an answer
// nobody gives.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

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

class ProgramSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    fFolder = std::filesystem::temp_directory_path() /
              ("snipora-signals-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(fFolder);
    std::filesystem::create_directories(fFolder);
  }
  void TearDown() override { std::filesystem::remove_all(fFolder); }
  std::filesystem::path fFolder;
};

TEST_F(ProgramSignals, EndTheProgramWhateverWaitsForAnAnswer) {
  const std::filesystem::path loop = fFolder / "loop.wav";
  NSProgramRun::WriteWaveFile(loop);
  const std::filesystem::path preferences = fFolder / "Quenlark Software" / "Snipora";
  struct TCase {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void()> prepare;
    int signal;
  };
  const TCase cases[] = {
      // No file named: the open dialog is up.
      {"open dialog", {}, [] {}, SIGINT},
      // The only file cannot be opened: its alert is up.
      {"alert of a missing file", {(fFolder / "missing.wav").string()}, [] {}, SIGTERM},
      // The damaged preferences' alert at the start, then the loop's reminder
      // once the quit is under way.
      {"damaged preferences",
       {loop.string()},
       [&] {
         std::filesystem::create_directories(preferences);
         std::ofstream(preferences / "Snipora Preferences File") << "not preferences";
       },
       SIGTERM},
      // The preferences can be neither read at the start nor written at the
      // end: the second alert opens during the quit.
      {"preferences not writable",
       {loop.string()},
       [&] { std::filesystem::create_directories(preferences / "Snipora Preferences File"); },
       SIGINT},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(fFolder / "Quenlark Software");
    c.prepare();
    NSProgramRun::CProgramRun run(SNIPORA_PROGRAM_PATH, fFolder, c.arguments, {});
    ASSERT_TRUE(run.Started());
    // Whatever it shows, it waits for its answer and does not quit alone.
    ASSERT_TRUE(run.RunsAfter(1500ms));
    EXPECT_EQ(run.Terminate(5000ms, c.signal), 0);
  }
}

}  // namespace
