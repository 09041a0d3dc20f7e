/*
 * Runs audio output through a null driver, PortAudio devices or simulated silent devices, behind
 * one driver interface. A driver spec names a device by kind, type and name; selecting it looks
 * the device up afresh, builds a matching backend, snaps the settings to what it offers and starts
 * it. The backend then calls the driver's render method on the device's thread, or on the caller's
 * thread in pump mode, and the driver hands the buffers to the renderer. Failures and changes
 * travel back as queued notices, which reach the renderer when Service is called. Registry state
 * is shared under separate locks for devices, capture and pumping.
 */
#include "platform/lumaudioport/LumAudioPort.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumcommon/LumUTF8.h"

namespace NSLumAudioPort2 {
namespace {

// The numbers are written as the kind byte of a serialised spec, and RecreateDriverSpec rejects
// values above 2. Renumbering would make stored specs name another kind.
enum class EKind : uint8_t { kNull = 0, kSilent = 1, kPortAudio = 2 };

// A snapshot of one device, copied by value into specs and drivers. paIndex has a meaning for
// PortAudio devices alone and stays -1 for the others.
struct TDevice {
  EKind kind = EKind::kNull;
  std::u16string type;
  std::u16string name;
  std::u16string manufacturer;
  uint32_t outputChannels = 0;
  int paIndex = -1;

  // Identity leaves out the PortAudio index, the channel count and the manufacturer, so a stored
  // spec still matches its device after those have changed.
  bool SameDriver(const TDevice& other) const {
    return kind == other.kind && type == other.type && name == other.name;
  }
};

// Device and host names are UTF-8; a byte that starts no valid sequence
// shows as '?'.
std::u16string Widen(const char* text) {
  // A null text gives an empty string. After a bad byte the scan moves on by one byte, not to the
  // end of the text: the bytes 41 FF 42 become "A?B".
  std::u16string out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
  const std::size_t size = std::strlen(reinterpret_cast<const char*>(bytes));
  std::size_t i = 0;
  while (i < size) {
    char32_t c = 0;
    const std::size_t length = NSLumUTF8::DecodeSequence(bytes + i, size - i, c);
    if (length == 0) {
      out.push_back(u'?');
      ++i;
      continue;
    }
    NSLumUTF8::AppendUTF16(out, c);
    i += length;
  }
  return out;
}

// Cuts the text to fit and terminates it, so a capacity of 256 holds at most 255 units. The
// capacity must be at least 1, because capacity - 1 would wrap around at 0.
void CopyUnits(char16_t* dst, size_t capacity, const std::u16string& src) {
  size_t n = std::min(src.size(), capacity - 1);
  std::copy_n(src.data(), n, dst);
  dst[n] = 0;
}

class CDriver;

// Process-wide state of the silent devices, the hardware enumeration and the
// live drivers (for driver-list notifications).
struct TRegistry {
  // Guards the device list, the driver list, the flags and the silent devices' offers, but not the
  // capture fields. It is not recursive: code that holds it must not call a driver's or silent
  // backend's stop or start, which lock it themselves.
  std::mutex mutex;
  std::vector<TDevice> silentDevices;
  // Not owned. A driver enters itself in its constructor and leaves in its destructor.
  std::vector<CDriver*> drivers;
  bool hardwareEnabled = true;
  bool pumpMode = false;
  // The capture has a lock of its own so that the render thread never waits
  // for a device enumeration.
  std::mutex captureMutex;
  // Held by Pump while it renders, so that stopping a pumped driver from
  // another thread waits for the render call in progress, as it would for
  // the device thread.
  std::mutex pumpMutex;
  // The capture fields from here to captureChannels belong to captureMutex.
  bool capture = false;
  std::vector<float> captured;
  uint32_t captureChannels = 0;
  NSSilentDriver::EFault fault = NSSilentDriver::EFault::kNone;
  // What the silent devices offer; tests change them.
  std::vector<uint32_t> silentRates;
  std::vector<uint32_t> silentBufferSizes;
  std::vector<std::u16string> silentClockSources;
  // A negative value means that the latency is computed from buffer size and sample rate.
  int64_t silentLatency = -1;
  uint32_t silentStarts = 0;
  bool paInitialised = false;
  // Remembers a failed initialisation, so that later enumerations don't repeat the slow probe.
  bool paFailed = false;

  TRegistry() {
    // Machines without sound (CI) can keep the hardware drivers out of the list.
    const char* hardware = std::getenv("SNIPORA_AUDIO_HARDWARE");
    // Just the exact text "0" turns the hardware off; an unset variable or other text leaves it
    // on.
    hardwareEnabled = !(hardware && std::strcmp(hardware, "0") == 0);
    ResetSilent();
  }
  // Restores the offers and the single stereo device. It takes no lock: the constructor runs
  // before anybody else can see the registry, and Reset holds the mutex.
  void ResetSilent() {
    silentRates = {22050, 32000, 44100, 48000, 88200, 96000};
    silentBufferSizes = {1, 32, 64, 100, 128, 256, 512, 1024, 2048, 4096};
    silentClockSources = {u"Internal"};
    silentLatency = -1;
    silentStarts = 0;
    silentDevices.clear();
    TDevice d;
    d.kind = EKind::kSilent;
    d.type = NSSilentDriver::kDriverType;
    d.name = NSSilentDriver::kDefaultDeviceName;
    d.manufacturer = u"Snipora";
    d.outputChannels = 2;
    silentDevices.push_back(d);
  }
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

TDevice NullDevice() {
  TDevice d;
  d.kind = EKind::kNull;
  d.type = u"Null";
  d.name = u"No Audio Output";
  d.manufacturer = u"Snipora";
  return d;
}

// The sound libraries under PortAudio report every card, server and plug-in
// they look for and do not find on standard error (some sixty lines where
// there is no sound card and no JACK server): a probe that finds nothing is
// no error of ours. Their output goes nowhere while the probe runs; anything
// another thread writes meanwhile goes with it.
class CQuietStandardError {
 public:
  CQuietStandardError() {
    // Text buffered before the switch still has to reach the real standard error.
    std::fflush(stderr);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) return;
    // Keeps a second descriptor for the real standard error, closed on exec so that child
    // processes don't inherit it. If this fails, the output is not redirected at all, since there
    // would be no way back.
    fSaved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fSaved >= 0) ::dup2(nowhere, STDERR_FILENO);
    ::close(nowhere);
  }
  ~CQuietStandardError() {
    if (fSaved < 0) return;
    // Flushes while the descriptor still points at /dev/null; text left in the buffer would
    // otherwise appear after the restore.
    std::fflush(stderr);
    ::dup2(fSaved, STDERR_FILENO);
    ::close(fSaved);
  }
  CQuietStandardError(const CQuietStandardError&) = delete;
  CQuietStandardError& operator=(const CQuietStandardError&) = delete;

