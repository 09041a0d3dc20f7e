#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/files/tests/TestSupport.h"
#include "platform/system/LocaleNumbers.h"

using namespace NSLumStoreSupport;
using namespace NSFilesTest;

namespace {

class LumStoreSupportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion leaves SetUp at once, so an empty path does not reach the library.
    ASSERT_FALSE(fTemp.Path().empty());
    fFolder = CreateDirSpecFromPath(fTemp.Path());
  }
  CTempFolder fTemp;
  TDirSpecRef fFolder;
};

TEST_F(LumStoreSupportTest, LibraryResultsRaiseTheirExceptions) {
  fTemp.Write("short.bin", "abc");
  ::mkdir((fTemp.Path() + "/folder").c_str(), 0755);
  // An absent entry or one of the wrong kind is not found, while a malformed name or path is an
  // invalid argument. The name with a zero is built with its length, 7, so that the part after the
  // zero is really passed on. Only the read past the end names a target.
  const struct {
    const char* what;
    std::function<void()> call;
    std::int32_t failureCode;
    const char* target;
  } cases[] = {
      {"missing file", [&] { CreateFileSpecInDir(*fFolder, u"absent"); }, kNotFound, ""},
      {"folder as file", [&] { CreateFileSpecInDir(*fFolder, u"folder"); }, kNotFound, ""},
      {"file as folder", [&] { CreateSubDirSpec(*fFolder, u"short.bin"); }, kNotFound, ""},
      {"missing path", [&] { CreateDirSpecFromPath(fTemp.Path() + "/nowhere"); }, kNotFound, ""},
      {"relative path", [&] { CreateDirSpecFromPath("relative"); }, kStdInvalidArgument, ""},
      {"name with a slash", [&] { FileExistsInDir(*fFolder, u"a/b"); }, kStdInvalidArgument, ""},
      {"name with a zero", [&] { CreateFileForWriting(*fFolder, TUTF16String(u"ok\0../x", 7), 0, 0); },
       kStdInvalidArgument, ""},
      {"parent name", [&] { CreateFileForWriting(*fFolder, u"..", 0, 0); }, kStdInvalidArgument, ""},
      {"folder in the way", [&] { CreateFileForWriting(*fFolder, u"folder", 0, 0); }, kCreate, ""},
      {"read past the end",
       [&] {
         // The temporary specification is released at the end of this statement, so the read below
         // also relies on the open file not needing it any longer.
         COpenFile file(*CreateFileSpecInDir(*fFolder, u"short.bin"));
         char buffer[4];
         // The file holds three bytes, so a read of four from offset 0 runs one byte past its end.
         file.ReadAt(0, 4, buffer);
       },
       kStdRangeError, "file_handle"},
  };
  for (const auto& c : cases) {
    const TRaised raised = Raised(c.call);
    EXPECT_EQ(raised.failureCode, c.failureCode) << c.what;
    EXPECT_EQ(raised.targetType, c.target) << c.what;
  }
}

TEST_F(LumStoreSupportTest, ReadOnlyMediaRefuseWrites) {
  fTemp.Write("data.raw", "0123456789");
  const TFileSpecRef fileSpec = CreateFileSpecInDir(*fFolder, u"data.raw");
  COpenFile file(*fileSpec);
  COpenReadFileBridge bridge(OpenFileForReading(*fileSpec));
  // The casts give both entries one pointer type, without which the braced list could not be
  // deduced.
  for (NSCorvane::CMedia* media :
       {static_cast<NSCorvane::CMedia*>(&file), static_cast<NSCorvane::CMedia*>(&bridge)}) {
    EXPECT_EQ(media->GetSize(), 10);
    char buffer[3] = {};
    // Offset 7 with length 3 ends exactly at the size of 10, the furthest read that is still
    // allowed.
    media->ReadAt(7, 3, buffer);
    EXPECT_EQ(std::string(buffer, 3), "789");
    media->SetPosition(0);
    EXPECT_EQ(Raised([&] { media->Write(2, "xx"); }).failureCode, kStdException);
    // A refused write must not advance the position, or a caller could take it for a partial
    // success.
    EXPECT_EQ(media->GetPosition(), 0);
  }
  EXPECT_EQ(fTemp.Read("data.raw"), "0123456789");
}

