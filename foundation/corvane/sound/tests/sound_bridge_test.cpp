// The bridges between media and the WAVE and AIFF libraries: the byte
// callbacks' result codes, the library object's life, the format record as
// TSoundFormatInfo (against stand-in libraries that report any record), the
// tempo chunk, and whole files through the real libraries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/sound/LumAiffUtils.h"
#include "foundation/corvane/sound/LumWaveUtils.h"
#include "foundation/tempomap/TempoMap.h"
#include "foundation/vorlith/Vorlith.h"

namespace {

using NSCorvane::COwnedMemoryMedia;

// A medium whose every access fails with what the test sets up.
class CFailingMedia final : public NSCorvane::CMedia {
 public:
  // The callback has to throw. If it returned, the access would end normally, the reader would
  // report 991 and the buffer would stay untouched.
  explicit CFailingMedia(std::function<void()> fail) : fFail(std::move(fail)) {}
  void DoReadAt(std::int64_t, std::int64_t, void*) override { fFail(); }
  void DoWriteAt(std::int64_t, std::int64_t, const void*) override { fFail(); }
  // The size is the one call that does not fail. The tests' accesses of at most 4 bytes at offset
  // 0 lie well within these 100 bytes, so what fails them is the callback.
  std::int64_t DoGetSize() override { return 100; }

 private:
  std::function<void()> fFail;
};

// Counts the reads that reach it.
class CCountingMedia final : public NSCorvane::CMedia {
 public:
  // Leaves the destination unwritten, so a test may look at the count but not at the buffer.
  void DoReadAt(std::int64_t, std::int64_t, void*) override { ++reads; }
  void DoWriteAt(std::int64_t, std::int64_t, const void*) override {}
  std::int64_t DoGetSize() override { return 10; }
  int reads = 0;
};

// Raises the pair that CurrentExceptionToCode looks for: a std::range_error whose exception body
// names "file_handle" as its target object. The same range_error without that name goes through
// TranslateException and gets a packed code instead of 999.
[[noreturn]] void RaiseFileHandleRange() {
  NSVorlith::RaiseException(NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody())
                                .SetException(std::range_error(""))
                                .SetTargetObjectType("file_handle"));
}

// Builds a new reader for each call, so no state passes from one check to the next. The template
// argument picks the bridge, whose traits supply the code for a null medium.
template <class TReader>
std::int32_t ReadWith(NSCorvane::CMedia* media, std::int64_t offset, std::int64_t length, void* destination) {
  TReader reader(media);
  return reader.Read(offset, length, destination);
}

// Not a result code but a mark in the failure table: the row expects no fixed number, only that
// the code turns back into the exception it came from.
constexpr std::int32_t kPacked = -1;

