/*
 * Tests the ordering, lookup, settings and byte-vector helpers by themselves, then the client
 * against the library's silent driver. Ordering and lookup use a fake specification, so they need
 * neither the library nor a device. The settings tests go through a memory medium and check both
 * the round trip and the exact bytes. The client test switches the silent driver to pump mode and
 * calls for blocks itself, and it resets that driver before and after because its state is shared
 * by the process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/audio/AudioDeviceClient.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/files/Version.h"
#include "foundation/vorlith/Vorlith.h"
#include "platform/lumaudioport/SilentDriverControl.h"

using namespace NSLumAudioPortUtils;
namespace Silent = NSLumAudioPort2::NSSilentDriver;

namespace {

// A driver specification that only describes itself; ordering needs no more.
class CFakeSpec final : public NSLumAudioPort2::IDriverSpec {
 public:
  CFakeSpec(std::u16string type, std::u16string name, std::u16string maker, bool available, bool first)
      : fType(std::move(type)),
        fName(std::move(name)),
        fMaker(std::move(maker)),
        fAvailable(available),
        fFirst(first) {}
  // Matches the deleter in Fake, which calls Release once when the last shared pointer goes.
  void Release() override { delete this; }
  NSLumAudioPort2::TResult GetInfo(NSLumAudioPort2::TDriverInfo* info) const override {
    // The copies below add no terminator; the zeroed record supplies it, as long as a name is
    // shorter than its field.
    std::memset(info, 0, sizeof(*info));
    std::copy(fType.begin(), fType.end(), info->type);
    std::copy(fName.begin(), fName.end(), info->displayName);
    std::copy(fMaker.begin(), fMaker.end(), info->manufacturer);
    info->available = fAvailable;
    info->orderFirst = fFirst;
    return NSLumAudioPort2::kResultSuccess;
  }
  // Identity is the object's address, so a clone of a fake counts as a different driver.
  NSLumAudioPort2::TResult IsSameDriver(const IDriverSpec* other, int32_t* same) const override {
    *same = other == this;
    return NSLumAudioPort2::kResultSuccess;
  }
  IDriverSpec* Clone(NSLumAudioPort2::TResult* result) const override {
    *result = NSLumAudioPort2::kResultSuccess;
    return new CFakeSpec(*this);
  }

 private:
  std::u16string fType, fName, fMaker;
  bool fAvailable, fFirst;
};

// The defaults describe an available, unflagged driver of another maker, so a test spells out just
// what it is about.
TDriverSpecRef Fake(std::u16string type, std::u16string name, std::u16string maker = u"Other",
                    bool available = true, bool first = false) {
  return TDriverSpecRef(new CFakeSpec(type, name, maker, available, first),
                        [](NSLumAudioPort2::IDriverSpec* s) { s->Release(); });
}

// Covers each ordering rule with one entry. Upper and lower case differ on purpose in one type and
// in the maker's name, since both comparisons ignore case. The unavailable ASIO entry is flagged
// and still ends up last, behind the unknown type it followed in the input, which shows that
// availability counts before the flag and that unmatched entries keep their order.
TEST(DriverSpecs, OrderingPutsTheMakerFirstThenTypesFlaggedFirst) {
  TDriverSpecRef asio = Fake(u"ASIO", u"asio plain");
  TDriverSpecRef asioFlagged = Fake(u"asio", u"asio flagged", u"Other", true, true);
  TDriverSpecRef hal = Fake(u"CoreAudio HAL", u"hal");
  TDriverSpecRef ours = Fake(u"MME", u"ours", u"QUENLARK");
  TDriverSpecRef unavailable = Fake(u"ASIO", u"gone", u"Other", false, true);
  TDriverSpecRef other = Fake(u"Silent", u"other");
  TDriverSpecList list{other, asio, unavailable, asioFlagged, hal, ours};
  SortDriverSpecs(list);
  EXPECT_EQ(list, (TDriverSpecList{ours, hal, asioFlagged, asio, other, unavailable}));
}

TEST(DriverSpecs, SameSpecIsSameWithoutAskingAndLookups) {
  TDriverSpecRef a = Fake(u"X", u"a");
  EXPECT_TRUE(IsSameDriverSpec(a, a));
  TDriverSpecList list{Fake(u"X", u"b"), a};
  EXPECT_EQ(FindDriverSpec(a, list), 1);
  // A new fake is a different object, so the whole list is searched without a match.
  EXPECT_EQ(FindDriverSpec(Fake(u"X", u"c"), list), -1);
  EXPECT_EQ(GetDriverSpecAt(list, 1), a);
  EXPECT_THROW(GetDriverSpecAt(list, 2), std::out_of_range);
  EXPECT_THROW(GetDriverSpecAt(list, -1), std::out_of_range);
  EXPECT_EQ(GetDriverSpecName(a), u"a");
}

// 50000 goes down to 48000, and exact entries stay. 32000 lies below the whole list and wraps to
// 96000, not to the nearer 44100. 200000 lies above the list and takes its largest entry.
TEST(DriverSettings, SnappingTakesTheLargestRateNotAboveOrElseTheLargest) {
  const std::vector<int32_t> rates{44100, 48000, 96000};
  struct Case {
    uint32_t wanted, expected;
  } cases[] = {{50000, 48000}, {32000, 96000}, {48000, 48000}, {44100, 44100}, {200000, 96000}};
  for (const Case& c : cases) EXPECT_EQ(SnapToListedValue(c.wanted, rates), c.expected) << c.wanted;
  EXPECT_EQ(SnapToListedValue(123, {}), 123u);
}

TEST(DriverSettings, StoredFormRoundTripsAndRestOfBlockReadsAsZeros) {
  TDriverSettings settings;
  settings.SetSampleRate(48000);
  settings.SetBufferSize(128);
  settings.SetClockSourceIndex(2);
  settings.SetActiveOutputChannels({true, false, true, true});
  // Sets both counts at once, so the 4 from the call before is repeated; a smaller number would
  // cut the active list short.
  settings.SetChannelCounts(3, 4);
  settings.Block().secondaryChannelFlags[1] = 1;
  // Set so the test can see it disappear: the opaque bytes aren't part of the stored form and read
  // back as zero.
  settings.Block().opaque[17] = 0x55;

  NSCorvane::COwnedMemoryMedia media;
  WriteDriverSettings(settings, media);
  media.SetPosition(0);
  TDriverSettings back(media);
  EXPECT_EQ(back.GetSampleRate(), 48000u);
  EXPECT_EQ(back.GetBufferSize(), 128u);
  EXPECT_EQ(back.GetClockSourceIndex(), 2u);
  EXPECT_EQ(back.GetSecondaryChannelCount(), 3u);
  EXPECT_EQ(back.GetActiveOutputChannels(), (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(back.Block().secondaryChannelFlags[1], 1);
  EXPECT_EQ(back.Block().opaque[17], 0);
  EXPECT_EQ(back.Block().lastWord, 0u);
}

// Fixes the layout byte for byte, which a round trip can't do, since a change made to reader and
// writer alike would still pass there. 48000 is 0xBB80 and 128 is 0x80, with the high byte first.
TEST(DriverSettings, StoredFormBytes) {
  TDriverSettings settings;
  settings.SetSampleRate(48000);
  settings.SetBufferSize(128);
  settings.SetClockSourceIndex(2);
  settings.SetActiveOutputChannels({true, false});
  settings.SetChannelCounts(1, 2);
  settings.Block().secondaryChannelFlags[0] = 1;
  NSCorvane::COwnedMemoryMedia media;
  WriteDriverSettings(settings, media);
  const std::vector<uint8_t> expected = {0xBC, 1, 0,    0,    0,            // version 1.0.0
                                         0,    0, 0,    0x80,               // buffer size
                                         0,    0, 0,    2,                  // clock source
                                         0,    0, 0xBB, 0x80,               // sample rate
                                         0,    0, 0,    1,                  // secondary channels
                                         0,    0, 0,    2,                  // output channels
                                         0,    0, 0,    1,                  // secondary flag
                                         0,    0, 0,    1,    0, 0, 0, 0};  // output flags
  ASSERT_EQ(media.GetSize(), static_cast<int64_t>(expected.size()));
  EXPECT_EQ(std::vector<uint8_t>(media.GetData(), media.GetData() + media.GetSize()), expected);
}

TEST(DriverSettings, ChannelCountsAbove256AreRefusedBeforeAnyFlagIsWritten) {
  TDriverSettings settings;
  EXPECT_THROW(settings.SetActiveOutputChannels(std::vector<bool>(257, true)), NSVorlith::XFormatViolation);
  // The refused call left the output count at zero, so no partial list shows.
  EXPECT_TRUE(settings.GetActiveOutputChannels().empty());
  EXPECT_THROW(settings.SetChannelCounts(0, 300), NSVorlith::XFormatViolation);

  // A stored record claiming 1000 outputs.
  NSCorvane::COwnedMemoryMedia media;
  WriteDriverSettings(TDriverSettings(), media);
  std::vector<uint8_t> bytes(media.GetSize());
  media.SetPosition(0);
  media.Read(bytes.size(), bytes.data());
  // A record without channels has no flag words, so it ends with the output count and its last two
  // bytes are the low half of that number. 0x03E8 is 1000.
  bytes[bytes.size() - 2] = 0x03;  // output count 0x3E8
  bytes[bytes.size() - 1] = 0xE8;
  NSCorvane::COwnedMemoryMedia bad;
  bad.Write(bytes.size(), bytes.data());
  bad.SetPosition(0);
  EXPECT_THROW(TDriverSettings{bad}, NSVorlith::XFormatViolation);
}

TEST(DriverSettings, AnotherMajorVersionIsAFormatViolation) {
  NSCorvane::COwnedMemoryMedia media;
  NSCorvane::TVersion(2, 0, 0).WriteTo(media);
  // Supplies the five words of an otherwise valid record without channels, so the version is the
  // one thing left to refuse.
  for (int i = 0; i < 5; ++i) media.WriteBigEndian32(0);
  media.SetPosition(0);
  EXPECT_THROW(TDriverSettings{media}, NSVorlith::XFormatViolation);
}

TEST(ByteVectors, ReaderAndWriterCheckTheirBounds) {
  std::vector<uint8_t> bytes;
  ByteVectorByteWriter writer(bytes);
  const uint8_t data[3] = {1, 2, 3};
  EXPECT_EQ(writer.Write(0, 3, data), NSLumAudioPort2::kResultSuccess);
  // The vector holds 3 bytes by now, so position 1 would overwrite and is refused.
  EXPECT_EQ(writer.Write(1, 1, data), NSLumAudioPort2::kResultInvalidArgument);
  EXPECT_EQ(writer.Write(3, -1, data), NSLumAudioPort2::kResultInvalidArgument);
  EXPECT_EQ(bytes.size(), 3u);
  int64_t size = 0;
  EXPECT_EQ(writer.GetSize(&size), NSLumAudioPort2::kResultSuccess);
  EXPECT_EQ(size, 3);

  ByteVectorByteReader reader(bytes);
  uint8_t out[3] = {};
  EXPECT_EQ(reader.Read(1, 2, out), NSLumAudioPort2::kResultSuccess);
  EXPECT_EQ(out[1], 3);
  // Starts inside the 3 bytes but would run one past the end.
  EXPECT_EQ(reader.Read(2, 2, out), NSLumAudioPort2::kResultInvalidArgument);
  EXPECT_EQ(reader.Read(-1, 1, out), NSLumAudioPort2::kResultInvalidArgument);
  EXPECT_EQ(reader.Read(0, 0, out), NSLumAudioPort2::kResultSuccess);
}

class CCountingRenderer final : public NSLumAudioPort2::IRenderer {
 public:
  void Render(int32_t, uint32_t, const float* const*, int32_t, int64_t, float* const*, int32_t,
              uint32_t) override {
    // Counted before throwing, so the test can tell that the call arrived although its exception
    // goes no further than the client.
    ++renders;
    throw std::runtime_error("must not reach the library");
  }
  void DriverFailed(int32_t) override { ++failures; }
  void SettingsChanged(int32_t, const void*) override { ++settings; }
  void DriverListChanged(int32_t) override {}
  int renders = 0, failures = 0, settings = 0;
};

TEST(Client, StartsOnTheNullDriverAndSelectsTheSilentOne) {
  Silent::Reset();
  Silent::SetHardwareDriversEnabled(false);
  Silent::SetPumpMode(true);
  CCountingRenderer renderer;
  {
    // The inner scope destroys the client, and with it the driver, before the library is released
    // below.
    CClient client(&renderer, 0);
    EXPECT_TRUE(IsNullDriverSpec(client.GetCurrentDriverSpec()));
    TDriverSpecList available = GetAvailableDriverSpecs();
    ASSERT_FALSE(available.empty());
    EXPECT_EQ(GetDriverSpecName(available[0]), Silent::kDefaultDeviceName);

    ASSERT_TRUE(client.SelectDriver(available[0]));
    EXPECT_TRUE(client.IsDriverRunning());
    TDriverSettings settings = client.ReadSettings();
    EXPECT_EQ(settings.GetOutputChannelCount(), 2u);
    // The client snaps by its own rule before the driver sees the values;
    // the silent driver would take the nearest entry, which differs here.
    const struct {
      // In the second row the nearest entries would be 48000 and 4096, yet the client goes down to
      // 44100 and 2048. In the third row both values lie below their lists and take the largest
      // entry.
      uint32_t rate, buffer, appliedRate, appliedBuffer;
    } applied[] = {{50000, 256, 48000, 256}, {47000, 3500, 44100, 2048}, {20000, 0, 96000, 4096}};
    for (const auto& a : applied) {
      SCOPED_TRACE(a.rate);
      settings.SetSampleRate(a.rate);
      settings.SetBufferSize(a.buffer);
      // Beyond the end of the clock list, so the client has to bring it back into range; 0 is
      // expected afterwards.
      settings.SetClockSourceIndex(5);
      client.ApplySettings(settings);
      const TDriverSettings now = client.ReadSettings();
      EXPECT_EQ(now.GetSampleRate(), a.appliedRate);
      EXPECT_EQ(now.GetBufferSize(), a.appliedBuffer);
      EXPECT_EQ(now.GetClockSourceIndex(), 0u);
    }
    client.Poll();
    EXPECT_GE(renderer.settings, 1);

    // An exception in the renderer stays on the program's side.
    EXPECT_TRUE(Silent::Pump(64));
    // One pump gives one call, and the test getting this far shows that the renderer's exception
    // was held back.
    EXPECT_EQ(renderer.renders, 1);

    std::vector<uint8_t> stored = SerializeDriverSpec(available[0]);
    EXPECT_TRUE(IsSameDriverSpec(CreateDriverSpecFromBytes(stored), available[0]));
    // Bytes that are no specification give null and not an exception.
    EXPECT_EQ(CreateDriverSpecFromBytes({1, 2, 3}), nullptr);

    // Set last, because it makes selection fail from here on; the final Reset clears it for other
    // tests.
    Silent::SetFault(Silent::EFault::kRefuseSelect);
    EXPECT_FALSE(client.SelectDriver(available[0]));
  }
  ReleaseAudioPortLibrary();
  Silent::Reset();
}

}  // namespace
