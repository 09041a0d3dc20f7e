// Convert Sample Format on 60 s of stereo audio, 44.1 kHz to 48 kHz and to
// 22.05 kHz and 48 kHz to 44.1 kHz, as the whole operation (its pass for the
// peak and its converting pass), interleaved with libsamplerate
// (medium-quality sinc) and soxr (high quality) converting the same audio in
// memory: input frames per second of each, the ratios, and the
// signal-to-noise ratio of a converted 10-second 1 kHz sine, long enough for
// a drifting converter to show. Then Normalize and Remove DC on the same loop
// as whole operations, against copying the sample once in memory.
#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <numeric>
#include <vector>

#include "document/DocumentUndoableAK.h"
#include "document/SampleOperations.h"
#include "document/SniporaDocument.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/startup/ExceptionStartUp.h"
#include "platform/lumaudioport/SilentDriverControl.h"
#include "platform/lumshell/LumShellTesting.h"

namespace {

// Each benchmark sets up a TDocumentWorld and keeps it alive for as long as its documents exist.
// Generated interleaved audio passes through ToSample into a document, and for our side just the
// undoable operation on that document is timed, while the peers receive the same vector directly.
// The counters come from these separately summed seconds, not from the library's iteration time,
// which also covers building documents and copying frames. Signal quality is measured afterwards
// on a separate sine, outside the timed loop.
constexpr int32_t kRate = 44100;
constexpr int32_t kSeconds = 60;
// This is 2,646,000 frames per channel, the length of Music(kRate). The conversion benchmark works
// out its own count, since its source can also be 48 kHz.
constexpr int32_t kFrames = kRate * kSeconds;

// Chords, a bass line and noise bursts, at most half of full scale.
std::vector<float> Music(int32_t rate) {
  std::vector<float> out(static_cast<size_t>(rate) * kSeconds * 2);
  uint32_t seed = 7;
  for (int32_t i = 0; i < rate * kSeconds; ++i) {
    // The unsigned product wraps modulo 2^32, and the seed starts from a constant, so the same
    // rate gives the same noise on every call.
    seed = seed * 1664525u + 1013904223u;
    const double t = static_cast<double>(i) / rate;
    const double chord = std::sin(2 * std::numbers::pi * 261.6 * t) +
                         std::sin(2 * std::numbers::pi * 329.6 * t) +
                         std::sin(2 * std::numbers::pi * 392.0 * t);
    // The bass climbs 10 Hz every half second: at 0.3 s the floor is 0 and the tone 55 Hz, at 1.6
    // s it is 3 and the tone 85 Hz.
    const double bass = std::sin(2 * std::numbers::pi * (55.0 + 10 * std::floor(t * 2)) * t);
    // The upper 24 bits give a value from 0 to just under 1, centred on zero by the subtraction.
    // fmod restarts the burst every quarter second, by which time the decay has reached exp(-7.5),
    // about 0.0006.
    const double noise = ((seed >> 8) / 16777216.0 - 0.5) * std::exp(-std::fmod(t, 0.25) * 30);
    out[size_t(i) * 2] = static_cast<float>(0.1 * chord + 0.15 * bass + 0.2 * noise);
    // The bass is inverted and the chord quieter than on the left, so the two channels are not
    // copies of each other.
    out[size_t(i) * 2 + 1] = static_cast<float>(0.08 * chord - 0.15 * bass + 0.2 * noise);
  }
  return out;
}

std::vector<float> Sine(int32_t frames, int32_t rate) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  // Both channels get the same value, so SineSnrDb can judge a conversion from the left channel
  // alone.
  for (int32_t i = 0; i < frames; ++i)
    out[size_t(i) * 2] = out[size_t(i) * 2 + 1] =
        static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 1000.0 * i / rate));
  return out;
}

// Splits the interleaved pairs into one channel at a time, because the sample takes its frames per
// channel. The caller owns the result.
std::unique_ptr<CABCWaveSample> ToSample(const std::vector<float>& interleaved, int32_t rate = kRate) {
  const auto frames = static_cast<int32_t>(interleaved.size() / 2);
  std::unique_ptr<CABCWaveSample> sample(CreateWaveSample(static_cast<uint32_t>(rate), frames, true, 24));
  std::vector<float> channel(static_cast<size_t>(frames));
  for (int32_t c = 0; c < 2; ++c) {
    for (int32_t i = 0; i < frames; ++i) channel[size_t(i)] = interleaved[size_t(i) * 2 + c];
    // The sample numbers its channels from 1, the interleaved data from 0.
    sample->SetFloatFrames(0, frames, channel.data(), c + 1);
  }
  sample->SetLoop(1, 0, static_cast<uint32_t>(frames));
  return sample;
}

int32_t OutputFrames(int32_t frames, int32_t from, int32_t to) {
  // The product is formed in double because it does not fit 32 bits: 2,646,000 * 48000 is about
  // 1.27e11. Divided by 44100 it gives 2,880,000 frames, and a fraction rounds up.
  return static_cast<int32_t>(std::ceil(static_cast<double>(frames) * to / from));
}