TEST(SoundBridgeByteReader, ResultCodes) {
  COwnedMemoryMedia media(std::int64_t(5), "abcde");
  char buffer[8] = {};
  // The two bridges differ only in the code for a missing medium.
  EXPECT_EQ(ReadWith<NSLumWaveUtils::CCMediaByteReader>(nullptr, 0, 1, buffer), 994);
  EXPECT_EQ(ReadWith<NSLumAiffUtils::CCMediaByteReader>(nullptr, 0, 1, buffer), 996);

  using CReader = NSLumWaveUtils::CCMediaByteReader;
  // Negative offset, negative length and null destination are refused before the medium is
  // touched, so these three give 993 and not a read error.
  EXPECT_EQ(ReadWith<CReader>(&media, -1, 1, buffer), 993);
  EXPECT_EQ(ReadWith<CReader>(&media, 0, -1, buffer), 993);
  EXPECT_EQ(ReadWith<CReader>(&media, 0, 1, nullptr), 993);
  // Offset 1 and length 3 in "abcde" cover the bytes at 1, 2 and 3, hence "bcd". The read further
  // down from 3 for 3 bytes would end at 6, one past the 5 bytes there are.
  EXPECT_EQ(ReadWith<CReader>(&media, 1, 3, buffer), 991);
  EXPECT_EQ(std::string(buffer, 3), "bcd");
  // A read outside a memory medium is an XRead.
  EXPECT_EQ(ReadWith<CReader>(&media, 3, 3, buffer), 997);

  // A length of zero succeeds before SetPosition and Read are reached. The counter proves that,
  // since a medium that was asked would also have answered without an error.
  CCountingMedia counting;
  EXPECT_EQ(ReadWith<CReader>(&counting, 0, 0, buffer), 991);
  EXPECT_EQ(ReadWith<NSLumAiffUtils::CCMediaByteReader>(&counting, 0, 0, buffer), 991);
  EXPECT_EQ(counting.reads, 0);

  // Each row throws from inside DoReadAt and gives the code that both bridges must return for it.
  // The first two rows throw the same standard type and differ only in the target object name.
  struct {
    const char* what;
    std::function<void()> fail;
    std::int32_t expected;
  } failures[] = {
      {"past the end of a file-system file", [] { RaiseFileHandleRange(); }, 999},
      {"a range error of another kind", [] { throw std::range_error("x"); }, kPacked},
      {"a format violation", [] { NSVorlith::RaiseWithMessage<NSVorlith::XFormatViolation>(""); }, 999},
      {"out of memory", [] { throw std::bad_alloc(); }, 992},
      {"not a standard exception", [] { throw 42; }, 1002},
  };
  for (const auto& f : failures) {
    CFailingMedia failing(f.fail);
    // Both bridges read through the same failing medium, which shows that the mapping of
    // exceptions is shared and that only the code for a missing medium depends on the traits.
    const std::int32_t wave = ReadWith<CReader>(&failing, 0, 4, buffer);
    const std::int32_t aiff = ReadWith<NSLumAiffUtils::CCMediaByteReader>(&failing, 0, 4, buffer);
    if (f.expected == kPacked) {
      // Failures the table does not name travel packed, and come back as
      // the same class.
      EXPECT_GE(wave, 100000) << f.what;
      // The round trip matters here: the code returned by the callback goes through the library as
      // a plain integer and must raise the original class on the other side.
      EXPECT_THROW(NSLumWaveUtils::ThrowIfLumWaveError(wave), std::range_error);
      EXPECT_THROW(NSLumAiffUtils::ThrowIfLumAiffError(aiff), std::range_error);
    } else {
      EXPECT_EQ(wave, f.expected) << f.what;
      EXPECT_EQ(aiff, f.expected) << f.what;
    }
  }

  // The size query has no result code to return, so a reader without a medium answers 0 rather
  // than 994.
  EXPECT_EQ(CReader(&media).GetMediaSize(), 5);
  EXPECT_EQ(CReader(nullptr).GetMediaSize(), 0);
}

TEST(SoundBridgeByteReader, ReadPastTheEndOfARealFileIs999) {
  // The process id in the name keeps two test processes running at once from sharing, and
  // deleting, one file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("sound_bridge_" + std::to_string(::getpid()) + ".bin");
  // The stream is a temporary, destroyed at the end of this statement. The ten bytes are therefore
  // flushed and the file closed before COpenFile opens it.
  std::ofstream(path, std::ios::binary) << "0123456789";
  {
    // The inner scope ends the life of the open file before the path is removed below.
    NSLumStoreSupport::TFileSpecRef spec = NSLumStoreSupport::CreateFileSpecFromPath(path.string());
    NSLumStoreSupport::COpenFile file(*spec);
    char buffer[16] = {};
    // The file holds 10 bytes. Offset 8 with length 2 ends exactly at 10 and succeeds, length 4
    // would end at 12, and offset 11 already starts past the end; the last two both give 999.
    EXPECT_EQ(ReadWith<NSLumWaveUtils::CCMediaByteReader>(&file, 8, 2, buffer), 991);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(ReadWith<NSLumWaveUtils::CCMediaByteReader>(&file, 8, 4, buffer), 999);
    EXPECT_EQ(ReadWith<NSLumAiffUtils::CCMediaByteReader>(&file, 11, 1, buffer), 999);
  }
  std::filesystem::remove(path);
}

