/*
 * Turns the slice events inside the loop into finished samples, and works out their lengths and
 * tick positions without rendering. The constructor prepares the sequencer copy and picks the
 * events; the output rate may then be changed, and GetSamplePlacement sizes each sample that
 * RenderSample creates and fills. Positions inside the source stay in source frames, while lengths
 * and trigger times are in output frames. Both render paths drive the one sequencer copy and
 * change its voices, so each resets it first and renders must not overlap.
 */
#include "engine/Exporter.h"

#include "engine/RenderLimits.h"

#include "foundation/corvane/Geometry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

int32_t R(int64_t frames) { return RoundToBlockGrid(frames); }

}  // namespace

CExporter::CExporter(const CSniporaSequencer& sequencer, bool perSlice, bool crop)
    : fSequencer(sequencer), fPerSlice(perSlice), fCrop(crop) {
  // The events are rebuilt before they are picked below, because fIndexes stores positions in the
  // sequencer's event list. Rebuilding that list later would leave them stale.
  fSequencer.SetPreviewEnabled(true);
  fSequencer.RebuildSliceEvents();
  fSequencer.SetOutputSampleRate(fSequencer.GetClampedSampleRate());
  const int32_t ls = LoopStart();
  const int32_t le = LoopEnd();
  for (int32_t i = 0; i < fSequencer.GetSliceEventCount(); ++i) {
    const TSliceEvent& event = fSequencer.GetSliceEvent(i);
    // Only events lying wholly inside the loop count, with both ends inclusive. For a loop of 1000
    // to 5000, an event of 1000 to 5000 stays and one of 4900 to 5100 is dropped.
    if (ls <= event.fStart && event.fEnd <= le) fIndexes.push_back(i);
  }
}

int32_t CExporter::LoopStart() const {
  const CABCWaveSample* sample = fSequencer.GetWaveSample();
  return sample ? static_cast<int32_t>(sample->GetLoopStart()) : 0;
}

int32_t CExporter::LoopEnd() const {
  const CABCWaveSample* sample = fSequencer.GetWaveSample();
  return sample ? static_cast<int32_t>(sample->GetLoopEnd()) : 0;
}

int32_t CExporter::GetSampleCount() const { return fPerSlice ? static_cast<int32_t>(fIndexes.size()) : 1; }

bool CExporter::IsStereo() const {
  const CABCWaveSample* sample = fSequencer.GetWaveSample();
  return sample && sample->IsStereo();
}

int32_t CExporter::GetLoopLengthTicks() const {
  int32_t numerator = 4;
  int32_t denominator = 4;
  fSequencer.GetTimeSignature(numerator, denominator);
  if (denominator <= 0) return 0;
  // The factor 4 turns beats of any denominator into quarter notes: two bars of 4/4 give 15360 *
  // 32 / 4 = 122880 ticks, one bar of 6/8 gives 15360 * 24 / 8 = 46080.
  const int32_t beats = (fSequencer.GetBars() * numerator + fSequencer.GetBeats()) * 4;
  return NSCorvane::MulDivSaturated(kTicksPerQuarter, beats, denominator);
}

int32_t CExporter::FramesToTicks(int32_t framesFromLoopStart) const {
  int32_t numerator = 4;
  int32_t denominator = 4;
  fSequencer.GetTimeSignature(numerator, denominator);
  const double beats = 4.0 * (fSequencer.GetBars() * numerator + fSequencer.GetBeats());
  // Two bars of 4/4 over 176400 frames give 176400 * 4 / 32 = 22050 frames per quarter, so frame
  // 88200 lands on tick 61440. With neither frames nor beats this is NaN, which the negated test
  // below also catches.
  const double framesPerQuarter = static_cast<double>(LoopEnd() - LoopStart()) * denominator / beats;
  // An empty loop or one of no beats has no tempo to convert by.
  if (!(framesPerQuarter > 0.0)) return 0;
  const double ticks = static_cast<double>(framesFromLoopStart) * kTicksPerQuarter / framesPerQuarter + 0.5;
  const int32_t limit = GetLoopLengthTicks();
  // Results are held inside the loop, so a slice ringing past its end gets the end's tick. Raising
  // a negative limit to 0 keeps the bounds in the order std::clamp requires.
  return static_cast<int32_t>(std::clamp(ticks, 0.0, static_cast<double>(std::max(limit, 0))));
}

