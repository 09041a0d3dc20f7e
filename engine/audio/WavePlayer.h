// The one process-wide player between the audio renderer and the documents:
// at most one sequencer plays at a time. The audio thread pulls 256-frame
// stereo blocks through Render; the main thread starts and stops playback.
#pragma once

#include <cstdint>

#include "foundation/corvane/Mutex.h"
#include "foundation/corvane/lengthy/IdleManager.h"

class CSniporaSequencer;

namespace NSSnipora {

class IWavePlayerListener {
 public:
  virtual void PlaybackStopped() = 0;
  virtual void PlaybackStarted() = 0;

 protected:
  ~IWavePlayerListener() = default;
};

class CWavePlayer : public NSCorvane::IIdleable {
 public:
  static constexpr uint32_t kModePlaying = 1;
  static constexpr uint32_t kModeStopped = 4;

  CWavePlayer();
  ~CWavePlayer() override;
  CWavePlayer(const CWavePlayer&) = delete;
  CWavePlayer& operator=(const CWavePlayer&) = delete;

  bool IsBusy();
  // The caller has already given the sequencer its play command.
  void PlaySequencer(CSniporaSequencer* sequencer, IWavePlayerListener* listener);
  // Always detaches what was playing, also while no audio output is active,
  // so that a document may free its sequencer right after.
  void Stop();
  // Audio thread: never blocks, never throws.
  void Render(float* left, float* right, uint32_t frameCount) noexcept;
  void OnIdle() override;

  // What is installed, for the document that is about to free its sequencer.
  bool IsPlaying(const CSniporaSequencer* sequencer);

 private:
  NSCorvane::CMutex fMutex;
  uint32_t fMode = kModeStopped;
  IWavePlayerListener* fListener = nullptr;
  CSniporaSequencer* fSequencer = nullptr;
};

CWavePlayer& GetWavePlayer();
// The player when it exists; the audio thread never creates it.
CWavePlayer* FindWavePlayer();
CWavePlayer& GetOrCreateWavePlayer();
void DestroyWavePlayer();

}  // namespace NSSnipora
