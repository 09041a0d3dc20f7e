/*
 * Checks the audio library through its public interfaces, with a recording renderer standing in
 * for the program and the silent driver for a sound card. The fixture opens the port and releases
 * driver and port after each test; its helper moves a driver from the null entry to the silent
 * one, which already starts rendering. Most tests that need a driver use pump mode, where Pump
 * calls Render on the calling thread, so results are exact and plain fields can be read at once.
 * Notifications arrive only when a test calls Service, so the tests check counts before and after
 * it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/lumaudioport/LumAudioPort.h"
#include "platform/lumaudioport/SilentDriverControl.h"

using namespace NSLumAudioPort2;
namespace Silent = NSLumAudioPort2::NSSilentDriver;

namespace {

// Writes a ramp into every present channel (value = channel * 1000 + frame
// counter) and records the calls it got.
class CRecordingRenderer : public IRenderer {
 public:
  // The ramp continues across calls because fFrame carries the frames already rendered: after a
  // call of 100 frames, channel 0 goes on at 100 and channel 1 at 1100. A lost or repeated buffer
  // therefore shows up in the captured values.
  void Render(int32_t, uint32_t frameCount, const float* const*, int32_t, int64_t, float* const* outputs,
              int32_t outputCount, uint32_t sampleRate) override {
    // Raised before the hold and lowered as the last step, so another thread that sees it fall
    // knows the whole call is over.
    fInRender = true;
    if (int ms = fHoldMs.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    for (int32_t c = 0; c < outputCount; ++c) {
      if (!outputs[c]) continue;
      for (uint32_t f = 0; f < frameCount; ++f) outputs[c][f] = static_cast<float>(c * 1000 + fFrame + f);
    }
    fFrame += frameCount;
    fCalls.fetch_add(1);
    fLastRate = sampleRate;
    // Growing the vector can allocate, and a test thread must not read it during rendering, so the
    // threaded test switches this off.
    if (fRecordSizes) fSizes.push_back(frameCount);
    // Counted afresh in each call, so it describes the latest call and is no running total.
    fNullChannels = 0;
    for (int32_t c = 0; c < outputCount; ++c) fNullChannels += outputs[c] == nullptr;
    fInRender = false;
  }
  void DriverFailed(int32_t) override { ++fFailed; }
  void SettingsChanged(int32_t, const void* block) override {
    ++fSettingsChanged;
    // Copies all 8720 bytes, so the renderer keeps the values after the call without holding on to
    // the driver's pointer.
    std::memcpy(&fLastSettings, block, sizeof(fLastSettings));
  }
  void DriverListChanged(int32_t) override { ++fListChanged; }

  // Atomic because tests poll it while Render runs on another thread.
  std::atomic<int> fCalls{0};
  // A render call that takes this long, and whether one is in progress.
  std::atomic<int> fHoldMs{0};
  std::atomic<bool> fInRender{false};
  // The plain fields from here on are written by Render without a lock. Read them only when the
  // pump runs on the same thread or after Stop has returned.
  uint32_t fFrame = 0;
  uint32_t fLastRate = 0;
  bool fRecordSizes = true;
  std::vector<uint32_t> fSizes;
  int fNullChannels = 0;
  // These counters need no atomics: Service raises them on the thread that calls it, which is the
  // test's own.
  int fFailed = 0;
  int fSettingsChanged = 0;
  int fListChanged = 0;
  TSettingsBlock fLastSettings{};
};

// Owns one reference to the list and releases it at scope end. The pointers from at() are borrowed
// from the list and must not be released or used after it.
struct TSpecs {
  IDriverSpecList* list;
  ~TSpecs() { list->Release(); }
  IDriverSpec* at(int i) const { return list->GetItems()[i]; }
};

class AudioPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The silent driver's settings are global and outlive a test, so they are reset before the
    // port opens and again in TearDown.
    Silent::Reset();
    Silent::SetHardwareDriversEnabled(false);
    int options = 0;
    TResult result = 0;
    fPort = LumAudioPort_Create("ILumAudioPort2", &options, &result);
    ASSERT_EQ(result, kResultSuccess);
  }
  void TearDown() override {
    // The driver goes before the port and while fRenderer still exists, since a running driver may
    // call the renderer until its release returns.
    if (fDriver) fDriver->Release();
    fPort->Release();
    Silent::Reset();
  }
  TSpecs Specs() {
    TResult result = 0;
    IDriverSpecList* list = fPort->GetDriverSpecs(&result);
    EXPECT_EQ(result, kResultSuccess);
    // Builds the caller's object in place. A copied TSpecs would release the same list twice.
    return TSpecs{list};
  }
  // A driver on the silent device (entry 1).
  void CreateSilentDriver() {
    TSpecs specs = Specs();
    int32_t status = -1;
    TResult result = 0;
    // Starts on the null driver so that the next step exercises a switch. The renderer ignores the
    // value argument, so nothing depends on the 7.
    fDriver = fPort->CreateDriver(&fRenderer, 7, specs.at(0), &status, &result);
    ASSERT_EQ(result, kResultSuccess);
    ASSERT_EQ(fDriver->SelectDriver(specs.at(1), &status), kResultSuccess);
    ASSERT_EQ(status, 1);
  }
  // Fetches the whole block, so a test can change single fields and hand the driver's opaque part
  // back as it came.
  TSettingsBlock Settings() {
    TSettingsBlock block;
    EXPECT_EQ(fDriver->GetSettings(&block, 0), kResultSuccess);
    return block;
  }

  ILumAudioPort2* fPort = nullptr;
  IDriver* fDriver = nullptr;
  CRecordingRenderer fRenderer;
};

TEST_F(AudioPortTest, ListStartsWithNullThenSilentDevice) {
  TSpecs specs = Specs();
  ASSERT_EQ(specs.list->GetCount(), 2);
  TDriverInfo info;
  ASSERT_EQ(specs.at(0)->GetInfo(&info), kResultSuccess);
  EXPECT_EQ(std::u16string(info.displayName), u"No Audio Output");
  ASSERT_EQ(specs.at(1)->GetInfo(&info), kResultSuccess);
  EXPECT_EQ(std::u16string(info.type), Silent::kDriverType);
  EXPECT_EQ(info.available, 1);

  int32_t same = -1;
  EXPECT_EQ(specs.at(0)->IsSameDriver(specs.at(1), &same), kResultSuccess);
  EXPECT_EQ(same, 0);
  // Starts as kResultLogicError, so the success below proves that Clone wrote the result.
  TResult result = 996;
  IDriverSpec* clone = specs.at(1)->Clone(&result);
  ASSERT_EQ(result, kResultSuccess);
  EXPECT_EQ(clone->IsSameDriver(specs.at(1), &same), kResultSuccess);
  EXPECT_EQ(same, 1);
  clone->Release();
}

TEST_F(AudioPortTest, HardwareEnumerationWorksWithoutASoundCard) {
  Silent::SetHardwareDriversEnabled(true);
  TSpecs specs = Specs();
  // Only a lower bound, as real output devices add entries while a machine without any still has
  // the null and silent drivers.
  EXPECT_GE(specs.list->GetCount(), 2);
  for (int i = 0; i < specs.list->GetCount(); ++i) {
    TDriverInfo info;
    EXPECT_EQ(specs.at(i)->GetInfo(&info), kResultSuccess);
  }
}

class CVectorWriter : public IByteWriter {
 public:
  TResult Write(int64_t position, int64_t count, const void* data) override {
    // Accepts appending only: a gap or a rewrite of earlier bytes fails the serialisation.
    if (position != static_cast<int64_t>(bytes.size())) return kResultInvalidArgument;
    auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
    return kResultSuccess;
  }
  TResult GetSize(int64_t* size) override {
    *size = static_cast<int64_t>(bytes.size());
    return kResultSuccess;
  }
  std::vector<uint8_t> bytes;
};

class CVectorReader : public IByteReader {
 public:
  explicit CVectorReader(std::vector<uint8_t> b) : bytes(std::move(b)) {}
  TResult Read(int64_t offset, int64_t length, void* buffer) override {
    // A range that runs past the end fails as a whole instead of giving a short read: with 10
    // bytes, offset 8 and length 2 pass, length 4 does not.
    if (offset < 0 || length < 0 || offset + length > static_cast<int64_t>(bytes.size()))
      return kResultInvalidArgument;
    std::memcpy(buffer, bytes.data() + offset, static_cast<size_t>(length));
    return kResultSuccess;
  }
  std::vector<uint8_t> bytes;
};

TEST_F(AudioPortTest, SerialisedSpecRecreatesTheSameDriverAndGarbageFails) {
  TSpecs specs = Specs();
  CVectorWriter writer;
  int32_t value = -1;
  ASSERT_EQ(fPort->SerializeDriverSpec(specs.at(1), &writer, &value), kResultSuccess);

  CVectorReader reader(writer.bytes);
  TResult result = 0;
  IDriverSpec* back = fPort->RecreateDriverSpec(&reader, &value, &result);
  ASSERT_EQ(result, kResultSuccess);
  int32_t same = 0;
  back->IsSameDriver(specs.at(1), &same);
  EXPECT_EQ(same, 1);
  back->Release();

  // Tries each proper prefix, from empty to one byte short. The first pass enters with result
  // still at success, so the check also shows that failure overwrites it.
  for (size_t cut = 0; cut < writer.bytes.size(); ++cut) {
    CVectorReader truncated(std::vector<uint8_t>(writer.bytes.begin(), writer.bytes.begin() + cut));
    EXPECT_EQ(fPort->RecreateDriverSpec(&truncated, &value, &result), nullptr) << cut;
    EXPECT_NE(result, kResultSuccess);
  }
}

TEST_F(AudioPortTest, PumpedRenderCallsFollowTheBufferSizeAndAreCaptured) {
  // Both modes are set before the driver exists, because selecting the silent device starts it.
  Silent::SetPumpMode(true);
  Silent::SetCaptureEnabled(true);
  CreateSilentDriver();
  TSettingsBlock block = Settings();
  block.bufferSize = 100;
  block.activeOutputFlags[1] = 0;  // right channel off: a null pointer, zeros
  int32_t status = 0;
  ASSERT_EQ(fDriver->ApplySettings(&block, &status), kResultSuccess);
  EXPECT_EQ(status, 1);
  fRenderer.fSizes.clear();
  fRenderer.fFrame = 0;
  Silent::TakeCapture();

  ASSERT_TRUE(Silent::Pump(256));
  // 256 frames in buffers of 100 leave a last call of 56.
  EXPECT_EQ(fRenderer.fSizes, (std::vector<uint32_t>{100, 100, 56}));
  EXPECT_EQ(fRenderer.fNullChannels, 1);
  std::vector<float> capture = Silent::TakeCapture();
  ASSERT_EQ(capture.size(), 512u);
  for (uint32_t f = 0; f < 256; ++f) {
    // Frame f has its left sample at 2f and its right one at 2f + 1. Frame 150 falls in the second
    // call at index 50, so the ramp gives 100 + 50. Small whole numbers are exact in a float, so
    // equality is fine.
    ASSERT_EQ(capture[2 * f], static_cast<float>(f));
    ASSERT_EQ(capture[2 * f + 1], 0.0f);
  }
}

TEST_F(AudioPortTest, SettingsAreSnappedAndReportedOnlyFromService) {
  Silent::SetPumpMode(true);
  CreateSilentDriver();
  EXPECT_EQ(fRenderer.fSettingsChanged, 0);
  ASSERT_EQ(fDriver->Service(), kResultSuccess);
  EXPECT_GE(fRenderer.fSettingsChanged, 1);

  TSettingsBlock block = Settings();
  // 48000 is 1000 away, 44100 is 2900 away.
  block.sampleRate = 47000;    // not offered: the nearest rate is used
  block.bufferSize = 300;      // likewise
  block.clockSourceIndex = 9;  // one clock only
  int32_t status = 0;
  ASSERT_EQ(fDriver->ApplySettings(&block, &status), kResultSuccess);
  TSettingsBlock now = Settings();
  EXPECT_EQ(now.sampleRate, 48000u);
  EXPECT_EQ(now.bufferSize, 256u);
  EXPECT_EQ(now.clockSourceIndex, 0u);
  int before = fRenderer.fSettingsChanged;
  fDriver->Service();
  // Three fields changed in one ApplySettings, yet a single notification follows. GetSettings
  // above showed the new values even before it.
  EXPECT_EQ(fRenderer.fSettingsChanged, before + 1);
  EXPECT_EQ(fRenderer.fLastSettings.sampleRate, 48000u);
}

TEST_F(AudioPortTest, ThreadedDriverRendersUntilStopAndNeverAfter) {
  fRenderer.fRecordSizes = false;  // before the render thread starts
  CreateSilentDriver();
  TSettingsBlock block = Settings();
  block.bufferSize = 64;
  int32_t status = 0;
  ASSERT_EQ(fDriver->ApplySettings(&block, &status), kResultSuccess);
  // Waits up to about two seconds. A buffer of 64 frames at 44100 Hz lasts roughly 1.5 ms, so five
  // calls normally take far less.
  for (int i = 0; i < 400 && fRenderer.fCalls.load() < 5; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(fRenderer.fCalls.load(), 5);
  ASSERT_EQ(fDriver->Stop(), kResultSuccess);
  EXPECT_EQ(fRenderer.fLastRate, 44100u);  // the render thread has ended
  int calls = fRenderer.fCalls.load();
  // Long enough for about 13 more buffers, so a thread that was still rendering would raise the
  // count.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(fRenderer.fCalls.load(), calls);
  ASSERT_EQ(fDriver->Start(&status), kResultSuccess);
  EXPECT_EQ(status, 1);
}

// A pump on another thread stands for the device's thread: stopping or
// releasing the driver returns only after its render call has ended.
TEST_F(AudioPortTest, StopAndReleaseWaitForTheRenderCallOfAPump) {
  Silent::SetPumpMode(true);
  for (bool release : {false, true}) {
    SCOPED_TRACE(release ? "release" : "stop");
    CreateSilentDriver();
    fRenderer.fHoldMs = 100;
    std::thread device([] { Silent::Pump(64); });
    // Stop or Release must come while Render is in its 100 ms hold; otherwise there would be no
    // call to wait for and the test would prove nothing.
    for (int i = 0; i < 2000 && !fRenderer.fInRender.load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(fRenderer.fInRender.load());
    if (release) {
      fDriver->Release();
      fDriver = nullptr;
    } else {
      EXPECT_EQ(fDriver->Stop(), kResultSuccess);
    }
    EXPECT_FALSE(fRenderer.fInRender.load());
    device.join();
    fRenderer.fHoldMs = 0;
    if (fDriver) fDriver->Release();
    // Cleared so that TearDown does not release the driver a second time.
    fDriver = nullptr;
  }
}

TEST_F(AudioPortTest, InjectedFaults) {
  Silent::SetPumpMode(true);
  CreateSilentDriver();
  TSpecs specs = Specs();
  int32_t status = -1;

  Silent::SetFault(Silent::EFault::kRefuseSelect);
  EXPECT_EQ(fDriver->SelectDriver(specs.at(1), &status), kResultRefused);
  EXPECT_EQ(status, 0);

  Silent::SetFault(Silent::EFault::kNone);
  ASSERT_EQ(fDriver->SelectDriver(specs.at(1), &status), kResultSuccess);
  // Start must begin from a stopped driver here, since the select above left it running.
  fDriver->Stop();
  Silent::SetFault(Silent::EFault::kNotReadyOnStart);
  EXPECT_EQ(fDriver->Start(&status), kResultNotReady);
  EXPECT_EQ(status, 0);

  Silent::SetFault(Silent::EFault::kNone);
  ASSERT_EQ(fDriver->Start(&status), kResultSuccess);
  fDriver->Service();
  Silent::FailRunningDriver();
  // A failed driver no longer counts as running, so the pump finds nothing to render; the renderer
  // hears of it only at the next Service.
  EXPECT_FALSE(Silent::Pump(64));
  EXPECT_EQ(fRenderer.fFailed, 0);
  fDriver->Service();
  EXPECT_EQ(fRenderer.fFailed, 1);
}

TEST_F(AudioPortTest, DevicesComeAndGo) {
  Silent::SetPumpMode(true);
  CreateSilentDriver();
  fDriver->Service();
  Silent::AddDevice(u"Second Output", 4);
  EXPECT_EQ(fRenderer.fListChanged, 0);
  fDriver->Service();
  EXPECT_EQ(fRenderer.fListChanged, 1);

  // Taken after the device was added, so it has a third entry, and kept past the removal to see
  // how an outdated spec behaves.
  TSpecs specs = Specs();
  ASSERT_EQ(specs.list->GetCount(), 3);
  int32_t status = 0;
  ASSERT_EQ(fDriver->SelectDriver(specs.at(2), &status), kResultSuccess);
  TResult result = 0;
  IStringList* names = fDriver->GetOutputChannelNames(&result, 0);
  EXPECT_EQ(names->GetCount(), 4);
  names->Release();
  fDriver->Service();

  Silent::RemoveDevice(u"Second Output");
  // One Service delivers both the failure of the running driver and the list change.
  fDriver->Service();
  EXPECT_EQ(fRenderer.fFailed, 1);
  EXPECT_EQ(fRenderer.fListChanged, 2);
  TDriverInfo info;
  specs.at(2)->GetInfo(&info);
  // The old spec reports the device's present state, not the one at listing time, and selecting it
  // is refused.
  EXPECT_EQ(info.available, 0);
  EXPECT_EQ(fDriver->SelectDriver(specs.at(2), &status), kResultRefused);
}

}  // namespace
