// The sequencer's audio-thread side and the slice-event list it plays:
// building and finding events, taking commands, scheduling triggers on the
// block grid and rendering blocks.
#include "engine/RenderLimits.h"
#include "engine/SniporaSequencer.h"

#include "foundation/corvane/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Render takes a pending command, then runs ScheduleBlock before each 64-frame block it renders.
// In a loop, fCurrent is the source frame of the event last started, fCursor that of the next one,
// and fCountdown the output frames left until it is due; Trigger then moves both on and
// ComputeNextEventDelay sets the new countdown. fScheduleStart holds the event's grid time,
// counted from the sample start or the loop start. The audio side only tries its locks,
// fCommandMutex first and fEventListMutex inside it, and puts work off when one is taken. The
// searches need the event list in ascending order.
int32_t R(int64_t frames) { return RoundToBlockGrid(frames); }

// Scratch right channel of offline mono renders; its content is never read.
float sMonoScratch[CSniporaSequencer::kBlockFrames];

}  // namespace

int32_t RoundToBlockGrid(int64_t frames) {
  // 90 becomes 64 and 100 becomes 128.
  return NSCorvane::RoundToNearestMultiple(HoldTo32Bits(frames), 64);
}

// The slices must come in ascending position, since each span ends at the next slice's start at
// the latest and the list is searched by bisection. The caller owns the returned list.
TSliceEventList* BuildSliceEvents(const CABCWaveSample& waveSample, const CSliceSequence* slices,
                                  bool silenceSelected, bool previewActive) {
  auto events = std::make_unique<TSliceEventList>();
  const int32_t frameCount = waveSample.GetFrameCount();
  const int64_t ls = waveSample.GetLoopStart();
  const int64_t le = waveSample.GetLoopEnd();
  // A span of no length plays nothing and would make a voice that never
  // reaches its end: it is left out.
  auto emit = [&](int64_t start, int64_t end) {
    if (end > start) {
      TSliceEvent event;
      event.fStart = static_cast<int32_t>(start);
      event.fEnd = static_cast<int32_t>(end);
      events->push_back(event);
    }
  };

  std::vector<const CSlice*> active;
  if (slices)
    for (auto it = slices->Begin(); it != slices->End(); ++it)
      if (slices->IsSliceActive(*it) && it->GetPosition() >= 0 && it->GetPosition() < frameCount)
        active.push_back(&*it);

  for (size_t j = 0; j < active.size(); ++j) {
    const CSlice& s = *active[j];
    const int64_t position = s.GetPosition();
    const int64_t next = j + 1 < active.size() ? active[j + 1]->GetPosition() : frameCount;
    // In preview a slice ends after its own length, which can leave a gap before the next;
    // otherwise the spans join up without gaps.
    const int64_t end = previewActive ? std::min<int64_t>(position + s.GetLength(), next) : next;
    // The part before the first active slice is played too, split at the loop points: a first
    // slice at 500 with a loop from 100 to 300 gives 0-100, 100-300 and 300-500.
    if (j == 0 && position > 0) {
      int64_t start = 0;
      if (0 < ls && ls < position) {
        emit(0, ls);
        start = ls;
      }
      if (le < position) {
        emit(start, le);
        start = le;
      }
      emit(start, position);
    }
    int64_t start = position;
    const int64_t pEnd = end;
    bool silent = previewActive && silenceSelected && s.IsSelected();
    // An event has to begin exactly at each loop point for the loop to start and wrap there. A
    // slice from 0 to 1000 with a loop from 400 to 800 becomes 0-400, 400-800 and 800-1000.
    if (position < ls && ls < next) {
      if (!silent) emit(start, std::min(pEnd, ls));
      start = ls;
      // The loop start lies in the gap after the slice's own end, so nothing is left to play
      // behind it.
      if (ls >= pEnd) silent = true;
    }
    if (position < le && le < next) {
      if (!silent) emit(start, std::min(pEnd, le));
      if (le >= pEnd) continue;
      start = le;
    }
    if (!silent) emit(start, pEnd);
  }
  if (active.empty()) {
    int64_t start = 0;
    if (ls > 0 && ls < frameCount) {
      emit(0, ls);
      start = ls;
    }
    if (le < frameCount) {
      emit(start, le);
      // A loop end before the loop start must not move the start back, or spans would overlap.
      start = std::max(start, le);
    }
    emit(start, frameCount);
  }
  for (TSliceEvent& event : *events) {
    if (previewActive)
      TSliceEvent::ComputeTail(event, waveSample);
    else {
      event.fTailStart = event.fStart;
      event.fTailEnd = event.fEnd;
      event.fTailLevel = 1.0f;
    }
  }
  return events.release();
}

