#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/files/tests/TestSupport.h"
#include "platform/system/LocaleNumbers.h"

using namespace NSLumStoreSupport;
using namespace NSFilesTest;

namespace {

class LumStoreSupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(fTemp.Path().empty());
        fFolder = CreateDirSpecFromPath(fTemp.Path());
    }
    CTempFolder fTemp;
    TDirSpecRef fFolder;
};

TEST_F(LumStoreSupportTest, LibraryResultsRaiseTheirExceptions) {
    fTemp.Write("short.bin", "abc");
    ::mkdir((fTemp.Path() + "/folder").c_str(), 0755);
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
             COpenFile file(*CreateFileSpecInDir(*fFolder, u"short.bin"));
             char buffer[4];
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
    for (NSCorvane::CMedia* media : {static_cast<NSCorvane::CMedia*>(&file), static_cast<NSCorvane::CMedia*>(&bridge)}) {
        EXPECT_EQ(media->GetSize(), 10);
        char buffer[3] = {};
        media->ReadAt(7, 3, buffer);
        EXPECT_EQ(std::string(buffer, 3), "789");
        media->SetPosition(0);
        EXPECT_EQ(Raised([&] { media->Write(2, "xx"); }).failureCode, kStdException);
        EXPECT_EQ(media->GetPosition(), 0);
    }
    EXPECT_EQ(fTemp.Read("data.raw"), "0123456789");
}

TEST_F(LumStoreSupportTest, ExportThroughTheMediaBridge) {
    fTemp.Write("loop.mid", "previous");
    {
        const TFileLocation location(*fFolder, u"loop.mid");
        EXPECT_TRUE(location.Exists());
        const TWriteFileRef file = CreateFileForWriting(*location.GetFolder(), location.GetName(), 0, 0x4D696469u);
        {
            CMediaBridge media(*file->GetReadStream(), *file->GetWriteStream());
            media.WriteBigEndian32(0x4D546864);
            media.Write(2, "\0\6");
            EXPECT_EQ(media.GetSize(), 6);
            media.SetPosition(0);
            EXPECT_EQ(media.ReadBigEndian32(), 0x4D546864u);
            EXPECT_EQ(fTemp.Read("loop.mid"), "previous");
        }
        CommitFile(*file);
    }
    EXPECT_EQ(fTemp.Read("loop.mid"), std::string("MThd\0\6", 6));
}

TEST_F(LumStoreSupportTest, FailedExportLeavesTheOldFile) {
    fTemp.Write("take.wav", "keep me");
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const TRaised raised = Raised([&] {
        const TWriteFileRef file = CreateFileForWriting(*fFolder, u"take.wav", 0, 0);
        CMediaBridge media(*file->GetReadStream(), *file->GetWriteStream());
        const std::string block(4096, 'x');
        media.Write(static_cast<std::int64_t>(block.size()), block.data());
        CommitFile(*file);
    });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(raised.failureCode, kWrite);
    EXPECT_EQ(fTemp.Read("take.wav"), "keep me");
}

TEST_F(LumStoreSupportTest, PathLocations) {
    fTemp.Write("song.aif", "x");
    const TFileLocation present(fTemp.Path() + "/song.aif");
    EXPECT_TRUE(present.Exists());
    EXPECT_EQ(present.GetName(), u"song.aif");
    EXPECT_EQ(CreatePathFromDirSpec(*present.GetFolder()), fTemp.Path());

    const TFileLocation absent(fTemp.Path() + "/new.aif");
    EXPECT_FALSE(absent.Exists());
    EXPECT_EQ(absent.GetName(), u"new.aif");

    // A path that cannot be split: no name, no folder, and no file.
    for (const std::string& path : {std::string("song.aif"), fTemp.Path() + "/", fTemp.Path() + "/gone/x.aif"}) {
        const TFileLocation location(path);
        EXPECT_FALSE(location.Exists()) << path;
        EXPECT_EQ(Raised([&] { location.GetName(); }).failureCode, kStdException) << path;
        EXPECT_EQ(Raised([&] { location.GetFolder(); }).failureCode, kNotFound) << path;
    }
}

TEST_F(LumStoreSupportTest, SpecificationsAndPathsAgree) {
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
    EXPECT_FALSE(SubDirExists(*fFolder, u"L\u00e4uft.L"));
}

TEST(ExtensionLists, EntriesCompareIgnoringCase) {
    // The comparison follows the user's collation; pin one in which case is
    // a secondary difference, so the result does not depend on the machine.
    NSLumSystem::SetUserLocale("en_US");
    const TFileTypeRecord& binary = GetBinaryDataFileType();
    EXPECT_TRUE(FileTypeListContains(binary, u".RAW"));
    EXPECT_FALSE(FileTypeListContains(binary, u".ra"));
    EXPECT_TRUE(FileTypeListContains(MakeFileTypeRecord(u".wav;", 0), u""));
    EXPECT_FALSE(FileTypeListContains(binary, u""));
    EXPECT_EQ(GetFirstExtension(MakeFileTypeRecord(u".aif;.aiff", 0)), u".aif");
    EXPECT_EQ(GetFirstExtension(MakeFileTypeRecord(u".wav", 0)), u".wav");
    EXPECT_EQ(SplitExtensionList(binary), (std::vector<TUTF16String>{u".bin", u".dat", u".raw"}));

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
    for (const auto& c : cases)
        EXPECT_EQ(FileTypesMatch(c.a, c.b), c.match);

    const TFileTypeRecord longest = MakeFileTypeRecord(TUTF16String(1030, u'x'), 7);
    EXPECT_EQ(std::char_traits<char16_t>::length(longest.extensions), 1024u);
    EXPECT_EQ(longest.macFileType, 7u);
    NSLumSystem::SetUserLocale("");
}

int gCreateCalls = 0;
NSLumStore::ILumStore* FailingCreate(const char*, NSLumStore::TResult* result) {
    ++gCreateCalls;
    *result = 5016;
    return nullptr;
}

TEST(LumStoreRoot, AFailedOpenIsReportedAndTriedAgain) {
    ReleaseLumStore();
    SetLumStoreCreator(&FailingCreate);
    gCreateCalls = 0;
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
    EXPECT_EQ(&GetLumStore(), &root);
}

} // namespace