// Follows the written end through a series of writes. It goes from 0 to 4 to 6; the refused write
// at 7 leaves it there, and the rewrite of bytes 1 and 2 ends at 3, which is below 6 and so does
// not move it.
TEST(SoundBridgeByteWriter, AppendsRewritesAndRefusesGaps) {
  COwnedMemoryMedia media;
  NSLumWaveUtils::CCMediaByteWriter writer(&media);
  EXPECT_EQ(writer.Write(0, 4, "abcd"), 991);
  EXPECT_EQ(writer.Write(4, 2, "ef"), 991);  // at the written end: appends
  EXPECT_EQ(writer.Write(7, 1, "x"), 993);   // one past it: a gap
  EXPECT_EQ(writer.Write(1, 2, "XY"), 991);  // rewrites, the end stays
  EXPECT_EQ(writer.GetWrittenEnd(), 6);
  EXPECT_EQ(media.GetSize(), 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(media.GetData()), 6), "aXYdef");
  EXPECT_EQ(writer.Write(-1, 1, "x"), 993);
  EXPECT_EQ(writer.Write(0, -1, "x"), 993);
  EXPECT_EQ(writer.Write(0, 1, nullptr), 993);
  // Offset 6 equals the written end, so it is no gap, and a zero length succeeds without writing.
  // The size read next is still 6.
  EXPECT_EQ(writer.Write(6, 0, "x"), 991);
  std::int64_t size = -1;
  EXPECT_EQ(writer.GetSize(&size), 991);
  EXPECT_EQ(size, 6);
  EXPECT_EQ(writer.GetSize(nullptr), 993);

  // A missing medium is checked before the arguments, and each bridge reports it with its own
  // code, for writing and for the size alike.
  NSLumWaveUtils::CCMediaByteWriter noWave(nullptr);
  NSLumAiffUtils::CCMediaByteWriter noAiff(nullptr);
  EXPECT_EQ(noWave.Write(0, 1, "x"), 994);
  EXPECT_EQ(noAiff.Write(0, 1, "x"), 996);
  EXPECT_EQ(noWave.GetSize(&size), 994);
  EXPECT_EQ(noAiff.GetSize(&size), 996);

  // WriteMedia moves the written end only after the write has returned. A failed write of 3 bytes
  // at 0 leaves it at 0, so the same write can be repeated, while a write at 3 would count as a
  // gap.
  CFailingMedia failing([] { NSVorlith::RaiseWithMessage<NSVorlith::XWrite>(""); });
  NSLumAiffUtils::CCMediaByteWriter failingWriter(&failing);
  EXPECT_EQ(failingWriter.Write(0, 3, "abc"), 998);
  EXPECT_EQ(failingWriter.GetWrittenEnd(), 0);
  // A read past the end has no code of its own for writers: it travels
  // packed like any failure the table does not name.
  CFailingMedia pastEnd([] { RaiseFileHandleRange(); });
  // WriteMedia passes false for withReadPastEnd, so the exception that gives readers 999 goes
  // through TranslateException here and must still come back as a std::range_error.
  NSLumWaveUtils::CCMediaByteWriter pastEndWriter(&pastEnd);
  const std::int32_t code = pastEndWriter.Write(0, 3, "abc");
  EXPECT_NE(code, 999);
  EXPECT_THROW(NSLumWaveUtils::ThrowIfLumWaveError(code), std::range_error);
  CFailingMedia throwsInt([] { throw 42; });
  NSLumWaveUtils::CCMediaByteWriter intWriter(&throwsInt);
  EXPECT_EQ(intWriter.Write(0, 3, "abc"), 1002);
}

// --- stand-in libraries --------------------------------------------------------

// What a stand-in library does, shared by the WAVE and the AIFF one.
struct TScript {
  // The code and the object are set separately, so that a test can pair a failure with an object
  // or a success with none. The defaults describe a library that works.
  std::int32_t createResult = 991;
  bool createObject = true;
  // Counts the calls of both factories together, failed ones included.
  int creations = 0;
  // Creation, SetOption and Release in the order they happen, for both libraries. The tests
  // compare the whole list, so an additional call fails them too.
  std::vector<std::string> calls;
  std::int32_t openResult = 991;
  bool openGivesReader = true;
  int readersReleased = 0;
  // Copied byte for byte over the library's format record, so the thirteen numbers must stand in
  // the order of its fields, as listed at TConversion.
  std::int32_t format[13] = {};
  // Stays at -1 until OpenReader is called, then holds the size the bridge passed.
  std::int64_t byteCount = -1;
};
TScript gScript;