int32_t CSniporaSequencer::ToOutputFrames(int32_t sourceFrames, bool scaled) const {
  double x = sourceFrames;
  // Without a valid tempo there is nothing to scale by.
  if (scaled && fTempo > 0) x = x * ComputeLoopTempo() / fTempo;
  const double frames = static_cast<double>(GetOutputSampleRate()) * x / GetClampedSampleRate() + 0.5;
  return HoldTo32Bits(frames);
}

// Bisection for the last event at or before the frame: starts of 0, 1000 and 2000 with frame 1500
// give index 1. The result is -1 only for an empty list, and StartOf turns that into frame 0.
int32_t CSniporaSequencer::FindEventIndexAt(int32_t frame) const {
  const TSliceEventList& events = *fEvents;
  if (events.empty()) return -1;
  auto it = std::upper_bound(events.begin(), events.end(), frame,
                             [](int32_t f, const TSliceEvent& e) { return f < e.fStart; });
  if (it == events.begin()) return 0;
  return static_cast<int32_t>(it - events.begin()) - 1;
}

// When no event begins at or after the loop start this gives the last event, so callers that need
// one inside the loop check its start themselves.
int32_t CSniporaSequencer::FindFirstLoopEventIndex() const {
  const int32_t index = FindEventIndexAt(LoopStart());
  if (index < 0) return -1;
  const int32_t count = GetSliceEventCount();
  if ((*fEvents)[static_cast<size_t>(index)].fStart < LoopStart() && index + 1 < count) return index + 1;
  return index;
}

int32_t CSniporaSequencer::FindNextEventIndex(int32_t f) const {
  const int32_t e = FindEventIndexAt(f);
  if (e < 0) return -1;
  const int32_t count = GetSliceEventCount();
  const bool last = e + 1 >= count;
  const int32_t n = last ? e : e + 1;
  const int32_t eStart = StartOf(e);
  const int32_t ls = LoopStart();
  const int32_t le = LoopEnd();
  // Before the loop end the next event must also begin before it, else the loop wraps. With events
  // at 0, 1000, 2000 and 3000 and a loop from 1000 to 3000, frame 2000 leads back to 1000, while
  // frame 0 simply runs on into the loop.
  if (f < le) {
    if (f >= eStart && last) {
      const int32_t first = FindFirstLoopEventIndex();
      return f >= ls && StartOf(first) >= ls ? first : 0;
    }
    const int32_t candidate = f >= eStart ? n : e;
    return StartOf(candidate) < le ? candidate : FindFirstLoopEventIndex();
  }
  // From the loop end on, playback runs to the end of the sample and wraps to the first event, not
  // to the loop.
  if (f < eStart) return e;
  return last ? 0 : n;
}

const TSliceEvent* CSniporaSequencer::FindSliceEventAt(int32_t frame) const {
  const int32_t index = FindEventIndexAt(frame);
  return index < 0 ? nullptr : &(*fEvents)[static_cast<size_t>(index)];
}

const TSliceEvent* CSniporaSequencer::FindFirstLoopEvent() const {
  const int32_t index = FindFirstLoopEventIndex();
  return index < 0 ? nullptr : &(*fEvents)[static_cast<size_t>(index)];
}

const TSliceEvent* CSniporaSequencer::FindNextSliceEvent(int32_t frame) const {
  const int32_t index = FindNextEventIndex(frame);
  return index < 0 ? nullptr : &(*fEvents)[static_cast<size_t>(index)];
}

// Unlike the cursor moves this does not ask CursorMovable, so it also acts during playback.
void CSniporaSequencer::ResetCursor() {
  NSCorvane::CMutexLock lock(fCommandMutex);
  if (fEvents->empty())
    fCursor = 0;
  else {
    const int32_t start = StartOf(FindFirstLoopEventIndex());
    fCursor = start >= LoopStart() && start < LoopEnd() ? start : StartOf(0);
  }
}

