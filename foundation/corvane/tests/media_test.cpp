/*
 * Checks how media in memory and windows onto them read, write, grow and fail. A CPartialMedia
 * adds its offset to its own position and passes the access to its parent, which may itself be a
 * window; the parent's position changes only through SyncParent. A window with a length is
 * read-only, while an open-ended one follows the parent's size and can extend it. Failed accesses
 * are expected to leave sizes and positions alone, also where offset, position and length would
 * overflow 64 bits.
 */
#include "foundation/corvane/Media.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "foundation/vorlith/Vorlith.h"

namespace {

using namespace NSCorvane;

// Byte i holds i modulo 256, so a value read back tells the offset it came from.
std::vector<std::uint8_t> Counting(size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), 0);
  return bytes;
}

// The source vector dies on return, so the medium has to hold its own copy of the bytes.
COwnedMemoryMedia MakeMedia(size_t count) {
  const auto bytes = Counting(count);
  return COwnedMemoryMedia(static_cast<std::int64_t>(bytes.size()), bytes.data());
}

TEST(MediaTest, PositionMovesAfterEachOperation) {
  COwnedMemoryMedia media = MakeMedia(200);
  // ReadAt ignores this position and does not return to it: it ends at 100 + 4 = 104.
  media.SetPosition(7);
  std::uint8_t buffer[4];
  media.ReadAt(100, 4, buffer);
  EXPECT_EQ(media.GetPosition(), 104);
  EXPECT_EQ(buffer[0], 100);
  // Back to 100. The reads then take 1, 2 and 4 bytes, which ends at 107.
  media.Skip(-4);
  EXPECT_EQ(media.ReadByte(), 100);
  EXPECT_EQ(media.ReadBigEndian16(), 0x6566);
  EXPECT_EQ(media.ReadBigEndian32(), 0x6768696Au);
  EXPECT_EQ(media.GetPosition(), 107);
  // A position past the end is legal by itself; only an access there fails.
  media.SetPosition(5000);
  EXPECT_EQ(media.GetPosition(), 5000);
}

TEST(MediaTest, BigEndianValuesRoundTripAndStayUnsigned) {
  COwnedMemoryMedia media;
  // High bytes above 0x7F would show a sign extension in any of the three widths.
  media.WriteBigEndian32(0xFFFEFDFCu);
  media.WriteBigEndian16(0xFFFE);
  media.WriteByte(0xF0);
  EXPECT_EQ(media.GetSize(), 7);
  EXPECT_EQ(std::vector<std::uint8_t>(media.GetData(), media.GetData() + 7),
            (std::vector<std::uint8_t>{0xFF, 0xFE, 0xFD, 0xFC, 0xFF, 0xFE, 0xF0}));
  media.SetPosition(0);
  EXPECT_EQ(media.ReadBigEndian32(), 0xFFFEFDFCu);
  EXPECT_EQ(media.ReadBigEndian16(), 65534);
  EXPECT_EQ(media.ReadByte(), 0xF0);
}

// Every read that leaves the medium raises XRead and leaves the position.
struct TReadCase {
  std::int64_t position;
  std::int64_t length;
};

TEST(MediaTest, MemoryReadsOutsideTheBytesRaiseXRead) {
  // The rows cover one byte too many, a start at the end, negative values, and sums such as
  // INT64_MAX + 1 that a plain position + length check would overflow.
  const TReadCase cases[] = {
      {0, 11}, {10, 1}, {7, 4}, {-1, 2}, {3, -1}, {INT64_MAX, 1}, {1, INT64_MAX}, {INT64_MIN, 4},
  };
  for (const auto& c : cases) {
    COwnedMemoryMedia media = MakeMedia(10);
    media.SetPosition(c.position);
    // Some lengths are far larger than this buffer, so the range must be refused before anything
    // is copied.
    std::vector<std::uint8_t> buffer(16);
    EXPECT_THROW(media.Read(c.length, buffer.data()), NSVorlith::XRead) << c.position << " " << c.length;
    EXPECT_EQ(media.GetPosition(), c.position);
  }
  COwnedMemoryMedia media = MakeMedia(10);
  media.SetPosition(8);
  // Two of the four bytes are there, yet none are consumed.
  EXPECT_THROW(media.ReadBigEndian32(), NSVorlith::XRead);
  EXPECT_EQ(media.GetPosition(), 8);
  media.SetPosition(10);
  EXPECT_THROW(media.ReadByte(), NSVorlith::XRead);
  std::uint8_t buffer[10];
  media.ReadAt(0, 10, buffer);
  EXPECT_EQ(buffer[9], 9);
}

TEST(MediaTest, FixedWindowReadsOnlyInsideItself) {
  COwnedMemoryMedia parent = MakeMedia(1000);
  CPartialMedia window(parent, 20, 10);
  std::uint8_t buffer[4];
  // Window offset 6 is parent offset 26.
  window.ReadAt(6, 4, buffer);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4), (std::vector<std::uint8_t>{26, 27, 28, 29}));
  EXPECT_EQ(parent.GetPosition(), 0);
  EXPECT_EQ(window.GetSize(), 10);
  // The parent holds 1000 bytes, so the window's own limit has to catch the small rows. Even an
  // empty read at 11 fails, as it starts past the end.
  const TReadCase cases[] = {{7, 4}, {-1, 2}, {0, 11}, {11, 0}, {INT64_MAX, 1}};
  for (const auto& c : cases) {
    window.SetPosition(c.position);
    EXPECT_THROW(window.Read(c.length, buffer), NSVorlith::XRead) << c.position;
  }
  EXPECT_THROW(window.WriteByte(1), NSVorlith::XIllegalCallSequence);
}

TEST(MediaTest, FixedWindowPastTheParentsEndRaisesXRead) {
  // A chunk that claims more bytes than the file holds.
  COwnedMemoryMedia parent = MakeMedia(30);
  // The window claims 20 to 120 but the parent ends at 30. Ten bytes are readable; a read from 5
  // to 15 fits the window and still fails in the parent.
  CPartialMedia window(parent, 20, 100);
  std::uint8_t buffer[20];
  window.ReadAt(0, 10, buffer);
  EXPECT_EQ(buffer[9], 29);
  EXPECT_THROW(window.ReadAt(5, 10, buffer), NSVorlith::XRead);
  CPartialMedia beyond(parent, 50, 4);
  EXPECT_THROW(beyond.ReadAt(0, 1, buffer), NSVorlith::XRead);
}

TEST(MediaTest, OpenEndedWindowGrowsItsParent) {
  COwnedMemoryMedia parent = MakeMedia(50);
  CPartialMedia window(parent, 8);
  EXPECT_EQ(window.GetSize(), 42);
  const std::vector<std::uint8_t> ten(10, 0xAA);
  // Window position 42 is parent position 50, its end, so the ten bytes are appended to both.
  window.SetPosition(42);
  window.Write(10, ten.data());
  EXPECT_EQ(parent.GetSize(), 60);
  EXPECT_EQ(window.GetSize(), 52);
  EXPECT_EQ(parent.GetData()[50], 0xAA);
  std::uint8_t buffer[4];
  EXPECT_THROW(window.ReadAt(50, 4, buffer), NSVorlith::XRead);
  window.ReadAt(48, 4, buffer);
  EXPECT_EQ(buffer[3], 0xAA);
  // Parent offset 8 - 8 = 0 would be valid, so the window itself must refuse negative positions.
  // The same holds for the write below, which would hit parent byte 7.
  EXPECT_THROW(window.ReadAt(-8, 1, buffer), NSVorlith::XRead);
  window.SetPosition(-1);
  EXPECT_THROW(window.WriteByte(1), NSVorlith::XWrite);
  EXPECT_EQ(parent.GetData()[7], 7);
}

TEST(MediaTest, WindowsStartAtTheParentsPositionAndSyncBack) {
  COwnedMemoryMedia root = MakeMedia(100);
  root.SetPosition(30);
  CPartialMedia middle(root, 8);
  // Each window starts where its parent stands: 30 - 8 = 22, then 22 - 12 = 10.
  EXPECT_EQ(middle.GetPosition(), 22);
  CPartialMedia inner(middle, 12, 40);
  EXPECT_EQ(inner.GetPosition(), 10);
  inner.SetPosition(5);
  // With false only the direct parent moves, to 5 + 12 = 17. With true the sync goes on upwards: 3
  // + 12 = 15, then 15 + 8 = 23.
  inner.SyncParent(false);
  EXPECT_EQ(middle.GetPosition(), 17);
  EXPECT_EQ(root.GetPosition(), 30);
  inner.SetPosition(3);
  inner.SyncParent(true);
  EXPECT_EQ(middle.GetPosition(), 15);
  EXPECT_EQ(root.GetPosition(), 23);
}

TEST(MediaTest, MemoryWritesGrowWithZeroGaps) {
  COwnedMemoryMedia media;
  const std::uint8_t four[4] = {1, 2, 3, 4};
  media.SetPosition(10);
  media.Write(4, four);
  EXPECT_EQ(media.GetSize(), 14);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(media.GetData()[i], 0);
  }
  media.SetPosition(1000);
  // An empty write neither fills the gap nor moves the position.
  media.Write(0, four);
  EXPECT_EQ(media.GetSize(), 14);
  EXPECT_EQ(media.GetPosition(), 1000);
  media.SetPosition(-2);
  EXPECT_THROW(media.Write(4, four), NSVorlith::XWrite);
  EXPECT_EQ(media.GetSize(), 14);
}

