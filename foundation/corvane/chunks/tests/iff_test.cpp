// Chunk framing, reading checks and the level stacks of the chunk layer.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/corvane/chunks/IFF.h"
#include "foundation/corvane/chunks/tests/ChunkTestSupport.h"
#include "foundation/vorlith/Vorlith.h"

using namespace NSCorvane;
using NSChunkTest::Bytes;
using NSChunkTest::MediaBytes;
using NSChunkTest::MediaFrom;

namespace {

constexpr uint32_t kHEAD = MakeFourCharCode("HEAD");

// The 8-byte header and 3 data bytes end at 11, so one zero follows and the medium stands at 12.
// The size field still says 3: a pad byte is never counted in its own chunk.
TEST(IFFWriter2, PlainChunkBigEndianIsPaddedAfterOddData) {
  COwnedMemoryMedia media(0);
  CIFFWriter2 writer(media, kIFFBigEndianSizes);
  const TIFFChunkInfo chunk = writer.BeginChunk(kHEAD);
  EXPECT_EQ(chunk.GetKind(), kIFFPlainChunk);
  EXPECT_EQ(chunk.GetStartPosition(), 0);
  const uint8_t data[3] = {7, 8, 9};
  media.Write(3, data);
  // The caller states the data length here; BeginChunk has written a header whose size is not
  // final yet.
  writer.EndChunk(chunk, 3);
  EXPECT_EQ(MediaBytes(media), Bytes({0x48, 0x45, 0x41, 0x44, 0, 0, 0, 3, 7, 8, 9, 0}));
  EXPECT_EQ(media.GetPosition(), 12);
}

// The size field is 0x10 = 16: 4 bytes of group type, 8 of the inner header and 4 of data. The 8
// bytes of the RIFF header itself stay out of it.
TEST(IFFWriter2, RIFFGroupSizeIsLittleEndianAndCountsTheType) {
  COwnedMemoryMedia media(0);
  CRIFFWriter2 writer(media);
  const TIFFChunkInfo riff = writer.OpenRIFF(MakeFourCharCode("sfbk"));
  EXPECT_EQ(riff.GetKind(), kIFFRIFFChunk);
  EXPECT_EQ(riff.GetGroupID(), kRIFFID);
  const uint8_t data[4] = {1, 2, 3, 4};
  // The result counts the header too, 8 + 4 = 12, so results can be summed to get the length of
  // the enclosing group.
  EXPECT_EQ(writer.WriteChunk(MakeFourCharCode("abcd"), 4, data), 12);
  // For a group the caller passes the length after the type; the writer adds the 4 type bytes,
  // which turns 12 into 16.
  writer.EndChunk(riff, 12);
  const std::vector<uint8_t> bytes = MediaBytes(media);
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12),
            Bytes({'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 's', 'f', 'b', 'k'}));
  EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 20), Bytes({'a', 'b', 'c', 'd', 4, 0, 0, 0}));
}

// A length of 0 still gives size 4, because the type belongs to the size of a group even when it
// holds no chunks.
TEST(IFFWriter2, EmptyCatHasSizeFour) {
  COwnedMemoryMedia media(0);
  CIFFWriter2 writer(media, kIFFBigEndianSizes);
  writer.EndChunk(writer.BeginCat(MakeFourCharCode("PREF")), 0);
  EXPECT_EQ(MediaBytes(media), Bytes({'C', 'A', 'T', ' ', 0, 0, 0, 4, 'P', 'R', 'E', 'F'}));
}

// Padding depends on where the chunk ends in the medium and not on whether its data length is odd:
// 1 + 8 + 3 = 12 is already even. A writer that looked at the length alone would add a thirteenth
// byte.
TEST(IFFWriter2, ChunkAtOddStartWithOddDataGetsNoPad) {
  COwnedMemoryMedia media(0);
  media.WriteByte(0xEE);
  CIFFWriter2 writer(media, kIFFBigEndianSizes);
  const uint8_t data[3] = {1, 2, 3};
  EXPECT_EQ(writer.WriteChunk(kHEAD, 3, data), 11);
  EXPECT_EQ(media.GetSize(), 12);
}

TEST(IFFWriter2, ChildWriterLeavesTheParentAfterTheChunk) {
  COwnedMemoryMedia media(0);
  CIFFWriter2 top(media, kIFFBigEndianSizes);
  const TIFFChunkInfo form = top.BeginForm(MakeFourCharCode("TEST"));
  {
    // The child sees the inside of the group as a medium of its own, with position 0 just after
    // the 12-byte group header. Its chunk takes 8 + 1 bytes and a pad, hence 10 in the child and
    // 12 + 10 = 22 in the parent.
    CIFFWriter2 child(top, form);
    const uint8_t data[1] = {5};
    child.WriteChunk(kHEAD, 1, data);
    EXPECT_EQ(child.GetMedia().GetPosition(), 10);
  }
  EXPECT_EQ(media.GetPosition(), 22);
  // 22 - 12 = 10 bytes lie after the type, and the type brings the size field to 14. The child has
  // gone out of scope by then, so the medium already has its full length.
  top.EndChunk(form, media.GetSize() - 12);
  EXPECT_EQ(MediaBytes(media), Bytes({'F', 'O', 'R', 'M', 0,   0, 0, 14, 'T', 'E', 'S',
                                      'T', 'H', 'E', 'A', 'D', 0, 0, 0,  1,   5,   0}));
}

// A group header is 12 bytes because it includes the type, and the type is taken off the data
// size: 7 - 4 = 3. A group size of 3 cannot even hold the type, so asking for its data size throws
// instead of giving -1.
TEST(IFFChunkInfo, HeaderAndDataSizes) {
  EXPECT_EQ(TIFFChunkInfo(kIFFPlainChunk, 0, kHEAD, 0, 7).GetHeaderSize(), 8);
  EXPECT_EQ(TIFFChunkInfo(kIFFPlainChunk, 0, kHEAD, 0, 7).GetDataSize(), 7);
  EXPECT_EQ(TIFFChunkInfo(kIFFListChunk, 0, kHEAD, 0, 7).GetHeaderSize(), 12);
  EXPECT_EQ(TIFFChunkInfo(kIFFListChunk, 0, kHEAD, 0, 7).GetDataSize(), 3);
  EXPECT_THROW(TIFFChunkInfo(kIFFFormChunk, 0, kHEAD, 0, 3).GetDataSize(), NSVorlith::XFormatViolation);
  EXPECT_THROW(TIFFChunkInfo(kIFFNoChunk, 0, 0, 0, 0).GetHeaderSize(), std::exception);
}

// A header of one chunk with the given id bytes and data size, followed by
// that many data bytes.
std::vector<uint8_t> ChunkImage(std::vector<uint8_t> id, uint32_t size, uint32_t dataBytes) {
  // The declared size and the number of data bytes are separate arguments, so a test can make a
  // header that promises more than follows. No pad byte is added; callers that put another chunk
  // after odd data must do that themselves.
  std::vector<uint8_t> bytes = id;
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(size >> shift));
  // The filler 0x55 differs from a zero pad, so a read that slips onto the pad shows up in a
  // comparison.
  bytes.resize(bytes.size() + dataBytes, 0x55);
  return bytes;
}

struct THeaderCase {
  const char* name;
  std::vector<uint8_t> id;
  bool accepted;
};

// Spaces are accepted at the end of an id but not in first place, and control bytes and bytes
// above 0x7E are refused.
TEST(IFFReader2, ChunkIdCharacters) {
  const THeaderCase cases[] = {
      {"plain", {'H', 'E', 'A', 'D'}, true},
      {"space in the last places", {'E', 'Q', ' ', ' '}, true},
      {"control byte in the third place", {'H', 'E', 0x01, 'D'}, false},
      {"space first", {' ', 'E', 'A', 'D'}, false},
      {"byte above 0x7E", {'H', 0x80, 'A', 'D'}, false},
  };
  for (const THeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Size and data agree at 2 bytes, so the id is the only thing that can make the reader throw.
    COwnedMemoryMedia media = MediaFrom(ChunkImage(c.id, 2, 2));
    CIFFReader2 reader(media, kIFFBigEndianSizes);
    TIFFChunkInfo found;
    if (c.accepted)
      EXPECT_TRUE(reader.FindFirstChunk(found));
    else
      EXPECT_THROW(reader.FindFirstChunk(found), NSVorlith::XFormatViolation);
  }
}

TEST(IFFReader2, ShortHeadersAndOversizedChunksAreFormatViolations) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"size passes the end", ChunkImage({'H', 'E', 'A', 'D'}, 5, 4)},
      {"group without room for its type", {'L', 'I', 'S', 'T', 0, 0, 0, 0}},
      {"group type with a control byte", {'L', 'I', 'S', 'T', 0, 0, 0, 4, 'a', 'b', 0x02, 'c'}},
  };
  // The first case promises 5 bytes where 4 remain. The second has size 0, too small for a group
  // type. The third has room for the type, but the type must pass the same character check as an
  // id.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    COwnedMemoryMedia media = MediaFrom(c.bytes);
    CIFFReader2 reader(media, kIFFBigEndianSizes);
    TIFFChunkInfo found;
    EXPECT_THROW(reader.FindFirstChunk(found), NSVorlith::XFormatViolation);
  }
  // Seven bytes cannot hold an 8-byte header. The reader takes that as having no chunk and returns
  // false, where a complete header with bad contents throws.
  COwnedMemoryMedia tiny = MediaFrom({'H', 'E', 'A', 'D', 0, 0, 0});
  CIFFReader2 reader(tiny, kIFFBigEndianSizes);
  TIFFChunkInfo found;
  EXPECT_FALSE(reader.FindFirstChunk(found));
}

// The image places ODD at 0, with data up to 11 and a pad; LIST at 12, taking 8 + 6 bytes; and
// LAST at 26, ending at 35. The last chunk has odd data and no pad after it, which the reader must
// accept at the end of the medium.
TEST(IFFReader2, FindsChunksAndGroupsAcrossPadBytes) {
  std::vector<uint8_t> bytes = ChunkImage({'O', 'D', 'D', ' '}, 3, 3);
  bytes.push_back(0);  // pad
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 0, 0, 0, 6, 'T', 'Y', 'P', 'E', 'A', 'B'};
  bytes.insert(bytes.end(), list.begin(), list.end());
  const std::vector<uint8_t> last = ChunkImage({'L', 'A', 'S', 'T'}, 1, 1);
  bytes.insert(bytes.end(), last.begin(), last.end());
  COwnedMemoryMedia media = MediaFrom(bytes);
  CIFFReader2 reader(media, kIFFBigEndianSizes);

  TIFFChunkInfo first;
  ASSERT_TRUE(reader.FindFirstChunk(first));
  TIFFChunkInfo next;
  ASSERT_TRUE(reader.FindNextChunk(first, next));
  EXPECT_EQ(next.GetStartPosition(), 12);
  EXPECT_EQ(next.GetKind(), kIFFListChunk);
  // For a group the id that is compared is its type, TYPE, and not the LIST that opens the header.
  EXPECT_TRUE(next.HasID(MakeFourCharCode("TYPE")));
  EXPECT_EQ(next.GetDataSize(), 2);

  TIFFChunkInfo found;
  // The same id is looked up by kind: a list of type TYPE is invisible to a search for plain
  // chunks or forms.
  EXPECT_TRUE(reader.FindList(MakeFourCharCode("TYPE"), found));
  EXPECT_FALSE(reader.FindChunk(MakeFourCharCode("TYPE"), found));
  EXPECT_FALSE(reader.FindForm(MakeFourCharCode("TYPE"), found));
  ASSERT_TRUE(reader.FindChunk(MakeFourCharCode("LAST"), found));
  EXPECT_EQ(found.GetStartPosition(), 26);

  // Counting walks the headers and so moves the medium; it must put the position back, here to an
  // arbitrary 5 that no header starts at.
  media.SetPosition(5);
  EXPECT_EQ(reader.CountChunks(), 3);
  EXPECT_EQ(media.GetPosition(), 5);

  uint8_t data[3] = {};
  ASSERT_TRUE(reader.FindChunk(MakeFourCharCode("ODD "), found));
  reader.ReadChunkData(found, data);
  EXPECT_EQ(Bytes(data, data + 3), Bytes({0x55, 0x55, 0x55}));
  // Reading leaves the medium right after the data, 8 + 3 = 11, with the pad byte not skipped.
  // Code that goes on from here must not assume the next chunk starts at this position.
  EXPECT_EQ(media.GetPosition(), 11);

  // The window is limited to the data of one chunk, so a read of 2 bytes from a 1-byte chunk
  // throws. An id that is not there gives a null pointer, which callers must test.
  std::unique_ptr<CPartialMedia> window = reader.OpenChunkMedia(MakeFourCharCode("LAST"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetSize(), 1);
  EXPECT_THROW(window->ReadAt(0, 2, data), NSVorlith::XRead);
  EXPECT_EQ(reader.OpenChunkMedia(MakeFourCharCode("NONE")), nullptr);
}