TEST_F(LumStoreSupportTest, ExportThroughTheMediaBridge) {
  fTemp.Write("loop.mid", "previous");
  {
    // Built from a folder and a name, the location is tested before the export starts, while the
    // earlier file is still in place.
    const TFileLocation location(*fFolder, u"loop.mid");
    EXPECT_TRUE(location.Exists());
    const TWriteFileRef file =
        CreateFileForWriting(*location.GetFolder(), location.GetName(), 0, 0x4D696469u);
    {
      // The bridge only refers to the streams of the file, so the file has to outlive it; the
      // inner scope ends the bridge before the commit.
      CMediaBridge media(*file->GetReadStream(), *file->GetWriteStream());
      // The number goes out high byte first, which gives the letters MThd in the final check; with
      // the bytes 0 and 6 that makes six in all.
      media.WriteBigEndian32(0x4D546864);
      media.Write(2, "\0\6");
      EXPECT_EQ(media.GetSize(), 6);
      media.SetPosition(0);
      EXPECT_EQ(media.ReadBigEndian32(), 0x4D546864u);
      // The new bytes can already be read through the bridge, yet the file of that name keeps its
      // old content until the commit.
      EXPECT_EQ(fTemp.Read("loop.mid"), "previous");
    }
    CommitFile(*file);
  }
  // The explicit length is needed because the expected text contains a zero byte.
  EXPECT_EQ(fTemp.Read("loop.mid"), std::string("MThd\0\6", 6));
}

TEST_F(LumStoreSupportTest, FailedExportLeavesTheOldFile) {
  fTemp.Write("take.wav", "keep me");
  struct sigaction ignore {
  }, previous{};
  // Writing past the file size limit sends SIGXFSZ, which by default ends the process. With the
  // signal ignored, the write fails with an error that the library can report.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Lowers only the soft limit, so the saved value can be set again without special rights. The
  // block of 4096 bytes below exceeds these 1024.
  small.rlim_cur = 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // Raised catches the failure, so the limit and the signal handler, which apply to the whole
  // process, are restored before anything is checked.
  const TRaised raised = Raised([&] {
    const TWriteFileRef file = CreateFileForWriting(*fFolder, u"take.wav", 0, 0);
    CMediaBridge media(*file->GetReadStream(), *file->GetWriteStream());
    const std::string block(4096, 'x');
    media.Write(static_cast<std::int64_t>(block.size()), block.data());
    // Whether the failure shows at the write or only at the commit, the same code is expected.
    CommitFile(*file);
  });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(raised.failureCode, kWrite);
  // The file was released without a successful commit, so the earlier content must survive.
  EXPECT_EQ(fTemp.Read("take.wav"), "keep me");
}

TEST_F(LumStoreSupportTest, PathLocations) {
  fTemp.Write("song.aif", "x");
  const TFileLocation present(fTemp.Path() + "/song.aif");
  EXPECT_TRUE(present.Exists());
  EXPECT_EQ(present.GetName(), u"song.aif");
  EXPECT_EQ(CreatePathFromDirSpec(*present.GetFolder()), fTemp.Path());

  // The folder exists and only the file does not, so the path still splits and gives a name, as an
  // export to a new file needs.
  const TFileLocation absent(fTemp.Path() + "/new.aif");
  EXPECT_FALSE(absent.Exists());
  EXPECT_EQ(absent.GetName(), u"new.aif");

  // A path that cannot be split: no name, no folder, and no file.
  for (const std::string& path :
       {std::string("song.aif"), fTemp.Path() + "/", fTemp.Path() + "/gone/x.aif"}) {
    // The three paths are relative, without a name after the slash, and in a folder that does not
    // exist.
    const TFileLocation location(path);
    EXPECT_FALSE(location.Exists()) << path;
    // The two getters report the same bad path differently: the name as a plain exception, the
    // folder as not found.
    EXPECT_EQ(Raised([&] { location.GetName(); }).failureCode, kStdException) << path;
    EXPECT_EQ(Raised([&] { location.GetFolder(); }).failureCode, kNotFound) << path;
  }
}

