/*
 * Exercises the file-system library against a real temporary folder and checks what ends up on
 * disk. Helpers read, write and list files directly, without the library, so its answers are
 * compared with an independent view. Tests on the fixture share a fresh folder, a store and a
 * folder specification built before each of them; the tests of interface creation, errno mapping
 * and name conversion need none of these. Some tests change process-wide state, such as a signal
 * action, a size limit, the environment or the temporary-file switch, and restore it after the
 * step under test, so the order of those lines matters.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/lumstore/LumStore.h"
#include "platform/lumstore/LumStoreNames.h"

using namespace NSLumStore;

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The stream closes on return, so the data is visible to the
// library call that follows.
void WriteWhole(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

// Gives the names in the order the system lists them, which is not sorted; callers expecting
// several entries must sort, count or accept either order. A folder that cannot be opened gives an
// empty list.
std::vector<std::string> FolderEntries(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(path.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  return names;
}

// Gives each test its own empty folder, so a check on the folder's entries sees only what that
// test and the library put there.
class LumStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place with the name it chose.
    char pattern[] = "/tmp/lumstore-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    fRoot = pattern;
    TResult r = 0;
    fStore = LumStore_Create("ILumStore", &r);
    ASSERT_EQ(r, kLumStoreSuccess);
    fDir = fStore->GetPathConverter()->DirSpecFromPath(fRoot.c_str(), &r);
    ASSERT_EQ(r, kLumStoreSuccess);
  }
  // Runs even when an assertion in SetUp stopped it halfway, hence the null checks. The folder
  // specification goes before the store it came from.
  void TearDown() override {
    if (fDir) fDir->Release();
    if (fStore) fStore->Release();
    std::system(("rm -rf '" + fRoot + "'").c_str());
  }

  // Writes data into name through the library; commits when asked.
  TResult Save(const char16_t* name, const std::string& data, bool commit) {
    TResult r = 0;
    IWriteFile* file = fStore->CreateFileForWriting(fDir, name, 0, 0, &r);
    // A refused creation hands out no file, so there is nothing to release.
    if (r != kLumStoreSuccess) return r;
    r = file->GetWriteStream()->WriteAt(0, static_cast<std::int64_t>(data.size()), data.data());
    // A failed write skips the commit, and the Release below then discards the file. The answer is
    // the first failure, or success when the file was merely left uncommitted.
    if (r == kLumStoreSuccess && commit) r = file->Commit();
    file->Release();
    return r;
  }

  // Saves into name in a child process that is killed before the commit;
  // answers the child's process id.
  pid_t SaveKilledBeforeCommit(const char16_t* name) {
    // The child works on its own copy of the store and the folder specification. SIGKILL cannot be
    // caught, so no Release, destructor or exit handler runs in it, just as in a crash.
    const pid_t child = ::fork();
    if (child == 0) {
      TResult r = 0;
      IWriteFile* file = fStore->CreateFileForWriting(fDir, name, 0, 0, &r);
      if (r == kLumStoreSuccess) file->GetWriteStream()->WriteAt(0, 5, "half ");
      ::kill(::getpid(), SIGKILL);
      ::_exit(1);
    }
    // Waiting makes sure the child is dead and reaped before the caller looks at the folder, so
    // its process id no longer stands for a running save.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
  }

  std::string fRoot;
  ILumStore* fStore = nullptr;
  IDirSpec* fDir = nullptr;
};

TEST(LumStoreCreate, OnlyTheKnownInterfaceIsServed) {
  // Starts as success, so the check below proves that the call wrote its own code.
  TResult r = kLumStoreSuccess;
  EXPECT_EQ(LumStore_Create("IOther", &r), nullptr);
  EXPECT_EQ(r, kLumStoreUnsupported);
}

// EIO appears twice because its result depends on writeSide. EXDEV has no case of its own and
// shows the fallback to the general runtime error.
TEST(LumStoreErrors, ErrnoMapping) {
  const struct {
    int error;
    bool writeSide;
    TResult expected;
  } cases[] = {
      {ENOENT, false, kLumStoreNotFound},
      {ENOTDIR, false, kLumStoreNotFound},
      {ENOSPC, true, kLumStoreDiskFull},
      {EDQUOT, true, kLumStoreDiskFull},
      {EACCES, false, kLumStorePermission},
      {EROFS, true, kLumStorePermission},
      {EMFILE, false, kLumStoreTooManyOpenFiles},
      {EIO, false, kLumStoreReadError},
      {EIO, true, kLumStoreWriteError},
      {ENAMETOOLONG, false, kLumStoreInvalidArgument},
      {EBUSY, false, kLumStoreLocked},
      {EXDEV, false, kLumStoreRuntimeError},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResultFromErrno(c.error, c.writeSide), c.expected) << "errno " << c.error;
}

TEST_F(LumStoreTest, MissingThingsAreNotFound) {
  TResult r = 0;
  EXPECT_EQ(fStore->GetFileSpec(fDir, u"absent", &r), nullptr);
  EXPECT_EQ(r, kLumStoreNotFound);
  EXPECT_EQ(fStore->GetSubDirSpec(fDir, u"absent", &r), nullptr);
  EXPECT_EQ(r, kLumStoreNotFound);
  WriteWhole(fRoot + "/plain", "x");
  // A file is not a folder and a folder is not a file.
  EXPECT_EQ(fStore->GetSubDirSpec(fDir, u"plain", &r), nullptr);
  EXPECT_EQ(r, kLumStoreNotFound);
  ::mkdir((fRoot + "/sub").c_str(), 0755);
  EXPECT_EQ(fStore->GetFileSpec(fDir, u"sub", &r), nullptr);
  EXPECT_EQ(r, kLumStoreNotFound);
  EXPECT_EQ(fStore->GetPathConverter()->DirSpecFromPath((fRoot + "/gone").c_str(), &r), nullptr);
  EXPECT_EQ(r, kLumStoreNotFound);

  // 7 is neither answer, so the first check shows that the flag is really written as 0 and not
  // left alone. A missing name is a successful call with flag 0, unlike the specification calls
  // above, which report it as an error.
  int flag = 7;
  EXPECT_EQ(fStore->FileExists(fDir, u"absent", &flag), kLumStoreSuccess);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(fStore->FileExists(fDir, u"plain", &flag), kLumStoreSuccess);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(fStore->DirectoryExists(fDir, u"plain", &flag), kLumStoreSuccess);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(fStore->DirectoryExists(fDir, u"sub", &flag), kLumStoreSuccess);
  EXPECT_EQ(flag, 1);
}

TEST_F(LumStoreTest, NamesMustBeSingleComponents) {
  // Ends in a high surrogate with no low one after it, which has no form on disk.
  const char16_t lone[] = {u'a', 0xD800, 0};
  const char16_t* bad[] = {u"", u".", u"..", u"a/b", u"/", lone};
  for (const char16_t* name : bad) {
    TResult r = 0;
    int flag = 0;
    EXPECT_EQ(fStore->FileExists(fDir, name, &flag), kLumStoreInvalidArgument);
    EXPECT_EQ(fStore->GetSubDirSpec(fDir, name, &r), nullptr);
    EXPECT_EQ(r, kLumStoreInvalidArgument);
    EXPECT_EQ(fStore->CreateFileForWriting(fDir, name, 0, 0, &r), nullptr);
    EXPECT_EQ(r, kLumStoreInvalidArgument);
  }
  // None of the refused creations may have left a file behind.
  EXPECT_TRUE(FolderEntries(fRoot).empty());
}

TEST_F(LumStoreTest, ReadingPastTheEndFailsAndReadsExactly) {
  WriteWhole(fRoot + "/data", "0123456789");
  TResult r = 0;
  IFileSpec* fileSpec = fStore->GetFileSpec(fDir, u"data", &r);
  ASSERT_EQ(r, kLumStoreSuccess);
  IOpenReadFile* file = fStore->OpenFileForReading(fileSpec, &r);
  ASSERT_EQ(r, kLumStoreSuccess);
  std::int64_t size = 0;
  EXPECT_EQ(file->GetSize(&size), kLumStoreSuccess);
  EXPECT_EQ(size, 10);
  char buffer[8] = {};
  // Offset 6 plus 4 bytes ends exactly at the size of 10 and succeeds; 7 plus 4 would need 11
  // bytes, one too many. A negative offset is a bad argument, not a read past the end.
  EXPECT_EQ(file->GetReadStream()->ReadAt(6, 4, buffer), kLumStoreSuccess);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file->GetReadStream()->ReadAt(7, 4, buffer), kLumStoreReadPastEnd);
  EXPECT_EQ(file->GetReadStream()->ReadAt(-1, 1, buffer), kLumStoreInvalidArgument);
  file->Release();
  fileSpec->Release();
}

TEST_F(LumStoreTest, CommitReplacesTheTargetAndLeavesNoTemporaryFile) {
  // The old file gets a mode of its own, because the commit puts a different file in its place and
  // has to carry the permissions over; the last check of this test looks for 0640.
  WriteWhole(fRoot + "/song.mid", "old");
  ::chmod((fRoot + "/song.mid").c_str(), 0640);
  TResult r = 0;
  IWriteFile* file = fStore->CreateFileForWriting(fDir, u"song.mid", 0, 0, &r);
  ASSERT_EQ(r, kLumStoreSuccess);
  // Written back to front: bytes 4 to 6 first, leaving a gap, then bytes 0 to 3 to fill it. The
  // size is therefore 7 and the content "ABCDnew".
  ASSERT_EQ(file->GetWriteStream()->WriteAt(4, 3, "new"), kLumStoreSuccess);
  ASSERT_EQ(file->GetWriteStream()->WriteAt(0, 4, "ABCD"), kLumStoreSuccess);
  std::int64_t size = 0;
  EXPECT_EQ(file->GetWriteStream()->GetSize(&size), kLumStoreSuccess);
  EXPECT_EQ(size, 7);
  char back[3] = {};
  // The data can be read back through the same open file before it has been committed.
  EXPECT_EQ(file->GetReadStream()->ReadAt(4, 3, back), kLumStoreSuccess);
  EXPECT_EQ(std::string(back, 3), "new");
  // Until the commit the old file is what is on disk, and the new one has
  // no name in the folder.
  EXPECT_EQ(ReadWhole(fRoot + "/song.mid"), "old");
  EXPECT_EQ(FolderEntries(fRoot), std::vector<std::string>{"song.mid"});
  ASSERT_EQ(file->Commit(), kLumStoreSuccess);
  // A file can be committed once; a second call is refused as out of sequence and must not disturb
  // the target, whose content is checked after the release.
  EXPECT_EQ(file->Commit(), kLumStoreIllegalCallSequence);
  file->Release();
  EXPECT_EQ(ReadWhole(fRoot + "/song.mid"), "ABCDnew");
  EXPECT_EQ(FolderEntries(fRoot), std::vector<std::string>{"song.mid"});
  struct stat info {};
  ::stat((fRoot + "/song.mid").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(LumStoreTest, ReleaseWithoutCommitKeepsTheOldFile) {
  WriteWhole(fRoot + "/prefs.prf", "settings");
  EXPECT_EQ(Save(u"prefs.prf", "half written", false), kLumStoreSuccess);
  EXPECT_EQ(ReadWhole(fRoot + "/prefs.prf"), "settings");
  EXPECT_EQ(FolderEntries(fRoot), std::vector<std::string>{"prefs.prf"});
  // The same for a name that did not exist before: no empty or partial file may appear under it.
  EXPECT_EQ(Save(u"fresh.prf", "x", false), kLumStoreSuccess);
  EXPECT_EQ(FolderEntries(fRoot), std::vector<std::string>{"prefs.prf"});
}

TEST_F(LumStoreTest, FailedWriteLeavesTheOldFileIntact) {
  WriteWhole(fRoot + "/loop.wav", "the old loop");
  // A file-size limit makes the write fail the way a full disk would.
  struct sigaction ignore {
  }, previous{};
  // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG instead, which
  // maps to the write error expected below; a disk that is really full would give ENOSPC and the
  // disk-full code.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Lowers only the soft limit, which a process may raise again up to the unchanged hard limit.
  // The 10000 bytes written below cross the 4096 allowed.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and the signal action are back, so nothing
  // but the save runs under them.
  const TResult r = Save(u"loop.wav", std::string(10000, 'x'), true);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(r, kLumStoreWriteError);
  EXPECT_EQ(ReadWhole(fRoot + "/loop.wav"), "the old loop");
  EXPECT_EQ(FolderEntries(fRoot), std::vector<std::string>{"loop.wav"});
}

TEST_F(LumStoreTest, ASaveKilledBeforeItsCommitLeavesNothing) {
  WriteWhole(fRoot + "/loop.wav", "the old loop");
  // The target's old content and the lack of any second entry are both needed: the first shows
  // that the target was not touched, the second that no temporary file stayed.
  SaveKilledBeforeCommit(u"loop.wav");
  EXPECT_EQ(ReadWhole(fRoot + "/loop.wav"), "the old loop");
  EXPECT_EQ(FolderEntries(fRoot), std::vector<std::string>{"loop.wav"});
}

TEST_F(LumStoreTest, NamedTemporaryFilesOfKilledSavesAreRemovedLater) {
  // Forces the named kind of temporary file, which outlives a killed process and has to be cleared
  // away by a later save.
  SetUnnamedTemporaryFilesAllowed(false);
  WriteWhole(fRoot + "/loop.wav", "the old loop");
  const pid_t killed = SaveKilledBeforeCommit(u"loop.wav");
  std::vector<std::string> entries = FolderEntries(fRoot);
  // The target and the file the killed save left behind; the listing may give them in either
  // order.
  ASSERT_EQ(entries.size(), 2u);
  const std::string left = entries[0] == "loop.wav" ? entries[1] : entries[0];
  // rfind with position 0 tests for a prefix: the name starts with the process id of the save that
  // made it.
  EXPECT_EQ(left.rfind(".lumstore-" + std::to_string(killed) + "-", 0), 0u) << left;
  // A running instance's file and one made on another machine stay.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  // Carries the id of this test's parent process, which is still running, so the file may be in
  // use. The next name carries the dead child's id but another host, where that id says nothing
  // about whether its maker still runs.
  const std::string running = ".lumstore-" + std::to_string(::getppid()) + "-0123456789ab-" + host + ".tmp";
  const std::string elsewhere = ".lumstore-" + std::to_string(killed) + "-0123456789ab-elsewhere.example.tmp";
  WriteWhole(fRoot + "/" + running, "x");
  WriteWhole(fRoot + "/" + elsewhere, "x");
  // Saving a different name into the same folder is enough to trigger the clearing; the leftover
  // is missing from the expected entries while the two planted files remain.
  EXPECT_EQ(Save(u"other.wav", "new", true), kLumStoreSuccess);
  SetUnnamedTemporaryFilesAllowed(true);
  entries = FolderEntries(fRoot);
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> expected = {running, elsewhere, "loop.wav", "other.wav"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(ReadWhole(fRoot + "/loop.wav"), "the old loop");
  EXPECT_EQ(ReadWhole(fRoot + "/other.wav"), "new");
}

TEST_F(LumStoreTest, SavingThroughASymbolicLinkWritesTheFileItPointsTo) {
  ::mkdir((fRoot + "/real").c_str(), 0755);
  WriteWhole(fRoot + "/real/loop.wav", "old");
  ::chmod((fRoot + "/real/loop.wav").c_str(), 0640);
  // A relative link counts from the folder that holds the link, not from the current folder of the
  // process. The second link is absolute and leads to the first, so saving through it has to
  // follow two steps.
  ASSERT_EQ(::symlink("real/loop.wav", (fRoot + "/relative.wav").c_str()), 0);
  ASSERT_EQ(::symlink((fRoot + "/relative.wav").c_str(), (fRoot + "/chained.wav").c_str()), 0);
  EXPECT_EQ(Save(u"relative.wav", "one", true), kLumStoreSuccess);
  EXPECT_EQ(ReadWhole(fRoot + "/real/loop.wav"), "one");
  EXPECT_EQ(Save(u"chained.wav", "two", true), kLumStoreSuccess);
  EXPECT_EQ(ReadWhole(fRoot + "/real/loop.wav"), "two");
  // lstat looks at the link itself. Had a commit replaced the link and not its target, a regular
  // file would show up here.
  for (const char* link : {"/relative.wav", "/chained.wav"}) {
    struct stat info {};
    ASSERT_EQ(::lstat((fRoot + link).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
  }
  struct stat info {};
  ::stat((fRoot + "/real/loop.wav").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // The temporary file of a save through a link must not stay in the target's folder either.
  EXPECT_EQ(FolderEntries(fRoot + "/real"), std::vector<std::string>{"loop.wav"});
  // Links that only lead to each other name no file.
  ASSERT_EQ(::symlink("ring-b", (fRoot + "/ring-a").c_str()), 0);
  ASSERT_EQ(::symlink("ring-a", (fRoot + "/ring-b").c_str()), 0);
  EXPECT_EQ(Save(u"ring-a", "x", true), kLumStoreCannotResolve);
}

TEST_F(LumStoreTest, AFolderInTheWayIsNotReplaced) {
  ::mkdir((fRoot + "/taken").c_str(), 0755);
  // A folder already there is refused with a definite code, and it must still be a folder
  // afterwards.
  EXPECT_EQ(Save(u"taken", "x", true), kLumStoreCannotCreate);
  int flag = 0;
  fStore->DirectoryExists(fDir, u"taken", &flag);
  EXPECT_EQ(flag, 1);

  // A folder that appears while the file is written makes the commit fail;
  // the folder and its contents stay, and the temporary file goes.
  TResult r = 0;
  // Nothing is called "late" yet, so the creation succeeds and the conflict can only show at the
  // commit.
  IWriteFile* file = fStore->CreateFileForWriting(fDir, u"late", 0, 0, &r);
  ASSERT_EQ(r, kLumStoreSuccess);
  ASSERT_EQ(file->GetWriteStream()->WriteAt(0, 3, "new"), kLumStoreSuccess);
  ::mkdir((fRoot + "/late").c_str(), 0755);
  WriteWhole(fRoot + "/late/inside", "kept");
  // Asks only for a failure, without fixing its code.
  EXPECT_NE(file->Commit(), kLumStoreSuccess);
  file->Release();
  EXPECT_EQ(ReadWhole(fRoot + "/late/inside"), "kept");
  EXPECT_EQ(FolderEntries(fRoot).size(), 2u);  // "taken" and "late"
}

TEST(LumStoreNames, DiskNamesRoundTrip) {
  // Covers plain ASCII, sequences of two and four bytes, and several kinds of invalid bytes. Each
  // invalid byte travels as its own unit: the cut sequence 0xE2, 0x82 becomes 0xDCE2, 0xDC82 and
  // turns back into the same two bytes.
  const std::string names[] = {
      "plain.txt",        "caf\xc3\xa9", "\xf0\x9f\x98\x80.wav", "\xff\xfe", "latin1-\xe9t\xe9",
      "\xc0\xaf",          // overlong "/"
      "\xed\xa0\x80",      // an encoded surrogate
      "\xe2\x82",          // a sequence cut short
      "\xf4\x90\x80\x80",  // past U+10FFFF
  };
  for (const std::string& name : names) {
    const std::u16string text = DiskNameToText(name);
    std::string back;
    ASSERT_EQ(TextToDiskName(text, back), kLumStoreSuccess) << name;
    EXPECT_EQ(back, name);
  }
  EXPECT_EQ(DiskNameToText("a\xff"), (std::u16string{u'a', 0xDCFF}));
  EXPECT_EQ(DiskNameToText("\xc3\xa9"), u"\u00e9");
}

TEST(LumStoreNames, TextWithoutAUniqueDiskNameIsRejected) {
  std::string bytes;
  // Escaped bytes that spell valid UTF-8 would read back as "é".
  EXPECT_EQ(TextToDiskName(std::u16string{0xDCC3, 0xDCA9}, bytes), kLumStoreInvalidArgument);
  // 0xDC41 would stand for the ASCII byte "A" and lies below the escape range. The next case is a
  // high surrogate at the end of the text, and the one after it a proper pair, which becomes four
  // bytes.
  EXPECT_EQ(TextToDiskName(std::u16string{0xDC41}, bytes), kLumStoreInvalidArgument);
  EXPECT_EQ(TextToDiskName(std::u16string{0xD83D}, bytes), kLumStoreInvalidArgument);
  EXPECT_EQ(TextToDiskName(std::u16string{0xD83D, 0xDE00}, bytes), kLumStoreSuccess);
  EXPECT_EQ(bytes, "\xf0\x9f\x98\x80");
}

TEST_F(LumStoreTest, AFileWhoseNameIsNotUTF8StillOpens) {
  // 0xFF and 0xFE never occur in UTF-8, so the name comes back as text with 0xDCFF and 0xDCFE in
  // it. Handing that text to GetFileSpec must find the same file.
  const std::string raw = "take\xff\xfe.aif";
  WriteWhole(fRoot + "/" + raw, "bytes");
  TResult r = 0;
  IFileSpec* fileSpec = fStore->GetPathConverter()->FileSpecFromPath((fRoot + "/" + raw).c_str(), &r);
  ASSERT_EQ(r, kLumStoreSuccess);
  char16_t name[kNameBufferUnits];
  ASSERT_EQ(fileSpec->GetName(name), kLumStoreSuccess);
  // The name now sits in the caller's own buffer and is still usable after the specification is
  // gone.
  fileSpec->Release();
  IFileSpec* again = fStore->GetFileSpec(fDir, name, &r);
  ASSERT_EQ(r, kLumStoreSuccess);
  IOpenReadFile* file = fStore->OpenFileForReading(again, &r);
  ASSERT_EQ(r, kLumStoreSuccess);
  char data[5];
  EXPECT_EQ(file->GetReadStream()->ReadAt(0, 5, data), kLumStoreSuccess);
  EXPECT_EQ(std::string(data, 5), "bytes");
  file->Release();
  char path[kPathBufferBytes];
  EXPECT_EQ(fStore->GetPath(again, path), kLumStoreSuccess);
  // The path must match byte for byte, with the two invalid bytes restored.
  EXPECT_EQ(std::string(path), fRoot + "/" + raw);
  again->Release();
}

TEST_F(LumStoreTest, SplitPathAndNames) {
  WriteWhole(fRoot + "/a.b.wav", "");
  char16_t name[kNameBufferUnits];
  TResult r = 0;
  IDirSpec* dir = fStore->SplitPath((fRoot + "/a.b.wav").c_str(), name, &r);
  ASSERT_EQ(r, kLumStoreSuccess);
  EXPECT_EQ(std::u16string(name), u"a.b.wav");
  dir->Release();
  // In turn: a path that is not absolute, one without a last component, one in a folder that does
  // not exist, and an empty one. All four give the same code.
  for (const std::string& bad :
       {std::string("relative/x"), fRoot + "/", fRoot + "/missing/x", std::string("")}) {
    EXPECT_EQ(fStore->SplitPath(bad.c_str(), name, &r), nullptr) << bad;
    EXPECT_EQ(r, kLumStoreNotFound);
  }

  // The split is at the last dot, so "a.b.wav" gives "a.b" and ".wav". RemoveExtension must leave
  // the same base name as SplitFileName.
  const struct {
    const char16_t* name;
    const char16_t* base;
    const char16_t* extension;
  } cases[] = {{u"loop.aif", u"loop", u".aif"},
               {u"a.b.wav", u"a.b", u".wav"},
               {u"noext", u"noext", u""},
               {u".hidden", u".hidden", u""}};
  for (const auto& c : cases) {
    char16_t base[kNameBufferUnits], extension[kNameBufferUnits];
    ASSERT_EQ(fStore->SplitFileName(c.name, base, extension), kLumStoreSuccess);
    EXPECT_EQ(std::u16string(base), c.base);
    EXPECT_EQ(std::u16string(extension), c.extension);
    std::u16string buffer(c.name);
    // RemoveExtension works in a buffer of full size. Growing the string fills it with zeros,
    // which also end the name; the comparison below goes through c_str() to stop at the first of
    // them.
    buffer.resize(kNameBufferUnits);
    EXPECT_EQ(fStore->RemoveExtension(buffer.data()), kLumStoreSuccess);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.base);
  }
}

TEST_F(LumStoreTest, FileTypeByExtensionIgnoringCase) {
  WriteWhole(fRoot + "/LOOP.AIFF", "");
  TResult r = 0;
  IFileSpec* fileSpec = fStore->GetFileSpec(fDir, u"LOOP.AIFF", &r);
  ASSERT_EQ(r, kLumStoreSuccess);
  TFileTypeRecord aiff{u".aif;.aiff", 0};
  TFileTypeRecord wave{u".wav", 0};
  int flag = 0;
  // The upper-case ".AIFF" has to match the second entry of the list, so both the separator and
  // the case rule are tested.
  EXPECT_EQ(fStore->IsFileOfType(&aiff, fileSpec, &flag), kLumStoreSuccess);
  EXPECT_EQ(flag, 1);
  // The flag is still 1 from the call before, so the 0 below shows that a mismatch is written too.
  EXPECT_EQ(fStore->IsFileOfType(&wave, fileSpec, &flag), kLumStoreSuccess);
  EXPECT_EQ(flag, 0);
  fileSpec->Release();
}

TEST_F(LumStoreTest, ConfigurationFolderFollowsXDG) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied because a later setenv may invalidate the pointer from getenv. After that the old
  // pointers serve only to tell whether the variable was set.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  char path[kPathBufferBytes];
  TResult r = 0;

  ::setenv("XDG_CONFIG_HOME", (fRoot + "/xdg").c_str(), 1);
  // Not even the "xdg" folder exists yet, so all three levels have to be made.
  IDirSpec* dir = fStore->GetFolder(u"Maker", u"App", &r);
  ASSERT_EQ(r, kLumStoreSuccess);
  fStore->GetPathConverter()->PathFromDirSpec(path, dir);
  EXPECT_EQ(std::string(path), fRoot + "/xdg/Maker/App");
  dir->Release();

  // A relative XDG folder is not a valid setting; the home folder is used.
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  ::setenv("HOME", (fRoot + "/home").c_str(), 1);
  ::mkdir((fRoot + "/home").c_str(), 0755);
  // Only the home folder was made beforehand; ".config" and the two folders below it are missing.
  dir = fStore->GetFolder(u"Maker", u"App", &r);
  ASSERT_EQ(r, kLumStoreSuccess);
  fStore->GetPathConverter()->PathFromDirSpec(path, dir);
  EXPECT_EQ(std::string(path), fRoot + "/home/.config/Maker/App");
  dir->Release();
  // Folder names follow the same single-component rule as file names, so ".." cannot lead out of
  // the configuration folder.
  EXPECT_EQ(fStore->GetFolder(u"..", u"App", &r), nullptr);
  EXPECT_EQ(r, kLumStoreInvalidArgument);

  // A variable that was not set before is removed again, since an empty value is not the same as
  // none. Later tests in this process then see the environment they started with.
  if (oldXdg)
    ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  if (oldHome)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace
