#include "engine/audio/WavePlayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/SniporaSequencer.h"
#include "engine/audio/AudioCardManager.h"

namespace NSSnipora {

namespace {
// Read by the render thread, set and cleared by the main thread.
std::atomic<CWavePlayer*> gPlayer{nullptr};

template <typename F>
void CallListener(F f) {
  try {
    f();
  } catch (...) {
  }
}
}  // namespace

CWavePlayer::CWavePlayer() { NSCorvane::CIdleManager::GetInstance().Register(this, 23); }

CWavePlayer::~CWavePlayer() {
  try {
    NSCorvane::CIdleManager::GetInstance().Unregister(this);
  } catch (...) {
  }
}

bool CWavePlayer::IsBusy() {
  NSCorvane::CMutexLock lock(fMutex);
  return fSequencer != nullptr;
}

bool CWavePlayer::IsPlaying(const CSniporaSequencer* sequencer) {
  NSCorvane::CMutexLock lock(fMutex);
  return fSequencer == sequencer && sequencer != nullptr;
}

void CWavePlayer::PlaySequencer(CSniporaSequencer* sequencer, IWavePlayerListener* listener) {
  CSniporaSequencer* installed;
  IWavePlayerListener* oldListener;
  {
    NSCorvane::CMutexLock lock(fMutex);
    installed = fSequencer;
    oldListener = fListener;
  }
  if (installed == sequencer && sequencer) {
    if (oldListener == listener) return;
    if (oldListener) CallListener([&] { oldListener->PlaybackStopped(); });
    {
      NSCorvane::CMutexLock lock(fMutex);
      fListener = listener;
    }
    if (listener) CallListener([&] { listener->PlaybackStarted(); });
    return;
  }
  if (installed) Stop();
  {
    NSCorvane::CMutexLock lock(fMutex);
    fSequencer = sequencer;
    fListener = listener;
    fMode = kModePlaying;
  }
  if (listener) CallListener([&] { listener->PlaybackStarted(); });
}

void CWavePlayer::Stop() {
  CSniporaSequencer* installed;
  {
    NSCorvane::CMutexLock lock(fMutex);
    installed = fSequencer;
  }
  // Without a running device no audio thread would take the stop command,
  // so the handshake is skipped; the player still lets go of the sequencer
  // and leaves it idle, so that its document may free or play it again.
  const bool handshake = installed && HasAudioCardManager() && GetAudioCardManager().IsAudioOutputActive();
  if (handshake) installed->Stop();
  IWavePlayerListener* listener = nullptr;
  {
    NSCorvane::CMutexLock lock(fMutex);
    fMode = kModeStopped;
    if (!fSequencer) return;
    fSequencer = nullptr;
    listener = fListener;
    fListener = nullptr;
  }
  // Taking the mutex above waited for any render call inside the sequencer,
  // and none can reach it now.
  if (!handshake) installed->ForceStop();
  if (listener) CallListener([&] { listener->PlaybackStopped(); });
}

void CWavePlayer::Render(float* left, float* right, uint32_t frameCount) noexcept {
  NSCorvane::CMutexTryLock lock(fMutex);
  if (!lock.IsLocked()) {
    std::fill_n(left, frameCount, 0.0f);
    std::fill_n(right, frameCount, 0.0f);
    return;
  }
  try {
    if (fMode == kModePlaying && fSequencer) {
      fSequencer->Render(left, right, frameCount);
    } else {
      std::fill_n(left, frameCount, 0.0f);
      std::fill_n(right, frameCount, 0.0f);
    }
  } catch (...) {
    std::fill_n(left, frameCount, 0.0f);
    std::fill_n(right, frameCount, 0.0f);
  }
  bool clipped = false;
  float peakLeft = 0.0f;
  float peakRight = 0.0f;
  for (uint32_t i = 0; i < frameCount; ++i) {
    float l = left[i];
    float r = right[i];
    if (l > 1.0f) {
      l = 1.0f;
      clipped = true;
    }
    if (l < -1.0f) {
      l = -1.0f;
      clipped = true;
    }
    if (r > 1.0f) {
      r = 1.0f;
      clipped = true;
    }
    if (r < -1.0f) {
      r = -1.0f;
      clipped = true;
    }
    left[i] = l;
    right[i] = r;
    peakLeft = std::max(peakLeft, std::fabs(l));
    peakRight = std::max(peakRight, std::fabs(r));
  }
  if (fSequencer) fSequencer->GetOutputMeter().Update(clipped, peakLeft, peakRight);
}

void CWavePlayer::OnIdle() {
  CSniporaSequencer* installed;
  {
    NSCorvane::CMutexLock lock(fMutex);
    installed = fSequencer;
  }
  if (installed && !installed->IsBusy()) Stop();
}

CWavePlayer& GetWavePlayer() { return GetOrCreateWavePlayer(); }

CWavePlayer* FindWavePlayer() { return gPlayer.load(std::memory_order_acquire); }

CWavePlayer& GetOrCreateWavePlayer() {
  CWavePlayer* player = gPlayer.load(std::memory_order_acquire);
  if (!player) {
    player = new CWavePlayer();
    gPlayer.store(player, std::memory_order_release);
  }
  return *player;
}

void DestroyWavePlayer() {
  CWavePlayer* player = gPlayer.exchange(nullptr, std::memory_order_acq_rel);
  if (!player) return;
  // A render call that found the player before it was taken out may still be
  // inside it.
  WaitForAudioRenderCall();
  delete player;
}

}  // namespace NSSnipora
