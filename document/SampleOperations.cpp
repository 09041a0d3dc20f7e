/*
 * Builds changed copies of a document's audio by filtering, cutting, resampling, mixing down or
 * scaling, and hands each finished copy to a commit function. The work goes in blocks, with
 * progress reported and Stop polled between them. A stop leaves the pass as an exception that
 * RunSampleOperation catches, and the half-built target is destroyed on the way out. The document
 * is only read until the commit, which therefore has to stay the last step. Crop and format
 * conversion commit new slices together with the audio.
 */
#include "document/SampleOperations.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/DocumentUndoableAK.h"
#include "document/SampleRateConverter.h"
#include "document/lengthy/SniporaLengthyOperation.h"
#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/resources/ResourceID.h"

namespace NSSnipora::NSDocumentUndoableAK {

namespace {

constexpr int16_t kGroup = 129;
// Frames per block, 1048576. It bounds the working buffers and sets how often Stop is polled,
// since a block once begun is finished first.
constexpr int32_t kBlock = 1 << 20;

enum : uint16_t {
  kMessageMono = 1000,
  kMessageMonoAverage = 1001,
  kMessageMeasuring = 1010,
  kMessageNormalizing = 1011,
  kMessageConvertMeasuring = 1020,
  kMessageConverting = 1021,
  kMessageCrop = 1030,
  kMessageRemoveDC = 1040,
};
enum : uint16_t {
  kStepNormalize = 4000,
  kStepMono = 4001,
  kStepConvert = 4002,
  kStepCrop = 4003,
  kStepRemoveDC = 4004,
};
constexpr uint16_t kAlertNormalizeHow = 2600;
constexpr uint16_t kAlertNothingToNormalize = 2610;

// 1 - 2^-15: measuring can stop, no gain is possible.
constexpr float kMeasuredFullScale = 0.999969482421875f;
// 1 - 2^-14: below it a range is scaled.
constexpr float kScaleBelow = 0.99993896484375f;

TWaveSampleCreator gCreator = nullptr;

TUTF16String Text(uint16_t number) {
  return NSLumShellUtils::GetResourceString(NSCorvane::MakeStringResourceID(kGroup, number));
}

// Owns the raw pointer at once and turns a null from the creator into bad_alloc, so callers can
// use the result unchecked.
std::unique_ptr<CABCWaveSample> NewSample(uint32_t rate, int32_t frames, bool stereo, uint32_t bits) {
  std::unique_ptr<CABCWaveSample> sample(
      (gCreator ? gCreator : &CreateWaveSample)(rate, frames, stereo, bits));
  if (!sample) throw std::bad_alloc();
  return sample;
}

// The new sample of the source's format with the given loop.
std::unique_ptr<CABCWaveSample> SampleLike(const CABCWaveSample& source) {
  auto sample =
      NewSample(source.GetSampleRate(), source.GetFrameCount(), source.IsStereo(), source.GetBitDepth());
  sample->SetLoop(source.GetLoopMode(), source.GetLoopStart(), source.GetLoopEnd());
  return sample;
}

// Sets the progress and answers the Stop button.
void Report(CSniporaLengthyOperation& operation, int32_t perMille) {
  operation.SetProgress(perMille);
  if (operation.IsStopRequested()) throw NSVorlith::XAbort("user pressed stop");
}

int32_t Channels(const CABCWaveSample& sample) { return sample.IsStereo() ? 2 : 1; }

// Sensitivity and gate are carried over, but no slices: each caller adds them with positions that
// fit the new sample.
std::unique_ptr<CSliceSequence> NewSlices(const CABCWaveSample& sample, const CSliceSequence& old) {
  auto slices = std::make_unique<CSliceSequence>(&sample);
  slices->SetSensitivity(old.GetSensitivity());
  slices->SetGate(old.GetGate());
  return slices;
}

// Runs one operation: the lengthy operation is made with its title and first
// message, the body builds and commits; the Stop button ends it quietly.
template <typename F>
void RunSampleOperation(const char16_t* title, uint16_t message, F body) {
  // The operation lives inside the try block, so it is gone before this function returns, after a
  // stop too. Only XAbort ends here; any other exception goes on to the caller.
  try {
    CSniporaLengthyOperation operation(title, true);
    operation.SetMessage(Text(message));
    body(operation);
  } catch (const NSVorlith::XAbort&) {
  }
}

// The one-pole low-pass that Remove DC subtracts.
struct TDCState {
  float s = 0.0f;
  // For a constant input the state drifts towards that constant, and x - s towards zero. With a =
  // 0.9, s = 0 and x = 1, the steps give 0.1, then 0.19.
  void Step(float a, float x) {
    s = s * a;
    s = (1.0f - a) * x + s;
  }
};

}  // namespace

void SetWaveSampleCreatorForTesting(TWaveSampleCreator creator) { gCreator = creator; }

// Writes each channel minus its own low-pass, which takes away a constant offset. One pass primes
// the filter, a second filters and writes. No frame moves, so the slices are left alone.
void RemoveDC(CSniporaDocument& document) {
  RunSampleOperation(u"Remove DC", kMessageRemoveDC, [&](CSniporaLengthyOperation& operation) {
    const CABCWaveSample& source = document.GetWaveSample();
    auto target = SampleLike(source);
    const int32_t frames = source.GetFrameCount();
    const auto rate = static_cast<float>(source.GetSampleRate());
    // A corner of 10 Hz: the coefficient is about 0.99858 at 44100 Hz and nearer to 1 at higher
    // rates, so the filter's speed in seconds stays the same.
    const float a = std::exp(-6.2831855f * (10.0f / rate));
    const auto prime =
        static_cast<int32_t>(std::min<double>(frames, std::floor(static_cast<double>(rate) * 5 / 10.0)));
    std::vector<float> buffer(static_cast<size_t>(std::min(kBlock, std::max(frames, 1))));
    const int32_t channels = Channels(source);
    TDCState state[2];
    // The filter starts as if it had run over the first half second played
    // backwards, so the loop's start carries no step of its own.
    for (int32_t c = 0; c < channels; ++c) {
      // Blocks are taken from the end of the primed stretch towards frame 0 and each is walked
      // backwards, so the last value fed in is frame 0, where the second pass begins.
      for (int32_t end = prime; end > 0;) {
        const int32_t n = std::min(kBlock, end);
        source.GetFloatFrames(end - n, n, buffer.data(), c + 1);
        for (int32_t i = n - 1; i >= 0; --i) state[c].Step(a, buffer[size_t(i)]);
        end -= n;
      }
    }
    for (int32_t done = 0; done < frames;) {
      Report(operation, NSCorvane::MulDiv(done, 1000, frames));
      const int32_t n = std::min(kBlock, frames - done);
      for (int32_t c = 0; c < channels; ++c) {
        source.GetFloatFrames(done, n, buffer.data(), c + 1);
        for (int32_t i = 0; i < n; ++i) {
          const float x = buffer[size_t(i)];
          state[c].Step(a, x);
          buffer[size_t(i)] = x - state[c].s;
        }
        target->SetFloatFrames(done, n, buffer.data(), c + 1);
      }
      done += n;
    }
    operation.Finish();
    CommitWaveSampleChange(document, target, Text(kStepRemoveDC));
  });
}

// Copies the loop's frames into a shorter sample and takes along the slices that lie in it. An
// invalid range returns before the progress window is made.
void CropLoop(CSniporaDocument& document) {
  const CABCWaveSample& source = document.GetWaveSample();
  const int32_t loopStart = static_cast<int32_t>(source.GetLoopStart());
  const int32_t loopEnd = static_cast<int32_t>(source.GetLoopEnd());
  // A loop range may be set to any pair; an empty one crops to nothing.
  if (loopEnd <= loopStart || loopStart < 0 || loopEnd > source.GetFrameCount()) return;
  RunSampleOperation(u"Crop Loop", kMessageCrop, [&](CSniporaLengthyOperation& operation) {
    // The end is exclusive: a loop from 1000 to 5000 gives 4000 frames, and the new loop spans
    // them all.
    const int32_t frames = loopEnd - loopStart;
    auto target = NewSample(source.GetSampleRate(), frames, source.IsStereo(), source.GetBitDepth());
    target->SetLoop(source.GetLoopMode(), 0, static_cast<uint32_t>(frames));
    std::vector<int32_t> buffer(static_cast<size_t>(std::min(kBlock, frames)));
    for (int32_t done = 0; done < frames;) {
      Report(operation, NSCorvane::MulDiv(done, 1000, frames));
      const int32_t n = std::min(kBlock, frames - done);
      for (int32_t c = 1; c <= Channels(source); ++c) {
        source.Get24BitFrames(loopStart + done, n, buffer.data(), c);
        target->Set24BitFrames(done, n, buffer.data(), c);
      }
      done += n;
    }
    const CSliceSequence& old = document.GetSliceSequence();
    auto slices = NewSlices(*target, old);
    for (auto it = old.Begin(); it != old.End(); ++it) {
      // A slice at the loop's start is kept, one at its end is dropped. With a loop from 1000 to
      // 5000, a slice at 1500 moves to 500.
      if (it->GetPosition() < loopStart || it->GetPosition() >= loopEnd) continue;
      CSlice slice = *it;
      slice.SetPosition(it->GetPosition() - loopStart);
      slices->AddSlice(slice);
    }
    operation.Finish();
    CommitWaveSampleAndSlicesChange(document, target, slices, Text(kStepCrop));
  });
}

// With an unchanged rate the frames are copied and only the bit depth may differ. Otherwise the
// source is resampled twice: once to find the peak, then with the gain that brings this peak to
// full level. Loop points and slices are scaled by the same rule as the length.
void ConvertSampleFormat(CSniporaDocument& document, int32_t sampleRateHz, int32_t bitDepth) {
  if (sampleRateHz <= 0) throw std::invalid_argument("sample rate");
  RunSampleOperation(
      u"Convert Sample Format", kMessageConvertMeasuring, [&](CSniporaLengthyOperation& operation) {
        const CABCWaveSample& source = document.GetWaveSample();
        const double oldRate = source.GetSampleRate();
        const double newRate = sampleRateHz;
        // The ceiling of p * R' / R.
        auto scale = [&](int64_t p) {
          // Adding oldRate - 1 turns the floor into a ceiling: from 44100 to 48000 Hz, 1000 frames
          // are 1088.4 and become 1089. With equal rates p comes out unchanged.
          const double v = std::floor((oldRate - 1 + static_cast<double>(p) * newRate) / oldRate);
          if (v > INT32_MAX) throw std::length_error("converted sample too long");
          return static_cast<int32_t>(v);
        };
        const int32_t frames = scale(source.GetFrameCount());
        auto target = NewSample(static_cast<uint32_t>(sampleRateHz), frames, source.IsStereo(),
                                bitDepth == 24 ? 24 : 16);
        target->SetLoop(source.GetLoopMode(), static_cast<uint32_t>(scale(source.GetLoopStart())),
                        static_cast<uint32_t>(scale(source.GetLoopEnd())));
        const int32_t channels = Channels(source);
        std::vector<float> buffer(static_cast<size_t>(std::min(kBlock, std::max(frames, 1))));

        if (static_cast<uint32_t>(sampleRateHz) == source.GetSampleRate()) {
          for (int32_t done = 0; done < frames;) {
            Report(operation, NSCorvane::MulDiv(done, 1000, frames));
            const int32_t n = std::min(kBlock, frames - done);
            for (int32_t c = 1; c <= channels; ++c) {
              source.GetFloatFrames(done, n, buffer.data(), c);
              target->SetFloatFrames(done, n, buffer.data(), c);
            }
            done += n;
          }
        } else {
          // The measuring pass takes the first half of the progress and throws its output away.
          // The inner scope destroys its converters, and their hold on the DSP tables, before the
          // second pair is made.
          float peak = 0.1f;
          {
            CSampleRateConverter left(source, 1, sampleRateHz);
            std::unique_ptr<CSampleRateConverter> right;
            if (channels == 2) right = std::make_unique<CSampleRateConverter>(source, 2, sampleRateHz);
            for (int32_t done = 0; done < frames;) {
              Report(operation, NSCorvane::MulDiv(done, 500, frames));
              const int32_t n = std::min(kBlock, frames - done);
              left.Read(buffer.data(), n);
              if (right) right->Read(buffer.data(), n);
              done += n;
            }
            // One peak for both channels keeps the stereo balance. A converter's peak starts at
            // 0.1, so the gain never exceeds 10.
            peak = std::max(left.GetPeak(), right ? right->GetPeak() : 0.1f);
          }
          operation.SetMessage(Text(kMessageConverting));
          std::unique_ptr<CSampleRateConverter> converters[2];
          for (int32_t c = 0; c < channels; ++c) {
            // A converter only runs forward, so the second pass needs new ones. The gain must be
            // set before the first Read, because it is applied as a block is produced; a peak of
            // 1.25 gives 0.8.
            converters[c] = std::make_unique<CSampleRateConverter>(source, c + 1, sampleRateHz);
            converters[c]->SetGain(1.0f / peak);
          }
          for (int32_t done = 0; done < frames;) {
            Report(operation, 500 + NSCorvane::MulDiv(done, 500, frames));
            const int32_t n = std::min(kBlock, frames - done);
            for (int32_t c = 0; c < channels; ++c) {
              converters[c]->Read(buffer.data(), n);
              target->SetFloatFrames(done, n, buffer.data(), c + 1);
            }
            done += n;
          }
        }
        operation.Finish();
        const CSliceSequence& old = document.GetSliceSequence();
        auto slices = NewSlices(*target, old);
        for (auto it = old.Begin(); it != old.End(); ++it) {
          CSlice slice = *it;
          // The ceiling can land one past the last frame: from 44100 to 22050 Hz, 1000 frames
          // become 500 and a slice at 999 also becomes 500, so it is held at 499.
          slice.SetPosition(std::clamp(scale(it->GetPosition()), 0, std::max(frames - 1, 0)));
          slice.SetLength(1);
          slices->AddSlice(slice);
        }
        CommitWaveSampleAndSlicesChange(document, target, slices, Text(kStepConvert));
      });
}

// The length does not change, so loop and slices stay valid and only the sample is committed. An
// unknown mode returns without a window or an undo step.
void ConvertToMono(CSniporaDocument& document, int32_t mixMode) {
  const CABCWaveSample& source = document.GetWaveSample();
  // A mono sample has no second channel to read.
  if (!source.IsStereo()) return;
  if (mixMode != kMonoLeft && mixMode != kMonoRight && mixMode != kMonoAverage) return;
  RunSampleOperation(u"Convert to Mono", mixMode == kMonoAverage ? kMessageMonoAverage : kMessageMono,
                     [&](CSniporaLengthyOperation& operation) {
                       const int32_t frames = source.GetFrameCount();
                       auto target = NewSample(source.GetSampleRate(), frames, false, source.GetBitDepth());
                       target->SetLoop(source.GetLoopMode(), source.GetLoopStart(), source.GetLoopEnd());
                       const auto size = static_cast<size_t>(std::min(kBlock, std::max(frames, 1)));
                       std::vector<int32_t> left(size), right(size);
                       for (int32_t done = 0; done < frames;) {
                         Report(operation, NSCorvane::MulDiv(done, 1000, frames));
                         const int32_t n = std::min(kBlock, frames - done);
                         if (mixMode == kMonoAverage) {
                           source.Get24BitFrames(done, n, left.data(), 1);
                           source.Get24BitFrames(done, n, right.data(), 2);
                           // The mean goes back into left, which is what gets written. Integer
                           // division rounds towards zero: 3 and -6 give -1.
                           for (int32_t i = 0; i < n; ++i)
                             left[size_t(i)] = (left[size_t(i)] + right[size_t(i)]) / 2;
                         } else {
                           source.Get24BitFrames(done, n, left.data(), mixMode == kMonoRight ? 2 : 1);
                         }
                         target->Set24BitFrames(done, n, left.data(), 1);
                         done += n;
                       }
                       operation.Finish();
                       CommitWaveSampleChange(document, target, Text(kStepMono));
                     });
}

// Measures the range, then copies it with one gain for both channels. The target is written
// whether or not the range is scaled, because a caller that splits a sample into ranges needs each
// of them filled.
bool NormalizeRange(const CABCWaveSample& source, CABCWaveSample& target, int32_t firstFrame,
                    int32_t frameCount, CSniporaLengthyOperation& operation, int32_t progressStart,
                    int32_t progressEnd) {
  const int32_t p0 = progressStart, p1 = progressEnd;
  const int32_t pm = p0 + (p1 - p0) / 2;
  operation.SetMessage(Text(kMessageMeasuring));
  const int32_t channels = Channels(source);
  std::vector<float> buffer(static_cast<size_t>(std::min(kBlock, std::max(frameCount, 1))));
  float peak = 0.0f;
  // A peak at full scale ends the search after the current block, as no louder frame could change
  // the outcome.
  for (int32_t done = 0; done < frameCount && peak < kMeasuredFullScale;) {
    Report(operation, p0 + NSCorvane::MulDiv(done, pm - p0, frameCount));
    const int32_t n = std::min(kBlock, frameCount - done);
    for (int32_t c = 1; c <= channels; ++c) {
      source.GetFloatFrames(firstFrame + done, n, buffer.data(), c);
      for (int32_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(buffer[size_t(i)]));
    }
    done += n;
  }
  operation.SetProgress(pm);
  // A silent range counts as below in the return value but is copied unscaled, because 1 / peak
  // has no value at 0.
  const bool below = peak < kScaleBelow;
  if (below) operation.SetMessage(Text(kMessageNormalizing));
  const bool scale = peak > 0.0f && below;
  // Taking 2^-16 off the gain leaves the loudest frame just short of 1.0: a peak of 0.5 gets
  // 1.9999847 and becomes 0.9999924.
  const float gain = scale ? 1.0f / peak - 1.0f / 65536.0f : 1.0f;
  for (int32_t done = 0; done < frameCount;) {
    Report(operation, pm + NSCorvane::MulDiv(done, p1 - pm, frameCount));
    const int32_t n = std::min(kBlock, frameCount - done);
    for (int32_t c = 1; c <= channels; ++c) {
      source.GetFloatFrames(firstFrame + done, n, buffer.data(), c);
      if (scale)
        for (int32_t i = 0; i < n; ++i) buffer[size_t(i)] *= gain;
      target.SetFloatFrames(firstFrame + done, n, buffer.data(), c);
    }
    done += n;
  }
  operation.SetProgress(p1);
  return below;
}

// Builds one copy, scaled as a whole or range by range, and commits it only if a range was below
// full level. The two flags live outside the body because the closing alert needs them after the
// operation has gone.
void Normalize(CSniporaDocument& document) {
  // Playback stays silent for the whole operation, the question included.
  CAudioRendererLock lock;
  const int32_t answer =
      NSLumShellUtils::ShowAlert(NSCorvane::MakeAlertResourceID(kGroup, kAlertNormalizeHow), 0);
  if (answer == NSLumShellUtils::kAlertThirdButton) return;
  const bool perSlice = answer == NSLumShellUtils::kAlertSecondButton;
  bool scaled = false;
  bool measured = false;
  RunSampleOperation(u"Normalize", kMessageMeasuring, [&](CSniporaLengthyOperation& operation) {
    const CABCWaveSample& source = document.GetWaveSample();
    auto target = SampleLike(source);
    const int32_t frames = source.GetFrameCount();
    if (!perSlice) {
      scaled = NormalizeRange(source, *target, 0, frames, operation, 0, 1000);
    } else {
      const CSliceSequence& slices = document.GetSliceSequence();
      // The ranges rely on the sequence giving its positions in ascending order.
      std::vector<int32_t> starts;
      for (auto it = slices.Begin(); it != slices.End(); ++it)
        if (slices.IsSliceActive(*it) && it->GetPosition() < frames) starts.push_back(it->GetPosition());
      const int32_t first = starts.empty() ? frames : starts.front();
      // Frames ahead of the first slice form their own range, and without slices the whole sample
      // is one. Starts at 300 and 700 in 1000 frames give 0 to 300, 300 to 700 and 700 to 1000.
      if (first > 0) starts.insert(starts.begin(), 0);
      const auto ranges = static_cast<int32_t>(starts.size());
      for (int32_t k = 0; k < ranges; ++k) {
        const int32_t begin = starts[size_t(k)];
        const int32_t end = k + 1 < ranges ? starts[size_t(k + 1)] : frames;
        // The call also copies the range, so it has to run for each one even when scaled is
        // already true.
        if (NormalizeRange(source, *target, begin, end - begin, operation, NSCorvane::MulDiv(k, 1000, ranges),
                           NSCorvane::MulDiv(k + 1, 1000, ranges)))
          scaled = true;
      }
    }
    // A stop never gets here, which is how the code after the operation tells it from a sample
    // with nothing to scale.
    measured = true;
    if (!scaled) return;
    operation.Finish();
    CommitWaveSampleChange(document, target, Text(kStepNormalize));
  });
  // Told once the progress window has closed; a stop tells nothing.
  if (measured && !scaled)
    NSLumShellUtils::ShowAlert(NSCorvane::MakeAlertResourceID(kGroup, kAlertNothingToNormalize), 0);
}

}  // namespace NSSnipora::NSDocumentUndoableAK
