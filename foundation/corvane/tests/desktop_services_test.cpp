#include "foundation/corvane/DesktopServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/system/FatalAlert.h"

namespace {

class DesktopAlertTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		NSLumSystem::SetFatalAlertPresenter([this](const NSLumSystem::TFatalAlert& alert) { fShown.push_back(alert); });
	}
	void TearDown() override { NSLumSystem::SetFatalAlertPresenter({}); }
	std::vector<NSLumSystem::TFatalAlert> fShown;
};

TEST_F(DesktopAlertTest, EmptyMessageIsNoneForDisplayAndEmptyForShow)
{
	::testing::internal::CaptureStderr();
	NSCorvane::DisplayFatalAlert("Snipora", "Cannot open the audio library.", "");
	NSCorvane::DisplayFatalAlert("Snipora", "Header", "Details \xC3\xA9");
	NSCorvane::ShowFatalAlert("Snipora", "Header", "");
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

TEST(OpenURLTest, AnswersFalseWithoutRaising)
{
	const char* path = std::getenv("PATH");
	const std::string saved = path ? path : "";
	setenv("PATH", "/nonexistent-snipora-dir", 1);
	EXPECT_FALSE(NSCorvane::OpenURL(u"https://example.com/manual"));
	setenv("PATH", saved.c_str(), 1);
	EXPECT_FALSE(NSCorvane::OpenURL(u"not a link"));
	EXPECT_FALSE(NSCorvane::OpenURL(TUTF16String{u'h', u't', u':', 0xD800}));
	EXPECT_FALSE(NSCorvane::OpenURL(u""));
}

TEST(TargetNameTest, AudioDriverName)
{
	NSVorlith::TTargetTypeName name("something_else_that_is_longer");
	NSCorvane::CopyAudioDriverTargetName(name);
	EXPECT_STREQ(name.c_str(), "audio_driver");
}

}  // namespace
