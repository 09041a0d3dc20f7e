/*
 * Tests how a version is read from a bundle's information keys, how the first code module becomes
 * the main one, how resources load from its bundle, and how the bundle is found from the running
 * executable. The module fixture builds a small bundle in a temporary folder. The main module is
 * state shared by the whole process, so each test keeps its modules in local scope and the next
 * one can start without any.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/files/CodeModule.h"
#include "foundation/corvane/files/tests/TestSupport.h"
#include "foundation/resources/ResourceID.h"

using namespace NSCorvane;
using namespace NSFilesTest;

namespace {

// Passing the size keeps zero bytes in the data, where a plain C string would stop.
std::string Bytes(COwnedMemoryMedia& media) {
  return std::string(reinterpret_cast<const char*>(media.GetData()),
                     static_cast<std::size_t>(media.GetSize()));
}

TEST(BundleVersion, ReadFromTheInformationKeys) {
  // Values may be numbers or text. A missing key leaves its part at zero, and a build text that is
  // not a number, such as "seven", counts as 0.
  const struct {
    NSLumSystem::TBundleInfo info;
    TVersion expected;
  } cases[] = {
      {{}, TVersion()},
      {{{"CFBundleVersion", std::int64_t{4}}}, TVersion(4, 0)},
      {{{"CFBundleVersion", std::string("1.2.3b4")}, {"QuenlarkBuildNumber", std::string("n/a")}},
       TVersion(1, 2, 3, TVersion::kStageBeta, 4, 0)},
      {{{"CFBundleVersion", std::string("2.1")}, {"QuenlarkBuildNumber", std::string("317")}},
       TVersion(2, 1, 0, TVersion::kStageFinal, 0, 317)},
      {{{"QuenlarkBuildNumber", std::int64_t{42}}}, TVersion(0, 0, 0, TVersion::kStageFinal, 0, 42)},
      {{{"QuenlarkBuildNumber", std::string("seven")}}, TVersion()},
  };
  for (const auto& c : cases) {
    const TVersion v = ReadBundleVersion(c.info);
    EXPECT_EQ(v.Compare(c.expected), TVersion::kEqual);
    // Compare leaves the build number out, so it needs a check of its own.
    EXPECT_EQ(v.GetBuild(), c.expected.GetBuild());
  }
  EXPECT_TRUE(GetBundleVersion(nullptr).IsZero());
}

class CodeModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(fTemp.Path().empty());
    // A main module left over from another test would keep this test's module from becoming the
    // main one.
    ASSERT_EQ(CABCCodeModule::GetMainModule(), nullptr);
    const std::string bundle = fTemp.Path() + "/Snipora.bundle";
    // mkdir makes one level at a time, so parents come before their children in the list.
    for (const std::string& dir :
         {bundle, bundle + "/texts", bundle + "/texts/SALR", bundle + "/texts/SALR/129"})
      ::mkdir(dir.c_str(), 0755);
    fTemp.Write("Snipora.bundle/texts/SALR/129/2012.txt", "No transients were found.");
    fTemp.Write("Snipora.bundle/Logo.png", std::string("\x89PNG\r\n", 6));
    // Lies beside the bundle, exactly where the name "../secret" would lead from inside it.
    fTemp.Write("secret.png", "outside");
    fParent = NSLumStoreSupport::CreateDirSpecFromPath(fTemp.Path());
  }
  CTempFolder fTemp;
  NSLumStoreSupport::TDirSpecRef fParent;
};

TEST_F(CodeModuleTest, TheFirstModuleIsTheMainOneAndCarriesTheBuildVersion) {
  {
    CABCCodeModule module({fParent, u"Snipora.bundle", u"Snipora"});
    EXPECT_EQ(CABCCodeModule::GetMainModule(), &module);
    ASSERT_NE(module.GetBundle(), nullptr);
    EXPECT_EQ(module.GetBundle()->GetFolderPath(), fTemp.Path() + "/Snipora.bundle");
    EXPECT_EQ(module.GetName(), u"Snipora");
    EXPECT_FALSE(module.GetVersion().IsZero());
    EXPECT_EQ(GetMainBundle(), module.GetBundle());
    // A later module must not displace the first as the main one.
    CABCCodeModule second({fParent, u"Snipora.bundle", u"Other"});
    EXPECT_EQ(CABCCodeModule::GetMainModule(), &module);
  }
  // Both modules are gone at the end of the scope, and the registration with them.
  EXPECT_EQ(CABCCodeModule::GetMainModule(), nullptr);

  // A bundle folder that does not exist raises nothing; the module simply has no bundle and the
  // zero version.
  CABCCodeModule missing({fParent, u"Missing.bundle", u"Snipora"});
  EXPECT_EQ(missing.GetBundle(), nullptr);
  EXPECT_TRUE(missing.GetVersion().IsZero());
}

TEST_F(CodeModuleTest, ResourcesLoadFromTheBundle) {
  CABCCodeModule module({fParent, u"Snipora.bundle", u"Snipora"});
  // The resource file is given no module; it is expected to look in the bundle of the one
  // constructed above.
  COpenResourceFile resources;

  auto text = resources.LoadResource(MakeAlertResourceID(129, 2012));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Bytes(*text), "No transients were found.");
  // The medium is handed over at its start, ready to be read.
  EXPECT_EQ(text->GetPosition(), 0);

  auto png = resources.LoadResource(TResourceID(GetPNGFileType(), u"Logo", u""));
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(Bytes(*png), std::string("\x89PNG\r\n", 6));

  // An empty identifier gives null, whereas a filled one that cannot be found raises.
  EXPECT_EQ(resources.LoadResource(TResourceID()), nullptr);

  // Every row raises not found. Absent texts name no target, while picture files name "file". The
  // row with "../secret" matters most: that file exists, so only a refusal to leave the bundle
  // makes it fail.
  const struct {
    const char* what;
    TResourceID id;
    const char* target;
  } missing[] = {
      {"other number", MakeAlertResourceID(129, 2013), ""},
      {"other kind of text", MakeStringResourceID(129, 2012), ""},
      {"missing file", TResourceID(GetPNGFileType(), u"Absent", u""), "file"},
      {"name leaving the bundle", TResourceID(GetPNGFileType(), u"../secret", u""), "file"},
      {"parent as name", TResourceID(GetPNGFileType(), u"..", u""), "file"},
  };
  for (const auto& c : missing) {
    const TRaised raised = Raised([&] { resources.LoadResource(c.id); });
    EXPECT_EQ(raised.failureCode, kNotFound) << c.what;
    EXPECT_EQ(raised.targetType, c.target) << c.what;
  }
}

TEST(MainBundle, FoundFromTheExecutableWithTheBuildsInformation) {
  // With no module registered, the bundle has to be found from the executable's own location.
  ASSERT_EQ(CABCCodeModule::GetMainModule(), nullptr);
  const TBundleRef bundle = GetMainBundle();
  ASSERT_NE(bundle, nullptr);
  const std::string& folder = bundle->GetFolderPath();
  EXPECT_EQ(folder.substr(folder.rfind('/')), "/resources");
  const NSLumSystem::TBundleInfo info = bundle->GetInfoDictionary();
  EXPECT_EQ(std::get<std::string>(info.at("CFBundleExecutable")), "corvane_files_test");
  EXPECT_EQ(std::get<std::string>(info.at("CFBundleName")), "Snipora");
  EXPECT_FALSE(TVersion::ParseVersion(std::get<std::string>(info.at("CFBundleVersion"))).IsZero());
  EXPECT_TRUE(info.count("QuenlarkBuildNumber"));
  // Paths that climb out yield nothing; "texts/../.." would end at the bundle's parent folder.
  EXPECT_FALSE(bundle->CopyResourcePath("..", "").has_value());
  EXPECT_FALSE(bundle->CopyResourcePath("texts/../..", "").has_value());
  EXPECT_EQ(NSLumSystem::CBundle::Create("relative"), nullptr);
}

TEST(HelpWindow, TargetName) {
  NSVorlith::TTargetTypeName name;
  CopyHelpWindowTargetName(name);
  EXPECT_STREQ(name.c_str(), "help_window");
}

}  // namespace
