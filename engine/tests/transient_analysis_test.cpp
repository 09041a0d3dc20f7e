#include "engine/AnalysisProgress.h"
#include "engine/SliceSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class CFakeProgress : public IAnalysisProgress {
 public:
  explicit CFakeProgress(bool stop = false) : fStop(stop) {}
  void Begin() override { fCalls += "B"; }
  void SetProgress(int32_t perMille) override { fProgress.push_back(perMille); }
  bool IsStopRequested() override {
    fCalls += "?";
    return fStop;
  }
  void ShowStoppedAlert() override { fCalls += "A"; }
  void Finish() override { fCalls += "F"; }
  void Close() override { fCalls += "C"; }

  bool fStop;
  std::string fCalls;
  std::vector<int32_t> fProgress;
};

using TSample = std::unique_ptr<CABCWaveSample>;

TSample MakeMono(const std::vector<int16_t>& frames) {
  TSample sample(CreateWaveSample(44100, static_cast<int32_t>(frames.size()), false, 16));
  sample->Set16BitFrames(0, static_cast<int32_t>(frames.size()), frames.data(), 1);
  return sample;
}

struct TResult {
  std::vector<int32_t> positions;
  std::vector<int16_t> strengths;
};

TResult Analyze(const CABCWaveSample& sample, CFakeProgress& progress) {
  CSliceSequence sequence(&sample);
  sequence.Analyze(progress);
  TResult result;
  for (auto it = sequence.Begin(); it != sequence.End(); ++it) {
    result.positions.push_back(it->GetPosition());
    result.strengths.push_back(it->GetStrength());
  }
  return result;
}

TResult Analyze(const CABCWaveSample& sample) {
  CFakeProgress progress;
  return Analyze(sample, progress);
}

uint32_t gSeed;
int16_t NextNoise() {
  gSeed = (gSeed * 1103515245u + 12345u) & 0x7fffffffu;
  return static_cast<int16_t>(static_cast<int32_t>((gSeed >> 8) % 20001) - 10000);
}

TEST(TransientAnalysis, SilenceLeavesOneSliceAtTheStart) {
  TSample silence = MakeMono(std::vector<int16_t>(30000, 0));
  CFakeProgress progress;
  const TResult result = Analyze(*silence, progress);
  EXPECT_EQ(result.positions, (std::vector<int32_t>{0}));
  EXPECT_EQ(result.strengths, (std::vector<int16_t>{16384}));
  EXPECT_EQ(progress.fCalls, "BFC");  // a short sample is never asked to stop
  EXPECT_EQ(progress.fProgress, (std::vector<int32_t>{0}));
}

TEST(TransientAnalysis, ConstructedSignalsCutAtTheirOnsets) {
  struct TCase {
    const char* name;
    std::vector<int16_t> frames;
    std::vector<int32_t> cuts;
  };
  std::vector<TCase> cases;

  // Clicks after silence cut one frame early, where the sound was still
  // quiet; a click no louder than the quiet level is its own cut.
  {
    std::vector<int16_t> x(40000, 0);
    x[5000] = 3000;
    x[15000] = 12000;
    x[25000] = 800;
    cases.push_back({"clicks", x, {4999, 14999, 25000}});
  }
  // Noise bursts: the detector holds through each burst without cutting
  // inside it.
  {
    std::vector<int16_t> x(40000, 0);
    gSeed = 12345;
    for (int32_t p : {4000, 20000}) {
      for (int32_t k = 0; k < 3000; ++k) x[static_cast<size_t>(p + k)] = NextNoise();
      x[static_cast<size_t>(p)] = 9000;
    }
    cases.push_back({"noise bursts", x, {3999, 19999}});
  }
  // Plucks starting at a zero crossing: the onset and the cut are on the
  // first non-zero frame.
  {
    std::vector<int16_t> x(40000, 0);
    for (auto [p, hz] : {std::pair{3000, 220.0}, std::pair{17000, 330.0}, std::pair{30000, 110.0}})
      for (int32_t k = 0; k < 9000 && p + k < 40000; ++k)
        x[static_cast<size_t>(p + k)] =
            static_cast<int16_t>(20000.0 * std::exp(-k / 2000.0) * std::sin(2.0 * M_PI * hz * k / 44100.0));
    cases.push_back({"plucks", x, {3001, 17001, 30001}});
  }
  // A loud tone after a quiet one: every 16-bit difference of the loud part
  // would wrap to a small value; computed wide and saturated it is an onset.
  {
    std::vector<int16_t> x(9000);
    for (int32_t i = 0; i < 9000; ++i) {
      const int16_t amplitude = i < 5000 ? 1100 : 26000;
      x[static_cast<size_t>(i)] = static_cast<int16_t>(i % 2 ? amplitude : -amplitude);
    }
    cases.push_back({"loud tone after quiet tone", x, {0, 5000}});
  }
  for (const TCase& c : cases) {
    TSample sample = MakeMono(c.frames);
    EXPECT_EQ(Analyze(*sample).positions, c.cuts) << c.name;
  }
}