 private:
  // -1 means that nothing was redirected and the destructor has nothing to restore.
  int fSaved = -1;
};

// Initialises PortAudio on first need, once per process. Caller holds the mutex, which also keeps
// two threads from probing at the same time.
bool EnsurePortAudio(TRegistry& r) {
  if (r.paInitialised) return true;
  if (r.paFailed || !r.hardwareEnabled) return false;
  CQuietStandardError quiet;
  if (Pa_Initialize() != paNoError) {
    r.paFailed = true;
    return false;
  }
  r.paInitialised = true;
  return true;
}

// Every device that exists now: the null driver first, then the hardware,
// then the silent outputs, which play nothing anybody hears and so are the
// last resort of a choice that takes the first that runs. Caller holds the
// mutex.
std::vector<TDevice> EnumerateLocked(TRegistry& r) {
  std::vector<TDevice> devices{NullDevice()};
  // hardwareEnabled is tested here as well because EnsurePortAudio returns true once PortAudio
  // runs, even if the hardware was switched off afterwards.
  if (r.hardwareEnabled && EnsurePortAudio(r)) {
    // An error comes back as a negative count, which the loop treats as no devices.
    int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; ++i) {
      const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
      // Devices that can only record are left out.
      if (!info || info->maxOutputChannels <= 0) continue;
      const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
      TDevice d;
      d.kind = EKind::kPortAudio;
      d.type = Widen(host ? host->name : "PortAudio");
      d.name = Widen(info->name);
      d.manufacturer = d.type;
      // The cap keeps later loops over the channels within the activeOutputFlags array of the
      // settings.
      d.outputChannels = static_cast<uint32_t>(std::min<int>(info->maxOutputChannels, kMaxChannels));
      d.paIndex = i;
      devices.push_back(d);
    }
  }
  devices.insert(devices.end(), r.silentDevices.begin(), r.silentDevices.end());
  return devices;
}

// Looks the device up by identity in a fresh enumeration and hands back the current entry, with
// its present index and channel count. Caller holds the mutex. The null driver is in the list each
// time, so it is found each time.
bool FindPresentLocked(TRegistry& r, const TDevice& wanted, TDevice* found) {
  for (const TDevice& d : EnumerateLocked(r)) {
    if (d.SameDriver(wanted)) {
      if (found) *found = d;
      return true;
    }
  }
  return false;
}

// An immutable copy of a device description. It can describe a device that is absent, as after
// RecreateDriverSpec; GetInfo checks for presence at the time of the call. Specs are heap objects
// that end with Release.
class CSpec final : public IDriverSpec {
 public:
  explicit CSpec(TDevice device) : fDevice(std::move(device)) {}
  void Release() override { delete this; }
  TResult GetInfo(TDriverInfo* info) const override {
    if (!info) return kResultInvalidArgument;
    // Clears the whole struct first, so that the units behind the copied names are zero too.
    std::memset(info, 0, sizeof(*info));
    CopyUnits(info->type, 256, fDevice.type);
    CopyUnits(info->displayName, 512, fDevice.name);
    CopyUnits(info->manufacturer, 256, fDevice.manufacturer);
    TRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    info->available = FindPresentLocked(r, fDevice, nullptr) ? 1 : 0;
    info->orderFirst = 0;
    info->canSelectOutputChannels = fDevice.outputChannels > 2 ? 1 : 0;
    return kResultSuccess;
  }
  // The cast requires a spec made by this port; a foreign implementation of the interface must not
  // be passed in.
  TResult IsSameDriver(const IDriverSpec* other, int32_t* same) const override {
    if (!other || !same) return kResultInvalidArgument;
    *same = fDevice.SameDriver(static_cast<const CSpec*>(other)->fDevice) ? 1 : 0;
    return kResultSuccess;
  }
  IDriverSpec* Clone(TResult* result) const override {
    auto* copy = new (std::nothrow) CSpec(fDevice);
    if (result) *result = copy ? kResultSuccess : kResultOutOfMemory;
    return copy;
  }
  const TDevice& Device() const { return fDevice; }

 private:
  TDevice fDevice;
};

// Owns its specs and releases them with itself. A caller who wants to keep one beyond the life of
// the list has to Clone it.
class CSpecList final : public IDriverSpecList {
 public:
  explicit CSpecList(const std::vector<TDevice>& devices) {
    for (const TDevice& d : devices) fItems.push_back(new CSpec(d));
  }
  ~CSpecList() override {
    for (IDriverSpec* s : fItems) s->Release();
  }
  void Release() override { delete this; }
  int32_t GetCount() const override { return static_cast<int32_t>(fItems.size()); }
  IDriverSpec* const* GetItems() const override { return fItems.data(); }

 private:
  std::vector<IDriverSpec*> fItems;
};

class CIntegerList final : public IIntegerList {
 public:
  explicit CIntegerList(std::vector<uint32_t> v) : fData(std::move(v)) {}
  void Release() override { delete this; }
  int32_t GetCount() const override { return static_cast<int32_t>(fData.size()); }
  const uint32_t* GetData() const override { return fData.data(); }

 private:
  std::vector<uint32_t> fData;
};

// The pointer array refers to the characters inside fStrings, so it is built after the strings
// have moved into place, and fStrings must not change from then on. Both end with Release.
class CStringList final : public IStringList {
 public:
  explicit CStringList(std::vector<std::u16string> v) : fStrings(std::move(v)) {
    for (const auto& s : fStrings) fPointers.push_back(s.c_str());
  }
  void Release() override { delete this; }
  int32_t GetCount() const override { return static_cast<int32_t>(fStrings.size()); }
  const char16_t* const* GetData() const override { return fPointers.data(); }

