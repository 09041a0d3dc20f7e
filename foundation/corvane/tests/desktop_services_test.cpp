/*
 * Checks fatal alerts, the opening of links and the audio driver's target name without touching
 * the real desktop. Alerts go to a presenter that records them while stderr is captured. Links go
 * to a shell script that takes the place of xdg-open on PATH and leaves what it received in a file
 * for the test to wait for. Presenter and PATH are process-wide, so each fixture puts back in
 * TearDown what it replaced in SetUp.
 */
#include "foundation/corvane/DesktopServices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/FatalAlert.h"

namespace {

class DesktopAlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The presenter holds a pointer to this fixture, so TearDown must remove it before the fixture
    // is destroyed.
    NSLumSystem::SetFatalAlertPresenter(
        [this](const NSLumSystem::TFatalAlert& alert) { fShown.push_back(alert); });
  }
  void TearDown() override { NSLumSystem::SetFatalAlertPresenter({}); }
  std::vector<NSLumSystem::TFatalAlert> fShown;
};

TEST_F(DesktopAlertTest, EmptyMessageIsNoneForDisplayAndEmptyForShow) {
  ::testing::internal::CaptureStderr();
  // An empty message means no message for DisplayFatalAlert, but a present, empty one for
  // ShowFatalAlert. Stderr shows only the header line in both cases.
  NSCorvane::DisplayFatalAlert("Snipora", "Cannot open the audio library.", "");
  NSCorvane::DisplayFatalAlert("Snipora", "Header", "Details \xC3\xA9");
  NSCorvane::ShowFatalAlert("Snipora", "Header", "");
  // The UTF-16 overload converts to UTF-8: U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC.
  NSCorvane::ShowFatalAlert(u"Snipora", u"Caf\u00e9", u"\u20ac");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Cannot open the audio library.\nHeader\nDetails \xC3\xA9\nHeader\nCaf\xC3\xA9\n\xE2\x82\xAC\n");
  ASSERT_EQ(fShown.size(), 4u);
  EXPECT_FALSE(fShown[0].fHasMessage);
  EXPECT_TRUE(fShown[1].fHasMessage);
  EXPECT_TRUE(fShown[2].fHasMessage);
  EXPECT_EQ(fShown[2].fMessage, "");
  EXPECT_EQ(fShown[3].fHeader, "Caf\xC3\xA9");
  for (const auto& alert : fShown) {
    EXPECT_EQ(alert.fButton, "Quit");
    EXPECT_EQ(alert.fTitle, "Snipora");
  }
}

// Runs OpenURL with a stand-in opener first on the search path, which writes
// the link it was given to a file.
class OpenURLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fDir = std::filesystem::temp_directory_path() / ("snipora-openurl-" + std::to_string(getpid()));
    std::filesystem::create_directories(fDir);
    const char* path = std::getenv("PATH");
    fSavedPath = path ? path : "";
    const std::filesystem::path script = fDir / "xdg-open";
    std::ofstream out(script);
    // The link is written to "partial" and then renamed, so "opened" never exists half written.
    // The path /bin/mv is spelled out because PATH holds nothing but the test directory.
    out << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (fDir / "partial").string() << "'\n/bin/mv '"
        << (fDir / "partial").string() << "' '" << Opened().string() << "'\n";
    out.close();
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("PATH", fDir.c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", fSavedPath.c_str(), 1);
    std::filesystem::remove_all(fDir);
  }
  std::filesystem::path Opened() const { return fDir / "opened"; }
  // The link the opener received; empty when it did not run within a while.
  std::string WaitForOpenedLink() const {
    // At most 500 waits of 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(Opened()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(Opened());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static NSCorvane::COpenURL::EState WaitForEnd(NSCorvane::COpenURL& opening) {
    for (int i = 0; i < 500 && opening.Poll() == NSCorvane::COpenURL::EState::kRunning; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still kRunning if the time ran out, which matches neither state the test expects.
    return opening.Poll();
  }

  std::filesystem::path fDir;
  std::string fSavedPath;
};

TEST_F(OpenURLTest, OpensOnlyTheLinkAskedForAndFailsOtherwise) {
  // The link that opens stands last, because its file would make the absence check of any later
  // row fail.
  const struct {
    TUTF16String url;
    const char* opened;  // what the opener receives; null when it must not run
  } cases[] = {
      {u"not a link", nullptr},
      {u"", nullptr},
      // A unit with no UTF-8 form must not become another link.
      {TUTF16String{u'h', u't', u':', 0xD800}, nullptr},
      {TUTF16String(u"https://example.com/a") + char16_t(0xDC00), nullptr},
      {u"https://example.com/caf\u00e9", nullptr},
      {u"https://example.com/manual", "https://example.com/manual"},
  };
  for (const auto& c : cases) {
    const std::string label = NSTextPackageUtils::UTF16ToUTF8(c.url);
    NSCorvane::COpenURL opening(c.url);
    EXPECT_EQ(WaitForEnd(opening), c.opened != nullptr ? NSCorvane::COpenURL::EState::kOpened
                                                       : NSCorvane::COpenURL::EState::kFailed)
        << label;
    if (c.opened != nullptr) {
      EXPECT_EQ(WaitForOpenedLink(), c.opened) << label;
    } else {
      // Gives an opener started by mistake a moment to leave its file before its absence is
      // checked.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_FALSE(std::filesystem::exists(Opened())) << label;
    }
  }

  std::filesystem::remove(Opened());
  // With no opener on PATH the very first Poll must already report failure, without waiting.
  setenv("PATH", "/nonexistent-snipora-dir", 1);
  EXPECT_EQ(NSCorvane::COpenURL(u"https://example.com/manual").Poll(), NSCorvane::COpenURL::EState::kFailed);
}

TEST(TargetNameTest, AudioDriverName) {
  // Starts with a longer name, so leftover characters after "audio_driver" would show.
  NSVorlith::TTargetTypeName name("something_else_that_is_longer");
  NSCorvane::CopyAudioDriverTargetName(name);
  EXPECT_STREQ(name.c_str(), "audio_driver");
}

}  // namespace