void CSniporaSequencer::SnapCursorToSliceEvent() {
  NSCorvane::CMutexLock lock(fCommandMutex);
  if (!CursorMovable()) return;
  fCursor = StartOf(FindEventIndexAt(fCursor));
  FollowCursor();
}

void CSniporaSequencer::SwapSliceEvents(TSliceEventList* events) {
  // Takes ownership of the list passed in.
  std::unique_ptr<TSliceEventList> replacement(events);
  {
    NSCorvane::CMutexLock lock(fEventListMutex);
    fEvents.swap(replacement);
  }
  // The old list is freed here, outside the lock the audio thread tries.
}

void CSniporaSequencer::RebuildSliceEvents() {
  // Built before any lock is taken, so the audio thread goes on with the old list meanwhile.
  // Without a sample the list is empty but never null, and a running loop then ends through
  // EndLoopWithoutEvents.
  TSliceEventList* events =
      fWaveSample ? BuildSliceEvents(*fWaveSample, fSliceSequence, fSilenceSelected, IsPreviewActive())
                  : new TSliceEventList();
  SwapSliceEvents(events);
  SnapCursorToSliceEvent();
}

void CSniporaSequencer::StartSliceEventVoice(int32_t index) {
  fSampler.StartSliceVoice(GetSliceEvent(index));
  fEqualizer.SetPreviewActive(IsPreviewActive());
}

// Finds the grid time of the current event by going through the triggers from the loop start, or
// from the sample start for an event before the loop.
void CSniporaSequencer::ComputeScheduleStart(int32_t current) {
  const int32_t ls = LoopStart();
  int32_t base = 0;
  int32_t first = 0;
  if (current >= ls) {
    base = ls;
    first = std::max(0, FindFirstLoopEventIndex());
  }
  int32_t t = R(ToPlaybackOutputFrames(StartOf(first) - base));
  // Triggers stay at least one block apart, since only one can fire per block: starts at 0, 20 and
  // 40 output frames become 0, 64 and 128.
  for (int32_t i = first + 1; i < GetSliceEventCount() && StartOf(i) <= current; ++i)
    t = std::max(R(ToPlaybackOutputFrames(StartOf(i) - base)), HoldTo32Bits(int64_t{t} + 64));
  fScheduleStart = t;
  // fScheduleStart is already the time of this event, and ComputeNextEventDelay adds fLastDelay to
  // it first.
  fLastDelay = 0;
}

// Here d is the event starting now and c the one after it. The cases differ in where time is
// counted from and whether playback wraps in between.
void CSniporaSequencer::ComputeNextEventDelay(int32_t d, int32_t c) {
  const int32_t ls = LoopStart();
  const int32_t le = LoopEnd();
  auto T = [this](int32_t frames) -> int64_t { return ToPlaybackOutputFrames(frames); };
  // Moves from the time of the previous event to that of d.
  fScheduleStart = HoldTo32Bits(int64_t{fScheduleStart} + fLastDelay);
  const int64_t s = fScheduleStart;
  int64_t delay;
  if (c > d) {
    if (c < ls) {
      delay = std::max<int64_t>(R(T(c)), s + 64) - s;
      fLastDelay = HoldTo32Bits(delay);
    } else if (d < ls) {
      delay = std::max<int64_t>(R(T(c)), s + 64) - s;
      // Playback enters the loop here, so later times count from the loop start. The start is
      // already that of c, hence no delay to add next time.
      fScheduleStart = R(T(c - ls));
      fLastDelay = 0;
    } else {
      // Rounding the distance from the loop start, rather than adding up rounded delays, keeps
      // rounding errors from piling up over the loop.
      delay = std::max<int64_t>(R(T(c - ls)), s + 64) - s;
      fLastDelay = HoldTo32Bits(delay);
    }
  } else if (d < ls || d >= le) {
    // This way leads through the end of the sample: what is left of it after d, plus the way from
    // its beginning to c.
    delay = std::max<int64_t>(R(T(FrameCount()) + T(c) - T(d)), 64);
    fScheduleStart = c < ls ? R(T(c)) : R(T(c - ls));
    fLastDelay = 0;
  } else if (c < ls) {
    delay = std::max<int64_t>(R(T(le - ls) + T(c) - T(d - ls)), 64);
    fScheduleStart = R(T(c));
    fLastDelay = 0;
  } else {
    // The usual wrap, also taken when one event follows itself. With a loop from 0 to 88200, d at
    // 66150, c at 0 and no scaling, 22050 frames remain, which the grid makes 22080.
    delay = std::max<int64_t>(R(T(le - ls) + T(c - ls) - T(d - ls)), 64);
    fScheduleStart = R(T(c - ls));
    fLastDelay = 0;
  }
  fCountdown = HoldTo32Bits(delay);
  // The tempos this countdown was worked out with; ScheduleBlock rescales from them when either
  // changes.
  fSavedLoopTempo = ComputeLoopTempo();
  fSavedTempo = fTempo;
}