const TSliceEvent& CExporter::IndexedEvent(int32_t index) const {
  // The index counts the picked events, not the sequencer's own; at() throws when it is out of
  // range.
  return fSequencer.GetSliceEvent(fIndexes.at(static_cast<size_t>(index)));
}

// The output frame at which the whole-loop render starts the indexed event:
// where the preview schedule triggers it, on the 64-frame grid.
int32_t CExporter::TriggerTime(int32_t index) const {
  const int32_t ls = LoopStart();
  int32_t t = R(fSequencer.ToPlaybackOutputFrames(IndexedEvent(0).fStart - ls));
  // Each event starts at least one block after the one before. Starts that round to 0, 0 and 64
  // become 0, 64 and 128. RenderWholeLoop applies the same rule, and the two must stay in step or
  // the computed length will not fit the render.
  for (int32_t k = 1; k <= index; ++k)
    t = std::max(R(fSequencer.ToPlaybackOutputFrames(IndexedEvent(k).fStart - ls)), HoldTo32Bits(t + 64.0));
  return t;
}

CExporter::TPlacement CExporter::GetSamplePlacement(int32_t index) const {
  TPlacement placement;
  const int32_t ls = LoopStart();
  const int32_t le = LoopEnd();
  if (fPerSlice) {
    const TSliceEvent& event = IndexedEvent(index);
    placement.fLengthFrames = fSequencer.EstimateSliceEventLength(event);
    placement.fStartTicks = FramesToTicks(event.fStart - ls);
    // Brings the length back from output to source frames before the tick conversion: with a 44100
    // Hz source and 22050 Hz output, 1000 output frames count as 2000.
    const double ratio =
        static_cast<double>(fSequencer.GetClampedSampleRate()) / fSequencer.GetOutputSampleRate();
    placement.fEndTicks = FramesToTicks(
        HoldTo32Bits(static_cast<double>(event.fStart) + std::trunc(placement.fLengthFrames * ratio) - ls));
    return placement;
  }
  if (index != 0) throw std::out_of_range("CExporter::GetSamplePlacement");
  placement.fEndTicks = FramesToTicks(le - ls);
  placement.fLengthFrames = fSequencer.ToPlaybackOutputFrames(le - ls);
  // Without cropping, the sample grows until the last event has rung out: a trigger at 80000 with
  // 10000 frames to play makes an 88200-frame loop 90000 frames long. The end tick stays at the
  // loop's end.
  if (!fCrop && !fIndexes.empty()) {
    const int32_t last = static_cast<int32_t>(fIndexes.size()) - 1;
    const double ringing =
        static_cast<double>(TriggerTime(last)) + fSequencer.EstimateSliceEventLength(IndexedEvent(last));
    placement.fLengthFrames = std::max(placement.fLengthFrames, HoldTo32Bits(ringing));
  }
  placement.fLengthFrames = std::max(placement.fLengthFrames, 0);
  return placement;
}

int64_t CExporter::GetTotalFrameCount() const {
  int64_t total = 0;
  for (int32_t i = 0; i < GetSampleCount(); ++i) total += GetSamplePlacement(i).fLengthFrames;
  return total;
}

CABCWaveSample* CExporter::RenderSample(int32_t index) {
  const TPlacement placement = GetSamplePlacement(index);
  const CABCWaveSample* source = fSequencer.GetWaveSample();
  // The unique_ptr frees the sample if rendering throws; release() hands it to the caller only
  // once it is complete.
  std::unique_ptr<CABCWaveSample> sample(
      CreateWaveSample(static_cast<uint32_t>(fSequencer.GetOutputSampleRate()), placement.fLengthFrames,
                       source && source->IsStereo(), source ? source->GetBitDepth() : 24));
  if (fPerSlice) {
    sample->SetLoop(2, 0, static_cast<uint32_t>(placement.fLengthFrames));
    RenderSlice(*sample, index);
  } else {
    // The loop covers the nominal loop length only, so a ringing tail lies behind its end.
    sample->SetLoop(
        2, 0, static_cast<uint32_t>(std::max(0, fSequencer.ToPlaybackOutputFrames(LoopEnd() - LoopStart()))));
    RenderWholeLoop(*sample);
  }
  return sample.release();
}