#define SNIPORA_TEST_FAKE_LIBRARY(NS, Root, Create)                                                     \
  namespace Fake##Root {                                                                                \
    struct CReader final : NS::ISoundReader {                                                           \
      NS::TResult ReadFrames(std::int64_t, float*, std::int32_t) override { return 991; }               \
      void Release() override {                                                                         \
        ++gScript.readersReleased;                                                                      \
        delete this;                                                                                    \
      }                                                                                                 \
    };                                                                                                  \
    struct CRoot final : NS::Root {                                                                     \
      void Release() override {                                                                         \
        gScript.calls.push_back("Release");                                                             \
        delete this;                                                                                    \
      }                                                                                                 \
      NS::TResult SetOption(std::int32_t option) override {                                             \
        gScript.calls.push_back("SetOption " + std::to_string(option));                                 \
        return 991;                                                                                     \
      }                                                                                                 \
      NS::ISoundReader* OpenReader(NS::IByteReader*, std::int64_t byteCount, NS::TFormatRecord* format, \
                                   NS::TChunkLocator*, NS::TResult* result) override {                  \
        gScript.byteCount = byteCount;                                                                  \
        std::memcpy(format, gScript.format, sizeof gScript.format);                                     \
        *result = gScript.openResult;                                                                   \
        return gScript.openGivesReader ? new CReader : nullptr;                                         \
      }                                                                                                 \
      NS::ISoundWriter* OpenWriter(NS::IByteWriter*, const NS::TFormatRecord*, const NS::TTempoChunk*,  \
                                   NS::TResult* result) override {                                      \
        *result = 1001;                                                                                 \
        return nullptr;                                                                                 \
      }                                                                                                 \
    };                                                                                                  \
    NS::Root* Create(const char* name, NS::TResult* result) {                                           \
      ++gScript.creations;                                                                              \
      gScript.calls.push_back(std::string("Create ") + name);                                           \
      *result = gScript.createResult;                                                                   \
      return gScript.createObject ? new CRoot : nullptr;                                                \
    }                                                                                                   \
  }

// The expansions give FakeILumWave and FakeILumAiff, whose factories the fixture installs.
SNIPORA_TEST_FAKE_LIBRARY(NSLumWave, ILumWave, CreateFakeWave)
SNIPORA_TEST_FAKE_LIBRARY(NSLumAiff, ILumAiff, CreateFakeAiff)

class SoundBridgeWithStandIn : public testing::Test {
 protected:
  void SetUp() override {
    gScript = TScript{};
    NSLumWaveUtils::ReleaseLumWave();
    NSLumAiffUtils::ReleaseLumAiff();
    NSLumWaveUtils::SetLumWaveCreator(&FakeILumWave::CreateFakeWave);
    NSLumAiffUtils::SetLumAiffCreator(&FakeILumAiff::CreateFakeAiff);
  }
  void TearDown() override {
    NSLumWaveUtils::ReleaseLumWave();
    NSLumAiffUtils::ReleaseLumAiff();
    NSLumWaveUtils::SetLumWaveCreator(nullptr);
    NSLumAiffUtils::SetLumAiffCreator(nullptr);
  }
};

// The first use creates the object, later uses return the same pointer, and release sets the slot
// back to null. Each library has a slot of its own.
TEST_F(SoundBridgeWithStandIn, LibraryObjectLivesFromFirstUseToRelease) {
  NSLumWave::ILumWave* first = &NSLumWaveUtils::GetLumWave();
  EXPECT_EQ(&NSLumWaveUtils::GetLumWave(), first);
  EXPECT_EQ(gScript.creations, 1);
  NSLumWaveUtils::ReleaseLumWave();
  NSLumWaveUtils::ReleaseLumWave();  // nothing left to release
  // The exact list shows that SetOption(0) comes before Release and that the second ReleaseLumWave
  // made no call.
  EXPECT_EQ(gScript.calls, (std::vector<std::string>{"Create ILumWave", "SetOption 0", "Release"}));

  gScript.calls.clear();
  NSLumAiffUtils::GetLumAiff();
  NSLumAiffUtils::ReleaseLumAiff();
  EXPECT_EQ(gScript.calls, (std::vector<std::string>{"Create ILumAiff", "SetOption 0", "Release"}));
}

