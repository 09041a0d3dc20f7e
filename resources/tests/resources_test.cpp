/*
 * Checks that the texts, alerts and dialogs the program refers to can be looked up and hold what
 * is expected of them. Three tests start from ids, listed by hand or collected from the source
 * tree with regular expressions, and ask for each resource; the fourth starts from the alert files
 * on disk and parses each one. The tests that walk folders count what they handled, so a walk that
 * finds nothing fails instead of passing silently.
 */
#include "foundation/corvane/files/CodeModule.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/resources/ResourceID.h"
#include "gui/glue/DialogMenuIDs.h"
#include "gui/glue/DialogResource.h"
#include "gui/glue/ProgressWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

using namespace NSCorvane;
using namespace NSLumShellUtils;

namespace {

// The shell is opened before each test body and closed after it, even when a failed ASSERT leaves
// the body early, so no test depends on another having run.
struct Resources : ::testing::Test {
  void SetUp() override { OpenLumShell(); }
  void TearDown() override { CloseLumShell(); }
};

TEST_F(Resources, EveryTextTheCodeNamesIsThere) {
  // These must also be non-empty, which is stricter than the source scan below, where a lookup
  // only has to return without throwing.
  const TResourceID texts[] = {
      MakeStringResourceID(129, 10011),  // the Stop button of the progress window
      MakeStringResourceID(129, 20),     // the message while transients are analyzed
      MakeAlertResourceID(129, 2012),    // the transient analysis was stopped
      MakeAlertResourceID(129, 1120),    // the audio device failed
      MakeAlertResourceID(129, 1121),    // the audio device is not ready
      MakeAlertResourceID(129, 2402),    // the audio device could not be restarted
  };
  for (const TResourceID& id : texts) {
    SCOPED_TRACE(GetResourcePathText(id));
    EXPECT_FALSE(GetResourceString(id).empty());
  }
}

// Ids the program's sources spell out with literal numbers and names; tests
// are left out, since they name missing resources on purpose. Ids built from
// named constants escape this scan and are listed above.
TEST_F(Resources, EveryLiteralIdInTheSourcesIsThere) {
  // The scan needs the source tree at run time; without this variable the test counts as skipped,
  // not failed.
  const char* root = std::getenv("SNIPORA_TEST_SOURCE_DIR");
  if (root == nullptr) GTEST_SKIP() << "no source tree";
  const std::regex numbered(R"(Make(Alert|String)ResourceID\(\s*(-?\d+)\s*,\s*(\d+)\s*\))");
  // The raw string needs the delimiter "re" because the pattern itself contains a parenthesis
  // followed by a quote, which would end a plain raw string early.
  const std::regex dialog(R"re(MakeDialogResourceID\(\s*u"([^"]+)"\s*,\s*u"([^"]+)"\s*\))re");
  int found = 0;
  for (const char* folder : {"platform", "foundation", "engine", "document", "gui", "app", "mainwindow"}) {
    const std::filesystem::path base = std::filesystem::path(root) / folder;
    // A folder that is absent is passed over, since iterating it would throw; the count at the end
    // still catches a root where nothing matches.
    if (!std::filesystem::exists(base)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
      const std::string path = entry.path().string();
      if (!entry.is_regular_file() || path.find("/tests/") != std::string::npos ||
          path.find("/fuzz/") != std::string::npos)
        continue;
      const auto extension = entry.path().extension();
      if (extension != ".cpp" && extension != ".h") continue;
      std::ifstream file(entry.path());
      // The extra parentheses around the first iterator keep this from being parsed as a function
      // declaration. The matches below point into this string, so it has to outlive both loops.
      const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      for (std::sregex_iterator m(text.begin(), text.end(), numbered), end; m != end; ++m) {
        // For MakeAlertResourceID(129, 2012) the captures are "Alert", "129" and "2012". The
        // pattern lets only the group carry a minus sign, matching the signed and unsigned types
        // here.
        const auto group = static_cast<std::int16_t>(std::stoi((*m)[2]));
        const auto number = static_cast<std::uint16_t>(std::stoi((*m)[3]));
        const TResourceID id =
            (*m)[1] == "Alert" ? MakeAlertResourceID(group, number) : MakeStringResourceID(group, number);
        SCOPED_TRACE(path + ": " + GetResourcePathText(id));
        EXPECT_NO_THROW(GetResourceString(id));
        ++found;
      }
      for (std::sregex_iterator m(text.begin(), text.end(), dialog), end; m != end; ++m) {
        const std::string nib = (*m)[1], name = (*m)[2];
        SCOPED_TRACE(path + ": " + nib + "/" + name);
        // The names are widened one character at a time, which is exact for ASCII names.
        EXPECT_NO_THROW(GetDialogResource(MakeDialogResourceID(TUTF16String(nib.begin(), nib.end()),
                                                               TUTF16String(name.begin(), name.end()))));
        ++found;
      }
    }
  }
  // A wrong root, or patterns that no longer fit how ids are written, would leave nothing to
  // check; this turns that into a failure.
  EXPECT_GT(found, 0);
}

TEST_F(Resources, EveryDialogTheCodeNamesIsThere) {
  struct TControl {
    std::int32_t id, kind;
  };
  const CDialogResource progress = GetDialogResource(GetProgressDialogResourceID());
  for (const TControl& c : {TControl{1, TDialogControl::kButton}, TControl{2, TDialogControl::kStaticText},
                            TControl{3, TDialogControl::kProgressBar}})
    EXPECT_EQ(progress.GetControl(c.id).GetKind(), c.kind) << c.id;
  EXPECT_GT(progress.GetWindowSize().width, 0.f);

  // The preferences dialog, its pages and the channel list: every control the code makes.
  const struct {
    TResourceID id;
    std::vector<std::int32_t> controls;
  } dialogs[] = {
      {NSSnipora::kPreferencesDialogID, {1}},
      {NSSnipora::kPreferencesGeneralPageID, {1, 2, 3, 4}},
      {NSSnipora::kPreferencesAudioPageID, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {NSSnipora::kChannelSelectDialogID, {1, 2, 3, 4}},
  };
  for (const auto& d : dialogs) {
    const CDialogResource dialog = GetDialogResource(d.id);
    SCOPED_TRACE(std::string(dialog.GetTitle().begin(), dialog.GetTitle().end()));
    EXPECT_GT(dialog.GetWindowSize().width, 0.f);
    for (std::int32_t control : d.controls) EXPECT_NO_THROW(dialog.GetControl(control)) << control;
  }
  // The channel-count template names both counts.
  const TUTF16String counts = GetDialogResource(NSSnipora::kPreferencesAudioPageID).GetControl(14).GetTitle();
  EXPECT_NE(counts.find(u"^0"), TUTF16String::npos);
  EXPECT_NE(counts.find(u"^1"), TUTF16String::npos);
}

TEST_F(Resources, EveryAlertTextParses) {
  const auto bundle = GetMainBundle();
  // ASSERT rather than EXPECT, because the next line dereferences the bundle.
  ASSERT_TRUE(bundle);
  const std::filesystem::path alerts = std::filesystem::path(bundle->GetFolderPath()) / "texts/SALR";
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(alerts)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
    // Taken relative to the parent of the alert folder and without extension, so
    // texts/SALR/129/1953.txt becomes SALR/129/1953, the form passed to the lookup.
    const std::string path =
        std::filesystem::relative(entry.path(), alerts.parent_path()).replace_extension().string();
    SCOPED_TRACE(path);
    const TUTF16String markup = GetResourceTextAtPath(path);
    TUTF16String kind, title, body;
    std::vector<TUTF16String> buttons;
    // Stops the test at the first text that fails to parse, since the checks below read the
    // outputs of this call.
    ASSERT_NO_THROW(ParseAlertMarkup(markup, kind, title, body, buttons));
    EXPECT_TRUE(kind == u"NONE" || kind == u"STOP" || kind == u"NOTE" || kind == u"WARN");
    EXPECT_GE(buttons.size(), 1u);
    EXPECT_LE(buttons.size(), 3u);
    EXPECT_FALSE(body.empty());
    ++count;
  }
  EXPECT_GT(count, 0);
}

}  // namespace