 private:
  std::vector<std::u16string> fStrings;
  std::vector<const char16_t*> fPointers;
};

// What a device needs from the driver that runs it.
class IRenderSink {
 public:
  // On the device's thread: renders into the channel pointers (null = inactive).
  virtual void RenderFromDevice(uint32_t frames, float* const* outputs, int32_t count) = 0;
  // On any thread: the device stopped on its own.
  virtual void DeviceFailed() = 0;

 protected:
  // Protected, so that a backend, which merely borrows the sink, cannot delete the driver through
  // it.
  ~IRenderSink() = default;
};

// One way of running a device. The driver owns the backend, while the sink passed to Start is
// borrowed and must outlive the last render call, which Stop guarantees by waiting.
class CBackend {
 public:
  virtual ~CBackend() = default;
  virtual TResult Start(const TSettingsBlock& settings, IRenderSink* sink) = 0;
  // Returns only after the last render call has ended.
  virtual void Stop() = 0;
  virtual int64_t LatencyMicroseconds() const = 0;
};

std::vector<uint32_t> HardwareBufferSizes() { return {64, 128, 256, 512, 1024, 2048, 4096}; }

// Renders through preallocated per-channel buffers; inactive channels get a
// null pointer and are left at zero.
class CChannelBuffers {
 public:
  // Does the allocation in advance, so that Pointers can run on the render thread without any. The
  // channel count must not exceed the size of activeOutputFlags.
  void Prepare(const TSettingsBlock& settings, uint32_t channels, uint32_t maxFrames) {
    fChannels = channels;
    fStorage.assign(static_cast<size_t>(channels) * maxFrames, 0.0f);
    fPointers.assign(channels, nullptr);
    fActive.assign(channels, false);
    for (uint32_t c = 0; c < channels; ++c) fActive[c] = settings.activeOutputFlags[c] != 0;
    fMaxFrames = maxFrames;
  }
  // Clears the first frames of each channel and returns the pointers for one render call. frames
  // must not exceed maxFrames: with 512 frames per channel, channel 1 starts at sample 512, and a
  // longer fill of channel 0 would run into it.
  float* const* Pointers(uint32_t frames) {
    for (uint32_t c = 0; c < fChannels; ++c) {
      float* p = fStorage.data() + static_cast<size_t>(c) * fMaxFrames;
      std::fill_n(p, frames, 0.0f);
      fPointers[c] = fActive[c] ? p : nullptr;
    }
    return fPointers.data();
  }
  const float* Channel(uint32_t c) const { return fStorage.data() + static_cast<size_t>(c) * fMaxFrames; }
  uint32_t Count() const { return fChannels; }

 private:
  uint32_t fChannels = 0;
  uint32_t fMaxFrames = 0;
  std::vector<float> fStorage;
  std::vector<float*> fPointers;
  std::vector<bool> fActive;
};

class CSilentBackend;
// The silent backend started last in pump mode, or null. A later start takes the place over from
// an earlier one.
CSilentBackend* gPumpedBackend = nullptr;  // guarded by the registry mutex

// Plays into memory, either on a thread that keeps the pace of a real device or, in pump mode,
// whenever Pump asks for frames. The mode is read at Start, so a switch of pumpMode affects the
// next start and not a running backend.
class CSilentBackend final : public CBackend {
 public:
  explicit CSilentBackend(uint32_t channels) : fChannelCount(channels) {}
  // Without this stop, destroying a std::thread that still runs would end the process.
  ~CSilentBackend() override { Stop(); }

  TResult Start(const TSettingsBlock& settings, IRenderSink* sink) override {
    Stop();
    fSink = sink;
    fRate = settings.sampleRate;
    // A buffer of no frames would give a period of zero and keep Pump from making progress.
    fBufferSize = std::max<uint32_t>(1, settings.bufferSize);
    fBuffers.Prepare(settings, fChannelCount, fBufferSize);
    TRegistry& r = Registry();
    {
      // This lock is released before the registry mutex is taken. Reset nests them the other way,
      // mutex first, so holding both here could deadlock.
      std::lock_guard captureLock(r.captureMutex);
      r.captureChannels = fChannelCount;
    }
    std::lock_guard lock(r.mutex);
    ++r.silentStarts;
    fLatency = r.silentLatency;
    if (r.pumpMode) {
      gPumpedBackend = this;
    } else {
      // Cleared before the thread exists, or Run might see the request left by the previous Stop
      // and end at once.
      fStopRequested = false;
      fThread = std::thread([this] { Run(); });
    }
    return kResultSuccess;
  }

  void Stop() override {
    TRegistry& r = Registry();
    bool pumped = false;
    {
      // The pointer is cleared first, so that a new Pump finds nothing, and this lock is dropped
      // before pumpMutex is taken. Pump locks pumpMutex and then the registry mutex; nesting them
      // the other way round here could deadlock. A render call must not stop its own driver, since
      // it would wait for itself.
      std::lock_guard lock(r.mutex);
      if (gPumpedBackend == this) {
        gPumpedBackend = nullptr;
        pumped = true;
      }
    }
    if (pumped) {
      // A pump on another thread may be inside a render call of this
      // backend: wait for it to end.
      std::lock_guard pumpLock(r.pumpMutex);
    }
    if (fThread.joinable()) {
      {
        std::lock_guard lock(fMutex);
        fStopRequested = true;
      }
      fWake.notify_all();
      fThread.join();
    }
  }

  int64_t LatencyMicroseconds() const override {
    // A latency set for tests wins, zero included. Otherwise it is one buffer: 512 frames at 44100
    // Hz give 512 * 1000000 / 44100 = 11609 microseconds.
    if (fLatency >= 0) return fLatency;
    return fRate ? static_cast<int64_t>(fBufferSize) * 1000000 / fRate : 0;
  }

  // One device callback of up to one buffer.
  void RenderOnce(uint32_t frames) {
    // Rendering is done before the capture lock is taken, so the renderer doesn't run under it.
    fSink->RenderFromDevice(frames, fBuffers.Pointers(frames), static_cast<int32_t>(fChannelCount));
    TRegistry& r = Registry();
    std::lock_guard lock(r.captureMutex);
    if (!r.capture) return;
    // Stores the samples interleaved, frame by frame. Inactive channels are recorded as zeros,
    // which keeps the stride at the full channel count: 256 stereo frames add 512 values.
    for (uint32_t f = 0; f < frames; ++f)
      for (uint32_t c = 0; c < fChannelCount; ++c) r.captured.push_back(fBuffers.Channel(c)[f]);
  }