// Runs with fCommandMutex held by Render.
void CSniporaSequencer::TakeCommand() {
  const bool preview = IsPreviewActive();
  switch (fCommand) {
    case kCommandPlayLoop: {
      NSCorvane::CMutexTryLock events(fEventListMutex);
      // The list is being swapped. The command stays in place and is tried again at the next
      // Render.
      if (!events.IsLocked()) break;
      if (!fEvents->empty()) {
        fState = kPlayingLoop;
        fCurrent = fPendingEvent.fStart;
        ComputeScheduleStart(fCurrent);
        fCursor = StartOf(FindNextEventIndex(fCurrent));
        ComputeNextEventDelay(fCurrent, fCursor);
        // The block about to be rendered is the first one of this voice
        // and is counted down like every later one; without this the
        // first event would be cut one block short.
        fCountdown = HoldTo32Bits(int64_t{fCountdown} + kBlockFrames);
        if (preview) {
          fSampler.StartSliceVoice(fPendingEvent);
          fSliceVoice = true;
        } else {
          // Without preview this one voice plays the loop, and the triggers only move the schedule
          // along without starting a voice for each event.
          fSampler.StartLoopingVoice(fCurrent);
          fSliceVoice = false;
        }
        fSwitchPending = false;
        fSavedLoopStart = LoopStart();
        fSavedLoopEnd = LoopEnd();
        fEqualizer.SetPreviewActive(preview);
      }
      fCommand = kNoCommand;
      break;
    }
    case kCommandPlaySlice: {
      NSCorvane::CMutexTryLock events(fEventListMutex);
      if (!events.IsLocked()) break;
      if (!fEvents->empty()) {
        fState = kPlayingOnce;
        if (preview)
          fSampler.StartSliceVoice(fPendingEvent);
        else
          fSampler.StartEventVoice(fPendingEvent);
        fEqualizer.SetPreviewActive(preview);
      }
      fCommand = kNoCommand;
      break;
    }
    case kCommandStop:
      // ScheduleBlock turns this into kIdle once the last voice has finished, which is what Stop
      // waits for.
      fState = kStopping;
      fSampler.ReleaseAllVoices();
      fCommand = kNoCommand;
      break;
    default: fCommand = kNoCommand; break;
  }
  if (fState == kPlayingLoop) {
    NSCorvane::CMutexTryLock events(fEventListMutex);
    if (events.IsLocked() && fEvents->empty()) EndLoopWithoutEvents();
  }
}

void CSniporaSequencer::EndLoopWithoutEvents() {
  // As in a single slice, ScheduleBlock goes idle when the voice has finished.
  fState = kPlayingOnce;
  fPlayPosition = fCursor = 0;
  fPlaying = false;
  fSampler.StopLooping();
}

