// The sequencer's main-thread side: its parameters, the commands that start
// and stop playback and move the cursor, and the state they report. The
// audio-thread side, scheduling and rendering, is in SniporaSequencerSchedule.cpp.
#include "engine/SniporaSequencer.h"

#include "engine/RenderLimits.h"

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/Time.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Keeps the musical settings and turns transport calls into work for the audio thread. A play call
// looks up a slice event, copies it to fPendingEvent and leaves one command word in fCommand,
// which TakeCommand picks up at the start of a Render; Stop then waits until fState is back at
// kIdle. State, cursor and play position are shared between the threads under fCommandMutex. A new
// sample or slice sequence rebuilds the event list that the play calls and cursor moves search.
constexpr int64_t kStopTimeoutMs = 4000;

// Beats per minute times 1000, rounded to nearest: 88200 frames at 44100 Hz last 2 s, so 4 beats
// give 120000. An empty or reversed length gives 0, which ScheduleBlock takes as "no tempo"; very
// short loops stop at 999999.
int32_t ComputeTempoFromLength(int32_t frames, int32_t rateHz, int32_t beats) {
  const double f = static_cast<double>(frames) / (static_cast<double>(rateHz) * 60.0);
  if (f <= 0.0) return 0;
  return static_cast<int32_t>(std::min(999999.0, beats / f * 1000.0 + 0.5));
}

}  // namespace

void TOutputMeter::Update(bool clipped, float peakLeft, float peakRight) {
  // The audio thread must not wait for a reader, so the values of this call are dropped when the
  // mutex is taken. The maxima add up over calls until they are read.
  NSCorvane::CMutexTryLock lock(fMutex);
  if (!lock.IsLocked()) return;
  fPeakLeft = std::max(fPeakLeft, peakLeft);
  fPeakRight = std::max(fPeakRight, peakRight);
  fClipped = fClipped || clipped;
}

float TOutputMeter::ReadAndResetPeakLeft() {
  NSCorvane::CMutexLock lock(fMutex);
  // Reading and clearing under one lock keeps a peak from being lost between the two. Each reader
  // clears its own value only.
  return std::exchange(fPeakLeft, 0.0f);
}

float TOutputMeter::ReadAndResetPeakRight() {
  NSCorvane::CMutexLock lock(fMutex);
  return std::exchange(fPeakRight, 0.0f);
}

bool TOutputMeter::ReadAndResetClipped() {
  NSCorvane::CMutexLock lock(fMutex);
  return std::exchange(fClipped, false);
}

CSniporaSequencer::CSniporaSequencer(CABCWaveSample* waveSample)
    : fWaveSample(waveSample),
      fSampler(waveSample, waveSample ? static_cast<int32_t>(waveSample->GetSampleRate()) : 44100),
      fEqualizer(waveSample ? static_cast<int32_t>(waveSample->GetSampleRate()) : 44100),
      fEvents(std::make_unique<TSliceEventList>()) {}

// The copy shares the sample and the slice sequence but owns its event list. State, pending
// command and schedule are not copied, so it starts idle, with the cursor put at the loop by
// ResetCursor.
CSniporaSequencer::CSniporaSequencer(const CSniporaSequencer& other)
    : fWaveSample(other.fWaveSample),
      fSliceSequence(other.fSliceSequence),
      fSampler(other.fSampler),
      fEqualizer(other.fEqualizer),
      fEvents(std::make_unique<TSliceEventList>(*other.fEvents)),
      fSilenceSelected(other.fSilenceSelected),
      fTempo(other.fTempo),
      fNumerator(other.fNumerator),
      fDenominator(other.fDenominator),
      fBars(other.fBars),
      fBeats(other.fBeats),
      fPreviewEnabled(other.fPreviewEnabled) {
  ResetCursor();
}

CSniporaSequencer::~CSniporaSequencer() = default;

void CSniporaSequencer::SetTempo(int32_t milliBpm) {
  NSCorvane::CMutexLock lock(fCommandMutex);
  // During a preview loop, ScheduleBlock compares this with fSavedTempo and stretches the times
  // still pending.
  fTempo = milliBpm;
}

