/*
 * Feeds the audio device from the wave player and keeps the rest of the program in step with the
 * device's rate, driver and availability. The manager owns the device client, which calls back
 * into the renderer; the renderer fetches fixed-size blocks from the player and copies them out in
 * whatever sizes the device asks for. Document edits and rendering share the renderer's mutex, and
 * a render call that cannot get it at once plays silence. Callbacks reach the manager only while
 * the renderer is active, a flag raised after both objects exist and lowered before either is
 * deleted.
 */
#include "engine/audio/AudioCardManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/DSPTables.h"
#include "engine/audio/WavePlayer.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/resources/ResourceID.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSSnipora {

namespace {

CAudioRenderer* gRenderer = nullptr;
CAudioCardManager* gManager = nullptr;
void (*gPreferencesRefresher)() = nullptr;

constexpr int16_t kAlertGroup = 129;
constexpr uint16_t kDriverFailedAlert = 1120;
constexpr uint16_t kDriverNotReadyAlert = 1121;
constexpr uint16_t kRestartFailedAlert = 2402;

// Swallows every exception, because it is called from catch handlers and driver callbacks where a
// failing alert must not replace the original problem.
void ShowAudioAlert(uint16_t number) {
  try {
    NSLumShellUtils::ShowAlert(NSCorvane::MakeAlertResourceID(kAlertGroup, number), 0);
  } catch (...) {
  }
}

}  // namespace

// --- card manager ---

CAudioCardManager::CAudioCardManager(CAudioRenderer* renderer) : fRenderer(renderer), fClient(renderer, 0) {
  GetDSPTablesCache().Acquire(fSampleRate);
  try {
    NSCorvane::CIdleManager::GetInstance().Register(this, 24);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the table reference is given back
    // here.
    GetDSPTablesCache().Release(fSampleRate);
    throw;
  }
}

// Two separate try blocks, so that a failing Unregister cannot skip the release of the tables.
CAudioCardManager::~CAudioCardManager() {
  try {
    NSCorvane::CIdleManager::GetInstance().Unregister(this);
  } catch (...) {
  }
  try {
    GetDSPTablesCache().Release(fSampleRate);
  } catch (...) {
  }
}

float CAudioCardManager::GetEnvelopeAttackTimeMs(int32_t setting) const {
  if (setting <= 0) return 0.0f;
  return GetDSPTablesCache().Find(GetSampleRate())->GetEnvelopeTimeMs(setting);
}

float CAudioCardManager::GetEnvelopeDecayTimeMs(int32_t setting) const {
  const CDSPTables* tables = GetDSPTablesCache().Find(GetSampleRate());
  setting = std::clamp(setting, 0, CDSPTables::kTableSize - 1);
  const double factor = tables->GetDecayTable()[setting];
  // The level at which a decay counts as ended, as the single-precision value.
  const double floorLevel = static_cast<double>(0.0000625f);
  // A block is 64 frames (0.015625 = 1/64) and the level is multiplied by the factor once per
  // block, so the block count is ln(floor) / ln(factor). At 44100 Hz a block lasts about 1.451 ms;
  // a factor of 0.5 needs about 13.97 blocks, which gives roughly 20.3 ms.
  const double blocksPerMs = static_cast<double>(GetSampleRate()) * 0.015625 / 1000.0;
  return static_cast<float>((1.0 / blocksPerMs) * std::log(floorLevel) / std::log(factor));
}

void CAudioCardManager::AddListener(IAudioCardManagerListener* listener) { fListeners.push_back(listener); }

void CAudioCardManager::RemoveListener(IAudioCardManagerListener* listener) {
  // Removes one entry per call, so a listener added twice must be removed twice. An unknown
  // listener is ignored.
  auto it = std::find(fListeners.begin(), fListeners.end(), listener);
  if (it != fListeners.end()) fListeners.erase(it);
}