// This reader does not treat RIFF as a group, so the type WAVE counts as data and the size stays
// at the full 4. The size bytes 4, 0, 0, 0 give 4 only when read as little-endian.
TEST(IFFReader2, RIFFHeaderReadsAsPlainChunkWithLittleEndianSize) {
  COwnedMemoryMedia media = MediaFrom({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
  CIFFReader2 reader(media, kIFFLittleEndianSizes);
  TIFFChunkInfo found;
  ASSERT_TRUE(reader.FindFirstChunk(found));
  EXPECT_EQ(found.GetKind(), kIFFPlainChunk);
  EXPECT_TRUE(found.HasID(kRIFFID));
  EXPECT_EQ(found.GetSize(), 4);
}

// Each level is patched as it is left. HEAD takes 8 + 5 bytes and a pad, GNRL 8 + 2, and the group
// type 4, so the outer size is 14 + 10 + 4 = 28.
TEST(IFFFileWriter, NestedLevelsRoundTripThroughTheFileReader) {
  COwnedMemoryMedia media(0);
  {
    CIFFFileWriter writer(media, kIFFBigEndianSizes);
    writer.EnterCat(MakeFourCharCode("PREF"));
    writer.EnterChunk(kHEAD);
    writer.GetMedia().WriteBigEndian32(0x01020304);
    writer.GetMedia().WriteByte(5);
    writer.LeaveChunk();
    writer.EnterChunk(MakeFourCharCode("GNRL"));
    writer.GetMedia().WriteBigEndian16(0x0607);
    writer.LeaveChunk();
    writer.LeaveChunk();
    // The three levels entered are closed, and one more call has nothing to close.
    EXPECT_THROW(writer.LeaveChunk(), NSVorlith::XIllegalCallSequence);
  }
  EXPECT_EQ(MediaBytes(media),
            Bytes({'C', 'A', 'T', ' ', 0, 0, 0, 28, 'P', 'R', 'E', 'F', 'H', 'E', 'A', 'D', 0, 0,
                   0,   5,   1,   2,   3, 4, 5, 0,  'G', 'N', 'R', 'L', 0,   0,   0,   2,   6, 7}));

  CIFFFileReader reader(media, kIFFBigEndianSizes);
  EXPECT_THROW(reader.GetCurrentChunk(), NSVorlith::XIllegalCallSequence);
  // A failed entry must leave the level stack as it was; the next call enters PREF from the same
  // top level.
  EXPECT_THROW(reader.EnterCatOrThrow(MakeFourCharCode("NOPE")), NSVorlith::XFormatViolation);
  reader.EnterCatOrThrow(MakeFourCharCode("PREF"));
  // The group size 28 less the 4 type bytes.
  EXPECT_EQ(reader.GetChunkDataSize(), 24);
  EXPECT_EQ(reader.CountChunks(), 2);
  EXPECT_THROW(reader.EnterChunkOrThrow(MakeFourCharCode("AUDI")), NSVorlith::XFormatViolation);
  // Entry by id searches the whole group, so GNRL is reached without entering HEAD before it.
  reader.EnterChunkOrThrow(MakeFourCharCode("GNRL"));
  EXPECT_EQ(reader.GetMedia().ReadBigEndian16(), 0x0607u);
  reader.LeaveChunk();

  std::vector<uint32_t> ids;
  // The walk starts again at the first chunk, wherever the earlier search by id had ended.
  ASSERT_TRUE(reader.EnterFirstChunk());
  do {
    ids.push_back(reader.GetCurrentChunk().GetID());
  } while (reader.EnterNextChunk());
  EXPECT_EQ(ids, std::vector<uint32_t>({kHEAD, MakeFourCharCode("GNRL")}));
  // Back at the level that holds the chunks: the group itself.
  EXPECT_TRUE(reader.GetCurrentChunk().HasID(MakeFourCharCode("PREF")));
  reader.LeaveChunk();
  EXPECT_THROW(reader.LeaveChunk(), NSVorlith::XIllegalCallSequence);
}

// HEAD must be closed before the group, because its pad byte counts in the outer size: 4 + 8 + 1 +
// 1 = 14. Closing the group first would miss that byte.
TEST(IFFFileWriter, DestructorPatchesEveryOpenLevelInnermostFirst) {
  COwnedMemoryMedia media(0);
  {
    CIFFFileWriter writer(media, kIFFBigEndianSizes);
    writer.EnterCat(MakeFourCharCode("PREF"));
    writer.EnterChunk(kHEAD);
    writer.GetMedia().WriteByte(9);
  }
  EXPECT_EQ(MediaBytes(media), Bytes({'C', 'A', 'T', ' ', 0,   0, 0, 14, 'P', 'R', 'E',
                                      'F', 'H', 'E', 'A', 'D', 0, 0, 0,  1,   9,   0}));
}

// ---------------------------------------------------------------- first generation

TEST(IFFWriter, PlaceholderUntilEndAndPadding) {
  COwnedMemoryMedia media(0);
  CIFFWriter writer(media);
  writer.BeginChunk(kHEAD);
  // Until EndChunk the size field holds a fixed placeholder, so a chunk that was never ended can
  // be told from an empty one.
  EXPECT_EQ(MediaBytes(media), Bytes({'H', 'E', 'A', 'D', 0xAD, 0xDE, 0x1A, 0xB0}));
  media.WriteByte(1);
  writer.EndChunk();
  EXPECT_EQ(MediaBytes(media), Bytes({'H', 'E', 'A', 'D', 0, 0, 0, 1, 1, 0}));
  EXPECT_THROW(writer.EndChunk(), NSVorlith::XIllegalCallSequence);

  COwnedMemoryMedia unpadded(0);
  CIFFWriter noPad(unpadded);
  // Without padding the medium keeps its odd length of 8 + 1 = 9.
  noPad.DisablePadding();
  const uint8_t data[1] = {1};
  noPad.WriteChunk(kHEAD, data, 1);
  EXPECT_EQ(unpadded.GetSize(), 9);
}

// A FORM of the given type holding the chunks, each given as id and data.
std::vector<uint8_t> FormImage(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks,
                               int32_t sizeAdjustment = 0) {
  std::vector<uint8_t> body = {'T', 'E', 'S', 'T'};
  for (const auto& [id, data] : chunks) {
    body.insert(body.end(), id.begin(), id.end());
    for (int shift = 24; shift >= 0; shift -= 8) body.push_back(uint8_t(data.size() >> shift));
    body.insert(body.end(), data.begin(), data.end());
    // The pad enters the body and thus the group size, but not the size field of the chunk just
    // written.
    if (data.size() % 2 != 0) body.push_back(0);
  }
  // The adjustment changes only the size the header claims. The bytes that follow stay the same,
  // so a test can let the two disagree.
  const uint32_t size = uint32_t(int32_t(body.size()) + sizeAdjustment);
  std::vector<uint8_t> bytes(8 + body.size());
  const uint8_t header[8] = {
      'F', 'O', 'R', 'M', uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
  std::copy(header, header + 8, bytes.begin());
  std::copy(body.begin(), body.end(), bytes.begin() + 8);
  return bytes;
}

TEST(IFFReader, FindsChunksInsideTheGroup) {
  COwnedMemoryMedia media = MediaFrom(FormImage({{"COMM", {1, 2, 3}}, {"SSND", {4, 5, 6, 7}}}));
  CIFFReader reader(media, kIFFFormID);
  uint32_t size = 0;
  ASSERT_TRUE(reader.FindChunk(MakeFourCharCode("SSND"), size));
  EXPECT_EQ(size, 4u);
  // COMM starts at 12, its data at 20, and its 3 bytes and pad end at 24. The SSND header follows,
  // and the search leaves the medium at its data, 32.
  EXPECT_EQ(media.GetPosition(), 32);
  EXPECT_FALSE(reader.FindChunk(MakeFourCharCode("MARK"), size));

  uint8_t data[4] = {};
  EXPECT_TRUE(reader.ReadChunkAt(MakeFourCharCode("SSND"), data, 1, 3));
  EXPECT_EQ(Bytes(data, data + 3), Bytes({5, 6, 7}));
  EXPECT_TRUE(reader.ReadChunk(MakeFourCharCode("COMM"), data, 3));
  EXPECT_EQ(Bytes(data, data + 3), Bytes({1, 2, 3}));
  EXPECT_FALSE(reader.ReadChunk(MakeFourCharCode("MARK"), data, 1));
}

TEST(IFFReader, ReadingPastAShortChunkIsAFormatViolation) {
  // Without the check against the chunk, the read would return the bytes
  // of the chunk that follows.
  COwnedMemoryMedia media = MediaFrom(FormImage({{"APPL", {1, 2}}, {"SSND", {3, 4, 5, 6}}}));
  CIFFReader reader(media, kIFFFormID);
  uint8_t data[8] = {};
  // APPL holds 2 bytes. The checks cover a count that is too large, an offset and count that pass
  // the end together (1 + 2 = 3), and a negative offset, which would reach back into the header.
  // Offset 1 with count 1 ends exactly at 2 and is allowed.
  EXPECT_THROW(reader.ReadChunk(MakeFourCharCode("APPL"), data, 4), NSVorlith::XFormatViolation);
  EXPECT_THROW(reader.ReadChunkAt(MakeFourCharCode("APPL"), data, 1, 2), NSVorlith::XFormatViolation);
  EXPECT_THROW(reader.ReadChunkAt(MakeFourCharCode("APPL"), data, -1, 1), NSVorlith::XFormatViolation);
  EXPECT_TRUE(reader.ReadChunkAt(MakeFourCharCode("APPL"), data, 1, 1));
  EXPECT_EQ(data[0], 2);
}

TEST(IFFReader, GroupChecks) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t expected;
  } cases[] = {
      {"other group id", FormImage({{"COMM", {1, 2}}}), kIFFCatID},
      {"group size below 4",
       {'F', 'O', 'R', 'M', 0, 0, 0, 3, 'T', 'E', 'S', 'T', 'C', 'O', 'M', 'M', 0, 0, 0, 0},
       kIFFFormID},
      {"shorter than a group header", {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'T', 'E'}, kIFFFormID},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    COwnedMemoryMedia media = MediaFrom(c.bytes);
    // Constructing the reader on a bad group does not throw; the group is checked when a chunk is
    // looked for.
    CIFFReader reader(media, c.expected);
    uint32_t size = 0;
    EXPECT_THROW(reader.FindChunk(MakeFourCharCode("COMM"), size), NSVorlith::XFormatViolation);
  }
}

// The group ends at 30, and the header of MARK fills 22 to 30, so its data would start at the
// group end itself. The search reports such a chunk as absent, while the chunk before it is still
// found.
TEST(IFFReader, EmptyChunkEndingExactlyAtTheGroupEndIsNotFound) {
  COwnedMemoryMedia media = MediaFrom(FormImage({{"COMM", {1, 2}}, {"MARK", {}}}));
  CIFFReader reader(media, kIFFFormID);
  uint32_t size = 0;
  EXPECT_FALSE(reader.FindChunk(MakeFourCharCode("MARK"), size));
  EXPECT_TRUE(reader.FindChunk(MakeFourCharCode("COMM"), size));
}

TEST(IFFReader, GroupSizePastTheMediumIsClampedAndFirstHeaderMustFit) {
  // The body has 4 + 10 + 12 = 26 bytes, but the header claims 1026. The search stops at the end
  // of the medium instead of refusing the file.
  COwnedMemoryMedia media = MediaFrom(FormImage({{"COMM", {1, 2}}, {"SSND", {1, 2, 3, 4}}}, 1000));
  CIFFReader reader(media, kIFFFormID);
  uint32_t size = 0;
  EXPECT_TRUE(reader.FindChunk(MakeFourCharCode("SSND"), size));

  // An empty group followed by a chunk: the chunk lies outside the group.
  std::vector<uint8_t> bytes = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'T', 'E', 'S', 'T'};
  // The group of size 4 ends at 12, just where this header begins, so a complete chunk in the
  // medium must still not be found.
  const std::vector<uint8_t> outside = ChunkImage({'C', 'O', 'M', 'M'}, 2, 2);
  bytes.insert(bytes.end(), outside.begin(), outside.end());
  COwnedMemoryMedia empty = MediaFrom(bytes);
  CIFFReader emptyReader(empty, kIFFFormID);
  EXPECT_FALSE(emptyReader.FindChunk(MakeFourCharCode("COMM"), size));
}

}  // namespace