void CSniporaSequencer::SetTimeSignature(int32_t numerator, int32_t denominator) {
  NSCorvane::CMutexLock lock(fCommandMutex);
  fNumerator = numerator;
  fDenominator = denominator;
}

void CSniporaSequencer::GetTimeSignature(int32_t& numerator, int32_t& denominator) const {
  numerator = fNumerator;
  denominator = fDenominator;
}

void CSniporaSequencer::SetBars(int32_t bars) {
  NSCorvane::CMutexLock lock(fCommandMutex);
  fBars = bars;
}

void CSniporaSequencer::SetBeats(int32_t beats) {
  NSCorvane::CMutexLock lock(fCommandMutex);
  fBeats = beats;
}

void CSniporaSequencer::SetSilenceSelected(bool silence) {
  NSCorvane::CMutexLock lock(fCommandMutex);
  fSilenceSelected = silence;
}

void CSniporaSequencer::SetPreviewEnabled(bool enabled) {
  NSCorvane::CMutexLock lock(fCommandMutex);
  fPreviewEnabled = enabled;
}

void CSniporaSequencer::SetLoopStart(int32_t frame) {
  NSCorvane::CMutexLock lock(fCommandMutex);
  fWaveSample->SetLoopStart(static_cast<uint32_t>(frame));
}

void CSniporaSequencer::SetLoopEnd(int32_t frame) {
  NSCorvane::CMutexLock lock(fCommandMutex);
  fWaveSample->SetLoopEnd(static_cast<uint32_t>(frame));
}

int32_t CSniporaSequencer::LoopStart() const {
  return fWaveSample ? static_cast<int32_t>(fWaveSample->GetLoopStart()) : 0;
}

int32_t CSniporaSequencer::LoopEnd() const {
  return fWaveSample ? static_cast<int32_t>(fWaveSample->GetLoopEnd()) : 0;
}

int32_t CSniporaSequencer::FrameCount() const { return fWaveSample ? fWaveSample->GetFrameCount() : 0; }

int32_t CSniporaSequencer::GetClampedSampleRate() const {
  const int64_t rate = fWaveSample ? fWaveSample->GetSampleRate() : 44100;
  return ClampOutputRate(rate);
}

void CSniporaSequencer::SetOutputSampleRate(int32_t rateHz) {
  fSampler.SetOutputSampleRate(rateHz);
  fEqualizer.SetOutputSampleRate(rateHz);
}

int32_t CSniporaSequencer::ComputeLoopTempo() const {
  // One bar of 4 plus 2 beats makes 6 beats; over a loop of 3 s that is 120000.
  return ComputeTempoFromLength(LoopEnd() - LoopStart(), GetClampedSampleRate(), fBars * fNumerator + fBeats);
}

int32_t CSniporaSequencer::GetSliceStartAt(int32_t frame) const {
  const TSliceEvent* event = FindSliceEventAt(frame);
  return event ? event->fStart : 0;
}

void CSniporaSequencer::PlayLoop() {
  NSCorvane::CMutexLock lock(fCommandMutex);
  // A second call leaves the running loop alone instead of restarting it.
  if (fState == kPlayingLoop) return;
  const TSliceEvent* event = FindSliceEventAt(fCursor);
  if (!event) return;
  // A copy, because the list may be swapped and freed before the audio thread takes the command.
  fPendingEvent = *event;
  fCommand = kCommandPlayLoop;
  fPlayPosition = fCursor = event->fStart;
  fPlaying = true;
}

void CSniporaSequencer::PlaySliceAt(int32_t frame) {
  NSCorvane::CMutexLock lock(fCommandMutex);
  const TSliceEvent* event = FindSliceEventAt(frame);
  if (!event) return;
  fPendingEvent = *event;
  // There is one command word, so this replaces a command not yet taken. Taken during a loop, it
  // changes the state to kPlayingOnce and so ends the loop schedule.
  fCommand = kCommandPlaySlice;
  fPlayPosition = fCursor = event->fStart;
  fPlaying = true;
}