  uint32_t BufferSize() const { return fBufferSize; }

 private:
  void Run() {
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    // 512 frames at 44100 Hz give about 11.61 milliseconds.
    const auto period = std::chrono::nanoseconds(
        static_cast<int64_t>(static_cast<double>(fBufferSize) * 1e9 / std::max<uint32_t>(1, fRate)));
    for (;;) {
      {
        std::lock_guard lock(fMutex);
        if (fStopRequested) return;
      }
      RenderOnce(fBufferSize);
      // Advances the planned time instead of adding to the current one, so late wake-ups don't add
      // up. After a slow render call the wait returns at once until the thread has caught up.
      next += period;
      std::unique_lock lock(fMutex);
      // The predicate guards against spurious wake-ups, and the wake from Stop ends a long period
      // early.
      fWake.wait_until(lock, next, [this] { return fStopRequested; });
      if (fStopRequested) return;
    }
  }

  uint32_t fChannelCount;
  uint32_t fRate = 44100;
  uint32_t fBufferSize = 256;
  int64_t fLatency = -1;
  IRenderSink* fSink = nullptr;
  CChannelBuffers fBuffers;
  std::thread fThread;
  std::mutex fMutex;
  std::condition_variable fWake;
  bool fStopRequested = false;
};

// Plays through a PortAudio stream, whose callback renders straight into the device's channel
// buffers. fStream is null unless a stream is open, and Stop and LatencyMicroseconds rely on that.
class CPortAudioBackend final : public CBackend {
 public:
  CPortAudioBackend(int deviceIndex, uint32_t channels) : fDevice(deviceIndex), fChannelCount(channels) {}
  ~CPortAudioBackend() override { Stop(); }

  TResult Start(const TSettingsBlock& settings, IRenderSink* sink) override {
    Stop();
    fSink = sink;
    // Flags and pointers are sized before the stream opens, so the callback neither allocates nor
    // reads the settings.
    fActive.assign(fChannelCount, false);
    for (uint32_t c = 0; c < fChannelCount; ++c) fActive[c] = settings.activeOutputFlags[c] != 0;
    fPointers.assign(fChannelCount, nullptr);
    PaStreamParameters out{};
    out.device = fDevice;
    out.channelCount = static_cast<int>(fChannelCount);
    // Non-interleaved makes PortAudio pass an array with one pointer per channel, which is the
    // form the renderer takes.
    out.sampleFormat = paFloat32 | paNonInterleaved;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(fDevice);
    out.suggestedLatency = info ? info->defaultLowOutputLatency : 0.01;
    // Has to be reset before the stream starts, or a device failure after a restart would be taken
    // for an ordinary stop.
    fStopping = false;
    PaError err = Pa_OpenStream(&fStream, nullptr, &out, settings.sampleRate, settings.bufferSize, paClipOff,
                                &CPortAudioBackend::Callback, this);
    if (err != paNoError) {
      fStream = nullptr;
      return kResultOpenFailed;
    }
    // Set between opening and starting, because PortAudio accepts this callback only while the
    // stream is stopped.
    Pa_SetStreamFinishedCallback(fStream, &CPortAudioBackend::Finished);
    if (Pa_StartStream(fStream) != paNoError) {
      Pa_CloseStream(fStream);
      fStream = nullptr;
      return kResultNotReady;
    }
    return kResultSuccess;
  }

  void Stop() override {
    if (!fStream) return;
    // Set before the stream stops, because Finished is called for a requested stop as well and
    // tells the two apart by this flag.
    fStopping = true;
    Pa_StopStream(fStream);  // waits for the callback in progress
    Pa_CloseStream(fStream);
    fStream = nullptr;
  }

  int64_t LatencyMicroseconds() const override {
    if (!fStream) return 0;
    const PaStreamInfo* info = Pa_GetStreamInfo(fStream);
    return info ? static_cast<int64_t>(info->outputLatency * 1e6) : 0;
  }

 private:
  static int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags, void* user) {
    auto* self = static_cast<CPortAudioBackend*>(user);
    auto** channels = static_cast<float**>(output);
    for (uint32_t c = 0; c < self->fChannelCount; ++c) {
      // PortAudio doesn't clear the buffer. Inactive channels are hidden from the renderer by a
      // null pointer, so they would play leftovers without this.
      std::fill_n(channels[c], frames, 0.0f);
      self->fPointers[c] = self->fActive[c] ? channels[c] : nullptr;
    }
    self->fSink->RenderFromDevice(static_cast<uint32_t>(frames), self->fPointers.data(),
                                  static_cast<int32_t>(self->fChannelCount));
    return paContinue;
  }
  // Runs on a thread of PortAudio's choosing, so it just reports the failure. Closing the stream
  // is left to the driver's Service.
  static void Finished(void* user) {
    auto* self = static_cast<CPortAudioBackend*>(user);
    if (!self->fStopping) self->fSink->DeviceFailed();
  }

  int fDevice;
  uint32_t fChannelCount;
  PaStream* fStream = nullptr;
  IRenderSink* fSink = nullptr;
  std::vector<bool> fActive;
  std::vector<float*> fPointers;
  std::atomic<bool> fStopping{false};
};

// Asks about each rate with the full channel count and sample format that the backend will open.
// The result can be empty.
std::vector<uint32_t> ProbeHardwareRates(const TDevice& d) {
  std::vector<uint32_t> rates;
  for (uint32_t rate : {22050u, 32000u, 44100u, 48000u, 88200u, 96000u, 176400u, 192000u}) {
    PaStreamParameters out{};
    out.device = d.paIndex;
    out.channelCount = static_cast<int>(std::max<uint32_t>(1, d.outputChannels));
    out.sampleFormat = paFloat32 | paNonInterleaved;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(d.paIndex);
    out.suggestedLatency = info ? info->defaultLowOutputLatency : 0.01;
    if (Pa_IsFormatSupported(nullptr, &out, rate) == paFormatIsSupported) rates.push_back(rate);
  }
  return rates;
}