std::vector<float> ConvertLibsamplerate(const std::vector<float>& in, int32_t from, int32_t rate) {
  const auto frames = static_cast<long>(in.size() / 2);
  // The 1024 spare frames leave room should the converter deliver slightly more than the computed
  // length; the vector is cut to the real length afterwards.
  std::vector<float> out(static_cast<size_t>(OutputFrames(static_cast<int32_t>(frames), from, rate) + 1024) *
                         2);
  SRC_DATA data{};
  data.data_in = in.data();
  data.input_frames = frames;
  data.data_out = out.data();
  // This is the capacity in frames, not floats. The number actually written comes back in
  // output_frames_gen.
  data.output_frames = static_cast<long>(out.size() / 2);
  // libsamplerate wants output rate over input rate, so 44.1 kHz to 48 kHz is about 1.088.
  data.src_ratio = static_cast<double>(rate) / from;
  data.end_of_input = 1;
  if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 2) != 0) return {};
  out.resize(static_cast<size_t>(data.output_frames_gen) * 2);
  return out;
}

std::vector<float> ConvertSoxr(const std::vector<float>& in, int32_t from, int32_t rate) {
  const size_t frames = in.size() / 2;
  std::vector<float> out(static_cast<size_t>(OutputFrames(static_cast<int32_t>(frames), from, rate) + 1024) *
                         2);
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  size_t done = 0;
  // soxr takes the two rates themselves instead of a ratio, and counts lengths in frames per
  // channel. It returns a null error on success; a failure yields an empty vector, as in
  // ConvertLibsamplerate.
  if (soxr_oneshot(from, rate, 2, in.data(), frames, nullptr, out.data(), out.size() / 2, &done, &io,
                   &quality, nullptr) != nullptr)
    return {};
  out.resize(done * 2);
  return out;
}

// The 1 kHz sine's signal-to-noise ratio in the middle of the output, with
// amplitude and phase fitted over whole periods (each converter has its own
// delay).
double SineSnrDb(const std::vector<float>& interleaved, int32_t rate) {
  const auto frames = static_cast<int32_t>(interleaved.size() / 2);
  // At 44100 the gcd is 100, so the period is 441 frames, or ten cycles; at 48000 it is 48 frames,
  // a single cycle. Whole cycles are needed because only then do the sine and cosine sums stay
  // independent of each other.
  const int32_t period = rate / std::gcd(rate, 1000);  // whole periods of 1 kHz
  // Starting a quarter of the way in and using about half the output keeps the converter's start
  // and end effects out of the measurement.
  const int32_t first = frames / 4;
  const int32_t count = (frames / 2) / period * period;
  double ss = 0, sc = 0;
  for (int32_t i = first; i < first + count; ++i) {
    const double w = 2 * std::numbers::pi * 1000.0 * i / rate;
    ss += interleaved[size_t(i) * 2] * std::sin(w);
    sc += interleaved[size_t(i) * 2] * std::cos(w);
  }
  // Over whole cycles sin squared sums to count / 2, hence the factor 2 / count. For a clean input
  // of amplitude 0.5, a * a + b * b comes to 0.25 whatever the delay.
  const double a = 2 * ss / count, b = 2 * sc / count;
  double signal = 0, noise = 0;
  for (int32_t i = first; i < first + count; ++i) {
    const double w = 2 * std::numbers::pi * 1000.0 * i / rate;
    const double fit = a * std::sin(w) + b * std::cos(w);
    signal += fit * fit;
    // Whatever the fixed 1 kHz fit cannot explain counts as noise. A converter whose rate is
    // slightly off slides out of phase with the fit, so its error grows along the span.
    noise += (interleaved[size_t(i) * 2] - fit) * (interleaved[size_t(i) * 2] - fit);
  }
  return 10 * std::log10(signal / noise);
}

// Temporaries created inside f are also destroyed inside it, so allocating and freeing a result is
// part of the measured time.
double Seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The headless program around a document.
struct TDocumentWorld {
  NSSnipora::CExceptionStartUp startUp;
  // The shell is given this object's address, so it has to outlive the shell; the destructor body
  // closes the shell before members are destroyed.
  NSLumShell::CPressButtonResponder answer;
  TDocumentWorld() {
    // Hardware drivers are switched off before the shell opens, and the responder is set last
    // because it is attached to the opened shell.
    NSLumAudioPort2::NSSilentDriver::SetHardwareDriversEnabled(false);
    NSLumShellUtils::OpenLumShell();
    NSLumShell::SetScriptedResponder(&NSLumShellUtils::GetLumShell(), &answer);
  }
  ~TDocumentWorld() {
    // The player and the engine go first, while the shell is still open.
    NSSnipora::DestroyWavePlayer();
    NSSnipora::DestroyAudioEngine();
    NSLumShellUtils::CloseLumShell();
  }
};