TEST_F(LumStoreSupportTest, SpecificationsAndPathsAgree) {
  // The bytes C3 A4 are the UTF-8 form of U+00E4. Paths are UTF-8 and names UTF-16, so the checks
  // below cover the conversion both ways.
  const std::string path = fTemp.Write("L\xc3\xa4uft.L", "left");
  const TFileSpecRef file = CreateFileSpecFromPath(path);
  EXPECT_EQ(GetFileSpecName(*file), u"L\u00e4uft.L");
  EXPECT_EQ(CreatePathFromFileSpec(*file), path);
  EXPECT_EQ(GetFileSpecPath(*file), path);
  EXPECT_EQ(GetFileSpecSize(*file), 4);
  EXPECT_EQ(CreatePathFromDirSpec(*GetParentDirectory(*file)), fTemp.Path());
  EXPECT_EQ(SplitFileName(u"L\u00e4uft.L"), std::make_pair(TUTF16String(u"L\u00e4uft"), TUTF16String(u".L")));
  EXPECT_EQ(RemoveExtension(u"loop.ql2"), u"loop");
  EXPECT_TRUE(FileExistsInDir(*fFolder, u"L\u00e4uft.L"));
  // The entry exists but is a file, which does not count as a sub-folder.
  EXPECT_FALSE(SubDirExists(*fFolder, u"L\u00e4uft.L"));
}

TEST(ExtensionLists, EntriesCompareIgnoringCase) {
  // The comparison follows the user's collation; pin one in which case is
  // a secondary difference, so the result does not depend on the machine.
  NSLumSystem::SetUserLocale("en_US");
  const TFileTypeRecord& binary = GetBinaryDataFileType();
  EXPECT_TRUE(FileTypeListContains(binary, u".RAW"));
  // Whole entries are compared, so the beginning of ".raw" is no match.
  EXPECT_FALSE(FileTypeListContains(binary, u".ra"));
  // The trailing separator leaves an empty last piece, which an empty extension matches; the
  // binary list has no such piece.
  EXPECT_TRUE(FileTypeListContains(MakeFileTypeRecord(u".wav;", 0), u""));
  EXPECT_FALSE(FileTypeListContains(binary, u""));
  EXPECT_EQ(GetFirstExtension(MakeFileTypeRecord(u".aif;.aiff", 0)), u".aif");
  EXPECT_EQ(GetFirstExtension(MakeFileTypeRecord(u".wav", 0)), u".wav");
  EXPECT_EQ(SplitExtensionList(binary), (std::vector<TUTF16String>{u".bin", u".dat", u".raw"}));

  // Records match when they share a non-zero type or at least one extension. The last row shows
  // that two zero types do not count as equal.
  const struct {
    TFileTypeRecord a, b;
    bool match;
  } cases[] = {
      {MakeFileTypeRecord(u".aif", 0x41494646u), MakeFileTypeRecord(u".snd", 0x41494646u), true},
      {MakeFileTypeRecord(u".mid;.midi", 0), MakeFileTypeRecord(u".MIDI", 0), true},
      {MakeFileTypeRecord(u".wav", 0x57415645u), MakeFileTypeRecord(u".wav", 0x41494646u), true},
      {MakeFileTypeRecord(u".wav", 0x57415645u), MakeFileTypeRecord(u".aif", 0x41494646u), false},
      {MakeFileTypeRecord(u".aif", 0), MakeFileTypeRecord(u".snd", 0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(FileTypesMatch(c.a, c.b), c.match);

  // The list is cut to 1024 characters, and the type beside it must come through intact.
  const TFileTypeRecord longest = MakeFileTypeRecord(TUTF16String(1030, u'x'), 7);
  EXPECT_EQ(std::char_traits<char16_t>::length(longest.extensions), 1024u);
  EXPECT_EQ(longest.macFileType, 7u);
  NSLumSystem::SetUserLocale("");
}

// Counts the calls of the creator, which shows whether a failed open is tried again.
int gCreateCalls = 0;
NSLumStore::ILumStore* FailingCreate(const char*, NSLumStore::TResult* result) {
  ++gCreateCalls;
  *result = 5016;
  return nullptr;
}

TEST(LumStoreRoot, AFailedOpenIsReportedAndTriedAgain) {
  // A root made by an earlier test would be handed out again without a call to the new creator.
  ReleaseLumStore();
  SetLumStoreCreator(&FailingCreate);
  gCreateCalls = 0;
  // The second round shows that a failure is not remembered: the creator runs once more and the
  // same exception comes back.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    try {
      GetLumStore();
      ADD_FAILURE() << "no failure raised";
    } catch (const NSVorlith::XOpen& e) {
      EXPECT_STREQ(e.what(), "Failed to open File support library");
      EXPECT_TRUE(NSVorlith::CExceptionBodyRef(e).HasTargetObjectType("dll"));
    }
    EXPECT_EQ(gCreateCalls, attempt);
  }
  SetLumStoreCreator(nullptr);
  NSLumStore::ILumStore& root = GetLumStore();
  // A successful open is kept, so both calls refer to one object.
  EXPECT_EQ(&GetLumStore(), &root);
}

}  // namespace