void CSniporaSequencer::PlaySliceAtCursorAndAdvance() {
  NSCorvane::CMutexLock lock(fCommandMutex);
  const TSliceEvent* event = FindSliceEventAt(fCursor);
  if (!event) return;
  fPendingEvent = *event;
  fCommand = kCommandPlaySlice;
  fPlayPosition = fCursor;
  // The play position stays on the slice being started while the cursor goes on, so repeated calls
  // step through the slices and wrap at the loop end.
  fCursor = StartOf(FindNextEventIndex(fCursor));
  fPlaying = true;
}

// Plays the event before the one at the cursor and moves the cursor there; the first event wraps
// to the last. A single event plays itself.
void CSniporaSequencer::PlaySliceAtCursor() {
  NSCorvane::CMutexLock lock(fCommandMutex);
  int32_t index = FindEventIndexAt(fCursor);
  if (index < 0) return;
  const int32_t count = GetSliceEventCount();
  if (count >= 2) {
    const int32_t previous = index == 0 ? count - 1 : index - 1;
    const TSliceEvent& event = (*fEvents)[static_cast<size_t>(index)];
    const bool insideLoop = event.fStart >= LoopStart() && event.fStart < LoopEnd();
    // Stepping back over the loop start stays in the loop. With events at 0, 1000, 2000 and 3000,
    // a loop from 1000 to 3000 and the cursor at 1000, the event at 2000 plays, not the one at 0.
    if (insideLoop && StartOf(previous) < LoopStart())
      index = FindEventIndexAt(LoopEnd() - 1);
    else
      index = previous;
  }
  fPendingEvent = (*fEvents)[static_cast<size_t>(index)];
  fCommand = kCommandPlaySlice;
  fPlayPosition = fCursor = fPendingEvent.fStart;
  fPlaying = true;
}

// Blocks the caller until the audio thread has released the voices and gone idle, or until the
// timeout.
void CSniporaSequencer::Stop() {
  fCommandMutex.Lock();
  try {
    fCommand = kCommandStop;
    const int64_t started = NSCorvane::GetMillisecondCount();
    do {
      // The audio thread only tries this mutex, so it has to be free during the pause or the
      // command would never be taken.
      fCommandMutex.Unlock();
      NSCorvane::PauseMilliseconds(5);
      fCommandMutex.Lock();
      if (NSCorvane::GetMillisecondCount() - started > kStopTimeoutMs) {
        // No audio thread answered: end playback here.
        ForceStopLocked();
        // Leaves with the mutex held, as the normal loop exit does; the unlock after the try block
        // serves both.
        break;
      }
    } while (fState != kIdle);
  } catch (...) {
    fCommandMutex.Unlock();
    throw;
  }
  fCommandMutex.Unlock();
}

void CSniporaSequencer::ForceStop() {
  NSCorvane::CMutexLock lock(fCommandMutex);
  ForceStopLocked();
}

// The caller holds fCommandMutex. The command is cleared as well, or the kCommandStop left by Stop
// would still be waiting for a later Render.
void CSniporaSequencer::ForceStopLocked() {
  fState = kIdle;
  fSampler.SilenceAllVoices();
  fCommand = kNoCommand;
}

void CSniporaSequencer::StopOrRewind() {
  if (GetState() != kIdle) {
    Stop();
    return;
  }
  NSCorvane::CMutexLock lock(fCommandMutex);
  if (fEvents->empty()) return;
  const int32_t first = FindFirstLoopEventIndex();
  const int32_t start = StartOf(first);
  // Rewinds in two steps. With events at 0, 1000 and 2000 and a loop from 1000, a cursor at 2000
  // goes to 1000, and the next call takes it to 0.
  fCursor = start >= LoopStart() && start < LoopEnd() && start < fCursor ? start : StartOf(0);
  FollowCursor();
}

void CSniporaSequencer::SetCursor(int32_t frame) {
  NSCorvane::CMutexLock lock(fCommandMutex);
  // In a running loop fCursor is the next event due, so moving it would change the schedule. The
  // frame is stored as given, without snapping to an event.
  if (!CursorMovable()) return;
  fCursor = frame;
  FollowCursor();
}