TEST_F(SoundBridgeWithStandIn, FailedCreationRaisesAndIsTriedAgain) {
  // createObject is still true, so the factory reports 992 and also hands back an object.
  // GetLibrary has to release that object before it raises.
  gScript.createResult = 992;
  EXPECT_THROW(NSLumWaveUtils::GetLumWave(), std::bad_alloc);
  // The object the library made along with its failure is released at once.
  EXPECT_EQ(gScript.calls, (std::vector<std::string>{"Create ILumWave", "SetOption 0", "Release"}));
  // Now there is a failure and no object. ReleaseLibrary returns at once on the null slot, and
  // 1001 is raised as an unsupported format.
  gScript.createObject = false;
  gScript.createResult = 1001;
  EXPECT_THROW(NSLumAiffUtils::GetLumAiff(), NSVorlith::XUnsupportedFormat);
  // Success without an object is no success.
  gScript.createResult = 991;
  // GetLibrary replaces 991 without an object by the bridge's code for a missing object, which is
  // 994 for WAVE and is raised as XInvariantCorrupt.
  EXPECT_THROW(NSLumWaveUtils::GetLumWave(), NSVorlith::XInvariantCorrupt);
  gScript.createObject = true;
  NSLumWaveUtils::GetLumWave();
  // Three failures and one success. Each failure left the slot null, so each following call
  // reached a factory again.
  EXPECT_EQ(gScript.creations, 4);
}

TEST_F(SoundBridgeWithStandIn, OpenFailuresRaiseAndReleaseTheReader) {
  COwnedMemoryMedia media(std::int64_t(7), "1234567");
  // A record that converts without an error, so the exceptions expected below come from openResult
  // and not from the conversion.
  std::int32_t sixteenBits[13] = {2, 16, 44100, 10, 42, 99, 0, 0, 0, 60, 0, 0, 127};
  std::memcpy(gScript.format, sixteenBits, sizeof sixteenBits);
  gScript.openResult = 999;
  TSoundFormatInfo info;
  EXPECT_THROW(NSLumWaveUtils::GetWaveFileInfo(media, info), NSVorlith::XFormatViolation);
  // The library returned a reader along with the failure 999. ReadFileInfo holds it in a
  // unique_ptr before checking the result, so unwinding releases it.
  EXPECT_EQ(gScript.readersReleased, 1);
  EXPECT_EQ(gScript.byteCount, 7);
  gScript.openResult = 1001;
  EXPECT_THROW(NSLumAiffUtils::GetAiffFileInfo(media, info), NSVorlith::XUnsupportedFormat);
  EXPECT_EQ(gScript.readersReleased, 2);
  gScript.openResult = 991;
  NSLumWaveUtils::GetWaveFileInfo(media, info);
  // The reader is released after success as well, because the bridge needs only the record and the
  // locator.
  EXPECT_EQ(gScript.readersReleased, 3);
  // With no reader and the failure 997 there is nothing to release, and the error still reaches
  // the caller.
  gScript.openGivesReader = false;
  gScript.openResult = 997;
  EXPECT_THROW(NSLumWaveUtils::GetWaveFileInfo(media, info), NSVorlith::XRead);
}

// One record as a library might report it, with the loop fields expected after conversion. The
// other expected values are taken straight from the record.
struct TConversion {
  const char* what;
  std::int32_t record[13];  // channels, bits, rate, frames, kind, direction, start, end, present, root,
                            // detune, low, high
  std::int32_t loopMode, alternating, loopStart, loopEnd;
};