// Convert Sample Format on a document of the interleaved frames, as the menu
// command runs it; the converted frames, interleaved.
std::vector<float> ConvertOurs(TDocumentWorld&, const std::vector<float>& in, int32_t from, int32_t rate,
                               double* seconds) {
  std::unique_ptr<CABCWaveSample> sample = ToSample(in, from);
  NSCorvane::COwnedMemoryMedia plain;
  NSSnipora::CSniporaDocument document(sample, u"Music.wav", plain);
  *seconds += Seconds([&] { NSSnipora::NSDocumentUndoableAK::ConvertSampleFormat(document, rate, 24); });
  const CABCWaveSample& converted = document.GetWaveSample();
  const int32_t frames = converted.GetFrameCount();
  std::vector<float> out(static_cast<size_t>(frames) * 2), channel(static_cast<size_t>(frames));
  for (int32_t c = 0; c < 2; ++c) {
    converted.GetFloatFrames(0, frames, channel.data(), c + 1);
    for (int32_t i = 0; i < frames; ++i) out[size_t(i) * 2 + size_t(c)] = channel[size_t(i)];
  }
  return out;
}

void BM_ConvertVersusPeers(benchmark::State& state) {
  const auto from = static_cast<int32_t>(state.range(0));
  const auto rate = static_cast<int32_t>(state.range(1));
  TDocumentWorld world;
  const std::vector<float> music = Music(from);
  double ours = 0, src = 0, soxr = 0;
  // All three converters run in every iteration, so a change in machine load during the run
  // affects each of them.
  for (auto _ : state) {
    double once = 0;
    benchmark::DoNotOptimize(ConvertOurs(world, music, from, rate, &once).data());
    ours += once;
    src += Seconds([&] { benchmark::DoNotOptimize(ConvertLibsamplerate(music, from, rate).data()); });
    soxr += Seconds([&] { benchmark::DoNotOptimize(ConvertSoxr(music, from, rate).data()); });
  }
  // Input frames, not output frames, are counted, which keeps the three conversions comparable:
  // three iterations from 44.1 kHz give 7,938,000.
  const double n = static_cast<double>(state.iterations()) * from * kSeconds;
  state.counters["snipora_fps"] = n / ours;
  state.counters["libsamplerate_fps"] = n / src;
  state.counters["soxr_fps"] = n / soxr;
  // Peer time over our time, so a value above 1 means ours is faster: 3 s against 2 s gives 1.5.
  state.counters["vs_libsamplerate"] = src / ours;
  state.counters["vs_soxr"] = soxr / ours;
  const std::vector<float> sine = Sine(from * 10, from);
  // The sine run is for quality only, so its time is collected and dropped.
  double unused = 0;
  state.counters["snipora_snr_db"] = SineSnrDb(ConvertOurs(world, sine, from, rate, &unused), rate);
  state.counters["libsamplerate_snr_db"] = SineSnrDb(ConvertLibsamplerate(sine, from, rate), rate);
  state.counters["soxr_snr_db"] = SineSnrDb(ConvertSoxr(sine, from, rate), rate);
}
BENCHMARK(BM_ConvertVersusPeers)
    ->Args({44100, 48000})
    ->Args({44100, 22050})
    ->Args({48000, 44100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_NormalizeAndRemoveDCVersusACopy(benchmark::State& state) {
  TDocumentWorld world;
  std::unique_ptr<CABCWaveSample> sample = ToSample(Music(kRate));
  NSCorvane::COwnedMemoryMedia plain;
  NSSnipora::CSniporaDocument document(sample, u"Music.wav", plain);
  double copy = 0, normalize = 0, removeDC = 0;
  for (auto _ : state) {
    copy += Seconds([&] {
      // The clone is freed within the timed call, so the baseline includes allocation and release
      // as well as the copy.
      std::unique_ptr<CABCWaveSample> clone(CloneWaveSample(&document.GetWaveSample()));
      benchmark::DoNotOptimize(clone.get());
    });
    normalize += Seconds([&] { NSSnipora::NSDocumentUndoableAK::Normalize(document); });
    // Undoing outside the timed call returns the document to its starting audio. Without it,
    // Remove DC would work on normalized audio and the next Normalize on audio already at its
    // peak.
    document.Undo();
    removeDC += Seconds([&] { NSSnipora::NSDocumentUndoableAK::RemoveDC(document); });
    document.Undo();
  }
  const double n = static_cast<double>(state.iterations()) * kFrames;
  state.counters["copy_fps"] = n / copy;
  state.counters["normalize_fps"] = n / normalize;
  state.counters["remove_dc_fps"] = n / removeDC;
  // The cost expressed in plain copies: 4 means the operation took as long as copying the sample
  // four times.
  state.counters["normalize_per_copy"] = normalize / copy;
  state.counters["remove_dc_per_copy"] = removeDC / copy;
}
BENCHMARK(BM_NormalizeAndRemoveDCVersusACopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