// Returns the entry closest to the wanted value, or the wanted value itself if the list is empty.
// On a tie the earlier entry stays: 384 with 256 and 512 in the list is 128 away from both and
// gives 256. The larger value is the one subtracted from, so the unsigned difference can't wrap.
uint32_t Nearest(const std::vector<uint32_t>& list, uint32_t wanted) {
  if (list.empty()) return wanted;
  uint32_t best = list.front();
  for (uint32_t v : list) {
    uint64_t dv = v > wanted ? v - wanted : wanted - v;
    uint64_t db = best > wanted ? best - wanted : wanted - best;
    if (dv < db) best = v;
  }
  return best;
}

enum class ENotice { kFailed, kSettings, kList };

// Joins one renderer to one selected device. The settings change only while the backend is
// stopped, which lets the render thread read them without a lock. Device threads report failures
// through fQueueMutex and leave fRunning and the backend to the main thread.
class CDriver final : public IDriver, public IRenderSink {
 public:
  CDriver(IRenderer* renderer, int32_t value) : fRenderer(renderer), fValue(value) {
    std::memset(&fSettings, 0, sizeof(fSettings));
    fDevice = NullDevice();
    TRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    r.drivers.push_back(this);
  }
  ~CDriver() override {
    // Stops first, so that no render call can reach a driver that is half destroyed, and does so
    // before locking the registry, because a silent backend's Stop takes the same mutex.
    StopBackend();
    TRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    r.drivers.erase(std::remove(r.drivers.begin(), r.drivers.end(), this), r.drivers.end());
  }

  void Release() override { delete this; }

  TResult SelectDriver(const IDriverSpec* spec, int32_t* status) override {
    return Select(spec, nullptr, status);
  }
  TResult SelectDriverWithSettings(const IDriverSpec* spec, const void* block, int32_t* status) override {
    if (!block) return kResultInvalidArgument;
    return Select(spec, static_cast<const TSettingsBlock*>(block), status);
  }

  IDriverSpec* GetDriverSpec(TResult* result) override {
    auto* spec = new (std::nothrow) CSpec(fDevice);
    if (result) *result = spec ? kResultSuccess : kResultOutOfMemory;
    return spec;
  }

  IIntegerList* GetSampleRates(TResult* result, int32_t) override { return Ints(Rates(), result); }
  IIntegerList* GetBufferSizes(TResult* result, int32_t) override { return Ints(BufferSizes(), result); }
  IStringList* GetSecondaryChannelNames(TResult* result, int32_t) override { return Strings({}, result); }
  IStringList* GetClockSourceNames(TResult* result, int32_t) override {
    return Strings(ClockSources(), result);
  }
  IStringList* GetOutputChannelNames(TResult* result, int32_t) override {
    std::vector<std::u16string> names;
    for (uint32_t c = 0; c < fDevice.outputChannels; ++c) {
      std::string n = "Output " + std::to_string(c + 1);
      // The text is plain ASCII, so each byte can be widened to one unit as it is.
      names.emplace_back(n.begin(), n.end());
    }
    return Strings(std::move(names), result);
  }

  // Settings can't change under a running stream, so a running backend is stopped and started
  // again, while a stopped one stays stopped. If the restart fails, the new settings are kept, the
  // status is 0 and no settings notice is queued.
  TResult ApplySettings(const void* block, int32_t* status) override {
    if (!block) return kResultInvalidArgument;
    TSettingsBlock settings;
    std::memcpy(&settings, block, sizeof(settings));
    // Works on a copy, so the caller's block stays as it was; the values actually in use come from
    // GetSettings or the settings notice.
    Normalise(settings);
    bool wasRunning = fRunning;
    StopBackend();
    fSettings = settings;
    TResult result = kResultSuccess;
    if (wasRunning) result = StartBackend();
    if (status) *status = fRunning ? 1 : 0;
    if (result == kResultSuccess) Queue(ENotice::kSettings);
    return result;
  }

  TResult GetSettings(void* block, int32_t) override {
    if (!block) return kResultInvalidArgument;
    std::memcpy(block, &fSettings, sizeof(fSettings));
    return kResultSuccess;
  }

  TResult GetOutputLatency(int64_t* microseconds) override {
    if (!microseconds) return kResultInvalidArgument;
    *microseconds = fBackend && fRunning ? fBackend->LatencyMicroseconds() : 0;
    return kResultSuccess;
  }

  TResult Stop() override {
    StopBackend();
    return kResultSuccess;
  }

  // Succeeds without doing anything for the null driver, whose status stays 0, and for a driver
  // that already runs. The device is looked up again because it may have gone since it was
  // selected.
  TResult Start(int32_t* status) override {
    TResult result = kResultSuccess;
    if (fDevice.kind != EKind::kNull && !fRunning) {
      TRegistry& r = Registry();
      bool notReady;
      {
        std::lock_guard lock(r.mutex);
        // This fault acts here alone: the start inside a selection and the restart in
        // ApplySettings don't check it.
        notReady = (fDevice.kind == EKind::kSilent && r.fault == NSSilentDriver::EFault::kNotReadyOnStart) ||
                   !FindPresentLocked(r, fDevice, nullptr);
      }
      // Called after the lock is released, as a silent backend's Start locks the registry mutex
      // itself.
      result = notReady ? kResultNotReady : StartBackend();
    }
    if (status) *status = fRunning ? 1 : 0;
    return result;
  }

  // Delivers the queued notices to the renderer on the calling thread, so it has to be called
  // regularly from the main thread.
  TResult Service() override {
    std::vector<ENotice> notices;
    {
      std::lock_guard lock(fQueueMutex);
      // Takes the whole queue and then works without the lock. The renderer may call ApplySettings
      // from a notice, which queues another one and would deadlock under the lock; that new notice
      // waits for the next Service.
      notices.swap(fQueue);
      if (fFailedFromDevice) {
        fFailedFromDevice = false;
        // A failure on the device's side goes ahead of the notices already queued.
        notices.insert(notices.begin(), ENotice::kFailed);
      }
    }
    for (ENotice n : notices) {
      if (n == ENotice::kFailed) {
        // A device that stopped on its own is closed here, on the main thread.
        StopBackend();
        fRenderer->DriverFailed(fValue);
      } else if (n == ENotice::kSettings) {
        // The renderer gets a copy, so changing the block doesn't alter the driver's settings.
        TSettingsBlock copy = fSettings;
        fRenderer->SettingsChanged(fValue, &copy);
      } else {
        fRenderer->DriverListChanged(fValue);
      }
    }
    return kResultSuccess;
  }

