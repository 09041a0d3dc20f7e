// The preferences model: defaults, who is told about which change.
#include "document/preferences/Preferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace NSSnipora;

namespace {

// Counts the two kinds of notice separately. The count goes up before the exception is raised, so
// a raising listener still records that it was called.
struct CCountingListener final : IPreferencesListener {
  void DisplayPreferencesChanged() override {
    ++display;
    if (raise) throw std::runtime_error("listener");
  }
  void PreferencesChanged() override {
    ++changed;
    if (raise) throw std::runtime_error("listener");
  }
  int display = 0, changed = 0;
  bool raise = false;
};

// The file tests lean on these values: 44100 and ".mid" are how they recognise a model that a
// failed load left alone.
TEST(PreferencesModel, Defaults) {
  CPreferences p;
  EXPECT_EQ(p.GetHorizontalRulerUnits(), 0);
  EXPECT_FALSE(p.GetViewStereoFilesAsSumOfLR());
  EXPECT_FALSE(p.GetDefaultBarsToOne());
  EXPECT_FALSE(p.GetAlwaysMoveLeftLocatorToFirstSlice());
  EXPECT_FALSE(p.GetCropToLoopWhenTransmitAsOneSample());
  EXPECT_TRUE(p.GetFollowPlaybackPosition());
  EXPECT_TRUE(p.GetReservedGeneralFlag());
  EXPECT_EQ(p.GetLastExportExtension(), u".mid");
  EXPECT_EQ(p.GetMIDIFileExtension(), u".mid");
  EXPECT_EQ(p.GetExportSampleRate(), 44100);
  EXPECT_EQ(p.GetExportBitDepth(), 16);
  EXPECT_FALSE(p.GetExportMIDIFileWithSameName());
  EXPECT_EQ(p.GetReminderCount1(), 5);
  EXPECT_EQ(p.GetReminderCount2(), 5);
  EXPECT_EQ(p.GetReminderCount3(), 5);
  EXPECT_EQ(p.GetReminderCount4(), 5);
  EXPECT_EQ(p.GetConvertToMonoMixType(), 2);
  EXPECT_EQ(p.GetConvertSampleRate(), 44100);
  EXPECT_EQ(p.GetConvertBitDepth(), 16);
}

TEST(PreferencesModel, EachSetterTellsItsListenersOnlyOfAChange) {
  struct TCase {
    const char* name;
    std::function<void(CPreferences&)> change;
    int display, changed;
  };
  // Each case sets a value other than the default, or the first call would already count as no
  // change. Ruler units and the stereo view reach DisplayPreferencesChanged, four other options
  // reach PreferencesChanged, and the rest are stored without telling anyone. No case raises both
  // notices.
  const TCase cases[] = {
      {"ruler units", [](CPreferences& p) { p.SetHorizontalRulerUnits(1); }, 1, 0},
      {"stereo as sum", [](CPreferences& p) { p.SetViewStereoFilesAsSumOfLR(true); }, 1, 0},
      {"default bars", [](CPreferences& p) { p.SetDefaultBarsToOne(true); }, 0, 1},
      {"left locator", [](CPreferences& p) { p.SetAlwaysMoveLeftLocatorToFirstSlice(true); }, 0, 1},
      {"crop to loop", [](CPreferences& p) { p.SetCropToLoopWhenTransmitAsOneSample(true); }, 0, 1},
      {"follow playback", [](CPreferences& p) { p.SetFollowPlaybackPosition(false); }, 0, 1},
      {"reserved flag", [](CPreferences& p) { p.SetReservedGeneralFlag(false); }, 0, 0},
      {"extension", [](CPreferences& p) { p.SetLastExportExtension(u".wav"); }, 0, 0},
      {"export rate", [](CPreferences& p) { p.SetExportSampleRate(48000); }, 0, 0},
      {"export depth", [](CPreferences& p) { p.SetExportBitDepth(24); }, 0, 0},
      {"export MIDI", [](CPreferences& p) { p.SetExportMIDIFileWithSameName(true); }, 0, 0},
      {"reminder 1", [](CPreferences& p) { p.SetReminderCount1(0); }, 0, 0},
      {"mix type", [](CPreferences& p) { p.SetConvertToMonoMixType(0); }, 0, 0},
      {"convert rate", [](CPreferences& p) { p.SetConvertSampleRate(22050); }, 0, 0},
      {"convert depth", [](CPreferences& p) { p.SetConvertBitDepth(24); }, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model and listener for each case keep the counts independent of the order of the
    // table.
    CPreferences p;
    CCountingListener listener;
    p.AddListener(&listener);
    c.change(p);
    EXPECT_EQ(listener.display, c.display);
    EXPECT_EQ(listener.changed, c.changed);
    c.change(p);  // the same value again tells nobody
    // The counts are not reset in between, so the same numbers as before mean that the second call
    // added nothing.
    EXPECT_EQ(listener.display, c.display);
    EXPECT_EQ(listener.changed, c.changed);
  }
}

// The raising listener is added first, so the second one is reached only if the exception is
// caught for each listener. It must not leave the setter either, or the test would end there. Both
// kinds of notice are checked.
TEST(PreferencesModel, ARaisingListenerDoesNotSilenceTheOthers) {
  CPreferences p;
  CCountingListener first, second;
  first.raise = true;
  p.AddListener(&first);
  p.AddListener(&second);
  p.SetDefaultBarsToOne(true);
  p.SetHorizontalRulerUnits(1);
  EXPECT_EQ(second.changed, 1);
  EXPECT_EQ(second.display, 1);
}

// The list keeps duplicates: two entries minus one leaves one, and one call arrives. If the second
// add were ignored, the removal would leave none and the count would be 0. Removing a listener
// that was never added has no effect.
TEST(PreferencesModel, RemovingAListenerAddedTwiceRemovesOneEntry) {
  CPreferences p;
  CCountingListener listener, absent;
  p.AddListener(&listener);
  p.AddListener(&listener);
  p.RemoveListener(&listener);
  p.RemoveListener(&absent);
  p.SetFollowPlaybackPosition(false);
  EXPECT_EQ(listener.changed, 1);
}

// The reminder starts at 5 and each call that answers true uses one up. The sixth call answers
// false and leaves the count at 0 instead of going below it.
TEST(PreferencesModel, NoLoopLengthReminderCountsDown) {
  CPreferences p;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(p.ConsumeNoLoopLengthReminder()) << i;
  EXPECT_FALSE(p.ConsumeNoLoopLengthReminder());
  EXPECT_EQ(p.GetReminderCount3(), 0);
}

// Expects to start without a global model, so a test that creates one must also destroy it.
TEST(PreferencesModel, TheGlobalModelAndTheFollowPlaybackToggle) {
  EXPECT_FALSE(HasPreferences());
  CreatePreferences();
  ASSERT_TRUE(HasPreferences());
  CCountingListener listener;
  GetPreferences().AddListener(&listener);
  ToggleFollowPlaybackPreference();
  EXPECT_FALSE(GetPreferences().GetFollowPlaybackPosition());
  EXPECT_EQ(listener.changed, 1);
  // The model was given a pointer to the local listener, so it is destroyed before that listener
  // goes out of scope.
  DestroyPreferences();
  EXPECT_FALSE(HasPreferences());
}

}  // namespace
