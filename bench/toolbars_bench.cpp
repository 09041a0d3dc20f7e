// Main-thread costs of the toolbar rows on the Qt shell (offscreen), with the
// application and a loop's window open: one knob drag step (the value, the
// document edit, the knob and its value text painted again), a whole row
// painted again, and one idle tick of the peak and gain meters.
#include <benchmark/benchmark.h>

#include <memory>

#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/startup/ExceptionStartUp.h"
#include "mainwindow/toolbars/EffectToolbars.h"
#include "mainwindow/toolbars/MeterViews.h"
#include "mainwindow/toolbars/SecondToolBar.h"
#include "mainwindow/toolbars/tests/ToolbarTestWindow.h"
#include "platform/lumshell/LumShellQtTesting.h"

namespace {

using namespace NSSnipora;

std::unique_ptr<NSToolbarTest::CToolbarSession> gSession;

using NSLumShell::EMouseAction;

void BM_KnobDragStep(benchmark::State& state) {
  CSecondToolBar& row = gSession->Window().GetToolbarContainer().GetSliceToolbar();
  // 0: the pitch, a parameter; 1: the gate, which makes the slices anew (and
  // so the waveform draws them again).
  const bool gate = state.range(0) == 1;
  NSLumShell::IView* knob = (gate ? row.GetGateKnob() : row.GetPitchKnob()).GetIView();
  NSLumShell::IView* text =
      NSLumControlsUtils::GetStaticTextIView(gate ? row.GetGateText() : row.GetPitchText());
  std::int32_t width = 0, height = 0;
  NSLumShellQtTesting::GetViewSize(knob, &width, &height);
  const std::int32_t x = width / 2, y = height / 2;
  NSLumShellQtTesting::SendViewMouse(knob, EMouseAction::kPress, x, y);
  std::int32_t offset = 0;
  for (auto _ : state) {
    offset = offset == 0 ? -1 : 0;  // one pixel up, then back
    NSLumShellQtTesting::SendViewMouse(knob, EMouseAction::kMove, x, y + offset);
    NSLumShellQtTesting::RepaintView(knob);
    NSLumShellQtTesting::RepaintView(text);
  }
  NSLumShellQtTesting::SendViewMouse(knob, EMouseAction::kRelease, x, y);
  NSLumShellUtils::GetLumShell().ProcessEvents();
}
BENCHMARK(BM_KnobDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RowRepaint(benchmark::State& state) {
  const std::unique_ptr<TToolbarManagerRecord> record =
      gSession->Window().GetToolbarContainer().ReadLayoutRecord();
  NSLumShell::IView* view = nullptr;
  record->entries[state.range(0)].toolbar->GetIView(&view);
  for (auto _ : state) NSLumShellQtTesting::RepaintView(view);
}
// 0 slice, 1 envelope, 2 compressor, 3 equalizer.
BENCHMARK(BM_RowRepaint)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

class CSwingingRecords final : public IMeterRecords {
 public:
  float TakeOutputPeakLeft(CSniporaDocument&) override { return fLoud ? 1.0f : 0.0f; }
  float TakeOutputPeakRight(CSniporaDocument&) override { return fLoud ? 0.7f : 0.0f; }
  bool TakeOutputClipped(CSniporaDocument&) override { return fLoud; }
  float TakeCompressorMinGain(CSniporaDocument&) override { return fLoud ? 0.3f : 1.0f; }
  float TakeCompressorMaxGain(CSniporaDocument&) override { return 1.0f; }
  bool fLoud = false;
};

void BM_MeterPollTick(benchmark::State& state) {
  CSniporaWindow& window = gSession->Window();
  CSwingingRecords records;
  std::int64_t now = 0;
  SetMeterClock([&now] { return now; });
  SetMeterRecords(&records);
  auto peak = NSLumShellGlue::MakeSharedView(new CPeakMeterView(
      window.GetRootView(), NSCorvane::TRect(700, 150, 701, 151), window.GetDocument(), "CPeakMeterView"));
  peak->SetStereo(true);
  CCompressorMeterView& gain = window.GetToolbarContainer().GetCompressorToolbar().GetGainMeter();
  int tick = 0;
  for (auto _ : state) {
    records.fLoud = ++tick % 25 == 0;  // a new peak every half second
    now += 20;
    if (state.range(0) != 2) {
      peak->OnIdle();
      gain.OnIdle();
    }
    if (state.range(0) != 0) NSLumShellUtils::GetLumShell().ProcessEvents();  // paints what changed
  }
  peak.reset();
  SetMeterRecords(nullptr);
  SetMeterClock(nullptr);
}
// 0: the polls alone; 1: the polls and the paints they ask for; 2: the
// shell's event processing alone, the floor under 1.
BENCHMARK(BM_MeterPollTick)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

// The test environment (offscreen windows, no sound card) is compiled in.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  NSSnipora::CExceptionStartUp startUp;
  gSession = std::make_unique<NSToolbarTest::CToolbarSession>();
  benchmark::RunSpecifiedBenchmarks();
  gSession.reset();
  benchmark::Shutdown();
  return 0;
}