  TResult OpenControlPanel() override { return kResultSuccess; }
  TResult HasControlPanel(int32_t* flag) override {
    if (!flag) return kResultInvalidArgument;
    *flag = 0;
    return kResultSuccess;
  }

  // Runs on the device's thread, or in Pump. There is no input, hence the null and 0. The sample
  // time counts on across restarts: three buffers of 512 frames start at 0, 512 and 1024.
  void RenderFromDevice(uint32_t frames, float* const* outputs, int32_t count) override {
    fRenderer->Render(fValue, frames, nullptr, 0, fSampleTime, outputs, count, fSettings.sampleRate);
    fSampleTime += frames;
  }
  // May run on an audio thread, so it just sets a flag, and repeated failures before the next
  // Service merge into one notice.
  void DeviceFailed() override {
    std::lock_guard lock(fQueueMutex);
    fFailedFromDevice = true;
  }

  // Main thread, from the registry: the device list changed.
  void QueueListChanged() { Queue(ENotice::kList); }
  // Main thread: the device of this driver went away or was made to fail.
  void FailIfOn(const TDevice* device) {
    if (!fRunning || fDevice.kind != EKind::kSilent) return;
    if (device && !device->SameDriver(fDevice)) return;
    StopBackend();
    Queue(ENotice::kFailed);
  }

 private:
  static IIntegerList* Ints(std::vector<uint32_t> v, TResult* result) {
    auto* list = new (std::nothrow) CIntegerList(std::move(v));
    if (result) *result = list ? kResultSuccess : kResultOutOfMemory;
    return list;
  }
  static IStringList* Strings(std::vector<std::u16string> v, TResult* result) {
    auto* list = new (std::nothrow) CStringList(std::move(v));
    if (result) *result = list ? kResultSuccess : kResultOutOfMemory;
    return list;
  }

  std::vector<uint32_t> Rates() const {
    // A PortAudio device is probed on each call, and 44100 stands in when it confirms no rate. The
    // null driver has no list of its own and shares that of the silent devices, here and in
    // BufferSizes.
    if (fDevice.kind == EKind::kPortAudio) {
      auto rates = ProbeHardwareRates(fDevice);
      if (!rates.empty()) return rates;
      return {44100};
    }
    std::lock_guard lock(Registry().mutex);
    return Registry().silentRates;
  }
  std::vector<uint32_t> BufferSizes() const {
    if (fDevice.kind == EKind::kPortAudio) return HardwareBufferSizes();
    std::lock_guard lock(Registry().mutex);
    return Registry().silentBufferSizes;
  }
  std::vector<std::u16string> ClockSources() const {
    if (fDevice.kind != EKind::kSilent) return {u"Internal"};
    std::lock_guard lock(Registry().mutex);
    return Registry().silentClockSources;
  }

  // A stored or requested setting the device cannot play is snapped to the
  // nearest one it can, never used as it stands.
  void Normalise(TSettingsBlock& s) const {
    s.sampleRate = Nearest(Rates(), s.sampleRate ? s.sampleRate : 44100);
    s.bufferSize = Nearest(BufferSizes(), s.bufferSize ? s.bufferSize : 512);
    if (s.clockSourceIndex >= ClockSources().size()) s.clockSourceIndex = 0;
    std::memset(s.secondaryChannelFlags, 0, sizeof(s.secondaryChannelFlags));
    // Flags beyond the device's outputs are cleared, so settings stored for a larger device don't
    // keep channels this one lacks.
    for (uint32_t c = fDevice.outputChannels; c < kMaxChannels; ++c) s.activeOutputFlags[c] = 0;
    s.lastWord = 0;
  }

  // Turns on the first two outputs, or the single one of a mono device.
  void DefaultSettings(TSettingsBlock& s) const {
    std::memset(&s, 0, sizeof(s));
    s.sampleRate = 44100;
    s.bufferSize = 512;
    for (uint32_t c = 0; c < std::min<uint32_t>(2, fDevice.outputChannels); ++c) s.activeOutputFlags[c] = 1;
    Normalise(s);
  }

  // The path behind both ways of selecting, with null settings meaning the defaults. A backend
  // that fails to start is reported as kResultRefused, whatever its own error was.
  TResult Select(const IDriverSpec* spec, const TSettingsBlock* settings, int32_t* status) {
    if (!spec) return kResultInvalidArgument;
    TDevice wanted = static_cast<const CSpec*>(spec)->Device();
    TDevice present;
    bool found;
    bool refuse;
    {
      TRegistry& r = Registry();
      std::lock_guard lock(r.mutex);
      found = FindPresentLocked(r, wanted, &present);
      refuse = wanted.kind == EKind::kSilent && r.fault == NSSilentDriver::EFault::kRefuseSelect;
    }
    // Comes after the registry lock is released, since Stop may need it, and before the refusal
    // check: a refused selection leaves the driver stopped, but still on its former device.
    StopBackend();
    if (!found || refuse) {
      if (status) *status = 0;
      return kResultRefused;
    }
    // Takes the entry just found instead of the one in the spec, whose index and channel count may
    // be out of date.
    fDevice = present;
    fBackend.reset();
    if (present.kind == EKind::kSilent) fBackend = std::make_unique<CSilentBackend>(present.outputChannels);
    if (present.kind == EKind::kPortAudio)
      fBackend = std::make_unique<CPortAudioBackend>(present.paIndex, present.outputChannels);
    if (settings) {
      fSettings = *settings;
      Normalise(fSettings);
    } else {
      DefaultSettings(fSettings);
    }
    // The null driver has no backend, so its selection succeeds with a status of 0.
    TResult result = fBackend ? StartBackend() : kResultSuccess;
    if (status) *status = fRunning ? 1 : 0;
    if (result != kResultSuccess) return kResultRefused;
    Queue(ENotice::kSettings);
    return kResultSuccess;
  }