void CAudioCardManager::NotifyListeners() {
  // A listener may remove itself while it is told; work on a copy.
  std::vector<IAudioCardManagerListener*> listeners = fListeners;
  for (IAudioCardManagerListener* listener : listeners) {
    // Caught per listener, so one that throws does not keep the others from being told.
    try {
      listener->AudioCardChanged();
    } catch (...) {
    }
  }
}

void CAudioCardManager::RereadSettings() {
  NSLumAudioPortUtils::TDriverSettings settings = fClient.ReadSettings();
  uint32_t rate = settings.GetSampleRate();
  // A rate of 0 keeps the current rate and tables.
  if (rate != 0 && rate != fSampleRate) {
    if (CWavePlayer* player = FindWavePlayer()) player->Stop();
    // The new tables are acquired before fSampleRate changes and the old ones released after, so
    // lookups by GetSampleRate() have tables at each step. If Acquire throws, the old rate stays
    // in force.
    GetDSPTablesCache().Acquire(rate);
    uint32_t old = fSampleRate;
    fSampleRate = rate;
    GetDSPTablesCache().Release(old);
  }
  NotifyListeners();
}

// Holds a single request: a second call replaces the spec and restarts the delay. OnIdle carries
// it out.
void CAudioCardManager::ScheduleDriverSwitch(const NSLumAudioPortUtils::TDriverSpecRef& spec,
                                             int32_t delayMs) {
  fPendingSpec = spec;
  fSwitchScheduledAt = NSCorvane::GetAbsoluteTime();
  // Widened before multiplying, since a 32-bit product would overflow above 2147 ms; 200 ms
  // becomes 200000000 ns.
  fSwitchDelayNs = static_cast<int64_t>(delayMs) * 1000000;
  fSwitchPending = true;
}

bool CAudioCardManager::SelectDriver(const NSLumAudioPortUtils::TDriverSpecRef& spec) {
  if (CWavePlayer* player = FindWavePlayer()) player->Stop();
  return fClient.SelectDriver(spec);
}

bool CAudioCardManager::SelectDriverWithSettings(const NSLumAudioPortUtils::TDriverSpecRef& spec,
                                                 const NSLumAudioPortUtils::TDriverSettings& settings) {
  if (CWavePlayer* player = FindWavePlayer()) player->Stop();
  return fClient.SelectDriverWithSettings(spec, settings);
}

void CAudioCardManager::ApplySettings(const NSLumAudioPortUtils::TDriverSettings& settings) {
  fClient.ApplySettings(settings);
}

void CAudioCardManager::OpenControlPanel() { fClient.OpenControlPanel(); }

void CAudioCardManager::ReleaseDevice() {
  CWavePlayer* player = FindWavePlayer();
  // When a busy player prevents the release, the flag stays false and the matching ReacquireDevice
  // does nothing either.
  if (fDeviceReleased || (player && player->IsBusy())) return;
  fClient.StopDriver();
  fDeviceReleased = true;
  NotifyListeners();
}

void CAudioCardManager::ReacquireDevice() {
  if (!fDeviceReleased) return;
  fDeviceReleased = false;
  try {
    fClient.StartDriver();
  } catch (...) {
    // Starts as true so that no alert appears when even the current spec cannot be read.
    bool nullDriver = true;
    try {
      nullDriver = NSLumAudioPortUtils::IsNullDriverSpec(fClient.GetCurrentDriverSpec());
    } catch (...) {
    }
    if (!nullDriver) {
      fClient.SetDriverStatus(0);
      ShowAudioAlert(kRestartFailedAlert);
    }
  }
  NotifyListeners();
}

bool CAudioCardManager::IsAudioOutputActive() {
  return fClient.IsDriverRunning() && !NSLumAudioPortUtils::IsNullDriverSpec(fClient.GetCurrentDriverSpec());
}

bool CAudioCardManager::IsPlaybackBlocked() {
  if (!IsAudioOutputActive() || fRenderer->GetLockDepth() > 0) return true;
  return fDeviceReleased;
}

