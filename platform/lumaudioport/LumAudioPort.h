// The audio-device library: driver specifications, drivers and the render
// callback on the device's own thread. Entry 0 of the driver list is the null
// driver; then the silent driver (a clock-paced thread, so the audio path runs
// without a sound card), then one driver per PortAudio output device.
#pragma once

#include <cstddef>
#include <cstdint>

namespace NSLumAudioPort2 {

using TResult = int32_t;

// Result codes; each has a fixed meaning for the program's translation table.
enum : TResult {
  kResultSuccess = 991,
  kResultOutOfMemory = 992,
  kResultInvalidArgument = 993,
  kResultNoObject = 994,
  kResultIllegalCallSequence = 995,
  kResultLogicError = 996,
  kResultOpenFailed = 998,
  kResultRefused = 999,
  kResultReadFailed = 1000,
  kResultWriteFailed = 1001,
  kResultFormatViolation = 1002,
  kResultOutOfSpace = 1003,
  kResultRuntimeError = 1004,
  kResultNotReady = 1005,
};

// The settings block exchanged with a driver. The named fields come first;
// the rest belongs to the driver and may come back as zeros.
constexpr size_t kSettingsBlockSize = 8720;
constexpr size_t kMaxChannels = 256;
struct TSettingsBlock {
  uint32_t sampleRate;
  uint32_t bufferSize;
  uint32_t clockSourceIndex;
  uint8_t secondaryChannelFlags[kMaxChannels];
  uint8_t activeOutputFlags[kMaxChannels];
  uint8_t opaque[kSettingsBlockSize - 12 - 2 * kMaxChannels - 4];
  uint32_t lastWord;
};
static_assert(sizeof(TSettingsBlock) == kSettingsBlockSize);

// What a driver specification tells about its driver (2064 bytes).
struct TDriverInfo {
  char16_t type[256];
  char16_t displayName[512];
  char16_t manufacturer[256];
  int32_t available;
  int32_t orderFirst;
  int32_t canSelectOutputChannels;
  int32_t reserved;
};
static_assert(sizeof(TDriverInfo) == 2064);

class IByteReader {
 public:
  virtual TResult Read(int64_t offset, int64_t length, void* buffer) = 0;
  virtual ~IByteReader() = default;
};

class IByteWriter {
 public:
  virtual TResult Write(int64_t position, int64_t count, const void* data) = 0;
  virtual TResult GetSize(int64_t* size) = 0;
  virtual ~IByteWriter() = default;
};

// The program's side of a driver. Render comes on the device's thread; the
// three notifications only ever come from IDriver::Service on the thread that
// calls it (the main thread).
class IRenderer {
 public:
  virtual void Render(int32_t value, uint32_t frameCount, const float* const* inputs, int32_t inputCount,
                      int64_t sampleTime, float* const* outputs, int32_t outputCount,
                      uint32_t sampleRate) = 0;
  virtual void DriverFailed(int32_t value) = 0;
  virtual void SettingsChanged(int32_t value, const void* settingsBlock) = 0;
  virtual void DriverListChanged(int32_t value) = 0;

 protected:
  ~IRenderer() = default;
};

class IDriverSpec {
 public:
  virtual void Release() = 0;
  virtual TResult GetInfo(TDriverInfo* info) const = 0;
  virtual TResult IsSameDriver(const IDriverSpec* other, int32_t* same) const = 0;
  virtual IDriverSpec* Clone(TResult* result) const = 0;

 protected:
  virtual ~IDriverSpec() = default;
};

class IDriverSpecList {
 public:
  virtual void Release() = 0;
  virtual int32_t GetCount() const = 0;
  virtual IDriverSpec* const* GetItems() const = 0;

 protected:
  virtual ~IDriverSpecList() = default;
};

class IIntegerList {
 public:
  virtual void Release() = 0;
  virtual int32_t GetCount() const = 0;
  virtual const uint32_t* GetData() const = 0;

 protected:
  virtual ~IIntegerList() = default;
};

class IStringList {
 public:
  virtual void Release() = 0;
  virtual int32_t GetCount() const = 0;
  virtual const char16_t* const* GetData() const = 0;

 protected:
  virtual ~IStringList() = default;
};

class IDriver {
 public:
  virtual void Release() = 0;
  virtual TResult SelectDriver(const IDriverSpec* spec, int32_t* status) = 0;
  virtual TResult SelectDriverWithSettings(const IDriverSpec* spec, const void* settingsBlock,
                                           int32_t* status) = 0;
  virtual IDriverSpec* GetDriverSpec(TResult* result) = 0;
  virtual IIntegerList* GetSampleRates(TResult* result, int32_t reserved) = 0;
  virtual IStringList* GetSecondaryChannelNames(TResult* result, int32_t reserved) = 0;
  virtual IStringList* GetOutputChannelNames(TResult* result, int32_t reserved) = 0;
  virtual IIntegerList* GetBufferSizes(TResult* result, int32_t reserved) = 0;
  virtual IStringList* GetClockSourceNames(TResult* result, int32_t reserved) = 0;
  virtual TResult ApplySettings(const void* settingsBlock, int32_t* status) = 0;
  virtual TResult GetSettings(void* settingsBlock, int32_t reserved) = 0;
  virtual TResult GetOutputLatency(int64_t* microseconds) = 0;
  virtual TResult Stop() = 0;
  virtual TResult Start(int32_t* status) = 0;
  virtual TResult Service() = 0;
  virtual TResult OpenControlPanel() = 0;
  virtual TResult HasControlPanel(int32_t* flag) = 0;

 protected:
  virtual ~IDriver() = default;
};

class ILumAudioPort2 {
 public:
  virtual void Release() = 0;
  virtual IDriverSpecList* GetDriverSpecs(TResult* result) = 0;
  virtual IDriver* CreateDriver(IRenderer* renderer, int32_t value, const IDriverSpec* spec, int32_t* status,
                                TResult* result) = 0;
  virtual TResult SerializeDriverSpec(const IDriverSpec* spec, IByteWriter* writer, int32_t* value) = 0;
  virtual IDriverSpec* RecreateDriverSpec(IByteReader* reader, int32_t* value, TResult* result) = 0;

 protected:
  virtual ~ILumAudioPort2() = default;
};

}  // namespace NSLumAudioPort2

// Opens the library ("ILumAudioPort2"); *options 0 lists every driver.
extern "C++" NSLumAudioPort2::ILumAudioPort2* LumAudioPort_Create(const char* interfaceName, int* options,
                                                                  NSLumAudioPort2::TResult* result);