  TResult StartBackend() {
    if (!fBackend) return kResultSuccess;
    // The backend gets this driver as its sink, and rendering may begin before Start returns, so
    // settings and device have to be final by now.
    TResult result = fBackend->Start(fSettings, this);
    fRunning = result == kResultSuccess;
    return result;
  }
  void StopBackend() {
    if (fBackend) fBackend->Stop();
    fRunning = false;
  }
  void Queue(ENotice n) {
    std::lock_guard lock(fQueueMutex);
    fQueue.push_back(n);
  }

  IRenderer* fRenderer;
  int32_t fValue;
  TDevice fDevice;
  // Read by the render thread without a lock; write to it only after StopBackend.
  TSettingsBlock fSettings;
  std::unique_ptr<CBackend> fBackend;
  bool fRunning = false;
  int64_t fSampleTime = 0;
  // Guards fQueue and fFailedFromDevice.
  std::mutex fQueueMutex;
  std::vector<ENotice> fQueue;
  bool fFailedFromDevice = false;
};

// Serialised spec: "LAP1", kind, then type and name as length-prefixed UTF-16.
void PutUnits(std::vector<uint8_t>& out, const std::u16string& s) {
  uint32_t n = static_cast<uint32_t>(s.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  for (char16_t u : s) {
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
  }
}

// Reads what PutUnits wrote and moves offset past it. After a failure the offset may already have
// moved, so the caller has to give up.
bool GetUnits(IByteReader* reader, int64_t& offset, std::u16string& s) {
  uint8_t len[4];
  if (reader->Read(offset, 4, len) != kResultSuccess) return false;
  offset += 4;
  // The top byte is widened to unsigned first, because shifting it as an int could reach the sign
  // bit.
  uint32_t n = len[0] | (len[1] << 8) | (len[2] << 16) | (static_cast<uint32_t>(len[3]) << 24);
  // Bounds the length before memory is reserved, so a damaged block can't ask for gigabytes.
  if (n > 4096) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 2);
  if (n && reader->Read(offset, static_cast<int64_t>(bytes.size()), bytes.data()) != kResultSuccess)
    return false;
  offset += static_cast<int64_t>(bytes.size());
  s.clear();
  for (uint32_t i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  return true;
}

class CLumAudioPort final : public ILumAudioPort2 {
 public:
  void Release() override { delete this; }

  IDriverSpecList* GetDriverSpecs(TResult* result) override {
    TRegistry& r = Registry();
    std::vector<TDevice> devices;
    {
      std::lock_guard lock(r.mutex);
      devices = EnumerateLocked(r);
    }
    auto* list = new (std::nothrow) CSpecList(devices);
    if (result) *result = list ? kResultSuccess : kResultOutOfMemory;
    return list;
  }

  // Returns a driver only if its device was selected and, except for the null driver, started.
  // Otherwise the new driver is released again and null comes back with the reason in result.
  IDriver* CreateDriver(IRenderer* renderer, int32_t value, const IDriverSpec* spec, int32_t* status,
                        TResult* result) override {
    if (!renderer || !spec) {
      if (result) *result = kResultInvalidArgument;
      return nullptr;
    }
    auto* driver = new (std::nothrow) CDriver(renderer, value);
    if (!driver) {
      if (result) *result = kResultOutOfMemory;
      return nullptr;
    }
    TResult r = driver->SelectDriver(spec, status);
    if (r != kResultSuccess) {
      driver->Release();
      if (result) *result = r;
      return nullptr;
    }
    if (result) *result = kResultSuccess;
    return driver;
  }

  TResult SerializeDriverSpec(const IDriverSpec* spec, IByteWriter* writer, int32_t* value) override {
    if (!spec || !writer) return kResultInvalidArgument;
    const TDevice& d = static_cast<const CSpec*>(spec)->Device();
    // Manufacturer, channel count and index are left out and looked up again on reading. The null
    // driver takes 5 + (4 + 8) + (4 + 30) = 51 bytes.
    std::vector<uint8_t> bytes{'L', 'A', 'P', '1', static_cast<uint8_t>(d.kind)};
    PutUnits(bytes, d.type);
    PutUnits(bytes, d.name);
    // Appends behind what the writer already holds.
    int64_t size = 0;
    TResult r = writer->GetSize(&size);
    if (r != kResultSuccess) return r;
    r = writer->Write(size, static_cast<int64_t>(bytes.size()), bytes.data());
    if (value) *value = 0;
    return r;
  }

  // Reads a spec that starts at offset 0 of the reader. A device that isn't there now still gives
  // a valid spec, so a stored choice outlives an unplugged device; GetInfo then reports it as
  // unavailable.
  IDriverSpec* RecreateDriverSpec(IByteReader* reader, int32_t* value, TResult* result) override {
    if (value) *value = 0;
    auto fail = [&](TResult code) -> IDriverSpec* {
      if (result) *result = code;
      return nullptr;
    };
    if (!reader) return fail(kResultInvalidArgument);
    uint8_t head[5];
    if (reader->Read(0, 5, head) != kResultSuccess || std::memcmp(head, "LAP1", 4) != 0 || head[4] > 2)
      return fail(kResultFormatViolation);
    TDevice d;
    d.kind = static_cast<EKind>(head[4]);
    int64_t offset = 5;
    if (!GetUnits(reader, offset, d.type) || !GetUnits(reader, offset, d.name))
      return fail(kResultFormatViolation);
    // There is one null driver, so the stored type and name are parsed but not used.
    if (d.kind == EKind::kNull) d = NullDevice();
    TRegistry& r = Registry();
    {
      std::lock_guard lock(r.mutex);
      TDevice present;
      // A present device fills in the index, the channel count and the manufacturer that the
      // stored form lacks.
      if (FindPresentLocked(r, d, &present)) d = present;
    }
    if (d.manufacturer.empty()) d.manufacturer = d.kind == EKind::kSilent ? u"Snipora" : d.type;
    auto* spec = new (std::nothrow) CSpec(d);
    if (!spec) return fail(kResultOutOfMemory);
    if (result) *result = kResultSuccess;
    return spec;
  }
};

// Calls f on a copy of the driver list with the mutex released, because f may stop a backend,
// which locks that mutex. The copies are plain pointers, so no driver may be destroyed during the
// walk.
template <typename F>
void ForEachDriver(F f) {
  TRegistry& r = Registry();
  std::vector<CDriver*> drivers;
  {
    std::lock_guard lock(r.mutex);
    drivers = r.drivers;
  }
  for (CDriver* d : drivers) f(d);
}

}  // namespace

