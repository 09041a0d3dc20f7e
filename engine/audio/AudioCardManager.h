// The two process-wide objects between the audio device and the program: the
// card manager (owns the device client, follows the device's rate, keeps the
// known drivers, releases and re-acquires the device with the application)
// and the renderer (copies the wave player's blocks into the device buffers;
// its mutex is the audio lock that document edits take).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioDeviceClient.h"
#include "foundation/corvane/Mutex.h"
#include "foundation/corvane/Time.h"
#include "foundation/corvane/lengthy/IdleManager.h"

namespace NSSnipora {

class IAudioCardManagerListener {
 public:
  virtual void AudioCardChanged() = 0;

 protected:
  ~IAudioCardManagerListener() = default;
};

class CAudioRenderer;

class CAudioCardManager : public NSCorvane::IIdleable {
 public:
  explicit CAudioCardManager(CAudioRenderer* renderer);
  ~CAudioCardManager() override;
  CAudioCardManager(const CAudioCardManager&) = delete;
  CAudioCardManager& operator=(const CAudioCardManager&) = delete;

  uint32_t GetSampleRate() const { return fSampleRate; }
  NSLumAudioPortUtils::CClient& GetClient() { return fClient; }

  float GetEnvelopeAttackTimeMs(int32_t setting) const;
  float GetEnvelopeDecayTimeMs(int32_t setting) const;

  void AddListener(IAudioCardManagerListener* listener);
  void RemoveListener(IAudioCardManagerListener* listener);
  void NotifyListeners();

  void RereadSettings();
  void ScheduleDriverSwitch(const NSLumAudioPortUtils::TDriverSpecRef& spec, int32_t delayMs);
  bool SelectDriver(const NSLumAudioPortUtils::TDriverSpecRef& spec);
  bool SelectDriverWithSettings(const NSLumAudioPortUtils::TDriverSpecRef& spec,
                                const NSLumAudioPortUtils::TDriverSettings& settings);
  void ApplySettings(const NSLumAudioPortUtils::TDriverSettings& settings);
  void OpenControlPanel();

  void ReleaseDevice();
  void ReacquireDevice();
  bool IsAudioOutputActive();
  bool IsPlaybackBlocked();
  void UpdateDriverList();

  void LockRenderer();
  void UnlockRenderer();

  void OnIdle() override;

 private:
  std::vector<IAudioCardManagerListener*> fListeners;
  CAudioRenderer* fRenderer;
  NSLumAudioPortUtils::CClient fClient;
  uint32_t fSampleRate = 44100;
  bool fDeviceReleased = false;
  NSLumAudioPortUtils::TDriverSpecList fKnownDrivers;
  bool fSwitchPending = false;
  NSLumAudioPortUtils::TDriverSpecRef fPendingSpec;
  NSCorvane::TAbsoluteTime fSwitchScheduledAt{};
  int64_t fSwitchDelayNs = 0;
};

class CAudioRenderer final : public NSLumAudioPort2::IRenderer {
 public:
  static constexpr uint32_t kBlockFrames = 256;

  CAudioRenderer();
  ~CAudioRenderer();
  CAudioRenderer(const CAudioRenderer&) = delete;
  CAudioRenderer& operator=(const CAudioRenderer&) = delete;

  void Render(int32_t value, uint32_t frameCount, const float* const* inputs, int32_t inputCount,
              int64_t sampleTime, float* const* outputs, int32_t outputCount, uint32_t sampleRate) override;
  void DriverFailed(int32_t value) override;
  void SettingsChanged(int32_t value, const void* settingsBlock) override;
  void DriverListChanged(int32_t value) override;

  // Main thread: the audio lock, nested by a depth counter.
  void Lock();
  void Unlock();
  int32_t GetLockDepth() const { return fLockDepth; }

  // Main thread: returns once no render call is inside the renderer.
  void WaitForRenderCall();

  void SetActive(bool active) { fActive.store(active, std::memory_order_release); }
  bool IsActive() const { return fActive.load(std::memory_order_acquire); }

 private:
  int32_t fLockDepth = 0;
  NSCorvane::CMutex fMutex;
  std::unique_ptr<NSCorvane::CMutexTimedLock> fTimedLock;
  std::atomic<bool> fActive{false};
  // The 256-frame block shared by all render calls, whatever the device's
  // buffer size: the rest of a block is used by the next callback.
  float fBlock[2][kBlockFrames] = {};
  uint32_t fReadPosition = kBlockFrames;
};

CAudioCardManager& GetAudioCardManager();
CAudioCardManager& GetOrCreateAudioCardManager();
bool HasAudioCardManager();
void DestroyAudioEngine();

void LockAudioRenderer();
void UnlockAudioRenderer() noexcept;
// Main thread: returns once no render call is inside the renderer, so that
// what the caller has taken out of the render path may be freed. Does
// nothing while no renderer exists.
void WaitForAudioRenderCall();

class CAudioRendererLock {
 public:
  CAudioRendererLock() { LockAudioRenderer(); }
  ~CAudioRendererLock() { UnlockAudioRenderer(); }
  CAudioRendererLock(const CAudioRendererLock&) = delete;
  CAudioRendererLock& operator=(const CAudioRendererLock&) = delete;
};

// The preferences dialog refreshes its driver list when the driver list
// changes; the application installs that refresh while the dialog exists.
void SetPreferencesDialogDriversRefresher(void (*refresher)());
void RefreshPreferencesDialogDrivers();

}  // namespace NSSnipora