// A library in which every operation fails with one result, while still
// handing out objects and filling its buffers, so that a caller who does not
// test the result takes the failure for success.
namespace failing {

constexpr NSLumStore::TResult kFailure = 5010;  // XLocked
// Objects made by Made and not yet released; each case must bring it back to 0.
int gAlive = 0;

template <class T>
T* Made() {
  ++gAlive;
  return new T;
}

class CDir final : public NSLumStore::IDirSpec {
 public:
  // Deletes the object, so only those made on the heap by Made may be released. The instances that
  // the tests keep on the stack must not be.
  void Release() override {
    --gAlive;
    delete this;
  }
  // Hands out a live object along with the failure; the caller has to release it as well as raise.
  NSLumStore::IDirSpec* Clone(NSLumStore::TResult* result) override {
    *result = kFailure;
    return Made<CDir>();
  }
};

class CFile final : public NSLumStore::IFileSpec {
 public:
  void Release() override {
    --gAlive;
    delete this;
  }
  NSLumStore::TResult GetName(char16_t* name) override {
    // Six characters are the five letters and the terminator, so a caller that ignores the result
    // gets a believable name.
    std::char_traits<char16_t>::copy(name, u"wrong", 6);
    return kFailure;
  }
  NSLumStore::IFileSpec* Clone(NSLumStore::TResult* result) override {
    *result = kFailure;
    return Made<CFile>();
  }
};

// One object plays both the reading and the writing side. The size of 1 looks valid, so only the
// result tells of the failure.
class CStreams final : public NSLumStore::IReadStream, public NSLumStore::IWriteStream {
 public:
  NSLumStore::TResult ReadAt(std::int64_t, std::int64_t, void*) override { return kFailure; }
  NSLumStore::TResult WriteAt(std::int64_t, std::int64_t, const void*) override { return kFailure; }
  NSLumStore::TResult GetSize(std::int64_t* size) override {
    *size = 1;
    return kFailure;
  }
};

class COpen final : public NSLumStore::IOpenReadFile {
 public:
  void Release() override {
    --gAlive;
    delete this;
  }
  // The stream is a member and lives as long as the file, so it is neither counted nor released by
  // itself.
  NSLumStore::IReadStream* GetReadStream() override { return &fStreams; }
  NSLumStore::TResult GetSize(std::int64_t* size) override {
    *size = 1;
    return kFailure;
  }
  CStreams fStreams;
};

class CWrite final : public NSLumStore::IWriteFile {
 public:
  void Release() override {
    --gAlive;
    delete this;
  }
  NSLumStore::IReadStream* GetReadStream() override { return &fStreams; }
  NSLumStore::IWriteStream* GetWriteStream() override { return &fStreams; }
  NSLumStore::TResult Commit() override { return kFailure; }
  CStreams fStreams;
};

class CConverter final : public NSLumStore::IPathConverter {
 public:
  NSLumStore::IDirSpec* DirSpecFromPath(const char*, NSLumStore::TResult* result) override {
    *result = kFailure;
    return Made<CDir>();
  }
  NSLumStore::TResult PathFromDirSpec(char* path, NSLumStore::IDirSpec*) override {
    // Leaves a well-formed path in the buffer, which would pass for an answer if the result went
    // untested.
    std::strcpy(path, "/");
    return kFailure;
  }
  NSLumStore::IFileSpec* FileSpecFromPath(const char*, NSLumStore::TResult* result) override {
    *result = kFailure;
    return Made<CFile>();
  }
  NSLumStore::TResult PathFromFileSpec(char* path, NSLumStore::IFileSpec*) override {
    std::strcpy(path, "/x");
    return kFailure;
  }
};

// The root of the failing library. Its operations hand out counted objects or set flags that look
// like success; the class is left open so that the store further down can change two of them.
class CStore : public NSLumStore::ILumStore {
 public:
  // The root is a static object, so releasing the library must not delete it.
  void Release() override {}
  NSLumStore::IDirSpec* SplitPath(const char*, char16_t* name, NSLumStore::TResult* result) override {
    name[0] = 0;
    *result = kFailure;
    return Made<CDir>();
  }
  NSLumStore::TResult GetPath(NSLumStore::IFileSpec*, char* path) override {
    path[0] = 0;
    return kFailure;
  }
  NSLumStore::TResult IsFileOfType(const NSLumStore::TFileTypeRecord*, NSLumStore::IFileSpec*,
                                   int* flag) override {
    *flag = 1;
    return kFailure;
  }
  NSLumStore::IOpenReadFile* OpenFileForReading(NSLumStore::IFileSpec*,
                                                NSLumStore::TResult* result) override {
    *result = kFailure;
    return Made<COpen>();
  }
  NSLumStore::IWriteFile* CreateFileForWriting(NSLumStore::IDirSpec*, const char16_t*, std::uint32_t,
                                               std::uint32_t, NSLumStore::TResult* result) override {
    *result = kFailure;
    return Made<CWrite>();
  }
  // The name stays as it was, so an ignored failure would return it with its extension.
  NSLumStore::TResult RemoveExtension(char16_t*) override { return kFailure; }
  NSLumStore::TResult SplitFileName(const char16_t*, char16_t* base, char16_t* extension) override {
    base[0] = extension[0] = 0;
    return kFailure;
  }
  NSLumStore::TResult FileExists(NSLumStore::IDirSpec*, const char16_t*, int* flag) override {
    *flag = 1;
    return kFailure;
  }
  NSLumStore::TResult DirectoryExists(NSLumStore::IDirSpec*, const char16_t*, int* flag) override {
    *flag = 1;
    return kFailure;
  }
  NSLumStore::IFileSpec* GetFileSpec(NSLumStore::IDirSpec*, const char16_t*,
                                     NSLumStore::TResult* result) override {
    *result = kFailure;
    return Made<CFile>();
  }
  NSLumStore::IDirSpec* GetSubDirSpec(NSLumStore::IDirSpec*, const char16_t*,
                                      NSLumStore::TResult* result) override {
    *result = kFailure;
    return Made<CDir>();
  }
  NSLumStore::TResult GetFileSize(NSLumStore::IFileSpec*, std::int64_t* size) override {
    *size = 1;
    return kFailure;
  }
  NSLumStore::IDirSpec* GetParentDirectory(NSLumStore::IFileSpec*, NSLumStore::TResult* result) override {
    *result = kFailure;
    return Made<CDir>();
  }
  NSLumStore::IDirSpec* GetFolder(const char16_t*, const char16_t*, NSLumStore::TResult* result) override {
    *result = kFailure;
    return Made<CDir>();
  }
  // The converter belongs to the store, so handing it out does not change the count.
  NSLumStore::IPathConverter* GetPathConverter() override { return &fConverter; }