TEST(TransientAnalysis, StrengthMeasuresTheRiseOverTheQuietBefore) {
  std::vector<int16_t> x(40000, 0);
  x[5000] = 3000;
  x[15000] = 12000;
  x[25000] = 800;
  TSample sample = MakeMono(x);
  // Rise 2 * 800 over a quiet floor of 151 (where the envelope settles
  // after a click) gives 1600 * 1024 / 151; the louder clicks saturate.
  EXPECT_EQ(Analyze(*sample).strengths, (std::vector<int16_t>{32767, 32767, 1600 * 1024 / 151}));

  CSliceSequence sequence(sample.get());
  CFakeProgress progress;
  sequence.AnalyzeAndRecalculate(progress);
  std::vector<int32_t> lengths;
  sequence.SetSensitivity(50);
  for (auto it = sequence.Begin(); it != sequence.End(); ++it) lengths.push_back(it->GetLength());
  EXPECT_EQ(lengths, (std::vector<int32_t>{10000, 40000 - 14999, 1}));
  sequence.SetSensitivity(99);
  lengths.clear();
  for (auto it = sequence.Begin(); it != sequence.End(); ++it) lengths.push_back(it->GetLength());
  EXPECT_EQ(lengths, (std::vector<int32_t>{10000, 10001, 40000 - 25000}));
}

// The first burst's hold ends 300 frames after its onset; the envelope
// decays in that same frame too, so the floor under the second onset is one
// decay step lower than when the hold's last frame skipped it (4213).
TEST(TransientAnalysis, TheFrameThatEndsAHoldFollowsTheEnvelope) {
  std::vector<int16_t> x(4000, 0);
  for (int32_t p : {1000, 1516})
    for (int32_t k = 0; k < 400; ++k)
      x[static_cast<size_t>(p + k)] =
          static_cast<int16_t>(12000.0 * std::exp(-k / 40.0) * (k % 2 == 0 ? 1 : -1));
  TSample sample = MakeMono(x);
  const TResult result = Analyze(*sample);
  EXPECT_EQ(result.positions, (std::vector<int32_t>{999, 1517}));
  EXPECT_EQ(result.strengths, (std::vector<int16_t>{32767, 4240}));
}

TEST(TransientAnalysis, StereoIsAnalysedAsTheMix) {
  TSample sample(CreateWaveSample(44100, 20000, true, 24));
  sample->Set16BitFrame(3000, 3000, 1);
  sample->Set16BitFrame(3000, -3000, 2);  // cancels in the mix
  sample->Set16BitFrame(9000, 3000, 1);
  sample->Set16BitFrame(9000, 3000, 2);
  EXPECT_EQ(Analyze(*sample).positions, (std::vector<int32_t>{8999}));
}

TEST(TransientAnalysis, StopKeepsWhatWasFoundAndShowsTheAlert) {
  const int32_t frames = (1 << 20) + 50000;
  std::vector<int16_t> x(static_cast<size_t>(frames), 0);
  x[100000] = 5000;
  x[500000] = 5000;
  x[(1 << 20) + 20000] = 5000;
  TSample sample = MakeMono(x);

  CFakeProgress stopping(true);
  EXPECT_EQ(Analyze(*sample, stopping).positions, (std::vector<int32_t>{99999}));
  EXPECT_EQ(stopping.fCalls, "B?AC");
  EXPECT_EQ(stopping.fProgress, (std::vector<int32_t>{0, static_cast<int32_t>((1LL << 20) * 1000 / frames)}));

  CFakeProgress running;
  EXPECT_EQ(Analyze(*sample, running).positions, (std::vector<int32_t>{99999, 499999, (1 << 20) + 19999}));
  EXPECT_EQ(running.fCalls, "B?FC");
}

TEST(TransientAnalysis, ReanalyzeMergesIntoEditedSlices) {
  std::vector<int16_t> x(40000, 0);
  x[5000] = 3000;
  x[15000] = 12000;
  TSample sample = MakeMono(x);
  CSliceSequence sequence(sample.get());
  sequence.AddSlice(CSlice(4999, 10, CSlice::kStateHidden));
  sequence.AddSlice(CSlice(15050, 5, CSlice::kStateLocked));
  sequence.AddSlice(CSlice(30000, 5, CSlice::kStateLocked));
  CFakeProgress progress;
  sequence.Reanalyze(progress);
  std::vector<std::tuple<int32_t, int16_t, int32_t>> slices;
  for (auto it = sequence.Begin(); it != sequence.End(); ++it)
    slices.emplace_back(it->GetPosition(), it->GetStrength(), it->GetState());
  EXPECT_EQ(slices,
            (std::vector<std::tuple<int32_t, int16_t, int32_t>>{{4999, 32767, CSlice::kStateAutomatic},
                                                                {15050, 32767, CSlice::kStateLocked},
                                                                {30000, 5, CSlice::kStateLocked}}));
}

}  // namespace