TEST_F(SoundBridgeWithStandIn, FormatRecordBecomesSoundFormatInfo) {
  // The expected modes are 13 for no loop, 14 for a marked region and 15 for a forward loop. Start
  // -5 and end 5000 in a file of 1000 frames become 0 and 1000. Points 2000 and 3000 both become
  // 1000, which leaves an empty loop, so mode and points are cleared. An unknown kind gives mode
  // 13 but keeps its points 10 and 900, because only an empty or reversed range clears them.
  const TConversion cases[] = {
      {"no loop", {1, 16, 44100, 1000, 42, 99, 0, 0, 0, 60, 0, 0, 127}, 13, 0, 0, 0},
      {"loop", {2, 24, 48000, 1000, 44, 99, 10, 900, 1, 61, 5, 1, 120}, 15, 0, 10, 900},
      {"alternating loop", {2, 24, 48000, 1000, 44, 100, 10, 900, 1, 61, 5, 1, 120}, 15, 1, 10, 900},
      {"marked region", {1, 8, 8000, 1000, 43, 99, 10, 900, 1, 60, 0, 0, 127}, 14, 0, 10, 900},
      {"unknown kind is no loop", {1, 8, 8000, 1000, 7, 99, 10, 900, 1, 60, 0, 0, 127}, 13, 0, 10, 900},
      {"loop points outside the file",
       {1, 20, 8000, 1000, 44, 99, -5, 5000, 1, 60, 0, 0, 127},
       15,
       0,
       0,
       1000},
      {"reversed loop is dropped", {1, 22, 8000, 1000, 44, 99, 600, 500, 1, 60, 0, 0, 127}, 13, 0, 0, 0},
      {"empty loop is dropped", {1, 16, 8000, 1000, 44, 99, 500, 500, 1, 60, 0, 0, 127}, 13, 0, 0, 0},
      {"loop entirely past the end", {1, 16, 8000, 1000, 44, 99, 2000, 3000, 1, 60, 0, 0, 127}, 13, 0, 0, 0},
  };
  COwnedMemoryMedia media;
  for (const auto& c : cases) {
    std::memcpy(gScript.format, c.record, sizeof c.record);
    TSoundFormatInfo wave, aiff;
    NSLumWaveUtils::GetWaveFileInfo(media, wave);
    NSLumAiffUtils::GetAiffFileInfo(media, aiff);
    // Both bridges convert through the same template, so one set of expectations holds for both
    // results.
    for (const TSoundFormatInfo& info : {wave, aiff}) {
      EXPECT_EQ(info.fChannels, c.record[0]) << c.what;
      EXPECT_EQ(info.fBitsPerSample, c.record[1]) << c.what;
      EXPECT_EQ(info.fSampleRate, c.record[2]) << c.what;
      EXPECT_EQ(info.fFrameCount, c.record[3]) << c.what;
      EXPECT_EQ(info.fInstrument.fLoopMode, c.loopMode) << c.what;
      EXPECT_EQ(info.fInstrument.fAlternating, c.alternating) << c.what;
      EXPECT_EQ(info.fInstrument.fLoopStart, c.loopStart) << c.what;
      EXPECT_EQ(info.fInstrument.fLoopEnd, c.loopEnd) << c.what;
      // The record has a single field for this, and it sets both flags. Note and key values are
      // copied even when it is zero, as the first row shows.
      EXPECT_EQ(info.fInstrument.fBaseNotePresent, c.record[8] != 0) << c.what;
      EXPECT_EQ(info.fInstrument.fKeyRangePresent, c.record[8] != 0) << c.what;
      EXPECT_EQ(info.fInstrument.fBaseNote, c.record[9]) << c.what;
      EXPECT_EQ(info.fInstrument.fDetune, c.record[10]) << c.what;
      EXPECT_EQ(info.fInstrument.fLowNote, c.record[11]) << c.what;
      EXPECT_EQ(info.fInstrument.fHighNote, c.record[12]) << c.what;
    }
  }
}

TEST_F(SoundBridgeWithStandIn, BitDepthsOutsideTheListAreUnsupported) {
  COwnedMemoryMedia media;
  TSoundFormatInfo info;
  // Zero and a negative depth are refused like any other number outside the list; the sign is not
  // dropped to make 16 out of -16.
  for (std::int32_t bits : {0, 12, 32, -16}) {
    std::int32_t record[13] = {1, bits, 44100, 10, 42, 99, 0, 0, 0, 60, 0, 0, 127};
    std::memcpy(gScript.format, record, sizeof record);
    EXPECT_THROW(NSLumWaveUtils::GetWaveFileInfo(media, info), NSVorlith::XUnsupportedFormat) << bits;
    EXPECT_THROW(NSLumAiffUtils::GetAiffFileInfo(media, info), NSVorlith::XUnsupportedFormat) << bits;
  }
  // The AIFF library's other code for 16-bit data; the WAVE library has none.
  std::int32_t record[13] = {1, 0x2A63824, 44100, 10, 42, 99, 0, 0, 0, 60, 0, 0, 127};
  // The same record goes to both bridges. AIFF reports the alternate code as plain 16 bits, while
  // for WAVE it is just another unlisted depth.
  std::memcpy(gScript.format, record, sizeof record);
  NSLumAiffUtils::GetAiffFileInfo(media, info);
  EXPECT_EQ(info.fBitsPerSample, 16);
  EXPECT_THROW(NSLumWaveUtils::GetWaveFileInfo(media, info), NSVorlith::XUnsupportedFormat);
}

// --- tempo chunk -----------------------------------------------------------------