 private:
  CConverter fConverter;
};

CStore gStore;

NSLumStore::ILumStore* Create(const char*, NSLumStore::TResult* result) {
  *result = 5000;
  return &gStore;
}

}  // namespace failing

TEST(LumStoreFailures, EveryResultOtherThanSuccessRaises) {
  ReleaseLumStore();
  SetLumStoreCreator(&failing::Create);
  // These live on the stack and bypass Made, so they do not enter the count; the wrappers borrow
  // them by reference.
  failing::CDir dir;
  failing::CFile file;
  failing::CWrite writeFile;
  failing::CStreams streams;
  const TFileTypeRecord type = MakeFileTypeRecord(u".wav", 0);
  // A location built from a folder clones it and so fails in its constructor, while one built from
  // a path fails only when it is asked for something.
  const struct {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"dir from path", [&] { CreateDirSpecFromPath("/"); }},
      {"file from path", [&] { CreateFileSpecFromPath("/x"); }},
      {"path of a dir", [&] { CreatePathFromDirSpec(dir); }},
      {"path of a file", [&] { CreatePathFromFileSpec(file); }},
      {"name of a file", [&] { GetFileSpecName(file); }},
      {"recorded path", [&] { GetFileSpecPath(file); }},
      {"size", [&] { GetFileSpecSize(file); }},
      {"parent", [&] { GetParentDirectory(file); }},
      {"type", [&] { IsFileOfType(type, file); }},
      {"file exists", [&] { FileExistsInDir(dir, u"a"); }},
      {"folder exists", [&] { SubDirExists(dir, u"a"); }},
      {"file spec", [&] { CreateFileSpecInDir(dir, u"a"); }},
      {"sub-folder spec", [&] { CreateSubDirSpec(dir, u"a"); }},
      {"split name", [&] { SplitFileName(u"a.b"); }},
      {"remove extension", [&] { RemoveExtension(u"a.b"); }},
      {"open", [&] { OpenFileForReading(file); }},
      {"create", [&] { CreateFileForWriting(dir, u"a", 0, 0); }},
      {"commit", [&] { CommitFile(writeFile); }},
      {"configuration folder", [&] { GetConfigurationFolder(u"Maker", u"App"); }},
      {"folder location", [&] { TFileLocation(dir, u"a"); }},
      {"path location's folder", [&] { TFileLocation("/a").GetFolder(); }},
      {"path location's name", [&] { TFileLocation("/a").GetName(); }},
      {"path location exists", [&] { TFileLocation("/a").Exists(); }},
      {"open file", [&] { COpenFile opened(file); }},
      {"bridge read",
       [&] {
         char b;
         CMediaBridge(streams, streams).ReadAt(0, 1, &b);
       }},
      {"bridge write", [&] { CMediaBridge(streams, streams).Write(1, "x"); }},
      {"bridge size", [&] { CMediaBridge(streams, streams).GetSize(); }},
      {"read bridge read",
       [&] {
         char b;
         // The adopted reference owns the file and releases it together with the temporary bridge,
         // so the count returns to 0 even though the read raises.
         COpenReadFileBridge(AdoptOpenReadFile(failing::Made<failing::COpen>())).ReadAt(0, 1, &b);
       }},
      {"read bridge size",
       [&] { COpenReadFileBridge(AdoptOpenReadFile(failing::Made<failing::COpen>())).GetSize(); }},
  };
  for (const auto& c : cases) {
    // One code fits every row, because the library has a single failure result and each wrapper
    // must map it unchanged.
    EXPECT_EQ(Raised(c.call).failureCode, kLocked) << c.what;
    // What the library handed out with its failure is released again.
    EXPECT_EQ(failing::gAlive, 0) << c.what;
    // Set back after a leak, so that one faulty row does not make the later ones fail too.
    failing::gAlive = 0;
  }
  ReleaseLumStore();
  SetLumStoreCreator(nullptr);
}