void CAudioCardManager::UpdateDriverList() {
  NSLumAudioPortUtils::TDriverSpecList available = NSLumAudioPortUtils::GetAvailableDriverSpecs();
  NSLumAudioPortUtils::TDriverSpecList newcomers;
  for (const auto& spec : available)
    if (NSLumAudioPortUtils::FindDriverSpec(spec, fKnownDrivers) < 0) newcomers.push_back(spec);
  // Handles the current driver coming back while nothing runs: a driver that vanished has dropped
  // out of fKnownDrivers, so on its return it counts as a newcomer and is selected again after 200
  // ms.
  if (!newcomers.empty() && !fClient.IsDriverRunning()) {
    NSLumAudioPortUtils::TDriverSpecRef current = fClient.GetCurrentDriverSpec();
    for (const auto& spec : newcomers) {
      if (NSLumAudioPortUtils::IsSameDriverSpec(spec, current)) {
        ScheduleDriverSwitch(spec, 200);
        break;
      }
    }
  }
  fKnownDrivers = available;
  RefreshPreferencesDialogDrivers();
}

void CAudioCardManager::LockRenderer() {
  fRenderer->Lock();
  // IsPlaybackBlocked depends on the lock depth, so listeners hear of each change to it.
  NotifyListeners();
}

void CAudioCardManager::UnlockRenderer() {
  fRenderer->Unlock();
  NotifyListeners();
}

void CAudioCardManager::OnIdle() {
  if (fSwitchPending) {
    NSCorvane::TAbsoluteTime elapsed =
        NSCorvane::SubtractAbsoluteTime(NSCorvane::GetAbsoluteTime(), fSwitchScheduledAt);
    if (static_cast<int64_t>(NSCorvane::ConvertAbsoluteToNanoseconds(elapsed)) >= fSwitchDelayNs) {
      NSLumAudioPortUtils::TDriverSpecRef spec = fPendingSpec;
      // The request is cleared before SelectDriver runs, so a throwing switch is not repeated on
      // each idle call and a request scheduled meanwhile is not wiped out.
      fSwitchPending = false;
      fPendingSpec.reset();
      SelectDriver(spec);
    }
  }
  try {
    fClient.Poll();
  } catch (...) {
    RereadSettings();
    throw;
  }
}

// --- renderer ---

CAudioRenderer::CAudioRenderer() = default;

CAudioRenderer::~CAudioRenderer() { fTimedLock.reset(); }

void CAudioRenderer::Render(int32_t, uint32_t frameCount, const float* const*, int32_t, int64_t,
                            float* const* outputs, int32_t outputCount, uint32_t) {
  auto silence = [&] {
    for (int32_t c = 0; c < outputCount; ++c)
      if (outputs[c]) std::fill_n(outputs[c], frameCount, 0.0f);
  };
  if (!IsActive()) {
    silence();
    return;
  }
  try {
    // Never waits: the mutex can be held for the whole length of an edit, and the device needs its
    // buffer now.
    NSCorvane::CMutexTryLock lock(fMutex);
    if (!lock.IsLocked()) {
      silence();
      return;
    }
    uint32_t remaining = frameCount;
    uint32_t outputIndex = 0;
    // Starting with an empty block, a 480-frame request uses 256 frames and then 224 of a second
    // block; the 32 left over open the next call, which goes on with 256 and 192.
    while (remaining > 0) {
      if (fReadPosition == kBlockFrames) {
        if (CWavePlayer* player = FindWavePlayer()) {
          player->Render(fBlock[0], fBlock[1], kBlockFrames);
        } else {
          std::fill_n(fBlock[0], kBlockFrames, 0.0f);
          std::fill_n(fBlock[1], kBlockFrames, 0.0f);
        }
        fReadPosition = 0;
      }
      uint32_t n = std::min(remaining, kBlockFrames - fReadPosition);
      for (int32_t c = 0; c < outputCount; ++c) {
        if (!outputs[c]) continue;
        // Even outputs get the first block channel and odd ones the second, so outputs 2 and 3
        // repeat 0 and 1.
        std::copy_n(fBlock[c & 1] + fReadPosition, n, outputs[c] + outputIndex);
      }
      remaining -= n;
      fReadPosition += n;
      outputIndex += n;
    }
  } catch (...) {
  }
}