const std::vector<std::uint8_t> kBlob120 = {'T', 'E', 'M', 'P', 'O', 'M', 'A', 'P', 0, 1, 0, 0, 0,    0,
                                            0,   0,   0,   0,   0,   1,   0,   0,   0, 0, 0, 1, 0xD4, 0xC0};

TEST(SoundBridgeTempoChunk, HoldsTheBlobUntilFreed) {
  const NSTempoMap::CTempoMap map(120000, 44100);
  NSLumWave::TTempoChunk wave{};
  NSLumWaveUtils::CreateTempoChunk(map, 0, wave);
  // Stops the test on a wrong size, since the next line reads that many bytes from the chunk.
  ASSERT_EQ(wave.size, 28);
  EXPECT_EQ(std::vector<std::uint8_t>(wave.data, wave.data + wave.size), kBlob120);
  // Freeing also clears the pointer and the size, so the record no longer refers to the buffer it
  // owned.
  NSLumWaveUtils::FreeTempoChunk(wave);
  EXPECT_EQ(wave.data, nullptr);
  EXPECT_EQ(wave.size, 0);

  NSLumAiff::TTempoChunk aiff{};
  NSLumAiffUtils::CreateTempoChunk(map, 0, aiff);
  // The AIFF chunk carries an id besides the data, and freeing it resets that to 0 too.
  EXPECT_EQ(aiff.chunkId, 0x514E5470u);  // "QNTp"
  EXPECT_EQ(std::vector<std::uint8_t>(aiff.data, aiff.data + aiff.size), kBlob120);
  NSLumAiffUtils::FreeTempoChunk(aiff);
  EXPECT_EQ(aiff.data, nullptr);
  EXPECT_EQ(aiff.size, 0);
  EXPECT_EQ(aiff.chunkId, 0u);
}

// --- whole files through the real libraries ------------------------------------

// Writes the way the exports do: 1024-frame blocks, loop over the whole file,
// root key 60, the tempo chunk of 120 BPM.
template <class TRoot, class TFormat, class TWriterBytes, class TTempo, class FCreate, class FFree>
void WriteLikeAnExport(TRoot& library, NSCorvane::CMedia& media, std::int32_t bits, std::int32_t frames,
                       FCreate createTempo, FFree freeTempo) {
  // Starts from zeros, so the fields not set below, such as the detune and the low key, are 0 in
  // the file.
  TFormat f{};
  f.channels = 2;
  f.bitsPerSample = bits;
  f.sampleRate = 44100;
  // 44 is read back as a forward loop, and 99 as not alternating, since only 100 sets that flag.
  f.loopKind = 44;
  f.loopDirection = 99;
  f.loopStartFrame = 0;
  f.loopEndFrame = frames;
  f.instrumentPresent = 1;
  f.rootKey = 60;
  f.highKey = 127;
  TTempo tempo{};
  createTempo(NSTempoMap::CTempoMap(120000, 44100), 0, tempo);
  // The writer works through this object and the tempo data, so both stay alive until the writer
  // has finished and been released.
  TWriterBytes bytes(&media);
  std::int32_t result = 991;
  auto* writer = library.OpenWriter(&bytes, &f, &tempo, &result);
  // A failed ASSERT returns from this function alone, which is why it returns void; the calling
  // test goes on.
  ASSERT_EQ(result, 991);
  std::vector<float> block(2 * 1024);
  for (std::int32_t at = 0; at < frames; at += 1024) {
    // The last block is shorter: for 3000 frames the blocks hold 1024, 1024 and 952, for 2500 they
    // hold 1024, 1024 and 452.
    const std::int32_t n = std::min(1024, frames - at);
    // A rising ramp that runs on across blocks, because at * 2 is the number of samples already
    // written. The remainder keeps each value between -15000 * 256 and 14999 * 256.
    for (std::int32_t i = 0; i < 2 * n; ++i) block[size_t(i)] = float((at * 2 + i) % 30000 - 15000) * 256;
    ASSERT_EQ(writer->WriteFrames(n, block.data()), 991);
  }
  ASSERT_EQ(writer->Finish(), 991);
  writer->Release();
  freeTempo(tempo);
}