// A library that answers success without handing out the object: a broken
// invariant of the library, never an object to go on with.
namespace objectless {

// Keeps the failing operations except for two, which claim success and return null.
class CStore final : public failing::CStore {
 public:
  NSLumStore::IDirSpec* SplitPath(const char*, char16_t* name, NSLumStore::TResult* result) override {
    // A usable name leaves the missing folder as the only thing wrong with the answer.
    name[0] = u'a';
    name[1] = 0;
    *result = 5000;
    return nullptr;
  }
  NSLumStore::IOpenReadFile* OpenFileForReading(NSLumStore::IFileSpec*,
                                                NSLumStore::TResult* result) override {
    *result = 5000;
    return nullptr;
  }
};

CStore gStore;

NSLumStore::ILumStore* Create(const char*, NSLumStore::TResult* result) {
  *result = 5000;
  return &gStore;
}

}  // namespace objectless

TEST(LumStoreFailures, SuccessWithoutAnObjectIsABrokenInvariant) {
  constexpr std::int32_t kInvariantCorrupt = 15;
  ReleaseLumStore();
  SetLumStoreCreator(&objectless::Create);
  failing::CFile file;
  // The first row goes through OpenFileForReading and the other two through SplitPath, the two
  // operations changed above.
  const struct {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"open file", [&] { COpenFile opened(file); }},
      {"path location exists", [&] { TFileLocation("/a").Exists(); }},
      {"path location's folder", [&] { TFileLocation("/a").GetFolder(); }},
  };
  // No count is checked here, since these operations hand out nothing that could leak.
  for (const auto& c : cases) EXPECT_EQ(Raised(c.call).failureCode, kInvariantCorrupt) << c.what;
  ReleaseLumStore();
  SetLumStoreCreator(nullptr);
}