void CAudioRenderer::DriverFailed(int32_t) {
  try {
    NSVorlith::CExceptionBodyScope scope;
    if (!IsActive()) {
      ShowAudioAlert(kDriverFailedAlert);
      return;
    }
    CAudioCardManager& manager = GetAudioCardManager();
    // A failure reported when the driver is no longer running raises no alert.
    if (!manager.GetClient().IsDriverRunning()) return;
    try {
      manager.GetClient().SetDriverStatus(0);
      manager.RereadSettings();
      ShowAudioAlert(kDriverFailedAlert);
    } catch (const NSVorlith::XNotReady& e) {
      ShowAudioAlert(NSVorlith::CExceptionBodyRef(e).HasTargetObjectType("audio_driver")
                         ? kDriverNotReadyAlert
                         : kDriverFailedAlert);
    } catch (...) {
      ShowAudioAlert(kDriverFailedAlert);
    }
  } catch (...) {
  }
}

void CAudioRenderer::SettingsChanged(int32_t, const void*) {
  if (IsActive()) GetAudioCardManager().RereadSettings();
}

void CAudioRenderer::DriverListChanged(int32_t) {
  if (IsActive()) GetAudioCardManager().UpdateDriverList();
}

void CAudioRenderer::Lock() {
  // Only the outermost call stops the player and takes the mutex; nested calls just count.
  if (fLockDepth == 0) {
    if (CWavePlayer* player = FindWavePlayer()) player->Stop();
    auto holder = std::make_unique<NSCorvane::CMutexTimedLock>(fMutex, 2000);
    // Thrown before the depth is raised, so a failed Lock must not be paired with an Unlock.
    if (!holder->IsLocked()) throw std::runtime_error("no mutex");
    fTimedLock = std::move(holder);
  }
  ++fLockDepth;
}

void CAudioRenderer::Unlock() {
  // Ignores a surplus Unlock, keeping the depth from going negative.
  if (fLockDepth <= 0) return;
  if (--fLockDepth == 0) fTimedLock.reset();
}

// The mutex is released again on return, so later render calls may start at once; take the data
// out of the render path before calling this.
void CAudioRenderer::WaitForRenderCall() {
  // Every render call holds the mutex while it reaches into the player.
  NSCorvane::CMutexLock lock(fMutex);
}

// --- globals ---

CAudioCardManager& GetOrCreateAudioCardManager() {
  if (gManager) return *gManager;
  try {
    gRenderer = new CAudioRenderer();
    gManager = new CAudioCardManager(gRenderer);
    // Activated last: a callback arriving during construction would find gManager still null and
    // start building a second manager.
    gRenderer->SetActive(true);
  } catch (...) {
    DestroyAudioEngine();
    throw;
  }
  return *gManager;
}

// Builds the engine on first use; use HasAudioCardManager to test for it without creating it.
CAudioCardManager& GetAudioCardManager() { return GetOrCreateAudioCardManager(); }

bool HasAudioCardManager() { return gManager != nullptr; }

void DestroyAudioEngine() {
  // Deactivate first so that new callbacks leave the manager alone, then delete the manager before
  // the renderer its client points to. Null pointers are fine here, which lets a half-finished
  // creation be undone.
  if (gRenderer) gRenderer->SetActive(false);
  delete gManager;
  gManager = nullptr;
  delete gRenderer;
  gRenderer = nullptr;
}

void LockAudioRenderer() { GetAudioCardManager().LockRenderer(); }

void UnlockAudioRenderer() noexcept {
  try {
    GetAudioCardManager().UnlockRenderer();
  } catch (...) {
  }
}

void WaitForAudioRenderCall() {
  if (gRenderer) gRenderer->WaitForRenderCall();
}

// Passing null turns the refresh off.
void SetPreferencesDialogDriversRefresher(void (*refresher)()) { gPreferencesRefresher = refresher; }

void RefreshPreferencesDialogDrivers() {
  if (gPreferencesRefresher) gPreferencesRefresher();
}

}  // namespace NSSnipora