void CSniporaSequencer::Trigger() {
  const int32_t le = LoopEnd();
  const int32_t ls = LoopStart();
  // A loop end moved since the last trigger replaces the event due now. The
  // schedule so far led up to the replaced event, so it is taken afresh for
  // the one that starts instead; carried on, it would fire the slices after
  // a wrap 64 frames apart or leave a gap after a wrap that is no longer due.
  const bool earlier = le < fSavedLoopEnd;
  const bool later = le > fSavedLoopEnd;
  // Covers an event now past the shortened end, a next event that sits exactly on it, and a wrap
  // that a longer loop no longer needs. With events every 1000 frames from 0 and a loop end moved
  // from 4000 to 3000, current 2000 and next 3000 turn into next 0.
  if ((earlier && fCurrent >= fCursor && fCurrent >= le) ||
      (earlier && fCurrent < fCursor && fCursor == le) || (later && fCurrent >= fCursor)) {
    fCursor = StartOf(FindNextEventIndex(fCurrent));
    ComputeScheduleStart(fCursor);
  }
  fCurrent = fCursor;
  // The times count from the loop start, so a moved one needs a new base.
  if (ls != fSavedLoopStart) ComputeScheduleStart(fCurrent);
  fCursor = StartOf(FindNextEventIndex(fCurrent));
  ComputeNextEventDelay(fCurrent, fCursor);
  const int32_t index = FindEventIndexAt(fCurrent);
  const bool preview = IsPreviewActive();
  // The list may have been rebuilt since fCursor was set; a voice starts only if an event still
  // begins at this very frame.
  if (index >= 0 && StartOf(index) == fCurrent) {
    if (preview) {
      fSampler.StartSliceVoice((*fEvents)[static_cast<size_t>(index)]);
      // Preview was switched off during the loop: the change to the looping voice waits for this
      // trigger and is made once.
      fEqualizer.SetPreviewActive(preview);
    } else if (fSliceVoice) {
      fSampler.StartLoopingVoice(fCurrent);
      fEqualizer.SetPreviewActive(preview);
      fSliceVoice = false;
    }
  }
}

void CSniporaSequencer::ScheduleBlock() {
  // A voice in its tail counts as over for the display, although the state turns idle only when it
  // has finished.
  if (fSampler.IsLastVoiceFinished() || fSampler.IsLastVoiceInTail()) {
    fPlayPosition = fCursor;
    fPlaying = false;
  } else {
    fPlayPosition = fSampler.GetLastVoicePosition();
    fPlaying = true;
  }
  if ((fState == kStopping || fState == kPlayingOnce) && fSampler.IsLastVoiceFinished()) {
    fState = kIdle;
    return;
  }
  if (fState != kPlayingLoop) return;

  const bool preview = IsPreviewActive();
  if (preview) {
    // Held to the 32-bit range: a far-off trigger stretched past it must stay
    // far off rather than wrap to one due at once.
    auto rescale = [](int32_t& value, int32_t numerator, int32_t denominator) {
      value = R(NSCorvane::MulDivSaturated(value, numerator, denominator));
    };
    // Half the tempo doubles the wait: from 120000 to 60000, a countdown of 6400 becomes 12800.
    // The checks for zero keep the division valid.
    if (fTempo != fSavedTempo && fTempo > 0 && fSavedTempo > 0) {
      rescale(fCountdown, fSavedTempo, fTempo);
      rescale(fLastDelay, fSavedTempo, fTempo);
      rescale(fScheduleStart, fSavedTempo, fTempo);
      fSavedTempo = fTempo;
    }
    const int32_t loopTempo = ComputeLoopTempo();
    if (loopTempo != fSavedLoopTempo && loopTempo != 0 && fSavedLoopTempo != 0) {
      // The ratio is the other way round than for fTempo, because a higher loop tempo means more
      // stretching and so longer waits.
      rescale(fCountdown, loopTempo, fSavedLoopTempo);
      rescale(fLastDelay, loopTempo, fSavedLoopTempo);
      rescale(fScheduleStart, loopTempo, fSavedLoopTempo);
      fSavedLoopTempo = loopTempo;
    }
  }
  // Preview was switched on while the looping voice plays. The change to slice voices is set for
  // the next event, so that it falls on a slice start.
  if (preview && !fSliceVoice && !fSwitchPending) {
    NSCorvane::CMutexTryLock events(fEventListMutex);
    if (events.IsLocked() && !fEvents->empty()) {
      const int32_t p = fPlayPosition;
      const int32_t ls = LoopStart();
      const int32_t le = LoopEnd();
      fCurrent = StartOf(FindNextEventIndex(p));
      ComputeScheduleStart(fCurrent);
      fCursor = StartOf(FindNextEventIndex(fCurrent));
      // Source frames from the play position to that event, by way of the loop end or sample end
      // if it lies behind. At 2500 in a loop from 1000 to 3000 with the next event at 1000, it is
      // 500. It is not scaled by tempo, as the looping voice is still playing.
      int32_t distance;
      if (fCurrent > p)
        distance = fCurrent - p;
      else if (p >= le)
        distance = (FrameCount() - p) + fCurrent;
      else if (fCurrent >= ls)
        distance = (le - p) + (fCurrent - ls);
      else
        distance = (le - p) + fCurrent;
      // Counted from the start of the block about to be rendered, which
      // the countdown below already takes off.
      fCountdown = HoldTo32Bits(int64_t{R(ToOutputFrames(distance, false))} + kBlockFrames);
      fSavedLoopTempo = ComputeLoopTempo();
      fSavedTempo = fTempo;
      fSwitchPending = true;
    }
  }
  fCountdown -= kBlockFrames;
  if (fCountdown > 0) return;
  NSCorvane::CMutexTryLock events(fEventListMutex);
  // The countdown stays at or below zero, so the trigger is tried again at the next block.
  if (!events.IsLocked()) return;
  if (fEvents->empty()) {
    EndLoopWithoutEvents();
  } else if (fSwitchPending) {
    // Preview may have been switched off again before the change was due; the looping voice then
    // simply carries on.
    if (preview) {
      ComputeNextEventDelay(fCurrent, fCursor);
      fSampler.StartSliceVoice((*fEvents)[static_cast<size_t>(FindEventIndexAt(fCurrent))]);
      fEqualizer.SetPreviewActive(preview);
      fSliceVoice = true;
    } else
      fSliceVoice = false;
    fSwitchPending = false;
  } else
    Trigger();
  // Updated only when a trigger was due, so that Trigger can tell whether the loop points have
  // moved since the last one.
  fSavedLoopStart = LoopStart();
  fSavedLoopEnd = LoopEnd();
}