namespace NSSilentDriver {

// Switching off hides the hardware from later enumerations and leaves PortAudio initialised.
// Switching on again doesn't retry an initialisation that failed.
void SetHardwareDriversEnabled(bool enabled) {
  std::lock_guard lock(Registry().mutex);
  Registry().hardwareEnabled = enabled;
}

void SetPumpMode(bool pump) {
  std::lock_guard lock(Registry().mutex);
  Registry().pumpMode = pump;
}

bool Pump(uint32_t frameCount) {
  // Held for the whole pump, which keeps the backend alive: its Stop waits for this mutex before
  // it returns.
  std::lock_guard pumpLock(Registry().pumpMutex);
  CSilentBackend* backend;
  {
    std::lock_guard lock(Registry().mutex);
    backend = gPumpedBackend;
  }
  // False means that no silent backend was started in pump mode, and nothing was rendered.
  if (!backend) return false;
  while (frameCount > 0) {
    // Splits the request into device buffers: 1000 frames with a buffer of 256 give 256, 256, 256
    // and 232.
    uint32_t n = std::min(frameCount, backend->BufferSize());
    backend->RenderOnce(n);
    frameCount -= n;
  }
  return true;
}

// Clears the recording in both directions, so call TakeCapture before switching off.
void SetCaptureEnabled(bool enabled) {
  std::lock_guard lock(Registry().captureMutex);
  Registry().capture = enabled;
  Registry().captured.clear();
}

std::vector<float> TakeCapture() {
  std::lock_guard lock(Registry().captureMutex);
  std::vector<float> out;
  // Swapping empties the recording and keeps the lock short; capturing goes on if it was enabled.
  out.swap(Registry().captured);
  return out;
}

// The channel count of the silent backend started last, needed to split the interleaved capture
// into frames.
uint32_t GetCaptureChannelCount() {
  std::lock_guard lock(Registry().captureMutex);
  return Registry().captureChannels;
}

void SetFault(EFault fault) {
  std::lock_guard lock(Registry().mutex);
  Registry().fault = fault;
}

void FailRunningDriver() {
  ForEachDriver([](CDriver* d) { d->FailIfOn(nullptr); });
}

void AddDevice(const std::u16string& name, uint32_t outputChannels) {
  {
    TRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    // Copies kind, type and manufacturer from the first silent device, so the list must not be
    // empty.
    TDevice d = r.silentDevices.front();
    d.name = name;
    d.outputChannels = std::min<uint32_t>(outputChannels, kMaxChannels);
    r.silentDevices.push_back(d);
  }
  // After the lock is released, because ForEachDriver takes the same mutex.
  ForEachDriver([](CDriver* d) { d->QueueListChanged(); });
}

void RemoveDevice(const std::u16string& name) {
  TDevice removed;
  bool found = false;
  {
    TRegistry& r = Registry();
    std::lock_guard lock(r.mutex);
    for (auto it = r.silentDevices.begin(); it != r.silentDevices.end(); ++it) {
      if (it->name == name) {
        removed = *it;
        // The device leaves the list before the drivers are told, so a renderer that enumerates on
        // the notice no longer sees it. The loop has to end here, as erase invalidates the
        // iterator.
        r.silentDevices.erase(it);
        found = true;
        break;
      }
    }
  }
  if (!found) return;
  ForEachDriver([&](CDriver* d) {
    // A driver on this device fails first, so its renderer gets the failure before the list
    // change.
    d->FailIfOn(&removed);
    d->QueueListChanged();
  });
}

void SetDefaultDeviceChannels(uint32_t outputChannels) {
  // A driver keeps the channel count it was selected with until it is selected anew. No list
  // notice is queued.
  std::lock_guard lock(Registry().mutex);
  for (TDevice& d : Registry().silentDevices)
    if (d.name == kDefaultDeviceName) d.outputChannels = std::min<uint32_t>(outputChannels, kMaxChannels);
}

void SetSampleRates(const std::vector<uint32_t>& rates) {
  // New offers take effect when settings are next applied or a device is selected; a running
  // driver keeps its rate.
  std::lock_guard lock(Registry().mutex);
  Registry().silentRates = rates;
}

void SetBufferSizes(const std::vector<uint32_t>& sizes) {
  std::lock_guard lock(Registry().mutex);
  Registry().silentBufferSizes = sizes;
}

void SetClockSources(const std::vector<std::u16string>& names) {
  std::lock_guard lock(Registry().mutex);
  Registry().silentClockSources = names;
}

void SetLatencyMicroseconds(int64_t microseconds) {
  // Read when a silent backend starts, so a running one keeps its latency.
  std::lock_guard lock(Registry().mutex);
  Registry().silentLatency = microseconds;
}

uint32_t GetStartCount() {
  // Counts silent backend starts, including the restart that ApplySettings makes on a running
  // driver.
  std::lock_guard lock(Registry().mutex);
  return Registry().silentStarts;
}

// Puts the silent devices, pump mode, fault and capture back to their initial state. Live drivers
// aren't stopped or told, and the hardware switch stays as it was.
void Reset() {
  std::lock_guard lock(Registry().mutex);
  TRegistry& r = Registry();
  r.ResetSilent();
  r.pumpMode = false;
  r.fault = EFault::kNone;
  // Taken inside the registry mutex. Other code must keep this order or not hold the two together.
  std::lock_guard captureLock(r.captureMutex);
  r.capture = false;
  r.captured.clear();
}

}  // namespace NSSilentDriver
}  // namespace NSLumAudioPort2

// The entry point. The interface name has to match exactly, and options must be non-null although
// its content isn't read. The caller owns the returned object and ends it with Release.
NSLumAudioPort2::ILumAudioPort2* LumAudioPort_Create(const char* interfaceName, int* options,
                                                     NSLumAudioPort2::TResult* result) {
  using namespace NSLumAudioPort2;
  if (!interfaceName || std::strcmp(interfaceName, "ILumAudioPort2") != 0 || !options) {
    if (result) *result = kResultInvalidArgument;
    return nullptr;
  }
  auto* root = new (std::nothrow) CLumAudioPort();
  if (result) *result = root ? kResultSuccess : kResultOutOfMemory;
  return root;
}
