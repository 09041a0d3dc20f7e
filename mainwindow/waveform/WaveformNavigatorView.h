// The overview strip of the waveform editor: the whole loop drawn small,
// the play position and loop markers on it, and the navigator grip showing
// which part the detail view shows. The waveform display group owns it,
// feeds it the sample data and handles what the navigator reports.
#pragma once

#include <cstdint>
#include <memory>

#include "mainwindow/waveform/Navigator.h"
#include "mainwindow/waveform/WaveformDrawing.h"

class CWaveformNavigatorView final : public NSNavigator::INavigatorLook, public ILayoutableView {
 public:
  CWaveformNavigatorView(NSLumShellGlue::CABCView& parent, NSNavigator::INavigatorHandler* handler,
                         const NSSnipora::TPeakTable* peaks, const NSSnipora::TSampleValues* samples,
                         bool stereo);
  ~CWaveformNavigatorView() override;

  static constexpr float GetPreferredHeight() { return 32; }

  void SetFrame(const NSCorvane::TRect& frame) override;
  NSCorvane::TRect GetFrame() const override;
  void SetVisibleRange(const NSNavigator::TNavigatorRange& range);
  void SetSampleLength(std::int32_t frames);
  void SetStereo(bool stereo);
  void SetMergeChannels(bool merge);
  void InvalidateWaveform();
  void SetPlayPosition(std::int32_t frame);
  void SetLoop(bool shown, std::int32_t start, std::int32_t end);
  float SampleToX(std::int32_t frame) const;
  bool IsTracking() const;
  NSNavigator::CNavigatorView& GetNavigator() const { return *fNavigator; }
  std::int32_t GetPlayPosition() const { return fPlayPosition; }
  bool GetMergeChannels() const { return fMergeChannels; }
  bool IsStereo() const { return fStereo; }

  void DrawBackground(NSLumShell::IDrawTools* tools) override;
  void DrawContent(NSLumShell::IDrawTools* tools) override;
  void DrawOverlay(NSLumShell::IDrawTools* tools) override;

 private:
  NSCorvane::TSize LogicalSize() const;

  const NSSnipora::TPeakTable* fPeaks;
  const NSSnipora::TSampleValues* fSamples;
  bool fStereo;
  bool fMergeChannels = false;
  std::int32_t fLength = 0;
  std::int32_t fPlayPosition = 0;
  std::int32_t fLoopStart = 0;
  std::int32_t fLoopEnd = 0;
  bool fLoopShown = false;
  std::shared_ptr<NSNavigator::CNavigatorView> fNavigator;
};