// Both buffers must hold kBlockFrames samples; the equalizer works in place on what the sampler
// wrote.
void CSniporaSequencer::RenderBlock(float* left, float* right) {
  fSampler.Render({left, right});
  fEqualizer.Process(left, right);
}

void CSniporaSequencer::RenderBlockForSample(float* left, float* right) {
  RenderBlock(left, right ? right : sMonoScratch);
}

void CSniporaSequencer::Render(float* left, float* right, int32_t frameCount) {
  {
    NSCorvane::CMutexTryLock lock(fCommandMutex);
    // If the main thread holds the mutex, the command waits for the next call and rendering goes
    // on.
    if (lock.IsLocked()) TakeCommand();
  }
  int32_t done = 0;
  // Frames already rendered come first, or the output would skip. A call for 100 frames uses one
  // whole block and 36 frames of a second; the next call begins with the other 28, from index 36.
  if (fLeftoverCount > 0) {
    const int32_t n = std::min(fLeftoverCount, frameCount);
    const int32_t from = kBlockFrames - fLeftoverCount;
    std::memcpy(left, fLeftoverLeft + from, sizeof(float) * static_cast<size_t>(n));
    std::memcpy(right, fLeftoverRight + from, sizeof(float) * static_cast<size_t>(n));
    fLeftoverCount -= n;
    done = n;
  }
  while (done < frameCount) {
    {
      NSCorvane::CMutexTryLock lock(fCommandMutex);
      if (lock.IsLocked()) ScheduleBlock();
    }
    const int32_t remaining = frameCount - done;
    if (remaining >= kBlockFrames) {
      RenderBlock(left + done, right + done);
      done += kBlockFrames;
    } else {
      // A whole block is rendered even for a shorter rest, since the schedule counts in full
      // blocks.
      RenderBlock(fLeftoverLeft, fLeftoverRight);
      std::memcpy(left + done, fLeftoverLeft, sizeof(float) * static_cast<size_t>(remaining));
      std::memcpy(right + done, fLeftoverRight, sizeof(float) * static_cast<size_t>(remaining));
      fLeftoverCount = kBlockFrames - remaining;
      done = frameCount;
    }
  }
}