void CExporter::RenderFrames(CABCWaveSample& sample, int32_t firstFrame, int32_t count) {
  float left[CSniporaSequencer::kBlockFrames];
  float right[CSniporaSequencer::kBlockFrames];
  const bool stereo = sample.IsStereo();
  while (count > 0) {
    const int32_t chunk = std::min<int32_t>(CSniporaSequencer::kBlockFrames, count);
    // A whole block is rendered even when fewer frames are stored: a count of 100 keeps 64 and
    // then 36. Callers therefore split only on the block grid, except at the sample's end.
    fSequencer.RenderBlockForSample(left, stereo ? right : nullptr);
    sample.SetFloatFrames(firstFrame, chunk, left, 1);
    if (stereo) sample.SetFloatFrames(firstFrame, chunk, right, 2);
    firstFrame += chunk;
    count -= chunk;
  }
}

void CExporter::ClearFrames(CABCWaveSample& sample, int32_t firstFrame, int32_t count) {
  const int16_t zeros[256] = {};
  while (count > 0) {
    const int32_t chunk = std::min(256, count);
    sample.Set16BitFrames(firstFrame, chunk, zeros, 1);
    if (sample.IsStereo()) sample.Set16BitFrames(firstFrame, chunk, zeros, 2);
    firstFrame += chunk;
    count -= chunk;
  }
}

void CExporter::RenderSlice(CABCWaveSample& sample, int32_t index) {
  const int32_t eventIndex = fIndexes.at(static_cast<size_t>(index));
  const int32_t length = std::min(fSequencer.EstimateSliceEventLength(fSequencer.GetSliceEvent(eventIndex)),
                                  sample.GetFrameCount());
  // The reset comes before the voice starts, so nothing of an earlier render sounds in this slice
  // and the new voice is not wiped.
  fSequencer.ResetVoicesAndEffects();
  fSequencer.StartSliceEventVoice(eventIndex);
  RenderFrames(sample, 0, length);
  ClearFrames(sample, length, sample.GetFrameCount() - length);
}

void CExporter::RenderWholeLoop(CABCWaveSample& sample) {
  fSequencer.ResetVoicesAndEffects();
  const int32_t frameCount = sample.GetFrameCount();
  const int32_t ls = LoopStart();
  const size_t count = fIndexes.size();
  int32_t next = count > 0 ? R(fSequencer.ToPlaybackOutputFrames(IndexedEvent(0).fStart - ls)) : 0;
  int32_t p = 0;
  size_t k = 0;
  while (p < frameCount) {
    // Rendering stops exactly at each trigger, so p meets next here. After the last event, next
    // becomes the frame count and the tail renders in one run; the same happens at once when no
    // event was picked.
    if (p >= next) {
      if (k < count) {
        fSequencer.StartSliceEventVoice(fIndexes[k]);
        ++k;
        next = k < count ? std::max(R(fSequencer.ToPlaybackOutputFrames(
                                        IndexedEvent(static_cast<int32_t>(k)).fStart - ls)),
                                    HoldTo32Bits(p + 64.0))
                         : frameCount;
      } else
        next = frameCount;
    }
    const int32_t until = std::min(next, frameCount);
    RenderFrames(sample, p, until - p);
    p = until;
  }
  // A cropped sample can end while voices still sound, so its last 40 frames fade. The gain runs
  // from 1 down to 0.025 in steps of 0.025; a sample shorter than 40 frames fades only part of the
  // way.
  if (fCrop) {
    float gain = 1.0f;
    for (int32_t frame = std::max(0, frameCount - 40); frame < frameCount; ++frame) {
      sample.SetFloatFrame(frame, sample.GetFloatFrame(frame, 1) * gain, 1);
      if (sample.IsStereo()) sample.SetFloatFrame(frame, sample.GetFloatFrame(frame, 2) * gain, 2);
      gain = std::max(0.0f, gain - 0.025f);
    }
  }
}
