// The recently used documents: newest first, a file already listed moves to
// the front, at most eight, long names shortened without splitting a
// surrogate pair, listeners told even when one of them raises, and the
// document window's way of adding never raises.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/RecentlyUsedDocuments.h"
#include "app/tests/TestConfigFolder.h"
#include "foundation/corvane/files/LumStoreSupport.h"

using namespace NSSnipora;

namespace {

// Counts its calls and can raise on demand, so a test can tell a listener that was reached and
// raised from one that was never reached.
class CCountingListener final : public IRecentlyUsedDocumentsListener {
 public:
  void RecentlyUsedDocumentsChanged() override {
    // Counted before the throw, so a raising listener still shows its call.
    ++fCalls;
    if (fRaise) throw std::runtime_error("listener");
  }
  int fCalls = 0;
  bool fRaise = false;
};

// Gives each test its own folder and a new list with fListener registered. The listener is a
// member, so it is still alive when TearDown destroys the list that holds its address.
class RecentDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    fFolder = NSSniporaTest::StartTestConfigFolder("snipora-recent-");
    CreateRecentlyUsedDocuments();
    GetRecentlyUsedDocuments().AddListener(&fListener);
  }
  void TearDown() override {
    // The list goes before the store is released, and the folder is deleted last.
    DestroyRecentlyUsedDocuments();
    NSLumStoreSupport::ReleaseLumStore();
    std::filesystem::remove_all(fFolder);
  }
  // Writes a real file and returns its full path. With an empty subfolder the file lands directly
  // in fFolder, where create_directories finds nothing to do.
  std::string MakeFile(const std::string& name, const std::string& subfolder = "") {
    const std::filesystem::path folder = fFolder / subfolder;
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / name;
    std::ofstream(path) << "x";
    return path.string();
  }
  // The file spec is a temporary that lives until AddDocument has returned.
  void Add(const std::string& path) {
    GetRecentlyUsedDocuments().AddDocument(*NSLumStoreSupport::CreateFileSpecFromPath(path));
  }
  // Keeps the order of the entries, so comparing the result checks order as well as content.
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& entry : GetRecentlyUsedDocuments().GetEntries()) paths.push_back(entry.fPath);
    return paths;
  }

  std::filesystem::path fFolder;
  CCountingListener fListener;
};

TEST_F(RecentDocuments, OrderDuplicatesAndLimit) {
  struct TCase {
    const char* what;
    std::vector<int> adds;  // file numbers, in the order added
    std::vector<int> expected;
  };
  const std::vector<TCase> cases = {
      {"newest first", {1, 2, 3}, {3, 2, 1}},
      {"a listed file moves to the front", {1, 2, 3, 1}, {1, 3, 2}},
      {"the same file twice is one entry", {4, 4}, {4}},
      {"eight files all stay", {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"a ninth drops the oldest", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2}},
      {"a listed file at the limit drops nothing", {1, 2, 3, 4, 5, 6, 7, 8, 1}, {1, 8, 7, 6, 5, 4, 3, 2}},
  };
  std::vector<std::string> files;
  // Each file's number is its index in the vector. File 0 is there just to make that so; no row
  // adds it.
  for (int i = 0; i <= 9; ++i) files.push_back(MakeFile("Loop " + std::to_string(i) + ".wav"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new list for each row: entries left from the row before would show up in Paths().
    DestroyRecentlyUsedDocuments();
    CreateRecentlyUsedDocuments();
    GetRecentlyUsedDocuments().AddListener(&fListener);
    // Calls from earlier rows must not count towards this one.
    fListener.fCalls = 0;
    for (int n : c.adds) Add(files[n]);
    std::vector<std::string> expected;
    for (int n : c.expected) expected.push_back(files[n]);
    EXPECT_EQ(Paths(), expected);
    // One call for each add, even when no entry is new: adding 4 twice leaves one entry but
    // expects two calls.
    EXPECT_EQ(fListener.fCalls, static_cast<int>(c.adds.size()));
  }
}

// Entries are told apart by path, not by name. The file in b is added last, so it comes first, and
// both show the same name.
TEST_F(RecentDocuments, EqualNamesInTwoFoldersAreTwoEntries) {
  const std::string a = MakeFile("Loop.wav", "a"), b = MakeFile("Loop.wav", "b");
  Add(a);
  Add(b);
  ASSERT_EQ(Paths(), (std::vector<std::string>{b, a}));
  EXPECT_EQ(GetRecentlyUsedDocuments().GetEntries()[0].fDisplayName, u"Loop.wav");
  EXPECT_EQ(GetRecentlyUsedDocuments().GetEntries()[1].fDisplayName, u"Loop.wav");
}

TEST(RecentDocumentNames, LongNamesAreShortened) {
  // The limit is 50 units: 51 are cut to 47 plus three dots, 50 again. With 46 letters before the
  // clef, a cut at 47 would split the pair, so 46 units and the dots remain, 49 in all.
  const std::u16string fortySix(46, u'a');
  const std::u16string clef = u"\U0001D11E";  // two units
  struct TCase {
    std::u16string name, shown;
  };
  const std::vector<TCase> cases = {
      {std::u16string(50, u'n'), std::u16string(50, u'n')},
      {std::u16string(51, u'n'), std::u16string(47, u'n') + u"..."},
      // The pair would be cut after its first unit: it goes whole.
      {fortySix + clef + u"tail", fortySix + u"..."},
      // A pair that ends at unit 47 stays.
      {std::u16string(45, u'a') + clef + u"tail", std::u16string(45, u'a') + clef + u"..."},
  };
  for (const TCase& c : cases) EXPECT_EQ(MakeRecentDocumentDisplayName(c.name), c.shown);
}

TEST_F(RecentDocuments, AListenerThatRaisesDoesNotSilenceTheOthers) {
  CCountingListener raising, after;
  raising.fRaise = true;
  // Registered between fListener and after, so a throw that ended the round would leave one of
  // them uncalled, from whichever end the list is walked.
  GetRecentlyUsedDocuments().AddListener(&raising);
  GetRecentlyUsedDocuments().AddListener(&after);
  EXPECT_NO_THROW(Add(MakeFile("One.wav")));
  EXPECT_EQ(fListener.fCalls, 1);
  EXPECT_EQ(raising.fCalls, 1);
  EXPECT_EQ(after.fCalls, 1);
  // Removed, a listener hears nothing more; removing it again does nothing.
  CRecentlyUsedDocuments::RemoveListener(&raising);
  CRecentlyUsedDocuments::RemoveListener(&raising);
  Add(MakeFile("Two.wav"));
  EXPECT_EQ(raising.fCalls, 1);
  // Still told of the second file: the double removal took out no other listener.
  EXPECT_EQ(after.fCalls, 2);
}

TEST_F(RecentDocuments, TheWindowsWayNeverRaises) {
  const std::string kept = MakeFile("Kept.wav");
  // A null file spec is accepted and adds no entry.
  AddRecentDocumentQuietly(nullptr);
  EXPECT_TRUE(Paths().empty());
  AddRecentDocumentQuietly(NSLumStoreSupport::CreateFileSpecFromPath(kept).get());
  EXPECT_EQ(Paths(), std::vector<std::string>{kept});
  // At shut-down the list may be gone before the last window.
  DestroyRecentlyUsedDocuments();
  // RemoveListener is static, so it can be called with no list in place. TearDown then destroys
  // the list a second time, which has to be harmless too.
  CRecentlyUsedDocuments::RemoveListener(&fListener);
  AddRecentDocumentQuietly(NSLumStoreSupport::CreateFileSpecFromPath(kept).get());
}

}  // namespace