// No creator is set here, so GetLibrary uses the real factories. The two files differ in depth and
// length, which keeps a mix-up between them from passing unnoticed.
TEST(SoundBridgeRealLibraries, ExportedFilesReadBackThroughTheBridges) {
  COwnedMemoryMedia wave;
  WriteLikeAnExport<NSLumWave::ILumWave, NSLumWave::TFormatRecord, NSLumWaveUtils::CCMediaByteWriter,
                    NSLumWave::TTempoChunk>(NSLumWaveUtils::GetLumWave(), wave, 24, 3000,
                                            NSLumWaveUtils::CreateTempoChunk, NSLumWaveUtils::FreeTempoChunk);
  COwnedMemoryMedia aiff;
  WriteLikeAnExport<NSLumAiff::ILumAiff, NSLumAiff::TFormatRecord, NSLumAiffUtils::CCMediaByteWriter,
                    NSLumAiff::TTempoChunk>(NSLumAiffUtils::GetLumAiff(), aiff, 16, 2500,
                                            NSLumAiffUtils::CreateTempoChunk, NSLumAiffUtils::FreeTempoChunk);

  TSoundFormatInfo info;
  NSLumWaveUtils::GetWaveFileInfo(wave, info);
  EXPECT_EQ(info.fChannels, 2);
  EXPECT_EQ(info.fBitsPerSample, 24);
  EXPECT_EQ(info.fSampleRate, 44100);
  EXPECT_EQ(info.fFrameCount, 3000);
  EXPECT_EQ(info.fInstrument.fLoopMode, kSoundLoopForward);
  EXPECT_EQ(info.fInstrument.fLoopEnd, 3000);
  EXPECT_TRUE(info.fInstrument.fBaseNotePresent);
  EXPECT_EQ(info.fInstrument.fBaseNote, 60);

  NSLumWave::TFormatRecord format{};
  NSLumWave::TChunkLocator locator{};
  NSLumWaveUtils::ReadWaveFileInfo(wave, format, locator);
  // The locator gives the place of the tempo data in the file as offset and length. The length is
  // asserted first because the comparison below reads 28 bytes from that offset.
  ASSERT_EQ(locator.length, 28u);
  EXPECT_EQ(std::vector<std::uint8_t>(wave.GetData() + locator.offset, wave.GetData() + locator.offset + 28),
            kBlob120);

  NSLumAiffUtils::GetAiffFileInfo(aiff, info);
  EXPECT_EQ(info.fBitsPerSample, 16);
  EXPECT_EQ(info.fFrameCount, 2500);
  EXPECT_EQ(info.fInstrument.fLoopMode, kSoundLoopForward);
  EXPECT_EQ(info.fInstrument.fLoopStart, 0);
  EXPECT_EQ(info.fInstrument.fLoopEnd, 2500);
  EXPECT_EQ(info.fInstrument.fHighNote, 127);
  NSLumAiff::TFormatRecord aiffFormat{};
  NSLumAiff::TChunkLocator aiffLocator{};
  NSLumAiffUtils::ReadAiffFileInfo(aiff, aiffFormat, aiffLocator);
  EXPECT_EQ(aiffLocator.chunkId, 0x514E5470u);
  ASSERT_EQ(aiffLocator.length, 28u);
  EXPECT_EQ(std::vector<std::uint8_t>(aiff.GetData() + aiffLocator.offset,
                                      aiff.GetData() + aiffLocator.offset + 28),
            kBlob120);

  // Cut short, each file is a format violation; another kind of file is
  // unsupported.
  COwnedMemoryMedia shortWave(wave.GetSize() - 1, wave.GetData());
  // One byte missing at the end is enough for WAVE to be refused; the AIFF copy below lacks two.
  EXPECT_THROW(NSLumWaveUtils::GetWaveFileInfo(shortWave, info), NSVorlith::XFormatViolation);
  COwnedMemoryMedia shortAiff(aiff.GetSize() - 2, aiff.GetData());
  EXPECT_THROW(NSLumAiffUtils::GetAiffFileInfo(shortAiff, info), NSVorlith::XFormatViolation);
  // Each intact file is given to the other bridge. The error must be the unsupported format, so
  // that a caller can tell a foreign file from a damaged one.
  EXPECT_THROW(NSLumWaveUtils::GetWaveFileInfo(aiff, info), NSVorlith::XUnsupportedFormat);
  EXPECT_THROW(NSLumAiffUtils::GetAiffFileInfo(wave, info), NSVorlith::XUnsupportedFormat);

  // The library objects belong to the process, not to this test, so they are released by hand.
  NSLumWaveUtils::ReleaseLumWave();
  NSLumAiffUtils::ReleaseLumAiff();
}

}  // namespace