void CSniporaSequencer::MoveCursorToPreviousSlice() {
  NSCorvane::CMutexLock lock(fCommandMutex);
  if (!CursorMovable() || fEvents->empty()) return;
  // Starts with the last event, which is the result when none begins before the cursor: the move
  // wraps.
  int32_t index = GetSliceEventCount() - 1;
  for (int32_t i = GetSliceEventCount() - 1; i >= 0; --i)
    if (StartOf(i) < fCursor) {
      index = i;
      break;
    }
  fCursor = StartOf(index);
  FollowCursor();
}

void CSniporaSequencer::MoveCursorToNextSlice() {
  NSCorvane::CMutexLock lock(fCommandMutex);
  if (!CursorMovable() || fEvents->empty()) return;
  int32_t index = 0;
  for (int32_t i = 0; i < GetSliceEventCount(); ++i)
    if (StartOf(i) > fCursor) {
      index = i;
      break;
    }
  fCursor = StartOf(index);
  FollowCursor();
}

void CSniporaSequencer::MoveCursorToLoopStart() {
  NSCorvane::CMutexLock lock(fCommandMutex);
  if (!CursorMovable() || fEvents->empty()) return;
  int32_t index = FindFirstLoopEventIndex();
  // No event begins inside the loop, so the one that covers its start is taken: events at 0 and
  // 5000 with a loop from 1000 to 3000 give 0.
  if (StartOf(index) >= LoopEnd() && index > 0) --index;
  fCursor = StartOf(index);
  FollowCursor();
}

void CSniporaSequencer::MoveCursorToLoopEnd() {
  NSCorvane::CMutexLock lock(fCommandMutex);
  if (!CursorMovable() || fEvents->empty()) return;
  int32_t index = FindEventIndexAt(LoopEnd());
  // Goes to the first event at or after the loop end, or stays on the last event if there is none.
  if (StartOf(index) < LoopEnd() && index + 1 < GetSliceEventCount()) ++index;
  fCursor = StartOf(index);
  FollowCursor();
}

int32_t CSniporaSequencer::GetCursor() const {
  NSCorvane::CMutexLock lock(fCommandMutex);
  return fCursor;
}

int32_t CSniporaSequencer::GetPlayPosition() const {
  NSCorvane::CMutexLock lock(fCommandMutex);
  return fPlayPosition;
}

bool CSniporaSequencer::IsPlaying() const {
  NSCorvane::CMutexLock lock(fCommandMutex);
  return fPlaying;
}

bool CSniporaSequencer::IsBusy() const {
  NSCorvane::CMutexLock lock(fCommandMutex);
  // A command not yet taken counts as busy even though the state is still idle.
  return fState != kIdle || fCommand != kNoCommand;
}

int32_t CSniporaSequencer::GetState() const {
  NSCorvane::CMutexLock lock(fCommandMutex);
  return fState;
}

void CSniporaSequencer::SetWaveSample(CABCWaveSample* waveSample) {
  fWaveSample = waveSample;
  fSampler.SetWaveSample(waveSample);
  {
    // The lock ends with this block because RebuildSliceEvents and ResetCursor take the same mutex
    // themselves. ResetCursor comes last, as it needs the new event list.
    NSCorvane::CMutexLock lock(fCommandMutex);
    fCursor = 0;
  }
  RebuildSliceEvents();
  ResetCursor();
}

void CSniporaSequencer::SetWaveSampleAndSlices(CABCWaveSample* waveSample, const CSliceSequence* slices) {
  // Set first, so that the single rebuild sees the new slices with the new sample and never mixes
  // old and new.
  fSliceSequence = slices;
  SetWaveSample(waveSample);
}

void CSniporaSequencer::SetSliceSequence(const CSliceSequence* slices) {
  // Only the pointer is kept, so the sequence must stay alive while it is set: each rebuild reads
  // it again.
  fSliceSequence = slices;
  RebuildSliceEvents();
}

bool CSniporaSequencer::ResetVoicesAndEffects() {
  const bool active = IsPreviewActive();
  fSampler.SilenceAllVoices();
  fEqualizer.Reset();
  fEqualizer.SetPreviewActive(active);
  return active;
}