TEST(MediaTest, MemoryCopyTakesBytesAndPosition) {
  COwnedMemoryMedia source = MakeMedia(64);
  source.SetPosition(17);
  CPartialMedia window(source, 4, 20);
  window.SetPosition(3);
  // The copy takes the window's 20 bytes and the window's position 3, not those of the medium
  // underneath.
  COwnedMemoryMedia copy(window);
  EXPECT_EQ(copy.GetPosition(), 3);
  EXPECT_EQ(copy.GetSize(), 20);
  EXPECT_EQ(copy.GetData()[0], 4);
  COwnedMemoryMedia whole(source);
  EXPECT_EQ(whole.GetPosition(), 17);
  EXPECT_EQ(whole.GetSize(), 64);
  EXPECT_EQ(source.GetPosition(), 17);
}

TEST(MediaTest, WritableDataAndGrowthSteps) {
  COwnedMemoryMedia media(0);
  media.SetPosition(6);
  // This grows the medium to 6 + 4 = 10 bytes without moving the position. The pointer refers to
  // the start of the medium, so index 9 is its last byte.
  std::uint8_t* data = media.GetWritableData(4);
  EXPECT_EQ(media.GetSize(), 10);
  EXPECT_EQ(media.GetPosition(), 6);
  data[9] = 0x55;
  EXPECT_EQ(media.GetData()[9], 0x55);
  // Appending one byte at a time reallocates only now and then.
  int reallocations = 0;
  const std::uint8_t* previous = media.GetData();
  for (int i = 0; i < 10000; ++i) {
    media.WriteByte(static_cast<std::uint8_t>(i));
    if (media.GetData() != previous) {
      ++reallocations;
      previous = media.GetData();
    }
  }
  // Growth in proportion to the size stays far below this bound: doubling from 10 bytes passes
  // 10000 after ten steps. Growth by a small fixed amount would exceed it.
  EXPECT_LT(reallocations, 40);
  EXPECT_THROW(media.EnsureSize(INT64_MAX), std::bad_alloc);
}

}  // namespace

namespace {

TEST(MediaTest, HugeOffsetsAndPositionsFailWithoutOverflow) {
  using namespace NSCorvane;
  COwnedMemoryMedia parent = MakeMedia(64);
  std::uint8_t buffer[4];
  CPartialMedia far(parent, UINT64_MAX, 10);
  EXPECT_THROW(far.ReadAt(0, 4, buffer), NSVorlith::XRead);
  CPartialMedia farOpen(parent, static_cast<std::uint64_t>(INT64_MAX) - 1);
  EXPECT_THROW(farOpen.ReadAt(0, 1, buffer), NSVorlith::XRead);
  // Offset plus position exceeds INT64_MAX here. The write must fail without enlarging the parent.
  farOpen.SetPosition(10);
  EXPECT_THROW(farOpen.Write(4, buffer), NSVorlith::XWrite);
  EXPECT_EQ(parent.GetSize(), 64);
  CPartialMedia window(parent, 4, 10);
  window.SetPosition(INT64_MAX);
  // The position is already at its maximum, so the skip must not overflow; the failure appears at
  // the read.
  window.Skip(1);
  EXPECT_THROW(window.ReadByte(), NSVorlith::XRead);
  window.SyncParent(true);
}

}  // namespace

namespace {

// Sizes no vector can hold fail as allocation failures, before any memory is
// asked for and before the growth arithmetic could overflow.
TEST(MediaTest, GrowthThatCannotBeHeldFailsAsAnAllocationFailure) {
  using namespace NSCorvane;
  // The first size past a third of what a byte vector can hold, which is the limit the medium is
  // expected to keep.
  const std::int64_t beyond = static_cast<std::int64_t>(std::vector<std::uint8_t>().max_size() / 3) + 1;
  const struct {
    const char* label;
    std::int64_t position;
    std::int64_t count;
    bool writableData;  // GetWritableData (count) at the position, else Write of one byte there
  } cases[] = {
      {"growth step past 64 bits", (std::int64_t(1) << 62) - 10, 1, false},
      {"just past the limit", beyond - 1, 1, false},
      {"data at a huge position", INT64_MAX, 10, true},
      {"data whose end overflows", INT64_MAX - 5, 10, true},
      {"data just past the limit", beyond - 4, 4, true},
  };
  for (const auto& c : cases) {
    COwnedMemoryMedia media = MakeMedia(8);
    media.SetPosition(c.position);
    const std::uint8_t byte = 1;
    if (c.writableData) {
      EXPECT_THROW(media.GetWritableData(c.count), std::bad_alloc) << c.label;
    } else {
      EXPECT_THROW(media.Write(c.count, &byte), std::bad_alloc) << c.label;
    }
    EXPECT_EQ(media.GetSize(), 8) << c.label;
    EXPECT_EQ(media.GetPosition(), c.position) << c.label;
  }
  COwnedMemoryMedia media;
  EXPECT_THROW(media.EnsureSize(beyond), std::bad_alloc);
  EXPECT_EQ(media.GetSize(), 0);
}

}  // namespace
