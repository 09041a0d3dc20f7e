// The program's whole contact with the audio-device library: opening it,
// driver specifications (list, compare, order, store as bytes), the settings
// record with its stored form, and the client that owns the one driver and
// forwards its callbacks to the renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/corvane/TextPackage.h"
#include "platform/lumaudioport/LumAudioPort.h"

namespace NSCorvane {
class CMedia;
}

namespace NSLumAudioPortUtils {

using TDriverSpecRef = std::shared_ptr<NSLumAudioPort2::IDriverSpec>;
using TDriverSpecList = std::vector<TDriverSpecRef>;
using TDriverInfo = NSLumAudioPort2::TDriverInfo;

NSLumAudioPort2::ILumAudioPort2* GetAudioPortLibrary();
void ReleaseAudioPortLibrary();

TDriverSpecRef GetNullDriverSpec();
bool IsNullDriverSpec(const TDriverSpecRef& spec);
TDriverSpecList GetAvailableDriverSpecs();
TDriverSpecRef CloneDriverSpec(const TDriverSpecRef& spec);
bool IsSameDriverSpec(const TDriverSpecRef& a, const TDriverSpecRef& b);
TDriverInfo GetDriverSpecInfo(const TDriverSpecRef& spec);
TUTF16String GetDriverSpecName(const TDriverSpecRef& spec);
bool CanSelectOutputChannels(const TDriverSpecRef& spec);
std::vector<TUTF16String> GetDriverSpecNames(const TDriverSpecList& list);
int16_t FindDriverSpec(const TDriverSpecRef& spec, const TDriverSpecList& list);
TDriverSpecRef GetDriverSpecAt(const TDriverSpecList& list, int16_t index);
void AddDriverSpecIfMissing(TDriverSpecList& list, const TDriverSpecRef& spec);
void SortDriverSpecs(TDriverSpecList& list);
std::vector<uint8_t> SerializeDriverSpec(const TDriverSpecRef& spec);
TDriverSpecRef CreateDriverSpecFromBytes(const std::vector<uint8_t>& bytes);

// The library's 8720-byte settings block, then the two channel counts the
// program keeps beside it.
class TDriverSettings {
 public:
  static constexpr size_t kBlockSize = NSLumAudioPort2::kSettingsBlockSize;
  static constexpr uint32_t kMaxChannels = NSLumAudioPort2::kMaxChannels;

  TDriverSettings();
  // Reads the stored form; another major version raises XFormatViolation,
  // channel counts above 256 raise XFormatViolation before any flag is stored.
  explicit TDriverSettings(NSCorvane::CMedia& media);

  uint32_t GetSampleRate() const { return fBlock.sampleRate; }
  uint32_t GetBufferSize() const { return fBlock.bufferSize; }
  uint32_t GetClockSourceIndex() const { return fBlock.clockSourceIndex; }
  void SetSampleRate(uint32_t rate) { fBlock.sampleRate = rate; }
  void SetBufferSize(uint32_t frames) { fBlock.bufferSize = frames; }
  void SetClockSourceIndex(uint32_t index) { fBlock.clockSourceIndex = index; }
  // More than 256 entries raise XFormatViolation and change nothing.
  void SetActiveOutputChannels(const std::vector<bool>& active);
  std::vector<bool> GetActiveOutputChannels() const;

  uint32_t GetSecondaryChannelCount() const { return fSecondaryCount; }
  uint32_t GetOutputChannelCount() const { return fOutputCount; }
  // Both above 256 raise XFormatViolation.
  void SetChannelCounts(uint32_t secondary, uint32_t outputs);

  NSLumAudioPort2::TSettingsBlock& Block() { return fBlock; }
  const NSLumAudioPort2::TSettingsBlock& Block() const { return fBlock; }

 private:
  NSLumAudioPort2::TSettingsBlock fBlock;
  uint32_t fSecondaryCount = 0;
  uint32_t fOutputCount = 0;
};

void WriteDriverSettings(const TDriverSettings& settings, NSCorvane::CMedia& media);

// The entry x of the list for which wanted - x, in unsigned 32-bit
// arithmetic, is smallest (the first one on a tie): the largest entry not
// above the wanted value, or the largest entry when all lie above it. An
// empty list keeps the wanted value.
uint32_t SnapToListedValue(uint32_t wanted, const std::vector<int32_t>& list);

class ByteVectorByteReader final : public NSLumAudioPort2::IByteReader {
 public:
  explicit ByteVectorByteReader(std::vector<uint8_t> bytes) : fBytes(std::move(bytes)) {}
  NSLumAudioPort2::TResult Read(int64_t offset, int64_t length, void* buffer) override;

 private:
  std::vector<uint8_t> fBytes;
};

class ByteVectorByteWriter final : public NSLumAudioPort2::IByteWriter {
 public:
  explicit ByteVectorByteWriter(std::vector<uint8_t>& bytes) : fBytes(bytes) {}
  NSLumAudioPort2::TResult Write(int64_t position, int64_t count, const void* data) override;
  NSLumAudioPort2::TResult GetSize(int64_t* size) override;

 private:
  std::vector<uint8_t>& fBytes;
};

class CClient final : public NSLumAudioPort2::IRenderer {
 public:
  CClient(NSLumAudioPort2::IRenderer* renderer, int32_t value);
  ~CClient();
  CClient(const CClient&) = delete;
  CClient& operator=(const CClient&) = delete;

  bool IsDriverRunning() const { return fDriverStatus == 1; }
  void SetDriverStatus(int32_t status) { fDriverStatus = status; }

  void StartDriver();
  void StopDriver();
  bool SelectDriver(const TDriverSpecRef& spec);
  bool SelectDriverWithSettings(const TDriverSpecRef& spec, const TDriverSettings& settings);
  TDriverSpecRef GetCurrentDriverSpec();
  void GetSampleRates(std::vector<int32_t>& rates);
  void GetBufferSizes(std::vector<int32_t>& sizes);
  void GetClockSourceNames(std::vector<TUTF16String>& names);
  void GetOutputChannelNames(std::vector<TUTF16String>& names);
  void GetSecondaryChannelNames(std::vector<TUTF16String>& names);
  TDriverSettings ReadSettings();
  void ApplySettings(const TDriverSettings& settings);
  int64_t GetOutputLatency();
  bool HasControlPanel();
  void OpenControlPanel();
  void Poll();

  void Render(int32_t value, uint32_t frameCount, const float* const* inputs, int32_t inputCount,
              int64_t sampleTime, float* const* outputs, int32_t outputCount, uint32_t sampleRate) override;
  void DriverFailed(int32_t value) override;
  void SettingsChanged(int32_t value, const void* settingsBlock) override;
  void DriverListChanged(int32_t value) override;

 private:
  NSLumAudioPort2::IDriver* fDriver = nullptr;
  int32_t fDriverStatus = 0;
  NSLumAudioPort2::IRenderer* fRenderer;
};

}  // namespace NSLumAudioPortUtils
